// The built plug-in library driven through our own test host, exactly as a
// host would: dlopen, VSTPluginMain and raw opcode numbers.

#include "parameters/ParameterTables.h"
#include "plugin/HostTest.h"
#include "plugin/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class PluginEndToEnd : public testing_support::HostTest
{
protected:
    // A bank whose first program is the given document, as the plug-in loads
    // it at start.
    void writeFirstProgram (const char* bankName, const std::string& document) const
    {
        const auto bank = home / "Documents" / "Ostravel" / "Varnel" / "Banks" / bankName;
        std::filesystem::create_directories (bank);
        writeFile (bank / "001.xml", document.data(), document.size());
    }
};

TEST_F (PluginEndToEnd, Identity)
{
    int exitCode = -1;
    const auto info = fields (host ("info " + plugin(), &exitCode));
    ASSERT_EQ (exitCode, 0);

    const std::pair<const char*, const char*> expected[] = {
        { "magic", "0x56737450" },
        { "numPrograms", "128" },
        { "numParams", "246" },
        { "numInputs", "0" },
        { "numOutputs", "2" },
        { "uniqueID", "OSva (0x4f537661)" },
        { "version", "0x50000" },
        { "vendorVersion", "0x50000" },
        { "vstVersion", "2400" },
        { "category", "2" },
        { "effectName", "Varnel" },
        { "vendor", "Ostravel" },
        { "product", "Varnel" },
        { "canDo sendVstEvents", "1" },
        { "canDo sendVstMidiEvent", "1" },
        { "canDo receiveVstEvents", "1" },
        { "canDo receiveVstMidiEvent", "1" },
        { "canDo receiveVstTimeInfo", "1" },
        { "canDo conformsToWindowRules", "1" },
        { "canDo openCloseAnyThread", "-1" },
    };
    for (const auto& [key, value] : expected)
    {
        ASSERT_TRUE (info.count (key)) << key;
        EXPECT_EQ (info.at (key), value) << key;
    }

    const std::string flags = " " + info.at ("flagNames") + " ";
    for (const char* flag : { " isSynth ", " programChunks ", " canReplacing ", " hasEditor " })
        EXPECT_NE (flags.find (flag), std::string::npos) << flag;
}

TEST_F (PluginEndToEnd, ParametersAreNamedAndHaveTexts)
{
    const auto output = lines (host ("info " + plugin()));
    int seen = 0;

    for (const auto& line : output)
    {
        int index = -1;
        if (std::sscanf (line.c_str(), "param %d:", &index) != 1)
            continue;

        ASSERT_EQ (index, seen);
        const tulvo::ParameterDescriptor& d = *tulvo::parameterDescriptors[index];
        EXPECT_NE (line.find (std::string ("name=") + d.name + " display="), std::string::npos) << line;

        const auto display = line.find (" display=") + 9;
        EXPECT_NE (line.substr (display, 1), " ") << "empty text: " << line;
        ++seen;
    }

    EXPECT_EQ (seen, tulvo::kNumParameters);

    // Texts of the default program: the engine's where it names a value,
    // the integer where it does not.
    const std::string all = "\n" + host ("info " + plugin());
    for (const char* expected : { "name=Mode display=poly ", "name=Cutoff display=20.0 kHz ",
                                  "name=Waveform 1 display=sawtooth ", "name=Phase display=64 ",
                                  "name=Transpose display=0 ", "name=A Steps display=16 " })
        EXPECT_NE (all.find (expected), std::string::npos) << expected;
}

TEST_F (PluginEndToEnd, HasOneHundredAndTwentyEightPrograms)
{
    int programs = 0;
    for (const auto& line : lines (host ("info " + plugin())))
        if (line.rfind ("program ", 0) == 0)
            ++programs;

    EXPECT_EQ (programs, 128);
}

// A fresh install has no bank on disk, so no program has a name: a host that
// lists and finds programs by name sees their numbers, each its own.
TEST_F (PluginEndToEnd, OnAFreshInstallEveryProgramGoesByItsNumber)
{
    std::vector<std::string> listed;
    for (const auto& line : lines (host ("info " + plugin())))
        if (line.rfind ("program ", 0) == 0)
            listed.push_back (line);

    ASSERT_EQ (listed.size(), 128u);
    EXPECT_EQ (listed.front(), "program 0: 001");
    EXPECT_EQ (listed[41], "program 41: 042");
    EXPECT_EQ (listed.back(), "program 127: 128");
}

