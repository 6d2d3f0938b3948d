#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Keeps every MIDI event of a block on one of the block's frames, for the
// engine and for the list that goes back to the host. Hosts should stamp
// events 0..frames-1, but some stamp them at the block's end or beyond, or
// before its start; a note-off dropped for that would leave a note stuck, in
// the engine and downstream, so such an event is brought to the nearest frame
// of the block instead, in its place in the order.
class MidiInBlock
{
public:
    MidiInBlock();

    // Called at the start of every block, before anything is added to
    // `midi`. A block without frames has no sample for its events: they
    // wait, in order, for the next block that has frames, and `midi` is left
    // empty. Otherwise the events held back come first, at frame 0, then the
    // block's own, every stamp limited to 0..frames-1, each in its place.
    void bringIntoBlock (juce::MidiBuffer& midi, int frames);

private:
    juce::MidiBuffer held, scratch;
};
