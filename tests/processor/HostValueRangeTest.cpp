// Host values are kept in 0..1 wherever they come in: from the host's
// setParameter, from chunks and from documents. A NaN is no value and
// changes nothing.

#include "ParameterNormalisation.h"
#include "processor/support/ParameterByName.h"
#include "processor/support/TemporaryHome.h"
#include "storage/ChunkBlock.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using parametertest::indexOf;
using tulvo::kNumParameters;

// JUCE marks the index-based setParameter and getParameter of its processor class as deprecated,
// and the tests below call both.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

// 3/8 is exact in binary, so EXPECT_EQ needs no tolerance. It lies inside 0..1 and differs from
// the 0, 1 and 0.25 expected of the other cases, so a value that was skipped cannot pass for one
// that was limited.
constexpr float kBefore = 0.375f;  // what every probed parameter holds before

// The value texts a document may carry, and what each leaves in the program.
struct DocumentCase
{
    const char* parameter;
    const char* text;
    float expected;
};

// One parameter per case, since the checks look each value up by name and a second entry of the
// same name would hide the first.
const DocumentCase kDocumentCases[] = {
    { "Cutoff", "-1", 0.0f },
    { "Resonance", "2", 1.0f },
    { "Phase", "1e30", 1.0f },
    { "Drive", "1.0000001", 1.0f },
    { "Level", "inf", 1.0f },
    { "Semitones", "-inf", 0.0f },
    { "Finetune", "1e39", 1.0f },  // beyond float, within double
    { "Attack", "-0", 0.0f },
    { "A Steps", "nan", kBefore },  // as if the entry were not there
    { "A V00", "0.25", 0.25f },
};

// Puts the whole table into one Parameters element, so each way in meets the same ten entries. The
// texts go in unescaped, which holds as long as no name or value contains a character XML
// reserves.
std::string parametersText()
{
    std::string text = "<Parameters>";
    for (const auto& c : kDocumentCases)
        text += std::string ("<Parameter Name=\"") + c.parameter + "\" Value=\"" + c.text + "\"/>";
    return text + "</Parameters>";
}

std::string programText()
{
    return "<VarnelProgram Version=\"5\">" + parametersText() + "<Attributes/></VarnelProgram>";
}

// Builds chunk bytes from XML text: parse it, let ChunkBlock::write frame it, then copy the bytes
// into a vector, because the MemoryBlock ends with this function.
std::vector<unsigned char> blockOf (const std::string& text)
{
    juce::MemoryBlock block;
    const auto xml = Xml::parseUtf8 (text.data(), text.size());
    EXPECT_NE (xml, nullptr) << text;
    ChunkBlock::write (*xml, block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return { data, data + block.getSize() };
}

// Must run before each load. It touches the probed parameters alone, and gives the NaN case the
// old value it is expected to keep.
void setAllProbed (VarnelAudioProcessor::ProgramValues& values)
{
    for (const auto& c : kDocumentCases)
        values.parameters[indexOf (c.parameter)] = kBefore;
}

// Compares one program's or arpeggio slot's parameters with the table; the text in where tells
// which way in failed.
void expectCases (const RelaxedAtomic<float>* parameters, const char* where)
{
    for (const auto& c : kDocumentCases)
    {
        // Read once into a plain float, so both checks below judge the same value.
        const float value = parameters[indexOf (c.parameter)];
        EXPECT_EQ (value, c.expected) << where << ": " << c.parameter << " = " << c.text;
        // EXPECT_EQ cannot tell -0 from 0, as the two compare equal. The sign bit can: "-0" and
        // "-1" must both end as a positive zero.
        EXPECT_FALSE (std::signbit (value)) << where << ": " << c.parameter << " = " << c.text;
    }
}

} // namespace

TEST (HostValueRange, SetParameterLimitsToZeroToOneAndANaNChangesNothing)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    // setParameter also writes the current arpeggio slot's copy, which the last check in the loop
    // reads from slot 3.
    processor.currentArpeggio = 3;

    const float inf = std::numeric_limits<float>::infinity();
    // 1.0000001f rounds to the next float above 1, the smallest overshoot there is, while the
    // smallest denormal is already in range and must come through unchanged. The three NaNs differ
    // in sign and kind, and each must leave kBefore in place.
    const struct
    {
        int index;
        float value;
        float expected;
    } cases[] = {
        { 36, 2.0f, 1.0f },
        { 57, -1.0f, 0.0f },
        { 22, 1.0000001f, 1.0f },
        { 23, 1.0e30f, 1.0f },
        { 24, inf, 1.0f },
        { 25, -inf, 0.0f },
        { 26, -0.0f, 0.0f },
        { 27, 0.25f, 0.25f },
        { 28, 1.0f, 1.0f },
        { 29, 0.0f, 0.0f },
        { 30, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min() },
        { 31, std::numeric_limits<float>::quiet_NaN(), kBefore },
        { 32, -std::numeric_limits<float>::quiet_NaN(), kBefore },
        { 33, std::numeric_limits<float>::signaling_NaN(), kBefore },
    };

    for (const auto& c : cases)
    {
        // Gives the parameter a known value first. For index 31, 0.375 goes in, the NaN follows,
        // and 0.375 must still be read back.
        processor.setParameter (c.index, kBefore);
        processor.setParameter (c.index, c.value);
        const float stored = processor.getParameter (c.index);
        EXPECT_EQ (stored, c.expected) << c.index << " set to " << c.value;
        EXPECT_FALSE (std::signbit (stored)) << c.index << " set to " << c.value;
        EXPECT_EQ (processor.arpeggios[3].parameters[c.index], c.expected) << c.index << " set to " << c.value;
    }
}

