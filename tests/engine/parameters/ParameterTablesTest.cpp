/*
 * Checks the static tables of parameter and attribute descriptors, the lookups by name and by
 * pointer, and the derived list of arpeggiator parameters. Selected rows are compared with copies
 * written out here, while the loops test rules for whole tables, such as unique names and defaults
 * within range. Host parameters come first in the parameter table and are followed by two records,
 * Note and Velocity, that are reached by name only. Index, name and address of a descriptor must
 * agree, because the lookups go both ways.
 */
#include "parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tulvo;

namespace
{

// Expected contents of one descriptor. The index picks the table entry, so a row inserted or moved
// in the table shows up as a wrong name. The runs are pinned at both ends: V00 at 73 and V31 at
// 104, Tuning C at 202 and Tuning B at 213.
struct ParameterRow
{
    int index;
    const char* name;
    int minValue, maxValue, defaultValue;
    const char* longName;
};

// Rows where a slip is easy: odd ranges, odd defaults, the series ends and
// the by-name-only records.
const ParameterRow parameterTraps[] = {
    { 0, "Mode", 0, 5, 0, "Mode" },
    { 1, "Portamento", 0, 127, 0, "Portamento Time" },
    { 3, "Global Finetune", 0, 100, 50, "Global Finetune" },
    { 8, "Combine 2", 0, 28, 0, "Waveform (1 & 2) & 3 combine mode" },
    { 16, "W3 Keytrack", 0, 1, 1, "Waveform 3 keyboard tracking" },
    { 18, "Decay", 0, 127, 8, "Volume Envelope Decay" },
    { 19, "Sustain", 0, 127, 127, "Volume Envelope Sustain" },
    { 20, "Release", 0, 127, 28, "Volume Envelope Release" },
    { 22, "Cutoff", 0, 127, 127, "Filter Cutoff" },
    { 26, "Kbd. Track", 0, 127, 0, "Filter Keyboard Track" },
    { 33, "F LFO Freq", 0, 127, 81, "Filter LFO Frequency" },
    { 38, "VibDelay", 0, 127, 86, "Vibrato LFO Delay" },
    { 47, "M Env -> Osc 2", 0, 127, 64, "Modulation Envelope to osc2 pitch" },
    { 50, "M LFO Decay", 0, 127, 127, "Modulation LFO Decay" },
    { 55, "M LFO -> Osc 2", 0, 127, 64, "Modulation LFO to osc 2 pitch" },
    { 57, "Limit Release", 0, 127, 80, "Limit Release" },
    { 63, "Delay Cross", 0, 1, 0, "Delay Cross" },
    { 64, "A Enabled", 0, 1, 0, "Arpeggiator enabled" },
    { 65, "A Steps", 1, 32, 16, "Number of steps" },
    { 67, "A Octaves", 1, 4, 1, "Octaves" },
    { 69, "A Clock", 0, 12, 7, "Clock" },
    { 71, "A Swing", 0, 200, 100, "Swing" },
    { 72, "A Vel Mix", 0, 100, 0, "Velocity Mix" },
    { 73, "A V00", 0, 127, 100, "V00" },
    { 74, "A V01", 0, 128, 0, "V01" },
    { 75, "A V02", 0, 128, 80, "V02" },
    { 77, "A V04", 0, 128, 60, "V04" },
    { 79, "A V06", 0, 128, 40, "V06" },
    { 80, "A V07", 0, 128, 0, "V07" },
    { 104, "A V31", 0, 128, 0, "V31" },
    { 105, "MIDI Solo", 0, 1, 0, "MIDI Solo" },
    { 106, "Chorus Mix", 0, 127, 119, "Chorus Mix" },
    { 107, "Chorus Frequency", 0, 127, 35, "Chorus Frequency" },
    { 108, "Chorus Depth", 0, 127, 90, "Chorus Depth" },
    { 110, "Limit Release Shape", 0, 1, 0, "Limit Shape" },
    { 111, "Filter Type 2", 0, 13, 0, "Filter type" },
    { 127, "F2 LFO Smooth", 0, 127, 0, "Filter LFO Smooth" },
    { 128, "A M1 00", 0, 127, 0, "M1 00" },
    { 159, "A M1 31", 0, 127, 0, "M1 31" },
    { 160, "A M2 00", 0, 127, 0, "M2 00" },
    { 191, "A M2 31", 0, 127, 0, "M2 31" },
    { 192, "Filter Alt", 0, 1, 0, "Filter Alt" },
    { 196, "M LFO Fade-in", 0, 1, 0, "M LFO Fade-in" },
    { 197, "Distortion Mix", 0, 127, 127, "Distortion Mix" },
    { 198, "Distortion Amount", 0, 127, 20, "Distortion Amount" },
    { 200, "Distortion Type", 0, 8, 0, "Distortion Type" },
    { 201, "Portamento Mode", 0, 4, 0, "Portamento Mode" },
    { 202, "Tuning C", 0, 100, 50, "Tuning C" },
    { 203, "Tuning C#", 0, 100, 50, "Tuning C#" },
    { 213, "Tuning B", 0, 100, 50, "Tuning B" },
    { 214, "A Glide 00", 0, 1, 0, "Glide 00" },
    { 245, "A Glide 31", 0, 1, 0, "Glide 31" },
    { 246, "Note", 1, 156, 0, "Note" },
    { 247, "Velocity", 0, 127, 0, "Velocity" },
};

// As ParameterRow but without a long name. The values are signed, since some ranges start below
// zero, such as -1000 to 1000 for M1 Amount.
struct AttributeRow
{
    int index;
    const char* name;
    int minValue, maxValue, defaultValue;
};

// The M entries come in groups of four from index 31, so M8 starts at 31 + 7 * 4 = 59 and ends
// with its amount at 62. The twelve key offsets follow directly, C at 63 to B at 74, each with its
// default in the middle of the range.
const AttributeRow attributeTraps[] = {
    { 0, "Polyphony", 1, 32, 16 },
    { 1, "Velocity Curve", 0, 4, 1 },
    { 5, "Filter Drive (dB)", -12, 12, 0 },
    { 6, "Amiga Resampler Filter", 0, 1, 1 },
    { 7, "Unison Voices", 1, 5, 1 },
    { 8, "Unison Spread (cents)", 0, 100, 5 },
    { 11, "DC Blocker", 0, 1, 1 },
    { 13, "Attack Shape", 0, 5, 1 },
    { 14, "Decay Shape", 0, 2, 1 },
    { 16, "F Attack Shape", 0, 5, 0 },
    { 24, "F2 Release Shape", 0, 2, 0 },
    { 27, "Oscillator Drift", 0, 500, 0 },
    { 28, "Enable Limiter", 0, 1, 1 },
    { 31, "M1 Dst", 0, 29, 0 },
    { 32, "M1 Src 1", 0, 24, 0 },
    { 33, "M1 Src 2", 0, 24, 0 },
    { 34, "M1 Amount", -1000, 1000, 0 },
    { 59, "M8 Dst", 0, 29, 0 },
    { 60, "M8 Src 1", 0, 24, 0 },
    { 62, "M8 Amount", -1000, 1000, 0 },
    { 63, "C offset (cents/10)", 0, 24000, 12000 },
    { 64, "C# offset (cents/10)", 0, 24000, 12000 },
    { 74, "B offset (cents/10)", 0, 24000, 12000 },
    { 75, "Enable Pitch Range Link", 0, 1, 0 },
    { 78, "Enable Distortion", 0, 1, 0 },
};

} // namespace

