/*
 * Checks how banks of 128 programs are read, stored and converted. A test builds bank folders or
 * an old single-file bank in a temporary home, then makes a processor, which lists the banks and
 * loads the first one at construction; loadBank, reloadProgram and storeProgram then work on that
 * list and on currentBank. Whole programs are compared byte for byte with the defaults or with a
 * copy taken earlier, since a load replaces them. An old bank is converted while it is loaded: its
 * programs go into a folder beside it, and the next processor reads that folder instead.
 */
#include "ParameterNormalisation.h"
#include "processor/support/TemporaryHome.h"
#include "storage/BankFolder.h"
#include "storage/BankList.h"
#include "storage/LegacyBankConversion.h"
#include "storage/NumberText.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

using tulvo::findAttributeIndex;
using tulvo::findParameterIndex;
using tulvo::parameterDescriptors;
using Values = VarnelAudioProcessor::ProgramValues;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

// Compares bytes, so there is no allowance for rounding: a float that changes in its last bit on
// the way through text counts as different.
bool sameValues (const Values& a, const Values& b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

Values defaults (VarnelAudioProcessor& processor)
{
    Values values {};
    processor.setProgramDefaults (values);
    return values;
}

float normalised (const char* name, int value)
{
    return normalizeParameter (value, *parameterDescriptors[findParameterIndex (name)]);
}

// A program file as the editor stores it, with one Cutoff value to tell the
// files apart; a null name leaves the attribute out.
juce::String programText (const char* name, int cutoff)
{
    // A null name and an empty one are kept apart because they load differently: without the
    // attribute a program is called "-", with an empty one its name is empty.
    const juce::String nameAttribute = name != nullptr ? " Name=\"" + juce::String (name) + "\"" : "";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\"" + nameAttribute
         + ">\n  <Parameters>\n    <Parameter Name=\"Cutoff\" Value=\"" + NumberText::formatFloat (normalised ("Cutoff", cutoff))
         + "\"/>\n  </Parameters>\n  <Attributes/>\n  <Waves/>\n</VarnelProgram>\n";
}

int cutoffOf (const VarnelAudioProcessor& processor, int program)
{
    return denormalizeParameter (processor.programs[(size_t) program].values.parameters[findParameterIndex ("Cutoff")],
                                 *parameterDescriptors[findParameterIndex ("Cutoff")]);
}

juce::File banksFolder (const TemporaryHome& home)
{
    return home.dataFolder().getChildFile ("Banks");
}

} // namespace

TEST (BankFolder, ProgramFileNames)
{
    EXPECT_EQ (BankFolder::programFileName (0), "001.xml");
    EXPECT_EQ (BankFolder::programFileName (9), "010.xml");
    EXPECT_EQ (BankFolder::programFileName (127), "128.xml");

    // A name counts when it is digits alone before an .xml extension in any case, and the number
    // is 1 to 128; the program is that number less one. So "0005.xml" is program 4. Signs, blanks,
    // a second dot and numbers too long for an integer give -1.
    const struct
    {
        const char* name;
        int program;
    } cases[] = {
        { "001.xml", 0 }, { "010.xml", 9 }, { "128.xml", 127 }, { "5.xml", 4 }, { "0005.xml", 4 },
        { "001.XML", 0 }, { "064.Xml", 63 },
        { "000.xml", -1 }, { "0.xml", -1 }, { "129.xml", -1 }, { "1000.xml", -1 },
        { "99999999999999999999999.xml", -1 }, { "1abc.xml", -1 }, { "abc1.xml", -1 }, { "notes.xml", -1 },
        { "-1.xml", -1 }, { "+1.xml", -1 }, { " 1.xml", -1 }, { "1 .xml", -1 }, { ".xml", -1 },
        { "001.xml.bak", -1 }, { "001.txt", -1 }, { "001", -1 }, { "", -1 }, { "1.5.xml", -1 },
    };
    for (const auto& row : cases)
        EXPECT_EQ (BankFolder::programIndexOfFileName (row.name), row.program) << '"' << row.name << '"';
}

