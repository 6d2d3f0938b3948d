/*
 * Checks the processor's state and its host-facing calls: the bank list, the defaults after
 * construction, parameter and attribute access, program names and switching, and what is saved.
 * Each processor test creates a TemporaryHome before the processor, because the constructor
 * creates its data folders and lists the banks there; files a test needs must therefore be in
 * place before the processor is built. The tests read and set the processor's public members
 * directly, among them the atomic mailboxes, the resend flags and the current bank, to see effects
 * that the host calls do not report. No test renders audio, so a posted request stays where it was
 * put until the test takes it.
 */
#include "ParameterNormalisation.h"
#include "processor/support/TemporaryHome.h"
#include "storage/BankList.h"
#include "storage/ChunkBlock.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using tulvo::findAttributeIndex;
using tulvo::findParameterIndex;

// JUCE marks the index-based parameter calls of its processor class as deprecated; the matching
// macro at the end of the file turns the warning on again.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

// Drops the folder part, so a list can be compared with fixed names wherever the temporary home
// lies.
juce::StringArray fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

// A "Banks" folder with folders, legacy files and things that must not be listed.
void fillBanksFolder (const juce::File& banks)
{
    // Must exist before the files are written into it below.
    banks.createDirectory();
    // "Strings" is also there as a legacy file, which makes that file count as converted; "Pads 2"
    // and "Pads.prs.xml" are different names, so both stay.
    for (const char* folder : { "Piano", "Pads 2", "Strings", ".hidden", "bass", "Zoo" })
        banks.getChildFile (folder).createDirectory();
    // Upper.PRS.XML shows that the ending is matched whatever its case. Keys.xml is XML but lacks
    // the .prs part, and .secret.prs.xml has the right ending but a hidden name.
    for (const char* file : { "Pads.prs.xml", "Strings.prs.xml", ".secret.prs.xml", "Upper.PRS.XML", "notes.txt", "Keys.xml" })
        banks.getChildFile (file).replaceWithText ("<x/>");
}

// Seven of the twelve entries remain: the two hidden ones, notes.txt, Keys.xml and the already
// converted Strings.prs.xml drop out.
const juce::StringArray expectedBankOrder {
    // By code point: the space of "Pads 2" sorts before the full stop of
    // "Pads.prs.xml", and upper case before lower case.
    "Pads 2", "Pads.prs.xml", "Piano", "Strings", "Upper.PRS.XML", "Zoo", "bass"
};

} // namespace

TEST (BankList, ListsFoldersAndUnconvertedLegacyFilesByCodePoint)
{
    TemporaryHome home;
    const auto banks = home.path().getChildFile ("Banks");
    fillBanksFolder (banks);

    EXPECT_EQ (fileNames (listBanks (banks)), expectedBankOrder);
}

TEST (BankList, MissingFolderListsNothing)
{
    TemporaryHome home;
    // A folder that does not exist gives an empty list, not an error, so callers need no check of
    // their own.
    EXPECT_TRUE (listBanks (home.path().getChildFile ("nowhere")).isEmpty());
}

TEST (BankList, ComparatorIsCaseSensitiveByCodePoint)
{
    const FileNameComparator byName;
    // The parent folders are chosen to sort the other way round: by full path /x would come after
    // /a, so a result below zero shows that the file name alone is compared.
    EXPECT_LT (byName.compareElements (juce::File ("/x/Pads 2"), juce::File ("/a/Pads.prs.xml")), 0);
    EXPECT_LT (byName.compareElements (juce::File ("/x/Zoo"), juce::File ("/a/bass")), 0);
    // Equal names in different folders count as equal, so the comparator alone does not fix their
    // order.
    EXPECT_EQ (byName.compareElements (juce::File ("/x/Same"), juce::File ("/y/Same")), 0);
    EXPECT_GT (byName.compareElements (juce::File ("/x/b"), juce::File ("/y/B")), 0);
}