TEST_F (PluginEndToEnd, ParameterSetAndReadBack)
{
    const auto output = host ("run " + plugin()
                              + " 'getparam 22' 'setparam 22 0.25' 'getparam 22' 'text 22' 'setparam 9 0.25' 'text 9'"
                                " 'setparam 65 1.5' 'text 65' 'setparam 65 nan' 'text 65' 'setparam 65 -inf' 'text 65'");

    EXPECT_NE (output.find ("param 22 = 0.99609375"), std::string::npos) << output;  // Cutoff's default
    EXPECT_NE (output.find ("param 22 = 0.25"), std::string::npos) << output;
    EXPECT_NE (output.find ("text 22 = 226.3 Hz"), std::string::npos) << output;  // the engine's text of 32
    EXPECT_NE (output.find ("text 9 = 32"), std::string::npos) << output;          // no text: the integer
    // Out-of-range and non-finite host values reach the engine clamped.
    EXPECT_NE (output.find ("text 65 = 32"), std::string::npos) << output;
    EXPECT_NE (output.find ("text 65 = 1"), std::string::npos) << output;
}

TEST_F (PluginEndToEnd, ProgramRenamedAndReadBack)
{
    const auto output = host ("run " + plugin() + " 'program 5' 'getprogram' 'rename Warm Pad' 'progname'"
                              " 'prognameat 5' 'prognameat 4' 'program 0' 'progname'");

    EXPECT_NE (output.find ("program = 5"), std::string::npos) << output;
    EXPECT_NE (output.find ("progname = Warm Pad"), std::string::npos) << output;
    EXPECT_NE (output.find ("prognameat 5 = Warm Pad"), std::string::npos) << output;
    // Without a name a program goes by its number.
    EXPECT_NE (output.find ("prognameat 4 = 005\n"), std::string::npos) << output;
    EXPECT_NE (output.find ("progname = 001\n"), std::string::npos) << output;
}

// The host's program-name bytes are read as UTF-8 where they are UTF-8, as
// the names are written back; other bytes one per character, as Latin-1.
// What comes back is at most 24 bytes and never ends inside a character.
TEST_F (PluginEndToEnd, ProgramNamesFromTheHostComeBackAsTheyWereSent)
{
    const struct
    {
        std::string sent, back;
    } cases[] = {
        { "Pr\xc3\xa9set \xe2\x82\xac", "Pr\xc3\xa9set \xe2\x82\xac" },           // "Préset €"
        { "Pr\xe9set", "Pr\xc3\xa9set" },                                      // Latin-1
        { "A\xc0\x80Z", "A\xc3\x80\xc2\x80Z" },                                // an overlong form is no UTF-8
        { "end \xe2\x82", "end \xc3\xa2\xc2\x82" },                           // nor is a cut one
        { "ABCDEFGHIJKLMNOPQRSTU\xe2\x82\xac", "ABCDEFGHIJKLMNOPQRSTU\xe2\x82\xac" }, // 24 bytes: all of it
        { "ABCDEFGHIJKLMNOPQRSTUV\xe2\x82\xac", "ABCDEFGHIJKLMNOPQRSTUV" },        // the euro sign would not fit
        { std::string (13, 'x') + "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa4\xc3\xb6",
          std::string (13, 'x') + "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa4" },  // 23 bytes, not 24
    };

    std::string script;
    for (const auto& c : cases)
        script += " 'rename " + c.sent + "' progname 'prognameat 0'";
    const auto output = lines (host ("run " + plugin() + script));

    ASSERT_EQ (output.size(), 3 * std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (output[3 * i + 1], "progname = " + cases[i].back) << i;
        EXPECT_EQ (output[3 * i + 2], "prognameat 0 = " + cases[i].back) << i;
        EXPECT_LE (cases[i].back.size(), 24u) << i;
    }
}

