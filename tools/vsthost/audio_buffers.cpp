/*
 * Owns silent-by-default float channels behind a plain pointer array, and scans such arrays for
 * peak level and non-finite samples.
 */
#include "audio_buffers.h"

#include <algorithm>
#include <cmath>

AudioBuffers::AudioBuffers(int channels, int32_t capacityFrames)
    : channelCount_(std::max(channels, 0)),
      storage_(static_cast<size_t>(channelCount_),
               std::vector<float>(static_cast<size_t>(std::max(capacityFrames, 1)))) {
    // The pointers stay valid because storage_ is not resized after this.
    for (auto& channel : storage_) pointers_.push_back(channel.data());
    pointers_.push_back(nullptr);
}

void AudioBuffers::clear() {
    for (auto& channel : storage_) std::fill(channel.begin(), channel.end(), 0.0f);
}

void SignalMeter::measure(const float* const* channels, int channelCount, int32_t frames) {
    for (int c = 0; c < channelCount; ++c) {
        for (int32_t i = 0; i < frames; ++i) {
            const float sample = channels[c][i];
            // NaN or infinity would spoil the running peak, so such samples are just counted.
            if (!std::isfinite(sample))
                ++nonFinite_;
            else
                peak_ = std::max(peak_, std::fabs(sample));
        }
    }
}
