/*
 * Builds small SoundFont files in memory, reads them with readSoundFont and checks the waves that
 * end up in a WaveSet. Zones and sample headers are written as plain lists; presetChunks turns
 * them into linked record tables, pdtaList and soundFont wrap these into a file, and read parses
 * it. The tables stay separate until they are wrapped, so a test can damage one of them at a known
 * offset. Later tests cut or corrupt whole files, check that zones share decoded data and that
 * oversized requests are refused. The last test covers the choice of a wave by key.
 */
#include "waves/SoundFont.h"

#include "oscillators/WaveOscillator.h"

#include "support/WaveTestSupport.h"
#include "waves/WaveSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace wavetest;
using tulvo::MemoryByteSource;
using tulvo::Wave;
using tulvo::WaveSet;

namespace
{

// One generator record, four bytes in the file. The amount is raw 16 bits whose meaning depends on
// the number: signedAmount packs a signed value, keys packs two key bytes.
struct Gen
{
    std::uint16_t number;
    std::uint16_t amount;
};

using Zone = std::vector<Gen>;
using Instrument = std::vector<Zone>;

// Positions count frames from the start of the whole sample data, not from this sample, and both
// ends are exclusive.
struct Sample
{
    std::uint32_t start, end, loopStart, loopEnd;
    std::uint32_t rate = 44100;
    std::uint8_t key = 60;
    std::int8_t correction = 0;  // cents
};

// These are the format's own generator numbers. The zones below put sampleId last, as the format
// requires.
enum : std::uint16_t
{
    startLoop = 2, endLoop = 3, keyRange = 43, startLoopCoarse = 45, endLoopCoarse = 50,
    coarseTune = 51, fineTune = 52, sampleId = 53, sampleModes = 54, overridingRootKey = 58,
    pan = 17,
};

// The first key goes into the low byte: keys (60, 72) gives 0x483C.
std::uint16_t keys (int a, int b)
{
    return static_cast<std::uint16_t> (a | (b << 8));
}

// Keeps the two's complement bits, so -30 is stored as 0xFFE2.
std::uint16_t signedAmount (int v)
{
    return static_cast<std::uint16_t> (v & 0xFFFF);
}

// Record names are fixed 20-byte fields. Copying at most 19 characters keeps the last byte zero,
// and the padding keeps the records aligned whatever the name's length.
void name20 (Bytes& b, const char* n)
{
    Bytes field (20, 0);
    for (int i = 0; n[i] != 0 && i < 19; ++i)
        field[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (n[i]);
    append (b, field);
}

struct Pdta
{
    Bytes inst, ibag, igen, shdr;
};

// Builds tables that refer to each other by index. An instrument stores the number of its first
// bag and a bag the number of its first generator; each range ends where the next record's begins.
// Two instruments with 2 and 1 zones therefore store bags 0 and 2, and the closing record stores
// 3.
Pdta presetChunks (const std::vector<Instrument>& instruments, const std::vector<Sample>& samples)
{
    Pdta p;
    std::uint32_t bag = 0, gen = 0;
    for (const Instrument& instrument : instruments)
    {
        // An instrument record is 22 bytes, a 20-byte name and a 16-bit bag index. The damage
        // tests below rely on these offsets.
        name20 (p.inst, "inst");
        put16 (p.inst, bag);
        for (const Zone& zone : instrument)
        {
            // A bag is four bytes: the first generator and the first modulator, which stays 0
            // because no modulators are written.
            put16 (p.ibag, gen);
            put16 (p.ibag, 0);
            ++bag;
            for (const Gen& g : zone)
            {
                put16 (p.igen, g.number);
                put16 (p.igen, g.amount);
                ++gen;
            }
        }
    }
    // The closing records hold the final counts. Without them the last instrument and the last
    // zone would have no end.
    name20 (p.inst, "EOI");
    put16 (p.inst, bag);
    put16 (p.ibag, gen);
    put16 (p.ibag, 0);
    put32 (p.igen, 0);

    for (const Sample& s : samples)
    {
        name20 (p.shdr, "sample");
        for (std::uint32_t v : { s.start, s.end, s.loopStart, s.loopEnd, s.rate })
            put32 (p.shdr, v);
        p.shdr.push_back (s.key);
        p.shdr.push_back (static_cast<std::uint8_t> (s.correction));
        // No linked sample, then type 1 for mono. These four bytes complete the 46-byte header.
        put16 (p.shdr, 0);
        put16 (p.shdr, 1);
    }
    name20 (p.shdr, "EOS");
    // The name took 20 bytes, so 26 zeros fill the closing header up to 46.
    p.shdr.resize (p.shdr.size() + 26, 0);
    return p;
}

Bytes pdtaList (const Pdta& p)
{
    // The preset header is one blank 38-byte record and no other preset chunks are written, so
    // these tests expect the reader to work from the instruments alone.
    Bytes b = chunk ("phdr", Bytes (38, 0));
    append (b, chunk ("inst", p.inst));
    append (b, chunk ("ibag", p.ibag));
    append (b, chunk ("igen", p.igen));
    append (b, chunk ("shdr", p.shdr));
    return list ("pdta", b);
}

Bytes soundFont (const std::vector<std::int16_t>& values, const std::vector<Instrument>& instruments,
                 const std::vector<Sample>& samples)
{
    // The version chunk holds major 2 and minor 1 as two little-endian 16-bit values.
    Bytes body = list ("INFO", chunk ("ifil", Bytes { 2, 0, 1, 0 }));
    append (body, list ("sdta", chunk ("smpl", pcm (values))));
    append (body, pdtaList (presetChunks (instruments, samples)));
    return riff ("sfbk", body);
}

bool read (WaveSet& set, const Bytes& file)
{
    MemoryByteSource source (file.data(), file.size());
    return tulvo::readSoundFont (set, source);
}

// Two samples of 200 frames each, followed by the 46 zeros the format asks for.
std::vector<std::int16_t> sampleData()
{
    // Gives 446 values in all, the length at which samples reaching past the data are cut.
    auto v = ramp (400, 173);
    v.resize (v.size() + 46, 0);
    return v;
}

// The second sample differs in rate and key as well as position, so a mix-up of the two headers
// shows in the results.
const std::vector<Sample> twoSamples = { { 0, 200, 20, 180 }, { 200, 400, 250, 350, 22050, 72 } };

// States what must hold for any wave the reader hands out, even from a damaged file. A failed
// ASSERT leaves this helper but not the calling test.
void expectUsable (const Wave& w)
{
    ASSERT_NE (w.samples, nullptr);
    EXPECT_GT (w.frameCount, 0u);
    EXPECT_TRUE (std::isfinite (w.cycleLength));
    if (w.hasLoop())
    {
        EXPECT_GE (w.loopStart, 0);
        EXPECT_LT (w.loopStart, w.loopEnd);
        EXPECT_LE (w.loopEnd, static_cast<std::int32_t> (w.frameCount));
    }
    // Touches each value including the tail after the last frame, so a buffer that is too short
    // can show up as a bad read. The volatile sum keeps the loop from being optimised away.
    volatile int sum = 0;
    for (std::uint32_t i = 0; i < w.frameCount + Wave::kTailValues; ++i)
        sum = sum + w.samples[i];
}

} // namespace

TEST (SoundFont, OnlyTheFirstInstrumentsZonesAreLoaded)
{
    const Instrument first = { { { sampleId, 0 } }, { { sampleId, 1 } } };
    const Instrument second = { { { sampleId, 0 } } };
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { first, second }, twoSamples)));
    ASSERT_EQ (set.waves.size(), 2u);

    const Wave& a = *set.waves[0];
    const Wave& b = *set.waves[1];
    expectUsable (a);
    expectUsable (b);
    // Decoding doubles the frames, so 200 become 400, while sampleRate still reports the header's
    // rate. The header's loop points do not make a loop by themselves: no zone sets a sample mode,
    // so loopCount is 0.
    EXPECT_EQ (a.frameCount, 400u);
    EXPECT_EQ (a.sampleRate, 44100u);
    EXPECT_EQ (a.rootKey, 60);
    EXPECT_EQ (b.sampleRate, 22050u);
    EXPECT_EQ (b.rootKey, 72);
    EXPECT_EQ (a.loopCount, 0);
}

