/*
 * Adds to each input's change since the last frame the previous output times the pole, with x1 and
 * y1 carrying both channels across blocks. The count of quiet frames decides whether process
 * filters the buffer, overwrites it with the decaying tail or leaves it alone. A new rate moves
 * the pole but keeps that state and count.
 */
#include "effects/DcBlocker.h"

#include <cmath>

namespace tulvo
{

namespace
{

constexpr int kDefaultHostRate = 44100;

// 2 pi x 35 Hz.
constexpr double kCornerRadians = 219.9114857512855;

// Below this the tail is inaudible; flushing it stops the feedback from
// running on in ever smaller numbers.
constexpr double kFlushLevel = 2.3283064365386963e-10;  // 2^-32

inline double flushed (double y) noexcept
{
    return std::fabs (y) < kFlushLevel ? 0.0 : y;
}

} // namespace

DcBlocker::DcBlocker() noexcept
{
    setPoleFor (kDefaultHostRate);
}

void DcBlocker::setPoleFor (int rate) noexcept
{
    hostRate = rate;
    // At 44100 Hz this gives about 0.99501.
    coefficient = 1.0 - kCornerRadians / (double) rate;
}

void DcBlocker::setHostRate (int rate) noexcept
{
    if (rate > 0 && rate != hostRate)
        setPoleFor (rate);
}

void DcBlocker::clearState() noexcept
{
    x1[0] = x1[1] = 0.0;
    y1[0] = y1[1] = 0.0;
}

void DcBlocker::reset() noexcept
{
    clearState();
    quietFrames = 0;
}

bool DcBlocker::process (StereoFrame* buffer, int frames, bool anyVoice) noexcept
{
    if (frames <= 0)
        return anyVoice || quietFrames < kQuietFrameLimit;

    const double r = coefficient;

    if (anyVoice)
    {
        quietFrames = 0;
        double xl = x1[0], xr = x1[1], yl = y1[0], yr = y1[1];
        for (int i = 0; i < frames; ++i)
        {
            const double inL = buffer[i].left;
            const double inR = buffer[i].right;
            yl = flushed (inL - xl + r * yl);
            yr = flushed (inR - xr + r * yr);
            xl = inL;
            xr = inR;
            buffer[i].left = (float) yl;
            buffer[i].right = (float) yr;
        }
        x1[0] = xl; x1[1] = xr; y1[0] = yl; y1[1] = yr;
        return true;
    }

    const int quietBefore = quietFrames;
    // Comparing with the room left avoids a sum that could overflow: at 4000, a block of 512
    // exceeds the remaining 96 and the count stops at 4096.
    quietFrames = frames >= kQuietFrameLimit - quietBefore ? kQuietFrameLimit : quietBefore + frames;

    // Testing the count from before this block lets the block that reaches the limit still write
    // its tail: in blocks of 512, eight quiet ones return true and the ninth false.
    if (quietBefore >= kQuietFrameLimit)
    {
        clearState();
        return false;
    }

    // Nothing sounded, so the input is taken as silence and only the tail of
    // what came before is written.
    double xl = x1[0], xr = x1[1], yl = y1[0], yr = y1[1];
    for (int i = 0; i < frames; ++i)
    {
        // Only the first quiet frame subtracts a stored input; after that xl and xr are zero and
        // the output just shrinks by r.
        yl = flushed (-xl + r * yl);
        yr = flushed (-xr + r * yr);
        xl = xr = 0.0;
        buffer[i].left = (float) yl;
        buffer[i].right = (float) yr;
    }
    x1[0] = xl; x1[1] = xr; y1[0] = yl; y1[1] = yr;
    return true;
}

} // namespace tulvo
