#include "oscillators/Oscillator.h"

#include "core/EngineRandom.h"
#include "core/SynthHost.h"
#include "modulators/Follower.h"
#include "oscillators/Noise.h"
#include "oscillators/WaveOscillator.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace tulvo
{

namespace
{
constexpr float kTickFraction = 1.0f / 64.0f;
constexpr float kUnitOfPhase = 4.656612873e-10f;  // 2^-31: a signed phase as -1..+1

// Below this the differentiated parabola's scale 1/(8x) would amplify float
// rounding of the squared phase into spikes, and at 0 it would be infinite;
// 2^-20 is about 0.2 Hz at the internal rate, where no one hears the level.
constexpr float kDpwFloor = 9.5367431640625e-7f;
// The seven-saw DC blocker's corner never drops below this (10 Hz at 4 x 44.1 kHz).
constexpr float kDcFloor = 5.6689343e-5f;

constexpr std::int32_t kHalfCycle = 0x7FFFFFFF;
constexpr std::int32_t kParabolaShift = 1239850262;  // 2^32 / (2 sqrt 3): zero crossing at phase 0, no DC
constexpr std::int32_t kQuarterCycle = 0x40000000;

constexpr float kSideRatio[Oscillator::kSides] = { -0.110023133f, -0.0628843904f, -0.0195235591f,
                                                    0.0199122094f, 0.0621653795f,  0.107452422f };
constexpr float kSeventh = 0.14285715f;
// The largest float below 2^31: 0.14285715 is a little more than 1/7, so the
// mean of seven phases near the top would otherwise leave the int32 range.
constexpr float kLargestPhase = 2147483520.0f;

// History bookkeeping. 0, the value of a fresh or cleared lane, matches no
// rendering, so the first render after it always rebuilds the history.
constexpr std::int32_t kNoHistory = 0;
constexpr std::int32_t kPrimedHistory = 1000;  // both parabola histories, no modulation
constexpr std::int32_t kSevenSawBit = 32;

std::int32_t pathCode (int waveform, int pm, bool sevenSaw) noexcept
{
    return 1 + waveform + 8 * pm + (sevenSaw ? kSevenSawBit : 0);
}

bool isSevenSawPath (std::int32_t code) noexcept
{
    return code != kNoHistory && code != kPrimedHistory && ((code - 1) & kSevenSawBit) != 0;
}

std::int32_t asSigned (std::uint32_t u) noexcept { return static_cast<std::int32_t> (u); }

std::uint32_t wrapAdd (std::uint32_t a, int frames, std::int32_t step) noexcept
{
    return a + static_cast<std::uint32_t> (frames) * static_cast<std::uint32_t> (step);
}

// A phase from any number of phase units, modulo 2^32; NaN counts as 0.
std::uint32_t wrapToPhase (double units) noexcept
{
    if (! (units == units))
        return 0;
    units = std::clamp (units, -4.0e18, 4.0e18);
    return static_cast<std::uint32_t> (static_cast<std::uint64_t> (static_cast<std::int64_t> (units)));
}

std::uint32_t unitToPhase (float cycles) noexcept
{
    if (! (cycles > 0.0f))
        return 0;
    return wrapToPhase ((double) std::min (cycles, 1.0f) * 4294967296.0);
}

float saneFrequency (float x) noexcept
{
    if (! (x > 0.0f))
        return 0.0f;
    return std::min (x, Oscillator::kMaxFrequency);
}

float dpwScaleFor (float x) noexcept
{
    x = std::clamp (x, kDpwFloor, Oscillator::kMaxFrequency);
    return 0.5f / ((1.0f - x) * (4.0f * x));
}

float dcCoefficientFor (float x) noexcept { return std::exp (-6.2831853f * std::max (x, kDcFloor)); }

std::int32_t incrementFor (float saneX) noexcept
{
    return static_cast<std::int32_t> (saneX * 4294967296.0f);
}

float squaredPhase (std::uint32_t phase) noexcept
{
    const float p = (float) asSigned (phase) * kUnitOfPhase;
    return p * p;
}

//------------------------------------------------------------------------------
__m128i loadInts (const void* p) noexcept { return _mm_load_si128 (static_cast<const __m128i*> (p)); }
void storeInts (void* p, __m128i v) noexcept { _mm_store_si128 (static_cast<__m128i*> (p), v); }

__m128 toUnit (__m128i phase) noexcept { return _mm_mul_ps (_mm_cvtepi32_ps (phase), _mm_set1_ps (kUnitOfPhase)); }

__m128 absolute (__m128 v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF))); }

