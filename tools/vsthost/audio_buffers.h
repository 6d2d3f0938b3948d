// Planar float buffers in the float** shape processReplacing wants.
#pragma once

#include <cstdint>
#include <vector>

class AudioBuffers {
public:
    AudioBuffers(int channels, int32_t capacityFrames);

    // Never null, even with no channels: plug-ins do not all check.
    float** channels() { return pointers_.data(); }
    const float* const* channels() const { return pointers_.data(); }
    int channelCount() const { return channelCount_; }

    void clear();

private:
    int channelCount_;
    std::vector<std::vector<float>> storage_;
    std::vector<float*> pointers_;
};

// Peak of the finite samples and a count of the others, over everything
// measured so far.
class SignalMeter {
public:
    void measure(const float* const* channels, int channelCount, int32_t frames);
    float peak() const { return peak_; }
    int64_t nonFiniteCount() const { return nonFinite_; }

private:
    float peak_ = 0.0f;
    int64_t nonFinite_ = 0;
};

// The most channels a plug-in may declare before it is taken to be garbage
// rather than a big surround instrument.
constexpr int kMaxPluginChannels = 256;
