// Glide lengths through the audio callback, as a host drives it: the time a
// glide takes, from the first block on and after the host's rate changes, is
// the time "Portamento" shows, and every glide ends on its note.

#include "processor/support/TemporaryHome.h"
#include "ParameterNormalisation.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using tulvo::findParameterIndex;

namespace
{

// One control tick is 64 internal samples, 16 host frames.
constexpr int kTickFrames = 16;

struct GlideRig
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kTickFrames };

    explicit GlideRig (double rate) { processor.setRateAndBufferSizeDetails (rate, 512); }

    void set (const char* name, int value)
    {
        const int index = findParameterIndex (name);
        processor.setParameter (index, normalizeParameter (value, *tulvo::parameterDescriptors[index]));
    }

    // The value text of "Portamento" in milliseconds ("932 ms").
    double shownMilliseconds()
    {
        return std::stod (processor.getParameterText (findParameterIndex ("Portamento")).toStdString());
    }

    void block (juce::MidiBuffer& midi)
    {
        buffer.setSize (2, kTickFrames, false, false, true);
        processor.processBlock (buffer, midi);
    }

    void play (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        block (midi);
    }

    tulvo::Voice* voiceOf (int note)
    {
        auto& engine = *processor.synth;
        for (int slot = 0; slot < tulvo::kNumVoices; ++slot)
            if (engine.isSlotActive (slot) && engine.voices[slot].note == note && ! engine.voices[slot].fading)
                return &engine.voices[slot];
        return nullptr;
    }

    // Frames from the note-on of `to` until its glide rests on its note, in
    // blocks of one tick; -1 when it never arrives.
    long glideFrames (int from, int to, long limitFrames)
    {
        play (from);
        play (to);
        tulvo::Voice* voice = voiceOf (to);
        if (voice == nullptr)
            return -2;
        long frames = kTickFrames;
        juce::MidiBuffer none;
        while (voice->glide.step != 0.0f && frames < limitFrames)
        {
            block (none);
            frames += kTickFrames;
        }
        if (voice->glide.step != 0.0f || voice->glide.current != voice->glide.target)
            return -1;
        EXPECT_EQ (voice->glide.current, (float) to);

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::controllerEvent (1, 120, 0), 0);
        block (off);
        return frames;
    }
};

} // namespace

// Linear glides last the time shown, within a tick (plus the text's rounding
// to whole milliseconds), at every rate, from the very first block and after
// the rate changes.
TEST (GlideTime, LinearGlidesLastTheTimeTheirValueShows)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int value : { 30, 64, 100 })
            for (double later : { 44100.0, 96000.0 })
            {
                GlideRig rig (rate);
                rig.set ("Portamento", value);
                rig.set ("Portamento Mode", 0);
                const double shown = rig.shownMilliseconds();
                const double tolerance = 1000.0 * kTickFrames / rate + 0.5;

                const long first = rig.glideFrames (60, 72, (long) (rate * 10));
                ASSERT_GT (first, 0) << rate << " " << value;
                EXPECT_NEAR (1000.0 * (double) first / rate, shown, tolerance) << rate << " Hz, Portamento " << value;

                rig.processor.setRateAndBufferSizeDetails (later, 512);
                const long after = rig.glideFrames (72, 60, (long) (later * 10));
                ASSERT_GT (after, 0) << later << " " << value;
                EXPECT_NEAR (1000.0 * (double) after / later, shown, 1000.0 * kTickFrames / later + 0.5)
                    << rate << " Hz then " << later << " Hz, Portamento " << value;
            }
}

// Every mode ends exactly on its note, the exponential ones included, over
// the longest glides at the highest rate.
TEST (GlideTime, EveryModeEndsExactlyOnItsNote)
{
    for (int mode : { 0, 1, 2, 3, 4 })
        for (int value : { 100, 127 })
        {
            GlideRig rig (96000.0);
            rig.set ("Portamento", value);
            rig.set ("Portamento Mode", mode);
            const double shown = rig.shownMilliseconds();
            for (const auto& [from, to] : { std::pair { 60, 72 }, std::pair { 72, 48 } })
            {
                const long frames = rig.glideFrames (from, to, (long) (96000.0 * shown * 0.001 * 8));
                EXPECT_GT (frames, 0) << "mode " << mode << " Portamento " << value << " " << from << "->" << to;
            }
        }
}
