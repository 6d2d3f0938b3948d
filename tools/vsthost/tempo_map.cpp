/*
 * Turns a MIDI division and its tempo changes into segments of constant tick length, then answers
 * a lookup from the segment that covers the tick. The constructor adds up the elapsed time once,
 * in tick order, so secondsAt() needs only a binary search and one multiplication. An SMPTE
 * division yields a single segment.
 */
#include "tempo_map.h"

#include "byte_reader.h"

#include <algorithm>

namespace {

double smpteFramesPerSecond(int8_t code) {
    switch (code) {
        case -24:
            return 24.0;
        case -25:
            return 25.0;
        case -29:
            return 30000.0 / 1001.0;  // "30 drop frame" runs at 29.97
        case -30:
            return 30.0;
        default:
            throw MidiFileError("unknown SMPTE frame rate " + std::to_string(-code));
    }
}

}  // namespace

TempoMap::TempoMap(uint16_t division, std::vector<TempoChange> changes) {
    if ((division & 0x8000u) != 0) {
        // The high byte is a negative frame rate: 0xE728 gives -25 and 40 ticks per frame, so one
        // tick lasts 1/1000 s.
        const double framesPerSecond = smpteFramesPerSecond(static_cast<int8_t>(division >> 8));
        const unsigned ticksPerFrame = division & 0xFFu;
        if (ticksPerFrame == 0) throw MidiFileError("SMPTE division with zero ticks per frame");
        segments_.push_back({0, 0.0, 1.0 / (framesPerSecond * ticksPerFrame)});
        return;
    }

    const unsigned ticksPerQuarter = division;
    if (ticksPerQuarter == 0) throw MidiFileError("division of zero ticks per quarter note");
    const auto secondsPerTick = [ticksPerQuarter](uint32_t microsecondsPerQuarter) {
        return microsecondsPerQuarter / 1e6 / ticksPerQuarter;
    };

    // Stable, so of several changes on one tick the last in the file wins.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    segments_.push_back({0, 0.0, secondsPerTick(kDefaultMicrosecondsPerQuarter)});
    for (const TempoChange& change : changes) {
        const Segment& previous = segments_.back();
        // Each start builds on the one before: at 96 ticks per quarter, 1000000 us from tick 0 and
        // 250000 us from tick 96 put the second change at 1.0 s and tick 192 at 1.25 s.
        const double start =
            previous.startSeconds + static_cast<double>(change.tick - previous.startTick) * previous.secondsPerTick;
        segments_.push_back({change.tick, start, secondsPerTick(change.microsecondsPerQuarter)});
    }
}

double TempoMap::secondsAt(uint64_t tick) const {
    // Of segments that share a start tick this picks the last, so a change at tick 0 overrides the
    // default.
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](uint64_t t, const Segment& segment) { return t < segment.startTick; });
    const Segment& segment = *(after - 1);  // the first segment starts at tick 0, so one always precedes
    return segment.startSeconds + static_cast<double>(tick - segment.startTick) * segment.secondsPerTick;
}
