// The open editor's refresh while the audio runs: a 50 ms tick of audio, then
// one timer tick, again and again, at a given size, with or without held
// notes (whose voices move the monitor arcs every tick). Prints the median
// and upper quartile of the ticks alone and their share of one core; under
// callgrind (bench/count-editor-ticks.sh) only the ticks are counted.
//   build/varnel64/bench/varnel_editor_ticks [percent 100] [ticks 400] [notes 0]

#include "VarnelAPE.h"
#include "VarnelAudioProcessor.h"

#include <juce_events/juce_events.h>

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#else
 #define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main (int argc, char** argv)
{
    const int percent = argc > 1 ? std::atoi (argv[1]) : 100;
    const int ticks = argc > 2 ? std::max (1, std::atoi (argv[2])) : 400;
    const int notes = argc > 3 ? std::clamp (std::atoi (argv[3]), 0, 16) : 0;

    // Settings of a home of its own: the run must not touch the user's.
    const auto home = juce::File::createTempFile ("varnel-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    double medianMs = 0.0, upperMs = 0.0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<VarnelAudioProcessor>();
        processor->getUserSettings().setValue ("GUISize", percent);

        constexpr double rate = 44100.0;
        constexpr int blockSize = 512;
        processor->prepareToPlay (rate, blockSize);
        std::unique_ptr<VarnelAPE> editor (static_cast<VarnelAPE*> (processor->createEditor()));

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        int framesOwed = 0;
        auto runAudioForOneTick = [&] (bool startNotes) {
            framesOwed += (int) (rate * VarnelAPE::refreshIntervalMs / 1000.0);
            for (; framesOwed >= blockSize; framesOwed -= blockSize)
            {
                midi.clear();
                if (startNotes)
                    for (int n = 0; n < notes; ++n)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * n, (juce::uint8) 100), 0);
                startNotes = false;
                processor->processBlock (audio, midi);
            }
        };

        runAudioForOneTick (true);
        for (int i = 0; i < 10; ++i)
        {
            editor->timerCallback();
            runAudioForOneTick (false);
        }

        std::vector<double> durations;
        durations.reserve ((size_t) ticks);
        for (int i = 0; i < ticks; ++i)
        {
            runAudioForOneTick (false);
            const auto start = juce::Time::getHighResolutionTicks();
            CALLGRIND_TOGGLE_COLLECT;
            editor->timerCallback();
            CALLGRIND_TOGGLE_COLLECT;
            const auto end = juce::Time::getHighResolutionTicks();
            durations.push_back (juce::Time::highResolutionTicksToSeconds (end - start) * 1000.0);
        }

        std::sort (durations.begin(), durations.end());
        medianMs = durations[durations.size() / 2];
        upperMs = durations[durations.size() * 3 / 4];
        editor.reset();
    }
    home.deleteRecursively();

    std::printf ("size %d%%, %d notes, %d ticks: median %.4f ms, upper quartile %.4f ms per tick, "
                 "%.3f %% of a core\n",
                 percent, notes, ticks, medianMs, upperMs, 100.0 * medianMs / VarnelAPE::refreshIntervalMs);
    return 0;
}
