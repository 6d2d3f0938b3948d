#include "processor/support/TemporaryHome.h"
#include "support/WaveTestSupport.h"
#include "VarnelAudioProcessor.h"
#include "wavebanks/WaveLoader.h"
#include "waves/SoundFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace wavetest;

namespace
{

struct SampleHeader
{
    std::uint32_t start, end;
};

// A SoundFont whose first instrument has one zone per entry of `zones`, each
// playing the sample header it names. `declaredDataBytes` is written as the
// size of the sample data chunk (0: its real size).
Bytes soundFont (const std::vector<std::int16_t>& values, const std::vector<SampleHeader>& headers,
                 const std::vector<std::uint16_t>& zones, std::uint32_t declaredDataBytes = 0)
{
    Bytes smplChunk;
    putId (smplChunk, "smpl");
    const Bytes data = pcm (values);
    put32 (smplChunk, declaredDataBytes != 0 ? declaredDataBytes : static_cast<std::uint32_t> (data.size()));
    append (smplChunk, data);

    Bytes inst, ibag, igen, shdr;
    auto name20 = [] (Bytes& b) { b.resize (b.size() + 20, 'n'); };
    name20 (inst);
    put16 (inst, 0);
    name20 (inst);
    put16 (inst, static_cast<std::uint32_t> (zones.size()));
    for (std::size_t z = 0; z < zones.size(); ++z)
    {
        put16 (ibag, static_cast<std::uint32_t> (z));
        put16 (ibag, 0);
        put16 (igen, 53);  // sampleID
        put16 (igen, zones[z]);
    }
    put16 (ibag, static_cast<std::uint32_t> (zones.size()));
    put16 (ibag, 0);
    put32 (igen, 0);
    for (const SampleHeader& h : headers)
    {
        name20 (shdr);
        for (std::uint32_t v : { h.start, h.end, h.start, h.end, 44100u })
            put32 (shdr, v);
        shdr.push_back (60);
        shdr.push_back (0);
        put16 (shdr, 0);
        put16 (shdr, 1);
    }
    shdr.resize (shdr.size() + 46, 0);

    Bytes pdta = chunk ("inst", inst);
    append (pdta, chunk ("ibag", ibag));
    append (pdta, chunk ("igen", igen));
    append (pdta, chunk ("shdr", shdr));

    Bytes body = list ("sdta", smplChunk);
    append (body, list ("pdta", pdta));
    return riff ("sfbk", body);
}

Bytes monoWav (int frames, std::uint32_t declaredDataBytes = 0)
{
    Bytes body = fmt (1, 44100);
    putId (body, "data");
    const Bytes data = pcm (ramp (frames));
    put32 (body, declaredDataBytes != 0 ? declaredDataBytes : static_cast<std::uint32_t> (data.size()));
    append (body, data);
    return riff ("WAVE", body);
}

// A stream of zeros that never holds them in memory.
class ZeroStream final : public juce::InputStream
{
public:
    explicit ZeroStream (juce::int64 length) : total (length) {}
    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override { position = juce::jlimit<juce::int64> (0, total, p); return true; }
    int read (void* destination, int bytes) override
    {
        const int n = (int) juce::jmin<juce::int64> (bytes, total - position);
        std::memset (destination, 0, (size_t) juce::jmax (0, n));
        position += juce::jmax (0, n);
        return juce::jmax (0, n);
    }

private:
    juce::int64 total, position = 0;
};

// Archive bytes with one entry; `compression` 0 stores it.
Bytes zipOf (const juce::String& name, juce::InputStream* content, int compression)
{
    juce::ZipFile::Builder builder;
    builder.addEntry (content, compression, name, juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

Bytes zipOf (const juce::String& name, const Bytes& content, int compression)
{
    return zipOf (name, new juce::MemoryInputStream (content.data(), content.size(), true), compression);
}

// Makes the archive's directory claim `size` bytes for its entry, as the
// stored size too when the entry is not compressed.
void declareEntrySize (Bytes& zip, std::uint32_t size)
{
    for (std::size_t i = 0; i + 46 <= zip.size(); ++i)
    {
        if (zip[i] != 0x50 || zip[i + 1] != 0x4b || zip[i + 2] != 0x01 || zip[i + 3] != 0x02)
            continue;
        const bool compressed = zip[i + 10] != 0 || zip[i + 11] != 0;
        for (std::size_t at : { i + 24, compressed ? i + 24 : i + 20 })
            for (int b = 0; b < 4; ++b)
                zip[at + (std::size_t) b] = static_cast<std::uint8_t> (size >> (8 * b));
        return;
    }
    FAIL() << "no directory entry";
}

void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
}

class WaveLoaderTest : public ::testing::Test
{
protected:
    juce::File waves() const { return home.dataFolder().getChildFile ("Waves"); }

    TemporaryHome home;
};

} // namespace

TEST_F (WaveLoaderTest, ArchiveMemberSizesAreWhatItsStreamYields)
{
    // The sizes inside the files claim 2^26 frames; each holds 1000.
    const std::uint32_t claimedBytes = 2 * tulvo::Wave::kMaxFrames;
    const Bytes wav = monoWav (1000, claimedBytes);
    const Bytes sf2 = soundFont (ramp (1000), { { 0, tulvo::Wave::kMaxFrames } }, { 0 }, claimedBytes);

    struct Case { const char* member; const Bytes* content; int compression; };
    const Case cases[] = {
        { "claim.wav", &wav, 0 }, { "claim.wav", &wav, 9 },
        { "claim.sf2", &sf2, 0 }, { "claim.sf2", &sf2, 9 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (juce::String (c.member) + " at level " + juce::String (c.compression));
        Bytes zip = zipOf (c.member, *c.content, c.compression);
        declareEntrySize (zip, 0x7FFFFFF0u);
        const auto archive = waves().getChildFile ("Claims.mvk");
        writeBytes (archive, zip);
        const auto folder = waves().getChildFile ("Folder.mvk");
        writeBytes (folder.getChildFile (c.member), *c.content);

        const auto zipped = WaveLoader::load (archive, c.member);
        const auto plain = WaveLoader::load (folder, c.member);

        // Read as the same bytes in a folder read.
        ASSERT_EQ (zipped.outcome, plain.outcome);
        if (juce::String (c.member).endsWith (".wav"))
        {
            EXPECT_EQ (zipped.outcome, WaveLoader::Outcome::failed);  // its data chunk is short
            continue;
        }
        ASSERT_EQ (zipped.outcome, WaveLoader::Outcome::loaded);
        ASSERT_EQ (zipped.set->waves.size(), 1u);
        // Two upsampled frames per two bytes really there. A stored entry that
        // claims more runs on to the end of the archive; an inflated one ends
        // with its data, as the file in the folder does.
        const auto& wave = *zipped.set->waves[0];
        EXPECT_LE (wave.frameCount, c.compression != 0 ? sf2.size() : zip.size());
        if (c.compression != 0)
            EXPECT_EQ (wave.frameCount, plain.set->waves[0]->frameCount);
    }
}

TEST_F (WaveLoaderTest, ArchiveMemberBeyondTheBoundIsRefusedUnread)
{
    // Zeros deflate to almost nothing, so a small archive can unpack to more
    // than any wave may cost.
    const auto archive = waves().getChildFile ("Zeros.mvk");
    writeBytes (archive, zipOf ("zeros.wav", new ZeroStream (WaveLoader::kMaxArchiveMemberBytes + 1), 1));
    EXPECT_LT (archive.getSize(), 2 << 20);

    const auto result = WaveLoader::load (archive, "zeros.wav");
    EXPECT_EQ (result.outcome, WaveLoader::Outcome::tooLarge);
    EXPECT_EQ (result.set, nullptr);
}

TEST_F (WaveLoaderTest, AWaveTooLargeIsRefusedWithAMessageAndNothingElseIsLost)
{
    // 1000 zones each playing a slightly different stretch of 70000 frames:
    // a small file that would decode tens of millions of frames.
    constexpr std::uint32_t kFrames = 70000;
    std::vector<SampleHeader> headers;
    std::vector<std::uint16_t> zones;
    for (std::uint16_t z = 0; z < 1000; ++z)
    {
        headers.push_back ({ z, kFrames });
        zones.push_back (z);
    }
    const auto bank = waves().getChildFile ("Big.mvk");
    writeBytes (bank.getChildFile ("a.wav"), monoWav (300));
    writeBytes (bank.getChildFile ("b.wav"), monoWav (400));
    writeBytes (bank.getChildFile ("huge.sf2"), soundFont (ramp ((int) kFrames), headers, zones));

    VarnelAudioProcessor processor;
    ASSERT_EQ (processor.waveIdToPath.size(), 3u);
    auto& record = processor.programs[0];

    // Oscillator 1 plays a.wav; then it is asked for huge.sf2, and oscillator 2 for b.wav.
    record.values.waveIds[0] = 7;
    processor.loadProgramWaves();
    ASSERT_NE (record.waveSets[0], nullptr);
    const auto* before = record.waveSets[0].get();

    record.values.waveIds[0] = 9;
    record.values.waveIds[1] = 8;
    processor.loadProgramWaves();

    EXPECT_EQ (record.values.waveIds[0], -1);
    EXPECT_EQ (record.waveSets[0].get(), before);
    EXPECT_EQ (record.waveSets[0]->waveIndex, 7);
    EXPECT_EQ (processor.getStatusMessage(), "Wave file too large: Big.mvk/huge.sf2");
    ASSERT_NE (record.waveSets[1], nullptr);
    EXPECT_EQ (record.waveSets[1]->waveIndex, 8);
    EXPECT_NE (processor.getWave (1, 60), nullptr);
}

TEST_F (WaveLoaderTest, AnInstanceStartsWithWhatAnArchiveReallyHolds)
{
    // The first program of the first bank plays a member whose archive and
    // own sizes claim 2^26 frames: the instance loads it as it is created.
    const Bytes sf2 = soundFont (ramp (800), { { 0, tulvo::Wave::kMaxFrames } }, { 0 }, 2 * tulvo::Wave::kMaxFrames);
    Bytes zip = zipOf ("claim.sf2", sf2, 9);
    declareEntrySize (zip, 0x7FFFFFF0u);
    writeBytes (waves().getChildFile ("Claims.mvk"), zip);
    const auto bank = home.dataFolder().getChildFile ("Banks").getChildFile ("Main");
    bank.createDirectory();
    ASSERT_TRUE (bank.getChildFile ("001.xml").replaceWithText (
        "<VarnelProgram Version=\"5\" Name=\"P\"><Parameters/><Attributes/>"
        "<Waves Osc1=\"Claims.mvk/claim.sf2\"/></VarnelProgram>"));

    VarnelAudioProcessor processor;
    const auto& set = processor.programs[0].waveSets[0];
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->waves.size(), 1u);
    EXPECT_LE (set->waves[0]->frameCount, sf2.size());
    EXPECT_EQ (processor.programs[0].values.waveIds[0], set->waveIndex);
}
