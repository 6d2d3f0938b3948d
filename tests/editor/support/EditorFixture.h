#pragma once

#include "processor/support/TemporaryHome.h"
#include "VarnelAPE.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A processor in a HOME of its own, and editors made for it the way the VST
// wrapper makes them.
class EditorFixture : public testing::Test
{
protected:
    juce::PropertiesFile& settings() { return processor->getUserSettings(); }

    std::unique_ptr<VarnelAPE> openEditor()
    {
        return std::unique_ptr<VarnelAPE> (static_cast<VarnelAPE*> (processor->createEditor()));
    }

    // Ends the process's settings, as closing the last plug-in instance does,
    // and starts a new instance.
    void restartProcessor()
    {
        processor.reset();
        processor = std::make_unique<VarnelAudioProcessor>();
    }

    juce::File settingsFile() const
    {
        return home.path().getChildFile (".config").getChildFile ("Ostravel").getChildFile ("Varnel.settings");
    }

    TemporaryHome home;
    std::unique_ptr<VarnelAudioProcessor> processor = std::make_unique<VarnelAudioProcessor>();
};
