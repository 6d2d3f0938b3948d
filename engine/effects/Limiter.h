#pragma once

#include "core/StereoFrame.h"

#include <cstdint>

namespace tulvo
{

// Keeps the host-rate output within +-32767 with a look-ahead peak limiter:
// a peak lowers the target gain at once and holds it for 64 frames, the
// applied gain is the target's history smoothed by a 64-tap half-sine window,
// and the signal is delayed so that with full look-ahead the reduced gain is
// in place before the peak leaves. A final clamp catches what the look-ahead
// did not.
class Limiter
{
public:
    static constexpr int kWindowLength = 64;
    static constexpr int kHoldFrames = 64;
    static constexpr float kCeiling = 32767.0f;

    Limiter() noexcept;

    // Raw parameter values. "Limit Release" 0..127 (5 ms to 2000 ms),
    // "Limit Look Ahead" 0..127 (1 to 64 frames of delay), "Limit Release
    // Shape" (0 linear, otherwise exponential). Length and shape apply from
    // the next release that starts.
    void setRelease (int value) noexcept;
    void setLookAhead (int value) noexcept;
    void setReleaseShape (int value) noexcept;

    // The render loop calls this every block with the host rate; a change
    // recomputes the release length. A rate of 0 or less is ignored.
    void setHostRate (int hostRate) noexcept;

    // Forgets everything it held, as when constructed: the delayed frames
    // become silence and the gain is unity.
    void reset() noexcept;

    // While switched off: the frames go by unchanged, and the look-ahead
    // keeps the latest of them, so that when the limiter comes back on its
    // delayed output continues from the sound that passed instead of from
    // silence or from frames held since it was switched off.
    void passBy (const StereoFrame* buffer, int frames) noexcept;

    // Switched on again: the gain starts from unity, already lowered for
    // any peak among the frames the look-ahead holds, whose first frames
    // leave before a peak could be seen arriving.
    void resume() noexcept;

    void process (StereoFrame* buffer, int frames) noexcept;

    // The lowest smoothed gain applied during the last process call (1 when
    // nothing was limited), for the engine to post to the meter.
    float postedGain() const noexcept { return lowestGain; }

    // Frames between a frame's arrival and its departure: 64 at full
    // look-ahead, 1 at none.
    int latency() const noexcept;

    float targetGain() const noexcept { return gain; }
    int releaseLength() const noexcept { return releaseFrames; }

    // The process-wide half-sine window, 32 weights applied symmetrically;
    // all 64 taps together sum to 1.
    static const float* window() noexcept;

private:
    int computeReleaseFrames() const noexcept;
    void startRelease() noexcept;
    void resetGain() noexcept;

    float gain = 1.0f;
    int holdFrames = 0;
    float releaseStep = 0.0f;       // linear: gain per frame
    float releaseLogFactor = 0.0f;  // exponential: log of the gain ratio per frame
    int releaseFramesLeft = 0;
    bool releaseExponential = false;  // the shape of the release under way
    int releaseFrames = 1000;
    std::uint32_t gainWritePosition = 0;  // wraps; only its low 6 bits index the history
    std::uint32_t frameWritePosition = 0;
    int lookAhead = 127;
    bool exponentialRelease = false;
    int releaseValue = 0;
    int hostRate;
    const float* weights;
    float lowestGain = 1.0f;
    float gainHistory[kWindowLength];
    StereoFrame delayedFrames[kWindowLength] {};
};

} // namespace tulvo
