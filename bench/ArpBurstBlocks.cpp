// Runs blocks of one kind through the audio callback (see BenchArpBlocks.h):
// a burst of 128 note-ons with the arpeggiator in a given mode and trigger,
// of one key (keys 1) or of 128 different keys (keys 128), or, with mode -1,
// the same burst with the arpeggiator off, or, with mode -2, an ordinary busy
// block. Under callgrind (bench/count-arp-burst.sh) only the callbacks are
// counted, not the building of each block's MIDI.
//   build/varnel64/bench/varnel_arp_blocks [mode 0] [trigger 2] [blocks 20] [keys 1]

#include "BenchArpBlocks.h"

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#else
 #define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    const int mode = argc > 1 ? std::clamp (std::atoi (argv[1]), -2, 9) : 0;
    const int trigger = argc > 2 ? std::clamp (std::atoi (argv[2]), 0, 2) : 2;
    const int blocks = argc > 3 ? std::max (1, std::atoi (argv[3])) : 20;
    const auto keys = argc > 4 && std::atoi (argv[4]) > 1 ? BenchArpBlocks::distinctKeys : BenchArpBlocks::oneKey;

    juce::ScopedJuceInitialiser_GUI juce;
    {
        const auto kind = mode >= 0 ? BenchArpBlocks::arpeggiatedBurst
                          : mode == -1 ? BenchArpBlocks::plainBurst : BenchArpBlocks::ordinaryBusy;
        BenchArpBlocks run (kind, std::max (mode, 0), trigger, keys);
        for (int i = 0; i < blocks; ++i)
        {
            run.prepareInput();
            CALLGRIND_TOGGLE_COLLECT;
            run.processPrepared();
            CALLGRIND_TOGGLE_COLLECT;
        }
    }
    std::printf ("mode %d trigger %d keys %d: %d blocks\n", mode, trigger,
                 keys == BenchArpBlocks::distinctKeys ? BenchArpBlocks::kBurstNotes : 1, blocks);
    return 0;
}
