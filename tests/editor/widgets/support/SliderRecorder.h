#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace widgettest
{
// What a slider's listeners are told, in order.
struct SliderRecorder : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    void sliderDragStarted (juce::Slider*) override { ++dragStarts; }
    void sliderDragEnded (juce::Slider*) override { ++dragEnds; }

    std::vector<double> values;
    int dragStarts = 0;
    int dragEnds = 0;
};
} // namespace widgettest
