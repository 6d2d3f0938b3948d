#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in keeps its sounds, and how it lists the banks found there.

namespace DataFolder
{
// Documents/Ostravel/Varnel. Fixed: no setting moves it.
juce::File root();
juce::File banks();
juce::File waves();
juce::File arpeggios();

// Creates the folder with any missing parents; a failure is ignored, the
// listings then simply find nothing.
void ensureExists (const juce::File& folder);
} // namespace DataFolder

// Orders files by their last path component, code point by code point and
// case-sensitively, the order of every file list the user sees.
struct FileNameComparator
{
    static int compareElements (const juce::File& a, const juce::File& b) noexcept;
};

// The banks directly inside the "Banks" folder: every sub-folder, then every
// "*.prs.xml" legacy bank file unless a folder named like the file up to its
// first "." is already listed. Names starting with "." are hidden.
juce::Array<juce::File> listBanks (const juce::File& banksFolder);
