/*
 * Keeps an oscillator's waves in loading order and finds one for a key by linear scan, so where
 * ranges overlap the earlier wave wins.
 */
#include "waves/WaveSet.h"

namespace tulvo
{

WaveSet::WaveSet (Wave* wave)
{
    add (std::unique_ptr<Wave> (wave));
}

WaveSet::~WaveSet() = default;

void WaveSet::add (std::unique_ptr<Wave> wave)
{
    if (wave != nullptr)
        waves.push_back (std::move (wave));
}

Wave* WaveSet::waveForKey (int key) const noexcept
{
    // A key outside all ranges still sounds, through the first wave.
    for (const auto& w : waves)
        if (w->keyRange.contains (key))
            return w.get();
    return waves.empty() ? nullptr : waves.front().get();
}

} // namespace tulvo
