/*
 * Plays scripted key presses and settings into an arpeggiator tick by tick and compares the MIDI
 * it emits with expected notes, ticks, velocities and sample positions. The tests build a Rig,
 * press keys, advance it with run and read back the recorded events; some also look at the
 * arpeggiator's own step, heldNotes and soundingNotes. A key press emits nothing by itself, so
 * keys pressed before the first run sound at tick 0. One tick is 1024 clock units, so at the Rig's
 * default division a step of 6144 units lasts 6 ticks, which is where most expected tick numbers
 * come from.
 */
#include "arpeggiator/Arpeggiator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using tulvo::Arpeggiator;
using tulvo::EngineRandom;

namespace
{
enum Kind { on, off, cc };

struct Event
{
    // The Rig's own count when the message came out, starting at 0 for the first tick that run
    // makes.
    int tick;
    Kind kind;
    int number;  // note or controller
    int value;   // velocity or controller value
    // Sample position in the tick's buffer: 1 marks a note-on that glides from the note before, 0
    // is everything else the tests expect.
    int position;
    int channel;
};

constexpr int kSixteenth = 7; // "A Clock" index of 1/16

// Drives the arpeggiator the way the audio callback does: one scratch buffer
// per tick, its sample-1 messages copied before its sample-0 ones.
struct Rig
{
    // Declared before arp because members are initialised in declaration order and arp is built
    // from it. The fixed seed lets a test predict the random mode with a second generator.
    EngineRandom rng { 12345 };
    Arpeggiator arp { rng };
    std::vector<Event> events;
    // Number of the next tick that run will make. Calling arp.tick directly leaves it unchanged.
    int ticks = 0;

    // Starts from a plain, even stream: 1/16 steps, full length, no swing and one velocity
    // throughout, so that a test only has to set what it is about. The velocity mix, glide flags
    // and modulation lanes are left as the arpeggiator creates them.
    Rig (int mode = Arpeggiator::up, int octaves = 1, int steps = 8, int trigger = Arpeggiator::legato)
    {
        arp.setMode (mode);
        arp.setOctaves (octaves);
        arp.setSteps (steps);
        arp.setTrigger (trigger);
        arp.setClock (kSixteenth);
        arp.setLength (127);
        arp.setSwing (100);
        // Fills all 32 lane entries whatever the step count, so a later setSteps (32) finds every
        // step playable.
        for (int i = 0; i < 32; ++i)
            arp.setVelocityStep (i, 100);
    }

    // Returns what noteOn reports, which is true when the key started the pattern over. It also
    // checks that noteOn writes no MIDI itself; notes have to come from tick, or their timing
    // would not follow the step grid.
    bool press (int note, int velocity = 90)
    {
        juce::MidiBuffer scratch;
        const bool restarted = arp.noteOn (scratch, note, velocity);
        EXPECT_TRUE (scratch.isEmpty());
        return restarted;
    }

    // Presses in the order given, which matters to the as-played and chord modes, and drops the
    // restart results.
    void pressAll (std::initializer_list<int> notes)
    {
        for (int n : notes)
            press (n);
    }

    // Advances the arpeggiator by count ticks and appends what each one emits to events. Calls add
    // up: run (7) followed by run (18) covers ticks 0 to 24.
    void run (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            juce::MidiBuffer scratch;
            arp.tick (scratch);
            // A MidiBuffer is iterated in order of sample position, so one plain pass would record
            // a glide's note-on after the note-off at position 0. Two passes, position 1 first,
            // put the new note ahead of the old one's end, which is the order the glide test and
            // the overlap counting depend on.
            for (int wanted : { 1, 0 })
                for (const auto meta : scratch)
                {
                    if (meta.samplePosition != wanted)
                        continue;
                    const auto m = meta.getMessage();
                    Event e { ticks, cc, 0, 0, meta.samplePosition, m.getChannel() };
                    // With JUCE's default arguments a note-on of velocity 0 is not a note-on but
                    // counts as a note-off, so it would be recorded as off.
                    if (m.isNoteOn())
                        e = { ticks, on, m.getNoteNumber(), m.getVelocity(), meta.samplePosition, m.getChannel() };
                    else if (m.isNoteOff())
                        e = { ticks, off, m.getNoteNumber(), m.getVelocity(), meta.samplePosition, m.getChannel() };
                    else if (m.isController())
                        e = { ticks, cc, m.getControllerNumber(), m.getControllerValue(), meta.samplePosition, m.getChannel() };
                    else
                        ADD_FAILURE() << "unexpected message";
                    events.push_back (e);
                }
            // Counted up only after the messages are stored, so the events carry the number of the
            // tick that produced them.
            ++ticks;
        }
    }

    // Returns a filtered copy in recording order, so entries of the same tick keep their relative
    // order.
    std::vector<Event> of (Kind kind) const
    {
        std::vector<Event> r;
        for (const auto& e : events)
            if (e.kind == kind)
                r.push_back (e);
        return r;
    }

    std::vector<int> notesOn() const
    {
        std::vector<int> r;
        for (const auto& e : of (on))
            r.push_back (e.number);
        return r;
    }

    std::vector<int> onTicks() const
    {
        std::vector<int> r;
        for (const auto& e : of (on))
            r.push_back (e.tick);
        return r;
    }
};

// Every note-on is matched by a later note-off, no note is struck twice
// without one in between, and nothing is left sounding.
void expectBalanced (const std::vector<Event>& events)
{
    // Looking a note up for the first time creates it with 0, so a note-off for a note never
    // struck fails the comparison with 1. The entry is then set to the new state whether or not
    // the check passed, which keeps one mistake from being reported again at each later event.
    std::map<int, int> sounding;
    for (const auto& e : events)
    {
        if (e.kind == on)
        {
            EXPECT_EQ (sounding[e.number], 0) << "note " << e.number << " struck twice at tick " << e.tick;
            sounding[e.number] = 1;
        }
        else if (e.kind == off)
        {
            EXPECT_EQ (sounding[e.number], 1) << "note-off without note " << e.number << " at tick " << e.tick;
            sounding[e.number] = 0;
        }
    }
    // Only meaningful once the keys are up and enough ticks have run for the last note to end.
    for (const auto& [note, count] : sounding)
        EXPECT_EQ (count, 0) << "note " << note << " left sounding";
}
} // namespace