TEST (Processor, CreatesItsDataFoldersAndListsTheBanks)
{
    TemporaryHome home;
    // Filled before the processor is built, since its constructor reads the list. This makes Banks
    // only; Waves and Arpeggios must come from the constructor.
    fillBanksFolder (home.dataFolder().getChildFile ("Banks"));

    VarnelAudioProcessor processor;

    for (const char* folder : { "Banks", "Waves", "Arpeggios" })
        EXPECT_TRUE (home.dataFolder().getChildFile (folder).isDirectory()) << folder;
    EXPECT_EQ (fileNames (processor.banks), expectedBankOrder);
}

TEST (Processor, StartsWithDefaultProgramsAndEmptyMailboxes)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    EXPECT_EQ (processor.getNumParameters(), 246);
    EXPECT_EQ (processor.getNumPrograms(), 128);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getName(), "Varnel");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());

    // In these mailboxes -1 means that nothing is waiting, because 0 is a valid wheel position and
    // a valid program number. stateChanged is a plain flag and rests at 0.
    EXPECT_EQ (processor.pendingPitchWheel.load(), -1);
    EXPECT_EQ (processor.pendingModWheel.load(), -1);
    EXPECT_EQ (processor.pendingAllSoundOff.load(), -1);
    EXPECT_EQ (processor.stateChanged.load(), 0);
    EXPECT_EQ (processor.pendingProgramChange.load(), -1);
    // 8192 is the centre of the 14-bit MIDI pitch wheel, whose range is 0 to 16383.
    EXPECT_EQ (processor.lastPitchWheel, 8192);
    EXPECT_EQ (processor.lastModWheel, 0);
    // The first bank is loaded at construction even when there is none.
    EXPECT_EQ (processor.currentBank, 0);

    const int cutoff = findParameterIndex ("Cutoff");
    // An integer is stored at the middle of its step: 127 in a range of 128 values gives (127 +
    // 0.5) / 128 = 0.99609375. Half a step of room on either side keeps rounding from moving it to
    // a neighbour.
    EXPECT_EQ (processor.getParameter (cutoff), 0.99609375f);
    EXPECT_EQ (processor.getParameterInt (cutoff), 127);
    EXPECT_EQ (processor.getAttribute (findAttributeIndex ("Polyphony")), 16);
    EXPECT_EQ (processor.getAttribute (findAttributeIndex ("Filter Drive (dB)")), 0);

    for (const auto& program : processor.programs)
    {
        EXPECT_TRUE (program.name.isEmpty());
        // Compared as integers of the range, so the check does not depend on where in its step a
        // default is stored.
        for (int i = 0; i < tulvo::kNumParameters; ++i)
            ASSERT_EQ (denormalizeParameter (program.values.parameters[i], *tulvo::parameterDescriptors[i]),
                       tulvo::parameterDescriptors[i]->defaultValue);
        for (int id : program.values.waveIds)
            EXPECT_EQ (id, 0);
    }

    // The first block sends everything.
    for (bool resend : processor.lastSentParameters.resend)
        EXPECT_TRUE (resend);
    for (bool resend : processor.lastSentAttributes.resend)
        EXPECT_TRUE (resend);
}

