#include "MidiInBlock.h"

#include <algorithm>

namespace
{
// What the two lists reserve up front, so that ordinary blocks never
// allocate on the audio thread; a block with more stray events than fit
// grows the scratch list once.
constexpr int kReservedBytes = 4096;

// How JUCE's list stores an event: its stamp, its size and its bytes.
constexpr int kEventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
} // namespace

MidiInBlock::MidiInBlock()
{
    held.ensureSize (kReservedBytes);
    scratch.ensureSize (kReservedBytes);
}

void MidiInBlock::bringIntoBlock (juce::MidiBuffer& midi, int frames)
{
    if (frames <= 0)
    {
        // Held only while they fit what was reserved: a host that sent
        // nothing but frameless blocks would otherwise grow the list on the
        // audio thread without end. What does not fit is dropped.
        for (const auto event : midi)
            if (held.data.size() + kEventHeaderBytes + event.numBytes <= kReservedBytes)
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