// Ties each clock index to its step length in units. Index 7 gives 6144 / 1024 = 6 ticks, index 12
// a step on every tick, and the out-of-range -5 and 99 act as 0 and 12.
TEST (Arpeggiator, StepLengthPerClockDivision)
{
    struct Case { int clock; int stepLength; bool triplet; };
    const Case cases[] = {
        { 0, 98304, false }, { 1, 49152, false }, { 2, 32768, true }, { 3, 24576, false },
        { 4, 16384, true },  { 5, 12288, false }, { 6, 8192, true },  { 7, 6144, false },
        { 8, 4096, true },   { 9, 3072, false },  { 10, 2048, true }, { 11, 1536, false },
        { 12, 1024, true },  { -5, 98304, false }, { 99, 1024, true },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.arp.setClock (c.clock);
        EXPECT_EQ (rig.arp.stepLength, c.stepLength) << c.clock;
        EXPECT_EQ (rig.arp.isTriplet(), c.triplet) << c.clock;

        // Step k begins on the first tick at or after k step lengths.
        rig.arp.setSteps (32);
        rig.press (60);
        const int steps = 6;
        // Six step lengths plus one tick always reach the start of the sixth step. At index 12
        // that is 7 ticks and therefore 7 starts, which is why the count below is checked as a
        // minimum.
        rig.run ((int) (((long long) steps * c.stepLength) / 1024) + 1);
        const auto starts = rig.onTicks();
        ASSERT_GE ((int) starts.size(), steps) << c.clock;
        // Adding 1023 before dividing rounds up to a whole tick. It matters for index 11, whose
        // 1536 units are one and a half ticks: the steps start at ticks 0, 2, 3, 5, 6 and 8.
        for (int k = 0; k < steps; ++k)
            EXPECT_EQ (starts[(size_t) k], (int) (((long long) k * c.stepLength + 1023) / 1024)) << c.clock << " step " << k;
    }
}

// Swing moves time between the steps of a group without changing the group's total, so the pattern
// does not drift. Swing 150 on 6144 gives 7680 + 4608 = 12288, two plain steps. Triplet divisions
// share over three: 9011 + 7782 + 7783 = 24576 = 3 x 8192, with the odd unit left by rounding
// going to the last step.
TEST (Arpeggiator, SwingLengthsInPairsAndThrees)
{
    struct Case { int clock; int swing; std::vector<int> lengths; };
    const Case cases[] = {
        { 7, 100, { 6144, 6144, 6144, 6144, 6144, 6144 } },
        { 7, 150, { 7680, 4608, 7680, 4608, 7680, 4608 } },
        { 7, 50, { 4608, 7680, 4608, 7680, 4608, 7680 } },
        { 7, 200, { 9216, 3072, 9216, 3072, 9216, 3072 } },
        { 3, 150, { 30720, 18432, 30720, 18432 } },           // 1/4 swings in pairs
        { 5, 150, { 15360, 9216, 15360, 9216 } },             // 1/8 swings in pairs
        { 2, 100, { 32768, 32768, 32768, 32768, 32768, 32768 } },
        { 2, 150, { 36044, 31130, 31130, 36044, 31130, 31130 } }, // 1/3 swings in threes
        { 2, 50, { 31130, 31130, 36044, 31130, 31130, 36044 } },  // long step last
        { 6, 150, { 9011, 7782, 7783, 9011, 7782, 7783 } },
        { 6, 0, { 7373, 7373, 9830, 7373, 7373, 9830 } },
        { 8, 100, { 4096, 4096, 4096, 4096, 4096, 4096 } },
    };
    for (const auto& c : cases)
    {
        Rig rig (Arpeggiator::up, 1, 32);
        rig.arp.setClock (c.clock);
        rig.arp.setSwing (c.swing);
        rig.press (60);

        std::vector<int> lengths;
        std::vector<long long> startClocks;
        // No real step has this index, so step 0 is noticed as a change on the first tick.
        int lastStep = -1;
        // The cap of 200 ticks ends the loop if steps stop coming. The slowest case needs its
        // sixth start at about tick 162, so it still fits.
        for (int t = 0; t < 200 && lengths.size() < c.lengths.size(); ++t)
        {
            // Read before the tick runs, because the tick moves the clock on; this is the clock
            // value at which a step found below began.
            const auto clockBefore = rig.arp.clockNow();
            rig.run (1);
            if (rig.arp.step != lastStep)
            {
                lastStep = rig.arp.step;
                lengths.push_back (rig.arp.currentStepLengthUnits());
                startClocks.push_back ((long long) clockBefore);
            }
        }
        EXPECT_EQ (lengths, c.lengths) << "clock " << c.clock << " swing " << c.swing;

        // A step begins on the first tick at or after the sum of the lengths before it.
        long long due = 0;
        for (size_t k = 0; k < startClocks.size(); ++k)
        {
            // Rounds the due time up to a whole tick, still in units. With index 6 and swing 150
            // the second step is due at 9011 and starts at 9216, tick 9. The sum stays unrounded,
            // so a late start does not push back the steps after it.
            EXPECT_EQ (startClocks[k], (due + 1023) / 1024 * 1024) << "clock " << c.clock << " step " << k;
            due += c.lengths[k];
        }
    }
}

