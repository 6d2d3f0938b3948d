#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The user's settings file, "Varnel.settings" in an "Ostravel" folder of the
// user's application-data folder, with the all-users file of the same name as
// the fallback for keys it lacks. One per process, shared by every instance
// through a SharedResourcePointer: instances holding files of their own would
// each write back their own stale copy and undo the others' changes.
class UserSettings
{
public:
    UserSettings();

    // Key names compare without regard to case; a change is written 1000 ms
    // later, and at the latest when the last instance goes.
    juce::PropertiesFile& getUserSettings() noexcept { return *user; }

    static juce::PropertiesFile::Options storageOptions();

    // Where a settings file lives. JUCE's own choice on Linux is a folder in
    // the home folder, not the application-data folder, hence the explicit
    // file.
    static juce::File fileFor (const juce::PropertiesFile::Options& options, bool allUsers);

private:
    std::unique_ptr<juce::PropertiesFile> common;
    std::unique_ptr<juce::PropertiesFile> user;

    JUCE_DECLARE_NON_COPYABLE (UserSettings)
};
