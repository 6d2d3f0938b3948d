#pragma once

#include "core/StereoFrame.h"
#include "filters/BiquadFilters.h"

#include <memory>

namespace tulvo
{

// Brings the internal-rate signal down to the host rate: an eighth-order
// elliptic low-pass per channel (flat within 0.05 dB to 0.1 of the internal
// rate, at least 63 dB down from 0.125 of it, the host rate's Nyquist
// frequency), then keeps every fourth frame.
//
// Once no voice has sounded for kQuietFrames host frames the filter tail has
// died away; from then on the filters are cleared and the output is exact
// silence, with no arithmetic, until a voice sounds again.
class Decimator
{
public:
    static constexpr int kFactor = 4;         // internal frames per host frame
    static constexpr int kQuietFrames = 4096; // host frames of tail before silence

    Decimator();
    ~Decimator();

    Decimator (const Decimator&) = delete;
    Decimator& operator= (const Decimator&) = delete;

    // `in` holds kFactor x `frames` internal-rate frames and is filtered in
    // place; `out` receives `frames` host-rate frames. `active` tells whether
    // a voice sounded in this chunk.
    void process (StereoFrame* out, StereoFrame* in, int frames, bool active) noexcept;

    // Host frames since a voice last sounded, held at kQuietFrames once
    // reached so it never overflows however long the plug-in stays quiet.
    int quietFrameCount() const noexcept { return quietFrames; }

private:
    void filterAndDecimate (StereoFrame* out, StereoFrame* in, int frames) noexcept;
    void writeSilence (StereoFrame* out, int frames) noexcept;

    std::unique_ptr<CBiquadFPU> filter1;
    std::unique_ptr<CBiquadFPU> filter2;
    int quietFrames = 0;
};

} // namespace tulvo
