// What a user saves in a host comes back: a project saved with the wave
// banks present or missing, programs renamed through the host, a preset with
// a wave. Each is saved through the built plug-in library, restored into a
// new instance and compared.

#include "plugin/HostTest.h"
#include "plugin/StoredZip.h"
#include "plugin/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// One second of a sine, 16-bit mono at 44.1 kHz, root key 60 (no sampler
// chunk): note 60 plays it at its own pitch.
std::vector<unsigned char> sineWav (double hz)
{
    std::vector<unsigned char> wav;
    const auto put32 = [&] (std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back ((unsigned char) (v >> (8 * i))); };
    const auto put16 = [&] (std::uint16_t v) { wav.push_back ((unsigned char) v); wav.push_back ((unsigned char) (v >> 8)); };
    const auto text = [&] (const char* id) { wav.insert (wav.end(), id, id + 4); };
    const int frames = 44100;
    text ("RIFF");
    put32 (36 + 2 * frames);
    text ("WAVE");
    text ("fmt ");
    put32 (16); put16 (1); put16 (1); put32 (44100); put32 (88200); put16 (2); put16 (16);
    text ("data");
    put32 (2 * frames);
    for (int i = 0; i < frames; ++i)
        put16 ((std::uint16_t) (std::int16_t) std::lround (20000.0 * std::sin (2.0 * M_PI * hz * i / 44100.0)));
    return wav;
}

class SavedWorkEndToEnd : public testing_support::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();

        writeMiddleCNote ("c4.mid");
    }

    fs::path data() const { return home / "Documents" / "Ostravel" / "Varnel"; }

    // A folder wave bank with a 440 Hz sine, and a wave bank made by zipping
    // a folder: its 660 Hz sine lies in the archive's top folder.
    void makeWaveBanks() const
    {
        const auto strings = data() / "Waves" / "Strings.mvk";
        fs::create_directories (strings);
        const auto low = sineWav (440.0);
        writeFile (strings / "sine440.wav", low.data(), low.size());

        const auto zip = testing_support::storedZip ({ { "Zipped/", {} }, { "Zipped/sine660.wav", sineWav (660.0) } });
        writeFile (data() / "Waves" / "Zipped.mvk", zip.data(), zip.size());
    }

    // Programs 1 and 2 of bank Main play those waves on oscillator 1.
    void makeBank() const
    {
        const auto bank = data() / "Banks" / "Main";
        fs::create_directories (bank);
        const auto program = [&] (const char* file, const char* name, const char* path) {
            const std::string text = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\" Name=\"")
                                   + name + "\">\n<Parameters><Parameter Name=\"Waveform 1\" Value=\"0.928571\"/></Parameters>\n"
                                     "<Attributes/>\n<Waves Osc1=\"" + path + "\"/>\n</VarnelProgram>\n";
            writeFile (bank / file, text.data(), text.size());
        };
        program ("002.xml", "Folder wave", "Strings.mvk/sine440.wav");
        program ("003.xml", "Zipped wave", "Zipped.mvk/Zipped/sine660.wav");
    }

    std::string hostOk (const std::string& arguments) const
    {
        int exitCode = -1;
        const std::string output = host (arguments, &exitCode);
        EXPECT_EQ (exitCode, 0) << arguments << "\n" << output;
        return output;
    }

    std::string run (const std::string& commands) const { return hostOk ("run " + plugin() + " " + commands); }

    // The pitch note 60 sounds at, from its rising zero crossings; 0 when
    // silent.
    double pitchOf (int program, const std::string& state) const
    {
        const auto output = hostOk ("render " + plugin() + " " + path ("c4.mid") + " " + path ("c4.wav")
                                    + " --tail 0.2 --rate 44100 --program " + std::to_string (program) + " " + state);
        testing_support::StereoWav out;
        EXPECT_TRUE (testing_support::readFloatWav ((home / "c4.wav").string(), out)) << output;
        if (output.find ("peak: 0\n") != std::string::npos || out.left.size() < 60000)
            return 0.0;

        std::vector<double> crossings;
        for (std::size_t i = 30000; i < 60000; ++i)
            if (out.left[i - 1] < 0.0f && out.left[i] >= 0.0f)
                crossings.push_back ((double) (i - 1) + out.left[i - 1] / (out.left[i - 1] - out.left[i]));
        if (crossings.size() < 10)
            return 0.0;
        return (double) (crossings.size() - 1) * 44100.0 / (crossings.back() - crossings.front());
    }

    std::string chunkText (const char* name) const
    {
        const auto bytes = readFile (home / name);
        return bytes.size() > 10 ? std::string (bytes.begin() + 8, bytes.end() - 2) : std::string();
    }
};

