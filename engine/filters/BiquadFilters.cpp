#include "filters/BiquadFilters.h"

#include <new>

namespace tulvo
{

//==============================================================================
CBiquadSSE* CBiquadSSE::create() noexcept
{
    // The throwing form pairs with the aligned delete of the destructor even
    // where a program replaces only the throwing allocation functions.
    try
    {
        return new CBiquadSSE();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

CBiquadSSE::CBiquadSSE() noexcept
    : x1 (_mm_setzero_ps()), x2 (_mm_setzero_ps()), y1 (_mm_setzero_ps()), y2 (_mm_setzero_ps()),
      c1 (_mm_setzero_ps()), c2 (_mm_setzero_ps()),
      b0 (_mm_setzero_ps()), b1 (_mm_setzero_ps()), b2 (_mm_setzero_ps())
{
}

namespace
{
__m128 withLane (__m128 vector, unsigned lane, float value) noexcept
{
    alignas (16) float lanes[CBiquadSSE::kLanes];
    _mm_store_ps (lanes, vector);
    lanes[lane] = value;
    return _mm_load_ps (lanes);
}

// Lanes 0 and 1 repeated in lanes 2 and 3, so one vector serves the left and
// right channels of two frames at once.
__m128 stereoPair (__m128 v) noexcept { return _mm_movelh_ps (v, v); }
} // namespace

void CBiquadSSE::setCoefficients (unsigned lane, float newC1, float newC2, float newB0, float newB1, float newB2) noexcept
{
    if (lane >= (unsigned) kLanes)
        return;

    c1 = withLane (c1, lane, newC1);
    c2 = withLane (c2, lane, newC2);
    b0 = withLane (b0, lane, newB0);
    b1 = withLane (b1, lane, newB1);
    b2 = withLane (b2, lane, newB2);
}

void CBiquadSSE::clear() noexcept
{
    x1 = x2 = y1 = y2 = _mm_setzero_ps();
}

void CBiquadSSE::process (float* frames, int count) noexcept
{
    if (count <= 0)
        return;

    const __m128 pb0 = stereoPair (b0), pb1 = stereoPair (b1), pb2 = stereoPair (b2);
    const __m128 pc1 = stereoPair (c1), pc2 = stereoPair (c2);
    __m128 sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;

    // Both frames of a pair and the single last frame add their terms in
    // the same order, so how a signal is cut into calls never changes a bit.
    int n = 0;
    for (; n + 2 <= count; n += 2)
    {
        float* const pair = frames + 2 * n;
        const __m128 x = _mm_loadu_ps (pair);          // L0 R0 L1 R1
        const __m128 xPrev1 = _mm_movelh_ps (sx1, x);  // x[n-1], x[n]
        const __m128 xPrev2 = _mm_movelh_ps (sx2, sx1);

        const __m128 feedForward = _mm_add_ps (_mm_add_ps (_mm_mul_ps (pb0, x), _mm_mul_ps (pb1, xPrev1)), _mm_mul_ps (pb2, xPrev2));

        // The first frame's output is needed as the second frame's y[n-1].
        const __m128 first = _mm_add_ps (_mm_add_ps (feedForward, _mm_mul_ps (pc1, sy1)), _mm_mul_ps (pc2, sy2));
        const __m128 yPrev1 = _mm_movelh_ps (sy1, first);
        const __m128 yPrev2 = _mm_movelh_ps (sy2, sy1);
        const __m128 y = _mm_add_ps (_mm_add_ps (feedForward, _mm_mul_ps (pc1, yPrev1)), _mm_mul_ps (pc2, yPrev2));

        _mm_storeu_ps (pair, y);

        sx2 = x;
        sx1 = _mm_movehl_ps (x, x);
        sy2 = y;
        sy1 = _mm_movehl_ps (y, y);
    }

    if (n < count)
    {
        float* const frame = frames + 2 * n;
        const __m128 x = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (frame)));

        const __m128 feedForward = _mm_add_ps (_mm_add_ps (_mm_mul_ps (pb0, x), _mm_mul_ps (pb1, sx1)), _mm_mul_ps (pb2, sx2));
        const __m128 y = _mm_add_ps (_mm_add_ps (feedForward, _mm_mul_ps (pc1, sy1)), _mm_mul_ps (pc2, sy2));

        _mm_store_sd (reinterpret_cast<double*> (frame), _mm_castps_pd (y));

        sx2 = sx1;
        sx1 = x;
        sy2 = sy1;
        sy1 = y;
    }

    x1 = sx1;
    x2 = sx2;
    y1 = sy1;
    y2 = sy2;
}

//==============================================================================
namespace
{
// One channel of one frame through both stages. The second stage is fed the
// first stage's previous output (y1 before this frame's update) rather than
// this frame's, which lets the two recurrences run side by side.
float cascade (CBiquadFPU::Section& first, CBiquadFPU::Section& second, float input) noexcept
{
    const double u = first.y1;
    const double z = second.b0 * (u + second.x2) + second.b1 * second.x1 + second.c1 * second.y1 + second.c2 * second.y2;
    second.x2 = second.x1;
    second.x1 = u;
    second.y2 = second.y1;
    second.y1 = z;

    const double x = input;
    const double y = first.b0 * (x + first.x2) + first.b1 * first.x1 + first.c1 * first.y1 + first.c2 * first.y2;
    first.x2 = first.x1;
    first.x1 = x;
    first.y2 = first.y1;
    first.y1 = y;

    return (float) z;
}
} // namespace

void CBiquadFPU::process (float* frames, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        float* const frame = frames + 2 * n;
        frame[0] = cascade (sections[leftFirst], sections[leftSecond], frame[0]);
        frame[1] = cascade (sections[rightFirst], sections[rightSecond], frame[1]);
    }
}

} // namespace tulvo
