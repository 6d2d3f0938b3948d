#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The entries directly inside a folder of the data folder. JUCE's own
// listing turns every name it finds into a juce::String unchecked, and a
// name that is not valid UTF-8 (the overlong NUL C0 80, say) makes that
// String write past its buffer before the caller sees a thing. This listing
// reads each name as the bytes the file system holds, and only a name that
// is valid UTF-8 becomes a String; every other entry is skipped with a line
// on the standard output.

namespace FolderListing
{
struct Entry
{
    juce::File file;
    bool isFolder = false;
};

enum class What
{
    files,
    folders,
    filesAndFolders
};

// In the file system's own order. A missing or unreadable folder has no
// entries.
std::vector<Entry> list (const juce::File& folder, What what);

// The message for a name that was skipped, "where" naming the folder or the
// archive it was found in; printed to the standard output.
std::string skippedNameMessage (const juce::String& where, const std::string& nameBytes);
void reportSkippedName (const juce::String& where, const std::string& nameBytes);
} // namespace FolderListing
