#include "ArpClock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Beyond this the host's position is not a position: a billion beats is
// years of music, and keeps every product below well within int64.
constexpr double kMaxBeats = 1.0e9;
} // namespace

//==============================================================================
void ArpTickClock::anchorAt (int sample) noexcept
{
    elapsed = -(std::int64_t) sample;
    ticks = 0;
}

void ArpTickClock::setSamplesPerTick (double samples) noexcept
{
    if (samples == samplesPerTick)
        return;
    if (ticks > 0)
    {
        elapsed -= offsetOf (ticks - 1);
        ticks = 1;
    }
    samplesPerTick = samples;
}

std::int64_t ArpTickClock::offsetOf (std::int64_t tick) const noexcept
{
    return std::llround ((double) tick * samplesPerTick);
}

std::int64_t ArpTickClock::nextTick() const noexcept { return offsetOf (ticks) - elapsed; }

void ArpTickClock::tickRan() noexcept
{
    ++ticks;
    if (ticks >= kReanchorTicks)
    {
        elapsed -= offsetOf (ticks - 1);
        ticks = 1;
    }
}

//==============================================================================
void SongPositionRestarts::beginBlock (bool playing, double beats, double beatsPerSample, std::int64_t patternUnits,
                                       int frames) noexcept
{
    nextSample = -1;
    nextAny = -1;
    if (! playing || ! std::isfinite (beats) || std::fabs (beats) > kMaxBeats || ! (beatsPerSample > 0.0)
        || ! std::isfinite (beatsPerSample) || patternUnits <= 0 || frames <= 0)
    {
        following = false;
        return;
    }

    const double patternBeats = (double) patternUnits / (double) kUnitsPerBeat;
    startPatterns = beats / patternBeats;
    patternsPerSample = beatsPerSample / patternBeats;
    blockFrames = frames;

    // The boundary at or just before the block's start.
    const auto atOrBefore = (std::int64_t) std::floor (startPatterns);
    const bool continues = following && patternUnits == lastUnits
                           && std::fabs (beats - expectedBeats) <= beatsPerSample;
    if (continues)
    {
        // Only a boundary that rounding put just before this block can still
        // be due; older ones are long past.
        lastPattern = std::max (lastPattern, atOrBefore - 1);
    }
    else
    {
        const bool startsHere = std::llround (((double) atOrBefore - startPatterns) / patternsPerSample) >= 0;
        lastPattern = startsHere ? atOrBefore - 1 : atOrBefore;
    }

    following = true;
    lastUnits = patternUnits;
    expectedBeats = beats + (double) frames * beatsPerSample;
    findNext();
}

void SongPositionRestarts::take() noexcept
{
    if (nextSample < 0)
        return;
    ++lastPattern;
    findNext();
}

void SongPositionRestarts::findNext() noexcept
{
    const double at = ((double) (lastPattern + 1) - startPatterns) / patternsPerSample;
    // Compared before any conversion: a long pattern's boundary may lie far
    // beyond the block.
    nextSample = -1;
    nextAny = -1;
    if (! (at < (double) blockFrames + 0.5))
        return;
    nextAny = std::max<std::int64_t> (0, std::llround (at));
    if (nextAny < blockFrames)
        nextSample = (int) nextAny;
}
