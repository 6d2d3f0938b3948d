/*
 * Exercises the wave registry against real files. Most tests write wave banks, as folders or ZIP
 * archives, under a temporary home and then construct a VarnelAudioProcessor, which lists the
 * banks and gives their members ids at construction, so the files have to exist before it. A test
 * then writes an id into a program and calls loadProgramWaves or setCurrentProgram, or restores a
 * chunk or bank, and checks three things that can differ: the id in the program, the wave set kept
 * in its slot, and what getWave returns. Files changed after construction show how loading copes
 * when the ids no longer match the disk.
 */
#include "processor/support/TemporaryHome.h"
#include "support/WaveTestSupport.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"
#include "wavebanks/WaveLoader.h"
#include "wavebanks/WaveRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{

using wavetest::Bytes;

// A 16-bit PCM mono RIFF file; `frames` tells the files apart.
Bytes wavBytes (int frames)
{
    // The format chunk goes ahead of the samples, as RIFF wave files require. The loaded wave's
    // frameCount comes out at twice `frames`, which ArchiveEntriesInSubFoldersLoad relies on to
    // tell two members apart.
    Bytes body;
    wavetest::append (body, wavetest::fmt (1, 44100));
    wavetest::append (body, wavetest::dataChunk (wavetest::ramp (frames)));
    return wavetest::riff ("WAVE", body);
}

// 300 equal bytes with neither a RIFF header nor a ZIP directory, so the same data serves as an
// unreadable wave and as a broken archive.
Bytes garbage()
{
    return Bytes (300, 0x5A);
}

// Creates the parent folder too, so a folder bank comes into being with its first member. An
// existing file is replaced, which tests use to damage a wave in place. A failed ASSERT here
// leaves this helper, not the test that called it.
void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
}

// A ZIP archive whose entries keep exactly the given stored names.
void writeZip (const juce::File& file, const std::vector<std::pair<juce::String, Bytes>>& entries)
{
    // The builder owns the streams given to it and reads them when the archive is written. The
    // `true` makes each stream keep its own copy of the bytes.
    juce::ZipFile::Builder builder;
    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes.data(), bytes.size(), true), 6, name, juce::Time());

    // FileOutputStream starts at the end of an existing file, so the previous archive has to go
    // first. Tests that rewrite Pads.mvk would otherwise append the new archive to the old one.
    file.getParentDirectory().createDirectory();
    (void) file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
}

// Copies the block into a vector, so that a chunk outlives the processor that wrote it and two
// chunks can be compared with ==.
Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// The host's bank chunk, or its preset chunk.
Bytes chunkOf (VarnelAudioProcessor& processor, bool bank)
{
    juce::MemoryBlock block;
    // The bank chunk carries the programs as a whole, the preset chunk the current program, so a
    // test picks the current program before it asks for a preset.
    if (bank)
        processor.getStateInformation (block);
    else
        processor.getCurrentProgramStateInformation (block);
    return bytesOf (block);
}

// Counterpart of chunkOf; `bank` must match the kind of chunk that was saved. A preset lands in
// whichever program is current at the time of the call, not in the one it was saved from.
void restoreChunk (VarnelAudioProcessor& processor, const Bytes& chunk, bool bank)
{
    if (bank)
        processor.setStateInformation (chunk.data(), (int) chunk.size());
    else
        processor.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());
}

// GoogleTest builds a new fixture for each test, so each starts with its own home and no banks.
// Processors are locals of the test bodies and are therefore destroyed before `home`.
class WaveRegistryTest : public ::testing::Test
{
protected:
    juce::File waves() const { return home.dataFolder().getChildFile ("Waves"); }

    // Strings.mvk (a folder) and Pads.mvk (an archive), as a user keeps them.
    void makeBanks()
    {
        // With these two banks alone the ids are fixed: 7 and 8 for the members of Pads.mvk, then
        // 9 alto.wav, 10 Bass.sf2, 11 Cello.WAV. The mixed letter case tests the sorting, Bass.sf2
        // is listed but cannot be loaded, and readme.txt must not be listed. Adding a bank or
        // member shifts the ids after it, and some tests use the number 7 directly.
        const auto strings = waves().getChildFile ("Strings.mvk");
        writeBytes (strings.getChildFile ("Cello.WAV"), wavBytes (400));
        writeBytes (strings.getChildFile ("alto.wav"), wavBytes (500));
        writeBytes (strings.getChildFile ("Bass.sf2"), garbage());
        strings.getChildFile ("readme.txt").replaceWithText ("not a wave");
        writeZip (waves().getChildFile ("Pads.mvk"), { { "pad1.wav", wavBytes (600) }, { "sub/pad2.wav", wavBytes (700) } });
    }

    // The path must already be lower-case, as the map's keys are. An unknown path gives 0, the
    // same value a program holds for no wave, so a misspelt path selects nothing instead of
    // failing here.
    static int idOf (const VarnelAudioProcessor& p, const char* lowerPath)
    {
        const auto it = p.wavePathToId.find (lowerPath);
        return it == p.wavePathToId.end() ? 0 : it->second;
    }

