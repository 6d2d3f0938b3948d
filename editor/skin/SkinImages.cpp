#include "SkinImages.h"

#include "SkinTwins.h"

namespace skin
{

juce::Image fetchSkinImage (const void* data, std::size_t size, bool doubleSize)
{
    // Pictures are known by the address of their data, which is what the
    // image cache keys on as well.
    if (doubleSize)
        for (std::size_t i = 0; i < twinPairCount; ++i)
            if (twinPairs[i].standard == data)
                return juce::ImageCache::getFromMemory (twinPairs[i].twin, (int) twinPairs[i].twinSize);

    return juce::ImageCache::getFromMemory (data, (int) size);
}

} // namespace skin
