#include "SkinImages.h"

#include <limits>

#include "SkinTwins.h"

namespace skin
{

juce::Image fetchSkinImage (const void* data, std::size_t size, bool doubleSize)
{
    // JUCE's cache takes an int length; nothing that large or that empty is a picture.
    if (data == nullptr || size == 0 || size > (std::size_t) std::numeric_limits<int>::max())
        return {};

    // Pictures are known by the address of their data, which is what the
    // image cache keys on as well.
    if (doubleSize)
        for (std::size_t i = 0; i < twinPairCount; ++i)
            if (twinPairs[i].standard == data)
                return juce::ImageCache::getFromMemory (twinPairs[i].twin, (int) twinPairs[i].twinSize);

    return juce::ImageCache::getFromMemory (data, (int) size);
}

} // namespace skin
