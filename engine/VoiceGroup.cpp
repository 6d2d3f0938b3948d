#include "VoiceGroup.h"

#include <algorithm>
#include <cstring>

namespace tulvo
{

void VoiceGroup::startLane (int lane) noexcept
{
    fade[lane] = 0;
}

void VoiceGroup::clearLane (int lane) noexcept
{
    laneMask &= ~(1u << lane);
    fade[lane] = 0;
}

void VoiceGroup::render (float* lanes, int n) noexcept
{
    // The oscillators, combine stages, filters and amplifier write here; a
    // group without them yet renders silence in every lane.
    std::memset (lanes, 0, sizeof (float) * (std::size_t) (kLanes * n));

    for (std::uint32_t& samplesLeft : fade)
        samplesLeft -= std::min (samplesLeft, (std::uint32_t) n);
}

} // namespace tulvo
