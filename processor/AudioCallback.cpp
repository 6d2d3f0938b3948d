// The audio callback: host transport and MIDI in, engine calls, audio out.

#include "ArpClock.h"
#include "arpeggiator/InOrderMidiAppender.h"
#include "MidiInBlock.h"
#include "ParameterNormalisation.h"
#include "SubBlockWalk.h"
#include "VarnelAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

namespace
{

// Flush-to-zero and denormals-are-zero for one callback, the caller's modes
// given back at the end.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    unsigned int saved;
};

void copyTransport (const juce::AudioPlayHead::PositionInfo& position,
                    juce::AudioPlayHead::CurrentPositionInfo& info)
{
    info.resetToDefault();
    if (const auto bpm = position.getBpm())
        info.bpm = *bpm;
    if (const auto signature = position.getTimeSignature())
    {
        info.timeSigNumerator = signature->numerator;
        info.timeSigDenominator = signature->denominator;
    }
    if (const auto seconds = position.getTimeInSeconds())
        info.timeInSeconds = *seconds;
    if (const auto samples = position.getTimeInSamples())
        info.timeInSamples = *samples;
    if (const auto ppq = position.getPpqPosition())
        info.ppqPosition = *ppq;
    if (const auto barStart = position.getPpqPositionOfLastBarStart())
        info.ppqPositionOfLastBarStart = *barStart;
    if (const auto loop = position.getLoopPoints())
    {
        info.ppqLoopStart = loop->ppqStart;
        info.ppqLoopEnd = loop->ppqEnd;
    }
    info.isPlaying = position.getIsPlaying();
    info.isRecording = position.getIsRecording();
    info.isLooping = position.getIsLooping();
}

constexpr int kSubBlockFrames = VarnelAudioProcessor::kScratchFrames;

// Looked up when the library loads, so the audio thread never waits on a
// first-use guard.
const int kArpSteps = tulvo::findParameterIndex ("A Steps");
const int kArpFirstVelocity = tulvo::findParameterIndex ("A V00");
const int kArpFirstMod = tulvo::findParameterIndex ("A M1 00");
const int kArpFirstGlide = tulvo::findParameterIndex ("A Glide 00");
constexpr float kOutputScale = 1.0f / 32768.0f;

constexpr double kMinHostTempo = 1.0;
constexpr double kMaxHostTempo = 1000.0;

// Host rates the arpeggiator's clock runs at (the engine keeps its last good
// rate beyond them).
constexpr double kMinHostRate = 1.0;
constexpr double kMaxHostRate = 1.0e7;

} // namespace

void VarnelAudioProcessor::readTransport()
{
    const auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (position.hasValue())
        copyTransport (*position, positionInfo);
    else
        positionInfo.resetToDefault();

    // A tempo no host can mean (zero, negative, a thousandth of a beat a
    // minute, thousands a second) counts as no tempo at all, and a position
    // counted at such a tempo as no position.
    const bool tempoMeant = positionInfo.bpm >= kMinHostTempo && positionInfo.bpm <= kMaxHostTempo;
    if (! tempoMeant)
        positionInfo.bpm = 120.0;

    // The musical position drives the arpeggiator's restarts: the host's own
    // when it gives one, else its time at the tempo of the block.
    songPositionKnown = tempoMeant && position.hasValue() && (position->getPpqPosition() || position->getTimeInSeconds());
    if (songPositionKnown && ! position->getPpqPosition())
        positionInfo.ppqPosition = positionInfo.timeInSeconds * positionInfo.bpm * (1.0 / 60.0);
}

int VarnelAudioProcessor::postEditorRequests (juce::MidiBuffer& midi)
{
    if (pendingPitchWheel.load() >= 0)
    {
        const int value = pendingPitchWheel.exchange (-1);
        if (value >= 0)
            midi.addEvent (juce::MidiMessage (0xe0, value & 127, (value >> 7) & 127), 0);
    }

    if (pendingModWheel.load() >= 0)
    {
        const int value = pendingModWheel.exchange (-1);
        if (value >= 0)
            midi.addEvent (juce::MidiMessage (0xb0, 1, value & 127), 0);
    }

    // All Sound Off goes first: after a program change it must silence the
    // old sound, not the notes the host sends at the start of this block.
    if (pendingAllSoundOff.load() > 0)
    {
        pendingAllSoundOff.exchange (0);
        // Built in a buffer reserved at construction: the swap hands its
        // storage to the host's list and keeps the old one for next time.
        editorRequestScratch.clear();
        editorRequestScratch.addEvent (juce::MidiMessage (0xb0, 120, 0), 0);
        editorRequestScratch.addEvents (midi, 0, -1, 0);
        midi.swapWith (editorRequestScratch);
        return 1;
    }
    return 0;
}

