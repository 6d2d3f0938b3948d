/*
 * Runs a resonant four-stage low-pass ladder on four voices at once and forms the filter types as
 * weighted sums of its shaped input and stage outputs. Tuning turns cutoff and resonance into
 * per-frame ramps; processing holds those ramps in range, then picks a kernel compiled for the
 * type's variant and the shape. The kernel works on register copies of the states and ramp values,
 * filters the block in place and stores them back, so the next block carries on where this one
 * ended.
 */
#include "filters/LadderFilter.h"

#include "filters/FilterShapes.h"

#include <algorithm>
#include <emmintrin.h>
#include <initializer_list>

namespace tulvo
{

// In the plain kernel a steady input brings the stage outputs to the level of the shaped input, so
// a type's weights add up to its gain at zero frequency: 1 for LP12, 1 - 2 + 1 = 0 for HP12, 4 - 8
// + 4 = 0 for BP24.
LadderTap ladderTap (int type) noexcept
{
    switch (type)
    {
        case filterLP12: return { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        case filterBP12: return { 0.0f, 2.0f, -2.0f, 0.0f, 0.0f };
        case filterBP24:
        case filterBS24: return { 0.0f, 0.0f, 4.0f, -8.0f, 4.0f };
        case filterHP12: return { 1.0f, -2.0f, 1.0f, 0.0f, 0.0f };
        case filterHP24: return { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f };
        case filterLP6: return { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
        case filterLP18: return { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f };
        default: return { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };  // LP24, LP303
    }
}

namespace
{
using namespace filter_sse;

constexpr float kNewWeight = 0.7692308f;   // 1 / 1.3
constexpr float kOldWeight = 0.23076925f;  // 0.3 / 1.3

enum class Variant
{
    plain,       // LP12 .. HP24
    lp303,       // first stage at g1
    saturating,  // LP6, LP18: every stage input saturated
    bandStop     // BS24: the input and the band-pass mixed bit by bit
};

Variant variantOf (int type) noexcept
{
    switch (type)
    {
        case filterLP303: return Variant::lp303;
        case filterLP6:
        case filterLP18: return Variant::saturating;
        case filterBS24: return Variant::bandStop;
        default: return Variant::plain;
    }
}

// The weights add up to 1, so a steady signal passes at its own level; a step from 0 to 1 gives
// 0.769 first, then 1.
inline __m128 oneZero (__m128 now, __m128 before) noexcept
{
    return _mm_add_ps (_mm_mul_ps (now, splat (kNewWeight)), _mm_mul_ps (before, splat (kOldWeight)));
}

// 1.5z / sqrt ((1.5z)^2 + 1): a gain of 1.5 that eases into +-1.
inline __m128 saturateStageInput (__m128 z) noexcept
{
    // A z of 1 gives 1.5 / sqrt (3.25) = 0.832. The added 1 keeps the argument of reciprocalSqrt
    // away from 0, where its estimate is infinite.
    const __m128 y = _mm_mul_ps (z, splat (1.5f));
    return _mm_mul_ps (y, reciprocalSqrt (_mm_add_ps (_mm_mul_ps (y, y), splat (1.0f))));
}

struct TapVectors
{
    __m128 shaped, s1, s2, s3, s4;

    explicit TapVectors (const LadderTap& t) noexcept
        : shaped (splat (t.shaped)), s1 (splat (t.s1)), s2 (splat (t.s2)), s3 (splat (t.s3)), s4 (splat (t.s4))
    {
    }

    __m128 mix (__m128 o, __m128 a, __m128 b, __m128 c, __m128 d) const noexcept
    {
        const __m128 low = _mm_add_ps (_mm_mul_ps (o, shaped), _mm_mul_ps (a, s1));
        const __m128 high = _mm_add_ps (_mm_mul_ps (b, s2), _mm_add_ps (_mm_mul_ps (c, s3), _mm_mul_ps (d, s4)));
        return _mm_add_ps (low, high);
    }
};

template <Variant V, int Shape>
void runLadder (LadderFilter& f, float* lanes, int frames, const TapVectors& tap) noexcept
{
    __m128 s1 = _mm_load_ps (f.s1), s2 = _mm_load_ps (f.s2), s3 = _mm_load_ps (f.s3), s4 = _mm_load_ps (f.s4);
    __m128 shapedPrev = _mm_load_ps (f.shapedPrev);
    __m128 g = _mm_load_ps (f.g.value), k = _mm_load_ps (f.k.value), g1 = _mm_load_ps (f.g1.value);
    const __m128 gStep = _mm_load_ps (f.g.step), kStep = _mm_load_ps (f.k.step), g1Step = _mm_load_ps (f.g1.step);
    const __m128 half = splat (0.5f);

    for (int i = 0; i < frames; ++i)
    {
        float* frame = lanes + kFilterLanes * i;
        const __m128 x = _mm_loadu_ps (frame);

        // s4 is still the previous frame's output, so the loop has one frame of delay. Adding half
        // of x back offsets level lost to the feedback: leaving the curve aside, a steady input at
        // k = 8 settles at (1 + 4) / 9 = 0.56 of its level, not at 1 / 9.
        const __m128 u = _mm_sub_ps (x, _mm_mul_ps (k, _mm_sub_ps (s4, _mm_mul_ps (half, x))));
        const __m128 o = applyFilterShape<Shape> (u);

        __m128 in1 = oneZero (o, shapedPrev);
        __m128 in2, in3, in4;
        if constexpr (V == Variant::saturating)
        {
            in1 = saturateStageInput (in1);
            // The new outputs stay apart from s1 to s3 until the last input is formed, because
            // oneZero needs a stage's output from both after and before this frame's update.
            const __m128 n1 = _mm_add_ps (s1, _mm_mul_ps (_mm_sub_ps (in1, s1), g));
            in2 = saturateStageInput (oneZero (n1, s1));
            const __m128 n2 = _mm_add_ps (s2, _mm_mul_ps (_mm_sub_ps (in2, s2), g));
            in3 = saturateStageInput (oneZero (n2, s2));
            const __m128 n3 = _mm_add_ps (s3, _mm_mul_ps (_mm_sub_ps (in3, s3), g));
            in4 = saturateStageInput (oneZero (n3, s3));
            s1 = n1;
            s2 = n2;
            s3 = n3;
        }
        else
        {
            const __m128 firstG = V == Variant::lp303 ? g1 : g;
            // A stage moves by the fraction g towards its input, which puts its pole at 1 - g: at
            // most 1 for g = 0, and -0.157 at kMaxG.
            const __m128 n1 = _mm_add_ps (s1, _mm_mul_ps (_mm_sub_ps (in1, s1), firstG));
            in2 = oneZero (n1, s1);
            const __m128 n2 = _mm_add_ps (s2, _mm_mul_ps (_mm_sub_ps (in2, s2), g));
            in3 = oneZero (n2, s2);
            const __m128 n3 = _mm_add_ps (s3, _mm_mul_ps (_mm_sub_ps (in3, s3), g));
            in4 = oneZero (n3, s3);
            s1 = n1;
            s2 = n2;
            s3 = n3;
        }
        s4 = _mm_add_ps (s4, _mm_mul_ps (_mm_sub_ps (in4, s4), g));

        __m128 out = tap.mix (o, s1, s2, s3, s4);
        if constexpr (V == Variant::bandStop)
        {
            // Equal samples cancel to 0. Inputs of 0.5 and 0.25 become 16384 and 8192, whose
            // exclusive or is 24576, so 0.75 comes out.
            const __m128i bits = _mm_xor_si128 (toSampleBits (x), toSampleBits (out));
            out = _mm_mul_ps (_mm_cvtepi32_ps (bits), splat (1.0f / 32768.0f));
        }
        _mm_storeu_ps (frame, out);

        shapedPrev = o;
        // Stepping comes after the frame's work: a ramp from 0.2 to 0.6 over 4 frames filters with
        // 0.2, 0.3, 0.4 and 0.5 and leaves 0.6 as the value to store.
        g = _mm_add_ps (g, gStep);
        k = _mm_add_ps (k, kStep);
        g1 = _mm_add_ps (g1, g1Step);
    }

    _mm_store_ps (f.s1, s1);
    _mm_store_ps (f.s2, s2);
    _mm_store_ps (f.s3, s3);
    _mm_store_ps (f.s4, s4);
    _mm_store_ps (f.shapedPrev, shapedPrev);
    _mm_store_ps (f.g.value, g);
    _mm_store_ps (f.k.value, k);
    _mm_store_ps (f.g1.value, g1);
}

template <Variant V>
void runVariant (LadderFilter& f, float* lanes, int frames, int shape, const TapVectors& tap) noexcept
{
    withFilterShape (shape, [&] (auto s) { runLadder<V, decltype (s)::value> (f, lanes, frames, tap); });
}
} // namespace

//==============================================================================
void LadderFilter::clearState (int lane) noexcept
{
    // The tuning is left alone, so the lane starts again from silence at its current cutoff and
    // resonance.
    s1[lane] = s2[lane] = s3[lane] = s4[lane] = shapedPrev[lane] = 0.0f;
}

// With g at 0 the stages stay at 0 until the lane is tuned; a tune over several frames then ramps
// up from 0.
void LadderFilter::clearLane (int lane) noexcept
{
    clearState (lane);
    g.clear (lane);
    g1.clear (lane);
    k.clear (lane);
}

void LadderFilter::tune (int lane, float w, float r, int frames) noexcept
{
    const double omega = (double) clampFilterOmega (w);
    g.tune (lane, (float) ladderStageCoefficient (omega), frames);
    // An omega of 2.5 would put this stage at 5, so it is held at 4.
    g1.tune (lane, (float) ladderStageCoefficient (std::min (2.0 * omega, kMaxLp303StageAngle)), frames);
    k.tune (lane, (float) ladderFeedbackGain (omega, (double) clampResonance (r)), frames);
}

void LadderFilter::process (float* lanes, int frames, int type, int shape) noexcept
{
    if (frames <= 0)
        return;

    // This has to come before the kernel, which steps the ramps without checking them.
    g.holdWithin (frames, 0.0f, kMaxG);
    g1.holdWithin (frames, 0.0f, kMaxG1);
    k.holdWithin (frames, 0.0f, kMaxK);

    const TapVectors tap (ladderTap (type));
    switch (variantOf (type))
    {
        case Variant::lp303: runVariant<Variant::lp303> (*this, lanes, frames, shape, tap); break;
        case Variant::saturating: runVariant<Variant::saturating> (*this, lanes, frames, shape, tap); break;
        case Variant::bandStop: runVariant<Variant::bandStop> (*this, lanes, frames, shape, tap); break;
        case Variant::plain: runVariant<Variant::plain> (*this, lanes, frames, shape, tap); break;
    }
}

void LadderFilter::skip (int frames) noexcept
{
    // Nothing is held in range here; the next process call does that before it uses the values.
    g.skip (frames);
    g1.skip (frames);
    k.skip (frames);
}

std::uint32_t LadderFilter::nonFiniteLanes() const noexcept
{
    __m128 finite = finiteMask (_mm_load_ps (s1));
    for (const float* v : { s2, s3, s4, shapedPrev })
        finite = _mm_and_ps (finite, finiteMask (_mm_load_ps (v)));
    // With only lane 2 faulty the finite mask is binary 1011 and the result 0100; 0xF drops the
    // upper bits that the inversion sets.
    return (std::uint32_t) (~_mm_movemask_ps (finite) & 0xF);
}

} // namespace tulvo
