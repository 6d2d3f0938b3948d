/*
 * Exercises the wave oscillator mostly through Oscillator::render, with a fake host that hands out
 * waves, and in two tests by calling renderWaveOscillator directly on a WaveLane. The helpers
 * build a Wave in memory, a Rig ties oscillator, settings and host together, and play() renders
 * block after block while each lane's read position carries over. The tests then compare the
 * frames and the stored positions with values worked out from the step per frame. The waves belong
 * to the test bodies, so each must outlive the rendering that reads it.
 */
#include "core/SynthHost.h"
#include "oscillators/Oscillator.h"
#include "oscillators/WaveOscillator.h"
#include "waves/Wave.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using tulvo::Oscillator;
using tulvo::OscillatorSettings;
using tulvo::Wave;
using tulvo::WaveLane;

namespace
{

constexpr int kLanes = 4;
constexpr float kRate = 176400.0f;  // four times 44.1 kHz
constexpr double kPi = 3.14159265358979323846;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Stored samples as the loader leaves them: frameCount values plus a tail,
// which for a loop continues with the loop's start.
std::unique_ptr<Wave> makeWave (const std::vector<std::int16_t>& values, int root = 69, float fraction = 0.0f,
                                std::uint32_t fileRate = 44100, int loopStart = -1, int loopEnd = -1)
{
    auto w = std::make_unique<Wave>();
    w->frameCount = (std::uint32_t) values.size();
    // The array is longer than frameCount by the tail, and the trailing () zeroes it. A one-shot
    // therefore interpolates from its last value towards 0 instead of reading past the data.
    w->useSamples (std::shared_ptr<std::int16_t[]> (new std::int16_t[values.size() + Wave::kTailValues]()));
    for (std::size_t i = 0; i < values.size(); ++i)
        w->samples[i] = values[i];
    w->sampleRate = fileRate;
    w->rootKey = root;
    w->fraction = fraction;
    // Waves with unusable rates are part of the extremes: keep the helper
    // itself from dividing by them.
    const double rootHz = 440.0 * std::pow (2.0, (root + fraction - 69.0) / 12.0);
    // Stored samples per cycle of the root pitch, with two stored samples for each sample of the
    // file: 2 * 44100 / 440 is about 200.45. The sum root + fraction is a float, so INT_MIN and
    // INT_MAX do not overflow; they lead to 0 Hz and infinity, and both end here as a length of 0.
    w->cycleLength = rootHz > 0.0 && std::isfinite (rootHz) ? (float) (2.0 * fileRate / rootHz) : 0.0f;
    if (loopStart >= 0)
    {
        w->loopCount = 1;
        w->loopStart = loopStart;
        w->loopEnd = loopEnd;
        // Copying upwards matters when the loop is shorter than the tail, because later reads then
        // find values written a moment before and the loop keeps repeating. With a loop from 1 to
        // 3, samples[3] takes samples[1], samples[4] takes samples[2] and samples[5] takes the new
        // samples[3]. loopEnd must not exceed the number of values, or the copy would leave the
        // array.
        for (int i = 0; i < Wave::kTailValues; ++i)
            w->samples[loopEnd + i] = w->samples[loopStart + i];
    }
    return w;
}

// The end point of the cycle is left out: the value after the last one would equal the first, so
// looping from 0 to length repeats no sample. The amplitude must stay within 32767 to fit the
// stored type.
std::vector<std::int16_t> sineCycle (int length, double amplitude = 30000.0)
{
    std::vector<std::int16_t> v ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        v[(std::size_t) i] = (std::int16_t) std::lround (amplitude * std::sin (2.0 * kPi * i / length));
    return v;
}

// Stands in for the host and remembers the last request. It only borrows the waves, and an entry
// that was not set gives a null wave.
struct FakeHost : DrevSynth::Host
{
    const Wave* waves[3][kLanes] {};  // by oscillator and by key 0..3
    int calls = 0;
    int lastOscillator = -1;
    int lastKey = -1;

