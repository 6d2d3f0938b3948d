#pragma once

#include "core/StereoFrame.h"

#include <cstdint>

namespace tulvo
{

// The low-pass in front of each chorus delay line: a biquad and two
// first-order sections, four poles in all, with one coefficient row per band
// of sample rates that keeps the corner near 4.4 kHz at 44.1 and 48 kHz.
class ChorusFilter
{
public:
    struct Coefficients
    {
        float b0, b1, a1, a2;  // biquad, numerator symmetric
        float g2, p2;          // first first-order section
        float g3, p3;          // second first-order section
    };

    static const Coefficients& coefficientsFor (int sampleRate) noexcept;

    void setSampleRate (int sampleRate) noexcept { c = &coefficientsFor (sampleRate); }
    void reset() noexcept;

    // Filters count samples; out may equal in.
    void process (float* out, const float* in, int count) noexcept;

private:
    const Coefficients* c = &coefficientsFor (44100);
    float x1 = 0.0f, x2 = 0.0f;  // biquad inputs
    float y1 = 0.0f, y2 = 0.0f;  // biquad outputs
    float s2 = 0.0f;             // first section's last output
    float s3 = 0.0f;             // second section's last output
};

// A running mean of the last `length` values pushed, kept as an integer sum
// so that it never drifts.
class MovingAverage
{
public:
    static constexpr int kCapacity = 256;

    explicit MovingAverage (int length) noexcept;

    void push (std::int32_t value) noexcept
    {
        sum += value - ring[(index - (std::uint32_t) length) & kMask];
        ring[index & kMask] = value;
        ++index;
    }

    float mean() const noexcept { return (float) sum * scale; }  // of values on a 2^20 scale
    void reset() noexcept;

private:
    static constexpr std::uint32_t kMask = kCapacity - 1;

    std::int32_t ring[kCapacity] {};
    std::uint32_t index = 0;
    int length;
    std::int32_t sum = 0;
    float scale;
};

// One channel of the chorus: a delay line whose length sweeps between two
// limits under a smoothed triangle LFO, filtered in front, mixed with the dry
// signal. After 3000 quiet input samples it passes the dry signal alone and
// stops touching its ring, while its LFO runs on.
class ChorusLine
{
public:
    static constexpr int kRingSize = 2048;
    static constexpr int kQuietSampleLimit = 3000;
    static constexpr float kDry = 0.7f;

    // Lengths in frames at 44.1 kHz; startPhase 0..1 of an LFO period.
    ChorusLine (int shortLength, int longLength, float startPhase) noexcept;

    void setSampleRate (int sampleRate) noexcept;
    void setRate (float hz) noexcept;
    void setWet (float wet) noexcept;
    void setDepth (float depth) noexcept { sweepDepth = depth; }

    // Back to the state it was built in, its settings kept.
    void reset() noexcept;

    // One channel, count samples; out may equal in.
    void process (float* out, const float* in, int count) noexcept;

    std::uint32_t lfoPhase() const noexcept { return phase; }

    // The sweep's limits at the current rate and depth, before the delay is
    // kept within the ring.
    float lowestDelay() const noexcept;
    float highestDelay() const noexcept;

private:
    void processChunk (float* out, const float* in, int count) noexcept;

    std::uint32_t phase;
    std::uint32_t increment = 0;
    int sampleRate = 0;
    float rate = 0.55f;
    MovingAverage shortAverage;
    MovingAverage longAverage;
    float delayRing[kRingSize] {};
    std::uint32_t writeIndex = 0;
    float shortDelay = 0.0f;
    float longDelay = 0.0f;
    int shortLength;
    int longLength;
    float sweepDepth = 1.0f;
    float dry = kDry;
    float wet = 0.875f;
    ChorusFilter filter;
    int quietSamples = 0;  // saturates at kQuietSampleLimit
    std::uint32_t startPhase;
};

// The stereo chorus: a left and a right line whose LFOs run half a period
// apart.
class Chorus
{
public:
    Chorus() noexcept;

    // Raw parameter values 0..127 of "Chorus Mix", "Chorus Frequency" and
    // "Chorus Depth"; each applies to both lines.
    void setMix (int value) noexcept;
    void setFrequency (int value) noexcept;
    void setDepth (int value) noexcept;

    // The render loop calls this every block with the host rate; only a
    // change retunes the lines. A rate of 0 or less is ignored.
    void setHostRate (int hostRate) noexcept;

    // Clears both lines' rings, filters and LFOs, for the moment the chorus
    // is switched on, so that it never replays audio from before it was off.
    void reset() noexcept;

    void process (StereoFrame* buffer, int frames) noexcept;

    const ChorusLine& leftLine() const noexcept { return left; }
    const ChorusLine& rightLine() const noexcept { return right; }

private:
    ChorusLine left;
    ChorusLine right;
    int hostRate = 44100;
};

} // namespace tulvo
