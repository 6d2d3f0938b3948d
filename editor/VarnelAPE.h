#pragma once

#include "look/PopupMenuLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class VarnelAudioProcessor;

// The plug-in's editor: a background picture with every control a widget built
// from the layout document, at 75, 100, 150 or 200 per cent of 1024 x 720, in
// a light or a dark theme. It is never notified of anything: a 50 ms timer
// pulls what it shows from the processor. Message thread only.
class VarnelAPE : public juce::AudioProcessorEditor,
                  public juce::Slider::Listener,
                  public juce::Button::Listener,
                  public juce::Timer
{
public:
    static constexpr int logicalWidth = 1024;
    static constexpr int logicalHeight = 720;
    static constexpr int refreshIntervalMs = 50;
    static constexpr int tooltipDelayMs = 500;

    explicit VarnelAPE (VarnelAudioProcessor& owner);
    ~VarnelAPE() override;

    // Changes the editor's size; scales other than 0.75, 1, 1.5 and 2 give 1.
    // Crossing 100 per cent rebuilds every widget, since widgets load their
    // pictures in the resolution they were built for.
    void setGUISize (float newScale);

    // Applies "DarkTheme" to the background and the arpeggiator and tuning
    // panels.
    void applyTheme();

    // Builds every widget anew from the layout document.
    void buildLayout();

    // The layout reader: builds the children of element into parent.
    void readLayoutElements (const juce::XmlElement& element, juce::Component& parent);
    void addToGroup (const juce::String& name, juce::Component* widget);

    // Applies "Tooltips": with it on, a tooltip window with a 500 ms delay;
    // with it off, none at all.
    void applyTooltipSetting();

    //==========================================================================
    // Read-outs
    float getScale() const noexcept { return scale; }
    bool isHiRes() const noexcept { return hiRes; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    const juce::ImageComponent& getBackground() const noexcept { return background; }
    juce::Component& getContent() noexcept { return content; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    const juce::Label& getStatusLabel() const noexcept { return statusLabel; }
    const juce::Label& getStatisticsLabel() const noexcept { return statisticsLabel; }
    PopupMenuLookAndFeel& getPopupLookAndFeel() noexcept { return popupLookAndFeel; }

    // The three patches and seven panels, in that order, each named as in
    // the layout document.
    std::vector<const juce::ImageComponent*> getPatchesAndPanels() const;

    //==========================================================================
    // Slider::Listener
    void sliderValueChanged (juce::Slider*) override {}

    // Button::Listener
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    // Timer
    void timerCallback() override;

    // The embedded layout document, parsed afresh (the reader writes style
    // attributes into its tree).
    static std::unique_ptr<juce::XmlElement> parseLayoutDocument();

private:
    juce::PropertiesFile& settings() const;
    void applySize();

    VarnelAudioProcessor& processor;

    juce::Component content;
    juce::ImageComponent background;

    juce::ImageComponent osc2NoisePatch, osc3NoisePatch, super7Patch;
    juce::ImageComponent arpeggiatorPanel, chorusPanel, limiterPanel, distortionPanel,
                         tuningPanel, filter1Panel, filter2Panel;

    std::map<juce::String, juce::Array<juce::Component*>> groups;
    std::map<juce::String, juce::StringPairArray> styles;

    float scale = 1.0f;
    bool hiRes = false;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int polyphonyFlash = 0;
    juce::Label statisticsLabel;
    juce::Label statusLabel;
    bool showStatistics = false;
    juce::Image backgroundImage;
    PopupMenuLookAndFeel popupLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelAPE)
};
