// A minimal VST 2.4 instrument for testing vsthost without the real synth.
//
// What it does, so tests can predict its output:
// - two parameters: 0 "Gain" scales the sine, 1 "Detune" (+-100 cents);
// - three named programs, each storing both parameter values; selecting one
//   applies its values and reports them to the host as automation, the way
//   a JUCE plug-in does;
// - a bank and a preset chunk holding those values;
// - a monophonic sine on note-on (amplitude gain * velocity / 127);
// - every MIDI event received is sent back through the host at the same
//   deltaFrames, except controller 102, which is a query: its reply (also
//   controller 102, same channel and frame) carries a fact about the host,
//   see answerQuery();
// - it checks the host's side of the protocol and prints every breach to
//   stderr as "fakeplug violation: ...", so a test can require silence.
//
// FAKEPLUG_MODE in the environment makes it misbehave on purpose:
// "null" returns no AEffect, "badmagic" a wrong magic, "nan" writes a NaN at
// the start of every block.

#include "vst_abi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef FAKEPLUG_EXPORT_VSTPLUGINMAIN
// A build can predefine this macro or the next one as 0 to leave that entry point out. With both
// at 0 the library still links, but exports only fakeplugHasNoEntryPoint.
#define FAKEPLUG_EXPORT_VSTPLUGINMAIN 1
#endif
#ifndef FAKEPLUG_EXPORT_MAIN
#define FAKEPLUG_EXPORT_MAIN 1
#endif

namespace {

constexpr int32_t kNumParams = 2;
constexpr int32_t kNumPrograms = 3;
constexpr size_t kProgramNameChars = 24;
// Used both as the length that must arrive zeroed and as the snprintf limit in writeText, so a
// host buffer shorter than this would be read past its end.
constexpr size_t kHostTextBuffer = 256;
constexpr uint8_t kQueryController = 102;
// Upper bound on numEvents. receiveEvents rejects a larger or negative count before it reads a
// single slot, since a garbage count would send it through unrelated memory.
constexpr int32_t kMaxEventsAccepted = 1 << 16;
constexpr double kPi = 3.14159265358979323846;

namespace Query {
// These codes travel as the value byte of controller 102, and the reply overwrites that same byte,
// so both code and answer have to fit in 0 to 127.
constexpr uint8_t ProcessLevel = 0;
constexpr uint8_t Playing = 1;
constexpr uint8_t Tempo = 2;
constexpr uint8_t TimeSigNumerator = 3;
constexpr uint8_t TimeSigDenominator = 4;
constexpr uint8_t WholeQuarterNotes = 5;
constexpr uint8_t SamplePosMatchesFramesProcessed = 6;
constexpr uint8_t HostVersionHundreds = 7;
constexpr uint8_t NoViolationsSoFar = 8;
constexpr uint8_t SampleRateKilohertz = 9;
constexpr uint8_t TimeFlagsComplete = 10;
constexpr uint8_t TimeInfoDuringEntry = 11;
}  // namespace Query

constexpr int32_t kPresetMagic = vst::makeFourCharCode('F', 'K', 'P', '1');
constexpr int32_t kBankMagic = vst::makeFourCharCode('F', 'K', 'B', '1');

// The name has one byte more than the 24 a chunk stores, so a full-length name still ends in a
// terminator.
struct Program {
    char name[kProgramNameChars + 1];
    float values[kNumParams];
};

// Here the name fills its 24 bytes with no room for a terminator; setChunk adds one back when it
// copies the name into a Program.
struct BankProgramRecord {
    float values[kNumParams];
    char name[kProgramNameChars];
};

// Saved and loaded as raw bytes, so field order and sizes are the format: 4 bytes of magic and two
// 4-byte floats make 12, and setChunk refuses any other size.
struct PresetChunk {
    int32_t magic;
    float values[kNumParams];
};

// The live values are stored apart from the programs because setParameter changes only params_, so
// they can differ from what the current program holds. The size is 4 + 4 + 3 * (8 + 24) + 8 = 112
// bytes; changing a field changes which chunks setChunk accepts.
struct BankChunk {
    int32_t magic;
    int32_t currentProgram;
    BankProgramRecord programs[kNumPrograms];
    float currentValues[kNumParams];
};

struct IncomingEvent {
    int32_t deltaFrames;
    uint8_t bytes[3];
};

enum class Mode { Normal, NullEffect, BadMagic, NanOutput };

// An unset variable and an unknown word both give Normal, so a misspelt mode does not fail but
// runs as a well-behaved plug-in.
Mode modeFromEnvironment() {
    const char* mode = std::getenv("FAKEPLUG_MODE");
    if (mode == nullptr) return Mode::Normal;
    if (std::strcmp(mode, "null") == 0) return Mode::NullEffect;
    if (std::strcmp(mode, "badmagic") == 0) return Mode::BadMagic;
    if (std::strcmp(mode, "nan") == 0) return Mode::NanOutput;
    return Mode::Normal;
}

// Kept outside the class because createPlugin asks for the version before a FakePlugin exists.
// Each new load in the same process overwrites it.
intptr_t g_hostVersionSeenAtEntry = 0;
bool g_timeInfoDuringEntry = false;

// Owns the AEffect it hands to the host as a member, and effect.object points back to it so the C
// entry functions can find it. The two share one lifetime, which begins in createPlugin and ends
// when the host dispatches Close. Copying an instance would leave effect.object pointing at the
// old one.
class FakePlugin {
public:
    FakePlugin(vst::HostCallback host, Mode mode);