    // Writes the id and nothing else. The slot keeps its earlier set until loadProgramWaves or
    // setCurrentProgram runs, and several tests look at exactly that state in between. Neither
    // index is checked.
    static void selectWave (VarnelAudioProcessor& p, int program, int oscillator, int id)
    {
        p.programs[(size_t) program].values.waveIds[oscillator] = id;
    }

    TemporaryHome home;
};

} // namespace

TEST_F (WaveRegistryTest, MissingWavesFolderIsCreatedAndEmpty)
{
    // waves() merely builds a path, so it is the constructor that has to create the folder.
    VarnelAudioProcessor processor;
    EXPECT_TRUE (waves().isDirectory());
    EXPECT_TRUE (processor.waveBanks.isEmpty());
    EXPECT_TRUE (processor.waveIdToPath.empty());
}

TEST_F (WaveRegistryTest, IdsAndPathsFollowBankThenMemberOrder)
{
    makeBanks();
    // Neither folder may count as a bank: one name begins with a dot, the other lacks the .mvk
    // ending. Both are empty, but an empty bank still counts in waveBanks, so the size of 2 below
    // does prove they were skipped.
    waves().getChildFile (".Hidden.mvk").createDirectory();
    waves().getChildFile ("Other.folder").createDirectory();

    VarnelAudioProcessor processor;

    ASSERT_EQ (processor.waveBanks.size(), 2);
    EXPECT_EQ (processor.waveBanks[0].getFileName(), "Pads.mvk");
    EXPECT_EQ (processor.waveBanks[1].getFileName(), "Strings.mvk");
    ASSERT_EQ (processor.waveNames.size(), 2);
    // Members sort without regard to capitals: alto, Bass, Cello. By plain code points Bass and
    // Cello would come before alto.
    EXPECT_EQ (*processor.waveNames[0], juce::StringArray ({ "Pads.mvk/pad1.wav", "Pads.mvk/sub/pad2.wav" }));
    EXPECT_EQ (*processor.waveNames[1], juce::StringArray ({ "Strings.mvk/alto.wav", "Strings.mvk/Bass.sf2", "Strings.mvk/Cello.WAV" }));

    // Numbering starts at 7 and runs on from one bank to the next, so the first member of
    // Strings.mvk gets 9 and not 7 again.
    const std::map<int, juce::String> expected {
        { 7, "Pads.mvk/pad1.wav" }, { 8, "Pads.mvk/sub/pad2.wav" },
        { 9, "Strings.mvk/alto.wav" }, { 10, "Strings.mvk/Bass.sf2" }, { 11, "Strings.mvk/Cello.WAV" } };
    EXPECT_EQ (processor.waveIdToPath, expected);

    // The path map is keyed by the lower-cased path.
    EXPECT_EQ (processor.wavePathToId.size(), 5u);
    EXPECT_EQ (idOf (processor, "strings.mvk/cello.wav"), 11);
    EXPECT_EQ (idOf (processor, "strings.mvk/bass.sf2"), 10);
    // The lookup does not fold case itself: the spelling on disk misses the lower-cased key and
    // idOf gives 0.
    EXPECT_EQ (idOf (processor, "Strings.mvk/Cello.WAV"), 0);
}

TEST_F (WaveRegistryTest, BanksSortByCodePointAndPatternIgnoresCase)
{
    // Unlike members, banks keep their case when sorted: 'Z' (90) comes before 'a' (97), so Z.MVK
    // gets id 7 and a.mvk id 8. Folding the names would swap them. The capital .MVK also shows
    // that the ending matches in either case.
    writeBytes (waves().getChildFile ("a.mvk").getChildFile ("x.wav"), wavBytes (100));
    writeBytes (waves().getChildFile ("Z.MVK").getChildFile ("y.wav"), wavBytes (100));

    VarnelAudioProcessor processor;
    ASSERT_EQ (processor.waveBanks.size(), 2);
    EXPECT_EQ (processor.waveIdToPath.at (7), "Z.MVK/y.wav");
    EXPECT_EQ (processor.waveIdToPath.at (8), "a.mvk/x.wav");
}

TEST_F (WaveRegistryTest, MemberOrderFoldsOnlyAsciiCapitals)
{
    using WaveRegistry::compareMemberPaths;
    // Folded, 'a' (97) comes before 'b' (98). Unfolded, 'B' (66) would come first.
    EXPECT_LT (compareMemberPaths ("B.mvk/alto.wav", "B.mvk/Bass.sf2"), 0);
    // Names that differ only in case compare as equal, so this comparison alone does not settle
    // their order.
    EXPECT_EQ (compareMemberPaths ("B.mvk/A.wav", "B.mvk/a.wav"), 0);
    EXPECT_LT (compareMemberPaths ("B.mvk/_.wav", "B.mvk/a.wav"), 0);   // '_' (95) before 'a' (97), though after 'A'
    // A path that is the beginning of another sorts before it.
    EXPECT_LT (compareMemberPaths ("B.mvk/a.wav", "B.mvk/a.wav2"), 0);
}

