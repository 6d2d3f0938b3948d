/*
 * Tests how the engine hands out, steals, releases and fades voices. Short scripts of key, pedal
 * and time steps drive a fresh engine, and the resulting slots are compared as one string. Further
 * tests look at glide offsets, full slots, note range limits and MIDI solo, and a long random run
 * checks rules that hold in each mode. Time passes only through render, so notes without a render
 * between them start in the same instant. That matters, because a voice killed in the instant it
 * started vanishes, while an older one fades and keeps its slot for a while.
 */
#include "engine/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tulvo;
using testing_support::EngineFixture;

namespace
{

// Output space for up to 256 frames of two floats. The longest render here is 200 frames, and the
// samples are not looked at.
std::vector<float> scratch (2 * 256);

// An engine with the play mode, polyphony and unison of a scenario.
struct NotesFixture : EngineFixture
{
    NotesFixture (int mode, int polyphony, int unison = 1)
    {
        std::vector<int> attributes ((std::size_t) kNumAttributes);
        // setAttributes takes the whole array, so all entries are filled with defaults before the
        // two under test are changed. The mode is a parameter and is set separately.
        for (int i = 0; i < kNumAttributes; ++i)
            attributes[(std::size_t) i] = attributeDescriptors[i]->defaultValue;
        attributes[(std::size_t) findAttributeIndex ("Polyphony")] = polyphony;
        attributes[(std::size_t) findAttributeIndex ("Unison Voices")] = unison;
        synth->setAttributes (attributes.data());
        synth->setParameter (findParameterIndex ("Mode"), mode);
    }

    // Plays a script: "+60" note on, "-60" note off (as the processor sends
    // it), "s1"/"s0" pedal, "." one host frame of time.
    void play (const std::string& script)
    {
        std::size_t i = 0;
        while (i < script.size())
        {
            const char c = script[i++];
            if (c == '.')
                synth->render (scratch.data(), 1);
            else if (c == 's')
                synth->setSustain (script[i++] == '1' ? 127 : 0);
            else if (c == '+' || c == '-')
            {
                // Reads exactly two digits, so scripts can only use notes 00 to 99; higher ones
                // need a direct noteOn.
                const int note = std::stoi (script.substr (i, 2));
                i += 2;
                if (c == '+')
                    synth->noteOn (note, 100);
                else
                {
                    // Marks the key as up before noteOff runs, so that it is no longer a held key
                    // to fall back to. Note 60 is bit 28 of word 1.
                    synth->heldNotes[note >> 5] &= ~(1u << (note & 31));
                    // noteOff takes one layer at a time, and unison voices of a note differ in
                    // layer, so all four are sent.
                    for (int layer = 0; layer < 4; ++layer)
                        synth->noteOff (note, layer);
                }
            }
        }
    }

    // Every slot in use as "note/layer/state", state h held, r released,
    // s sustained, f fading.
    std::string slots() const
    {
        // Lists slots in rising order, each entry followed by a space, which is why the expected
        // strings end in one.
        std::string text;
        for (int slot = 0; slot < kNumVoices; ++slot)
        {
            if (! synth->isSlotActive (slot))
                continue;
            const Voice& v = synth->voices[slot];
            // The flags can overlap, so the order decides what is shown: fading hides the rest,
            // and sustained comes before released.
            const char state = v.fading ? 'f' : v.sustained ? 's' : v.released ? 'r' : 'h';
            text += std::to_string (slot) + ":" + std::to_string (v.note) + "/" + std::to_string (v.layer) + state + " ";
        }
        return text;
    }
};

} // namespace

