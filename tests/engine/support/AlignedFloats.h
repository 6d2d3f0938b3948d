#pragma once

// A float vector whose data is 16-byte aligned, for buffers the engine's
// kernels read and write with aligned SSE loads and stores. A plain vector
// is only as aligned as the C runtime's malloc: 16 bytes with glibc, 8 with
// the 32-bit Windows runtime.

#include <cstddef>
#include <new>
#include <vector>

namespace testing_support
{

template <typename T>
struct SseAllocator
{
    using value_type = T;
    static constexpr std::align_val_t alignment { 16 };

    SseAllocator() = default;
    template <typename U>
    SseAllocator (const SseAllocator<U>&) noexcept {}

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), alignment)); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, alignment); }

    template <typename U>
    bool operator== (const SseAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const SseAllocator<U>&) const noexcept { return false; }
};

using AlignedFloats = std::vector<float, SseAllocator<float>>;

} // namespace testing_support
