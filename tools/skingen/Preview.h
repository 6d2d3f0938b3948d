#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace skingen
{

// A picture of the whole editor as the widgets would draw it over the skin:
// knobs, wheels, sliders, toggles and list texts placed by the geometry
// table. With showArpeggiator the arpeggiator, chorus and tuning panels are
// shown as well.
juce::Image composePreview (const std::map<juce::String, juce::Image>& pictures, bool dark, int scale,
                            bool showArpeggiator);

} // namespace skingen
