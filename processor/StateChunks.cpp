// The host saves and restores the plug-in as chunks: the bank chunk (the
// current bank's name, the current program and all 128 programs) and the
// preset chunk (the bank name, the current program and its values). Every
// program carries its name. With the arpeggio lock on, the current program
// is saved with its own pattern, and the pattern it plays follows the
// programs in an element of its own, which older readers pass over.

#include "storage/BankList.h"
#include "storage/ChunkBlock.h"
#include "storage/LoadReport.h"
#include "storage/NumberText.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"
#include "storage/XmlNames.h"
#include "storage/XmlTextSink.h"
#include "VarnelAudioProcessor.h"

#include <algorithm>

namespace
{
const juce::String kBankTag ("VarnelBank");
const juce::String kStateTag ("VarnelState");
const juce::String kProgramTag ("VarnelProgram");
const juce::String kCarriedArpeggioTag ("CarriedArpeggio");

// The "Program" attribute when it names a program; -1 otherwise.
int savedProgramIndex (const juce::XmlElement& root, int numPrograms)
{
    const auto text = Xml::findAttribute (root, "Program");
    const auto value = text ? NumberText::parseInteger (*text) : std::nullopt;
    return value && *value >= 0 && *value < numPrograms ? *value : -1;
}
} // namespace

juce::String VarnelAudioProcessor::getCurrentBankFileName() const
{
    return banks[currentBank].getFileName();  // an empty File outside the list
}

VarnelAudioProcessor::ProgramValues VarnelAudioProcessor::ownValuesOf (int program) const
{
    ProgramValues values = programs[(size_t) program].values;
    if (program == currentProgram)
        for (const auto& [index, value] : savedArpValues)
            values.parameters[index] = value;
    return values;
}

void VarnelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock hostEntry (programLock);
    ChunkBlock::write (
        [this] (Xml::TextSink& sink) {
            const Xml::Names& names = Xml::names();
            sink.open (names.varnelBank);
            sink.attribute (names.name, getCurrentBankFileName());
            sink.attribute (names.program, currentProgram);

            for (int program = 0; program < kNumPrograms; ++program)
                ProgramDocument::describe (sink, ownValuesOf (program), wavePathsOf (program),
                                           &programs[(size_t) program].name);

            // After the 128 programs, where older readers stop reading.
            if (! savedArpValues.empty())
            {
                sink.open (names.carriedArpeggio);
                sink.open (names.parameters);
                const auto& values = programs[(size_t) currentProgram].values;
                for (const int i : tulvo::getArpParameterIndices())
                    ProgramDocument::describeParameter (sink, i, values.parameters[i]);
                sink.close();
                sink.close();
            }

            sink.close();
        },
        destData);
}

void VarnelAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock hostEntry (programLock);
    ChunkBlock::write (
        [this] (Xml::TextSink& sink) {
            const Xml::Names& names = Xml::names();
            sink.open (names.varnelState);
            sink.attribute (names.bankName, getCurrentBankFileName());
            sink.attribute (names.program, currentProgram);

            // What plays: the preset is the current sound, carried pattern
            // and all (what programToXml writes).
            const int program = currentProgram;
            ProgramDocument::describe (sink, programs[(size_t) program].values, wavePathsOf (program),
                                       &programs[(size_t) program].name);

            sink.close();
        },
        destData);
}

int VarnelAudioProcessor::findBankForChunk (const juce::String& name) const
{
    for (int i = 0; i < banks.size(); ++i)
        if (banks.getReference (i).getFileName() == name)
            return i;

    // A chunk saved while a legacy file was the current bank names the file,
    // which gives way to its converted folder at the next start: that folder
    // is the bank meant, not whatever happens to be current.
    if (name.toLowerCase().endsWith (".prs.xml"))
    {
        const juce::String folderName = legacyBankName (name);
        for (int i = 0; i < banks.size(); ++i)
            if (! isLegacyBankFile (banks.getReference (i))
                && namesSameFile (banks.getReference (i).getFileName(), folderName))
                return i;
    }

    return -1;
}

bool VarnelAudioProcessor::restoreChunkProgram (int program, const juce::XmlElement& element, LoadReport& report)
{
    auto& record = programs[(size_t) program];
    const auto result = readProgramElement (record.values, element, WavesNotNamed::meanNone);
    if (! result.applied)
        return false;

    // Chunks written before names travelled in them carry none: the bank's
    // files named the programs then, and still do.
    if (const auto name = Xml::findAttribute (element, "Name"))
        record.name = *name;

    report.forgetProgram (program);
    for (const auto& path : result.missingWaves)
        report.addMissingWave (program, path);
    return true;
}