void VarnelAudioProcessor::pushChangedValues()
{
    const ProgramValues& values = programs[(size_t) currentProgram].values;

    // Each flag is taken before its value is read, so a value written before
    // its flag was raised is the one sent.
    bool anyAttributeChanged = false;
    for (int i = 0; i < tulvo::kNumAttributes; ++i)
    {
        const bool due = lastSentAttributes.takeResend (i);
        const int value = values.attributes[i];
        if (due || lastSentAttributes.sent[(size_t) i] != value)
        {
            lastSentAttributes.sent[(size_t) i] = value;
            anyAttributeChanged = true;
        }
    }
    if (anyAttributeChanged)
        synth->setAttributes (lastSentAttributes.sent.data());

    for (int i = 0; i < tulvo::kNumParameters; ++i)
    {
        const bool due = lastSentParameters.takeResend (i);
        const float value = values.parameters[i];
        auto& sent = lastSentParameters.sent[(size_t) i];

        // A NaN compares unequal to everything: only a resend request sends it
        // (as the range's minimum).
        if (! due && ! (value != sent && ! std::isnan (value)))
            continue;

        sent = value;
        const int integer = denormalizeParameter (value, *tulvo::parameterDescriptors[i]);
        synth->setParameter (i, integer);
        routeToArpeggiator (i, integer);
    }
}

void VarnelAudioProcessor::routeToArpeggiator (int parameter, int value)
{
    const int steps = kArpSteps, firstVelocity = kArpFirstVelocity, firstMod = kArpFirstMod, firstGlide = kArpFirstGlide;

    tulvo::Arpeggiator& arp = *arpeggiator;
    switch (parameter - steps)
    {
        case 0: arp.setSteps (value); return;
        case 1: arp.setMode (value); return;
        case 2: arp.setOctaves (value); return;
        case 3: arp.setTrigger (value); return;
        case 4: arp.setClock (value); return;
        case 5: arp.setLength (value); return;
        case 6: arp.setSwing (value); return;
        case 7: arp.setVelocityMix (value); return;
        default: break;
    }
    if (parameter >= firstVelocity && parameter < firstVelocity + 32)
        arp.setVelocityStep (parameter - firstVelocity, value);
    else if (parameter >= firstMod && parameter < firstMod + 64)
        arp.setModStep (parameter - firstMod, value);
    else if (parameter >= firstGlide && parameter < firstGlide + 32)
        arp.setGlideStep (parameter - firstGlide, value);
}

