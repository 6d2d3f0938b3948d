/*
 * Loads 16-bit PCM WAV data and doubles its sample rate. allocate makes two buffers: raw holds the
 * file's frames between guard values, and samples receives twice as many. Once raw is filled,
 * Upsample filters it into samples, doubles frameCount and frees raw, so work on the file's frames
 * must come before it and work on the finished samples after. Loop points count doubled frames
 * from the moment they are read.
 */
#include "waves/Wave.h"

#include "waves/RiffReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace tulvo
{

namespace
{

// The aligned deletes must be given the same alignment as the new in allocate.
constexpr std::align_val_t kRawAlignment { 32 };

// First half of an 85-tap symmetric low-pass; h[84 - k] = h[k].
constexpr float kHalfTaps[43] = {
    -0.00015742588f, -0.0006079667f, -0.0009111163f, -0.0004528114f, 0.0005555767f,
    0.0007804321f, -0.00034195624f, -0.0012187335f, -0.00012332044f, 0.0015990903f,
    0.0009229925f, -0.0017176587f, -0.0020102353f, 0.0013677351f, 0.0032369553f,
    -0.00037217187f, -0.0043407883f, -0.0013616583f, 0.004968679f, 0.0037895243f,
    -0.0047212513f, -0.006694608f, 0.0032126314f, 0.009666891f, -0.00014504144f,
    -0.0121119805f, -0.0046208766f, 0.013281121f, 0.011012189f, -0.0123073375f,
    -0.018716495f, 0.008216085f, 0.02719473f, 0.00017776516f, -0.035732213f,
    -0.014725561f, 0.043522857f, 0.03970825f, -0.049775824f, -0.09087847f,
    0.053825174f, 0.313087f, 0.44477317f,
};

// Expects k in 0..84. Tap 42 is the middle one, and 43 mirrors to 84 - 43 = 41.
constexpr float tap (int k) noexcept
{
    return kHalfTaps[k <= 42 ? k : 84 - k];
}

// The taps of each phase sum to about 0.4985; this brings the gain near 0.9.
constexpr float kUpsampleGain = 1.79999995f;

// Clamps before the cast, since converting a double beyond the int range is undefined: a sum of
// 20000 scales to 36000 and gives 32767. The cast cuts toward zero, so -1.8 becomes -1.
inline std::int16_t toSample (double sum) noexcept
{
    const double v = sum * static_cast<double> (kUpsampleGain);
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<std::int16_t> (static_cast<int> (v));
}

// A pitch fraction field counts 2^-32 semitones.
constexpr double kPitchFractionScale = 1.0 / 4294967296.0;

constexpr std::uint32_t kFourCCfmt = riff::fourCC ("fmt ");
constexpr std::uint32_t kFourCCdata = riff::fourCC ("data");
constexpr std::uint32_t kFourCCsmpl = riff::fourCC ("smpl");

} // namespace

// Output pair i reads in[i - 21] to in[i + 21], so 21 values must be readable on either side of
// the input; the guards around raw provide them.
void Upsample2x (std::int16_t* out, const std::int16_t* in, std::uint32_t count) noexcept
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int16_t* x = in + i - 21;
        double even = 0.0;
        double odd = 0.0;
        // The middle tap, 42, falls on x[21], which is in[i] itself.
        for (int k = 0; k <= 42; ++k)
            even += static_cast<double> (tap (2 * k) * static_cast<float> (x[k]));
        // Taps 41 and 43 weigh in[i] and in[i + 1] equally, so this output lies halfway between
        // them.
        for (int k = 1; k <= 42; ++k)
            odd += static_cast<double> (tap (2 * k - 1) * static_cast<float> (x[k]));
        out[2 * static_cast<std::size_t> (i)] = toSample (even);
        out[2 * static_cast<std::size_t> (i) + 1] = toSample (odd);
    }
}

Wave::~Wave()
{
    release();
}

// `samples` is a plain view of the array that sampleData owns, so the two must change together.
void Wave::useSamples (std::shared_ptr<std::int16_t[]> values) noexcept
{
    sampleData = std::move (values);
    samples = sampleData.get();
}

// Drops only this wave's share of the samples; they live on while another wave holds them.
void Wave::release() noexcept
{
    useSamples (nullptr);
    if (raw != nullptr)
        ::operator delete[] (raw, kRawAlignment);
    raw = nullptr;
}

