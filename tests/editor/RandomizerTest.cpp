/*
 * Drives the editor's wave and tone randomizers with scripted draws and checks what lands in the
 * current program and in the two histories. The fixture opens an editor and gives it a scripted
 * source that it keeps using, so numbers queued later in a test still feed the next randomizer
 * call. They have to be queued in the order the randomizer draws them. Results are read back from
 * the processor, which also holds both histories and their positions.
 */
#include "editor/support/EditorFixture.h"

#include "parameters/ParameterTables.h"

#include <deque>
#include <set>

namespace
{

// Hands out the numbers a test wrote down, limited to each draw's range;
// once they run out, every draw is 0.
struct ScriptedRandom : RandomSource
{
    // The front number is used up even when the range cuts it down: with n = 5 a scripted 9 comes
    // back as 4, and a huge number such as 1 << 30 stands for the highest choice, n - 1, of
    // whichever draw comes next.
    int nextInt (int n) override
    {
        if (ints.empty())
            return 0;
        const int value = ints.front();
        ints.pop_front();
        return juce::jlimit (0, n - 1, value);
    }

    double nextDouble() override
    {
        if (doubles.empty())
            return 0.0;
        const double value = doubles.front();
        doubles.pop_front();
        return value;
    }

    // One wave randomization without wave banks: the built-in choice, then
    // the waveform, per oscillator.
    void builtIns (int a, int b, int c)
    {
        // Two numbers per oscillator: builtIns (4, 2, 9) queues 0 4 0 2 0 9. The leading 0 means
        // the built-in choice just as long as no bank with members is loaded, because a filled
        // bank comes before it in that draw.
        for (int waveform : { a, b, c })
        {
            ints.push_back (0);
            ints.push_back (waveform);
        }
    }

    std::deque<int> ints;
    std::deque<double> doubles;
};

class Randomizer : public EditorFixture
{
protected:
    void SetUp() override
    {
        editor = openEditor();
        editor->setRandomSource (random);
    }

    static int index (const char* name) { return tulvo::findParameterIndex (name); }
    int parameter (const char* name) { return processor->getParameterInt (index (name)); }
    int attribute (const char* name) { return processor->getAttribute (tulvo::findAttributeIndex (name)); }
    int waveform (int oscillator) { return processor->getParameterInt (4 + oscillator); }
    // Returns the live values of the program current at the time of the call; a test that needs a
    // snapshot has to copy them.
    VarnelAudioProcessor::ProgramValues& current() { return processor->programs[(size_t) processor->getCurrentProgram()].values; }