TEST (SoundFont, SampleValuesComeOutAsAWavOfTheSameValuesWould)
{
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { { { { sampleId, 1 } } } }, twoSamples)));
    ASSERT_EQ (set.waves.size(), 1u);

    auto values = sampleData();
    // Takes the stretch that the second sample header names and sends it through LoadWav at the
    // same rate, which gives an independent reference for the decoded values.
    std::vector<std::int16_t> second (values.begin() + 200, values.begin() + 400);
    Bytes wav = fmt (1, 22050);
    append (wav, dataChunk (second));
    const Bytes file = riff ("WAVE", wav);
    MemoryByteSource source (file.data(), file.size());
    Wave reference;
    ASSERT_TRUE (reference.LoadWav (source));
    ASSERT_EQ (reference.frameCount, set.waves[0]->frameCount);
    // Only the edges differ: the SoundFont sample's guards are zero as well,
    // so the whole upsampled sample matches.
    for (std::uint32_t i = 0; i < reference.frameCount; ++i)
        ASSERT_EQ (reference.samples[i], set.waves[0]->samples[i]) << i;
}

TEST (SoundFont, GlobalZoneGivesDefaultsThatZonesMayOverride)
{
    // The first zone names no sample, so it makes no wave and supplies defaults. The second zone
    // inherits both settings; the third replaces the key range but keeps the tuning of -30 cents.
    const Instrument instrument = {
        { { keyRange, keys (40, 50) }, { fineTune, signedAmount (-30) } },
        { { sampleId, 0 } },
        { { keyRange, keys (60, 70) }, { sampleId, 1 } },
    };
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { instrument }, twoSamples)));
    ASSERT_EQ (set.waves.size(), 2u);
    EXPECT_EQ (set.waves[0]->keyRange.lowest, 40);
    EXPECT_EQ (set.waves[0]->keyRange.highest, 50);
    EXPECT_FLOAT_EQ (set.waves[0]->fraction, 0.3f);  // tuned 30 cents down
    EXPECT_EQ (set.waves[1]->keyRange.lowest, 60);
    EXPECT_EQ (set.waves[1]->keyRange.highest, 70);
    EXPECT_FLOAT_EQ (set.waves[1]->fraction, 0.3f);
}

