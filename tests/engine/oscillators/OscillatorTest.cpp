/*
 * Tests the four-lane oscillator and the bank that holds several of them. Most tests go through
 * Player, which starts lanes, ramps their frequency at each 64-frame tick and renders into a
 * buffer of four interleaved lanes. The results are then held against ideal spectra, scalar models
 * of the phase arithmetic, or a second rendering that must match exactly. Phases are 32-bit
 * integers in which one cycle is 2^32, so wrapping is part of the arithmetic and the models use
 * unsigned numbers for it. The later tests cover extreme frequencies, wild modulators and the
 * bank's starting, clearing and masking of lanes.
 */
#include "core/EngineRandom.h"
#include "oscillators/Oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <xmmintrin.h>

using tulvo::EngineRandom;
using tulvo::Oscillator;
using tulvo::OscillatorBank;
using tulvo::OscillatorSettings;

namespace
{

constexpr int kLanes = 4;
constexpr int kTick = 64;
constexpr double kUnit = 1.0 / 2147483648.0;  // a signed phase as -1..+1
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Indexed by waveform number, so the order must follow the oscillator's waveform constants.
const char* const kWaveNames[] = { "saw", "parabola", "triangle", "sine", "square", "noise", "wave" };

// Frames x 4 values, 16-byte aligned, lane k of frame n at 4n + k.
template <class T>
class Lanes
{
public:
    // Frames start out as zeros, so frames a test has not rendered read as silence.
    explicit Lanes (int frames) : storage ((std::size_t) frames, Frame {}) {}
    // Gives the frames as one flat run. This relies on a 4-byte T, for which a Frame is exactly 16
    // bytes and no padding separates the frames.
    T* data() { return storage.data()->lane; }
    T& at (int frame, int lane) { return storage[(std::size_t) frame].lane[lane]; }
    int frames() const { return (int) storage.size(); }

private:
    struct alignas (16) Frame
    {
        T lane[kLanes];
    };
    std::vector<Frame> storage;
};
using LaneBuffer = Lanes<float>;
using PhaseBuffer = Lanes<std::uint32_t>;

// Copies one lane out of the interleaved frames; a nonzero start leaves out the settling frames at
// the beginning.
std::vector<float> column (LaneBuffer& b, int lane, int from = 0)
{
    std::vector<float> out;
    for (int n = from; n < b.frames(); ++n)
        out.push_back (b.at (n, lane));
    return out;
}

// The upper half of the cycle reads as negative: 0x40000000 is 0.5, 0x80000000 is -1 and
// 0xC0000000 is -0.5. One cycle thus spans 2 units, and a frequency x moves the value by 2x per
// frame.
double signedPhase (std::uint32_t phase) { return (double) (std::int32_t) phase * kUnit; }

// Plays one oscillator of a bank the way the voice and the group drive it: a
// lane start, the first tick, then blocks of at most one tick, each tick
// ramping toward the lane's frequency.
struct Player
{
    OscillatorBank bank {};
    EngineRandom random { 7 };
    OscillatorSettings settings {};
    // The frequency, in cycles per frame, that each lane heads for at the next tick. Changing it
    // between two play() calls makes the lane glide there over 64 frames.
    float x[kLanes] {};
    int waveform = 0;
    int combine = 0;
    const float* modulator = nullptr;  // frames x 4, from the start of play()
    // Counts frames over all play() calls, so the tick grid stays in place when a test renders in
    // pieces.
    int played = 0;

    Oscillator& osc() { return bank.oscillators[0]; }

    // The lane start resets the increment to 0, so the frequency has to be set after it. Ramping
    // to the same value gives a first tick without movement. With prime off the history is left as
    // the lane start left it.
    void start (int lane, float frequency, float startPhase = 0.0f, bool prime = true)
    {
        bank.startLane (lane, startPhase, random);
        x[lane] = frequency;
        osc().setFrequency (lane, frequency);
        osc().rampFrequency (lane, frequency);
        if (prime)
            bank.primeHistory (lane);
    }

    // Renders `frames` more frames into `out` from frame `from`.
    void play (LaneBuffer& out, int from, int frames, int block = kTick)
    {
        for (int done = 0; done < frames;)
        {
            // start() has already done the first tick's ramp, so frame 0 is skipped here. Later
            // ramps are renewed exactly every 64 frames, since a step left running longer would
            // overshoot its target.
            if (played > 0 && played % kTick == 0)
                for (int k = 0; k < kLanes; ++k)
                    osc().rampFrequency (k, x[k]);
            // A block ends at the next tick at the latest. With a block size of 50 the pieces run
            // 50, 14, 50, 14.
            const int n = std::min ({ block, frames - done, kTick - played % kTick });
            // The modulator is indexed by output frame, not by frames played, so it must reach as
            // far as the part of the output being rendered.
            const float* m = modulator != nullptr ? modulator + kLanes * (from + done) : nullptr;
            osc().render (out.data() + kLanes * (from + done), n, waveform, combine, m, 0xF, settings, 1);
            done += n;
            played += n;
        }
    }
};

struct Measured
{
    double cyclesPerFrame = 0.0;
    double mean = 0.0;
};

// Frequency from the upward zero crossings (linearly interpolated) and the
// mean over the whole cycles between the first and the last.
Measured measure (const std::vector<float>& s)
{
    std::vector<double> t;
    // The crossing is placed between the two frames by a straight line: -0.25 followed by 0.75
    // crosses a quarter of a frame after the first.
    for (std::size_t n = 1; n < s.size(); ++n)
        if (s[n - 1] < 0.0f && s[n] >= 0.0f)
            t.push_back ((double) (n - 1) + (double) -s[n - 1] / ((double) s[n] - (double) s[n - 1]));
    Measured m;
    // With fewer than three crossings the result stays 0, which the pitch comparison turns into
    // minus infinity cents and so into a failure.
    if (t.size() < 3)
        return m;
    m.cyclesPerFrame = (double) (t.size() - 1) / (t.back() - t.front());
    double sum = 0.0;
    // Summing from the first to the last crossing keeps a part of a cycle at either end from
    // posing as an offset.
    const auto first = (std::size_t) std::ceil (t.front()), last = (std::size_t) std::floor (t.back());
    for (std::size_t n = first; n <= last; ++n)
        sum += s[n];
    m.mean = sum / (double) (last - first + 1);
    return m;
}

// Hann-windowed single DFT bin at a known frequency, in cycles per frame.
double fundamentalAmplitude (const std::vector<float>& s, double f)
{
    const double twoPi = 6.283185307179586;
    const double count = (double) s.size();
    double re = 0.0, im = 0.0, weights = 0.0;
    for (std::size_t n = 0; n < s.size(); ++n)
    {
        // The window fades both ends to zero, so the frequency need not fit a whole number of
        // cycles into the run.
        const double w = 0.5 - 0.5 * std::cos (twoPi * (double) n / count);
        re += w * s[n] * std::cos (twoPi * f * (double) n);
        im += w * s[n] * std::sin (twoPi * f * (double) n);
        weights += w;
    }
    // A sine of amplitude A sums to A * weights / 2, hence the factor of 2 and the division by the
    // weights.
    return 2.0 * std::sqrt (re * re + im * im) / weights;
}

// 1200 cents make an octave, so the tolerance of 0.1 used below is a ratio of about 1.00006.
double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

// The sine's peak as the kernel's series computes it at pi/2.
float sinePeak()
{
    // The series stops at the seventh power, so the peak is about 0.99984 and not 1.
    const float a = 1.5707964f;
    const float a2 = a * a;
    return a * (1.0f - a2 * (1.0f - a2 * (1.0f - a2 * 0.023809524f) * 0.05f) * 0.16666667f);
}

float maxAbs (const std::vector<float>& s, std::size_t from, std::size_t count)
{
    float m = 0.0f;
    // The range is cut at the end of the data, so a count that reaches too far is allowed.
    for (std::size_t n = from; n < std::min (s.size(), from + count); ++n)
        m = std::max (m, std::fabs (s[n]));
    return m;
}

} // namespace