    std::string getText (int) override { return {}; }
    void notify (int) override {}
    Wave* getWave (int oscillator, int note) override
    {
        // Recorded before the range check, so a request for key 127, which has no wave here, still
        // shows up in lastKey.
        ++calls;
        lastOscillator = oscillator;
        lastKey = note;
        if (oscillator < 0 || oscillator > 2 || note < 0 || note >= kLanes)
            return nullptr;
        return const_cast<Wave*> (waves[oscillator][note]);
    }
};

// Four floats fill the 16 bytes without padding, so a vector of frames is one interleaved buffer.
// Render can write n frames through the lane array of the first one.
struct alignas (16) Frame
{
    float lane[kLanes];
};

// One oscillator playing waves, lane k keyed k unless told otherwise.
struct Rig
{
    Oscillator osc {};
    FakeHost host;
    OscillatorSettings settings {};
    // Counts from 1, while the host is asked with an index from 0: number 3 arrives there as
    // oscillator 2.
    int number = 1;

    Rig()
    {
        settings.waveform[0] = Oscillator::wave;
        // This points into the same Rig, so a copy would still refer to the host of the original.
        // The tests build each Rig in place and pass it on by reference.
        settings.host = &host;
        settings.sampleRate = kRate;
        for (int k = 0; k < kLanes; ++k)
            osc.setWaveKey (k, k);
    }

    // The oscillator takes cycles per frame, not Hz: 440 Hz becomes 440 / 176400, about 0.0025.
    // The rounding to float happens here, which is why tests with tight limits repeat the cast or
    // read the stored frequency back.
    void tune (int lane, double hz) { osc.setFrequency (lane, (float) (hz / kRate)); }