// Rounds any float to the nearest integer modulo 2^32, four lanes at once, so
// phase arithmetic wraps as integer phases do; NaN counts as 0. SSE's own
// conversion gives 0x80000000 for anything outside the int32 range.
__m128i wrapToInt32 (__m128 v) noexcept
{
    const __m128 limit = _mm_set1_ps (36028797018963968.0f);  // 2^55: the cycle count below stays exact
    v = _mm_and_ps (v, _mm_cmpord_ps (v, v));
    v = _mm_min_ps (_mm_max_ps (v, _mm_sub_ps (_mm_setzero_ps(), limit)), limit);
    const __m128 cycles = _mm_cvtepi32_ps (_mm_cvtps_epi32 (_mm_mul_ps (v, _mm_set1_ps (2.3283064e-10f))));
    // Exact, and within -2^31..2^31; +2^31 converts to 0x80000000, the same phase.
    const __m128 rest = _mm_sub_ps (v, _mm_mul_ps (cycles, _mm_set1_ps (4294967296.0f)));
    return _mm_cvtps_epi32 (rest);
}

//------------------------------------------------------------------------------
// The shapes, each over a block of phases already in the buffer, in place.

void shapeDpwSaw (float* buffer, int frames, Oscillator& o) noexcept
{
    __m128 prev1 = _mm_load_ps (o.dpwPrev1);
    __m128 prev2 = _mm_load_ps (o.dpwPrev2);
    __m128 scale = _mm_load_ps (o.dpwScale);
    const __m128 scaleStep = _mm_load_ps (o.dpwScaleStep);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        const __m128 p = toUnit (loadInts (frame));
        const __m128 s = _mm_mul_ps (p, p);
        _mm_store_ps (frame, _mm_mul_ps (_mm_sub_ps (s, prev2), scale));
        scale = _mm_add_ps (scale, scaleStep);
        prev2 = prev1;
        prev1 = s;
    }

    _mm_store_ps (o.dpwPrev1, prev1);
    _mm_store_ps (o.dpwPrev2, prev2);
    _mm_store_ps (o.dpwScale, scale);
}

void shapeDpwSquare (float* buffer, int frames, Oscillator& o) noexcept
{
    __m128 prev1 = _mm_load_ps (o.dpwPrev1);
    __m128 prev2 = _mm_load_ps (o.dpwPrev2);
    __m128 half1 = _mm_load_ps (o.dpwHalfPrev1);
    __m128 half2 = _mm_load_ps (o.dpwHalfPrev2);
    __m128 scale = _mm_load_ps (o.dpwScale);
    const __m128 scaleStep = _mm_load_ps (o.dpwScaleStep);
    const __m128i halfCycle = _mm_set1_epi32 (kHalfCycle);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        const __m128i q = loadInts (frame);
        const __m128 p = toUnit (q);
        const __m128 h = toUnit (_mm_add_epi32 (q, halfCycle));
        const __m128 s = _mm_mul_ps (p, p);
        const __m128 t = _mm_mul_ps (h, h);
        _mm_store_ps (frame, _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (s, prev2), _mm_sub_ps (t, half2)), scale));
        scale = _mm_add_ps (scale, scaleStep);
        prev2 = prev1;
        prev1 = s;
        half2 = half1;
        half1 = t;
    }

    _mm_store_ps (o.dpwPrev1, prev1);
    _mm_store_ps (o.dpwPrev2, prev2);
    _mm_store_ps (o.dpwHalfPrev1, half1);
    _mm_store_ps (o.dpwHalfPrev2, half2);
    _mm_store_ps (o.dpwScale, scale);
}

void shapePlainSaw (float* buffer, int frames) noexcept
{
    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        _mm_store_ps (frame, toUnit (loadInts (frame)));
    }
}

void shapeParabola (float* buffer, int frames) noexcept
{
    const __m128i shift = _mm_set1_epi32 (kParabolaShift);
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 mean = _mm_set1_ps (0.6666667f);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        const __m128 p = toUnit (_mm_add_epi32 (loadInts (frame), shift));
        _mm_store_ps (frame, _mm_sub_ps (_mm_mul_ps (two, _mm_mul_ps (p, p)), mean));
    }
}