//==============================================================================
TEST (Oscillator, EveryWaveformSoundsAtItsFrequencyWithItsLevelAndNoOffset)
{
    constexpr double pi = 3.141592653589793;
    // The fundamental's amplitude of each ideal shape. The differentiated
    // parabolas come out 1/(1 - x) high and their two-frame difference rolls
    // a harmonic at w radians per frame off by sin w / w.
    struct Case { int waveform; double amplitude; bool differentiated; };
    const Case cases[] = {
        { Oscillator::sawtooth, 2.0 / pi, true },
        { Oscillator::parabola, 8.0 / (pi * pi), false },
        { Oscillator::triangle, 8.0 / (pi * pi), false },
        { Oscillator::sine, sinePeak(), false },
        { Oscillator::square, 4.0 / pi, true },
    };
    // No whole number of frames per cycle, so aliases miss the fundamental.
    const float frequencies[kLanes] = { 0.001f, 0.00731f, 0.0123f, 0.0497f };
    const float startPhases[kLanes] = { 0.0f, 0.3f, 0.77f, 0.5f };
    // Even the slowest lane, at 0.001, runs through about 262 cycles, enough for a stable pitch
    // and level.
    constexpr int frames = 1 << 18;

    for (const Case& c : cases)
    {
        auto player = std::make_unique<Player>();
        player->waveform = c.waveform;
        for (int k = 0; k < kLanes; ++k)
            player->start (k, frequencies[k], startPhases[k]);
        LaneBuffer out (frames);
        player->play (out, 0, frames);

        for (int k = 0; k < kLanes; ++k)
        {
            SCOPED_TRACE (std::string (kWaveNames[c.waveform]) + " at x = " + std::to_string (frequencies[k]));
            const std::vector<float> s = column (out, k, kTick);
            const Measured m = measure (s);
            EXPECT_NEAR (cents (m.cyclesPerFrame, frequencies[k]), 0.0, 0.1);
            EXPECT_NEAR (m.mean, 0.0, 2e-3);

            // For the saw at x = 0.0497, w is 0.3123, sin w / w is 0.984 and 1 / (1 - x) is 1.052,
            // so the expected level is about 0.637 * 1.035 = 0.659.
            const double w = 2.0 * pi * frequencies[k];
            const double expected = c.differentiated ? c.amplitude * std::sin (w) / w / (1.0 - frequencies[k]) : c.amplitude;
            EXPECT_NEAR (fundamentalAmplitude (s, frequencies[k]) / expected, 1.0, 0.005);
        }
    }
}

TEST (Oscillator, ShapesRiseThroughZeroAtPhaseZeroAndTheSinePeaksAsComputed)
{
    for (int w : { Oscillator::parabola, Oscillator::triangle, Oscillator::sine })
    {
        auto p = std::make_unique<Player>();
        p->waveform = w;
        // A cycle takes 2000 frames, so the buffer holds two. The sine reaches its peak right on a
        // frame, 500 frames in, which is why the tolerance can be so tight.
        p->start (0, 0.0005f);
        LaneBuffer b (4000);
        p->play (b, 0, 4000);
        EXPECT_NEAR (b.at (0, 0), 0.0f, 1e-4) << kWaveNames[w];
        EXPECT_GT (b.at (1, 0), b.at (0, 0)) << kWaveNames[w];
        if (w == Oscillator::sine)
        {
            EXPECT_NEAR (maxAbs (column (b, 0), 0, 4000), sinePeak(), 1e-5);
        }
    }
}

