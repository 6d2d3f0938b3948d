#pragma once

#include "waves/WaveSet.h"

#include <cstdlib>

// What every wave a reader accepts must hold: its samples buffer covers the
// frames and the tail an interpolating reader looks at, and a loop lies
// inside the frames. Every value is read, so a buffer shorter than the wave
// claims shows up under the address sanitizer.
namespace FuzzWaves
{
inline void check (const tulvo::Wave& wave)
{
    if (wave.samples == nullptr || wave.frameCount == 0)
        std::abort();

    if (wave.hasLoop()
        && ! (wave.loopStart >= 0 && wave.loopStart < wave.loopEnd
              && static_cast<std::uint32_t> (wave.loopEnd) <= wave.frameCount))
        std::abort();

    volatile int sum = 0;
    for (std::uint32_t i = 0; i < wave.frameCount + tulvo::Wave::kTailValues; ++i)
        sum = sum + wave.samples[i];
}

inline void check (const tulvo::WaveSet& set)
{
    for (const auto& wave : set.waves)
        if (wave != nullptr)
            check (*wave);
}
} // namespace FuzzWaves