TEST (SoundFont, ALaterZoneWithoutSampleReplacesTheGlobalZone)
{
    // The third zone has no sample either and takes over as the global zone from there on. It
    // replaces the earlier defaults instead of adding to them: +1 and -2 together would give a
    // fraction of 1, not 2.
    const Instrument instrument = {
        { { coarseTune, 1 } },
        { { sampleId, 0 } },
        { { coarseTune, signedAmount (-2) }, { pan, 100 } },
        { { sampleId, 1 } },
    };
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { instrument }, twoSamples)));
    ASSERT_EQ (set.waves.size(), 2u);
    EXPECT_FLOAT_EQ (set.waves[0]->fraction, -1.0f);  // a semitone up
    EXPECT_FLOAT_EQ (set.waves[1]->fraction, 2.0f);
}

TEST (SoundFont, KeyRangeBytesInEitherOrderGiveTheSameRange)
{
    for (std::uint16_t range : { keys (60, 72), keys (72, 60) })
    {
        WaveSet set;
        ASSERT_TRUE (read (set, soundFont (sampleData(), { { { { keyRange, range }, { sampleId, 0 } } } }, twoSamples)));
        ASSERT_EQ (set.waves.size(), 1u);
        EXPECT_EQ (set.waves[0]->keyRange.lowest, 60);
        EXPECT_EQ (set.waves[0]->keyRange.highest, 72);
    }
}

TEST (SoundFont, EveryNonZeroSampleModeLoops)
{
    for (int m : { 0, 1, 2, 3 })
    {
        const auto mode = static_cast<std::uint16_t> (m);
        WaveSet set;
        ASSERT_TRUE (read (set, soundFont (sampleData(), { { { { sampleModes, mode }, { sampleId, 0 } } } }, twoSamples)));
        ASSERT_EQ (set.waves.size(), 1u);
        EXPECT_EQ (set.waves[0]->hasLoop(), mode != 0) << mode;
        // Loop points are doubled along with the frames: 20 and 180 become 40 and 360. Treating
        // the end as inclusive would give 362.
        if (mode != 0)
        {
            // The header's loop end is already exclusive: nothing is added.
            EXPECT_EQ (set.waves[0]->loopStart, 40);
            EXPECT_EQ (set.waves[0]->loopEnd, 360);
        }
    }
}

TEST (SoundFont, TuningAndRootKeyOverride)
{
    // The second zone raises the pitch by 2 semitones and 50 cents, hence a fraction of -2.5. In
    // the third, coarse is held to -120 semitones and fine to 99 cents, so the fraction is 120 -
    // 0.99 = 119.01.
    const Instrument instrument = {
        { { fineTune, signedAmount (-30) }, { sampleId, 0 } },
        { { overridingRootKey, 48 }, { coarseTune, 2 }, { fineTune, 50 }, { sampleId, 0 } },
        { { coarseTune, signedAmount (-32768) }, { fineTune, 32767 }, { sampleId, 0 } },
    };
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { instrument }, twoSamples)));
    ASSERT_EQ (set.waves.size(), 3u);
    // The fraction is the wave's own pitch above its root key, so a tuning
    // that raises what is played lowers it.
    EXPECT_FLOAT_EQ (set.waves[0]->fraction, 0.3f);
    EXPECT_EQ (set.waves[0]->rootKey, 60);
    EXPECT_FLOAT_EQ (set.waves[1]->fraction, -2.5f);
    EXPECT_EQ (set.waves[1]->rootKey, 48);
    // Out-of-range tuning is held to the format's limits.
    EXPECT_FLOAT_EQ (set.waves[2]->fraction, 120.0f - 0.99f);
    expectUsable (*set.waves[2]);
    // Key 48 with a fraction of -2.5 is note 45.5, about 113.2 Hz. That is 389.5 frames per cycle
    // at 44100 Hz, and 779 once the frames are doubled.
    const double expected = 2.0 * 22050.0 / (std::pow (2.0, (48 - 2.5 - 69) / 12.0) * 440.0);
    EXPECT_NEAR (set.waves[1]->cycleLength, 2.0 * expected, 1e-2);  // sample 0 runs at 44100
}

