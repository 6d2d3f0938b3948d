#pragma once

#include "VarnelAudioProcessor.h"

#include <functional>
#include <map>
#include <memory>

// One program as a `VarnelProgram` element: in the program files of a bank
// folder, inside state chunks and on the clipboard. The caller turns the
// element into text or text into it; chunks have their text written at once,
// through the same description (describe, below).

namespace ProgramDocument
{
using Values = VarnelAudioProcessor::ProgramValues;

// The wave path each oscillator's `Waves` attribute carries; "" for none.
using WavePaths = VarnelAudioProcessor::WavePaths;

// Every parameter, every attribute and the given wave paths; no "Name" (the
// callers that store names add it).
std::unique_ptr<juce::XmlElement> write (const Values& values, const WavePaths& wavePaths);

// What write builds, told to a sink (Xml::TreeSink or Xml::TextSink), with
// a "Name" after the "Version" when a name is given.
template <typename Sink>
void describe (Sink& sink, const Values& values, const WavePaths& wavePaths, const juce::String* name = nullptr);

// One entry of a `Parameters` element: the parameter's name and value.
template <typename Sink>
void describeParameter (Sink& sink, int index, float value);

struct ReadResult
{
    // False when the element was left alone: another tag, a version that is
    // no number, or no `Parameters` or no `Attributes` child.
    bool applied = false;
    // When not applied: why, in words the user may be shown.
    juce::String refusal;
    // When applied: the path text each oscillator was named with ("" when
    // none), and the paths of those no wave bank holds, in oscillator order.
    WavePaths wavePaths;
    juce::StringArray missingWaves;
};

// Merges the element into the values: what it does not mention, names it does
// not know and values that are no numbers leave the old value. Parameters of
// older versions are converted; attribute values are clamped to their ranges.
// A wave path that no bank holds today leaves its oscillator at -1, without
// a wave, rather than with whatever it played before.
ReadResult read (Values& values, const juce::XmlElement& element,
                 const std::map<juce::String, int>& wavePathToId);

// Every entry of a `Parameters` element that names a host parameter, as its
// index and its value limited to 0..1 and narrowed to a float. A missing
// "Value" reads as 0; one that is no number (NaN included) skips the entry.
// Program and arpeggio documents share it.
void forEachParameter (const juce::XmlElement& parameters, const std::function<void (int index, float value)>& take);

// The wave id of a path: exact (ignoring case), else the first registered path
// with the same member name, for a bank that was renamed; -1 when none.
int findWaveId (const juce::String& path, const std::map<juce::String, int>& wavePathToId);
} // namespace ProgramDocument
