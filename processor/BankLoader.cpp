// Banks on disk: loading a bank folder or a legacy bank file into the 128
// program records, reading one program again, and writing program files.

#include "storage/BankFolder.h"
#include "storage/BankList.h"
#include "storage/LoadReport.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

void VarnelAudioProcessor::loadBank (int index)
{
    const juce::ScopedLock hostEntry (programLock);
    LoadReport report;
    if (loadBankInto (index, report))
        statusMessage = report.text();
}

bool VarnelAudioProcessor::loadBankInto (int index, LoadReport& report)
{
    if (index == currentBank)
        return false;

    currentBank = index;
    if (index < 0 || index >= banks.size())
        return false;

    // The lock carries the pattern into the new bank's first program; the
    // old program is about to be overwritten, yet its own values go back
    // first so that savedArpValues never outlives the program it belongs to.
    std::map<int, float> carried;
    if (arpLock)
        carried = lockedArpValuesOf (currentProgram);

    giveBackSavedArpValues();

    for (auto& program : programs)
    {
        program.name = juce::String();
        program.waveReferences = {};
        setProgramDefaults (program.values);
    }

    // A legacy file is converted before the lock touches program 0, so the
    // folder holds every program's own pattern.
    const juce::File bank = banks[index];
    if (isLegacyBankFile (bank))
        importLegacyBank (index, report);
    else
        readBankFolder (bank, report);

    if (arpLock)
        carryArpValuesInto (0, carried);

    currentProgram = 0;
    pendingAllSoundOff.exchange (1);

    unfoundWaveProgram = -1;  // new values: every wave is tried again
    loadProgramWaves (report);
    return true;
}

void VarnelAudioProcessor::readBankFolder (const juce::File& bank, LoadReport& report)
{
    const auto files = BankFolder::findProgramFiles (bank);
    for (int program = 0; program < kNumPrograms; ++program)
    {
        const auto& file = files[(size_t) program];
        if (file == juce::File())
            continue;

        const auto document = Xml::parseFile (file);
        if (document == nullptr)
        {
            report.addRefusedFile (file.getFileName(), "not readable XML");
            continue;
        }
        if (! Xml::hasTag (*document, "VarnelProgram"))
        {
            report.addRefusedFile (file.getFileName(), "not a program");
            continue;
        }

        // The name shows even when the values are refused, and the status
        // says why the program plays its defaults.
        auto& record = programs[(size_t) program];
        const auto result = readProgramElement (record.values, *document, WavesNotNamed::keepTheirWave);
        record.name = Xml::attributeOr (*document, "Name", "-");

        if (! result.applied)
            report.addRefusedFile (file.getFileName(), result.refusal);
        for (const auto& path : result.missingWaves)
            report.addMissingWave (program, path);
    }
}

juce::File VarnelAudioProcessor::getProgramFile (int program) const
{
    // Without a bank folder there is nowhere to read or write: an empty File
    // would otherwise name "001.xml" at the root of the file system.
    if (! isProgramIndex (program) || currentBank < 0 || currentBank >= banks.size())
        return {};

    const juce::File bank = banks[currentBank];
    if (isLegacyBankFile (bank) || ! bank.isDirectory())
        return {};

    return bank.getChildFile (BankFolder::programFileName (program));
}

void VarnelAudioProcessor::reloadProgram (int program)
{
    const juce::ScopedLock hostEntry (programLock);
    const juce::File written = getProgramFile (program);
    if (written == juce::File())
        return;

    // The file a bank load would read, so that reload and load agree.
    const juce::File chosen = BankFolder::findProgramFiles (written.getParentDirectory())[(size_t) program];
    const auto document = Xml::parseFile (chosen == juce::File() ? written : chosen);
    programFromXml (programs[(size_t) program].values, document.get());
}

bool VarnelAudioProcessor::writeProgramFile (int program, const juce::File& file) const
{
    auto document = programToXml (program);
    if (document == nullptr || file == juce::File())
        return false;

    document->setAttribute ("Name", programs[(size_t) program].name);
    return Xml::writeFile (*document, file);
}

bool VarnelAudioProcessor::storeProgram (int program)
{
    const juce::ScopedLock hostEntry (programLock);
    return writeProgramFile (program, getProgramFile (program));
}