TEST_F (PluginEndToEnd, CreatesItsDataFoldersUnderTheUsersDocuments)
{
    int exitCode = -1;
    host ("info " + plugin(), &exitCode);
    ASSERT_EQ (exitCode, 0);

    const fs::path data = home / "Documents" / "Ostravel" / "Varnel";
    for (const char* folder : { "Banks", "Waves", "Arpeggios" })
        EXPECT_TRUE (fs::is_directory (data / folder)) << folder;
}

TEST_F (PluginEndToEnd, RendersFiniteAudioAndEchoesItsMidi)
{
    // Two notes, format 0, 96 ticks per beat at the default 120 BPM.
    const unsigned char smf[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 20,
        0x00, 0x90, 60, 100,
        0x30, 0x90, 64, 100,
        0x30, 0x80, 60, 0,
        0x00, 0x80, 64, 0,
        0x00, 0xff, 0x2f, 0x00,
    };
    const fs::path midiFile = home / "notes.mid";
    std::ofstream (midiFile, std::ios::binary).write (reinterpret_cast<const char*> (smf), sizeof smf);

    const fs::path echo = home / "echo.txt";
    const auto output = fields (host ("render " + plugin() + " '" + midiFile.string() + "' '"
                                      + (home / "out.wav").string() + "' --rate 48000 --block 256 --tail 0.1"
                                      + " --midi-out '" + echo.string() + "'"));

    EXPECT_EQ (output.at ("nonFinite"), "0");
    EXPECT_EQ (output.at ("midiOut"), "4");
    EXPECT_TRUE (fs::exists (home / "out.wav"));

    // Half a beat at 120 BPM and 48 kHz is 12000 frames.
    std::ifstream events (echo);
    std::vector<std::string> echoed;
    for (std::string line; std::getline (events, line);)
        echoed.push_back (line);
    ASSERT_EQ (echoed.size(), 4u);
    EXPECT_EQ (echoed[0], "0 90 3c 64");
    EXPECT_EQ (echoed[1], "12000 90 40 64");
    EXPECT_EQ (echoed[2].substr (0, 9), "24000 80 ");
}

// Stamps before a block, at its end and far beyond come back inside it, in
// their order; a block without frames sends nothing, and its events come
// back at the first frame of the next block.
TEST_F (PluginEndToEnd, MidiSentBackLiesInsideTheBlockItIsSentIn)
{
    const auto output = lines (host ("run " + plugin()
                                     + " 'noteat -5 ON 60 100' 'noteat 100 ON 62 100' 'noteat 512 OFF 60 0'"
                                       " 'noteat 100000 OFF 62 0' 'process 512'"
                                       " 'noteat 0 ON 64 100' 'noteat 3 OFF 64 0' 'process 0' 'process 256' 'midiout'"));
    ASSERT_EQ (output.size(), 10u);
    EXPECT_NE (output[4].find ("midiOut = 4"), std::string::npos) << output[4];
    EXPECT_EQ (output[7], "peak = 0 midiOut = 0");
    EXPECT_NE (output[8].find ("midiOut = 2"), std::string::npos) << output[8];
    EXPECT_EQ (output[9], "midiout = 6: 0 90 3c 64, 100 90 3e 64, 511 80 3c 00, 511 80 3e 00, 512 90 40 64, 512 80 40 00");
}

TEST_F (PluginEndToEnd, RendersEveryBlockSizeAndRateWithFiniteOutputAndUnchangedMidi)
{
    // A chord, a pitch bend, a controller and the releases.
    const unsigned char smf[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 31,
        0x00, 0x90, 48, 100,
        0x00, 0x90, 55, 90,
        0x05, 0xe0, 0x00, 0x50,
        0x07, 0xb0, 74, 33,
        0x30, 0x80, 48, 0,
        0x00, 0x90, 55, 0,
        0x10, 0xd0, 99,
        0x00, 0xff, 0x2f, 0x00,
    };
    const fs::path midiFile = home / "chord.mid";
    std::ofstream (midiFile, std::ios::binary).write (reinterpret_cast<const char*> (smf), sizeof smf);

    for (const char* rate : { "44100", "48000", "96000" })
        for (const char* block : { "1", "7", "64", "255", "256", "257", "1000", "4096" })
        {
            const fs::path echo = home / "echo.txt";
            int exitCode = -1;
            const auto output = fields (host ("render " + plugin() + " '" + midiFile.string() + "' '"
                                                  + (home / "out.wav").string() + "' --tail 0.05 --rate " + rate
                                                  + " --block " + block + " --midi-out '" + echo.string() + "'",
                                              &exitCode));
            ASSERT_EQ (exitCode, 0) << rate << " " << block;
            EXPECT_EQ (output.at ("nonFinite"), "0") << rate << " " << block;
            EXPECT_EQ (output.at ("midiOut"), "7") << rate << " " << block;

            std::ifstream events (echo);
            std::string first, last, line;
            std::getline (events, first);
            while (std::getline (events, line))
                last = line;
            EXPECT_EQ (first, "0 90 30 64") << rate << " " << block;
            EXPECT_EQ (last.substr (last.find (' ')), " d0 63 00") << rate << " " << block;
        }
}