TEST (Notes, Scenarios)
{
    struct Case
    {
        const char* what;
        int mode, polyphony, unison;
        const char* script;
        const char* slots;
        // Whether voiceStolen must be set after the script. Replacing a voice in mono mode does
        // not count as a steal, although the old voice fades.
        bool stolen;
    };
    // Stolen voices still appear, as f, because they hold their slot while fading. With polyphony
    // 4 and unison 4, the second note makes all four old voices fade in slots 0 to 3 and starts
    // its own in 4 to 7.
    const Case cases[] = {
        { "poly: a voice per note", 0, 16, 1, "+60.+64.+67.", "0:60/0h 1:64/0h 2:67/0h ", false },
        { "poly at the limit steals the oldest", 0, 2, 1, "+60.+64.+67.", "0:60/0f 1:64/0h 2:67/0h ", true },
        { "poly at the limit steals the released first", 0, 2, 1, "+60.+64.-64.+67.", "0:60/0h 1:64/0f 2:67/0h ", true },
        { "a repeated note steals its own old voice", 0, 2, 1, "+60.+64.+64.", "0:60/0h 1:64/0f 2:64/0h ", true },
        { "note off releases", 0, 16, 1, "+60.-60.", "0:60/0r ", false },
        { "velocity-0 style off for every layer", 0, 16, 2, "+60.-60.", "0:60/0r 1:60/1r ", false },
        { "unison counts against polyphony", 0, 4, 4, "+60.+64.", "0:60/0f 1:60/1f 2:60/2f 3:60/3f 4:64/0h 5:64/1h 6:64/2h 7:64/3h ", true },
        { "legato retunes the held voice", 1, 16, 1, "+60.+64.", "0:64/0h ", false },
        { "legato falls back to the held key", 1, 16, 1, "+60.+64.-64.", "0:60/0h ", false },
        { "legato releases with the last key", 1, 16, 1, "+60.+64.-64.-60.", "0:60/0r ", false },
        { "mono replaces the held voice", 2, 16, 1, "+60.+64.", "0:60/0f 1:64/0h ", false },
        { "mono falls back to the held key", 2, 16, 1, "+60.+64.-64.", "0:60/0f 1:64/0f 2:60/0h ", false },
        { "pedal keeps released keys sounding", 0, 16, 1, "s1+60.-60.", "0:60/0s ", false },
        { "pedal up releases them", 0, 16, 1, "s1+60.-60.s0", "0:60/0r ", false },
        { "a second note-off of a sustained key finds nothing", 0, 16, 1, "s1+60.-60.-60.", "0:60/0s ", false },
    };

    for (const auto& c : cases)
    {
        NotesFixture f (c.mode, c.polyphony, c.unison);
        // Cleared after the setup, so the flag read below comes from the script alone.
        f.synth->globals.voiceStolen = false;
        f.play (c.script);
        EXPECT_EQ (f.slots(), c.slots) << c.what;
        EXPECT_EQ (f.synth->globals.voiceStolen.load(), c.stolen) << c.what;
    }
}

TEST (Notes, GlideOffsets)
{
    struct Case
    {
        const char* what;
        int mode;
        const char* script;
        int slot;
        // The source note minus the new note: 60 then 67 gives -7, and 72 then 60 gives 12. Zero
        // means no glide.
        int offset;
    };
    const Case cases[] = {
        { "the very first note never glides", 0, "+60.", 0, 0 },
        { "poly glides from the last note started", 0, "+60.-60.+67.", 1, -7 },
        { "poly2 glides only while a key is held", 3, "+60.-60.+67.", 1, 0 },
        { "poly2 with a held key", 3, "+60.+67.", 1, -7 },
        { "mono glides from the replaced voice", 2, "+72.+60.", 1, 12 },
        { "mono fall-back glides from the released key", 2, "+60.+64.-64.", 2, 4 },
    };
    for (const auto& c : cases)
    {
        NotesFixture f (c.mode, 16);
        f.play (c.script);
        EXPECT_EQ (f.synth->voices[c.slot].glideOffset, c.offset) << c.what;
    }

    // Going from 0 to 12 would give -12 by the usual rule, but a previous note of 0 counts as no
    // previous note.
    NotesFixture afterZero (0, 16);
    afterZero.synth->noteOn (0, 100);
    afterZero.synth->noteOn (12, 100);
    EXPECT_EQ (afterZero.synth->voices[1].glideOffset, 0) << "a note after note 0 does not glide";
}

TEST (Notes, AllNotesOffReleasesSustainedVoicesAndAllSoundOffSparesTheFading)
{
    NotesFixture f (0, 16);
    // Leaves slot 0 sustained by the pedal and slots 1 and 2 held. The last frame gives voice 2
    // some age, so killVoice makes it fade rather than vanish.
    f.play ("s1+60.-60.+62.+64.");
    f.synth->killVoice (2);
    f.synth->allNotesOff();
    EXPECT_EQ (f.slots(), "0:60/0r 1:62/0r 2:64/0f ");
    // Only the keys are let go: the pedal itself stays down.
    EXPECT_TRUE (f.synth->globals.sustain);
    EXPECT_EQ (f.synth->countHeldNotes(), 0);

    f.synth->allSoundOff();
    EXPECT_EQ (f.slots(), "2:64/0f ");
}

TEST (Notes, AKillInTheSampleAVoiceStartedRemovesItAtOnce)
{
    // There is no render between the start and the kill, so the voice has produced no sound that
    // would need a fade.
    NotesFixture f (0, 16);
    f.synth->noteOn (60, 100);
    f.synth->killVoice (0);
    EXPECT_EQ (f.slots(), "");
}