// What a zone's tuning means to the ear: a looped 441 Hz sine cycle played
// through the wave oscillator at the note of its root key, 60 unless the
// header or the zone says otherwise.
TEST (SoundFont, TuningRaisesThePlayedPitchAndTheCorrectionCountsInCents)
{
    // The sample holds three cycles and the middle one is looped, so the loop joins without a step
    // and the pitch can be measured over many cycles.
    constexpr int kCycle = 100;  // frames of one cycle at 44.1 kHz: 441 Hz
    std::vector<std::int16_t> values;
    for (int i = 0; i < 3 * kCycle; ++i)
        values.push_back ((std::int16_t) std::lround (20000.0 * std::sin (2.0 * 3.14159265358979323846 * i / kCycle)));
    values.resize (values.size() + 46, 0);

    struct Case
    {
        int coarse, fine, correction, originalKey, overrideKey;
        double expectedHz;
        const char* what;
    };
    const double cent = std::pow (2.0, 1.0 / 1200.0);
    // Tunings add up in cents: +1 semitone, -50 and -20 give +30. Header keys above 127 count as
    // 60. A higher root lowers what is heard, so root 72 played at 60 sounds an octave down, at
    // 220.5 Hz.
    const Case cases[] = {
        { 0, 0, 0, 60, -1, 441.0, "untuned" },
        { 12, 0, 0, 60, -1, 882.0, "coarse +12: an octave up" },
        { -12, 0, 0, 60, -1, 220.5, "coarse -12: an octave down" },
        { 0, 50, 0, 60, -1, 441.0 * std::pow (cent, 50.0), "fine +50 cents" },
        { 0, -25, 0, 60, -1, 441.0 * std::pow (cent, -25.0), "fine -25 cents" },
        { 0, 0, 30, 60, -1, 441.0 * std::pow (cent, 30.0), "pitch correction +30 cents" },
        { 1, -50, -20, 60, -1, 441.0 * std::pow (cent, 30.0), "all three together" },
        { 0, 0, 0, 255, -1, 441.0, "no key given: middle C" },
        { 0, 0, 0, 200, -1, 441.0, "a key beyond MIDI: middle C" },
        { 0, 0, 0, 255, 72, 220.5, "no key given, the zone's root 72" },
        { 0, 0, 0, 48, -1, 882.0, "root 48 played at 60" },
    };

    constexpr float kRate = 176400.0f;
    for (const Case& c : cases)
    {
        Zone zone = { { coarseTune, signedAmount (c.coarse) }, { fineTune, signedAmount (c.fine) }, { sampleModes, 1 } };
        // An override of -1 means the zone carries no root key generator at all, so the header's
        // key is used.
        if (c.overrideKey >= 0)
            zone.push_back ({ overridingRootKey, (std::uint16_t) c.overrideKey });
        zone.push_back ({ sampleId, 0 });
        Sample sample { 0, 3 * kCycle, kCycle, 2 * kCycle };
        sample.key = (std::uint8_t) c.originalKey;
        sample.correction = (std::int8_t) c.correction;

        WaveSet set;
        ASSERT_TRUE (read (set, soundFont (values, { { zone } }, { sample }))) << c.what;
        ASSERT_EQ (set.waves.size(), 1u) << c.what;

        tulvo::WaveLane lane;
        // The lane's frequency is in cycles per output sample. It is that of note 60 in each case,
        // about 261.63 / 176400, so differences in pitch come from the wave's own root and tuning.
        lane.frequency = (float) (440.0 * std::pow (2.0, (60 - 69) / 12.0) / kRate);
        constexpr int kFrames = 88200;
        // The oscillator writes into a buffer of four interleaved lanes; this one uses the first,
        // so frame n is found at index 4 * n.
        std::vector<float> column (4 * kFrames);
        for (int done = 0; done < kFrames; done += 64)
            tulvo::renderWaveOscillator (lane, column.data() + 4 * done, std::min (64, kFrames - done), set.waves[0].get(),
                                         kRate, 0, 0);

        // From the first to the last upward zero crossing.
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int n = 1; n < kFrames; ++n)
        {
            const double a = column[(std::size_t) (4 * (n - 1))], b = column[(std::size_t) (4 * n)];
            if (a < 0.0 && b >= 0.0)
            {
                // Places the crossing between two samples by a straight line: with a = -1 and b =
                // 3 it lies a quarter of the way from n - 1 to n. Whole samples would be too
                // coarse for the half-cent tolerance.
                const double t = (n - 1) + a / (a - b);
                first = first < 0.0 ? t : first;
                last = t;
                ++crossings;
            }
        }
        // Guarantees that first and last are different crossings before their distance is used as
        // a divisor.
        ASSERT_GT (crossings, 10) << c.what;
        // N crossings enclose N - 1 cycles. The test then compares in cents, so the tolerance is
        // the same at 220 Hz and at 882 Hz.
        const double hz = (crossings - 1) / (last - first) * kRate;
        EXPECT_NEAR (1200.0 * std::log2 (hz / c.expectedHz), 0.0, 0.5) << c.what << ": " << hz << " Hz";
    }
}

