// Saving and restoring bank chunks with one plug-in instance alone and with
// four instances at once, each on a thread of its own, as a host does when it
// saves or opens a project. Every round starts all instances together; the
// time of a round is that of its slowest instance, so with no contention
// between instances the four-instance figures match the single ones.
// Counters: median_ms and worst_ms over every single operation of the run.
//   build/varnel64/bench/varnel_chunk_bench

#include "VarnelAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Distinct values in every program, so that the numbers written are of every
// length a real bank has.
void fillPrograms (VarnelAudioProcessor& processor, int seed)
{
    for (int p = 0; p < VarnelAudioProcessor::kNumPrograms; ++p)
    {
        auto& record = processor.programs[(size_t) p];
        for (int i = 0; i < tulvo::kNumParameters; ++i)
            record.values.parameters[i] = static_cast<float> ((seed * 31 + p * 251 + i * 13) % 1000) / 997.0f;
        record.name = "Program " + juce::String (p + 1);
    }
}

// Instances that each run one job on a thread of their own, all started
// together; run() waits for all of them and gives every job's duration.
class Instances
{
public:
    using Job = std::function<void (int instance, VarnelAudioProcessor&)>;

    explicit Instances (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            processors.push_back (std::make_unique<VarnelAudioProcessor>());
            fillPrograms (*processors.back(), i);
            chunks.emplace_back();
            processors.back()->getStateInformation (chunks.back());
        }
        seconds.resize ((size_t) count);
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this, i] { work (i); });
    }

    ~Instances()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        started.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    const std::vector<double>& run (const Job& newJob)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = &newJob;
        running = static_cast<int> (threads.size());
        ++round;
        started.notify_all();
        finished.wait (lock, [this] { return running == 0; });
        return seconds;
    }

    const juce::MemoryBlock& chunkOf (int instance) const { return chunks[(size_t) instance]; }

private:
    std::vector<std::unique_ptr<VarnelAudioProcessor>> processors;
    std::vector<juce::MemoryBlock> chunks;
    std::vector<double> seconds;
    std::vector<std::thread> threads;

    std::mutex mutex;
    std::condition_variable started, finished;
    const Job* job = nullptr;
    long long round = 0;
    int running = 0;
    bool stopping = false;

    void work (int instance)
    {
        long long done = 0;
        for (;;)
        {
            const Job* current = nullptr;
            {
                std::unique_lock<std::mutex> lock (mutex);
                started.wait (lock, [&] { return stopping || round != done; });
                if (stopping)
                    return;
                done = round;
                current = job;
            }

            const auto start = std::chrono::steady_clock::now();
            (*current) (instance, *processors[(size_t) instance]);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

            const std::lock_guard<std::mutex> lock (mutex);
            seconds[(size_t) instance] = took.count();
            if (--running == 0)
                finished.notify_one();
        }
    }
};

void measure (benchmark::State& state, const std::function<Instances::Job (const Instances&)>& makeJob)
{
    Instances instances (static_cast<int> (state.range (0)));
    const Instances::Job job = makeJob (instances);
    std::vector<double> every;

    for (auto _ : state)
    {
        const auto& seconds = instances.run (job);
        every.insert (every.end(), seconds.begin(), seconds.end());
        state.SetIterationTime (*std::max_element (seconds.begin(), seconds.end()));
    }

    std::sort (every.begin(), every.end());
    state.counters["median_ms"] = 1000.0 * every[every.size() / 2];
    state.counters["worst_ms"] = 1000.0 * every.back();
}

void BM_SaveBankChunk (benchmark::State& state)
{
    measure (state, [] (const Instances&) {
        return [] (int, VarnelAudioProcessor& processor) {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        };
    });
}

void BM_RestoreBankChunk (benchmark::State& state)
{
    measure (state, [] (const Instances& instances) {
        return [&instances] (int instance, VarnelAudioProcessor& processor) {
            const auto& chunk = instances.chunkOf (instance);
            processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        };
    });
}
} // namespace

BENCHMARK (BM_SaveBankChunk)->ArgName ("instances")->Arg (1)->Arg (4)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreBankChunk)->ArgName ("instances")->Arg (1)->Arg (4)->UseManualTime()->Unit (benchmark::kMillisecond);

// The plug-in keeps its data under the user's Documents folder: a fresh HOME
// of its own keeps the run from touching the real one.
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("varnel-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return status;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
