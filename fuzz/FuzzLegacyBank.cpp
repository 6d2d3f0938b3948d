// A legacy "*.prs.xml" bank document read into the program records, then
// every converted program written as today's document, which must read back.

#include "FuzzSupport.h"

#include "VarnelAudioProcessor.h"

namespace
{
VarnelAudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::startOnce();
    processor = new VarnelAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto root = FuzzSupport::parse (data, size);
    if (root == nullptr)
        return 0;

    for (auto& program : processor->programs)
    {
        program.name = juce::String();
        processor->setProgramDefaults (program.values);
    }

    const auto converted = processor->readLegacyBank (*root);
    for (int program = 0; program < VarnelAudioProcessor::kNumPrograms; ++program)
        if (converted[(size_t) program])
            FuzzSupport::expectReadable (*processor->programToXml (program));
    return 0;
}
