/*
 * Tests two stereo biquad filters against the same recurrence in double precision: one takes its
 * coefficients lane by lane, the other is a cascade of two sections per channel whose fields are
 * filled directly. A new filter holds zeros, so coefficients have to be loaded before sound comes
 * out. Samples are interleaved and filtered in place, and counts are in frames, so an offset into
 * a buffer is twice the frame number. Both filters carry history from call to call, which is why
 * several tests split a run into pieces and demand identical bits.
 */
#include "filters/BiquadFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using tulvo::CBiquadFPU;
using tulvo::CBiquadSSE;
using tulvo::CXObject;

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct Coefficients
{
    // c1 and c2 are added in the recurrence, so they carry the opposite sign of the usual
    // denominator terms. The five values are already divided by a0.
    float c1, c2, b0, b1, b2;
};

// A few shapes from the usual cookbook designs, rounded to float as an owner
// would store them: gentle, steep and nearly unstable.
Coefficients lowPass (double f, double q)
{
    // f is a fraction of the sample rate: 0.05 means 2205 Hz at 44100 Hz. The gain at DC is 1.
    const double w = 2.0 * kPi * f, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
    const double cw = std::cos (w);
    return { (float) (2.0 * cw / a0), (float) (-(1.0 - alpha) / a0), (float) ((1.0 - cw) / 2.0 / a0),
             (float) ((1.0 - cw) / a0), (float) ((1.0 - cw) / 2.0 / a0) };
}

// The numerator terms have the proportions 1, -2, 1 and sum to zero, which removes DC.
Coefficients highPass (double f, double q)
{
    const double w = 2.0 * kPi * f, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
    const double cw = std::cos (w);
    return { (float) (2.0 * cw / a0), (float) (-(1.0 - alpha) / a0), (float) ((1.0 + cw) / 2.0 / a0),
             (float) (-(1.0 + cw) / a0), (float) ((1.0 + cw) / 2.0 / a0) };
}

Coefficients peak (double f, double q, double db)
{
    // Dividing by 40 instead of 20 gives the square root of the gain. alpha is multiplied by a in
    // the numerator and divided by it in the denominator, so the centre gets a^2: 12 dB gives a =
    // 1.995 and a gain of 3.98.
    const double a = std::pow (10.0, db / 40.0), w = 2.0 * kPi * f, alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / a, cw = std::cos (w);
    return { (float) (2.0 * cw / a0), (float) (-(1.0 - alpha / a) / a0), (float) ((1.0 + alpha * a) / a0),
             (float) (-2.0 * cw / a0), (float) ((1.0 - alpha * a) / a0) };
}

