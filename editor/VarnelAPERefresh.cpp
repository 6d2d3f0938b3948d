// The 50 ms refresh: the editor is told nothing, so every tick it pulls what
// the panel shows from the processor. Each value is compared before it is set,
// so an idle tick repaints nothing and no widget listener ever runs.

#include "VarnelAPE.h"

#include "MenuText.h"
#include "VarnelAudioProcessor.h"
#include "parameters/ParameterTables.h"
#include "text/AttributeValueText.h"

#include <cmath>

namespace
{
// Each refresh method tests a widget's index with these two before it touches a descriptor table
// or the processor. An index outside the table means the widget is not bound to that kind of
// value, and the next source is tried.
bool isParameter (int index) noexcept { return index >= 0 && index < tulvo::kNumParameters; }
bool isAttribute (int index) noexcept { return index >= 0 && index < tulvo::kNumAttributes; }

// The first Waveform parameter; oscillators 1 to 3 follow it.
constexpr int firstWaveformParameter = 4;
// The waveform lists' "<wave>" item, also the Waveform parameter's value for
// "play the program's wave".
constexpr int waveItem = 6;

// A NaN never equals itself, so a stored NaN is always replaced.
bool differs (float a, float b) noexcept { return ! (a == b); }

// The first index of each run of 32 step parameters.
struct StepParameters
{
    // Only the first step of each run is looked up by name; step i is read at that index plus i,
    // so the 32 parameters of a run have to stay consecutive in the table.
    int velocity = tulvo::findParameterIndex ("A V00");
    int modulation1 = tulvo::findParameterIndex ("A M1 00");
    int modulation2 = tulvo::findParameterIndex ("A M2 00");
    int glide = tulvo::findParameterIndex ("A Glide 00");
};

const StepParameters& stepParameters()
{
    // Built on the first call, not while the library loads, so the name lookups do not depend on
    // the order in which static objects of different source files are initialised. Later ticks
    // reuse the result.
    static const StepParameters indices;
    return indices;
}
} // namespace

//==============================================================================
void VarnelAPE::timerCallback()
{
    // The only place a MIDI program change takes effect; while no editor is
    // open the latest one waits here.
    if (processor.pendingProgramChange.load() >= 0)
    {
        // The load above keeps an idle tick free of writes. The exchange takes the number and
        // leaves -1 in one step, so a change arriving between the two is taken here, and one
        // arriving later waits for the next tick.
        const int program = processor.pendingProgramChange.exchange (-1);
        if (program >= 0)
            processor.setCurrentProgram (program);
    }

    // Runs after the program change, so the same tick already shows the new program's values.
    refresh();
    refreshMeter();

    // Reading the statistics clears the counters, so they are left alone while the label is not in
    // use.
    if (showStatistics)
        refreshStatistics();

    statusLabel.setText (processor.getStatusMessage(), juce::dontSendNotification);
    refreshPolyphonyFlash();
}

void VarnelAPE::refresh()
{
    refreshDropdowns();
    refreshKnobs();
    refreshSliders();
    refreshToggleButtons();
    refreshProgramAndBank();
    refreshListsAfterRestore();
    refreshArpSteps();
    refreshMonitorArcs();
}

