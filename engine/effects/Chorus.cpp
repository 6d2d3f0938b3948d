/*
 * Splits interleaved stereo into two channels, 64 frames at a time, runs each through its own
 * swept delay line and joins them again in place. Within a line, a 32-bit phase yields a triangle,
 * two running means of that triangle set the delay, and an interpolated read of the ring is mixed
 * with the unfiltered input. The setters change only gains, speeds, limits and filter
 * coefficients, so the sweep and the stored audio carry on through them until a reset.
 */
#include "effects/Chorus.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tulvo
{

namespace
{

constexpr int kReferenceRate = 44100;
constexpr int kChunk = 64;
constexpr std::uint32_t kRingMask = ChorusLine::kRingSize - 1;

// Below this an input sample counts as quiet.
constexpr float kQuietLevel = 1.52587890625e-5f;  // 2^-16

// Filter outputs below this are flushed, so that the state never decays into
// ever smaller numbers.
constexpr float kFilterFlush = 1e-12f;

// Every read of the ring stays at least one frame behind the write, and its
// second tap within the ring.
constexpr float kMinimumDelay = 1.0f;
constexpr float kMaximumDelay = (float) (ChorusLine::kRingSize - 2);

// Each section of each row has unity gain at DC.
constexpr ChorusFilter::Coefficients kAbove93000 { 0.0495f, 0.099f, -1.2796f, 0.4776f, 0.1515f, -0.697f, 0.2514f, -0.4972f };
constexpr ChorusFilter::Coefficients kUpTo93000 { 0.0572f, 0.1144f, -1.2189f, 0.4477f, 0.163f, -0.674f, 0.269f, -0.462f };
constexpr ChorusFilter::Coefficients kUpTo56000 { 0.1772f, 0.3545f, -0.5087f, 0.2177f, 0.2695f, -0.461f, 0.4308f, -0.1383f };
constexpr ChorusFilter::Coefficients kUpTo46000 { 0.1772f, 0.3545f, -0.5087f, 0.2177f, 0.2882f, -0.4236f, 0.4598f, -0.0803f };

inline float flushed (float x) noexcept
{
    return std::fabs (x) < kFilterFlush ? 0.0f : x;
}

// Maps a fraction of a period onto the 32-bit phase, so 0.5 becomes 2147483648. The cap is applied
// in double because a float would round 4294967295 up to 2^32, which does not fit the result.
inline std::uint32_t phaseFromFraction (float fraction) noexcept
{
    if (! (fraction > 0.0f))
        return 0;
    return (std::uint32_t) std::min ((double) fraction * 4294967296.0, 4294967295.0);
}

// Phase advance per sample for hz at sampleRate, kept within the phase's range.
inline std::uint32_t phaseIncrement (float hz, int sampleRate) noexcept
{
    const double increment = (double) hz * 4294967296.0 / (double) sampleRate;
    if (! (increment > 0.0))
        return 0;
    return (std::uint32_t) std::min (increment, 4294967295.0);
}

inline float squaredTimes (int value, float factor) noexcept
{
    const int v = std::clamp (value, 0, 127);
    return (float) (v * v) * factor;
}

} // namespace

//==============================================================================
const ChorusFilter::Coefficients& ChorusFilter::coefficientsFor (int sampleRate) noexcept
{
    if (sampleRate > 93000)
        return kAbove93000;
    if (sampleRate > 56000)
        return kUpTo93000;
    if (sampleRate > 46000)
        return kUpTo56000;
    return kUpTo46000;
}

void ChorusFilter::reset() noexcept
{
    x1 = x2 = y1 = y2 = s2 = s3 = 0.0f;
}

void ChorusFilter::process (float* out, const float* in, int count) noexcept
{
    const Coefficients& k = *c;

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float y = k.b0 * (x + x2) + k.b1 * x1 - k.a1 * y1 - k.a2 * y2;
        // y1 and s2 each serve twice, as their own stage's feedback and as the next stage's
        // previous input, so they may move on only after all three outputs are computed.
        const float first = k.g2 * (y + y1) - k.p2 * s2;
        const float second = k.g3 * (first + s2) - k.p3 * s3;

        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        s2 = first;
        s3 = second;
        out[i] = second;
    }

    y1 = flushed (y1);
    y2 = flushed (y2);
    s2 = flushed (s2);
    s3 = flushed (s3);
}