void shapeTriangle (float* buffer, int frames) noexcept
{
    const __m128i quarter = _mm_set1_epi32 (kQuarterCycle);
    const __m128 unit = _mm_set1_ps (9.3132257e-10f);  // 2^-30
    const __m128 one = _mm_set1_ps (1.0f);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        const __m128 folded = absolute (_mm_cvtepi32_ps (_mm_add_epi32 (loadInts (frame), quarter)));
        _mm_store_ps (frame, _mm_sub_ps (_mm_mul_ps (folded, unit), one));
    }
}

void shapeSine (float* buffer, int frames) noexcept
{
    const __m128i quarter = _mm_set1_epi32 (kQuarterCycle);
    const __m128 radians = _mm_set1_ps (1.4629181e-9f);  // pi / 2^31
    const __m128 halfPi = _mm_set1_ps (1.5707964f);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 c42 = _mm_set1_ps (0.023809524f);
    const __m128 c20 = _mm_set1_ps (0.05f);
    const __m128 c6 = _mm_set1_ps (0.16666667f);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        // The triangle folded to -pi/2..pi/2, where the short Taylor series holds.
        const __m128 folded = absolute (_mm_cvtepi32_ps (_mm_add_epi32 (loadInts (frame), quarter)));
        const __m128 a = _mm_sub_ps (_mm_mul_ps (folded, radians), halfPi);
        const __m128 a2 = _mm_mul_ps (a, a);
        const __m128 inner = _mm_sub_ps (one, _mm_mul_ps (a2, c42));
        const __m128 middle = _mm_sub_ps (one, _mm_mul_ps (_mm_mul_ps (a2, inner), c20));
        const __m128 outer = _mm_sub_ps (one, _mm_mul_ps (_mm_mul_ps (a2, middle), c6));
        _mm_store_ps (frame, _mm_mul_ps (a, outer));
    }
}

void shapeSign (float* buffer, int frames) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        const __m128i sign = _mm_slli_epi32 (_mm_srli_epi32 (loadInts (frame), 31), 31);
        _mm_store_ps (frame, _mm_or_ps (one, _mm_castsi128_ps (sign)));
    }
}

void applyDcBlocker (float* buffer, int frames, Oscillator& o) noexcept
{
    __m128 out = _mm_load_ps (o.dcOut);
    __m128 prevIn = _mm_load_ps (o.dcPrevIn);
    __m128 coefficient = _mm_load_ps (o.dcCoefficient);
    const __m128 coefficientStep = _mm_load_ps (o.dcCoefficientStep);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kLanes * n;
        const __m128 x = _mm_load_ps (frame);
        out = _mm_add_ps (_mm_mul_ps (out, coefficient), _mm_sub_ps (x, prevIn));
        _mm_store_ps (frame, out);
        prevIn = x;
        coefficient = _mm_add_ps (coefficient, coefficientStep);
    }

    _mm_store_ps (o.dcOut, out);
    _mm_store_ps (o.dcPrevIn, prevIn);
    _mm_store_ps (o.dcCoefficient, coefficient);
}

// "pm": one unit of the modulator is one cycle, at 24-bit resolution.
// "broken pm": one unit is 4095/8192 of a cycle.
// The shift is the processor's own rounding of the scaled modulator, as the
// bit modes take their images: a value beyond the int32 range (a "broken pm"
// modulator past about +-1, common after an "add" first stage) or not a
// number becomes -2^31, half a cycle, instead of wrapping round the cycle.
void addPhaseModulation (std::uint32_t* phases, const float* modulator, int frames, int pm) noexcept
{
    const bool full = pm == 2;
    const __m128 scale = _mm_set1_ps (full ? 16777216.0f : 2146959360.0f);

    for (int n = 0; n < frames; ++n)
    {
        std::uint32_t* frame = phases + kLanes * n;
        __m128i shift = _mm_cvtps_epi32 (_mm_mul_ps (_mm_load_ps (modulator + kLanes * n), scale));
        if (full)
            shift = _mm_slli_epi32 (shift, 8);
        storeInts (frame, _mm_add_epi32 (loadInts (frame), shift));
    }
}

int pmKindOf (int combine, const float* modulator) noexcept
{
    if (modulator == nullptr)
        return 0;
    if (combine == Oscillator::pmMode)
        return 2;
    if (combine == Oscillator::brokenPmMode)
        return 1;
    return 0;
}
} // namespace

//==============================================================================
void Oscillator::setFrequency (int lane, float x) noexcept
{
    x = saneFrequency (x);
    increment[lane] = incrementFor (x);
    incrementStep[lane] = 0;
    dpwScale[lane] = dpwScaleFor (x);
    dpwScaleStep[lane] = 0.0f;
    waveLane[lane].frequency = x;
    dcCoefficient[lane] = dcCoefficientFor (x);
    dcCoefficientStep[lane] = 0.0f;
}