// Spells out the order each mode walks through. The plain up/down forms play the turning notes
// once and the plus forms twice; down2 goes down through the keys but up through the octaves; as
// played keeps the pressing order within each octave.
TEST (Arpeggiator, EachModeOverHeldNotesAndOctaves)
{
    struct Case { const char* name; int mode; int octaves; std::vector<int> keys; std::vector<int> expected; };
    const Case cases[] = {
        { "up", Arpeggiator::up, 2, { 60, 64, 67 }, { 60, 64, 67, 72, 76, 79, 60, 64 } },
        { "up pressed out of order", Arpeggiator::up, 1, { 67, 60, 64 }, { 60, 64, 67, 60, 64, 67 } },
        { "down", Arpeggiator::down, 2, { 60, 64, 67 }, { 79, 76, 72, 67, 64, 60, 79, 76 } },
        { "down2", Arpeggiator::down2, 2, { 60, 64, 67 }, { 67, 64, 60, 79, 76, 72, 67, 64 } },
        { "up/down", Arpeggiator::upDown, 1, { 60, 64, 67 }, { 60, 64, 67, 64, 60, 64, 67, 64, 60 } },
        { "up/down 2 oct", Arpeggiator::upDown, 2, { 60, 64, 67 },
          { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64, 67, 72 } },
        { "up/down+", Arpeggiator::upDownPlus, 1, { 60, 64, 67 }, { 60, 64, 67, 67, 64, 60, 60, 64 } },
        { "down/up", Arpeggiator::downUp, 1, { 60, 64, 67 }, { 67, 64, 60, 64, 67, 64, 60, 64 } },
        { "down/up 2 oct", Arpeggiator::downUp, 2, { 60, 64, 67 }, { 79, 76, 72, 67, 64, 60, 64, 67, 72, 76, 79, 76 } },
        { "down/up+", Arpeggiator::downUpPlus, 1, { 60, 64, 67 }, { 67, 64, 60, 60, 64, 67, 67, 64 } },
        { "as played", Arpeggiator::asPlayed, 2, { 67, 60, 64 }, { 67, 60, 64, 79, 72, 76, 67, 60 } },
        { "up/down one key", Arpeggiator::upDown, 1, { 60 }, { 60, 60, 60, 60 } },
        { "up one key 3 oct", Arpeggiator::up, 3, { 60 }, { 60, 72, 84, 60, 72 } },
    };
    for (const auto& c : cases)
    {
        Rig rig (c.mode, c.octaves, 32);
        for (int k : c.keys)
            rig.press (k);
        // Step n starts at tick 6 x (n - 1), so 6n - 5 ticks end exactly on it. Eight expected
        // notes take 43 ticks, 0 to 42, and the ninth step is not reached.
        rig.run (6 * (int) c.expected.size() - 5);
        EXPECT_EQ (rig.notesOn(), c.expected) << c.name;
        for (const auto& e : rig.events)
            EXPECT_EQ (e.channel, 1);
    }

    // Shifted above 127 a step is tracked but silent.
    Rig high (Arpeggiator::up, 2, 32);
    // The second octave would be 120 + 12 = 132, beyond the MIDI range. That step still takes its
    // 6 ticks, so 120 returns every 12 ticks rather than every 6.
    high.press (120);
    high.run (25);
    EXPECT_EQ (high.notesOn(), (std::vector<int> { 120, 120, 120 }));
    EXPECT_EQ (high.onTicks(), (std::vector<int> { 0, 12, 24 }));
    high.arp.noteOff (120);
    high.run (12);
    expectBalanced (high.events);
}

// A smaller "A Octaves" is only a count: a sweep already above it finishes
// where it is before the pattern turns within the new range.
TEST (Arpeggiator, FewerOctavesMidSweepLetTheSweepFinish)
{
    // playedBefore is the number of notes already struck when the octave count changes from before
    // to after; expected lists the notes of the whole run, both sides of the change.
    struct Case { const char* name; int mode; int before, after, playedBefore; std::vector<int> expected; };
    const Case cases[] = {
        { "up", Arpeggiator::up, 3, 1, 5, { 60, 64, 72, 76, 84, 88, 60, 64, 60 } },
        { "up to two", Arpeggiator::up, 4, 2, 7, { 60, 64, 72, 76, 84, 88, 96, 100, 60, 64, 72 } },
        { "down", Arpeggiator::down, 3, 2, 2, { 88, 84, 76, 72, 64, 60, 76, 72 } },
        { "up/down", Arpeggiator::upDown, 3, 1, 5, { 60, 64, 72, 76, 84, 88, 84, 76, 72, 64, 60, 64 } },
    };
    for (const auto& c : cases)
    {
        Rig rig (c.mode, c.before, 32);
        rig.pressAll ({ 60, 64 });
        rig.run (6 * c.playedBefore - 5);
        ASSERT_EQ ((int) rig.notesOn().size(), c.playedBefore) << c.name;
        // In the first case 84 has just played in the third octave when the count drops to 1. The
        // sweep goes on to 88, and only the next one is confined: 60, 64, 60.
        rig.arp.setOctaves (c.after);
        // The first part ended on the start of a step, so 6 ticks for each remaining note end on
        // the start of the last one.
        rig.run (6 * ((int) c.expected.size() - c.playedBefore));
        EXPECT_EQ (rig.notesOn(), c.expected) << c.name;
    }
}

// A step's note lasts from where its step begins on the pattern's time line,
// not from the tick that starts it: with swing, or steps that are not whole
// ticks, a note never sounds into the next step's note.
TEST (Arpeggiator, SwungAndFractionalStepsNeverOverlapTheNextNote)
{
    const int clocks[] = { 3, 5, kSixteenth, 9, 11, 12, 2, 6, 8, 10 };  // pairs, then triplet divisions
    for (int clock : clocks)
        for (int swing : { 0, 30, 100, 150, 200 })
            for (int length : { 127, 90 })
            {
                Rig rig (Arpeggiator::up, 2, 16);
                rig.arp.setClock (clock);
                rig.arp.setSwing (swing);
                rig.arp.setLength (length);
                rig.pressAll ({ 60, 64, 67 });
                // Long enough for the slowest division here, 32 ticks a step, to strike about 25
                // notes.
                rig.run (800);

                // A plain counter is enough because the up mode sounds one note per step. Events
                // of one tick are taken in recorded order: a note-off before the note-on is no
                // overlap, the reverse is one.
                int sounding = 0, overlaps = 0, onsets = 0;
                for (const auto& e : rig.events)
                {
                    if (e.kind == on)
                    {
                        overlaps += sounding > 0 ? 1 : 0;
                        ++sounding;
                        ++onsets;
                    }
                    else if (e.kind == off)
                        --sounding;
                }
                // Keeps the overlap check from passing merely because hardly anything was played.
                EXPECT_GT (onsets, 8) << clock << " " << swing;
                EXPECT_EQ (overlaps, 0) << "clock " << clock << " swing " << swing << " length " << length;
            }
}

