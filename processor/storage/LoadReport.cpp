/*
 * Collects the problems of one load in separate lists and joins them into a single status line on
 * request. Missing waves are kept by program, so that one program's can be withdrawn when its
 * values are read again; the other lists only grow.
 */
#include "storage/LoadReport.h"

void LoadReport::addMissingWave (int program, const juce::String& path)
{
    missingWaves[program].addIfNotAlreadyThere (path);
}

void LoadReport::forgetProgram (int program)
{
    missingWaves.erase (program);
}

void LoadReport::addUnreadableWave (const juce::String& path)
{
    unreadableWaves.addIfNotAlreadyThere (path);
}

void LoadReport::addRefusedFile (const juce::String& fileName, const juce::String& reason)
{
    refusedFiles.add (fileName + " (" + reason + ")");
}

void LoadReport::addNote (const juce::String& note)
{
    notes.add (note);
}

juce::String LoadReport::text() const
{
    juce::StringArray waves;
    // The map runs in ascending program order, and a path missing from programs 0 and 3 is named
    // once, at program 0's place.
    for (const auto& [program, paths] : missingWaves)
        for (const auto& path : paths)
            waves.addIfNotAlreadyThere (path);

    juce::StringArray parts;
    if (! waves.isEmpty())
        parts.add ("Wave file not found: " + waves.joinIntoString (", "));
    if (! unreadableWaves.isEmpty())
        parts.add ("Wave file not readable: " + unreadableWaves.joinIntoString (", "));
    if (! refusedFiles.isEmpty())
        parts.add ("File not read: " + refusedFiles.joinIntoString (", "));
    parts.addArray (notes);
    return parts.joinIntoString ("; ");
}