//==============================================================================
MovingAverage::MovingAverage (int n) noexcept
    : length (std::clamp (n, 1, kCapacity - 1)),
      scale (1.0f / 65536.0f / (float) length * 0.0625f)
{
}

void MovingAverage::reset() noexcept
{
    std::fill (std::begin (ring), std::end (ring), 0);
    index = 0;
    sum = 0;
}

//==============================================================================
ChorusLine::ChorusLine (int shortFrames, int longFrames, float start) noexcept
    : phase (phaseFromFraction (start)),
      shortAverage (shortFrames),
      longAverage (longFrames),
      shortLength (shortFrames),
      longLength (longFrames),
      startPhase (phase)
{
    setSampleRate (kReferenceRate);
}

void ChorusLine::setSampleRate (int fs) noexcept
{
    if (fs <= 0)
        return;

    sampleRate = fs;
    increment = phaseIncrement (rate, fs);
    // Rescales the 44.1 kHz lengths and drops the fraction: 230 frames become 250 at 48000. The
    // averages keep their length in samples at every rate.
    shortDelay = (float) ((std::int64_t) shortLength * fs / kReferenceRate);
    longDelay = (float) ((std::int64_t) longLength * fs / kReferenceRate);
    filter.setSampleRate (fs);
}

void ChorusLine::setRate (float hz) noexcept
{
    rate = hz;
    increment = phaseIncrement (hz, sampleRate);
}

void ChorusLine::setWet (float x) noexcept
{
    wet = x;
    dry = kDry;
}

void ChorusLine::reset() noexcept
{
    phase = startPhase;
    shortAverage.reset();
    longAverage.reset();
    std::fill (std::begin (delayRing), std::end (delayRing), 0.0f);
    writeIndex = 0;
    filter.reset();
    quietSamples = 0;
}

float ChorusLine::lowestDelay() const noexcept
{
    // Midpoint minus the scaled half span: 68 and 230 at depth 0.5 give 149 - 40.5 = 108.5. At
    // depth 2 the result is -13, which processChunk clamps to the minimum delay.
    return (shortDelay + longDelay) * 0.5f - (longDelay - shortDelay) * 0.5f * sweepDepth;
}

float ChorusLine::highestDelay() const noexcept
{
    return (shortDelay + longDelay) * 0.5f + (longDelay - shortDelay) * 0.5f * sweepDepth;
}

void ChorusLine::process (float* out, const float* in, int count) noexcept
{
    for (int done = 0; done < count; done += kChunk)
        processChunk (out + done, in + done, std::min (kChunk, count - done));
}

