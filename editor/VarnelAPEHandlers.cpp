// What the user does on the panel: widget changes become processor calls.
// Host parameters go through setParameterInt, which tells the host; program
// attributes are set directly, since the host never sees them.

#include "VarnelAPE.h"

#include "MenuText.h"
#include "VarnelAudioProcessor.h"
#include "parameters/ParameterTables.h"
#include "text/AttributeValueText.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
// An index outside the range marks a widget with no binding of that kind, so both tests run before
// an index is used on the processor or a descriptor table.
bool isParameter (int index) noexcept { return index >= 0 && index < tulvo::kNumParameters; }
bool isAttribute (int index) noexcept { return index >= 0 && index < tulvo::kNumAttributes; }

// Oscillator n's waveform is parameter 4 + n, which makes 4, 5 and 6 the parameters of oscillators
// 0, 1 and 2.
constexpr int firstWaveformParameter = 4;
constexpr int lastBuiltInWaveform = 5;
// Items 0 to 5 are values of the waveform parameter itself. From 6 upwards the parameter stays at
// 6 and the program's waveIds entry holds the item that was picked.
constexpr int waveItem = 6;

// A widget's double value as the integer its parameter or attribute takes;
// the ranges are small, but a value outside int must not be converted.
int truncated (double value) noexcept
{
    // The test is written as a negation so that NaN, which fails every comparison, ends here as
    // well and never reaches the cast.
    if (! (value > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (! (value < 2147483647.0))
        return std::numeric_limits<int>::max();
    // The cast drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
    return (int) value;
}

int attributeIndexOf (const char* name)
{
    return tulvo::findAttributeIndex (name);
}
} // namespace

//==============================================================================
void VarnelAPE::sliderValueChanged (juce::Slider* changed)
{
    const int value = truncated (changed->getValue());

    if (auto* knob = dynamic_cast<VarnelKnob*> (changed))
    {
        // A parameter binding wins over an attribute, and the two wheels are told apart by name
        // only when neither applies. Pitch Bend is handed over as 0 to 16383 with its centre at
        // 8192, so -8192 becomes 0 and 8191 becomes 16383. The exchange replaces a position still
        // waiting, so the newest one counts.
        if (isParameter (knob->parameterIndex))
        {
            processor.setParameterInt (knob->parameterIndex, value);
            // The text is fetched after the value is set, so the knob shows what the processor now
            // holds. Comparing first saves a repaint when several positions share one text.
            const auto text = processor.getParameterText (knob->parameterIndex);
            if (text != knob->valueText)
            {
                knob->valueText = text;
                knob->repaint();
            }
        }
        else if (isAttribute (knob->attributeIndex))
            processor.setAttribute (knob->attributeIndex, value);
        else if (knob->isWheel && knob->getName() == "Pitch Bend")
            processor.pendingPitchWheel.exchange (juce::jlimit (-8192, 8191, value) + 8192);
        else if (knob->isWheel && knob->getName() == "Modulation")
            processor.pendingModWheel.exchange (juce::jlimit (0, 127, value));
        return;
    }

    if (auto* slider = dynamic_cast<VarnelSlider*> (changed))
    {
        if (isParameter (slider->parameterIndex))
        {
            processor.setParameterInt (slider->parameterIndex, value);
            slider->setLabelText (processor.getParameterText (slider->parameterIndex));
        }
        else if (isAttribute (slider->attributeIndex))
        {
            processor.setAttribute (slider->attributeIndex, value);
            // The attribute is read back rather than taken from the slider, so the label follows
            // the value the processor kept.
            slider->setLabelText (getAttributeValueText (slider->attributeIndex,
                                                         processor.getAttribute (slider->attributeIndex)));
        }
    }
}

namespace
{
// The host parameter a knob or slider edits; -1 for attributes, wheels and
// anything else.
int gestureParameterOf (juce::Slider* slider)
{
    // Any other kind of slider leaves the index at -1, and the range test also turns an unbound
    // knob or slider into -1.
    int index = -1;
    if (auto* knob = dynamic_cast<VarnelKnob*> (slider))
        index = knob->parameterIndex;
    else if (auto* linear = dynamic_cast<VarnelSlider*> (slider))
        index = linear->parameterIndex;
    return isParameter (index) ? index : -1;
}
} // namespace

// Hosts record a drag between the two as one gesture.
void VarnelAPE::sliderDragStarted (juce::Slider* slider)
{
    // Start and end use the same test, so each gesture begun here is also ended. A wheel or an
    // attribute opens none.
    if (const int parameter = gestureParameterOf (slider); parameter >= 0)
    {
        // JUCE marks the index-based gesture calls as deprecated; the macros silence that one
        // warning around this call only.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        processor.beginParameterChangeGesture (parameter);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

void VarnelAPE::sliderDragEnded (juce::Slider* slider)
{
    if (const int parameter = gestureParameterOf (slider); parameter >= 0)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        processor.endParameterChangeGesture (parameter);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

//==============================================================================
void VarnelAPE::setWaveform (int oscillator, int item)
{
    // A list with nothing selected gives a negative item, and a waveform list bound to an
    // unexpected parameter gives an oscillator outside the slots; neither may index waveIds.
    if (oscillator < 0 || oscillator >= VarnelAudioProcessor::kNumWaveSlots || item < 0)
        return;

    const int parameter = firstWaveformParameter + oscillator;
    // The current program is looked up at each call, and the result is a reference into its value
    // block. Both uses below hold programLock while they write through it.
    auto waveIdOf = [this, oscillator]() -> RelaxedAtomic<int>& {
        return processor.programs[(size_t) processor.getCurrentProgram()].values.waveIds[oscillator];
    };

    if (item <= lastBuiltInWaveform)
    {
        // Item 3 for oscillator 1 sets parameter 5 to 3 and waveIds[1] to 0. The lock is taken
        // only after setParameterInt, so it is not held while the host is told.
        processor.setParameterInt (parameter, item);
        const juce::ScopedLock programEntry (processor.programLock);
        waveIdOf() = 0;
    }
    else
    {
        {
            // The id goes in first and the inner block then releases the lock, so whoever reacts
            // to the parameter finds the new id. Item 9 for oscillator 2 stores 9 in waveIds[2]
            // and 6 in parameter 6; the waves are loaded once both are in place.
            const juce::ScopedLock programEntry (processor.programLock);
            waveIdOf() = item;
        }
        processor.setParameterInt (parameter, waveItem);
        processor.loadProgramWaves();
    }

    // Either path can switch a noise waveform in or out, so the patches over the oscillators are
    // worked out again after both.
    updateVisibility();
}

void VarnelAPE::dropdownChanged (VarnelDropdown* dropdown)
{
    // Item 0 stands for the descriptor's minimum, so a negative index would give a value below the
    // range.
    const int index = dropdown->selectedIndex;
    if (index < 0)
        return;

    if (isParameter (dropdown->parameterIndex))
    {
        // Waveform lists carry wave-bank members beyond the parameter's own values and need
        // setWaveform. Other lists add the index to the minimum: with a minimum of 1, item 2 sets
        // 3.
        const int parameter = dropdown->parameterIndex;
        if (dropdown->getName().startsWith ("Waveform "))
            setWaveform (parameter - firstWaveformParameter, index);
        else
            processor.setParameterInt (parameter, tulvo::parameterDescriptors[parameter]->minValue + index);
        return;
    }

    if (! isAttribute (dropdown->attributeIndex))
        return;

    processor.setAttribute (dropdown->attributeIndex,
                            tulvo::attributeDescriptors[dropdown->attributeIndex]->minValue + index);

    // With the link on, the other range follows through this same handler;
    // once both agree the selection no longer differs and the echo stops.
    static const int link = attributeIndexOf ("Enable Pitch Range Link");
    auto* up = references.pitchWheelRangeUp;
    auto* down = references.pitchWheelRangeDown;
    if (processor.getAttribute (link) != 0 && (dropdown == up || dropdown == down))
    {
        // Passing false lets the listeners hear of the change. If up moves to 4 while down shows
        // 2, down is set to 4 and this handler runs again for it; it then finds up at 4 already
        // and stops.
        auto* other = dropdown == up ? down : up;
        if (other != nullptr && other->selectedIndex != index)
            other->setSelectedIndex (index, false);
    }

    // This has to follow the setAttribute above, because updateVisibility goes by the program's
    // values and not by the list.
    if (dropdown->getName().startsWith ("Unison Voices"))
        updateVisibility();
}

//==============================================================================
void VarnelAPE::buttonClicked (juce::Button* clicked)
{
    auto* button = dynamic_cast<VarnelToggleButton*> (clicked);
    if (button == nullptr)
        return;

    const bool on = button->getToggleState();

    // Bound buttons return from the two branches here, so the role tests further down see only
    // buttons that have neither an attribute nor a parameter.
    if (isAttribute (button->attributeIndex))
    {
        processor.setAttribute (button->attributeIndex, on ? 1 : 0);

        static const int link = attributeIndexOf ("Enable Pitch Range Link");
        auto* up = references.pitchWheelRangeUp;
        auto* down = references.pitchWheelRangeDown;
        // Switching the link on copies up to down. With up at item 5 and down at 2, down takes 5
        // and dropdownChanged stores its attribute; the link is already set by then, but both
        // lists agree, so nothing bounces back.
        if (button->attributeIndex == link && on && up != nullptr && down != nullptr)
            down->setSelectedIndex (up->selectedIndex, false);
        return;
    }

    if (isParameter (button->parameterIndex))
    {
        processor.setParameterInt (button->parameterIndex, on ? 1 : 0);
        return;
    }

    const auto& r = references;
    // States are set silently, because a notification would come back here as another click. A
    // button the layout did not build is passed over.
    auto setState = [] (VarnelToggleButton* b, bool state) {
        if (b != nullptr)
            b->setToggleState (state, juce::dontSendNotification);
    };

    if (button == r.modulation14 || button == r.modulation58)
    {
        // The choice goes by which button was clicked, not by its toggle state, so clicking the
        // lit one leaves it lit and exactly one group stays visible.
        const bool first = button == r.modulation14;
        setState (r.modulation14, first);
        setState (r.modulation58, ! first);
        showGroup ("Mod1", first);
        showGroup ("Mod2", ! first);
    }
    else if (button == r.aEditV || button == r.aEdit1 || button == r.aEdit2)
    {
        setState (r.aEditV, button == r.aEditV);
        setState (r.aEdit1, button == r.aEdit1);
        setState (r.aEdit2, button == r.aEdit2);
        // The row numbers are those of ArpSteps::rows: 0 for the "A V" lane, 1 for "A M1" and 2
        // for "A M2", as stepsChanged sends them.
        const int row = button == r.aEditV ? 0 : (button == r.aEdit1 ? 1 : 2);
        if (arpSteps != nullptr && arpSteps->editRow != row)
        {
            arpSteps->editRow = row;
            arpSteps->repaint();
        }
    }
    else if (button == r.aSwitch1)
        arpeggiatorPanel.setVisible (true);
    else if (button == r.aSwitch2)
        arpeggiatorPanel.setVisible (false);
    else if (button == r.showTuning)
        tuningPanel.setVisible (on);
    else if (button->getName() == "A Lock")
        processor.arpLock = ! processor.arpLock.load();
    else if (button == r.edit)
        showProgramMenu();
    else if (button == r.aEdit)
        showArpeggioMenu();
    else if (button->getName() == "Randomizer Wave Next")
        waveRandomNext();
    else if (button->getName() == "Randomizer Wave Previous")
        waveRandomPrevious();
    else if (button->getName() == "Randomizer Tone Next")
        toneRandomNext();
    else if (button->getName() == "Randomizer Tone Previous")
        toneRandomPrevious();
}

void VarnelAPE::buttonSelected (VarnelToggleButton* button)
{
    const auto& r = references;
    // Buttons and panels are paired by position, so both arrays of a pair must keep the same order
    // and length. Delay has no panel: selecting it just hides the other three.
    VarnelToggleButton* const effects[] = { r.enableDelay, r.enableChorus, r.enableLimiter, r.enableDistortion };
    juce::Component* const effectPanels[] = { nullptr, &chorusPanel, &limiterPanel, &distortionPanel };
    VarnelToggleButton* const filters[] = { r.enableFilter, r.enableFilter2 };
    juce::Component* const filterPanels[] = { &filter1Panel, &filter2Panel };

    // Only the selection flags move: the effects stay on or off as they were.
    auto selectAmong = [button] (auto& siblings, auto& panels) {
        // The button belongs to one family at most; leaving here keeps an effect's selection from
        // touching the filter panels, and the reverse.
        if (std::find (std::begin (siblings), std::end (siblings), button) == std::end (siblings))
            return;
        for (size_t i = 0; i < std::size (siblings); ++i)
        {
            const bool chosen = siblings[i] == button;
            if (auto* sibling = siblings[i]; sibling != nullptr && ! chosen && sibling->selected)
            {
                sibling->selected = false;
                sibling->repaint();
            }
            if (panels[i] != nullptr)
                panels[i]->setVisible (chosen);
        }
    };

    selectAmong (effects, effectPanels);
    selectAmong (filters, filterPanels);
}

//==============================================================================
void VarnelAPE::fillProgramSelector()
{
    auto* selector = references.program;
    if (selector == nullptr)
        return;

    // Items are appended, so without clearing first the old names would stay in front and the
    // indexes would no longer be program numbers.
    selector->clearItems();
    {
        const juce::ScopedLock programEntry (processor.programLock);
        for (int i = 0; i < VarnelAudioProcessor::kNumPrograms; ++i)
            selector->addItem (MenuText::numberedName (i, processor.programs[(size_t) i].name));
    }
    // The selection is set silently; otherwise it would come back through selectorChanged and set
    // the program again.
    selector->dropdown.setSelectedIndex (processor.getCurrentProgram(), true);
}

void VarnelAPE::selectorChanged (VarnelSelector* selector)
{
    const int index = selector->dropdown.selectedIndex;

    if (selector == references.program)
    {
        processor.setCurrentProgram (index);
        processor.updateHostDisplay();
    }
    else if (selector == references.bank)
    {
        // A new bank brings new program names, so the list is refilled before the refresh.
        processor.loadBank (index);
        fillProgramSelector();
        processor.updateHostDisplay();
    }
    else if (selector == references.aPreset)
        processor.selectArpeggio (index);
    else
        return;

    // The panel follows at once instead of at the next timer tick. refresh notifies no listener,
    // so this cannot loop.
    refresh();
}

void VarnelAPE::stepsChanged (ArpSteps* steps)
{
    const char* const rowStarts[] = { "A V00", "A M1 00", "A M2 00" };
    for (int row = 0; row < ArpSteps::laneCount; ++row)
    {
        // The listener call does not say which step moved, so the whole pattern is sent. Step i of
        // a lane is the lane's first parameter plus i, which requires the steps to stand next to
        // each other in the parameter table.
        const int first = tulvo::findParameterIndex (rowStarts[row]);
        if (isParameter (first))
            for (int i = 0; i < ArpSteps::stepCount; ++i)
                processor.setParameterInt (first + i, steps->rows[(size_t) row][(size_t) i]);
    }

    const int glide = tulvo::findParameterIndex ("A Glide 00");
    if (isParameter (glide))
        for (int i = 0; i < ArpSteps::stepCount; ++i)
            processor.setParameterInt (glide + i, steps->glide[(size_t) i] ? 1 : 0);
}

//==============================================================================
// The editor hears the mouse of everything inside the content.
void VarnelAPE::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // A list's face or a selector's list lies deeper than the panel's own
    // children: anything inside the panel is the arpeggio's.
    const auto* clicked = e.eventComponent;
    // isParentOf is false for the component itself, so a click on the panel's bare surface needs
    // the separate comparison.
    if (clicked != nullptr && (clicked == &arpeggiatorPanel || arpeggiatorPanel.isParentOf (clicked)))
        showArpeggioMenu();
    else
        showProgramMenu();
}


bool VarnelAPE::keyPressed (const juce::KeyPress& key)
{
    // X11 gives ctrl+Q as 'q', and only ctrl+shift+Q as 'Q'.
    const int code = key.getKeyCode();
    // Returning false leaves the key to whoever else may want it; true ends its journey.
    if (! key.getModifiers().isCtrlDown() || (code != 'Q' && code != 'q'))
        return false;

    // The flag, the processor's statistics and the label change together, so that nothing is
    // gathered for a hidden label.
    showStatistics = ! showStatistics;
    processor.setStatisticsEnabled (showStatistics);
    statisticsLabel.setVisible (showStatistics);
    return true;
}
