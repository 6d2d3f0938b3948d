#pragma once

#include <array>
#include <string>

// The display texts of parameter values. Every function is pure: a text
// depends only on its arguments, so any thread may ask for one. The numbers
// are written without the C locale, so a host running in a comma locale still
// shows "0.5". A value outside a parameter's range never reads past a list:
// named lists answer with their fallback text, numeric texts with whatever
// the formula gives.

namespace tulvo
{

// The note-length divisors of "A Clock" 0..12 (1/1 .. 1/96); the arpeggiator
// counts with the same table.
inline constexpr std::array<int, 13> kArpClockDivisors { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96 };

// Named lists
std::string modeText (int value);
std::string portamentoModeText (int value);
std::string waveformText (int value);
std::string combineText (int value);
std::string filterTypeText (int value);
std::string filterShapeText (int value);
std::string lfoWaveformText (int value);
std::string lfoModeText (int value);
std::string arpModeText (int value);
std::string arpTriggerText (int value);
std::string distortionTypeText (int value);
std::string arpClockText (int value);

// Offsets and ratios
std::string semitoneText (int value);         // value - 64
std::string centText (int value);             // value - 50
std::string percentAround64Text (int value);  // -100% .. 100%
std::string decibelAround64Text (int value);  // -18.0dB .. 18.0dB
std::string arpSwingText (int value);         // value - 100, in percent
std::string arpLengthText (int value);        // 0% .. 100%
std::string arpVelMixText (int value);        // "100:0" .. "0:100"
std::string masterText (int value);           // "-inf. dB", 0.0 dB at 64

// Frequencies
std::string cutoffText (int value);           // 50 Hz .. 20 kHz
std::string chorusFrequencyText (int value);  // 0.1 Hz .. 50 Hz
// rateKind is the LFO's mode / 3: 0 runs free, anything else follows the tempo.
std::string lfoRateText (int value, int rateKind);

// Times
std::string envelopeTimeText (int value);     // 2 ms .. 15000 ms
std::string ampTimeText (int value);          // 50 ms .. 15000 ms
std::string lfoDecayText (int value);         // as envelopeTimeText, "off" at 127
std::string shortTimeText (int value);        // 2 ms .. 5000 ms
std::string limitReleaseText (int value);     // 5 ms .. 2000 ms
std::string delayTimeText (int value, bool sync);  // sixteenths when synced, else 0 .. 1000 ms

// The shared curves. Value 0 gives lo and 127 gives hi, exponentially between.
std::string formatFrequency (int value, float lo, float hi);
// Value 0 is "0 ms"; 1 gives lo and 127 gives hi.
std::string formatMilliseconds (int value, float lo, float hi);

} // namespace tulvo
