/*
 * Counts allocation calls per thread: each wrapper notes the call, then forwards it unchanged to
 * the real allocator, and notes add up only while a MallocCounter lives on that thread.
 */
#include "processor/support/MallocCounter.h"

#include <cstddef>

namespace
{
thread_local long allocations = 0;
thread_local int countingScopes = 0;

void noteAllocation() noexcept
{
    if (countingScopes > 0)
        ++allocations;
}
} // namespace

extern "C"
{
// Under the linker's wrap option, calls to malloc land in __wrap_malloc, while __real_malloc
// reaches the function it displaced.
void* __real_malloc (std::size_t size);
void* __real_calloc (std::size_t count, std::size_t size);
void* __real_realloc (void* p, std::size_t size);
void* __real_aligned_alloc (std::size_t alignment, std::size_t size);
int __real_posix_memalign (void** p, std::size_t alignment, std::size_t size);

void* __wrap_malloc (std::size_t size)
{
    noteAllocation();
    return __real_malloc (size);
}

void* __wrap_calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __real_calloc (count, size);
}

void* __wrap_realloc (void* p, std::size_t size)
{
    // Counts as one even if the block is resized in place.
    noteAllocation();
    return __real_realloc (p, size);
}

void* __wrap_aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_aligned_alloc (alignment, size);
}

int __wrap_posix_memalign (void** p, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_posix_memalign (p, alignment, size);
}
}

MallocCounter::MallocCounter()
{
    // The thread's scopes share this total, so a nested one restarts the outer one's count.
    allocations = 0;
    ++countingScopes;
}

MallocCounter::~MallocCounter() { --countingScopes; }

long MallocCounter::count() const { return allocations; }
