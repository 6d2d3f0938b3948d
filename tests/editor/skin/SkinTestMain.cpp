#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's image cache is one of the singletons that live for the whole run,
// as they do inside a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
