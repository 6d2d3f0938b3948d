/*
 * Checks that every text function under test turns a parameter value into exactly the expected
 * string. Two tables of literals pin chosen values, and a third table pairs functions with a
 * reference built on snprintf and compares them over a whole value range. The literals guard the
 * curves themselves, while the references guard each rounding step between the anchors. Two
 * further tests cover values far outside the ranges and a locale whose decimal point is a comma.
 * The C locale is state of the whole process, so the tests that change it first create a
 * ScopedLocaleRestore, which puts it back on every way out.
 */
#include "parameters/ValueTexts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

using namespace tulvo;

namespace
{

using TextOf = std::function<std::string (int)>;

// One input with its exact output. The tables are plain arrays of these, so a new check is a new
// row and needs no new test code.
struct LiteralCase
{
    const char* what;
    // A std::function rather than a function pointer type, so that plain functions and lambdas
    // that fix a second argument, as for delayTimeText and lfoRateText, fit in the same table.
    TextOf text;
    int value;
    const char* expected;
};

// A value just past each list's end, the ends themselves and negatives are
// where an off-by-one or a missing bound check shows.
const LiteralCase listCases[] = {
    { "Mode", modeText, 0, "poly" },
    { "Mode", modeText, 5, "mono2" },
    { "Mode", modeText, 6, "" },
    { "Mode", modeText, -1, "" },
    { "Portamento Mode", portamentoModeText, 1, "exp 99%" },
    { "Portamento Mode", portamentoModeText, 4, "glissando" },
    { "Portamento Mode", portamentoModeText, 5, "" },
    { "Waveform", waveformText, 0, "sawtooth" },
    { "Waveform", waveformText, 6, "<wave>" },
    { "Waveform", waveformText, 7, "supersaw" },
    { "Waveform", waveformText, 13, "supersaw" },
    { "Waveform", waveformText, 14, "<reserved>" },
    { "Waveform", waveformText, -1, "<reserved>" },
    { "Waveform", waveformText, INT_MIN, "<reserved>" },
    { "Combine", combineText, 0, "off" },
    { "Combine", combineText, 15, "pythag." },
    { "Combine", combineText, 23, "broken pm" },
    { "Combine", combineText, 28, "dt rotate" },
    { "Combine", combineText, 29, "" },
    { "Filter Type", filterTypeText, 0, "LP12" },
    { "Filter Type", filterTypeText, 7, "LP6" },
    { "Filter Type", filterTypeText, 13, "LP303" },
    { "Filter Type", filterTypeText, 14, "" },
    { "Shape", filterShapeText, 0, "tanh" },
    { "Shape", filterShapeText, 9, "asym3" },
    { "Shape", filterShapeText, 10, "" },
    { "LFO Waveform", lfoWaveformText, 0, "triangle" },
    { "LFO Waveform", lfoWaveformText, 10, "x*|x|" },
    { "LFO Waveform", lfoWaveformText, 11, "x(|x|*2-1)" },
    { "LFO Waveform", lfoWaveformText, 12, "" },
    { "LFO Mode", lfoModeText, 0, "voice" },
    { "LFO Mode", lfoModeText, 9, "v. 32th T" },
    { "LFO Mode", lfoModeText, 11, "g. 32th T" },
    { "LFO Mode", lfoModeText, 12, "" },
    { "A Mode", arpModeText, 0, "chord" },
    { "A Mode", arpModeText, 9, "as played" },
    { "A Mode", arpModeText, 10, "<invalid>" },
    { "A Mode", arpModeText, -1, "<invalid>" },
    { "A Trigger", arpTriggerText, 0, "song pos." },
    { "A Trigger", arpTriggerText, 2, "note" },
    { "A Trigger", arpTriggerText, 3, "<invalid>" },
    { "A Trigger", arpTriggerText, INT_MAX, "<invalid>" },
    { "Distortion Type", distortionTypeText, 0, "overdrive" },
    { "Distortion Type", distortionTypeText, 8, "s&h asym" },
    { "Distortion Type", distortionTypeText, 9, "" },
    { "A Clock", arpClockText, 0, "1/1" },
    { "A Clock", arpClockText, 4, "1/6" },
    { "A Clock", arpClockText, 12, "1/96" },
    { "A Clock", arpClockText, 13, "" },
    { "A Clock", arpClockText, -1, "" },
};

// Anchors worked out by hand from the curves; they catch a wrong formula,
// which the printf comparison below cannot.
const LiteralCase numericCases[] = {
    { "Transpose", semitoneText, 0, "-64" },
    { "Transpose", semitoneText, 64, "0" },
    { "Transpose", semitoneText, 127, "63" },
    { "Tuning", centText, 0, "-50" },
    { "Tuning", centText, 50, "0" },
    { "Tuning", centText, 100, "50" },
    { "Filter EnvMod", percentAround64Text, 0, "-100%" },
    { "Filter EnvMod", percentAround64Text, 63, "-2%" },
    { "Filter EnvMod", percentAround64Text, 64, "0%" },
    { "Filter EnvMod", percentAround64Text, 65, "2%" },
    { "Filter EnvMod", percentAround64Text, 127, "100%" },
    { "Drive", decibelAround64Text, 0, "-18.0dB" },
    { "Drive", decibelAround64Text, 64, "0.0dB" },
    { "Drive", decibelAround64Text, 127, "18.0dB" },
    { "Cutoff", cutoffText, 0, "50.0 Hz" },
    { "Cutoff", cutoffText, 127, "20.0 kHz" },
    { "Cutoff", cutoffText, 63, "976.7 Hz" },
    { "Cutoff", cutoffText, 64, "1.0 kHz" },
    { "Chorus Frequency", chorusFrequencyText, 0, "0.10 Hz" },
    // 0.9973 Hz is still below 1, so it keeps two decimals and rounds up.
    { "Chorus Frequency", chorusFrequencyText, 47, "1.00 Hz" },
    { "Chorus Frequency", chorusFrequencyText, 48, "1.0 Hz" },
    { "Chorus Frequency", chorusFrequencyText, 127, "50.0 Hz" },
    { "Attack", envelopeTimeText, 0, "0 ms" },
    { "Attack", envelopeTimeText, 1, "2 ms" },
    { "Attack", envelopeTimeText, 127, "15000 ms" },
    { "Decay", ampTimeText, 0, "0 ms" },
    { "Decay", ampTimeText, 1, "50 ms" },
    { "Decay", ampTimeText, 127, "15000 ms" },
    { "M LFO Decay", lfoDecayText, 0, "0 ms" },
    { "M LFO Decay", lfoDecayText, 1, "2 ms" },
    { "M LFO Decay", lfoDecayText, 126, "13974 ms" },
    { "M LFO Decay", lfoDecayText, 127, "off" },
    { "Portamento", shortTimeText, 0, "0 ms" },
    { "Portamento", shortTimeText, 1, "2 ms" },
    // The single-precision curve lands a hair below 5000.
    { "Portamento", shortTimeText, 127, "4999 ms" },
    { "Limit Release", limitReleaseText, 0, "5 ms" },
    { "Limit Release", limitReleaseText, 127, "2000 ms" },
    { "Master", masterText, 0, "-inf. dB" },
    { "Master", masterText, 1, "-72.2 dB" },
    { "Master", masterText, 64, "0.0 dB" },
    { "Master", masterText, 127, "11.9 dB" },
    { "A Swing", arpSwingText, 0, "-100%" },
    { "A Swing", arpSwingText, 100, "0%" },
    { "A Swing", arpSwingText, 200, "100%" },
    { "A Length", arpLengthText, 0, "0%" },
    { "A Length", arpLengthText, 64, "50%" },
    { "A Length", arpLengthText, 127, "100%" },
    { "A Vel Mix", arpVelMixText, 0, "100:0" },
    { "A Vel Mix", arpVelMixText, 30, "70:30" },
    { "A Vel Mix", arpVelMixText, 100, "0:100" },
    { "Delay", [] (int v) { return delayTimeText (v, false); }, 0, "0 ms" },
    { "Delay", [] (int v) { return delayTimeText (v, false); }, 64, "253 ms" },
    { "Delay", [] (int v) { return delayTimeText (v, false); }, 127, "1000 ms" },
    { "Delay synced", [] (int v) { return delayTimeText (v, true); }, 0, "0.5" },
    { "Delay synced", [] (int v) { return delayTimeText (v, true); }, 1, "0.5" },
    { "Delay synced", [] (int v) { return delayTimeText (v, true); }, 8, "1.0" },
    { "Delay synced", [] (int v) { return delayTimeText (v, true); }, 64, "8.0" },
    { "Delay synced", [] (int v) { return delayTimeText (v, true); }, 127, "16.0" },
    { "LFO rate synced", [] (int v) { return lfoRateText (v, 1); }, 0, "off" },
    { "LFO rate synced", [] (int v) { return lfoRateText (v, 1); }, 5, "5" },
    { "LFO rate synced", [] (int v) { return lfoRateText (v, 3); }, 127, "127" },
    { "LFO rate free", [] (int v) { return lfoRateText (v, 0); }, 0, "0.10 Hz" },
    { "LFO rate free", [] (int v) { return lfoRateText (v, 0); }, 127, "50.0 Hz" },
};

// Walks the half-open range from first up to but not including last. EXPECT_EQ does not stop the
// loop, so one run reports every wrong row, each with its name and value.
void expectLiterals (const LiteralCase* first, const LiteralCase* last)
{
    for (auto c = first; c != last; ++c)
        EXPECT_EQ (c->text (c->value), c->expected) << c->what << " at " << c->value;
}

//==============================================================================
// printf in the "C" locale is the reference for every rounding decision.
std::string printed (const char* format, double x)
{
    // Large enough for any finite double: "%.1f" of the largest one needs 309 digits before the
    // point. snprintf cuts off and terminates whatever would not fit.
    char buffer[512];
    std::snprintf (buffer, sizeof (buffer), format, x);
    return buffer;
}

std::string printedInt (const char* format, int x)
{
    // An int takes at most 11 characters with its sign, which leaves ample room for the short
    // suffixes used in the formats.
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), format, x);
    return buffer;
}

