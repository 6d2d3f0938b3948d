// A wave bank that is a folder, its members' names and contents taken from
// the input: names are raw bytes (any but "/" and the zero byte), so the
// folder listing meets names that are not UTF-8. The registry is built over
// the "Waves" folder and every member it lists is loaded.

#include "FuzzSupport.h"
#include "FuzzWaves.h"

#include "wavebanks/WaveLoader.h"
#include "wavebanks/WaveRegistry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>

namespace
{
juce::File waves, bankFolder;

std::string memberName (FuzzedDataProvider& input)
{
    std::string name = input.ConsumeRandomLengthString (24);
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "_";
    return name + (input.ConsumeBool() ? ".wav" : ".sf2");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    waves = FuzzSupport::startOnce().getChildFile ("Waves");
    bankFolder = waves.getChildFile ("Folder.mvk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::removeRecursively (waves);

    FuzzedDataProvider input (data, size);
    const int count = input.ConsumeIntegralInRange (1, 4);
    for (int i = 0; i < count; ++i)
    {
        const std::string name = memberName (input);
        const std::string content = i + 1 < count ? input.ConsumeRandomLengthString() : input.ConsumeRemainingBytesAsString();
        FuzzSupport::writeRawFile (bankFolder, name, reinterpret_cast<const std::uint8_t*> (content.data()), content.size());
    }

    juce::Array<juce::File> waveBanks;
    juce::OwnedArray<juce::StringArray> waveNames;
    std::map<int, juce::String> idToPath;
    std::map<juce::String, int> pathToId;
    WaveRegistry::build (waves, waveBanks, waveNames, idToPath, pathToId);

    for (const auto& [id, path] : idToPath)
    {
        const auto found = WaveRegistry::findBank (waveBanks, path.upToLastOccurrenceOf ("/", false, false));
        const auto result = WaveLoader::load (found, path.fromLastOccurrenceOf ("/", false, false));
        if (result.set != nullptr)
            FuzzWaves::check (*result.set);
    }
    return 0;
}
