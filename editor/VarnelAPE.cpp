#include "VarnelAPE.h"

#include "EditorSettings.h"
#include "VarnelAudioProcessor.h"
#include "skin/SkinImages.h"

VarnelAPE::VarnelAPE (VarnelAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    // Hidden until the layout places them and the handlers show them.
    const std::pair<juce::ImageComponent*, const char*> named[] = {
        { &osc2NoisePatch, "Osc2Noise" }, { &osc3NoisePatch, "Osc3Noise" }, { &super7Patch, "Super7" },
        { &arpeggiatorPanel, "arpeggiator" }, { &chorusPanel, "chorus" }, { &limiterPanel, "limiter" },
        { &distortionPanel, "distortion" }, { &tuningPanel, "tuning" }, { &filter1Panel, "filter1" },
        { &filter2Panel, "filter2" },
    };
    for (const auto& [component, name] : named)
    {
        component->setName (name);
        component->setVisible (false);
        component->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    }
    background.setImagePlacement (juce::RectanglePlacement::stretchToFit);

    popupLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (255, 255, 255));

    const int percent = EditorSettings::readSizePercent (settings());
    scale = (float) percent / 100.0f;
    hiRes = scale > 1.0f;

    applyTheme();
    buildLayout();

    statisticsLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    statisticsLabel.setColour (juce::Label::textColourId, juce::Colour (255, 255, 255));
    statisticsLabel.setBounds (0, 696, 1000, 20);
    content.addChildComponent (statisticsLabel);

    statusLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (255, 0, 0));
    statusLabel.setBounds (0, 696, 1000, 20);
    statusLabel.setJustificationType (juce::Justification::right);
    content.addAndMakeVisible (statusLabel);

    background.setInterceptsMouseClicks (false, false);
    content.setBounds (0, 0, logicalWidth, logicalHeight);
    content.setInterceptsMouseClicks (false, true);
    // Every widget's right click reaches the context menus, whatever its kind.
    content.addMouseListener (this, true);
    addAndMakeVisible (content);
    applySize();

    startTimer (refreshIntervalMs);
    applyTooltipSetting();
}

VarnelAPE::~VarnelAPE()
{
    // First of all: no tick may run on a half-destroyed editor.
    stopTimer();
    content.removeMouseListener (this);
    // The references point into the widget lists; clear them before the
    // lists delete their widgets.
    references = {};
}

juce::PropertiesFile& VarnelAPE::settings() const { return processor.getUserSettings(); }

std::vector<const juce::ImageComponent*> VarnelAPE::getPatchesAndPanels() const
{
    return { &osc2NoisePatch, &osc3NoisePatch, &super7Patch,
             &arpeggiatorPanel, &chorusPanel, &limiterPanel, &distortionPanel,
             &tuningPanel, &filter1Panel, &filter2Panel };
}

//==============================================================================
void VarnelAPE::setGUISize (float newScale)
{
    const int percent = EditorSettings::sizePercentForScale (newScale);
    const bool wasHiRes = hiRes;
    scale = (float) percent / 100.0f;
    hiRes = scale > 1.0f;

    applyTheme();
    if (hiRes != wasHiRes)
        buildLayout();

    applySize();
    settings().setValue (EditorSettings::guiSizeKey, percent);
}

// The size follows the scale alone, not the background picture's size, so a
// picture that failed to decode cannot leave the host a window of 0 x 0.
void VarnelAPE::applySize()
{
    const int width = (int) ((float) logicalWidth * scale);
    const int height = (int) ((float) logicalHeight * scale);
    setSize (width, height);
    background.setBounds (0, 0, width, height);
    content.setTransform (juce::AffineTransform::scale (scale));
}

void VarnelAPE::applyTheme()
{
    const bool dark = EditorSettings::readDarkTheme (settings());

    backgroundImage = skin::fetchSkinImage (dark ? skin::backgroundDark : skin::backgroundLight, hiRes);
    arpeggiatorPanel.setImage (skin::fetchSkinImage (dark ? skin::arpeggiatorPanelDark : skin::arpeggiatorPanelLight, hiRes));
    tuningPanel.setImage (skin::fetchSkinImage (dark ? skin::tuningPanelDark : skin::tuningPanelLight, hiRes));

    background.setImage (backgroundImage);
    repaint();
}

void VarnelAPE::buildLayout()
{
    // The embedded document always parses; an empty root would build nothing.
    auto document = parseLayoutDocument();
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> ("GUI");
    buildLayout (*document);
}

void VarnelAPE::buildLayout (juce::XmlElement& document)
{
    // Only the constructor's build finds the background not yet added; it
    // adds the two labels itself afterwards.
    const bool firstBuild = background.getParentComponent() == nullptr;

    deleteWidgets();
    content.removeAllChildren();
    styles.clear();
    groups.clear();

    addAndMakeVisible (background);
    background.toBack();

    readLayoutElements (document, content);

    if (arpeggiatorPanel.getParentComponent() == &content)
        arpeggiatorPanel.toFront (false);

    showPanelsOfSelectedButtons();

    if (! firstBuild)
    {
        content.addChildComponent (statisticsLabel);
        statisticsLabel.setVisible (showStatistics);
        content.addAndMakeVisible (statusLabel);
    }
}

// The panel components outlive a rebuild, while the rebuilt buttons start in
// their first selection: a panel left showing would cover the selected one's
// and take its clicks. A group whose buttons the document lacks keeps what
// the reader made.
void VarnelAPE::showPanelsOfSelectedButtons()
{
    const auto& r = references;
    auto isSelected = [] (const VarnelToggleButton* b) { return b != nullptr && b->selected; };

    if (r.enableDelay != nullptr || r.enableChorus != nullptr || r.enableLimiter != nullptr
        || r.enableDistortion != nullptr)
    {
        chorusPanel.setVisible (isSelected (r.enableChorus));
        limiterPanel.setVisible (isSelected (r.enableLimiter));
        distortionPanel.setVisible (isSelected (r.enableDistortion));
    }

    if (r.enableFilter != nullptr || r.enableFilter2 != nullptr)
    {
        filter1Panel.setVisible (isSelected (r.enableFilter));
        filter2Panel.setVisible (isSelected (r.enableFilter2));
    }

    if (r.showTuning != nullptr)
        tuningPanel.setVisible (r.showTuning->getToggleState());
}

void VarnelAPE::applyTooltipSetting()
{
    // JUCE's tooltip window compares a wrapping millisecond counter with its
    // delay, so even the largest delay shows tips once the machine has been up
    // for about 25 days: "off" means no tooltip window at all.
    if (! EditorSettings::readTooltips (settings()))
    {
        tooltipWindow.reset();
        return;
    }

    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, tooltipDelayMs);
    else
        tooltipWindow->setMillisecondsBeforeTipAppears (tooltipDelayMs);
}