// Chord mode strikes the held keys together in pressing order and leaves the octave count aside:
// with 3 octaves the notes stay 60, 64 and 67. A quarter of a step is 6144 / 4 = 1536 units, so a
// key pressed when the clock is at 1024 joins at once, while one pressed at 2048 waits for tick 6.
TEST (Arpeggiator, ChordModePlaysEveryKeyAtEveryStepAndLateKeysJoin)
{
    Rig rig (Arpeggiator::chord, 3, 4);
    rig.pressAll ({ 64, 60 });
    rig.run (1);
    rig.press (67); // one tick after the chord: still inside its first quarter step
    rig.run (12);
    const std::vector<int> expected { 64, 60, 67, 64, 60, 67, 64, 60, 67 };
    EXPECT_EQ (rig.notesOn(), expected);
    const std::vector<int> ticks { 0, 0, 1, 6, 6, 6, 12, 12, 12 };
    EXPECT_EQ (rig.onTicks(), ticks);

    Rig late (Arpeggiator::chord, 1, 4);
    late.press (60);
    late.run (2);
    late.press (64); // past the first quarter: waits for the next step
    late.run (5);
    EXPECT_EQ (late.onTicks(), (std::vector<int> { 0, 6, 6 }));
}

// A second generator with the same seed must give the same numbers, which holds only if the
// arpeggiator draws exactly twice a step, key first and octave second. An extra draw anywhere
// would shift everything after it.
TEST (Arpeggiator, RandomModeDrawsKeyThenOctave)
{
    Rig rig (Arpeggiator::random, 3, 32);
    rig.pressAll ({ 60, 64, 67 });
    EngineRandom twin { 12345 };
    std::vector<int> expected;
    const int keys[] = { 60, 64, 67 };
    for (int i = 0; i < 20; ++i)
    {
        // Scales a draw to 0, 1 or 2: a draw of 16384 gives 1.5, cut to 1. The two draws are
        // separate statements so that their order is fixed.
        const int k = (int) ((double) twin.next() * 3.0 / 32768.0);
        const int o = (int) ((double) twin.next() * 3.0 / 32768.0);
        expected.push_back (keys[k] + 12 * o);
    }
    rig.run (6 * 20 - 5);
    EXPECT_EQ (rig.notesOn(), expected);
}

// When 60 goes, 64 moves from index 1 to index 0 and the cursor has to move with it, so that 67
// comes next. A cursor left at 1 would run off the shorter list, wrap to 64 and skip 67.
TEST (Arpeggiator, AsPlayedKeepsItsCursorWhenAnEarlierKeyIsReleased)
{
    Rig rig (Arpeggiator::asPlayed, 1, 32);
    rig.pressAll ({ 60, 64, 67 });
    rig.run (7);          // 60, 64
    rig.arp.noteOff (60); // before the cursor
    rig.run (18);
    EXPECT_EQ (rig.notesOn(), (std::vector<int> { 60, 64, 67, 64, 67 }));
}