TEST (BankFolder, TheWrittenNameWinsElseTheFirstByCodePoint)
{
    TemporaryHome home;
    const auto folder = home.path().getChildFile ("Bank");
    folder.createDirectory();
    // Several files can claim one program. The three-digit form wins if it is there; otherwise '0'
    // comes before '2' in code points, so "02.xml" beats "2.xml".
    for (const char* name : { "1.xml", "001.xml", "01.xml",      // program 0: the written form
                              "2.xml", "02.xml",                 // program 1: "02.xml" first by code point
                              "3.XML",                           // program 2: alone, in capitals
                              "000.xml", "129.xml", "1abc.xml", "notes.xml", "readme.txt" })
        folder.getChildFile (name).replaceWithText ("<x/>");
    folder.getChildFile ("004.xml").createDirectory();  // a folder is no program file

    const auto files = BankFolder::findProgramFiles (folder);
    EXPECT_EQ (files[0].getFileName(), "001.xml");
    EXPECT_EQ (files[1].getFileName(), "02.xml");
    EXPECT_EQ (files[2].getFileName(), "3.XML");
    // Starts at 3 so that program 3 is covered as well: its only candidate is the folder called
    // "004.xml".
    for (size_t i = 3; i < files.size(); ++i)
        EXPECT_EQ (files[i], juce::File()) << i;

    EXPECT_EQ (BankFolder::findProgramFiles (home.path().getChildFile ("missing"))[0], juce::File());
}

TEST (Banks, TheFirstBankIsLoadedAtConstruction)
{
    TemporaryHome home;
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    alpha.createDirectory();
    banksFolder (home).getChildFile ("Beta").createDirectory();

    alpha.getChildFile ("001.xml").replaceWithText (programText ("First", 10));
    alpha.getChildFile ("002.xml").replaceWithText (programText ("Second", 20));
    alpha.getChildFile ("010.xml").replaceWithText (programText ("Tenth", 30));
    alpha.getChildFile ("5.xml").replaceWithText (programText (nullptr, 40));          // no name: "-"
    alpha.getChildFile ("006.xml").replaceWithText (programText ("", 50));             // an empty name stays empty
    alpha.getChildFile ("000.xml").replaceWithText (programText ("Zero", 60));
    alpha.getChildFile ("129.xml").replaceWithText (programText ("Beyond", 61));
    alpha.getChildFile ("1abc.xml").replaceWithText (programText ("Stray", 62));
    alpha.getChildFile ("notes.xml").replaceWithText (programText ("Notes", 63));
    alpha.getChildFile ("007.xml").replaceWithText ("<VarnelArpeggio Version=\"2\"/>");  // another root: skipped
    alpha.getChildFile ("008.xml").replaceWithText ("this is not xml");
    const unsigned char binary[] = { 0x00, 0xff, 0x3c, 0x80 };
    alpha.getChildFile ("009.xml").replaceWithData (binary, sizeof binary);

    VarnelAudioProcessor processor;
    ASSERT_EQ (processor.banks.size(), 2);
    EXPECT_EQ (processor.currentBank, 0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.pendingAllSoundOff.load(), 1);

    const struct
    {
        int program;
        const char* name;
        int cutoff;
    } filled[] = { { 0, "First", 10 }, { 1, "Second", 20 }, { 9, "Tenth", 30 }, { 4, "-", 40 }, { 5, "", 50 } };

    const Values plain = defaults (processor);
    for (int program = 0; program < 128; ++program)
    {
        // Programs in the table must match their row; the others, including those whose file was
        // refused, must be exactly the defaults with an empty name. That also catches a stray such
        // as "129.xml" landing on some other program.
        const auto* row = std::find_if (std::begin (filled), std::end (filled), [&] (const auto& r) { return r.program == program; });
        if (row != std::end (filled))
        {
            EXPECT_EQ (processor.programs[(size_t) program].name, row->name) << program;
            EXPECT_EQ (cutoffOf (processor, program), row->cutoff) << program;
        }
        else
        {
            EXPECT_EQ (processor.programs[(size_t) program].name, "") << program;
            EXPECT_TRUE (sameValues (processor.programs[(size_t) program].values, plain)) << program;
        }
    }
}