TEST_F (SavedWorkEndToEnd, WavesSavedWhileTheirBanksAreMissingPlayAgainWhenTheBanksAreBack)
{
    makeWaveBanks();
    makeBank();

    // Both waves play, the zipped one too.
    EXPECT_NEAR (pitchOf (1, ""), 440.0, 0.5);
    EXPECT_NEAR (pitchOf (2, ""), 660.0, 0.7);
    hostOk ("save-chunk " + plugin() + " " + path ("first.chunk") + " --program 1");

    // Without the wave banks: silence where the waves were, and a chunk that
    // still names them.
    fs::rename (data() / "Waves", home / "Waves away");
    EXPECT_EQ (pitchOf (1, "--bank-chunk " + path ("first.chunk")), 0.0);
    EXPECT_EQ (pitchOf (2, "--bank-chunk " + path ("first.chunk")), 0.0);
    run ("'loadchunk bank " + (home / "first.chunk").string() + "' 'savechunk bank " + (home / "second.chunk").string() + "'");
    const std::string second = chunkText ("second.chunk");
    EXPECT_NE (second.find ("<Waves Osc1=\"Strings.mvk/sine440.wav\"/>"), std::string::npos);
    EXPECT_NE (second.find ("<Waves Osc1=\"Zipped.mvk/Zipped/sine660.wav\"/>"), std::string::npos);
    EXPECT_EQ (second, chunkText ("first.chunk"));

    // The banks are back: both waves play from the chunk saved without them.
    fs::remove_all (data() / "Waves");
    fs::rename (home / "Waves away", data() / "Waves");
    EXPECT_NEAR (pitchOf (1, "--bank-chunk " + path ("second.chunk")), 440.0, 0.5);
    EXPECT_NEAR (pitchOf (2, "--bank-chunk " + path ("second.chunk")), 660.0, 0.7);
}

TEST_F (SavedWorkEndToEnd, APresetChunkWithAWaveSoundsAtOnce)
{
    makeWaveBanks();
    makeBank();
    hostOk ("save-chunk " + plugin() + " " + path ("preset.chunk") + " --preset --program 2");

    // Restored into program 5, which had no wave: the wave plays in the very
    // next block, without another program change.
    const auto output = run ("'program 5' 'loadchunk preset " + (home / "preset.chunk").string()
                             + "' 'note ON 60 127' 'process 8192' 'process 8192' progname");
    EXPECT_EQ (output.find ("peak = 0 "), std::string::npos) << output;
    EXPECT_NE (output.find ("progname = Zipped wave\n"), std::string::npos) << output;
    // And it is the preset's wave that sounds.
    EXPECT_NEAR (pitchOf (0, "--preset-chunk " + path ("preset.chunk")), 660.0, 0.7);
}

TEST_F (SavedWorkEndToEnd, ProgramsRenamedThroughTheHostKeepTheirNames)
{
    makeBank();
    run ("'program 5' 'rename Warm Pad' 'program 1' 'rename Lead' 'savechunk bank " + (home / "bank.chunk").string()
         + "' 'savechunk preset " + (home / "preset.chunk").string() + "'");

    const auto restored = run ("'loadchunk bank " + (home / "bank.chunk").string()
                               + "' getprogram progname 'prognameat 5' 'prognameat 2' 'prognameat 0'");
    EXPECT_NE (restored.find ("program = 1\n"), std::string::npos) << restored;
    EXPECT_NE (restored.find ("progname = Lead\n"), std::string::npos) << restored;
    EXPECT_NE (restored.find ("prognameat 5 = Warm Pad\n"), std::string::npos) << restored;
    EXPECT_NE (restored.find ("prognameat 2 = Zipped wave\n"), std::string::npos) << restored;
    EXPECT_NE (restored.find ("prognameat 0 = 001\n"), std::string::npos) << restored;  // no name: its number

    const auto preset = run ("'program 7' 'loadchunk preset " + (home / "preset.chunk").string() + "' progname");
    EXPECT_NE (preset.find ("progname = Lead\n"), std::string::npos) << preset;

    // A chunk of an older version, without names: the bank's files name
    // the programs, as they always did.
    const std::string text = "<VarnelBank Name=\"Main\" Program=\"2\"><VarnelProgram Version=\"5\"><Parameters/><Attributes/>"
                             "</VarnelProgram><VarnelProgram Version=\"5\"><Parameters/><Attributes/></VarnelProgram></VarnelBank>";
    std::vector<unsigned char> old { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        old.push_back ((unsigned char) (text.size() >> (8 * i)));
    old.insert (old.end(), text.begin(), text.end());
    old.push_back (0);
    old.push_back (0);
    writeFile (home / "old.chunk", old.data(), old.size());
    const auto fromOld = run ("'loadchunk bank " + (home / "old.chunk").string() + "' getprogram 'prognameat 1' progname");
    EXPECT_NE (fromOld.find ("program = 2\n"), std::string::npos) << fromOld;
    EXPECT_NE (fromOld.find ("prognameat 1 = Folder wave\n"), std::string::npos) << fromOld;
    EXPECT_NE (fromOld.find ("progname = Zipped wave\n"), std::string::npos) << fromOld;
}

} // namespace
