// The wave and tone randomizers and their undo and redo histories.

#include "VarnelAPE.h"

#include "ParameterNormalisation.h"
#include "VarnelAudioProcessor.h"
#include "parameters/ParameterTables.h"

#include <cstring>

namespace
{
// Waveform parameters are consecutive, one for each oscillator: oscillator 0 uses parameter 4,
// oscillator 1 parameter 5.
constexpr int firstWaveformParameter = 4;
constexpr int builtInWaveformChoices = 5;  // 0..4: never noise, never "<wave>"
// A stored waveform parameter above this means that the real wave is the one in waveIds, as
// applyWaveValues() reads it.
constexpr int lastBuiltInWaveform = 5;

// Sixteen entries, matching the draw of 0 to 15 in randomizeTone(). A draw of 7, for example,
// gives 17.
constexpr int combine2Choices[] = { 0, 6, 1, 2, 3, 4, 5, 17, 18, 19, 15, 25, 27, 14, 24, 23 };

using ProgramValues = VarnelAudioProcessor::ProgramValues;

bool sameValues (const ProgramValues& a, const ProgramValues& b)
{
    // Compares raw bytes, so ProgramValues must stay plain data without owned objects. A
    // difference in representation alone also counts as a change.
    return std::memcmp (&a, &b, sizeof (ProgramValues)) == 0;
}

int parameterIntOf (const ProgramValues& entry, int index)
{
    return denormalizeParameter (entry.parameters[index], *tulvo::parameterDescriptors[index]);
}
} // namespace

const std::array<const char*, 19>& VarnelAPE::toneNames()
{
    // applyToneValues() restores exactly these names plus the waves. A setting newly added to
    // randomizeTone() must be added here as well, or stepping through the history would not bring
    // it back.
    static const std::array<const char*, 19> names {
        "Combine", "Combine 2", "Phase", "Level", "W3 Level", "Semitones", "W3 Semitones", "Finetune",
        "W3 Finetune", "Drive", "Shape", "Oscillator Leakage", "Oscillator Drift", "Filter After Amp",
        "Unison Voices", "Unison Mode", "Unison Spread (cents)", "Unison Panning Spread", "W3 Keytrack",
    };
    return names;
}

void VarnelAPE::setValueByName (const char* name, int value)
{
    // Parameters are searched first and attributes second; a name found in neither changes
    // nothing.
    const int parameter = tulvo::findParameterIndex (name);
    if (parameter >= 0 && parameter < tulvo::kNumParameters)
    {
        processor.setParameterInt (parameter, value);
        return;
    }

    const int attribute = tulvo::findAttributeIndex (name);
    if (attribute >= 0 && attribute < tulvo::kNumAttributes)
        processor.setAttribute (attribute, value);
}

void VarnelAPE::randomizeUniform (const char* name, int low, int high)
{
    // Both ends are included: 45 to 55 calls nextInt (11), which gives 0 to 10. The high end must
    // not be below the low one, as nextInt needs a positive range.
    setValueByName (name, low + random->nextInt (high - low + 1));
}

void VarnelAPE::randomizeSometimes (const char* name, int low, int high, double probability, int fallback)
{
    // nextDouble() lies from 0 up to but not including 1, so 0.33 draws in about a third of the
    // calls. Otherwise the fallback is written, so the old value does not linger.
    if (probability > random->nextDouble())
        randomizeUniform (name, low, high);
    else
        setValueByName (name, fallback);
}

