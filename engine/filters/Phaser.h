#pragma once

#include "filters/FilterCoefficient.h"

#include <cstdint>

namespace tulvo
{

// The voice filter as a phaser (types "PH6" to "PH16"): a chain of identical
// first-order all-pass stages whose break frequency follows the cutoff, fed
// back from its own output by the resonance, shaped on the way in and added
// to the dry input. Four voices at once, one per SSE lane.
struct alignas (16) Phaser
{
    static constexpr int kMaxStages = 16;

    FilterCoefficient w;         // angular cutoff, radians per internal sample
    FilterCoefficient feedback;  // the resonance, 0..1
    float chainOut[kFilterLanes] {};             // the chain's output of the previous frame
    float stage[kMaxStages][kFilterLanes] {};    // all-pass states; a shorter chain leaves the rest as they are

    void clearState (int lane) noexcept;
    void clearLane (int lane) noexcept;  // state and tuning

    // omega in radians per internal sample, r in 0..1, both clamped to the
    // stable range; frames <= 0 sets, otherwise ramps over that many frames.
    void tune (int lane, float omega, float r, int frames) noexcept;

    // Filters frames x 4 floats in place through 6, 8, 12 or 16 stages (any
    // other count is rounded up to the next of these, 16 at most) with a
    // FilterShape.
    // Alt off feeds the chain back with a positive sign; on, negatively and
    // with half the input added back into the loop.
    void process (float* lanes, int frames, int stages, int shape, bool alt) noexcept;

    void skip (int frames) noexcept;  // ramps on without filtering

    std::uint32_t nonFiniteLanes() const noexcept;  // bit per lane whose state is NaN or infinite
};

// The stage count of a phaser type, 0 for any other type.
int phaserStages (int type) noexcept;

} // namespace tulvo
