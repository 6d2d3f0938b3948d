// The host's side of the conversation: everything a plug-in may ask of the
// host through its callback, and the record of what it reported back
// (outgoing MIDI, automation). One instance per loaded plug-in.
#pragma once

#include "midi_message.h"
#include "vst_abi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct TransportSettings {
    double sampleRate = 44100.0;
    double tempo = 120.0;
    bool playing = true;
    int64_t startFrame = 0;  // the song position of the render's first frame
};

struct CapturedMidiEvent {
    int64_t frame = 0;  // absolute: block start plus the event's deltaFrames
    MidiMessage message;
};

struct AutomationRecord {
    int32_t index = 0;
    float value = 0.0f;
};

class HostServices {
public:
    // The function handed to the plug-in's entry point.
    static intptr_t callback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // Answers that need no instance: what a plug-in gets when it calls before
    // its AEffect exists (JUCE asks for the host version that early).
    static intptr_t answerWithoutInstance(int32_t opcode, void* ptr);

    static bool hostCanDo(const char* feature);

    // While a plug-in's entry point runs, its AEffect either does not exist yet
    // or has no user pointer, so callbacks made on this thread meanwhile are
    // routed to the instance being loaded.
    class LoadingScope {
    public:
        explicit LoadingScope(HostServices& services);
        ~LoadingScope();
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        HostServices* previous_;
    };

    // Marks the calling thread as the audio thread for the duration of a
    // processReplacing call; other threads keep getting the user level.
    class ProcessingScope {
    public:
        ProcessingScope();
        ~ProcessingScope();
        ProcessingScope(const ProcessingScope&) = delete;
        ProcessingScope& operator=(const ProcessingScope&) = delete;

    private:
        bool previous_;
    };

    HostServices() = default;
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    void attach(vst::AEffect* effect);

    void setTransport(const TransportSettings& transport);
    TransportSettings transport() const;
    void setBlockStart(int64_t frame);

    // What audioMasterSizeWindow does while an editor is open; without a
    // handler the request is only acknowledged.
    void setSizeWindowHandler(std::function<void(int width, int height)> handler);
    // What audioMasterUpdateDisplay does, called on the plug-in's thread
    // inside its callback, as a host that re-reads its preset list at once
    // does; without a handler the request is only acknowledged.
    void setUpdateDisplayHandler(std::function<void()> handler);
    int64_t blockStart() const { return blockStart_.load(); }

    std::vector<CapturedMidiEvent> midiOut() const;
    size_t midiOutCount() const;
    std::vector<AutomationRecord> automations() const;
    // How many times the plug-in asked the host to read its names and
    // values again (audioMasterUpdateDisplay).
    int displayUpdates() const { return displayUpdates_.load(); }

    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // The record GetTime hands out, filled for the current block start.
    const vst::VstTimeInfo* refreshTimeInfo();

private:
    void captureMidi(const vst::VstEvents* events);

    mutable std::mutex mutex_;
    TransportSettings transport_;
    std::atomic<int64_t> blockStart_{0};
    std::atomic<int> displayUpdates_{0};
    vst::VstTimeInfo timeInfo_{};
    std::vector<CapturedMidiEvent> midiOut_;
    std::vector<AutomationRecord> automations_;
    std::function<void(int, int)> sizeWindow_;
    std::function<void()> updateDisplay_;
};
