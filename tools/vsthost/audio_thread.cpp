/*
 * Drives a set of plug-in instances from one worker thread, a block per period of real time. The
 * constructor builds a lane for each host, queues the opening chord and only then starts the
 * thread. run() hands each lane's queued events and cleared inputs to its plug-in and measures the
 * output. Lane data and the block count are plain members without a lock; they belong to the
 * thread until stop() has joined it, so results are read after that.
 */
#include "audio_thread.h"

#include "midi_message.h"
#include "plugin_host.h"

#include <chrono>

AudioThread::Lane::Lane(PluginHost& plugin)
    : host(plugin),
      inputs(plugin.effect().numInputs, plugin.setup().blockSize),
      outputs(plugin.effect().numOutputs, plugin.setup().blockSize) {}

AudioThread::AudioThread(const std::vector<PluginHost*>& hosts, int chordChangeBlocks, uint32_t seed)
    : chordChangeBlocks_(chordChangeBlocks), chordState_(seed * 2654435761u + 1u) {
    for (PluginHost* host : hosts) lanes_.push_back(std::make_unique<Lane>(*host));
    heldNotes_ = {48, 55, 60, 64};
    for (auto& lane : lanes_)
        for (const uint8_t note : heldNotes_) lane->events.addMidi(makeMidiMessage(0x90, note, 100), 0);
    // Started last, because run() uses the lanes and their queued notes at once.
    thread_ = std::thread([this] { run(); });
}

AudioThread::~AudioThread() {
    stop();
}

void AudioThread::stop() {
    running_ = false;
    // The joinable test lets the destructor follow an explicit stop().
    if (thread_.joinable()) thread_.join();
}

int64_t AudioThread::nonFinite() const {
    int64_t count = 0;
    for (const auto& lane : lanes_) count += lane->meter.nonFiniteCount();
    return count;
}

// Releases the held chord and strikes another: a root from two octaves and
// three more notes above it, from a plain linear congruential sequence so
// that a seed always plays the same.
void AudioThread::changeChord() {
    for (auto& lane : lanes_)
        for (const uint8_t note : heldNotes_) lane->events.addMidi(makeMidiMessage(0x80, note, 0), 0);
    chordState_ = chordState_ * 1664525u + 1013904223u;
    // Roots run from 36 to 59: a top byte of 200 gives 200 % 24 = 8, so root 44, then 48, 51 and a
    // last note from 56 to 60.
    const auto root = static_cast<uint8_t>(36 + (chordState_ >> 24) % 24);
    heldNotes_ = {root, static_cast<uint8_t>(root + 4), static_cast<uint8_t>(root + 7),
                  static_cast<uint8_t>(root + 12 + (chordState_ >> 8) % 5)};
    // A MIDI track's other events: the wheels now and then, and sometimes a
    // program change of its own, which reaches the plug-in in the block.
    const auto wheel = static_cast<uint8_t>((chordState_ >> 16) % 128);
    const auto program = static_cast<uint8_t>((chordState_ >> 9) % 128);
    const bool programChange = (chordState_ >> 5) % 4 == 0;
    for (auto& lane : lanes_) {
        // Frame offsets keep the order inside the block: releases at 0, program change and new
        // notes at 1, wheels at 2.
        if (programChange) lane->events.addMidi(makeMidiMessage(0xC0, program, 0), 1);
        for (const uint8_t note : heldNotes_) lane->events.addMidi(makeMidiMessage(0x90, note, 100), 1);
        lane->events.addMidi(makeMidiMessage(0xB0, 1, wheel), 2);
        lane->events.addMidi(makeMidiMessage(0xE0, 0, wheel), 2);
    }
}

void AudioThread::run() {
    if (lanes_.empty()) return;
    const PluginHost& first = lanes_.front()->host;
    const int32_t frames = first.setup().blockSize;
    const auto period = std::chrono::duration<double>(frames / first.setup().sampleRate);
    auto next = std::chrono::steady_clock::now();
    while (running_) {
        if (chordChangeBlocks_ > 0 && blocks_ > 0 && blocks_ % chordChangeBlocks_ == 0) changeChord();
        for (auto& lane : lanes_) {
            lane->inputs.clear();
            lane->outputs.clear();
            lane->host.processBlock(lane->events, lane->inputs.channels(), lane->outputs.channels(), frames,
                                    blocks_ * frames);
            lane->events.clear();
            lane->meter.measure(lane->outputs.channels(), lane->outputs.channelCount(), frames);
        }
        ++blocks_;
        // Counts on from the previous deadline, not from now, so a late block is made up by
        // shorter waits instead of adding drift.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}