// The default program plays an A4 at 440 Hz, from its note-on to a little
// after its note-off.
TEST_F (PluginEndToEnd, AnA4SoundsAt440HzFromNoteOnToRelease)
{
    // Note on at beat 1 (0.5 s), off at beat 3 (1.5 s), 96 ticks per beat at 120 BPM.
    const unsigned char smf[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 13,
        0x60, 0x90, 69, 127,
        0x81, 0x40, 0x80, 69, 0,
        0x00, 0xff, 0x2f, 0x00,
    };
    const fs::path midiFile = home / "a4.mid";
    std::ofstream (midiFile, std::ios::binary).write (reinterpret_cast<const char*> (smf), sizeof smf);

    for (const char* rate : { "44100", "48000" })
    {
        const fs::path wavFile = home / "a4.wav";
        host ("render " + plugin() + " '" + midiFile.string() + "' '" + wavFile.string() + "' --tail 1 --rate " + rate);
        testing_support::StereoWav wav;
        ASSERT_TRUE (testing_support::readFloatWav (wavFile.string(), wav)) << rate;
        const double sr = wav.sampleRate;
        ASSERT_EQ (wav.sampleRate, std::atoi (rate));

        const auto at = [&] (double seconds) { return (std::size_t) (seconds * sr); };
        const auto peakIn = [&] (double from, double to) {
            float peak = 0.0f;
            for (std::size_t i = at (from); i < std::min (at (to), wav.left.size()); ++i)
                peak = std::max (peak, std::fabs (wav.left[i]));
            return peak;
        };

        EXPECT_EQ (peakIn (0.0, 0.499), 0.0f) << "silent before the note";
        EXPECT_GT (peakIn (0.5, 0.51), 0.01f) << "sounding right after its note-on";
        EXPECT_LT (peakIn (2.2, 2.5), 1e-4f) << "gone after its release";

        // Rising zero crossings over a second of the held note, interpolated.
        std::vector<double> crossings;
        for (std::size_t i = at (0.6); i < at (1.4); ++i)
            if (wav.left[i - 1] < 0.0f && wav.left[i] >= 0.0f)
                crossings.push_back ((double) (i - 1) + wav.left[i - 1] / (wav.left[i - 1] - wav.left[i]));
        ASSERT_GT (crossings.size(), 100u);
        const double hz = (double) (crossings.size() - 1) * sr / (crossings.back() - crossings.front());
        EXPECT_NEAR (hz, 440.0, 440.0 * 0.0003) << rate;  // half a cent
    }
}

