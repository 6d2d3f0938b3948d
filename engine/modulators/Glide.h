#pragma once

namespace tulvo
{

// Portamento of a voice's base pitch (a float note number), advanced once
// per control tick in one of five modes.
struct Glide
{
    enum Mode
    {
        linear,
        exponential99,   // leaves 1 % of the distance after the glide time
        exponentialCent, // leaves one cent after the glide time
        linearOctave,    // |distance| + 12 semitones per glide time
        glissando        // linear, heard in semitone steps
    };

    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;  // 0 = at rest
    float coef99 = 0.0f;
    float coef1c = 0.0f;
    float octStep = 0.0f;
    // Ticks left of a linear glide: summed in single precision its steps
    // miss the target by many ticks either way, so the count places it.
    int ticksLeft = 0;

    void jumpTo (float pitch) noexcept
    {
        current = target = pitch;
        step = 0.0f;
    }

    void start (float newTarget, int ticks) noexcept;
    void tick (int mode) noexcept;

    // The pitch heard: glissando rounds to whole semitones.
    float heardPitch (int mode) const noexcept;
};

} // namespace tulvo
