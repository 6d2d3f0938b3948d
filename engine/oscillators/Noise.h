#pragma once

#include <cstdint>

namespace tulvo
{

// The noise of waveform 5: one lagged-XOR generator over 128-bit words,
// x[n] = x[n - 31] ^ x[n - 1], shared by every engine instance in the process.

// Fills the generator's words once per process; later calls, from any
// thread, do nothing. The processor's constructor calls it before anything
// else of the engine.
void seedNoiseTable() noexcept;

// `count` pseudo-random 32-bit integers, one 128-bit word per four. Safe to
// call from several instances' audio threads at once: each call reserves its
// run of words with one atomic step, and the words themselves are atomics,
// so concurrent calls interleave their sequences instead of racing. Seeds the
// table first if nobody has.
void generateNoise (std::uint32_t* out, int count) noexcept;

// Raw noise for frames x 4 lanes into `buffer` (16-byte aligned), on a span
// of about -8..+8.
void renderRawNoise (float* buffer, int frames) noexcept;

// Oscillators 2 and 3: the raw noise in `buffer` through a one-pole low-pass
// and a linearly decaying gain, per lane. The state keeps the squared gain,
// so the decay also shortens the filter's memory. Every pointer is four
// 16-byte aligned floats.
struct NoiseLanes
{
    float* state;
    float* coefficient;
    const float* coefficientStep;
    float* gain;
    const float* gainStep;
};
void colourNoise (float* buffer, int frames, const NoiseLanes& lanes) noexcept;

// What the voice computes every tick for a noise oscillator 2 or 3.
// The low-pass coefficient for the semitone control's ramp value (control
// minus 64): the cutoff runs exponentially from 50 Hz to 20 kHz. `tuning` is
// A4 in Hz; both ends are fixed in Hz, so it cancels out and is accepted only
// so that the caller need not know that.
float noiseColour (float semitoneRamp, float tuning, float sampleRate) noexcept;

// The per-frame gain step for the finetune control's ramp value ((control -
// 50) x 0.01): the gain falls from 1 to 0 over 2 ms at -0.5 to about 15 s
// just below the top, and 0 (no decay) at +0.5.
float noiseDecayStep (float finetuneRamp, float sampleRate) noexcept;

} // namespace tulvo