    vst::AEffect effect{};

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void process(float** inputs, float** outputs, int32_t frames);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;

private:
    void violation(const char* what);
    void requireZeroedTextBuffer(const void* ptr);
    bool writeText(void* ptr, const char* text);
    intptr_t parameterText(int32_t opcode, int32_t index, void* ptr);
    void selectProgram(intptr_t program);
    intptr_t getChunk(int32_t index, void* ptr);
    intptr_t setChunk(int32_t index, intptr_t size, const void* data);
    void receiveEvents(const vst::VstEvents* events);
    void startNote(uint8_t note, uint8_t velocity);
    void applyEvent(const IncomingEvent& event);
    uint8_t answerQuery(uint8_t query);
    void sendBack(const std::vector<IncomingEvent>& events);

    vst::HostCallback host_;
    Mode mode_;
    bool opened_ = false;
    bool resumed_ = false;
    // Once set it stays set for the life of the instance; the NoViolationsSoFar query reports it.
    bool violated_ = false;
    double sampleRate_ = 0.0;
    // Largest frame count process accepts without reporting a violation; zero until the host
    // announces one, which also blocks a clean resume.
    int32_t blockSize_ = 0;
    // Start position of the block being rendered, as process adds the frame count only when the
    // block is done.
    int64_t framesSinceResume_ = 0;
    // The values in use now. Selecting a program overwrites them, but setting a parameter does not
    // write back into programs_, so edits are lost on the next selection.
    float params_[kNumParams] = {0.5f, 0.5f};
    Program programs_[kNumPrograms] = {
        {"Init", {0.5f, 0.5f}},
        {"Bright", {0.8f, 0.25f}},
        {"Soft", {0.2f, 0.75f}},
    };
    int32_t currentProgram_ = 0;
    // Events received since the last finished block, in arrival order. They are emptied at the end
    // of process and on resume.
    std::vector<IncomingEvent> pending_;
    // Backs the pointer that getChunk gives the host, which therefore holds only until the next
    // GetChunk or Close.
    std::vector<unsigned char> chunk_;
    std::vector<vst::VstMidiEvent> outgoing_;
    // Raw storage for a VstEvents record of variable length. Elements of intptr_t give it the
    // alignment that the pointer slots need.
    std::vector<intptr_t> outgoingRecord_;