TEST_F (WaveRegistryTest, FolderMemberLoadsAndGetWaveReturnsIt)
{
    makeBanks();
    VarnelAudioProcessor processor;
    // No id has been chosen yet, so there is nothing to return.
    EXPECT_EQ (processor.getWave (0, 60), nullptr);

    const int cello = idOf (processor, "strings.mvk/cello.wav");
    selectWave (processor, 0, 0, cello);
    processor.loadProgramWaves();

    const auto& set = processor.programs[0].waveSets[0];
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->waveIndex, cello);
    ASSERT_EQ (set->waves.size(), 1u);
    // The set holds one wave, and it answers for note 60 as well as for note 0.
    EXPECT_EQ (processor.getWave (0, 60), set->waves[0].get());
    EXPECT_EQ (processor.getWave (0, 0), set->waves[0].get());
    // Oscillator 1 has no wave, while 3 and -1 lie outside the oscillators. All three give null,
    // so a caller has to expect null in either case.
    EXPECT_EQ (processor.getWave (1, 60), nullptr);
    EXPECT_EQ (processor.getWave (3, 60), nullptr);
    EXPECT_EQ (processor.getWave (-1, 60), nullptr);
    EXPECT_EQ (processor.programs[0].values.waveIds[0], cello);
}

TEST_F (WaveRegistryTest, ArchiveMemberLoads)
{
    makeBanks();
    VarnelAudioProcessor processor;

    selectWave (processor, 0, 2, 7);  // Pads.mvk/pad1.wav
    processor.loadProgramWaves();

    const auto& set = processor.programs[0].waveSets[2];
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->waveIndex, 7);
    ASSERT_EQ (processor.getWave (2, 64), set->waves[0].get());
    EXPECT_GT (set->waves[0]->frameCount, 0u);
}

// What zipping a folder gives: every member inside one top folder, some
// deeper still.
TEST_F (WaveRegistryTest, ArchiveEntriesInSubFoldersLoad)
{
    // notes.txt gets no id: the filter on file endings applies inside archives as it does in
    // folders.
    writeZip (waves().getChildFile ("Zipped.mvk"), { { "Zipped/low.wav", wavBytes (610) },
                                                    { "Zipped/more/high.wav", wavBytes (620) },
                                                    { "Zipped/notes.txt", garbage() } });
    VarnelAudioProcessor processor;
    ASSERT_EQ (*processor.waveNames[0], juce::StringArray ({ "Zipped.mvk/Zipped/low.wav", "Zipped.mvk/Zipped/more/high.wav" }));

    for (const auto& [path, frames] : { std::pair<const char*, std::uint32_t> { "zipped.mvk/zipped/low.wav", 610 },
                                        std::pair<const char*, std::uint32_t> { "zipped.mvk/zipped/more/high.wav", 620 } })
    {
        const int id = idOf (processor, path);
        // Both turns use oscillator 0, so the second also shows that a good load replaces the set
        // already there.
        selectWave (processor, 0, 0, id);
        processor.loadProgramWaves();
        EXPECT_EQ (processor.programs[0].values.waveIds[0], id) << path;
        const auto* wave = processor.getWave (0, 60);
        ASSERT_NE (wave, nullptr) << path;
        // 610 gives 1220 and 620 gives 1240, so the count proves which of the two entries was
        // read.
        EXPECT_EQ (wave->frameCount, 2 * frames) << path;
    }
}

TEST_F (WaveRegistryTest, FailedFileMarksMinusOneAndKeepsTheOldSet)
{
    makeBanks();
    // Written before the processor exists, because a file needs an id before it can be selected.
    // It sorts between Bass.sf2 and Cello.WAV, moving Cello.WAV from 11 to 12.
    writeBytes (waves().getChildFile ("Strings.mvk").getChildFile ("broken.wav"), garbage());
    VarnelAudioProcessor processor;

    selectWave (processor, 0, 1, idOf (processor, "strings.mvk/alto.wav"));
    processor.loadProgramWaves();
    // The raw pointer is kept for comparison: if the slot still holds the same address after a
    // failed load, the old set was left in place and not rebuilt.
    const auto* loaded = processor.programs[0].waveSets[1].get();
    ASSERT_NE (loaded, nullptr);

    for (const char* bad : { "strings.mvk/broken.wav", "strings.mvk/bass.sf2" })
    {
        selectWave (processor, 0, 1, idOf (processor, bad));
        processor.loadProgramWaves();
        EXPECT_EQ (processor.programs[0].values.waveIds[1], -1) << bad;
        EXPECT_EQ (processor.programs[0].waveSets[1].get(), loaded) << bad;
        // The message names the path as spelt on disk, and the second failure replaces the first
        // one's text instead of adding to it.
        EXPECT_EQ (processor.getStatusMessage(), "Wave file not readable: " + processor.waveIdToPath.at (idOf (processor, bad)))
            << bad;
    }
}

