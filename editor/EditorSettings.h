#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor's three keys in the user settings, and the rules for reading them.
namespace EditorSettings
{

inline constexpr const char* guiSizeKey = "GUISize";      // per cent, 50 to 400; the menu offers 75, 100, 150, 200
inline constexpr const char* darkThemeKey = "DarkTheme";  // boolean, default false
inline constexpr const char* tooltipsKey = "Tooltips";    // boolean, default false

inline constexpr int defaultSizePercent = 100;
// The sizes the editor takes: a setting becomes a transform and a window
// size, so 0, negative and absurd values are no size.
inline constexpr int minSizePercent = 50;
inline constexpr int maxSizePercent = 400;

// True for every whole percentage from 50 to 400.
bool isSupportedSizePercent (int percent) noexcept;

// The stored "GUISize" when it is an integer from 50 to 400; anything else
// (missing, 0, negative, huge, a fraction, not a number) gives 100.
int readSizePercent (const juce::PropertySet& settings);

// A scale asked for at run time, as the per-cent value to keep: the integer
// part of scale x 100 + 0.5 when that lies from 50 to 400, else 100.
int sizePercentForScale (float scale) noexcept;

bool readDarkTheme (const juce::PropertySet& settings);
bool readTooltips (const juce::PropertySet& settings);

} // namespace EditorSettings
