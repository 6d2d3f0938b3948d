// The VST 2.4 entry points: JUCE's wrapper, compiled against our interface.
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#ifndef VARNEL_VST2_INTERFACE
#error "The VST 2.4 interface compiled into the wrapper is not Varnel's own (vst2/pluginterfaces)."
#endif
