// Timing a listener hears, measured through the built plug-in library and
// our test host: the arpeggiator's restarts against the host's bars at every
// tempo, rate, block size and start position, and glide lengths from the
// rendered pitch.

#include "parameters/ParameterTables.h"
#include "plugin/HostTest.h"
#include "plugin/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using tulvo::findParameterIndex;
using tulvo::parameterDescriptors;

std::vector<unsigned char> variableLength (std::uint32_t value)
{
    std::vector<unsigned char> bytes { (unsigned char) (value & 0x7f) };
    for (value >>= 7; value != 0; value >>= 7)
        bytes.insert (bytes.begin(), (unsigned char) ((value & 0x7f) | 0x80));
    return bytes;
}

// A format-0 file at its default 120 BPM, 96 ticks a beat: each key on at
// its tick, all off at `offTick`.
std::vector<unsigned char> keysFile (const std::vector<std::pair<std::uint32_t, int>>& keys, std::uint32_t offTick)
{
    std::vector<unsigned char> track;
    std::uint32_t now = 0;
    const auto at = [&] (std::uint32_t tick) {
        const auto delta = variableLength (tick - now);
        track.insert (track.end(), delta.begin(), delta.end());
        now = tick;
    };
    for (const auto& [tick, note] : keys)
    {
        at (tick);
        track.insert (track.end(), { 0x90, (unsigned char) note, 90 });
    }
    for (const auto& [tick, note] : keys)
    {
        at (std::max (offTick, now));
        track.insert (track.end(), { 0x80, (unsigned char) note, 0 });
    }
    track.insert (track.end(), { 0x00, 0xff, 0x2f, 0x00 });

    std::vector<unsigned char> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
    for (int shift : { 24, 16, 8, 0 })
        file.push_back ((unsigned char) (track.size() >> shift));
    file.insert (file.end(), track.begin(), track.end());
    return file;
}

// "--set I=V" for an integer value of a named parameter.
std::string setting (const char* name, int value)
{
    const int index = findParameterIndex (name);
    const auto& d = *parameterDescriptors[index];
    char text[64];
    std::snprintf (text, sizeof text, " --set %d=%.9g", index, ((double) value - d.minValue + 0.5) / (double) (d.maxValue - d.minValue + 1));
    return text;
}

struct MidiLine
{
    std::int64_t frame;
    unsigned status, data1, data2;
};

std::vector<MidiLine> readMidiOut (const std::filesystem::path& file)
{
    std::vector<MidiLine> out;
    std::ifstream in (file);
    for (std::string line; std::getline (in, line);)
    {
        long long frame = 0;
        unsigned s = 0, a = 0, b = 0;
        if (std::sscanf (line.c_str(), "%lld %x %x %x", &frame, &s, &a, &b) == 4)
            out.push_back ({ (std::int64_t) frame, s, a, b });
    }
    return out;
}

std::vector<std::int64_t> noteOnFrames (const std::vector<MidiLine>& midi)
{
    std::vector<std::int64_t> frames;
    for (const auto& m : midi)
        if ((m.status & 0xf0) == 0x90 && m.data2 > 0)
            frames.push_back (m.frame);
    return frames;
}

// The render frame nearest to bar k of the host's time line, exactly, for a
// whole-number tempo.
std::int64_t barFrame (std::int64_t k, std::int64_t rate, std::int64_t bpm, std::int64_t start)
{
    const std::int64_t numerator = k * 4 * rate * 60;
    return (2 * numerator + bpm) / (2 * bpm) - start;
}

class TimingEndToEnd : public testing_support::HostTest
{
protected:
    // Renders the held keys; returns the plug-in's MIDI out.
    std::vector<MidiLine> render (const std::vector<unsigned char>& smf, const std::string& options, const char* wav = "out.wav")
    {
        writeFile (home / "keys.mid", smf.data(), smf.size());
        int exitCode = -1;
        host ("render " + plugin() + " " + path ("keys.mid") + " " + path (wav) + " --tail 0 --midi-out " + path ("midi.txt")
                  + options,
              &exitCode);
        EXPECT_EQ (exitCode, 0) << options;
        return readMidiOut (home / "midi.txt");
    }
};

class ArpeggiatorRestartsEndToEnd : public TimingEndToEnd, public testing::WithParamInterface<std::tuple<int, int>>
{
};

} // namespace

