// The host saves and restores the plug-in as chunks: the bank chunk (the
// current bank's name, the current program and all 128 programs' values) and
// the preset chunk (the bank name, the current program and its values).
// Program names travel in neither: they are those of the bank's files.

#include "storage/BankList.h"
#include "storage/ChunkBlock.h"
#include "storage/NumberText.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

namespace
{
const juce::String kBankTag ("VarnelBank");
const juce::String kStateTag ("VarnelState");
const juce::String kProgramTag ("VarnelProgram");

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

void VarnelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock hostEntry (programLock);
    juce::XmlElement bank (kBankTag);
    bank.setAttribute ("Name", getCurrentBankFileName());
    bank.setAttribute ("Program", currentProgram);

    for (int program = 0; program < kNumPrograms; ++program)
        bank.addChildElement (programToXml (program).release());

    ChunkBlock::write (bank, destData);
}

void VarnelAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock hostEntry (programLock);
    juce::XmlElement state (kStateTag);
    state.setAttribute ("BankName", getCurrentBankFileName());
    state.setAttribute ("Program", currentProgram);
    state.addChildElement (programToXml (currentProgram).release());

    ChunkBlock::write (state, destData);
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

void VarnelAudioProcessor::restoreBankChunk (const juce::XmlElement& root)
{
    const int bank = findBankForChunk (Xml::attributeOr (root, "Name", {}));
    if (bank >= 0)
        loadBank (bank);

    // Children of another tag leave their program alone but use up its index.
    int program = 0;
    for (const auto* child : Xml::childElements (root))
    {
        if (program >= kNumPrograms)
            break;
        programFromXml (programs[(size_t) program++].values, child);
    }

    const int saved = savedProgramIndex (root, kNumPrograms);
    if (saved >= 0)
        setCurrentProgram (saved);
}

void VarnelAudioProcessor::restoreStateChunkAsBank (const juce::XmlElement& root)
{
    // A preset chunk handed to the bank restore: its program goes back into
    // the program it was saved from, which is then selected, rather than into
    // program 0 while another program is selected.
    const int saved = savedProgramIndex (root, kNumPrograms);
    const int target = saved >= 0 ? saved : currentProgram.load();

    if (const auto* program = Xml::firstChild (root, kProgramTag))
        programFromXml (programs[(size_t) target].values, program);

    if (saved >= 0)
        setCurrentProgram (saved);
}

void VarnelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = ChunkBlock::read (data, sizeInBytes);
    if (root == nullptr)
        return;

    const juce::ScopedLock hostEntry (programLock);

    if (Xml::hasTag (*root, kProgramTag))
        programFromXml (programs[(size_t) currentProgram].values, root.get());
    else if (Xml::hasTag (*root, kStateTag))
        restoreStateChunkAsBank (*root);
    else if (Xml::hasTag (*root, kBankTag))
        restoreBankChunk (*root);
    else
        return;  // a document of some other kind changes nothing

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
        programFromXml (programs[(size_t) currentProgram].values, program);

    stateChanged.exchange (1);
}