TEST (SoundFont, LoopPointsCountFromTheSampleStartAndLoopOnlyInsideIt)
{
    // The sample starts at frame 100, so its loop from 120 to 180 is 20 to 80 within the sample
    // and 40 to 160 after doubling.
    const std::vector<Sample> samples = { { 100, 300, 120, 180 } };
    struct Case { Zone zone; bool loops; std::int32_t start, end; };
    // Offsets are added before doubling: start +5 gives 25 and so 50, end -3 gives 77 and so 154.
    // A coarse step is 32768 frames, far outside this sample. Start +60 meets the loop end at 180,
    // and an empty loop is refused.
    const Case cases[] = {
        { { { sampleModes, 1 }, { sampleId, 0 } }, true, 40, 160 },
        { { { sampleModes, 1 }, { startLoop, 5 }, { endLoop, signedAmount (-3) }, { sampleId, 0 } }, true, 50, 154 },
        // The loop may reach either end of the sample, but not beyond.
        { { { sampleModes, 1 }, { startLoop, signedAmount (-20) }, { sampleId, 0 } }, true, 0, 160 },
        { { { sampleModes, 1 }, { endLoop, 120 }, { sampleId, 0 } }, true, 40, 400 },
        { { { sampleModes, 1 }, { startLoop, signedAmount (-21) }, { sampleId, 0 } }, false, 0, 0 },
        { { { sampleModes, 1 }, { startLoop, signedAmount (-30) }, { sampleId, 0 } }, false, 0, 0 },
        { { { sampleModes, 1 }, { endLoop, 121 }, { sampleId, 0 } }, false, 0, 0 },
        { { { sampleModes, 1 }, { endLoopCoarse, 1 }, { sampleId, 0 } }, false, 0, 0 },
        { { { sampleModes, 1 }, { startLoopCoarse, 1 }, { sampleId, 0 } }, false, 0, 0 },
        { { { sampleModes, 1 }, { startLoop, 60 }, { sampleId, 0 } }, false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        WaveSet set;
        // The pointer difference is the index of the case, which a failure message then shows.
        SCOPED_TRACE (&c - cases);
        ASSERT_TRUE (read (set, soundFont (sampleData(), { { c.zone } }, samples)));
        ASSERT_EQ (set.waves.size(), 1u);
        const Wave& w = *set.waves[0];
        expectUsable (w);
        // A bad loop costs the wave its loop and nothing else: the wave is still loaded, with both
        // loop points at 0.
        EXPECT_EQ (w.hasLoop(), c.loops);
        EXPECT_EQ (w.loopStart, c.start);
        EXPECT_EQ (w.loopEnd, c.end);
    }
}

TEST (SoundFont, InstrumentWithoutSampleZonesGivesAnEmptySet)
{
    WaveSet set;
    // A lone zone without a sample counts as a global zone with nothing to apply to. That is a
    // valid file, as is an instrument with no zones, so reading succeeds and adds no waves.
    EXPECT_TRUE (read (set, soundFont (sampleData(), { { { { keyRange, keys (0, 10) } } } }, twoSamples)));
    EXPECT_TRUE (set.waves.empty());
    EXPECT_TRUE (read (set, soundFont (sampleData(), { {} }, twoSamples)));
    EXPECT_TRUE (set.waves.empty());
}

TEST (SoundFont, SamplesOutsideTheDataAreLeftOutOrCut)
{
    const std::vector<Sample> samples = {
        { 5000, 5100, 5000, 5100 },        // starts beyond the data
        { 300, 0xFFFFFFF0u, 300, 400 },    // ends far beyond it
        { 10, 10, 10, 10 },                // no values at all
        { 0, 100, 0, 100, 0 },             // rate 0
    };
    // One zone per header above. Three are skipped without failing the file; the second is cut at
    // the end of the 446 values, leaving 146 frames, or 292 after doubling.
    const Instrument instrument = { { { sampleId, 0 } }, { { sampleId, 1 } }, { { sampleId, 2 } }, { { sampleId, 3 } } };
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { instrument }, samples)));
    ASSERT_EQ (set.waves.size(), 1u);
    expectUsable (*set.waves[0]);
    EXPECT_EQ (set.waves[0]->frameCount, 2u * (446 - 300));
}

