#pragma once

#include "core/StereoFrame.h"

namespace tulvo
{

// Removes a constant offset from the host-rate output: a one-pole, one-zero
// high-pass with its corner at 35 Hz. While nothing sounds it lets its own
// tail ring out for a while without reading the buffer, then stops working
// altogether.
class DcBlocker
{
public:
    static constexpr double kCornerHz = 35.0;
    static constexpr int kQuietFrameLimit = 4096;

    DcBlocker() noexcept;

    // The render loop calls this every block with the host rate; only a
    // change of rate recomputes the pole. A rate of 0 or less is ignored.
    void setHostRate (int hostRate) noexcept;

    // Clears the filter state, so that a blocker switched back on does not
    // answer an edge between the old signal and the new one.
    void reset() noexcept;

    // Filters `frames` frames in place. `anyVoice` tells whether a voice
    // sounded in this block. Returns false once nothing has sounded for
    // kQuietFrameLimit frames; the buffer is then left as it came.
    bool process (StereoFrame* buffer, int frames, bool anyVoice) noexcept;

    double pole() const noexcept { return coefficient; }

private:
    void setPoleFor (int hostRate) noexcept;
    void clearState() noexcept;

    double x1[2] {};
    double y1[2] {};
    double coefficient = 0.0;
    int hostRate = 0;
    int quietFrames = 0;  // saturates at kQuietFrameLimit
};

} // namespace tulvo