// A bank whose files the load cannot all take: the status names every file
// it refused, with the reason, and every wave no bank holds, each once.
TEST (Banks, EveryRefusedFileAndMissingWaveIsNamedInTheStatus)
{
    TemporaryHome home;
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    const auto beta = banksFolder (home).getChildFile ("Beta");
    alpha.createDirectory();
    beta.createDirectory();

    const auto withWaves = [] (const char* name, const char* waves) {
        return "<VarnelProgram Version=\"5\" Name=\"" + juce::String (name) + "\"><Parameters/><Attributes/><Waves "
             + waves + "/></VarnelProgram>";
    };
    alpha.getChildFile ("001.xml").replaceWithText (withWaves ("One", "Osc1=\"Gone.mvk/a.wav\""));
    // a.wav is asked for a second time here, by another program and under another attribute, and
    // is still named once in the message.
    alpha.getChildFile ("002.xml").replaceWithText (withWaves ("Two", "Osc2=\"Gone.mvk/b.wav\" Osc3=\"Gone.mvk/a.wav\""));
    alpha.getChildFile ("003.xml").replaceWithText ("this is not xml");
    alpha.getChildFile ("004.xml").replaceWithText ("<VarnelArpeggio Version=\"2\"/>");
    alpha.getChildFile ("005.xml").replaceWithText ("<VarnelProgram Version=\"5\" Name=\"Five\"><Parameters/></VarnelProgram>");
    alpha.getChildFile ("006.xml").replaceWithText ("<VarnelProgram Version=\"five\"><Parameters/><Attributes/></VarnelProgram>");
    alpha.getChildFile ("007.xml").replaceWithText ("<VarnelProgram Version=\"5\"><Attributes/></VarnelProgram>");
    beta.getChildFile ("001.xml").replaceWithText (programText ("Fine", 10));

    VarnelAudioProcessor processor;
    EXPECT_EQ (processor.getStatusMessage(),
               "Wave file not found: Gone.mvk/a.wav, Gone.mvk/b.wav; File not read: 003.xml (not readable XML), "
               "004.xml (not a program), 005.xml (no Attributes element), 006.xml (its Version is no number), "
               "007.xml (no Parameters element)");

    // A refused file still names its program; its values stay the defaults.
    EXPECT_EQ (processor.getProgramName (4), "Five");
    EXPECT_TRUE (sameValues (processor.programs[4].values, defaults (processor)));

    // A bank that loads whole clears what the last one reported.
    processor.loadBank (1);
    EXPECT_EQ (processor.getStatusMessage(), "");
}

