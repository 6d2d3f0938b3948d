#include "VarnelAudioProcessor.h"

#include "oscillators/Noise.h"
#include "ParameterNormalisation.h"
#include "storage/ArpeggioPresets.h"
#include "storage/BankList.h"
#include "storage/FolderListing.h"
#include "storage/LoadReport.h"
#include "storage/XmlHelpers.h"
#include "VarnelAPE.h"
#include "wavebanks/WaveLoader.h"
#include "wavebanks/WaveRegistry.h"

using tulvo::kNumAttributes;
using tulvo::kNumParameters;
using tulvo::parameterDescriptors;

VarnelAudioProcessor::VarnelAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    if (! juce::SystemStats::hasSSE2())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Varnel", "SSE2 is required.", "Ok");

    currentBank = -1;

    // The noise generator is shared by every instance in the process.
    tulvo::seedNoiseTable();

    DataFolder::ensureExists (DataFolder::banks());
    banks = listBanks (DataFolder::banks());

    WaveRegistry::build (DataFolder::waves(), waveBanks, waveNames, waveIdToPath, wavePathToId);
    DataFolder::ensureExists (DataFolder::arpeggios());
    loadArpeggioSlots();

    lastPitchWheel = 8192;
    lastModWheel = 0;
    pendingPitchWheel = -1;
    pendingModWheel = -1;
    pendingAllSoundOff = -1;
    stateChanged = 0;
    pendingProgramChange = -1;
    waveRandomPosition = 0;
    toneRandomPosition = 0;
    positionInfo.resetToDefault();
    arpWasOn = false;
    arpLock = false;
    currentProgram = 0;
    currentArpeggio = 0;

    for (auto& program : programs)
        setProgramDefaults (program.values);

    // Before the engine exists, so that its first block sends the bank's
    // values rather than the defaults.
    loadBank (0);

    synth = tulvo::createSynth (this);
    arpeggiator = std::make_unique<tulvo::Arpeggiator> (synth->globals.random);
    arpOutput.ensureSize (4096);
    // One tick of the arpeggiator at most: a note-off and a note-on for each
    // of the 128 keys and the two lane controllers, 9 bytes apiece.
    arpScratch.ensureSize (4096);
    editorRequestScratch.ensureSize (4096);
}

VarnelAudioProcessor::~VarnelAudioProcessor()
{
    // The engine goes first: nothing may call back into a half-destroyed host.
    arpeggiator.reset();
    synth.reset();
}

//==============================================================================
const juce::String VarnelAudioProcessor::getName() const { return "Varnel"; }

// The sample rate is read at every block, so there is nothing to prepare.
void VarnelAudioProcessor::prepareToPlay (double, int) {}
void VarnelAudioProcessor::releaseResources() {}

double VarnelAudioProcessor::getTailLengthSeconds() const { return 0.0; }

// Exactly one stereo output and no input: without this a host would be
// offered every channel count JUCE can make.
bool VarnelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty()
        && layouts.outputBuses.size() == 1
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

const juce::String VarnelAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VarnelAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return getInputChannelName (channelIndex);
}

bool VarnelAudioProcessor::isInputChannelStereoPair (int) const { return true; }
bool VarnelAudioProcessor::isOutputChannelStereoPair (int) const { return true; }
bool VarnelAudioProcessor::acceptsMidi() const { return true; }
bool VarnelAudioProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* VarnelAudioProcessor::createEditor() { return new VarnelAPE (*this); }
bool VarnelAudioProcessor::hasEditor() const { return true; }

//==============================================================================
int VarnelAudioProcessor::getNumParameters() { return kNumParameters; }

const juce::String VarnelAudioProcessor::getParameterName (int index)
{
    if (! isParameterIndex (index))
        return {};

    return parameterDescriptors[index]->name;
}

float VarnelAudioProcessor::getParameter (int index)
{
    if (! isParameterIndex (index))
        return 0.0f;

    return programs[(size_t) currentProgram].values.parameters[index];
}