TEST (Oscillator, DifferentiatedParabolaIsTheNaiveSawOfThePreviousFrameOverOneMinusX)
{
    for (float x : { 0.0007f, 0.01f, 0.2f, 0.45f })
    {
        auto player = std::make_unique<Player>();
        player->start (0, x, 0.123f);
        // Phase and increment are read before play() moves them on. The frequency is held, so the
        // phase at frame n is simply phase0 + n * increment, wrapped.
        const std::uint32_t phase0 = player->osc().phase[0];
        const std::uint32_t increment = (std::uint32_t) player->osc().increment[0];
        constexpr int frames = 3000;
        LaneBuffer out (frames);
        player->play (out, 0, frames);

        // The difference of two nearly equal squares is scaled by 0.125 / (x * (1 - x)), about 179
        // at x = 0.0007, and rounding errors grow with it. The tolerance there is about 4.4e-4.
        const double tolerance = 1e-5 + 3e-7 / x;
        int checked = 0;
        // The difference spans two frames, so frame 2 is the first whose partners both lie inside
        // the run.
        for (int n = 2; n < frames; ++n)
        {
            const std::uint32_t pn = phase0 + (std::uint32_t) n * increment;
            const double p = signedPhase (pn);
            const double p2 = signedPhase (pn - 2 * increment);
            if (p2 > p)
                continue;  // the cycle wrapped within the difference
            // With p2 = p - 4x, p * p - p2 * p2 is 8x * (p - 2x). The scale 0.125 / (x * (1 - x))
            // leaves (p - 2x) / (1 - x), and p - 2x is the phase one frame earlier.
            EXPECT_NEAR (out.at (n, 0), (p - 2.0 * x) / (1.0 - x), tolerance) << "x = " << x << ", frame " << n;
            ++checked;
        }
        // Guards against a loop that skips nearly everything. About 2x of the frames wrap, so x =
        // 0.45 still has to check more than 270 of 3000.
        EXPECT_GT (checked, (int) (0.9 * frames * (1.0 - 2.0 * x)));
    }
}

TEST (Oscillator, PhaseSteppingWritesOffsetPhasesAndKeepsOffsetAndRampApart)
{
    // Every lane wraps somewhere: phase, increment or offset.
    const std::uint32_t phase[kLanes] = { 0u, 0xFFFFFF00u, 0x7FFFFFF0u, 12345u };
    const std::int32_t increment[kLanes] = { 1000, 0x10000, 0x7FFF0000, 0 };
    const std::int32_t incrementStep[kLanes] = { 3, -7, 0x1000, 0 };
    const std::int32_t offset[kLanes] = { 0, 100, -0x7FFFFFFF, 0x40000000 };
    const std::int32_t offsetStep[kLanes] = { 0, 5, 0x7FFFFFFF, -9 };
    Oscillator o {};
    std::copy (phase, phase + kLanes, o.phase);
    std::copy (increment, increment + kLanes, o.increment);
    std::copy (incrementStep, incrementStep + kLanes, o.incrementStep);
    std::copy (offset, offset + kLanes, o.phaseOffset);
    std::copy (offsetStep, offsetStep + kLanes, o.phaseOffsetStep);

    constexpr int frames = 100;
    PhaseBuffer out (frames);
    o.stepPhases (out.data(), frames);

    for (int k = 0; k < kLanes; ++k)
    {
        // The model writes phase plus offset first, then adds the increment to the phase and only
        // then the ramp to the increment. Lane 0 therefore reads 0, 1000, 2003. The offset is
        // added to the output alone and must not leak into the stored phase.
        std::uint32_t p = phase[k], inc = (std::uint32_t) increment[k], off = (std::uint32_t) offset[k];
        for (int n = 0; n < frames; ++n)
        {
            ASSERT_EQ (out.at (n, k), p + off) << "lane " << k << " frame " << n;
            p += inc;
            inc += (std::uint32_t) incrementStep[k];
            off += (std::uint32_t) offsetStep[k];
        }
        // The state left behind has to be that of frame 100, so that the next block carries on
        // without a gap.
        EXPECT_EQ (o.phase[k], p);
        EXPECT_EQ ((std::uint32_t) o.increment[k], inc);
        EXPECT_EQ ((std::uint32_t) o.phaseOffset[k], off);
    }
}

//==============================================================================
// Paths into a lane's history: each case renders `before` for a while (or not
// at all), changes what the next render does, and checks its first frames.
TEST (Oscillator, NoSpikeAtTheStartOrAfterAnySwitchOfTheRenderingPath)
{
    struct Case
    {
        const char* name;
        int waveformBefore;  // -1: nothing rendered before the switch
        bool sevenBefore, pmBefore;
        int waveformAfter;
        bool sevenAfter, pmAfter;
        bool prime = true;
        bool moveBetween = false;  // phases moved elsewhere, as by hard sync
    };
    // Waveforms are given as plain numbers here, in the order of kWaveNames: 0 is saw, 2 triangle,
    // 3 sine, 4 square, 5 noise and 6 wave.
    const Case cases[] = {
        { "saw from the start", -1, false, false, 0, false, false },
        { "square from the start", -1, false, false, 4, false, false },
        { "saw without a primed history", -1, false, false, 0, false, false, false },
        { "square without a primed history", -1, false, false, 4, false, false, false },
        { "pm square from the start", -1, false, false, 4, false, true },
        { "triangle to saw", 2, false, false, 0, false, false },
        { "sine to square", 3, false, false, 4, false, false },
        { "saw to square", 0, false, false, 4, false, false },
        { "square to saw", 4, false, false, 0, false, false },
        { "noise to saw", 5, false, false, 0, false, false },
        { "wave to square", 6, false, false, 4, false, false },
        { "pm saw to saw", 0, false, true, 0, false, false },
        { "pm square to square", 4, false, true, 4, false, false },
        { "square into pm", 4, false, false, 4, false, true },
        { "seven-saw to saw", 0, true, false, 0, false, false },
        { "seven-saw square to square", 4, true, false, 4, false, false },
        { "saw after a sync stretch", 0, false, false, 0, false, false, true, true },
        { "square after a sync stretch", 4, false, false, 4, false, false, true, true },
        { "saw into seven-saw", 0, false, false, 0, true, false },
        { "triangle into seven-saw", 2, false, false, 2, true, false },
    };

    const float x = 0.0021f;
    constexpr int frames = 64 * 40;
    // A slow sine, the modulator of the pm cases: up to 0.3 of a cycle, and
    // well away from 0 at the switch points.
    LaneBuffer modulator (frames);
    for (int n = 0; n < frames; ++n)
        for (int k = 0; k < kLanes; ++k)
            modulator.at (n, k) = 0.3f * (float) std::cos (6.283185307 * n / 8000.0);

    // None of the switch points is a multiple of 64, so each switch falls inside a tick, at four
    // different places in it and in the waves.
    for (int wait : { 1000, 1111, 1234, 1500 })
        for (const Case& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + ", switched at " + std::to_string (wait));
            auto p = std::make_unique<Player>();
            p->modulator = modulator.data();
            const float startPhases[kLanes] = { 0.0f, 0.25f, 0.6f, 0.9f };
            for (int k = 0; k < kLanes; ++k)
            {
                p->start (k, x * (float) (k + 1), startPhases[k], c.prime);
                p->osc().setSevenSawDetune (k, 0.1f);
            }
            LaneBuffer out (frames);

            int from = 0;
            if (c.waveformBefore >= 0)
            {
                p->waveform = c.waveformBefore;
                p->settings.sevenSaw = c.sevenBefore;
                p->combine = c.pmBefore ? Oscillator::pmMode : 0;
                p->play (out, 0, wait);
                from = wait;
            }
            // Moves the phases by 0x5A / 0x100, about 0.35 of a cycle, without touching the stored
            // history. At x = 0.0021 the differentiator's scale is about 60, so a difference taken
            // against the old position could come out as a spike many times full scale.
            if (c.moveBetween)
                for (int k = 0; k < kLanes; ++k)
                    p->osc().phase[k] += 0x5A000000u;

            p->waveform = c.waveformAfter;
            p->settings.sevenSaw = c.sevenAfter;
            p->combine = c.pmAfter ? Oscillator::pmMode : 0;
            p->play (out, from, 200);

            for (int k = 0; k < kLanes; ++k)
            {
                // A clean saw is the previous phase over 1 - x, so its magnitude stays within 1 /
                // (1 - x). The bound is taken per lane because the lanes run at one to four times
                // the base frequency.
                const float xk = x * (float) (k + 1);
                // Phase modulation speeds the phase up by up to a fifth here.
                float bound = (c.pmAfter ? 1.3f : 1.0f) / (1.0f - xk) + 1e-3f;
                if (c.sevenAfter)
                    bound = 2.05f;  // a fresh DC blocker lets a whole step through once
                EXPECT_LE (maxAbs (column (out, k), (std::size_t) from, 200), bound) << "lane " << k;
            }
        }
}