bool VarnelAudioProcessor::restoreCurrentProgram (const juce::XmlElement& element, LoadReport& report)
{
    if (! restoreChunkProgram (currentProgram, element, report))
        return false;

    // The restored values are the program's own now: a pattern saved before
    // for the lock to give back would overwrite them when it is left.
    savedArpValues.clear();
    return true;
}

void VarnelAudioProcessor::selectRestoredProgram (int program, const std::map<int, float>& carried)
{
    currentProgram = program;
    if (! carried.empty())
        carryArpValuesInto (program, carried);

    pendingAllSoundOff.exchange (1);
}

namespace
{
// The lock-carried pattern a bank chunk names, by parameter index; empty
// when it names none.
std::map<int, float> carriedArpeggioOf (const juce::XmlElement& root)
{
    std::map<int, float> carried;
    const auto* element = Xml::firstChild (root, kCarriedArpeggioTag);
    const auto* parameters = element != nullptr ? Xml::firstChild (*element, "Parameters") : nullptr;
    if (parameters == nullptr)
        return carried;

    const auto& lockSet = tulvo::getArpParameterIndices();
    ProgramDocument::forEachParameter (*parameters, [&] (int index, float value) {
        if (std::find (lockSet.begin(), lockSet.end(), index) != lockSet.end())
            carried[index] = value;
    });
    return carried;
}
} // namespace

void VarnelAudioProcessor::restoreBankChunk (const juce::XmlElement& root, LoadReport& report)
{
    const int bank = findBankForChunk (Xml::attributeOr (root, "Name", {}));
    if (bank >= 0)
        (void) loadBankInto (bank, report);

    // The chunk's values win over anything the lock carried before: the
    // current program gets its own pattern back before the chunk overwrites
    // the programs, so no stale pattern comes back when it is left.
    giveBackSavedArpValues();

    // Children of another tag leave their program alone but use up its index.
    int program = 0;
    for (const auto* child : Xml::childElements (root))
    {
        if (program >= kNumPrograms)
            break;
        if (Xml::hasTag (*child, kCarriedArpeggioTag))
            continue;
        (void) restoreChunkProgram (program++, *child, report);
    }

    const int saved = savedProgramIndex (root, kNumPrograms);
    if (saved >= 0)
        selectRestoredProgram (saved, carriedArpeggioOf (root));
}

void VarnelAudioProcessor::restoreStateChunkAsBank (const juce::XmlElement& root, LoadReport& report)
{
    // A preset chunk handed to the bank restore: its program goes back into
    // the program it was saved from, which is then selected, rather than into
    // program 0 while another program is selected.
    const int saved = savedProgramIndex (root, kNumPrograms);
    const int target = saved >= 0 ? saved : currentProgram.load();

    giveBackSavedArpValues();
    if (const auto* program = Xml::firstChild (root, kProgramTag))
        (void) restoreChunkProgram (target, *program, report);

    if (saved >= 0)
        selectRestoredProgram (saved, {});
}

void VarnelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = ChunkBlock::read (data, sizeInBytes);
    if (root == nullptr)
        return;

    const juce::ScopedLock hostEntry (programLock);

    LoadReport report;
    if (Xml::hasTag (*root, kProgramTag))
        (void) restoreCurrentProgram (*root, report);
    else if (Xml::hasTag (*root, kStateTag))
        restoreStateChunkAsBank (*root, report);
    else if (Xml::hasTag (*root, kBankTag))
        restoreBankChunk (*root, report);
    else
        return;  // a document of some other kind changes nothing

    // The restored program sounds at once, not only after the next change.
    unfoundWaveProgram = -1;  // new values: every wave is tried again
    loadProgramWaves (report);
    statusMessage = report.text();
    stateChanged.exchange (1);
}

void VarnelAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    const auto root = ChunkBlock::read (data, sizeInBytes);
    if (root == nullptr)
        return;

    const juce::ScopedLock hostEntry (programLock);

    const juce::XmlElement* program = nullptr;
    if (Xml::hasTag (*root, kProgramTag))
        program = root.get();
    else if (Xml::hasTag (*root, kStateTag) || Xml::hasTag (*root, kBankTag))
        program = Xml::firstChild (*root, kProgramTag);
    else
        return;  // a document of some other kind changes nothing

    if (program != nullptr)
    {
        LoadReport report;
        if (restoreCurrentProgram (*program, report))
        {
            unfoundWaveProgram = -1;  // new values: every wave is tried again
            loadProgramWaves (report);
            statusMessage = report.text();
        }
    }

    stateChanged.exchange (1);
}
