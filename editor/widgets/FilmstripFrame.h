#pragma once

#include <cmath>

// Filmstrips hold 128 frames; a proportion 0..1 of a range picks one of them.
inline constexpr int filmstripFrames = 128;

// The frame for a proportion: min (127, int (float (p) x 128)), truncated.
// Anything at or below 0, and NaN (a range without extent), is frame 0;
// anything at or above 1 the last frame.
inline int filmstripFrame (double proportion) noexcept
{
    if (! (proportion > 0.0))
        return 0;

    if (proportion >= 1.0)
        return filmstripFrames - 1;

    const int frame = (int) ((float) proportion * (float) filmstripFrames);
    return frame < filmstripFrames - 1 ? frame : filmstripFrames - 1;
}
