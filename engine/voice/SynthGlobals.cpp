#include "voice/SynthGlobals.h"

#include "core/EngineConstants.h"
#include "core/StereoFrame.h"
#include "modulators/Envelope.h"

namespace tulvo
{

namespace
{
// Room for one chunk plus slack: 264 stereo frames, and 260 frames of four lanes.
constexpr std::size_t kMixBlockBytes = 2112;
constexpr std::size_t kLaneBlockBytes = 4160;

// The render takes at most three mix blocks at once (mix buffer, distortion
// scratch, chorus) and the voice loop one lane block plus what the combine
// stages borrow; every block exists before the first render.
constexpr int kMixBlocks = 4;
constexpr int kLaneBlocks = 8;

static_assert (kMixBlockBytes >= sizeof (StereoFrame) * (kMaxRenderFrames + 8), "a mix block holds a whole render");
static_assert (kMixBlockBytes >= sizeof (StereoFrame) * kChunkSamples, "a mix block holds one chunk at the internal rate");
static_assert (kLaneBlockBytes >= sizeof (float) * kLanes * kChunkSamples, "a lane block holds one chunk of four lanes");
} // namespace

SynthGlobals::SynthGlobals()
    : mixPool (kMixBlockBytes, kMixBlocks),
      lanePool (kLaneBlockBytes, kLaneBlocks)
{
}

void SynthGlobals::setPortamento (int value) noexcept
{
    portamento = value;
    glideTicksRate = sampleRate;
    glideTicks = value == 0 ? 0 : millisecondsToTicks (expMap (value, 2.0f, 5000.0f), sampleRate);
}

void SynthGlobals::updateGlideTicks() noexcept
{
    if (glideTicksRate != sampleRate)
        setPortamento (portamento);
}

} // namespace tulvo