    bool voiceActive_ = false;
    uint8_t voiceNote_ = 0;
    double voiceAmplitude_ = 0.0;
    // In radians. It advances only while a voice sounds and startNote does not reset it, so a
    // second note carries on from the phase where the first left off.
    double phase_ = 0.0;
};

FakePlugin* pluginOf(vst::AEffect* effect) {
    return effect != nullptr ? static_cast<FakePlugin*>(effect->object) : nullptr;
}

intptr_t dispatcherEntry(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    FakePlugin* plugin = pluginOf(effect);
    if (plugin == nullptr) {
        std::fprintf(stderr, "fakeplug violation: dispatcher called without a valid AEffect\n");
        return 0;
    }
    return plugin->dispatch(opcode, index, value, ptr, opt);
}

void processReplacingEntry(vst::AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    if (FakePlugin* plugin = pluginOf(effect)) plugin->process(inputs, outputs, frames);
}

void processAccumulatingEntry(vst::AEffect*, float**, float**, int32_t) {
    std::fprintf(stderr, "fakeplug violation: host called the deprecated accumulating process\n");
}

void setParameterEntry(vst::AEffect* effect, int32_t index, float value) {
    if (FakePlugin* plugin = pluginOf(effect)) plugin->setParameter(index, value);
}

float getParameterEntry(vst::AEffect* effect, int32_t index) {
    FakePlugin* plugin = pluginOf(effect);
    return plugin != nullptr ? plugin->getParameter(index) : 0.0f;
}

// The effect record is filled in completely before the first call to host_, because the host is
// handed its address while this constructor is still running.
FakePlugin::FakePlugin(vst::HostCallback host, Mode mode) : host_(host), mode_(mode) {
    effect.magic = vst::kEffectMagic;
    effect.dispatcher = dispatcherEntry;
    effect.process = processAccumulatingEntry;
    effect.setParameter = setParameterEntry;
    effect.getParameter = getParameterEntry;
    effect.numPrograms = kNumPrograms;
    effect.numParams = kNumParams;
    effect.numInputs = 0;
    effect.numOutputs = 2;
    effect.flags = vst::EffectFlags::CanReplacing | vst::EffectFlags::ProgramChunks | vst::EffectFlags::IsSynth;
    effect.ioRatio = 1.0f;
    effect.object = this;
    effect.uniqueID = vst::makeFourCharCode('F', 'k', 'P', 'l');
    effect.version = 0x10203;
    effect.processReplacing = processReplacingEntry;

    // A JUCE plug-in calls back before the host has seen the AEffect, so
    // the host cannot know the instance yet; it must still answer.
    if (host_(&effect, static_cast<int32_t>(vst::HostOp::GetCurrentProcessLevel), 0, 0, nullptr, 0.0f) !=
        vst::kProcessLevelUser)
        violation("process level during construction is not 'user'");
    // The host returns the address of its time record as an integer, so nonzero means it had one.
    // A zero is no violation here; it is only remembered for the TimeInfoDuringEntry query.
    g_timeInfoDuringEntry = host_(&effect, static_cast<int32_t>(vst::HostOp::GetTime), 0, 0, nullptr, 0.0f) != 0;
}

// Reports and carries on: callers decide for themselves whether the input is still usable, and
// many go on with the request.
void FakePlugin::violation(const char* what) {
    violated_ = true;
    std::fprintf(stderr, "fakeplug violation: %s\n", what);
}

// Stops at the first nonzero byte, so a dirty buffer gives one message and not up to 256.
void FakePlugin::requireZeroedTextBuffer(const void* ptr) {
    if (ptr == nullptr) {
        violation("text request without a buffer");
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(ptr);
    for (size_t i = 0; i < kHostTextBuffer; ++i) {
        if (bytes[i] != 0) {
            violation("text buffer not zeroed over 256 bytes");
            return;
        }
    }
}

bool FakePlugin::writeText(void* ptr, const char* text) {
    // This has to run before snprintf, which would put its own text into the bytes being checked.
    requireZeroedTextBuffer(ptr);
    if (ptr == nullptr) return false;
    std::snprintf(static_cast<char*>(ptr), kHostTextBuffer, "%s", text);
    return true;
}

// Shows the live values in display units. Gain 0.5 gives "50.0", and Detune 0.25 gives (0.25 -
// 0.5) * 200 = "-50"; the plus flag in the format makes positive cents show their sign.
intptr_t FakePlugin::parameterText(int32_t opcode, int32_t index, void* ptr) {
    if (index < 0 || index >= kNumParams) {
        // A bad index still goes through writeText, so the host's buffer is checked in this case
        // too.
        writeText(ptr, "");
        return 0;
    }
    char text[32];
    const auto op = static_cast<vst::EffectOp>(opcode);
    if (op == vst::EffectOp::GetParamName)
        std::snprintf(text, sizeof text, "%s", index == 0 ? "Gain" : "Detune");
    else if (op == vst::EffectOp::GetParamLabel)
        std::snprintf(text, sizeof text, "%s", index == 0 ? "%" : "cents");
    else if (index == 0)
        std::snprintf(text, sizeof text, "%.1f", params_[0] * 100.0);
    else
        std::snprintf(text, sizeof text, "%+.0f", (params_[1] - 0.5) * 200.0);
    writeText(ptr, text);
    return 0;
}

intptr_t FakePlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (static_cast<vst::EffectOp>(opcode)) {
        case vst::EffectOp::Open:
            if (opened_) violation("opened twice");
            opened_ = true;
            return 0;
        case vst::EffectOp::Close:
            if (resumed_) violation("closed while resumed");
            // Frees the AEffect along with the plug-in, so no member may be touched after this
            // line and the host must drop its pointer.
            delete this;
            return 1;
        case vst::EffectOp::SetProgram:
            selectProgram(value);
            return 0;
        case vst::EffectOp::GetProgram:
            return currentProgram_;
        case vst::EffectOp::SetProgramName:
            if (ptr != nullptr) {
                // strncpy leaves no terminator when the source has 24 characters or more, so the
                // next line sets one. A 30-character name keeps its first 24.
                std::strncpy(programs_[currentProgram_].name, static_cast<const char*>(ptr), kProgramNameChars);
                programs_[currentProgram_].name[kProgramNameChars] = '\0';
            }
            return 0;
        case vst::EffectOp::GetProgramName:
            writeText(ptr, programs_[currentProgram_].name);
            return 0;
        case vst::EffectOp::GetParamLabel:
        case vst::EffectOp::GetParamDisplay:
        case vst::EffectOp::GetParamName:
            return parameterText(opcode, index, ptr);
        case vst::EffectOp::SetSampleRate:
            if (resumed_) violation("sample rate changed while resumed");
            // Written as a negated comparison so that NaN is reported too; opt <= 0 would let it
            // through.
            if (!(opt > 0.0f)) violation("non-positive sample rate");
            sampleRate_ = opt;
            return 0;
        case vst::EffectOp::SetBlockSize:
            if (resumed_) violation("block size changed while resumed");
            if (value <= 0) violation("non-positive block size");
            blockSize_ = static_cast<int32_t>(value);
            return 0;
        // A nonzero value resumes and zero suspends. Resuming restarts the frame count, silences
        // the voice and drops queued events, while parameters, programs and phase survive.
        case vst::EffectOp::MainsChanged:
            if (value != 0) {
                if (!opened_ || sampleRate_ <= 0.0 || blockSize_ <= 0)
                    violation("resumed before open, sample rate and block size");
                framesSinceResume_ = 0;
                voiceActive_ = false;
                pending_.clear();
            }
            resumed_ = value != 0;
            return 0;
        case vst::EffectOp::GetChunk:
            return getChunk(index, ptr);
        case vst::EffectOp::SetChunk:
            return setChunk(index, value, ptr);
        case vst::EffectOp::ProcessEvents:
            receiveEvents(static_cast<const vst::VstEvents*>(ptr));
            return 1;
        case vst::EffectOp::CanBeAutomated:
            // Only Gain answers yes, so a host querying both parameters meets both answers.
            return index == 0 ? 1 : 0;
        case vst::EffectOp::GetProgramNameIndexed:
            if (index < 0 || index >= kNumPrograms) return 0;
            return writeText(ptr, programs_[index].name) ? 1 : 0;
        case vst::EffectOp::GetPlugCategory:
            return 2;  // synth
        case vst::EffectOp::GetEffectName:
            return writeText(ptr, "FakePlug") ? 1 : 0;
        case vst::EffectOp::GetVendorString:
            return writeText(ptr, "Varnel Test") ? 1 : 0;
        case vst::EffectOp::GetProductString:
            return writeText(ptr, "FakePlug Synth") ? 1 : 0;
        case vst::EffectOp::GetVendorVersion:
            return 0x10203;
        case vst::EffectOp::CanDo: {
            const char* feature = static_cast<const char*>(ptr);
            if (feature == nullptr) return 0;
            for (const char* yes :
                 {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
                if (std::strcmp(feature, yes) == 0) return 1;
            // By the VST convention -1 is a definite no, while the 0 below means the plug-in does
            // not know the feature.
            if (std::strcmp(feature, "bypass") == 0 || std::strcmp(feature, "offline") == 0) return -1;
            return 0;
        }
        case vst::EffectOp::GetTailSize:
            return 0;
        case vst::EffectOp::GetVstVersion:
            return 2400;
        default:
            return 0;
    }
}

// An index out of range is ignored without a violation. Selecting program 1 stores and reports
// Gain 0.8, then Detune 0.25.
void FakePlugin::selectProgram(intptr_t program) {
    if (program < 0 || program >= kNumPrograms) return;
    currentProgram_ = static_cast<int32_t>(program);
    for (int32_t i = 0; i < kNumParams; ++i) {
        params_[i] = programs_[currentProgram_].values[i];
        // The new value is stored before this call, so a host that reads the parameter back from
        // inside the callback gets the value being reported.
        host_(&effect, static_cast<int32_t>(vst::HostOp::Automate), i, 0, nullptr, params_[i]);
    }
}

// Returns the size in bytes and stores the data's address through ptr. An index other than
// kChunkPreset is taken as a request for the whole bank.
intptr_t FakePlugin::getChunk(int32_t index, void* ptr) {
    if (ptr == nullptr) {
        violation("GetChunk without a pointer to receive the data");
        return 0;
    }
    if (index == vst::kChunkPreset) {
        PresetChunk preset{kPresetMagic, {params_[0], params_[1]}};
        chunk_.assign(reinterpret_cast<unsigned char*>(&preset),
                      reinterpret_cast<unsigned char*>(&preset) + sizeof preset);
    } else {
        BankChunk bank{};
        bank.magic = kBankMagic;
        bank.currentProgram = currentProgram_;
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            std::copy(programs_[p].values, programs_[p].values + kNumParams, bank.programs[p].values);
            // Copies just the 24 stored characters and leaves the terminator behind.
            std::memcpy(bank.programs[p].name, programs_[p].name, kProgramNameChars);
        }
        std::copy(params_, params_ + kNumParams, bank.currentValues);
        chunk_.assign(reinterpret_cast<unsigned char*>(&bank), reinterpret_cast<unsigned char*>(&bank) + sizeof bank);
    }
    *static_cast<void**>(ptr) = chunk_.data();
    return static_cast<intptr_t>(chunk_.size());
}

// Returns 1 when the chunk was taken and 0 when it was refused. Unlike selectProgram, it does not
// report the loaded values to the host as automation.
intptr_t FakePlugin::setChunk(int32_t index, intptr_t size, const void* data) {
    if (data == nullptr) {
        violation("SetChunk without data");
        return 0;
    }
    if (index == vst::kChunkPreset) {
        PresetChunk preset{};
        if (size != static_cast<intptr_t>(sizeof preset)) return 0;
        // The host's data may have any alignment, so it is copied into a local struct before a
        // field is read. The size test has to come first to keep this copy within the data.
        std::memcpy(&preset, data, sizeof preset);
        if (preset.magic != kPresetMagic) return 0;
        std::copy(preset.values, preset.values + kNumParams, params_);
        return 1;
    }
    BankChunk bank{};
    if (size != static_cast<intptr_t>(sizeof bank)) return 0;
    std::memcpy(&bank, data, sizeof bank);
    // All checks come before the first write, so a refused bank leaves the plug-in as it was. The
    // range check matters because currentProgram_ later indexes programs_ unchecked.
    if (bank.magic != kBankMagic || bank.currentProgram < 0 || bank.currentProgram >= kNumPrograms) return 0;
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        std::copy(bank.programs[p].values, bank.programs[p].values + kNumParams, programs_[p].values);
        std::memcpy(programs_[p].name, bank.programs[p].name, kProgramNameChars);
        programs_[p].name[kProgramNameChars] = '\0';
    }
    currentProgram_ = bank.currentProgram;
    std::copy(bank.currentValues, bank.currentValues + kNumParams, params_);
    return 1;
}

// Queues MIDI events for the next process call. Events sent while suspended are reported yet still
// queued, and the next resume discards them.
void FakePlugin::receiveEvents(const vst::VstEvents* events) {
    if (!resumed_) violation("events sent while suspended");
    if (events == nullptr) {
        violation("ProcessEvents without a VstEvents record");
        return;
    }
    if (events->numEvents < 0 || events->numEvents > kMaxEventsAccepted) {
        violation("implausible event count");
        return;
    }
    // The slots are reached by byte offset because the record is variable in length: numEvents,
    // not the declared array, says how many pointers follow.
    const auto* slots = reinterpret_cast<vst::VstEvent* const*>(reinterpret_cast<const unsigned char*>(events) +
                                                                offsetof(vst::VstEvents, events));
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const vst::VstEvent* event = slots[i];
        if (event == nullptr) {
            violation("null event pointer");
            continue;
        }
        // Events of other types are skipped silently, so they are neither played nor sent back.
        if (event->type != vst::kEventTypeMidi) continue;
        if (event->byteSize != static_cast<int32_t>(sizeof(vst::VstMidiEvent))) violation("MIDI event byteSize wrong");
        // Compares with the last queued event, so the order must also hold across several
        // ProcessEvents calls made before one block.
        if (!pending_.empty() && event->deltaFrames < pending_.back().deltaFrames)
            violation("events not sorted by deltaFrames");
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        pending_.push_back({midi->deltaFrames,
                            {static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                             static_cast<uint8_t>(midi->midiData[2])}});
    }
}