// Only step 0 sounds and nothing is rendered but MIDI ("MIDI Solo"), so
// every note-on is a restart: over 64 bars each of the host's bars restarts
// the pattern once, on its own frame, and the MIDI out is the same at every
// block size, with the host starting on a bar or off one.
TEST_P (ArpeggiatorRestartsEndToEnd, EveryBarOnItsFrameAtEveryBlockSize)
{
    const auto [trigger, bpm] = GetParam();
    std::string pattern = setting ("A Enabled", 1) + setting ("A Trigger", trigger) + setting ("MIDI Solo", 1);
    for (int step = 1; step < 32; ++step)
        pattern += setting ((std::string ("A V") + (step < 10 ? "0" : "") + std::to_string (step)).c_str(), 0);

    // 64 bars of the host's tempo, in the file's own 120 BPM.
    const auto offTick = (std::uint32_t) (64 * 4 * 96 * 120 / bpm);
    const auto smf = keysFile ({ { 0, 60 } }, offTick);

    for (int rate : { 44100, 48000, 96000 })
    {
        const std::int64_t frames = (std::int64_t) std::llround (64 * 4 * 60.0 / bpm * rate);
        for (std::int64_t start : { barFrame (7, rate, bpm, 0), barFrame (7, rate, bpm, 0) + 12345 })
        {
            std::vector<std::int64_t> expected { 0 };
            for (std::int64_t k = 8; k < 80; ++k)
                if (const auto f = barFrame (k, rate, bpm, start); f < frames)
                    expected.push_back (f);

            std::vector<MidiLine> reference;
            // A block of one frame is a callback per frame: once per tempo.
            std::vector<int> blocks { 64, 256, 1000, 4096 };
            if (rate == 44100 && start % 2 == 1)
                blocks.push_back (1);
            for (int block : blocks)
            {
                const auto midi = render (smf, pattern + " --rate " + std::to_string (rate) + " --tempo " + std::to_string (bpm)
                                                   + " --block " + std::to_string (block) + " --start " + std::to_string (start));
                const std::string where = "trigger " + std::to_string (trigger) + ", " + std::to_string (bpm) + " BPM, "
                                          + std::to_string (rate) + " Hz, block " + std::to_string (block) + ", start "
                                          + std::to_string (start);
                ASSERT_FALSE (midi.empty()) << where;
                EXPECT_EQ (noteOnFrames (midi), expected) << where;

                if (reference.empty())
                    reference = midi;
                else
                {
                    ASSERT_EQ (midi.size(), reference.size()) << where;
                    for (std::size_t i = 0; i < midi.size(); ++i)
                        EXPECT_TRUE (midi[i].frame == reference[i].frame && midi[i].status == reference[i].status
                                     && midi[i].data1 == reference[i].data1 && midi[i].data2 == reference[i].data2)
                            << where << " event " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (TriggersAndTempos, ArpeggiatorRestartsEndToEnd,
                          testing::Combine (testing::Values (0, 1), testing::Values (100, 120, 137, 175)),
                          [] (const testing::TestParamInfo<std::tuple<int, int>>& info) {
                              return std::string (std::get<0> (info.param) == 0 ? "SongPosition" : "Legato")
                                     + std::to_string (std::get<1> (info.param)) + "Bpm";
                          });

// The default pattern, heard: after the host's bar every step counts its
// ticks from the bar's frame, and the audio is the same at every block size.
TEST_F (TimingEndToEnd, TheDefaultPatternSoundsTheSameAtEveryBlockSize)
{
    const int rate = 48000, bpm = 137;
    const std::int64_t start = barFrame (2, rate, bpm, 0) + 7777;
    const auto smf = keysFile ({ { 0, 60 }, { 0, 67 } }, 96 * 8);
    const double samplesPerTick = rate * 60.0 / bpm / 24.0;
    const std::int64_t bar = barFrame (3, rate, bpm, start);
    const std::int64_t nextBar = barFrame (4, rate, bpm, start);

    std::vector<float> reference;
    for (int block : { 64, 256, 1000, 4096 })
    {
        const auto midi = render (smf, setting ("A Enabled", 1) + " --rate 48000 --tempo 137 --block " + std::to_string (block)
                                           + " --start " + std::to_string (start));
        std::vector<std::int64_t> afterBar, expected;
        for (auto f : noteOnFrames (midi))
            if (f >= bar && f < nextBar)
                afterBar.push_back (f);
        for (int step : { 0, 2, 4, 6 })
            for (int key = 0; key < 2; ++key)
                expected.push_back (bar + std::llround (6 * step * samplesPerTick));
        EXPECT_EQ (afterBar, expected) << "block " << block;

        testing_support::StereoWav wav;
        ASSERT_TRUE (testing_support::readFloatWav ((home / "out.wav").string(), wav));
        if (reference.empty())
        {
            reference = wav.left;
            continue;
        }
        ASSERT_EQ (wav.left.size(), reference.size());
        float worst = 0.0f;
        for (std::size_t i = 0; i < reference.size(); ++i)
            worst = std::max (worst, std::fabs (wav.left[i] - reference[i]));
        // The engine's own rounding differs by sub-block at about 1e-15.
        EXPECT_LE (worst, 1e-9f) << "block " << block;
    }
}

// Every step sounding, swung or in steps of part ticks: no note-on comes
// while the previous step's note still sounds.
TEST_F (TimingEndToEnd, SwungStepsNeverOverlap)
{
    std::string pattern = setting ("A Enabled", 1) + setting ("A Mode", 1) + setting ("A Swing", 150);
    for (int step = 1; step < 16; ++step)
        pattern += setting ((std::string ("A V") + (step < 10 ? "0" : "") + std::to_string (step)).c_str(), 100);
    const auto smf = keysFile ({ { 0, 60 }, { 0, 64 }, { 0, 67 } }, 96 * 8);
    for (int clock : { 7, 11, 6, 12 })  // 1/16, 1/64, 1/12 in threes, 1/96
    {
        const auto midi = render (smf, pattern + setting ("A Clock", clock) + " --rate 44100 --tempo 137 --block 256");
        int sounding = 0, overlaps = 0, notes = 0;
        for (const auto& m : midi)
        {
            if ((m.status & 0xf0) == 0x90 && m.data2 > 0)
            {
                overlaps += sounding > 0 ? 1 : 0;
                ++sounding;
                ++notes;
            }
            else if ((m.status & 0xf0) == 0x80 || (m.status & 0xf0) == 0x90)
                --sounding;
        }
        EXPECT_GT (notes, 16) << "clock " << clock;
        EXPECT_EQ (overlaps, 0) << "clock " << clock;
    }
}

// A tempo far below any a host means is no tempo: 120 BPM, not a tick
// every frame.
TEST_F (TimingEndToEnd, AnAbsurdTempoDoesNotFloodTheHost)
{
    const auto smf = keysFile ({ { 0, 60 } }, 96 * 2);
    for (const char* tempo : { "0.00001", "1e-9", "1e9" })
    {
        const auto midi = render (smf, setting ("A Enabled", 1) + " --rate 48000 --block 512 --tempo " + tempo);
        // At 120 BPM over one second: steps 0, 2, 4 and 6 and their note-offs,
        // and the switch-on All Notes Off.
        EXPECT_LE (midi.size(), 10u) << tempo;
        EXPECT_EQ (noteOnFrames (midi), (std::vector<std::int64_t> { 0, 12000, 24000, 36000 })) << tempo;
    }
}

// Glide time from the rendered pitch: in legato, 60 then 72; the pitch
// arrives at 72 after the time the "Portamento" value shows, at every rate
// and from the first block on.
TEST_F (TimingEndToEnd, GlidesLastTheTimeTheirValueShows)
{
    const int portamento = 90;
    const auto text = host ("run " + plugin() + " 'setparam 1 " + std::to_string ((portamento + 0.5) / 128.0) + "' 'text 1'");
    double shownMs = 0.0;
    ASSERT_EQ (std::sscanf (text.substr (text.find ("text 1 = ")).c_str(), "text 1 = %lf", &shownMs), 1) << text;
    ASSERT_GT (shownMs, 300.0);

    // 72 at beat 1 (0.5 s), both held to beat 5.
    const auto smf = keysFile ({ { 0, 60 }, { 96, 72 } }, 96 * 5);
    for (int rate : { 44100, 48000, 96000 })
    {
        render (smf, setting ("Mode", 1) + setting ("Portamento", portamento) + " --rate " + std::to_string (rate), "glide.wav");
        testing_support::StereoWav wav;
        ASSERT_TRUE (testing_support::readFloatWav ((home / "glide.wav").string(), wav));

        // Rising zero crossings, interpolated, and the pitch of each period.
        std::vector<double> crossings;
        for (std::size_t i = 1; i < wav.left.size(); ++i)
            if (wav.left[i - 1] < 0.0f && wav.left[i] >= 0.0f)
                crossings.push_back ((double) (i - 1) + wav.left[i - 1] / (wav.left[i - 1] - wav.left[i]));
        const double onset = 0.5 * rate;
        double end = -1.0;
        for (std::size_t i = 1; i < crossings.size(); ++i)
        {
            if (crossings[i - 1] < onset)
                continue;
            const double pitch = 69.0 + 12.0 * std::log2 ((double) rate / (crossings[i] - crossings[i - 1]) / 440.0);
            if (end < 0.0 && pitch >= 71.95)
                end = 0.5 * (crossings[i] + crossings[i - 1]);
        }
        ASSERT_GT (end, 0.0) << rate << " Hz: the glide never arrives";
        // A period of the pitch (2 ms near 72) is the measure's grain, and
        // the last 0.05 semitone takes 0.4 % of the glide.
        EXPECT_NEAR (1000.0 * (end - onset) / rate, shownMs, 0.01 * shownMs + 4.0) << rate << " Hz";
    }
}
