#pragma once

#include <string>

namespace tulvo
{

class Synth;
struct Voice;

using VoiceSetter = void (*) (Voice&, int value);
using SynthSetter = void (*) (Synth&, int value);
using RangedSetter = void (*) (Synth&, int index, int value);
using TextFunction = std::string (*) (const Synth&, int value);

// How one parameter's integer value reaches the engine: an engine setter, a
// setter serving a run of parameters, or a setter every sounding and every
// newly started voice receives. At most one of the three is set.
struct ParamBinding
{
    int index = 0;
    int value = -1;  // the last value set; -1 until the first one arrives
    VoiceSetter voiceSetter = nullptr;
    SynthSetter synthSetter = nullptr;
    RangedSetter rangedSetter = nullptr;
    TextFunction textFunction = nullptr;

    bool hasValue() const noexcept { return value >= 0; }

    void set (Synth& synth, int newValue);
    std::string getText (const Synth& synth, int v) const;
};

// A per-voice control function run every `period` internal samples of the
// voice's age, the first time at age 0.
struct VoiceTick
{
    void (*function) (Voice&) = nullptr;
    int period = 64;
};

} // namespace tulvo
