/*
 * Renders four voices side by side, one per SSE lane, in interleaved frames where sample i of a
 * lane sits at kLanes * i + lane. A lane is reset at a note's start, then fed through the set and
 * ramp calls, which store its pitch, levels, noise, drive and filter tuning for the next render.
 * Rendering runs the oscillators, then the filters and amplifier, and ends with the per-lane
 * fades. The settings in globals are shared by all four lanes, so filter types and routing cannot
 * differ between voices of one group.
 */
#include "voice/VoiceGroup.h"

#include "voice/SynthGlobals.h"

#include <algorithm>
#include <emmintrin.h>

namespace tulvo
{

void VoiceGroup::startLane (int lane) noexcept
{
    // A count left over from the slot's previous note would otherwise scale down the new one.
    fade[lane] = 0;
    const float startPhase = globals->randomPhase ? globals->random.unipolar() : 0.0f;
    oscillators.startLane (lane, startPhase, globals->random);
    // The lane begins silent; its level comes from the gain and step set afterwards.
    ampGain.set (lane, 0.0f);
    for (LaneRamp* ramp : { &drive1Gain, &drive1MakeUp, &drive2Gain, &drive2MakeUp })
        ramp->set (lane, 0.0f);
    filter1.clearLaneAtStart (lane);
    filter2.clearLaneAtStart (lane);
    mixFollower.start (lane, globals->sampleRate);
    oscillator3Follower.start (lane, globals->sampleRate);
}

void VoiceGroup::clearLane (int lane) noexcept
{
    // Takes the lane out of the mask handed to the oscillators and filters: for lane 2, ~(1u << 2)
    // drops bit 2 and keeps the other three. The lane must be a real index, since shifting by
    // Voice::kNoLane would be undefined.
    laneMask &= ~(1u << lane);
    fade[lane] = 0;
    oscillators.clearLane (lane);
    filter1.clearLane (lane);
    filter2.clearLane (lane);
    ampGain.set (lane, 0.0f);
}

void VoiceGroup::render (float* lanes, int n) noexcept
{
    renderChain (lanes, n);
    applyFades (lanes, n);
}

// Oscillators and combine stages, the followers the matrix reads, the
// amplifier before or after the filters, on the +-32767 scale.
void VoiceGroup::renderChain (float* lanes, int n) noexcept
{
    const SynthGlobals& g = *globals;
    // Indices 21 and 22 are srcOsc3 and srcAbsOsc3 in ModSource, and 19 and 20 below are srcOscMix
    // and srcAbsOscMix, so reordering that enum breaks these tests. A null follower tells the
    // oscillators that no route reads oscillator 3.
    const bool oscillator3Read = g.modSourceUsed[21] || g.modSourceUsed[22];
    ScratchBlock scratch (globals->lanePool);
    oscillators.render (lanes, n, laneMask, OscillatorSettings::from (g), oscillator3Read ? &oscillator3Follower : nullptr,
                        scratch.as<float>());

    // Runs ahead of the amplifier and filters, so the followed mix carries neither the voice's
    // envelope gain nor any filtering.
    if (g.modSourceUsed[19] || g.modSourceUsed[20])
        mixFollower.process (lanes, n);

    // With the amplifier first, the level of the note changes how hard it hits the filters;
    // otherwise the filters see a constant level and the gain comes last.
    if (g.filterAfterAmp)
        applyAmplifier (lanes, n);

    // The two filters in series.
    if (g.enableFilter)
        filter1.process (lanes, n, laneMask, g.filterType, g.filterShape, g.filterAlt, drive1Gain, drive1MakeUp);
    if (g.enableFilter2)
        filter2.process (lanes, n, laneMask, g.filterType2, g.filterShape2, g.filterAlt2, drive2Gain, drive2MakeUp);

    // Scaling waits until both filters are done, so they work on the unscaled signal.
    const __m128 fullScale = _mm_set1_ps (32767.0f);
    for (int i = 0; i < n; ++i)
        _mm_storeu_ps (lanes + kLanes * i, _mm_mul_ps (_mm_loadu_ps (lanes + kLanes * i), fullScale));

    if (! g.filterAfterAmp)
        applyAmplifier (lanes, n);
}

void VoiceGroup::applyAmplifier (float* lanes, int n) noexcept
{
    // The aligned load needs ampGain's arrays on 16-byte boundaries, while the lane buffer is read
    // unaligned and may start anywhere.
    __m128 gain = _mm_load_ps (ampGain.value);
    const __m128 step = _mm_load_ps (ampGain.step);

    for (int i = 0; i < n; ++i)
    {
        float* frame = lanes + kLanes * i;
        _mm_storeu_ps (frame, _mm_mul_ps (_mm_loadu_ps (frame), gain));
        gain = _mm_add_ps (gain, step);
    }
    // Stored back so the next block carries on where this one stopped. With value 0.5 and step
    // 0.001, 64 frames leave 0.564.
    _mm_store_ps (ampGain.value, gain);
}

void VoiceGroup::applyFades (float* lanes, int n) noexcept
{
    for (int lane = 0; lane < kLanes; ++lane)
    {
        // Zero means no fade is running, so the lane's samples pass through untouched.
        if (fade[lane] == 0)
            continue;

        // Linear over 512 samples, and silence once the count is spent.
        for (int i = 0; i < n; ++i)
        {
            float& sample = lanes[kLanes * i + lane];
            if (fade[lane] > 0)
            {
                // Counting down before scaling makes a count of 512 give 511/512 on the first
                // sample and a count of 1 give exactly zero on the last.
                --fade[lane];
                sample *= (float) fade[lane] * (1.0f / 512.0f);
            }
            else
                sample = 0.0f;
        }
    }
}

//==============================================================================
void VoiceGroup::setOscillatorFrequency (int oscillator, int lane, float x) noexcept
{
    oscillators.oscillators[oscillator].setFrequency (lane, x);
}

void VoiceGroup::rampOscillatorFrequency (int oscillator, int lane, float x) noexcept
{
    oscillators.oscillators[oscillator].rampFrequency (lane, x);
}

// Only oscillator 2, at index 1, takes a phase offset.
void VoiceGroup::setPhaseOffset (int lane, float amount) noexcept { oscillators.oscillators[1].setPhaseOffset (lane, amount); }
void VoiceGroup::rampPhaseOffset (int lane, float amount) noexcept { oscillators.oscillators[1].rampPhaseOffset (lane, amount); }

// A combine mode that uses "Phase" for pitch leaves the offset where it is
// instead of letting a step from an earlier mode detune oscillator 2.
void VoiceGroup::holdPhaseOffset (int lane) noexcept { oscillators.oscillators[1].clearPhaseOffsetMotion (lane); }

void VoiceGroup::primeHistory (int lane) noexcept { oscillators.primeHistory (lane); }

void VoiceGroup::setOscillatorLevels (int lane, float level2, float level3) noexcept
{
    oscillators.level2.set (lane, level2);
    oscillators.level3.set (lane, level3);
}

void VoiceGroup::rampOscillatorLevels (int lane, float level2, float level3) noexcept
{
    oscillators.level2.rampTo (lane, level2);
    oscillators.level3.rampTo (lane, level3);
}

void VoiceGroup::setSevenSawDetune (int lane, float detune) noexcept { oscillators.setSevenSawDetune (lane, detune); }

void VoiceGroup::setNoise (int oscillator, int lane, float colour, float gainStep) noexcept
{
    oscillators.oscillators[oscillator].setNoiseColour (lane, colour);
    oscillators.oscillators[oscillator].setNoiseGainStep (lane, gainStep);
}

// Only the colour glides here; the gain step is replaced at once, just as in setNoise.
void VoiceGroup::rampNoise (int oscillator, int lane, float colour, float gainStep) noexcept
{
    oscillators.oscillators[oscillator].rampNoiseColour (lane, colour);
    oscillators.oscillators[oscillator].setNoiseGainStep (lane, gainStep);
}

// Both filters are tuned over the same number of frames, whether or not they are enabled.
void VoiceGroup::tuneFilters (int lane, float w1, float r1, float w2, float r2, int rampFrames) noexcept
{
    filter1.tune (lane, w1, r1, rampFrames);
    filter2.tune (lane, w2, r2, rampFrames);
}

// A follower that no route uses is not advanced by the render, so its values here stay at what the
// lane last had.
void VoiceGroup::readFollowers (int lane, float& mix, float& absMix, float& osc3, float& absOsc3) const noexcept
{
    mix = mixFollower.value[lane];
    absMix = mixFollower.absValue[lane];
    osc3 = oscillator3Follower.value[lane];
    absOsc3 = oscillator3Follower.absValue[lane];
}

void VoiceGroup::setDriveGains (int lane, float gain1, float makeUp1, float gain2, float makeUp2) noexcept
{
    drive1Gain.set (lane, gain1);
    drive1MakeUp.set (lane, makeUp1);
    drive2Gain.set (lane, gain2);
    drive2MakeUp.set (lane, makeUp2);
}

// Unlike setDriveGains, which places the values directly, this moves each gain and its make-up
// together towards new targets.
void VoiceGroup::rampDriveGains (int lane, float gain1, float makeUp1, float gain2, float makeUp2) noexcept
{
    drive1Gain.rampTo (lane, gain1);
    drive1MakeUp.rampTo (lane, makeUp1);
    drive2Gain.rampTo (lane, gain2);
    drive2MakeUp.rampTo (lane, makeUp2);
}

} // namespace tulvo
