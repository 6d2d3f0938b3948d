// Plays a chord block by block in real time on a thread of its own, as a
// host's audio thread does while the user looks at the editors: one thread
// calling processReplacing for each instance in turn, as a host with one
// audio thread does for the tracks of a session.
#pragma once

#include "audio_buffers.h"
#include "vst_event_list.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class PluginHost;

class AudioThread {
public:
    // Every host must be resumed and share one sample rate and block size.
    // With chordChangeBlocks 0 a chord is struck once and held; otherwise
    // every chordChangeBlocks blocks the held chord is released and another,
    // from a seeded sequence, struck, so that notes keep sounding across
    // program changes that silence the old ones; the wheels move with it,
    // and now and then a MIDI program change comes first.
    AudioThread(const std::vector<PluginHost*>& hosts, int chordChangeBlocks = 0, uint32_t seed = 0);
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void stop();

    // Blocks processed per instance, and non-finite samples over all of them;
    // read once stopped.
    int64_t blocks() const { return blocks_; }
    int64_t nonFinite() const;

private:
    struct Lane {
        explicit Lane(PluginHost& host);
        PluginHost& host;
        AudioBuffers inputs;
        AudioBuffers outputs;
        VstEventList events;
        SignalMeter meter;
    };

    void run();
    void changeChord();

    std::vector<std::unique_ptr<Lane>> lanes_;
    const int chordChangeBlocks_;
    uint32_t chordState_;
    std::vector<uint8_t> heldNotes_;
    std::atomic<bool> running_{true};
    int64_t blocks_ = 0;
    std::thread thread_;
};