TEST (Arpeggiator, TiesAndRests)
{
    // Steps: note, tie, rest, note (the last step does not tie across the wrap).
    Rig rig (Arpeggiator::up, 1, 4);
    // A lane value of 1 to 127 is a velocity, 0 a rest and 128 a tie that lengthens the note
    // before it.
    const int lane[] = { 100, 128, 0, 70 };
    for (int i = 0; i < 4; ++i)
        rig.arp.setVelocityStep (i, lane[i]);
    rig.press (60);
    // Ticks 0 to 24: four steps of 6 ticks and the first tick of the next round.
    rig.run (25);

    struct Expect { int tick; Kind kind; int note; int value; };
    const Expect expected[] = {
        { 0, on, 60, 100 }, { 12, off, 60, 0 },  // covers step 0 and the tied step 1
        { 18, on, 60, 70 }, { 24, off, 60, 0 }, { 24, on, 60, 100 },
    };
    // An assertion rather than an expectation, because the loop below indexes events by the
    // expected count.
    ASSERT_EQ (rig.events.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (rig.events[i].tick, expected[i].tick) << i;
        EXPECT_EQ (rig.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ (rig.events[i].number, expected[i].note) << i;
        EXPECT_EQ (rig.events[i].value, expected[i].value) << i;
    }

    // The first step cannot be tied.
    rig.arp.setVelocityStep (0, 128);
    rig.arp.restart();
    rig.run (1);
    EXPECT_EQ (rig.events.back().kind, on);
    EXPECT_EQ (rig.events.back().value, 127);
}

// The mix is the key's share in percent, blended linearly with the lane's velocity. Halves round
// up: 50 % of 100 and 21 is 60.5 and plays as 61, and 25 % between 1 and 127 is 32.5 and plays as
// 33.
TEST (Arpeggiator, VelocityMix)
{
    struct Case { int mix; int stepVelocity; int keyVelocity; int expected; };
    const Case cases[] = {
        { 0, 100, 20, 100 }, { 100, 100, 20, 20 }, { 50, 100, 20, 60 }, { 50, 100, 21, 61 },
        { 25, 1, 127, 33 },  { 50, 127, 126, 127 }, { 100, 1, 1, 1 }, { 0, 127, 1, 127 },
        { 150, 100, 20, 20 }, // clamped to 100 %
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.arp.setVelocityMix (c.mix);
        // Setting step 0 is enough because only one tick is run.
        rig.arp.setVelocityStep (0, c.stepVelocity);
        rig.press (60, c.keyVelocity);
        rig.run (1);
        ASSERT_EQ (rig.of (on).size(), 1u);
        EXPECT_EQ (rig.of (on)[0].value, c.expected) << c.mix << " " << c.stepVelocity << " " << c.keyVelocity;
    }
}

// Length is a fraction of the step in 127ths, and the note ends on the first tick at or after that
// point. Length 64 gives 3096 units, just past tick 3, so it ends at 4; 32 gives 1548 units and
// ends at 2. Even at length 0 the note-off comes in a later tick than the note-on.
TEST (Arpeggiator, NoteLength)
{
    struct Case { int length; int offTick; };
    const Case cases[] = {
        { 127, 6 }, // on the tick the next step begins, before its note-on
        { 64, 4 },  // int (6144 x 64/127) = 3096 units
        { 32, 2 },
        { 1, 1 },
        { 0, 1 },   // at the next tick
    };
    for (const auto& c : cases)
    {
        Rig rig (Arpeggiator::up, 1, 8);
        rig.arp.setLength (c.length);
        rig.pressAll ({ 60, 64 });
        rig.run (7);
        ASSERT_GE (rig.events.size(), 3u);
        EXPECT_EQ (rig.events[0].kind, on);
        EXPECT_EQ (rig.events[1].kind, off) << c.length;
        EXPECT_EQ (rig.events[1].number, 60);
        EXPECT_EQ (rig.events[1].tick, c.offTick) << c.length;
        EXPECT_EQ (rig.events[2].kind, on);
        EXPECT_EQ (rig.events[2].number, 64);
        EXPECT_EQ (rig.events[2].tick, 6);
    }
}

TEST (Arpeggiator, GlideNoteOnsAreStampedOneAndComeBeforeTheNoteOffs)
{
    Rig rig (Arpeggiator::up, 1, 4);
    // The flag belongs to the step being glided into: set on step 1, it makes the note at tick 6
    // start before the one from step 0 ends.
    rig.arp.setGlideStep (1, 1);
    rig.arp.setGlideStep (3, 1);
    rig.pressAll ({ 60, 64 });
    rig.run (19);
    struct Expect { int tick; Kind kind; int note; int position; };
    const Expect expected[] = {
        { 0, on, 60, 0 },
        { 6, on, 64, 1 }, { 6, off, 60, 0 },   // glide: the new note first
        { 12, off, 64, 0 }, { 12, on, 60, 0 }, // no glide flag on step 2
        { 18, on, 64, 1 }, { 18, off, 60, 0 },
    };
    ASSERT_EQ (rig.events.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (rig.events[i].tick, expected[i].tick) << i;
        EXPECT_EQ (rig.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ (rig.events[i].number, expected[i].note) << i;
        EXPECT_EQ (rig.events[i].position, expected[i].position) << i;
    }
}

// When the same note sounds in both steps, starting the new one first would let the old one's
// note-off end it. Such a note-on therefore stays at position 0, behind the note-off, even with
// the glide flag set on every step.
TEST (Arpeggiator, RepeatedAndRestruckNotesNeverGlide)
{
    struct Case { const char* name; int mode; std::vector<int> keys; };
    const Case cases[] = {
        { "repeated note", Arpeggiator::up, { 60 } },
        { "chord struck again", Arpeggiator::chord, { 60, 64, 67 } },
    };
    for (const auto& c : cases)
    {
        Rig rig (c.mode, 1, 4);
        for (int i = 0; i < 4; ++i)
            rig.arp.setGlideStep (i, 1);
        for (int k : c.keys)
            rig.press (k);
        rig.run (30);
        for (const auto& e : rig.of (on))
        {
            // The first strike is left out, as nothing sounds before it that it could repeat.
            if (e.tick > 0)
            {
                EXPECT_EQ (e.position, 0) << c.name << " tick " << e.tick;
            }
        }
        for (int k : c.keys)
            rig.arp.noteOff (k);
        rig.run (10);
        expectBalanced (rig.events);
    }
}

TEST (Arpeggiator, TriggerModes)
{
    // Returns of noteOn for: first key, second key while held, a key after
    // everything went quiet.
    struct Case { int trigger; bool first, second, afterQuiet; };
    const Case cases[] = {
        { Arpeggiator::songPosition, false, false, false },
        { Arpeggiator::legato, true, false, true },
        { Arpeggiator::retrigger, true, true, true },
    };
    for (const auto& c : cases)
    {
        Rig rig (Arpeggiator::up, 1, 8, c.trigger);
        EXPECT_EQ (rig.press (60), c.first) << c.trigger;
        rig.run (3);
        EXPECT_EQ (rig.press (64), c.second) << c.trigger;
        rig.run (9);
        rig.arp.noteOff (60);
        rig.arp.noteOff (64);
        // Gives the last note time to end, so that the next key meets an arpeggiator with nothing
        // held or sounding. That is what makes legato restart again.
        rig.run (20);
        EXPECT_EQ (rig.press (67), c.afterQuiet) << c.trigger;
        rig.arp.noteOff (67);
        rig.run (60);
    }

    // Note trigger: every key starts the pattern over from its first step.
    Rig note (Arpeggiator::up, 1, 8, Arpeggiator::retrigger);
    note.pressAll ({ 60, 64, 67 });
    note.run (9); // 60 at 0, 64 at 6
    EXPECT_TRUE (note.press (62));
    note.run (7); // restart: 60 at 9, then 62 at 15
    EXPECT_EQ (note.notesOn(), (std::vector<int> { 60, 64, 60, 62 }));
    EXPECT_EQ (note.onTicks(), (std::vector<int> { 0, 6, 9, 15 }));

    // Legato: idle with nothing held or sounding, the step reads -1.
    Rig legato;
    legato.run (3);
    EXPECT_EQ (legato.arp.step, -1);
    EXPECT_EQ (legato.arp.displayStep(), -1);
}

// In this mode the pattern does not wrap. Four steps are over after 24 of the 60 ticks, the
// arpeggiator then reports itself stopped, and the display stays on the last step, index 3, until
// restart.
TEST (Arpeggiator, SongPositionTriggerPlaysThePatternOnceUntilRestarted)
{
    Rig rig (Arpeggiator::up, 1, 4, Arpeggiator::songPosition);
    rig.pressAll ({ 60, 64 });
    rig.run (60);
    EXPECT_EQ (rig.notesOn(), (std::vector<int> { 60, 64, 60, 64 }));
    EXPECT_TRUE (rig.arp.isStopped());
    EXPECT_EQ (rig.arp.displayStep(), 3);

    rig.arp.restart();
    // Six ticks cover only the first step, which adds the fifth note.
    rig.run (6);
    EXPECT_FALSE (rig.arp.isStopped());
    EXPECT_EQ (rig.notesOn().size(), 5u);
    EXPECT_EQ (rig.notesOn().back(), 60);

    // Shortened below the current step: stops instead of running on.
    Rig shortened (Arpeggiator::up, 1, 8, Arpeggiator::songPosition);
    shortened.press (60);
    shortened.run (31); // steps 0..5
    // The pattern is at step 5 and the new last step is 3. Waiting to meet the last step exactly
    // would never stop it, so being beyond the end has to count as finished.
    shortened.arp.setSteps (4);
    shortened.run (30);
    EXPECT_TRUE (shortened.arp.isStopped());
    EXPECT_EQ (shortened.notesOn().size(), 6u);

    // Stopped, then switched to a key trigger with keys still held: goes on.
    rig.run (60);
    ASSERT_TRUE (rig.arp.isStopped());
    const size_t before = rig.notesOn().size();
    // Changing the trigger is enough to leave the stopped state; no key is pressed and restart is
    // not called.
    rig.arp.setTrigger (Arpeggiator::legato);
    rig.run (12);
    EXPECT_FALSE (rig.arp.isStopped());
    EXPECT_GT (rig.notesOn().size(), before);
}

// Releasing a key under the pedal keeps it in heldNotes and in the pattern. Pedal up removes the
// keys whose fingers have left and keeps the rest, here only 72.
TEST (Arpeggiator, SustainHoldsReleasedKeysUntilThePedalGoesUp)
{
    Rig rig (Arpeggiator::up, 1, 8);
    rig.press (60);
    rig.arp.setSustain (127);
    rig.press (64);
    rig.arp.noteOff (60);
    rig.arp.noteOff (64);
    // The same key struck and lifted twice under the pedal: one held key.
    rig.press (67);
    rig.arp.noteOff (67);
    rig.press (67);
    rig.arp.noteOff (67);
    rig.press (72); // still down when the pedal goes up
    EXPECT_EQ (rig.arp.heldNotes.size(), 4);
    rig.run (24);
    EXPECT_EQ (rig.notesOn(), (std::vector<int> { 60, 64, 67, 72 }));

    // A value of 63 already counts as pedal up.
    rig.arp.setSustain (63);
    ASSERT_EQ (rig.arp.heldNotes.size(), 1);
    EXPECT_EQ (rig.arp.heldNotes[0].note, 72);
    rig.arp.noteOff (72);
    EXPECT_TRUE (rig.arp.heldNotes.empty());
    // 72 was struck at tick 18 and ends within these ticks. Only then is the arpeggiator idle.
    rig.run (12);
    EXPECT_TRUE (rig.arp.soundingNotes.empty());
    EXPECT_EQ (rig.arp.step, -1); // idle
    expectBalanced (rig.events);
}

// A key struck again while held is still one held key: every mode and
// trigger plays it once a step, and one release lets it go.
TEST (Arpeggiator, AKeyStruckAgainWhileHeldIsOneKey)
{
    // Walks the modes by number, so every value between chord and asPlayed has to be a mode.
    for (int mode = Arpeggiator::chord; mode <= Arpeggiator::asPlayed; ++mode)
        for (int trigger : { Arpeggiator::songPosition, Arpeggiator::legato, Arpeggiator::retrigger })
        {
            Rig rig (mode, 2, 8, trigger);
            for (int i = 0; i < 40; ++i)
            {
                // The velocity rises with each strike, so the last of the 40 leaves 20 + 39 = 59
                // in the entry.
                rig.press (60, 20 + i);
                if (i % 4 == 0)
                    rig.press (64);
                rig.run (1);
            }
            const std::string name = "mode " + std::to_string (mode) + " trigger " + std::to_string (trigger);
            ASSERT_EQ (rig.arp.heldNotes.size(), 2) << name;
            EXPECT_EQ (rig.arp.heldNotes[0].note, 60) << name;
            EXPECT_EQ (rig.arp.heldNotes[0].velocity, 59) << name << ": the last strike's velocity";

            // Never more note-ons in one tick than keys held.
            std::map<int, int> onsPerTick;
            for (const auto& e : rig.of (on))
                ++onsPerTick[e.tick];
            // A duplicate entry would show up here in chord mode as a third note-on in the same
            // tick.
            for (const auto& [tick, count] : onsPerTick)
                EXPECT_LE (count, 2) << name << " tick " << tick;
            EXPECT_FALSE (onsPerTick.empty()) << name;

            // One release for each key, although 60 was struck 40 times and 64 ten times.
            rig.arp.noteOff (60);
            rig.arp.noteOff (64);
            EXPECT_TRUE (rig.arp.heldNotes.empty()) << name;
            rig.run (40);
            EXPECT_TRUE (rig.arp.soundingNotes.empty()) << name;
            expectBalanced (rig.events);
        }
}

// What a repeated strike keeps of the key's entry and what it refreshes.
TEST (Arpeggiator, AStrikeOfAHeldKeyRefreshesItsEntry)
{
    // Its place in the order of playing stays where the key was first struck.
    Rig asPlayed (Arpeggiator::asPlayed, 1, 32);
    // The third strike leaves 60 in first place. A second entry would give 60, 64, 60, 60, and
    // moving the key to the end would start with 64.
    asPlayed.pressAll ({ 60, 64, 60 });
    asPlayed.run (6 * 4 - 5);
    EXPECT_EQ (asPlayed.notesOn(), (std::vector<int> { 60, 64, 60, 64 }));

    // Its velocity is the new strike's.
    Rig velocity (Arpeggiator::up, 1, 8);
    // At 100 % the velocity played is the key's alone, so the lane's 100 cannot hide which strike
    // was kept.
    velocity.arp.setVelocityMix (100);
    velocity.press (60, 30);
    velocity.press (60, 110);
    velocity.run (1);
    ASSERT_EQ (velocity.of (on).size(), 1u);
    EXPECT_EQ (velocity.of (on)[0].value, 110);

    // A key the pedal held is down again: the pedal's release leaves it.
    Rig pedal (Arpeggiator::up, 1, 8);
    pedal.arp.setSustain (127);
    pedal.press (60);
    pedal.arp.noteOff (60);
    pedal.press (60);
    ASSERT_EQ (pedal.arp.heldNotes.size(), 1);
    // Lifting a key under the pedal marks its entry as released instead of removing it. The new
    // strike has to clear that mark, since pedal up drops the marked entries.
    EXPECT_FALSE (pedal.arp.heldNotes[0].released);
    pedal.arp.setSustain (0);
    EXPECT_EQ (pedal.arp.heldNotes.size(), 1);
    pedal.arp.noteOff (60);
    EXPECT_TRUE (pedal.arp.heldNotes.empty());

    // A chord key already sounding does not join its chord a second time.
    Rig chord (Arpeggiator::chord, 1, 4);
    chord.pressAll ({ 60, 64 });
    chord.run (1);
    // The clock is at 1024, still within the first 1536 units, so a new key would join the chord
    // here. 60 is left out because it is already part of it.
    chord.press (60);
    chord.run (2);
    EXPECT_EQ (chord.notesOn(), (std::vector<int> { 60, 64 }));
}

// All keys up at once, held by a finger or the pedal, and every sounding
// note ended now.
TEST (Arpeggiator, ReleasingEveryKeyEndsEveryNote)
{
    for (int trigger : { Arpeggiator::songPosition, Arpeggiator::legato, Arpeggiator::retrigger })
    {
        Rig rig (Arpeggiator::chord, 3, 4, trigger);
        rig.arp.setSustain (127);
        rig.pressAll ({ 60, 64, 67 });
        // Held only by the pedal from here on, while 60 and 67 are still held down, so both kinds
        // of hold are covered.
        rig.arp.noteOff (64);
        // Half a step, so the three notes are still sounding when everything is released.
        rig.run (3);
        ASSERT_EQ (rig.of (on).size(), 3u) << trigger;

        // A buffer of its own, not one from run, so these note-offs do not enter rig.events. That
        // is why the Rig must still count no note-off at the end.
        juce::MidiBuffer out;
        rig.arp.releaseAllKeys (out);
        EXPECT_TRUE (rig.arp.heldNotes.empty()) << trigger;
        EXPECT_TRUE (rig.arp.soundingNotes.empty()) << trigger;
        std::vector<int> ended;
        for (const auto meta : out)
        {
            const auto m = meta.getMessage();
            EXPECT_TRUE (m.isNoteOff());
            EXPECT_EQ (m.getChannel(), 1);
            EXPECT_EQ (meta.samplePosition, 0);
            ended.push_back (m.getNoteNumber());
        }
        EXPECT_EQ (ended, (std::vector<int> { 60, 64, 67 })) << trigger;

        rig.run (30);
        EXPECT_TRUE (rig.of (off).size() == 0u) << "the ended notes get no second note-off";
        EXPECT_EQ (rig.of (on).size(), 3u) << trigger;
    }
}

// A controller is sent only when a step's value differs from the last one, starting from 0. At
// step 0 the first lane sends 10 while the second lane's 0 is silent; at step 1 the repeated 10 is
// silent and the second lane sends 5.
TEST (Arpeggiator, ModulationLanesAreControllers22And23OnChannel1WhenTheyChange)
{
    // Song-position trigger: the lanes run without any key held.
    Rig rig (Arpeggiator::up, 1, 4, Arpeggiator::songPosition);
    const int lane1[] = { 10, 10, 20, 0 };
    const int lane2[] = { 0, 5, 5, 5 };
    for (int i = 0; i < 4; ++i)
    {
        rig.arp.setModStep (i, lane1[i]);
        // Indices 0 to 31 are the first lane, controller 22, and 32 to 63 the second, controller
        // 23.
        rig.arp.setModStep (32 + i, lane2[i]);
    }
    rig.run (24);
    struct Expect { int tick; int controller; int value; };
    const Expect expected[] = { { 0, 22, 10 }, { 6, 23, 5 }, { 12, 22, 20 }, { 18, 22, 0 } };
    const auto ccs = rig.of (cc);
    ASSERT_EQ (ccs.size(), std::size (expected));
    for (size_t i = 0; i < ccs.size(); ++i)
    {
        EXPECT_EQ (ccs[i].tick, expected[i].tick) << i;
        EXPECT_EQ (ccs[i].number, expected[i].controller) << i;
        EXPECT_EQ (ccs[i].value, expected[i].value) << i;
        EXPECT_EQ (ccs[i].channel, 1);
        EXPECT_EQ (ccs[i].position, 0);
    }
    EXPECT_TRUE (rig.of (on).empty());
}

// A note's end is settled when it is struck. 60 is due at tick 24 because of the three ties and
// keeps that end after they are cleared, while 64, struck later at tick 6, is due at 12. Ending
// notes strictly in the order they were struck would hold 64 back behind 60.
TEST (Arpeggiator, EarlierDueNoteOffIsNotHeldBackBehindALongerNote)
{
    Rig rig (Arpeggiator::up, 1, 8);
    for (int i = 1; i < 4; ++i)
        rig.arp.setVelocityStep (i, 128);
    rig.pressAll ({ 60, 64 });
    rig.run (1);                         // 60, tied to tick 24
    rig.arp.setVelocityStep (1, 100);    // untied before step 1 comes
    rig.arp.setVelocityStep (2, 100);
    rig.arp.setVelocityStep (3, 100);
    rig.run (12);
    const auto offs = rig.of (off);
    ASSERT_FALSE (offs.empty());
    EXPECT_EQ (offs[0].number, 64);
    EXPECT_EQ (offs[0].tick, 12);
    // 60 is struck again at 12 while still sounding: ended first, then struck.
    rig.arp.noteOff (60);
    rig.arp.noteOff (64);
    rig.run (40);
    expectBalanced (rig.events);
}

// Mixes random playing and setting changes over 40 fixed seeds, then lets go of everything and
// requires silence. The dice are separate from the Rig's generator, so choosing actions does not
// use up the draws of the random mode.
TEST (Arpeggiator, NoStuckNotesAfterAllKeysUp)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        EngineRandom dice { seed };
        Rig rig (dice.next() % 10, 1 + dice.next() % 4, 1 + dice.next() % 32, dice.next() % 3);
        for (int i = 0; i < 32; ++i)
        {
            const int r = dice.next() % 10;
            // Out of ten, two steps on average are rests, two are ties and six get a velocity from
            // 1 to 127.
            rig.arp.setVelocityStep (i, r < 2 ? 0 : r < 4 ? 128 : 1 + dice.next() % 127);
            rig.arp.setGlideStep (i, dice.next() % 2);
        }
        // Holds one entry for each strike, so a note struck twice is listed twice. Its second
        // release then reaches the arpeggiator when the key may already be gone, and must do no
        // harm.
        std::vector<int> down;
        for (int t = 0; t < 2000; ++t)
        {
            // One percentile roll a tick: about 6 % strikes, 6 % releases, 1 % for each kind of
            // change, and otherwise time just passes.
            const int r = dice.next() % 100;
            if (r < 6)
            {
                const int n = 36 + dice.next() % 48;
                rig.press (n, 1 + dice.next() % 127);
                down.push_back (n);
            }
            else if (r < 12 && ! down.empty())
            {
                const size_t i = (size_t) dice.next() % down.size();
                rig.arp.noteOff (down[i]);
                down.erase (down.begin() + (long) i);
            }
            else if (r < 13)
                rig.arp.setSustain (dice.next() % 2 ? 127 : 0);
            else if (r < 14)
                rig.arp.setLength (dice.next() % 128);
            else if (r < 15)
                rig.arp.setClock (dice.next() % 13);
            else if (r < 16)
                rig.arp.setMode (dice.next() % 10);
            else if (r < 17)
                rig.arp.setSwing (dice.next() % 201);
            else if (r < 18)
                rig.arp.restart();
            else if (r < 19)
                rig.arp.setOctaves (1 + dice.next() % 4);
            rig.run (1);
        }
        for (int n : down)
            rig.arp.noteOff (n);
        // The pedal may have been left down, in which case the releases above only marked their
        // keys; heldNotes is empty only after this.
        rig.arp.setSustain (0);
        EXPECT_TRUE (rig.arp.heldNotes.empty()) << seed;
        // The slowest step is 98304 / 1024 = 96 ticks, and ties can join up to 32 of them: 3072
        // ticks, plus a few to spare.
        rig.run (32 * 96 + 10); // longest tied note: 32 whole notes
        EXPECT_TRUE (rig.arp.soundingNotes.empty()) << seed;
        expectBalanced (rig.events);
    }
}