void VarnelAudioProcessor::setParameter (int index, float value)
{
    if (! isParameterIndex (index))
        return;

    // Limited to 0..1 as it comes in, so that the host reads back and saves
    // what the engine plays (at the next audio block); a NaN changes nothing.
    const auto stored = storableParameterValue (value);
    if (! stored)
        return;

    programs[(size_t) currentProgram].values.parameters[index] = *stored;
    arpeggios[(size_t) currentArpeggio].parameters[index] = *stored;
}

const juce::String VarnelAudioProcessor::getParameterText (int index)
{
    if (! isParameterIndex (index))
        return {};

    return getParameterValueText (index, getParameterInt (index));
}

//==============================================================================
int VarnelAudioProcessor::getNumPrograms() { return kNumPrograms; }
int VarnelAudioProcessor::getCurrentProgram() { return currentProgram; }

void VarnelAudioProcessor::setCurrentProgram (int index)
{
    if (! isProgramIndex (index))
        return;

    const juce::ScopedLock hostEntry (programLock);

    // The lock keeps the pattern playing across the change: the program being
    // left gets its own pattern back, the new one lends its own to
    // savedArpValues until it is left in turn.
    std::map<int, float> carried;
    if (arpLock)
        carried = lockedArpValuesOf (currentProgram);

    giveBackSavedArpValues();

    if (arpLock)
        carryArpValuesInto (index, carried);

    currentProgram = index;
    unfoundWaveProgram = -1;
    pendingAllSoundOff.exchange (1);

    loadProgramWaves();
}

const juce::String VarnelAudioProcessor::getProgramName (int index)
{
    if (! isProgramIndex (index))
        return {};

    // Hosts look programs up by name, so a program without one goes by its
    // number, as the editor's Program list shows it; the stored name, which
    // files and chunks carry, stays empty.
    const juce::ScopedLock hostEntry (programLock);
    const auto& name = programs[(size_t) index].name;
    return name.isNotEmpty() ? name : numberText (index);
}

void VarnelAudioProcessor::changeProgramName (int index, const juce::String& name)
{
    const juce::ScopedLock hostEntry (programLock);
    if (isProgramIndex (index))
        programs[(size_t) index].name = name;
}

//==============================================================================
std::string VarnelAudioProcessor::getText (int) { return {}; }

// No lock here: the audio thread calls this inside the callback lock, which
// the loader also takes to swap a set.
tulvo::Wave* VarnelAudioProcessor::getWave (int oscillator, int note)
{
    if (oscillator < 0 || oscillator >= kNumWaveSlots || ! isProgramIndex (currentProgram))
        return nullptr;

    // A set loaded for another id is stale: after a failed load, or once the
    // program's values name no wave or one not loaded yet, it is silence.
    const auto& record = programs[(size_t) currentProgram];
    const auto& set = record.waveSets[(size_t) oscillator];
    if (set == nullptr || set->waveIndex != record.values.waveIds[oscillator])
        return nullptr;
    return set->waveForKey (note);
}

void VarnelAudioProcessor::loadProgramWaves()
{
    const juce::ScopedLock hostEntry (programLock);
    LoadReport report;
    loadProgramWaves (report);
    if (const auto text = report.text(); text.isNotEmpty())
        statusMessage = text;
}

