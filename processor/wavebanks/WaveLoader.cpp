#include "wavebanks/WaveLoader.h"

#include "waves/SoundFont.h"
#include "waves/Wave.h"

#include <new>
#include <vector>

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
Result read (tulvo::ByteSource& source, const juce::String& member)
{
    Result result;
    result.outcome = Outcome::failed;

    if (member.toLowerCase().endsWith (".wav"))
    {
        auto wave = std::make_unique<tulvo::Wave>();
        if (wave->LoadWav (source))
            result.set = std::make_unique<tulvo::WaveSet> (wave.release());
    }
    else
    {
        auto set = std::make_unique<tulvo::WaveSet>();
        auto why = tulvo::SoundFontFailure::none;
        if (tulvo::readSoundFont (*set, source, &why))
            result.set = std::move (set);
        else if (why == tulvo::SoundFontFailure::tooLarge)
            result.outcome = Outcome::tooLarge;
    }

    if (result.set != nullptr)
        result.outcome = Outcome::loaded;
    return result;
}

// Everything the stream yields, up to one byte past the bound so that a
// member beyond it can be told from one that ends exactly there. The stream's
// own idea of its length is not asked.
bool readWhole (juce::InputStream& stream, std::vector<std::uint8_t>& bytes)
{
    constexpr int kPiece = 1 << 16;
    try
    {
        std::vector<std::uint8_t> piece (kPiece);
        for (;;)
        {
            const auto had = static_cast<std::int64_t> (bytes.size());
            const int wanted = (int) juce::jmin<std::int64_t> (kPiece, kMaxArchiveMemberBytes + 1 - had);
            const int got = wanted > 0 ? juce::jmax (0, stream.read (piece.data(), wanted)) : 0;
            if (got == 0)
                return true;
            bytes.insert (bytes.end(), piece.begin(), piece.begin() + got);
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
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
        InputStreamByteSource source (stream);
        return read (source, member);
    }

    // An empty File or an unreadable archive has no entries. The member is
    // found only by its exact stored name inside this archive, so no name
    // can open anything but one of its entries.
    juce::ZipFile archive (bank);
    const int index = archive.getIndexOfFileName (member, false);
    if (index < 0)
        return {};

    std::vector<std::uint8_t> bytes;
    {
        std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (index));
        if (stream == nullptr)
            return {};
        if (! readWhole (*stream, bytes))
            return { Outcome::tooLarge, nullptr };
    }  // the stream goes before the archive

    if ((std::int64_t) bytes.size() > kMaxArchiveMemberBytes)
        return { Outcome::tooLarge, nullptr };

    tulvo::MemoryByteSource source (bytes.data(), bytes.size());
    return read (source, member);
}

} // namespace WaveLoader