TEST (Oscillator, SevenSawStartsAfreshWhenSwitchedBackOn)
{
    // Whatever the earlier stretch of seven-saw left in the DC blocker, the
    // first frame after switching back on passes the plain mean-phase saw.
    for (int gap : { 64, 333, 1000, 2049 })
    {
        auto p = std::make_unique<Player>();
        for (int k = 0; k < kLanes; ++k)
        {
            // Lanes differ in frequency and start phase, so the blocker holds different leftovers
            // in each when seven-saw is switched off.
            p->start (k, 0.003f * (float) (k + 1), 0.2f * (float) k);
            p->osc().setSevenSawDetune (k, 0.5f);
        }
        LaneBuffer out (5000);
        p->settings.sevenSaw = true;
        p->play (out, 0, 500);
        p->settings.sevenSaw = false;
        p->play (out, 500, gap);

        // Working on a copy gives the mean phase the next frame will use while the player's own
        // phases stay where they are.
        Oscillator copy = p->osc();
        alignas (16) std::uint32_t mean[kLanes];
        copy.stepSevenPhases (mean, 1);

        p->settings.sevenSaw = true;
        // One frame is enough: with both blocker memories at 0 the output equals the input,
        // whereas leftovers from the earlier stretch would shift it.
        p->play (out, 500 + gap, 1);
        for (int k = 0; k < kLanes; ++k)
            EXPECT_FLOAT_EQ (out.at (500 + gap, k), (float) signedPhase (mean[k])) << "gap " << gap << " lane " << k;
    }
}

TEST (Oscillator, LeavingAPhaseOffsetModeStopsTheOffsetWhereItIs)
{
    Oscillator o {};
    const float x = 0.01f;
    o.setFrequency (0, x);
    o.setPhaseOffset (0, 0.1f);
    // The ramp covers the 0.8 in 64 frames, which is just what the next call steps, so the offset
    // arrives at 0.9 before its motion is cleared.
    o.rampPhaseOffset (0, 0.9f);

    PhaseBuffer out (64 + 4096);
    o.stepPhases (out.data(), 64);
    // Where the voice would have ramped the offset, it now only holds it.
    o.clearPhaseOffsetMotion (0);
    const std::int32_t held = o.phaseOffset[0];
    EXPECT_NEAR ((double) held * kUnit, 0.9, 1e-6);

    o.stepPhases (out.data() + kLanes * 64, 4096);
    EXPECT_EQ (o.phaseOffset[0], held);
    const auto increment = (std::uint32_t) o.increment[0];
    // Starts at 65 because the difference between frames 63 and 64 still contains the last offset
    // step. From there on only the frequency may move the phase.
    for (int n = 65; n < 64 + 4096; ++n)
        ASSERT_EQ (out.at (n, 0) - out.at (n - 1, 0), increment) << n;
}

TEST (Oscillator, PhaseOffsetTakesTheShortWayAndSurvivesEveryAmount)
{
    struct Case { float amount; std::uint32_t phase; };
    // 1.0 is half a cycle, where an int32 conversion would overflow.
    const Case cases[] = { { 0.0f, 0u },          { 0.5f, 0x40000000u },  { 0.99999207f, 2147466624u },
                           { 1.0f, 0x80000000u }, { -0.5f, 0xC0000000u }, { kNaN, 0u } };
    // An amount of 1 equals 2^31 phase units, so -0.5 wraps to 0xC0000000. NaN leaves the offset
    // at 0.
    for (const Case& c : cases)
    {
        Oscillator o {};
        o.setPhaseOffset (0, c.amount);
        EXPECT_EQ ((std::uint32_t) o.phaseOffset[0], c.phase) << c.amount;
        EXPECT_EQ (o.phaseOffsetStep[0], 0);
    }

    // Across half a cycle, where the offset has wrapped to a negative
    // number, the ramp moves a little forward, not a whole cycle round.
    for (float from : { 0.999f, 1.001f })
    {
        // A change of 0.001 over 64 frames is a step of about 33554, well below the limit of
        // 0x100000. Going round the whole cycle would take about 2^32 / 64 = 67 million per frame.
        Oscillator o {};
        o.setPhaseOffset (0, from);
        o.rampPhaseOffset (0, from + 0.001f);
        EXPECT_GT (o.phaseOffsetStep[0], 0) << from;
        EXPECT_LT (o.phaseOffsetStep[0], 0x100000) << from;
    }

    // Nothing converts out of range (the sanitised build would say so).
    for (float wild : { kInf, -kInf, 1e30f, -1e30f })
    {
        Oscillator w {};
        w.setPhaseOffset (0, wild);
        w.rampPhaseOffset (0, -wild);
    }
}