void VarnelAudioProcessor::loadProgramWaves (LoadReport& report)
{
    if (! isProgramIndex (currentProgram))
        return;

    auto& record = programs[(size_t) currentProgram];

    if (unfoundWaveProgram != currentProgram)
    {
        unfoundWaveIds.fill (0);
        unfoundWaveProgram = currentProgram;
    }

    for (int k = 0; k < kNumWaveSlots; ++k)
    {
        auto& slot = record.waveSets[(size_t) k];
        auto& kept = record.waveReferences[(size_t) k];
        const int id = record.values.waveIds[k];

        // An id other than the one the kept path left is the user's own
        // choice: the path read before no longer names this oscillator.
        if (kept.path.isNotEmpty() && kept.waveId != id)
            kept = {};

        if (id <= 0 || (slot != nullptr && slot->waveIndex == id) || unfoundWaveIds[(size_t) k] == id)
            continue;

        // Ids without an entry (6, the editor's file-less entry) load nothing.
        const auto entry = waveIdToPath.find (id);
        if (entry == waveIdToPath.end() || ! entry->second.containsChar ('/'))
            continue;

        // A bank's file name holds no "/", so the first one ends it; the rest
        // is the member, sub-folders of an archive included.
        const auto& path = entry->second;
        const auto bank = WaveRegistry::findBank (waveBanks, path.upToFirstOccurrenceOf ("/", false, false));
        const auto member = path.fromFirstOccurrenceOf ("/", false, false);

        auto result = WaveLoader::load (bank, member);

        if (result.outcome == WaveLoader::Outcome::failed || result.outcome == WaveLoader::Outcome::tooLarge)
        {
            // The old set, if any, stays but no longer sounds. A path read
            // from a document stays with the oscillator, to be written back.
            record.values.waveIds[k] = -1;
            if (kept.path.isNotEmpty())
                kept.waveId = -1;
            if (result.outcome == WaveLoader::Outcome::tooLarge)
                report.addNote ("Wave file too large: " + path);
            else
                report.addUnreadableWave (path);
            continue;
        }

        if (result.outcome != WaveLoader::Outcome::loaded)
        {
            unfoundWaveIds[(size_t) k] = id;
            continue;
        }

        // Only the exchange and the deletion of the old set happen inside the
        // lock, so the engine never sees a set being built or freed.
        const juce::ScopedLock lock (getCallbackLock());
        slot.swap (result.set);
        result.set.reset();
        slot->waveIndex = id;
    }
}

void VarnelAudioProcessor::notify (int) {}

