/*
 * Plain picking without a filter; reads never fall behind writes, so `out` may be `in`.
 */
#include "Decimator.h"

#include "Synth.h"

namespace tulvo
{

void Decimator::process (StereoFrame* out, StereoFrame* in, int frames, bool) noexcept
{
    for (int i = 0; i < frames; ++i)
        out[i] = in[kOversampling * i];
}

} // namespace tulvo
