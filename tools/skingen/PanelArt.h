#pragma once

#include "Art.h"

// The pictures the controls sit on: backgrounds, panels and patches. Every
// control's frame, label and off state is painted where the geometry table
// puts the control.
namespace skingen
{

juce::Image paintBackground (const Theme& theme, int scale);
juce::Image paintArpeggiatorPanel (const Theme& theme, int scale);
juce::Image paintTuningPanel (const Theme& theme, int scale);
juce::Image paintEffectPanel (skin::Parent effect, int scale);
juce::Image paintNoisePatch (int scale);
juce::Image paintSuper7Patch (int scale);

} // namespace skingen
