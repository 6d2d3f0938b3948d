#pragma once

#include <cstdint>

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <x86intrin.h>
#endif

namespace tulvo
{

// The processor's time-stamp counter, for the render statistics only.
inline std::uint64_t readCycleCounter() noexcept
{
    return (std::uint64_t) __rdtsc();
}

} // namespace tulvo
