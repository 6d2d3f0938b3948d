// State chunks through the built plug-in and our test host: what a host saves
// must bring back the same sound in a new instance.

#include "plugin/HostTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Saves plug-in state with the test host and loads it again, then compares rendered audio byte for
// byte and reads parameter values back as printed text. SetUp puts a bank and a MIDI file in the
// test's HOME, and the helpers build command lines for HostTest::host and hand back its output.
// Each host call is a process of its own, so state passes between calls through files in that
// HOME, and a chunk must be saved before the call that loads it. One test saves and loads within a
// single call instead, and the broken chunks are written by hand.
class ChunkEndToEnd : public testing_support::HostTest
{
protected:
    void SetUp() override
    {
        // Sets home, from which the paths below are built, so it has to run first.
        HostTest::SetUp();

        // A bank whose program 4 differs from the defaults and has a name.
        const fs::path bank = home / "Documents" / "Ostravel" / "Varnel" / "Banks" / "Alpha";
        fs::create_directories (bank);
        // File names count from 1 and program indexes from 0, so 004.xml is what --program 3
        // selects. Level is given in the nine digits its float prints as, so the tests can match
        // the text exactly.
        write (bank / "004.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\" Name=\"Alpha Four\">\n"
               "  <Parameters>\n    <Parameter Name=\"Phase\" Value=\"0.2\"/>\n"
               "    <Parameter Name=\"Level\" Value=\"0.123456791\"/>\n  </Parameters>\n"
               "  <Attributes>\n    <Attribute Name=\"Polyphony\" Value=\"4\"/>\n  </Attributes>\n"
               "  <Waves/>\n</VarnelProgram>\n");

        // Two overlapping notes, 96 ticks per beat at 120 BPM.
        const unsigned char smf[] = {
            'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 20,
            0x00, 0x90, 57, 100,
            0x18, 0x90, 64, 90,
            0x30, 0x80, 57, 0,
            0x00, 0x80, 64, 0,
            0x00, 0xff, 0x2f, 0x00,
        };
        // The second note starts at 24 ticks, 24 / 96 * 0.5 s = 0.125 s, and both end at 72 ticks,
        // 0.375 s. The temporary stream closes with this statement, so the file is complete before
        // a host reads it.
        std::ofstream (home / "notes.mid", std::ios::binary).write (reinterpret_cast<const char*> (smf), sizeof smf);
    }

    static void write (const fs::path& file, const std::string& text)
    {
        std::ofstream (file, std::ios::binary) << text;
    }

    static std::vector<char> read (const fs::path& file) { return readFile (file); }

    // Runs the test host and fails on a non-zero exit.
    std::string host (const std::string& arguments) const
    {
        // Stays -1 if the pipe cannot be opened, because the base then returns without setting it,
        // and the check below fails.
        int exitCode = -1;
        // The qualified name is needed: this method hides the base's two-argument one.
        const std::string output = HostTest::host (arguments, &exitCode);
        EXPECT_EQ (exitCode, 0) << arguments << "\n" << output;
        return output;
    }

    std::string render (const char* wav, const std::string& state) const
    {
        return host ("render '" VARNEL_TEST_PLUGIN "' " + path ("notes.mid") + " " + path (wav)
                     + " --rate 48000 --block 300 --tail 0.25 " + state);
    }

    // The shell splits the line into arguments, so a command of several words needs its own single
    // quotes.
    std::string run (const std::string& commands) const
    {
        return host ("run '" VARNEL_TEST_PLUGIN "' " + commands);
    }

    // A newline at the end of the wanted text pins the whole value: "program = 3\n" does not match
    // "program = 31\n".
    static bool contains (const std::string& text, const std::string& wanted)
    {
        return text.find (wanted) != std::string::npos;
    }

};

// Waveform 1 changes the sound of even the simplest engine; the others are
// checked as values.
const std::string kEdits = "--program 3 --set 4=0.5 --set 22=0.25 --set 9=0.1 --set 65=0.7";

