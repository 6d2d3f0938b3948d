/*
 * Hands out equal blocks as a stack: the count in use is also the index of the next free block, so
 * acquiring and releasing only move that count.
 */
#include "core/ScratchPool.h"

#include <cstring>
#include <new>

namespace tulvo
{

namespace
{
constexpr std::align_val_t kBlockAlignment { 64 };
}

ScratchPool::ScratchPool (std::size_t bytes, int blockCount)
    : blockBytes (bytes)
{
    blocks.reserve ((std::size_t) blockCount);
    for (int i = 0; i < blockCount; ++i)
    {
        void* block = ::operator new (bytes, kBlockAlignment);
        std::memset (block, 0, bytes);
        blocks.push_back (block);
    }
}

ScratchPool::~ScratchPool()
{
    // Blocks from the aligned operator new must be freed by the delete taking the same alignment.
    for (void* block : blocks)
        ::operator delete (block, kBlockAlignment);
}

void* ScratchPool::acquire() noexcept
{
    if (used >= (int) blocks.size())
        return nullptr;

    return blocks[(std::size_t) used++];
}

void ScratchPool::release() noexcept
{
    if (used > 0)
        --used;
}

} // namespace tulvo
