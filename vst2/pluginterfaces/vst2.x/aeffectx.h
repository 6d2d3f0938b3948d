// Varnel's own declaration of the VST 2.4 extensions: events, time info, pins,
// speaker arrangements and the extended opcodes. Included by JUCE's wrapper
// inside `namespace Vst2 { }` right after aeffect.h.

#ifndef VARNEL_VST2_AEFFECTX_H
#define VARNEL_VST2_AEFFECTX_H

#include "aeffect.h"  // resolves to ours: same folder, and guarded

#if defined(_WIN64) || defined(__x86_64__) || defined(__LP64__) || defined(_M_X64)
// Uses the same test that selects VstIntPtr in aeffect.h; the two must agree, or the size checks
// below would expect the wrong layout.
#define VARNEL_VST2_64BIT 1
#else
#define VARNEL_VST2_64BIT 0
#endif

enum AEffectXOpcodes
{
    // Numbering continues from AEffectOpcodes, and both sets go through the same dispatcher, so a
    // value may not be used twice across the two enums. ptr is the VstEvents record.
    effProcessEvents            = 25,
    effCanBeAutomated           = 26,
    effString2Parameter         = 27,
    // index selects the program and ptr receives its name, leaving the current program unchanged.
    effGetProgramNameIndexed    = 29,
    // For this and the output variant, index is the pin and ptr a VstPinProperties to fill in.
    effGetInputProperties       = 33,
    effGetOutputProperties      = 34,
    // Answered with a VstPlugCategory value.
    effGetPlugCategory          = 35,
    // Two pointers to VstSpeakerArrangement: the input layout in value, the output layout in ptr.
    effSetSpeakerArrangement    = 42,
    effSetBypass                = 44,
    effGetEffectName            = 45,
    effGetVendorString          = 47,
    effGetProductString         = 48,
    effGetVendorVersion         = 49,
    effVendorSpecific           = 50,
    // ptr is a string naming the capability; the answer is 1 for yes, -1 for no and 0 for don't
    // know.
    effCanDo                    = 51,
    effGetTailSize              = 52,
    effKeysRequired             = 57,
    // Answered with the interface version in the form of kVstVersion, 2400 for 2.4.
    effGetVstVersion            = 58,
    effGetCurrentMidiProgram    = 63,
    effGetSpeakerArrangement    = 69,
    effSetTotalSampleToProcess  = 73,
    // value is one of VstProcessPrecision.
    effSetProcessPrecision      = 77,
    effGetNumMidiInputChannels  = 78,
    effGetNumMidiOutputChannels = 79
};

// JUCE declares a variable of this type, so it must be a named enum.
enum AudioMasterOpcodesX
{
    // Host opcodes are numbered apart from the effect opcodes: 8 is audioMasterProcessEvents here,
    // but effGetParamName when sent to the plug-in.
    audioMasterWantMidi               = 6,
    // The host returns a VstTimeInfo pointer cast to VstIntPtr; value holds the flags of the
    // fields asked for.
    audioMasterGetTime                = 7,
    audioMasterProcessEvents          = 8,
    audioMasterIOChanged              = 13,
    // index is the requested width and value the height.
    audioMasterSizeWindow             = 15,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterVendorSpecific         = 35,
    audioMasterCanDo                  = 37,
    audioMasterUpdateDisplay          = 42,
    // Begin and end enclose the audioMasterAutomate calls of one gesture, with index naming the
    // parameter, so a host can record it as a single edit.
    audioMasterBeginEdit              = 43,
    audioMasterEndEdit                = 44
};

enum VstStringLengthsX
{
    // The label and name lengths also size arrays in VstPinProperties and VstSpeakerProperties, so
    // changing them changes a binary layout.
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8
};

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect  = 1,
    kPlugCategSynth   = 2
};

enum VstProcessPrecision
{
    // Selects the sample type: float buffers through processReplacing or double buffers through
    // processDoubleReplacing.
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

//------------------------------------------------------------------------------
// Events

enum VstEventTypes
{
    // Stored in an event's type field; it decides whether to cast to VstMidiEvent or
    // VstMidiSysexEvent.
    kVstMidiType  = 1,
    kVstSysExType = 6
};

struct VstEvent
{
    // The first four fields are the same in each event struct, so type is readable before the
    // cast.
    VstInt32 type;
    VstInt32 byteSize;     // bytes after this field and the next
    VstInt32 deltaFrames;  // sample offset into the current block
    VstInt32 flags;
    char data[16];
};

struct VstEvents
{
    // The number of valid pointers in events, which may exceed the two declared slots.
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];  // really numEvents long: hosts allocate as many as they send
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Starts at byte 24, after six VstInt32 fields. A short MIDI message uses up to three of the
    // four bytes.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Length in bytes of the message sysexDump points to; the message itself lies outside this
    // struct.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

static_assert (sizeof (VstEvent) == 32, "VstEvent layout");
static_assert (sizeof (VstMidiEvent) == 32, "VstMidiEvent layout");
// In 64-bit builds 20 bytes of integers, 4 of padding and three 8-byte fields make 48; in 32-bit
// builds 20 + 12 = 32.
static_assert (sizeof (VstMidiSysexEvent) == (VARNEL_VST2_64BIT ? 48 : 32), "VstMidiSysexEvent layout");

//------------------------------------------------------------------------------
// Time info

enum VstTimeInfoFlags
{
    // The low four bits report transport state, while the Valid bits mark which VstTimeInfo fields
    // the host filled in.
    kVstTransportChanged     = 1,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    // The numbering jumps from 7 to 10, so the explicit values have to stay.
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

struct VstTimeInfo
{
    // Position in sample frames, whereas ppqPos and the bar and cycle positions count quarter
    // notes. tempo is in beats per minute.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    // Counted in subframes, 80 to a frame.
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    // Distance to the nearest MIDI clock, which ticks 24 times per quarter note.
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

// 8 doubles and 6 integers: 64 + 24 = 88, the same on both targets.
static_assert (sizeof (VstTimeInfo) == 88, "VstTimeInfo layout");

//------------------------------------------------------------------------------
// Pins and speakers

enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    // Tells the reader that arrangementType is meaningful.
    kVstPinUseSpeaker = 1 << 2
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// 64 + 4 + 4 + 8 + 48 = 128, so the reserved tail has to shrink if a field is ever added.
static_assert (sizeof (VstPinProperties) == 128, "VstPinProperties layout");

enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty       = -1,
    kSpeakerArrMono        = 0,
    // From here the values count up by one, so order is what defines them; an entry inserted or
    // removed shifts the rest.
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102
};

// Checking the last value catches a missing or extra entry, though not two that were swapped.
static_assert (kSpeakerArr102 == 28, "speaker arrangement numbering");

enum VstSpeakerType
{
    // Speakers count from 1, unlike the arrangements, where 0 is a real layout.
    kSpeakerL = 1,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2
};

static_assert (kSpeakerLfe2 == 19, "speaker type numbering");

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    // A VstSpeakerType value.
    VstInt32 type;
    char future[28];
};

// Four floats, the name, the type and the reserved bytes: 16 + 64 + 4 + 28 = 112.
static_assert (sizeof (VstSpeakerProperties) == 112, "VstSpeakerProperties layout");

struct VstSpeakerArrangement
{
    VstInt32 type;
    // Says how many entries of speakers are in use.
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];  // JUCE reads up to eight
};

//------------------------------------------------------------------------------
// Editor rectangle

struct ERect
{
    // 16-bit edges in this exact order; width is right - left and height is bottom - top.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

static_assert (sizeof (ERect) == 8, "ERect layout");

#endif