void VarnelAPE::randomizeWaves()
{
    // A wave bank may hold no member at all; drawing one from it would read
    // past an empty list, so only banks with members take part.
    juce::Array<const juce::StringArray*> filled;
    for (const auto* members : processor.waveNames)
        if (members != nullptr && ! members->isEmpty())
            filled.add (members);

    for (int oscillator = 0; oscillator < VarnelAudioProcessor::kNumWaveSlots; ++oscillator)
    {
        // The one extra number stands for the built-in waves. With three filled banks, 0 to 2 pick
        // a bank and 3 a built-in wave; with none, the draw is 0 and built-in is the only outcome.
        const int bank = random->nextInt (filled.size() + 1);
        int item = 0;
        if (bank < 0 || bank >= filled.size())
            item = random->nextInt (builtInWaveformChoices);
        else
        {
            const auto& members = *filled.getUnchecked (bank);
            const int member = juce::jlimit (0, members.size() - 1, random->nextInt (members.size()));
            // The map is searched by lower-case path. A member without an id leaves this
            // oscillator's wave as it was.
            const auto found = processor.wavePathToId.find (members[member].toLowerCase());
            if (found == processor.wavePathToId.end())
                continue;
            item = found->second;
        }
        setWaveform (oscillator, juce::jmax (0, item));
    }
}

void VarnelAPE::randomizeTone()
{
    randomizeWaves();

    randomizeUniform ("Combine", 0, 28);
    // The table holds a 0 too, so 0 comes up in about 30 percent of the cases: 0.25 plus 0.75 /
    // 16.
    if (0.75 > random->nextDouble())
        setValueByName ("Combine 2", combine2Choices[juce::jlimit (0, 15, random->nextInt (16))]);
    else
        setValueByName ("Combine 2", 0);
    randomizeUniform ("Phase", 0, 127);

    for (const char* name : { "Level", "W3 Level" })
    {
        // Of nine equal draws, five take the upper half, three the full 127 and one the whole
        // range.
        const int r = random->nextInt (9);
        if (r <= 4)
            randomizeUniform (name, 64, 127);
        else if (r <= 7)
            setValueByName (name, 127);
        else
            randomizeUniform (name, 0, 127);
    }

    for (const char* name : { "Semitones", "W3 Semitones" })
    {
        // Of 44 equal draws, 64, 76 and 52 get ten each, 71 gets five, 88 and 40 three each, and
        // the last three draw from the whole range.
        const int r = random->nextInt (44);
        if (r <= 9)
            setValueByName (name, 64);
        else if (r <= 19)
            setValueByName (name, 76);
        else if (r <= 29)
            setValueByName (name, 52);
        else if (r <= 34)
            setValueByName (name, 71);
        else if (r <= 37)
            setValueByName (name, 88);
        else if (r <= 40)
            setValueByName (name, 40);
        else
            randomizeUniform (name, 0, 127);
    }

    for (const char* name : { "Finetune", "W3 Finetune" })
    {
        // Ten of 21 draws give exactly 50, ten stay within 5 of it, and one may land anywhere from
        // 0 to 100.
        const int r = random->nextInt (21);
        if (r <= 9)
            setValueByName (name, 50);
        else if (r <= 19)
            randomizeUniform (name, 45, 55);
        else
            randomizeUniform (name, 0, 100);
    }

    randomizeSometimes ("Drive", 0, 127, 0.33, 64);
    randomizeSometimes ("Shape", 0, 8, 0.8, 0);
    randomizeSometimes ("Oscillator Leakage", 0, 100, 0.5, 0);
    randomizeSometimes ("Oscillator Drift", 0, 500, 0.5, 0);
    randomizeSometimes ("Filter After Amp", 0, 1, 0.2, 0);
    // Five voices come up in 20 percent of the cases. The rest splits again: 0.8 * 0.1 = 8 percent
    // draw 1 to 4, and 72 percent fall back to 1.
    if (0.2 > random->nextDouble())
        setValueByName ("Unison Voices", 5);
    else
        randomizeSometimes ("Unison Voices", 1, 4, 0.1, 1);
    randomizeUniform ("Unison Mode", 0, 1);
    randomizeUniform ("Unison Spread (cents)", 0, 100);
    randomizeUniform ("Unison Panning Spread", 0, 100);
    randomizeSometimes ("W3 Keytrack", 0, 1, 0.2, 1);
}

