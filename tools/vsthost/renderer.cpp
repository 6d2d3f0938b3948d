/*
 * Places MIDI events on sample frames, works out the render length and drives the plug-in block by
 * block into a WAV file. renderToWav() walks the schedule once with a single index, so it needs
 * the events in ascending frame order, which scheduleEvents() keeps from the sequence.
 */
#include "renderer.h"

#include "audio_buffers.h"
#include "host_error.h"
#include "text_format.h"
#include "vst_event_list.h"

#include <algorithm>
#include <cmath>

std::vector<ScheduledMidiEvent> scheduleEvents(const MidiSequence& sequence, double sampleRate) {
    std::vector<ScheduledMidiEvent> scheduled;
    scheduled.reserve(sequence.events.size());
    // Times are rounded to the nearest frame, so 0.5 s at 44100 Hz becomes frame 22050; rounding
    // cannot swap two events.
    for (const TimedMidiEvent& event : sequence.events)
        scheduled.push_back({static_cast<int64_t>(std::llround(event.seconds * sampleRate)), event.message});
    return scheduled;
}

int64_t renderLength(const std::vector<ScheduledMidiEvent>& events, double tailSeconds, double sampleRate) {
    const int64_t tailFrames = static_cast<int64_t>(std::llround(tailSeconds * sampleRate));
    if (events.empty()) return tailFrames;
    const int64_t lastFrame = events.back().frame;
    // With the last event at frame 1000 and no tail this gives 1001, since a length of 1000 would
    // end just before that event.
    return std::max(lastFrame + tailFrames, lastFrame + 1);
}

RenderResult renderToWav(PluginHost& host, const std::vector<ScheduledMidiEvent>& events, int64_t totalFrames,
                         WavWriter& wav) {
    const vst::AEffect& effect = host.effect();
    if (effect.numOutputs < 1 || effect.numOutputs > kMaxPluginChannels)
        throw HostError("cannot render a plug-in with " + std::to_string(effect.numOutputs) + " outputs");
    if (effect.numInputs < 0 || effect.numInputs > kMaxPluginChannels)
        throw HostError("cannot render a plug-in with " + std::to_string(effect.numInputs) + " inputs");

    const int32_t blockSize = host.setup().blockSize;
    AudioBuffers inputs(effect.numInputs, blockSize);
    AudioBuffers outputs(effect.numOutputs, blockSize);
    VstEventList blockEvents;
    SignalMeter meter;
    size_t nextEvent = 0;

    RenderResult result;
    for (int64_t blockStart = 0; blockStart < totalFrames; blockStart += blockSize) {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and 488.
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, totalFrames - blockStart));
        blockEvents.clear();
        // Offsets are relative to the block: an event at frame 600 goes into the block starting at
        // 512 with offset 88.
        for (; nextEvent < events.size() && events[nextEvent].frame < blockStart + frames; ++nextEvent)
            blockEvents.addMidi(events[nextEvent].message, static_cast<int32_t>(events[nextEvent].frame - blockStart));

        inputs.clear();
        outputs.clear();
        host.processBlock(blockEvents, inputs.channels(), outputs.channels(), frames, blockStart);
        // All outputs are measured, even those beyond the two written to the file.
        meter.measure(outputs.channels(), outputs.channelCount(), frames);

        const float* stereo[2] = {outputs.channels()[0], outputs.channels()[outputs.channelCount() > 1 ? 1 : 0]};
        wav.writeFrames(stereo, static_cast<uint32_t>(frames));
        result.frames += frames;
    }
    result.peak = meter.peak();
    result.nonFinite = meter.nonFiniteCount();
    return result;
}

std::string midiOutText(const std::vector<CapturedMidiEvent>& events) {
    std::string text;
    for (const CapturedMidiEvent& event : events) {
        // The frame is decimal and only the bytes are hex. data1() and data2() give 0 for bytes a
        // short message lacks, so each line has four fields.
        text += std::to_string(event.frame) + ' ' + hexByte(event.message.status()) + ' ' +
                hexByte(event.message.data1()) + ' ' + hexByte(event.message.data2()) + '\n';
    }
    return text;
}