void Oscillator::rampFrequency (int lane, float x) noexcept
{
    x = saneFrequency (x);
    const float now = (float) increment[lane] * 2.3283064e-10f;
    const float scaleNow = dpwScaleFor (now);
    dpwScale[lane] = scaleNow;
    dpwScaleStep[lane] = (dpwScaleFor (x) - scaleNow) * kTickFraction;
    // In integers, so the increment lands within 63 units of the target.
    incrementStep[lane] = static_cast<std::int32_t> (((std::int64_t) incrementFor (x) - increment[lane]) / 64);
    waveLane[lane].frequency = x;
    dcCoefficientStep[lane] = (dcCoefficientFor (x) - dcCoefficient[lane]) * kTickFraction;
}

void Oscillator::setPhaseOffset (int lane, float amount) noexcept
{
    phaseOffset[lane] = asSigned (wrapToPhase ((double) amount * 2147483648.0));
    phaseOffsetStep[lane] = 0;
}

void Oscillator::rampPhaseOffset (int lane, float amount) noexcept
{
    // The short way round the cycle, so an offset wrapped past half a cycle
    // does not sweep through a whole one.
    const std::uint32_t target = wrapToPhase ((double) amount * 2147483648.0);
    const std::int32_t distance = asSigned (target - static_cast<std::uint32_t> (phaseOffset[lane]));
    phaseOffsetStep[lane] = distance / 64;
}

void Oscillator::setSevenSawDetune (int lane, float detune) noexcept
{
    sevenSawDetune[lane] = detune > 0.0f ? std::min (detune, 1.0f) : 0.0f;
}

void Oscillator::setNoiseColour (int lane, float coefficient) noexcept
{
    noiseCoefficient[lane] = coefficient == coefficient ? std::clamp (coefficient, 0.0f, 1.0f) : 1.0f;
    noiseCoefficientStep[lane] = 0.0f;
}

void Oscillator::rampNoiseColour (int lane, float coefficient) noexcept
{
    const float target = coefficient == coefficient ? std::clamp (coefficient, 0.0f, 1.0f) : 1.0f;
    noiseCoefficientStep[lane] = (target - noiseCoefficient[lane]) * kTickFraction;
}

void Oscillator::setNoiseGainStep (int lane, float step) noexcept
{
    // A rising gain would take the burst past full scale without end.
    noiseGainStep[lane] = step <= 0.0f && std::isfinite (step) ? step : 0.0f;
}

void Oscillator::forgetHistory() noexcept { storeInts (historyPath, _mm_set1_epi32 (kNoHistory)); }

void Oscillator::advancePhaseOffsets (int frames) noexcept
{
    for (int k = 0; k < kLanes; ++k)
        phaseOffset[k] = asSigned (wrapAdd (static_cast<std::uint32_t> (phaseOffset[k]), frames, phaseOffsetStep[k]));
}

//==============================================================================
void Oscillator::stepPhases (std::uint32_t* phases, int frames) noexcept
{
    const __m128i offset = loadInts (phaseOffset);
    const __m128i offsetStep = loadInts (phaseOffsetStep);
    const __m128i incrementSlope = loadInts (incrementStep);
    __m128i b = _mm_add_epi32 (loadInts (phase), offset);
    __m128i c = _mm_add_epi32 (loadInts (increment), offsetStep);

    for (int n = 0; n < frames; ++n)
    {
        storeInts (phases + kLanes * n, b);
        b = _mm_add_epi32 (b, c);
        c = _mm_add_epi32 (c, incrementSlope);
    }

    advancePhaseOffsets (frames);
    storeInts (phase, _mm_sub_epi32 (b, loadInts (phaseOffset)));
    storeInts (increment, _mm_sub_epi32 (c, offsetStep));
}