void VarnelAPE::applyWaveValues (const ProgramValues& entry)
{
    for (int oscillator = 0; oscillator < VarnelAudioProcessor::kNumWaveSlots; ++oscillator)
    {
        // The entry holds normalised values, so the parameter is turned back into its integer
        // before it is compared. A 3 is used as it is; a 6 is replaced by the wave id stored for
        // this oscillator.
        int item = parameterIntOf (entry, firstWaveformParameter + oscillator);
        if (item > lastBuiltInWaveform)
            item = entry.waveIds[oscillator];
        setWaveform (oscillator, item);
    }
}

void VarnelAPE::applyToneValues (const ProgramValues& entry)
{
    applyWaveValues (entry);
    for (const char* name : toneNames())
    {
        const int parameter = tulvo::findParameterIndex (name);
        // Parameters are stored normalised and need converting, while attributes are passed on as
        // stored.
        if (parameter >= 0 && parameter < tulvo::kNumParameters)
            setValueByName (name, parameterIntOf (entry, parameter));
        else if (const int attribute = tulvo::findAttributeIndex (name); attribute >= 0 && attribute < tulvo::kNumAttributes)
            setValueByName (name, entry.attributes[attribute]);
    }
}

//==============================================================================
namespace
{
// One history's Next and Previous; randomize and apply are the pair's own.
template <typename Randomize, typename Apply>
void historyNext (juce::Array<ProgramValues>& history, int& position, const ProgramValues& current,
                  Randomize&& randomize, Apply&& apply)
{
    // The position is one past the entry in use: at 2, entry 1 is the one applied. It is clamped
    // first so that it can't index outside the history.
    position = juce::jlimit (0, history.size(), position);
    // After a Previous, Next steps forward through the kept entries; new values are drawn only at
    // the end.
    if (position < history.size())
    {
        apply (history.getReference (position));
        ++position;
        return;
    }

    // The state before the first randomization, or one changed by hand since,
    // is kept so that it can be returned to.
    if (history.isEmpty() || ! sameValues (history.getLast(), current))
    {
        history.resize (position);
        history.add (current);
        ++position;
    }

    randomize();
    history.resize (position);
    // current is a reference to the live program, so after randomize() it reads the new values.
    // Passing a copy would store the old state twice.
    history.add (current);
    ++position;
}

template <typename Apply>
void historyPrevious (juce::Array<ProgramValues>& history, int& position, Apply&& apply)
{
    position = juce::jlimit (0, history.size(), position);
    // With fewer than two entries behind the position there is no earlier state to return to.
    if (position < 2)
        return;
    --position;
    // From position 3 this moves to 2 and applies entry 1. Entry 2 stays in the history, so Next
    // can bring it back.
    apply (history.getReference (position - 1));
}
} // namespace

void VarnelAPE::waveRandomNext()
{
    const auto& current = processor.programs[(size_t) processor.getCurrentProgram()].values;
    // History and position belong to the processor, not to this editor. Each entry is copied
    // before it is applied, so the setters don't work from the array's own storage.
    historyNext (processor.waveRandomHistory, processor.waveRandomPosition, current,
                 [this] { randomizeWaves(); },
                 [this] (const ProgramValues& entry) { applyWaveValues (ProgramValues (entry)); });
}

void VarnelAPE::waveRandomPrevious()
{
    historyPrevious (processor.waveRandomHistory, processor.waveRandomPosition,
                     [this] (const ProgramValues& entry) { applyWaveValues (ProgramValues (entry)); });
}

void VarnelAPE::toneRandomNext()
{
    const auto& current = processor.programs[(size_t) processor.getCurrentProgram()].values;
    // Tone steps have a history of their own. Its entries hold the complete values, but only the
    // waves and the settings in toneNames() are put back.
    historyNext (processor.toneRandomHistory, processor.toneRandomPosition, current,
                 [this] { randomizeTone(); },
                 [this] (const ProgramValues& entry) { applyToneValues (ProgramValues (entry)); });
}

void VarnelAPE::toneRandomPrevious()
{
    historyPrevious (processor.toneRandomHistory, processor.toneRandomPosition,
                     [this] (const ProgramValues& entry) { applyToneValues (ProgramValues (entry)); });
}
