#include "engine/support/EngineTestSupport.h"
#include "engine/support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

using PlayingEngine = testing_support::DefaultProgramEngine;

// A killed lane fades to exact silence over 512 samples while the group's
// other lanes carry on sample for sample as if nothing had happened.
TEST (VoiceGroup, AKilledLaneEndsAtExactZeroAndLeavesTheOthersAlone)
{
    PlayingEngine killed, untouched;
    for (PlayingEngine* e : { &killed, &untouched })
    {
        for (int note : { 48, 55, 60, 67 })
            e->synth->noteOn (note, 100);
        e->synth->render (e->out.data(), 40);
    }

    killed.synth->groups[0].fade[1] = kFadeSamples;
    constexpr int kSamples = 600;
    std::vector<float> a (4 * kSamples), b (4 * kSamples);
    killed.synth->groups[0].render (a.data(), kSamples);
    untouched.synth->groups[0].render (b.data(), kSamples);

    for (int i = 0; i < kSamples; ++i)
    {
        for (int lane : { 0, 2, 3 })
            ASSERT_EQ (a[(std::size_t) (4 * i + lane)], b[(std::size_t) (4 * i + lane)]) << i;
        if (i >= 511)
            ASSERT_EQ (a[(std::size_t) (4 * i + 1)], 0.0f) << i;
    }
    EXPECT_NE (b[4 * 511 + 1], 0.0f);
}

// A high sawtooth through the 4x engine and its decimator keeps its aliases
// far below those of a naive sawtooth at the host rate.
TEST (VoiceGroup, HighSawtoothAliasesFarLessThanANaiveOne)
{
    PlayingEngine engine;
    engine.synth->noteOn (100, 64);  // well under the limiter, which would add its own sidebands
    constexpr std::size_t kFrames = 32768;
    std::vector<float> left;
    for (std::size_t done = 0; done < kFrames + 4096; done += 256)
    {
        engine.synth->render (engine.out.data(), 256);
        for (int i = 0; i < 256; ++i)
            left.push_back (engine.out[(std::size_t) (2 * i)]);
    }

    const double f0 = 440.0 * std::pow (2.0, (100 - 69) / 12.0);
    std::vector<float> naive (kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
        naive[i] = (float) (2.0 * std::fmod (f0 * (double) i / 44100.0, 1.0) - 1.0);

    // The worst component that is no harmonic of the note, relative to the
    // fundamental, in dB.
    double worstHz = 0.0;
    const auto worstAlias = [&] (const float* samples) {
        const auto spectrum = testing_support::magnitudeSpectrum (samples, kFrames);
        const double binHz = 44100.0 / (double) kFrames;
        const auto binOf = [&] (double hz) { return (std::size_t) std::lround (hz / binHz); };
        const double fundamental = *std::max_element (spectrum.begin() + (long) binOf (f0) - 3, spectrum.begin() + (long) binOf (f0) + 4);
        double worst = 0.0;
        worstHz = 0.0;
        for (std::size_t bin = binOf (200.0); bin < binOf (20000.0); ++bin)
        {
            const double harmonic = std::round ((double) bin * binHz / f0);
            if (harmonic >= 1.0 && std::fabs ((double) bin * binHz - harmonic * f0) < 8.0 * binHz)
                continue;
            if (spectrum[bin] > worst) { worst = spectrum[bin]; worstHz = (double) bin * binHz; }
        }
        return 20.0 * std::log10 (worst / fundamental);
    };

    const double naiveAlias = worstAlias (naive.data());
    const double ours = worstAlias (left.data() + 4096);
    // What is left is the band-limited sawtooth's own alias of its 61st
    // harmonic folded at the internal rate (15.5 kHz, about -55 dB here),
    // which lies in the decimator's passband; a naive saw is at -19 dB.
    EXPECT_LT (ours, naiveAlias - 30.0) << "ours " << ours << " dB at " << worstHz << " Hz, naive " << naiveAlias << " dB";
    EXPECT_LT (ours, -50.0) << worstHz;
}
