// The arpeggio lock across what the host saves and what a conversion
// writes: each program keeps its own pattern on disk and in chunks, and the
// pattern the lock carried plays again after a restore.

#include "ParameterNormalisation.h"
#include "processor/support/ParameterByName.h"
#include "processor/support/TemporaryHome.h"
#include "storage/BankFolder.h"
#include "storage/NumberText.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using tulvo::findParameterIndex;
using tulvo::parameterDescriptors;
using Bytes = std::vector<unsigned char>;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

using parametertest::indexOf;
using parametertest::normalised;

int programInt (const VarnelAudioProcessor& processor, int program, const char* name)
{
    const int index = indexOf (name);
    return denormalizeParameter (processor.programs[(size_t) program].values.parameters[index], *parameterDescriptors[index]);
}

void setProgramInt (VarnelAudioProcessor& processor, int program, const char* name, int value)
{
    processor.programs[(size_t) program].values.parameters[indexOf (name)] = normalised (name, value);
}

// The integer a `VarnelProgram` element holds for a parameter, -1 when none.
int elementInt (const juce::XmlElement& program, const char* name)
{
    const auto* parameters = Xml::firstChild (program, "Parameters");
    for (const auto* entry : Xml::childElements (*parameters))
        if (entry->getStringAttribute ("Name") == name)
            return denormalizeParameter ((float) entry->getDoubleAttribute ("Value"), *parameterDescriptors[indexOf (name)]);
    return -1;
}

Bytes bankChunk (VarnelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

std::unique_ptr<juce::XmlElement> documentOf (const Bytes& chunk)
{
    return Xml::parseUtf8 (reinterpret_cast<const char*> (chunk.data()) + 8, chunk.size() - 10);
}

void restore (VarnelAudioProcessor& processor, const Bytes& chunk)
{
    processor.setStateInformation (chunk.data(), (int) chunk.size());
}

juce::String programFile (const char* name, int steps)
{
    return "<VarnelProgram Version=\"5\" Name=\"" + juce::String (name) + "\"><Parameters><Parameter Name=\"A Steps\" Value=\""
         + NumberText::formatFloat (normalised ("A Steps", steps)) + "\"/></Parameters><Attributes/></VarnelProgram>";
}

// Bank Alpha: program 2 has 16 steps on disk, program 5 has 8.
void makeAlpha (const TemporaryHome& home)
{
    const auto alpha = home.dataFolder().getChildFile ("Banks").getChildFile ("Alpha");
    alpha.createDirectory();
    alpha.getChildFile ("003.xml").replaceWithText (programFile ("Three", 16));
    alpha.getChildFile ("006.xml").replaceWithText (programFile ("Six", 8));
}

// Lock on, program 2's pattern carried into program 5, and changed there.
void carryTwoIntoFive (VarnelAudioProcessor& processor)
{
    processor.setCurrentProgram (2);
    processor.arpLock = true;
    processor.setCurrentProgram (5);
    processor.setParameter (indexOf ("A V03"), normalised ("A V03", 99));
    ASSERT_EQ (programInt (processor, 5, "A Steps"), 16);
}

} // namespace

TEST (ArpeggioLockStorage, ABankChunkKeepsEachProgramsOwnPatternAndTheOneThatPlayed)
{
    TemporaryHome home;
    makeAlpha (home);

    Bytes chunk;
    {
        VarnelAudioProcessor processor;
        carryTwoIntoFive (processor);
        chunk = bankChunk (processor);
    }

    // On the chunk: program 5 with its own 8 steps, as older readers take it.
    const auto document = documentOf (chunk);
    ASSERT_NE (document, nullptr);
    const auto children = Xml::childElements (*document);
    ASSERT_EQ (children.size(), 129u);
    EXPECT_EQ (elementInt (*children[5], "A Steps"), 8);
    EXPECT_NE (elementInt (*children[5], "A V03"), 99);
    EXPECT_EQ (elementInt (*children[2], "A Steps"), 16);
    EXPECT_EQ (children[128]->getTagName(), "CarriedArpeggio");

    for (const bool lockOnWhenRestoring : { false, true })
    {
        VarnelAudioProcessor fresh;
        setProgramInt (fresh, 0, "A Steps", 3);  // what the lock would carry if it were let
        fresh.arpLock = lockOnWhenRestoring;
        restore (fresh, chunk);

        // Program 5 plays what it played before the save ...
        EXPECT_EQ (fresh.getCurrentProgram(), 5) << lockOnWhenRestoring;
        EXPECT_EQ (programInt (fresh, 5, "A Steps"), 16) << lockOnWhenRestoring;
        EXPECT_EQ (programInt (fresh, 5, "A V03"), 99) << lockOnWhenRestoring;
        EXPECT_EQ (programInt (fresh, 2, "A Steps"), 16) << lockOnWhenRestoring;
        EXPECT_EQ (programInt (fresh, 0, "A Steps"), 16) << lockOnWhenRestoring;  // the default pattern, as saved

        // ... and saving again gives the same chunk.
        EXPECT_EQ (bankChunk (fresh), chunk) << lockOnWhenRestoring;

        // Left, it has its own pattern back.
        fresh.setCurrentProgram (6);
        EXPECT_EQ (programInt (fresh, 5, "A Steps"), 8) << lockOnWhenRestoring;
        EXPECT_NE (programInt (fresh, 5, "A V03"), 99) << lockOnWhenRestoring;
        EXPECT_EQ (programInt (fresh, 6, "A V03") == 99, lockOnWhenRestoring) << lockOnWhenRestoring;  // carried on
    }
}

