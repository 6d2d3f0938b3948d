/*
 * Checks that names which are not valid UTF-8 are left out of a folder listing and reported on
 * standard output, one line for each. The first test calls FolderListing::list on a folder of good
 * and bad names. The second puts bad names in the bank, wave and arpeggio folders and in a ZIP
 * archive, then constructs a whole processor and looks at what it found. Both create their files
 * before the call, capture standard output just around it, and count the printed lines. The
 * temporary home has to be declared first, so that it outlives the helper that removes the raw
 * names and the processor that reads them.
 */
#include "processor/support/TemporaryHome.h"
#include "storage/FolderListing.h"
#include "support/WaveTestSupport.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Names as raw bytes, the way a user's file system can hold them. JUCE must
// never list these folders, so they are removed without it, before the
// temporary home deletes itself.
class RawNames
{
public:
    explicit RawNames (const juce::File& rootFolder) : root (rootFolder.getFullPathName().toStdString()) {}
    // The overload with an error code does not throw when the folder is absent or can't be
    // removed; an exception leaving a destructor would end the whole test program.
    ~RawNames() { std::error_code ignored; fs::remove_all (root, ignored); }

    // The name is joined on as plain bytes, so it reaches the file system unchecked and
    // unconverted. An existing file of the same name is overwritten.
    static void writeFile (const juce::File& folder, const std::string& name, const std::string& content = "x")
    {
        // An output stream does not create missing folders, so without this line the file would
        // silently not be written.
        fs::create_directories (folder.getFullPathName().toStdString());
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before any listing starts.
        std::ofstream (folder.getFullPathName().toStdString() + "/" + name, std::ios::binary) << content;
    }

    static void makeFolder (const juce::File& folder, const std::string& name)
    {
        fs::create_directories (folder.getFullPathName().toStdString() + "/" + name);
    }

private:
    std::string root;
};

// UTF-8 demands the shortest form, and NUL has a one-byte form, so this two-byte spelling is
// invalid. It holds no zero byte, which is why it can still be part of a file name.
const std::string kOverlongNul = "\xc0\x80";

// Folders get a trailing slash so that one list of strings also checks the isFolder flag. Sorting
// is needed because a directory has no guaranteed order; it goes by bytes, so "Sub.mvk/" comes
// before "caf...".
std::vector<std::string> namesOf (const std::vector<FolderListing::Entry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back (entry.file.getFileName().toStdString() + (entry.isFolder ? "/" : ""));
    std::sort (names.begin(), names.end());
    return names;
}

// The value is the middle of one of 128 steps: cutoff 40 gives 40.5 / 128 = 0.31640625, written
// with six decimals. The name goes in unescaped, so it must hold no quote, ampersand or angle
// bracket.
std::string programText (int cutoff, const char* name)
{
    return "<VarnelProgram Version=\"5\" Name=\"" + std::string (name) + "\"><Parameters><Parameter Name=\"Cutoff\" Value=\""
         + std::to_string ((cutoff + 0.5) / 128.0) + "\"/></Parameters><Attributes/></VarnelProgram>";
}

wavetest::Bytes wavBytes()
{
    wavetest::Bytes body;
    wavetest::append (body, wavetest::fmt (1, 44100));
    wavetest::append (body, wavetest::dataChunk (wavetest::ramp (64)));
    return wavetest::riff ("WAVE", body);
}

// A ZIP archive written by JUCE, then with the placeholder byte of each
// stored name replaced: no writer of ours makes such names.
void writeZipWithRawNames (const juce::File& file, const std::vector<std::pair<std::string, char>>& names)
{
    // Each name must contain one '#', because replacing at a position that was not found throws.
    // Exactly one byte takes its place, so the lengths and offsets stored in the archive stay
    // right, and the checksums cover only the file data.
    juce::ZipFile::Builder builder;
    const auto wave = wavBytes();
    // The stream keeps its own copy of the wave bytes and the builder takes ownership of it.
    // Compression level 0 stores the data as it is.
    for (const auto& [name, raw] : names)
        builder.addEntry (new juce::MemoryInputStream (wave.data(), wave.size(), true), 0, juce::String (name), juce::Time());

    juce::MemoryOutputStream out;
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
    std::string bytes (static_cast<const char*> (out.getData()), out.getDataSize());
    for (const auto& [name, raw] : names)
    {
        const std::string patched = std::string (name).replace (name.find ('#'), 1, 1, raw);
        // A ZIP archive holds each name twice, in the entry's own header and in the central
        // directory, so the search goes on to the end of the bytes. "lead#.wav" becomes
        // "leadX.wav" in both places.
        for (size_t at = bytes.find (name); at != std::string::npos; at = bytes.find (name, at + 1))
            bytes.replace (at, name.size(), patched);
    }

    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}
} // namespace

