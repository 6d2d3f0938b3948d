#include "filters/AlternativeFilter.h"

#include "filters/FilterShapes.h"
#include "filters/LadderFilter.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <initializer_list>

namespace tulvo
{

namespace
{
using namespace filter_sse;

enum class Variant
{
    plain,
    lp303,    // stage 1 integrates with tan(w), solved with tan(w/2)
    bandStop  // BS24
};

Variant variantOf (int type) noexcept
{
    return type == filterLP303 ? Variant::lp303 : type == filterBS24 ? Variant::bandStop : Variant::plain;
}

// The input runs at 1/16 (doubled on the way in, so at 1/8 into the loop)
// and the output is raised by 8 again: the loop's states stay inside the
// curves' near-linear range at ordinary levels, and LP24 keeps unity at DC.
constexpr float kInputScale = 1.0f / 16.0f;
constexpr float kOutputScale = 8.0f;

// Weights of the shaped input v and the stage outputs y1..y4, the output
// scale folded in (a power of two, so the products are exact).
struct TapVectors
{
    __m128 v, y1, y2, y3, y4;

    explicit TapVectors (const LadderTap& t) noexcept
        : v (splat (t.shaped * kOutputScale)), y1 (splat (t.s1 * kOutputScale)), y2 (splat (t.s2 * kOutputScale)),
          y3 (splat (t.s3 * kOutputScale)), y4 (splat (t.s4 * kOutputScale))
    {
    }

    __m128 mix (__m128 a, __m128 b, __m128 c, __m128 d, __m128 e) const noexcept
    {
        const __m128 low = _mm_add_ps (_mm_mul_ps (a, v), _mm_mul_ps (b, y1));
        const __m128 high = _mm_add_ps (_mm_mul_ps (c, y2), _mm_add_ps (_mm_mul_ps (d, y3), _mm_mul_ps (e, y4)));
        return _mm_add_ps (low, high);
    }
};

inline __m128 reciprocal (__m128 a) noexcept { return _mm_div_ps (splat (1.0f), a); }

// A stage's gain for the frame. The wrapping curves fold back beyond
// +-sqrt(3), where their slope through the origin turns negative; a stage
// with a negative gain pushes its integrator away from zero instead of
// towards it, and a loud note would then run the state away without bound.
// Their stages take the slope's size instead, which changes nothing where
// the curve rises and leaves the fold to the input, where it stays stable.
template <int Shape>
inline __m128 stageSlope (__m128 z) noexcept
{
    if constexpr (Shape == shapePolyWrap || Shape == shapeAsymWrap)
        return absolute (filterShapeSlope<Shape> (z));
    else
        return filterShapeSlope<Shape> (z);
}

template <Variant V, int Shape>
void runAlternative (AlternativeFilter& f, float* lanes, int frames, const TapVectors& tap) noexcept
{
    __m128 z1 = _mm_load_ps (f.z1), z2 = _mm_load_ps (f.z2), z3 = _mm_load_ps (f.z3), z4 = _mm_load_ps (f.z4);
    __m128 inPrev = _mm_load_ps (f.inPrev);
    __m128 d = _mm_load_ps (f.d.value), d2 = _mm_load_ps (f.d2.value), k = _mm_load_ps (f.k.value);
    const __m128 dStep = _mm_load_ps (f.d.step), d2Step = _mm_load_ps (f.d2.step), kStep = _mm_load_ps (f.k.step);
    const __m128 one = splat (1.0f), two = splat (2.0f);

    for (int i = 0; i < frames; ++i)
    {
        float* frame = lanes + kFilterLanes * i;
        const __m128 x = _mm_loadu_ps (frame);

        const __m128 e = _mm_mul_ps (x, splat (kInputScale));
        const __m128 a = _mm_mul_ps (_mm_add_ps (inPrev, e), splat (0.5f));
        inPrev = e;

        // Each curve as a gain at the operating point the states give.
        const __m128 g0 = filterShapeSlope<Shape> (_mm_sub_ps (_mm_mul_ps (two, a), _mm_mul_ps (k, _mm_sub_ps (z4, a))));
        const __m128 g1 = stageSlope<Shape> (z1);
        const __m128 g2 = stageSlope<Shape> (z2);
        const __m128 g3 = stageSlope<Shape> (z3);
        const __m128 g4 = stageSlope<Shape> (z4);

        // The loop, solved for the last stage's output y4.
        const __m128 g1d = _mm_mul_ps (g1, d), g2d = _mm_mul_ps (g2, d), g3d = _mm_mul_ps (g3, d);
        const __m128 p4 = reciprocal (_mm_add_ps (one, _mm_mul_ps (g4, d)));
        const __m128 p3 = reciprocal (_mm_add_ps (one, g3d));
        const __m128 q3 = _mm_mul_ps (p4, g3d);
        const __m128 p2 = reciprocal (_mm_add_ps (one, g2d));
        const __m128 q2 = _mm_mul_ps (_mm_mul_ps (p3, g2d), q3);
        const __m128 p1 = reciprocal (_mm_add_ps (one, g1d));
        const __m128 q1 = _mm_mul_ps (_mm_mul_ps (p2, g1d), q2);
        const __m128 q0 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (g0, d), p1), q1);