// The recurrence itself, in double precision, one channel.
struct ReferenceSection
{
    Coefficients k;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double run (double x)
    {
        const double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 + k.c1 * y1 + k.c2 * y2;
        // The older value has to move on before the newer one replaces it. The history holds plain
        // inputs and outputs, so k can be exchanged in the middle of a run without converting it.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The fixed seed makes the samples repeat, so two calls with the same arguments give the same
// input.
std::vector<float> noise (int frames, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> samples (2 * (std::size_t) frames);
    for (float& s : samples)
        s = uniform (random);
    return samples;
}

using SSEPointer = std::unique_ptr<CBiquadSSE>;

SSEPointer makeSSE (const Coefficients& left, const Coefficients& right)
{
    // Lanes 2 and 3 keep what create gave them, since stereo uses lanes 0 and 1.
    SSEPointer filter (CBiquadSSE::create());
    filter->setCoefficients (0, left.c1, left.c2, left.b0, left.b1, left.b2);
    filter->setCoefficients (1, right.c1, right.c2, right.b0, right.b1, right.b2);
    return filter;
}

// Runs a buffer through in calls of the given lengths, cycling through them.
void processInPieces (CBiquadSSE& filter, std::vector<float>& samples, const std::vector<int>& pieces)
{
    const int frames = (int) samples.size() / 2;
    std::size_t next = 0;
    for (int done = 0; done < frames;)
    {
        // A piece of 0 moves on in the list without using up frames, so the list needs at least
        // one positive entry or the loop would not end. 515 frames with { 255, 1 } run as 255, 1,
        // 255, 1 and 3.
        const int n = std::min (pieces[next++ % pieces.size()], frames - done);
        filter.process (samples.data() + 2 * done, n);
        done += n;
    }
}

void loadSection (CBiquadFPU::Section& s, const Coefficients& k)
{
    // The section's history is left as it is, so a section already in use would go on from its old
    // state.
    s.c1 = k.c1;
    s.c2 = k.c2;
    s.b0 = k.b0;
    s.b1 = k.b1;
    s.b2 = k.b2;
}

// Numerators symmetric (b2 = b0), as the stereo cascade takes them.
Coefficients symmetric (Coefficients k)
{
    // The low-pass and high-pass designs above have b2 equal to b0 already; a peak would be
    // changed by this.
    k.b2 = k.b0;
    return k;
}

} // namespace

//==============================================================================
TEST (CBiquadSSE, IsMadeZeroOnA32ByteBoundaryAndOutputsSilence)
{
    for (int i = 0; i < 8; ++i)
    {
        SSEPointer filter (CBiquadSSE::create());
        ASSERT_NE (filter, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (filter.get()) % 32, 0u);
        EXPECT_EQ (filter->getClassCode(), 8);

        auto samples = noise (33, 1000.0f, 1u + (unsigned) i);
        // With zero coefficients nothing of the noise gets through, so the output is compared with
        // exact zeros.
        filter->process (samples.data(), 33);
        for (float s : samples)
            ASSERT_EQ (s, 0.0f);
    }
}

TEST (CBiquadSSE, IsDestroyedThroughItsRoot)
{
    // Deleting through a base pointer needs a virtual destructor in the base; without one the
    // behaviour is undefined.
    std::unique_ptr<CXObject> object (CBiquadSSE::create());
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (object->getClassCode(), 8);
}

// Both lanes against the recurrence in double precision, with different
// filters on the two channels and calls of every length, even and odd.
TEST (CBiquadSSE, LanesFollowTheRecurrenceInDoublePrecision)
{
    struct Case
    {
        const char* name;
        Coefficients left, right;
    };
    const Case cases[] = {
        { "low-pass / high-pass", lowPass (0.05, 0.707), highPass (0.01, 0.707) },
        { "resonant low-pass / peak", lowPass (0.002, 8.0), peak (0.2, 2.0, 12.0) },
        { "peak cut / steep high-pass", peak (0.004, 0.5, -10.0), highPass (0.3, 4.0) },
    };

    for (const Case& c : cases)
    {
        constexpr int kFrames = 4000;
        auto samples = noise (kFrames, 10000.0f, 7);
        const auto input = samples;

        SSEPointer filter = makeSSE (c.left, c.right);
        // One round of the list takes 348 frames, so odd and even calls alternate at shifting
        // positions, and the empty call falls in the middle of the signal.
        processInPieces (*filter, samples, { 1, 2, 3, 64, 5, 0, 256, 17 });

        ReferenceSection left { c.left }, right { c.right };
        double largest = 0, worst = 0;
        for (int n = 0; n < kFrames; ++n)
        {
            const double l = left.run (input[2 * n]), r = right.run (input[2 * n + 1]);
            largest = std::max ({ largest, std::fabs (l), std::fabs (r) });
            worst = std::max ({ worst, std::fabs (l - samples[2 * n]), std::fabs (r - samples[2 * n + 1]) });
        }
        // The bound is relative to the loudest output, as rounding in the feedback path grows with
        // the level: a peak of 10000 allows 0.2.
        EXPECT_LT (worst, 2e-5 * largest) << c.name;
    }
}

TEST (CBiquadSSE, CallsOfAnyLengthGiveTheSameBits)
{
    constexpr int kFrames = 515;
    const auto input = noise (kFrames, 30000.0f, 3);

    auto whole = input;
    makeSSE (lowPass (0.01, 3.0), peak (0.1, 1.0, 6.0))->process (whole.data(), kFrames);

    // Exact equality means that a frame has to go through the same rounding steps whether it
    // starts a call, ends one or stands alone.
    for (const std::vector<int>& pieces : std::vector<std::vector<int>> { { 1 }, { 3 }, { 2, 1 }, { 0, 7, 0, 64 }, { 255, 1 } })
    {
        auto split = input;
        processInPieces (*makeSSE (lowPass (0.01, 3.0), peak (0.1, 1.0, 6.0)), split, pieces);
        for (std::size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ (split[i], whole[i]) << "pieces starting " << pieces.front() << ", sample " << i;
    }
}

TEST (CBiquadSSE, ACountOfZeroTouchesNeitherBufferNorState)
{
    const auto input = noise (100, 1000.0f, 5);
    auto once = input;
    auto withEmptyCalls = input;

    SSEPointer a = makeSSE (lowPass (0.1, 1.0), lowPass (0.2, 1.0));
    SSEPointer b = makeSSE (lowPass (0.1, 1.0), lowPass (0.2, 1.0));
    a->process (once.data(), 100);

    b->process (withEmptyCalls.data(), 50);
    float guard[2] = { 123.0f, 456.0f };
    // The calls with 0 and -4 frames fall between the two halves of the signal, so a change to the
    // history would show in the second half, and a write would show in the guard values.
    b->process (guard, 0);
    b->process (guard, -4);
    b->process (withEmptyCalls.data() + 100, 50);

    EXPECT_EQ (guard[0], 123.0f);
    EXPECT_EQ (guard[1], 456.0f);
    EXPECT_EQ (once, withEmptyCalls);
}

TEST (CBiquadSSE, LanesTwoAndThreeDoNotReachTheStereoOutput)
{
    const auto input = noise (301, 20000.0f, 11);
    auto plain = input;
    makeSSE (peak (0.05, 1.0, 9.0), highPass (0.02, 0.7))->process (plain.data(), 301);

    const float wild[] = { 1e30f, -7.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (float value : wild)
    {
        auto filtered = input;
        SSEPointer filter = makeSSE (peak (0.05, 1.0, 9.0), highPass (0.02, 0.7));
        filter->setCoefficients (2, value, value, value, value, value);
        // Lane 3 gets a feedback pair close to instability, so its own history can grow large or
        // stop being finite while the stereo lanes must stay bit for bit the same. A NaN reaching
        // the output would fail too, since it compares unequal to everything.
        filter->setCoefficients (3, 1.9f, -0.99f, value, 0.5f, value);
        filter->process (filtered.data(), 301);
        EXPECT_EQ (filtered, plain) << value;
    }
}

TEST (CBiquadSSE, LanesOutsideTheFourAreIgnored)
{
    const auto input = noise (64, 1000.0f, 2);
    auto expected = input;
    makeSSE (lowPass (0.1, 1.0), lowPass (0.1, 1.0))->process (expected.data(), 64);

    auto actual = input;
    SSEPointer filter = makeSSE (lowPass (0.1, 1.0), lowPass (0.1, 1.0));
    // If the index were reduced modulo 4 instead of rejected, 4 and 1000 would land on lane 0 and
    // 5 on lane 1, and the coefficients of 9 would change the output.
    for (unsigned lane : { 4u, 5u, 1000u, 0xffffffffu })
        filter->setCoefficients (lane, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f);
    filter->process (actual.data(), 64);
    EXPECT_EQ (actual, expected);
}

TEST (CBiquadSSE, ClearSilencesTheStateAndKeepsTheCoefficients)
{
    SSEPointer used = makeSSE (lowPass (0.001, 10.0), peak (0.01, 5.0, 12.0));
    auto loud = noise (500, 30000.0f, 4);
    used->process (loud.data(), 500);
    used->clear();

    std::vector<float> silence (2 * 300, 0.0f);
    // Silence in and exact zeros out shows that no history is left. It says nothing about the
    // coefficients, which the impulse below checks.
    used->process (silence.data(), 300);
    for (float s : silence)
        ASSERT_EQ (s, 0.0f);

    // The same coefficients from rest: an impulse rings out alike.
    std::vector<float> a (2 * 200, 0.0f), b (2 * 200, 0.0f);
    a[0] = b[0] = 1000.0f;
    a[1] = b[1] = -500.0f;
    used->process (a.data(), 200);
    makeSSE (lowPass (0.001, 10.0), peak (0.01, 5.0, 12.0))->process (b.data(), 200);
    EXPECT_EQ (a, b);
    // Two silent outputs would also be equal, so this shows that the filter still rings after
    // clear.
    EXPECT_NE (a[2], 0.0f);
}

// New coefficients act from the next frame on the state the old ones left.
TEST (CBiquadSSE, NewCoefficientsKeepTheState)
{
    const Coefficients before = lowPass (0.02, 2.0), after = highPass (0.05, 1.0);
    auto samples = noise (400, 5000.0f, 9);
    const auto input = samples;

    SSEPointer filter = makeSSE (before, before);
    filter->process (samples.data(), 199);
    // The change comes after an odd number of frames, between two calls, and the second call
    // starts at float 398.
    filter->setCoefficients (0, after.c1, after.c2, after.b0, after.b1, after.b2);
    filter->setCoefficients (1, after.c1, after.c2, after.b0, after.b1, after.b2);
    filter->process (samples.data() + 2 * 199, 201);

    ReferenceSection left { before }, right { before };
    for (int n = 0; n < 400; ++n)
    {
        if (n == 199)
            left.k = right.k = after;
        // run moves the reference on by one frame, so it must be called once per channel and
        // frame. The macro evaluates its arguments once, which keeps that true.
        EXPECT_NEAR (samples[2 * n], left.run (input[2 * n]), 0.05) << n;
        EXPECT_NEAR (samples[2 * n + 1], right.run (input[2 * n + 1]), 0.05) << n;
    }
}

//==============================================================================
namespace
{

struct FPUSetup
{
    Coefficients first, second;
};

std::unique_ptr<CBiquadFPU> makeFPU (const FPUSetup& s)
{
    // Both channels get the same pair of sections, so a difference between them can come from the
    // input alone.
    auto filter = std::make_unique<CBiquadFPU>();
    loadSection (filter->sections[CBiquadFPU::leftFirst], s.first);
    loadSection (filter->sections[CBiquadFPU::rightFirst], s.first);
    loadSection (filter->sections[CBiquadFPU::leftSecond], s.second);
    loadSection (filter->sections[CBiquadFPU::rightSecond], s.second);
    return filter;
}

// A plain cascade of the two sections in double precision, one channel.
struct ReferenceCascade
{
    ReferenceSection first, second;
    // The second section takes the first one's output within the same frame, without the extra
    // delay of the filter under test.
    double run (double x) { return second.run (first.run (x)); }
};

const FPUSetup kFPUSetups[] = {
    { symmetric (lowPass (0.1, 0.6)), symmetric (lowPass (0.1, 1.3)) },
    { symmetric (lowPass (0.003, 4.0)), symmetric (lowPass (0.02, 0.7)) },
    { symmetric (highPass (0.05, 0.9)), symmetric (lowPass (0.2, 2.0)) },
};

} // namespace

TEST (CBiquadFPU, StartsAtZeroAndOutputsSilence)
{
    CBiquadFPU filter;
    for (const auto& s : filter.sections)
        for (double v : { s.c1, s.c2, s.b0, s.b1, s.b2, s.x1, s.x2, s.y1, s.y2 })
            EXPECT_EQ (v, 0.0);
    EXPECT_EQ (filter.getClassCode(), 8);

    auto samples = noise (10, 1000.0f, 1);
    filter.process (samples.data(), 10);
    for (float v : samples)
        EXPECT_EQ (v, 0.0f);
}

// The output is that of a plain cascade one frame late, on both channels.
TEST (CBiquadFPU, IsACascadeWithOneFrameOfExtraDelay)
{
    for (const FPUSetup& setup : kFPUSetups)
    {
        constexpr int kFrames = 3000;
        auto samples = noise (kFrames, 30000.0f, 21);
        const auto input = samples;
        makeFPU (setup)->process (samples.data(), kFrames);

        // The copy is made before either cascade has run, so both channels start from rest.
        ReferenceCascade left { { setup.first }, { setup.second } }, right = left;
        EXPECT_EQ (samples[0], 0.0f);
        EXPECT_EQ (samples[1], 0.0f);
        for (int n = 1; n < kFrames; ++n)
        {
            // Output frame n belongs to input frame n - 1. The loop starts at 1 because frame 0
            // has no earlier input and was checked to be zero above.
            const double l = left.run (input[2 * (n - 1)]), r = right.run (input[2 * (n - 1) + 1]);
            // The tolerance scales with the output, but does not shrink below 1e-6 where the
            // signal passes near zero.
            ASSERT_NEAR (samples[2 * n], l, 1e-6 * std::max (1.0, std::fabs (l))) << n;
            ASSERT_NEAR (samples[2 * n + 1], r, 1e-6 * std::max (1.0, std::fabs (r))) << n;
        }
    }
}

TEST (CBiquadFPU, AnImpulseLeavesTheSecondStageOneFrameLate)
{
    const FPUSetup& setup = kFPUSetups[0];
    std::vector<float> samples (2 * 4, 0.0f);
    samples[0] = 1.0f;
    makeFPU (setup)->process (samples.data(), 4);

    ReferenceCascade plain { { setup.first }, { setup.second } };
    EXPECT_EQ (samples[0], 0.0f);
    // The plain cascade answers the impulse at once with the product of the two b0 values, and the
    // filter gives that value in frame 1. The next line asks for the following frame, so the order
    // of the two run calls matters.
    EXPECT_FLOAT_EQ (samples[2], (float) plain.run (1.0));
    EXPECT_FLOAT_EQ (samples[4], (float) plain.run (0.0));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (samples[2 * n + 1], 0.0f) << "the right channel heard the left one";
}

TEST (CBiquadFPU, TakesEveryNumeratorAsSymmetric)
{
    const auto input = noise (500, 10000.0f, 8);
    auto expected = input;
    makeFPU (kFPUSetups[1])->process (expected.data(), 500);

    auto actual = input;
    auto filter = makeFPU (kFPUSetups[1]);
    // The output must not change although b2 is now huge, which means that b0 also weights the
    // input of two frames ago. An owner with an asymmetric numerator would therefore get a
    // different filter from the one loaded.
    for (auto& s : filter->sections)
        s.b2 = 1e6;
    filter->process (actual.data(), 500);
    EXPECT_EQ (actual, expected);
}

TEST (CBiquadFPU, CallsOfAnyLengthGiveTheSameBits)
{
    constexpr int kFrames = 777;
    const auto input = noise (kFrames, 30000.0f, 13);
    auto whole = input;
    makeFPU (kFPUSetups[2])->process (whole.data(), kFrames);

    for (int piece : { 1, 2, 3, 4, 63, 256 })
    {
        auto split = input;
        auto filter = makeFPU (kFPUSetups[2]);
        // For a piece of 256 the calls take 256, 256, 256 and 9 frames.
        for (int done = 0; done < kFrames; done += piece)
        {
            filter->process (split.data() + 2 * done, std::min (piece, kFrames - done));
            // The empty call points at the start of the buffer, which is already filtered, so it
            // may change neither those samples nor the history.
            filter->process (split.data(), 0);
        }
        EXPECT_EQ (split, whole) << piece;
    }
}