void FakePlugin::startNote(uint8_t note, uint8_t velocity) {
    voiceActive_ = true;
    voiceNote_ = note;
    // The amplitude is fixed at note-on: Gain 0.5 with velocity 64 gives 0.5 * 64 / 127, about
    // 0.252. Later Gain changes do not affect a note already sounding.
    voiceAmplitude_ = params_[0] * velocity / 127.0;
}

// A note-on with velocity 0 counts as a note-off, as MIDI defines it. Only the sounding note can
// be released: after 60 then 64, releasing 60 changes nothing, and releasing 64 gives silence
// without going back to 60.
void FakePlugin::applyEvent(const IncomingEvent& event) {
    const uint8_t kind = event.bytes[0] & 0xF0;
    if (kind == 0x90 && event.bytes[2] > 0)
        startNote(event.bytes[1], event.bytes[2]);
    else if ((kind == 0x80 || kind == 0x90) && voiceActive_ && event.bytes[1] == voiceNote_)
        voiceActive_ = false;
}

uint8_t FakePlugin::answerQuery(uint8_t query) {
    // Keeps a reply within a MIDI data byte. A tempo of 140 is answered as 127, and a host version
    // of 2400, divided by 100, as 24.
    const auto asByte = [](double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 127.0)); };
    if (query == Query::ProcessLevel)
        return asByte(static_cast<double>(
            host_(&effect, static_cast<int32_t>(vst::HostOp::GetCurrentProcessLevel), 0, 0, nullptr, 0.0f)));
    if (query == Query::HostVersionHundreds) return asByte(static_cast<double>(g_hostVersionSeenAtEntry / 100));
    if (query == Query::NoViolationsSoFar) return violated_ ? 0 : 1;
    if (query == Query::TimeInfoDuringEntry) return g_timeInfoDuringEntry ? 1 : 0;

    // Asked afresh for each query, so the answer describes the block being processed. The queries
    // above return early because they need no time record.
    const auto* time = reinterpret_cast<const vst::VstTimeInfo*>(
        host_(&effect, static_cast<int32_t>(vst::HostOp::GetTime), 0, 0, nullptr, 0.0f));
    if (time == nullptr) return 0;
    switch (query) {
        case Query::Playing:
            return (time->flags & vst::TimeInfoFlags::TransportPlaying) != 0 ? 1 : 0;
        case Query::Tempo:
            return asByte(std::round(time->tempo));
        case Query::TimeSigNumerator:
            return asByte(time->timeSigNumerator);
        case Query::TimeSigDenominator:
            return asByte(time->timeSigDenominator);
        case Query::WholeQuarterNotes:
            // The small offset keeps a position such as 2.9999999999, left by rounding, from
            // counting as 2. The mask makes the count wrap at 128, so quarter note 130 is answered
            // as 2.
            return static_cast<uint8_t>(static_cast<int64_t>(std::floor(time->ppqPos + 1e-9)) & 0x7F);
        case Query::SamplePosMatchesFramesProcessed:
            // An exact comparison, which holds only when the host's sample position started from 0
            // at the last resume.
            return time->samplePos == static_cast<double>(framesSinceResume_) ? 1 : 0;
        case Query::SampleRateKilohertz:
            return asByte(std::round(time->sampleRate / 1000.0));
        case Query::TimeFlagsComplete: {
            const int32_t needed =
                vst::TimeInfoFlags::TempoValid | vst::TimeInfoFlags::PpqPosValid | vst::TimeInfoFlags::TimeSigValid;
            return (time->flags & needed) == needed ? 1 : 0;
        }
        default:
            return 127;
    }
}

