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

// A bank entry that is an old single-file bank: not a folder, and a name
// ending in ".prs.xml" in any case.
bool isLegacyBankFile (const juce::File& bank);

// The bank name of a legacy file, its file name up to the first ".", which
// is also the name of the folder it is converted into.
juce::String legacyBankName (const juce::String& fileName);

// Whether two file names name the same file here: exactly where file names
// are case-sensitive, ignoring case where they are not (there a folder
// "strings" is the folder a conversion of Strings.prs.xml writes into).
bool namesSameFile (const juce::String& a, const juce::String& b);

// The banks directly inside the "Banks" folder: every sub-folder, then every
// "*.prs.xml" legacy bank file unless a folder named like the file up to its
// first "." is already listed. Names starting with "." are hidden.
juce::Array<juce::File> listBanks (const juce::File& banksFolder);
