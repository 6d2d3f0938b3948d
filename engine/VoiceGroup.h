#pragma once

#include <cstdint>

namespace tulvo
{

struct SynthGlobals;

constexpr int kLanes = 4;
constexpr std::uint32_t kFadeSamples = 512;

// The audio-rate state of four voices, one per SSE lane, in
// structure-of-arrays form; signal buffers are frames x 4 floats, lane k of
// frame n at index 4n + k.
struct alignas (64) VoiceGroup
{
    std::uint32_t laneMask = 0;  // bit k while lane k has a voice
    // Internal samples since each lane's voice started. 64 bits, so an age
    // never wraps however long a note is held.
    std::uint64_t age[kLanes] {};
    std::uint32_t fade[kLanes] {};  // fade-out samples left, 0 when not fading
    SynthGlobals* globals = nullptr;

    bool hasLane (int lane) const noexcept { return (laneMask >> lane) & 1u; }

    void startLane (int lane) noexcept;
    void clearLane (int lane) noexcept;

    // Renders n internal samples of all four lanes into `lanes` (n x 4 floats)
    // and counts the fades down.
    void render (float* lanes, int n) noexcept;
};

} // namespace tulvo