TEST (Notes, WithEverySlotTakenANoteChangesNothing)
{
    // Polyphony 32, then 32 more notes in the same instant: 32 voices fading
    // and 32 sounding fill all 64 slots.
    NotesFixture f (0, 32);
    for (int note = 0; note < 32; ++note)
        f.synth->noteOn (note, 100);
    // One frame must pass here, or the stolen voices would be removed at once and the slots would
    // never fill up.
    f.play (".");
    for (int note = 32; note < 64; ++note)
        f.synth->noteOn (note, 100);
    ASSERT_EQ (f.synth->countActiveSlots(), 64);
    const std::string before = f.slots();

    // The dropped note is flagged as a steal, so the editor shows it.
    f.synth->globals.voiceStolen = false;
    // A steal could only fade another voice, which frees no slot in time, so the note is dropped.
    f.synth->noteOn (100, 100);
    EXPECT_EQ (f.slots(), before);
    EXPECT_TRUE (f.synth->globals.voiceStolen.load());

    // Mono with every slot taken keeps its voice when no fallback fits.
    NotesFixture mono (2, 32);
    for (int note = 0; note < 64; ++note)
    {
        // Fills all 64 slots directly, past the mono logic. Only slot 63 gets layer 0, so the
        // note-off below concerns that voice alone.
        mono.synth->startVoice (note, note, 100, note < 63 ? 1 : 0, 0);
        mono.synth->voices[note].startStamp = 12345;
    }
    mono.synth->heldNotes[0] = 1u << 5;  // key 5 still down, key 63 goes up
    mono.synth->noteOff (63, 0);
    // Falling back to key 5 would need a free slot. As there is none, the voice gets a normal
    // release and is not faded out for a replacement.
    EXPECT_TRUE (mono.synth->voices[63].released);
    EXPECT_FALSE (mono.synth->voices[63].fading);
}

TEST (Notes, NoVoicesStartWhileMidiSoloIsOn)
{
    NotesFixture f (0, 16);
    f.synth->setParameter (findParameterIndex ("MIDI Solo"), 1);
    f.play ("+60.+64.");
    EXPECT_EQ (f.synth->countActiveSlots(), 0);
    f.synth->setParameter (findParameterIndex ("MIDI Solo"), 0);
    // Rendering after solo is switched off shows that keys pressed during solo are not started
    // late.
    f.play (".");
    EXPECT_EQ (f.synth->countActiveSlots(), 0);
}

TEST (Notes, OutOfRangeNotesAreIgnored)
{
    NotesFixture f (0, 16);
    // Valid notes are 0 to 127. Note 128 would address word 4 of the held-key mask, beyond the
    // four words those notes use.
    for (int note : { -1, 128, 1000, -100000 })
        f.synth->noteOn (note, 100);
    f.synth->noteOff (-1, 0);
    f.synth->noteOff (200, 0);
    EXPECT_EQ (f.synth->countActiveSlots(), 0);
}

// Many random operations in every mode: the polyphony limit holds, the masks
// agree with the voices, and with every key and the pedal up nothing hangs.
TEST (Notes, RandomisedInvariants)
{
    // A fixed seed repeats the same operations on each run, so the mode and op in a failure
    // message are enough to find the step again.
    std::mt19937 random (20261221);
    for (int mode = 0; mode < 6; ++mode)
    {
        // Varies all three settings together: mode 0 has polyphony 1 and unison 1, mode 3 has 16
        // and 4, mode 5 has 26 and 2.
        NotesFixture f (mode, 1 + mode * 5, 1 + mode % 4);
        Synth& synth = *f.synth;
        const int limit = synth.maxVoices;

        for (int op = 0; op < 17000; ++op)
        {
            // Only 24 notes, 40 to 63, so repeated notes and note-offs that hit a sounding key are
            // frequent.
            const int note = 40 + (int) (random() % 24);
            switch (random() % 8)
            {
                case 0: case 1: case 2: synth.noteOn (note, 1 + (int) (random() % 127)); break;
                case 3: case 4:
                    synth.heldNotes[note >> 5] &= ~(1u << (note & 31));
                    for (int layer = 0; layer < 4; ++layer)
                        synth.noteOff (note, layer);
                    break;
                case 5: synth.setSustain (random() % 2 ? 127 : 0); break;
                case 6: synth.render (scratch.data(), 1 + (int) (random() % 200)); break;
                case 7:
                    // Kept rare, about one operation in 400, so that voices have time to pile up
                    // between resets.
                    if (random() % 50 == 0)
                        synth.allNotesOff();
                    break;
            }

            ASSERT_LE (synth.countVoices(), limit) << "mode " << mode << " op " << op;
            for (int slot = 0; slot < kNumVoices; ++slot)
            {
                const Voice& v = synth.voices[slot];
                // The engine tracks active slots apart from the voices' own flags, and the two
                // must agree after each operation. An active voice must also have its lane set in
                // its group, found by dividing the slot by kLanes.
                ASSERT_EQ (synth.isSlotActive (slot), v.active);
                if (v.active)
                    ASSERT_TRUE (synth.groups[slot / kLanes].hasLane (slot % kLanes));
            }
        }

        // Lifts all 128 keys, played or not, so no held key is left to fall back to.
        for (int note = 0; note < 128; ++note)
        {
            synth.heldNotes[note >> 5] &= ~(1u << (note & 31));
            for (int layer = 0; layer < 4; ++layer)
                synth.noteOff (note, layer);
        }
        // Comes after the note-offs, so voices the pedal was keeping are released too. Slots may
        // still be active while they ring out, but none may remain held.
        synth.setSustain (0);
        for (int slot = 0; slot < kNumVoices; ++slot)
            if (synth.isSlotActive (slot))
                EXPECT_TRUE (synth.voices[slot].released || synth.voices[slot].fading) << "stuck voice, mode " << mode;
    }
}
