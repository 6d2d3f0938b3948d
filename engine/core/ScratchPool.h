#pragma once

#include <cstddef>
#include <vector>

namespace tulvo
{

// Audio-thread scratch memory: blocks of one size, 64-byte aligned, handed
// out and given back stack-wise. Every block is allocated when the pool is
// made, so the audio thread never allocates; a pool that runs dry hands out
// null instead of growing.
class ScratchPool
{
public:
    ScratchPool (std::size_t blockBytes, int blockCount);
    ~ScratchPool();

    ScratchPool (const ScratchPool&) = delete;
    ScratchPool& operator= (const ScratchPool&) = delete;

    // The next free block, or null when all are in use.
    void* acquire() noexcept;

    // Gives back the block acquired last.
    void release() noexcept;

    std::size_t blockSize() const noexcept { return blockBytes; }
    int capacity() const noexcept { return (int) blocks.size(); }
    int inUse() const noexcept { return used; }

private:
    std::size_t blockBytes;
    std::vector<void*> blocks;
    int used = 0;
};

// One block of a pool for the length of a scope.
class ScratchBlock
{
public:
    explicit ScratchBlock (ScratchPool& p) noexcept : pool (p), block (p.acquire()) {}
    ~ScratchBlock()
    {
        if (block != nullptr)
            pool.release();
    }

    ScratchBlock (const ScratchBlock&) = delete;
    ScratchBlock& operator= (const ScratchBlock&) = delete;

    template <typename T>
    T* as() const noexcept { return static_cast<T*> (block); }

    explicit operator bool() const noexcept { return block != nullptr; }

private:
    ScratchPool& pool;
    void* block;
};

} // namespace tulvo
