/*
 * Checks the 2x upsampling filter by itself, then the WAV loader that produces doubled-rate waves
 * from RIFF bytes. Most loader tests assemble a file image in memory, hand it to LoadWav through a
 * byte source and inspect the fields of the Wave that comes back. Because loading doubles the
 * frames, expected frame counts and loop positions are twice those written in the file. Damaged
 * input must either be refused with false or leave a wave that passes the shared usability check,
 * whose reads cover the tail behind the last frame as well.
 */
#include "waves/Wave.h"

#include "support/WaveTestSupport.h"
#include "waves/RiffReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace wavetest;
using tulvo::MemoryByteSource;
using tulvo::Wave;

namespace
{

// The source is gone when this returns, while the tests go on reading w.samples, so a loaded wave
// cannot depend on its source staying alive.
bool load (Wave& w, const Bytes& file)
{
    MemoryByteSource source (file.data(), file.size());
    return w.LoadWav (source);
}

Bytes monoFile (const std::vector<std::int16_t>& values, std::uint32_t rate = 44100)
{
    return riff ("WAVE", [&] { Bytes b = fmt (1, rate); append (b, dataChunk (values)); return b; }());
}

// What every loaded wave promises the oscillator, whatever the file was.
void expectUsable (const Wave& w)
{
    // ASSERT in a helper leaves only the helper, not the calling test; it is here so that a null
    // pointer is not dereferenced by the loop below.
    ASSERT_NE (w.samples, nullptr);
    EXPECT_GT (w.frameCount, 0u);
    // Each source frame yields two output frames, so an odd count would mean that half a pair was
    // lost.
    EXPECT_EQ (w.frameCount % 2, 0u);
    EXPECT_TRUE (std::isfinite (w.cycleLength));
    EXPECT_TRUE (std::isfinite (w.fraction));
    if (w.hasLoop())
    {
        EXPECT_GE (w.loopStart, 0);
        EXPECT_LT (w.loopStart, w.loopEnd);
        // loopEnd is exclusive, so it may equal frameCount when the loop runs to the last frame.
        EXPECT_LE (w.loopEnd, static_cast<std::int32_t> (w.frameCount));
    }
    // Reading the tail must be inside the allocation (the sanitizer checks it).
    volatile int sum = 0;
    // The volatile sum forces each read to happen; with a plain variable the optimizer could drop
    // the loop, and the sanitizer would have nothing to check.
    for (std::uint32_t i = 0; i < w.frameCount + Wave::kTailValues; ++i)
        sum = sum + w.samples[i];
}

std::vector<std::int16_t> upsampled (const Wave& w)
{
    // Leaves out the tail values, so comparing two results covers only the real frames.
    return std::vector<std::int16_t> (w.samples, w.samples + w.frameCount);
}

// A source that cannot tell its length and never runs dry.
class EndlessSource final : public tulvo::ByteSource
{
public:
    explicit EndlessSource (Bytes head) : start (std::move (head)) {}
    int read (void* destination, int bytes) override
    {
        auto* out = static_cast<std::uint8_t*> (destination);
        // Serves the head bytes first and zeros after them. The position advances with each byte,
        // so a read that straddles the end of the head gets both kinds.
        for (int i = 0; i < bytes; ++i, ++position)
            out[i] = position < static_cast<std::int64_t> (start.size()) ? start[static_cast<std::size_t> (position)] : 0;
        // The full count is returned each time, so a caller can't detect the end of the data
        // through a short read.
        return bytes;
    }
    bool isExhausted() override { return false; }
    std::int64_t getPosition() override { return position; }
    bool setPosition (std::int64_t p) override { position = p; return true; }
    // A length of -1 stands for unknown, which leaves the loader no file size to hold declared
    // chunk sizes against.
    std::int64_t getTotalLength() override { return -1; }

private:
    Bytes start;
    std::int64_t position = 0;
};

} // namespace