void Oscillator::stepSevenPhases (std::uint32_t* phases, int frames) noexcept
{
    const __m128i offset = loadInts (phaseOffset);
    const __m128i offsetStep = loadInts (phaseOffsetStep);
    const __m128 one = _mm_set1_ps (1.0f);
    __m128 detune = _mm_load_ps (sevenSawDetune);
    detune = _mm_min_ps (_mm_max_ps (detune, _mm_setzero_ps()), one);  // NaN becomes 0
    const __m128 centreSpeed = _mm_cvtepi32_ps (loadInts (increment));

    __m128i centre = _mm_add_epi32 (loadInts (phase), offset);
    const __m128i centreIncrement = _mm_add_epi32 (loadInts (increment), offsetStep);
    __m128i side[kSides];
    __m128i sideIncrement[kSides];
    for (int i = 0; i < kSides; ++i)
    {
        side[i] = _mm_add_epi32 (loadInts (sidePhase[i]), offset);
        const __m128 factor = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (kSideRatio[i]), detune), one);
        // Near Nyquist a widened side increment passes 2^31; wrapped, it is
        // still the same motion round the cycle.
        sideIncrement[i] = _mm_add_epi32 (wrapToInt32 (_mm_mul_ps (centreSpeed, factor)), offsetStep);
    }

    const __m128 seventh = _mm_set1_ps (kSeventh);
    const __m128 top = _mm_set1_ps (kLargestPhase);
    const __m128 bottom = _mm_set1_ps (-2147483648.0f);
    for (int n = 0; n < frames; ++n)
    {
        __m128 sum = _mm_cvtepi32_ps (centre);
        for (int i = 0; i < kSides; ++i)
            sum = _mm_add_ps (sum, _mm_cvtepi32_ps (side[i]));
        const __m128 mean = _mm_min_ps (_mm_max_ps (_mm_mul_ps (sum, seventh), bottom), top);
        storeInts (phases + kLanes * n, _mm_cvtps_epi32 (mean));

        centre = _mm_add_epi32 (centre, centreIncrement);
        for (int i = 0; i < kSides; ++i)
            side[i] = _mm_add_epi32 (side[i], sideIncrement[i]);
    }

    advancePhaseOffsets (frames);
    for (int k = 0; k < kLanes; ++k)
        increment[k] = asSigned (wrapAdd (static_cast<std::uint32_t> (increment[k]), frames, incrementStep[k]));
    const __m128i newOffset = loadInts (phaseOffset);
    storeInts (phase, _mm_sub_epi32 (centre, newOffset));
    for (int i = 0; i < kSides; ++i)
        storeInts (sidePhase[i], _mm_sub_epi32 (side[i], newOffset));
}

//==============================================================================
void Oscillator::primeLane (int lane, std::uint32_t firstPhase, std::int32_t step) noexcept
{
    const auto s = static_cast<std::uint32_t> (step);
    const std::uint32_t b = firstPhase - s;
    const std::uint32_t h = b + static_cast<std::uint32_t> (kHalfCycle);
    dpwPrev1[lane] = squaredPhase (b);
    dpwPrev2[lane] = squaredPhase (b - s);
    dpwHalfPrev1[lane] = squaredPhase (h);
    dpwHalfPrev2[lane] = squaredPhase (h - s);
}

void Oscillator::rejoinHistory (int path, bool usesHistory, bool sevenSaw, const std::uint32_t* phases,
                                const std::uint32_t* entryPhase, const std::int32_t* entryIncrement) noexcept
{
    // A primed history assumes unmodulated phases.
    const bool acceptsPrimed = usesHistory && (path - 1) < 8;

    for (int k = 0; k < kLanes; ++k)
    {
        if (usesHistory)
        {
            const bool samePath = historyPath[k] == path || (acceptsPrimed && historyPath[k] == kPrimedHistory);
            if (! samePath || historyPhase[k] != entryPhase[k])
                primeLane (k, phases[k], entryIncrement[k]);
        }

        // A DC blocker left over from an earlier stretch of seven-saw would
        // answer the jump to the present signal with up to three times full
        // scale; it starts afresh instead, as at a note's start.
        if (sevenSaw && ! isSevenSawPath (historyPath[k]))
            dcOut[k] = dcPrevIn[k] = 0.0f;
    }
}

void Oscillator::recordPath (int path) noexcept
{
    storeInts (historyPath, _mm_set1_epi32 (path));
    storeInts (historyPhase, _mm_add_epi32 (loadInts (phase), loadInts (phaseOffset)));
}

void Oscillator::render (float* buffer, int frames, int waveform, int combine, const float* modulator,
                         std::uint32_t laneMask, const OscillatorSettings& settings, int oscillatorNumber) noexcept
{
    if (frames <= 0)
        return;

    if (waveform == noise)
    {
        renderNoise (buffer, frames, laneMask, oscillatorNumber);
        recordPath (pathCode (noise, 0, false));
        return;
    }

    if (waveform < sawtooth || waveform > square)
    {
        renderWave (buffer, frames, laneMask, settings, oscillatorNumber);
        recordPath (pathCode (wave, 0, false));
        return;
    }

    renderShaped (buffer, frames, waveform, pmKindOf (combine, modulator), modulator, settings.sevenSaw);
}