//==============================================================================
void VarnelAPE::refreshDropdowns()
{
    for (auto* dropdown : dropdowns)
    {
        // Stays -1 when there is nothing to show, which the test at the end of the loop takes as
        // "leave the list as it is".
        int index = -1;
        if (isParameter (dropdown->parameterIndex))
        {
            const int parameter = dropdown->parameterIndex;
            // List items count from 0 while values start at the descriptor's minimum: with a
            // minimum of -2, a value of 1 selects item 3.
            index = processor.getParameterInt (parameter) - tulvo::parameterDescriptors[parameter]->minValue;

            if (index == waveItem && dropdown->getName().startsWith ("Waveform "))
            {
                // Parameter 4 gives oscillator 0 and parameter 6 gives oscillator 2. The range
                // test keeps another list whose name starts the same way from indexing past the
                // wave slots.
                const int oscillator = parameter - firstWaveformParameter;
                if (oscillator >= 0 && oscillator < VarnelAudioProcessor::kNumWaveSlots)
                {
                    // Comes before the ids are read, so the list shows the outcome of the load in
                    // this same tick.
                    processor.loadProgramWaves();

                    // No wave chosen yet still reads "<wave>", not the first
                    // built-in waveform; a failed one (-1) keeps what is shown.
                    const juce::ScopedLock programEntry (processor.programLock);
                    const int waveId = processor.programs[(size_t) processor.getCurrentProgram()]
                                           .values.waveIds[oscillator];
                    index = waveId == 0 ? waveItem : waveId;
                }
            }
        }
        else if (isAttribute (dropdown->attributeIndex))
        {
            const int attribute = dropdown->attributeIndex;
            index = processor.getAttribute (attribute) - tulvo::attributeDescriptors[attribute]->minValue;
        }
        else
            continue;

        if (index >= 0 && index != dropdown->selectedIndex)
        {
            dropdown->setSelectedIndex (index, true);
            // A changed list may be a waveform or the unison voices, on which the patches depend.
            // It reads the processor again, so it does not matter which list changed.
            updateVisibility();
        }
    }
}

void VarnelAPE::refreshKnobs()
{
    for (auto* knob : knobs)
    {
        int value = 0;
        if (isParameter (knob->parameterIndex))
        {
            value = processor.getParameterInt (knob->parameterIndex);
            const auto text = processor.getParameterText (knob->parameterIndex);
            // The text has its own comparison and repaint, so it is redrawn even when the integer
            // value passed on below has not moved.
            if (text != knob->valueText)
            {
                knob->valueText = text;
                knob->repaint();
            }
        }
        else if (isAttribute (knob->attributeIndex))
            value = processor.getAttribute (knob->attributeIndex);
        else if (knob->isWheel && knob->getName() == "Pitch Bend")
            value = processor.lastPitchWheel.load() - 8192;
        else if (knob->isWheel && knob->getName() == "Modulation")
            value = processor.lastModWheel.load();
        else
            continue;

        // For the pitch wheel the value is centred by now: a stored 8192 arrives as 0 and a stored
        // 0 as -8192. Knobs without a source never get here, or they would be pushed to 0.
        knob->refreshValue (value);
    }
}

void VarnelAPE::refreshSliders()
{
    for (auto* slider : sliders)
    {
        int value = 0;
        if (isParameter (slider->parameterIndex))
        {
            value = processor.getParameterInt (slider->parameterIndex);
            slider->setLabelText (processor.getParameterText (slider->parameterIndex));
        }
        else if (isAttribute (slider->attributeIndex))
        {
            value = processor.getAttribute (slider->attributeIndex);
            // The label is made from the value already fetched, so text and handle position agree
            // even if the attribute changes meanwhile.
            slider->setLabelText (getAttributeValueText (slider->attributeIndex, value));
        }
        else
            continue;

        slider->refreshValue (value);
    }
}

void VarnelAPE::refreshToggleButtons()
{
    for (auto* button : toggleButtons)
    {
        // A button with no source keeps -1 and its present state. Attributes are tried first here,
        // so a button bound to both kinds would follow its attribute.
        int value = -1;
        if (isAttribute (button->attributeIndex))
            value = processor.getAttribute (button->attributeIndex);
        else if (isParameter (button->parameterIndex))
            value = processor.getParameterInt (button->parameterIndex);
        else if (button->getName() == "A Lock")
            value = processor.arpLock ? 1 : 0;  // the lock outlives the editor that set it

        if (value >= 0)
            button->setToggleState (value != 0, juce::dontSendNotification);
    }
}

