// Which setter and which value text every host parameter is bound to.

#include "parameters/ValueTexts.h"
#include "synth/Synth.h"

#include <cassert>
#include <cmath>

namespace tulvo
{

namespace
{

//------------------------------------------------------------------------------
// Value texts, adapted to the binding's signature. Each adapter is one
// function, so parameters sharing a text share the very same pointer.

template <std::string (*Text) (int)>
std::string text (const Synth&, int value)
{
    return Text (value);
}

// LFO order of the engine's rate and mode fields: vibrato, filter, modulation, filter 2.
template <int Lfo>
std::string lfoRate (const Synth& synth, int value)
{
    // Modes 0 to 2 pass 0 to lfoRateText and modes 3 to 5 pass 1; mode 4, say, gives 4 / 3 = 1.
    // The mode is read when the text is asked for, so the same rate value can read differently
    // after a mode change.
    return lfoRateText (value, synth.globals.lfoModes[Lfo] / 3);
}

std::string delayTime (const Synth& synth, int value)
{
    // delaySync is the flag setDelaySync keeps on the engine, so the same value can show another
    // text once sync is switched.
    return delayTimeText (value, synth.delaySync);
}

//------------------------------------------------------------------------------
// Engine setters that store their value; the units that own a value turn it
// into what they need.

constexpr int kVibratoLfo = 0, kFilterLfo = 1, kModLfo = 2, kFilter2Lfo = 3;

// Lfo indexes lfoRates and lfoModes alike, in the order of the constants above, so the rows of one
// LFO must use the same constant for setLfoRate, lfoRate and setLfoMode. The raw value is kept
// unscaled.
template <int Lfo>
void setLfoRate (Synth& synth, int value)
{
    synth.globals.lfoRates[Lfo] = value;
}

// The rate text depends on the mode, so the host is told to read it again.
template <int Lfo, int RateParameter>
void setLfoMode (Synth& synth, int value)
{
    // The mode has to be stored before the host is told: a host that asks for the rate text from
    // inside notify would otherwise still get the text of the old mode.
    synth.globals.lfoModes[Lfo] = value;
    // A null host is allowed: the mode is stored and the notice is skipped.
    if (synth.globals.host != nullptr)
        synth.globals.host->notify (RateParameter);
}

template <int Oscillator>
void setWaveform (Synth& synth, int value)
{
    synth.globals.waveform[Oscillator] = value;
}

// Splits the six play modes into two fields that Synth::startNote reads. The remainder picks poly
// (0), legato (1) or mono (2); the quotient picks the glide rule, where variant 0 glides whether
// or not a key is down and the other needs another key held. Value 5 gives 5 % 3 = 2 and 5 / 3 =
// 1: mono, gliding between overlapping notes.
void setMode (Synth& synth, int value)
{
    synth.globals.polyMode = value % 3;
    synth.globals.modeVariant = value / 3;
}

// 64 is the centre: 64 stores 0, 0 stores -64 and 127 stores 63.
void setTranspose (Synth& synth, int value) { synth.globals.transpose = value - 64; }

void setGlobalFinetune (Synth& synth, int value)
{
    // The factor is 1/1200, so one step is one cent and 50 is the centre. A value of 50 gives exp2
    // (0) = 1 and 440 Hz; 100 gives 2^(50/1200), about 1.0293, and 452.9 Hz.
    synth.globals.tuning = 440.0f * std::exp2 ((float) (value - 50) * 0.00083333335f);
}

// Looked up when the library loads, so the audio thread never waits on a
// first-use guard.
const int kTuningC = findParameterIndex ("Tuning C");

// Expects the parameter's own index, not its offset in the range: taking off kTuningC turns Tuning
// C into 0 and the last of the row's twelve parameters into 11.
void setKeyTuning (Synth& synth, int index, int value)
{
    // The centre 50 stores 0, 100 stores 0.5 and 0 stores -0.5.
    synth.globals.keyTuning[index - kTuningC] = (float) (value - 50) * 0.01f;
}

void setPortamentoMode (Synth& synth, int value) { synth.globals.portamentoMode = value; }

// The glide time, 2 ms to 5 s, in control ticks.
void setPortamento (Synth& synth, int value) { synth.globals.setPortamento (value); }
void setCombine (Synth& synth, int value) { synth.globals.combine = value; }
void setCombine2 (Synth& synth, int value) { synth.globals.combine2 = value; }
// Switch parameters turn any non-zero value into true, so 1 and 127 mean the same.
void setW3Keytrack (Synth& synth, int value) { synth.globals.w3Keytrack = value != 0; }
void setFilterType (Synth& synth, int value) { synth.globals.filterType = value; }
void setFilterType2 (Synth& synth, int value) { synth.globals.filterType2 = value; }
void setFilterShape (Synth& synth, int value) { synth.globals.filterShape = value; }
void setFilterShape2 (Synth& synth, int value) { synth.globals.filterShape2 = value; }
void setFilterAlt (Synth& synth, int value) { synth.globals.filterAlt = value != 0; }
void setFilterAlt2 (Synth& synth, int value) { synth.globals.filterAlt2 = value != 0; }

// From here on, most setters pass the raw value to the unit that owns it and leave the scaling to
// that unit. The wrappers give the different member functions the one signature that a table row
// can hold.
void setMaster (Synth& synth, int value) { synth.masterGain.setLevel (value); }
void setLimitRelease (Synth& synth, int value) { synth.limiter.setRelease (value); }
void setLimitLookAhead (Synth& synth, int value) { synth.limiter.setLookAhead (value); }
void setLimitReleaseShape (Synth& synth, int value) { synth.limiter.setReleaseShape (value); }
void setDelayMix (Synth& synth, int value) { synth.delay.setMix (value); }
void setDelayLeft (Synth& synth, int value) { synth.delay.setLeft (value); }
void setDelayRight (Synth& synth, int value) { synth.delay.setRight (value); }
void setDelayFeedback (Synth& synth, int value) { synth.delay.setFeedback (value); }
void setDelayCross (Synth& synth, int value) { synth.delay.setCross (value); }
void setChorusMix (Synth& synth, int value) { synth.chorus.setMix (value); }
void setChorusFrequency (Synth& synth, int value) { synth.chorus.setFrequency (value); }
void setChorusDepth (Synth& synth, int value) { synth.chorus.setDepth (value); }

void setDelaySync (Synth& synth, int value)
{
    // The delay unit takes the raw value for itself, while the engine keeps a yes or no copy
    // because delayTime builds its text from the engine. Setting just one of them would let the
    // text and the delay disagree.
    synth.delay.setSync (value);
    synth.delaySync = value != 0;
}

void setDistortionMix (Synth& synth, int value) { synth.distortion.setMix (value); }
void setDistortionAmount (Synth& synth, int value) { synth.distortion.setAmount (value); }
void setDistortionTone (Synth& synth, int value) { synth.distortion.setTone (value); }
void setDistortionType (Synth& synth, int value) { synth.distortion.setType (value); }
// Goes through the Synth method rather than writing the flag, because switching solo on must also
// silence what is sounding.
void setMidiSolo (Synth& synth, int value) { synth.setMidiSolo (value); }
void setArpEnabled (Synth& synth, int value) { synth.arpEnabled = value != 0; }

// The arpeggiator's settings: the arpeggiator lives beside the engine (it
// writes MIDI for the host) and the processor hands it these values as it
// pushes them here, so the engine only keeps their bindings, texts and
// last values.
void forArpeggiator (Synth&, int) {}
// A ranged setter is also handed an index, so the rows of step values need an empty function of
// their own.
void forArpeggiatorLane (Synth&, int, int) {}

//------------------------------------------------------------------------------

enum class Kind
{
    voice,
    engine,
    // One setter serves several consecutive parameters and can tell them apart by the index it
    // receives.
    ranged
};

// One line of the binding table. Just the setter that matches kind is filled and the other two
// stay null, so kind must be read before a setter is used. The three helpers below keep that rule,
// so write new rows with them rather than with bare braces.
struct Row
{
    const char* name;  // the first parameter of the row
    Kind kind;
    VoiceSetter voiceSetter;
    SynthSetter synthSetter;
    RangedSetter rangedSetter;
    TextFunction text;
    int count;  // consecutive parameters of a ranged row
};

constexpr Row engine (const char* name, SynthSetter setter, TextFunction t = nullptr)
{
    return { name, Kind::engine, nullptr, setter, nullptr, t, 1 };
}

constexpr Row voice (const char* name, VoiceSetter setter, TextFunction t = nullptr)
{
    return { name, Kind::voice, setter, nullptr, nullptr, t, 1 };
}

// The parameters that follow the first one in parameter order share its setter and text: Tuning C
// with a count of 12 covers itself and the next 11.
constexpr Row ranged (const char* first, int count, RangedSetter setter, TextFunction t = nullptr)
{
    return { first, Kind::ranged, nullptr, nullptr, setter, t, count };
}

// Shared texts, named after the first parameter that uses each.
constexpr TextFunction modeTextFn = &text<modeText>;
// Each pointer names one instance of the text adapter, which ignores the engine. Texts that depend
// on engine state, lfoRate and delayTime, are functions of their own and are named directly in the
// table.
constexpr TextFunction shortTime = &text<shortTimeText>;
constexpr TextFunction semitones = &text<semitoneText>;
constexpr TextFunction cents = &text<centText>;
constexpr TextFunction waveformTextFn = &text<waveformText>;
constexpr TextFunction combineTextFn = &text<combineText>;
constexpr TextFunction envelopeTime = &text<envelopeTimeText>;
constexpr TextFunction ampTime = &text<ampTimeText>;
constexpr TextFunction filterTypeTextFn = &text<filterTypeText>;
constexpr TextFunction cutoff = &text<cutoffText>;
constexpr TextFunction decibelAround64 = &text<decibelAround64Text>;
constexpr TextFunction filterShapeTextFn = &text<filterShapeText>;
constexpr TextFunction percentAround64 = &text<percentAround64Text>;
constexpr TextFunction lfoWaveform = &text<lfoWaveformText>;
constexpr TextFunction lfoMode = &text<lfoModeText>;

// Row order does not decide which parameter is bound, since each row is looked up by name. The
// numbers given to setLfoMode do depend on parameter order: 33, 39, 49 and 123 are the positions
// of the four LFO rates. Counted from 0 in table order, with a ranged row taking its full count, A
// V00 fills 73 to 104, MIDI Solo is 105 and F2 LFO Freq comes out at 123. Inserting a parameter
// ahead of a rate means changing that rate's number too.
const Row rows[] = {
    engine ("Mode", setMode, modeTextFn),
    engine ("Portamento", setPortamento, shortTime),
    engine ("Transpose", setTranspose, semitones),
    engine ("Global Finetune", setGlobalFinetune, cents),
    engine ("Waveform 1", setWaveform<0>, waveformTextFn),
    engine ("Waveform 2", setWaveform<1>, waveformTextFn),
    engine ("Waveform 3", setWaveform<2>, waveformTextFn),
    engine ("Combine", setCombine, combineTextFn),
    engine ("Combine 2", setCombine2, combineTextFn),
    voice ("Phase", voiceSetters::phase),
    voice ("Semitones", voiceSetters::semitones, semitones),
    voice ("Finetune", voiceSetters::finetune, cents),
    voice ("Level", voiceSetters::level),
    voice ("W3 Semitones", voiceSetters::w3Semitones, semitones),
    voice ("W3 Finetune", voiceSetters::w3Finetune, cents),
    voice ("W3 Level", voiceSetters::w3Level),
    engine ("W3 Keytrack", setW3Keytrack),
    voice ("Attack", voiceSetters::attack<Voice::amplifierEnvelope>, envelopeTime),
    voice ("Decay", voiceSetters::decay<Voice::amplifierEnvelope>, ampTime),
    voice ("Sustain", voiceSetters::sustain<Voice::amplifierEnvelope>),
    voice ("Release", voiceSetters::release<Voice::amplifierEnvelope>, ampTime),
    engine ("Filter Type", setFilterType, filterTypeTextFn),
    voice ("Cutoff", voiceSetters::cutoff, cutoff),
    voice ("Resonance", voiceSetters::resonance),
    voice ("Drive", voiceSetters::drive, decibelAround64),
    engine ("Shape", setFilterShape, filterShapeTextFn),
    voice ("Kbd. Track", voiceSetters::keyTrack),
    voice ("Filter EnvMod", voiceSetters::envMod, percentAround64),
    voice ("Filter Attack", voiceSetters::attack<Voice::filterEnvelope>, envelopeTime),
    voice ("Filter Decay", voiceSetters::decay<Voice::filterEnvelope>, envelopeTime),
    voice ("Filter Sustain", voiceSetters::sustain<Voice::filterEnvelope>),
    voice ("Filter Release", voiceSetters::release<Voice::filterEnvelope>, envelopeTime),
    voice ("F LFO Delay", voiceSetters::lfoDelay<Voice::filterLfo>, shortTime),
    engine ("F LFO Freq", setLfoRate<kFilterLfo>, &lfoRate<kFilterLfo>),
    voice ("F LFO Depth", voiceSetters::filterLfoDepth, percentAround64),
    voice ("F LFO Waveform", voiceSetters::lfoWaveform<Voice::filterLfo>, lfoWaveform),
    engine ("F LFO Mode", setLfoMode<kFilterLfo, 33>, lfoMode),
    voice ("F LFO Smooth", voiceSetters::lfoSmooth<Voice::filterLfo>),
    voice ("VibDelay", voiceSetters::lfoDelay<Voice::vibratoLfo>, shortTime),
    engine ("VibFreq", setLfoRate<kVibratoLfo>, &lfoRate<kVibratoLfo>),
    voice ("VibDepth", voiceSetters::vibratoDepth),
    engine ("VibMode", setLfoMode<kVibratoLfo, 39>, lfoMode),
    voice ("M Attack", voiceSetters::attack<Voice::modEnvelope>, envelopeTime),
    voice ("M Decay", voiceSetters::decay<Voice::modEnvelope>, envelopeTime),
    voice ("M Sustain", voiceSetters::sustain<Voice::modEnvelope>),
    voice ("M Release", voiceSetters::release<Voice::modEnvelope>, envelopeTime),
    voice ("M Env -> Phase", voiceSetters::noEffect, percentAround64),
    voice ("M Env -> Osc 2", voiceSetters::noEffect, percentAround64),
    voice ("M LFO Delay", voiceSetters::lfoDelay<Voice::modLfo>, shortTime),
    engine ("M LFO Freq", setLfoRate<kModLfo>, &lfoRate<kModLfo>),
    voice ("M LFO Decay", voiceSetters::modLfoDecay, &text<lfoDecayText>),
    voice ("M LFO Waveform", voiceSetters::lfoWaveform<Voice::modLfo>, lfoWaveform),
    engine ("M LFO Mode", setLfoMode<kModLfo, 49>, lfoMode),
    voice ("M LFO Smooth", voiceSetters::lfoSmooth<Voice::modLfo>),
    voice ("M LFO -> Phase", voiceSetters::noEffect, percentAround64),
    voice ("M LFO -> Osc 2", voiceSetters::noEffect, percentAround64),
    engine ("Master", setMaster, &text<masterText>),
    engine ("Limit Release", setLimitRelease, &text<limitReleaseText>),
    engine ("Delay Mix", setDelayMix),
    engine ("Delay Left", setDelayLeft, &delayTime),
    engine ("Delay Right", setDelayRight, &delayTime),
    engine ("Delay Feedback", setDelayFeedback),
    engine ("Delay Sync", setDelaySync),
    engine ("Delay Cross", setDelayCross),
    engine ("A Enabled", setArpEnabled),
    engine ("A Steps", forArpeggiator),
    engine ("A Mode", forArpeggiator, &text<arpModeText>),
    engine ("A Octaves", forArpeggiator),
    engine ("A Trigger", forArpeggiator, &text<arpTriggerText>),
    engine ("A Clock", forArpeggiator, &text<arpClockText>),
    engine ("A Length", forArpeggiator, &text<arpLengthText>),
    engine ("A Swing", forArpeggiator, &text<arpSwingText>),
    engine ("A Vel Mix", forArpeggiator, &text<arpVelMixText>),
    ranged ("A V00", 32, forArpeggiatorLane),
    engine ("MIDI Solo", setMidiSolo),
    engine ("Chorus Mix", setChorusMix),
    engine ("Chorus Frequency", setChorusFrequency, &text<chorusFrequencyText>),
    engine ("Chorus Depth", setChorusDepth),
    engine ("Limit Look Ahead", setLimitLookAhead),
    engine ("Limit Release Shape", setLimitReleaseShape),
    engine ("Filter Type 2", setFilterType2, filterTypeTextFn),
    voice ("Cutoff 2", voiceSetters::cutoff2, cutoff),
    voice ("Resonance 2", voiceSetters::resonance2),
    voice ("Drive 2", voiceSetters::drive2, decibelAround64),
    engine ("Shape 2", setFilterShape2, filterShapeTextFn),
    voice ("Kbd. Track 2", voiceSetters::keyTrack2),
    voice ("Filter EnvMod 2", voiceSetters::envMod2, percentAround64),
    voice ("Filter Attack 2", voiceSetters::attack<Voice::filter2Envelope>, envelopeTime),
    voice ("Filter Decay 2", voiceSetters::decay<Voice::filter2Envelope>, envelopeTime),
    voice ("Filter Sustain 2", voiceSetters::sustain<Voice::filter2Envelope>),
    voice ("Filter Release 2", voiceSetters::release<Voice::filter2Envelope>, envelopeTime),
    voice ("F2 LFO Delay", voiceSetters::lfoDelay<Voice::filter2Lfo>, shortTime),
    engine ("F2 LFO Freq", setLfoRate<kFilter2Lfo>, &lfoRate<kFilter2Lfo>),
    voice ("F2 LFO Depth", voiceSetters::filter2LfoDepth, percentAround64),
    voice ("F2 LFO Waveform", voiceSetters::lfoWaveform<Voice::filter2Lfo>, lfoWaveform),
    engine ("F2 LFO Mode", setLfoMode<kFilter2Lfo, 123>, lfoMode),
    voice ("F2 LFO Smooth", voiceSetters::lfoSmooth<Voice::filter2Lfo>),
    // Both modulation lanes share one setter, which tells them apart by index.
    ranged ("A M1 00", 32, forArpeggiatorLane),
    ranged ("A M2 00", 32, forArpeggiatorLane),
    engine ("Filter Alt", setFilterAlt),
    engine ("Filter Alt 2", setFilterAlt2),
    voice ("F LFO Fade-in", voiceSetters::lfoFadeIn<Voice::filterLfo>),
    voice ("F2 LFO Fade-in", voiceSetters::lfoFadeIn<Voice::filter2Lfo>),
    voice ("M LFO Fade-in", voiceSetters::lfoFadeIn<Voice::modLfo>),
    engine ("Distortion Mix", setDistortionMix),
    engine ("Distortion Amount", setDistortionAmount),
    engine ("Distortion Tone", setDistortionTone, percentAround64),
    engine ("Distortion Type", setDistortionType, &text<distortionTypeText>),
    engine ("Portamento Mode", setPortamentoMode, &text<portamentoModeText>),
    ranged ("Tuning C", 12, setKeyTuning, cents),
    ranged ("A Glide 00", 32, forArpeggiatorLane),
};

} // namespace

// Runs from the Synth constructor and makes one bind call per row. A parameter that no row covers
// gets no binding from this pass, so a new parameter needs a row here as well as its name in the
// parameter list.
void Synth::registerParameterBindings()
{
    for (const Row& row : rows)
    {
        const int index = findParameterIndex (row.name);
        assert (index >= 0);

        // Passes on the one setter that the row's helper filled in. A ranged row is registered
        // once, with its first index and its count, so A V00 covers 32 parameters in a single
        // call.
        switch (row.kind)
        {
            case Kind::voice:  bindVoiceParameter (index, row.voiceSetter, row.text); break;
            case Kind::engine: bindSynthParameter (index, row.synthSetter, row.text); break;
            case Kind::ranged: bindParameterRange (index, row.count, row.rangedSetter, row.text); break;
        }
    }
}

} // namespace tulvo