TEST (Oscillator, ATicksRampLandsFrequencyScaleAndDcCoefficientOnTheNewValue)
{
    struct Case { float from, to; int waveform; bool seven; };
    const Case cases[] = { { 0.001f, 0.002f, Oscillator::sawtooth, false }, { 0.02f, 0.005f, Oscillator::square, false },
                           { 0.3f, 0.31f, Oscillator::sawtooth, false }, { 0.001f, 0.004f, Oscillator::sawtooth, true },
                           { 0.01f, 0.0001f, Oscillator::triangle, true } };
    for (const Case& c : cases)
    {
        auto p = std::make_unique<Player>();
        p->waveform = c.waveform;
        p->settings.sevenSaw = c.seven;
        p->start (0, c.from);
        LaneBuffer out (128);
        p->play (out, 0, 64);
        // The second play() begins exactly on a tick, so the new target is taken up at once and
        // the ramp has finished when the call returns.
        p->x[0] = c.to;
        p->play (out, 64, 64);

        const Oscillator& o = p->osc();
        const double target = (double) c.to * 4294967296.0;
        // The step is a whole number used 64 times, so its rounding error is multiplied by 64; the
        // tolerance allows one unit per frame.
        EXPECT_NEAR ((double) o.increment[0], target, 64.0) << c.from << " to " << c.to;
        // The scale has to end at 0.125 / (x * (1 - x)), about 62.6 for x = 0.002. Seven-saw uses
        // the DC coefficient instead, exp(-2 pi x) with a lower limit on x, so each case checks
        // the value its path depends on.
        if (! c.seven)
            EXPECT_NEAR (o.dpwScale[0] * (1.0f - c.to) * 4.0f * c.to / 0.5f, 1.0f, 1e-4f) << c.from << " to " << c.to;
        else
            EXPECT_NEAR (o.dcCoefficient[0], std::exp (-6.2831853f * std::max (c.to, 5.6689343e-5f)), 1e-5f)
                << c.from << " to " << c.to;
    }
}

//==============================================================================
TEST (Oscillator, FourLanesTogetherEqualEachLaneAlone)
{
    const float frequencies[kLanes] = { 0.0017f, 0.013f, 0.31f, 0.0009f };
    const float targets[kLanes] = { 0.0031f, 0.011f, 0.2f, 0.0009f };
    const float startPhases[kLanes] = { 0.0f, 0.41f, 0.93f, 0.5f };
    const float offsets[kLanes] = { 0.0f, 0.3f, 0.7f, 0.99f };
    const float detunes[kLanes] = { 1.0f / 128, 0.25f, 1.0f, 0.6f };
    constexpr int frames = 64 * 6;

    LaneBuffer modulator (frames);
    for (int n = 0; n < frames; ++n)
        for (int k = 0; k < kLanes; ++k)
            modulator.at (n, k) = 0.2f * (float) std::sin (0.01 * (k + 1) * n);

    // Renders all four lanes, or just one when onlyLane is 0 to 3. The other lanes then stay
    // started but without a frequency, and their target in x remains 0.
    const auto run = [&] (int waveform, bool seven, int combine, int onlyLane, LaneBuffer& out) {
        auto p = std::make_unique<Player>();
        p->waveform = waveform;
        p->combine = combine;
        p->settings.sevenSaw = seven;
        p->modulator = modulator.data();
        for (int k = 0; k < kLanes; ++k)
        {
            const bool used = onlyLane < 0 || onlyLane == k;
            // Unused lanes are started too, because each start draws side phases from the shared
            // random generator. Skipping them would give lane 3 on its own the draws that belong
            // to lane 0, and the seven-saw comparison would fail for the wrong reason.
            p->bank.startLane (k, used ? startPhases[k] : 0.0f, p->random);
            if (! used)
                continue;
            p->osc().setFrequency (k, frequencies[k]);
            p->osc().setPhaseOffset (k, offsets[k]);
            p->osc().rampFrequency (k, frequencies[k]);
            p->bank.primeHistory (k);
            p->osc().rampPhaseOffset (k, offsets[k] * 0.5f);
            p->osc().setSevenSawDetune (k, detunes[k]);
            // Each lane starts at its own frequency and glides to the target from the second tick
            // on, so ramps are compared as well as steady tones.
            p->x[k] = targets[k];
        }
        // Blocks of 50 split every tick into 50 and 14 frames, which brings odd block lengths into
        // the comparison.
        p->play (out, 0, frames, 50);
    };

    for (int waveform = 0; waveform <= 4; ++waveform)
        for (bool seven : { false, true })
            for (int combine : { 0, (int) Oscillator::brokenPmMode, (int) Oscillator::pmMode })
            {
                LaneBuffer together (frames);
                run (waveform, seven, combine, -1, together);
                for (int k = 0; k < kLanes; ++k)
                {
                    LaneBuffer alone (frames);
                    run (waveform, seven, combine, k, alone);
                    // The match has to be exact, not close: a lane's samples may not depend on
                    // what its neighbours play, for instance on which of them wrap in the same
                    // frame.
                    for (int n = 0; n < frames; ++n)
                        ASSERT_EQ (together.at (n, k), alone.at (n, k))
                            << kWaveNames[waveform] << (seven ? " seven-saw" : "") << " combine " << combine
                            << " lane " << k << " frame " << n;
                }
            }
}