TEST (Arpeggiator, SettersClampAndIgnoreOutOfRangeIndices)
{
    Rig rig (Arpeggiator::up, 0, 99); // octaves 0 -> 1, steps 99 -> 32
    EXPECT_EQ (rig.arp.numSteps, 32);
    rig.arp.setSteps (0);
    EXPECT_EQ (rig.arp.numSteps, 1);
    rig.arp.setVelocityStep (-1, 50);
    // The velocity and glide lanes end at index 31 and the modulation lanes at 63, so these calls
    // go one past either end.
    rig.arp.setVelocityStep (32, 50);
    rig.arp.setModStep (64, 50);
    rig.arp.setModStep (-1, 50);
    rig.arp.setGlideStep (32, 1);
    rig.arp.setMode (42);
    rig.arp.setTrigger (-3);
    // Notes outside 0 to 127 are refused: no restart is reported and nothing is held.
    EXPECT_FALSE (rig.press (128));
    EXPECT_FALSE (rig.press (-1));
    EXPECT_TRUE (rig.arp.heldNotes.empty());

    // Hundreds of strikes under the pedal: one entry per key.
    rig.arp.setSustain (127);
    // Cycles through notes 40 to 79, so each key is struck and lifted 12 or 13 times while the
    // pedal keeps it held.
    for (int i = 0; i < 500; ++i)
    {
        rig.press (40 + i % 40);
        rig.arp.noteOff (40 + i % 40);
    }
    EXPECT_EQ (rig.arp.heldNotes.size(), 40);
    rig.arp.setSustain (0);
    EXPECT_TRUE (rig.arp.heldNotes.empty());

    // The processor's switch-on reset.
    rig.press (60);
    rig.run (3);
    // Takes no buffer, so unlike releaseAllKeys it hands back no note-offs: it empties both lists
    // and makes the step read -1 at once.
    rig.arp.forgetNotes();
    EXPECT_TRUE (rig.arp.heldNotes.empty());
    EXPECT_TRUE (rig.arp.soundingNotes.empty());
    EXPECT_EQ (rig.arp.step, -1);
}

