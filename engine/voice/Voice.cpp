/*
 * Turns one note into the pitches, levels, filter tunings and pan of its lane, worked out anew for
 * 64 samples at a time. start() readies the voice at lane age 0, and runDueTicks() calls the
 * registered tick functions when the age reaches a multiple of their period. tick() moves ramps,
 * envelopes and LFOs, feeds the mod matrix from them and hands the results to the voice group as
 * ramp targets. The setters at the end write parameter values into the same ramps, envelopes and
 * LFOs. Settings, clock and random source are shared through the globals, so globals and group
 * must be set before start().
 */
#include "voice/Voice.h"

#include "oscillators/Noise.h"
#include "voice/SynthGlobals.h"
#include "voice/VoiceGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tulvo
{

namespace
{
constexpr float kTwoPi = 6.2831853f;
constexpr double kTwoPiDouble = 6.283185307179586;
// One control tick spans 64 samples, so a change times this is the step per sample.
constexpr float kTickFraction = 1.0f / 64.0f;

// Note number of a frequency at the engine's A4.
float noteOf (float hz, float tuning) noexcept
{
    return 69.0f + 12.0f * std::log (hz / tuning) / std::log (2.0f);
}

// The combine modes in which "Phase" is oscillator 2's phase offset.
bool isPhaseOffsetMode (int combine) noexcept
{
    return (combine >= 0 && combine <= 6) || combine == 15 || combine == 17 || combine == 18 || combine == 19
        || combine == 27;
}

// In this mode "Phase" raises oscillator 2's pitch, see oscillatorFrequencies.
constexpr int kSyncMode = 13;

float clampUnit (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }

// The pitch of a note: transposed within 0..127, then the key's own tuning.
float notePitch (const SynthGlobals& g, int note, int offset = 0) noexcept
{
    // The tuning is looked up by the key played, before transposition, so transposing moves the
    // pitch but keeps that key's deviation. The note must not be negative, or the index would be
    // too.
    return (float) std::clamp (note + g.transpose + offset, 0, 127) + g.keyTuning[note % 12];
}
} // namespace

// Samples since the lane was started; 0 for a voice that has not been given a group yet.
std::uint64_t Voice::age() const noexcept
{
    return group != nullptr && lane < kLanes ? group->age[lane] : 0;
}

// Runs the ticks whose period divides the lane's age and returns the samples left until the next
// one is due. With a period of 64, age 0 runs the tick and returns 64, while age 100 runs nothing
// and returns 28. The caller must not render further than that in one go, because a tick is only
// seen at an exact multiple. With no ticks registered the result is INT_MAX.
int Voice::runDueTicks()
{
    const std::uint64_t now = age();
    std::uint64_t next = INT_MAX;

    for (const auto& tick : globals->voiceTicks)
    {
        const auto period = (std::uint64_t) tick->period;
        const std::uint64_t phaseInPeriod = now % period;
        if (phaseInPeriod == 0)
            tick->function (*this);
        next = std::min (next, period - phaseInPeriod);
    }

    return (int) next;
}

// 50 ms in control ticks, rounded down: 176400 Hz gives 8820 samples and 137 ticks. A rate so low
// that this is 0 makes ParamRamp::set jump to its target.
int Voice::rampTicks() const noexcept
{
    return (int) std::trunc (std::trunc (globals->sampleRate * 50.0f * 0.001f / 64.0f));
}

//==============================================================================
void Voice::start()
{
    group->startLane (lane);

    // glideOffset shifts this starting pitch only; retune aims at the note without it.
    glide.jumpTo (notePitch (*globals, note, glideOffset));

    // The engine's rate stands in for the tick rate before the first render
    // has set it, so a note at sample 0 gets a finite coefficient.
    const float tickRate = globals->tickRate > 0.0f ? globals->tickRate : globals->sampleRate * 0.015625f;
    // Coefficient of a one-pole low-pass at 0.01 Hz, run once per tick, which makes the drift
    // wander very slowly. If g is not finite and positive, 1 lets the smoother follow its input
    // directly.
    const float g = kTwoPi * (0.01f / tickRate);
    for (auto& smoother : driftSmoothers)
        smoother.coefficient = g > 0.0f && std::isfinite (g) ? g / (1.0f + g) : 1.0f;

    // The order matters: the ramps take their values at once at age 0, the sources copy them, and
    // the matrix multiplies the sources. Evaluating it here gives setters that read modulation,
    // such as the envelope rates, amounts for this note even before its first tick.
    updateControllerRamps();
    drawRandoms();
    modSources[srcPitchWheel] = globals->pitchBend;
    // Must list the sources in the order of the values in updateControllerRamps; updateModSources
    // relies on the same order.
    const int controllerSources[kNumControllerRamps] = { srcModWheel, srcAftertouch, srcFootController, srcExpression,
                                                         srcBreath, srcArpMod1, srcArpMod2 };
    for (int i = 0; i < kNumControllerRamps; ++i)
        modSources[controllerSources[i]] = controllerRamps[i].current;
    applyModMatrix();
}

void Voice::release()
{
    for (Envelope& envelope : envelopes)
        envelope.beginRelease();
}

// Moves the pitch without restarting envelopes or LFOs. The target comes from note as it stands,
// so the new key must be stored before the call.
void Voice::retune()
{
    glide.start (notePitch (*globals, note), globals->glideTicks);
}

//==============================================================================
void Voice::tick (Voice& v)
{
    // One control tick. The first one sets the lane's values directly, so nothing is ramped from
    // the lane's previous note, and then falls through to the ordinary tick, which gives those
    // values their first ramp targets. Later ticks only ramp.
    SynthGlobals& g = *v.globals;
    VoiceGroup& group = *v.group;
    const int lane = v.lane;
    const bool first = v.atStart();
    const float rate = g.sampleRate;

    // At age 0 start() has already set these ramps.
    if (! first)
        v.updateControllerRamps();

    float drive1Gain = 1.0f, drive1MakeUp = 1.0f, drive2Gain = 1.0f, drive2MakeUp = 1.0f;
    // The engine-wide filter drive is added to the first filter alone. Both lambdas for drive and
    // filters read modulation, so they must run after applyModMatrix.
    const auto computeDrives = [&] {
        driveGains (v.drive.current + g.filterDriveDb + 36.0f * v.m (modDrive1), drive1Gain, drive1MakeUp);
        driveGains (v.drive2.current + 36.0f * v.m (modDrive2), drive2Gain, drive2MakeUp);
    };

    const auto tuneFilters = [&] (int rampFrames) {
        const float r1 = clampUnit (v.resonance.current + v.m (modReso1));
        const float r2 = clampUnit (v.resonance2.current + v.m (modReso2));
        group.tuneFilters (lane, v.filterOmega(), r1, v.filter2Omega(), r2, rampFrames);
    };

    // The sum of control and modulation is squared, so half level gives a gain of 0.25.
    const auto levels = [&] (float& level2, float& level3) {
        const float a = v.level.current + v.m (modO2Level);
        const float b = v.w3Level.current + v.m (modO3Level);
        level2 = a * a;
        level3 = b * b;
    };

    if (first)
    {
        // The matrix has to be current before startLfos, because lfoRate reads the modulation of
        // the LFO rates.
        v.updateModSources();
        v.applyModMatrix();
        for (Envelope& envelope : v.envelopes)
            envelope.start();
        v.startLfos();
        // The loop above has just started the envelopes, so a voice already marked as released
        // must enter its release after it.
        if (v.released)
            v.release();

        float f[3];
        v.oscillatorFrequencies (f);
        // The group takes frequencies as cycles per sample.
        for (int k = 0; k < 3; ++k)
            group.setOscillatorFrequency (k, lane, f[k] / rate);

        if (isPhaseOffsetMode (g.combine))
            group.setPhaseOffset (lane, v.phaseAmount());
        group.primeHistory (lane);
        group.oscillators.setWaveKey (lane, std::clamp ((int) v.note + g.transpose, 0, 127));

        float level2, level3;
        levels (level2, level3);
        group.setOscillatorLevels (lane, level2, level3);
        v.updateNoise (true);
        group.setAmpGain (lane, v.ampGain());

        computeDrives();
        group.setDriveGains (lane, drive1Gain, drive1MakeUp, drive2Gain, drive2MakeUp);
        tuneFilters (0);

        v.panGains (v.gainLeft, v.gainRight);
        v.gainLeftStep = v.gainRightStep = 0.0f;
    }

    v.glide.tick (g.portamentoMode);
    for (ParamRamp* ramp : { &v.phase, &v.semitones, &v.finetune, &v.w3Semitones, &v.w3Finetune, &v.cutoff, &v.envMod,
                             &v.resonance, &v.drive, &v.keyTrack, &v.cutoff2, &v.envMod2, &v.resonance2, &v.drive2,
                             &v.keyTrack2 })
        ramp->advance();

    v.envelopes[amplifierEnvelope].tick();
    v.envelopes[filterEnvelope].tick();
    v.envelopes[filter2Envelope].tick();
    // These rates use the modulation amounts from before this tick's update, as the matrix is
    // evaluated further down. That is what lets an LFO modulate its own rate or another's without
    // a circular dependency.
    for (int lfo : { filterLfo, filter2Lfo, vibratoLfo })
        v.lfos[lfo].tick (v.lfoRate (lfo), g.random);
    v.envelopes[modEnvelope].tick();
    v.lfos[modLfo].tick (v.lfoRate (modLfo), g.random);

    v.level.advance();
    v.w3Level.advance();
    for (ParamRamp& ramp : v.controllerRamps)
        ramp.advance();

    // Must follow the envelopes, LFOs and ramps it reads and precede all that uses m() below;
    // moved up, modulation would lag by a tick.
    v.updateModSources();
    v.applyModMatrix();

    float f[3];
    v.oscillatorFrequencies (f);
    for (int k = 0; k < 3; ++k)
        group.rampOscillatorFrequency (k, lane, f[k] / rate);

    // In the other modes phaseAmount acts on the pitches in oscillatorFrequencies, so no new
    // offset is given.
    if (isPhaseOffsetMode (g.combine))
        group.rampPhaseOffset (lane, v.phaseAmount());
    else
        group.holdPhaseOffset (lane);

    float level2, level3;
    levels (level2, level3);
    group.rampOscillatorLevels (lane, level2, level3);

    v.updateNoise (false);

    // An exponential curve: spread 1 gives 1, 0.5 gives about 0.088, and 0 still leaves 1/128 of
    // the detune.
    const float spread = g.sevenSaw ? std::exp2 (7.0f * clampUnit (g.unisonSpread + v.m (modUnison)) - 7.0f) : 0.0f;
    group.setSevenSawDetune (lane, spread);

    group.rampAmpGain (lane, v.ampGain());

    computeDrives();
    group.rampDriveGains (lane, drive1Gain, drive1MakeUp, drive2Gain, drive2MakeUp);
    tuneFilters (64);

    float left, right;
    v.panGains (left, right);
    // Spread over the 64 samples up to the next tick so that the pan moves without a jump: from
    // 1.0 to 1.32 is a step of 0.005.
    v.gainLeftStep = (left - v.gainLeft) * kTickFraction;
    v.gainRightStep = (right - v.gainRight) * kTickFraction;

    // The note has ended when its amplifier envelope has.
    const Envelope& amp = v.envelopes[amplifierEnvelope];
    // A sustain level of 0 counts as the end as well, so a silent note does not hold its slot
    // until the key is let go.
    if (amp.state == Envelope::idle || (amp.state == Envelope::sustain && amp.level == 0.0f))
    {
        // A fade already under way keeps its count. This branch can be reached again on later
        // ticks and would otherwise set the fade back to its full length.
        if (group.fade[lane] == 0)
            group.fade[lane] = kFadeSamples;
        v.fading = true;
    }
}

// Oscillators 2 and 3 playing noise take their colour from their semitone
// control and their decay from their finetune control.
void Voice::updateNoise (bool firstTick)
{
    const SynthGlobals& g = *globals;
    const ParamRamp* colours[2] = { &semitones, &w3Semitones };
    const ParamRamp* decays[2] = { &finetune, &w3Finetune };
    // k counts oscillators from 0 as waveform[] does, hence k - 1 for the two-entry arrays. The
    // first oscillator has no semitone or finetune control to borrow.
    for (int k = 1; k <= 2; ++k)
    {
        if (g.waveform[k] != 5)
            continue;
        const float colour = noiseColour (colours[k - 1]->current, g.tuning, g.sampleRate);
        const float gainStep = noiseDecayStep (decays[k - 1]->current, g.sampleRate);
        if (firstTick)
            group->setNoise (k, lane, colour, gainStep);
        else
            group->rampNoise (k, lane, colour, gainStep);
    }
}

//==============================================================================
namespace
{
// The engine keeps LFO rates and modes in the order vibrato, filter,
// modulation, filter 2; the voice its LFOs as filter, filter 2, vibrato,
// modulation.
constexpr int kEngineLfoSlot[4] = { 1, 3, 0, 2 };
// Indexed by the voice's own LFO number, unlike lfoRates and lfoModes, which need kEngineLfoSlot
// first.
constexpr int kLfoRateDestination[4] = { modF1LfoFreq, modF2LfoFreq, modVibFreq, modMLfoFreq };
} // namespace

// How far the LFO moves in one control tick. An engine LFO mode packs two settings: mode / 3 is
// the sync choice and mode % 3 the phase mode, so mode 7 means sync 2 and phase mode 1.
float Voice::lfoRate (int lfo) const noexcept
{
    const SynthGlobals& g = *globals;
    const int a = g.lfoRates[kEngineLfoSlot[lfo]];
    const int sync = g.lfoModes[kEngineLfoSlot[lfo]] / 3;
    const float amount = m (kLfoRateDestination[lfo]);

    if (sync == 0)
    {
        const float x = std::clamp ((float) a + 127.0f * amount, 0.0f, 127.0f);
        CachedRate& cached = freeRates[lfo];
        // The free rate is worked out again only when its input or the sample rate changes, since
        // this runs for four LFOs on each tick.
        if (x != cached.input || g.sampleRate != cached.sampleRate)
            cached = { x, g.sampleRate, lfoFreeRate (x, g.sampleRate) };
        return cached.rate;
    }

    // A synced rate of 0 stands still whatever the modulation, and leaving here keeps c from being
    // a zero divisor.
    if (a == 0)
        return 0.0f;

    float c = (float) a;
    // Modulation moves the synced length in whole steps: 16 with an amount of 0.01 becomes 17.77
    // and is cut to 17. The lower limit of 1 keeps the divisor above zero.
    if (amount != 0.0f)
        c = std::clamp (std::trunc (127.0f * amount + (float) a + 0.5f), 1.0f, 127.0f);
    if (sync == 2)
        c *= 0.25f;
    else if (sync == 3)
        c *= 0.33333334f;
    // c is a length in sixteenths, and the result is the part of it that passes in 64 samples. A
    // setting of 16 lasts 16 sixteenths with sync 1, 4 with sync 2 and about 5.3 with sync 3.
    return g.sixteenthsPerSample * 64.0f / c;
}

void Voice::startLfos()
{
    SynthGlobals& g = *globals;
    // Both clocks are handed over in control ticks: time since the phrase began, taken as a
    // distance so that it survives the clock's wrap, and the engine's running time.
    const std::uint32_t legatoTicks = g.samplesSince (g.phraseStartClock) / 64u;
    const std::uint32_t globalTicks = g.sampleClock / 64u;

    for (int lfo : { vibratoLfo, filterLfo, filter2Lfo, modLfo })
    {
        Lfo& l = lfos[lfo];
        l.phaseMode = g.lfoModes[kEngineLfoSlot[lfo]] % 3;
        l.start (lfoRate (lfo), legatoTicks, globalTicks, g.random);
    }
}

//==============================================================================
float Voice::velocityGain() const noexcept
{
    const float vel = (float) velocity;
    // The factors are 1 / 127 cubed and 1 / 127 squared, so the first three curves reach 1 at
    // velocity 127. Velocity 64 gives about 0.13, 0.25 and 0.50. Curve 3 ignores velocity and
    // plays as the linear curve does at 100.
    switch (globals->velocityCurve)
    {
        case 0: return vel * vel * vel * 4.881899e-7f;
        case 1: return vel * vel * 6.200012e-5f;
        case 2: return vel / 127.0f;
        case 3: return 0.78740156f;
        default: return 1.0f;
    }
}

float Voice::phaseAmount() const noexcept
{
    return std::clamp (phase.current + m (modPhase), 0.0f, 0.99999213f);
}

float Voice::envelopeOutput (int envelope, int shapeSet) const noexcept
{
    // The twelve shape values are four sets of three, so set 2 starts at entry 6.
    return envelopes[envelope].output (globals->envelopeShapes + 3 * shapeSet);
}

float Voice::envelopeRate (int value, float minimumMs, int speedDestination) const noexcept
{
    // Turns a time control into a fraction per tick: 100 ticks give 0.01. Value 0, or a time that
    // rounds to no ticks, gives rate 0. Speed modulation is read when the setter runs; tick() does
    // not refresh these rates.
    if (value == 0)
        return 0.0f;

    float speed = 1.0f;
    if (speedDestination != 0 && m (speedDestination) != 0.0f)
        speed = std::exp2 (-5.6666665f * m (speedDestination));

    const int ticks = millisecondsToTicks (expMap (value, minimumMs, 15000.0f), globals->sampleRate, speed);
    return ticks > 0 ? 1.0f / (float) ticks : 0.0f;
}

float Voice::ampGain() const noexcept
{
    // Full level modulation is 24 dB either way: an amount of 0.5 is +12 dB, a factor of about
    // 3.98.
    return velocityGain() * envelopeOutput (amplifierEnvelope, amplifierShapes)
         * (float) std::pow (10.0, 0.05 * 24.0 * (double) m (modLevel));
}

void Voice::panGains (float& left, float& right) const noexcept
{
    // Equal-power panning scaled by the square root of 2 so that the centre has gain 1 on both
    // sides. Full left gives about 1.41 and 0; p = 0.5 gives 0.54 and 1.31.
    float p = globals->unisonPan[layer & 3] + m (modPanning);
    if (p == 0.0f)
    {
        left = right = 1.0f;
        return;
    }

    p = std::clamp (p, -1.0f, 1.0f);
    const float b = (p + 1.0f) * 0.78539816f;
    const float norm = 1.0f / 0.70710678f;
    left = std::cos (b) * norm;
    right = std::sin (b) * norm;
}

float Voice::unisonOffset() const noexcept
{
    const int n = globals->unisonCount;
    if (n <= 1 || n > 4)
        return 0.0f;

    const float s = clampUnit (globals->unisonSpread + m (modUnison));
    // Even spread in semitones: three layers with s = 0.2 lie at -0.2, 0 and 0.2.
    if (globals->unisonMode == 0)
        return (float) layer * 2.0f * s / (float) (n - 1) - s;

    static const float octaveLayers[3][4] = { { 0.0f, 12.0f, 0.0f, 0.0f }, { 0.0f, 12.0f, -12.0f, 0.0f }, { 0.0f, 12.0f, 0.0f, 12.0f } };
    // The rows are for two, three and four layers. Only four layers use the spread, as detune
    // between the pairs: s = 0.1 gives -0.1, 11.9, 0.1 and 12.1.
    const float offset = octaveLayers[n - 2][layer & 3];
    if (n == 4)
        return offset + (layer == 0 || layer == 1 ? -s : s);
    return offset;
}

// The pitch in semitones that the oscillators and both filters' key tracking share, before each
// oscillator's own tuning and drift. The bend's sign picks its range, so -0.5 with a down range of
// 2 lowers the pitch by 1. Vibrato depth stops at 0, so negative modulation can mute the vibrato
// but not invert it.
float Voice::basePitch() const noexcept
{
    const SynthGlobals& g = *globals;
    float p = glide.heardPitch (g.portamentoMode);
    p += unisonOffset();
    p += g.pitchBend >= 0.0f ? g.pitchBend * g.pitchWheelRangeUp : g.pitchBend * g.pitchWheelRangeDown;
    p += lfos[vibratoLfo].output() * std::max (0.0f, 2.0f * m (modVibDepth) + vibratoDepth);
    p += 0.5f * m (modFinetune) + 48.0f * m (modPitch);
    return p;
}

// Not a plain read: with drift on, each call draws random numbers and moves the smoothers one
// step.
void Voice::oscillatorFrequencies (float out[3])
{
    SynthGlobals& g = *globals;
    const float e = semitones.current + finetune.current + 48.0f * m (modO2Pitch);
    const float f = w3Semitones.current + w3Finetune.current + 48.0f * m (modO3Pitch);
    const float base = basePitch();
    const float h = phaseAmount();

    float p[3];
    // "Phase" works in one of three ways: in sync mode it raises oscillator 2 by up to 71
    // semitones, in the phase-offset modes it leaves the pitch alone, and otherwise it detunes the
    // two oscillators in opposite directions. With h = 0.5 that last case moves each by 0.0625
    // semitones.
    if (g.combine == kSyncMode)
    {
        p[0] = base;
        p[1] = base + e + 71.0f * h;
    }
    else if (isPhaseOffsetMode (g.combine))
    {
        p[0] = base;
        p[1] = base + e;
    }
    else
    {
        p[0] = base - h * h * 0.25f;
        p[1] = base + e + h * h * 0.25f;
    }
    // Without key tracking oscillator 3 starts from note 60 and ignores key, glide, bend and
    // vibrato.
    p[2] = (g.w3Keytrack ? base : 60.0f) + f;

    if (g.oscillatorDrift > 0)
        for (int i = 0; i < 3; ++i)
        {
            DriftSmoother& smoother = driftSmoothers[i];
            const float r = g.random.bipolar();
            smoother.value = (1.0f - smoother.coefficient) * smoother.value + smoother.coefficient * r;
            p[i] += smoother.value * (float) g.oscillatorDrift * 0.01f;
        }

    // The two constants are 1/12 and the natural logarithm of 2: pitch 81 at a tuning of 440 gives
    // 880 Hz.
    for (int i = 0; i < 3; ++i)
        out[i] = g.tuning * std::exp ((p[i] - 69.0f) * 0.083333336f * 0.69314718f);
}

float Voice::filterNote() const noexcept
{
    // The cutoff is summed as a note number, so each part shifts it by an interval. Key tracking
    // turns about note 60: at full tracking, a base pitch of 72 adds 12. The sum is not limited
    // here; omegaOf does that.
    const float env = envelopeOutput (filterEnvelope, filterShapes);
    return env * (envMod.current + 240.0f * m (modF1EnvMod)) + cutoff.current
         + (filterLfoDepth + 48.0f * m (modF1LfoDepth)) * lfos[filterLfo].output()
         + (basePitch() - 60.0f) * keyTrack.current + 120.0f * m (modCutoff1);
}

float Voice::filter2Note() const noexcept
{
    const float env = envelopeOutput (filter2Envelope, filter2Shapes);
    return env * (envMod2.current + 240.0f * m (modF2EnvMod)) + cutoff2.current
         + (filter2LfoDepth + 48.0f * m (modF2LfoDepth)) * lfos[filter2Lfo].output()
         + (basePitch() - 60.0f) * keyTrack2.current + 120.0f * m (modCutoff2);
}

namespace
{
float omegaOf (float note, const SynthGlobals& g) noexcept
{
    float hz = g.tuning * std::exp ((note - 69.0f) / 12.0f * 0.69314718f);
    // Written as a negated test so that a NaN also becomes 50 Hz; a plain less-than would let it
    // through to the filter.
    if (! (hz >= 50.0f))
        hz = 50.0f;
    hz = std::min (hz, 20000.0f);
    // Radians per sample: 20000 Hz at a rate of 176400 gives about 0.712.
    return (float) (kTwoPiDouble * (double) hz / (double) g.sampleRate);
}
} // namespace

float Voice::filterOmega() const noexcept { return omegaOf (filterNote(), *globals); }
float Voice::filter2Omega() const noexcept { return omegaOf (filter2Note(), *globals); }

void Voice::driveGains (float driveDb, float& gain, float& makeUp) noexcept
{
    // A drive that is not finite counts as 0 dB. Cuts get the inverse as make-up, so -6 dB gives a
    // gain of 0.50 and a make-up of 2.0, while boosts get no make-up.
    const float x = std::isfinite (driveDb) ? std::clamp (driveDb, -36.0f, 36.0f) : 0.0f;
    const double linear = std::pow (10.0, 0.05 * (double) x);
    gain = (float) linear;
    makeUp = x >= 0.0f ? 1.0f : (float) (1.0 / linear);
}

//==============================================================================
namespace
{
// The note numbers of omegaOf's two frequency limits, about 31.35 and 135.08 at a tuning of 440.
// Cutoff and envelope controls are scaled to the distance between them.
struct CutoffRange
{
    float n50, n20k;
};

CutoffRange cutoffRange (const SynthGlobals& g) noexcept
{
    return { noteOf (50.0f, g.tuning), noteOf (20000.0f, g.tuning) };
}
} // namespace

float Voice::cutoffDisplay() const noexcept
{
    const auto r = cutoffRange (*globals);
    return (std::clamp (filterNote(), r.n50, r.n20k) - r.n50) / (r.n20k - r.n50);
}

float Voice::cutoff2Display() const noexcept
{
    const auto r = cutoffRange (*globals);
    return (std::clamp (filter2Note(), r.n50, r.n20k) - r.n50) / (r.n20k - r.n50);
}

float Voice::envModDisplay() const noexcept
{
    const auto r = cutoffRange (*globals);
    const float span = r.n20k - r.n50;
    const float x = envMod.current + 240.0f * m (modF1EnvMod);
    // No envelope modulation shows as 0.5, with the full span downwards at 0 and upwards at 1.
    return (std::clamp (x, -span, span) + span) / (2.0f * span);
}

// Writes 16 values, so the array must be at least that long. They include modulation, so a display
// follows the sounding value rather than the control.
void Voice::fillMonitorValues (float* values) const
{
    const SynthGlobals& g = *globals;
    // Maps -18 to +18 dB onto 0 to 1, so 0 dB sits at 0.5. Drives beyond that are cut off by the
    // loop at the end.
    const auto driveDisplay = [] (float x) { return (std::clamp (x, -36.0f, 36.0f) + 18.0f) / 36.0f; };

    values[0] = cutoffDisplay();
    values[1] = m (modReso1) + resonance.current;
    values[2] = driveDisplay (drive.current + g.filterDriveDb + 36.0f * m (modDrive1));
    values[3] = phaseAmount() * 127.001f / 127.0f;
    // lfoRates is in the engine's order here: vibrato, filter, modulation.
    values[4] = ((float) g.lfoRates[0] + 127.0f * m (modVibFreq)) / 127.0f;
    values[5] = ((float) g.lfoRates[1] + 127.0f * m (modF1LfoFreq)) / 127.0f;
    values[6] = ((float) g.lfoRates[2] + 127.0f * m (modMLfoFreq)) / 127.0f;
    values[7] = std::max (0.0f, 2.0f * m (modVibDepth) + vibratoDepth) * 0.5f;
    values[8] = (48.0f * m (modF1LfoDepth) + filterLfoDepth + 48.0f) / 96.0f;
    values[9] = envModDisplay();
    values[10] = m (modO2Level) + level.current;
    values[11] = m (modO3Level) + w3Level.current;
    values[12] = m (modUnison) + g.unisonSpread;
    values[13] = cutoff2Display();
    values[14] = m (modReso2) + resonance2.current;
    values[15] = driveDisplay (drive2.current + 36.0f * m (modDrive2));

    // Entries 0, 9 and 13 are skipped because their display functions already keep them within 0
    // to 1.
    for (int i = 0; i < 16; ++i)
        if (i != 0 && i != 9 && i != 13)
            values[i] = clampUnit (values[i]);
}

//==============================================================================
void Voice::updateControllerRamps()
{
    const SynthGlobals& g = *globals;
    const float values[kNumControllerRamps] = {
        g.controllers[1] * 0.007874016f, g.pressure,
        g.controllers[4] * 0.007874016f, g.controllers[11] * 0.007874016f,
        g.controllers[2] * 0.007874016f, g.controllers[22] * 0.007874016f,
        g.controllers[23] * 0.007874016f,
    };

    // A ramp is set again only when its controller has moved away from the target. Setting it on
    // each tick would restart the 50 ms glide from the current value over and over, and it would
    // approach the target without arriving on time.
    const bool startOfNote = atStart();
    const int ticks = rampTicks();
    for (int i = 0; i < kNumControllerRamps; ++i)
    {
        ParamRamp& ramp = controllerRamps[i];
        if (startOfNote)
            ramp.set (values[i], true, ticks);
        else if (values[i] != ramp.target)
            ramp.set (values[i], false, ticks);
    }
}

// Sources drawn once at the note's start; neither updateModSources nor retune touches them.
// srcNone is 1 so that a slot with a single source multiplies by 1. The key source is (note - 60)
// / 68, so note 94 gives 0.5.
void Voice::drawRandoms()
{
    EngineRandom& random = globals->random;
    modSources[srcNone] = 1.0f;
    modSources[srcKey] = ((float) note - 60.0f) * 0.014705882f;
    modSources[srcVelocity] = (float) velocity * 0.007874016f;
    modSources[srcRandomUp1] = random.unipolar();
    modSources[srcRandomUp2] = random.unipolar();
    modSources[srcRandomBipolar1] = random.bipolar();
    modSources[srcRandomBipolar2] = random.bipolar();
}

// Refreshes the sources that move during a note. The second filter's envelope and LFO are not
// among them.
void Voice::updateModSources()
{
    modSources[srcPitchWheel] = globals->pitchBend;
    modSources[srcModWheel] = controllerRamps[0].current;
    modSources[srcAftertouch] = controllerRamps[1].current;
    modSources[srcFootController] = controllerRamps[2].current;
    modSources[srcExpression] = controllerRamps[3].current;
    modSources[srcBreath] = controllerRamps[4].current;
    modSources[srcArpMod1] = controllerRamps[5].current;
    modSources[srcArpMod2] = controllerRamps[6].current;
    modSources[srcModEnvelope] = envelopeOutput (modEnvelope, modShapes);
    modSources[srcFilterEnvelope] = envelopeOutput (filterEnvelope, filterShapes);
    modSources[srcVolumeEnvelope] = envelopeOutput (amplifierEnvelope, amplifierShapes);
    modSources[srcModLfo] = lfos[modLfo].output();
    modSources[srcFilterLfo] = lfos[filterLfo].output();
    modSources[srcVibratoLfo] = lfos[vibratoLfo].output();
    if (group != nullptr)
        group->readFollowers (lane, modSources[srcOscMix], modSources[srcAbsOscMix], modSources[srcOsc3], modSources[srcAbsOsc3]);
}

void Voice::applyModMatrix()
{
    std::fill (std::begin (modAmounts), std::end (modAmounts), 0.0f);
    for (const auto& slot : globals->modMatrix)
    {
        const int destination = slot[0], source1 = slot[1], source2 = slot[2];
        // setAttributes copies the slots unchecked, so this test is what keeps the indices below
        // inside their arrays.
        if (destination < 0 || destination >= kNumModDestinations || source1 < 0 || source1 >= 25 || source2 < 0
            || source2 >= 25)
            continue;
        // Slots with the same destination add up. An amount of 500 with full velocity and srcNone
        // adds 0.5, which on modPitch is 24 semitones in basePitch.
        modAmounts[destination] += modSources[source1] * modSources[source2] * ((float) slot[3] * 0.001f);
    }
}

//==============================================================================
namespace voiceSetters
{

namespace
{
void setRamp (Voice& v, ParamRamp& ramp, float value)
{
    // A value set at the note's start applies at once; later changes glide over 50 ms.
    ramp.set (value, v.atStart(), v.rampTicks());
}

CutoffRange range (const Voice& v) { return cutoffRange (*v.globals); }
} // namespace

void phase (Voice& v, int a) { setRamp (v, v.phase, (float) a * 0.0078739533f); }
void semitones (Voice& v, int a) { setRamp (v, v.semitones, (float) (a - 64)); }
// Centred on 50: a value of 75 is a quarter of a semitone up.
void finetune (Voice& v, int a) { setRamp (v, v.finetune, (float) (a - 50) * 0.01f); }
void level (Voice& v, int a) { setRamp (v, v.level, (float) a / 127.0f); }
void w3Semitones (Voice& v, int a) { setRamp (v, v.w3Semitones, (float) (a - 64)); }
void w3Finetune (Voice& v, int a) { setRamp (v, v.w3Finetune, (float) (a - 50) * 0.01f); }
void w3Level (Voice& v, int a) { setRamp (v, v.w3Level, (float) a / 127.0f); }

void cutoff (Voice& v, int a)
{
    const auto r = range (v);
    // Linear in note number, so equal control steps are equal intervals: 0 is 50 Hz, 64 about 1
    // kHz and 127 is 20 kHz.
    setRamp (v, v.cutoff, r.n50 + (r.n20k - r.n50) * (float) a / 127.0f);
}

void cutoff2 (Voice& v, int a)
{
    const auto r = range (v);
    setRamp (v, v.cutoff2, r.n50 + (r.n20k - r.n50) * (float) a / 127.0f);
}

void resonance (Voice& v, int a) { setRamp (v, v.resonance, (float) a / 127.0f); }
void resonance2 (Voice& v, int a) { setRamp (v, v.resonance2, (float) a / 127.0f); }
// 64 is 0 dB and 0 is -18 dB; 96 gives +9 dB.
void drive (Voice& v, int a) { setRamp (v, v.drive, (float) (a - 64) * 18.0f / 64.0f); }
void drive2 (Voice& v, int a) { setRamp (v, v.drive2, (float) (a - 64) * 18.0f / 64.0f); }
void keyTrack (Voice& v, int a) { setRamp (v, v.keyTrack, (float) a / 127.0f); }
void keyTrack2 (Voice& v, int a) { setRamp (v, v.keyTrack2, (float) a / 127.0f); }

void envMod (Voice& v, int a)
{
    const auto r = range (v);
    // 64 means no modulation and 0 the whole cutoff range downwards; 127 reaches 63/64 of it
    // upwards.
    setRamp (v, v.envMod, (r.n20k - r.n50) * (float) (a - 64) / 64.0f);
}

void envMod2 (Voice& v, int a)
{
    const auto r = range (v);
    setRamp (v, v.envMod2, (r.n20k - r.n50) * (float) (a - 64) / 64.0f);
}

namespace
{
// Two slopes, because there are 64 steps below the centre and 63 above it: 0 gives -48 and 127
// gives +48.
float lfoDepthOf (int a) { return a < 64 ? (float) (a - 64) * 0.75f : (float) (a - 64) * 0.7619048f; }
} // namespace

void filterLfoDepth (Voice& v, int a) { v.filterLfoDepth = lfoDepthOf (a); }
void filter2LfoDepth (Voice& v, int a) { v.filter2LfoDepth = lfoDepthOf (a); }
// Full scale is 2 semitones.
void vibratoDepth (Voice& v, int a) { v.vibratoDepth = (float) a * 0.015748031f; }
void noEffect (Voice&, int) {}

namespace
{
// Indexed by the template argument E, so the order must follow the voice's envelope numbers.
constexpr int kSpeedDestination[4] = { modVEnvSpeed, modF1EnvSpeed, modF2EnvSpeed, modMEnvSpeed };
}

template <int E>
void attack (Voice& v, int a)
{
    v.envelopes[E].setAttackRate (v.envelopeRate (a, 2.0f, kSpeedDestination[E]));
}

template <int E>
void decay (Voice& v, int a)
{
    // The amplifier's decay and release times start at 50 ms, those of the other envelopes at 2
    // ms.
    const float minimum = E == Voice::amplifierEnvelope ? 50.0f : 2.0f;
    v.envelopes[E].setDecayRate (v.envelopeRate (a, minimum, kSpeedDestination[E]));
}

template <int E>
void sustain (Voice& v, int a)
{
    v.envelopes[E].setSustainLevel ((float) a / 127.0f);
}

template <int E>
void release (Voice& v, int a)
{
    const float minimum = E == Voice::amplifierEnvelope ? 50.0f : 2.0f;
    v.envelopes[E].setReleaseRate (v.envelopeRate (a, minimum, kSpeedDestination[E]));
}

template <int L>
void lfoDelay (Voice& v, int a)
{
    // 0 is handled apart because the map's lowest time is 2 ms, not none.
    v.lfos[L].delayTicks = a == 0 ? 0 : millisecondsToTicks (expMap (a, 2.0f, 5000.0f), v.globals->sampleRate);
}

template <int L>
void lfoWaveform (Voice& v, int a)
{
    v.lfos[L].shape = a;
}

template <int L>
void lfoSmooth (Voice& v, int a)
{
    v.lfos[L].smoothing = (float) a / 127.0f;
}

template <int L>
void lfoFadeIn (Voice& v, int a)
{
    v.lfos[L].fadeIn = a != 0;
}

// 127 and 0 both mean no decay.
void modLfoDecay (Voice& v, int a)
{
    // Destination 0 means that no speed modulation applies to this decay.
    v.lfos[Voice::modLfo].decayRate = a == 127 ? 0.0f : v.envelopeRate (a, 2.0f, 0);
}

// The template bodies are visible only in this source file, so other sources can link only to the
// versions listed here. A fifth LFO or envelope needs its own line.
#define VARNEL_LFO_SETTERS(L) \
    template void lfoDelay<L> (Voice&, int); \
    template void lfoWaveform<L> (Voice&, int); \
    template void lfoSmooth<L> (Voice&, int); \
    template void lfoFadeIn<L> (Voice&, int);
VARNEL_LFO_SETTERS (0)
VARNEL_LFO_SETTERS (1)
VARNEL_LFO_SETTERS (2)
VARNEL_LFO_SETTERS (3)
#undef VARNEL_LFO_SETTERS

#define VARNEL_ENVELOPE_SETTERS(E) \
    template void attack<E> (Voice&, int); \
    template void decay<E> (Voice&, int); \
    template void sustain<E> (Voice&, int); \
    template void release<E> (Voice&, int);
VARNEL_ENVELOPE_SETTERS (0)
VARNEL_ENVELOPE_SETTERS (1)
VARNEL_ENVELOPE_SETTERS (2)
VARNEL_ENVELOPE_SETTERS (3)
#undef VARNEL_ENVELOPE_SETTERS

} // namespace voiceSetters

} // namespace tulvo