TEST (Processor, ParametersAreStoredIn0To1AndReadBackAsIntegersOfTheRange)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    const int steps = findParameterIndex ("A Steps");

    // setParameter writes the current program and this slot; 5 is used so that slot 0 can show
    // that other slots stay untouched.
    processor.currentArpeggio = 5;
    processor.setParameter (steps, 1.5f);
    EXPECT_EQ (processor.getParameter (steps), 1.0f);
    // The stored 1.0 is the very end of the range and must still read as the last step, 32, not as
    // one beyond it.
    EXPECT_EQ (processor.getParameterInt (steps), 32);
    EXPECT_EQ (processor.arpeggios[5].parameters[steps], 1.0f);
    // Only the current slot's copy changes; the others keep their defaults.
    EXPECT_EQ (processor.arpeggios[0].parameters[steps], normalizeParameter (16, *tulvo::parameterDescriptors[steps]));

    // A NaN is dropped and not limited to either end, so the 32 from before remains.
    processor.setParameter (steps, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor.getParameterInt (steps), 32);
    EXPECT_EQ (processor.getParameterText (steps), "32");
    processor.setParameter (steps, -0.5f);
    // The range of this parameter starts at 1, so the lower limit 0.0 reads as 1 and not as 0.
    EXPECT_EQ (processor.getParameterInt (steps), 1);
    EXPECT_EQ (processor.getParameterText (steps), "1");

    processor.setParameterInt (steps, 17);
    EXPECT_EQ (processor.getParameterInt (steps), 17);
    EXPECT_EQ (processor.getParameterText (steps), "17");
    // Formats the number handed in, 9, and not the stored 17, so a caller can label a value
    // without setting it.
    EXPECT_EQ (processor.getParameterValueText (steps, 9), "9");

    // Where the engine names a value, that name is the text.
    const int cutoff = findParameterIndex ("Cutoff");
    // The parameter still holds its default, 127, which the engine shows as a frequency.
    EXPECT_EQ (processor.getParameterText (cutoff), "20.0 kHz");
    EXPECT_EQ (processor.getParameterValueText (findParameterIndex ("Waveform 2"), 5), "noise");
}

namespace
{
// The normalised values the processor hands the host.
struct HostValues : juce::AudioProcessorListener
{
    // Records each notification in order of arrival. The test reads the list straight after the
    // setter returns, so it relies on the listener being called within that call.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        sent.push_back ({ index, value });
    }
    // Pure virtual in the JUCE listener, so it has to be defined even though nothing here uses it.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> sent;
};
} // namespace

// The integer setter takes what the editor writes, a step editor's tie in a
// lane that has no tie value included: every parameter's value is limited to
// its range, so the host never receives a value outside 0..1.
TEST (Processor, IntegerSetterLimitsEveryValueToItsRange)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    HostValues host;
    processor.addListener (&host);

    // The extreme ints catch arithmetic done before limiting: subtracting a positive minimum from
    // intMin, or adding to intMax, would overflow.
    constexpr int intMin = std::numeric_limits<int>::min(), intMax = std::numeric_limits<int>::max();
    for (int index = 0; index < tulvo::kNumParameters; ++index)
    {
        const auto& d = *tulvo::parameterDescriptors[index];
        struct Case { int value, expected; };
        // For a range of 0 to 127 the cases are 128, 1127 and intMax, which must give 127, then -1
        // and intMin, which must give 0, and last the two ends themselves, which must stay as they
        // are.
        const Case cases[] = {
            { d.maxValue + 1, d.maxValue }, { d.maxValue + 1000, d.maxValue }, { intMax, d.maxValue },
            { d.minValue - 1, d.minValue }, { intMin, d.minValue }, { d.maxValue, d.maxValue },
            { d.minValue, d.minValue },
        };
        for (const auto& c : cases)
        {
            // Emptied for each case, so the count below belongs to this one call.
            host.sent.clear();
            processor.setParameterInt (index, c.value);
            // Exactly one notification per call, even when the limited value equals the one
            // already stored. It is an ASSERT because the next lines read the first element.
            ASSERT_EQ (host.sent.size(), 1u) << index;
            EXPECT_EQ (host.sent[0].first, index);
            EXPECT_GE (host.sent[0].second, 0.0f) << index << " = " << c.value;
            // Strictly below 1, because the largest integer sits half a step under the end of the
            // range: 127 of 0 to 127 is sent as 0.99609375.
            EXPECT_LT (host.sent[0].second, 1.0f) << index << " = " << c.value;
            EXPECT_EQ (processor.getParameterInt (index), c.expected) << index << " = " << c.value;
        }
    }

    // The case that showed it: the tie value 128 in a modulation step.
    const int modulationStep = findParameterIndex ("A M1 05");
    processor.setParameterInt (modulationStep, 128);
    EXPECT_EQ (processor.getParameter (modulationStep),
               normalizeParameter (127, *tulvo::parameterDescriptors[modulationStep]));
    // The listener was declared after the processor and is destroyed before it, so it has to be
    // taken off the list while it still exists.
    processor.removeListener (&host);
}