// At 1024 units a tick, 2^22 ticks bring the clock to exactly 2^32, and the extra 100 carry it
// past. A clock kept in 32 bits would wrap there and upset the comparison with the times at which
// steps and note-offs are due.
TEST (Arpeggiator, ClockRunsPastThirtyTwoBits)
{
    Rig rig (Arpeggiator::up, 2, 32, Arpeggiator::legato);
    rig.arp.setClock (12); // a step every tick
    rig.press (60);
    const int ticks = (1 << 22) + 100; // clock beyond 2^32 units
    for (int t = 0; t < ticks; ++t)
    {
        // Ticks the arpeggiator directly instead of through run, so that the events of over four
        // million ticks are not stored.
        juce::MidiBuffer scratch;
        rig.arp.tick (scratch);
    }
    EXPECT_GT (rig.arp.clockNow(), (std::uint64_t) 1 << 32);
    EXPECT_GE (rig.arp.step, 0);
    rig.events.clear();
    rig.run (4);
    // With a step on every tick, four ticks must still strike four notes; both 60 and its octave
    // 72 are in range, so none is silent.
    EXPECT_EQ (rig.of (on).size(), 4u);
    rig.arp.noteOff (60);
    rig.run (4);
    EXPECT_TRUE (rig.arp.soundingNotes.empty());
    EXPECT_EQ (rig.arp.step, -1);
}
