#pragma once

#include "core/StereoFrame.h"
#include "filters/BiquadFilters.h"

#include <memory>

namespace tulvo
{

// The distortion stage of the master section, the one effect that runs at the
// internal rate (so its shapers alias less): nine shapers with a drive and a
// wet/dry mix, then a high shelf at 723 Hz for the tone. It works in place on
// the voice mix, on the engine's +-32768 scale.
class Distortion
{
public:
    enum Type
    {
        overdrive,
        foldback,
        clip,
        asym,
        scream,
        quantize,
        sampleAndHold,
        sampleAndHoldClip,
        sampleAndHoldAsym,
        kNumTypes
    };

    // Internal frames without a sounding voice after which the stage stands
    // aside: by then its input has been silent long enough for every tail
    // to have died away.
    static constexpr int kQuietFrames = 4096;

    // Throws std::bad_alloc when the tone filter cannot be made: the stage
    // cannot run without it, and the engine's construction fails as a whole.
    Distortion();

    Distortion (const Distortion&) = delete;
    Distortion& operator= (const Distortion&) = delete;

    //--------------------------------------------------------------------------
    // Parameter setters, taking the parameters' integer values; a value
    // outside the range is held at its nearest end.

    void setMix (int value) noexcept;     // "Distortion Mix", 0..127
    void setAmount (int value) noexcept;  // "Distortion Amount", 0..127
    void setTone (int value) noexcept;    // "Distortion Tone", 0..127 (64 is nearly flat)
    void setType (int value) noexcept;    // "Distortion Type", a Type

    //--------------------------------------------------------------------------
    // Audio thread

    // Processes `frames` internal-rate frames of `buffer` in place. `rate` is
    // the internal sample rate in whole Hz; `scratch` is room for `frames`
    // frames that "scream" works in (null makes it use a little room of its
    // own on the stack); `active` tells whether a voice sounded in this chunk.
    void process (StereoFrame* buffer, int frames, int rate, StereoFrame* scratch, bool active) noexcept;

    // Forgets every trace of earlier audio (filter states, the held frame,
    // the quiet time) but keeps the settings: for when the stage is switched
    // on again, so it does not replay what it held when it was switched off.
    void reset() noexcept;

    // Internal frames processed since a voice last sounded, held at
    // kQuietFrames once reached.
    int quietFrameCount() const noexcept { return quietFrames; }

private:
    void updateCoefficients (int rate) noexcept;
    void updateToneFilter (int rate) noexcept;
    void clearFilterStates() noexcept;
    void runScream (float* samples, int frames, StereoFrame* scratch) noexcept;
    void screamPiece (float* samples, int frames, float* highPassed) noexcept;
    void runShaper (float* samples, int frames) noexcept;
    template <typename Shaper>
    void shapeSamples (float* samples, int frames, Shaper shaper) noexcept;
    template <typename Shaper>
    void shapeHeldSamples (float* samples, int frames, Shaper shaper) noexcept;

    StereoFrame highPassY1 {};
    StereoFrame highPassX1 {};
    float highPassCoefficient = 0.0f;
    StereoFrame lowPassState {};
    float lowPassCoefficient = 0.0f;
    std::unique_ptr<CBiquadSSE> toneFilter;  // lanes 0 and 1: left and right
    int quantizeLevels = 0;
    float drive = 0.0f;
    float mix = 0.0f;
    float toneDb = 0.0f;
    float holdPhase = 0.0f;
    float holdIncrement = 0.0f;
    StereoFrame heldFrame {};
    int lastRate = 0;
    int quietFrames = 0;  // held at kQuietFrames once reached, so it cannot overflow
    int type = overdrive;
    bool toneDirty = false;
};

} // namespace tulvo
