/*
 * Joins three oscillators into one signal, four voices at a time, one per SSE lane. combineFirst
 * writes oscillators 1 and 2 into buffer, and combineSecond takes that buffer on and joins
 * oscillator 3 to it, so they run in this order. Both render into scratch, apply level and
 * leakage, and leave the arithmetic to combineByMode, whose kernels overwrite their first operand.
 * Sync takes a path of its own that steps the phases of two oscillators together. Buffers hold
 * frames x kLanes floats, must be 16-byte aligned, and buffer and scratch must not overlap.
 */
#include "oscillators/CombineStage.h"

#include "modulators/Follower.h"
#include "oscillators/Oscillator.h"

#include <algorithm>
#include <emmintrin.h>

namespace tulvo
{

namespace
{
constexpr float kBitScale = 32767.0f;
constexpr float kBitUnit = 3.0518509e-5f;      // 1 / 32767
constexpr float kPhaseScale = 2147483648.0f;   // 2^31
constexpr float kPhaseUnit = 4.656612873e-10f; // 2^-31

// Runs op on each frame of four lanes and stores the result over a. The operation is a template
// parameter, so the compiler can inline it into the loop.
template <class Op>
void eachFrame (float* a, const float* b, int frames, Op op) noexcept
{
    for (int n = 0; n < frames; ++n)
        _mm_store_ps (a + kLanes * n, op (_mm_load_ps (a + kLanes * n), _mm_load_ps (b + kLanes * n)));
}

__m128 magnitude (__m128 v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF))); }

// The processor's conversion: round to nearest, 0x80000000 for NaN and for
// anything outside the int32 range.
__m128i bitImage (__m128 v) noexcept { return _mm_cvtps_epi32 (_mm_mul_ps (v, _mm_set1_ps (kBitScale))); }
__m128 fromBitImage (__m128i i) noexcept { return _mm_mul_ps (_mm_cvtepi32_ps (i), _mm_set1_ps (kBitUnit)); }
// Maps -1..1 onto the whole int32 range, so integer overflow becomes wrap-around of the signal.
// Exactly 1.0 is already out of range and converts to 0x80000000, which reads back as -1.
__m128i phaseImage (__m128 v) noexcept { return _mm_cvtps_epi32 (_mm_mul_ps (v, _mm_set1_ps (kPhaseScale))); }
__m128 fromPhaseImage (__m128i i) noexcept { return _mm_mul_ps (_mm_cvtepi32_ps (i), _mm_set1_ps (kPhaseUnit)); }

// Rotates left by Bits in just those lanes whose count has that bit set. SSE2 shifts all lanes by
// one common amount, so a rotation that differs per lane is put together from fixed ones, each
// kept or dropped by a mask.
template <int Bits>
__m128i rotateWhere (__m128i x, __m128i count) noexcept
{
    const __m128i bit = _mm_set1_epi32 (Bits);
    const __m128i chosen = _mm_cmpeq_epi32 (_mm_and_si128 (count, bit), bit);
    const __m128i rotated = _mm_or_si128 (_mm_sll_epi32 (x, _mm_cvtsi32_si128 (Bits)),
                                          _mm_srl_epi32 (x, _mm_cvtsi32_si128 (32 - Bits)));
    return _mm_or_si128 (_mm_and_si128 (chosen, rotated), _mm_andnot_si128 (chosen, x));
}

__m128i loadInts (const void* p) noexcept { return _mm_load_si128 (static_cast<const __m128i*> (p)); }
void storeInts (void* p, __m128i v) noexcept { _mm_store_si128 (static_cast<__m128i*> (p), v); }

// The oversampled sync loop holds both increments still during a block, and this gives where their
// ramps stand at its end. The sums are unsigned because signed overflow would be undefined.
__m128i advancedIncrement (const Oscillator& o, int frames) noexcept
{
    // frames x step modulo 2^32, as the per-frame additions would give.
    alignas (16) std::uint32_t out[kLanes];
    for (int k = 0; k < kLanes; ++k)
        out[k] = static_cast<std::uint32_t> (o.increment[k])
               + static_cast<std::uint32_t> (frames) * static_cast<std::uint32_t> (o.incrementStep[k]);
    return loadInts (out);
}

bool isPhaseModulation (int mode) noexcept { return mode == combine::brokenPm || mode == combine::pm; }
} // namespace

//==============================================================================
void combineSubtract (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) { return _mm_sub_ps (x, y); });
}

void combineMultiply (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) { return _mm_mul_ps (x, y); });
}

void combineSum (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) { return _mm_add_ps (x, y); });
}