// Whatever leaves a program's id apart from the id its set was loaded for,
// the old wave must not go on sounding.
TEST_F (WaveRegistryTest, ASetSoundsOnlyForTheIdItWasLoadedFor)
{
    makeBanks();
    writeBytes (waves().getChildFile ("Strings.mvk").getChildFile ("broken.wav"), garbage());
    VarnelAudioProcessor processor;
    const int alto = idOf (processor, "strings.mvk/alto.wav");

    // Each row moves the program from alto to another id in a different way. `load` says whether
    // loadProgramWaves runs afterwards, `fails` whether the id is then expected to be -1.
    const struct
    {
        const char* label;
        int nextId;  // written into the program after alto has loaded
        bool load;
        bool fails;
    } cases[] = {
        { "failed load", idOf (processor, "strings.mvk/broken.wav"), true, true },
        { "no wave any more", 0, false, false },
        { "another wave, not loaded yet", idOf (processor, "strings.mvk/cello.wav"), false, false },
        { "the file-less entry", 6, true, false },
        { "an archive member that is gone", idOf (processor, "pads.mvk/pad1.wav"), true, false },
    };

    // Emptied after the ids were given out: pad1.wav keeps its id 7 while the archive no longer
    // has the entry.
    writeZip (waves().getChildFile ("Pads.mvk"), {});
    for (const auto& row : cases)
    {
        // Each row starts with alto loaded and sounding. Without that, the silence checked at the
        // end of the row would prove nothing.
        selectWave (processor, 0, 1, alto);
        processor.loadProgramWaves();
        ASSERT_NE (processor.getWave (1, 60), nullptr) << row.label;

        selectWave (processor, 0, 1, row.nextId);
        if (row.load)
            processor.loadProgramWaves();
        // A file that was read and rejected turns the id to -1. In the other rows the id stays as
        // written, and the silence comes from its no longer matching the id of the kept set.
        EXPECT_EQ (processor.programs[0].values.waveIds[1], row.fails ? -1 : row.nextId) << row.label;
        EXPECT_EQ (processor.getWave (1, 60), nullptr) << row.label;
    }

    // And back to the loaded id: the kept set sounds again without a reload.
    selectWave (processor, 0, 1, alto);
    // getWave compares ids on each call, so writing alto back is enough and no loadProgramWaves is
    // needed.
    EXPECT_NE (processor.getWave (1, 60), nullptr);
}

TEST_F (WaveRegistryTest, MissingFolderMemberMarksMinusOne)
{
    makeBanks();
    VarnelAudioProcessor processor;
    const int alto = idOf (processor, "strings.mvk/alto.wav");
    // Deleted once the id is known, so the registry still points to a file that has gone.
    ASSERT_TRUE (waves().getChildFile ("Strings.mvk").getChildFile ("alto.wav").deleteFile());

    selectWave (processor, 0, 0, alto);
    processor.loadProgramWaves();
    // A vanished file in a folder bank counts as a failed load and gives -1. A vanished archive
    // entry, in the next test, leaves the id alone.
    EXPECT_EQ (processor.programs[0].values.waveIds[0], -1);
    EXPECT_EQ (processor.programs[0].waveSets[0], nullptr);
}

TEST_F (WaveRegistryTest, MissingArchiveMemberLeavesTheId)
{
    makeBanks();
    VarnelAudioProcessor processor;
    // The new archive is valid but lacks pad1.wav, so opening it succeeds and the lookup inside it
    // does not. Id 7 still stands for that path.
    writeZip (waves().getChildFile ("Pads.mvk"), { { "other.wav", wavBytes (600) } });

    selectWave (processor, 0, 0, 7);
    processor.loadProgramWaves();
    EXPECT_EQ (processor.programs[0].values.waveIds[0], 7);
    EXPECT_EQ (processor.programs[0].waveSets[0], nullptr);
}

// The editor asks for the program's waves at every refresh; an archive
// without the member is not opened again until the program is selected anew,
// though the member may have come back meanwhile.
TEST_F (WaveRegistryTest, AMemberMissingFromItsArchiveIsTriedAgainOnlyAfterAProgramChange)
{
    makeBanks();
    VarnelAudioProcessor processor;
    const auto archive = waves().getChildFile ("Pads.mvk");
    writeZip (archive, { { "other.wav", wavBytes (600) } });

    // This first try finds the archive without the member, and that result is remembered for
    // oscillator 1.
    selectWave (processor, 0, 1, 7);
    processor.loadProgramWaves();
    ASSERT_EQ (processor.programs[0].waveSets[1], nullptr);

    writeZip (archive, { { "pad1.wav", wavBytes (600) } });
    // pad1.wav is back by now, so an empty slot after three calls means the archive was not
    // searched again.
    for (int tick = 0; tick < 3; ++tick)
        processor.loadProgramWaves();
    EXPECT_EQ (processor.programs[0].waveSets[1], nullptr);
    EXPECT_EQ (processor.programs[0].values.waveIds[1], 7);

    // Another id for the oscillator is a new try.
    selectWave (processor, 0, 0, 7);
    processor.loadProgramWaves();
    ASSERT_NE (processor.programs[0].waveSets[0], nullptr);

    // Program 0 is current already. Selecting it again still counts as a program change and clears
    // the remembered miss.
    processor.setCurrentProgram (0);
    ASSERT_NE (processor.programs[0].waveSets[1], nullptr);
    EXPECT_EQ (processor.programs[0].waveSets[1]->waveIndex, 7);
}

