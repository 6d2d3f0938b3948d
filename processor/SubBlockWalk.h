#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// Walks a block of `frames` host frames in sub-blocks of at most `maxFrames`
// that also end at every MIDI event: before each sub-block every event
// stamped at or before its first frame is applied, in buffer order. Events
// stamped before the walk's position (which hosts should not send) are
// applied at once instead of holding back the ones after them; events at or
// after `frames` (which JUCE's wrapper passes on) are applied, in order, at
// the block's last frame, so a late note-off never leaves a note hanging.
template <typename ApplyEvent, typename RenderFrames>
void walkSubBlocks (const juce::MidiBuffer& midi, int frames, int maxFrames, ApplyEvent&& apply, RenderFrames&& render)
{
    auto event = midi.cbegin();
    const auto end = midi.cend();
    const auto stampOf = [frames] (const juce::MidiMessageMetadata& e) { return std::min (e.samplePosition, frames - 1); };

    for (int index = 0; index < frames;)
    {
        int count = std::min (maxFrames, frames - index);

        for (; event != end && stampOf (*event) <= index; ++event)
            apply (*event);
        if (event != end)
            count = std::min (count, stampOf (*event) - index);

        render (index, count);
        index += count;
    }
}