// The integers are 32 bits wide with full scale at 32767, so values beyond 1 keep their upper
// bits. For 1.0 and 0.5 the images are 32767 and 16384, whose common bits give 16384, about 0.5.
void combineAnd (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames,
               [] (__m128 x, __m128 y) { return fromBitImage (_mm_and_si128 (bitImage (x), bitImage (y))); });
}

void combineOr (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames,
               [] (__m128 x, __m128 y) { return fromBitImage (_mm_or_si128 (bitImage (x), bitImage (y))); });
}

void combineXor (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames,
               [] (__m128 x, __m128 y) { return fromBitImage (_mm_xor_si128 (bitImage (x), bitImage (y))); });
}

// Only b loses its sign. Its image then has a clear top bit as long as it fits an int32, so the
// result is never negative, whatever the sign of a.
void combineAbsAnd (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        return fromBitImage (_mm_and_si128 (bitImage (x), bitImage (magnitude (y))));
    });
}

// With the top bit of b clear, the sign of the result is that of a; the same holds for the xor
// below.
void combineAbsOr (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        return fromBitImage (_mm_or_si128 (bitImage (x), bitImage (magnitude (y))));
    });
}

void combineAbsXor (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        return fromBitImage (_mm_xor_si128 (bitImage (x), bitImage (magnitude (y))));
    });
}

void combineRingmod (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        const __m128 quarter = _mm_set1_ps (0.25f);
        const __m128 cross = _mm_set1_ps (0.01f);
        // Both inputs are scaled to a quarter, and the 16 at the end undoes the product of the
        // two. A hundredth of each crosses into the other side and into the output, so the ring is
        // not perfectly balanced: 1 and 1 give about 1.08, while a = 1 with b silent still gives
        // about 0.05.
        const __m128 m = _mm_mul_ps (y, quarter);
        const __m128 c0 = _mm_mul_ps (x, quarter);
        // Limited to where the rational tanh stays monotonic.
        const __m128 c = _mm_min_ps (_mm_max_ps (_mm_add_ps (c0, _mm_mul_ps (cross, m)), _mm_set1_ps (-3.0f)),
                                     _mm_set1_ps (3.0f));
        const __m128 c2 = _mm_mul_ps (c, c);
        // The approximation c (27 + c^2) / (27 + 9 c^2) reaches exactly 1 at c = 3, so it meets
        // the limit above without a jump.
        const __m128 t = _mm_div_ps (_mm_mul_ps (c, _mm_add_ps (_mm_set1_ps (27.0f), c2)),
                                     _mm_add_ps (_mm_set1_ps (27.0f), _mm_mul_ps (_mm_set1_ps (9.0f), c2)));
        const __m128 ring = _mm_mul_ps (t, _mm_add_ps (m, _mm_mul_ps (cross, c0)));
        return _mm_mul_ps (_mm_set1_ps (16.0f), _mm_add_ps (ring, _mm_mul_ps (cross, _mm_add_ps (m, c0))));
    });
}

// The length of the vector (a, b), moved down because a length has no negative half: 1 and 1 give
// about 0.94, two zeros about -1.06.
void combinePythag (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        const __m128 length = _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (x, x), _mm_mul_ps (y, y)));
        return _mm_mul_ps (_mm_sub_ps (length, _mm_set1_ps (0.75f)), _mm_set1_ps (1.41421f));
    });
}

// The sum wraps instead of clipping: 0.75 + 0.5 passes the top of the int32 range and comes out as
// -0.75.
void combineModAdd (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        return fromPhaseImage (_mm_add_epi32 (phaseImage (x), phaseImage (y)));
    });
}

// One unit of b is 16 bit positions: 0.25 rotates left by 4, and -0.0625 gives -1, which the mask
// turns into 31, a right rotation by 1. The five conditional steps add up to any count from 0 to
// 31.
void combineRotate (float* a, const float* b, int frames) noexcept
{
    eachFrame (a, b, frames, [] (__m128 x, __m128 y) {
        // A count modulo 32 in two's complement: a right rotation by k is the
        // left one by 32 - k, and a NaN (0x80000000) rotates by 0.
        const __m128i count = _mm_and_si128 (_mm_cvtps_epi32 (_mm_mul_ps (y, _mm_set1_ps (16.0f))),
                                             _mm_set1_epi32 (31));
        __m128i v = phaseImage (x);
        v = rotateWhere<1> (v, count);
        v = rotateWhere<2> (v, count);
        v = rotateWhere<4> (v, count);
        v = rotateWhere<8> (v, count);
        v = rotateWhere<16> (v, count);
        return fromPhaseImage (v);
    });
}

