/*
 * Answers the calls a plug-in makes to its host and records what it reports. callback() finds the
 * instance through the effect's user pointer, or else through the thread-local pointer that
 * LoadingScope sets, and passes the call to answer(); opcodes not handled there fall through to
 * answerWithoutInstance(). One mutex guards the transport, time record, captures and handlers,
 * while the block start and display counter are atomics.
 */
#include "host_services.h"

#include "vst_event_list.h"

#include <cstring>

namespace {

// Kept per thread, so plug-ins loaded on different threads at once do not receive each other's
// callbacks.
thread_local HostServices* t_servicesBeingLoaded = nullptr;
thread_local bool t_insideProcessing = false;

constexpr const char* kHostCapabilities[] = {
    "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "sendVstTimeInfo", "sizeWindow",
};

}  // namespace

intptr_t HostServices::callback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
    HostServices* services = nullptr;
    if (effect != nullptr && effect->user != nullptr)
        services = static_cast<HostServices*>(effect->user);
    else
        services = t_servicesBeingLoaded;

    // Neither an attached effect nor a load on this thread: only the general answers remain.
    if (services == nullptr) return answerWithoutInstance(opcode, ptr);
    return services->answer(opcode, index, value, ptr, opt);
}

bool HostServices::hostCanDo(const char* feature) {
    if (feature == nullptr) return false;
    for (const char* capability : kHostCapabilities)
        if (std::strcmp(feature, capability) == 0) return true;
    return false;
}

intptr_t HostServices::answerWithoutInstance(int32_t opcode, void* ptr) {
    switch (static_cast<vst::HostOp>(opcode)) {
        case vst::HostOp::Version:
            return vst::kHostVersion;
        case vst::HostOp::WantMidi:
        case vst::HostOp::IOChanged:
        case vst::HostOp::SizeWindow:
        case vst::HostOp::UpdateDisplay:
        case vst::HostOp::BeginEdit:
        case vst::HostOp::EndEdit:
            return 1;
        case vst::HostOp::GetCurrentProcessLevel:
            // The flag belongs to the calling thread, so one plug-in can be told realtime on the
            // audio thread and user level on another at the same moment.
            return t_insideProcessing ? vst::kProcessLevelRealtime : vst::kProcessLevelUser;
        case vst::HostOp::CanDo:
            return hostCanDo(static_cast<const char*>(ptr)) ? 1 : 0;
        default:
            return 0;
    }
}

// Remembering the previous pointer lets scopes nest: when an inner load ends, callbacks go to the
// outer one again.
HostServices::LoadingScope::LoadingScope(HostServices& services) : previous_(t_servicesBeingLoaded) {
    t_servicesBeingLoaded = &services;
}

HostServices::LoadingScope::~LoadingScope() {
    t_servicesBeingLoaded = previous_;
}

HostServices::ProcessingScope::ProcessingScope() : previous_(t_insideProcessing) {
    t_insideProcessing = true;
}

HostServices::ProcessingScope::~ProcessingScope() {
    t_insideProcessing = previous_;
}

// Stores this object where callback() looks for it. Until then a callback reaches it only through
// a LoadingScope on the same thread.
void HostServices::attach(vst::AEffect* effect) {
    if (effect != nullptr) effect->user = this;
}

void HostServices::setTransport(const TransportSettings& transport) {
    std::lock_guard<std::mutex> lock(mutex_);
    transport_ = transport;
}

TransportSettings HostServices::transport() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transport_;
}

void HostServices::setBlockStart(int64_t frame) {
    blockStart_.store(frame);
}

void HostServices::setSizeWindowHandler(std::function<void(int, int)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    sizeWindow_ = std::move(handler);
}

void HostServices::setUpdateDisplayHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    updateDisplay_ = std::move(handler);
}

// Returns a copy made under the lock, so the caller can walk through it while the plug-in adds
// more.
std::vector<CapturedMidiEvent> HostServices::midiOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return midiOut_;
}

size_t HostServices::midiOutCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return midiOut_.size();
}

std::vector<AutomationRecord> HostServices::automations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return automations_;
}

const vst::VstTimeInfo* HostServices::refreshTimeInfo() {
    std::lock_guard<std::mutex> lock(mutex_);
    const double samplePos = static_cast<double>(transport_.startFrame + blockStart_.load());
    // Starting from an empty record drops the flags of the last call, so TransportPlaying does not
    // linger once playing is false.
    timeInfo_ = vst::VstTimeInfo{};
    timeInfo_.samplePos = samplePos;
    timeInfo_.sampleRate = transport_.sampleRate;
    timeInfo_.tempo = transport_.tempo;
    // Position in quarter notes: at 44100 Hz and 120 BPM, frame 88200 is 2 seconds in and gives 4.
    // A sample rate of 0 gives position 0 instead of a division by zero.
    timeInfo_.ppqPos = transport_.sampleRate > 0.0 ? samplePos / transport_.sampleRate * transport_.tempo / 60.0 : 0.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags =
        vst::TimeInfoFlags::TempoValid | vst::TimeInfoFlags::PpqPosValid | vst::TimeInfoFlags::TimeSigValid;
    if (transport_.playing) timeInfo_.flags |= vst::TimeInfoFlags::TransportPlaying;
    // The plug-in gets a pointer to the member itself, so the next GetTime overwrites what it
    // sees, and the record lives only as long as this object.
    return &timeInfo_;
}

void HostServices::captureMidi(const vst::VstEvents* events) {
    const std::vector<ReceivedMidiEvent> received = readMidiEvents(events);
    // Offsets count from the current block: with a block start of 1024, deltaFrames 10 is stored
    // as frame 1034. The transport's startFrame is not added.
    const int64_t start = blockStart_.load();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const ReceivedMidiEvent& event : received) midiOut_.push_back({start + event.deltaFrames, event.message});
}

intptr_t HostServices::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (static_cast<vst::HostOp>(opcode)) {
        case vst::HostOp::Automate: {
            std::lock_guard<std::mutex> lock(mutex_);
            automations_.push_back({index, opt});
            return 0;
        }
        case vst::HostOp::GetTime:
            return reinterpret_cast<intptr_t>(refreshTimeInfo());
        case vst::HostOp::ProcessEvents:
            captureMidi(static_cast<const vst::VstEvents*>(ptr));
            return 1;
        case vst::HostOp::SizeWindow: {
            std::function<void(int, int)> handler;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Copied so that it can run with the mutex released. The mutex is not recursive,
                // so a handler run under it would deadlock on calling, say, automations().
                handler = sizeWindow_;
            }
            // For this opcode index carries the width and value the height.
            if (handler) handler(index, static_cast<int>(value));
            return 1;
        }
        case vst::HostOp::UpdateDisplay: {
            // Counted before the handler runs and even when there is none, so code that polls
            // displayUpdates() sees the request either way.
            ++displayUpdates_;
            std::function<void()> handler;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                handler = updateDisplay_;
            }
            if (handler) handler();
            return 1;
        }
        default:
            return answerWithoutInstance(opcode, ptr);
    }
}
