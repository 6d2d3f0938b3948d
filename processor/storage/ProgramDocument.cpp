/*
 * Turns a program's values into an XML element or text and merges such an element back into
 * values. Writing passes through describe, which tells a sink one fixed sequence of elements and
 * attributes, so tree and text can't drift apart. Reading checks the tag, the version and the two
 * required children first, then merges parameters, attributes and waves. The processor's methods
 * at the end also keep the path text a wave was read with beside the id it resulted in, which lets
 * a program with a missing wave be written again without losing the reference.
 */
#include "storage/ProgramDocument.h"

#include "ParameterNormalisation.h"
#include "storage/LoadReport.h"
#include "storage/NumberText.h"
#include "storage/ProgramVersionConversion.h"
#include "storage/XmlHelpers.h"
#include "storage/XmlNames.h"
#include "storage/XmlTextSink.h"
#include "storage/XmlTreeSink.h"

#include <algorithm>
#include <array>

using tulvo::kNumAttributes;
using tulvo::kNumParameters;

namespace ProgramDocument
{

namespace
{
const juce::String kTag ("VarnelProgram");

// The loops over wave slots index this array of names, so a differing count must stop the build.
static_assert (std::tuple_size_v<decltype (Xml::Names::oscillators)> == VarnelAudioProcessor::kNumWaveSlots);

// The descriptor names as texts, made once rather than copied into new
// strings for every program written.
template <typename Descriptor, size_t count>
std::array<juce::String, count> namesOf (const Descriptor* const (&descriptors)[count])
{
    std::array<juce::String, count> names;
    for (size_t i = 0; i < count; ++i)
        names[i] = descriptors[i]->name;
    return names;
}

const juce::String& parameterName (int index)
{
    // Built at the first call, not at start-up, so it doesn't depend on when other files' statics
    // are initialised. The returned reference stays valid until the program ends.
    static const auto names = namesOf (tulvo::parameterDescriptors);
    return names[(size_t) index];
}

const juce::String& attributeName (int index)
{
    static const auto names = namesOf (tulvo::attributeDescriptors);
    return names[(size_t) index];
}

void readParameters (Values& values, const juce::XmlElement& parameters, int version)
{
    // The value arrives already limited to 0..1, and the conversion for the document's version
    // comes after that. If a name occurs twice, the later entry wins.
    ProgramDocument::forEachParameter (parameters, [&] (int index, float value) {
        values.parameters[index] = ProgramVersion::convertParameter (version, index, value);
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

        // A missing "Value" counts as 0 and is still clamped: with a range of 1 to 4 it would
        // store 1. A value that is no integer skips the entry instead, leaving the old one.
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

void readWaves (Values& values, const juce::XmlElement& waves, const std::map<juce::String, int>& wavePathToId,
                ReadResult& result)
{
    for (int oscillator = 0; oscillator < VarnelAudioProcessor::kNumWaveSlots; ++oscillator)
    {
        // A missing attribute and an empty one are treated alike: the slot keeps the id the caller
        // put there. readProgramElement relies on this to decide what an unnamed wave means.
        const juce::String path = Xml::attributeOr (waves, Xml::names().oscillators[(size_t) oscillator].toString(), {});
        if (path.isEmpty())
            continue;

        // Recorded before the lookup, so the caller gets the path even when no bank holds it.
        result.wavePaths[(size_t) oscillator] = path;
        const int id = findWaveId (path, wavePathToId);
        values.waveIds[oscillator] = id >= 0 ? id : -1;
        if (id < 0)
            result.missingWaves.add (path);
    }
}
} // namespace

void forEachParameter (const juce::XmlElement& parameters, const std::function<void (int index, float value)>& take)
{
    // Entries are handed over in document order, repeated names included. The index check also
    // protects the callers, which use the index on fixed arrays unchecked.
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

        // Limited while still a double, so that no number is too large to
        // narrow; a NaN is no number either.
        if (const auto stored = storableParameterValue (value))
            take (index, *stored);
    }
}

int findWaveId (const juce::String& path, const std::map<juce::String, int>& wavePathToId)
{
    // Just the searched path is lowered here; the map's keys must be lower case already, or
    // neither search finds them.
    const auto exact = wavePathToId.find (path.toLowerCase());
    if (exact != wavePathToId.end())
        return exact->second;

    // With "Old/Saw.wav" not registered, "saw.wav" is compared with the last part of each key and
    // matches "new/saw.wav". A path without a slash is compared whole. If several banks hold the
    // member, the first key in the map's sorted order wins, so the choice doesn't depend on the
    // order of registration.
    const juce::String member = path.fromLastOccurrenceOf ("/", false, false).toLowerCase();
    for (const auto& [key, id] : wavePathToId)
        if (key.fromLastOccurrenceOf ("/", false, false) == member)
            return id;

    return -1;
}

template <typename Sink>
void describeParameter (Sink& sink, int index, float value)
{
    const Xml::Names& names = Xml::names();
    sink.open (names.parameter);
    sink.attribute (names.name, parameterName (index));
    sink.attribute (names.value, NumberText::formatFloat (value));
    sink.close();
}

template <typename Sink>
void describe (Sink& sink, const Values& values, const WavePaths& wavePaths, const juce::String* name)
{
    const Xml::Names& names = Xml::names();
    // Attributes are told right after their element opens and before any child, because a sink
    // that writes text in one pass can't return to a start tag. Each open needs its close on the
    // same level.
    sink.open (names.varnelProgram);
    // Values in memory were converted when read, so they are labelled with the current version
    // whatever document they came from.
    sink.attribute (names.version, ProgramVersion::kCurrent);
    if (name != nullptr)
        sink.attribute (names.name, *name);

    sink.open (names.parameters);
    for (int i = 0; i < kNumParameters; ++i)
        describeParameter (sink, i, values.parameters[i]);
    sink.close();

    sink.open (names.attributes);
    for (int j = 0; j < kNumAttributes; ++j)
    {
        sink.open (names.attribute);
        sink.attribute (names.name, attributeName (j));
        sink.attribute (names.value, values.attributes[j]);
        sink.close();
    }
    sink.close();

    sink.open (names.waves);
    // An empty path leaves its attribute out, which read takes as "not named" rather than as a
    // missing wave. The element itself is written even when it has no attributes.
    for (int oscillator = 0; oscillator < VarnelAudioProcessor::kNumWaveSlots; ++oscillator)
        if (wavePaths[(size_t) oscillator].isNotEmpty())
            sink.attribute (names.oscillators[(size_t) oscillator], wavePaths[(size_t) oscillator]);
    sink.close();

    sink.close();
}

// The template bodies are in this file, so other files can link against these instantiations
// alone. A further sink type needs its own pair here.
template void describeParameter (Xml::TreeSink&, int, float);
template void describeParameter (Xml::TextSink&, int, float);
template void describe (Xml::TreeSink&, const Values&, const WavePaths&, const juce::String*);
template void describe (Xml::TextSink&, const Values&, const WavePaths&, const juce::String*);

std::unique_ptr<juce::XmlElement> write (const Values& values, const WavePaths& wavePaths)
{
    Xml::TreeSink sink;
    describe (sink, values, wavePaths);
    return sink.takeDocument();
}

ReadResult read (Values& values, const juce::XmlElement& element, const std::map<juce::String, int>& wavePathToId)
{
    const auto refused = [] (const char* reason) {
        ReadResult result;
        result.refusal = reason;
        return result;
    };

    if (! Xml::hasTag (element, kTag))
        return refused ("not a program");

    // Stays in force when there is no "Version" at all; one that is present but unreadable refuses
    // the document.
    int version = ProgramVersion::kAssumedWhenAbsent;
    if (const auto text = Xml::findAttribute (element, "Version"))
    {
        // Guessing a version would convert values wrongly.
        const auto parsed = NumberText::parseInteger (*text);
        if (! parsed)
            return refused ("its Version is no number");
        version = *parsed;
    }

    // Both children are looked up before either is read, so a document lacking one can't leave the
    // values half merged.
    const auto* parameters = Xml::firstChild (element, "Parameters");
    const auto* attributes = Xml::firstChild (element, "Attributes");
    if (parameters == nullptr)
        return refused ("no Parameters element");
    if (attributes == nullptr)
        return refused ("no Attributes element");

    readParameters (values, *parameters, version);
    readAttributes (values, *attributes);

    ReadResult result;
    // "Waves" is optional: without it the result still counts as applied, the ids stay and the
    // paths are empty.
    result.applied = true;
    if (const auto* waves = Xml::firstChild (element, "Waves"))
        readWaves (values, *waves, wavePathToId, result);
    return result;
}

} // namespace ProgramDocument

//==============================================================================
std::unique_ptr<juce::XmlElement> VarnelAudioProcessor::programToXml (int program) const
{
    if (! isProgramIndex (program))
        return nullptr;

    return ProgramDocument::write (programs[(size_t) program].values, wavePathsOf (program));
}

// The index isn't checked here; the caller must have done so, as programToXml does.
ProgramDocument::WavePaths VarnelAudioProcessor::wavePathsOf (int program) const
{
    ProgramDocument::WavePaths paths;
    const auto& record = programs[(size_t) program];

    for (int k = 0; k < kNumWaveSlots; ++k)
    {
        // Say a document named a path no bank holds: the slot has id -1 and the kept reference has
        // -1 too, so the path is written back unchanged. Once wave 12 is chosen, the ids differ
        // and the registered path of 12 is written. A path matched by member name alone also keeps
        // its old text until then.
        const int id = record.values.waveIds[k];
        const auto& kept = record.waveReferences[(size_t) k];
        const auto registered = waveIdToPath.find (id);

        // A path read from a document goes back as it was read while its
        // oscillator keeps the id the path left there, found or not; only
        // registry waves have a path of their own (not -1, nor the editor's
        // file-less entry 6).
        if (kept.path.isNotEmpty() && kept.waveId == id)
            paths[(size_t) k] = kept.path;
        else if (id != 0 && registered != waveIdToPath.end())
            paths[(size_t) k] = registered->second;
    }
    return paths;
}

VarnelAudioProcessor::ProgramRecord* VarnelAudioProcessor::recordHolding (const ProgramValues& values)
{
    // Compares addresses, not contents, since two programs may hold equal values. Values that live
    // outside the program array, such as a local copy, give null.
    for (auto& record : programs)
        if (&record.values == &values)
            return &record;
    return nullptr;
}

ProgramDocument::ReadResult VarnelAudioProcessor::readProgramElement (ProgramValues& values, const juce::XmlElement& xml,
                                                                      WavesNotNamed wavesNotNamed)
{
    // Work happens on a copy, so a refused element changes nothing, not even the ids zeroed below.
    ProgramValues read = values;
    // Must come before the merge: slots the document names get their id there, and the others end
    // at 0.
    if (wavesNotNamed == WavesNotNamed::meanNone)
        for (auto& id : read.waveIds)
            id = 0;

    auto result = ProgramDocument::read (read, xml, wavePathToId);
    if (! result.applied)
        return result;

    values = read;
    // Looks up the caller's values, not the copy, whose address belongs to no record.
    if (auto* record = recordHolding (values))
        for (int k = 0; k < kNumWaveSlots; ++k)
        {
            // The id stored is the one the merge left, -1 included, as wavePathsOf compares
            // against it. Under keepTheirWave an unnamed slot keeps its reference, which still
            // fits because its id didn't change.
            auto& kept = record->waveReferences[(size_t) k];
            const auto& path = result.wavePaths[(size_t) k];
            if (path.isNotEmpty())
                kept = { path, values.waveIds[k] };
            else if (wavesNotNamed == WavesNotNamed::meanNone)
                kept = {};
        }
    return result;
}

void VarnelAudioProcessor::programFromXml (ProgramValues& values, const juce::XmlElement* xml)
{
    if (xml == nullptr)
    {
        setProgramDefaults (values);
        return;
    }

    // A refused element ends the call with both the values and the status message as they were.
    const auto result = readProgramElement (values, *xml, WavesNotNamed::keepTheirWave);
    if (! result.applied)
        return;

    LoadReport report;
    for (const auto& path : result.missingWaves)
        report.addMissingWave (0, path);
    const juce::ScopedLock hostEntry (programLock);
    // Set even when no wave is missing: the text is then empty and clears what an earlier load
    // reported.
    statusMessage = report.text();
}
