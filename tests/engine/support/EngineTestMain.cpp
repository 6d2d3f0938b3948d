#include <gtest/gtest.h>

#include <xmmintrin.h>

// The engine runs with denormals flushed to zero inside the processor's
// callback; its tests run the same way.
int main (int argc, char** argv)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
