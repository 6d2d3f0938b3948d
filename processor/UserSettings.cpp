/*
 * Derives two property files from one set of options, differing only in the all-users flag and the
 * path it leads to, then chains them for lookups.
 */
#include "UserSettings.h"

juce::PropertiesFile::Options UserSettings::storageOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Varnel";
    options.filenameSuffix = "settings";
    options.folderName = "Ostravel";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 1000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File UserSettings::fileFor (const juce::PropertiesFile::Options& options, bool allUsers)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto folder = juce::File::getSpecialLocation (allUsers ? juce::File::commonApplicationDataDirectory
                                                                 : juce::File::userApplicationDataDirectory);
    // The dot is added here, so the suffix must come without one: "Varnel" and "settings" give
    // "Varnel.settings".
    return folder.getChildFile (options.folderName)
                 .getChildFile (options.applicationName + "." + options.filenameSuffix);
   #else
    // getDefaultFile picks the folder from commonToAllUsers, so a changed copy lets allUsers win
    // over the flag passed in.
    auto o = options;
    o.commonToAllUsers = allUsers;
    return o.getDefaultFile();
   #endif
}

UserSettings::UserSettings()
{
    auto options = storageOptions();

    options.commonToAllUsers = true;
    common = std::make_unique<juce::PropertiesFile> (fileFor (options, true), options);

    options.commonToAllUsers = false;
    user = std::make_unique<juce::PropertiesFile> (fileFor (options, false), options);
    // Only a raw pointer is kept: common must outlive user, which its earlier declaration ensures.
    user->setFallbackPropertySet (common.get());
}
