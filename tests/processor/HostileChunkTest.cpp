/*
 * Feeds the processor saved-state chunks whose XML is extreme or malformed, and one that is odd
 * but well-formed. Small generators build the texts, and chunkOf puts them in the binary frame a
 * real chunk has, so that a refusal is down to the XML and not to the frame. The first test sends
 * each text through both restore calls and compares every program with a copy taken just before.
 * The second expects an ordinary restore, with the new selection, the new value and the notice all
 * in place.
 */
#include "processor/support/TemporaryHome.h"
#include "storage/ChunkBlock.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The host-facing parameter calls used here are marked deprecated in JUCE; the matching END macro
// on the last line switches the warning back on.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

juce::MemoryBlock chunkOf (const std::string& text)
{
    juce::MemoryBlock block;
    const auto length = static_cast<juce::uint32> (text.size());
    // Both words go out low byte first, whatever the machine's own order: a length of 0x0102
    // becomes 02 01 00 00. The length counts the text alone, not the two zero bytes that close the
    // block.
    for (const juce::uint32 word : { ChunkBlock::kMagic, length })
        for (int i = 0; i < 4; ++i)
            block.append (std::string (1, static_cast<char> (word >> (8 * i))).data(), 1);
    block.append (text.data(), text.size());
    block.append ("\0\0", 2);
    return block;
}

// The names run a0, a1, a2 and so on. A repeated name would make the XML ill-formed by itself, so
// their number has to be the only odd thing about the text.
std::string manyAttributes (const char* tag, int count)
{
    std::string text = "<" + std::string (tag);
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"1\"";
    return text + "><VarnelProgram Version=\"5\"><Parameters/><Attributes/></VarnelProgram></" + tag + ">";
}
} // namespace

// The chunks that hung or crashed the host through JUCE's parser: each
// restore returns, and one that is refused changes nothing and raises no
// notice, whichever entry it comes through.
TEST (HostileChunks, AreRefusedWithoutTouchingTheState)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    processor.setParameter (7, 0.25f);
    // Program 3 stays selected, so a refused chunk that was partly applied would show: the type
    // declaration row, for one, asks for program 5.
    processor.setCurrentProgram (3);
    processor.setParameter (9, 0.75f);

    const struct
    {
        const char* label;
        std::string text;
    } refused[] = {
        { "nesting behind a quote", "<VarnelBank \"" + repeated ("<b>", 50000) },
        { "nesting in text", "<VarnelBank>\"" + repeated ("<b>", 50000) + repeated ("</b>", 50000) + "</VarnelBank>" },
        { "16384 attributes on a bank", manyAttributes ("VarnelBank", 16384) },
        { "16384 attributes on a state", manyAttributes ("VarnelState", 16384) },
        { "a type declaration", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><VarnelBank Program=\"5\">&e;</VarnelBank>" },
    };

    for (const auto& row : refused)
    {
        const auto block = chunkOf (row.text);
        // The copy and the cleared notice are renewed for each row, so a failure is reported
        // against the row that caused it.
        const auto before = processor.programs;
        processor.stateChanged = 0;

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        processor.setCurrentProgramStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_EQ (processor.stateChanged.load(), 0) << row.label;
        EXPECT_EQ (processor.getCurrentProgram(), 3) << row.label;
        // Comparing bytes also catches changes that float equality overlooks, such as 0 becoming
        // -0.
        for (int p = 0; p < VarnelAudioProcessor::kNumPrograms; ++p)
            EXPECT_EQ (std::memcmp (&before[(size_t) p].values, &processor.programs[(size_t) p].values, sizeof before[0].values), 0)
                << row.label << ", program " << p;
    }
}

// A processing instruction followed by text, which JUCE's parser never
// returned from, is well-formed: the chunk is read like any other.
TEST (HostileChunks, AnInstructionBeforeTextIsReadLikeAnyChunk)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    // The bank selects program 2, while its single program element is the first and so lands in
    // program 0. The value 0.25 is exact in binary, which allows the test for equality.
    const auto block = chunkOf ("<VarnelBank Name=\"\" Program=\"2\"><?a?>x<VarnelProgram Version=\"5\"><?b?>y<Parameters>"
                                "<Parameter Name=\"Cutoff\" Value=\"0.25\"/></Parameters><Attributes/></VarnelProgram></VarnelBank>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (processor.stateChanged.load(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (processor.programs[0].values.parameters[tulvo::findParameterIndex ("Cutoff")], 0.25f);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