TEST (ParameterTables, TrapRowsMatchTheTable)
{
    for (const auto& row : parameterTraps)
    {
        // Adds the index to each failure message in this pass, which still identifies the row when
        // the name itself is wrong.
        SCOPED_TRACE (row.index);
        const ParameterDescriptor& d = *parameterDescriptors[row.index];
        // STREQ compares the characters; EXPECT_EQ would compare the addresses of two separate
        // strings.
        EXPECT_STREQ (d.name, row.name);
        EXPECT_STREQ (d.longName, row.longName);
        EXPECT_EQ (d.minValue, row.minValue);
        EXPECT_EQ (d.maxValue, row.maxValue);
        EXPECT_EQ (d.defaultValue, row.defaultValue);
    }

    for (const auto& row : attributeTraps)
    {
        SCOPED_TRACE (row.index);
        const AttributeDescriptor& d = *attributeDescriptors[row.index];
        EXPECT_STREQ (d.name, row.name);
        EXPECT_EQ (d.minValue, row.minValue);
        EXPECT_EQ (d.maxValue, row.maxValue);
        EXPECT_EQ (d.defaultValue, row.defaultValue);
    }
}

TEST (ParameterTables, LegacyWordsAndKinds)
{
    // The same three words hold for each host parameter, so a loop covers them; the two records
    // after them differ and are checked one by one.
    for (int i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (parameterDescriptors[i]->kind, 2);
        EXPECT_EQ (parameterDescriptors[i]->legacyA, 255);
        EXPECT_EQ (parameterDescriptors[i]->legacyB, 2);
    }

    EXPECT_EQ (parameterDescriptors[246]->kind, 0);
    EXPECT_EQ (parameterDescriptors[246]->legacyA, 0);
    EXPECT_EQ (parameterDescriptors[246]->legacyB, 4);
    EXPECT_EQ (parameterDescriptors[247]->kind, 2);
    EXPECT_EQ (parameterDescriptors[247]->legacyA, 255);
    EXPECT_EQ (parameterDescriptors[247]->legacyB, 0);
}

