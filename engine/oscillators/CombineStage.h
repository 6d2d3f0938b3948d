#pragma once

#include "core/LaneRamp.h"

#include <cstdint>

namespace tulvo
{

struct Oscillator;

// The 29 ways two oscillator signals meet, by the value of "Combine" and
// "Combine 2". The "dt" twins compute as their plain partners; they differ
// only in what the voice makes of the "Phase" control.
namespace combine
{
enum Mode
{
    off = 0,
    sub,
    mul,
    bitAnd,
    bitOr,
    bitXor,
    add,
    dtSub,
    dtMul,
    dtAnd,
    dtOr,
    dtXor,
    dtAdd,
    sync,
    ringmod,
    pythag,
    dtPythag,
    absAnd,
    absOr,
    absXor,
    dtAbsAnd,
    dtAbsOr,
    dtAbsXor,
    brokenPm,
    pm,
    modAdd,
    dtModAdd,
    rotate,
    dtRotate,
    modeCount
};
} // namespace combine

// The mode kernels: A and B are frames x 4 floats, 16-byte aligned; the
// result goes into A. The bit modes work on images rounded x 32767 (the abs
// ones on B's magnitude), "mod add" and "rotate" on images x 2^31; an image
// that does not fit 32 bits becomes -2^31, as the processor converts.
void combineSubtract (float* a, const float* b, int frames) noexcept;
void combineMultiply (float* a, const float* b, int frames) noexcept;
void combineSum (float* a, const float* b, int frames) noexcept;
void combineAnd (float* a, const float* b, int frames) noexcept;
void combineOr (float* a, const float* b, int frames) noexcept;
void combineXor (float* a, const float* b, int frames) noexcept;
void combineAbsAnd (float* a, const float* b, int frames) noexcept;
void combineAbsOr (float* a, const float* b, int frames) noexcept;
void combineAbsXor (float* a, const float* b, int frames) noexcept;
void combineRingmod (float* a, const float* b, int frames) noexcept;
void combinePythag (float* a, const float* b, int frames) noexcept;
void combineModAdd (float* a, const float* b, int frames) noexcept;
// B x 16, rounded, is the left rotation of A's image (negative: right).
void combineRotate (float* a, const float* b, int frames) noexcept;

// Any mode by value. Off, sync, both phase modulations and values outside
// 0..28 leave A as it is: those modes act elsewhere or not at all.
void combineByMode (int mode, float* a, const float* b, int frames) noexcept;

// Multiplies each frame by the lane's level, stepping the level per frame.
void applyLevel (float* buffer, int frames, LaneRamp& level) noexcept;

// The cross-feed "Oscillator Leakage" 0..100 as its factor (leakage/100)^2.
float leakageFactor (int leakage) noexcept;
// A += L x B and B += L x A, both from the values before.
void applyLeakage (float* a, float* b, int frames, float factor) noexcept;

// Hard sync: `slave` restarts at 0 whenever `master` passes its reset.
// Writes the slave's phases (integers, frames x 4) and advances both.
void syncPhases (Oscillator& master, Oscillator& slave, std::uint32_t* phases, int frames) noexcept;
// The synced slave as a sawtooth, each frame the mean of four sub-steps, so
// that the restart falls between frames instead of on them.
void syncSawOversampled (Oscillator& master, Oscillator& slave, float* out, int frames) noexcept;

} // namespace tulvo
