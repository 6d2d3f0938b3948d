#include "EditorSettings.h"

#include <cmath>

namespace EditorSettings
{

bool isSupportedSizePercent (int percent) noexcept
{
    return percent >= minSizePercent && percent <= maxSizePercent;
}

int readSizePercent (const juce::PropertySet& settings)
{
    // The text must be the number itself: "150abc" or "1.5e2" is not a size.
    const auto text = settings.getValue (guiSizeKey).trim();
    const int percent = text.getIntValue();
    return isSupportedSizePercent (percent) && text == juce::String (percent) ? percent : defaultSizePercent;
}

int sizePercentForScale (float scale) noexcept
{
    // Checked before the conversion: a float outside int's range has no int.
    const float rounded = scale * 100.0f + 0.5f;
    if (! std::isfinite (rounded) || rounded < 0.0f || rounded > (float) maxSizePercent + 1.0f)
        return defaultSizePercent;

    const int percent = (int) rounded;
    return isSupportedSizePercent (percent) ? percent : defaultSizePercent;
}

bool readDarkTheme (const juce::PropertySet& settings) { return settings.getBoolValue (darkThemeKey, false); }
bool readTooltips (const juce::PropertySet& settings) { return settings.getBoolValue (tooltipsKey, false); }

} // namespace EditorSettings