    // Declared before the editor, which goes on using it, so that the editor is destroyed first.
    ScriptedRandom random;
    std::unique_ptr<VarnelAPE> editor;
};

TEST_F (Randomizer, WithoutWaveBanksTheWaveRandomizerPicksBuiltInWaveforms)
{
    ASSERT_TRUE (processor->waveNames.isEmpty());
    random.builtIns (4, 2, 9);
    editor->randomizeWaves();
    EXPECT_EQ (waveform (0), 4);
    EXPECT_EQ (waveform (1), 2);
    EXPECT_EQ (waveform (2), 4);  // never 5, the noise

    editor->setRandomSource (RandomSource::system());
    for (int run = 0; run < 40; ++run)
    {
        editor->randomizeWaves();
        for (int oscillator = 0; oscillator < 3; ++oscillator)
        {
            EXPECT_GE (waveform (oscillator), 0);
            EXPECT_LE (waveform (oscillator), 4);
            EXPECT_EQ (current().waveIds[oscillator], 0);
        }
    }
}

TEST_F (Randomizer, AWaveBankWithoutMembersIsNeverDrawn)
{
    processor->waveBanks.add (home.path().getChildFile ("EMPTY.MVK"));
    processor->waveNames.add (new juce::StringArray());

    // The only bank is empty, so every draw is among the built-in choice.
    random.builtIns (3, 3, 3);
    editor->randomizeWaves();
    for (int oscillator = 0; oscillator < 3; ++oscillator)
    {
        EXPECT_EQ (waveform (oscillator), 3);
        EXPECT_EQ (current().waveIds[oscillator], 0);
    }

    // With a filled bank after it, the first draw means that bank.
    processor->waveBanks.add (home.path().getChildFile ("FULL.MVK"));
    processor->waveNames.add (new juce::StringArray ("FULL.MVK/KICK.WAV"));
    // The key is in lower case although the name list has capitals, and the two maps mirror each
    // other.
    processor->wavePathToId["full.mvk/kick.wav"] = 7;
    processor->waveIdToPath[7] = "FULL.MVK/KICK.WAV";
    // Two draws per oscillator: 0, 0 takes the filled bank and its first member, while 1, 1 and 1,
    // 2 take the built-in choice, now second, and then waveforms 1 and 2. The empty bank gets no
    // number of its own in the first draw.
    random.ints = { 0, 0, 1, 1, 1, 2 };
    editor->randomizeWaves();
    EXPECT_EQ (waveform (0), 6);
    EXPECT_NE (current().waveIds[0], 0);
    EXPECT_EQ (waveform (1), 1);
    EXPECT_EQ (waveform (2), 2);
}

TEST_F (Randomizer, TheWaveHistoryStepsBackAndForthAndKeepsHandChanges)
{
    // Starts from 5, the noise, which the randomizer does not pick, so the state before cannot be
    // mistaken for a result.
    for (int oscillator = 0; oscillator < 3; ++oscillator)
        editor->setWaveform (oscillator, 5);

    enum Step { next, previous, handChange };
    const struct
    {
        Step step;
        int script;  // the waveform a randomizing Next picks for all three; -1 none
        // The position counts entries from 1, so 2 of 2 is the newest. The first Next takes the
        // history from 0 entries to 2, because it keeps the state before it as well as its result.
        int size, position, shown;
    } steps[] = {
        { next, 1, 2, 2, 1 },         // before and result
        { previous, 0, 2, 1, 5 },
        { previous, 0, 2, 1, 5 },     // nothing before the first entry
        { next, -1, 2, 2, 1 },        // redo
        { next, 2, 3, 3, 2 },         // the state shown is the last entry: not kept twice
        { previous, 0, 3, 2, 1 },
        { handChange, 0, 3, 2, 1 },
        { next, -1, 3, 3, 2 },        // redo, the hand change not recorded
        { handChange, 0, 3, 3, 2 },
        { next, 3, 5, 5, 3 },         // the hand-changed state is kept, then the result
        { previous, 0, 5, 4, 2 },
        { previous, 0, 5, 3, 2 },
        { previous, 0, 5, 2, 1 },
    };

    int cutoff = 10;
    processor->setParameterInt (index ("Cutoff"), cutoff);
    for (const auto& s : steps)
    {
        if (s.step == next)
        {
            // A redo queues nothing. If it drew all the same, it would get zeros and show waveform
            // 0, which no row expects.
            if (s.script >= 0)
                random.builtIns (s.script, s.script, s.script);
            editor->waveRandomNext();
        }
        else if (s.step == previous)
            editor->waveRandomPrevious();
        else
            processor->setParameterInt (index ("Cutoff"), cutoff += 7);

        const int row = int (&s - steps);
        EXPECT_EQ (processor->waveRandomHistory.size(), s.size) << row;
        EXPECT_EQ (processor->waveRandomPosition, s.position) << row;
        for (int oscillator = 0; oscillator < 3; ++oscillator)
            EXPECT_EQ (waveform (oscillator), s.shown) << row;
        // Stepping restores waveforms only.
        EXPECT_EQ (parameter ("Cutoff"), cutoff) << row;
        EXPECT_TRUE (random.ints.empty()) << row;
    }
    EXPECT_TRUE (processor->toneRandomHistory.isEmpty());
}

TEST_F (Randomizer, TheToneRandomizerTouchesOnlyItsSettingsAndTheWaves)
{
    std::set<int> allowedParameters { 4, 5, 6 };
    std::set<int> allowedAttributes;
    for (const char* name : VarnelAPE::toneNames())
    {
        const int p = tulvo::findParameterIndex (name);
        const int a = tulvo::findAttributeIndex (name);
        // Here != works as an exclusive or: a name has to be found in exactly one of the two
        // tables, or the split below would file it wrongly.
        ASSERT_TRUE ((p >= 0 && p < tulvo::kNumParameters) != (a >= 0 && a < tulvo::kNumAttributes)) << name;
        if (p >= 0 && p < tulvo::kNumParameters)
            allowedParameters.insert (p);
        else
            allowedAttributes.insert (a);
    }
    EXPECT_EQ (allowedAttributes.size(), 7u);

    // The highest draws, the lowest draws, then the generator itself.
    ScriptedRandom highest;
    // Each scripted source fills one kind of draw and leaves the other at 0: this one gives top
    // integers with doubles of 0.0, the next gives integers of 0 with doubles of 0.999.
    for (int i = 0; i < 100; ++i)
        highest.ints.push_back (1 << 30);
    ScriptedRandom lowest;
    for (int i = 0; i < 100; ++i)
        lowest.doubles.push_back (0.999);
    // The system generator comes last, so the editor is not left using the two local sources when
    // the test ends.
    RandomSource* sources[] = { &highest, &lowest, &RandomSource::system(), &RandomSource::system() };

    for (auto* source : sources)
    {
        for (int i = 0; i < tulvo::kNumParameters; ++i)
            processor->setParameter (i, 0.37f);
        // A copy, taken anew for each source: the loop above resets the parameters but not the
        // attributes, which still hold the last round's results.
        const auto before = current();
        editor->setRandomSource (*source);
        editor->randomizeTone();

        for (int i = 0; i < tulvo::kNumParameters; ++i)
        {
            if (! allowedParameters.count (i))
                EXPECT_EQ (current().parameters[i].load(), before.parameters[i].load()) << tulvo::parameterDescriptors[i]->name;
            const auto& d = *tulvo::parameterDescriptors[i];
            EXPECT_GE (processor->getParameterInt (i), d.minValue);
            EXPECT_LE (processor->getParameterInt (i), d.maxValue);
        }
        for (int i = 0; i < tulvo::kNumAttributes; ++i)
        {
            if (! allowedAttributes.count (i))
                EXPECT_EQ (current().attributes[i].load(), before.attributes[i].load()) << tulvo::attributeDescriptors[i]->name;
            const auto& d = *tulvo::attributeDescriptors[i];
            EXPECT_GE (processor->getAttribute (i), d.minValue);
            EXPECT_LE (processor->getAttribute (i), d.maxValue);
        }
    }
}

TEST_F (Randomizer, ToneHighestDrawsGiveTheTablesUpperEnds)
{
    for (int i = 0; i < 100; ++i)
        random.ints.push_back (1 << 30);
    editor->randomizeTone();
    EXPECT_EQ (parameter ("Combine"), 28);
    EXPECT_EQ (parameter ("Combine 2"), 23);
    EXPECT_EQ (parameter ("Shape"), 8);
    EXPECT_EQ (attribute ("Oscillator Drift"), 500);
    EXPECT_EQ (attribute ("Unison Voices"), 5);  // 0.2 > 0: the seven-saw mode
    EXPECT_EQ (parameter ("Finetune"), 100);
    EXPECT_EQ (parameter ("Semitones"), 127);
}

TEST_F (Randomizer, ToneStepsRestoreTheEntrysOwnSettings)
{
    processor->setParameterInt (index ("Combine"), 3);
    processor->setAttribute (tulvo::findAttributeIndex ("Oscillator Drift"), 100);
    processor->setParameterInt (index ("Cutoff"), 40);
    for (int i = 0; i < 100; ++i)
        random.ints.push_back (1 << 30);

    editor->toneRandomNext();
    EXPECT_EQ (parameter ("Combine"), 28);
    EXPECT_EQ (attribute ("Oscillator Drift"), 500);
    EXPECT_EQ (processor->toneRandomHistory.size(), 2);

    // Changed after both entries were recorded, so the step back shows whether it restores the
    // whole program or just the tone settings.
    processor->setParameterInt (index ("Cutoff"), 41);
    editor->toneRandomPrevious();
    EXPECT_EQ (parameter ("Combine"), 3);
    EXPECT_EQ (attribute ("Oscillator Drift"), 100);
    EXPECT_EQ (parameter ("Cutoff"), 41);

    editor->toneRandomNext();
    EXPECT_EQ (parameter ("Combine"), 28);
    EXPECT_EQ (attribute ("Oscillator Drift"), 500);
    EXPECT_EQ (processor->toneRandomPosition, 2);
}

TEST_F (Randomizer, TheButtonsReachTheHistoriesWhichOutliveTheEditor)
{
    // Calls the click handler directly with the button of that name. The editor member is read at
    // each call, so the lambda goes on working after the editor is replaced below; an unknown name
    // fails the test without stopping it.
    auto click = [this] (const char* name) {
        for (auto* button : editor->getToggleButtons())
            if (button->getName() == name)
                return editor->buttonClicked (button);
        ADD_FAILURE() << name;
    };

    click ("Randomizer Wave Next");
    EXPECT_EQ (processor->waveRandomPosition, 2);
    click ("Randomizer Tone Next");
    EXPECT_EQ (processor->toneRandomPosition, 2);
    click ("Randomizer Tone Previous");
    EXPECT_EQ (processor->toneRandomPosition, 1);

    // The new editor is built before the old one is destroyed, and it has to be given the scripted
    // source again.
    editor = openEditor();
    editor->setRandomSource (random);
    click ("Randomizer Wave Previous");
    EXPECT_EQ (processor->waveRandomPosition, 1);
    EXPECT_EQ (processor->toneRandomHistory.size(), 2);
}

} // namespace
