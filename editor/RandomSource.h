#pragma once

#include <juce_core/juce_core.h>

// Where the randomizers draw from: JUCE's process-wide generator, or in tests
// a script of their own.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // 0 .. n - 1, for n of at least 1.
    virtual int nextInt (int n) = 0;
    // 0 .. 1.
    virtual double nextDouble() = 0;

    static RandomSource& system();
};

inline RandomSource& RandomSource::system()
{
    struct SystemRandom final : RandomSource
    {
        int nextInt (int n) override { return juce::Random::getSystemRandom().nextInt (juce::jmax (1, n)); }
        double nextDouble() override { return juce::Random::getSystemRandom().nextDouble(); }
    };
    static SystemRandom source;
    return source;
}