void FakePlugin::sendBack(const std::vector<IncomingEvent>& events) {
    if (events.empty()) return;
    // Sized in one step before addresses are taken below; growing it afterwards could move the
    // events and leave the slots dangling.
    outgoing_.assign(events.size(), vst::VstMidiEvent{});
    for (size_t i = 0; i < events.size(); ++i) {
        vst::VstMidiEvent& out = outgoing_[i];
        out.type = vst::kEventTypeMidi;
        out.byteSize = static_cast<int32_t>(sizeof out);
        out.deltaFrames = events[i].deltaFrames;
        for (int b = 0; b < 3; ++b) out.midiData[b] = static_cast<char>(events[i].bytes[b]);
    }
    // Reserves at least two slots even for one event, and the next line rounds the byte count up
    // to whole intptr_t elements.
    const size_t bytes = offsetof(vst::VstEvents, events) + std::max<size_t>(events.size(), 2) * sizeof(void*);
    outgoingRecord_.assign((bytes + sizeof(intptr_t) - 1) / sizeof(intptr_t), 0);
    auto* record = reinterpret_cast<vst::VstEvents*>(outgoingRecord_.data());
    record->numEvents = static_cast<int32_t>(events.size());
    auto* slots =
        reinterpret_cast<vst::VstEvent**>(reinterpret_cast<unsigned char*>(record) + offsetof(vst::VstEvents, events));
    for (size_t i = 0; i < events.size(); ++i) slots[i] = reinterpret_cast<vst::VstEvent*>(&outgoing_[i]);
    host_(&effect, static_cast<int32_t>(vst::HostOp::ProcessEvents), 0, 0, record, 0.0f);
}

