#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// JUCE's message manager lives for the whole run, as it does for a plug-in in
// a host. The settings follow HOME only while no XDG_CONFIG_HOME points
// elsewhere.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    unsetenv ("XDG_CONFIG_HOME");
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