TEST (ParameterTables, HostParameterDefaultsLieInTheirRanges)
{
    // Stops before the records reached by name only. Note has a range from 1 to 156 with a default
    // of 0 and would fail this rule.
    for (int i = 0; i < kNumParameters; ++i)
    {
        const ParameterDescriptor& d = *parameterDescriptors[i];
        EXPECT_LE (d.minValue, d.defaultValue) << d.name;
        EXPECT_LE (d.defaultValue, d.maxValue) << d.name;
    }

    // Attributes have no such exceptions, so their whole table is covered.
    for (int i = 0; i < kNumAttributes; ++i)
    {
        const AttributeDescriptor& d = *attributeDescriptors[i];
        EXPECT_LE (d.minValue, d.defaultValue) << d.name;
        EXPECT_LE (d.defaultValue, d.maxValue) << d.name;
    }
}

// Names are the keys of files, chunks and the layout: a duplicate would make
// one of two values unreachable.
TEST (ParameterTables, NamesAreUniqueAndEveryLookUpFindsItsOwnIndex)
{
    std::set<std::string> parameterNames;
    // Runs over all descriptors, unlike the range test, because Note and Velocity share one name
    // space with the host parameters.
    for (int i = 0; i < kNumParameterDescriptors; ++i)
    {
        // insert() reports false in .second when the name is already in the set, so the second
        // holder of a duplicate is the one named in the message.
        EXPECT_TRUE (parameterNames.insert (parameterDescriptors[i]->name).second) << parameterDescriptors[i]->name;
        EXPECT_EQ (findParameterIndex (parameterDescriptors[i]->name), i);
        // The way back, from the address of a descriptor to its index.
        EXPECT_EQ (parameterIndexOf (parameterDescriptors[i]), i);
    }

    // A set of its own: a name has to be unique among attributes only, as the two tables are
    // searched separately.
    std::set<std::string> attributeNames;
    for (int i = 0; i < kNumAttributes; ++i)
    {
        EXPECT_TRUE (attributeNames.insert (attributeDescriptors[i]->name).second) << attributeDescriptors[i]->name;
        EXPECT_EQ (findAttributeIndex (attributeDescriptors[i]->name), i);
    }
}

