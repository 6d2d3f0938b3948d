#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor's three keys in the user settings, and the rules for reading them.
namespace EditorSettings
{

inline constexpr const char* guiSizeKey = "GUISize";      // per cent: 75, 100, 150 or 200
inline constexpr const char* darkThemeKey = "DarkTheme";  // boolean, default false
inline constexpr const char* tooltipsKey = "Tooltips";    // boolean, default false

inline constexpr int defaultSizePercent = 100;

// True for the four sizes the editor comes in.
bool isSupportedSizePercent (int percent) noexcept;

// The stored "GUISize" when it is exactly one of the four sizes; anything else
// (missing, 0, negative, huge, not a number) gives 100, since the setting
// becomes a transform and a window size.
int readSizePercent (const juce::PropertySet& settings);

// A scale asked for at run time, as the per-cent value to keep: the integer
// part of scale x 100 + 0.5 when that is one of the four sizes, else 100.
int sizePercentForScale (float scale) noexcept;

bool readDarkTheme (const juce::PropertySet& settings);
bool readTooltips (const juce::PropertySet& settings);

} // namespace EditorSettings
