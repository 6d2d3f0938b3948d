#include "filters/VoiceFilter.h"

#include "filters/FilterShapes.h"

#include <emmintrin.h>

namespace tulvo
{

static_assert (kLanes == kFilterLanes, "a voice group's lanes are the filters' lanes");

namespace
{
using namespace filter_sse;

// Drive and make-up reach 10^(36/20) = 63.1 at most; a ramp running on past
// its tick is held below this instead of growing without end.
constexpr float kMaxGain = 64.0f;

// The drive gain. A sample that is not finite (an upstream fault) enters
// the kernel as silence, so it cannot poison the lane's state.
void applyDrive (float* lanes, int frames, LaneRamp& ramp) noexcept
{
    holdRampWithin (ramp.value, ramp.step, frames, 0.0f, kMaxGain);
    __m128 gain = _mm_load_ps (ramp.value);
    const __m128 step = _mm_load_ps (ramp.step);
    for (int i = 0; i < frames; ++i)
    {
        float* frame = lanes + kFilterLanes * i;
        const __m128 x = _mm_mul_ps (_mm_loadu_ps (frame), gain);
        _mm_storeu_ps (frame, _mm_and_ps (x, finiteMask (x)));
        gain = _mm_add_ps (gain, step);
    }
    _mm_store_ps (ramp.value, gain);
}

// The make-up gain, and the last guard of the chain: a sample of a lane
// outside `keep`, or one that is not finite, leaves as 0.
void applyMakeUp (float* lanes, int frames, LaneRamp& ramp, __m128 keep) noexcept
{
    holdRampWithin (ramp.value, ramp.step, frames, 0.0f, kMaxGain);
    __m128 gain = _mm_load_ps (ramp.value);
    const __m128 step = _mm_load_ps (ramp.step);
    for (int i = 0; i < frames; ++i)
    {
        float* frame = lanes + kFilterLanes * i;
        const __m128 y = _mm_mul_ps (_mm_loadu_ps (frame), gain);
        _mm_storeu_ps (frame, _mm_and_ps (y, _mm_and_ps (finiteMask (y), keep)));
        gain = _mm_add_ps (gain, step);
    }
    _mm_store_ps (ramp.value, gain);
}

__m128 laneMaskVector (std::uint32_t laneMask) noexcept
{
    const auto bit = [laneMask] (int lane) { return (laneMask >> lane) & 1u ? -1 : 0; };
    return _mm_castsi128_ps (_mm_set_epi32 (bit (3), bit (2), bit (1), bit (0)));
}
} // namespace

//==============================================================================
void VoiceFilter::clearLaneAtStart (int lane) noexcept
{
    ladder.clearState (lane);
    alternative.clearState (lane);
    phaser.clearState (lane);
}

void VoiceFilter::clearLane (int lane) noexcept
{
    ladder.clearLane (lane);
    alternative.clearLane (lane);
    phaser.clearLane (lane);
}

void VoiceFilter::tune (int lane, float w, float r, int rampFrames) noexcept
{
    const float omega = clampFilterOmega (w);
    const float resonance = clampResonance (r);
    ladder.tune (lane, omega, resonance, rampFrames);
    alternative.tune (lane, omega, resonance, rampFrames);
    phaser.tune (lane, omega, resonance, rampFrames);
}

void VoiceFilter::process (float* lanes, int frames, std::uint32_t laneMask, int type, int shape, bool alt,
                           LaneRamp& driveGain, LaneRamp& makeUpGain) noexcept
{
    if (frames <= 0)
        return;

    type = type < 0 ? 0 : type >= kNumFilterTypes ? kNumFilterTypes - 1 : type;

    applyDrive (lanes, frames, driveGain);

    // Only one kernel runs; the other two keep their states as they are and
    // move their tuning on, ready for a switch.
    std::uint32_t faulty;
    if (isPhaserType (type))
    {
        phaser.process (lanes, frames, phaserStages (type), shape, alt);
        ladder.skip (frames);
        alternative.skip (frames);
        faulty = phaser.nonFiniteLanes();
    }
    else if (alt)
    {
        alternative.process (lanes, frames, type, shape);
        ladder.skip (frames);
        phaser.skip (frames);
        faulty = alternative.nonFiniteLanes();
    }
    else
    {
        ladder.process (lanes, frames, type, shape);
        alternative.skip (frames);
        phaser.skip (frames);
        faulty = ladder.nonFiniteLanes();
    }

    applyMakeUp (lanes, frames, makeUpGain, laneMaskVector (laneMask));

    for (int lane = 0; lane < kFilterLanes; ++lane)
        if ((faulty >> lane) & 1u)
            clearLaneAtStart (lane);
}

} // namespace tulvo