//==============================================================================
TEST (Oscillator, SevenSawIsTheMeanOfSevenNaivePhasesThroughTheDcBlocker)
{
    // Relative detuning of the six side phases at full detune. A detune of 0.3 scales these
    // distances, and the centre phase stays at the plain frequency.
    const float ratio[6] = { -0.110023133f, -0.0628843904f, -0.0195235591f, 0.0199122094f, 0.0621653795f, 0.107452422f };

    struct Case { float x, detune; };
    // Near Nyquist the widest side's increment passes 2^31 and must wrap.
    for (const Case c : { Case { 0.004f, 1.0f / 128 }, Case { 0.004f, 0.3f }, Case { 0.004f, 1.0f }, Case { 0.49f, 1.0f } })
    {
        // At x = 0.49 and full detune the widest side moves 0.49 * 1.10745 = 0.543 of a cycle per
        // frame, more than an int32 increment can hold as a positive number.
        const float x = c.x, detune = c.detune;
        auto p = std::make_unique<Player>();
        p->settings.sevenSaw = true;
        p->start (0, x, 0.37f);
        p->osc().setSevenSawDetune (0, detune);

        const Oscillator& o = p->osc();
        // Taken before play(), since rendering advances these phases. Entry 0 is the centre and
        // the sides follow in the order of the ratios.
        std::uint32_t phase[7] = { o.phase[0] };
        std::uint32_t increment[7] = { (std::uint32_t) o.increment[0] };
        for (int i = 0; i < 6; ++i)
        {
            phase[i + 1] = o.sidePhase[i][0];
            const float widened = (float) o.increment[0] * (ratio[i] * detune + 1.0f);
            // Going through 64 bits keeps an increment above 2^31 in range, and the cast to 32
            // bits then wraps it like the phase itself.
            increment[i + 1] = (std::uint32_t) (std::int64_t) std::nearbyint ((double) widened);
        }
        float dcOut = 0.0f, dcPrevIn = 0.0f;
        const float dcCoefficient = o.dcCoefficient[0];

        constexpr int frames = 2000;
        LaneBuffer out (frames);
        p->play (out, 0, frames);

        for (int n = 0; n < frames; ++n)
        {
            double sum = 0.0;
            for (int i = 0; i < 7; ++i)
            {
                sum += signedPhase (phase[i]);
                phase[i] += increment[i];
            }
            const float naive = (float) (sum / 7.0);
            // The blocker adds the change of the input to its own faded output. A steady level
            // thus dies away, while the first frame passes whole because both memories start at 0.
            dcOut = dcOut * dcCoefficient + (naive - dcPrevIn);
            dcPrevIn = naive;
            ASSERT_NEAR (out.at (n, 0), dcOut, 2e-5) << "x " << x << " detune " << detune << " frame " << n;
        }
    }
}

TEST (Oscillator, SevenSawMeanSaturatesInsteadOfWrapping)
{
    // 0.14285715 is a little more than 1/7: seven phases at the top would
    // average past INT_MAX and read as the bottom. Saw and square (through
    // the fresh DC blocker) show full scale of the right sign.
    struct Case { std::uint32_t phase; float sample; };
    for (const Case c : { Case { 0x7FFFFFC0u, 1.0f }, Case { 0x7FFFFFFFu, 1.0f }, Case { 0x80000000u, -1.0f } })
        for (int w : { Oscillator::sawtooth, Oscillator::square })
        {
            // A bare oscillator has increment 0 and an empty blocker, so its single frame shows
            // the averaged phase directly.
            Oscillator r {};
            r.phase[0] = c.phase;
            for (auto& side : r.sidePhase)
                side[0] = c.phase;
            OscillatorSettings settings;
            settings.sevenSaw = true;
            LaneBuffer out (1);
            r.render (out.data(), 1, w, 0, nullptr, 0xF, settings, 1);
            EXPECT_NEAR (out.at (0, 0), c.sample, 1e-6) << kWaveNames[w] << std::hex << c.phase;
        }
}

//==============================================================================
TEST (Oscillator, FrequenciesAreHeldInsideTheRangeAndNeverInfinite)
{
    struct Case { float x, held; };
    const float top = Oscillator::kMaxFrequency;
    // Values from 0.5 up are held at the top, while negative values and NaN become 0. Tiny
    // positive values must stay as they are and not be rounded up to some minimum.
    const Case cases[] = { { 0.0f, 0.0f }, { 1e-12f, 1e-12f }, { 1e-7f, 1e-7f }, { 0.4999f, 0.4999f }, { 0.5f, top },
                           { 0.7f, top }, { 1.0f, top }, { 100.0f, top }, { kInf, top }, { -kInf, 0.0f },
                           { kNaN, 0.0f }, { -0.1f, 0.0f } };
    for (const Case& c : cases)
    {
        Oscillator o {};
        o.setFrequency (1, c.x);
        EXPECT_EQ (o.waveLane[1].frequency, c.held) << c.x;
        // Below half a cycle per frame the increment stays under 2^31, so it fits the signed field
        // without turning negative.
        EXPECT_GE (o.increment[1], 0) << c.x;
        EXPECT_EQ (o.increment[1], (std::int32_t) (c.held * 4294967296.0f)) << c.x;
        // The scale divides by the frequency, so 0 is the critical input: it must still give a
        // finite, positive number.
        EXPECT_TRUE (std::isfinite (o.dpwScale[1]) && o.dpwScale[1] > 0.0f) << c.x;
        EXPECT_TRUE (std::isfinite (o.dcCoefficient[1])) << c.x;

        // The same from a lane that never had a frequency (increment 0).
        Oscillator fresh {};
        // Ramping without an earlier setFrequency starts from zeroed fields, a case in which a
        // step computed from the old scale or frequency could easily become infinite.
        fresh.rampFrequency (2, c.x);
        EXPECT_TRUE (std::isfinite (fresh.dpwScale[2]) && std::isfinite (fresh.dpwScaleStep[2])) << c.x;
        EXPECT_TRUE (std::isfinite (fresh.dcCoefficientStep[2])) << c.x;
        EXPECT_GE ((std::int64_t) fresh.incrementStep[2] * 64, 0) << c.x;
    }
}

