// Banks on disk: loading a bank folder or a legacy bank file into the 128
// program records, reading one program again, and writing program files.

#include "storage/BankFolder.h"
#include "storage/BankList.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

void VarnelAudioProcessor::loadBank (int index)
{
    const juce::ScopedLock hostEntry (programLock);
    if (index == currentBank)
        return;

    currentBank = index;
    if (index < 0 || index >= banks.size())
        return;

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
        setProgramDefaults (program.values);
    }

    const juce::File bank = banks[index];
    if (isLegacyBankFile (bank))
    {
        // The conversion selects program 0 through setCurrentProgram, which
        // applies the lock itself with the imported values.
        importLegacyBank (index);
        return;
    }

    const auto files = BankFolder::findProgramFiles (bank);
    for (int program = 0; program < kNumPrograms; ++program)
    {
        const auto& file = files[(size_t) program];
        if (file == juce::File())
            continue;

        const auto document = Xml::parseFile (file);
        if (document == nullptr || ! Xml::hasTag (*document, "VarnelProgram"))
            continue;

        programFromXml (programs[(size_t) program].values, document.get());
        programs[(size_t) program].name = Xml::attributeOr (*document, "Name", "-");
    }

    if (arpLock)
        carryArpValuesInto (0, carried);

    currentProgram = 0;
    pendingAllSoundOff.exchange (1);

    loadProgramWaves();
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
