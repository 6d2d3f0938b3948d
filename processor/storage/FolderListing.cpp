/*
 * Lists the direct entries of a folder without letting an unchecked name reach juce::String. Each
 * native name is first brought to UTF-8 bytes, by the overload that fits the platform's path type,
 * then validated, and only then made into a juce::File. Names that fail are reported on the
 * standard output and the listing goes on.
 */
#include "storage/FolderListing.h"

#include "storage/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace FolderListing
{

namespace
{
namespace fs = std::filesystem;

// Where the file system names files in bytes (POSIX), they are taken as
// they are.
[[maybe_unused]] std::optional<std::string> nameAsUtf8 (const std::string& native)
{
    return native;
}

// Where it names them in UTF-16 (Windows), an unpaired surrogate is the one
// thing that does not convert.
[[maybe_unused]] std::optional<std::string> nameAsUtf8 (const std::wstring& native)
{
    std::string bytes;
    for (size_t i = 0; i < native.size(); ++i)
    {
        auto c = static_cast<unsigned int> (native[i]);
        // A high surrogate in the last position fails the length test, falls to the branch below
        // and is refused there like a lone low one.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < native.size())
        {
            const auto low = static_cast<unsigned int> (native[i + 1]);
            if (low < 0xdc00 || low > 0xdfff)
                return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600 (hex),
            // written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            ++i;
        }
        else if (c >= 0xd800 && c <= 0xdfff)
            return std::nullopt;

        if (c < 0x80)
            bytes += static_cast<char> (c);
        else if (c < 0x800)
        {
            bytes += static_cast<char> (0xc0 | (c >> 6));
            bytes += static_cast<char> (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            bytes += static_cast<char> (0xe0 | (c >> 12));
            bytes += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            bytes += static_cast<char> (0x80 | (c & 0x3f));
        }
        else
        {
            bytes += static_cast<char> (0xf0 | (c >> 18));
            bytes += static_cast<char> (0x80 | ((c >> 12) & 0x3f));
            bytes += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            bytes += static_cast<char> (0x80 | (c & 0x3f));
        }
    }
    return bytes;
}

bool wanted (What what, bool isFolder) noexcept
{
    // For files the inner comparison is false, so it equals isFolder just for non-folders; for
    // folders it is the other way round.
    return what == What::filesAndFolders || (what == What::folders) == isFolder;
}
} // namespace

std::vector<Entry> list (const juce::File& folder, What what)
{
    std::vector<Entry> entries;
    if (folder == juce::File())
        return entries;

    std::error_code error;
    // The path is passed as UTF-8 explicitly, since a plain narrow string would be read in the
    // code page on Windows. With the error code given, a folder that cannot be opened ends the
    // loop at once instead of throwing.
    fs::directory_iterator entry (fs::u8path (folder.getFullPathName().toStdString()),
                                  fs::directory_options::skip_permission_denied, error);

    // An error while advancing also ends the loop; the entries gathered until then are still
    // returned.
    for (; ! error && entry != fs::directory_iterator(); entry.increment (error))
    {
        const fs::path fileName = entry->path().filename();
        const auto& native = fileName.native();
        const auto name = nameAsUtf8 (native);
        if (! name.has_value() || name->empty() || ! Utf8::isValid (*name))
        {
            reportSkippedName (folder.getFullPathName(), name.value_or (std::string (native.begin(), native.end())));
            continue;
        }

        // Like JUCE's listing, a link counts as what it points to.
        std::error_code kindError;
        // If the kind cannot be determined this is false, so a link whose target is gone is listed
        // as a file.
        const bool isFolder = entry->is_directory (kindError);
        if (wanted (what, isFolder))
            entries.push_back ({ folder.getChildFile (juce::String::fromUTF8 (name->data(), static_cast<int> (name->size()))), isFolder });
    }

    return entries;
}

std::string skippedNameMessage (const juce::String& where, const std::string& nameBytes)
{
    return "Skipped a name that is not valid UTF-8 in " + where.toStdString() + ": " + Utf8::describe (nameBytes);
}

void reportSkippedName (const juce::String& where, const std::string& nameBytes)
{
    // The message is an argument, not the format, so a percent sign in a name is printed as it is.
    std::printf ("%s\n", skippedNameMessage (where, nameBytes).c_str());
    std::fflush (stdout);
}

} // namespace FolderListing
