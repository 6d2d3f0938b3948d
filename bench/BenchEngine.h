#pragma once

// An engine as the plug-in runs it: the default program pushed, 44.1 kHz,
// 120 BPM, a number of notes held.

#include "synth/Synth.h"

#include <vector>
#include <xmmintrin.h>

class BenchEngine
{
public:
    explicit BenchEngine (int voices)
    {
        _mm_setcsr (_mm_getcsr() | 0x8040);

        synth->globals.sampleRate = 4.0f * 44100.0f;
        synth->globals.sixteenthsPerSecond = 8.0f;

        std::vector<int> attributes ((std::size_t) tulvo::kNumAttributes);
        for (int i = 0; i < tulvo::kNumAttributes; ++i)
            attributes[(std::size_t) i] = tulvo::attributeDescriptors[i]->defaultValue;
        attributes[0] = 32;  // "Polyphony": room for every voice
        synth->setAttributes (attributes.data());
        for (int i = 0; i < tulvo::kNumParameters; ++i)
            synth->setParameter (i, tulvo::parameterDescriptors[i]->defaultValue);

        for (int v = 0; v < voices; ++v)
            synth->noteOn (36 + v, 100);
    }

    class SilentHost : public DrevSynth::Host
    {
    public:
        std::string getText (int) override { return {}; }
        tulvo::Wave* getWave (int, int) override { return nullptr; }
        void notify (int) override {}
    };

    SilentHost host;
    tulvo::SynthPointer synth = tulvo::createSynth (&host);
};