TEST (Upsample2x, ImpulseGivesTheScaledTapsOfBothPhases)
{
    // The filter reads 21 input frames to either side of each position, so the 100-frame window
    // starting at 30 needs real frames before and after it. The 200-frame buffer provides both
    // margins.
    std::vector<std::int16_t> in (200, 0);
    in[50] = 10000;
    std::vector<std::int16_t> out (2 * 100);
    // Input indices 30 .. 129: the impulse sits at 20 within the window.
    tulvo::Upsample2x (out.data(), in.data() + 30, 100);

    const double gain = 1.79999995f;
    // The order of rounding matters because the comparisons are exact: the product with the tap is
    // taken in float, widened to double, multiplied by the gain and then truncated. For the centre
    // tap, 4447.73 times 1.8 is about 8005.9, which becomes 8005.
    auto expected = [&] (float h) { return static_cast<int> (static_cast<double> (h * 10000.0f) * gain); };
    EXPECT_EQ (out[2 * 20], expected (0.44477317f));       // centre tap
    EXPECT_EQ (out[2 * 20 + 1], expected (0.313087f));     // half a sample after
    EXPECT_EQ (out[2 * 19 + 1], expected (0.313087f));     // half a sample before
    EXPECT_EQ (out[2 * 19], expected (0.053825174f));
    EXPECT_EQ (out[2 * 21], expected (0.053825174f));
    EXPECT_EQ (out[2 * 21 + 1], expected (-0.09087847f));
    EXPECT_EQ (out[2 * 18 + 1], expected (-0.09087847f));
    // The outermost taps, 21 input frames away, and nothing beyond them.
    EXPECT_EQ (out[2 * 41], expected (-0.00015742588f));
    EXPECT_EQ (out[2 * 40 + 1], expected (-0.0006079667f));
    // Output 83 lies 21.5 input frames after the impulse, just past the filter's reach, so it has
    // to be exactly zero.
    EXPECT_EQ (out[2 * 41 + 1], 0);
    EXPECT_EQ (out[2 * 42], 0);
    EXPECT_EQ (out[0], expected (-0.0009111163f));  // tap 82 mirrors tap 2
}

TEST (Upsample2x, ConstantInputComesOutAtAboutNinetyPercent)
{
    std::vector<std::int16_t> in (200, 20000);
    std::vector<std::int16_t> out (2 * 100);
    tulvo::Upsample2x (out.data(), in.data() + 50, 100);
    // The tolerance is 60 around 17940, so outputs from 17880 to 18000 pass. A constant input also
    // shows whether the even and odd phases have matching gain, since both must land in that band.
    for (std::int16_t v : out)
        EXPECT_NEAR (v, 20000 * 0.897, 20000 * 0.003);
}

TEST (Upsample2x, FullScaleEdgesClampInsteadOfWrapping)
{
    std::vector<std::int16_t> in (200);
    // Builds a square wave with runs of three frames: indices 0 to 2 are at -32768, 3 to 5 at
    // 32767, and so on. Filtering such steps overshoots the 16-bit range.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (i / 3) % 2 ? 32767 : -32768;
    std::vector<std::int16_t> out (2 * 100);
    tulvo::Upsample2x (out.data(), in.data() + 50, 100);
    bool sawTop = false, sawBottom = false;
    for (std::int16_t v : out)
    {
        sawTop = sawTop || v == 32767;
        sawBottom = sawBottom || v == -32768;
    }
    EXPECT_TRUE (sawTop || sawBottom);
}

