#pragma once

#include "waves/Wave.h"

#include <memory>
#include <vector>

namespace tulvo
{

// The waves loaded for one oscillator of one program: one from a WAV file,
// or one per sample zone of a SoundFont's first instrument.
class WaveSet
{
public:
    WaveSet() = default;

    // Takes ownership; a null wave leaves the set empty.
    explicit WaveSet (Wave* wave);

    ~WaveSet();

    WaveSet (const WaveSet&) = delete;
    WaveSet& operator= (const WaveSet&) = delete;

    void add (std::unique_ptr<Wave> wave);

    // The first wave whose key range holds the key, else the first wave, or
    // null for an empty set. Safe on the audio thread: no allocation.
    Wave* waveForKey (int key) const noexcept;

    std::vector<std::unique_ptr<Wave>> waves;  // in loading order
    int waveIndex = 0;                         // the wave id it was loaded for
};

} // namespace tulvo
