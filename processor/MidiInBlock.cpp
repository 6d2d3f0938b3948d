#include "MidiInBlock.h"

#include <algorithm>

// Reserved up front so that ordinary blocks never allocate on the audio
// thread; a block with more stray events than fit grows them once.
MidiInBlock::MidiInBlock()
{
    held.ensureSize (4096);
    scratch.ensureSize (4096);
}

void MidiInBlock::bringIntoBlock (juce::MidiBuffer& midi, int frames)
{
    if (frames <= 0)
    {
        for (const auto event : midi)
            held.addEvent (event.data, event.numBytes, 0);
        midi.clear();
        return;
    }

    // Stamps come sorted, so the first and the last tell whether any is out.
    const bool inside = midi.isEmpty() || (midi.getFirstEventTime() >= 0 && midi.getLastEventTime() < frames);
    if (held.isEmpty() && inside)
        return;

    // Limiting keeps the order: a stamp never passes one that came after it.
    scratch.clear();
    for (const auto event : held)
        scratch.addEvent (event.data, event.numBytes, 0);
    for (const auto event : midi)
        scratch.addEvent (event.data, event.numBytes, std::clamp (event.samplePosition, 0, frames - 1));

    held.clear();
    midi.swapWith (scratch);
}
