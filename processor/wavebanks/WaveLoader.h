#pragma once

#include <juce_core/juce_core.h>

#include "waves/ByteSource.h"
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
    unchanged   // no such member in an archive: nothing to report
};

struct Result
{
    Outcome outcome = Outcome::unchanged;
    std::unique_ptr<tulvo::WaveSet> set;
};

// Reads one member of a wave bank, a folder or a ZIP archive, into a new
// set: one wave from a ".wav" member, one per zone of the first instrument
// of any other. Takes no lock; decoding can take long.
Result load (const juce::File& bank, const juce::String& member);
} // namespace WaveLoader
