#pragma once

namespace tulvo
{

// One frame of the engine's interleaved stereo buffers, left then right, on a
// +-32768 scale. Every output stage works in place on arrays of them.
struct StereoFrame
{
    float left;
    float right;
};

} // namespace tulvo