//==============================================================================
int VarnelAudioProcessor::getParameterInt (int index)
{
    if (! isParameterIndex (index))
        return 0;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return denormalizeParameter (getParameter (index), *parameterDescriptors[index]);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void VarnelAudioProcessor::setParameterInt (int index, int value)
{
    if (! isParameterIndex (index))
        return;

    // Limited first: a value outside the range would reach the host as a
    // normalised value outside 0..1 (and its offset from min could overflow).
    const auto& descriptor = *parameterDescriptors[index];
    const int limited = juce::jlimit (descriptor.minValue, descriptor.maxValue, value);

    // Through the host, so that it records the change as automation.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    setParameterNotifyingHost (index, normalizeParameter (limited, descriptor));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

juce::String VarnelAudioProcessor::getParameterValueText (int index, int value)
{
    if (! isParameterIndex (index))
        return {};

    // Parameters without a text of their own read as their integer.
    const std::string text = synth != nullptr ? synth->getParameterText (index, value) : std::string();
    return text.empty() ? juce::String (value) : juce::String::fromUTF8 (text.c_str());
}

int VarnelAudioProcessor::getAttribute (int index) const
{
    if (! isAttributeIndex (index))
        return 0;

    return programs[(size_t) currentProgram].values.attributes[index];
}

void VarnelAudioProcessor::setAttribute (int index, int value)
{
    if (isAttributeIndex (index))
        programs[(size_t) currentProgram].values.attributes[index] = value;
}

juce::String VarnelAudioProcessor::getCurrentProgramName() const
{
    const juce::ScopedLock hostEntry (programLock);
    return programs[(size_t) currentProgram].name;
}

juce::String VarnelAudioProcessor::getCurrentProgramLabel() const
{
    // Number and name of the same program, whatever another thread selects.
    const juce::ScopedLock hostEntry (programLock);
    return numberText (currentProgram) + ". " + getCurrentProgramName();
}

juce::String VarnelAudioProcessor::getCurrentArpeggioName() const
{
    return arpeggios[(size_t) currentArpeggio].name;
}

bool VarnelAudioProcessor::isCurrentBankLegacyFile() const
{
    return isLegacyBankFile (banks[currentBank]);  // an empty File outside the list
}

juce::String VarnelAudioProcessor::getStatusMessage() const
{
    const juce::ScopedLock hostEntry (programLock);
    return statusMessage;
}

void VarnelAudioProcessor::setProgramDefaults (ProgramValues& values)
{
    for (int i = 0; i < kNumParameters; ++i)
        values.parameters[i] = normalizeParameter (parameterDescriptors[i]->defaultValue, *parameterDescriptors[i]);

    for (int j = 0; j < kNumAttributes; ++j)
        values.attributes[j] = tulvo::attributeDescriptors[j]->defaultValue;

    for (auto& id : values.waveIds)
        id = 0;

    // Whichever program the values belong to, the current one is sent again.
    lastSentParameters.markAllForResend();
    lastSentAttributes.markAllForResend();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> VarnelAudioProcessor::arpeggioToXml (int program) const
{
    if (! isProgramIndex (program))
        return nullptr;

    return ArpeggioPresets::write (programs[(size_t) program].values.parameters);
}

void VarnelAudioProcessor::setArpeggioDefaults (ProgramValues* values, ArpeggioSlot* slot)
{
    for (const int i : ArpeggioPresets::presetIndices())
    {
        const float value = normalizeParameter (parameterDescriptors[i]->defaultValue, *parameterDescriptors[i]);
        if (values != nullptr)
        {
            values->parameters[i] = value;
            lastSentParameters.markForResend (i);
        }
        if (slot != nullptr)
            slot->parameters[i] = value;
    }
}

void VarnelAudioProcessor::arpeggioFromXml (ProgramValues* values, ArpeggioSlot* slot, const juce::XmlElement* xml)
{
    if (xml == nullptr)
    {
        setArpeggioDefaults (values, slot);
        return;
    }

    ArpeggioPresets::read (values != nullptr ? values->parameters : nullptr,
                           slot != nullptr ? slot->parameters : nullptr, *xml);
}

void VarnelAudioProcessor::selectArpeggio (int slot)
{
    if (slot < 0 || slot >= kNumArpeggios)
        return;

    // No notification: the audio callback finds the changed values by
    // comparison at its next block, the editor at its next refresh.
    const juce::ScopedLock hostEntry (programLock);
    currentArpeggio = slot;
    auto& values = programs[(size_t) currentProgram].values;
    for (const int i : ArpeggioPresets::presetIndices())
        values.parameters[i] = arpeggios[(size_t) slot].parameters[i];
}

void VarnelAudioProcessor::loadArpeggioSlots()
{
    for (auto& slot : arpeggios)
    {
        slot.name = juce::String();
        setArpeggioDefaults (nullptr, &slot);
    }

    // In the listing's order, so of two files for one slot the later wins.
    for (const auto& entry : FolderListing::list (DataFolder::arpeggios(), FolderListing::What::files))
    {
        const auto& file = entry.file;
        if (! file.getFileName().matchesWildcard ("*.xml", true))
            continue;

        const int slot = ArpeggioPresets::slotForFileName (file.getFileNameWithoutExtension());
        if (slot < 0)
            continue;

        const auto document = Xml::parseFile (file);
        if (document == nullptr || ! Xml::hasTag (*document, "VarnelArpeggio"))
            continue;

        arpeggioFromXml (nullptr, &arpeggios[(size_t) slot], document.get());
        arpeggios[(size_t) slot].name = Xml::attributeOr (*document, "Name", "-");
    }
}

std::map<int, float> VarnelAudioProcessor::lockedArpValuesOf (int program) const
{
    std::map<int, float> values;
    if (! isProgramIndex (program))
        return values;

    for (const int i : tulvo::getArpParameterIndices())
        values[i] = programs[(size_t) program].values.parameters[i];
    return values;
}

void VarnelAudioProcessor::giveBackSavedArpValues()
{
    if (savedArpValues.empty())
        return;

    auto& values = programs[(size_t) currentProgram].values;
    for (const int i : tulvo::getArpParameterIndices())
        if (const auto saved = savedArpValues.find (i); saved != savedArpValues.end())
            values.parameters[i] = saved->second;
    savedArpValues.clear();
}

void VarnelAudioProcessor::carryArpValuesInto (int program, const std::map<int, float>& carried)
{
    if (! isProgramIndex (program))
        return;

    auto& values = programs[(size_t) program].values;
    savedArpValues = lockedArpValuesOf (program);
    for (const auto& [i, value] : carried)
        values.parameters[i] = value;
}