void VarnelAPE::refreshProgramAndBank()
{
    if (auto* selector = references.program)
    {
        // The selection is moved before the label is compared. In the other order, the new
        // program's label would be written over the previous program's item.
        const int program = processor.getCurrentProgram();
        if (selector->dropdown.selectedIndex != program)
            selector->dropdown.setSelectedIndex (program, true);

        // Carries a rename made elsewhere (the host's) into the list.
        const auto label = processor.getCurrentProgramLabel();
        if (selector->getText() != label)
            selector->setItemText (selector->dropdown.selectedIndex, label);
    }

    if (auto* selector = references.bank)
    {
        // Only the selection is followed here; the bank names are rewritten after a restore.
        const int bank = processor.currentBank;
        if (selector->dropdown.selectedIndex != bank)
            selector->dropdown.setSelectedIndex (bank, true);
    }
}

void VarnelAPE::refreshListsAfterRestore()
{
    // The flag is cleared before the lists are read, so a restore that ends during the rebuild
    // raises it again and the next tick repeats the work.
    if (processor.stateChanged.load() == 0 || processor.stateChanged.exchange (0) == 0)
        return;

    {
        // Held while both lists are copied, so names cannot change halfway under this lock. The
        // block ends before the host is notified, because a host may answer by asking for program
        // names at once.
        const juce::ScopedLock programEntry (processor.programLock);

        if (auto* selector = references.bank)
            for (int i = 0; i < processor.banks.size(); ++i)
                selector->setItemText (i, processor.banks.getReference (i).getFileName());

        if (auto* selector = references.program)
            for (int i = 0; i < VarnelAudioProcessor::kNumPrograms; ++i)
                selector->setItemText (i, MenuText::numberedName (i, processor.programs[(size_t) i].name));
    }

    processor.updateHostDisplay();
}

void VarnelAPE::refreshArpSteps()
{
    auto* steps = arpSteps.get();
    if (steps == nullptr)
        return;

    bool changed = false;
    // Overwrites the widget's own cells, so a step edited with the mouse lasts only if the
    // widget's listener has stored it in the processor by the next tick. Collecting the changes in
    // one flag gives a single repaint however many cells differ.
    auto update = [&changed] (auto& field, auto value) {
        if (field != value)
        {
            field = value;
            changed = true;
        }
    };

    if (references.aSteps != nullptr && isParameter (references.aSteps->parameterIndex))
    {
        const int length = processor.getParameterInt (references.aSteps->parameterIndex);
        // One parameter sets the length of every lane.
        for (auto& rowLength : steps->lengths)
            update (rowLength, length);
    }

    update (steps->playingStep, processor.getArpeggiatorStep());

    const auto& first = stepParameters();
    // The order is that of the widget's lanes, with velocity as lane 0. A run whose name was not
    // found is skipped below and its lane keeps its contents.
    const int rowStarts[ArpSteps::laneCount] = { first.velocity, first.modulation1, first.modulation2 };
    for (int row = 0; row < ArpSteps::laneCount; ++row)
        if (isParameter (rowStarts[row]))
            for (int i = 0; i < ArpSteps::stepCount; ++i)
                update (steps->rows[(size_t) row][(size_t) i], processor.getParameterInt (rowStarts[row] + i));

    if (isParameter (first.glide))
        for (int i = 0; i < ArpSteps::stepCount; ++i)
            update (steps->glide[(size_t) i], processor.getParameterInt (first.glide + i) != 0);

    if (changed)
        steps->repaint();
}

void VarnelAPE::refreshMonitorArcs()
{
    // Entry i shows monitor value i, so this order must match the processor's: value 2, for
    // example, moves the arc of the drive knob. A null entry is a knob the layout does not have.
    VarnelKnob* const arcs[tulvo::kNumMonitorValues] = {
        references.cutoff,   references.resonance, references.drive,       references.phase,
        references.vibFreq,  references.fLfoFreq,  references.mLfoFreq,    references.vibDepth,
        references.fLfoDepth, references.filterEnvMod, references.level,   references.w3Level,
        references.unisonSpread, references.cutoff2, references.resonance2, references.drive2,
    };

    const std::atomic<float>* values = processor.getMonitorValues();
    for (int i = 0; i < tulvo::kNumMonitorValues; ++i)
    {
        auto* knob = arcs[i];
        if (knob == nullptr)
            continue;

        // Relaxed order is enough, since each value is drawn by itself and a mix of old and new
        // ones lasts only until the next tick.
        const float value = values[i].load (std::memory_order_relaxed);
        if (differs (value, knob->monitorValue))
        {
            knob->monitorValue = value;
            knob->repaint();
        }
    }
}

