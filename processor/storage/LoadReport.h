#pragma once

#include <juce_core/juce_core.h>

#include <map>

// What one load (a bank, a chunk, a pasted program) could not take, gathered
// over the whole load so that the status the user sees names all of it, not
// just whatever came last.
class LoadReport
{
public:
    // A wave path a program named that no wave bank holds today.
    void addMissingWave (int program, const juce::String& path);

    // Everything noted about the program so far: its values came again from
    // elsewhere (a chunk over a bank's files).
    void forgetProgram (int program);

    // A wave that is listed in its bank but could not be read from it.
    void addUnreadableWave (const juce::String& path);

    // A file the load left out, and why, for example "003.xml" and
    // "no Attributes element".
    void addRefusedFile (const juce::String& fileName, const juce::String& reason);

    // Anything else the user must hear of, as a whole sentence.
    void addNote (const juce::String& note);

    // "" when there is nothing to tell; otherwise the parts, "; " between
    // them: "Wave file not found: " and the missing paths, each once, in
    // program order; "Wave file not readable: " and those that failed to
    // load; "File not read: " and each file with its reason in brackets;
    // the notes.
    juce::String text() const;

private:
    std::map<int, juce::StringArray> missingWaves;  // by program
    juce::StringArray unreadableWaves;
    juce::StringArray refusedFiles;
    juce::StringArray notes;
};
