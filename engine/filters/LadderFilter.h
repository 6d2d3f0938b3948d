#pragma once

#include "filters/FilterCoefficient.h"

#include <cstdint>

namespace tulvo
{

// The voice filter types, in the order of the "Filter Type" parameter.
enum FilterType
{
    filterLP12,
    filterLP24,
    filterBP12,
    filterBP24,
    filterHP12,
    filterHP24,
    filterBS24,
    filterLP6,
    filterLP18,
    filterPH6,
    filterPH8,
    filterPH12,
    filterPH16,
    filterLP303,
    kNumFilterTypes
};

inline bool isPhaserType (int type) noexcept { return type >= filterPH6 && type <= filterPH16; }

// A ladder type's output as weights of the shaped input and the four stage
// outputs; both ladders share them. "BS24" mixes its input with the "BP24"
// weights bit by bit instead, so it carries those here.
struct LadderTap
{
    float shaped, s1, s2, s3, s4;
};

LadderTap ladderTap (int type) noexcept;

// Stage coefficient for angular cutoff w: a fit of the one-pole
// coefficient that puts the ladder's corner at w.
constexpr double ladderStageCoefficient (double w) noexcept
{
    return w * (0.9892 + w * (-0.4342 + w * (0.1381 + w * -0.0202)));
}

// Feedback gain for resonance r (0..1) at w, 8r with a small correction
// for the ladder's loss of loop gain as w grows.
constexpr double ladderFeedbackGain (double w, double r) noexcept
{
    return 8.0 * r * (1.0029 + w * (0.0526 + w * (-0.0926 + w * 0.0218)));
}

// The standard kernel of a voice filter: a shaped, fed-back input into four
// one-pole stages, each fed through a one-zero (1 + 0.3 z^-1) / 1.3, on four
// voices at once, one per SSE lane. Coefficients are tuned once per control
// tick and ramped per frame.
struct alignas (16) LadderFilter
{
    // Stage outputs. A stage's input also takes the stage before it as it
    // was one frame earlier, which is that stage's state before its update,
    // so no separate copies are kept.
    float s1[kFilterLanes] {};
    float s2[kFilterLanes] {};
    float s3[kFilterLanes] {};
    float s4[kFilterLanes] {};
    float shapedPrev[kFilterLanes] {};  // the shaped input of the previous frame

    FilterCoefficient g;   // stage coefficient
    FilterCoefficient g1;  // "LP303" first stage, an octave above the cutoff
    FilterCoefficient k;   // resonance feedback

    // The "LP303" first stage is tuned at 2w, where the stage polynomial
    // turns negative past 4.48 and the stage would grow instead of follow;
    // at low host rates a high cutoff gets there. Its angle is held at 4,
    // where the polynomial is still 0.68: the bound lies above every 20 kHz
    // cutoff at host rates of 15.7 kHz and more, so only a cutoff that would
    // go wrong is changed.
    static constexpr double kMaxLp303StageAngle = 4.0;

    // Ranges the coefficients stay in whatever the ramps do: the stage
    // polynomial's peak, 1.15671 near w = 2.8, rounded up; both g and g1
    // can reach it.
    static constexpr float kMaxG = 1.1568f;
    static constexpr float kMaxG1 = kMaxG;
    static constexpr float kMaxK = 8.1f;  // the correction peaks at 1.011 below kMaxFilterOmega

    void clearState (int lane) noexcept;
    void clearLane (int lane) noexcept;  // state and tuning

    // w in radians per internal sample, r in 0..1, both clamped to the
    // stable range; frames <= 0 sets, otherwise ramps over that many frames.
    void tune (int lane, float w, float r, int frames) noexcept;

    // Filters frames x 4 floats in place with a type of 0..8 or 13 and a
    // FilterShape; any other type gives the LP24 output.
    void process (float* lanes, int frames, int type, int shape) noexcept;

    void skip (int frames) noexcept;  // ramps on without filtering

    std::uint32_t nonFiniteLanes() const noexcept;  // bit per lane whose state is NaN or infinite
};

} // namespace tulvo
