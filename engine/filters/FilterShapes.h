#pragma once

#include <cstdint>
#include <emmintrin.h>
#include <limits>
#include <type_traits>

namespace tulvo
{

// The saturation curves shared by the ladder, the alternative ladder and the
// phaser. Every curve is bounded and maps any input, NaN and infinities
// included, to a finite value: each begins with a clamp whose SSE min/max
// return their second operand for NaN.
enum FilterShape
{
    shapeTanh,
    shapePoly,
    shapeAsym1,
    shapeAsym2,
    shapeHardLimit,
    shapePolyWrap,
    shapeAsymWrap,
    shapeQuantize,
    shapeAsymQuantize,
    shapeAsym3,
    kNumFilterShapes
};

namespace filter_sse
{
inline __m128 splat (float v) noexcept { return _mm_set1_ps (v); }

inline __m128 clampTo (__m128 z, float low, float high) noexcept
{
    return _mm_min_ps (_mm_max_ps (z, splat (low)), splat (high));
}

inline __m128 clampSymmetric (__m128 z, float limit) noexcept { return clampTo (z, -limit, limit); }

inline __m128 signMask() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (INT32_MIN)); }

inline __m128 absolute (__m128 z) noexcept { return _mm_andnot_ps (signMask(), z); }

// mask ? a : b, without SSE4.1's blend.
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// Nearest integer, ties to even, as a float. The caller keeps |z| well
// below 2^31, so the conversion is always exact and in range.
inline __m128 roundToInteger (__m128 z) noexcept { return _mm_cvtepi32_ps (_mm_cvtps_epi32 (z)); }

// All bits set where z is neither NaN nor infinite.
inline __m128 finiteMask (__m128 z) noexcept
{
    return _mm_cmplt_ps (absolute (z), splat (std::numeric_limits<float>::infinity()));
}

// A sample on the +-32768 integer scale, held inside the largest float below
// 2^31 so that the conversion is exact and in range at any level; a sample
// that is not finite gives no bits at all.
inline __m128i toSampleBits (__m128 x) noexcept
{
    const __m128 scaled = _mm_mul_ps (x, splat (32768.0f));
    return _mm_cvtps_epi32 (clampSymmetric (_mm_and_ps (scaled, finiteMask (scaled)), 2147483520.0f));
}

// 1/sqrt(a) to nearly full single precision: the hardware estimate is only
// about 12 bits and differs between processor makers, one Newton step makes
// it accurate and the same everywhere.
inline __m128 reciprocalSqrt (__m128 a) noexcept
{
    const __m128 y = _mm_rsqrt_ps (a);
    return _mm_mul_ps (y, _mm_sub_ps (splat (1.5f), _mm_mul_ps (_mm_mul_ps (splat (0.5f), a), _mm_mul_ps (y, y))));
}

// e^x within about one ulp. The argument is held inside +-88.37626 first,
// where e^x still fits a float; the power of two is built from the exponent
// bits, its integer kept inside -126..127 so the bits stay a normal float.
inline __m128 exponential (__m128 x) noexcept
{
    x = clampSymmetric (x, 88.37626f);
    __m128 n = roundToInteger (_mm_mul_ps (x, splat (1.44269504f)));
    n = clampTo (n, -126.0f, 127.0f);
    // ln 2 in two parts, so x - n ln 2 keeps its low bits.
    __m128 f = _mm_sub_ps (x, _mm_mul_ps (n, splat (0.693359375f)));
    f = _mm_sub_ps (f, _mm_mul_ps (n, splat (-2.12194440e-4f)));

    __m128 p = splat (1.9875691500e-4f);
    p = _mm_add_ps (_mm_mul_ps (p, f), splat (1.3981999507e-3f));
    p = _mm_add_ps (_mm_mul_ps (p, f), splat (8.3334519073e-3f));
    p = _mm_add_ps (_mm_mul_ps (p, f), splat (4.1665795894e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, f), splat (1.6666665459e-1f));
    p = _mm_add_ps (_mm_mul_ps (p, f), splat (5.0000001201e-1f));
    p = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p, _mm_mul_ps (f, f)), f), splat (1.0f));

    const __m128i bits = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvtps_epi32 (n), _mm_set1_epi32 (127)), 23);
    return _mm_mul_ps (p, _mm_castsi128_ps (bits));
}

// A soft clip that reaches exactly 1 with slope 0 at z = 3.
inline __m128 rationalTanh (__m128 z) noexcept
{
    const __m128 z2 = _mm_mul_ps (z, z);
    return _mm_div_ps (_mm_mul_ps (z, _mm_add_ps (splat (27.0f), z2)),
                       _mm_add_ps (splat (27.0f), _mm_mul_ps (splat (9.0f), z2)));
}

// 1.5z - 0.5z^3: reaches 1 with slope 0 at z = 1 and folds back to -1 at 2.
inline __m128 cubic (__m128 z) noexcept
{
    return _mm_mul_ps (z, _mm_sub_ps (splat (1.5f), _mm_mul_ps (splat (0.5f), _mm_mul_ps (z, z))));
}