TEST (ParameterTables, LookUpsAreExact)
{
    // Both lookups run for each name, with -1 for not found, so a name from one table must also be
    // missing from the other.
    struct Case
    {
        const char* name;
        int parameter;
        int attribute;
    };
    // Case and blanks at either end count, and the empty name matches nothing. "A V32" is one past
    // the end of its run, which stops at V31.
    const Case cases[] = {
        { "Cutoff", 22, -1 },
        { "cutoff", -1, -1 },
        { "Cutoff ", -1, -1 },
        { " Cutoff", -1, -1 },
        { "Note", 246, -1 },
        { "Velocity", 247, -1 },
        { "Polyphony", -1, 0 },
        { "Enable Distortion", -1, 78 },
        { "Enable distortion", -1, -1 },
        { "", -1, -1 },
        { "A V32", -1, -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (findParameterIndex (c.name), c.parameter) << '"' << c.name << '"';
        EXPECT_EQ (findAttributeIndex (c.name), c.attribute) << '"' << c.name << '"';
    }

    // A null name is a legal question with the answer -1, and so is a null descriptor below.
    EXPECT_EQ (findParameterIndex (nullptr), -1);
    EXPECT_EQ (findAttributeIndex (nullptr), -1);

    // A copy of the Cutoff record has the same contents at another address, so a search that
    // compared names would wrongly find 22 for it.
    const ParameterDescriptor stranger = *parameterDescriptors[22];
    EXPECT_EQ (parameterIndexOf (&stranger), -1);  // identity, not equal contents
    EXPECT_EQ (parameterIndexOf (nullptr), -1);
}

TEST (ParameterTables, ArpeggiatorListIsTheTwoRunsWithoutGlides)
{
    std::vector<int> expected;
    // 41 entries from A Enabled to A V31, then the 64 of the M1 and M2 runs, 105 in all. The glide
    // flags at 214 to 245 stay out although they belong to the arpeggiator by name.
    for (int i = 64; i <= 104; ++i)
        expected.push_back (i);
    for (int i = 128; i <= 191; ++i)
        expected.push_back (i);

    const std::vector<int>& indices = getArpParameterIndices();
    EXPECT_EQ (indices, expected);
    // Repeated calls return the same object, so a caller may keep the reference.
    EXPECT_EQ (&getArpParameterIndices(), &indices);
    EXPECT_EQ (getArpParameterIndices(), expected);

    // The array of descriptors runs parallel to the index list: entry k of both means the same
    // parameter, down to the same address.
    for (int k = 0; k < kNumArpParameters; ++k)
        EXPECT_EQ (arpParameterDescriptors[k], parameterDescriptors[expected[(size_t) k]]);
}

// Hosts create instances on several threads at once; every first caller must
// see the same complete list.
TEST (ParameterTables, ArpeggiatorListIsBuiltOnceUnderConcurrentFirstCalls)
{
    constexpr int kThreads = 16;
    // Sized before the threads start, so each thread writes only its own element and nothing
    // moves; that needs no lock.
    std::vector<const std::vector<int>*> seen (kThreads, nullptr);
    std::vector<size_t> sizes (kThreads, 0);
    std::vector<std::thread> threads;

    // t is captured by value because the loop goes on changing it while the threads run; by
    // reference they could write to the wrong element.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&, t] {
            const auto& list = getArpParameterIndices();
            seen[(size_t) t] = &list;
            // The size is read inside the thread, right after the call, so a list handed out
            // before it was complete would show up as a smaller number.
            sizes[(size_t) t] = list.size();
        });

    // All threads must be finished before the results are read below, and a std::thread that is
    // destroyed while still joinable ends the program.
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
    {
        // Equal addresses show that all callers got one list and none built its own.
        EXPECT_EQ (seen[(size_t) t], seen[0]);
        EXPECT_EQ (sizes[(size_t) t], (size_t) kNumArpParameters);
    }
}
