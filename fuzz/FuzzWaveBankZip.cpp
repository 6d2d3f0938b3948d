// A wave bank that is a ZIP archive: the registry lists its members, and the
// wave loader reads every one of them.

#include "FuzzSupport.h"
#include "FuzzWaves.h"

#include "wavebanks/WaveLoader.h"
#include "wavebanks/WaveRegistry.h"

namespace
{
juce::File bank;

// Enough to reach every reader; an archive may list thousands.
constexpr int kMaxMembersRead = 16;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto waves = FuzzSupport::startOnce().getChildFile ("Waves");
    waves.createDirectory();
    bank = waves.getChildFile ("Fuzz.mvk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! bank.replaceWithData (data, size))
        std::abort();

    const auto members = WaveRegistry::listMembers (bank);
    for (int i = 0; i < members.size() && i < kMaxMembersRead; ++i)
    {
        // The stored name whole, sub-folder parts and all: the loader itself
        // would split those off and find no bank, reading nothing.
        const auto stored = members[i].fromFirstOccurrenceOf ("/", false, false);
        const auto result = WaveLoader::load (bank, stored);
        if (result.set != nullptr)
            FuzzWaves::check (*result.set);
    }
    return 0;
}
