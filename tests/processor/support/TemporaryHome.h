#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a fresh folder for the life of a test, so that everything the
// plug-in keeps under the user's Documents folder lands there.
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::createTempFile ("varnel-home"))
    {
        folder.createDirectory();
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
        folder.deleteRecursively();
    }

    const juce::File& path() const { return folder; }
    juce::File documents() const { return folder.getChildFile ("Documents"); }
    juce::File dataFolder() const { return documents().getChildFile ("Ostravel").getChildFile ("Varnel"); }

private:
    juce::File folder;
    juce::String previous;
};
