// Renders one second of 44.1 kHz audio with the number of voices given on
// the command line: the unit of work that bench/count-instructions.sh counts.

#include "BenchEngine.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main (int argc, char** argv)
{
    const int voices = argc > 1 ? std::atoi (argv[1]) : 1;
    BenchEngine engine (voices);

    std::vector<float> out (2 * 256);
    float peak = 0.0f;
    for (int frames = 0; frames < 44100; frames += 256)
    {
        engine.synth->render (out.data(), 256);
        for (float s : out)
            peak = s > peak ? s : (-s > peak ? -s : peak);
    }
    std::printf ("voices %d peak %g\n", voices, (double) peak);
    return 0;
}
