/*
 * Renders four voices at once, one per SSE lane, into a buffer whose frames hold one float for
 * each lane. render clears that buffer and then works on it in place: the amplifier gain comes
 * first and the fade-outs last, so a fade scales the finished level. Gains and fade counts are
 * kept in the group and carry on from one call to the next.
 */
#include "VoiceGroup.h"

#include "SynthGlobals.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace tulvo
{

void VoiceGroup::startLane (int lane) noexcept
{
    // A fade count left by the lane's previous voice would go on muting the new one.
    fade[lane] = 0;
    ampGain.set (lane, 0.0f);
}

void VoiceGroup::clearLane (int lane) noexcept
{
    // Only this lane's bit goes: clearing lane 2 turns a mask of 0b0111 into 0b0011.
    laneMask &= ~(1u << lane);
    fade[lane] = 0;
    ampGain.set (lane, 0.0f);
}

void VoiceGroup::render (float* lanes, int n) noexcept
{
    std::memset (lanes, 0, sizeof (float) * (std::size_t) (kLanes * n));
    applyAmplifier (lanes, n);
    applyFades (lanes, n);
}

// Sample i is multiplied by gain + i * step, and the gain reached after n samples is stored as the
// next call's start: from 0.5 with a step of 0.001, 100 samples end at 0.6. The aligned loads need
// ampGain on a 16-byte boundary; `lanes` may lie anywhere.
void VoiceGroup::applyAmplifier (float* lanes, int n) noexcept
{
    __m128 gain = _mm_load_ps (ampGain.value);
    const __m128 step = _mm_load_ps (ampGain.step);
    const __m128 scale = _mm_set1_ps (32767.0f);

    for (int i = 0; i < n; ++i)
    {
        float* frame = lanes + kLanes * i;
        _mm_storeu_ps (frame, _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (frame), scale), gain));
        gain = _mm_add_ps (gain, step);
    }
    _mm_store_ps (ampGain.value, gain);
}

void VoiceGroup::applyFades (float* lanes, int n) noexcept
{
    for (int lane = 0; lane < kLanes; ++lane)
    {
        if (fade[lane] == 0)
            continue;

        // Linear over 512 samples, and silence once the count is spent.
        for (int i = 0; i < n; ++i)
        {
            float& sample = lanes[kLanes * i + lane];
            if (fade[lane] > 0)
            {
                // Counting down before scaling makes the first factor 511/512 and the last one 0,
                // so the fade ends without a jump.
                --fade[lane];
                sample *= (float) fade[lane] * (1.0f / 512.0f);
            }
            else
                sample = 0.0f;
        }
    }
}

//==============================================================================
void VoiceGroup::setOscillatorFrequency (int, int, float) noexcept {}
void VoiceGroup::rampOscillatorFrequency (int, int, float) noexcept {}
void VoiceGroup::setPhaseOffset (int, float) noexcept {}
void VoiceGroup::rampPhaseOffset (int, float) noexcept {}
void VoiceGroup::holdPhaseOffset (int) noexcept {}
void VoiceGroup::primeHistory (int) noexcept {}
void VoiceGroup::setOscillatorLevels (int, float, float) noexcept {}
void VoiceGroup::rampOscillatorLevels (int, float, float) noexcept {}
void VoiceGroup::setSevenSawDetune (int, float) noexcept {}

void VoiceGroup::readFollowers (int, float& mix, float& absMix, float& osc3, float& absOsc3) const noexcept
{
    mix = absMix = osc3 = absOsc3 = 0.0f;
}

void VoiceGroup::setDriveGains (int lane, float gain1, float makeUp1, float gain2, float makeUp2) noexcept
{
    drive1Gain.set (lane, gain1);
    drive1MakeUp.set (lane, makeUp1);
    drive2Gain.set (lane, gain2);
    drive2MakeUp.set (lane, makeUp2);
}

void VoiceGroup::rampDriveGains (int lane, float gain1, float makeUp1, float gain2, float makeUp2) noexcept
{
    drive1Gain.rampTo (lane, gain1);
    drive1MakeUp.rampTo (lane, makeUp1);
    drive2Gain.rampTo (lane, gain2);
    drive2MakeUp.rampTo (lane, makeUp2);
}

} // namespace tulvo
