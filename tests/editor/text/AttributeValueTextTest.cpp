/*
 * Checks the display text of an attribute value, given the attribute's table index and an int. A
 * table of names, values and texts covers each family of attributes with its out-of-range
 * fallback; separate tests then cover the slot layout, the indices without texts and the amounts.
 * Amounts are compared with printf's output and must keep their decimal point under a comma
 * locale.
 */
#include "processor/support/ScopedCommaLocale.h"
#include "text/AttributeValueText.h"

#include "parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>

namespace
{
struct TextCase
{
    const char* attribute;
    int value;
    const char* text;
};

// GoogleTest prints a parameter through this operator, found because it shares the struct's
// namespace; without it a failing row would show as raw bytes.
std::ostream& operator<< (std::ostream& out, const TextCase& c) { return out << c.attribute << ' ' << c.value; }

class AttributeText : public testing::TestWithParam<TextCase> {};

TEST_P (AttributeText, NamesTheValue)
{
    const auto& c = GetParam();
    const int index = tulvo::findAttributeIndex (c.attribute);
    // Stops at an unknown name: a negative index yields plain decimal as well, so a misspelt
    // "Polyphony" would still turn 16 into "16" and pass.
    ASSERT_GE (index, 0) << c.attribute;
    EXPECT_EQ (getAttributeValueText (index, c.value), juce::String (c.text));
}

// Each family has its own fallback: velocity curves outside 0 to 4 read as the last text, shapes
// outside 0 to 5 as the decimal value, and slot sources above 24 or destinations above 29 as
// "invalid". Amounts are tenths and end in a newline, so 125 gives "12.5\n".
INSTANTIATE_TEST_SUITE_P (Table, AttributeText, testing::Values (
    TextCase { "Velocity Curve", 0, "hard" },
    TextCase { "Velocity Curve", 1, "normal" },
    TextCase { "Velocity Curve", 2, "soft" },
    TextCase { "Velocity Curve", 3, "fixed 100" },
    TextCase { "Velocity Curve", 4, "fixed 127" },
    TextCase { "Velocity Curve", -1, "fixed 127" },
    TextCase { "Velocity Curve", std::numeric_limits<int>::max(), "fixed 127" },
    TextCase { "Unison Voices", 1, "1 voice" },
    TextCase { "Unison Voices", 2, "2 voices" },
    TextCase { "Unison Voices", 4, "4 voices" },
    TextCase { "Unison Voices", 5, "super 7" },
    TextCase { "Unison Voices", 0, "super 7" },
    TextCase { "Unison Voices", -3, "super 7" },
    TextCase { "Attack Shape", 0, "lin" },
    TextCase { "Attack Shape", 5, "rc" },
    TextCase { "Decay Shape", 2, "exp" },
    TextCase { "Release Shape", 1, "quad" },
    TextCase { "F Attack Shape", 3, "cnvx" },
    TextCase { "M Release Shape", 4, "cnvy" },
    TextCase { "F2 Release Shape", 6, "6" },
    TextCase { "F2 Attack Shape", -1, "-1" },
    TextCase { "M1 Dst", 0, "none" },
    TextCase { "M1 Dst", 29, "menvspeed" },
    TextCase { "M3 Dst", 18, "panning" },
    TextCase { "M8 Dst", 12, "f1envmod" },
    TextCase { "M2 Dst", 30, "invalid" },
    TextCase { "M2 Dst", -1, "invalid" },
    TextCase { "M1 Src 1", 0, "none" },
    TextCase { "M1 Src 1", 24, "arp mod 2" },
    TextCase { "M3 Src 2", 16, "flt env" },
    TextCase { "M5 Src 2", 3, "ptchwheel" },
    TextCase { "M8 Src 1", 25, "invalid" },
    TextCase { "M4 Src 1", std::numeric_limits<int>::min(), "invalid" },
    TextCase { "M1 Amount", 125, "12.5\n" },
    TextCase { "M1 Amount", -1000, "-100.0\n" },
    TextCase { "M1 Amount", 0, "0.0\n" },
    TextCase { "M1 Amount", -5, "-0.5\n" },
    TextCase { "M8 Amount", 1000, "100.0\n" },
    TextCase { "M4 Amount", 3, "0.3\n" },
    TextCase { "Polyphony", 16, "16" },
    TextCase { "Pitch Wheel Range Up", 0, "0" },
    TextCase { "Unison Spread (cents)", -7, "-7" },
    TextCase { "Enable Distortion", 1, "1" },
    TextCase { "C offset (cents/10)", 12000, "12000" },
    TextCase { "Random Phase", 1, "1" }));

TEST (AttributeText, EveryAttributeOfTheSlotsFollowsItsPositionInTheSlot)
{
    for (int slot = 0; slot < 8; ++slot)
    {
        const int first = tulvo::findAttributeIndex (("M" + std::to_string (slot + 1) + " Dst").c_str());
        // Four attributes per slot, starting at 31: destination, two sources, amount. Slot index 7
        // therefore begins at 59 and its amount is 62.
        ASSERT_EQ (first, 31 + 4 * slot);
        // The value 1 reads differently as destination, source and amount, so an offset shifted by
        // one shows up.
        EXPECT_EQ (getAttributeValueText (first, 1), "level");
        EXPECT_EQ (getAttributeValueText (first + 1, 1), "key");
        EXPECT_EQ (getAttributeValueText (first + 2, 1), "key");
        EXPECT_EQ (getAttributeValueText (first + 3, 1), "0.1\n");
    }
}

// Indices the function has no texts for, inside the table or not, give the
// value in decimal.
TEST (AttributeText, IndicesWithoutTextsGiveTheDecimalValue)
{
    // 30 and 63 are the direct neighbours of the slot block, which spans 31 to 62.
    for (int index : { -1000, -1, 0, 2, 6, 8, 12, 25, 30, 63, 78, 79, 1000000 })
    {
        EXPECT_EQ (getAttributeValueText (index, 42), "42") << index;
        EXPECT_EQ (getAttributeValueText (index, std::numeric_limits<int>::min()), "-2147483648") << index;
    }
}

juce::String printfAmount (int value)
{
    char text[64];
    // The division is done in float and only then widened, so float rounding is part of the
    // expected text: the lowest int gives "-214748368.0", not "-214748364.8".
    std::snprintf (text, sizeof (text), "%.1f\n", static_cast<double> (static_cast<float> (value) / 10.0f));
    return text;
}

// The C library's "%.1f" in the "C" locale is the reference for every amount
// of the range and for the extremes of int, whose tenths round from the
// float's exact value.
TEST (AttributeText, AmountsAreWhatPrintfWritesInTheCLocale)
{
    const int amount = tulvo::findAttributeIndex ("M1 Amount");
    // printf takes its decimal separator from the global locale, so the reference needs "C" set
    // before the first comparison.
    std::setlocale (LC_NUMERIC, "C");
    for (int v = -1000; v <= 1000; ++v)
        ASSERT_EQ (getAttributeValueText (amount, v), printfAmount (v)) << v;
    // 16777217 is the first positive int a float cannot hold; it becomes 16777216 before the
    // division.
    for (int v : { std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1, -123456789, 16777217,
                   987654321, std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max() })
        EXPECT_EQ (getAttributeValueText (amount, v), printfAmount (v)) << v;
}

TEST (AttributeText, AmountsDoNotFollowTheLocale)
{
    const int amount = tulvo::findAttributeIndex ("M2 Amount");
    const ScopedCommaLocale comma;
    // Without a comma locale in force the checks below would pass and prove nothing, so the test
    // is skipped instead.
    if (! comma.isActive())
        GTEST_SKIP() << "no comma locale on this system";
    // The first element spells out std::pair so that the list's type can be deduced; the bare
    // braces after it convert to that type.
    for (const auto& [value, text] : { std::pair { 125, "12.5\n" }, { -5, "-0.5\n" }, { -1000, "-100.0\n" }, { 7, "0.7\n" } })
        EXPECT_EQ (getAttributeValueText (amount, value), juce::String (text)) << value;
}
} // namespace
