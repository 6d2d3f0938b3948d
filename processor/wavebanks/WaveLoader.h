#pragma once

#include <juce_core/juce_core.h>

#include "waves/ByteSource.h"
#include "waves/Wave.h"
#include "waves/WaveSet.h"

#include <memory>

// Lets the engine's wave readers read a JUCE stream. The stream is borrowed.
class InputStreamByteSource final : public tulvo::ByteSource
{
public:
    explicit InputStreamByteSource (juce::InputStream& source) noexcept : stream (source) {}

    int read (void* destination, int bytes) override;
    bool isExhausted() override;
    std::int64_t getPosition() override;
    bool setPosition (std::int64_t position) override;
    std::int64_t getTotalLength() override;

private:
    juce::InputStream& stream;
};

namespace WaveLoader
{
enum class Outcome
{
    loaded,     // `set` holds the waves
    failed,     // the member could not be read as a WAV or SoundFont file
    tooLarge,   // the member would cost more than one wave may: refused
    unchanged   // no such member in an archive: nothing to report
};

// The most bytes an archive member may hand out: a stereo WAV of the longest
// wave with room for its other chunks. Archives declare their members'
// sizes, and a declared size is only a claim.
constexpr std::int64_t kMaxArchiveMemberBytes = 4 * static_cast<std::int64_t> (tulvo::Wave::kMaxFrames) + (1 << 20);

struct Result
{
    Outcome outcome = Outcome::unchanged;
    std::unique_ptr<tulvo::WaveSet> set;
};

// Reads one member of a wave bank, a folder or a ZIP archive, into a new
// set: one wave from a ".wav" member, one per zone of the first instrument
// of any other. An archive member is first read whole, so its length is what
// its stream really yields, never what the archive declares. Takes no lock;
// decoding can take long.
Result load (const juce::File& bank, const juce::String& member);
} // namespace WaveLoader
