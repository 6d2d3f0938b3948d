#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The element and attribute names the plug-in writes. JUCE makes every
// juce::Identifier, and every XmlElement given its tag as text, by looking
// the name up in one process-wide pool behind one lock; a bank chunk holds
// about 125,000 names, so instances saving at the same time queued on that
// lock for seconds. These are looked up once, at first use, and shared by
// every writer and instance (an Identifier is only read after that).

namespace Xml
{
struct Names
{
    juce::Identifier varnelProgram { "VarnelProgram" };
    juce::Identifier parameters { "Parameters" };
    juce::Identifier parameter { "Parameter" };
    juce::Identifier attributes { "Attributes" };
    juce::Identifier attribute { "Attribute" };
    juce::Identifier waves { "Waves" };
    juce::Identifier varnelBank { "VarnelBank" };
    juce::Identifier varnelState { "VarnelState" };
    juce::Identifier carriedArpeggio { "CarriedArpeggio" };

    juce::Identifier version { "Version" };
    juce::Identifier name { "Name" };
    juce::Identifier value { "Value" };
    juce::Identifier program { "Program" };
    juce::Identifier bankName { "BankName" };
    // The wave path of oscillator 1, 2 and 3.
    std::array<juce::Identifier, 3> oscillators { { juce::Identifier ("Osc1"), juce::Identifier ("Osc2"),
                                                    juce::Identifier ("Osc3") } };
};

const Names& names();
} // namespace Xml
