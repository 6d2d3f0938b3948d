#include "wavebanks/WaveLoader.h"

#include "waves/SoundFont.h"
#include "waves/Wave.h"

int InputStreamByteSource::read (void* destination, int bytes)
{
    // JUCE streams assert on a negative count, and a few report an error as
    // a negative result.
    if (destination == nullptr || bytes <= 0)
        return 0;
    return juce::jmax (0, stream.read (destination, bytes));
}

bool InputStreamByteSource::isExhausted() { return stream.isExhausted(); }

std::int64_t InputStreamByteSource::getPosition() { return stream.getPosition(); }

bool InputStreamByteSource::setPosition (std::int64_t position)
{
    return stream.setPosition (juce::jmax<std::int64_t> (0, position));
}

std::int64_t InputStreamByteSource::getTotalLength() { return stream.getTotalLength(); }

namespace WaveLoader
{

namespace
{
Result read (juce::InputStream& stream, const juce::String& member)
{
    InputStreamByteSource source (stream);
    Result result;

    if (member.toLowerCase().endsWith (".wav"))
    {
        auto wave = std::make_unique<tulvo::Wave>();
        if (wave->LoadWav (source))
            result.set = std::make_unique<tulvo::WaveSet> (wave.release());
    }
    else
    {
        auto set = std::make_unique<tulvo::WaveSet>();
        if (tulvo::readSoundFont (*set, source))
            result.set = std::move (set);
    }

    result.outcome = result.set != nullptr ? Outcome::loaded : Outcome::failed;
    return result;
}

// A folder member is a name directly inside the folder; anything that would
// make the child path leave it, or name the folder itself, is refused.
bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".."
        && ! name.containsChar ('/') && ! name.containsChar (juce::File::getSeparatorChar());
}
} // namespace

Result load (const juce::File& bank, const juce::String& member)
{
    if (bank.isDirectory())
    {
        if (! isPlainFileName (member))
            return { Outcome::failed, nullptr };

        const auto file = bank.getChildFile (member);
        if (file.getParentDirectory() != bank)
            return { Outcome::failed, nullptr };

        // Opened even when the file is gone: reading it then fails, which
        // marks the wave as failed.
        juce::FileInputStream stream (file);
        return read (stream, member);
    }

    // An empty File or an unreadable archive has no entries. The member is
    // found only by its exact stored name inside this archive, so no name
    // can open anything but one of its entries.
    juce::ZipFile archive (bank);
    const int index = archive.getIndexOfFileName (member, false);
    if (index < 0)
        return {};

    std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (index));
    if (stream == nullptr)
        return {};

    return read (*stream, member);  // the stream goes before the archive
}

} // namespace WaveLoader
