#pragma once

#include "VarnelAPE.h"

#include <gtest/gtest.h>

// The editor's widget of a layout name; a test fails at once without it.
template <typename Widget>
Widget& widgetNamed (const juce::OwnedArray<Widget>& widgets, const juce::String& name)
{
    for (auto* widget : widgets)
        if (widget->getName() == name)
            return *widget;
    ADD_FAILURE() << "no widget named " << name;
    throw std::runtime_error ("missing widget");
}

inline VarnelKnob& knobNamed (const VarnelAPE& e, const juce::String& n) { return widgetNamed (e.getKnobs(), n); }
inline VarnelSlider& sliderNamed (const VarnelAPE& e, const juce::String& n) { return widgetNamed (e.getSliders(), n); }
inline VarnelDropdown& dropdownNamed (const VarnelAPE& e, const juce::String& n) { return widgetNamed (e.getDropdowns(), n); }
inline VarnelToggleButton& buttonNamed (const VarnelAPE& e, const juce::String& n)
{
    return widgetNamed (e.getToggleButtons(), n);
}

// A component of the patches and panels by its name ("Osc2Noise", "chorus").
inline const juce::Component& patchOrPanel (const VarnelAPE& e, const juce::String& name)
{
    for (const auto* component : e.getPatchesAndPanels())
        if (component->getName() == name)
            return *component;
    ADD_FAILURE() << "no patch or panel named " << name;
    throw std::runtime_error ("missing panel");
}