// A bank whose first program turns every effect on at its extremes, loaded
// at start as the plug-in does: a long render stays finite and within full
// scale at the plug-in's output.
TEST_F (PluginEndToEnd, EveryEffectAtItsExtremesStaysWithinFullScale)
{
    std::string program = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\" Name=\"Loud\">\n<Parameters>\n";
    for (const char* name : { "Distortion Mix", "Distortion Amount", "Distortion Tone", "Chorus Mix", "Chorus Depth",
                              "Chorus Frequency", "Delay Mix", "Delay Feedback", "Delay Left", "Delay Right", "Master",
                              "Resonance", "Drive", "Level", "W3 Level", "Limit Look Ahead" })
        program += std::string ("<Parameter Name=\"") + name + "\" Value=\"1\"/>\n";
    program += "<Parameter Name=\"Distortion Type\" Value=\"0.5\"/>\n</Parameters>\n<Attributes>\n";
    for (const char* name : { "Enable Chorus", "Enable Delay", "Enable Distortion", "Enable Limiter" })
        program += std::string ("<Attribute Name=\"") + name + "\" Value=\"1\"/>\n";
    program += "<Attribute Name=\"Unison Voices\" Value=\"4\"/>\n</Attributes>\n<Waves/>\n</VarnelProgram>\n";

    writeFirstProgram ("Extreme", program);

    // A loud chord over six octaves held for two seconds.
    const unsigned char smf[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 33,
        0x00, 0x90, 24, 127, 0x00, 0x90, 43, 127, 0x00, 0x90, 60, 127,
        0x00, 0x90, 76, 127, 0x00, 0x90, 96, 127, 0x00, 0x90, 110, 127,
        0x83, 0x00, 0xb0, 123, 0,
        0x00, 0xff, 0x2f, 0x00,
    };
    writeFile (home / "loud.mid", smf, sizeof smf);

    int exitCode = -1;
    const auto output = fields (host ("render " + plugin() + " " + path ("loud.mid") + " " + path ("loud.wav")
                                      + " --tail 3 --rate 44100 --block 512", &exitCode));
    ASSERT_EQ (exitCode, 0);
    EXPECT_EQ (output.at ("nonFinite"), "0");
    EXPECT_LE (std::stod (output.at ("peak")), 1.0);
    EXPECT_GT (std::stod (output.at ("peak")), 0.1);
}

// A held note while the limiter is switched off for a block and on again
// (by restoring preset chunks that differ only in "Enable Limiter"): the
// first frames after it comes back carry the sound on, not silence.
TEST_F (PluginEndToEnd, TheLimiterSwitchedBackOnKeepsTheSoundGoing)
{
    const auto bank = home / "Documents" / "Ostravel" / "Varnel" / "Banks" / "Switch";
    fs::create_directories (bank);
    for (const char* limiter : { "1", "0" })
    {
        const std::string document = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
                                   + "<VarnelProgram Version=\"5\" Name=\"Limiter " + limiter + "\">\n<Parameters/>\n"
                                   + "<Attributes>\n<Attribute Name=\"Enable Limiter\" Value=\"" + limiter
                                   + "\"/>\n</Attributes>\n<Waves/>\n</VarnelProgram>\n";
        const auto file = bank / (limiter[0] == '1' ? "001.xml" : "002.xml");
        writeFile (file, document.data(), document.size());
    }

    const std::string off = (home / "off.chunk").string(), on = (home / "on.chunk").string();
    const auto output = host ("run " + plugin() + " 'program 1' 'savechunk preset " + off + "' 'program 0'"
                              " 'savechunk preset " + on + "' 'process 512' 'note ON 57 127' 'process 4096'"
                              " 'loadchunk preset " + off + "' 'process 512' 'loadchunk preset " + on + "'"
                              " 'process 64' 'process 64'");

    std::vector<double> peaks;
    for (const auto& line : lines (output))
        if (line.rfind ("peak = ", 0) == 0)
            peaks.push_back (std::stod (line.substr (7)));
    ASSERT_EQ (peaks.size(), 5u) << output;
    const double held = peaks[2];  // the block with the limiter off
    ASSERT_GT (held, 0.05) << output;
    // Less than a cycle of the note each: the level depends on where in the
    // cycle the block falls, but silence it must not be.
    EXPECT_GT (peaks[3], 0.1 * held) << "the first 64 frames back on: " << output;
    EXPECT_GT (peaks[4], 0.1 * held) << output;
}