void Oscillator::renderShaped (float* buffer, int frames, int waveform, int pm, const float* modulator,
                               bool sevenSaw) noexcept
{
    alignas (16) std::uint32_t entryPhase[kLanes];
    alignas (16) std::int32_t entryIncrement[kLanes];
    storeInts (entryPhase, _mm_add_epi32 (loadInts (phase), loadInts (phaseOffset)));
    storeInts (entryIncrement, loadInts (increment));

    // The phases go into the output buffer itself and are shaped in place.
    auto* phases = reinterpret_cast<std::uint32_t*> (buffer);
    if (sevenSaw)
        stepSevenPhases (phases, frames);
    else
        stepPhases (phases, frames);

    if (pm != 0)
        addPhaseModulation (phases, modulator, frames, pm);

    const int path = pathCode (waveform, pm, sevenSaw);
    const bool dpwSaw = waveform == sawtooth && pm == 0 && ! sevenSaw;
    const bool dpwSquare = waveform == square && ! sevenSaw;
    alignas (16) std::uint32_t firstPhases[kLanes];
    storeInts (firstPhases, loadInts (phases));
    rejoinHistory (path, dpwSaw || dpwSquare, sevenSaw, firstPhases, entryPhase, entryIncrement);

    if (dpwSaw)
        shapeDpwSaw (buffer, frames, *this);
    else if (dpwSquare)
        shapeDpwSquare (buffer, frames, *this);
    else if (waveform == sawtooth)
        shapePlainSaw (buffer, frames);
    else if (waveform == square)
        shapeSign (buffer, frames);
    else if (waveform == parabola)
        shapeParabola (buffer, frames);
    else if (waveform == triangle)
        shapeTriangle (buffer, frames);
    else
        shapeSine (buffer, frames);

    if (sevenSaw)
        applyDcBlocker (buffer, frames, *this);

    recordPath (path);
}

void Oscillator::renderNoise (float* buffer, int frames, std::uint32_t, int oscillatorNumber) noexcept
{
    renderRawNoise (buffer, frames);
    if (oscillatorNumber == 1)
        return;
    colourNoise (buffer, frames,
                 NoiseLanes { noiseFilterState, noiseCoefficient, noiseCoefficientStep, noiseGain, noiseGainStep });
}

void Oscillator::renderWave (float* buffer, int frames, std::uint32_t laneMask, const OscillatorSettings& settings,
                             int oscillatorNumber) noexcept
{
    std::fill (buffer, buffer + kLanes * frames, 0.0f);
    if (settings.host != nullptr && oscillatorNumber >= 1 && oscillatorNumber <= 3)
        for (int k = 0; k < kLanes; ++k)
            if ((laneMask >> k) & 1u)
            {
                const Wave* w = settings.host->getWave (oscillatorNumber - 1, waveLane[k].key);
                renderWaveOscillator (waveLane[k], buffer + k, frames, w, settings.sampleRate, phaseOffset[k],
                                      phaseOffsetStep[k]);
            }
    // The offset runs on whatever the lanes play, as it does for the shapes.
    advancePhaseOffsets (frames);
}

void Oscillator::setWaveKey (int lane, int key) noexcept { waveLane[lane].key = std::clamp (key, 0, 127); }

//==============================================================================
namespace
{
constexpr double kPhaseToCycles = 1.0 / 4294967296.0;
constexpr double kSampleScale = 1.0 / 32768.0;
// A silent one-shot's position need not grow past this; far below the range
// where adding a frame's step would stop changing it or overflow.
constexpr double kPositionCeiling = 1099511627776.0;  // 2^40

// The loop a wave can actually be wrapped in; a damaged one counts as none.
struct LoopBounds
{
    bool looped = false;
    double start = 0.0;
    double end = 0.0;
    double length = 0.0;
};

LoopBounds loopOf (const Wave& w) noexcept
{
    LoopBounds b;
    if (w.loopCount >= 1 && w.loopStart >= 0 && w.loopEnd > w.loopStart
        && static_cast<std::uint32_t> (w.loopEnd) <= w.frameCount)
    {
        b.looped = true;
        b.start = w.loopStart;
        b.end = w.loopEnd;
        b.length = b.end - b.start;
    }
    return b;
}

// Brings a read position back inside the loop. One subtraction is the usual
// case; far outside (a large offset, a step longer than the loop) fmod keeps
// the cost bounded where a subtraction loop would spin.
double wrapIntoLoop (double o, const LoopBounds& b) noexcept
{
    if (o < b.end)
        return o;
    o -= b.length;
    if (o < b.end)
        return o;
    o = b.start + std::fmod (o - b.start, b.length);
    return o < b.end ? o : b.start;
}

float interpolate (const std::int16_t* s, double o, std::int64_t i) noexcept
{
    const double a = s[i];
    const double d = static_cast<double> (s[i + 1]) - a;
    return static_cast<float> ((a + d * (o - static_cast<double> (i))) * kSampleScale);
}
} // namespace

