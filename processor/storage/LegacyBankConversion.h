#pragma once

#include <juce_core/juce_core.h>

// An older version of the program kept a whole bank in one "*.prs.xml" file,
// some values in other units than today's. These turn an old integer into
// today's; the caller clamps the result to the range.

namespace LegacyBank
{
// "Cutoff" was exponential from 50 Hz to 16 kHz; today's scale reaches 20 kHz.
int convertCutoff (int oldValue) noexcept;

// Old waveform numbers: 1 to 3 stay, 4 to 7 become 5, all others 0.
int convertWaveform (int oldValue) noexcept;

// The old velocity switch: 0 becomes curve 1, everything else curve 2.
int convertVelocityCurve (int oldValue) noexcept;

// Leakage was linear; today's control follows a square-root curve.
int convertOscillatorLeakage (int oldValue) noexcept;

// Today's integer for a parameter by name, converting the names whose units
// changed.
int convertParameter (const juce::String& name, int oldValue) noexcept;

// Today's name of an old attribute: "Linear Velocity" became "Velocity Curve".
juce::String currentAttributeName (const juce::String& oldName);

// Today's integer for an attribute by today's name.
int convertAttribute (const juce::String& name, int oldValue) noexcept;
} // namespace LegacyBank
