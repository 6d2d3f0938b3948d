#include "Voice.h"

#include "SynthGlobals.h"
#include "VoiceGroup.h"

#include <algorithm>
#include <climits>

namespace tulvo
{

std::uint64_t Voice::age() const noexcept
{
    return group != nullptr && lane < kLanes ? group->age[lane] : 0;
}

int Voice::runDueTicks()
{
    const std::uint64_t now = age();
    std::uint64_t next = INT_MAX;

    for (const auto& tick : globals->voiceTicks)
    {
        const auto period = (std::uint64_t) tick->period;
        const std::uint64_t phase = now % period;
        if (phase == 0)
            tick->function (*this);
        next = std::min (next, period - phase);
    }

    return (int) next;
}

void Voice::fillMonitorValues (float* values) const
{
    // The display values of the newest voice; its sources and ramps fill
    // them in as the voice grows its control state.
    std::fill (values, values + 16, 0.0f);
}

void Voice::start()
{
    group->startLane (lane);
}

void Voice::release() {}

void Voice::retune() {}

void Voice::tick (Voice&) {}

} // namespace tulvo
