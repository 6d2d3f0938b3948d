#include "effects/Decimator.h"

#include "engine/support/EngineTestSupport.h"

#include "engine/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using tulvo::Decimator;
using tulvo::StereoFrame;

namespace
{

constexpr int kFactor = Decimator::kFactor;
constexpr int kChunk = 64;  // host frames, as the render loop feeds it
constexpr double kTwoPi = 6.283185307179586476925;

std::vector<StereoFrame> noise (int frames, float amplitude, unsigned seed)
{
    return testing_support::stereoNoise (frames, amplitude, seed);
}

// Feeds internal-rate frames through process() in chunks of kChunk host
// frames and returns the host-rate output.
std::vector<StereoFrame> decimate (Decimator& d, std::vector<StereoFrame> in, bool active = true)
{
    const int hostFrames = (int) in.size() / kFactor;
    std::vector<StereoFrame> out ((std::size_t) hostFrames);
    for (int done = 0; done < hostFrames; done += kChunk)
        d.process (out.data() + done, in.data() + kFactor * done, std::min (kChunk, hostFrames - done), active);
    return out;
}

// Gain at a frequency in cycles per internal sample. A sine goes through the
// left channel and the matching cosine through the right: once the filter has
// settled, the two outputs are the two halves of one rotating phasor, so the
// sum of their squares is the squared gain at every output frame, whatever
// frequency the decimation folds the tone to.
double gainAt (double frequency)
{
    constexpr int kSettle = 16384, kMeasure = 8192;  // internal frames
    constexpr float kAmplitude = 10000.0f;

    std::vector<StereoFrame> in (kSettle + kMeasure);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        const double phase = kTwoPi * frequency * (double) n;
        in[n] = { (float) (kAmplitude * std::sin (phase)), (float) (kAmplitude * std::cos (phase)) };
    }

    Decimator d;
    const auto out = decimate (d, in);
    double power = 0.0;
    for (int k = kSettle / kFactor; k < (int) out.size(); ++k)
        power += (double) out[k].left * out[k].left + (double) out[k].right * out[k].right;
    power /= kMeasure / kFactor;
    return std::sqrt (power) / kAmplitude;
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }

} // namespace

//==============================================================================
// Measured from 0 to 0.1 of the internal rate (0.4 of the host rate). The
// design peaks at 0.050001 dB; the allowance covers that and the rounding of
// float input and output.
TEST (Decimator, PassbandIsFlatWithinAFractionOfADecibel)
{
    double highest = -100.0, lowest = 100.0;
    for (int i = 0; i <= 100; ++i)
    {
        const double f = 0.1 * i / 100.0;
        const double db = toDb (gainAt (f));
        highest = std::max (highest, db);
        lowest = std::min (lowest, db);
        EXPECT_LE (std::fabs (db), 0.0502) << "at " << f << " of the internal rate";
    }
    EXPECT_LE (highest - lowest, 0.0502);
    EXPECT_GT (highest - lowest, 0.04) << "an elliptic passband ripples up to its limit";
}

TEST (Decimator, CutsOffJustAboveTheHostBand)
{
    EXPECT_NEAR (toDb (gainAt (0.1056)), -3.1, 0.15);
    EXPECT_LT (toDb (gainAt (0.11)), -14.0);
}

// From the host rate's Nyquist frequency to the internal one: whatever would
// fold back into the host band is at least 63 dB down.
TEST (Decimator, StopbandIsAtLeast63DbDown)
{
    for (int i = 0; i <= 150; ++i)
    {
        const double f = 0.125 + (0.4995 - 0.125) * i / 150.0;
        EXPECT_LE (toDb (gainAt (f)), -63.0) << "at " << f << " of the internal rate";
    }
}

TEST (Decimator, AConstantComesOutUnchanged)
{
    Decimator d;
    std::vector<StereoFrame> in (kFactor * 4096, StereoFrame { 1234.5f, -20000.0f });
    const auto out = decimate (d, in);
    EXPECT_NEAR (out.back().left, 1234.5f, 0.01f);
    EXPECT_NEAR (out.back().right, -20000.0f, 0.1f);
}

// The input is filtered in place and the output is its first frame of every
// four, not an average of the group.
TEST (Decimator, KeepsTheFirstFilteredFrameOfEachFour)
{
    Decimator d;
    auto in = noise (kFactor * 50, 20000.0f, 1);
    const auto original = in;
    std::vector<StereoFrame> out (50);
    d.process (out.data(), in.data(), 50, true);

    EXPECT_NE (in[7].left, original[7].left) << "the input is filtered in place";
    for (int k = 0; k < 50; ++k)
    {
        ASSERT_EQ (out[k].left, in[kFactor * k].left) << k;
        ASSERT_EQ (out[k].right, in[kFactor * k].right) << k;
    }
}

TEST (Decimator, FiltersTheChannelsApart)
{
    auto in = noise (kFactor * 512, 30000.0f, 2);
    for (auto& f : in)
        f.right = 0.0f;
    Decimator d;
    for (const auto& f : decimate (d, in))
        ASSERT_EQ (f.right, 0.0f);
}

TEST (Decimator, OneBlockOrManyChunksGiveTheSameBits)
{
    constexpr int kHostFrames = 700;
    const auto input = noise (kFactor * kHostFrames, 30000.0f, 3);

    Decimator whole;
    auto wholeIn = input;
    std::vector<StereoFrame> expected (kHostFrames);
    whole.process (expected.data(), wholeIn.data(), kHostFrames, true);

    for (int piece : { 1, 3, 7, 64, 255 })
    {
        Decimator d;
        auto in = input;
        std::vector<StereoFrame> out (kHostFrames);
        for (int done = 0; done < kHostFrames; done += piece)
        {
            const int n = std::min (piece, kHostFrames - done);
            d.process (out.data() + done, in.data() + kFactor * done, n, (done / piece) % 3 != 1);
            d.process (out.data() + done, in.data() + kFactor * done, 0, false);
        }
        for (int k = 0; k < kHostFrames; ++k)
        {
            ASSERT_EQ (out[k].left, expected[k].left) << piece << " at " << k;
            ASSERT_EQ (out[k].right, expected[k].right) << piece << " at " << k;
        }
    }
}

