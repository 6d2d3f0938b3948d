#include "engine/support/AlignedFloats.h"
#include "engine/support/EngineTestSupport.h"
#include "engine/support/Spectrum.h"
#include "filters/FilterShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace tulvo;
using testing_support::AlignedFloats;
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
    AlignedFloats a (4 * kSamples), b (4 * kSamples);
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

// The fade's slope, sample by sample: each faded sample is the untouched one
// times the count left after its decrement, / 512.
TEST (VoiceGroup, AKilledLaneFadesLinearlyByOne512thPerSample)
{
    PlayingEngine killed, untouched;
    for (PlayingEngine* e : { &killed, &untouched })
    {
        e->synth->noteOn (60, 100);
        e->synth->render (e->out.data(), 100);
    }
    const int lane = 0;
    ASSERT_TRUE (killed.synth->groups[0].hasLane (lane));
    killed.synth->groups[0].fade[lane] = kFadeSamples;

    constexpr int kSamples = 512;
    AlignedFloats a (4 * kSamples), b (4 * kSamples);
    // In pieces, as the render loop cuts them at ticks: the count carries on.
    for (int done = 0; done < kSamples; done += 100)
    {
        const int n = std::min (100, kSamples - done);
        killed.synth->groups[0].render (a.data() + 4 * done, n);
        untouched.synth->groups[0].render (b.data() + 4 * done, n);
    }
    int checked = 0;
    for (int i = 0; i < kSamples; ++i)
    {
        const float full = b[(std::size_t) (4 * i + lane)];
        ASSERT_EQ (a[(std::size_t) (4 * i + lane)], full * ((float) (511 - i) / 512.0f)) << i;
        checked += full != 0.0f;
    }
    EXPECT_GT (checked, 400);
    EXPECT_EQ (killed.synth->groups[0].fade[lane], 0u);
}

// Where the chain puts its full scale and its amplifier: the oscillators'
// signal, then (with "Filter After Amp") the amplifier gain, filter 1,
// x 32767, then (without it) the gain. Rebuilt here from copies of the
// group's own oscillators and filter; with a saturating filter shape the
// two orders sound different.
TEST (VoiceGroup, TheChainScalesToFullScaleAndPutsTheAmplifierWhereFilterAfterAmpSays)
{
    constexpr int kSamples = 256;
    AlignedFloats heard[2];
    for (bool afterAmp : { false, true })
    {
        PlayingEngine e;
        for (int note : { 48, 55, 60, 67 })
            e.synth->noteOn (note, 100);
        e.synth->render (e.out.data(), 40);

        SynthGlobals& g = e.synth->globals;
        g.filterAfterAmp = afterAmp;
        g.enableFilter = true;
        g.enableFilter2 = false;
        g.filterType = filterLP24;
        g.filterShape = shapeHardLimit;
        g.filterAlt = false;
        for (bool& used : g.modSourceUsed)
            used = false;

        VoiceGroup& group = e.synth->groups[0];
        ASSERT_EQ (group.laneMask, 0xFu);
        for (int lane = 0; lane < kLanes; ++lane)
        {
            group.setAmpGain (lane, 0.25f + 0.125f * (float) lane);
            group.drive1Gain.set (lane, 3.0f);  // into the hard limit
            group.drive1MakeUp.set (lane, 1.0f);
        }

        auto bank = std::make_unique<OscillatorBank> (group.oscillators);
        auto filter = std::make_unique<VoiceFilter> (group.filter1);
        LaneRamp drive = group.drive1Gain, makeUp = group.drive1MakeUp;
        AlignedFloats expected (4 * kSamples);
        bank->render (expected.data(), kSamples, group.laneMask, OscillatorSettings::from (g), nullptr);
        const auto amplify = [&] {
            for (int i = 0; i < kSamples; ++i)
                for (int lane = 0; lane < kLanes; ++lane)
                    expected[(std::size_t) (4 * i + lane)] *= group.ampGain.value[lane];
        };
        if (afterAmp)
            amplify();
        filter->process (expected.data(), kSamples, group.laneMask, filterLP24, shapeHardLimit, false, drive, makeUp);
        for (float& v : expected)
            v *= 32767.0f;
        if (! afterAmp)
            amplify();

        AlignedFloats out (4 * kSamples);
        group.render (out.data(), kSamples);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ (out[i], expected[i]) << "Filter After Amp " << afterAmp << ", value " << i;
        heard[afterAmp ? 1 : 0] = out;
    }

    double peak = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < heard[0].size(); ++i)
    {
        peak = std::max (peak, (double) std::fabs (heard[0][i]));
        difference = std::max (difference, (double) std::fabs (heard[0][i] - heard[1][i]));
    }
    EXPECT_GT (peak, 1000.0);
    EXPECT_GT (difference, 0.1 * peak) << "the amplifier's place must be heard through the saturation";
}