// Exponential curve from lo at 0 to hi at 127, so equal steps of v multiply the frequency by an
// equal factor. The unit and the number of decimals depend on the size of the result.
std::string referenceFrequency (int v, float lo, float hi)
{
    // The factor is 1/127 in single precision. For the cutoff at 64 the curve gives 50 *
    // 400^(64/127), about 1023.9, which prints as "1.0 kHz"; at 63 it gives about 976.7 and stays
    // in Hz. Keep this in float: double arithmetic can land on the other side of a rounding
    // boundary.
    const float f = std::exp (std::log (lo) + (std::log (hi) - std::log (lo)) * (static_cast<float> (v) * 0.007874016f));
    if (f < 1.0f)
        return printed ("%.2f Hz", f);
    // The unit is chosen from the unrounded value, so a frequency of 999.96 would print as "1000.0
    // Hz" and not as "1.0 kHz".
    if (f >= 1000.0f)
        return printed ("%.1f kHz", f * 0.001);
    return printed ("%.1f Hz", f);
}

// Exponential curve from lo at 1 to hi at 127, with 0 set apart as no time at all.
std::string referenceMilliseconds (int v, float lo, float hi)
{
    // A logarithmic curve cannot reach zero, so 0 gets its own text and the curve starts one step
    // later.
    if (v == 0)
        return "0 ms";
    // With v - 1 running from 0 to 126, the factor is 1/126. For 2 to 15000 ms, v = 126 is one
    // step short of the top and gives 15000 / 7500^(1/126), about 13974. The order of the float
    // multiplications matters, because a change in the last bit can move the result across a whole
    // millisecond.
    const float t = std::exp (std::log (lo) + (std::log (hi) - std::log (lo)) * static_cast<float> (v - 1) * 0.007936508f);
    // The cast drops the fraction instead of rounding, so a result just below 5000 reads "4999
    // ms".
    return printedInt ("%d ms", static_cast<int> (t));
}