// Values far outside the range go in through setParameter, and the saved document is then read
// entry by entry, so the check covers what is written to the chunk and not just what getParameter
// reports.
TEST (HostValueRange, APresetChunkSavesOnlyValuesOfZeroToOne)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    processor.setParameter (36, 2.0f);
    processor.setParameter (57, -1.0f);
    processor.setParameter (22, 1.0e30f);

    juce::MemoryBlock block;
    processor.getCurrentProgramStateInformation (block);
    const auto state = ChunkBlock::read (block.getData(), (int) block.getSize());
    ASSERT_NE (state, nullptr);
    // In a preset chunk the program is a child of the root element, and its parameters are a child
    // of the program.
    const auto* parameters = Xml::firstChild (*Xml::firstChild (*state, "VarnelProgram"), "Parameters");
    ASSERT_NE (parameters, nullptr);

    int seen = 0;
    for (const auto* entry : Xml::childElements (*parameters))
    {
        const double value = entry->getDoubleAttribute ("Value");
        // Two comparisons joined by && also turn down a NaN, for which both are false.
        EXPECT_TRUE (value >= 0.0 && value <= 1.0) << entry->getStringAttribute ("Name") << " = " << value;
        ++seen;
    }
    // Without the count, an empty or shortened list would pass the loop above unnoticed.
    EXPECT_EQ (seen, kNumParameters);

    // A second processor holds none of the values set above, so what it reports for 36, 57 and 22
    // came out of the chunk.
    VarnelAudioProcessor fresh;
    fresh.setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (fresh.getParameter (36), 1.0f);
    EXPECT_EQ (fresh.getParameter (57), 0.0f);
    EXPECT_EQ (fresh.getParameter (22), 1.0f);
}

TEST (HostValueRange, ChunksAndDocumentsBringTheirValuesIntoZeroToOne)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    {
        // A preset chunk goes into the current program, which is 0 on a new processor.
        setAllProbed (processor.programs[0].values);
        const auto chunk = blockOf ("<VarnelState Program=\"0\">" + programText() + "</VarnelState>");
        processor.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
        expectCases (processor.programs[0].values.parameters, "preset chunk");
    }
    {
        setAllProbed (processor.programs[1].values);
        // The empty VarnelProgram takes slot 0, so the probed program is the second in the bank
        // and lands in programs[1].
        const auto chunk = blockOf ("<VarnelBank Program=\"0\"><VarnelProgram/>" + programText() + "</VarnelBank>");
        processor.setStateInformation (chunk.data(), (int) chunk.size());
        expectCases (processor.programs[1].values.parameters, "bank chunk");
    }
    {
        setAllProbed (processor.programs[2].values);
        // The two calls make two equal temporary strings, so the size from one fits the data of
        // the other; both live until the parse has returned.
        const auto xml = Xml::parseUtf8 (programText().data(), programText().size());
        processor.programFromXml (processor.programs[2].values, xml.get());
        expectCases (processor.programs[2].values.parameters, "program document");
    }
    {
        // An arpeggio document fills two places, the program's values and the slot, so both start
        // from kBefore. It carries Cutoff and the other sound parameters too, and all ten cases
        // are expected in both.
        setAllProbed (processor.programs[3].values);
        for (const auto& c : kDocumentCases)
            processor.arpeggios[4].parameters[indexOf (c.parameter)] = kBefore;
        const std::string text = "<VarnelArpeggio Version=\"2\">" + parametersText() + "</VarnelArpeggio>";
        const auto xml = Xml::parseUtf8 (text.data(), text.size());
        processor.arpeggioFromXml (&processor.programs[3].values, &processor.arpeggios[4], xml.get());
        expectCases (processor.programs[3].values.parameters, "arpeggio document, program");
        expectCases (processor.arpeggios[4].parameters, "arpeggio document, slot");
    }
}

TEST (HostValueRange, ACarriedPatternInABankChunkLandsInZeroToOne)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    const int steps = indexOf ("A Steps"), velocity = indexOf ("A V00"), length = indexOf ("A Length");

    // The program's own pattern, then the carried one over it.
    const auto chunk = blockOf ("<VarnelBank Program=\"0\"><VarnelProgram Version=\"5\"><Parameters>"
                                "<Parameter Name=\"A Steps\" Value=\"0.5\"/><Parameter Name=\"A V00\" Value=\"0.25\"/>"
                                "<Parameter Name=\"A Length\" Value=\"0.75\"/></Parameters><Attributes/></VarnelProgram>"
                                "<CarriedArpeggio><Parameters><Parameter Name=\"A Steps\" Value=\"2\"/>"
                                "<Parameter Name=\"A V00\" Value=\"nan\"/><Parameter Name=\"A Length\" Value=\"-3\"/>"
                                "</Parameters></CarriedArpeggio></VarnelBank>");
    // The program's own 0.5, 0.25 and 0.75 are read first, then the carried 2, nan and -3 go over
    // them. The results are 1, 0.25 and 0: the first and last differ from the program's own
    // values, which shows that the carried pattern was applied and then limited.
    processor.setStateInformation (chunk.data(), (int) chunk.size());

    const auto& values = processor.programs[0].values;
    EXPECT_EQ (values.parameters[steps], 1.0f);
    EXPECT_EQ (values.parameters[velocity], 0.25f);  // not carried: the program's own
    EXPECT_EQ (values.parameters[length], 0.0f);
}
