#pragma once

#include <string>

namespace tulvo
{
class Wave;
}

namespace DrevSynth
{

// What the engine calls back into the plug-in that owns it. The engine holds
// a plain pointer and never owns or deletes its host.
class Host
{
public:
    virtual ~Host() = default;

    // An integer turned into a display text. The engine never calls it.
    virtual std::string getText (int value) = 0;

    // The current program's sample for an oscillator (0..2) and MIDI note, or
    // null for silence. Called on the audio thread.
    virtual tulvo::Wave* getWave (int oscillator, int note) = 0;

    // The value text of a parameter may have changed. Called on the audio thread.
    virtual void notify (int parameterIndex) = 0;
};

} // namespace DrevSynth