// While the arpeggiator runs it takes the block's notes and pedal, ticks 24
// times a beat in step with the host's position, and its notes replace the
// block's MIDI; every other message passes through at its sample.
void VarnelAudioProcessor::runArpeggiator (juce::MidiBuffer& midi, int frames, int ownEventsFirst)
{
    tulvo::Arpeggiator& arp = *arpeggiator;
    const double rate = getSampleRate();

    if (! arpWasOn)
    {
        arpWasOn = true;
        // Ahead of the block's own messages: it silences what sounded before
        // the switch, and must not let go of the keys this block presses.
        editorRequestScratch.clear();
        editorRequestScratch.addEvent (juce::MidiMessage (0xb0, 123, 0), 0);
        editorRequestScratch.addEvents (midi, 0, -1, 0);
        midi.swapWith (editorRequestScratch);
        ++ownEventsFirst;
        arp.forgetNotes();
        arpTicks.anchorAt (0);
        arpRestarts.forget();
    }

    if (! (rate >= kMinHostRate && rate < kMaxHostRate))
        return;

    const double beatsPerSample = positionInfo.bpm * (1.0 / 60.0) / rate;
    const double samplesPerTick = rate / (positionInfo.bpm * (1.0 / 60.0)) * (1.0 / 24.0);
    if (! (samplesPerTick >= 1.0))
        return;
    arpTicks.setSamplesPerTick (samplesPerTick);

    const std::int64_t patternUnits = (std::int64_t) arp.stepLength * arp.numSteps;
    arpRestarts.beginBlock (positionInfo.isPlaying && songPositionKnown, positionInfo.ppqPosition, beatsPerSample,
                            patternUnits, frames);

    // Events stamped at or after the block's end (hosts should not send
    // them) count at its last frame, so no key is left held.
    const auto stampOf = [frames] (const juce::MidiMessageMetadata& e) { return std::min (e.samplePosition, frames - 1); };

    // Every event goes in at the walk's sample, which only grows.
    arpOutput.clear();
    InOrderMidiAppender output (arpOutput);
    auto event = midi.cbegin();
    const auto end = midi.cend();
    int eventIndex = 0;
    for (int p = 0; p < frames;)
    {
        arpScratch.clear();
        for (; event != end && stampOf (*event) <= p; ++event, ++eventIndex)
        {
            const auto& e = *event;
            const int status = e.numBytes > 0 ? e.data[0] & 0xf0 : 0;
            const int data1 = e.numBytes > 1 ? e.data[1] & 0x7f : 0;
            const int data2 = e.numBytes > 2 ? e.data[2] & 0x7f : 0;
            if (status == 0x90 && data2 > 0)
            {
                if (arp.noteOn (arpScratch, data1, data2))
                    arpTicks.anchorAt (p);
            }
            else if (status == 0x80 || status == 0x90)
                arp.noteOff (data1);
            else if (status == 0xb0 && data1 == 64)
                arp.setSustain (data2);
            else
            {
                // A host's panic lets go of the keys the arpeggiator holds as
                // well as the engine's voices; the notes it was sounding end
                // first, so neither the engine nor the host keeps one on. The
                // editor's All Sound Off after a program change silences the
                // old sound only: the keys still down play on.
                if (status == 0xb0 && (data1 == 120 || data1 == 123) && eventIndex >= ownEventsFirst)
                {
                    arp.releaseAllKeys (arpScratch);
                    for (const auto m : arpScratch)
                        output.add (m, p);
                    arpScratch.clear();
                }
                output.add (e, p);
            }
        }

        // A restart begins step 0 on its own sample, and the ticks after it
        // count from there.
        while (arpRestarts.next() == p)
        {
            arp.restart();
            arpTicks.anchorAt (p);
            arpRestarts.take();
        }

        // A tick one frame short of a restart is the same moment, rounded
        // apart: it waits for the restart rather than playing a step the
        // restart would play again.
        if (arpTicks.nextTick() <= p && ! arpRestarts.restartsAt (p + 1))
        {
            arp.tick (arpScratch);
            arpTicks.tickRan();
        }

        // One tick a sample at most: a tick still overdue (the tempo rose)
        // falls on the next one.
        const std::int64_t toTick = std::max<std::int64_t> (1, arpTicks.nextTick() - p);
        int len = (int) std::min<std::int64_t> (toTick, frames - p);
        if (event != end)
            len = std::min (len, stampOf (*event) - p);
        if (arpRestarts.next() > p)
            len = std::min (len, arpRestarts.next() - p);

        // Glide note-ons are stamped 1 and go ahead of the rest, both in order.
        for (int stamp : { 1, 0 })
            for (const auto m : arpScratch)
                if (m.samplePosition == stamp)
                    output.add (m, p);

        p += len;
    }
    arpTicks.endBlock (frames);

    midi.swapWith (arpOutput);
}

void VarnelAudioProcessor::updateEngineClock()
{
    const double hostRate = getSampleRate();
    if (hostRate >= kMinHostRate && hostRate < kMaxHostRate)
    {
        const float internalRate = (float) (std::trunc (hostRate) * 4.0);
        if (synth->globals.sampleRate != internalRate)
            synth->globals.sampleRate = internalRate;
    }

    synth->globals.sixteenthsPerSecond = (float) (positionInfo.bpm * 4.0 * (1.0 / 60.0));
}