    // `frames` frames in blocks of `block`, all lanes of the mask.
    std::vector<Frame> play (int frames, std::uint32_t mask = 0xF, int block = 64)
    {
        // The frames start as zeros, so a test that has to see render write silence must fill its
        // own buffer with something else first.
        std::vector<Frame> out ((std::size_t) frames);
        for (int done = 0; done < frames; done += block)
        {
            // The last block shrinks to what is left: 100 frames in blocks of 64 are rendered as
            // 64 and 36. Since the oscillator keeps its state, a further play() goes on where this
            // one stopped.
            const int n = std::min (block, frames - done);
            osc.render (out[(std::size_t) done].lane, n, Oscillator::wave, 0, nullptr, mask, settings, number);
        }
        return out;
    }
};

double hzOfNote (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

// Frequency from the first to the last upward zero crossing, each placed by
// linear interpolation between the frames around it.
double measuredHz (const std::vector<Frame>& out, int lane, int skip)
{
    // Crossing times are never negative, so -1 can mean that none has been found yet.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t n = (std::size_t) skip + 1; n < out.size(); ++n)
    {
        const double a = out[n - 1].lane[lane], b = out[n].lane[lane];
        if (a < 0.0 && b >= 0.0)
        {
            // With a = -0.2 and b = 0.6 the line between them meets zero at 0.2 / 0.8, a quarter
            // of a frame after frame n - 1.
            const double t = (double) (n - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // One crossing spans no period. The 0 returned here becomes minus infinity in cents(), so a
    // silent lane fails the comparison instead of passing it.
    if (crossings < 2)
        return 0.0;
    // N crossings enclose N - 1 periods. Measuring over the whole span spreads the error of the
    // two end points over all of them.
    return (crossings - 1) / (last - first) * kRate;
}

// An octave, ratio 2, is 1200 cents; the 0.1 cent allowed below is a ratio of about 1.00006.
double cents (double ratio) { return 1200.0 * std::log2 (ratio); }

} // namespace

TEST (WaveOscillator, LoopedCyclePlaysAtThePitchRatioToItsRoot)
{
    // 400 stored samples per cycle of a 44.1 kHz file: 220.5 Hz at the root.
    constexpr int kLength = 400;
    // The fraction raises the root key, so the same note plays lower: with 0.37 the file runs at
    // its own speed at note 69.37, not at 69.
    for (float fraction : { 0.0f, 0.37f })
    {
        auto w = makeWave (sineCycle (kLength), 69, fraction, 44100, 0, kLength);
        const double rootHz = 2.0 * 44100.0 / kLength;
        for (double note : { 33.0, 45.5, 60.0, 69.0, 69.0 + fraction, 81.25, 96.0, 110.0 })
        {
            Rig rig;
            rig.host.waves[0][0] = w.get();
            rig.tune (0, hzOfNote (note));
            // Two seconds of sound, in blocks of 61 so that block borders fall at changing places
            // in the cycle.
            const auto out = rig.play (2 * (int) kRate, 0x1, 61);
            // The pitch follows the distance to the root key and not the note's own frequency.
            // Note 69 on root 69 sounds at 220.5 Hz, because that is what the stored cycle holds,
            // and note 81 would give 441 Hz.
            const double expected = rootHz * std::pow (2.0, (note - (69.0 + fraction)) / 12.0);
            EXPECT_NEAR (cents (measuredHz (out, 0, 0) / expected), 0.0, 0.1) << "note " << note << " fraction "
                                                                               << fraction;
        }
    }
}

TEST (WaveOscillator, AtTheRootTheFilePlaysAtItsOwnSpeed)
{
    auto w = makeWave (sineCycle (400), 57, 0.0f, 48000, 0, 400);
    Rig rig;
    rig.host.waves[0][0] = w.get();
    rig.tune (0, hzOfNote (57.0));
    rig.play (100, 0x1);
    // 2 x 48000 / 176400 stored samples per frame, within the float rounding
    // of the normalised frequency.
    EXPECT_NEAR (rig.osc.waveLane[0].position / (100.0 * 96000.0 / kRate), 1.0, 1e-6);
}

TEST (WaveOscillator, OneShotPlaysOnceThenIsSilentForGood)
{
    std::vector<std::int16_t> flat (1000, 16384);
    auto w = makeWave (flat);
    Rig rig;
    rig.host.waves[0][0] = w.get();
    rig.tune (0, 440.0);  // 0.5 stored samples per frame: 2000 frames of sound
    const auto out = rig.play (20000, 0x1, 64);
    // The step is 0.5, so frame 1999 already reads position 999.5, halfway to the zero tail. The
    // frames from 1990 to 2000 are left unchecked, which also leaves room for rounding of the
    // step.
    for (int n = 0; n < 1990; ++n)
        ASSERT_FLOAT_EQ (out[(std::size_t) n].lane[0], 0.5f) << n;
    // The last value before the end fades into the zero tail; then silence.
    for (int n = 2001; n < 20000; ++n)
        ASSERT_EQ (out[(std::size_t) n].lane[0], 0.0f) << n;
    // And it stays silent however long the note is held.
    rig.osc.waveLane[0].position = 1.0e15;
    const auto later = rig.play (256, 0x1);
    for (const Frame& f : later)
        ASSERT_EQ (f.lane[0], 0.0f);
    EXPECT_TRUE (std::isfinite (rig.osc.waveLane[0].position));
}

TEST (WaveOscillator, LoopWrapsContinuouslyAndThePositionStaysInsideIt)
{
    // An attack of 100 stored samples, then a looped cycle of 300.
    std::vector<std::int16_t> v (100, 0);
    const auto cycle = sineCycle (300);
    // The attack is all zeros and the sine starts at 0, so entering the loop makes no jump that
    // the slope limit would catch.
    v.insert (v.end(), cycle.begin(), cycle.end());
    auto w = makeWave (v, 69, 0.0f, 44100, 100, 400);
    for (double hz : { 440.0, 3333.3, 20000.0 })
    {
        Rig rig;
        rig.host.waves[0][0] = w.get();
        rig.tune (0, hz);
        // Stored samples per frame: 0.5 at 440 Hz, about 3.8 at 3333.3 Hz and 22.7 at 20000 Hz.
        // Only the first is below 1, so only that run is held to the slope limit.
        const double step = hz / 440.0 * 0.5;
        // Largest change a sampled sine of 300 per cycle makes over `step`.
        const double slope = 30000.0 / 32768.0 * 2.0 * kPi / 300.0 * step * 1.02 + 1e-4;
        float prev = 0.0f;
        int frames = 0;
        // At 440 Hz the 74000 frames read 37000 stored samples, which is more than 120 passes
        // through the loop of 300.
        for (int block = 0; block < 2000; ++block)
        {
            const auto out = rig.play (37, 0x1, 37);
            ASSERT_LT (rig.osc.waveLane[0].position, 400.0);
            ASSERT_GE (rig.osc.waveLane[0].position, 0.0);
            for (const Frame& f : out)
            {
                if (frames++ > 0 && step < 1.0)
                {
                    ASSERT_LE (std::fabs (f.lane[0] - prev), slope) << hz << " frame " << frames;
                }
                prev = f.lane[0];
            }
        }
        // Still sounding after many wraps.
        const auto tail = rig.play (2000, 0x1);
        float peak = 0.0f;
        for (const Frame& f : tail)
            peak = std::max (peak, std::fabs (f.lane[0]));
        EXPECT_GT (peak, 0.5f) << hz;
    }
}

// A wave shorter than one frame's step (a short cycle played high) still
// sounds: each frame reads the wave where the step lands, wrapped into the
// loop, aliased but never silent; a one-shot plays its first value.
TEST (WaveOscillator, AStepLongerThanTheWholeWaveStillPlaysIt)
{
    struct Case
    {
        int length, loopStart, loopEnd;  // loop -1: a one-shot
        double step;                     // stored samples per frame
    };
    const Case cases[] = {
        { 16, 0, 16, 37.25 }, { 5, 0, 5, 5.5 }, { 24, 8, 24, 100.125 }, { 3, 1, 3, 7.75 }, { 16, -1, -1, 40.0 },
    };
    for (const Case& c : cases)
    {
        std::vector<std::int16_t> values ((std::size_t) c.length);
        // The values run from -25000 to 25000 with large jumps between neighbours, so reading a
        // wrong index is far outside the tolerance. The first value is -25000, which makes frame 0
        // of the one-shot audible.
        for (int i = 0; i < c.length; ++i)
            values[(std::size_t) i] = (std::int16_t) (((i * 7) % 11) * 5000 - 25000);
        auto w = makeWave (values, 69, 0.0f, 44100, c.loopStart, c.loopEnd);
        Rig rig;
        rig.host.waves[0][0] = w.get();
        rig.tune (0, c.step / 0.5 * 440.0);  // at the root a 44.1 kHz file steps 0.5 per frame
        // The step is taken from the frequency the lane really stores. Its float rounding would
        // otherwise grow with the frame number and push later frames off the expected value.
        const double l = (double) rig.osc.waveLane[0].frequency * kRate / 440.0 * 0.5;
        ASSERT_GT (l, (double) c.length);
        const auto out = rig.play (256, 0x1, 64);

        int sounding = 0;
        for (int n = 0; n < 256; ++n)
        {
            double o = n * l;
            // The attack before loopStart is left out of the wrap. For the loop from 8 to 24 with
            // step 100.125, frame 1 reads 8 + fmod(92.125, 16) = 20.125.
            if (c.loopStart >= 0 && o >= c.loopEnd)
                o = c.loopStart + std::fmod (o - c.loopStart, (double) (c.loopEnd - c.loopStart));
            double expected = 0.0;
            if (o < c.length)
            {
                const auto i = (std::size_t) o;
                // Just below loopEnd the second value comes from the tail, which holds the loop's
                // start, so the interpolation runs across the seam.
                expected = (w->samples[i] + (w->samples[i + 1] - w->samples[i]) * (o - (double) i)) / 32768.0;
            }
            ASSERT_NEAR (out[(std::size_t) n].lane[0], expected, 1e-4) << "length " << c.length << " frame " << n;
            sounding += out[(std::size_t) n].lane[0] != 0.0f;
        }
        // One stored value in the pattern is 0, at index 7, and short loops can meet zero between
        // values, so the check asks for more than half of the frames rather than all.
        if (c.loopStart >= 0)
        {
            EXPECT_GT (sounding, 128) << "length " << c.length;
        }
        else
        {
            EXPECT_NE (out[0].lane[0], 0.0f);
        }
    }
}

TEST (WaveOscillator, InterpolatesLinearlyBetweenStoredSamples)
{
    std::vector<std::int16_t> ramp (4000);
    // Neighbours differ by 3000, and by 18000 where the pattern starts again, so rounding to the
    // nearest sample would miss the tolerance by a wide margin.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (std::int16_t) (((int) i % 7) * 3000 - 9000);
    auto w = makeWave (ramp);
    for (double hz : { 440.0, 311.0, 123.456 })
    {
        Rig rig;
        rig.host.waves[0][0] = w.get();
        rig.tune (0, hz);
        // The same cast as in tune(), so that the expected step contains the same rounding. Even
        // the fastest run needs only about 1500 of the 4000 values.
        const double x = (double) (float) (hz / kRate);
        const double l = std::pow (2.0, std::log2 (x * kRate / 440.0)) * (2.0 * 44100.0 / kRate);
        const auto out = rig.play (3000, 0x1, 50);
        for (int n = 0; n < 3000; ++n)
        {
            const double o = n * l;
            const auto i = (std::size_t) o;
            const double expected = (ramp[i] + (ramp[i + 1] - ramp[i]) * (o - (double) i)) / 32768.0;
            ASSERT_NEAR (out[(std::size_t) n].lane[0], expected, 2e-5) << hz << " frame " << n;
        }
    }
}

TEST (WaveOscillator, PhaseOffsetShiftsTheReadByCyclesOfTheRootPitch)
{
    std::vector<std::int16_t> ramp (2000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (std::int16_t) (i * 10);
    auto w = makeWave (ramp);  // root 69: cycleLength = 88200 / 440 stored samples
    WaveLane lane;
    lane.frequency = (float) (440.0 / kRate);
    alignas (16) float out[4 * 8] {};
    // The offset is a fraction of 2^32, so 0x40000000 is a quarter of a cycle: 200.45 * 0.25,
    // about 50.1 stored samples. On a ramp of 10 per sample the output shows the read position
    // directly.
    tulvo::renderWaveOscillator (lane, out, 8, w.get(), kRate, 0x40000000, 0);
    const double shift = w->cycleLength * 0.25;
    EXPECT_NEAR (out[0], shift * 10.0 / 32768.0, 1e-5);
    // Index 4 * 7 is frame 7 of lane 0, since the direct call also writes four lanes per frame.
    EXPECT_NEAR (out[4 * 7], (shift + 7 * 0.5) * 10.0 / 32768.0, 1e-5);
    // The offset does not enter the stored position.
    EXPECT_NEAR (lane.position, 8 * 0.5, 1e-5);
    // A negative offset counts as none.
    WaveLane other;
    other.frequency = lane.frequency;
    tulvo::renderWaveOscillator (other, out, 8, w.get(), kRate, -0x40000000, 0);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[4], 0.5 * 10.0 / 32768.0, 1e-6);
}

TEST (WaveOscillator, LanesWithDifferentWavesAreIndependent)
{
    auto a = makeWave (sineCycle (400), 69, 0.0f, 44100, 0, 400);
    auto b = makeWave (sineCycle (250), 60, 0.0f, 22050, 0, 250);
    auto c = makeWave (std::vector<std::int16_t> (500, -20000));
    auto setUp = [&] (Rig& r) {
        r.host.waves[1][0] = a.get();
        r.host.waves[1][1] = b.get();
        r.host.waves[1][3] = c.get();  // lane 2 asks key 2: no wave
        r.number = 2;
        r.tune (0, 440.0);
        r.tune (1, 1234.5);
        r.tune (2, 300.0);
        r.tune (3, 87.0);
    };
    Rig all;
    setUp (all);
    const auto together = all.play (3000, 0xF, 64);
    EXPECT_EQ (all.host.lastOscillator, 1);
    for (int k = 0; k < kLanes; ++k)
    {
        Rig alone;
        setUp (alone);
        const auto single = alone.play (3000, 1u << k, 64);
        // The comparison is exact, not near: a lane must give the same floats whether or not its
        // neighbours are rendered with it.
        for (int n = 0; n < 3000; ++n)
            ASSERT_EQ (together[(std::size_t) n].lane[k], single[(std::size_t) n].lane[k]) << k << " " << n;
        EXPECT_EQ (alone.osc.waveLane[k].position, all.osc.waveLane[k].position) << k;
    }
    bool lane0Sounds = false;
    for (const Frame& f : together)
    {
        ASSERT_EQ (f.lane[2], 0.0f);
        lane0Sounds = lane0Sounds || f.lane[0] != 0.0f;
    }
    EXPECT_TRUE (lane0Sounds);
    // A lane without a wave does not advance, so its position is still at the start.
    EXPECT_EQ (all.osc.waveLane[2].position, 0.0);
}

TEST (WaveOscillator, NullWaveOrNoHostIsSilentAndTheOffsetStillRuns)
{
    Rig rig;
    rig.tune (0, 440.0);
    rig.osc.phaseOffsetStep[0] = 1000;
    std::vector<Frame> out (100);
    // Filled with 9 to prove that render writes zeros for a silent lane and does not just leave
    // the buffer alone.
    for (Frame& f : out)
        f.lane[0] = 9.0f;
    rig.osc.render (out[0].lane, 100, Oscillator::wave, 0, nullptr, 0xF, rig.settings, 1);
    for (const Frame& f : out)
        ASSERT_EQ (f.lane[0], 0.0f);
    // 100 frames with a step of 1000 each: the phase offset advances although no wave is read.
    EXPECT_EQ (rig.osc.phaseOffset[0], 100000);
    EXPECT_EQ (rig.osc.waveLane[0].position, 0.0);
    EXPECT_EQ (rig.host.calls, 4);  // once per lane of the mask

    auto w = makeWave (sineCycle (400), 69, 0.0f, 44100, 0, 400);
    rig.host.waves[0][0] = w.get();
    // The wave is in the table but can't be reached without a host, so silence here comes from the
    // missing host alone.
    rig.settings.host = nullptr;
    for (Frame& f : out)
        f.lane[0] = 9.0f;
    rig.osc.render (out[0].lane, 100, Oscillator::wave, 0, nullptr, 0xF, rig.settings, 1);
    for (const Frame& f : out)
        ASSERT_EQ (f.lane[0], 0.0f);
}

TEST (WaveOscillator, AsksTheHostForItsOscillatorAndTheClampedKey)
{
    Rig rig;
    rig.number = 3;
    rig.osc.setWaveKey (0, 300);
    rig.play (10, 0x1);
    EXPECT_EQ (rig.host.lastOscillator, 2);
    EXPECT_EQ (rig.host.lastKey, 127);
    rig.osc.setWaveKey (0, -5);
    rig.play (10, 0x1);
    EXPECT_EQ (rig.host.lastKey, 0);
}

TEST (WaveOscillator, ExtremesStayFiniteAndInRange)
{
    // Full scale is 32767 / 32768, so the limit of 1 below leaves almost no room for an overshoot
    // from interpolation.
    const auto cycle = sineCycle (64, 32767.0);
    std::vector<std::unique_ptr<Wave>> waves;
    waves.push_back (makeWave (cycle, 69, 0.0f, 44100, 0, 64));
    waves.push_back (makeWave (cycle, INT_MIN, 0.0f, 44100, 0, 64));
    waves.push_back (makeWave (cycle, INT_MAX, 0.0f, 44100, 0, 64));
    waves.push_back (makeWave (cycle, 69, kNaN, 44100, 0, 64));
    waves.push_back (makeWave (cycle, 69, kInf, 1000000, 0, 64));
    waves.push_back (makeWave (cycle, 69, 0.0f, 0, 0, 64));
    waves.push_back (makeWave (cycle, -200, 0.0f, 1000000, 0, 64));
    waves.push_back (makeWave (cycle, 69, 0.0f, 44100, 0, 64));
    waves.back()->loopStart = 40;  // a loop that ends before it starts
    waves.back()->loopEnd = 40;
    waves.push_back (makeWave (cycle, 69, 0.0f, 44100, 0, 64));
    waves.back()->loopEnd = 1000;  // past the data
    waves.push_back (makeWave (cycle));
    waves.back()->cycleLength = kInf;
    waves.push_back (makeWave (cycle, 300, 0.0f, 44100, 0, 64));
    waves.back()->cycleLength = 1.0e30f;

    // With 11 waves these lists give 9240 combinations, each with a fresh lane and three blocks.
    const float xs[] = { 0.0f, 1e-9f, 1e-3f, Oscillator::kMaxFrequency, kNaN, kInf, -1.0f };
    const std::int32_t offsets[] = { 0, INT_MAX, INT_MIN, 12345 };
    const std::int32_t steps[] = { 0, INT_MAX, INT_MIN, -70000000, 70000000 };
    const float rates[] = { kRate, 0.0f, kNaN, kInf, -kRate, 1.0f };
    for (const auto& w : waves)
        for (float x : xs)
            for (std::int32_t offset : offsets)
                for (std::int32_t step : steps)
                    for (float rate : rates)
                    {
                        WaveLane lane;
                        Oscillator o {};
                        // The value goes through setFrequency, so the lane gets what the
                        // oscillator would store for a NaN or a negative input, not the raw
                        // number.
                        o.setFrequency (0, x);
                        lane.frequency = o.waveLane[0].frequency;
                        alignas (16) float out[4 * 100];
                        for (int block = 0; block < 3; ++block)
                        {
                            tulvo::renderWaveOscillator (lane, out, 100, w.get(), rate, offset, step);
                            for (int n = 0; n < 100; ++n)
                                ASSERT_TRUE (std::isfinite (out[4 * n]) && std::fabs (out[4 * n]) <= 1.0f)
                                    << x << " " << offset << " " << step << " " << rate;
                            ASSERT_TRUE (std::isfinite (lane.position) && lane.position >= 0.0);
                            // The position is only held below loopEnd when the loop is usable: not
                            // empty and not past the data. For the two waves with altered loops
                            // the finite and non-negative checks still apply.
                            if (w->hasLoop() && w->loopEnd > w->loopStart && w->loopEnd <= (int) w->frameCount)
                            {
                                ASSERT_LT (lane.position, (double) w->loopEnd);
                            }
                        }
                    }
    // A damaged position is not played from.
    WaveLane lane;
    lane.frequency = 0.01f;
    lane.position = std::numeric_limits<double>::quiet_NaN();
    alignas (16) float out[4 * 16];
    tulvo::renderWaveOscillator (lane, out, 16, waves[0].get(), kRate, 0, 0);
    EXPECT_TRUE (std::isfinite (lane.position));
    EXPECT_TRUE (std::isfinite (out[0]));
}