TEST (Banks, LoadingTheCurrentBankAgainDoesNothing)
{
    TemporaryHome home;
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    alpha.createDirectory();
    alpha.getChildFile ("001.xml").replaceWithText (programText ("First", 10));

    VarnelAudioProcessor processor;
    processor.pendingAllSoundOff = 0;
    // The new name exists in memory alone. If loadBank read the folder again, the file's "First"
    // would replace it.
    processor.programs[0].name = "Renamed";
    processor.setCurrentProgram (4);
    // Cleared once more after the program change, so that a raised flag below could only come from
    // loadBank.
    processor.pendingAllSoundOff = 0;

    processor.loadBank (0);
    EXPECT_EQ (processor.pendingAllSoundOff.load(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 4);
}

TEST (Banks, SwitchingBanksReplacesEveryNameAndValue)
{
    TemporaryHome home;
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    const auto beta = banksFolder (home).getChildFile ("Beta");
    alpha.createDirectory();
    beta.createDirectory();
    alpha.getChildFile ("001.xml").replaceWithText (programText ("A1", 10));
    alpha.getChildFile ("003.xml").replaceWithText (programText ("A3", 11));
    beta.getChildFile ("002.xml").replaceWithText (programText ("B2", 20));

    VarnelAudioProcessor processor;
    processor.setCurrentProgram (2);
    processor.loadBank (1);

    EXPECT_EQ (processor.currentBank, 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Beta has no file for programs 0 and 2, and what Alpha had there must not remain: both names
    // are emptied and program 2's values are the defaults again.
    EXPECT_EQ (processor.programs[0].name, "");
    EXPECT_EQ (processor.getProgramName (1), "B2");
    EXPECT_EQ (processor.programs[2].name, "");
    EXPECT_EQ (cutoffOf (processor, 1), 20);
    EXPECT_TRUE (sameValues (processor.programs[2].values, defaults (processor)));

    // An index outside the list is remembered but loads nothing.
    processor.loadBank (7);
    // currentBank can therefore point past the end of the list, and code that uses it as an index
    // has to check it against banks first. The file name is empty then, while the programs of Beta
    // stay.
    EXPECT_EQ (processor.currentBank, 7);
    EXPECT_EQ (processor.getProgramName (1), "B2");
    EXPECT_EQ (processor.getCurrentBankFileName(), "");
}

TEST (Banks, ReloadReadsTheProgramFileAgainAndKeepsTheName)
{
    TemporaryHome home;
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    alpha.createDirectory();
    alpha.getChildFile ("001.xml").replaceWithText (programText ("First", 10));
    alpha.getChildFile ("2.xml").replaceWithText (programText ("Second", 20));
    alpha.getChildFile ("003.xml").replaceWithText ("<VarnelArpeggio/>");

    VarnelAudioProcessor processor;
    const int cutoff = findParameterIndex ("Cutoff");

    // Spoils the value and the name in memory: the reload has to bring back the 10 and leave the
    // new name alone.
    processor.programs[0].values.parameters[cutoff] = 0.0f;
    processor.programs[0].name = "Renamed";
    processor.reloadProgram (0);
    EXPECT_EQ (cutoffOf (processor, 0), 10);
    EXPECT_EQ (processor.getProgramName (0), "Renamed");

    // The file a load reads, even when it is not in the written form.
    processor.programs[1].values.parameters[cutoff] = 0.0f;
    processor.reloadProgram (1);
    EXPECT_EQ (cutoffOf (processor, 1), 20);

    // Another root changes nothing; a missing file means the defaults.
    processor.programs[2].values.parameters[cutoff] = 0.0f;
    // Two cases that must not be mixed up: a file with the wrong root leaves the values as they
    // are, here the 0 just written, while no file at all resets the program to the defaults.
    processor.reloadProgram (2);
    EXPECT_EQ (cutoffOf (processor, 2), 0);
    processor.programs[3].values.parameters[cutoff] = 0.0f;
    processor.reloadProgram (3);
    EXPECT_TRUE (sameValues (processor.programs[3].values, defaults (processor)));

    processor.reloadProgram (-1);
    processor.reloadProgram (128);
}

TEST (Banks, StoreWritesAFileThatLoadsBackEqual)
{
    TemporaryHome home;
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    alpha.createDirectory();
    banksFolder (home).getChildFile ("Beta").createDirectory();

    VarnelAudioProcessor processor;
    auto& program = processor.programs[11];
    // The literal is split because a hex escape takes in all hex digits that follow, so the "e"
    // would otherwise become part of the number before it. The name holds letters beyond ASCII and
    // characters that XML has to escape.
    program.name = juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e & <Co>");
    // Dividing by 7 and then 37 is dividing by 259, which mostly gives values with no short
    // decimal form; 100 gives about 0.3861. Number text that rounds too early would fail the
    // comparison.
    for (int i = 0; i < tulvo::kNumParameters; ++i)
        program.values.parameters[i] = static_cast<float> (i) / 7.0f / 37.0f;
    program.values.attributes[findAttributeIndex ("M1 Amount")] = -777;

    EXPECT_EQ (processor.getProgramFile (11), alpha.getChildFile ("012.xml"));
    ASSERT_TRUE (processor.storeProgram (11));
    EXPECT_TRUE (alpha.getChildFile ("012.xml").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // The copy has to be taken first, as the loads below overwrite the program. The way through
    // bank 1 is needed because loading the current bank again does nothing.
    const Values stored = program.values;
    processor.loadBank (1);
    processor.loadBank (0);
    EXPECT_EQ (processor.getProgramName (11), program.name);
    EXPECT_TRUE (sameValues (processor.programs[11].values, stored));
}

TEST (Banks, WithoutABankFolderNothingIsReadOrWritten)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    ASSERT_TRUE (processor.banks.isEmpty());
    EXPECT_EQ (processor.currentBank, 0);

    const int cutoff = findParameterIndex ("Cutoff");
    processor.programs[0].values.parameters[cutoff] = 0.25f;

    EXPECT_EQ (processor.getProgramFile (0), juce::File());
    // Without a bank folder a reload leaves the values alone; a missing file inside an existing
    // folder gives the defaults instead.
    processor.reloadProgram (0);
    EXPECT_EQ (processor.programs[0].values.parameters[cutoff], 0.25f);
    EXPECT_FALSE (processor.storeProgram (0));

    // Nor for a bank folder that has gone since it was listed.
    banksFolder (home).getChildFile ("Gone").createDirectory();
    // Lists the bank while its folder exists and deletes the folder afterwards, which leaves an
    // entry that points nowhere. Storing must report failure and not create the folder again.
    processor.banks = listBanks (banksFolder (home));
    processor.currentBank = 0;
    banksFolder (home).getChildFile ("Gone").deleteRecursively();
    EXPECT_EQ (processor.getProgramFile (0), juce::File());
    EXPECT_FALSE (processor.storeProgram (0));
    EXPECT_FALSE (banksFolder (home).getChildFile ("Gone").exists());
}

TEST (LegacyBank, OldUnitsBecomeTodays)
{
    // The conversions have to stay in range for any int. Waveforms 4, 6 and 7 become 5, while 8
    // and -1 become 0. A velocity value of 0 becomes 1, and the others tried become 2. Leakage is
    // doubled and limited: 25 gives 50, 400 gives 127. The extreme integers are there because
    // doubling 2147483647 in an int would overflow. The smallest int is written as a subtraction
    // because 2147483648 does not fit an int.
    const struct
    {
        int (*convert) (int) noexcept;
        const char* label;
        int old;
        int expected;
    } cases[] = {
        { LegacyBank::convertCutoff, "cutoff", 127, 122 }, { LegacyBank::convertCutoff, "cutoff", 100, 96 },
        { LegacyBank::convertCutoff, "cutoff", 64, 61 },   { LegacyBank::convertCutoff, "cutoff", 1, 0 },
        { LegacyBank::convertCutoff, "cutoff", 0, 0 },     { LegacyBank::convertCutoff, "cutoff", -50, 0 },
        { LegacyBank::convertCutoff, "cutoff", 1000, 127 }, { LegacyBank::convertCutoff, "cutoff", 2147483647, 127 },
        { LegacyBank::convertCutoff, "cutoff", -2147483647 - 1, 0 },
        { LegacyBank::convertWaveform, "waveform", 0, 0 }, { LegacyBank::convertWaveform, "waveform", 1, 1 },
        { LegacyBank::convertWaveform, "waveform", 3, 3 }, { LegacyBank::convertWaveform, "waveform", 4, 5 },
        { LegacyBank::convertWaveform, "waveform", 6, 5 }, { LegacyBank::convertWaveform, "waveform", 7, 5 },
        { LegacyBank::convertWaveform, "waveform", 8, 0 }, { LegacyBank::convertWaveform, "waveform", -1, 0 },
        { LegacyBank::convertVelocityCurve, "velocity", 0, 1 }, { LegacyBank::convertVelocityCurve, "velocity", 1, 2 },
        { LegacyBank::convertVelocityCurve, "velocity", -3, 2 },
        { LegacyBank::convertOscillatorLeakage, "leakage", 25, 50 }, { LegacyBank::convertOscillatorLeakage, "leakage", 100, 100 },
        { LegacyBank::convertOscillatorLeakage, "leakage", 0, 0 }, { LegacyBank::convertOscillatorLeakage, "leakage", -1, 0 },
        { LegacyBank::convertOscillatorLeakage, "leakage", 400, 127 },
        { LegacyBank::convertOscillatorLeakage, "leakage", 2147483647, 127 },
    };
    for (const auto& row : cases)
        EXPECT_EQ (row.convert (row.old), row.expected) << row.label << " " << row.old;

    // The name decides which conversion applies: "Waveform 2" turns 6 into 5, while "Waveform" and
    // "Phase" let it through.
    EXPECT_EQ (LegacyBank::convertParameter ("Cutoff", 127), 122);
    EXPECT_EQ (LegacyBank::convertParameter ("Waveform 2", 6), 5);
    EXPECT_EQ (LegacyBank::convertParameter ("Waveform", 6), 6);
    EXPECT_EQ (LegacyBank::convertParameter ("Phase", 6), 6);
    // Renaming has to come before converting, since convertAttribute goes by the new name: "Linear
    // Velocity" 0 ends as "Velocity Curve" 1.
    EXPECT_EQ (LegacyBank::currentAttributeName ("Linear Velocity"), "Velocity Curve");
    EXPECT_EQ (LegacyBank::currentAttributeName ("Polyphony"), "Polyphony");
    EXPECT_EQ (LegacyBank::convertAttribute ("Velocity Curve", 0), 1);
    EXPECT_EQ (LegacyBank::convertAttribute ("Oscillator Leakage", 25), 50);
    EXPECT_EQ (LegacyBank::convertAttribute ("Polyphony", 7), 7);
}

namespace
{

// An old single-file bank: 130 programs, some without a name, one with an
// empty name, one without values, one whose values are missing altogether.
juce::String legacyBankText()
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PresetBank>\n";
    // Two more programs than a bank holds, so the last two have to be dropped.
    for (int i = 0; i < 130; ++i)
    {
        juce::String key = " Key=\"Old " + juce::String (i) + "\"";
        if (i == 3)
            key = "";
        if (i == 4)
            key = " Key=\"\"";

        text << "  <Program" << key << ">\n";
        if (i != 5)
        {
            text << "    <Preset>\n";
            if (i != 6)
            {
                // Programs 0 to 2 use Cutoff values from the table above. The P element shows that
                // the Name attribute counts and not the tag, and i % 9 runs from 0 to 8, one
                // beyond the old waveforms. Phase 500 tests the upper limit. The "cutoff" entry in
                // lower case comes after the real one and would spoil it if names were matched
                // without regard to case.
                text << "      <Parameters>\n"
                     << "        <Parameter Name=\"Cutoff\" Value=\"" << (i == 0 ? 127 : i == 1 ? 100 : i == 2 ? 64 : i % 128) << "\"/>\n"
                     << "        <P Name=\"Waveform 2\" Value=\"" << (i % 9) << "\"/>\n"
                     << "        <Parameter Name=\"Phase\" Value=\"" << (i == 7 ? 500 : i) << "\"/>\n"
                     << "        <Parameter Name=\"Semitones\" Value=\"junk\"/>\n"
                     << "        <Parameter Name=\"Level\"/>\n"
                     << "        <Parameter Name=\"cutoff\" Value=\"1\"/>\n"
                     << "      </Parameters>\n"
                     << "      <Attributes>\n"
                     << "        <Attribute Name=\"Linear Velocity\" Value=\"" << (i % 2) << "\"/>\n"
                     << "        <Attribute Name=\"Oscillator Leakage\" Value=\"25\"/>\n"
                     << "        <Attribute Name=\"Polyphony\" Value=\"1000\"/>\n"
                     << "      </Attributes>\n";
            }
            text << "    </Preset>\n";
        }
        // Loose text between the elements must not count as a program, or the numbers of all later
        // ones would shift.
        text << "  </Program>\n  some text between\n";
    }
    return text + "</PresetBank>\n";
}

int parameterInt (const VarnelAudioProcessor& processor, int program, const char* name)
{
    const int index = findParameterIndex (name);
    return denormalizeParameter (processor.programs[(size_t) program].values.parameters[index], *parameterDescriptors[index]);
}

} // namespace

TEST (LegacyBank, IsConvertedIntoAFolderThatReadsBackEqual)
{
    TemporaryHome home;
    const auto banks = banksFolder (home);
    banks.createDirectory();
    banks.getChildFile ("Strings.prs.xml").replaceWithText (legacyBankText());

    std::array<VarnelAudioProcessor::ProgramRecord, 128> converted;
    {
        VarnelAudioProcessor processor;
        ASSERT_EQ (processor.banks.size(), 1);
        EXPECT_TRUE (processor.isCurrentBankLegacyFile());
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.pendingAllSoundOff.load(), 1);

        EXPECT_EQ (processor.getProgramName (0), "Old 0");
        EXPECT_EQ (processor.getProgramName (3), "-");
        // Two different reasons for an empty name: program 4 has an empty Key, while program 5 has
        // a Key but no Preset and is treated as absent. Program 6 has a Preset with nothing in it,
        // so it keeps its name and gets the default values.
        EXPECT_EQ (processor.programs[4].name, "");
        EXPECT_EQ (processor.programs[5].name, "");
        EXPECT_EQ (processor.getProgramName (6), "Old 6");
        EXPECT_EQ (processor.getProgramName (127), "Old 127");

        EXPECT_EQ (parameterInt (processor, 0, "Cutoff"), 122);
        EXPECT_EQ (parameterInt (processor, 1, "Cutoff"), 96);
        EXPECT_EQ (parameterInt (processor, 2, "Cutoff"), 61);
        EXPECT_EQ (parameterInt (processor, 15, "Waveform 2"), 5);   // old 6
        EXPECT_EQ (parameterInt (processor, 17, "Waveform 2"), 0);   // old 8
        EXPECT_EQ (parameterInt (processor, 11, "Waveform 2"), 2);
        EXPECT_EQ (parameterInt (processor, 7, "Phase"), 127);       // clamped
        EXPECT_EQ (parameterInt (processor, 20, "Phase"), 20);
        EXPECT_EQ (parameterInt (processor, 20, "Semitones"), 64);   // no number: the default
        EXPECT_EQ (parameterInt (processor, 20, "Level"), 0);        // no value: 0
        EXPECT_EQ (processor.programs[0].values.attributes[findAttributeIndex ("Velocity Curve")], 1);
        EXPECT_EQ (processor.programs[1].values.attributes[findAttributeIndex ("Velocity Curve")], 2);
        EXPECT_EQ (processor.programs[1].values.attributes[findAttributeIndex ("Oscillator Leakage")], 50);
        // 1000 is brought down to 32, the upper limit of this attribute.
        EXPECT_EQ (processor.programs[1].values.attributes[findAttributeIndex ("Polyphony")], 32);
        EXPECT_TRUE (sameValues (processor.programs[5].values, defaults (processor)));
        EXPECT_TRUE (sameValues (processor.programs[6].values, defaults (processor)));

        // Written for every program that had values, the unnamed one too,
        // and only for those.
        const auto folder = banks.getChildFile ("Strings");
        for (int program = 0; program < 128; ++program)
            EXPECT_EQ (folder.getChildFile (BankFolder::programFileName (program)).existsAsFile(), program != 5) << program;
        // 128 programs less program 5 makes 127; the folder holds nothing besides, such as a
        // leftover temporary file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 127);

        // The list keeps the legacy file until the next start.
        EXPECT_EQ (processor.banks[0].getFileName(), "Strings.prs.xml");
        // The current bank is still a file and not a folder, so no program file can be named for
        // it in this run.
        EXPECT_EQ (processor.getProgramFile (0), juce::File());
        std::copy (processor.programs.begin(), processor.programs.end(), converted.begin());
    }

    VarnelAudioProcessor next;
    // Still one entry: the folder and the old file lie side by side, and the folder takes the
    // file's place in the list.
    ASSERT_EQ (next.banks.size(), 1);
    EXPECT_EQ (next.banks[0].getFileName(), "Strings");
    EXPECT_FALSE (next.isCurrentBankLegacyFile());
    for (int program = 0; program < 128; ++program)
    {
        // Names are compared too: "-" and the empty name must survive the files, and program 5,
        // which has no file, must come out empty again.
        EXPECT_EQ (next.programs[(size_t) program].name, converted[(size_t) program].name) << program;
        EXPECT_TRUE (sameValues (next.programs[(size_t) program].values, converted[(size_t) program].values)) << program;
    }
}