TEST (WaveLoad, MonoFileDoublesItsFramesAndKeepsDefaults)
{
    Wave w;
    ASSERT_TRUE (load (w, monoFile (ramp (300))));
    expectUsable (w);
    EXPECT_EQ (w.frameCount, 600u);
    EXPECT_EQ (w.channels, 1);
    EXPECT_EQ (w.sampleRate, 44100u);
    EXPECT_EQ (w.rootKey, 60);
    EXPECT_EQ (w.loopCount, 0);
    EXPECT_EQ (w.keyRange.lowest, 0);
    EXPECT_EQ (w.keyRange.highest, 255);
    // Without a loop the tail is silence, so a reader running past the last frame gets zeros.
    for (int i = 0; i < Wave::kTailValues; ++i)
        EXPECT_EQ (w.samples[600 + i], 0);
    // Key 60 lies 9 semitones below the 440 Hz key 69, which gives about 261.63 Hz. At the doubled
    // rate of 88200 one cycle is therefore about 337.1 frames.
    EXPECT_FLOAT_EQ (w.cycleLength, static_cast<float> (2.0 * 44100 / (std::pow (2.0, -9.0 / 12.0) * 440.0)));
}

TEST (WaveLoad, StereoIsMixedWithTruncatingDivision)
{
    // The stereo file is compared with a mono file of frames mixed here beforehand, so the test
    // needs no knowledge of the filter taps. The first frame holds 7 and 4, which mix to 5; the
    // second holds -6 and 0, which mix to -3.
    std::vector<std::int16_t> interleaved, mixed;
    for (int i = 0; i < 200; ++i)
    {
        const int l = (i % 2 ? -3 : 7) * (i + 1);
        const int r = (i % 3 ? 0 : 4) * (i + 1);
        interleaved.push_back (static_cast<std::int16_t> (l));
        interleaved.push_back (static_cast<std::int16_t> (r));
        mixed.push_back (static_cast<std::int16_t> ((l + r) / 2));
    }
    // Integer division rounds toward zero, whereas an arithmetic right shift of -3 would give -2.
    EXPECT_EQ ((-3 + 0) / 2, -1);

    Bytes stereo = fmt (2, 48000);
    append (stereo, dataChunk (interleaved));
    Wave s, m;
    ASSERT_TRUE (load (s, riff ("WAVE", stereo)));
    ASSERT_TRUE (load (m, monoFile (mixed, 48000)));
    expectUsable (s);
    EXPECT_EQ (s.frameCount, 400u);
    EXPECT_EQ (upsampled (s), upsampled (m));
}

TEST (WaveLoad, SingleCycleLoopSetsThePitchFromItsLength)
{
    Bytes b = fmt (1, 44100);
    append (b, dataChunk (ramp (100)));
    // The file's loop end is inclusive, so 0 to 99 is 100 frames, the entire sample.
    append (b, smpl (60, 0, { { 0, 99 } }));
    Wave w;
    ASSERT_TRUE (load (w, riff ("WAVE", b)));
    expectUsable (w);
    // The loop length overrides the key 60 from the file: 44100 / 100 is 441 Hz, whose nearest key
    // is 69. The remainder above 440 Hz, about 0.039 semitones, goes into the fraction.
    EXPECT_EQ (w.rootKey, 69);
    EXPECT_NEAR (w.fraction, 12.0 * std::log2 (441.0 / 440.0), 1e-4);
    EXPECT_EQ (w.loopCount, 1);
    EXPECT_EQ (w.loopStart, 0);
    // The inclusive end 99 becomes the exclusive end 100, then doubles to 200.
    EXPECT_EQ (w.loopEnd, 200);
    // One period at the root pitch is the whole upsampled loop.
    EXPECT_NEAR (w.cycleLength, 200.0f, 0.01f);
}

