#pragma once

#include <juce_core/juce_core.h>

#include "RelaxedAtomic.h"

#include <memory>
#include <vector>

// Arpeggio patterns kept apart from programs: the `VarnelArpeggio` document
// the preset files, the slots and the clipboard share, and the names of the
// preset files. Values are the processor's arrays of normalised host values.

namespace ArpeggioPresets
{
// Every host parameter whose name begins "A " but "A Enabled", in index
// order: the steps, clock and lanes and the glide flags, which the
// arpeggiator's own table leaves out. Worked out once from the names, so a
// parameter added to the table joins without a second list to keep.
const std::vector<int>& presetIndices();

// The preset set's values of one parameter array; no "Name" (only the editor
// names a stored file).
std::unique_ptr<juce::XmlElement> write (const RelaxedAtomic<float>* parameters);

// Merges the element into either array (each may be null). False, with
// nothing changed, for another tag or no `Parameters` child. Every host
// parameter named in it is taken, so a pattern file may also carry sound
// settings; unknown names and values that are no numbers are skipped.
bool read (RelaxedAtomic<float>* values, RelaxedAtomic<float>* slot, const juce::XmlElement& element);

// The slot a preset file fills, -1 for none: names "a" (lower case only) and
// a number 1..128, with the leniency of juce::String::getIntValue, so that
// "a5.xml" and "a005.xml" both name slot 4.
int slotForFileName (const juce::String& fileNameWithoutExtension);

// The name the editor writes for a slot: "a001" .. "a128" plus ".xml".
juce::String fileNameForSlot (int slot);
} // namespace ArpeggioPresets