TEST (LegacyBank, AnUnreadableFileStillSelectsProgramZeroAndMakesNoFolder)
{
    TemporaryHome home;
    const auto banks = banksFolder (home);
    banks.createDirectory();
    // The document is cut off, so it fails as a whole: the program it begins with is not taken,
    // and its Key does not become a name.
    banks.getChildFile ("Broken.prs.xml").replaceWithText ("<PresetBank><Program Key=\"x\">");

    VarnelAudioProcessor processor;
    EXPECT_TRUE (processor.isCurrentBankLegacyFile());
    EXPECT_EQ (processor.programs[0].name, "");
    EXPECT_TRUE (sameValues (processor.programs[0].values, defaults (processor)));
    EXPECT_EQ (processor.getStatusMessage(), "File not read: Broken.prs.xml (not readable XML)");

    // No empty folder takes the file's place at the next start.
    EXPECT_EQ (banks.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (VarnelAudioProcessor().banks[0].getFileName(), "Broken.prs.xml");
}

namespace
{
// Writes beyond the size fail (EFBIG) instead of raising SIGXFSZ, for the
// life of the object: a full disk, as far as one file is concerned.
class ScopedFileSizeLimit
{
public:
    // Limit and signal handling belong to the whole process, so any file it writes meanwhile is
    // affected and the object should live no longer than needed.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // The signal is ignored before the limit is lowered, because its default action ends the
        // process at the first write that goes too far.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        // Lowers the soft limit alone, since a process without privileges cannot raise its hard
        // limit again and the destructor has to undo this. The soft limit may not exceed the hard
        // one, hence the smaller of the two.
        limit.rlim_cur = std::min<rlim_t> (bytes, previous.rlim_max);
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        // The limit goes back up while the signal is still ignored, so no write in between can end
        // the process.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};
} // namespace

// One program file among sixty cannot be written, the others could: no bank
// folder appears, half written or empty, and the legacy file stays as it was
// for the next start to convert again.
TEST (LegacyBank, AConversionThatFailsHalfwayLeavesNoFolderAndTheFileAsItWas)
{
    TemporaryHome home;
    const auto banks = banksFolder (home);
    banks.createDirectory();

    juce::String text = "<?xml version=\"1.0\"?>\n<Bank>\n";
    for (int i = 0; i < 60; ++i)
    {
        // Program 40's file alone outgrows the limit below, with its name.
        const juce::String key = i == 40 ? juce::String::repeatedString ("long name ", 30000) : "Old " + juce::String (i);
        // The long key is 10 characters times 30000, so program 40's file needs over 300000 bytes
        // against a limit of 102400. The other 59 are small and fit, which makes the failure a
        // partial one.
        text += "<Program Key=\"" + key + "\"><Preset><Parameters><Parameter Name=\"Cutoff\" Value=\"" + juce::String (i)
              + "\"/></Parameters></Preset></Program>\n";
    }
    text += "</Bank>\n";
    const auto legacy = banks.getChildFile ("Strings.prs.xml");
    // The legacy file is itself larger than the limit, so it has to be written before the limit is
    // set. Reading is not affected by it.
    ASSERT_TRUE (legacy.replaceWithText (text));
    juce::MemoryBlock before;
    ASSERT_TRUE (legacy.loadFileAsData (before));

    {
        // Declared before the processor and so destroyed after it: what the processor writes from
        // construction to destruction falls under the limit.
        const ScopedFileSizeLimit diskAlmostFull (100 * 1024);
        VarnelAudioProcessor processor;

        // The bank still plays from the legacy file; the user is told.
        EXPECT_EQ (processor.getProgramName (3), "Old 3");
        EXPECT_EQ (cutoffOf (processor, 0), 0);
        EXPECT_TRUE (processor.getStatusMessage().contains ("Bank Strings could not be written; Strings.prs.xml is kept as it was"))
            << processor.getStatusMessage();
    }

    // The one entry is the legacy file: neither finished program files in a folder nor a temporary
    // folder beside it may be left over.
    EXPECT_EQ (banks.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    juce::MemoryBlock after;
    ASSERT_TRUE (legacy.loadFileAsData (after));
    EXPECT_TRUE (after == before);

    // With room on the disk the next start converts it.
    VarnelAudioProcessor next;
    EXPECT_EQ (next.getStatusMessage(), "");
    const auto folder = banks.getChildFile ("Strings");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 60);
    // The new folder and the legacy file, which a successful conversion keeps as well.
    EXPECT_EQ (banks.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