TEST (FolderListing, NamesThatAreNotUtf8AreSkippedWithAMessage)
{
    TemporaryHome home;
    const auto folder = home.path().getChildFile ("listed");
    // Declared after the temporary home and therefore destroyed before it.
    RawNames raw (folder);
    for (const std::string name : { "plain.xml", "caf\xc3\xa9.wav", "ok \xf0\x9f\x8e\xb9" })
        RawNames::writeFile (folder, name);
    RawNames::makeFolder (folder, "Sub.mvk");
    // Five ways to be invalid: an overlong form, a lead byte with nothing after it, a byte UTF-8
    // never uses, a three-byte sequence cut short, and an encoded surrogate. The list type is
    // spelled out because std::string and literals are mixed.
    for (const std::string name : std::initializer_list<std::string> { kOverlongNul + ".xml", "stray\xc9", "\xff", "cut\xe2\x80", "\xed\xa0\x80.wav" })
        RawNames::writeFile (folder, name);
    RawNames::makeFolder (folder, "dir" + kOverlongNul);

    testing::internal::CaptureStdout();
    const auto all = FolderListing::list (folder, FolderListing::What::filesAndFolders);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ (namesOf (all), (std::vector<std::string> { "Sub.mvk/", "caf\xc3\xa9.wav", "ok \xf0\x9f\x8e\xb9", "plain.xml" }));
    // The invalid bytes are printed as upper-case hexadecimal escapes and the valid rest of the
    // name as it is, so the message itself stays readable text.
    EXPECT_NE (printed.find ("Skipped a name that is not valid UTF-8 in " + folder.getFullPathName().toStdString() + ": \\xC0\\x80.xml\n"), std::string::npos) << printed;
    EXPECT_NE (printed.find ("dir\\xC0\\x80"), std::string::npos) << printed;
    EXPECT_NE (printed.find ("stray\\xC9"), std::string::npos) << printed;
    // Five files and one folder were skipped, so six line ends also prove that nothing else was
    // printed.
    EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 6) << printed;

    EXPECT_EQ (namesOf (FolderListing::list (folder, FolderListing::What::folders)), std::vector<std::string> { "Sub.mvk/" });
    EXPECT_EQ (namesOf (FolderListing::list (folder, FolderListing::What::files)).size(), 3u);
    // A folder that does not exist and an empty juce::File both give an empty list, not an error.
    EXPECT_TRUE (FolderListing::list (folder.getChildFile ("missing"), FolderListing::What::filesAndFolders).empty());
    EXPECT_TRUE (FolderListing::list (juce::File(), FolderListing::What::filesAndFolders).empty());
}

// The overlong NUL in every data folder, at plug-in start: each such entry
// is skipped and everything else is found as before.
TEST (FolderListing, TheProcessorStartsPastNamesThatAreNotUtf8)
{
    TemporaryHome home;
    RawNames raw (home.path());
    const auto banks = home.dataFolder().getChildFile ("Banks");
    const auto waves = home.dataFolder().getChildFile ("Waves");
    const auto arpeggios = home.dataFolder().getChildFile ("Arpeggios");

    RawNames::writeFile (banks.getChildFile ("A Bank"), "001.xml", programText (40, "First"));
    RawNames::writeFile (banks.getChildFile ("A Bank"), "002" + kOverlongNul + ".xml", programText (50, "Hidden"));
    // If this folder were taken as a bank, there would be two banks and the size check below would
    // fail.
    RawNames::makeFolder (banks, "0" + kOverlongNul);
    RawNames::writeFile (banks, kOverlongNul + ".prs.xml", "<Bank/>");

    // The content is the single byte "x", yet the path is expected in the registry below: a wave
    // is registered without its audio being valid.
    RawNames::writeFile (waves.getChildFile ("Good.mvk"), "one.wav");
    RawNames::writeFile (waves.getChildFile ("Good.mvk"), kOverlongNul + ".wav");
    RawNames::makeFolder (waves, kOverlongNul + ".mvk");
    // The archive stands beside the folder banks under the same extension. Its second name is
    // patched to plain ASCII, which shows that one bad entry does not cost the archive its good
    // ones.
    writeZipWithRawNames (waves.getChildFile ("Zipped.mvk"), { { "pad#.wav", '\xc9' }, { "lead#.wav", 'X' } });

    RawNames::writeFile (arpeggios, "a1.xml", "<VarnelArpeggio Name=\"Arp\"><Parameters/></VarnelArpeggio>");
    RawNames::writeFile (arpeggios, "a2" + kOverlongNul + ".xml", "<VarnelArpeggio Name=\"Hidden\"><Parameters/></VarnelArpeggio>");

    // The folders are read while the processor is constructed, so the capture has to start before
    // that.
    testing::internal::CaptureStdout();
    VarnelAudioProcessor processor;
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_EQ (processor.banks.size(), 1);
    EXPECT_EQ (processor.banks[0].getFileName(), "A Bank");
    EXPECT_EQ (processor.programs[0].name, "First");
    // The program in "002..." would have filled this slot, so an empty name shows that it was
    // skipped.
    EXPECT_EQ (processor.programs[1].name, "");

    std::vector<juce::String> paths;
    for (const auto& [id, path] : processor.waveIdToPath)
        paths.push_back (path);
    EXPECT_EQ (paths, (std::vector<juce::String> { "Good.mvk/one.wav", "Zipped.mvk/leadX.wav" }));
    ASSERT_EQ (processor.waveBanks.size(), 2);

    EXPECT_EQ (processor.arpeggios[0].name, "Arp");
    EXPECT_EQ (processor.arpeggios[1].name, "");

    // One line for each bad name: three under Banks, two folder entries under Waves, one in the
    // archive and one under Arpeggios.
    EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 7) << printed;
    EXPECT_NE (printed.find (waves.getChildFile ("Zipped.mvk").getFullPathName().toStdString() + ": pad\\xC9.wav"), std::string::npos) << printed;
}
