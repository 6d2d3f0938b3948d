/*
 * Converts between program indices and numbered file names, and picks one file per program by
 * parsing each listed name and ranking those that share an index.
 */
#include "storage/BankFolder.h"

#include "storage/BankList.h"
#include "storage/FolderListing.h"

namespace BankFolder
{

juce::String programFileName (int program)
{
    return juce::String (program + 1).paddedLeft ('0', 3) + ".xml";
}

int programIndexOfFileName (const juce::String& fileName)
{
    if (! fileName.endsWithIgnoreCase (".xml"))
        return -1;

    const juce::String stem = fileName.dropLastCharacters (4);
    if (stem.isEmpty() || ! stem.containsOnly ("0123456789"))
        return -1;

    int number = 0;
    for (const auto c : stem)
    {
        number = number * 10 + static_cast<int> (c - '0');
        // Checked after every digit, so the next step computes at most 128 * 10 + 9 = 1289 and a
        // long digit run cannot overflow.
        if (number > kNumPrograms)
            return -1;
    }

    return number >= 1 ? number - 1 : -1;
}

std::array<juce::File, kNumPrograms> findProgramFiles (const juce::File& folder)
{
    std::array<juce::File, kNumPrograms> chosen;
    const FileNameComparator byName;

    for (const auto& entry : FolderListing::list (folder, FolderListing::What::files))
    {
        const auto& file = entry.file;
        const int program = programIndexOfFileName (file.getFileName());
        if (program < 0)
            continue;

        auto& current = chosen[(size_t) program];
        const juce::String written = programFileName (program);
        // An exact, case-sensitive match with the written name always wins and is never displaced
        // by another spelling; otherwise "05.xml" replaces "5.xml" because '0' sorts before '5'.
        const bool better = current == juce::File()
                         || file.getFileName() == written
                         || (current.getFileName() != written && byName.compareElements (file, current) < 0);
        if (better)
            current = file;
    }

    return chosen;
}

} // namespace BankFolder
