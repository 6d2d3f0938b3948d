#pragma once

#include "VarnelAPE.h"

#include <deque>
#include <utility>
#include <vector>

// An editor whose dialogs and clipboard are answered by the test: every
// dialog asked is kept open until answer() closes the oldest one, so a test
// can change the program in between, as a host may.
struct ScriptedEditor : VarnelAPE
{
    using VarnelAPE::VarnelAPE;

    struct Dialog
    {
        juce::String title, message, initialName;
        NameAnswer nameAnswer;
        QuestionAnswer questionAnswer;
    };

    void askForName (const juce::String& title, const juce::String& message, const juce::String& initialName,
                     NameAnswer answer) override
    {
        open.push_back ({ title, message, initialName, std::move (answer), {} });
    }

    void askQuestion (const juce::String& title, const juce::String& message, QuestionAnswer answer) override
    {
        open.push_back ({ title, message, {}, {}, std::move (answer) });
    }

    void tellUser (const juce::String& title, const juce::String& message) override
    {
        told.emplace_back (title, message);
    }

    void copyTextToClipboard (const juce::String& text) override { clipboard = text; }
    juce::String getTextFromClipboard() override { return clipboard; }

    // Closes the oldest open dialog with Ok or Cancel; a name dialog's field
    // then holds text.
    void answer (bool ok, const juce::String& text = {})
    {
        auto dialog = std::move (open.front());
        open.pop_front();
        if (dialog.nameAnswer)
            dialog.nameAnswer (ok, text);
        else
            dialog.questionAnswer (ok);
    }

    std::deque<Dialog> open;
    std::vector<std::pair<juce::String, juce::String>> told;
    juce::String clipboard;
};