// After the last sounding chunk the tail is filtered for 4096 host frames;
// the first chunk that starts later is exact silence and leaves its input
// alone, and the next sound starts from cleared filters.
TEST (Decimator, FallsToExactSilenceAfterTheQuietTime)
{
    Decimator d;
    std::vector<StereoFrame> out (kChunk);
    auto loud = noise (kFactor * kChunk, 30000.0f, 4);
    d.process (out.data(), loud.data(), kChunk, true);
    EXPECT_EQ (d.quietFrameCount(), 0);

    // Input that is not silent (it would be, without a voice) leaves the
    // filters busy to the end of the quiet time, so their clearing shows.
    for (int chunk = 0; chunk < Decimator::kQuietFrames / kChunk; ++chunk)
    {
        auto hum = noise (kFactor * kChunk, 100.0f, 100u + (unsigned) chunk);
        d.process (out.data(), hum.data(), kChunk, false);
        ASSERT_NE (out[kChunk - 1].left, 0.0f) << "still filtering in quiet chunk " << chunk;
    }
    EXPECT_EQ (d.quietFrameCount(), Decimator::kQuietFrames);

    // Once silent, the input is not even read.
    auto untouched = noise (kFactor * kChunk, 1000.0f, 5);
    const auto copy = untouched;
    std::fill (out.begin(), out.end(), StereoFrame { 7.0f, 7.0f });
    d.process (out.data(), untouched.data(), kChunk, false);
    for (int k = 0; k < kChunk; ++k)
    {
        ASSERT_EQ (out[k].left, 0.0f);
        ASSERT_EQ (out[k].right, 0.0f);
    }
    for (std::size_t i = 0; i < copy.size(); ++i)
        ASSERT_EQ (untouched[i].left, copy[i].left);

    // A voice sounds again: the filters run from rest, like a new decimator's.
    auto again = noise (kFactor * kChunk, 30000.0f, 6);
    auto againFresh = again;
    std::vector<StereoFrame> fresh (kChunk);
    Decimator reference;
    d.process (out.data(), again.data(), kChunk, true);
    reference.process (fresh.data(), againFresh.data(), kChunk, true);
    for (int k = 0; k < kChunk; ++k)
        ASSERT_EQ (out[k].left, fresh[k].left) << k;
    EXPECT_EQ (d.quietFrameCount(), 0);
}

// A chunk that starts before the end of the quiet time is filtered whole,
// even when it runs past it.
TEST (Decimator, TheQuietTimeIsCheckedWhereAChunkStarts)
{
    Decimator d;
    std::vector<StereoFrame> in (kFactor * 4095), out (4095);
    d.process (out.data(), in.data(), 4095, false);
    EXPECT_EQ (d.quietFrameCount(), 4095);

    std::vector<StereoFrame> last (kFactor * 10, StereoFrame { 100.0f, 100.0f });
    std::vector<StereoFrame> lastOut (10);
    d.process (lastOut.data(), last.data(), 10, false);
    EXPECT_NE (lastOut[9].left, 0.0f) << "still filtering";
    EXPECT_EQ (d.quietFrameCount(), Decimator::kQuietFrames);

    d.process (lastOut.data(), last.data(), 10, false);
    EXPECT_EQ (lastOut[9].left, 0.0f);
}

// The quiet count stops at the quiet time: an instance left silent for days
// does not run it into overflow.
TEST (Decimator, TheQuietCountCannotOverflow)
{
    Decimator d;
    std::vector<StereoFrame> in (kFactor * 4096), out (4096);
    for (int i = 0; i < 1000; ++i)
        d.process (out.data(), in.data(), 4096, false);
    EXPECT_EQ (d.quietFrameCount(), Decimator::kQuietFrames);

    d.process (out.data(), in.data(), 0, false);
    EXPECT_EQ (d.quietFrameCount(), Decimator::kQuietFrames) << "an empty chunk changes nothing";
    d.process (out.data(), in.data(), -3, false);
    EXPECT_EQ (d.quietFrameCount(), Decimator::kQuietFrames);
    d.process (nullptr, nullptr, 0, true);
    EXPECT_EQ (d.quietFrameCount(), 0) << "an empty chunk with a voice still ends the quiet time";
}

TEST (Decimator, StaysFiniteUnderNoiseAt36DbOverFullScale)
{
    const float amplitude = 32768.0f * std::pow (10.0f, 36.0f / 20.0f);
    Decimator d;
    float peak = 0.0f;
    for (int block = 0; block < 64; ++block)
        for (const auto& f : decimate (d, noise (kFactor * 256, amplitude, 10u + (unsigned) block)))
        {
            ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right));
            peak = std::max ({ peak, std::fabs (f.left), std::fabs (f.right) });
        }
    EXPECT_LT (peak, 3.0f * amplitude);
}

TEST (Decimator, ProcessingAllocatesNothing)
{
    Decimator d;
    auto in = noise (kFactor * kChunk, 1000.0f, 7);
    std::vector<StereoFrame> out (kChunk);

    testing_support::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        d.process (out.data(), in.data(), kChunk, i < 10);
    EXPECT_EQ (counter.count(), 0);
}