void VarnelAPE::refreshMeter()
{
    auto* button = references.enableLimiter;
    if (button == nullptr)
        return;

    // Narrowed before the comparison, so that what is compared is exactly what gets stored;
    // otherwise rounding alone could cause a repaint on every tick.
    const float level = (float) processor.getLimiterMeter();
    if (differs (level, button->level))
    {
        button->level = level;
        button->repaint();
    }
}

void VarnelAPE::refreshStatistics()
{
    // Each counter covers the ticks since the last read, which cleared it.
    const auto counts = processor.readStatistics();
    // The counters are used in pairs, a total followed by its count: a total of 1000 over a count
    // of 3 prints 333, as the division drops the remainder. The tests for a count above 0 also
    // prevent a division by zero.
    auto count = [&counts] (int i) { return (unsigned int) counts[(size_t) i]; };

    auto text = "V " + juce::String (processor.getActiveVoiceCount());
    if (count (5) > 0)
        text << " | T " << juce::String ((juce::uint64) (count (4) / count (5)));
    if (count (1) > 0 && count (3) > 0)
        text << " | A " << juce::String ((juce::uint64) (count (0) / count (1)))
             << " | C " << juce::String ((juce::uint64) (count (2) / count (3)));

    statisticsLabel.setText (text, juce::dontSendNotification);
}

void VarnelAPE::refreshPolyphonyFlash()
{
    // A further steal during a flash starts the count again at its full length instead of adding
    // to it.
    if (processor.takeVoiceStealFlag())
        polyphonyFlash = polyphonyFlashTicks;

    if (auto* dropdown = references.polyphony)
    {
        // Read before the count goes down, so a count of 3 shows the alternate font for three
        // ticks and the fourth restores the normal one. The font is touched only at those two
        // changes.
        const bool flashing = polyphonyFlash > 0;
        if (dropdown->textButton.useAlternateFont != flashing)
        {
            dropdown->textButton.useAlternateFont = flashing;
            dropdown->textButton.repaint();
        }
    }

    // Counts down even without a polyphony list.
    if (polyphonyFlash > 0)
        --polyphonyFlash;
}

//==============================================================================
void VarnelAPE::updateVisibility()
{
    // The raw parameter values of oscillators 2 and 3, parameters 5 and 6.
    const int waveform2 = processor.getParameterInt (firstWaveformParameter + 1);
    const int waveform3 = processor.getParameterInt (firstWaveformParameter + 2);
    constexpr int noiseWaveform = 5;
    osc2NoisePatch.setVisible (waveform2 == noiseWaveform);
    osc3NoisePatch.setVisible (waveform3 == noiseWaveform);

    static const int unisonVoices = tulvo::findAttributeIndex ("Unison Voices");
    // Four voices still show the normal unison controls; from five on the patch takes their place.
    const bool super7 = processor.getAttribute (unisonVoices) > 4;
    super7Patch.setVisible (super7);
    if (references.unisonPanningSpread != nullptr)
        references.unisonPanningSpread->setVisible (! super7);
    if (references.unisonMode != nullptr)
        references.unisonMode->setVisible (! super7);
}

void VarnelAPE::showGroup (const juce::String& name, bool visible)
{
    // Uses find because indexing the map would add an empty group for an unknown name.
    const auto group = groups.find (name);
    if (group == groups.end())
        return;

    for (auto* component : group->second)
    {
        component->setVisible (visible);
        // Changing visibility repaints only the component's own bounds, so a slider's label area
        // has to be requested separately.
        if (auto* slider = dynamic_cast<VarnelSlider*> (component))
            slider->repaintLabelArea();
    }
}
