/*
 * Converts arpeggio patterns between full parameter arrays and a `VarnelArpeggio` element, and
 * maps preset file names to slots and back. Writing walks one index list picked out of the
 * parameter table by name, while reading stores whatever index ProgramDocument reports. No file is
 * opened here, and the index list is the only state kept between calls.
 */
#include "storage/ArpeggioPresets.h"

#include "parameters/ParameterTables.h"
#include "storage/NumberText.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"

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
    // Built on the first call; C++ makes concurrent first calls wait, and the returned reference
    // stays valid afterwards.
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

std::unique_ptr<juce::XmlElement> write (const RelaxedAtomic<float>* parameters)
{
    auto arpeggio = std::make_unique<juce::XmlElement> (kTag);
    arpeggio->setAttribute ("Version", kVersion);

    auto* list = arpeggio->createNewChildElement ("Parameters");
    for (const int i : presetIndices())
    {
        auto* entry = list->createNewChildElement ("Parameter");
        entry->setAttribute ("Name", tulvo::parameterDescriptors[i]->name);
        // The array is indexed by host parameter number, so it must span the whole table, not just
        // the preset entries.
        entry->setAttribute ("Value", NumberText::formatFloat (parameters[i]));
    }
    return arpeggio;
}

bool read (RelaxedAtomic<float>* values, RelaxedAtomic<float>* slot, const juce::XmlElement& element)
{
    if (! Xml::hasTag (element, kTag))
        return false;

    // "Version" exists for readers to come; every version so far stores the
    // values in the same form, so it is not looked at.
    const auto* list = Xml::firstChild (element, "Parameters");
    // Both refusals come before the first store, which is what leaves the targets unchanged on
    // false.
    if (list == nullptr)
        return false;

    ProgramDocument::forEachParameter (*list, [&] (int index, float value) {
        if (values != nullptr)
            values[index] = value;
        if (slot != nullptr)
            slot[index] = value;
    });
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
    // Leading zeros don't count: "a0000005" leaves "5" and gives slot 4, while "a4294967301"
    // leaves ten digits and is refused.
    if (digits.trimCharactersAtStart ("0").length() > 3)
        return -1;

    // A name without digits reads as 0 and "a-5" as -5, so both fail the range test.
    const int number = rest.getIntValue();
    return number >= 1 && number <= kNumSlots ? number - 1 : -1;
}

juce::String fileNameForSlot (int slot)
{
    return "a" + juce::String (slot + 1).paddedLeft ('0', 3) + ".xml";
}

} // namespace ArpeggioPresets
