#pragma once

#include "filters/FilterCoefficient.h"

#include <cstdint>

namespace tulvo
{

// The kernel a voice filter runs with its Alt switch on: a four-stage ladder
// in zero-delay-feedback form (trapezoidal integrators, the feedback loop
// solved in closed form every frame). The shape acts on the input and on
// every stage; for the frame each curve is replaced by its slope through the
// origin at the present operating point, which keeps the loop linear and so
// solvable by division. Four voices at once, one per SSE lane.
struct alignas (16) AlternativeFilter
{
    float z1[kFilterLanes] {};  // integrator states
    float z2[kFilterLanes] {};
    float z3[kFilterLanes] {};
    float z4[kFilterLanes] {};
    float inPrev[kFilterLanes] {};  // the previous frame's scaled input

    FilterCoefficient d;   // tan(w/2), the integrator gain
    FilterCoefficient d2;  // tan(w): the "LP303" first stage integrates an octave up
    FilterCoefficient k;   // 8 x resonance, the feedback gain

    // A curve's slope through the origin falls to -0.5 on the wrap shapes,
    // and a stage's loop gain 1 + slope x tan(w/2) must stay well above 0:
    // near tan(w/2) = 2 the loop divides by almost nothing and the output
    // swells far beyond its input. The alternative ladder's w is held at 2
    // (cutoffs up to 1.27 x the host rate), where tan(1) = 1.56; a 20 kHz
    // cutoff reaches it only at host rates below 15.7 kHz.
    static constexpr float kMaxOmega = 2.0f;

    // "LP303" integrates its first stage with tan(w) but solves the loop
    // with tan(w/2); with a linear curve the stage stays stable only while
    // tan(w) stays below 1 + tan(w/2), and steeper curve slopes narrow that.
    // Its w is held at 0.7226 (cutoffs up to 0.46 x the host rate), where
    // tan(w) = 0.88 against 1.38: at host rates below 44.1 kHz a 20 kHz
    // cutoff would otherwise ring or diverge there.
    static constexpr float kMaxLp303Omega = 0.72256631f;

    // Ranges the coefficients stay in whatever the ramps do: tan(w/2) at
    // kMaxOmega and tan(w) at kMaxLp303Omega, rounded up, and 8 x the
    // largest resonance.
    static constexpr float kMaxD = 1.5574078f;
    static constexpr float kMaxD2 = 0.88161864f;
    static constexpr float kMaxK = 8.0f;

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
