/*
 * Adds echoes to a stereo signal in place, reading each channel's ring a set distance behind a
 * shared write position and writing input plus feedback at that position. The setters keep the raw
 * left and right values, so a change of sync, rate or tempo can derive both lengths again.
 * Processing marks the rings as used, which tells a later reset whether there is anything to
 * clear.
 */
#include "effects/StereoDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tulvo
{

namespace
{

constexpr int kDefaultHostRate = 44100;
constexpr float kDefaultSixteenthsPerSecond = 8.0f;  // 120 beats per minute
constexpr std::uint32_t kRingMask = StereoDelay::kRingSize - 1;

// Written into the rings with the input, changing sign every frame, so that
// a decaying echo never reaches the denormal range.
constexpr float kAntiDenormal = 1e-14f;

constexpr float kOneOver127 = 0.007874016f;

inline int clampValue (int value) noexcept
{
    return std::clamp (value, 0, 127);
}

} // namespace

StereoDelay::StereoDelay() noexcept
    : antiDenormal (kAntiDenormal),
      hostRate (kDefaultHostRate),
      framesPerSixteenth ((float) kDefaultHostRate / kDefaultSixteenthsPerSecond)
{
    updateLengths();
}

void StereoDelay::setMix (int value) noexcept
{
    const int v = clampValue (value);
    send = (float) (v * v) * 6.200012e-5f;  // 1 / 127^2: 127 sends at full level
}

void StereoDelay::setFeedback (int value) noexcept
{
    // Staying below 1 makes each repeat quieter than the one before, so the echoes die away.
    feedback = (float) clampValue (value) * 0.0077952757f;  // 127 gives 0.99
}

void StereoDelay::setLeft (int value) noexcept
{
    leftValue = clampValue (value);
    updateLengths();
}

void StereoDelay::setRight (int value) noexcept
{
    rightValue = clampValue (value);
    updateLengths();
}

void StereoDelay::setSync (int value) noexcept
{
    sync = value != 0;
    updateLengths();
}

void StereoDelay::setCross (int value) noexcept
{
    cross = value != 0;
}

void StereoDelay::setTiming (int rate, float sixteenthsPerSecond) noexcept
{
    if (rate > 0)
        hostRate = rate;

    const float tempo = std::isfinite (sixteenthsPerSecond) && sixteenthsPerSecond > 0.0f
                            ? sixteenthsPerSecond
                            : kDefaultSixteenthsPerSecond;
    // Runs even when the rate was ignored, so a new tempo still takes effect at the rate held
    // before.
    framesPerSixteenth = (float) hostRate / tempo;
    updateLengths();
}

int StereoDelay::computeLength (int value) const noexcept
{
    const float x = (float) clampValue (value) * kOneOver127;

    float length;
    if (sync)
    {
        // Whole sixteenths from 1 to 16, with half a sixteenth for values 0 to 7, which floor to
        // 0. At 44100 and the default tempo, 64 gives 8 sixteenths, or 44100 frames.
        const float sixteenths = std::max (0.5f, std::floor (16.0f * x));
        length = sixteenths * framesPerSixteenth;
    }
    else
    {
        // The square gives finer steps at short lengths: 64 at 44100 gives 11199 frames, about a
        // quarter of a second.
        length = x * x * (float) hostRate;  // up to one second
    }

    // Clamped while still a float: a very slow tempo gives a length no int holds.
    if (! (length < (float) kMaxLength))
        return kMaxLength;
    // The minimum matters for value 0 without sync: an offset of 0 would read the slot about to be
    // overwritten, which is a whole ring old, not a delay of nothing.
    return std::max (kMinLength, (int) length);
}

void StereoDelay::updateLengths() noexcept
{
    leftFrames = computeLength (leftValue);
    rightFrames = computeLength (rightValue);
}

void StereoDelay::reset() noexcept
{
    if (! used)
        return;

    std::memset (leftRing, 0, sizeof (leftRing));
    std::memset (rightRing, 0, sizeof (rightRing));
    antiDenormal = kAntiDenormal;
    leftTap = rightTap = 0.0f;
    writePosition = 0;
    used = false;
}

void StereoDelay::process (StereoFrame* buffer, int frames) noexcept
{
    if (frames <= 0)
        return;

    used = true;

    const std::uint32_t leftOffset = (std::uint32_t) leftFrames;
    const std::uint32_t rightOffset = (std::uint32_t) rightFrames;

    for (int n = 0; n < frames; ++n)
    {
        const float inL = buffer[n].left;
        const float inR = buffer[n].right;
        const std::uint32_t i = writePosition & kRingMask;

        // The unsigned subtraction may wrap below zero and the mask brings it back into the ring:
        // position 5 less 16 reads slot 131061.
        leftTap = leftRing[(i - leftOffset) & kRingMask];
        rightTap = rightRing[(i - rightOffset) & kRingMask];

        if (cross)
        {
            // The mono input enters the left ring only; each echo crosses over.
            leftRing[i] = rightTap * feedback + ((send * inL + send * inR) * 0.5f + antiDenormal);
            // An impulse is heard on the left after the left length, then on the right after the
            // right length more, losing one feedback factor at each crossing.
            rightRing[i] = leftTap * feedback;
        }
        else
        {
            leftRing[i] = send * inL + antiDenormal + leftTap * feedback;
            rightRing[i] = send * inR + antiDenormal + rightTap * feedback;
        }

        ++writePosition;
        antiDenormal = -antiDenormal;

        // The tap is added without the feedback factor, so the first echo has the send level and
        // feedback shows from the second on.
        buffer[n].left = inL + leftTap;
        buffer[n].right = inR + rightTap;
    }
}

} // namespace tulvo
