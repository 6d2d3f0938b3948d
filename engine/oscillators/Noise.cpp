#include "oscillators/Noise.h"

#include "core/EngineRandom.h"
#include "modulators/Envelope.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <emmintrin.h>
#include <mutex>

namespace tulvo
{

namespace
{
constexpr int kWords = 32;
constexpr int kParts = 4;
constexpr std::uint32_t kWordMask = kWords - 1;
constexpr float kNoiseUnit = 3.7252903e-9f;  // 2^-28: eight times the span of the other waveforms

// Relaxed atomics rather than plain words: several instances' audio threads
// may run the recurrence at once, and a plain word written by one while
// another reads it would be a data race. On x86 each is an ordinary move.
std::atomic<std::uint32_t> words[kWords][kParts];
std::atomic<std::uint32_t> position { 0 };
std::atomic<bool> seeded { false };

void seedOnce() noexcept
{
    EngineRandom random (1);
    std::uint16_t values[kWords * kParts * 2];
    for (auto& v : values)
    {
        const int high = random.next();
        const int low = random.next();
        v = static_cast<std::uint16_t> (((high << 15) | low) & 0xFFFF);
    }
    for (int w = 0; w < kWords; ++w)
        for (int j = 0; j < kParts; ++j)
        {
            const int i = 2 * (kParts * w + j);
            words[w][j].store (values[i] | (std::uint32_t) values[i + 1] << 16, std::memory_order_relaxed);
        }
    seeded.store (true, std::memory_order_release);
}

void ensureSeeded() noexcept
{
    if (! seeded.load (std::memory_order_acquire))
        seedNoiseTable();
}

// Reserves `count` words and returns the first one's index, with `carry`
// set to the word before it.
std::uint32_t reserve (std::uint32_t count, std::uint32_t* carry) noexcept
{
    const std::uint32_t n = position.fetch_add (count, std::memory_order_relaxed);
    for (int j = 0; j < kParts; ++j)
        carry[j] = words[(n - 1u) & kWordMask][j].load (std::memory_order_relaxed);
    return n;
}

// Word n from the one written 31 steps earlier and the previous one (carry),
// which it then replaces.
void nextWord (std::uint32_t n, std::uint32_t* carry, int parts) noexcept
{
    for (int j = 0; j < parts; ++j)
    {
        const std::uint32_t w = words[(n + 1u) & kWordMask][j].load (std::memory_order_relaxed) ^ carry[j];
        words[n & kWordMask][j].store (w, std::memory_order_relaxed);
        carry[j] = w;
    }
}
} // namespace

void seedNoiseTable() noexcept
{
    static std::once_flag once;
    std::call_once (once, seedOnce);
}

void generateNoise (std::uint32_t* out, int count) noexcept
{
    if (count <= 0)
        return;
    ensureSeeded();

    const int full = count / kParts;
    const int rest = count % kParts;
    std::uint32_t carry[kParts];
    std::uint32_t n = reserve ((std::uint32_t) (full + (rest != 0 ? 1 : 0)), carry);

    for (int i = 0; i < full; ++i, ++n)
    {
        nextWord (n, carry, kParts);
        std::copy (carry, carry + kParts, out + kParts * i);
    }
    if (rest != 0)
    {
        nextWord (n, carry, rest);
        std::copy (carry, carry + rest, out + kParts * full);
    }
}

void renderRawNoise (float* buffer, int frames) noexcept
{
    if (frames <= 0)
        return;
    ensureSeeded();

    std::uint32_t carry[kParts];
    std::uint32_t n = reserve ((std::uint32_t) frames, carry);
    const __m128 unit = _mm_set1_ps (kNoiseUnit);

    for (int i = 0; i < frames; ++i, ++n)
    {
        nextWord (n, carry, kParts);
        const __m128i w = _mm_set_epi32 ((int) carry[3], (int) carry[2], (int) carry[1], (int) carry[0]);
        _mm_store_ps (buffer + kParts * i, _mm_mul_ps (_mm_cvtepi32_ps (w), unit));
    }
}

void colourNoise (float* buffer, int frames, const NoiseLanes& lanes) noexcept
{
    __m128 s = _mm_load_ps (lanes.state);
    __m128 c = _mm_load_ps (lanes.coefficient);
    const __m128 cStep = _mm_load_ps (lanes.coefficientStep);
    __m128 g = _mm_load_ps (lanes.gain);
    const __m128 gStep = _mm_load_ps (lanes.gainStep);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps (1.0f);

    for (int n = 0; n < frames; ++n)
    {
        float* frame = buffer + kParts * n;
        const __m128 x = _mm_load_ps (frame);
        const __m128 f = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, c), s), _mm_mul_ps (c, x));
        // Held within 0..1 (NaN to 0): a ramp left running past its tick
        // would otherwise carry the coefficient beyond 2, where the filter
        // grows without bound.
        c = _mm_min_ps (_mm_max_ps (_mm_add_ps (c, cStep), zero), one);
        s = _mm_mul_ps (_mm_mul_ps (g, g), f);
        _mm_store_ps (frame, s);
        g = _mm_max_ps (_mm_add_ps (g, gStep), zero);
    }

    _mm_store_ps (lanes.state, s);
    _mm_store_ps (lanes.coefficient, c);
    _mm_store_ps (lanes.gain, g);
}

float noiseColour (float semitoneRamp, float /*tuning*/, float sampleRate) noexcept
{
    // A NaN control counts as the middle of the range.
    const double v = semitoneRamp == semitoneRamp ? std::clamp ((double) semitoneRamp + 64.0, 0.0, 127.0) : 64.0;
    // No usable rate: leave the noise unfiltered rather than silent or NaN.
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return 1.0f;
    const double cutoff = 50.0 * std::pow (400.0, v / 127.0);
    const double g = 6.283185307179586 * cutoff / (double) sampleRate;
    if (! (g > 0.0) || ! std::isfinite (g))
        return 1.0f;
    return (float) (g / (1.0 + g));
}

float noiseDecayStep (float finetuneRamp, float sampleRate) noexcept
{
    const double t = finetuneRamp == finetuneRamp ? std::clamp ((double) finetuneRamp, -0.5, 0.5) : 0.0;
    int m = (int) std::trunc ((t + 0.5) * 128.0 + 0.0001);
    if (m >= 127)
        return 0.0f;
    m = std::max (m, 1);

    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return 0.0f;
    const double frames = std::trunc ((double) expMap (m, 2.0f, 15000.0f) * (double) sampleRate * 0.001);
    if (! (frames >= 1.0))
        return 0.0f;
    return (float) (-1.0 / frames);
}

} // namespace tulvo
