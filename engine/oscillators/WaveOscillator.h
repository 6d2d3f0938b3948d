#pragma once

#include "oscillators/Oscillator.h"

#include <cstdint>

namespace tulvo
{

class Wave;

// One lane of a sample-wave oscillator: plays `wave` with linear
// interpolation at the pitch of the lane's frequency into `column`, one value
// every four floats (column[4 n], n < frames), and advances the lane's
// position. `internalRate` is the engine's rate in Hz. The phase offset and
// its per-frame step are the oscillator's own (2^32 = one cycle), turned into
// stored samples at the wave's root pitch. A null or unusable wave, or a lane
// without a usable frequency, writes silence and leaves the position alone.
// The defined body lives in Oscillator.cpp, beside the bank that calls it.
void renderWaveOscillator (WaveLane& lane, float* column, int frames, const Wave* wave, float internalRate,
                           std::int32_t phaseOffset, std::int32_t phaseOffsetStep) noexcept;

} // namespace tulvo