// What one program's archives missed says nothing about another program's,
// however the current program changed (bank loads and restores set it
// themselves).
TEST_F (WaveRegistryTest, MissingMembersAreRememberedForTheirProgramOnly)
{
    makeBanks();
    VarnelAudioProcessor processor;
    const auto archive = waves().getChildFile ("Pads.mvk");
    writeZip (archive, { { "other.wav", wavBytes (600) } });
    // Program 1 misses id 7 on oscillator 2. Below, program 0 asks for the same id on the same
    // oscillator, so the program is all that differs.
    selectWave (processor, 1, 2, 7);
    processor.setCurrentProgram (1);
    ASSERT_EQ (processor.programs[1].waveSets[2], nullptr);

    writeZip (archive, { { "pad1.wav", wavBytes (600) } });
    selectWave (processor, 0, 2, 7);
    // Set directly and not through setCurrentProgram, which would forget the misses by itself and
    // hide whether they are tied to a program.
    processor.currentProgram = 0;
    processor.loadProgramWaves();
    ASSERT_NE (processor.programs[0].waveSets[2], nullptr);
}

TEST_F (WaveRegistryTest, IdsWithoutEntryLoadNothing)
{
    makeBanks();
    VarnelAudioProcessor processor;
    // 6 lies just below the first file id, -1 marks a failed load, 0 means no wave, and 500 is
    // beyond the last id, 11. None has a path, so no load is tried and the id is not turned into
    // -1.
    for (int id : { 6, -1, 0, 500 })
    {
        selectWave (processor, 0, 0, id);
        processor.loadProgramWaves();
        EXPECT_EQ (processor.programs[0].values.waveIds[0], id);
        EXPECT_EQ (processor.programs[0].waveSets[0], nullptr);
    }
}

TEST_F (WaveRegistryTest, SwitchingProgramsLoadsOnlyWhenNeeded)
{
    makeBanks();
    VarnelAudioProcessor processor;
    const int alto = idOf (processor, "strings.mvk/alto.wav");
    const int cello = idOf (processor, "strings.mvk/cello.wav");
    const auto altoFile = waves().getChildFile ("Strings.mvk").getChildFile ("alto.wav");

    selectWave (processor, 1, 0, alto);
    EXPECT_EQ (processor.programs[1].waveSets[0], nullptr);  // not current: nothing loads yet
    processor.setCurrentProgram (1);
    const auto* first = processor.programs[1].waveSets[0].get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (processor.getWave (0, 60), first->waves[0].get());

    // Program 0 has no waves; program 1 keeps its set while not current.
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getWave (0, 60), nullptr);
    EXPECT_EQ (processor.programs[1].waveSets[0].get(), first);

    // Coming back does not read the file again: damaging it changes nothing.
    writeBytes (altoFile, garbage());
    processor.setCurrentProgram (1);
    // A failed load keeps the old set, so this pointer alone would not reveal a second read. The
    // id would: garbage read again would turn it to -1.
    EXPECT_EQ (processor.programs[1].waveSets[0].get(), first);
    EXPECT_EQ (processor.programs[1].values.waveIds[0], alto);

    // Another id does load.
    selectWave (processor, 1, 0, cello);
    processor.setCurrentProgram (1);
    ASSERT_NE (processor.programs[1].waveSets[0], nullptr);
    EXPECT_EQ (processor.programs[1].waveSets[0]->waveIndex, cello);
}