TEST (WaveLoad, LoopedSampleContinuesCyclicallyOnBothSides)
{
    // Three copies of the period loaded without a loop act as the reference. The filter reaches 21
    // frames, far less than the 100-frame period, so the middle copy sees only its cyclic
    // neighbours and none of the silence at the outer ends.
    const auto period = ramp (100, 357);
    std::vector<std::int16_t> three;
    for (int k = 0; k < 3; ++k)
        three.insert (three.end(), period.begin(), period.end());

    Bytes looped = fmt (1, 44100);
    append (looped, dataChunk (period));
    append (looped, smpl (60, 0, { { 0, 99 } }));
    Wave w, reference;
    ASSERT_TRUE (load (w, riff ("WAVE", looped)));
    ASSERT_TRUE (load (reference, monoFile (three)));

    // The middle copy begins at input frame 100, hence at output frame 200.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (w.samples[i], reference.samples[200 + i]) << i;
    // The reader may run past the loop end into a copy of its start.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (w.samples[200 + i], w.samples[i]);
}

TEST (WaveLoad, ListChunkAndOddSizedChunksAreStepped)
{
    Bytes b = fmt (1, 22050);
    // The payloads of 3 and 5 bytes are odd, and RIFF pads such chunks to an even length. A loader
    // that ignored the pad byte would look for the next header one byte too early and miss the
    // data.
    append (b, list ("INFO", chunk ("INAM", Bytes { 'a', 'b', 'c' })));
    append (b, chunk ("junk", Bytes { 1, 2, 3, 4, 5 }));
    append (b, dataChunk (ramp (50)));
    Wave w;
    ASSERT_TRUE (load (w, riff ("WAVE", b)));
    expectUsable (w);
    EXPECT_EQ (w.frameCount, 100u);
    EXPECT_EQ (w.sampleRate, 22050u);
}

// The last chunk's header (or LIST type) is the last thing in the file, so
// the stream ends right after a value read in full.
TEST (WaveLoad, AFileMayEndWithAnEmptyChunkOrAnEmptyList)
{
    const Bytes emptyChunk = chunk ("junk", {});
    const Bytes emptyList = list ("INFO", {});
    const struct
    {
        const char* label;
        std::vector<Bytes> chunks;
        int rootKey;
    } cases[] = {
        { "empty chunk last", { fmt (1, 44100), dataChunk (ramp (50)), emptyChunk }, 60 },
        { "empty LIST last", { fmt (1, 44100), dataChunk (ramp (50)), emptyList }, 60 },
        { "empty LIST after smpl", { fmt (1, 44100), dataChunk (ramp (50)), smpl (72, 0, {}), emptyList }, 72 },
        { "empty chunks between and last", { fmt (1, 44100), emptyChunk, dataChunk (ramp (50)), emptyList, emptyChunk }, 60 },
    };

    for (const auto& row : cases)
    {
        Bytes body;
        for (const auto& c : row.chunks)
            append (body, c);
        Wave w;
        ASSERT_TRUE (load (w, riff ("WAVE", body))) << row.label;
        expectUsable (w);
        EXPECT_EQ (w.frameCount, 100u) << row.label;
        EXPECT_EQ (w.rootKey, row.rootKey) << row.label;
    }
}

TEST (WaveLoad, SamplerBeforeDataKeepsItsRootKey)
{
    Bytes b = fmt (1, 44100);
    // The same loop placed after the data, as in the single cycle test, would change the key to
    // 69. With smpl first, the file's key stands and the fraction stays 0.
    append (b, smpl (48, 0, { { 0, 99 } }));
    append (b, dataChunk (ramp (100)));
    Wave w;
    ASSERT_TRUE (load (w, riff ("WAVE", b)));
    EXPECT_EQ (w.rootKey, 48);
    EXPECT_FLOAT_EQ (w.fraction, 0.0f);
}

TEST (WaveLoad, FirstOfSeveralLoopsIsUsed)
{
    Bytes b = fmt (1, 44100);
    append (b, dataChunk (ramp (5000)));
    append (b, smpl (64, 0, { { 1000, 2999 }, { 10, 20 } }));
    Wave w;
    ASSERT_TRUE (load (w, riff ("WAVE", b)));
    expectUsable (w);
    EXPECT_EQ (w.rootKey, 64);
    // Start 1000 doubles to 2000, and the inclusive end 2999 becomes 3000 and then 6000. The
    // second loop, 10 to 20, leaves no trace.
    EXPECT_EQ (w.loopStart, 2000);
    EXPECT_EQ (w.loopEnd, 6000);
}