// Checks the queued events, works out the replies, renders with the events applied at their
// frames, then sends the replies. The queue and the frame count change only at the end, because
// the earlier steps depend on both.
void FakePlugin::process(float** inputs, float** outputs, int32_t frames) {
    (void)inputs;
    if (!resumed_) violation("processReplacing while suspended");
    if (frames < 0 || frames > blockSize_) violation("block larger than the announced block size");
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) {
        violation("missing output buffers");
        return;
    }
    for (const IncomingEvent& event : pending_)
        if (event.deltaFrames < 0 || event.deltaFrames >= std::max(frames, 1))
            violation("event deltaFrames outside the block");

    // Replies are worked out before any audio is rendered, so each query sees the state at the
    // start of the block. Events that are no query are copied unchanged.
    std::vector<IncomingEvent> replies;
    for (const IncomingEvent& event : pending_) {
        IncomingEvent reply = event;
        if ((event.bytes[0] & 0xF0) == 0xB0 && event.bytes[1] == kQueryController)
            reply.bytes[2] = answerQuery(event.bytes[2]);
        replies.push_back(reply);
    }

    // Read once per block: 0.5 is no detune, and 0.75 gives +50 cents.
    const double cents = (params_[1] - 0.5) * 200.0;
    size_t nextEvent = 0;
    for (int32_t i = 0; i < frames; ++i) {
        // Events are applied before the sample at their frame is computed, so a note-on at
        // deltaFrames 10 is first heard in sample 10. One call may apply several events at the
        // same frame.
        for (; nextEvent < pending_.size() && pending_[nextEvent].deltaFrames <= i; ++nextEvent)
            applyEvent(pending_[nextEvent]);
        float sample = 0.0f;
        if (voiceActive_) {
            // Equal temperament around note 69 at 440 Hz; without detune, note 60 gives about
            // 261.63 Hz.
            const double frequency = 440.0 * std::pow(2.0, (voiceNote_ - 69) / 12.0 + cents / 1200.0);
            sample = static_cast<float>(voiceAmplitude_ * std::sin(phase_));
            // Advances after the sample is taken, so the very first note begins at sin(0) = 0. The
            // fmod keeps the phase below one turn, which preserves precision over long runs.
            phase_ = std::fmod(phase_ + 2.0 * kPi * frequency / sampleRate_, 2.0 * kPi);
        }
        outputs[0][i] = sample;
        outputs[1][i] = sample;
    }
    // Applies events placed beyond the last rendered frame, so a note-off there still ends its
    // note and an empty block still handles its events.
    for (; nextEvent < pending_.size(); ++nextEvent) applyEvent(pending_[nextEvent]);
    // Must follow the render loop, which would otherwise overwrite the NaN.
    if (mode_ == Mode::NanOutput && frames > 0) outputs[0][0] = outputs[1][0] = std::nanf("");

    sendBack(replies);
    pending_.clear();
    framesSinceResume_ += frames;
}

