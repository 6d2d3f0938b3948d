#pragma once

// The plug-in's audio callback as a host drives it, 44.1 kHz and 512-frame
// blocks, in three kinds of block:
//  - a burst: the arpeggiator on in a given mode and trigger, and 128
//    note-ons at frames 0, 4, ..., 508 with no note-off, block after block,
//    as a controller or a sequencer gone wrong sends them: either all of one
//    key (60), or of 128 different keys (0..127 in turn), so that every key
//    is held and a chord step sounds all of them;
//  - the same burst with the arpeggiator off, every note-on reaching the
//    engine itself;
//  - an ordinary busy block: the arpeggiator off, 16 voices sounding and 16
//    keys struck and released in every block.
// The plug-in keeps its files under HOME: the benchmark gives it a home of
// its own.

#include "ParameterNormalisation.h"
#include "VarnelAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>

class BenchHome
{
public:
    BenchHome() : folder (juce::File::createTempFile ("varnel-bench-home"))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
    ~BenchHome() { folder.deleteRecursively(); }

private:
    juce::File folder;
};

class BenchArpBlocks
{
public:
    static constexpr double kRate = 44100.0;
    static constexpr int kFrames = 512;
    static constexpr int kBurstKey = 60;
    static constexpr int kBurstNotes = 128;

    enum Kind { arpeggiatedBurst, plainBurst, ordinaryBusy };
    enum Keys { oneKey, distinctKeys };

    // mode: "A Mode" 0..9 and trigger: "A Trigger" 1 legato, 2 note, for
    // the arpeggiated burst; keys, for either burst.
    BenchArpBlocks (Kind kindOfBlock, int mode = 0, int trigger = 2, Keys burstKeys = oneKey)
        : kind (kindOfBlock), keys (burstKeys)
    {
        processor->setRateAndBufferSizeDetails (kRate, kFrames);
        processor->prepareToPlay (kRate, kFrames);
        if (kind == arpeggiatedBurst)
        {
            set ("A Enabled", 1);
            set ("A Mode", mode);
            set ("A Trigger", trigger);
        }
        midi.ensureSize (8192);
        for (int i = 0; i < 4; ++i)
            runBlock();
    }

    // One block of the chosen kind through processBlock.
    void runBlock()
    {
        prepareInput();
        processor->processBlock (audio, midi);
    }

    // The same, split so a timer or callgrind can take the callback alone.
    void prepareInput()
    {
        midi.clear();
        if (kind != ordinaryBusy)
        {
            for (int i = 0; i < kBurstNotes; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, keys == oneKey ? kBurstKey : i, (juce::uint8) 100),
                               i * (kFrames / kBurstNotes));
        }
        else
        {
            // Keys 36..83 in turn: each block strikes 16 and lets go of the 16
            // struck the block before, so 16 voices always sound.
            for (int i = 0; i < 16; ++i)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (nextKey + 48 - 16 + i) % 48), i * 32);
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (nextKey + i) % 48, (juce::uint8) 100), i * 32);
            }
            nextKey = (nextKey + 16) % 48;
        }
    }

    void processPrepared() { processor->processBlock (audio, midi); }

private:
    void set (const char* name, int value)
    {
        const int index = tulvo::findParameterIndex (name);
        processor->setParameter (index, normalizeParameter (value, *tulvo::parameterDescriptors[index]));
    }

    BenchHome home;
    std::unique_ptr<VarnelAudioProcessor> processor = std::make_unique<VarnelAudioProcessor>();
    juce::AudioBuffer<float> audio { 2, kFrames };
    juce::MidiBuffer midi;
    Kind kind;
    Keys keys;
    int nextKey = 0;
};
