#pragma once

// Counts the heap allocations this thread makes while a scope is alive:
// every call of malloc, calloc, realloc, aligned_alloc and posix_memalign,
// which catches JUCE's containers (they take memory with malloc and realloc,
// not operator new) as well as operator new, whose replacement in the test
// program allocates with malloc. The processor test program is linked with
// the linker wrapping those functions (see tests/CMakeLists.txt).
class MallocCounter
{
public:
    MallocCounter();
    ~MallocCounter();
    long count() const;

    MallocCounter (const MallocCounter&) = delete;
    MallocCounter& operator= (const MallocCounter&) = delete;
};