TEST (SoundFont, WithoutSampleDataListOffsetsCountFromTheStreamStart)
{
    // There is no sdta list here, so frames 0 to 6 refer to the beginning of the file itself.
    Bytes body = pdtaList (presetChunks ({ { { { sampleId, 0 } } } }, { { 0, 6, 0, 6 } }));
    const Bytes file = riff ("sfbk", body);
    WaveSet set;
    ASSERT_TRUE (read (set, file));
    ASSERT_EQ (set.waves.size(), 1u);

    // Six little-endian values cover the file's first 12 bytes, the RIFF id, the size and the form
    // type. The first, from "RI", is 0x4952.
    std::vector<std::int16_t> head;
    for (int i = 0; i < 6; ++i)
        head.push_back (static_cast<std::int16_t> (file[2 * i] | (file[2 * i + 1] << 8)));
    Bytes wav = fmt (1, 44100);
    append (wav, dataChunk (head));
    const Bytes reference = riff ("WAVE", wav);
    MemoryByteSource source (reference.data(), reference.size());
    Wave w;
    ASSERT_TRUE (w.LoadWav (source));
    ASSERT_EQ (w.frameCount, set.waves[0]->frameCount);
    for (std::uint32_t i = 0; i < w.frameCount; ++i)
        EXPECT_EQ (w.samples[i], set.waves[0]->samples[i]);
}

TEST (SoundFont, BrokenStructureFailsAndLeavesTheSetAsItWas)
{
    auto withPdta = [] (const Pdta& p) {
        Bytes body = list ("sdta", chunk ("smpl", pcm (sampleData())));
        append (body, pdtaList (p));
        return riff ("sfbk", body);
    };
    // One instrument with one zone and one generator, so the tables are short enough to damage by
    // offset. Each case below alters its own copy.
    const Pdta good = presetChunks ({ { { { sampleId, 0 } } } }, twoSamples);

    // Byte 20 of an instrument record is its bag index: 2 in the first record runs past the
    // closing record's 1, and 0x7FFF in the closing one points beyond ibag. Bytes 4 and 5 of ibag
    // are the second bag's generator index, and byte 2 of igen turns sample 0 into sample 64.
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.push_back ({ "not sfbk", riff ("WAVE", list ("pdta", {})) });
    { Pdta p = good; p.inst.resize (22); cases.push_back ({ "one instrument record", withPdta (p) }); }
    { Pdta p = good; p.inst.clear(); cases.push_back ({ "no inst", withPdta (p) }); }
    { Pdta p = good; p.ibag.clear(); cases.push_back ({ "no ibag", withPdta (p) }); }
    { Pdta p = good; p.shdr.clear(); cases.push_back ({ "no shdr", withPdta (p) }); }
    { Pdta p = good; p.inst[22 + 20] = 0xFF; p.inst[22 + 21] = 0x7F; cases.push_back ({ "bag beyond ibag", withPdta (p) }); }
    { Pdta p = good; p.inst[20] = 2; cases.push_back ({ "bags backwards", withPdta (p) }); }
    { Pdta p = good; p.ibag[4] = 0xFF; p.ibag[5] = 0xFF; cases.push_back ({ "generator beyond igen", withPdta (p) }); }
    { Pdta p = good; p.igen[2] = 0x40; cases.push_back ({ "sample beyond shdr", withPdta (p) }); }
    { Pdta p = presetChunks ({ { { { sampleId, 0 } } } }, { { 300, 200, 0, 0 } }); cases.push_back ({ "end before start", withPdta (p) }); }
    {
        // Both inner sizes claim far more than the file holds, and no instrument data follows. A
        // reader that reserved memory by the claimed size would ask for 2 GiB here.
        Bytes body = list ("sdta", chunk ("smpl", pcm (sampleData())));
        Bytes pdta;
        putId (pdta, "LIST");
        put32 (pdta, 0xFFFFFF00u);
        putId (pdta, "pdta");
        putId (pdta, "inst");
        put32 (pdta, 0x7FFFFFFFu);
        append (body, pdta);
        cases.push_back ({ "record chunk beyond the file", riff ("sfbk", body) });
    }

    for (const auto& [name, file] : cases)
    {
        // The set starts with one wave, so the count shows both that nothing was added and that
        // the old wave was not dropped.
        WaveSet set (new Wave);
        EXPECT_FALSE (read (set, file)) << name;
        EXPECT_EQ (set.waves.size(), 1u) << name;
    }
}

TEST (SoundFont, TruncationAtEveryOffsetNeverMisbehaves)
{
    const Instrument instrument = {
        { { keyRange, keys (0, 59) } },
        { { sampleModes, 1 }, { sampleId, 0 } },
        { { keyRange, keys (60, 127) }, { sampleId, 1 } },
    };
    // The file has a global zone, a looped sample and a second key range, so the cuts pass through
    // each kind of record that these zones need.
    const Bytes file = soundFont (sampleData(), { instrument }, twoSamples);
    for (std::size_t n = 0; n < file.size(); ++n)
    {
        // Each prefix is copied into a buffer of its own, so a read past the cut leaves that
        // vector instead of finding the rest of the file.
        Bytes cut (file.begin(), file.begin() + static_cast<std::ptrdiff_t> (n));
        WaveSet set;
        // Either outcome is accepted, but a success must yield usable waves and a failure must
        // leave no partly loaded ones.
        if (read (set, cut))
            for (const auto& w : set.waves)
                expectUsable (*w);
        else
            EXPECT_TRUE (set.waves.empty());
    }
}

