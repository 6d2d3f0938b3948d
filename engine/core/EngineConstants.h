#pragma once

// The engine's shape, shared by every unit from the kernels up: four voices
// share one SSE vector, and everything runs at four times the host rate in
// chunks that the control ticks divide evenly.

namespace tulvo
{

constexpr int kLanes = 4;                 // voices per SSE vector, one per lane
constexpr int kNumVoices = 64;            // voice slots
constexpr int kOversampling = 4;          // internal samples per host frame
constexpr int kMaxRenderFrames = 256;     // host frames one render call takes at most
constexpr int kChunkFrames = 64;          // host frames per voice chunk
constexpr int kChunkSamples = kChunkFrames * kOversampling;
constexpr int kTickPeriod = 64;           // internal samples between voice control ticks

} // namespace tulvo