void renderWaveOscillator (WaveLane& lane, float* column, int frames, const Wave* wave, float internalRate,
                           std::int32_t phaseOffset, std::int32_t phaseOffsetStep) noexcept
{
    if (frames <= 0)
        return;
    auto silence = [&]() noexcept {
        for (int n = 0; n < frames; ++n)
            column[kLanes * n] = 0.0f;
    };

    if (wave == nullptr || wave->samples == nullptr || wave->frameCount == 0)
        return silence();

    // Reckoned in notes against A = 440 Hz, as the wave's root is.
    const double fs = internalRate;
    if (! (fs > 0.0) || ! std::isfinite (fs))
        return silence();
    const double hz = static_cast<double> (lane.frequency) * fs;
    const double root = static_cast<double> (wave->rootKey) + static_cast<double> (wave->fraction);
    const double note = 12.0 * std::log2 (hz / 440.0) + 69.0;
    const double ratio = std::exp2 ((note - root) / 12.0);
    const double l = ratio * (static_cast<double> (wave->sampleRate) * 2.0 / fs);
    // No frequency yet, a rate of 0 or a nonsense root: nothing to play. A
    // step longer than the whole wave still plays it, aliased: the loop wrap
    // below brings every read back inside the data.
    if (! (fs > 0.0) || ! std::isfinite (l) || ! (l > 0.0))
        return silence();

    const double frameCount = static_cast<double> (wave->frameCount);
    const LoopBounds loop = loopOf (*wave);
    const double e = loop.looped ? loop.end : frameCount;
    const double cycle = std::isfinite (wave->cycleLength) ? static_cast<double> (wave->cycleLength) : 0.0;

    // A position nothing here could have left is started afresh; one past
    // the ceiling is simply far beyond any end.
    double position = lane.position;
    if (! (position >= 0.0))
        position = 0.0;
    position = std::min (position, kPositionCeiling);

    const double offset = static_cast<double> (std::max (phaseOffset, 0));
    double o = position + cycle * offset * kPhaseToCycles;
    const double m = l + cycle * static_cast<double> (phaseOffsetStep) * kPhaseToCycles;
    if (loop.looped)
        o = wrapIntoLoop (o, loop);

    const std::int16_t* s = wave->samples;
    const double last = o + static_cast<double> (frames) * m;
    if (std::isfinite (last) && std::min (o, last) >= 0.0 && std::max (o, last) < e - 1.0)
    {
        // The block stays inside the data and short of the end: no tests.
        for (int n = 0; n < frames; ++n)
        {
            const auto i = static_cast<std::int64_t> (o);
            column[kLanes * n] = interpolate (s, o, i);
            o += m;
        }
    }
    else
    {
        for (int n = 0; n < frames; ++n)
        {
            // A negative offset step can carry the read before the data; it
            // reads silence there rather than memory before the samples.
            if (o >= 0.0 && o < frameCount)
                column[kLanes * n] = interpolate (s, o, static_cast<std::int64_t> (o));
            else
                column[kLanes * n] = 0.0f;
            o += m;
            if (loop.looped)
                o = wrapIntoLoop (o, loop);
            else if (! (o <= kPositionCeiling))
                o = kPositionCeiling;
        }
    }

    position += static_cast<double> (frames) * l;
    if (loop.looped)
        position = wrapIntoLoop (position, loop);
    lane.position = std::min (position, kPositionCeiling);
}

