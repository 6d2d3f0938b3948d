/*
 * Turns an attribute index and its value into display text. The index picks the branch: some
 * indices lead to tables of words, to the voice texts or to the tenths formatter, and the rest
 * give a plain decimal number. Table lookups go through one bounds-checked helper that reports a
 * miss as null, and the caller then supplies its own fallback.
 */
#include "AttributeValueText.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace
{
// Attribute indices with texts of their own.
constexpr int kVelocityCurve = 1;
constexpr int kUnisonVoices = 7;
constexpr int kFirstEnvelopeShape = 13;
constexpr int kLastEnvelopeShape = 24;
constexpr int kFirstModulationSlot = 31;
constexpr int kLastModulationSlot = 62;

const char* const velocityCurves[] = { "hard", "normal", "soft", "fixed 100" };
const char* const envelopeShapes[] = { "lin", "quad", "exp", "cnvx", "cnvy", "rc" };
const char* const destinations[] = { "none", "level", "pitch", "finetune", "o2pitch", "phase", "o2level",
                                     "o3pitch", "o3level", "cutoff 1", "reso 1", "drive 1", "f1envmod",
                                     "f1lfodepth", "vibdepth", "f1lfofreq", "mlfofreq", "vibfreq", "panning",
                                     "unison", "cutoff 2", "reso 2", "drive 2", "f2envmod", "f2lfodepth",
                                     "f2lfofreq", "venvspeed", "f1envspeed", "f2envspeed", "menvspeed" };
const char* const sources[] = { "none", "key", "velocity", "ptchwheel", "modwheel", "aftertouch", "footctrl",
                                "expression", "breath", "rnd up 1", "rnd up 2", "rnd bp 1", "rnd bp 2", "mod lfo",
                                "mod env", "flt lfo", "flt env", "vib lfo", "vol env", "oscmix", "abs oscmix",
                                "osc 3", "abs osc 3", "arp mod 1", "arp mod 2" };

// N is deduced from the array, so a table can grow without a separate count to update. Null means
// the value is negative or past the last entry.
template <std::size_t N>
const char* entry (const char* const (&texts)[N], int value)
{
    return value >= 0 && static_cast<std::size_t> (value) < N ? texts[value] : nullptr;
}

// The amount is value / 10 in single precision, written as printf's "%.1f"
// writes that float widened to double: the exact binary value rounded to
// tenths, ties to even. Ten times a float is exact in a double (24 + 4 bits),
// so the rounding below works on the exact value and on no locale.
juce::String amountText (int value)
{
    const double tenth = static_cast<float> (value) / 10.0f;
    const double scaled = std::fabs (tenth) * 10.0; // at most about 2.1e9
    const double whole = std::floor (scaled);
    const double rest = scaled - whole;
    // 64 bits, because float rounding can lift the scaled amount past the int range: 2147483647
    // becomes 2147483680 here.
    auto tenths = static_cast<std::int64_t> (whole);
    // For 7 the float lies just under 0.7, so whole is 6 and rest is almost 1, which rounds tenths
    // up to 7 and gives 0.7.
    if (rest > 0.5 || (rest == 0.5 && tenths % 2 != 0))
        ++tenths;

    juce::String text;
    // The sign is written apart, since for -3 the part before the point is 0 and would lose the
    // minus of -0.3.
    if (std::signbit (tenth))
        text << '-';
    text << juce::String (static_cast<juce::int64> (tenths / 10)) << '.' << static_cast<int> (tenths % 10) << '\n';
    return text;
}
} // namespace

juce::String getAttributeValueText (int attributeIndex, int value)
{
    if (attributeIndex == kVelocityCurve)
    {
        const char* text = entry (velocityCurves, value);
        return text != nullptr ? text : "fixed 127";
    }
    if (attributeIndex == kUnisonVoices)
    {
        if (value == 1)
            return "1 voice";
        if (value >= 2 && value <= 4)
            return juce::String (value) + " voices";
        return "super 7";
    }
    if (attributeIndex >= kFirstEnvelopeShape && attributeIndex <= kLastEnvelopeShape)
    {
        const char* text = entry (envelopeShapes, value);
        return text != nullptr ? juce::String (text) : juce::String (value);
    }
    if (attributeIndex >= kFirstModulationSlot && attributeIndex <= kLastModulationSlot)
    {
        // Slots come in groups of four: a destination, two sources, then an amount. Index 38 gives
        // (38 - 31) % 4 = 3, so a value of -15 reads -1.5.
        const int position = (attributeIndex - kFirstModulationSlot) % 4;
        if (position == 3)
            return amountText (value);
        const char* text = position == 0 ? entry (destinations, value) : entry (sources, value);
        return text != nullptr ? text : "invalid";
    }
    return juce::String (value);
}