TEST (WaveLoad, PitchFractionCountsUpFromTheUnityNote)
{
    // The field is a 32-bit fraction of a semitone: 0x40000000 divided by 2^32 is 0.25.
    for (auto [field, expected] : { std::pair<std::uint32_t, float> { 0x40000000u, 0.25f },
                                    { 0x80000000u, 0.5f }, { 0xC0000000u, 0.75f } })
    {
        Bytes b = fmt (1, 44100);
        append (b, dataChunk (ramp (5000)));
        append (b, smpl (62, field, {}));
        Wave w;
        ASSERT_TRUE (load (w, riff ("WAVE", b)));
        EXPECT_EQ (w.rootKey, 62);
        EXPECT_FLOAT_EQ (w.fraction, expected);
        EXPECT_EQ (w.loopCount, 0);
    }
}

TEST (WaveLoad, LoopsOutsideTheDataPlayOnceThrough)
{
    // A loop that doesn't fit is dropped, not clamped, and the file still loads. Both positions
    // are then expected to be 0.
    struct Case { Loop loop; bool loops; std::int32_t start, end; };
    const Case cases[] = {
        { { 500, 400 }, false, 0, 0 },        // end before start
        { { 500, 499 }, false, 0, 0 },        // end equal to start
        { { 2000, 3000 }, false, 0, 0 },      // wholly beyond the data
        { { 100, 1000 }, false, 0, 0 },       // end one frame beyond the data
        { { 100, 1500 }, false, 0, 0 },       // end far beyond the data
        { { 100, 999 }, true, 200, 2000 },    // up to the last frame: the whole rest loops
        { { 0, 999 }, true, 0, 2000 },        // the whole sample
        { { 0xFFFFFFF0u, 0xFFFFFFFFu }, false, 0, 0 },  // would overflow when doubled
    };
    // Binding by reference is required: the trace below subtracts the array's address from that of
    // c to get the row number, which a copy would break.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (&c - cases);
        Bytes b = fmt (1, 44100);
        append (b, dataChunk (ramp (1000)));
        append (b, smpl (60, 0, { c.loop }));
        Wave w;
        ASSERT_TRUE (load (w, riff ("WAVE", b))) << c.loop.start;
        expectUsable (w);
        EXPECT_EQ (w.hasLoop(), c.loops) << c.loop.start;
        EXPECT_EQ (w.loopStart, c.start);
        EXPECT_EQ (w.loopEnd, c.end);
    }
}

TEST (WaveLoad, DamagedFieldsInTheSamplerChunkStayInRange)
{
    Bytes b = fmt (1, 44100);
    append (b, dataChunk (ramp (100)));
    append (b, smpl (0xFFFFFFFFu, 0xFFFFFFFFu, {}));
    Wave w;
    ASSERT_TRUE (load (w, riff ("WAVE", b)));
    expectUsable (w);
    EXPECT_EQ (w.rootKey, 127);
    // The bound includes 1 because 0xFFFFFFFF rounds up to 2^32 as a float, so the quotient can
    // come out as exactly 1.
    EXPECT_LE (w.fraction, 1.0f);
}