TEST (Processor, OwnsAnAlignedEngineThatCallsItBack)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    ASSERT_NE (processor.synth, nullptr);
    // The engine must start on a 64-byte boundary, which a plain allocation does not promise; a
    // change to how it is created has to keep this.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (processor.synth.get()) % 64, 0u);
    // The cast gives the address of the Host base within the processor, which with several base
    // classes can differ from the address of the processor itself.
    EXPECT_EQ (processor.synth->globals.host, static_cast<DrevSynth::Host*> (&processor));
}

TEST (Processor, OutOfRangeIndicesAreIgnored)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    const auto before = processor.programs[0].values;

    // 246 is the first index past the 246 parameters. All five values also lie outside the 128
    // programs, so the same loop serves the program calls.
    for (int index : { -1, 246, 247, 100000, std::numeric_limits<int>::min() })
    {
        processor.setParameter (index, 0.25f);
        processor.setParameterInt (index, 3);
        // The shift maps 246 to 79 and 247 to 80. Negative indices go in unshifted, since
        // subtracting from the smallest int would overflow.
        processor.setAttribute (index < 0 ? index : index - 167, 3);  // 79 and up
        EXPECT_EQ (processor.getParameter (index), 0.0f);
        EXPECT_EQ (processor.getParameterInt (index), 0);
        EXPECT_TRUE (processor.getParameterName (index).isEmpty());
        EXPECT_TRUE (processor.getParameterText (index).isEmpty());
        EXPECT_TRUE (processor.getProgramName (index).isEmpty());
        processor.changeProgramName (index, "Nope");
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
    }

    // Program 0 stays current throughout, so it is where a stray write through the parameter or
    // attribute setters would show.
    EXPECT_EQ (std::memcmp (&before, &processor.programs[0].values, sizeof before), 0);
}

TEST (Processor, ProgramNamesAndLabels)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    processor.changeProgramName (11, "Lead");
    processor.setCurrentProgram (11);
    EXPECT_EQ (processor.getProgramName (11), "Lead");
    EXPECT_EQ (processor.getCurrentProgramName(), "Lead");
    // The label counts from 1 and pads to three digits, so index 11 becomes 012.
    EXPECT_EQ (processor.getCurrentProgramLabel(), "012. Lead");

    processor.setCurrentProgram (127);
    // Without a name the label ends after the full stop and space; the number is not repeated in
    // the name's place.
    EXPECT_EQ (processor.getCurrentProgramLabel(), "128. ");

    // fromUTF8 is needed because a juce::String built from a plain char pointer expects ASCII.
    processor.changeProgramName (127, juce::String::fromUTF8 ("Größe — ünïcode"));
    EXPECT_EQ (processor.getProgramName (127), juce::String::fromUTF8 ("Größe — ünïcode"));
}