TEST (ArpeggioLockStorage, AChunkWithoutACarriedPatternSelectsItsProgramAsSaved)
{
    TemporaryHome home;
    makeAlpha (home);

    Bytes chunk;
    {
        VarnelAudioProcessor processor;
        setProgramInt (processor, 0, "A Steps", 12);
        processor.setCurrentProgram (5);
        chunk = bankChunk (processor);
    }
    ASSERT_EQ (Xml::childElements (*documentOf (chunk)).size(), 128u);

    // Lock on in the restoring instance, its program 7 holding a pattern
    // the lock carried in: nothing of it outlives the restore.
    VarnelAudioProcessor fresh;
    setProgramInt (fresh, 1, "A Steps", 3);
    fresh.setCurrentProgram (1);
    fresh.arpLock = true;
    fresh.setCurrentProgram (7);
    restore (fresh, chunk);

    EXPECT_EQ (fresh.getCurrentProgram(), 5);
    EXPECT_EQ (programInt (fresh, 5, "A Steps"), 8);
    EXPECT_EQ (programInt (fresh, 7, "A Steps"), 16);
    EXPECT_TRUE (fresh.savedArpValues.empty());
    fresh.setCurrentProgram (0);
    EXPECT_EQ (programInt (fresh, 5, "A Steps"), 8);
    EXPECT_EQ (programInt (fresh, 0, "A Steps"), 8);  // carried by the lock from program 5
}

// The bank change inside the restore lends program 0 a pattern and keeps
// the file's own; the chunk's program 0 must win over both.
TEST (ArpeggioLockStorage, ARestoreWinsOverWhatTheLockSavedBefore)
{
    TemporaryHome home;
    const auto banks = home.dataFolder().getChildFile ("Banks");
    banks.getChildFile ("Alpha").createDirectory();
    banks.getChildFile ("Alpha").getChildFile ("001.xml").replaceWithText (programFile ("A1", 8));
    banks.getChildFile ("Beta").createDirectory();

    Bytes chunk;
    {
        VarnelAudioProcessor processor;
        setProgramInt (processor, 0, "A Steps", 12);
        chunk = bankChunk (processor);
    }

    VarnelAudioProcessor fresh;
    fresh.loadBank (1);
    setProgramInt (fresh, 0, "A Steps", 5);
    fresh.arpLock = true;
    restore (fresh, chunk);

    EXPECT_EQ (fresh.currentBank, 0);
    EXPECT_EQ (fresh.getCurrentProgram(), 0);
    EXPECT_EQ (programInt (fresh, 0, "A Steps"), 12);
    fresh.setCurrentProgram (1);
    EXPECT_EQ (programInt (fresh, 0, "A Steps"), 12);
    EXPECT_EQ (programInt (fresh, 1, "A Steps"), 12);
}

TEST (ArpeggioLockStorage, LegacyConversionWritesEachProgramsOwnPattern)
{
    TemporaryHome home;
    makeAlpha (home);
    const auto banks = home.dataFolder().getChildFile ("Banks");
    juce::String legacy = "<Bank>";
    for (const int steps : { 4, 6, 7, 9, 10, 11 })
        legacy += "<Program Key=\"Old " + juce::String (steps) + "\"><Preset><Parameters><Parameter Name=\"A Steps\" Value=\""
                + juce::String (steps) + "\"/></Parameters></Preset></Program>";
    banks.getChildFile ("Strings.prs.xml").replaceWithText (legacy + "</Bank>");

    VarnelAudioProcessor processor;
    ASSERT_EQ (processor.banks[1].getFileName(), "Strings.prs.xml");
    carryTwoIntoFive (processor);
    processor.loadBank (1);

    // The files hold what the legacy file held, whatever the lock did.
    const auto folder = banks.getChildFile ("Strings");
    int program = 0;
    for (const int steps : { 4, 6, 7, 9, 10, 11 })
    {
        const auto file = Xml::parseFile (folder.getChildFile (BankFolder::programFileName (program)));
        ASSERT_NE (file, nullptr) << program;
        EXPECT_EQ (elementInt (*file, "A Steps"), steps) << program;
        EXPECT_NE (elementInt (*file, "A V03"), 99) << program;
        ++program;
    }

    // Program 0 plays the pattern that played before, and has its own back
    // when left.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 16);
    EXPECT_EQ (programInt (processor, 0, "A V03"), 99);
    processor.setCurrentProgram (3);
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 4);
    EXPECT_EQ (programInt (processor, 3, "A Steps"), 16);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
