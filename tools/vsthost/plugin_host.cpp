/*
 * Loads one VST plug-in from a shared library, brings it to an opened but suspended state, and
 * turns later requests into calls through its AEffect. The constructor stores effect_ only after
 * the returned structure has passed its checks, and every dispatcher call goes through dispatch(),
 * which assumes that pointer is set. resume() and suspend() share the resumed_ flag, which the
 * destructor reads to unwind in order: suspend, Close, then unloading the library.
 */
#include "plugin_host.h"

#include "host_error.h"
#include "text_format.h"
#include "vst_event_list.h"

#include <array>
#include <cstring>

namespace {

constexpr size_t kTextBufferSize = 256;

vst::EntryFunction findEntryPoint(const SharedLibrary& library) {
    // The 32-bit convention exported the entry as "main"; newer builds export both.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = library.symbol(name)) return reinterpret_cast<vst::EntryFunction>(symbol);
    }
    return nullptr;
}

}  // namespace

PluginHost::PluginHost(const std::string& path, const PluginSetup& setup) : library_(path), setup_(setup) {
    const vst::EntryFunction entry = findEntryPoint(library_);
    if (entry == nullptr) throw HostError("plug-in '" + path + "' exports neither VSTPluginMain nor main");

    vst::AEffect* effect = nullptr;
    {
        // The plug-in may already call back while its entry function runs, before there is an
        // AEffect to attach; the scope covers exactly that call.
        HostServices::LoadingScope loading(services_);
        effect = entry(&HostServices::callback);
    }
    if (effect == nullptr) throw HostError("plug-in '" + path + "' returned no AEffect from its entry point");
    if (effect->magic != vst::kEffectMagic)
        throw HostError("plug-in '" + path + "' returned an AEffect with bad magic " + hex32(effect->magic) +
                        " (expected " + hex32(vst::kEffectMagic) + ")");
    if (effect->dispatcher == nullptr) throw HostError("plug-in '" + path + "' has no dispatcher");

    // The services learn about the effect, and get the sample rate, before Open, because a plug-in
    // can call the host from inside a dispatcher call.
    services_.attach(effect);
    effect_ = effect;

    TransportSettings transport = services_.transport();
    transport.sampleRate = setup_.sampleRate;
    services_.setTransport(transport);

    dispatch(vst::EffectOp::Open);
    dispatch(vst::EffectOp::SetSampleRate, 0, 0, nullptr, static_cast<float>(setup_.sampleRate));
    dispatch(vst::EffectOp::SetBlockSize, 0, setup_.blockSize);
}

PluginHost::~PluginHost() {
    if (effect_ != nullptr) {
        // Close may make the plug-in free its AEffect, so suspending has to come first and effect_
        // is not used afterwards.
        if (resumed_) suspend();
        dispatch(vst::EffectOp::Close);
        effect_ = nullptr;
    }
    // Explicitly here so services_ is still alive should the library's
    // teardown call back into the host.
    library_.close();
}

intptr_t PluginHost::dispatch(vst::EffectOp op, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, static_cast<int32_t>(op), index, value, ptr, opt);
}

std::string PluginHost::dispatchForText(vst::EffectOp op, int32_t index, intptr_t value) {
    std::array<char, kTextBufferSize> buffer{};
    dispatch(op, index, value, buffer.data());
    // A plug-in that fills all 256 bytes leaves no terminator; forcing one costs the last
    // character but keeps the string construction inside the buffer.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

intptr_t PluginHost::canDo(const std::string& feature) {
    std::array<char, kTextBufferSize> question{};
    std::strncpy(question.data(), feature.c_str(), question.size() - 1);
    return dispatch(vst::EffectOp::CanDo, 0, 0, question.data());
}

float PluginHost::getParameter(int32_t index) {
    // Tested on use, not at load, so a plug-in without this function can still be opened.
    if (effect_->getParameter == nullptr) throw HostError("plug-in has no getParameter function");
    return effect_->getParameter(effect_, index);
}

void PluginHost::setParameter(int32_t index, float value) {
    if (effect_->setParameter == nullptr) throw HostError("plug-in has no setParameter function");
    effect_->setParameter(effect_, index, value);
}

void PluginHost::resume() {
    if (resumed_) return;
    dispatch(vst::EffectOp::MainsChanged, 0, 1);
    resumed_ = true;
}

void PluginHost::suspend() {
    if (!resumed_) return;
    dispatch(vst::EffectOp::MainsChanged, 0, 0);
    resumed_ = false;
}

std::vector<unsigned char> PluginHost::getChunk(ChunkKind kind) {
    void* data = nullptr;
    // The plug-in writes the address of its own memory into data and returns the byte count. The
    // bytes are copied out, so the result stays valid whatever the plug-in does with that memory
    // later.
    const intptr_t size =
        dispatch(vst::EffectOp::GetChunk, kind == ChunkKind::Preset ? vst::kChunkPreset : vst::kChunkBank, 0, &data);
    if (size <= 0 || data == nullptr)
        throw HostError("plug-in returned no " + std::string(kind == ChunkKind::Preset ? "preset" : "bank") +
                        " chunk (size " + std::to_string(size) + ")");
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

intptr_t PluginHost::setChunk(ChunkKind kind, const std::vector<unsigned char>& data) {
    chunkGivenToPlugin_ = data;
    // The uncounted extra byte keeps the pointer valid for a zero-length
    // chunk: plug-ins do not all check the size first.
    chunkGivenToPlugin_.push_back(0);
    // The size comes from data, not from the padded copy: a 3-byte chunk is announced as 3
    // although the buffer holds 4.
    return dispatch(vst::EffectOp::SetChunk, kind == ChunkKind::Preset ? vst::kChunkPreset : vst::kChunkBank,
                    static_cast<intptr_t>(data.size()), chunkGivenToPlugin_.data());
}

void PluginHost::processBlock(VstEventList& events, float** inputs, float** outputs, int32_t frames,
                              int64_t blockStart) {
    if (effect_->processReplacing == nullptr) throw HostError("plug-in has no processReplacing function");
    if (frames > setup_.blockSize)
        throw HostError("block of " + std::to_string(frames) + " frames exceeds the announced block size " +
                        std::to_string(setup_.blockSize));
    services_.setBlockStart(blockStart);
    // Events go first so the plug-in has them when processReplacing renders the same block; an
    // empty list is not sent at all.
    if (!events.empty()) dispatch(vst::EffectOp::ProcessEvents, 0, 0, events.get());
    HostServices::ProcessingScope processing;
    effect_->processReplacing(effect_, inputs, outputs, frames);
}