void VarnelAudioProcessor::applyMidiEvent (const juce::MidiMessageMetadata& event)
{
    if (event.numBytes < 1)
        return;

    const std::uint8_t* bytes = event.data;
    const int status = bytes[0] & 0xf0;
    const int channel = bytes[0] & 0x0f;
    const int data1 = event.numBytes > 1 ? bytes[1] & 0x7f : 0;
    const int data2 = event.numBytes > 2 ? bytes[2] & 0x7f : 0;
    tulvo::Synth& engine = *synth;

    if (status == 0x90 && data2 > 0)
    {
        engine.noteOn (data1, data2);
    }
    else if (status == 0x80 || status == 0x90)
    {
        engine.heldNotes[data1 >> 5] &= ~(1u << (data1 & 31));
        for (int layer = 0; layer < 4; ++layer)
            engine.noteOff (data1, layer);
    }
    else if (status == 0xb0)
    {
        engine.globals.controllers[data1] = (std::uint8_t) data2;
        if (data1 == 64)
            engine.setSustain (data2);
        else if (data1 == 120)
            engine.allSoundOff();
        else if (data1 == 123)
            engine.allNotesOff();
        if (data1 == 1)
            lastModWheel = data2;
    }
    else if (status == 0xe0)
    {
        const int value = data2 * 128 + data1;
        engine.globals.pitchBend = value < 8192 ? (float) (value - 8192) * (1.0f / 8192.0f)
                                                : (float) (value - 8192) * (8193.0f / 67108864.0f);
        lastPitchWheel = value;
    }
    else if (status == 0xd0)
    {
        engine.globals.pressure = (float) data1 * (1.0f / 127.0f);
    }
    else if (status == 0xc0 && channel == 0)
    {
        pendingProgramChange.exchange (data1);
    }
}

void VarnelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ScopedFlushToZero flushToZero;

    const int frames = buffer.getNumSamples();
    buffer.clear();

    // First, so that what the engine plays and what goes back to the host
    // both lie inside the block; a block without frames keeps its events for
    // the next one, and everything else waits for that block too.
    hostMidi.bringIntoBlock (midi, frames);
    if (frames <= 0 || synth == nullptr)
        return;

    readTransport();
    const int ownEventsFirst = postEditorRequests (midi);
    // The rate first: setters that turn times into lengths read it.
    updateEngineClock();
    pushChangedValues();

    if (synth->arpEnabled)
        runArpeggiator (midi, frames, ownEventsFirst);
    else if (arpWasOn)
    {
        arpWasOn = false;
        midi.addEvent (juce::MidiMessage (0xb0, 123, 0), 0);
    }
    shownArpStep = synth->arpEnabled ? arpeggiator->displayStep() : -1;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    walkSubBlocks (
        midi, frames, kSubBlockFrames,
        [this] (const juce::MidiMessageMetadata& event) { applyMidiEvent (event); },
        [&] (int index, int count) {
            synth->render (renderScratch.data(), count);
            for (int k = 0; k < count; ++k)
            {
                left[index + k] = renderScratch[(size_t) (2 * k)] * kOutputScale;
                if (right != nullptr)
                    right[index + k] = renderScratch[(size_t) (2 * k + 1)] * kOutputScale;
            }
        });
}

//==============================================================================
double VarnelAudioProcessor::getLimiterMeter() { return synth->getLimiterReduction(); }

const std::atomic<float>* VarnelAudioProcessor::getMonitorValues() const { return synth->monitor; }

int VarnelAudioProcessor::getActiveVoiceCount() const { return synth->activeVoiceCount.load(); }

void VarnelAudioProcessor::setStatisticsEnabled (bool on)
{
    if (on)
        for (auto& entry : synth->globals.stats)
            entry.store (0);
    synth->globals.profiling = on;
}

std::array<int, tulvo::kNumStatistics> VarnelAudioProcessor::readStatistics()
{
    std::array<int, tulvo::kNumStatistics> copy {};
    for (int i = 0; i < tulvo::kNumStatistics; ++i)
        copy[(size_t) i] = (int) synth->globals.stats[i].exchange (0);
    return copy;
}

bool VarnelAudioProcessor::takeVoiceStealFlag() { return synth->globals.voiceStolen.exchange (false); }

int VarnelAudioProcessor::getArpeggiatorStep() const
{
    return shownArpStep;
}
