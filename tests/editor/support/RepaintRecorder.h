#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Put on a component as its cached image, it hears of every repaint of that
// component and of its visible children, in the component's coordinates,
// without any window to paint into.
struct RepaintRecorder : juce::CachedComponentImage
{
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder();
        component.setCachedComponentImage (recorder);  // the component owns it
        return *recorder;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    bool invalidateAll() override
    {
        wholeComponent = true;
        return true;
    }
    void paint (juce::Graphics&) override {}
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        wholeComponent = false;
    }
    bool nothing() const { return areas.empty() && ! wholeComponent; }

    std::vector<juce::Rectangle<int>> areas;
    bool wholeComponent = false;
};
