// A `VarnelProgram` document: the one XML reader, then the program reader,
// and what the writer makes of the result must read back.

#include "FuzzSupport.h"

#include "storage/ProgramDocument.h"

#include <map>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto root = FuzzSupport::parse (data, size);
    if (root == nullptr)
        return 0;

    static const std::map<juce::String, int> pathToId { { "strings.mvk/cello.wav", 7 }, { "pads.mvk/sub/pad.sf2", 8 } };
    VarnelAudioProcessor::ProgramValues values {};
    const auto result = ProgramDocument::read (values, *root, pathToId);
    FuzzSupport::expectReadable (*ProgramDocument::write (values, result.wavePaths));
    return 0;
}
