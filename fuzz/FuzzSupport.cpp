/*
 * Sets up the process the harnesses run in and the XML round trip they share. startOnce points
 * HOME at a fresh folder and then starts JUCE, so it has to run before anything that looks up the
 * user's folders. The folder's path stays in a static for the exit handler that deletes it.
 */
#include "FuzzSupport.h"

#include "storage/XmlHelpers.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace FuzzSupport
{

namespace
{
std::string temporaryHome;

// Never destroyed: libFuzzer ends the process with exit(), and JUCE's
// runtime must outlive every static that uses it.
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;

void removeTemporaryHome()
{
    if (! temporaryHome.empty())
    {
        // The error_code overload reports failure without throwing, which an exit handler must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all (temporaryHome, ignored);
    }
}
} // namespace

juce::File startOnce()
{
    // The static's initialiser runs on the first call; later calls return the same folder.
    static const juce::File dataFolder = [] {
        char pattern[] = "/tmp/varnel-fuzz-XXXXXX";
        const char* home = mkdtemp (pattern);
        if (home == nullptr)
            std::abort();
        temporaryHome = home;
        setenv ("HOME", home, 1);
        // A documents folder named in the environment could lead outside the new home.
        unsetenv ("XDG_DOCUMENTS_DIR");
        std::atexit (removeTemporaryHome);

        juceRuntime = new juce::ScopedJuceInitialiser_GUI();
        return juce::File (juce::String (home)).getChildFile ("Documents").getChildFile ("Ostravel").getChildFile ("Varnel");
    }();
    return dataFolder;
}

std::unique_ptr<juce::XmlElement> parse (const std::uint8_t* data, std::size_t size)
{
    return Xml::parseUtf8 (reinterpret_cast<const char*> (data), size);
}

void expectReadable (const juce::XmlElement& written)
{
    const juce::String text = Xml::toSingleLineText (written);
    if (Xml::parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()) == nullptr)
        std::abort();
}

void writeRawFile (const juce::File& folder, const std::string& name, const std::uint8_t* data, std::size_t size)
{
    // The standard library passes the name's bytes on unchanged, even where they are not UTF-8.
    std::filesystem::create_directories (folder.getFullPathName().toStdString());
    std::ofstream out (folder.getFullPathName().toStdString() + "/" + name, std::ios::binary);
    out.write (reinterpret_cast<const char*> (data), static_cast<std::streamsize> (size));
}

void removeRecursively (const juce::File& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}

} // namespace FuzzSupport
