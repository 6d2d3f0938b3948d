// A short MIDI channel message as the host passes it around: VST MIDI events
// carry at most three bytes, so nothing longer needs representing.
#pragma once

#include <array>
#include <cstdint>

struct MidiMessage {
    std::array<uint8_t, 3> bytes{};
    uint8_t size = 0;

    uint8_t status() const { return bytes[0]; }
    uint8_t data1() const { return size > 1 ? bytes[1] : 0; }
    uint8_t data2() const { return size > 2 ? bytes[2] : 0; }
};

// Data-byte count that follows a channel status byte (0x80..0xEF).
inline int channelMessageDataLength(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

inline MidiMessage makeMidiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    MidiMessage message;
    message.bytes = {status, data1, data2};
    message.size = static_cast<uint8_t>(1 + channelMessageDataLength(status));
    if (message.size < 3) message.bytes[2] = 0;
    return message;
}
