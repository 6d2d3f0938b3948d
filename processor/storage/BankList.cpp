/*
 * Derives the plug-in's fixed data folders from the user's documents folder and builds the list of
 * banks. Listing takes one snapshot of the folder and goes over it twice, sub-folders first, so
 * that the second pass can drop an old single-file bank whose converted folder is already there.
 * The name rules for that are shared with the conversion, which writes into the folder that
 * legacyBankName gives.
 */
#include "storage/BankList.h"

#include "storage/FolderListing.h"

#include <algorithm>

namespace DataFolder
{

juce::File root()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Ostravel")
        .getChildFile ("Varnel");
}

juce::File banks() { return root().getChildFile ("Banks"); }
juce::File waves() { return root().getChildFile ("Waves"); }
juce::File arpeggios() { return root().getChildFile ("Arpeggios"); }

void ensureExists (const juce::File& folder)
{
    if (! folder.isDirectory())
        (void) folder.createDirectory();
}

} // namespace DataFolder

int FileNameComparator::compareElements (const juce::File& a, const juce::File& b) noexcept
{
    return a.getFileName().compare (b.getFileName());
}

bool isLegacyBankFile (const juce::File& bank)
{
    // The disk is asked only once the suffix fits, and a path that does not exist still counts as
    // a legacy bank if its name does.
    return bank.getFileName().toLowerCase().endsWith (".prs.xml") && ! bank.isDirectory();
}

juce::String legacyBankName (const juce::String& fileName)
{
    // "Strings.v2.prs.xml" gives "Strings"; a name without a dot comes back whole.
    return fileName.upToFirstOccurrenceOf (".", false, false);
}

bool namesSameFile (const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}

namespace
{
bool isHidden (const juce::File& file)
{
    return file.getFileName().startsWithChar ('.');
}
} // namespace

juce::Array<juce::File> listBanks (const juce::File& banksFolder)
{
    juce::Array<juce::File> banks;
    FileNameComparator byName;

    const auto entries = FolderListing::list (banksFolder, FolderListing::What::filesAndFolders);
    for (const auto& entry : entries)
        if (entry.isFolder && ! isHidden (entry.file))
            banks.addSorted (byName, entry.file);

    // The pattern is matched without regard to case on every platform,
    // which JUCE's own wildcard search does not do where file names are
    // case-sensitive.
    for (const auto& entry : entries)
    {
        const auto& file = entry.file;
        if (entry.isFolder || isHidden (file) || ! file.getFileName().matchesWildcard ("*.prs.xml", true))
            continue;

        const auto folderName = legacyBankName (file.getFileName());
        // Only folders can match here: legacy files added earlier in this loop have a dot in their
        // names, and folderName has none.
        const bool convertedAlready = std::any_of (banks.begin(), banks.end(), [&] (const juce::File& bank) {
            return namesSameFile (bank.getFileName(), folderName);
        });

        if (! convertedAlready)
            banks.addSorted (byName, file);
    }

    return banks;
}
