#pragma once

#include "RandomSource.h"
#include "VarnelAudioProcessor.h"
#include "look/PopupMenuLookAndFeel.h"
#include "widgets/ArpSteps.h"
#include "widgets/VarnelDropdown.h"
#include "widgets/VarnelKnob.h"
#include "widgets/VarnelSelector.h"
#include "widgets/VarnelSlider.h"
#include "widgets/VarnelToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>



// The plug-in's editor: a background picture with every control a widget built
// from the layout document, at 50 to 400 per cent of 1024 x 720, in
// a light or a dark theme. It is never notified of anything: a 50 ms timer
// pulls what it shows from the processor. Message thread only.
class VarnelAPE : public juce::AudioProcessorEditor,
                  public juce::Slider::Listener,
                  public VarnelDropdown::Listener,
                  public VarnelSelector::Listener,
                  public juce::Button::Listener,
                  public ArpSteps::Listener,
                  public VarnelToggleButton::SelectedListener,
                  public juce::Timer
{
public:
    static constexpr int logicalWidth = 1024;
    static constexpr int logicalHeight = 720;
    static constexpr int refreshIntervalMs = 50;
    static constexpr int tooltipDelayMs = 500;

    explicit VarnelAPE (VarnelAudioProcessor& owner);
    ~VarnelAPE() override;

    // Changes the editor's size; scales outside 0.5 to 4 give 1.
    // Crossing 100 per cent rebuilds every widget, since widgets load their
    // pictures in the resolution they were built for.
    void setGUISize (float newScale);

    // Applies "DarkTheme" to the background and the arpeggiator and tuning
    // panels.
    void applyTheme();

    // Builds every widget anew from the layout document, or from another
    // document of its format.
    void buildLayout();
    void buildLayout (juce::XmlElement& document);

    // The layout reader: builds the children of element into parent.
    void readLayoutElements (juce::XmlElement& element, juce::Component& parent);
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

    // The widgets the layout built, each list in layout order.
    const juce::OwnedArray<VarnelKnob>& getKnobs() const noexcept { return knobs; }
    const juce::OwnedArray<VarnelSlider>& getSliders() const noexcept { return sliders; }
    const juce::OwnedArray<VarnelDropdown>& getDropdowns() const noexcept { return dropdowns; }
    const juce::OwnedArray<VarnelToggleButton>& getToggleButtons() const noexcept { return toggleButtons; }
    const juce::OwnedArray<VarnelSelector>& getSelectors() const noexcept { return selectors; }
    ArpSteps* getArpSteps() const noexcept { return arpSteps.get(); }
    const std::map<juce::String, juce::Array<juce::Component*>>& getGroups() const noexcept { return groups; }
    const std::map<juce::String, juce::StringPairArray>& getStyles() const noexcept { return styles; }

    // The widgets the refresh and the handlers reach by their layout name;
    // null where the layout built none of that name.
    struct References
    {
        VarnelKnob *cutoff = nullptr, *resonance = nullptr, *drive = nullptr, *phase = nullptr,
                   *vibFreq = nullptr, *fLfoFreq = nullptr, *mLfoFreq = nullptr, *filterEnvMod = nullptr,
                   *fLfoDepth = nullptr, *vibDepth = nullptr, *level = nullptr, *w3Level = nullptr,
                   *unisonSpread = nullptr, *aSteps = nullptr, *cutoff2 = nullptr, *resonance2 = nullptr,
                   *drive2 = nullptr;
        VarnelSlider* unisonPanningSpread = nullptr;
        VarnelToggleButton *modulation14 = nullptr, *modulation58 = nullptr, *enableLimiter = nullptr,
                           *edit = nullptr, *aEdit = nullptr, *unisonMode = nullptr, *aSwitch1 = nullptr,
                           *aSwitch2 = nullptr, *aEditV = nullptr, *aEdit1 = nullptr, *aEdit2 = nullptr,
                           *enableDelay = nullptr, *enableChorus = nullptr, *enableDistortion = nullptr,
                           *enableFilter = nullptr, *enableFilter2 = nullptr, *showTuning = nullptr;
        VarnelDropdown *pitchWheelRangeUp = nullptr, *pitchWheelRangeDown = nullptr, *polyphony = nullptr;
        VarnelSelector *program = nullptr, *bank = nullptr, *aPreset = nullptr;

        // The reference of that layout name, whatever its kind; null for a
        // name that is no reference or one the layout did not fill.
        juce::Component* find (const juce::String& name) const;
        // Fills the reference of the widget's name, when it has one.
        void remember (VarnelKnob&);
        void remember (VarnelSlider&);
        void remember (VarnelToggleButton&);
        void remember (VarnelDropdown&);
        void remember (VarnelSelector&);
    };
    const References& getReferences() const noexcept { return references; }

    //==========================================================================
    // Brings every widget in line with the processor; only what differs is
    // set and repainted, and no listener hears of it.
    void refresh();

    // Shows the noise patches of oscillators 2 and 3 and the Super7 patch,
    // or the unison controls it covers, as the program's values ask.
    void updateVisibility();

    // Shows or hides every component the layout put in the group.
    void showGroup (const juce::String& name, bool visible);

    // Oscillator 0..2 gets a waveform list's item: a built-in waveform, the
    // "<wave>" entry or a wave-bank member.
    void setWaveform (int oscillator, int item);

    // The right button's menus: the program menu anywhere but over the
    // arpeggiator panel, whose own menu is the arpeggio menu.
    virtual void showProgramMenu();
    virtual void showArpeggioMenu();

    //==========================================================================
    // The program menu. Its entries and their state come from
    // buildProgramMenu, and each entry's action from performProgramMenuItem,
    // so both can be driven without showing anything.

    // The program and bank a menu was opened for. The host, a MIDI program
    // change or a chunk restore may change either while a menu or dialog is
    // open; an answer arriving after that would apply to the wrong program,
    // so it is dropped.
    struct MenuOrigin
    {
        int program = -1;
        int bank = -1;
        int arpeggio = -1;
    };
    MenuOrigin currentOrigin() const;
    bool isStillCurrent (const MenuOrigin& origin) const;

    enum ProgramMenuItem
    {
        renameItem = 1, storeItem, reloadItem, cutItem, copyItem, pasteItem, manualItem,
        darkThemeItem, tooltipsItem, webSiteItem, size75Item, size100Item, size150Item, size200Item
    };

    static constexpr int maxNameLength = 31;
    static constexpr const char* webSiteAddress = "https://www.ostravel.com/varnel";

    juce::PopupMenu buildProgramMenu();
    void performProgramMenuItem (int itemId, const MenuOrigin& origin);

    // The actions once their dialogs are answered.
    void renameProgram (const juce::String& typed);
    void storeProgram (const MenuOrigin& origin);
    void reloadProgram (const MenuOrigin& origin);
    void copyProgram();
    void cutProgram();
    void pasteProgram();

    //==========================================================================
    // The arpeggio menu: the same for the current arpeggio preset, whose
    // files live in the data folder's "Arpeggios".
    juce::PopupMenu buildArpeggioMenu();
    void performArpeggioMenuItem (int itemId, const MenuOrigin& origin);

    void renameArpeggio (const juce::String& typed);
    void storeArpeggio (const MenuOrigin& origin);
    void reloadArpeggio (const MenuOrigin& origin);
    void copyArpeggio();
    void cutArpeggio();
    void pasteArpeggio();

    // The preset file of slot 0..127.
    static juce::File arpeggioFile (int slot);

    //==========================================================================
    // The randomizers. Each pair of buttons keeps an undo and redo history of
    // whole program value blocks in the processor, so it outlives the editor.

    // A parameter of that name through setParameterInt (the host hears of
    // it), else an attribute of that name; an unknown name does nothing.
    void setValueByName (const char* name, int value);
    void randomizeUniform (const char* name, int low, int high);
    void randomizeSometimes (const char* name, int low, int high, double probability, int fallback);

    void randomizeWaves();
    void randomizeTone();
    void applyWaveValues (const VarnelAudioProcessor::ProgramValues& entry);
    void applyToneValues (const VarnelAudioProcessor::ProgramValues& entry);

    void waveRandomNext();
    void waveRandomPrevious();
    void toneRandomNext();
    void toneRandomPrevious();

    // The settings a tone entry restores, besides the waveforms.
    static const std::array<const char*, 19>& toneNames();

    void setRandomSource (RandomSource& source) noexcept { random = &source; }

    // The dialogs and the clipboard. Each answer arrives later, from the
    // message loop; tests answer them in place.
    using NameAnswer = std::function<void (bool ok, const juce::String& text)>;
    using QuestionAnswer = std::function<void (bool ok)>;
    virtual void askForName (const juce::String& title, const juce::String& message,
                             const juce::String& initialName, NameAnswer answer);
    virtual void askQuestion (const juce::String& title, const juce::String& message, QuestionAnswer answer);
    virtual void tellUser (const juce::String& title, const juce::String& message);
    virtual void copyTextToClipboard (const juce::String& text);
    virtual juce::String getTextFromClipboard();

    bool isShowingStatistics() const noexcept { return showStatistics; }
    int getPolyphonyFlash() const noexcept { return polyphonyFlash; }

    // Ticks a voice-stolen highlight lasts after the last tick that saw one.
    static constexpr int polyphonyFlashTicks = 20;

    //==========================================================================
    // Slider::Listener
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    // VarnelDropdown::Listener
    void dropdownChanged (VarnelDropdown*) override;

    // VarnelSelector::Listener
    void selectorChanged (VarnelSelector*) override;

    // Button::Listener
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    // ArpSteps::Listener
    void stepsChanged (ArpSteps*) override;

    // VarnelToggleButton::SelectedListener
    void buttonSelected (VarnelToggleButton*) override;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Timer
    void timerCallback() override;

    // The embedded layout document, parsed afresh (the reader writes style
    // attributes into its tree).
    static std::unique_ptr<juce::XmlElement> parseLayoutDocument();

private:
    juce::PropertiesFile& settings() const;
    void applySize();
    // Each effect, filter and tuning panel shown exactly when its button
    // says so.
    void showPanelsOfSelectedButtons();

    VarnelAudioProcessor& processor;

    // The widget reader of each element kind.
    void readStyle (const juce::XmlElement& e);
    void applyStyles (juce::XmlElement& e) const;
    void readPanel (juce::XmlElement& e, juce::Component& parent, bool dark);
    void readPatch (const juce::XmlElement& e, juce::Component& parent);
    void readArpeggiatorSteps (const juce::XmlElement& e, juce::Component& parent);
    void readKnob (const juce::XmlElement& e, juce::Component& parent);
    void readSlider (const juce::XmlElement& e, juce::Component& parent);
    void readDropdown (const juce::XmlElement& e, juce::Component& parent);
    void readButton (const juce::XmlElement& e, juce::Component& parent);
    void readSelector (const juce::XmlElement& e, juce::Component& parent);
    void deleteWidgets();

    // The refresh of each kind of widget.
    void refreshDropdowns();
    void refreshKnobs();
    void refreshSliders();
    void refreshToggleButtons();
    void refreshProgramAndBank();
    void refreshListsAfterRestore();
    void refreshArpSteps();
    void refreshMonitorArcs();
    void refreshMeter();
    void refreshStatistics();
    void refreshPolyphonyFlash();
    void fillProgramSelector();
    void writeStoredProgram (const MenuOrigin& origin);
    void confirmProgramStore (const MenuOrigin& origin);
    void confirmArpeggioStore (const MenuOrigin& origin);
    void writeStoredArpeggio (const MenuOrigin& origin);
    std::unique_ptr<juce::XmlElement> clipboardElement (const char* tag);
    void showSelectorItem (VarnelSelector* selector, int index, const juce::String& name);

    juce::Component content;
    juce::ImageComponent background;

    std::unique_ptr<ArpSteps> arpSteps;
    juce::OwnedArray<VarnelKnob> knobs;
    juce::OwnedArray<VarnelSlider> sliders;
    juce::OwnedArray<VarnelDropdown> dropdowns;
    juce::OwnedArray<VarnelToggleButton> toggleButtons;
    juce::OwnedArray<VarnelSelector> selectors;
    References references;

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
    RandomSource* random = &RandomSource::system();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelAPE)
};