TEST (SoundFont, RandomDamageNeverMisbehaves)
{
    const Instrument instrument = {
        { { keyRange, keys (0, 59) }, { coarseTune, 3 } },
        { { sampleModes, 1 }, { startLoop, 4 }, { sampleId, 0 } },
        { { keyRange, keys (60, 127) }, { sampleId, 1 } },
    };
    const Bytes file = soundFont (sampleData(), { instrument }, twoSamples);
    // The pdta list comes last in the file, so its start is the file size minus the size of the
    // same list built again.
    const std::size_t pdtaStart = file.size() - pdtaList (presetChunks ({ instrument }, twoSamples)).size();
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random (99);
    for (int round = 0; round < 4000; ++round)
    {
        Bytes damaged = file;
        const int hits = 1 + static_cast<int> (random() % 6);
        for (int h = 0; h < hits; ++h)
        {
            // Most hits land in the preset data, where the indices are.
            const std::size_t at = random() % 4 ? pdtaStart + random() % (file.size() - pdtaStart) : random() % file.size();
            // Keeps the low 8 bits of the random number, so a hit can happen to write the value
            // that was already there.
            damaged[at] = static_cast<std::uint8_t> (random());
        }
        WaveSet set;
        if (read (set, damaged))
            for (const auto& w : set.waves)
                expectUsable (*w);
    }
}

TEST (SoundFont, ZonesPlayingOneSampleShareItsOneDecodedCopy)
{
    // Sample 2 names the same stretch of data as sample 0 at another rate.
    std::vector<Sample> samples = twoSamples;
    // Same frames, but another rate and key: sharing must depend on the stretch of data, not on
    // the header's number.
    samples.push_back ({ 0, 200, 20, 180, 22050, 48 });
    const Instrument instrument = {
        { { keyRange, keys (0, 40) }, { sampleId, 0 } },
        { { keyRange, keys (41, 60) }, { overridingRootKey, 50 }, { sampleModes, 1 }, { sampleId, 0 } },
        { { keyRange, keys (61, 80) }, { sampleId, 1 } },
        { { keyRange, keys (81, 100) }, { coarseTune, 2 }, { sampleModes, 1 }, { startLoop, 5 }, { sampleId, 0 } },
        { { keyRange, keys (101, 127) }, { sampleId, 2 } },
    };
    WaveSet set;
    ASSERT_TRUE (read (set, soundFont (sampleData(), { instrument }, samples)));
    ASSERT_EQ (set.waves.size(), 5u);
    for (const auto& w : set.waves)
        expectUsable (*w);

    const Wave& first = *set.waves[0];
    // Waves 1, 3 and 4 play frames 0 to 200 like the first one. Loop, tuning, root key and rate
    // differ between them, yet the pointer must be the same; wave 2 plays other frames and needs
    // its own.
    for (std::size_t i : { 1u, 3u, 4u })
    {
        EXPECT_EQ (set.waves[i]->samples, first.samples) << i;
        EXPECT_EQ (set.waves[i]->frameCount, first.frameCount) << i;
    }
    EXPECT_NE (set.waves[2]->samples, first.samples);

    // The shared data is what a zone of its own would have decoded.
    WaveSet alone;
    ASSERT_TRUE (read (alone, soundFont (sampleData(), { { { { sampleId, 0 } } } }, samples)));
    ASSERT_EQ (alone.waves.size(), 1u);
    ASSERT_EQ (alone.waves[0]->frameCount, first.frameCount);
    for (std::uint32_t i = 0; i < first.frameCount + Wave::kTailValues; ++i)
        ASSERT_EQ (alone.waves[0]->samples[i], first.samples[i]) << i;

    // Each zone keeps its own settings over the shared data.
    EXPECT_EQ (set.waves[1]->rootKey, 50);
    EXPECT_TRUE (set.waves[1]->hasLoop());
    EXPECT_EQ (set.waves[1]->loopStart, 40);
    EXPECT_FALSE (first.hasLoop());
    // The loop start is (20 + 5) x 2 = 50, while zone 1 keeps 20 x 2 = 40 over the same data.
    EXPECT_EQ (set.waves[3]->loopStart, 50);
    EXPECT_FLOAT_EQ (set.waves[3]->fraction, -2.0f);  // coarse +2 raises the pitch: the root moves down
    EXPECT_EQ (set.waves[3]->keyRange.lowest, 81);
    EXPECT_EQ (set.waves[4]->sampleRate, 22050u);
    EXPECT_EQ (set.waves[4]->rootKey, 48);
    // Key 48 is about 130.8 Hz, so a cycle is 168.6 frames at 22050 Hz and 337.1 after doubling.
    EXPECT_NEAR (set.waves[4]->cycleLength, 2.0 * 22050.0 / (440.0 * std::pow (2.0, (48 - 69) / 12.0)), 1e-2);

    // The data lives while any wave still plays it.
    const std::int16_t before = first.samples[101];
    // Erasing the first two waves destroys the one that first refers to, so the value was copied
    // beforehand and first must not be used after this. The old wave 3 moves to index 1 and still
    // plays the shared data.
    set.waves.erase (set.waves.begin(), set.waves.begin() + 2);
    EXPECT_EQ (set.waves[1]->samples[101], before);
}