void ChorusLine::processChunk (float* out, const float* in, int count) noexcept
{
    // The whole chunk is counted before any of it is rendered, so one loud sample anywhere in it
    // keeps the full chunk on the delay path.
    for (int i = 0; i < count; ++i)
        quietSamples = std::fabs (in[i]) < kQuietLevel ? std::min (quietSamples + 1, kQuietSampleLimit) : 0;

    // With full chunks the bypass starts at the 47th quiet one, as 47 * 64 = 3008. At least 2936
    // quiet samples have entered the 2048-frame ring by then, so louder input has been overwritten
    // before the ring freezes.
    const bool bypassed = quietSamples >= kQuietSampleLimit;

    float filtered[kChunk];
    if (! bypassed)
        filter.process (filtered, in, count);

    const float low = lowestDelay();
    const float span = highestDelay() - low;

    for (int i = 0; i < count; ++i)
    {
        // The LFO and its smoothing run on through a bypass, so that the
        // sweep resumes where an uninterrupted one would be.
        phase += increment;
        // The triangle is 1 at phase 0, 0.5 at a quarter period and 0 at half, then rises again;
        // unsigned overflow of the phase starts the next period.
        const float h = (float) (std::fabs ((double) phase * (1.0 / 4294967296.0) - 0.5) * 2.0);
        // On a 2^20 scale even 247 summed values stay near 259 million, which fits the 32-bit sum.
        const auto t = (std::int32_t) (h * 65536.0f * 16.0f);
        shortAverage.push (t);
        longAverage.push (t);

        const float x = in[i];
        if (bypassed)
        {
            out[i] = x * dry;
            continue;
        }

        // The longer mean dominates near the top of the triangle and the shorter one near the
        // bottom, with a gradual crossfade between them.
        const float mod = longAverage.mean() * h + shortAverage.mean() * (1.0f - h);
        const float delay = std::clamp (low + mod * span, kMinimumDelay, kMaximumDelay);
        const auto whole = (std::uint32_t) delay;
        const float frac = delay - (float) whole;

        // Unsigned wraparound and the mask step back past the ring's start: write index 10 with a
        // delay of 68 reads slot 1990.
        const float a = delayRing[(writeIndex - whole) & kRingMask];
        const float b = delayRing[(writeIndex - whole - 1u) & kRingMask];
        delayRing[writeIndex] = filtered[i];
        writeIndex = (writeIndex + 1u) & kRingMask;

        out[i] = ((1.0f - frac) * a + frac * b) * wet + x * dry;
    }
}

//==============================================================================
Chorus::Chorus() noexcept
    : left (68, 230, 0.0f),
      right (83, 247, 0.5f)
{
}

void Chorus::setMix (int value) noexcept
{
    // 119 is pinned to 0.875, where the square law would give about 0.878.
    const float wet = value == 119 ? 0.875f : squaredTimes (value, 6.200012e-5f);
    left.setWet (wet);
    right.setWet (wet);
}

void Chorus::setFrequency (int value) noexcept
{
    const int v = std::clamp (value, 0, 127);
    const double lo = std::log (0.1), hi = std::log (50.0);
    // The scale is logarithmic, from 0.1 Hz at 0 to 50 Hz at 127; 35 is pinned to 0.55, where the
    // curve gives about 0.554.
    const float hz = v == 35 ? 0.55f : (float) std::exp (lo + (hi - lo) * v / 127.0);
    left.setRate (hz);
    right.setRate (hz);
}

void Chorus::setDepth (int value) noexcept
{
    // The doubled square law reaches about 2.0 at 127, while 90 is pinned to exactly 1.0 instead
    // of about 1.004.
    const float depth = value == 90 ? 1.0f : squaredTimes (value, 6.200012e-5f) * 2.0f;
    left.setDepth (depth);
    right.setDepth (depth);
}

void Chorus::setHostRate (int rate) noexcept
{
    // The lines are built for 44100, which is also hostRate's initial value, so skipping an equal
    // rate is right even on the first call.
    if (rate <= 0 || rate == hostRate)
        return;

    hostRate = rate;
    left.setSampleRate (rate);
    right.setSampleRate (rate);
}

void Chorus::reset() noexcept
{
    left.reset();
    right.reset();
}

void Chorus::process (StereoFrame* buffer, int frames) noexcept
{
    float l[kChunk], r[kChunk];

    for (int done = 0; done < frames; done += kChunk)
    {
        const int n = std::min (kChunk, frames - done);
        StereoFrame* frame = buffer + done;
        for (int i = 0; i < n; ++i)
        {
            l[i] = frame[i].left;
            r[i] = frame[i].right;
        }

        right.process (r, r, n);
        left.process (l, l, n);

        for (int i = 0; i < n; ++i)
            frame[i] = StereoFrame { l[i], r[i] };
    }
}

} // namespace tulvo
