#include "effects/Limiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace tulvo
{

namespace
{

constexpr int kDefaultHostRate = 44100;
constexpr int kHalfWindow = Limiter::kWindowLength / 2;
constexpr std::uint32_t kWindowMask = Limiter::kWindowLength - 1;

// The smallest target gain: keeps 1 / gain, and so the exponential release,
// finite for any finite or infinite peak.
constexpr float kMinimumGain = 1e-30f;

std::array<float, kHalfWindow> makeWindow() noexcept
{
    std::array<float, kHalfWindow> w {};
    float sum = 0.0f;
    for (int k = 1; k <= kHalfWindow; ++k)
    {
        w[(std::size_t) (k - 1)] = (float) std::sin ((double) k * 3.14159265358979323846 / 65.0);
        sum += w[(std::size_t) (k - 1)];
    }

    const float scale = 1.0f / (2.0f * sum);
    for (float& weight : w)
        weight *= scale;
    return w;
}

// The ceiling, with a sample that is not a number silenced rather than
// handed to the host.
inline float clampToCeiling (float x) noexcept
{
    if (x > Limiter::kCeiling)
        return Limiter::kCeiling;
    if (x < -Limiter::kCeiling)
        return -Limiter::kCeiling;
    return x == x ? x : 0.0f;
}

} // namespace

const float* Limiter::window() noexcept
{
    // Built once, by whichever engine is constructed first, under the
    // language's guarantee for function-local statics.
    static const std::array<float, kHalfWindow> table = makeWindow();
    return table.data();
}

Limiter::Limiter() noexcept
    : hostRate (kDefaultHostRate),
      weights (window())
{
    std::fill (std::begin (gainHistory), std::end (gainHistory), 1.0f);
    releaseFrames = computeReleaseFrames();
}

int Limiter::computeReleaseFrames() const noexcept
{
    const double ms = std::exp (std::log (5.0) + (std::log (2000.0) - std::log (5.0)) * releaseValue / 127.0);
    const float frames = (float) ms * (float) hostRate * 0.001f;

    // Clamped while still a float: an absurd host rate must not overflow the int.
    if (! (frames < 2.0e9f))
        return 2000000000;
    return std::max (1, (int) frames);
}

void Limiter::setRelease (int value) noexcept
{
    releaseValue = std::clamp (value, 0, 127);
    releaseFrames = computeReleaseFrames();
}

void Limiter::setLookAhead (int value) noexcept
{
    lookAhead = std::clamp (value, 0, 127);
}

void Limiter::setReleaseShape (int value) noexcept
{
    exponentialRelease = value != 0;
}

void Limiter::setHostRate (int rate) noexcept
{
    if (rate <= 0 || rate == hostRate)
        return;

    hostRate = rate;
    releaseFrames = computeReleaseFrames();
}

void Limiter::resetGain() noexcept
{
    gain = 1.0f;
    holdFrames = 0;
    releaseStep = 0.0f;
    releaseLogFactor = 0.0f;
    releaseFramesLeft = 0;
    gainWritePosition = 0;
    lowestGain = 1.0f;
    std::fill (std::begin (gainHistory), std::end (gainHistory), 1.0f);
}

void Limiter::reset() noexcept
{
    resetGain();
    frameWritePosition = 0;
    std::fill (std::begin (delayedFrames), std::end (delayedFrames), StereoFrame { 0.0f, 0.0f });
}

void Limiter::passBy (const StereoFrame* buffer, int frames) noexcept
{
    // Only the last window's worth can still be in the look-ahead.
    const int first = std::max (0, frames - kWindowLength);
    for (int n = first; n < frames; ++n)
    {
        delayedFrames[frameWritePosition] = buffer[n];
        frameWritePosition = (frameWritePosition + 1u) & kWindowMask;
    }
}

void Limiter::resume() noexcept
{
    resetGain();

    float peak = 0.0f;
    for (const StereoFrame& f : delayedFrames)
        peak = std::fmax (peak, std::fmax (std::fabs (f.left), std::fabs (f.right)));
    if (peak > kCeiling)
    {
        // As if the peak had just arrived, with the whole history already
        // holding the lowered gain.
        gain = std::max (kMinimumGain, kCeiling / peak);
        holdFrames = kHoldFrames;
        std::fill (std::begin (gainHistory), std::end (gainHistory), gain);
    }
}

int Limiter::latency() const noexcept
{
    return kWindowLength - (63 - 63 * lookAhead / 127);
}

void Limiter::startRelease() noexcept
{
    releaseFramesLeft = releaseFrames;
    releaseExponential = exponentialRelease;
    releaseStep = (1.0f - gain) / (float) releaseFrames;
    releaseLogFactor = std::log (1.0f / gain) / (float) releaseFrames;
}

void Limiter::process (StereoFrame* buffer, int frames) noexcept
{
    const std::uint32_t readOffset = (std::uint32_t) (63 - 63 * lookAhead / 127);
    float lowest = 1.0f;

    for (int n = 0; n < frames; ++n)
    {
        // The newest target gain sits just before the write position, the
        // oldest at it; the weights peak in the middle of the history.
        const std::uint32_t p = gainWritePosition;
        float g = 0.0f;
        for (std::uint32_t k = 0; k < (std::uint32_t) kHalfWindow; ++k)
            g += weights[k] * (gainHistory[(p - 1u - k) & kWindowMask] + gainHistory[(p + k) & kWindowMask]);

        const StereoFrame in = buffer[n];
        const StereoFrame delayed = delayedFrames[(frameWritePosition + readOffset) & kWindowMask];
        buffer[n].left = clampToCeiling (g * delayed.left);
        buffer[n].right = clampToCeiling (g * delayed.right);

        delayedFrames[frameWritePosition] = in;
        frameWritePosition = (frameWritePosition + 1u) & kWindowMask;

        lowest = std::min (lowest, g);

        // Instant attack. A sample that is not a number takes no part, and
        // does not hide a peak in the other channel.
        const float peak = std::fmax (std::fabs (in.left), std::fabs (in.right));
        if (peak > kCeiling && kCeiling / peak < gain)
        {
            gain = std::max (kMinimumGain, kCeiling / peak);
            holdFrames = kHoldFrames;
            releaseFramesLeft = 0;
        }

        gainHistory[p & kWindowMask] = gain;
        ++gainWritePosition;

        if (holdFrames > 0)
        {
            if (--holdFrames == 0)
                startRelease();
        }
        else if (releaseFramesLeft > 0)
        {
            // Counted back from unity rather than summed up from the start,
            // so that rounding cannot carry the gain past 1 early nor leave it
            // short at the end: the release ends on exactly 1.
            const float left = (float) --releaseFramesLeft;
            gain = releaseExponential ? std::exp (-left * releaseLogFactor) : 1.0f - left * releaseStep;
        }
    }

    lowestGain = lowest;
}

} // namespace tulvo
