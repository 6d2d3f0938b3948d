#pragma once

#include "core/StereoFrame.h"

#include <cstdint>

namespace tulvo
{

// The stereo echo: one delay ring per channel, with free lengths of up to a
// second or lengths in sixteenth notes of the host tempo, feedback, and a
// cross mode in which the echoes alternate between the channels. The dry
// signal passes at full level; the mix only sets how much enters the rings.
// The rings are part of the object (1 MiB), so it belongs inside the engine
// object, never on a stack.
class StereoDelay
{
public:
    static constexpr int kRingSize = 1 << 17;
    static constexpr int kMinLength = 16;
    static constexpr int kMaxLength = kRingSize - 1;

    StereoDelay() noexcept;

    StereoDelay (const StereoDelay&) = delete;
    StereoDelay& operator= (const StereoDelay&) = delete;

    // Raw parameter values: "Delay Mix", "Delay Feedback", "Delay Left",
    // "Delay Right" (0..127), "Delay Sync" and "Delay Cross" (0 or 1).
    void setMix (int value) noexcept;
    void setFeedback (int value) noexcept;
    void setLeft (int value) noexcept;
    void setRight (int value) noexcept;
    void setSync (int value) noexcept;
    void setCross (int value) noexcept;

    // The render loop calls this every block with the host rate and the host
    // tempo in sixteenth notes per second; the lengths follow any change. A
    // rate of 0 or less is ignored; a tempo that is not a positive number
    // counts as 120 beats per minute.
    void setTiming (int hostRate, float sixteenthsPerSecond) noexcept;

    // Length in host frames for a "Delay Left" or "Delay Right" value under
    // the current sync switch, rate and tempo.
    int computeLength (int value) const noexcept;

    // Empties the rings, so that a delay switched on again starts from
    // silence. Cheap when the delay has not run since the last reset.
    void reset() noexcept;

    void process (StereoFrame* buffer, int frames) noexcept;

    int leftLength() const noexcept { return leftFrames; }
    int rightLength() const noexcept { return rightFrames; }
    bool isSynced() const noexcept { return sync; }
    bool hasRun() const noexcept { return used; }

private:
    void updateLengths() noexcept;

    std::uint32_t writePosition = 0;  // wraps; only its low 17 bits index the rings
    float leftTap = 0.0f;
    float rightTap = 0.0f;
    float antiDenormal;
    int leftFrames = kMinLength;
    int rightFrames = kMinLength;
    float send = 0.0f;
    float feedback = 0.0f;
    bool cross = false;
    bool sync = false;
    bool used = false;
    int leftValue = 0;
    int rightValue = 0;
    int hostRate;
    float framesPerSixteenth;

    float leftRing[kRingSize] {};
    float rightRing[kRingSize] {};
};

} // namespace tulvo