TEST (Oscillator, ExtremeFrequenciesGiveBoundedOutputAndJumpsBetweenThemFiniteOutput)
{
    const float extremes[] = { 0.0f, 1e-40f, 1e-12f, 1e-7f, 0.4999f, 0.49999f, 0.5f, 3.0f, kInf, -kInf, kNaN, -0.25f };
    constexpr int count = (int) (sizeof (extremes) / sizeof (extremes[0]));
    constexpr int frames = 1024;

    for (int waveform = 0; waveform <= 4; ++waveform)
        for (bool seven : { false, true })
            for (int e = 0; e <= count; ++e)
            {
                // A steady extreme in all four lanes, or (e = count) a jump
                // from one to another at every tick.
                const bool jumping = e == count;
                // The value is looked up only for a steady case; with e equal to count the index
                // would lie past the end of the list.
                SCOPED_TRACE (std::string (kWaveNames[waveform]) + (seven ? " seven-saw" : "")
                              + (jumping ? " jumping" : " x = " + std::to_string (extremes[e])));
                auto p = std::make_unique<Player>();
                p->waveform = waveform;
                p->settings.sevenSaw = seven;
                for (int k = 0; k < kLanes; ++k)
                {
                    p->start (k, extremes[jumping ? k : e], 0.25f * (float) k);
                    p->osc().setSevenSawDetune (k, 1.0f);
                }
                LaneBuffer out (frames);
                for (int tick = 0; tick < frames / kTick; ++tick)
                {
                    // Moving on by 5 in a list of 12 brings every lane past all twelve values
                    // within the 16 ticks. The first tick matches the starting values, so the
                    // jumps begin with the second.
                    if (jumping)
                        for (int k = 0; k < kLanes; ++k)
                            p->x[k] = extremes[(tick * 5 + k) % count];
                    p->play (out, kTick * tick, kTick);
                }
                for (int n = 0; n < frames; ++n)
                    for (int k = 0; k < kLanes; ++k)
                    {
                        ASSERT_TRUE (std::isfinite (out.at (n, k))) << "frame " << n;
                        // A jump is required only to stay finite, because the scale and the phase
                        // step are both in motion. A steady tone also has to stay within 2.5.
                        if (! jumping)
                        {
                            ASSERT_LE (std::fabs (out.at (n, k)), 2.5f) << "frame " << n;
                        }
                    }
            }
}

TEST (Oscillator, PhaseModulationShiftsTheCarrierByTheModulatorAndSurvivesAnyModulator)
{
    // "pm": 0.5 is half a cycle; "broken pm": 1.0 is 4095/8192 of a cycle.
    struct Case { int combine; float m; std::uint32_t shift; };
    // In pm mode whole cycles drop out, so 1.25 shifts as far as 0.25. The last two cases fit a
    // conversion at 2^24 per cycle followed by a shift of 8 bits: 127.75 still fits an int32 and
    // keeps its 0.75 of a cycle, while 200.25 does not and ends at 0. In broken pm, 1.0 gives 4095
    // * 2^19 = 2146959360.
    const Case cases[] = {
        { Oscillator::pmMode, 0.5f, 0x80000000u },
        { Oscillator::pmMode, 0.25f, 0x40000000u },
        { Oscillator::pmMode, 1.25f, 0x40000000u },
        { Oscillator::brokenPmMode, 1.0f, 2146959360u },
        { Oscillator::brokenPmMode, -1.0f, (std::uint32_t) -2146959360 },
        { Oscillator::brokenPmMode, 1.0002f, 2147388800u },  // still inside the int32 range
        // Past the int32 range the processor's rounding gives -2^31 (half a
        // cycle, -1.0 on the carrier saw) rather than a wrapped shift.
        { Oscillator::brokenPmMode, 1.5f, 0x80000000u },
        { Oscillator::brokenPmMode, -1.5f, 0x80000000u },
        { Oscillator::brokenPmMode, 3.0f, 0x80000000u },
        { Oscillator::brokenPmMode, kInf, 0x80000000u },
        { Oscillator::brokenPmMode, kNaN, 0x80000000u },
        { Oscillator::pmMode, 127.75f, 0xC0000000u },
        { Oscillator::pmMode, 200.25f, 0u },  // -2^31 shifted by 8 bits
    };
    for (const Case& c : cases)
    {
        LaneBuffer modulator (1);
        for (int k = 0; k < kLanes; ++k)
            modulator.at (0, k) = c.m;
        Oscillator o {};
        LaneBuffer out (1);
        OscillatorSettings settings;
        o.render (out.data(), 1, Oscillator::sawtooth, c.combine, modulator.data(), 0xF, settings, 1);
        // A carrier saw is the plain phase: at phase 0 it reads the shift itself.
        EXPECT_FLOAT_EQ (out.at (0, 0), (float) signedPhase (c.shift)) << c.combine << " " << c.m;
    }

    // A modulator gone wild leaves every shape finite.
    LaneBuffer wild (64);
    // Each lane gets its own kind of bad value: NaN, infinity, a number beyond the int32 range,
    // and a large one that is still ordinary.
    for (int n = 0; n < 64; ++n)
        for (int k = 0; k < kLanes; ++k)
            wild.at (n, k) = std::array<float, kLanes> { kNaN, kInf, -3e9f, 12345.678f }[(std::size_t) k];
    for (int combine : { (int) Oscillator::brokenPmMode, (int) Oscillator::pmMode })
        for (int waveform = 0; waveform <= 4; ++waveform)
        {
            auto p = std::make_unique<Player>();
            p->waveform = waveform;
            p->combine = combine;
            p->modulator = wild.data();
            for (int k = 0; k < kLanes; ++k)
                p->start (k, 0.01f);
            LaneBuffer out (64);
            p->play (out, 0, 64);
            for (int n = 0; n < 64 * kLanes; ++n)
                ASSERT_TRUE (std::isfinite (out.data()[n])) << kWaveNames[waveform] << " combine " << combine;
        }
}

