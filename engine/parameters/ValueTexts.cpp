#include "parameters/ValueTexts.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>

namespace tulvo
{

namespace
{

// The curves are evaluated in single precision on purpose: where a text is
// rounded or truncated depends on it, so doubles would shift some digits.
constexpr float kOneOver127 = 0.007874016f;
constexpr float kOneOver126 = 0.007936508f;

// Matches printf's "%.Nf" digit for digit (both round the exact binary value
// correctly, and both print "-0.0", "inf" and "nan"), but ignores the C locale.
std::string fixedText (double x, int decimals)
{
    // Wide enough for the largest finite double with a few decimals.
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string (buffer, result.ptr);
}

// A C-style truncation that saturates instead of being undefined for NaN,
// infinities and magnitudes outside int.
int truncateToInt (double x)
{
    if (std::isnan (x))
        return 0;
    if (x >= 2147483648.0)
        return INT_MAX;
    if (x <= -2147483649.0)
        return INT_MIN;
    return static_cast<int> (x);
}

// Wider than int so that offsets such as INT_MIN - 64 cannot overflow.
std::string integerText (long long value)
{
    return std::to_string (value);
}

template <std::size_t N>
std::string listEntry (const char* const (&names)[N], int value, const char* fallback)
{
    if (value < 0 || static_cast<std::size_t> (value) >= N)
        return fallback;
    return names[value];
}

// Negative and positive halves have different lengths (64 steps below the
// centre, 63 above), so each is scaled on its own to reach exactly +-range.
float scaleAround64 (int value, int range)
{
    const auto offset = static_cast<float> ((static_cast<long long> (value) - 64) * range);
    return offset * (value < 64 ? 0.015625f : 0.015873017f);
}

} // namespace

//==============================================================================
std::string modeText (int value)
{
    static const char* const names[] = { "poly", "legato", "mono", "poly2", "legato2", "mono2" };
    return listEntry (names, value, "");
}

std::string portamentoModeText (int value)
{
    static const char* const names[] = { "linear", "exp 99%", "exp 1 cent", "linear oct", "glissando" };
    return listEntry (names, value, "");
}

std::string waveformText (int value)
{
    static const char* const names[] = { "sawtooth", "parabola", "triangle", "sine", "square", "noise", "<wave>",
                                         "supersaw", "supersaw", "supersaw", "supersaw", "supersaw", "supersaw",
                                         "supersaw" };
    return listEntry (names, value, "<reserved>");
}

std::string combineText (int value)
{
    static const char* const names[] = {
        "off",        "sub",       "mul",       "and",    "or",         "xor",        "add",        "dt sub",
        "dt mul",     "dt and",    "dt or",     "dt xor", "dt add",     "sync",       "ringmod",    "pythag.",
        "dt pythag.", "abs and",   "abs or",    "abs xor", "dt abs and", "dt abs or", "dt abs xor", "broken pm",
        "pm",         "mod add",   "dt mod add", "rotate", "dt rotate"
    };
    return listEntry (names, value, "");
}

std::string filterTypeText (int value)
{
    static const char* const names[] = { "LP12", "LP24", "BP12", "BP24", "HP12", "HP24", "BS24",
                                         "LP6",  "LP18", "PH6",  "PH8",  "PH12", "PH16", "LP303" };
    return listEntry (names, value, "");
}

std::string filterShapeText (int value)
{
    static const char* const names[] = { "tanh",     "poly",     "asym1",    "asym2",    "hardlimit",
                                         "polywrap", "asymwrap", "quantize", "asymqntz", "asym3" };
    return listEntry (names, value, "");
}

std::string lfoWaveformText (int value)
{
    static const char* const names[] = { "triangle", "sine",    "sawtooth", "square",   "rnd",    "rnd^2",
                                         "rnd^2 up", "saw^2",   "saw^0.5",  "parabola", "x*|x|", "x(|x|*2-1)" };
    return listEntry (names, value, "");
}

std::string lfoModeText (int value)
{
    static const char* const names[] = { "voice",   "legato",  "global",  "v. 16th",   "l. 16th",   "g. 16th",
                                         "v. 64th", "l. 64th", "g. 64th", "v. 32th T", "l. 32th T", "g. 32th T" };
    return listEntry (names, value, "");
}

std::string arpModeText (int value)
{
    static const char* const names[] = { "chord",   "up",       "down",   "down2",  "up/down",
                                         "up/down+", "down/up", "down/up+", "random", "as played" };
    return listEntry (names, value, "<invalid>");
}

std::string arpTriggerText (int value)
{
    static const char* const names[] = { "song pos.", "legato", "note" };
    return listEntry (names, value, "<invalid>");
}

std::string distortionTypeText (int value)
{
    static const char* const names[] = { "overdrive", "foldback", "clip",     "asym",    "scream",
                                         "quantize",  "s&h",      "s&h clip", "s&h asym" };
    return listEntry (names, value, "");
}

std::string arpClockText (int value)
{
    if (value < 0 || static_cast<std::size_t> (value) >= kArpClockDivisors.size())
        return {};
    return "1/" + integerText (kArpClockDivisors[static_cast<std::size_t> (value)]);
}

//==============================================================================
std::string semitoneText (int value)
{
    return integerText (static_cast<long long> (value) - 64);
}

std::string centText (int value)
{
    return integerText (static_cast<long long> (value) - 50);
}

std::string percentAround64Text (int value)
{
    return fixedText (scaleAround64 (value, 100), 0) + "%";
}

std::string decibelAround64Text (int value)
{
    return fixedText (scaleAround64 (value, 18), 1) + "dB";
}

std::string arpSwingText (int value)
{
    return integerText (static_cast<long long> (value) - 100) + "%";
}

std::string arpLengthText (int value)
{
    const auto percent = static_cast<float> (static_cast<long long> (value) * 100) * kOneOver127;
    return integerText (truncateToInt (percent)) + "%";
}

std::string arpVelMixText (int value)
{
    return integerText (100 - static_cast<long long> (value)) + ":" + integerText (value);
}

std::string masterText (int value)
{
    if (value == 0)
        return "-inf. dB";
    // The gain is the value squared with unity at 64 (64 * 64 = 2^12).
    const auto squared = static_cast<long long> (value) * value;
    const float gain = static_cast<float> (squared) * (1.0f / 4096.0f);
    return fixedText (20.0 * std::log10 (static_cast<double> (gain)), 1) + " dB";
}

//==============================================================================
std::string formatFrequency (int value, float lo, float hi)
{
    const float logLo = std::log (lo);
    const float f = std::exp (logLo + (std::log (hi) - logLo) * (static_cast<float> (value) * kOneOver127));
    if (f < 1.0f)
        return fixedText (f, 2) + " Hz";
    if (f >= 1000.0f)
        return fixedText (f * 0.001, 1) + " kHz";
    return fixedText (f, 1) + " Hz";
}

std::string cutoffText (int value)
{
    return formatFrequency (value, 50.0f, 20000.0f);
}

std::string chorusFrequencyText (int value)
{
    return formatFrequency (value, 0.1f, 50.0f);
}

std::string lfoRateText (int value, int rateKind)
{
    if (rateKind == 0)
        return formatFrequency (value, 0.1f, 50.0f);
    if (value == 0)
        return "off";
    return integerText (value);
}

//==============================================================================
std::string formatMilliseconds (int value, float lo, float hi)
{
    if (value == 0)
        return "0 ms";
    const float logLo = std::log (lo);
    // Subtracting in float keeps INT_MIN from overflowing; exact for every
    // value a parameter can hold.
    const float steps = static_cast<float> (value) - 1.0f;
    const float t = std::exp (logLo + (std::log (hi) - logLo) * steps * kOneOver126);
    return integerText (truncateToInt (t)) + " ms";
}

std::string envelopeTimeText (int value)
{
    return formatMilliseconds (value, 2.0f, 15000.0f);
}

std::string ampTimeText (int value)
{
    return formatMilliseconds (value, 50.0f, 15000.0f);
}

std::string lfoDecayText (int value)
{
    // At its top the decay is switched off rather than slowest.
    if (value == 127)
        return "off";
    return formatMilliseconds (value, 2.0f, 15000.0f);
}

std::string shortTimeText (int value)
{
    return formatMilliseconds (value, 2.0f, 5000.0f);
}

std::string limitReleaseText (int value)
{
    const double logLo = std::log (5.0);
    const double t = std::exp (logLo + (std::log (2000.0) - logLo) * value * 0.007874015748031496);
    return fixedText (t, 0) + " ms";
}

std::string delayTimeText (int value, bool sync)
{
    const float x = static_cast<float> (value) * kOneOver127;
    if (sync)
    {
        // In sixteenths; the shortest step is half of one.
        const float sixteenths = std::max (0.5f, std::floor (x * 16.0f));
        return fixedText (sixteenths, 1);
    }
    // Squared so that the short times get most of the travel.
    return integerText (truncateToInt (x * x * 1000.0f)) + " ms";
}

} // namespace tulvo