// With no bank on disk no program has a name: the host, which looks programs
// up by name, sees their numbers instead; everything else sees the empty name.
TEST (Processor, AProgramWithoutANameGoesByItsNumberForTheHostOnly)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    for (int index = 0; index < VarnelAudioProcessor::kNumPrograms; ++index)
    {
        // Index 0 gives "001" and index 127 gives "128", the same numbering as in the label.
        EXPECT_EQ (processor.getProgramName (index), juce::String (index + 1).paddedLeft ('0', 3)) << index;
        // The number is made up on request and not stored; if it were stored, it would be saved as
        // the program's real name.
        EXPECT_TRUE (processor.programs[(size_t) index].name.isEmpty()) << index;
    }
    EXPECT_EQ (processor.getProgramName (0), "001");
    EXPECT_EQ (processor.getProgramName (127), "128");
    EXPECT_TRUE (processor.getCurrentProgramName().isEmpty());
    EXPECT_EQ (processor.getCurrentProgramLabel(), "001. ");

    juce::MemoryBlock bank, preset;
    processor.getStateInformation (bank);
    processor.getCurrentProgramStateInformation (preset);
    int programsSeen = 0;
    for (const auto* block : { &bank, &preset })
    {
        const auto root = ChunkBlock::read (block->getData(), (int) block->getSize());
        ASSERT_NE (root, nullptr);
        for (const auto* program : root->getChildWithTagNameIterator ("VarnelProgram"))
        {
            // Checked apart from the text, because getStringAttribute also returns an empty string
            // when the attribute is absent.
            EXPECT_TRUE (program->hasAttribute ("Name"));
            EXPECT_EQ (program->getStringAttribute ("Name"), "");
            ++programsSeen;
        }
    }
    // The bank holds 128 programs and the preset one, 129 together. The count also fails if the
    // loop found no programs to look at.
    EXPECT_EQ (programsSeen, VarnelAudioProcessor::kNumPrograms + 1);

    // A name given and taken away again.
    processor.changeProgramName (4, "Pad");
    EXPECT_EQ (processor.getProgramName (4), "Pad");
    processor.changeProgramName (4, "");
    EXPECT_EQ (processor.getProgramName (4), "005");
    EXPECT_TRUE (processor.programs[4].name.isEmpty());
}

TEST (Processor, EveryProgramSwitchRequestsAllSoundOff)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    processor.setCurrentProgram (3);
    // exchange reads the request and clears it in one step, so the second check can succeed only
    // if the next switch posts a new one.
    EXPECT_EQ (processor.pendingAllSoundOff.exchange (0), 1);
    // Choosing the program that is already current counts as a switch too and must silence the
    // voices again.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.pendingAllSoundOff.exchange (0), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}

TEST (Processor, ProgramDefaultsResetValuesButNotTheName)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    auto& program = processor.programs[2];
    program.name = "Kept";
    program.values.parameters[22] = 0.0f;
    program.values.attributes[0] = 3;
    program.values.waveIds[1] = 9;
    // The flags start out true after construction, so without clearing them the checks at the end
    // would prove nothing.
    for (auto& flag : processor.lastSentParameters.resend)
        flag = false;
    for (auto& flag : processor.lastSentAttributes.resend)
        flag = false;

    // Takes the values alone; the name lives outside them in the program, which is why it
    // survives.
    processor.setProgramDefaults (program.values);

    EXPECT_EQ (program.name, "Kept");
    EXPECT_EQ (program.values.parameters[22], 0.99609375f);
    EXPECT_EQ (program.values.attributes[0], 16);
    EXPECT_EQ (program.values.waveIds[1], 0);
    // Program 2 is not the current one, yet the reset still marks everything to be sent to the
    // engine again.
    EXPECT_TRUE (processor.lastSentParameters.resend[22]);
    EXPECT_TRUE (processor.lastSentAttributes.resend[0]);
}

TEST (Processor, LegacyBankDetection)
{
    TemporaryHome home;
    fillBanksFolder (home.dataFolder().getChildFile ("Banks"));
    VarnelAudioProcessor processor;

    // Looks the bank up by name, so the test does not depend on sort order. A name not in the list
    // gives -1, which the checks below treat as no bank.
    const auto indexOf = [&] (const char* name) { return fileNames (processor.banks).indexOf (name); };

    // Indices before and past the list must answer false without reading an element.
    processor.currentBank = -1;
    EXPECT_FALSE (processor.isCurrentBankLegacyFile());
    processor.currentBank = 1000;
    EXPECT_FALSE (processor.isCurrentBankLegacyFile());
    processor.currentBank = indexOf ("Pads.prs.xml");
    EXPECT_TRUE (processor.isCurrentBankLegacyFile());
    processor.currentBank = indexOf ("Upper.PRS.XML");
    // The ending is matched without regard to case here, as it is when the banks are listed.
    EXPECT_TRUE (processor.isCurrentBankLegacyFile());
    processor.currentBank = indexOf ("Piano");
    EXPECT_FALSE (processor.isCurrentBankLegacyFile());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