        __m128 sum = _mm_mul_ps (p4, z4);
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_mul_ps (q3, p3), z3));
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_mul_ps (q2, p2), z2));
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_mul_ps (q1, p1), z1));
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_mul_ps (_mm_add_ps (k, two), q0), e));
        const __m128 y4 = _mm_div_ps (sum, _mm_add_ps (_mm_mul_ps (q0, k), one));

        // Stage outputs from y4, and the integrators' trapezoidal updates.
        const __m128 v = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (two, e), _mm_mul_ps (k, _mm_sub_ps (y4, e))), g0);
        const __m128 firstD = V == Variant::lp303 ? d2 : d;
        const __m128 y1 = _mm_mul_ps (_mm_mul_ps (g1, p1), _mm_add_ps (z1, _mm_mul_ps (d, v)));
        z1 = _mm_add_ps (z1, _mm_mul_ps (_mm_mul_ps (two, firstD), _mm_sub_ps (v, y1)));
        const __m128 y2 = _mm_mul_ps (_mm_mul_ps (g2, p2), _mm_add_ps (z2, _mm_mul_ps (d, y1)));
        z2 = _mm_add_ps (z2, _mm_mul_ps (_mm_mul_ps (two, d), _mm_sub_ps (y1, y2)));
        const __m128 y3 = _mm_mul_ps (_mm_mul_ps (g3, p3), _mm_add_ps (z3, _mm_mul_ps (d, y2)));
        z3 = _mm_add_ps (z3, _mm_mul_ps (_mm_mul_ps (two, d), _mm_sub_ps (y2, y3)));
        z4 = _mm_add_ps (z4, _mm_mul_ps (_mm_mul_ps (two, d), _mm_sub_ps (y3, _mm_mul_ps (g4, y4))));

        __m128 out = tap.mix (v, y1, y2, y3, y4);
        if constexpr (V == Variant::bandStop)
        {
            // The input at full scale against the band-pass at the loop's
            // 1/16 scale, the result raised by 8 like every other output.
            const __m128 bandPass = _mm_mul_ps (out, splat (1.0f / kOutputScale));
            const __m128i bits = _mm_xor_si128 (toSampleBits (x), toSampleBits (bandPass));
            out = _mm_mul_ps (_mm_cvtepi32_ps (bits), splat (kOutputScale / 32768.0f));
        }
        _mm_storeu_ps (frame, out);

        d = _mm_add_ps (d, dStep);
        k = _mm_add_ps (k, kStep);
        d2 = _mm_add_ps (d2, d2Step);
    }

    _mm_store_ps (f.z1, z1);
    _mm_store_ps (f.z2, z2);
    _mm_store_ps (f.z3, z3);
    _mm_store_ps (f.z4, z4);
    _mm_store_ps (f.inPrev, inPrev);
    _mm_store_ps (f.d.value, d);
    _mm_store_ps (f.k.value, k);
    _mm_store_ps (f.d2.value, d2);
}

template <Variant V>
void runVariant (AlternativeFilter& f, float* lanes, int frames, int shape, const TapVectors& tap) noexcept
{
    withFilterShape (shape, [&] (auto s) { runAlternative<V, decltype (s)::value> (f, lanes, frames, tap); });
}
} // namespace

//==============================================================================
void AlternativeFilter::clearState (int lane) noexcept
{
    z1[lane] = z2[lane] = z3[lane] = z4[lane] = inPrev[lane] = 0.0f;
}

void AlternativeFilter::clearLane (int lane) noexcept
{
    clearState (lane);
    d.clear (lane);
    d2.clear (lane);
    k.clear (lane);
}

void AlternativeFilter::tune (int lane, float w, float r, int frames) noexcept
{
    const double omega = std::min ((double) clampFilterOmega (w), (double) kMaxOmega);
    d.tune (lane, (float) std::tan (0.5 * omega), frames);
    d2.tune (lane, (float) std::tan (std::min (omega, (double) kMaxLp303Omega)), frames);
    k.tune (lane, 8.0f * clampResonance (r), frames);
}

void AlternativeFilter::process (float* lanes, int frames, int type, int shape) noexcept
{
    if (frames <= 0)
        return;

    d.holdWithin (frames, 0.0f, kMaxD);
    d2.holdWithin (frames, 0.0f, kMaxD2);
    k.holdWithin (frames, 0.0f, kMaxK);

    const TapVectors tap (ladderTap (type));
    switch (variantOf (type))
    {
        case Variant::lp303: runVariant<Variant::lp303> (*this, lanes, frames, shape, tap); break;
        case Variant::bandStop: runVariant<Variant::bandStop> (*this, lanes, frames, shape, tap); break;
        case Variant::plain: runVariant<Variant::plain> (*this, lanes, frames, shape, tap); break;
    }
}

void AlternativeFilter::skip (int frames) noexcept
{
    d.skip (frames);
    d2.skip (frames);
    k.skip (frames);
}

std::uint32_t AlternativeFilter::nonFiniteLanes() const noexcept
{
    __m128 finite = finiteMask (_mm_load_ps (z1));
    for (const float* v : { z2, z3, z4, inPrev })
        finite = _mm_and_ps (finite, finiteMask (_mm_load_ps (v)));
    return (std::uint32_t) (~_mm_movemask_ps (finite) & 0xF);
}

} // namespace tulvo
