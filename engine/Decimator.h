#pragma once

#include "StereoFrame.h"

namespace tulvo
{

// Brings the internal-rate signal down to the host rate: `in` holds 4 x
// `frames` frames, `out` receives `frames`. Until the elliptic low-pass is in
// place it keeps every fourth frame.
class Decimator
{
public:
    void process (StereoFrame* out, StereoFrame* in, int frames, bool active) noexcept;
};

} // namespace tulvo