// A dt mode runs the same kernel as its plain counterpart, since the mode also goes to
// Oscillator::render. Modes without a case, sync and both phase modulations among them, leave a as
// it is; combineSecond relies on this.
void combineByMode (int mode, float* a, const float* b, int frames) noexcept
{
    switch (mode)
    {
        case combine::sub:
        case combine::dtSub: combineSubtract (a, b, frames); break;
        case combine::mul:
        case combine::dtMul: combineMultiply (a, b, frames); break;
        case combine::bitAnd:
        case combine::dtAnd: combineAnd (a, b, frames); break;
        case combine::bitOr:
        case combine::dtOr: combineOr (a, b, frames); break;
        case combine::bitXor:
        case combine::dtXor: combineXor (a, b, frames); break;
        case combine::add:
        case combine::dtAdd: combineSum (a, b, frames); break;
        case combine::ringmod: combineRingmod (a, b, frames); break;
        case combine::pythag:
        case combine::dtPythag: combinePythag (a, b, frames); break;
        case combine::absAnd:
        case combine::dtAbsAnd: combineAbsAnd (a, b, frames); break;
        case combine::absOr:
        case combine::dtAbsOr: combineAbsOr (a, b, frames); break;
        case combine::absXor:
        case combine::dtAbsXor: combineAbsXor (a, b, frames); break;
        case combine::modAdd:
        case combine::dtModAdd: combineModAdd (a, b, frames); break;
        case combine::rotate:
        case combine::dtRotate: combineRotate (a, b, frames); break;
        default: break;
    }
}

//==============================================================================
void applyLevel (float* buffer, int frames, LaneRamp& level) noexcept
{
    __m128 value = _mm_load_ps (level.value);
    const __m128 step = _mm_load_ps (level.step);
    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        _mm_store_ps (frame, _mm_mul_ps (_mm_load_ps (frame), value));
        // Stepped after use, so the first frame gets the stored value and the ramp ends frames
        // steps further on. Applying one ramp twice in a block would advance it twice.
        value = _mm_add_ps (value, step);
    }
    _mm_store_ps (level.value, value);
}

// Squared for a finer low end: 10 gives 0.01, 50 gives 0.25 and 100 gives 1.
float leakageFactor (int leakage) noexcept
{
    const float share = (float) std::clamp (leakage, 0, 100) * 0.01f;
    return share * share;
}

void applyLeakage (float* a, float* b, int frames, float factor) noexcept
{
    const __m128 l = _mm_set1_ps (factor);
    for (int n = 0; n < frames; ++n)
    {
        // Both samples are read before either is written, so each side receives the other's
        // original and not one that already contains its own leak.
        const __m128 a0 = _mm_load_ps (a + kLanes * n);
        const __m128 b0 = _mm_load_ps (b + kLanes * n);
        _mm_store_ps (a + kLanes * n, _mm_add_ps (a0, _mm_mul_ps (l, b0)));
        _mm_store_ps (b + kLanes * n, _mm_add_ps (b0, _mm_mul_ps (l, a0)));
    }
}

//==============================================================================
void syncPhases (Oscillator& master, Oscillator& slave, std::uint32_t* phases, int frames) noexcept
{
    __m128i m = loadInts (master.phase);
    __m128i mi = loadInts (master.increment);
    const __m128i ms = loadInts (master.incrementStep);
    __m128i s = loadInts (slave.phase);
    __m128i si = loadInts (slave.increment);
    const __m128i ss = loadInts (slave.incrementStep);

    for (int n = 0; n < frames; ++n)
    {
        // Stored before the step, so the first frame shows the phase the block was entered with.
        storeInts (phases + kLanes * n, s);
        // Kept for a signed comparison: 0x7FFFFF00 + 0x200 is 0x80000100, a negative number, so
        // the test fails and the mask sets the slave to 0, the middle of the signed range. A
        // master that does not move fails it too and holds its slave at 0.
        const __m128i before = m;
        m = _mm_add_epi32 (m, mi);
        s = _mm_add_epi32 (s, si);
        mi = _mm_add_epi32 (mi, ms);
        si = _mm_add_epi32 (si, ss);
        // Not greater as signed numbers: the master passed its reset.
        s = _mm_and_si128 (s, _mm_cmpgt_epi32 (m, before));
    }

    storeInts (master.phase, m);
    storeInts (master.increment, mi);
    storeInts (slave.phase, s);
    storeInts (slave.increment, si);
    // The phases were moved here and not by Oscillator::render, so both oscillators drop their
    // history before a later block is rendered another way.
    master.forgetHistory();
    slave.forgetHistory();
}