TEST (WaveLoad, MalformedFilesFailCleanly)
{
    auto withFmt = [] (Bytes f, Bytes rest) { append (f, rest); return riff ("WAVE", f); };
    Bytes hugeData;
    putId (hugeData, "data");
    // Declares almost 4 GB while only ten frames follow.
    put32 (hugeData, 0xFFFFFFFEu);
    append (hugeData, pcm (ramp (10)));
    Bytes shortFmt;
    {
        // These fields add up to 8 bytes, half of the 16 that a PCM format chunk holds.
        Bytes f;
        put16 (f, 1);
        put16 (f, 1);
        put32 (f, 44100);
        shortFmt = chunk ("fmt ", f);
    }
    Bytes smallRiff = riff ("WAVE", {});
    Bytes tinyRiffSize;
    putId (tinyRiffSize, "RIFF");
    // The size counts the 4-byte form type, so 3 can't even cover "WAVE", although a valid format
    // chunk follows.
    put32 (tinyRiffSize, 3);
    putId (tinyRiffSize, "WAVE");
    append (tinyRiffSize, fmt (1, 44100));

    const std::pair<const char*, Bytes> cases[] = {
        { "empty", {} },
        { "not RIFF", [] { Bytes b = monoFile (ramp (10)); b[0] = 'X'; return b; }() },
        { "RIFF size below 4", tinyRiffSize },
        { "nothing after the form", smallRiff },
        { "not WAVE", riff ("AVI ", fmt (1, 44100)) },
        { "float format", withFmt (fmt (1, 44100, 32, 3), dataChunk (ramp (10))) },
        { "8 bits", withFmt (fmt (1, 44100, 8), dataChunk (ramp (10))) },
        { "24 bits", withFmt (fmt (1, 44100, 24), dataChunk (ramp (10))) },
        { "no channels", withFmt (fmt (0, 44100), dataChunk (ramp (10))) },
        { "three channels", withFmt (fmt (3, 44100), dataChunk (ramp (12))) },
        { "65535 channels", withFmt (fmt (65535, 44100), dataChunk (ramp (12))) },
        { "rate 0", withFmt (fmt (1, 0), dataChunk (ramp (10))) },
        { "absurd rate", withFmt (fmt (1, 0xFFFFFFFFu), dataChunk (ramp (10))) },
        { "short fmt chunk", withFmt (shortFmt, dataChunk (ramp (10))) },
        { "data before fmt", [] { Bytes b = dataChunk (ramp (10)); append (b, fmt (1, 44100)); return riff ("WAVE", b); }() },
        { "no data", riff ("WAVE", fmt (1, 44100)) },
        { "empty data", withFmt (fmt (1, 44100), dataChunk ({})) },
        { "data size beyond the file", withFmt (fmt (1, 44100), hugeData) },
        { "short smpl", withFmt (fmt (1, 44100), [] { Bytes b = dataChunk (ramp (10)); append (b, chunk ("smpl", Bytes (20, 0))); return b; }()) },
        { "smpl loop cut off", withFmt (fmt (1, 44100), [] {
              Bytes b = dataChunk (ramp (10));
              Bytes s = smpl (60, 0, { { 0, 9 } });
              // Keeps the 8-byte header, the 36 fixed bytes and 10 of the loop record's 24 bytes.
              s.resize (8 + 36 + 10);
              // Sets the low byte of the chunk size to 36 + 10, so the size agrees with the bytes
              // present and the cut loop record is the only fault.
              s[4] = 46;
              append (b, s);
              return b; }()) },
    };
    for (const auto& [name, file] : cases)
    {
        Wave w;
        EXPECT_FALSE (load (w, file)) << name;
    }
}

TEST (WaveLoad, ASkipBeyondTheRiffFailsWithItsLogLine)
{
    Bytes body = fmt (1, 44100);
    Bytes junk;
    putId (junk, "junk");
    put32 (junk, 100);
    put32 (junk, 0);  // only 4 of its 100 bytes lie inside the RIFF
    append (body, junk);
    Bytes file = riff ("WAVE", body);
    // With these extra bytes the skip would succeed as far as the file is concerned, so the
    // failure has to come from the RIFF boundary. Resizing after riff() leaves the declared size
    // untouched.
    file.resize (file.size() + 200, 0);  // the file goes on after the RIFF

    testing::internal::CaptureStdout();
    Wave w;
    EXPECT_FALSE (load (w, file));
    // An exact match also rules out any further output to stdout during the load. Fetching the
    // text ends the capture.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "SkipSubchunk error\n");
}

