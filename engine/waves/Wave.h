#pragma once

#include "waves/ByteSource.h"

#include <cstdint>
#include <memory>

namespace tulvo
{

struct SoundFontSampleHeader;
struct SoundFontZone;

// The MIDI keys a wave serves, both ends included.
struct KeyRange
{
    std::uint8_t lowest = 0;
    std::uint8_t highest = 255;

    bool contains (int key) const noexcept { return key >= lowest && key <= highest; }
};

// The 2x interpolator every loaded sample goes through. `in` must be readable
// from 21 values before its first to 21 values after its last; `out` receives
// 2 x count values.
void Upsample2x (std::int16_t* out, const std::int16_t* in, std::uint32_t count) noexcept;

// One user sample: 16-bit mono at twice its file rate. Filled once on the
// loading thread, then only read by the audio thread.
//
// After a successful load the loop, when there is one (loopCount >= 1), lies
// inside the data: 0 <= loopStart < loopEnd <= frameCount (a loop the file
// places otherwise is dropped, and the sample plays once through); `samples`
// holds frameCount + kTailValues values, so an interpolating reader may look
// one value past any index below frameCount.
class Wave
{
public:
    static constexpr int kFrontGuard = 42;
    static constexpr int kBackGuard = 128;
    static constexpr int kTailValues = 16;

    // Beyond these a file is taken as damaged rather than as a sound:
    // 2^26 frames is about 25 minutes at 44.1 kHz.
    static constexpr std::uint32_t kMaxFrames = 1u << 26;
    static constexpr std::uint32_t kMaxSampleRate = 1000000;

    Wave() noexcept = default;
    virtual ~Wave();

    Wave (const Wave&) = delete;
    Wave& operator= (const Wave&) = delete;

    // True when a usable sample was read. A failed load leaves the object
    // partly filled; the caller discards it.
    bool LoadWav (ByteSource& stream);

    // `stream` stands at the sample's first value; `header` gives frames and
    // loop relative to its start field.
    bool LoadSoundFontSample (ByteSource& stream, const SoundFontSampleHeader& header, const SoundFontZone& zone);

    // The zone's own settings over the stored samples of `decoded`, a wave
    // loaded from the same header's data, which both then hold: zones that
    // play one sample keep one copy of it.
    bool ShareSoundFontSample (const Wave& decoded, const SoundFontSampleHeader& header, const SoundFontZone& zone);

    // Makes `values` the stored samples (frameCount of them plus the tail);
    // other waves may hold them too.
    void useSamples (std::shared_ptr<std::int16_t[]> values) noexcept;

    void Upsample();

    bool hasLoop() const noexcept { return loopCount >= 1; }

    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;

    std::int32_t rootKey = 60;
    std::int32_t loopCount = 0;
    std::int32_t loopStart = 0;
    std::int32_t loopEnd = 0;
    float fraction = 0.0f;

    std::uint32_t frameCount = 0;
    std::int16_t* samples = nullptr;  // into sampleData
    float cycleLength = 0.0f;
    KeyRange keyRange;

private:
    bool ReadFormat (ByteSource& stream, std::uint32_t chunkSize);
    bool ReadData (ByteSource& stream, std::uint32_t chunkSize);
    bool ReadSampler (ByteSource& stream, std::uint32_t chunkSize);
    bool allocate (std::uint32_t frames);
    bool takeSoundFontZone (const SoundFontSampleHeader& header, const SoundFontZone& zone);
    void computeCycleLength() noexcept;
    void continueLoopIntoGuards() noexcept;
    void copyLoopStartPastEnd() noexcept;
    void dropLoopOutsideData() noexcept;
    void release() noexcept;

    std::int16_t* rawData() const noexcept { return raw + kFrontGuard; }

    std::shared_ptr<std::int16_t[]> sampleData;
    std::int16_t* raw = nullptr;  // owned, 32-byte aligned, only while loading
};

} // namespace tulvo
