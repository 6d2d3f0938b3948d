#include "storage/ProgramDocument.h"

#include "ParameterNormalisation.h"
#include "storage/NumberText.h"
#include "storage/ProgramVersionConversion.h"
#include "storage/XmlHelpers.h"

#include <algorithm>
#include <limits>

using tulvo::kNumAttributes;
using tulvo::kNumParameters;

namespace ProgramDocument
{

namespace
{
const juce::String kTag ("VarnelProgram");

juce::String waveAttributeName (int oscillator)
{
    return "Osc" + juce::String (oscillator + 1);
}

void readParameters (Values& values, const juce::XmlElement& parameters, int version)
{
    ProgramDocument::forEachParameter (parameters, [&] (int index, float value) {
        const float converted = ProgramVersion::convertParameter (version, index, value);
        values.parameters[index] = definedParameterValue (converted, *tulvo::parameterDescriptors[index]);
    });
}

void readAttributes (Values& values, const juce::XmlElement& attributes)
{
    for (const auto* entry : Xml::childElements (attributes))
    {
        const juce::String name = Xml::attributeOr (*entry, "Name", {});
        const int index = tulvo::findAttributeIndex (name.toRawUTF8());
        if (index < 0 || index >= kNumAttributes)
            continue;

        int value = 0;
        if (const auto text = Xml::findAttribute (*entry, "Value"))
        {
            const auto parsed = NumberText::parseInteger (*text);
            if (! parsed)
                continue;
            value = *parsed;
        }

        const tulvo::AttributeDescriptor& descriptor = *tulvo::attributeDescriptors[index];
        values.attributes[index] = std::clamp (value, descriptor.minValue, descriptor.maxValue);
    }
}

juce::String readWaves (Values& values, const juce::XmlElement& waves, const std::map<juce::String, int>& wavePathToId)
{
    juce::String status;
    for (int oscillator = 0; oscillator < VarnelAudioProcessor::kNumWaveSlots; ++oscillator)
    {
        const juce::String path = Xml::attributeOr (waves, waveAttributeName (oscillator), {});
        if (path.isEmpty())
            continue;

        const int id = findWaveId (path, wavePathToId);
        if (id >= 0)
            values.waveIds[oscillator] = id;
        else
            status = "Wave file not found: " + path;
    }
    return status;
}
} // namespace

void forEachParameter (const juce::XmlElement& parameters, const std::function<void (int index, float value)>& take)
{
    for (const auto* entry : Xml::childElements (parameters))
    {
        const juce::String name = Xml::attributeOr (*entry, "Name", {});
        const int index = tulvo::findParameterIndex (name.toRawUTF8());
        if (index < 0 || index >= tulvo::kNumParameters)
            continue;

        double value = 0.0;
        if (const auto text = Xml::findAttribute (*entry, "Value"))
        {
            const auto parsed = NumberText::parseDouble (*text);
            if (! parsed)
                continue;
            value = *parsed;
        }

        // With IEEE floats a double beyond the float range narrows to an
        // infinity, which the caller's definedParameterValue pins to the
        // range's end.
        static_assert (std::numeric_limits<float>::is_iec559);
        take (index, static_cast<float> (value));
    }
}

int findWaveId (const juce::String& path, const std::map<juce::String, int>& wavePathToId)
{
    const auto exact = wavePathToId.find (path.toLowerCase());
    if (exact != wavePathToId.end())
        return exact->second;

    const juce::String member = path.fromLastOccurrenceOf ("/", false, false).toLowerCase();
    for (const auto& [key, id] : wavePathToId)
        if (key.fromLastOccurrenceOf ("/", false, false) == member)
            return id;

    return -1;
}

std::unique_ptr<juce::XmlElement> write (const Values& values, const std::map<int, juce::String>& waveIdToPath)
{
    auto program = std::make_unique<juce::XmlElement> (kTag);
    program->setAttribute ("Version", ProgramVersion::kCurrent);

    auto* parameters = program->createNewChildElement ("Parameters");
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* entry = parameters->createNewChildElement ("Parameter");
        entry->setAttribute ("Name", tulvo::parameterDescriptors[i]->name);
        entry->setAttribute ("Value", NumberText::formatFloat (values.parameters[i]));
    }

    auto* attributes = program->createNewChildElement ("Attributes");
    for (int j = 0; j < kNumAttributes; ++j)
    {
        auto* entry = attributes->createNewChildElement ("Attribute");
        entry->setAttribute ("Name", tulvo::attributeDescriptors[j]->name);
        entry->setAttribute ("Value", values.attributes[j]);
    }

    // Only registry waves have a path: a failed load (-1) and the editor's
    // file-less "<wave>" entry (6) are not written.
    auto* waves = program->createNewChildElement ("Waves");
    for (int oscillator = 0; oscillator < VarnelAudioProcessor::kNumWaveSlots; ++oscillator)
    {
        const int id = values.waveIds[oscillator];
        const auto path = waveIdToPath.find (id);
        if (id != 0 && path != waveIdToPath.end())
            waves->setAttribute (waveAttributeName (oscillator), path->second);
    }

    return program;
}

ReadResult read (Values& values, const juce::XmlElement& element, const std::map<juce::String, int>& wavePathToId)
{
    if (! Xml::hasTag (element, kTag))
        return {};

    int version = ProgramVersion::kAssumedWhenAbsent;
    if (const auto text = Xml::findAttribute (element, "Version"))
    {
        // Guessing a version would convert values wrongly.
        const auto parsed = NumberText::parseInteger (*text);
        if (! parsed)
            return {};
        version = *parsed;
    }

    const auto* parameters = Xml::firstChild (element, "Parameters");
    const auto* attributes = Xml::firstChild (element, "Attributes");
    if (parameters == nullptr || attributes == nullptr)
        return {};

    readParameters (values, *parameters, version);
    readAttributes (values, *attributes);

    ReadResult result;
    result.applied = true;
    if (const auto* waves = Xml::firstChild (element, "Waves"))
        result.statusMessage = readWaves (values, *waves, wavePathToId);
    return result;
}

} // namespace ProgramDocument

//==============================================================================
std::unique_ptr<juce::XmlElement> VarnelAudioProcessor::programToXml (int program) const
{
    if (! isProgramIndex (program))
        return nullptr;

    return ProgramDocument::write (programs[(size_t) program].values, waveIdToPath);
}

void VarnelAudioProcessor::programFromXml (ProgramValues& values, const juce::XmlElement* xml)
{
    if (xml == nullptr)
    {
        setProgramDefaults (values);
        return;
    }

    const auto result = ProgramDocument::read (values, *xml, wavePathToId);
    if (result.applied)
    {
        const juce::ScopedLock hostEntry (programLock);
        statusMessage = result.statusMessage;
    }
}