TEST (WaveLoad, TruncationAtEveryOffsetNeverMisbehaves)
{
    Bytes body = fmt (2, 44100);
    append (body, list ("INFO", chunk ("INAM", Bytes { 'x' })));
    std::vector<std::int16_t> frames = ramp (80);
    append (body, dataChunk (frames));
    append (body, smpl (60, 0, { { 4, 30 } }));
    const Bytes file = riff ("WAVE", body);
    Wave whole;
    ASSERT_TRUE (load (whole, file));

    // A cut before this offset loses part of the format or the samples and must fail. From here on
    // only the smpl chunk is damaged, so either result is allowed, provided that a wave reported
    // as loaded is usable.
    const std::size_t dataEnd = file.size() - smpl (60, 0, { { 4, 30 } }).size();
    for (std::size_t n = 0; n < file.size(); ++n)
    {
        Bytes cut (file.begin(), file.begin() + static_cast<std::ptrdiff_t> (n));
        Wave w;
        const bool ok = load (w, cut);
        if (n < dataEnd)
        {
            EXPECT_FALSE (ok) << n;
        }
        if (ok)
            expectUsable (w);
    }
}

TEST (WaveLoad, RandomDamageNeverMisbehaves)
{
    Bytes body = fmt (1, 44100);
    append (body, dataChunk (ramp (64)));
    append (body, smpl (60, 0, { { 0, 63 } }));
    const Bytes file = riff ("WAVE", body);

    // The fixed seed makes a failing round repeatable. Raw engine output is used because the
    // standard fixes its sequence, whereas the distributions may differ between libraries.
    std::mt19937 random (1234);
    for (int round = 0; round < 3000; ++round)
    {
        Bytes damaged = file;
        const int hits = 1 + static_cast<int> (random() % 4);
        for (int h = 0; h < hits; ++h)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t> (random());
        Wave w;
        // Some hits land in sample values and do no structural harm, so success is allowed and
        // only the resulting wave is checked.
        if (load (w, damaged))
            expectUsable (w);
    }
    for (int round = 0; round < 200; ++round)
    {
        // Lengths run from 0 to 299, so empty and very short inputs can occur too. Random bytes
        // would have to begin with "RIFF" to get past the first check.
        Bytes garbage (random() % 300);
        for (auto& b : garbage)
            b = static_cast<std::uint8_t> (random());
        Wave w;
        EXPECT_FALSE (load (w, garbage));
    }
}

TEST (WaveLoad, HugeDataOnASourceOfUnknownLengthIsRefusedBeforeAllocating)
{
    Bytes head;
    putId (head, "RIFF");
    put32 (head, 0xFFFFFFF0u);
    putId (head, "WAVE");
    append (head, fmt (1, 44100));
    putId (head, "data");
    put32 (head, 0xFFFFFFFEu);
    // Reads from this source never come up short, so the refusal has to come from the declared
    // sizes. The data size alone would mean nearly 2^31 mono frames, doubled again by upsampling.
    EndlessSource source (head);
    Wave w;
    EXPECT_FALSE (w.LoadWav (source));
}

TEST (RiffReader, RiffSizeLargerThanTheFileEndsTheChunksAtTheFileEnd)
{
    Bytes file = monoFile (ramp (33));
    // Only the lowest byte of the little-endian size changes; 66 bytes of samples plus the headers
    // leave room to add 40 without a carry.
    file[4] = static_cast<std::uint8_t> (file[4] + 40);  // RIFF size 40 bytes beyond the file
    Wave w;
    ASSERT_TRUE (load (w, file));
    // All 33 frames arrive: an overstated RIFF size is tolerated, unlike a data chunk that claims
    // more than the file holds.
    EXPECT_EQ (w.frameCount, 66u);
}