inline __m128 positive (__m128 z) noexcept { return _mm_cmpgt_ps (z, _mm_setzero_ps()); }
} // namespace filter_sse

// One curve, chosen at compile time so the kernels carry no branch per sample.
template <int Shape>
inline __m128 applyFilterShape (__m128 u) noexcept
{
    using namespace filter_sse;
    static_assert (Shape >= 0 && Shape < kNumFilterShapes, "no such shape");

    if constexpr (Shape == shapeTanh)
        return rationalTanh (clampSymmetric (u, 3.0f));
    else if constexpr (Shape == shapePoly)
        return cubic (clampSymmetric (u, 1.0f));
    else if constexpr (Shape == shapeAsym1)
    {
        const __m128 z = clampTo (u, -1.0f, 3.0f);
        return select (positive (z), rationalTanh (z), cubic (z));
    }
    else if constexpr (Shape == shapeAsym2)
    {
        const __m128 z = clampSymmetric (u, 3.0f);
        return select (positive (z), rationalTanh (z), z);
    }
    else if constexpr (Shape == shapeHardLimit)
        return clampSymmetric (u, 1.0f);
    else if constexpr (Shape == shapePolyWrap)
        return cubic (clampSymmetric (u, 2.0f));
    else if constexpr (Shape == shapeAsymWrap)
    {
        const __m128 z = clampTo (u, -2.0f, 3.0f);
        return select (positive (z), rationalTanh (z), cubic (z));
    }
    else if constexpr (Shape == shapeQuantize)
    {
        // Beyond +-2 every input lands on the end step anyway; holding it
        // there first keeps the integer conversion in range.
        const __m128 z = clampSymmetric (u, 2.0f);
        return clampSymmetric (_mm_mul_ps (roundToInteger (_mm_mul_ps (z, splat (4.0f))), splat (0.25f)), 1.0f);
    }
    else if constexpr (Shape == shapeAsymQuantize)
    {
        const __m128 z = clampSymmetric (u, 2.0f);
        const __m128 stepped = clampSymmetric (_mm_mul_ps (roundToInteger (_mm_mul_ps (z, splat (2.0f))), splat (0.5f)), 1.0f);
        return select (positive (z), stepped, clampSymmetric (z, 1.0f));
    }
    else
    {
        // An uneven curve with more even harmonics: the negative half bends
        // later than the positive one.
        const __m128 w = _mm_mul_ps (clampSymmetric (u, 10.2f), splat (0.686306f));
        const __m128 e1 = exponential (w);
        const __m128 bend = _mm_add_ps (splat (1.0f), exponential (_mm_mul_ps (splat (-0.75f), _mm_sqrt_ps (absolute (w)))));
        const __m128 e2 = exponential (_mm_sub_ps (_mm_setzero_ps(), _mm_mul_ps (w, bend)));
        return _mm_div_ps (_mm_mul_ps (_mm_sub_ps (e1, e2), e1), _mm_add_ps (_mm_mul_ps (e1, e1), splat (1.0f)));
    }
}

// The curve's slope through the origin at z, S(z)/z, which turns the curve
// into a gain for the frame. Near zero z is pushed out to 2^-16 with its sign
// kept, so silence gives a finite slope and no 0/0.
template <int Shape>
inline __m128 filterShapeSlope (__m128 z) noexcept
{
    using namespace filter_sse;
    const __m128 sign = _mm_and_ps (z, signMask());
    const __m128 safe = _mm_or_ps (_mm_max_ps (absolute (z), splat (1.0f / 65536.0f)), sign);
    return _mm_div_ps (applyFilterShape<Shape> (safe), safe);
}

// Calls f with the shape as a compile-time constant; a value outside the
// range is taken as its nearest end, so no setting reaches a missing curve.
template <typename F>
inline void withFilterShape (int shape, F&& f)
{
    switch (shape <= 0 ? 0 : shape >= kNumFilterShapes ? kNumFilterShapes - 1 : shape)
    {
        case shapeTanh: f (std::integral_constant<int, shapeTanh>()); break;
        case shapePoly: f (std::integral_constant<int, shapePoly>()); break;
        case shapeAsym1: f (std::integral_constant<int, shapeAsym1>()); break;
        case shapeAsym2: f (std::integral_constant<int, shapeAsym2>()); break;
        case shapeHardLimit: f (std::integral_constant<int, shapeHardLimit>()); break;
        case shapePolyWrap: f (std::integral_constant<int, shapePolyWrap>()); break;
        case shapeAsymWrap: f (std::integral_constant<int, shapeAsymWrap>()); break;
        case shapeQuantize: f (std::integral_constant<int, shapeQuantize>()); break;
        case shapeAsymQuantize: f (std::integral_constant<int, shapeAsymQuantize>()); break;
        default: f (std::integral_constant<int, shapeAsym3>()); break;
    }
}

} // namespace tulvo
