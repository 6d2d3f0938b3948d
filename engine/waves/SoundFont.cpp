/*
 * Turns the first instrument of a SoundFont stream into waves. readSoundFont walks the top-level
 * chunks, notes where the sample values lie and collects the instrument, bag, generator and header
 * records, whichever list comes first. It then resolves them into zones, each paired with a header
 * clipped to the data, and checks the total to decode against the limit. loadZones runs last and
 * is the one step that adds to the set, so a false return leaves the set untouched. The Wave
 * members here fill a wave from such a pair, by decoding the values or by sharing a decoded copy.
 */
#include "waves/SoundFont.h"

#include "waves/RiffReader.h"
#include "waves/WaveSet.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace tulvo
{

namespace
{

// Where an instrument's bags begin. They end where the next record's begin, so reading one
// instrument takes two records.
struct InstrumentRecord
{
    std::uint16_t bagIndex = 0;
};

// Where a zone's generators begin; they too run up to the index in the following record.
struct BagRecord
{
    std::uint16_t generatorIndex = 0;
};

// The amount stays as raw bits because its meaning depends on the generator: apply reads it as
// signed, unsigned or two bytes.
struct GeneratorRecord
{
    std::uint16_t generator = 0;
    std::uint16_t amount = 0;
};

// Sizes in bytes as stored in the file. The structs above keep only some of the fields, so records
// are picked apart by offset.
constexpr std::uint32_t kInstSize = 22;
constexpr std::uint32_t kBagSize = 4;
constexpr std::uint32_t kGenSize = 4;
constexpr std::uint32_t kShdrSize = 46;

constexpr std::int32_t kUnpitchedRootKey = 60;

// Bounds a record chunk when the source cannot tell its own length.
constexpr std::int64_t kMaxUnknownChunk = 64 << 20;

// Reads a whole record chunk. False when it cannot all arrive.
bool readChunk (ByteSource& stream, std::uint32_t chunkSize, std::uint32_t recordSize, std::vector<std::uint8_t>& bytes)
{
    // Rounds down to whole records: a 50-byte chunk of 22-byte records gives 44 bytes. The 6 left
    // over do no harm, since the chunk reader seeks to the next chunk by absolute position.
    const std::int64_t wanted = static_cast<std::int64_t> (chunkSize / recordSize) * recordSize;
    const std::int64_t available = riff::remaining (stream);
    if (wanted > (available >= 0 ? available : kMaxUnknownChunk))
        return false;
    // Turns a failed allocation into a plain false, which the caller handles like a short chunk.
    try
    {
        bytes.assign (static_cast<std::size_t> (wanted), 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return riff::readFully (stream, bytes.data(), wanted) == wanted;
}

struct PresetData
{
    std::vector<InstrumentRecord> instruments;
    std::vector<BagRecord> bags;
    std::vector<GeneratorRecord> generators;
    std::vector<SoundFontSampleHeader> headers;

    bool read (CRIFFReader& list, ByteSource& stream);
};

// Takes the chunks in any order; a repeated one replaces the records of the earlier. How the
// records relate is left to resolveFirstInstrument, which needs them all.
bool PresetData::read (CRIFFReader& list, ByteSource& stream)
{
    std::vector<std::uint8_t> bytes;
    while (list.HasMoreSubchunks())
    {
        const std::uint32_t size = list.chunkSize;
        if (list.isChunk (riff::fourCC ("inst")))
        {
            if (! readChunk (stream, size, kInstSize, bytes))
                return false;
            instruments.assign (bytes.size() / kInstSize, {});
            for (std::size_t i = 0; i < instruments.size(); ++i)
                instruments[i].bagIndex = riff::u16 (&bytes[i * kInstSize + 20]);
        }
        else if (list.isChunk (riff::fourCC ("ibag")))
        {
            if (! readChunk (stream, size, kBagSize, bytes))
                return false;
            bags.assign (bytes.size() / kBagSize, {});
            for (std::size_t i = 0; i < bags.size(); ++i)
                bags[i].generatorIndex = riff::u16 (&bytes[i * kBagSize]);
        }
        else if (list.isChunk (riff::fourCC ("igen")))
        {
            if (! readChunk (stream, size, kGenSize, bytes))
                return false;
            generators.assign (bytes.size() / kGenSize, {});
            for (std::size_t i = 0; i < generators.size(); ++i)
                generators[i] = { riff::u16 (&bytes[i * kGenSize]), riff::u16 (&bytes[i * kGenSize + 2]) };
        }
        else if (list.isChunk (riff::fourCC ("shdr")))
        {
            if (! readChunk (stream, size, kShdrSize, bytes))
                return false;
            headers.assign (bytes.size() / kShdrSize, {});
            for (std::size_t i = 0; i < headers.size(); ++i)
            {
                const std::uint8_t* r = &bytes[i * kShdrSize];
                SoundFontSampleHeader& h = headers[i];
                h.start = riff::u32 (r + 20);
                h.end = riff::u32 (r + 24);
                h.loopStart = riff::u32 (r + 28);
                h.loopEnd = riff::u32 (r + 32);
                h.sampleRate = riff::u32 (r + 36);
                h.originalKey = r[40];
                // The byte is two's complement: 246 becomes 246 - 256 = -10 cents.
                h.pitchCorrection = static_cast<std::int8_t> (r[41] >= 128 ? r[41] - 256 : r[41]);
                h.sampleLink = riff::u16 (r + 42);
                h.sampleType = riff::u16 (r + 44);
            }
        }
        else
        {
            // SkipSubchunk already reads the next header, so NextSubchunk below must not run as
            // well, or a chunk would be passed over.
            if (! list.SkipSubchunk())
                return false;
            continue;
        }
        if (! list.NextSubchunk())
            return false;
    }
    return true;
}

// Where the sample values lie in the stream, and how many bytes of them the
// file declares (-1 when it declares none).
struct SampleData
{
    std::int64_t position = 0;
    std::int64_t size = -1;
};

SampleData locateSampleData (const CRIFFReader& main, ByteSource& stream)
{
    SampleData data;
    // Taken before FirstSubchunk moves the stream, which stands at the inner chunk's header; the 8
    // bytes are that chunk's id and size.
    data.position = stream.getPosition() + 8;
    CRIFFReader list (&main);
    if (list.FirstSubchunk() && list.isChunk (riff::fourCC ("smpl")))
        data.size = list.chunkSize;
    return data;
}

// The header with its end pulled in to the sample values that exist, so a
// damaged end field cannot ask for more memory than the file could fill.
SoundFontSampleHeader clipToData (SoundFontSampleHeader h, const SampleData& data, ByteSource& stream)
{
    // In bytes, two per value. With start 100, end 300 and 500 bytes declared in a long enough
    // stream, the offset is 200, the 300 bytes left make 150 frames, and the end becomes 250.
    const std::int64_t offset = 2 * static_cast<std::int64_t> (h.start);
    std::int64_t available = data.size >= 0 ? data.size - offset : -1;
    const std::int64_t total = stream.getTotalLength();
    if (total >= 0)
    {
        const std::int64_t inStream = total - (data.position + offset);
        available = available >= 0 ? std::min (available, inStream) : inStream;
    }
    // With neither a declared size nor a stream length there is nothing to clip by, so only the
    // wave limit applies; LoadSoundFontSample copes with a short read later.
    if (available < 0)
        available = data.size >= 0 || total >= 0 ? 0 : static_cast<std::int64_t> (Wave::kMaxFrames) * 2;
    const std::int64_t frames = std::min<std::int64_t> ({ static_cast<std::int64_t> (h.end) - h.start,
                                                          available / 2,
                                                          static_cast<std::int64_t> (Wave::kMaxFrames) });
    // The frames never exceed end - start, so the sum cannot wrap. An empty range is kept here and
    // refused when it is loaded.
    h.end = h.start + static_cast<std::uint32_t> (std::max<std::int64_t> (frames, 0));
    return h;
}

// One sample zone of the instrument with its header, cut to the data.
struct SampleZone
{
    SoundFontZone zone;
    SoundFontSampleHeader header;
};

// The first instrument's sample zones, in order; false when its records do
// not hold together.
bool resolveFirstInstrument (const PresetData& p, const SampleData& data, ByteSource& stream, std::vector<SampleZone>& zones)
{
    // The second record tells where the first instrument's bags end, so a file with a single
    // instrument still needs the closing record after it.
    if (p.instruments.size() < 2)
        return false;
    const std::size_t firstBag = p.instruments[0].bagIndex;
    const std::size_t endBag = p.instruments[1].bagIndex;
    // The loop reads bag z + 1, so a non-empty range needs the bag at endBag to exist too. An
    // empty range passes and yields no zones.
    if (firstBag > endBag || (firstBag < endBag && endBag >= p.bags.size()))
        return false;

    bool haveGlobal = false;
    SoundFontZone global;
    for (std::size_t z = firstBag; z < endBag; ++z)
    {
        const std::size_t firstGen = p.bags[z].generatorIndex;
        const std::size_t endGen = p.bags[z + 1].generatorIndex;
        if (firstGen > endGen || endGen > p.generators.size())
            return false;

        // The global zone's values act as defaults, which the zone's own generators overwrite. A
        // generator that occurs twice keeps its last amount.
        SoundFontZone zone = haveGlobal ? global : SoundFontZone {};
        for (std::size_t g = firstGen; g < endGen; ++g)
            zone.apply (p.generators[g].generator, p.generators[g].amount);

        // A zone without a sample is not played but gives defaults to those after it. This holds
        // at any position, and a later global zone builds on the earlier one, having started as
        // its copy.
        if (zone.sampleId == SoundFontZone::kNone)
        {
            global = zone;
            haveGlobal = true;
            continue;
        }
        if (zone.sampleId >= p.headers.size())
            return false;
        const SoundFontSampleHeader& header = p.headers[zone.sampleId];
        if (header.end < header.start)
            return false;

        zones.push_back ({ zone, clipToData (header, data, stream) });
    }
    return true;
}

using SampleRange = std::pair<std::uint32_t, std::uint32_t>;

// Taken from clipped headers by both framesToDecode and loadZones, so the two agree on which zones
// share data.
SampleRange rangeOf (const SoundFontSampleHeader& h) noexcept
{
    return { h.start, h.end };
}

// Frames decoded when every distinct stretch of sample data is decoded once.
std::uint64_t framesToDecode (const std::vector<SampleZone>& zones)
{
    // Only identical pairs merge: 0..1000 twice and 500..1500 once make 2000 frames, as
    // overlapping ranges are decoded separately.
    std::set<SampleRange> ranges;
    for (const SampleZone& z : zones)
        ranges.insert (rangeOf (z.header));

    std::uint64_t frames = 0;
    for (const SampleRange& r : ranges)
        frames += r.second - r.first;
    return frames;
}

// Zones that play the same stretch of data share its one decoded copy.
void loadZones (WaveSet& set, const std::vector<SampleZone>& zones, const SampleData& data, ByteSource& stream)
{
    // Holds plain pointers to waves handed over to the set, so those must stay alive, at the same
    // address, until this returns.
    std::map<SampleRange, const Wave*> decoded;
    for (const SampleZone& z : zones)
    {
        auto wave = std::make_unique<Wave>();
        const auto found = decoded.find (rangeOf (z.header));
        if (found != decoded.end())
        {
            if (wave->ShareSoundFontSample (*found->second, z.header, z.zone))
                set.add (std::move (wave));
            continue;
        }

        // A zone whose sample has no data in the file is left out: it would
        // have nothing to play.
        stream.setPosition (data.position + 2 * static_cast<std::int64_t> (z.header.start));
        // A failed load leaves no entry in the map, so a later zone with the same range but
        // another header, say with a usable sample rate, still gets its own try.
        if (wave->LoadSoundFontSample (stream, z.header, z.zone))
        {
            // The pointer has to be read before the move below empties `wave`.
            decoded[rangeOf (z.header)] = wave.get();
            set.add (std::move (wave));
        }
    }
}

} // namespace

void SoundFontZone::apply (std::uint16_t generator, std::uint16_t amount) noexcept
{
    const std::int16_t value = riff::s16 (amount);
    switch (generator)
    {
        case 2: startLoopOffset = value; break;
        case 3: endLoopOffset = value; break;
        case 43:
        {
            // Sorting the pair lets a reversed range work: 0x243C holds 60 and 36 and gives
            // 36..60.
            const auto a = static_cast<std::uint8_t> (amount & 0xFF);
            const auto b = static_cast<std::uint8_t> (amount >> 8);
            keyRange.lowest = std::min (a, b);
            keyRange.highest = std::max (a, b);
            break;
        }
        case 45: startLoopCoarseOffset = value; break;
        case 50: endLoopCoarseOffset = value; break;
        case 51: coarseTune = value; break;
        case 52: fineTune = value; break;
        case 53: sampleId = amount; break;
        case 54: sampleModes = amount; break;
        case 58: overridingRootKey = amount; break;
        default: break;
    }
}

// Sets the pitch, loop and key range but touches no samples, so decoding and sharing treat a zone
// alike. The checks come first: on false no field has changed.
bool Wave::takeSoundFontZone (const SoundFontSampleHeader& h, const SoundFontZone& zone)
{
    if (h.end < h.start || h.sampleRate == 0 || h.sampleRate > kMaxSampleRate)
        return false;

    channels = 1;
    sampleRate = h.sampleRate;
    // 255 is the format's "no key given" (and 128..254 are no keys either):
    // such a sample counts as pitched at middle C unless the zone overrides it.
    rootKey = h.originalKey <= 127 ? h.originalKey : kUnpitchedRootKey;
    loopCount = zone.sampleModes != 0 ? 1 : 0;

    // Loop points become relative to the sample's start and are doubled to count upsampled frames:
    // 1100 in a sample starting at 1000 gives 200. Saturating stops an extreme 64-bit sum from
    // wrapping round into a plausible position.
    const std::int64_t start = h.start;
    loopStart = riff::saturate32 (2 * (zone.startLoopOffset + 32768LL * zone.startLoopCoarseOffset + h.loopStart - start));
    loopEnd = riff::saturate32 (2 * (zone.endLoopOffset + 32768LL * zone.endLoopCoarseOffset + h.loopEnd - start));
    keyRange = zone.keyRange;

    // The format's own limits; beyond them the pitch would leave any range a
    // voice can play.
    const int coarse = std::clamp<int> (zone.coarseTune, -120, 120);
    const int fine = std::clamp<int> (zone.fineTune, -99, 99);
    // Tuning and the sample's pitch correction (cents) raise the played pitch
    // when positive, so they lower the pitch the wave is taken to have.
    const int cents = fine + h.pitchCorrection;
    // Coarse tune 1, fine tune 10 and correction 5 give -(0.15 + 1) = -1.15, so root key 60 counts
    // as pitch 58.85. The fraction is thus not confined to 0..1.
    fraction = -(static_cast<float> (cents) / 100.0f + static_cast<float> (coarse));
    if (zone.overridingRootKey != SoundFontZone::kNone)
        rootKey = zone.overridingRootKey & 0xFF;
    return true;
}

// Expects the stream at the sample's first value. The zone is taken first because the cycle length
// that Upsample computes needs its pitch and sample rate.
bool Wave::LoadSoundFontSample (ByteSource& stream, const SoundFontSampleHeader& h, const SoundFontZone& zone)
{
    if (! takeSoundFontZone (h, zone))
        return false;

    std::uint32_t frames = h.end - h.start;
    const std::int64_t available = riff::remaining (stream);
    if (available >= 0)
        frames = static_cast<std::uint32_t> (std::min<std::int64_t> (frames, available / 2));
    if (frames == 0 || ! allocate (frames))
        return false;

    std::int16_t* data = rawData();
    // A short read is accepted once one value has arrived; the rest is still zero from allocate
    // and plays as silence.
    const std::int64_t got = riff::readFully (stream, data, 2 * static_cast<std::int64_t> (frames));
    if (got < 2)
        return false;
    riff::decodeInt16 (data, got / 2);
    if (got & 1)
        data[got / 2] = 0;  // half a value read is no value

    Upsample();
    // Only after Upsample does frameCount count the same doubled frames as the loop points.
    dropLoopOutsideData();
    return true;
}

// Gives this wave its own pitch, loop and key range over samples that are already upsampled, so
// frameCount is copied as it stands. The cycle length is worked out anew because it depends on
// this zone's pitch. Shared ownership keeps the samples alive whichever wave goes first.
bool Wave::ShareSoundFontSample (const Wave& decoded, const SoundFontSampleHeader& h, const SoundFontZone& zone)
{
    if (decoded.samples == nullptr || decoded.frameCount == 0 || ! takeSoundFontZone (h, zone))
        return false;

    useSamples (decoded.sampleData);
    frameCount = decoded.frameCount;
    computeCycleLength();
    dropLoopOutsideData();
    return true;
}

bool readSoundFont (WaveSet& set, ByteSource& stream, SoundFontFailure* why)
{
    SoundFontFailure ignored = SoundFontFailure::none;
    SoundFontFailure& failure = why != nullptr ? *why : ignored;
    // Set up front so that the early returns report it; only the size check and success replace
    // it.
    failure = SoundFontFailure::unreadable;

    CRIFFReader reader;
    if (! reader.Open (stream) || reader.formType != riff::fourCC ("sfbk"))
        return false;

    SampleData data;
    PresetData presets;
    while (reader.HasMoreSubchunks())
    {
        if (reader.isListOf (riff::fourCC ("sdta")))
        {
            data = locateSampleData (reader, stream);
            // Seeks from the list's own stored position, so it does not matter that the inner
            // reader moved the shared stream.
            if (! reader.NextSubchunk())
                return false;
        }
        else if (reader.isListOf (riff::fourCC ("pdta")))
        {
            CRIFFReader list (&reader);
            if (! list.FirstSubchunk() || ! presets.read (list, stream) || ! reader.NextSubchunk())
                return false;
        }
        else if (! reader.SkipSubchunk())
            return false;
    }

    std::vector<SampleZone> zones;
    if (! resolveFirstInstrument (presets, data, stream, zones))
        return false;

    // Judged before anything is decoded, so a file asking for too much costs
    // no more than reading its records.
    if (framesToDecode (zones) > kMaxSoundFontFrames)
    {
        failure = SoundFontFailure::tooLarge;
        return false;
    }

    loadZones (set, zones, data, stream);
    // Zones that could not be loaded do not count as failure, so the set may have gained fewer
    // waves than there are zones, or none.
    failure = SoundFontFailure::none;
    return true;
}

} // namespace tulvo
