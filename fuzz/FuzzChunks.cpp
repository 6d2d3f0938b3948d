// Bank and preset chunks as a host hands them to the plug-in. The first
// byte picks the entry (bit 0: preset chunk) and whether the rest is the
// whole block or only its text, wrapped here into a block (bit 1), so that
// mutations reach the XML without having to keep the header intact. The
// preset chunk the processor writes afterwards must read back (the bank
// chunk, 128 programs, would cost each run a hundred times more).
//
// The data folder holds one bank with a program file that names a wave of
// one folder wave bank, so chunks can switch banks and load waves.

#include "FuzzSupport.h"

#include "storage/ChunkBlock.h"
#include "VarnelAudioProcessor.h"

#include <cstdlib>
#include <vector>

namespace
{
VarnelAudioProcessor* processor = nullptr;

void writeDataFolder (const juce::File& dataFolder)
{
    const auto bank = dataFolder.getChildFile ("Banks").getChildFile ("Fuzz Bank");
    bank.createDirectory();
    bank.getChildFile ("001.xml").replaceWithText (
        "<VarnelProgram Version=\"5\" Name=\"Fuzz\"><Parameters/><Attributes/>"
        "<Waves Osc1=\"Fuzz.mvk/one.wav\"/></VarnelProgram>");
    dataFolder.getChildFile ("Banks").getChildFile ("Other Bank").createDirectory();

    // 16-bit mono PCM, 32 frames of a ramp.
    juce::MemoryOutputStream wav;
    const int frames = 32;
    wav.write ("RIFF", 4);
    wav.writeInt (4 + 24 + 8 + frames * 2);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1);
    wav.writeShort (1);
    wav.writeInt (44100);
    wav.writeInt (88200);
    wav.writeShort (2);
    wav.writeShort (16);
    wav.write ("data", 4);
    wav.writeInt (frames * 2);
    for (int i = 0; i < frames; ++i)
        wav.writeShort (static_cast<short> (i * 1000 - 16000));

    const auto waves = dataFolder.getChildFile ("Waves").getChildFile ("Fuzz.mvk");
    waves.createDirectory();
    waves.getChildFile ("one.wav").replaceWithData (wav.getData(), wav.getDataSize());
}

void expectReadable (const juce::MemoryBlock& block)
{
    if (ChunkBlock::read (block.getData(), static_cast<int> (block.getSize())) == nullptr)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    writeDataFolder (FuzzSupport::startOnce());
    processor = new VarnelAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > static_cast<std::size_t> (std::numeric_limits<int>::max() - 16))
        return 0;

    const bool preset = (data[0] & 1) != 0;
    const bool wrap = (data[0] & 2) != 0;

    std::vector<std::uint8_t> block;
    if (wrap)
    {
        const auto length = static_cast<std::uint32_t> (size - 1);
        block = { 0x56, 0x43, 0x32, 0x21 };
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back (static_cast<std::uint8_t> (length >> shift));
        block.insert (block.end(), data + 1, data + size);
        block.push_back (0);
        block.push_back (0);
    }
    else
        block.assign (data + 1, data + size);

    // Every input starts from the same state, so a crash reproduces alone.
    for (auto& program : processor->programs)
        processor->setProgramDefaults (program.values);
    processor->loadBank (0);
    processor->setCurrentProgram (0);

    if (preset)
        processor->setCurrentProgramStateInformation (block.data(), static_cast<int> (block.size()));
    else
        processor->setStateInformation (block.data(), static_cast<int> (block.size()));

    juce::MemoryBlock written;
    processor->getCurrentProgramStateInformation (written);
    expectReadable (written);
    return 0;
}