TEST_F (WaveRegistryTest, BankLoadLoadsProgramZerosWaves)
{
    makeBanks();
    const auto bank = home.dataFolder().getChildFile ("Banks").getChildFile ("Main");
    bank.createDirectory();
    // Has to be on disk before the processor is constructed, since the constructor loads this
    // bank. The attribute Osc2 belongs to index 1 of waveIds and waveSets.
    bank.getChildFile ("001.xml").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\" Name=\"P\">"
        "<Parameters/><Attributes/><Waves Osc2=\"Strings.mvk/Cello.WAV\"/></VarnelProgram>\n");

    VarnelAudioProcessor processor;
    const int cello = idOf (processor, "strings.mvk/cello.wav");
    EXPECT_EQ (processor.programs[0].values.waveIds[1], cello);
    ASSERT_NE (processor.programs[0].waveSets[1], nullptr);
    EXPECT_EQ (processor.programs[0].waveSets[1]->waveIndex, cello);
    EXPECT_NE (processor.getWave (1, 60), nullptr);

    // Another bank whose first program names no wave: the set kept from the
    // last one stays silent.
    const auto other = home.dataFolder().getChildFile ("Banks").getChildFile ("Other");
    other.createDirectory();
    other.getChildFile ("001.xml").replaceWithText (
        "<VarnelProgram Version=\"5\" Name=\"Q\"><Parameters/><Attributes/><Waves/></VarnelProgram>");
    // Main is at index 0, so the added folder becomes bank 1. The name Q below confirms that it
    // was this one that loaded.
    processor.banks.add (other);
    processor.loadBank (1);
    EXPECT_EQ (processor.programs[0].name, "Q");
    EXPECT_EQ (processor.programs[0].values.waveIds[1], 0);
    EXPECT_EQ (processor.getWave (1, 60), nullptr);
}

TEST_F (WaveRegistryTest, AWavePathIsWrittenBackAsItWasReadUntilAnotherWaveIsChosen)
{
    makeBanks();
    const auto bank = home.dataFolder().getChildFile ("Banks").getChildFile ("Main");
    bank.createDirectory();
    // A bank that is gone, a member that fails to load, a wave found in
    // another letter case.
    bank.getChildFile ("001.xml").replaceWithText (
        "<VarnelProgram Version=\"5\" Name=\"P\"><Parameters/><Attributes/><Waves Osc1=\"Gone.mvk/lost.wav\" "
        "Osc2=\"Strings.mvk/Bass.sf2\" Osc3=\"STRINGS.MVK/ALTO.WAV\"/></VarnelProgram>");
    const juce::String asRead = "<Waves Osc1=\"Gone.mvk/lost.wav\" Osc2=\"Strings.mvk/Bass.sf2\" Osc3=\"STRINGS.MVK/ALTO.WAV\"/>";
    // Cuts the text from "<Waves" up to the closing program tag, so it depends on Waves being the
    // last element of the program.
    const auto wavesOf = [] (VarnelAudioProcessor& p) {
        const auto text = Xml::toSingleLineText (*p.programToXml (0));
        return text.fromFirstOccurrenceOf ("<Waves", true, false).upToFirstOccurrenceOf ("</VarnelProgram>", false, false);
    };

    VarnelAudioProcessor processor;
    // A reference and not a copy, so the later checks through `ids` see what the loads in between
    // have written.
    const auto& ids = processor.programs[0].values.waveIds;
    // Both are -1 for different reasons: Gone.mvk has no entry in the registry, while Bass.sf2 has
    // one and could not be read. The status message keeps the two apart, joined by a semicolon.
    EXPECT_EQ (ids[0], -1);
    EXPECT_EQ (ids[1], -1);
    EXPECT_EQ (ids[2], idOf (processor, "strings.mvk/alto.wav"));
    EXPECT_EQ (processor.getWave (0, 60), nullptr);
    EXPECT_EQ (processor.getWave (1, 60), nullptr);
    EXPECT_NE (processor.getWave (2, 60), nullptr);
    EXPECT_EQ (processor.getStatusMessage(), "Wave file not found: Gone.mvk/lost.wav; Wave file not readable: Strings.mvk/Bass.sf2");
    EXPECT_EQ (wavesOf (processor), asRead);

    // Switching away and back reads nothing and changes nothing.
    processor.setCurrentProgram (1);
    processor.setCurrentProgram (0);
    EXPECT_EQ (wavesOf (processor), asRead);

    // The user's own choices: a wave from the list, a built-in waveform, a
    // wave that then fails to load. Each drops the path read before.
    selectWave (processor, 0, 0, idOf (processor, "strings.mvk/cello.wav"));
    processor.loadProgramWaves();
    selectWave (processor, 0, 1, 0);
    selectWave (processor, 0, 2, idOf (processor, "strings.mvk/bass.sf2"));
    processor.loadProgramWaves();
    EXPECT_EQ (ids[2], -1);
    // Osc1 is written with the spelling on disk. Osc2 is left out because its id is 0, and Osc3
    // because its new choice failed and the path read earlier was dropped with that choice.
    EXPECT_EQ (wavesOf (processor), "<Waves Osc1=\"Strings.mvk/Cello.WAV\"/>");
}

