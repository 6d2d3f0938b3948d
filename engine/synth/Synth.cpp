/*
 * Turns the active voices into the host's stereo output and looks after the engine's lifetime.
 * Each render call refreshes the tempo values, then works through the block in chunks: voices are
 * mixed at the internal rate, optionally distorted, and decimated to the host rate. The remaining
 * effects then run over the whole block in place. Voice groups share globals.sampleClock, which is
 * rewound for each group so that all of them cover the same span. Monitor values, the voice count
 * and the limiter's gain are posted through atomics for readers outside the render call.
 */
#include "synth/Synth.h"

#include "core/CycleCounter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <xmmintrin.h>

namespace tulvo
{

// Each pass of word &= word - 1 clears the lowest set bit, so a word with 3 bits set takes 3
// passes. Fading voices still hold their slots and count here, unlike in countVoices.
int SynthCore::countActiveSlots() const noexcept
{
    int count = 0;
    for (std::uint32_t word : activeVoices)
        for (; word != 0; word &= word - 1)
            ++count;
    return count;
}

Synth::Synth (DrevSynth::Host* host)
{
    globals.host = host;
    for (Voice& voice : voices)
        voice.globals = &globals;
    for (VoiceGroup& group : groups)
        group.globals = &globals;

    registerParameterBindings();
    addVoiceTick (&Voice::tick);

    for (auto& value : monitor)
        value.store (-1.0f, std::memory_order_relaxed);
}

Synth::~Synth() = default;

//==============================================================================
float Synth::validSampleRate() noexcept
{
    // A rate the engine cannot run at (below one host frame per second,
    // beyond any host, or not a number) keeps the last good one.
    const float rate = globals.sampleRate;
    // A rejected rate is also overwritten in globals, so later readers in the same render, such as
    // runHostRateStages, work from the good one too.
    if (std::isfinite (rate) && rate >= (float) kOversampling && rate <= 4.0e7f)
        lastValidSampleRate = rate;
    else
        globals.sampleRate = lastValidSampleRate;

    return lastValidSampleRate;
}

void Synth::updateTempo() noexcept
{
    const float rate = validSampleRate();

    // Before the processor's first block the tempo is 0: run at 120 BPM
    // (eight sixteenths per second) rather than at an infinite length.
    float sixteenths = globals.sixteenthsPerSecond;
    if (! (std::isfinite (sixteenths) && sixteenths > 0.0f))
        sixteenths = 8.0f;

    globals.sixteenthsPerSample = sixteenths / rate;
    globals.samplesPerSixteenth = rate / sixteenths;
    // A control tick is 64 internal samples: a rate of 192000 gives 3000 ticks per second.
    globals.tickRate = rate * 0.015625f;
    // One sixteenth is 96 * 64 = 6144 units. At 120 BPM and a rate of 192000 that makes 8 * 6144 /
    // 192000 = 0.256 units per sample.
    globals.tempoUnitsPerSample = (double) sixteenths * 96.0 * 64.0 / (double) rate;
    globals.updateGlideTicks();
}

bool Synth::render (float* out, int frames) noexcept
{
    bool sounded = false;

    // Longer blocks go through in pieces: the scratch blocks hold one piece.
    while (frames > kMaxRenderFrames)
    {
        // The call must stand left of the ||: the other way round, a piece that sounded would
        // short-circuit the next ones, and their part of the buffer would stay unwritten.
        sounded = render (out, kMaxRenderFrames) || sounded;
        out += 2 * kMaxRenderFrames;
        frames -= kMaxRenderFrames;
    }

    if (frames <= 0)
        return sounded;

    const bool profiling = globals.profiling.load (std::memory_order_relaxed);
    const std::uint64_t renderStart = profiling ? readCycleCounter() : 0;

    StereoFrame* output = reinterpret_cast<StereoFrame*> (out);

    if (midiSolo)
    {
        std::fill (output, output + frames, StereoFrame { 0.0f, 0.0f });
        return false;
    }

    updateTempo();

    ScratchBlock mix (globals.mixPool);
    ScratchBlock distortionScratch (globals.mixPool);
    if (! mix)
    {
        std::fill (output, output + frames, StereoFrame { 0.0f, 0.0f });
        return false;
    }

    const bool distortionOn = globals.enableDistortion;
    if (distortionOn && ! wasEnabled.distortion)
        distortion.reset();
    wasEnabled.distortion = distortionOn;
    const int internalRate = (int) globals.sampleRate;

    bool result = false;
    for (int done = 0; done < frames;)
    {
        const int chunk = std::min (frames - done, kChunkFrames);
        const int n = kOversampling * chunk;

        // Kept in its own variable so that renderVoices runs for every chunk, even after an
        // earlier one has sounded, and so that the stages below learn about this chunk alone.
        const bool chunkSounded = renderVoices (mix.as<StereoFrame>(), n);
        result = result || chunkSounded;

        if (distortionOn)
            distortion.process (mix.as<StereoFrame>(), n, internalRate, distortionScratch.as<StereoFrame>(), chunkSounded);

        decimator.process (output + done, mix.as<StereoFrame>(), chunk, chunkSounded);
        done += chunk;
    }

    runHostRateStages (output, frames, result);

    activeVoiceCount.store (countActiveSlots(), std::memory_order_relaxed);
    updateMonitor();

    if (profiling)
    {
        globals.addStatistic (statHostFrames, (std::uint32_t) frames);
        globals.addStatistic (statRenderTicks, (std::uint32_t) (readCycleCounter() - renderStart));
    }

    return sounded || result;
}

// DC blocker, chorus, delay, master gain and limiter, in place on the whole
// block at the host rate.
void Synth::runHostRateStages (StereoFrame* out, int frames, bool& sounded) noexcept
{
    // globals.sampleRate is the internal rate, four times the host's: 192000 becomes 48000 here.
    const int hostRate = (int) (globals.sampleRate * 0.25f);
    dcBlocker.setHostRate (hostRate);
    chorus.setHostRate (hostRate);
    delay.setTiming (hostRate, globals.sixteenthsPerSecond);
    masterGain.setHostRate (hostRate);
    limiter.setHostRate (hostRate);

    // True just on the change from off to on, and it records the new state either way. A stage is
    // thus reset once when it is switched back in, not on every block.
    const auto switchedOn = [] (bool on, bool& was) {
        const bool edge = on && ! was;
        was = on;
        return edge;
    };

    if (switchedOn (globals.dcBlocker, wasEnabled.dcBlocker))
        dcBlocker.reset();
    if (globals.dcBlocker)
        sounded = dcBlocker.process (out, frames, sounded);

    if (switchedOn (globals.enableChorus, wasEnabled.chorus))
        chorus.reset();
    if (globals.enableChorus)
        chorus.process (out, frames);

    if (switchedOn (globals.enableDelay, wasEnabled.delay))
        delay.reset();
    if (globals.enableDelay)
        delay.process (out, frames);

    masterGain.process (out, frames);

    if (switchedOn (globals.enableLimiter, wasEnabled.limiter))
        limiter.resume();
    if (! globals.enableLimiter)
        limiter.passBy (out, frames);
    else
    {
        limiter.process (out, frames);

        // The meter shows the deepest reduction since it last looked.
        const float gain = limiter.postedGain();
        float posted = postedLimiterGain.load (std::memory_order_relaxed);
        // A failed exchange reloads posted, so the loop ends once this gain is stored or a gain at
        // least as low is already there. With 0.8 posted, a block at 0.5 replaces it and a
        // following block at 0.7 does not. getLimiterReduction may empty the value in between,
        // which the reload also picks up.
        while (gain < posted && ! postedLimiterGain.compare_exchange_weak (posted, gain, std::memory_order_relaxed))
        {
        }
    }
}

namespace
{

// Adds the group's four lanes into the stereo mix with each voice's ramped
// gains, and leaves the advanced gains in the voices.
void mixLanes (StereoFrame* mix, const float* lanes, int n, Voice* laneVoices)
{
    alignas (16) float left[kLanes], right[kLanes], leftStep[kLanes], rightStep[kLanes];
    for (int k = 0; k < kLanes; ++k)
    {
        left[k] = laneVoices[k].gainLeft;
        right[k] = laneVoices[k].gainRight;
        leftStep[k] = laneVoices[k].gainLeftStep;
        rightStep[k] = laneVoices[k].gainRightStep;
    }

    __m128 gainLeft = _mm_load_ps (left), gainRight = _mm_load_ps (right);
    const __m128 stepLeft = _mm_load_ps (leftStep), stepRight = _mm_load_ps (rightStep);

    for (int i = 0; i < n; ++i)
    {
        // Lanes are interleaved: lane k of sample i sits at lanes[kLanes * i + k], so one load
        // fetches the same moment of all four voices.
        const __m128 sample = _mm_loadu_ps (lanes + kLanes * i);
        __m128 l = _mm_mul_ps (sample, gainLeft);
        __m128 r = _mm_mul_ps (sample, gainRight);

        // Both horizontal sums at once: (l0+l2, l1+l3, r0+r2, r1+r3), then pairs.
        const __m128 halves = _mm_add_ps (_mm_movelh_ps (l, r), _mm_movehl_ps (r, l));
        // The shuffle swaps neighbours, so element 0 becomes the whole left sum and element 2 the
        // whole right sum; the movehl below brings element 2 down to where it can be read.
        const __m128 sums = _mm_add_ps (halves, _mm_shuffle_ps (halves, halves, _MM_SHUFFLE (2, 3, 0, 1)));
        mix[i].left += _mm_cvtss_f32 (sums);
        mix[i].right += _mm_cvtss_f32 (_mm_movehl_ps (sums, sums));

        gainLeft = _mm_add_ps (gainLeft, stepLeft);
        gainRight = _mm_add_ps (gainRight, stepRight);
    }

    // Writing the gains back lets the next span continue the ramp where this one stopped, without
    // a jump.
    _mm_store_ps (left, gainLeft);
    _mm_store_ps (right, gainRight);
    for (int k = 0; k < kLanes; ++k)
    {
        laneVoices[k].gainLeft = left[k];
        laneVoices[k].gainRight = right[k];
    }
}

} // namespace

bool Synth::renderVoices (StereoFrame* mix, int n) noexcept
{
    // Cleared first because mixLanes adds to the mix; it also leaves silence when no lane block
    // can be had.
    std::fill (mix, mix + n, StereoFrame { 0.0f, 0.0f });

    ScratchBlock laneBlock (globals.lanePool);
    if (! laneBlock)
        return false;

    float* lanes = laneBlock.as<float>();
    const std::uint32_t clock0 = globals.sampleClock;
    const bool profiling = globals.profiling.load (std::memory_order_relaxed);
    bool anySounded = false;

    for (int g = 0; g < kNumGroups; ++g)
    {
        VoiceGroup& group = groups[g];
        if (group.laneMask == 0)
            continue;

        anySounded = true;
        globals.sampleClock = clock0;  // every group renders the same span of time
        Voice* laneVoices = &voices[g * kLanes];

        for (int pos = 0; pos < n;)
        {
            // Cut the span where any active lane's next control tick falls due.
            const std::uint64_t tickStart = profiling ? readCycleCounter() : 0;
            int d = n - pos;
            int activeLanes = 0;
            for (int k = 0; k < kLanes; ++k)
                if (laneVoices[k].active)
                {
                    // runDueTicks must return at least 1, or pos would stop advancing. With 256
                    // samples left and two lanes due in 40 and 64, d becomes 40, and the second
                    // lane is left with 24 to go on the next pass.
                    d = std::min (d, laneVoices[k].runDueTicks());
                    ++activeLanes;
                }

            const std::uint64_t renderStart = profiling ? readCycleCounter() : 0;
            group.render (lanes + kLanes * pos, d);
            mixLanes (mix + pos, lanes + kLanes * pos, d, laneVoices);

            if (profiling)
            {
                globals.addStatistic (statLaneSamples, (std::uint32_t) (activeLanes * d / 4));
                globals.addStatistic (statVoiceTickTicks, (std::uint32_t) (renderStart - tickStart));
                globals.addStatistic (statGroupSamples, (std::uint32_t) d);
                globals.addStatistic (statVoiceGroupTicks, (std::uint32_t) (readCycleCounter() - renderStart));
            }

            for (int k = 0; k < kLanes; ++k)
            {
                Voice& voice = laneVoices[k];
                if (! voice.active)
                    continue;

                group.age[k] += (std::uint64_t) d;
                // Checked after the span is rendered, so the tail of the fade is heard before the
                // slot is given up. Other lanes of the group carry on.
                if (voice.fading && group.fade[k] == 0)
                    endVoice (g * kLanes + k);
            }

            pos += d;
            globals.sampleClock += (std::uint32_t) d;
        }
    }

    // Set from clock0 rather than left as the last group had it, so time moves on by n even when
    // no group is active.
    globals.sampleClock = clock0 + (std::uint32_t) n;
    return anySounded;
}

//==============================================================================
int Synth::countVoices() const noexcept
{
    int count = 0;
    for (int slot = 0; slot < kNumVoices; ++slot)
        if (isSlotActive (slot) && ! voices[slot].fading)
            ++count;
    return count;
}

int Synth::findNewestVoice() const noexcept
{
    int newest = -1;
    std::uint64_t newestAge = 0;

    for (int slot = 0; slot < kNumVoices; ++slot)
    {
        if (! isSlotActive (slot))
            continue;

        const std::uint64_t age = voices[slot].age();
        // The smallest age is the latest start. The strict comparison keeps the lowest slot when
        // several voices began together.
        if (newest < 0 || age < newestAge)
        {
            newest = slot;
            newestAge = age;
        }
    }

    return newest;
}

void Synth::updateMonitor() noexcept
{
    const int newest = findNewestVoice();
    float values[kNumMonitorValues];

    if (newest < 0)
        std::fill (std::begin (values), std::end (values), -1.0f);
    else
        voices[newest].fillMonitorValues (values);

    for (int i = 0; i < kNumMonitorValues; ++i)
        monitor[i].store (values[i], std::memory_order_relaxed);
}

double Synth::getLimiterReduction() noexcept
{
    // Takes the posted gain and empties the slot in one step, so no post is lost between a read
    // and a clear. If nothing new arrived, the last gain is shown again.
    const float posted = postedLimiterGain.exchange (kNothingPosted, std::memory_order_relaxed);
    if (posted != kNothingPosted)
        meterGain = posted;

    // A gain of 0 or less (or not a number) is as much reduction as the meter shows.
    const double gain = (double) meterGain;
    // The result runs from 0 for no reduction to 1 for 30 dB or more: a gain of 0.5 is about -6.02
    // dB and returns about 0.2.
    const double db = gain > 0.0 ? std::clamp (20.0 * std::log10 (gain), -30.0, 0.0) : -30.0;
    return db * (-1.0 / 30.0);
}

void Synth::setMidiSolo (int value)
{
    midiSolo = value != 0;
    if (midiSolo)
        allSoundOff();
}

//==============================================================================
void SynthDeleter::operator() (Synth* synth) const noexcept
{
    if (synth == nullptr)
        return;

    // The object was built by placement new in an aligned block, so it is destroyed by hand and
    // the block freed with the matching alignment; a plain delete would not pair with that
    // allocation.
    synth->~Synth();
    ::operator delete (static_cast<void*> (synth), std::align_val_t { 64 });
}

SynthPointer createSynth (DrevSynth::Host* host)
{
    void* block = ::operator new (sizeof (Synth), std::align_val_t { 64 });
    std::memset (block, 0, sizeof (Synth));

    // Placement new does not free the block if the constructor throws, so that is done here before
    // the exception goes on to the caller.
    try
    {
        return SynthPointer (new (block) Synth (host));
    }
    catch (...)
    {
        ::operator delete (block, std::align_val_t { 64 });
        throw;
    }
}

} // namespace tulvo
