// The host's own declarations of the VST 2.4 binary interface. Everything here
// mirrors memory layouts and numbers that a plug-in binary was compiled
// against, so nothing may be reordered or resized; the static_asserts at the
// bottom pin the layouts for both 64-bit and 32-bit builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

// Declared ahead of its definition because the callback types take an AEffect pointer and the
// record in turn stores those callbacks.
struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using DispatcherFunction = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                        float opt);
using ProcessFunction = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleFunction = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterFunction = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterFunction = float (*)(AEffect* effect, int32_t index);
using EntryFunction = AEffect* (*)(HostCallback host);

// Packs the first character into the highest byte, so 'V','s','t','P' gives 0x56737450. Each char
// passes through unsigned char first; a negative char would otherwise sign-extend and overwrite
// the bytes above it.
constexpr int32_t makeFourCharCode(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = makeFourCharCode('V', 's', 't', 'P');
// VST writes its version as a decimal number, so 2400 means 2.4.
constexpr int32_t kHostVersion = 2400;

// The record a plug-in's entry function returns, and the first argument of each call into the
// plug-in. Field order and natural alignment make up the contract: with 8-byte pointers, 4 padding
// bytes follow magic and put dispatcher at 8, while with 4-byte pointers it sits at 4.
struct AEffect {
    int32_t magic;
    DispatcherFunction dispatcher;
    ProcessFunction process;  // deprecated accumulating variant; never called by this host
    SetParameterFunction setParameter;
    GetParameterFunction getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    // In 64-bit builds the five int32_t fields above end at 60, so 4 padding bytes move this one
    // to 64.
    intptr_t resvd1;
    intptr_t resvd2;
    // Latency the plug-in reports, in sample frames.
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;  // the plug-in's
    void* user;    // the host's: this host keeps its per-instance state here
    int32_t uniqueID;
    int32_t version;
    // Overwrites the output buffers, where process adds to what they already hold.
    ProcessFunction processReplacing;
    ProcessDoubleFunction processDoubleReplacing;
    // Reserved space that belongs to the record's size: 136 + 56 = 192 bytes in 64-bit builds, 88
    // + 56 = 144 in 32-bit ones.
    char future[56];
};

namespace EffectFlags {
// Bits of AEffect::flags, set by the plug-in to announce what it supports.
constexpr int32_t HasEditor = 1 << 0;
constexpr int32_t CanReplacing = 1 << 4;
constexpr int32_t ProgramChunks = 1 << 5;
constexpr int32_t IsSynth = 1 << 8;
constexpr int32_t NoSoundInStop = 1 << 9;
constexpr int32_t CanDoubleReplacing = 1 << 12;
}  // namespace EffectFlags

// Opcodes the host passes to AEffect::dispatcher. The meaning of index, value, ptr and opt changes
// with the opcode. Values are written out because the numbering has gaps; an implicit value after
// a gap would call a different operation.
enum class EffectOp : int32_t {
    Open = 0,
    Close = 1,
    // The program number travels in value.
    SetProgram = 2,
    GetProgram = 3,
    SetProgramName = 4,
    GetProgramName = 5,
    // For the three parameter strings, index selects the parameter and ptr is a caller's buffer
    // that the plug-in fills.
    GetParamLabel = 6,
    GetParamDisplay = 7,
    GetParamName = 8,
    SetSampleRate = 10,  // rate travels in opt
    SetBlockSize = 11,   // size travels in value
    MainsChanged = 12,   // value 1 resumes, 0 suspends
    // ptr is an ERect**: the plug-in stores a pointer to its own rectangle there.
    EditGetRect = 13,
    // ptr is the native parent window the editor attaches itself to.
    EditOpen = 14,
    EditClose = 15,
    EditIdle = 19,
    GetChunk = 23,  // index 0 bank, 1 preset; ptr is a void** receiving the data
    SetChunk = 24,  // index as GetChunk; value is the byte size
    // ptr is a VstEvents record, sent before the process call whose block the events belong to.
    ProcessEvents = 25,
    CanBeAutomated = 26,
    // index selects the program, so its name can be read without switching to it.
    GetProgramNameIndexed = 29,
    GetPlugCategory = 35,
    GetEffectName = 45,
    GetVendorString = 47,
    GetProductString = 48,
    GetVendorVersion = 49,
    CanDo = 51,  // 1 yes, -1 no, 0 don't know
    GetTailSize = 52,
    GetVstVersion = 58,
};

// Opcodes in the other direction, passed by the plug-in to HostCallback. The numbers overlap with
// EffectOp: 8 is ProcessEvents here but GetParamName there.
enum class HostOp : int32_t {
    Automate = 0,
    Version = 1,
    WantMidi = 6,
    // The answer is a VstTimeInfo pointer returned as intptr_t; value carries the TimeInfoFlags
    // the plug-in is interested in.
    GetTime = 7,
    ProcessEvents = 8,
    IOChanged = 13,
    SizeWindow = 15,
    GetCurrentProcessLevel = 23,
    CanDo = 37,
    UpdateDisplay = 42,
    BeginEdit = 43,
    EndEdit = 44,
};

// Answers to HostOp::GetCurrentProcessLevel.
constexpr intptr_t kProcessLevelUser = 1;
constexpr intptr_t kProcessLevelRealtime = 2;

// A bank holds all programs, a preset just the current one. Passed as index with GetChunk and
// SetChunk.
constexpr int32_t kChunkBank = 0;
constexpr int32_t kChunkPreset = 1;

// Transport state for a block. The eight doubles come first and take 64 bytes, the six int32_t
// fields 24, so the size is 88 on both targets without padding.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

namespace TimeInfoFlags {
// The low bits describe the transport state; the Valid bits say which VstTimeInfo fields have been
// filled in, and a reader should ignore a field whose bit is clear.
constexpr int32_t TransportChanged = 1;
constexpr int32_t TransportPlaying = 1 << 1;
constexpr int32_t CycleActive = 1 << 2;
constexpr int32_t Recording = 1 << 3;
constexpr int32_t NanosValid = 1 << 8;
constexpr int32_t PpqPosValid = 1 << 9;
constexpr int32_t TempoValid = 1 << 10;
constexpr int32_t BarsValid = 1 << 11;
constexpr int32_t CyclePosValid = 1 << 12;
constexpr int32_t TimeSigValid = 1 << 13;
constexpr int32_t SmpteValid = 1 << 14;
constexpr int32_t ClockValid = 1 << 15;
}  // namespace TimeInfoFlags

constexpr int32_t kEventTypeMidi = 1;
constexpr int32_t kEventTypeSysex = 6;

// The common view of an event. Its first four fields match those of the MIDI and sysex structs, so
// type can be read here before casting to the specific struct.
struct VstEvent {
    int32_t type;
    int32_t byteSize;  // size of the event minus the first two fields
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

// Same 32 bytes as VstEvent, with the note fields and MIDI bytes laid over data.
struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Unlike the other two events this one holds pointers, so its size differs by target: five int32_t
// fields end at 20, and resvd1 starts at 24 in 64-bit builds but at 20 in 32-bit ones.
struct VstMidiSysexEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// Really a variable-length record: `events` continues for numEvents pointers,
// so the two declared slots are only the minimum.
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// Edges rather than a size: width is right - left and height is bottom - top.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

constexpr bool kPointersAre64Bit = sizeof(void*) == 8;

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "only 32-bit and 64-bit targets");
static_assert(sizeof(intptr_t) == sizeof(void*), "intptr_t must hold a pointer");
// Size and offsets are checked separately, since swapping two fields of equal size would leave the
// size unchanged.
static_assert(sizeof(AEffect) == (kPointersAre64Bit ? 192 : 144), "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == (kPointersAre64Bit ? 8 : 4), "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == (kPointersAre64Bit ? 40 : 20), "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == (kPointersAre64Bit ? 64 : 40), "AEffect layout");
static_assert(offsetof(AEffect, object) == (kPointersAre64Bit ? 96 : 64), "AEffect layout");
static_assert(offsetof(AEffect, user) == (kPointersAre64Bit ? 104 : 68), "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == (kPointersAre64Bit ? 112 : 72), "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == (kPointersAre64Bit ? 120 : 80), "AEffect layout");
static_assert(offsetof(AEffect, future) == (kPointersAre64Bit ? 136 : 88), "AEffect layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(sizeof(VstMidiSysexEvent) == (kPointersAre64Bit ? 48 : 32), "VstMidiSysexEvent layout");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == (kPointersAre64Bit ? 32 : 24), "VstMidiSysexEvent layout");
static_assert(offsetof(VstEvents, events) == (kPointersAre64Bit ? 16 : 8), "VstEvents layout");
static_assert(sizeof(ERect) == 8, "ERect layout");

}  // namespace vst