// A program that plays a WAV from a wave bank: the wave is found, loaded
// and heard at the pitch of the key.
TEST_F (PluginEndToEnd, AProgramPlaysItsWaveFromAWaveBank)
{
    // One second of a 440 Hz sine, 16-bit mono at 44.1 kHz, root key 60 (no
    // sampler chunk): note 60 plays it at its own pitch.
    std::vector<unsigned char> wav;
    const auto put32 = [&] (std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back ((unsigned char) (v >> (8 * i))); };
    const auto put16 = [&] (std::uint16_t v) { wav.push_back ((unsigned char) v); wav.push_back ((unsigned char) (v >> 8)); };
    const int frames = 44100;
    for (char c : std::string ("RIFF")) wav.push_back ((unsigned char) c);
    put32 (36 + 2 * frames);
    for (char c : std::string ("WAVEfmt ")) wav.push_back ((unsigned char) c);
    put32 (16); put16 (1); put16 (1); put32 (44100); put32 (88200); put16 (2); put16 (16);
    for (char c : std::string ("data")) wav.push_back ((unsigned char) c);
    put32 (2 * frames);
    for (int i = 0; i < frames; ++i)
        put16 ((std::uint16_t) (std::int16_t) std::lround (20000.0 * std::sin (2.0 * M_PI * 440.0 * i / 44100.0)));

    const auto waves = home / "Documents" / "Ostravel" / "Varnel" / "Waves" / "Test.mvk";
    std::filesystem::create_directories (waves);
    writeFile (waves / "sine.wav", wav.data(), wav.size());

    const std::string program = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\" Name=\"Sampled\">\n"
                                "<Parameters><Parameter Name=\"Waveform 1\" Value=\"0.928571\"/></Parameters>\n"
                                "<Attributes/>\n<Waves Osc1=\"Test.mvk/sine.wav\"/>\n</VarnelProgram>\n";
    writeFirstProgram ("Sampled", program);

    writeMiddleCNote ("c4.mid");
    int exitCode = -1;
    host ("render " + plugin() + " " + path ("c4.mid") + " " + path ("c4.wav") + " --tail 0.5 --rate 44100", &exitCode);
    ASSERT_EQ (exitCode, 0);

    testing_support::StereoWav out;
    ASSERT_TRUE (testing_support::readFloatWav ((home / "c4.wav").string(), out));
    std::vector<double> crossings;
    for (std::size_t i = 30000; i < 60000; ++i)
        if (out.left[i - 1] < 0.0f && out.left[i] >= 0.0f)
            crossings.push_back ((double) (i - 1) + out.left[i - 1] / (out.left[i - 1] - out.left[i]));
    ASSERT_GT (crossings.size(), 100u) << "the wave is not heard";
    const double hz = (double) (crossings.size() - 1) * 44100.0 / (crossings.back() - crossings.front());
    EXPECT_NEAR (hz, 440.0, 440.0 * 0.001);
}

// A program with the arpeggiator on, played while the host's transport
// runs: the held key comes back to the host as the pattern's notes, on its
// steps and restarting with the host's bar.
TEST_F (PluginEndToEnd, TheArpeggiatorPlaysInStepWithTheHost)
{
    const std::string program = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Version=\"5\" Name=\"Arp\">\n"
                                "<Parameters><Parameter Name=\"A Enabled\" Value=\"0.75\"/></Parameters>\n"
                                "<Attributes/>\n<Waves/>\n</VarnelProgram>\n";
    writeFirstProgram ("Arp", program);

    // One key held for two and a half seconds (five beats at 120 BPM).
    const unsigned char smf[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 13,
        0x00, 0x90, 60, 90,
        0x83, 0x60, 0x80, 60, 0,
        0x00, 0xff, 0x2f, 0x00,
    };
    writeFile (home / "held.mid", smf, sizeof smf);

    int exitCode = -1;
    host ("render " + plugin() + " " + path ("held.mid") + " " + path ("arp.wav") + " --rate 48000 --block 480 --tail 0.1"
              + " --midi-out " + path ("arp.txt"),
          &exitCode);
    ASSERT_EQ (exitCode, 0);

    std::vector<long> noteOns;
    std::ifstream events (home / "arp.txt");
    for (std::string line; std::getline (events, line);)
    {
        long frame = 0;
        unsigned status = 0, note = 0, velocity = 0;
        if (std::sscanf (line.c_str(), "%ld %x %x %x", &frame, &status, &note, &velocity) == 4
            && (status & 0xf0) == 0x90 && velocity > 0)
            noteOns.push_back (frame);
    }
    // Sixteenths are 6000 frames; the default pattern sounds on steps 0, 2,
    // 4 and 6 of 16, and begins again at the next bar (96000 frames).
    EXPECT_EQ (noteOns, (std::vector<long> { 0, 12000, 24000, 36000, 96000, 108000 }));
}

} // namespace
