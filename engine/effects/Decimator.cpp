#include "effects/Decimator.h"

namespace tulvo
{

namespace
{
struct Stage
{
    float c1, c2, b0, b1;
};

// Four sections of unity gain at DC that cascade into the elliptic low-pass,
// kept as the single-precision values they were designed in.
constexpr Stage kStageA { 1.438928f, -0.5385863f, 0.033752214f, 0.03215393f };
constexpr Stage kStageB { 1.4673859f, -0.68603116f, 0.1909022f, -0.16315916f };
constexpr Stage kStageC { 1.5036885f, -0.84399396f, 0.47987148f, -0.61943746f };
constexpr Stage kStageD { 1.5459844f, -0.954735f, 0.6874288f, -0.96610695f };

void load (CBiquadFPU::Section& section, const Stage& stage) noexcept
{
    section.c1 = stage.c1;
    section.c2 = stage.c2;
    section.b0 = stage.b0;
    section.b1 = stage.b1;
    section.b2 = stage.b0;
}

void load (CBiquadFPU& filter, const Stage& first, const Stage& second) noexcept
{
    load (filter.sections[CBiquadFPU::leftFirst], first);
    load (filter.sections[CBiquadFPU::rightFirst], first);
    load (filter.sections[CBiquadFPU::leftSecond], second);
    load (filter.sections[CBiquadFPU::rightSecond], second);
}

void clearState (CBiquadFPU& filter) noexcept
{
    for (auto& section : filter.sections)
        section.x1 = section.x2 = section.y1 = section.y2 = 0.0;
}
} // namespace

Decimator::Decimator()
    : filter1 (std::make_unique<CBiquadFPU>()),
      filter2 (std::make_unique<CBiquadFPU>())
{
    load (*filter1, kStageA, kStageB);
    load (*filter2, kStageC, kStageD);
}

Decimator::~Decimator() = default;

void Decimator::process (StereoFrame* out, StereoFrame* in, int frames, bool active) noexcept
{
    if (frames > 0)
    {
        if (active || quietFrames < kQuietFrames)
            filterAndDecimate (out, in, frames);
        else
            writeSilence (out, frames);
    }

    if (active)
        quietFrames = 0;
    else if (frames > 0)
        quietFrames = frames >= kQuietFrames - quietFrames ? kQuietFrames : quietFrames + frames;
}

void Decimator::filterAndDecimate (StereoFrame* out, StereoFrame* in, int frames) noexcept
{
    float* const samples = &in[0].left;
    filter1->process (samples, kFactor * frames);
    filter2->process (samples, kFactor * frames);

    // The low-pass leaves nothing above the host's Nyquist frequency, so
    // keeping one frame of every four aliases nothing audible.
    for (int k = 0; k < frames; ++k)
        out[k] = in[kFactor * k];
}

void Decimator::writeSilence (StereoFrame* out, int frames) noexcept
{
    // Cleared here, the filters start the next sounding chunk from rest
    // instead of from a tail that ended long ago.
    clearState (*filter1);
    clearState (*filter2);
    for (int k = 0; k < frames; ++k)
        out[k] = StereoFrame { 0.0f, 0.0f };
}

} // namespace tulvo