// On success both buffers are zeroed, so guards and tail are silent until something is written
// there. Buffers from an earlier call are released first, but a length above the limit is refused
// before that.
bool Wave::allocate (std::uint32_t frames)
{
    if (frames > kMaxFrames)
        return false;
    release();

    const std::size_t rawValues = static_cast<std::size_t> (frames) + kFrontGuard + kBackGuard;
    raw = static_cast<std::int16_t*> (::operator new[] (rawValues * sizeof (std::int16_t), kRawAlignment, std::nothrow));
    auto* values = new (std::nothrow) std::int16_t[2 * static_cast<std::size_t> (frames) + kTailValues]();
    if (values != nullptr)
    {
        try
        {
            useSamples (std::shared_ptr<std::int16_t[]> (values));  // deletes them itself when it throws
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    // Either allocation may have failed alone, so release frees whichever succeeded.
    if (raw == nullptr || samples == nullptr)
    {
        release();
        return false;
    }
    std::memset (raw, 0, rawValues * sizeof (std::int16_t));
    frameCount = frames;
    return true;
}

bool Wave::ReadFormat (ByteSource& stream, std::uint32_t chunkSize)
{
    if (chunkSize < 16)
        return false;
    std::uint8_t b[16];
    if (riff::readFully (stream, b, 2) != 2 || stream.isExhausted())
        return false;
    if (riff::u16 (b) != 1)
        return false;
    if (riff::readFully (stream, b + 2, 14) != 14)
        return false;

    // Bytes 8 to 13 are not looked at. A chunk longer than 16 bytes is fine, as NextSubchunk seeks
    // past the rest.
    channels = riff::u16 (b + 2);
    sampleRate = riff::u32 (b + 4);
    bitsPerSample = riff::u16 (b + 14);
    return bitsPerSample == 16 && (channels == 1 || channels == 2)
        && sampleRate >= 1 && sampleRate <= kMaxSampleRate;
}

bool Wave::ReadData (ByteSource& stream, std::uint32_t chunkSize)
{
    // Without a channel count the frame size would be 0 and the division below would fail, so the
    // format chunk has to come before the data.
    if (channels == 0)
        return false;
    const std::uint32_t frameBytes = 2u * channels;
    // Drops a partial frame: 10 bytes of stereo at 4 bytes a frame give 2 frames and 8 bytes to
    // read.
    const std::uint32_t frames = chunkSize / frameBytes;
    const std::int64_t bytes = static_cast<std::int64_t> (frames) * frameBytes;

    // A size field larger than the file would only be found short after a
    // possibly huge allocation.
    const std::int64_t available = riff::remaining (stream);
    if (available >= 0 && bytes > available)
        return false;
    if (! allocate (frames))
        return false;

    std::int16_t* data = rawData();
    if (channels == 1)
    {
        if (riff::readFully (stream, data, bytes) != bytes)
            return false;
        riff::decodeInt16 (data, frames);
        return true;
    }

    std::unique_ptr<std::int16_t[]> interleaved (new (std::nothrow) std::int16_t[2 * static_cast<std::size_t> (frames) + 1]);
    if (interleaved == nullptr || riff::readFully (stream, interleaved.get(), bytes) != bytes)
        return false;
    riff::decodeInt16 (interleaved.get(), 2 * static_cast<std::int64_t> (frames));
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        // Widened to int so that the sum of two loud channels cannot overflow before it is halved.
        const int left = interleaved[2 * static_cast<std::size_t> (i)];
        const int right = interleaved[2 * static_cast<std::size_t> (i) + 1];
        data[i] = static_cast<std::int16_t> ((left + right) / 2);
    }
    return true;
}

// Reads the root pitch and the first loop; further loops are passed over by NextSubchunk.
bool Wave::ReadSampler (ByteSource& stream, std::uint32_t chunkSize)
{
    if (chunkSize < 36)
        return false;
    std::uint8_t h[36];
    if (riff::readFully (stream, h, 36) != 36)
        return false;

    // MIDI unity notes are 0..127; anything else is a damaged field.
    const std::uint32_t unityNote = riff::u32 (h + 12);
    rootKey = unityNote > 127 ? 127 : static_cast<std::int32_t> (unityNote);
    // The field counts upward from the unity note over the whole unsigned
    // range, so it stays within 0 <= fraction < 1 and the key stays as read.
    fraction = static_cast<float> (riff::u32 (h + 16) * kPitchFractionScale);
    // A count of 2^31 or more turns negative and so means no loop. The root pitch read above is
    // kept either way.
    loopCount = riff::s32 (riff::u32 (h + 28));
    if (loopCount <= 0)
        return true;

    if (chunkSize < 36 + 24)
        return false;
    std::uint8_t loop[24];
    if (riff::readFully (stream, loop, 24) != 24)
        return false;

    const std::int64_t start = riff::u32 (loop + 8);
    const std::int64_t end = static_cast<std::int64_t> (riff::u32 (loop + 12)) + 1;  // inclusive in the file

    // Needs sampleRate and frameCount, so it takes effect when the data chunk has been read
    // already. At 44100 Hz, 100 frames repeat at 441 Hz, so r is about 69.04: key 69 and fraction
    // 0.04.
    if (start == 0 && end == frameCount && frameCount >= 1 && frameCount <= 4096)
    {
        // A loop over the whole of a short sample is one period of its pitch.
        const float r = 12.0f * std::log (static_cast<float> (sampleRate) / static_cast<float> (frameCount) / 440.0f)
                          / std::log (2.0f)
                      + 69.0f;
        rootKey = static_cast<std::int32_t> (r);
        fraction = r - static_cast<float> (rootKey);
    }

    // Doubled in advance to match the samples after Upsample: file frames 0 to 99 become 0..200,
    // with the end exclusive.
    loopStart = riff::saturate32 (2 * start);
    loopEnd = riff::saturate32 (2 * end);
    return true;
}

// Lets the upsampling filter see the loop's own values across its seam instead of silence or
// whatever follows the loop. It works on raw, hence in file frames, and has to run before
// Upsample.
void Wave::continueLoopIntoGuards() noexcept
{
    const std::int64_t s = loopStart / 2;
    const std::int64_t e = loopEnd / 2;
    const std::int64_t n = e - s;
    if (s < 0 || n <= 0 || e > frameCount)
        return;

    std::int16_t* d = rawData();
    // Filled backwards from the loop's end: with a loop of 3 frames, d[-1] to d[-4] take d[2],
    // d[1], d[0] and d[2] again.
    if (s == 0)
        for (int k = 0; k < kFrontGuard; ++k)
            d[-1 - k] = d[e - 1 - (k % n)];
    // Replaces any data after the loop's end. The source index stays below e, so copied values are
    // never read back.
    for (int i = 0; i < kFrontGuard; ++i)
        d[e + i] = d[s + (i % n)];
}

// Works on the finished samples, so that reading past loopEnd continues with the loop's start.
// Loops under 16 file frames are left alone.
void Wave::copyLoopStartPastEnd() noexcept
{
    const std::int64_t n = loopEnd / 2 - loopStart / 2;
    if (loopStart < 0 || n < 16 || loopEnd > static_cast<std::int64_t> (frameCount))
        return;
    // The array has kTailValues beyond its last frame, so even a loop ending there has room.
    // memmove allows for source and target overlapping.
    std::memmove (samples + loopEnd, samples + loopStart, kTailValues * sizeof (std::int16_t));
}

// Compares doubled loop points with frameCount, so it has to follow Upsample. With 100 file frames
// an end of 200 is kept and 202 drops the loop.
void Wave::dropLoopOutsideData() noexcept
{
    if (loopCount < 1)
        return;
    // Pulling a damaged loop into the data would loop a stretch the file never
    // meant; a sample without a loop it can keep plays once through instead.
    const bool inside = loopStart >= 0 && loopStart < loopEnd
                     && static_cast<std::int64_t> (loopEnd) <= static_cast<std::int64_t> (frameCount);
    if (! inside)
    {
        loopCount = 0;
        loopStart = loopEnd = 0;
    }
}

// Can run once per allocate: with raw gone, a second call returns at the top and frameCount is not
// doubled again.
void Wave::Upsample()
{
    if (raw == nullptr || samples == nullptr)
        return;
    Upsample2x (samples, rawData(), frameCount);
    frameCount *= 2;
    computeCycleLength();
    ::operator delete[] (raw, kRawAlignment);
    raw = nullptr;
}

// Counts upsampled values per period of the root pitch, hence the factor 2: at 44100 Hz, pitch 69
// gives 88200 / 440, about 200.45.
void Wave::computeCycleLength() noexcept
{
    const float pitch = static_cast<float> (rootKey) + fraction;
    cycleLength = static_cast<float> (2.0 * static_cast<double> (sampleRate)
                                      / (std::pow (2.0, (pitch - 69.0f) / 12.0f) * 440.0));
}

bool Wave::LoadWav (ByteSource& stream)
{
    CRIFFReader reader;
    if (! reader.Open (stream) || reader.formType != riff::fourCC ("WAVE"))
        return false;

    while (reader.HasMoreSubchunks())
    {
        bool ok = true;
        if (reader.isChunk (kFourCCfmt))
            ok = ReadFormat (stream, reader.chunkSize) && reader.NextSubchunk();
        else if (reader.isChunk (kFourCCdata))
            ok = ReadData (stream, reader.chunkSize) && reader.NextSubchunk();
        else if (reader.isChunk (kFourCCsmpl))
            ok = ReadSampler (stream, reader.chunkSize) && reader.NextSubchunk();
        else if (! reader.SkipSubchunk())
        {
            std::printf ("SkipSubchunk error\n");
            std::fflush (stdout);
            return false;
        }
        if (! ok)
            return false;
    }

    // No sample data, or none of a whole frame: nothing to play.
    if (raw == nullptr || frameCount == 0)
        return false;

    // Waits until all chunks are read, because the loop and root pitch may come after the data.
    // The guards must be filled before Upsample uses them, while the tail copy needs its output.
    if (hasLoop())
        continueLoopIntoGuards();
    Upsample();
    if (hasLoop())
        copyLoopStartPastEnd();
    dropLoopOutsideData();
    return true;
}

} // namespace tulvo