void FakePlugin::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParams) return;
    // Out-of-range values are clamped, so 1.5 is stored as 1. The host is not called back, as the
    // change came from its side.
    params_[index] = std::clamp(value, 0.0f, 1.0f);
}

float FakePlugin::getParameter(int32_t index) const {
    if (index < 0 || index >= kNumParams) return 0.0f;
    return params_[index];
}

// Shared by both exported entry points. It is marked maybe_unused because a build with both of
// them off has no caller.
[[maybe_unused]] vst::AEffect* createPlugin(vst::HostCallback host) {
    if (host == nullptr) return nullptr;
    // Runs ahead of the mode checks with a null effect, so even a load that yields no plug-in puts
    // this question to the host.
    g_hostVersionSeenAtEntry = host(nullptr, static_cast<int32_t>(vst::HostOp::Version), 0, 0, nullptr, 0.0f);
    const Mode mode = modeFromEnvironment();
    if (mode == Mode::NullEffect) return nullptr;
    if (mode == Mode::BadMagic) {
        // Static because a host must refuse it without ever closing it.
        static vst::AEffect impostor{};
        impostor.magic = 0x12345678;
        return &impostor;
    }
    // Ownership passes to the host with the returned pointer; only Close frees the object.
    auto* plugin = new FakePlugin(host, mode);
    return &plugin->effect;
}

}  // namespace

extern "C" {

#if FAKEPLUG_EXPORT_VSTPLUGINMAIN
__attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host) {
    return createPlugin(host);
}
#endif

#if FAKEPLUG_EXPORT_MAIN
// C++ reserves the name main for a program's entry, so the exported symbol is
// named through an assembler label instead.
__attribute__((visibility("default"))) vst::AEffect* fakeplugLegacyMain(vst::HostCallback host) __asm__("main");
vst::AEffect* fakeplugLegacyMain(vst::HostCallback host) {
    return createPlugin(host);
}
#endif

#if !FAKEPLUG_EXPORT_VSTPLUGINMAIN && !FAKEPLUG_EXPORT_MAIN
// Something to export, so the library is otherwise ordinary.
__attribute__((visibility("default"))) int fakeplugHasNoEntryPoint() {
    return 1;
}
#endif
}
