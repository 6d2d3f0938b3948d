#include "VarnelAudioProcessor.h"

// Called by JUCE's VST wrapper while the host creates the plug-in. An
// exception thrown here makes the entry point return no plug-in.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VarnelAudioProcessor();
}
