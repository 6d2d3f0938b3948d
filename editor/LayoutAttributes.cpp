/*
 * Looks up layout attributes by a linear, case-blind scan and converts their text. Each typed
 * reader goes through find() and uses its fallback only when the attribute is absent. One that is
 * present but unreadable converts to 0 or false instead.
 */
#include "LayoutAttributes.h"

#include <algorithm>

namespace LayoutAttributes
{

const juce::String* find (const juce::XmlElement& element, juce::StringRef name)
{
    // XmlElement matches attribute names exactly; the layout does not.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).equalsIgnoreCase (name))
            return &element.getAttributeValue (i);
    return nullptr;
}

bool has (const juce::XmlElement& element, juce::StringRef name) { return find (element, name) != nullptr; }

juce::String text (const juce::XmlElement& element, juce::StringRef name, const juce::String& fallback)
{
    const auto* value = find (element, name);
    return value != nullptr ? *value : fallback;
}

int parseInteger (const juce::String& value)
{
    // JUCE's own reading wraps past the int range, which is undefined.
    auto p = value.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    long long magnitude = 0;
    // Clamping at each digit keeps the next step small, at most 10 x 16777216 + 9, however long
    // the number: "99999999" ends as 16777216, and "-12px" stops at p and gives -12.
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min<long long> (magnitude * 10 + (*p - '0'), limit);

    return (int) (negative ? -magnitude : magnitude);
}

int integer (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    const auto* value = find (element, name);
    return value != nullptr ? parseInteger (*value) : fallback;
}

bool boolean (const juce::XmlElement& element, juce::StringRef name, bool fallback)
{
    const auto* value = find (element, name);
    if (value == nullptr)
        return fallback;

    // An empty or blank value yields the terminating zero here, so it reads as false even when the
    // fallback is true.
    const auto first = value->trimStart()[0];
    return first == '1' || first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

} // namespace LayoutAttributes
