// A cursor over untrusted bytes: every read is checked against the end, so a
// lying length field becomes an exception instead of a read past the buffer.
#pragma once

#include "host_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Being a HostError, it is reported like other command line failures.
struct MidiFileError : HostError {
    explicit MidiFileError(const std::string& message) : HostError("bad MIDI file: " + message) {}
};

class ByteReader {
public:
    // The bytes are not copied and must outlive the reader. baseOffset only shifts reported
    // offsets: a slice starting at file byte 22 reports its position 5 as 27.
    ByteReader(const uint8_t* data, size_t size, size_t baseOffset = 0)
        : data_(data), size_(size), baseOffset_(baseOffset) {}

    // Cannot wrap below zero, because position_ moves only after require() has passed and so never
    // exceeds size_.
    size_t remaining() const { return size_ - position_; }
    bool atEnd() const { return position_ == size_; }
    size_t fileOffset() const { return baseOffset_ + position_; }

    uint8_t peekU8() const {
        require(1, "byte");
        return data_[position_];
    }
    uint8_t readU8() {
        require(1, "byte");
        return data_[position_++];
    }
    uint16_t readU16BigEndian() {
        require(2, "16-bit value");
        // The first byte is the high one: 0x01 0xE0 gives 256 + 224 = 480.
        const uint16_t value = static_cast<uint16_t>((data_[position_] << 8) | data_[position_ + 1]);
        position_ += 2;
        return value;
    }
    uint32_t readU32BigEndian() {
        require(4, "32-bit value");
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | data_[position_ + i];
        position_ += 4;
        return value;
    }
    // SMF variable-length quantity: at most four bytes, so at most 28 bits.
    uint32_t readVariableLength() {
        // Each byte adds seven bits, high group first, and a clear top bit ends the number. 0x81
        // 0x48 gives (1 << 7) + 72 = 200.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t byte = readU8();
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80u) == 0) return value;
        }
        throw MidiFileError("variable-length number longer than 4 bytes at offset " + std::to_string(fileOffset()));
    }
    // Returns a pointer into the caller's buffer, not a copy. A failed check throws before the
    // cursor moves.
    const uint8_t* readBytes(size_t count, const char* what) {
        require(count, what);
        const uint8_t* start = data_ + position_;
        position_ += count;
        return start;
    }
    void skip(size_t count, const char* what) { readBytes(count, what); }

private:
    // Compares with what is left instead of adding count to position_, since that sum could
    // overflow for a huge count.
    void require(size_t count, const char* what) const {
        if (count > remaining())
            throw MidiFileError(std::string("truncated ") + what + " at offset " + std::to_string(fileOffset()));
    }

    const uint8_t* data_;
    size_t size_;
    size_t baseOffset_;
    size_t position_ = 0;
};