TEST_F (ChunkEndToEnd, BankChunkRestoredInANewInstanceSoundsTheSame)
{
    host ("save-chunk '" VARNEL_TEST_PLUGIN "' " + path ("bank.chunk") + " " + kEdits);
    const auto chunk = read (home / "bank.chunk");
    ASSERT_GT (chunk.size(), 10u);
    const std::string start (chunk.begin(), chunk.begin() + 120);
    EXPECT_EQ (start.substr (0, 4), "VC2!");
    // The XML starts at byte 8, after the tag and four more bytes. The first program's name is
    // empty because the bank has no 001.xml.
    EXPECT_EQ (start.find ("<VarnelBank Name=\"Alpha\" Program=\"3\"><VarnelProgram Version=\"5\" Name=\"\">"), 8u) << start;

    render ("edited.wav", kEdits);
    render ("restored.wav", "--bank-chunk " + path ("bank.chunk"));
    const bool silent = contains (render ("plain.wav", ""), "peak: 0\n");

    const auto edited = read (home / "edited.wav");
    // A file that cannot be opened reads as empty, and two empty results would compare equal.
    ASSERT_GT (edited.size(), 1000u);
    EXPECT_TRUE (edited == read (home / "restored.wav"));
    // Where the engine sounds, the edits are audible, so the comparison above
    // means something.
    if (! silent)
        EXPECT_FALSE (edited == read (home / "plain.wav"));

    // The values read back through the host, and the name from the bank file.
    const auto output = run ("'loadchunk bank " + (home / "bank.chunk").string()
                             + "' getprogram 'getparam 22' 'getparam 9' 'getparam 65' 'getparam 12' progname 'prognameat 2'");
    EXPECT_TRUE (contains (output, "program = 3\n")) << output;
    EXPECT_TRUE (contains (output, "param 22 = 0.25\n")) << output;
    EXPECT_TRUE (contains (output, "param 9 = 0.100000001\n")) << output;
    // 0.7 has no exact float; the nearest one prints as 0.699999988.
    EXPECT_TRUE (contains (output, "param 65 = 0.699999988\n")) << output;
    EXPECT_TRUE (contains (output, "param 12 = 0.123456791\n")) << output;  // Level, from the file
    EXPECT_TRUE (contains (output, "progname = Alpha Four\n")) << output;
    EXPECT_TRUE (contains (output, "prognameat 2 = 003\n")) << output;  // no name: its number
}

TEST_F (ChunkEndToEnd, PresetChunkCarriesTheCurrentProgram)
{
    host ("save-chunk '" VARNEL_TEST_PLUGIN "' " + path ("preset.chunk") + " --preset " + kEdits);
    const auto chunk = read (home / "preset.chunk");
    ASSERT_GT (chunk.size(), 10u);
    const std::string start (chunk.begin(), chunk.begin() + 120);
    EXPECT_EQ (start.find ("<VarnelState BankName=\"Alpha\" Program=\"3\"><VarnelProgram Version=\"5\" Name=\"Alpha Four\">"), 8u)
        << start;

    // Restored into the current program of the new instance, program 0.
    render ("edited.wav", kEdits);
    render ("restored.wav", "--preset-chunk " + path ("preset.chunk"));
    EXPECT_TRUE (read (home / "edited.wav") == read (home / "restored.wav"));

    const auto output = run ("'loadchunk preset " + (home / "preset.chunk").string() + "' getprogram 'getparam 22' 'getparam 12'");
    // The chunk says Program="3", yet loading a preset must not switch programs.
    EXPECT_TRUE (contains (output, "program = 0\n")) << output;
    EXPECT_TRUE (contains (output, "param 22 = 0.25\n")) << output;
    // Program 0 has no file in the bank, so this Level has to come from the chunk.
    EXPECT_TRUE (contains (output, "param 12 = 0.123456791\n")) << output;
}

TEST_F (ChunkEndToEnd, SaveAndRestoreInOneInstance)
{
    // Not path(), whose quotes would end the quoted commands this name goes into.
    const std::string file = (home / "same.chunk").string();
    // After saving, both the value and the program are moved away, so a load that did nothing
    // would leave program 1 current.
    const auto output = run ("'program 5' 'setparam 22 0.3' 'savechunk bank " + file + "' 'setparam 22 0.9' 'program 1'"
                             " 'loadchunk bank " + file + "' getprogram 'getparam 22'");
    EXPECT_TRUE (contains (output, "program = 5\n")) << output;
    EXPECT_TRUE (contains (output, "param 22 = 0.3")) << output;
}

TEST_F (ChunkEndToEnd, BrokenChunksLeaveTheStateAlone)
{
    // The count of 56 ends the text at "<VarnelProg", inside a tag. Program 9 differs from the 2
    // set below, so a partly applied chunk would show.
    write (home / "junk.chunk", std::string ("VC2!\xff\xff\xff\x7f<VarnelBank Name=\"Alpha\" Program=\"9\"><VarnelProgram", 56));
    write (home / "text.chunk", "this is no chunk at all, just words");
    std::string deep = "VC2!";
    // The explicit length keeps the zero bytes; a plain C string would end at the first.
    deep += std::string ("\x00\x00\x10\x00", 4);
    for (int i = 0; i < 100000; ++i)
        deep += "<VarnelBank>";
    write (home / "deep.chunk", deep);

    for (const char* name : { "junk.chunk", "text.chunk", "deep.chunk" })
        for (const char* kind : { "bank", "preset" })
        {
            // Program and value are set before the load, so a reset to defaults shows as well as a
            // wrong restore. run() also expects exit code 0, so a crash fails the test.
            const auto output = run ("'program 2' 'setparam 22 0.3' 'loadchunk " + std::string (kind) + " "
                                     + (home / name).string() + "' getprogram 'getparam 22'");
            EXPECT_TRUE (contains (output, "program = 2\n")) << name << " " << kind << "\n" << output;
            EXPECT_TRUE (contains (output, "param 22 = 0.300000012\n")) << name << " " << kind << "\n" << output;
        }
}

} // namespace
