#include "wavebanks/WaveRegistry.h"

#include "storage/BankList.h"
#include "storage/FolderListing.h"
#include "storage/Utf8.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace WaveRegistry
{

namespace
{
int foldAsciiCapital (unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
} // namespace

int compareMemberPaths (const juce::String& a, const juce::String& b) noexcept
{
    const auto* x = reinterpret_cast<const unsigned char*> (a.toRawUTF8());
    const auto* y = reinterpret_cast<const unsigned char*> (b.toRawUTF8());

    for (;; ++x, ++y)
    {
        const int cx = foldAsciiCapital (*x);
        const int cy = foldAsciiCapital (*y);
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

bool isWaveMemberName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    return lower.endsWith (".wav") || lower.endsWith (".sf2");
}

juce::StringArray listMembers (const juce::File& bank)
{
    juce::StringArray members;
    const auto prefix = bank.getFileName() + "/";

    if (bank.isDirectory())
    {
        for (const auto& entry : FolderListing::list (bank, FolderListing::What::files))
            if (isWaveMemberName (entry.file.getFileName()))
                members.add (prefix + entry.file.getFileName());
        return members;
    }

    // A file that is no archive simply has no entries. Stored names are only
    // ever looked up inside this archive, never turned into a path on disk,
    // so names with ".." or a leading "/" cannot reach other files.
    //
    // JUCE's ZipFile copies a stored name's bytes into its String unchanged
    // and unread; they are judged here, before any String operation walks
    // them (case folding steps over a stray lead byte and past the end).
    juce::ZipFile archive (bank);
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        if (entry == nullptr)
            continue;

        const char* bytes = entry->filename.toRawUTF8();
        const std::string name (bytes, std::strlen (bytes));
        if (! Utf8::isValid (name))
            FolderListing::reportSkippedName (bank.getFullPathName(), name);
        else if (isWaveMemberName (entry->filename))
            members.add (prefix + entry->filename);
    }

    return members;
}

void build (const juce::File& wavesFolder,
            juce::Array<juce::File>& waveBanks,
            juce::OwnedArray<juce::StringArray>& waveNames,
            std::map<int, juce::String>& waveIdToPath,
            std::map<juce::String, int>& wavePathToId)
{
    DataFolder::ensureExists (wavesFolder);

    // The pattern is matched here, without regard to case, because JUCE's own
    // wildcard search honours case where file names are case-sensitive.
    FileNameComparator byName;
    for (const auto& entry : FolderListing::list (wavesFolder, FolderListing::What::filesAndFolders))
    {
        const auto name = entry.file.getFileName();
        if (! name.startsWithChar ('.') && name.matchesWildcard ("*.mvk", true))
            waveBanks.addSorted (byName, entry.file);
    }

    int nextId = kFirstWaveId;
    for (const auto& bank : waveBanks)
    {
        auto members = std::make_unique<juce::StringArray> (listMembers (bank));
        std::stable_sort (members->begin(), members->end(), [] (const juce::String& a, const juce::String& b) {
            return compareMemberPaths (a, b) < 0;
        });

        for (const auto& path : *members)
        {
            waveIdToPath[nextId] = path;
            wavePathToId[path.toLowerCase()] = nextId;  // a later case twin takes the key over
            ++nextId;
        }

        waveNames.add (members.release());
    }
}

juce::File findBank (const juce::Array<juce::File>& waveBanks, const juce::String& bankName)
{
    for (const auto& bank : waveBanks)
        if (bank.getFileName() == bankName)
            return bank;
    return {};
}

} // namespace WaveRegistry
