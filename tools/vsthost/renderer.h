// Turning a MIDI sequence into audio: when each event is due, how long the
// render runs, and the block loop that feeds the plug-in.
#pragma once

#include "host_services.h"
#include "midi_file.h"
#include "plugin_host.h"
#include "wav_writer.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScheduledMidiEvent {
    int64_t frame = 0;
    MidiMessage message;
};

std::vector<ScheduledMidiEvent> scheduleEvents(const MidiSequence& sequence, double sampleRate);

// Runs past the last event by the tail; the last event itself is always
// inside the render, even with no tail.
int64_t renderLength(const std::vector<ScheduledMidiEvent>& events, double tailSeconds, double sampleRate);

struct RenderResult {
    int64_t frames = 0;
    float peak = 0.0f;
    int64_t nonFinite = 0;
};

// The plug-in must already be resumed. Its first two outputs become the WAV's
// left and right; a mono plug-in fills both.
RenderResult renderToWav(PluginHost& host, const std::vector<ScheduledMidiEvent>& events, int64_t totalFrames,
                         WavWriter& wav);

// One line per event: "<absolute frame> <status> <data1> <data2>" in hex.
std::string midiOutText(const std::vector<CapturedMidiEvent>& events);
