#include "ArpeggioPresets.h"

#include "NumberText.h"
#include "ParameterNormalisation.h"
#include "ParameterTables.h"
#include "XmlHelpers.h"

#include <cstring>
#include <limits>

using tulvo::kNumParameters;

namespace ArpeggioPresets
{

namespace
{
const juce::String kTag ("VarnelArpeggio");
constexpr int kVersion = 2;
constexpr int kNumSlots = 128;
} // namespace

const std::vector<int>& presetIndices()
{
    static const std::vector<int> indices = [] {
        std::vector<int> found;
        for (int i = 0; i < kNumParameters; ++i)
        {
            const char* name = tulvo::parameterDescriptors[i]->name;
            if (std::strncmp (name, "A ", 2) == 0 && std::strcmp (name, "A Enabled") != 0)
                found.push_back (i);
        }
        return found;
    }();
    return indices;
}

std::unique_ptr<juce::XmlElement> write (const float* parameters)
{
    auto arpeggio = std::make_unique<juce::XmlElement> (kTag);
    arpeggio->setAttribute ("Version", kVersion);

    auto* list = arpeggio->createNewChildElement ("Parameters");
    for (const int i : presetIndices())
    {
        auto* entry = list->createNewChildElement ("Parameter");
        entry->setAttribute ("Name", tulvo::parameterDescriptors[i]->name);
        entry->setAttribute ("Value", NumberText::formatFloat (parameters[i]));
    }
    return arpeggio;
}

bool read (float* values, float* slot, const juce::XmlElement& element)
{
    if (! Xml::hasTag (element, kTag))
        return false;

    // "Version" exists for readers to come; every version so far stores the
    // values in the same form, so it is not looked at.
    const auto* list = Xml::firstChild (element, "Parameters");
    if (list == nullptr)
        return false;

    for (const auto* entry : Xml::childElements (*list))
    {
        const juce::String name = Xml::attributeOr (*entry, "Name", {});
        const int index = tulvo::findParameterIndex (name.toRawUTF8());
        if (index < 0 || index >= kNumParameters)
            continue;

        double value = 0.0;
        if (const auto text = Xml::findAttribute (*entry, "Value"))
        {
            // A value that is no number keeps the old one rather than
            // silently becoming 0, as in program files.
            const auto parsed = NumberText::parseDouble (*text);
            if (! parsed)
                continue;
            value = *parsed;
        }

        // Beyond the float range the narrowing gives an infinity, and a NaN
        // would poison every later comparison: both become the value of the
        // range end they denormalise to.
        static_assert (std::numeric_limits<float>::is_iec559);
        const float narrowed = definedParameterValue (static_cast<float> (value), *tulvo::parameterDescriptors[index]);
        if (values != nullptr)
            values[index] = narrowed;
        if (slot != nullptr)
            slot[index] = narrowed;
    }
    return true;
}

int slotForFileName (const juce::String& fileNameWithoutExtension)
{
    if (! fileNameWithoutExtension.startsWithChar ('a'))
        return -1;

    // getIntValue does not saturate: a digit run too long for an int wraps
    // around and could land inside 1..128, so such names are refused first.
    const juce::String rest = fileNameWithoutExtension.substring (1);
    const juce::String digits = rest.trimStart().trimCharactersAtStart ("-").initialSectionContainingOnly ("0123456789");
    if (digits.trimCharactersAtStart ("0").length() > 3)
        return -1;

    const int number = rest.getIntValue();
    return number >= 1 && number <= kNumSlots ? number - 1 : -1;
}

juce::String fileNameForSlot (int slot)
{
    return "a" + juce::String (slot + 1).paddedLeft ('0', 3) + ".xml";
}

} // namespace ArpeggioPresets
