// Converts SMF ticks to seconds, following tempo changes for metrical
// divisions and ignoring them for SMPTE ones.
#pragma once

#include <cstdint>
#include <vector>

struct TempoChange {
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = 500000;
};

class TempoMap {
public:
    static constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 BPM until told otherwise

    // division is the header's raw field. Throws MidiFileError for a division
    // that cannot time anything (zero ticks, unknown SMPTE rate).
    TempoMap(uint16_t division, std::vector<TempoChange> changes);

    double secondsAt(uint64_t tick) const;

private:
    struct Segment {
        uint64_t startTick;
        double startSeconds;
        double secondsPerTick;
    };
    std::vector<Segment> segments_;
};