//==============================================================================
void OscillatorBank::startLane (int lane, float startPhase, EngineRandom& random) noexcept
{
    const std::uint32_t start = unitToPhase (startPhase);

    for (Oscillator& o : oscillators)
    {
        o.phase[lane] = start;
        o.increment[lane] = o.incrementStep[lane] = 0;
        o.phaseOffset[lane] = o.phaseOffsetStep[lane] = 0;
        o.dpwPrev1[lane] = o.dpwPrev2[lane] = o.dpwHalfPrev1[lane] = o.dpwHalfPrev2[lane] = 0.0f;
        o.dpwScaleStep[lane] = 0.0f;
        o.dcOut[lane] = o.dcPrevIn[lane] = o.dcCoefficient[lane] = o.dcCoefficientStep[lane] = 0.0f;
        o.noiseFilterState[lane] = o.noiseGainStep[lane] = 0.0f;
        o.noiseGain[lane] = 1.0f;
        // The sides are spread at random whatever Random Phase says, so the
        // seven saws never start in step.
        for (auto& side : o.sidePhase)
            side[lane] = unitToPhase (random.unipolar());
        o.waveLane[lane].position = 0.0;
        o.historyPath[lane] = kNoHistory;
    }
}

void OscillatorBank::clearLane (int lane) noexcept
{
    for (Oscillator& o : oscillators)
    {
        o.phase[lane] = 0;
        o.increment[lane] = o.incrementStep[lane] = 0;
        o.phaseOffset[lane] = o.phaseOffsetStep[lane] = 0;
        o.dpwScaleStep[lane] = 0.0f;
        o.dcOut[lane] = o.dcPrevIn[lane] = o.dcCoefficient[lane] = o.dcCoefficientStep[lane] = 0.0f;
        o.historyPath[lane] = kNoHistory;
    }
    // An idle lane's levels must not keep ramping until the next voice.
    level2.set (lane, 0.0f);
    level3.set (lane, 0.0f);
}

void OscillatorBank::primeHistory (int lane) noexcept
{
    for (Oscillator& o : oscillators)
    {
        const std::uint32_t first = o.phase[lane] + static_cast<std::uint32_t> (o.phaseOffset[lane]);
        o.primeLane (lane, first, o.increment[lane]);
        o.historyPath[lane] = kPrimedHistory;
        o.historyPhase[lane] = first;
    }
}

void OscillatorBank::setSevenSawDetune (int lane, float detune) noexcept
{
    for (Oscillator& o : oscillators)
        o.setSevenSawDetune (lane, detune);
}

void OscillatorBank::setWaveKey (int lane, int key) noexcept
{
    for (Oscillator& o : oscillators)
        o.setWaveKey (lane, key);
}

void shapeStatelessWave (float* buffer, int frames, int waveform) noexcept
{
    if (waveform == Oscillator::parabola)
        shapeParabola (buffer, frames);
    else if (waveform == Oscillator::triangle)
        shapeTriangle (buffer, frames);
    else
        shapeSine (buffer, frames);
}

void OscillatorBank::render (float* buffer, int frames, std::uint32_t laneMask, const OscillatorSettings& settings,
                             Follower* oscillator3Follower, float* scratch) noexcept
{
    if (frames <= 0)
        return;

    // Without a pool block the stages still run, a stack-sized piece at a
    // time; every state they touch carries over between pieces.
    constexpr int kFallbackFrames = 64;
    alignas (16) float fallback[kFallbackFrames * kLanes];
    const int piece = scratch != nullptr ? kScratchFrames : kFallbackFrames;
    float* const room = scratch != nullptr ? scratch : fallback;

    for (int done = 0; done < frames;)
    {
        const int n = std::min (piece, frames - done);
        float* out = buffer + kLanes * done;
        combineFirst (out, n, settings.waveform[0], settings.waveform[1], settings.combine, laneMask, settings, room);
        // With Combine 2 off and nothing reading oscillator 3, it is not
        // computed at all.
        if (settings.combine2 > 0 || oscillator3Follower != nullptr)
            combineSecond (out, n, settings.waveform[2], settings.combine2, laneMask, settings, oscillator3Follower,
                           room);
        done += n;
    }

    // Lanes without a voice are exactly silent whatever their state.
    if ((laneMask & 0xFu) != 0xFu)
    {
        const __m128 keep = _mm_castsi128_ps (_mm_set_epi32 ((laneMask & 8u) ? -1 : 0, (laneMask & 4u) ? -1 : 0,
                                                             (laneMask & 2u) ? -1 : 0, (laneMask & 1u) ? -1 : 0));
        for (int n = 0; n < frames; ++n)
        {
            float* frame = buffer + kLanes * n;
            _mm_store_ps (frame, _mm_and_ps (_mm_load_ps (frame), keep));
        }
    }
}

} // namespace tulvo