// Maps 0..127 to -range..range with zero at 64. The two halves differ in length, 64 steps below
// the centre and 63 above, so each has its own scale.
float referenceAround64 (int v, int range)
{
    const float x = static_cast<float> ((v - 64) * range);
    // The factors are 1/64 and 1/63. With range 100, 63 gives -1.5625 and prints "-2%", while 65
    // gives about 1.587 and prints "2%". With a single factor, one of the two ends would miss the
    // full range.
    return v < 64 ? x * 0.015625f : x * 0.015873017f;
}

// A function and an independent way to get the same text, compared at each value from 0 to
// lastValue inclusive.
struct PrintfCase
{
    const char* what;
    TextOf text;
    TextOf reference;
    int lastValue;  // checked from 0
};

// The last value is 127 except where the parameter has another range: 100 for the tuning and the
// velocity mix, 200 for the swing. Each reference repeats the precision and the rounding or
// truncation that its function is held to.
const PrintfCase printfCases[] = {
    { "Transpose", semitoneText, [] (int v) { return printedInt ("%d", v - 64); }, 127 },
    { "Tuning", centText, [] (int v) { return printedInt ("%d", v - 50); }, 100 },
    { "Filter EnvMod", percentAround64Text, [] (int v) { return printed ("%.0f%%", referenceAround64 (v, 100)); }, 127 },
    { "Drive", decibelAround64Text, [] (int v) { return printed ("%.1fdB", referenceAround64 (v, 18)); }, 127 },
    { "Cutoff", cutoffText, [] (int v) { return referenceFrequency (v, 50.0f, 20000.0f); }, 127 },
    { "Chorus Frequency", chorusFrequencyText, [] (int v) { return referenceFrequency (v, 0.1f, 50.0f); }, 127 },
    { "LFO rate free", [] (int v) { return lfoRateText (v, 0); },
      [] (int v) { return referenceFrequency (v, 0.1f, 50.0f); }, 127 },
    { "LFO rate synced", [] (int v) { return lfoRateText (v, 2); },
      [] (int v) { return v == 0 ? std::string ("off") : printedInt ("%d", v); }, 127 },
    { "Attack", envelopeTimeText, [] (int v) { return referenceMilliseconds (v, 2.0f, 15000.0f); }, 127 },
    { "Decay", ampTimeText, [] (int v) { return referenceMilliseconds (v, 50.0f, 15000.0f); }, 127 },
    { "M LFO Decay", lfoDecayText,
      [] (int v) { return v == 127 ? std::string ("off") : referenceMilliseconds (v, 2.0f, 15000.0f); }, 127 },
    { "Portamento", shortTimeText, [] (int v) { return referenceMilliseconds (v, 2.0f, 5000.0f); }, 127 },
    { "Limit Release", limitReleaseText,
      [] (int v) {
          // Unlike the other times, this one is computed in double, is rounded by "%.0f" and has
          // no special case for 0, where the curve already starts at 5 ms.
          const double t = std::exp (std::log (5.0) + (std::log (2000.0) - std::log (5.0)) * v * 0.007874015748031496);
          return printed ("%.0f ms", t);
      },
      127 },
    { "Delay", [] (int v) { return delayTimeText (v, false); },
      [] (int v) {
          // A squared curve: 64 gives about 0.504, squared 0.25395, so 253.95 ms, and the cast
          // cuts that to "253 ms".
          const float x = static_cast<float> (v) * 0.007874016f;
          return printedInt ("%d ms", static_cast<int> (x * x * 1000));
      },
      127 },
    { "Delay synced", [] (int v) { return delayTimeText (v, true); },
      [] (int v) {
          const float x = static_cast<float> (v) * 0.007874016f;
          // Whole sixteenths, rounded down: 8 gives 1.008 and so 1, while 7 gives 0.88 and so 0.
          const float sixteenths = std::floor (x * 16);
          // Values 0 to 7 would floor to zero, so they are raised to half a sixteenth, the
          // shortest synced time.
          return printed ("%.1f", sixteenths < 0.5f ? 0.5f : sixteenths);
      },
      127 },
    { "Master", masterText,
      [] (int v) {
          // Handled before the logarithm, because a gain of zero has no finite decibel value.
          if (v == 0)
              return std::string ("-inf. dB");
          // The factor is 1/4096, so 64 gives a gain of exactly 1 and 0.0 dB. 127 gives
          // 16129/4096, about 3.94 or 11.9 dB, and 1 gives about -72.2 dB.
          const float gain = static_cast<float> (v * v) * 0.000244140625f;
          return printed ("%.1f dB", 20.0 * std::log10 (static_cast<double> (gain)));
      },
      127 },
    { "A Swing", arpSwingText, [] (int v) { return printedInt ("%d%%", v - 100); }, 200 },
    { "A Length", arpLengthText,
      [] (int v) { return printedInt ("%d%%", static_cast<int> (static_cast<float> (v * 100) * 0.007874016f)); }, 127 },
    { "A Vel Mix", arpVelMixText,
      [] (int v) {
          char buffer[32];
          std::snprintf (buffer, sizeof (buffer), "%d:%d", 100 - v, v);
          return std::string (buffer);
      },
      100 },
};

