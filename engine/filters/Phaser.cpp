/*
 * Adds a chain of first-order all-pass stages to the dry input, so that the chain's phase shift
 * cuts notches into the sum, on four voices at once. Tuning stores cutoff and resonance as ramps,
 * and processing holds them in range before it picks a kernel compiled for the chain length and
 * shape. States, ramp values and the chain's last output live in the Phaser between blocks.
 */
#include "filters/Phaser.h"

#include "filters/FilterShapes.h"
#include "filters/LadderFilter.h"

#include <emmintrin.h>

namespace tulvo
{

int phaserStages (int type) noexcept
{
    switch (type)
    {
        case filterPH6: return 6;
        case filterPH8: return 8;
        case filterPH12: return 12;
        case filterPH16: return 16;
        default: return 0;
    }
}

namespace
{
using namespace filter_sse;

template <int Stages, int Shape>
void runPhaser (Phaser& f, float* lanes, int frames, bool alt) noexcept
{
    __m128 states[Stages];
    for (int s = 0; s < Stages; ++s)
        states[s] = _mm_load_ps (f.stage[s]);
    __m128 chainOut = _mm_load_ps (f.chainOut);
    __m128 w = _mm_load_ps (f.w.value), feedback = _mm_load_ps (f.feedback.value);
    const __m128 wStep = _mm_load_ps (f.w.step), feedbackStep = _mm_load_ps (f.feedback.step);

    // Alt off: u = x + fb c. Alt on: u = x - fb (c - x/2). Both as
    // u = x + sign fb (c - addBack x), exactly the same numbers either way.
    const __m128 sign = splat (alt ? -1.0f : 1.0f);
    const __m128 addBack = splat (alt ? 0.5f : 0.0f);
    const __m128 one = splat (1.0f);

    for (int i = 0; i < frames; ++i)
    {
        float* frame = lanes + kFilterLanes * i;
        const __m128 x = _mm_loadu_ps (frame);

        // chainOut is the previous frame's output, so the loop has a delay of one frame and needs
        // no solving.
        const __m128 loop = _mm_mul_ps (sign, _mm_mul_ps (feedback, _mm_sub_ps (chainOut, _mm_mul_ps (addBack, x))));
        __m128 g = applyFilterShape<Shape> (_mm_add_ps (x, loop));

        // Worked out per frame because it is not linear in w, which is what the ramp moves. w = 0
        // gives 1, w = 1 gives 0 and the upper limit gives -0.486; holding w at 0 or above keeps
        // the divisor at 1 or more.
        const __m128 a = _mm_div_ps (_mm_sub_ps (one, w), _mm_add_ps (one, w));
        for (int s = 0; s < Stages; ++s)
        {
            // y must be taken from the old state before that is overwritten. With a = 0 the stage
            // is a plain one-frame delay; for other values between -1 and 1 it keeps the level at
            // every frequency and shifts only the phase.
            const __m128 y = _mm_sub_ps (states[s], _mm_mul_ps (a, g));
            states[s] = _mm_add_ps (_mm_mul_ps (a, y), g);
            g = y;
        }

        chainOut = g;
        // The dry x is added unshaped; the curve acts only on what enters the chain.
        _mm_storeu_ps (frame, _mm_add_ps (x, g));

        w = _mm_add_ps (w, wStep);
        feedback = _mm_add_ps (feedback, feedbackStep);
    }

    for (int s = 0; s < Stages; ++s)
        _mm_store_ps (f.stage[s], states[s]);
    _mm_store_ps (f.chainOut, chainOut);
    _mm_store_ps (f.w.value, w);
    _mm_store_ps (f.feedback.value, feedback);
}

template <int Stages>
void runStages (Phaser& f, float* lanes, int frames, int shape, bool alt) noexcept
{
    withFilterShape (shape, [&] (auto s) { runPhaser<Stages, decltype (s)::value> (f, lanes, frames, alt); });
}
} // namespace

//==============================================================================
void Phaser::clearState (int lane) noexcept
{
    // Clears all 16 stages, also those a shorter chain leaves idle, so a longer chain chosen later
    // finds no old signal in them.
    chainOut[lane] = 0.0f;
    for (auto& s : stage)
        s[lane] = 0.0f;
}

void Phaser::clearLane (int lane) noexcept
{
    clearState (lane);
    w.clear (lane);
    feedback.clear (lane);
}

void Phaser::tune (int lane, float omega, float r, int frames) noexcept
{
    w.tune (lane, clampFilterOmega (omega), frames);
    feedback.tune (lane, clampResonance (r), frames);
}

void Phaser::process (float* lanes, int frames, int stages, int shape, bool alt) noexcept
{
    if (frames <= 0)
        return;

    w.holdWithin (frames, 0.0f, kMaxFilterOmega);
    feedback.holdWithin (frames, 0.0f, 1.0f);

    // A count of 0, which phaserStages gives for other types, would run 6 stages.
    if (stages <= 6)
        runStages<6> (*this, lanes, frames, shape, alt);
    else if (stages <= 8)
        runStages<8> (*this, lanes, frames, shape, alt);
    else if (stages <= 12)
        runStages<12> (*this, lanes, frames, shape, alt);
    else
        runStages<16> (*this, lanes, frames, shape, alt);
}

void Phaser::skip (int frames) noexcept
{
    w.skip (frames);
    feedback.skip (frames);
}

std::uint32_t Phaser::nonFiniteLanes() const noexcept
{
    __m128 finite = finiteMask (_mm_load_ps (chainOut));
    // Idle stages are checked too, so a bad value there is reported even while a shorter chain
    // runs.
    for (const auto& s : stage)
        finite = _mm_and_ps (finite, finiteMask (_mm_load_ps (s)));
    return (std::uint32_t) (~_mm_movemask_ps (finite) & 0xF);
}

} // namespace tulvo
