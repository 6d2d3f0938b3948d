// Varnel's own declaration of the VST 2.4 plug-in binary interface: the effect
// record, its callbacks, the core opcodes and flags.
//
// JUCE's VST wrapper includes this file inside `namespace Vst2 { }`, so it may
// include nothing and use built-in types only. Values are the interface's
// binary facts; every layout is checked below for the target being compiled.

#ifndef VARNEL_VST2_AEFFECT_H
#define VARNEL_VST2_AEFFECT_H

// The build checks this marker so that no other copy of the interface found on
// the include path can be compiled in our place.
#define VARNEL_VST2_INTERFACE 1

#define kVstVersion 2400

#if defined(_WIN64) || defined(__x86_64__) || defined(__LP64__) || defined(_M_X64)
typedef long long VstIntPtr;  // JUCE's pointer_sized_int on 64-bit targets
#else
typedef int VstIntPtr;
#endif
typedef int VstInt32;
typedef short VstInt16;

static_assert (sizeof (VstIntPtr) == sizeof (void*), "VstIntPtr must be pointer-sized");
static_assert (sizeof (VstInt32) == 4 && sizeof (VstInt16) == 2, "fixed-width integers");

struct AEffect;

typedef VstIntPtr (*audioMasterCallback) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (*AEffectDispatcherProc) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);
typedef void (*AEffectProcessProc) (AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
typedef void (*AEffectSetParameterProc) (AEffect* effect, VstInt32 index, float parameter);
typedef float (*AEffectGetParameterProc) (AEffect* effect, VstInt32 index);

// 'VstP'
enum { kEffectMagic = 0x56737450 };

struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // accumulating process of VST 1; unused by 2.4 hosts
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;

    VstIntPtr resvd1;
    VstIntPtr resvd2;

    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;

    void* object;  // the plug-in's own
    void* user;    // the host's own

    VstInt32 uniqueID;
    VstInt32 version;

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__LP64__) || defined(_M_X64)
static_assert (sizeof (AEffect) == 192, "AEffect layout (64-bit)");
#else
static_assert (sizeof (AEffect) == 144, "AEffect layout (32-bit)");
#endif

enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

enum AEffectOpcodes
{
    effOpen            = 0,
    effClose           = 1,
    effSetProgram      = 2,
    effGetProgram      = 3,
    effSetProgramName  = 4,
    effGetProgramName  = 5,
    effGetParamLabel   = 6,
    effGetParamDisplay = 7,
    effGetParamName    = 8,
    effSetSampleRate   = 10,
    effSetBlockSize    = 11,
    effMainsChanged    = 12,
    effEditGetRect     = 13,
    effEditOpen        = 14,
    effEditClose       = 15,
    effEditIdle        = 19,
    effIdentify        = 22,
    effGetChunk        = 23,
    effSetChunk        = 24
};

enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,
    audioMasterVersion  = 1
};

enum VstStringLengths
{
    kVstMaxProgNameLen   = 24,
    kVstMaxParamStrLen   = 8,
    kVstMaxVendorStrLen  = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

#endif
