/*
 * Checks that the pool hands out 64-byte aligned blocks, returns null once they run out and counts
 * those in use. Release takes no pointer, so blocks go back in reverse order of acquiring.
 */
#include "core/ScratchPool.h"

#include <gtest/gtest.h>

#include <cstdint>

using tulvo::ScratchBlock;
using tulvo::ScratchPool;

TEST (ScratchPool, HandsOutAlignedBlocksStackWiseAndNullWhenDry)
{
    ScratchPool pool (2112, 3);
    void* a = pool.acquire();
    void* b = pool.acquire();
    void* c = pool.acquire();
    for (void* p : { a, b, c })
    {
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 64, 0u);
    }
    EXPECT_EQ (pool.acquire(), nullptr);
    EXPECT_EQ (pool.inUse(), 3);

    pool.release();
    EXPECT_EQ (pool.acquire(), c);  // the last one given back comes out first
    pool.release();
    pool.release();
    pool.release();
    pool.release();  // one too many: harmless
    EXPECT_EQ (pool.inUse(), 0);
    // Had the extra release taken the count below zero, this would not be the first block again.
    EXPECT_EQ (pool.acquire(), a);
}

TEST (ScratchPool, ScopedBlocksGiveBackOnlyWhatTheyGot)
{
    ScratchPool pool (64, 1);
    {
        ScratchBlock first (pool);
        ScratchBlock second (pool);
        EXPECT_TRUE (first);
        EXPECT_FALSE (second);
        EXPECT_EQ (pool.inUse(), 1);
    }
    EXPECT_EQ (pool.inUse(), 0);
}