//==============================================================================
TEST (OscillatorBank, StartLaneSharesOneStartPhaseAndDrawsFreshSides)
{
    // A start phase of 1.0 is a whole cycle and wraps to 0. This differs from the phase offset,
    // where 1.0 is half a cycle.
    struct Case { float start; std::uint32_t phase; };
    for (const Case c : { Case { 0.0f, 0u }, Case { 0.25f, 0x40000000u }, Case { 1.0f, 0u }, Case { 0.5f, 0x80000000u } })
    {
        auto bank = std::make_unique<OscillatorBank>();
        // Two generators with the same seed: the bank draws from one, and the test replays the
        // same draws from the other.
        EngineRandom random (99), expected (99);
        // Leaves traces of an earlier note in the lane, so the checks below prove a reset and not
        // just the zeros of a new bank.
        bank->oscillators[1].increment[2] = 77;
        bank->oscillators[1].dcOut[2] = 0.5f;
        bank->oscillators[2].noiseGain[2] = 0.0f;
        bank->startLane (2, c.start, random);

        for (const Oscillator& o : bank->oscillators)
        {
            EXPECT_EQ (o.phase[2], c.phase);
            EXPECT_EQ (o.increment[2], 0);
            EXPECT_EQ (o.dcOut[2], 0.0f);
            EXPECT_EQ (o.noiseGain[2], 1.0f);
            // The replay works only in the order of the draws: oscillator by oscillator, and side
            // by side within each. Another draw, or another order, in startLane would make these
            // comparisons fail.
            for (const auto& side : o.sidePhase)
            {
                const double draw = (double) expected.unipolar() * 4294967296.0;
                EXPECT_EQ (side[2], (std::uint32_t) (std::uint64_t) draw);
                EXPECT_EQ (side[0], 0u);  // other lanes untouched
            }
        }
    }
}

TEST (OscillatorBank, ClearLaneStopsTheLaneAndLeavesTheOthers)
{
    auto bank = std::make_unique<OscillatorBank>();
    EngineRandom random;
    // Gives every lane moving frequencies, offsets and levels, so there is something to stop in
    // lane 1 and something to preserve in the others.
    for (int k = 0; k < kLanes; ++k)
    {
        bank->startLane (k, 0.3f, random);
        for (Oscillator& o : bank->oscillators)
        {
            o.setFrequency (k, 0.01f);
            o.setPhaseOffset (k, 0.4f);
            o.rampFrequency (k, 0.02f);
            o.rampPhaseOffset (k, 0.5f);
        }
        bank->level2.set (k, 0.5f);
        bank->level2.rampTo (k, 1.0f);
    }
    bank->clearLane (1);

    // Steps must be cleared along with the values, since a leftover step would set the lane moving
    // again at the next render.
    for (const Oscillator& o : bank->oscillators)
    {
        for (auto field : { o.phase[1], (std::uint32_t) o.increment[1], (std::uint32_t) o.incrementStep[1],
                            (std::uint32_t) o.phaseOffset[1], (std::uint32_t) o.phaseOffsetStep[1] })
            EXPECT_EQ (field, 0u);
        for (float field : { o.dpwScaleStep[1], o.dcOut[1], o.dcPrevIn[1], o.dcCoefficient[1], o.dcCoefficientStep[1] })
            EXPECT_EQ (field, 0.0f);
        EXPECT_NE (o.increment[0], 0);
        EXPECT_NE (o.phaseOffsetStep[3], 0);
    }
    // The level's ramp has to stop as well, while lane 2 keeps its own.
    EXPECT_EQ (bank->level2.step[1], 0.0f);
    EXPECT_NE (bank->level2.step[2], 0.0f);
}

TEST (OscillatorBank, RenderWritesOscillatorOneAndSilencesLanesWithoutAVoice)
{
    // Bit k stands for lane k, so 0x5 keeps lanes 0 and 2, and 0x0 must leave the whole block
    // silent.
    for (std::uint32_t mask : { 0xFu, 0x5u, 0x8u, 0x0u })
    {
        auto p = std::make_unique<Player>();
        for (int k = 0; k < kLanes; ++k)
            p->start (k, 0.01f * (float) (k + 1), 0.1f * (float) k);
        // Copied before the bank renders, so the reference starts from the same phases and
        // history.
        Oscillator reference = p->osc();

        p->settings.waveform[0] = Oscillator::triangle;
        // Oscillator 2 gets another shape, so any of it mixed into the output would show up as a
        // difference from the triangle.
        p->settings.waveform[1] = Oscillator::square;
        LaneBuffer out (64), expected (64);
        p->bank.render (out.data(), 64, mask, p->settings, nullptr);
        reference.render (expected.data(), 64, Oscillator::triangle, 0, nullptr, 0xF, p->settings, 1);

        // Both comparisons are exact: a lane with a voice equals the reference rendered with all
        // lanes on, and one without is precisely 0.
        for (int n = 0; n < 64; ++n)
            for (int k = 0; k < kLanes; ++k)
                ASSERT_EQ (out.at (n, k), (mask >> k) & 1u ? expected.at (n, k) : 0.0f) << "mask " << mask;
    }
}

TEST (OscillatorBank, WaveIsSilentForNowNoiseSoundsAndOnlyTheWaveKeepsItsPhaseOffsetMoving)
{
    for (int waveform : { (int) Oscillator::noise, (int) Oscillator::wave })
    {
        auto p = std::make_unique<Player>();
        p->start (0, 0.01f, 0.2f);
        Oscillator& o = p->osc();
        // Set directly, without a ramp call, so the outcome is easy to predict: 100 frames of 1000
        // make 100000 for the wave, while noise must leave the offset at 0.
        o.phaseOffsetStep[0] = 1000;
        const std::uint32_t phase = o.phase[0];

        p->settings.waveform[0] = waveform;
        // The buffer is filled with 9 beforehand, so silence counts only if the render really
        // writes zeros.
        LaneBuffer out (100);
        for (int n = 0; n < 100; ++n)
            out.at (n, 0) = 9.0f;
        p->bank.render (out.data(), 100, 0xF, p->settings, nullptr);
        int silent = 0;
        for (int n = 0; n < 100; ++n)
            silent += out.at (n, 0) == 0.0f ? 1 : 0;
        EXPECT_EQ (silent, waveform == Oscillator::wave ? 100 : 0) << kWaveNames[waveform];
        // Neither waveform moves the phase itself, although lane 0 has a frequency.
        EXPECT_EQ (o.phase[0], phase);
        EXPECT_EQ (o.phaseOffset[0], waveform == Oscillator::wave ? 100000 : 0) << kWaveNames[waveform];
    }
}