// Puts the process's C locale back even when an expectation fails.
class ScopedLocaleRestore
{
public:
    // A null locale name only asks for the current setting. The returned string may be overwritten
    // by a later setlocale call, so it is copied. Create the object before changing the locale, or
    // it saves the changed one.
    ScopedLocaleRestore() : saved (std::setlocale (LC_ALL, nullptr)) {}
    ~ScopedLocaleRestore() { std::setlocale (LC_ALL, saved.c_str()); }

private:
    std::string saved;
};

} // namespace

//==============================================================================
TEST (ValueTexts, NamedListsAndTheirFallbacks)
{
    expectLiterals (std::begin (listCases), std::end (listCases));
}

// Ties the texts to kArpClockDivisors, so a change to the table that is not matched in the text
// function fails here.
TEST (ValueTexts, ArpClockTextsFollowTheSharedDivisors)
{
    for (std::size_t i = 0; i < kArpClockDivisors.size(); ++i)
        EXPECT_EQ (arpClockText (static_cast<int> (i)), "1/" + std::to_string (kArpClockDivisors[i])) << i;

    // Starts at 1 because each divisor is compared with the one before it. The order must be
    // strictly rising, so a duplicate fails as well.
    for (std::size_t i = 1; i < kArpClockDivisors.size(); ++i)
        EXPECT_LT (kArpClockDivisors[i - 1], kArpClockDivisors[i]) << i;
}

