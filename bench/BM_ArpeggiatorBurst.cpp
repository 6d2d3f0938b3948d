// The audio callback's cost for a block of 128 note-ons with the arpeggiator
// on, in every mode under the legato and the note trigger, the note-ons all
// of one held key (keys:1) or of 128 different keys (keys:128), against the
// same bursts with the arpeggiator off and an ordinary busy block
// (arpeggiator off, 16 voices sounding, 16 keys struck). At 44.1 kHz a
// 512-frame block has 11.6 ms.
//   build/varnel64/bench/varnel_arp_bench --benchmark_repetitions=9
// Each entry reports the mean block and, as "worst_ms", the slowest single
// block of its run; with repetitions the median and max aggregates give the
// typical and the worst run. For repeatable figures count instructions:
// bench/count-arp-burst.sh

#include "BenchArpBlocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

void timeBlocks (benchmark::State& state, BenchArpBlocks& blocks)
{
    double worst = 0.0;
    for (auto _ : state)
    {
        blocks.prepareInput();
        const auto start = std::chrono::steady_clock::now();
        blocks.processPrepared();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (took.count());
        worst = std::max (worst, took.count());
    }
    state.counters["worst_ms"] = benchmark::Counter (worst * 1000.0);
    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations() * BenchArpBlocks::kFrames,
                                                     benchmark::Counter::kIsRate);
}

BenchArpBlocks::Keys keysOf (std::int64_t count)
{
    return count > 1 ? BenchArpBlocks::distinctKeys : BenchArpBlocks::oneKey;
}

void BM_ArpeggiatorBurst (benchmark::State& state)
{
    BenchArpBlocks blocks (BenchArpBlocks::arpeggiatedBurst, (int) state.range (0), (int) state.range (1),
                           keysOf (state.range (2)));
    timeBlocks (state, blocks);
}

void BM_BurstWithoutArpeggiator (benchmark::State& state)
{
    BenchArpBlocks blocks (BenchArpBlocks::plainBurst, 0, 2, keysOf (state.range (0)));
    timeBlocks (state, blocks);
}

void BM_OrdinaryBusyBlock (benchmark::State& state)
{
    BenchArpBlocks blocks (BenchArpBlocks::ordinaryBusy);
    timeBlocks (state, blocks);
}

double maxOf (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); }

} // namespace

BENCHMARK (BM_ArpeggiatorBurst)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 9, 1), { 1, 2 }, { 1, BenchArpBlocks::kBurstNotes } })
    ->ArgNames ({ "mode", "trigger", "keys" })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->ComputeStatistics ("max", maxOf);

BENCHMARK (BM_BurstWithoutArpeggiator)
    ->Arg (1)
    ->Arg (BenchArpBlocks::kBurstNotes)
    ->ArgName ("keys")
    ->UseManualTime()->Unit (benchmark::kMillisecond)->ComputeStatistics ("max", maxOf);
BENCHMARK (BM_OrdinaryBusyBlock)->UseManualTime()->Unit (benchmark::kMillisecond)->ComputeStatistics ("max", maxOf);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
