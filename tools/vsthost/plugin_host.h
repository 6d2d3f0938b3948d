// One loaded plug-in instance: loading and unloading in the order VST 2.4
// expects, and typed wrappers around the dispatcher.
#pragma once

#include "host_services.h"
#include "shared_library.h"
#include "vst_abi.h"

#include <cstdint>
#include <string>
#include <vector>

class VstEventList;

struct PluginSetup {
    double sampleRate = 44100.0;
    int32_t blockSize = 512;  // the largest block process() will ever be given
};

enum class ChunkKind { Bank, Preset };

class PluginHost {
public:
    // Loads, opens, and sets sample rate and block size; leaves the plug-in
    // suspended. Throws HostError on anything that prevents that.
    PluginHost(const std::string& path, const PluginSetup& setup);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const vst::AEffect& effect() const { return *effect_; }
    HostServices& services() { return services_; }
    const PluginSetup& setup() const { return setup_; }

    intptr_t dispatch(vst::EffectOp op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // For the calls that fill a text buffer: hands over a zeroed buffer far
    // larger than the historic limits, since plug-ins overrun those.
    std::string dispatchForText(vst::EffectOp op, int32_t index = 0, intptr_t value = 0);
    // CanDo takes its question in ptr and the dispatcher's signature is not
    // const-correct, hence the copy.
    intptr_t canDo(const std::string& feature);

    float getParameter(int32_t index);
    void setParameter(int32_t index, float value);

    void resume();
    void suspend();
    bool isResumed() const { return resumed_; }

    std::vector<unsigned char> getChunk(ChunkKind kind);
    intptr_t setChunk(ChunkKind kind, const std::vector<unsigned char>& data);

    // Sends the events and runs processReplacing for one block that starts at
    // the absolute frame blockStart; the events must stay valid meanwhile,
    // which is why they are passed together.
    void processBlock(VstEventList& events, float** inputs, float** outputs, int32_t frames, int64_t blockStart);

private:
    SharedLibrary library_;
    HostServices services_;
    PluginSetup setup_;
    vst::AEffect* effect_ = nullptr;
    bool resumed_ = false;
    std::vector<unsigned char> chunkGivenToPlugin_;  // some plug-ins read it lazily
};
