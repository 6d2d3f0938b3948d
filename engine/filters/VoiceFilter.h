#pragma once

#include "core/LaneRamp.h"
#include "filters/AlternativeFilter.h"
#include "filters/LadderFilter.h"
#include "filters/Phaser.h"

#include <cstdint>

namespace tulvo
{

// One filter slot of a voice group (filter 1 or filter 2), for four voices,
// one per SSE lane: drive gain in, one of three kernels, make-up gain out.
// The type, shape and Alt switch are the engine's and shared by the four
// lanes; cutoff, resonance and drive are each lane's own.
//
// A voice tunes its lane at its first tick with rampFrames 0 and at every
// tick with 64; all three kernels are tuned every time, so switching type
// or Alt mid-note starts from the present cutoff.
struct alignas (16) VoiceFilter
{
    LadderFilter ladder;             // the standard kernel
    AlternativeFilter alternative;   // Alt on, types other than the phasers
    Phaser phaser;                   // "PH6" .. "PH16", whatever Alt says

    // At a voice start: every state of the lane, all three kernels. The
    // tuning is left for the first tick.
    void clearLaneAtStart (int lane) noexcept;

    // At a voice end: states and tuning of the lane.
    void clearLane (int lane) noexcept;

    // w = 2 pi f / internal rate and r in 0..1; both are clamped to what
    // the kernels stay stable at (see kMaxFilterOmega; the alternative
    // ladder and "LP303" hold further on their own). rampFrames <= 0
    // sets the values at once, otherwise they glide there over that many
    // frames from wherever rendering has brought them.
    void tune (int lane, float w, float r, int rampFrames) noexcept;

    // One pass in place over frames x 4 floats: each frame times driveGain,
    // the kernel for type (0..13), shape (0..9) and alt, then times
    // makeUpGain. Both gain ramps are advanced by frames steps here. Lanes
    // outside laneMask come out silent. A sample that is not finite enters
    // and leaves as silence, and a lane whose kernel state has turned
    // non-finite is cleared at the end of the block, so no fault reaches the
    // rest of the chain or outlives the block. Values outside the ranges are
    // taken as their nearest ends.
    void process (float* lanes, int frames, std::uint32_t laneMask, int type, int shape, bool alt, LaneRamp& driveGain,
                  LaneRamp& makeUpGain) noexcept;
};

} // namespace tulvo