TEST (ValueTexts, NumericAnchors)
{
    expectLiterals (std::begin (numericCases), std::end (numericCases));
}

TEST (ValueTexts, EveryValueAgreesWithPrintf)
{
    // Must come before setlocale. The references use snprintf, which takes its decimal point from
    // the locale, so they are only valid with "C" set.
    const ScopedLocaleRestore restore;
    std::setlocale (LC_ALL, "C");
    for (const auto& c : printfCases)
        for (int v = 0; v <= c.lastValue; ++v)
            EXPECT_EQ (c.text (v), c.reference (v)) << c.what << " at " << v;
}

TEST (ValueTexts, OutOfRangeValuesStayDefined)
{
    // Run under -fsanitize=undefined: no overflow, no float-to-int of inf.
    const int extremes[] = { INT_MIN, INT_MIN + 1, -1000000, -129, -1, 128, 255, 1000000, INT_MAX - 1, INT_MAX };
    // Holds every function the tables above use, with the two-argument ones once for each kind of
    // output. A function added to the tables belongs here too, or its extremes go unchecked.
    const TextOf every[] = {
        modeText, portamentoModeText, waveformText, combineText, filterTypeText, filterShapeText,
        lfoWaveformText, lfoModeText, arpModeText, arpTriggerText, distortionTypeText, arpClockText,
        semitoneText, centText, percentAround64Text, decibelAround64Text, cutoffText, chorusFrequencyText,
        envelopeTimeText, ampTimeText, lfoDecayText, shortTimeText, limitReleaseText, masterText,
        arpSwingText, arpLengthText, arpVelMixText,
        [] (int v) { return lfoRateText (v, 0); }, [] (int v) { return lfoRateText (v, 1); },
        [] (int v) { return delayTimeText (v, false); }, [] (int v) { return delayTimeText (v, true); },
    };
    // The text itself is not compared here; the calls only have to finish without throwing. The
    // lines after the loop pin a few exact results.
    for (const auto& text : every)
        for (int v : extremes)
            EXPECT_NO_THROW (text (v)) << v;

    // INT_MIN - 64 does not fit in a 32-bit int, so this text needs wider arithmetic. The same
    // holds for 100 - INT_MIN on the next line.
    EXPECT_EQ (semitoneText (INT_MIN), "-2147483712");
    EXPECT_EQ (arpVelMixText (INT_MIN), "2147483748:-2147483648");
    // The curve overflows to infinity at this value, and the expected text is the largest int
    // instead of an undefined conversion.
    EXPECT_EQ (envelopeTimeText (INT_MAX), "2147483647 ms");
    // The frequency is printed as floating point, so infinity may appear as such; being above
    // 1000, it takes the kHz form.
    EXPECT_EQ (cutoffText (INT_MAX), "inf kHz");
}

TEST (ValueTexts, DecimalPointSurvivesACommaLocale)
{
    const ScopedLocaleRestore restore;
    // The same locale is spelled differently from system to system, and which ones are installed
    // varies, so several names are tried.
    const char* const commaLocales[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" };
    const char* found = nullptr;
    for (auto name : commaLocales)
        if (std::setlocale (LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',')
        {
            found = name;
            break;
        }

    // GTEST_SKIP returns from the test, and the destructor of restore still runs.
    if (found == nullptr)
        GTEST_SKIP() << "no comma locale installed";

    // Literals are used here because the snprintf references would print a comma themselves under
    // this locale.
    EXPECT_EQ (chorusFrequencyText (0), "0.10 Hz") << found;
    EXPECT_EQ (cutoffText (127), "20.0 kHz") << found;
    EXPECT_EQ (masterText (127), "11.9 dB") << found;
    EXPECT_EQ (decibelAround64Text (0), "-18.0dB") << found;
    EXPECT_EQ (delayTimeText (0, true), "0.5") << found;
}