// The wave banks are gone in one instance and back in the next: what the
// host saved in between still names the waves, and they play again.
TEST_F (WaveRegistryTest, AChunkSavedWhileTheWaveBanksAreMissingStillNamesTheirWaves)
{
    makeBanks();
    Bytes first, second;
    {
        VarnelAudioProcessor processor;
        selectWave (processor, 0, 0, idOf (processor, "strings.mvk/alto.wav"));
        selectWave (processor, 0, 2, idOf (processor, "pads.mvk/pad1.wav"));
        processor.loadProgramWaves();
        first = chunkOf (processor, true);
    }

    // Moved before the next processor is constructed, so that its registry finds no banks at all.
    ASSERT_TRUE (waves().moveFileTo (home.dataFolder().getChildFile ("Waves away")));
    {
        VarnelAudioProcessor processor;
        restoreChunk (processor, first, true);
        EXPECT_EQ (processor.programs[0].values.waveIds[0], -1);
        EXPECT_EQ (processor.programs[0].values.waveIds[2], -1);
        EXPECT_EQ (processor.getWave (0, 60), nullptr);
        EXPECT_EQ (processor.getWave (2, 60), nullptr);
        // Paths missing for the same reason share one heading and are listed by oscillator.
        EXPECT_EQ (processor.getStatusMessage(), "Wave file not found: Strings.mvk/alto.wav, Pads.mvk/pad1.wav");
        second = chunkOf (processor, true);
    }
    // Equal byte for byte although both ids were -1 when it was saved: the chunk must carry the
    // paths as read, not what the ids stand for at that moment.
    EXPECT_EQ (second, first);

    // The second processor created a Waves folder of its own, which is cleared away before the
    // real one takes its place.
    ASSERT_TRUE (waves().deleteRecursively());
    ASSERT_TRUE (home.dataFolder().getChildFile ("Waves away").moveFileTo (waves()));
    // Constructed after the banks are back, because the ids are given out at construction and the
    // restore looks the paths up among them.
    VarnelAudioProcessor processor;
    restoreChunk (processor, second, true);
    EXPECT_EQ (processor.programs[0].values.waveIds[0], idOf (processor, "strings.mvk/alto.wav"));
    EXPECT_NE (processor.getWave (0, 60), nullptr);
    EXPECT_NE (processor.getWave (2, 60), nullptr);
    EXPECT_EQ (processor.getStatusMessage(), "");
}

TEST_F (WaveRegistryTest, ARestoredChunkSoundsItsOwnWavesAtOnceAndNoOthers)
{
    makeBanks();
    // The temporary processor lives until the end of this statement, which is enough to read the
    // id. The number holds for the later processors because the files stay the same.
    const int alto = idOf (VarnelAudioProcessor(), "strings.mvk/alto.wav");

    // A preset with a wave, restored into a program that had none.
    Bytes preset, bankWithoutWaves;
    {
        VarnelAudioProcessor processor;
        // The preset chunk takes the current program, so program 3 is made current before its wave
        // is chosen.
        processor.setCurrentProgram (3);
        selectWave (processor, 3, 1, alto);
        preset = chunkOf (processor, false);
        selectWave (processor, 3, 1, 0);
        bankWithoutWaves = chunkOf (processor, true);
    }

    VarnelAudioProcessor processor;
    // Saved from program 3, restored into program 0, which is current in a new processor. No load
    // is requested here, so the wave checked below must come from the restore itself.
    restoreChunk (processor, preset, false);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.programs[0].values.waveIds[1], alto);
    EXPECT_NE (processor.getWave (1, 60), nullptr);

    // Program 3 plays a wave now; the chunk saved it without one.
    selectWave (processor, 3, 1, alto);
    processor.setCurrentProgram (3);
    ASSERT_NE (processor.getWave (1, 60), nullptr);
    restoreChunk (processor, bankWithoutWaves, true);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.programs[3].values.waveIds[1], 0);
    // The restored id is 0, so alto's set must not be heard, whether or not the slot still holds
    // it.
    EXPECT_EQ (processor.getWave (1, 60), nullptr);
}

TEST_F (WaveRegistryTest, HostileArchiveNamesNeverOpenOtherFiles)
{
    // Valid waves where an escaping name would land.
    writeBytes (waves().getChildFile ("evil.wav"), wavBytes (100));
    writeBytes (home.dataFolder().getChildFile ("evil2.wav"), wavBytes (100));
    // The first four names end in .wav and are listed. The fifth does not and is skipped, which
    // gives the 4 names expected below. All five hold garbage, so a set that loads could only have
    // come from a file outside the archive.
    writeZip (waves().getChildFile ("Bad.mvk"), {
        { "../evil.wav", garbage() },
        { "../../evil2.wav", garbage() },
        { "/tmp/abs.wav", garbage() },
        { "..\\evil.wav", garbage() },
        { "Strings.mvk", garbage() } });
    // A real folder bank with the same name as the fifth entry. It sorts after Bad.mvk, so the
    // archive keeps ids 7 to 10 and this wave gets 11.
    writeBytes (waves().getChildFile ("Strings.mvk").getChildFile ("evil.wav"), wavBytes (100));

    VarnelAudioProcessor processor;
    ASSERT_EQ (processor.waveNames.size(), 2);
    EXPECT_EQ (processor.waveNames[0]->size(), 4);

    // One slot serves all four ids. Nothing loads into it along the way, so it has to be null
    // after each turn.
    for (int id = 7; id <= 10; ++id)
    {
        selectWave (processor, 0, 0, id);
        processor.loadProgramWaves();
        const int after = processor.programs[0].values.waveIds[0];
        // Either nothing happened (no bank of that name) or the archive's own
        // damaged entry was read and failed; never a wave from elsewhere.
        EXPECT_TRUE (after == id || after == -1) << processor.waveIdToPath.at (id);
        EXPECT_EQ (processor.programs[0].waveSets[0], nullptr) << processor.waveIdToPath.at (id);
    }
}

