#pragma once

#include "waves/ByteSource.h"
#include "waves/Wave.h"

#include <cstdint>

namespace tulvo
{

class WaveSet;

// One "shdr" record; positions count sample values from the start of the
// sample data.
struct SoundFontSampleHeader
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint32_t sampleRate = 0;
    std::uint8_t originalKey = 60;
    std::int8_t pitchCorrection = 0;
    std::uint16_t sampleLink = 0;
    std::uint16_t sampleType = 0;
};

// The generator values of one instrument zone that a wave needs.
struct SoundFontZone
{
    static constexpr std::uint16_t kNone = 0xFFFF;

    KeyRange keyRange;
    std::uint16_t sampleId = kNone;
    std::uint16_t sampleModes = 0;
    std::uint16_t overridingRootKey = kNone;
    std::int16_t startLoopOffset = 0;
    std::int16_t endLoopOffset = 0;
    std::int16_t startLoopCoarseOffset = 0;
    std::int16_t endLoopCoarseOffset = 0;
    std::int16_t coarseTune = 0;
    std::int16_t fineTune = 0;

    // Generator numbers outside this set are ignored.
    void apply (std::uint16_t generator, std::uint16_t amount) noexcept;
};

// The most file frames one SoundFont may decode into its set: as much as the
// longest single wave may hold. Counted once per stretch of sample data,
// however many zones play it.
constexpr std::uint64_t kMaxSoundFontFrames = Wave::kMaxFrames;

// Why readSoundFont gave false.
enum class SoundFontFailure
{
    none,
    unreadable,  // not a SoundFont, or records that do not hold together
    tooLarge     // its first instrument would decode more than kMaxSoundFontFrames
};

// Appends one wave per sample zone of the file's first instrument. On false
// the set is left as it was and `why`, when given, says why.
bool readSoundFont (WaveSet& set, ByteSource& stream, SoundFontFailure* why = nullptr);

} // namespace tulvo
