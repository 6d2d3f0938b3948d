// Times Synth::render, the whole engine for one processor sub-block.
// Run by hand: build/varnel64/bench/varnel_bench [--benchmark_filter=...]
// For repeatable figures use instruction counts:
//   valgrind --tool=callgrind build/varnel64/bench/varnel_bench --benchmark_min_time=0.05

#include "Synth.h"

#include <benchmark/benchmark.h>

#include <vector>
#include <xmmintrin.h>

namespace
{

class SilentHost : public DrevSynth::Host
{
public:
    std::string getText (int) override { return {}; }
    tulvo::Wave* getWave (int, int) override { return nullptr; }
    void notify (int) override {}
};

void renderWithVoices (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);

    SilentHost host;
    auto synth = tulvo::createSynth (&host);
    synth->globals.sampleRate = 4.0f * 44100.0f;
    synth->globals.sixteenthsPerSecond = 8.0f;

    const int voices = (int) state.range (0);
    for (int slot = 0; slot < voices; ++slot)
        synth->startVoice (slot, 36 + slot, 100, 0, 0);

    constexpr int kFrames = 256;
    std::vector<float> out (2 * kFrames);
    for (auto _ : state)
    {
        synth->render (out.data(), kFrames);
        benchmark::DoNotOptimize (out.data());
    }

    state.SetItemsProcessed (state.iterations() * kFrames);
}

} // namespace

BENCHMARK (renderWithVoices)->Arg (0)->Arg (1)->Arg (8)->Arg (32);

BENCHMARK_MAIN();