TEST (SoundFont, AFileAskingToDecodeTooMuchIsRefusedBeforeDecoding)
{
    // 1000 zones over one stretch of data decode it once; 1000 zones over
    // slightly different stretches of it would each decode a copy.
    constexpr std::uint32_t kFrames = 70000;
    auto values = ramp (static_cast<int> (kFrames), 7);
    values.resize (values.size() + 46, 0);
    // The product is a little under the real total, as the shortest of the distinct stretches has
    // 70000 - 999 = 69001 frames. If the limit were raised above 69 million, this check would fail
    // first and show that the test no longer asks for too much.
    ASSERT_GT (1000ull * (kFrames - 1000), tulvo::kMaxSoundFontFrames);

    struct Case { const char* name; bool distinct; };
    for (const Case c : { Case { "one shared stretch", false }, Case { "a stretch per zone", true } })
    {
        SCOPED_TRACE (c.name);
        Instrument instrument;
        std::vector<Sample> samples;
        for (std::uint32_t z = 0; z < 1000; ++z)
        {
            // Starts 0 to 999 make each stretch one frame shorter than the one before, so no two
            // can share a copy.
            const std::uint32_t start = c.distinct ? z : 0;
            samples.push_back ({ start, kFrames, start, kFrames });
            instrument.push_back ({ { sampleId, static_cast<std::uint16_t> (z) } });
        }
        const Bytes file = soundFont (values, { instrument }, samples);

        WaveSet set;
        set.add (std::make_unique<Wave>());
        // Starts with a failure value, so the successful case shows that none is actually written.
        tulvo::SoundFontFailure why = tulvo::SoundFontFailure::unreadable;
        MemoryByteSource source (file.data(), file.size());
        const bool read = tulvo::readSoundFont (set, source, &why);
        if (c.distinct)
        {
            EXPECT_FALSE (read);
            EXPECT_EQ (why, tulvo::SoundFontFailure::tooLarge);
            EXPECT_EQ (set.waves.size(), 1u);  // as it was
        }
        else
        {
            ASSERT_TRUE (read);
            EXPECT_EQ (why, tulvo::SoundFontFailure::none);
            ASSERT_EQ (set.waves.size(), 1001u);
            // Index 0 is the wave added beforehand, so the comparison runs against index 1.
            for (std::size_t i = 2; i < set.waves.size(); ++i)
                ASSERT_EQ (set.waves[i]->samples, set.waves[1]->samples) << i;
        }
    }
}

TEST (SoundFont, FailureSaysWhetherTheFileWasUnreadable)
{
    WaveSet set;
    // Starts as none, so the check below passes only if the reader sets the reason.
    tulvo::SoundFontFailure why = tulvo::SoundFontFailure::none;
    const Bytes garbage (300, 0x5A);
    MemoryByteSource source (garbage.data(), garbage.size());
    EXPECT_FALSE (tulvo::readSoundFont (set, source, &why));
    EXPECT_EQ (why, tulvo::SoundFontFailure::unreadable);
}

TEST (WaveSet, PicksTheFirstWaveWhoseRangeHoldsTheKey)
{
    WaveSet empty;
    EXPECT_EQ (empty.waveForKey (60), nullptr);
    // A null wave is not stored, which leaves the list empty instead of holding a null entry.
    WaveSet none (nullptr);
    EXPECT_TRUE (none.waves.empty());

    WaveSet set;
    auto low = std::make_unique<Wave>();
    low->keyRange = { 0, 59 };
    auto high = std::make_unique<Wave>();
    high->keyRange = { 60, 72 };
    auto overlap = std::make_unique<Wave>();
    overlap->keyRange = { 70, 80 };
    // The raw pointers are taken before the set takes ownership, because the unique_ptrs are null
    // after the moves.
    Wave* lowPtr = low.get();
    Wave* highPtr = high.get();
    Wave* overlapPtr = overlap.get();
    set.add (std::move (low));
    set.add (std::move (high));
    set.add (std::move (overlap));

    EXPECT_EQ (set.waveForKey (0), lowPtr);
    EXPECT_EQ (set.waveForKey (59), lowPtr);
    EXPECT_EQ (set.waveForKey (60), highPtr);
    // Key 71 lies in both 60 to 72 and 70 to 80; the wave added first wins, so the order of the
    // add calls matters.
    EXPECT_EQ (set.waveForKey (71), highPtr);
    EXPECT_EQ (set.waveForKey (73), overlapPtr);
    EXPECT_EQ (set.waveForKey (100), lowPtr);  // no range holds it: the first
    EXPECT_EQ (set.waveForKey (-5), lowPtr);
}