void syncSawOversampled (Oscillator& master, Oscillator& slave, float* out, int frames) noexcept
{
    __m128i m = loadInts (master.phase);
    __m128i s = loadInts (slave.phase);
    // A quarter of the increment, for four steps per frame. The shift drops the two lowest bits,
    // so a phase advances by up to 3 units less per frame than its increment says.
    const __m128i q1 = _mm_srai_epi32 (loadInts (master.increment), 2);
    const __m128i q2 = _mm_srai_epi32 (loadInts (slave.increment), 2);
    const __m128 unit = _mm_set1_ps (1.1641532e-10f);  // 2^-33: the mean of four, as -1..+1

    for (int n = 0; n < frames; ++n)
    {
        __m128 sum = _mm_setzero_ps();
        // The reset is tested at every quarter step, which places it within a quarter of a frame,
        // and averaging the four saw values softens the edge.
        for (int sub = 0; sub < 4; ++sub)
        {
            sum = _mm_add_ps (sum, _mm_cvtepi32_ps (s));
            const __m128i before = m;
            m = _mm_add_epi32 (m, q1);
            s = _mm_add_epi32 (s, q2);
            s = _mm_and_si128 (s, _mm_cmpgt_epi32 (m, before));
        }
        _mm_store_ps (out + kLanes * n, _mm_mul_ps (sum, unit));
    }

    storeInts (master.phase, m);
    storeInts (slave.phase, s);
    // The loop stepped only the phases, so the increments catch up here by all frames at once.
    storeInts (master.increment, advancedIncrement (master, frames));
    storeInts (slave.increment, advancedIncrement (slave, frames));
    master.forgetHistory();
    slave.forgetHistory();
}

//==============================================================================
void OscillatorBank::combineFirst (float* buffer, int frames, int waveform1, int waveform2, int mode,
                                   std::uint32_t laneMask, const OscillatorSettings& settings, float* scratch) noexcept
{
    Oscillator& one = oscillators[0];
    Oscillator& two = oscillators[1];

    if (mode == combine::sync)
    {
        // Oscillator 2 is heard through oscillator 1's reset and shape; its
        // own waveform and level, and the leakage, play no part.
        if (waveform1 == Oscillator::sawtooth)
            syncSawOversampled (one, two, buffer, frames);
        else
        {
            // The buffer first carries the slave's phases, 32-bit integers taking the place of the
            // floats, and shapeStatelessWave then works on the same memory, so the two calls
            // belong together.
            syncPhases (one, two, reinterpret_cast<std::uint32_t*> (buffer), frames);
            shapeStatelessWave (buffer, frames, waveform1);
        }
        return;
    }

    const float leak = leakageFactor (settings.leakage);
    // With no combination and no leakage, oscillator 2 cannot be heard, so it is neither rendered
    // nor scaled.
    const bool withTwo = mode > 0 || leak > 0.0f;
    if (withTwo)
    {
        // Oscillator 2 goes first because oscillator 1 takes its finished signal, level included,
        // as an input to its own render.
        two.render (scratch, frames, waveform2, mode, nullptr, laneMask, settings, 2);
        applyLevel (scratch, frames, level2);
    }

    one.render (buffer, frames, waveform1, mode, withTwo ? scratch : nullptr, laneMask, settings, 1);

    if (! withTwo)
        return;
    // Leakage comes after both are rendered and before they are combined, so the kernel works on
    // signals that already contain each other.
    if (leak > 0.0f)
        applyLeakage (buffer, scratch, frames, leak);
    combineByMode (mode, buffer, scratch, frames);
}

void OscillatorBank::combineSecond (float* buffer, int frames, int waveform3, int mode, std::uint32_t laneMask,
                                    const OscillatorSettings& settings, Follower* oscillator3Follower,
                                    float* scratch) noexcept
{
    // In phase modulation level3 scales the signal going into oscillator 3, elsewhere the signal
    // coming out of it. Just one of the two branches runs, so the ramp advances once per block
    // either way.
    const bool modulated = isPhaseModulation (mode);
    if (modulated)
        applyLevel (buffer, frames, level3);

    oscillators[2].render (scratch, frames, waveform3, mode, buffer, laneMask, settings, 3);

    // Under phase modulation the carrier replaces the sum so far, which lives on only as its
    // modulation; combineByMode then has nothing left to do.
    if (modulated)
        std::copy (scratch, scratch + kLanes * frames, buffer);
    else
        applyLevel (scratch, frames, level3);

    // The leakage joins oscillator 3 whenever it is computed, Combine 2 off
    // included: a matrix slot reading "osc 3" then hears it leak into the
    // sound, and the follower reads the leaked oscillator.
    const float leak = leakageFactor (settings.leakage);
    if (leak > 0.0f)
        applyLeakage (buffer, scratch, frames, leak);

    if (oscillator3Follower != nullptr)
        oscillator3Follower->process (scratch, frames);

    combineByMode (mode, buffer, scratch, frames);
}

} // namespace tulvo