TEST_F (WaveRegistryTest, DamagedArchivesAndBanksGiveNoEntries)
{
    writeBytes (waves().getChildFile ("Junk.mvk"), garbage());
    // A file of zero bytes, unlike Hollow.mvk below, which is a folder without members.
    ASSERT_TRUE (waves().getChildFile ("Empty.mvk").create());
    Bytes truncated;
    {
        juce::MemoryOutputStream out;
        juce::ZipFile::Builder builder;
        const auto wav = wavBytes (300);
        builder.addEntry (new juce::MemoryInputStream (wav.data(), wav.size(), true), 9, "cut.wav", juce::Time());
        builder.writeToStream (out, nullptr);
        const auto* data = static_cast<const std::uint8_t*> (out.getData());
        // A ZIP file keeps its directory at the end, so the first half has lost it and no entries
        // can be listed, though the start of the data is intact.
        truncated.assign (data, data + out.getDataSize() / 2);
    }
    writeBytes (waves().getChildFile ("Cut.mvk"), truncated);
    waves().getChildFile ("Hollow.mvk").createDirectory();

    VarnelAudioProcessor processor;
    // Banks are counted by name, whatever is inside them: all four are listed, yet none
    // contributes an id.
    EXPECT_EQ (processor.waveBanks.size(), 4);
    EXPECT_TRUE (processor.waveIdToPath.empty());
}

TEST_F (WaveRegistryTest, DamagedArchiveEntryFailsCleanly)
{
    // A deflated entry whose compressed bytes are then overwritten.
    const auto zip = waves().getChildFile ("Pads.mvk");
    writeZip (zip, { { "pad1.wav", wavBytes (4000) } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (zip.loadFileAsData (bytes));
    // The local header takes 30 bytes and the name pad1.wav 8, so the compressed data starts at 38
    // and byte 60 lies inside it. The cast keeps the low eight bits of the product: for i = 60,
    // 2220 becomes 172.
    for (size_t i = 60; i < 200 && i < bytes.getSize(); ++i)
        static_cast<char*> (bytes.getData())[i] = (char) (i * 37);
    ASSERT_TRUE (zip.replaceWithData (bytes.getData(), bytes.getSize()));

    VarnelAudioProcessor processor;
    // Listing reads the directory at the end of the archive and not the data, so the damaged entry
    // still gets id 7.
    ASSERT_EQ (processor.waveIdToPath.size(), 1u);
    selectWave (processor, 0, 0, 7);
    processor.loadProgramWaves();
    // Damaged data may still unpack to something the loader accepts, so either outcome is allowed.
    // Without a set the id has to be -1, because the entry was found and reading it failed.
    if (processor.programs[0].waveSets[0] == nullptr)
        EXPECT_EQ (processor.programs[0].values.waveIds[0], -1);
}

TEST (InputStreamByteSource, ForwardsAndGuardsTheStream)
{
    const char text[] = "abcdef";
    // The length 6 leaves out the terminating zero. With `false` the stream reads from `text`
    // directly, so the array must outlive it.
    juce::MemoryInputStream stream (text, 6, false);
    InputStreamByteSource source (stream);

    char buffer[8] = {};
    EXPECT_EQ (source.getTotalLength(), 6);
    // Reads of zero or negative length, or without a buffer, give 0 and do not move the position:
    // after the read of 4 that follows them it stands at exactly 4.
    EXPECT_EQ (source.read (buffer, 0), 0);
    EXPECT_EQ (source.read (buffer, -5), 0);
    EXPECT_EQ (source.read (nullptr, 3), 0);
    EXPECT_EQ (source.read (buffer, 4), 4);
    EXPECT_EQ (source.getPosition(), 4);
    EXPECT_FALSE (source.isExhausted());
    // Eight bytes are asked for and two are left, so the read is cut short and returns 2. The
    // source counts as exhausted from then on.
    EXPECT_EQ (source.read (buffer, 8), 2);
    EXPECT_TRUE (source.isExhausted());
    // A negative position is taken as 0 and still reported as a success.
    EXPECT_TRUE (source.setPosition (-3));
    EXPECT_EQ (source.getPosition(), 0);
    // Beyond the six bytes the source is exhausted, and a read gives 0 instead of an error value.
    source.setPosition (100);
    EXPECT_TRUE (source.isExhausted());
    EXPECT_EQ (source.read (buffer, 2), 0);
}
