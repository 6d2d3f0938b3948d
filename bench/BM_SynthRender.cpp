// Times Synth::render, the whole engine for one processor sub-block, with 0,
// 1, 8 and 32 sounding voices of the default program at 44.1 kHz.
// Run by hand: build/varnel64/bench/varnel_bench
// "core%" is the share of one core that rendering in real time takes.
// For repeatable figures count instructions instead: bench/count-instructions.sh

#include "BenchEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void renderWithVoices (benchmark::State& state)
{
    BenchEngine engine ((int) state.range (0));

    constexpr int kFrames = 256;
    std::vector<float> out (2 * kFrames);
    for (auto _ : state)
    {
        engine.synth->render (out.data(), kFrames);
        benchmark::DoNotOptimize (out.data());
    }

    const double audioSeconds = (double) state.iterations() * kFrames / 44100.0;
    state.counters["core%"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (renderWithVoices)->Arg (0)->Arg (1)->Arg (8)->Arg (32);

BENCHMARK_MAIN();
