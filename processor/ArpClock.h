#pragma once

#include <cstdint>

// The arpeggiator's two clocks inside the audio callback. Both state their
// times relative to the current block's first sample, and both are built so
// that the samples they name do not depend on how the host cuts its time
// into blocks.

// Ticks (24 a beat) counted from an anchor sample: tick i falls on the
// sample nearest to anchor + i x samplesPerTick. Counting from an anchor
// rather than accumulating a phase keeps the ticks on the same samples at
// every block size.
class ArpTickClock
{
public:
    // The next tick falls on this sample of the block, and those after it
    // count from there.
    void anchorAt (int sample) noexcept;

    // A new tick period (tempo or rate change) counts on from the last tick;
    // a tick already overdue then falls at once.
    void setSamplesPerTick (double samples) noexcept;

    // The sample of the next tick, relative to the block's first sample;
    // below the walk's position when it is overdue.
    std::int64_t nextTick() const noexcept;
    void tickRan() noexcept;
    void endBlock (int frames) noexcept { elapsed += frames; }

private:
    std::int64_t offsetOf (std::int64_t tick) const noexcept;

    // Re-anchoring now and then keeps the products small and exact.
    static constexpr std::int64_t kReanchorTicks = std::int64_t { 1 } << 20;

    double samplesPerTick = 1000.0;
    std::int64_t elapsed = 0;  // samples from the anchor to the block's start
    std::int64_t ticks = 0;    // ticks run since the anchor
};

// Where the host's song position reaches a whole number of patterns. The
// position comes from the host's musical position (in beats) at each block's
// start; a pattern boundary belongs to the sample nearest to it. The last
// boundary restarted is remembered, so a boundary that rounding puts at the
// very edge of two blocks restarts once: never twice, never not at all.
class SongPositionRestarts
{
public:
    static constexpr int kUnitsPerBeat = 24 * 1024;

    // A stop or a jump of the host's position (or the arpeggiator switched
    // on) begins afresh: only boundaries from the block's start on count.
    void forget() noexcept { following = false; }

    // beats: the host's position at the block's first sample; patternUnits:
    // the pattern's length in clock units (1024 a tick).
    void beginBlock (bool playing, double beats, double beatsPerSample, std::int64_t patternUnits, int frames) noexcept;

    // The sample of the next restart in this block, or -1.
    int next() const noexcept { return nextSample; }
    void take() noexcept;

    // Whether the next restart falls on this sample, which may be the next
    // block's first (sample `frames`).
    bool restartsAt (std::int64_t sample) const noexcept { return nextAny == sample; }

private:
    void findNext() noexcept;

    bool following = false;         // the previous block played and this one continues it
    double expectedBeats = 0.0;     // where the previous block said this one starts
    std::int64_t lastUnits = 0;     // pattern length of the previous block
    std::int64_t lastPattern = 0;   // index of the last boundary restarted or passed

    double startPatterns = 0.0;     // the block's start, in patterns
    double patternsPerSample = 0.0;
    int blockFrames = 0;
    int nextSample = -1;
    std::int64_t nextAny = -1;  // the next restart's sample up to the block's end and one more, else -1
};
