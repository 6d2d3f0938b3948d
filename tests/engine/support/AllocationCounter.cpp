// Replaces the global allocation functions of the engine test program so a
// test can count what a scope allocates. Every form is replaced, so that no
// block is taken by one allocator and given back to another.

#include "engine/support/EngineTestSupport.h"

#include <cstdlib>
#include <new>

namespace
{
// One total per thread, so work on other threads does not disturb a test's count and no locking is
// needed inside the allocator.
thread_local long allocations = 0;
// A depth rather than a flag, so the end of an inner scope does not stop the counting of an outer
// one.
thread_local int countingScopes = 0;

void* allocate (std::size_t size)
{
    // Counted before the block is requested, so a failed attempt counts too.
    if (countingScopes > 0)
        ++allocations;
    // malloc(0) may return null, which would look like a failure, whereas operator new must give a
    // non-null pointer even for size 0.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingScopes > 0)
        ++allocations;
    const auto align = (std::size_t) alignment;
    // Rounds up to a multiple of the alignment, which C11 asks of aligned_alloc: 20 bytes at 16
    // become 35 / 16 * 16 = 32. Size 0 stays 0, so one full unit is requested instead.
    const std::size_t rounded = (size + align - 1) / align * align;
   #ifdef _WIN32
    // The Windows C runtime has no aligned_alloc; its aligned blocks need
    // their own release function.
    if (void* p = _aligned_malloc (rounded == 0 ? align : rounded, align))
   #else
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
   #endif
        return p;
    throw std::bad_alloc();
}

// Must match the branch taken in allocateAligned: a block from _aligned_malloc cannot be given to
// free.
void releaseAligned (void* p) noexcept
{
   #ifdef _WIN32
    _aligned_free (p);
   #else
    std::free (p);
   #endif
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Forwards to the throwing path, so the request is counted once, and turns bad_alloc into null
// because this form must not throw.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (p); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }

namespace testing_support
{
// The total belongs to the thread and not to the object, so each new counter restarts it at zero.
AllocationCounter::AllocationCounter()
{
    allocations = 0;
    ++countingScopes;
}

AllocationCounter::~AllocationCounter() { --countingScopes; }

// Gives the number of allocation calls, not bytes or live blocks; freeing memory does not lower
// it.
long AllocationCounter::count() const { return allocations; }
} // namespace testing_support
