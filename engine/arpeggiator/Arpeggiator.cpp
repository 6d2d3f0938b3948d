/*
 * Turns the held keys into a stepped stream of MIDI notes and controllers, one call of tick at a
 * time. noteOn, noteOff and setSustain edit heldNotes; runTick then sends due note-offs, lets late
 * keys join a chord and starts a step once clock reaches nextStepTime. A step goes through
 * advanceStep, playStep and chooseNote to emitNote, which files each note in soundingNotes with
 * the time it ends. restart leaves clock running, so the end times already filed stay valid.
 */
#include "arpeggiator/Arpeggiator.h"

#include "parameters/ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace tulvo
{

namespace
{
constexpr int kMidiChannel = 1;
// One above the MIDI range, so a velocity lane can hold it beside 0 (rest) and 1 to 127 (play).
constexpr int kTie = 128;
// The first modulation lane's controller; the second lane uses the next number, 23.
constexpr int kModController = 22;
constexpr int kGlidePosition = 1;

int clampInt (int v, int lo, int hi) noexcept { return std::min (std::max (v, lo), hi); }

// True for indices 2, 4, 6 and so on; 0 and all odd indices count in pairs.
bool isTripletDivision (int clockIndex) noexcept
{
    return clockIndex >= 2 && clockIndex % 2 == 0;
}
} // namespace

Arpeggiator::Arpeggiator (EngineRandom& randomSource) noexcept : rng (randomSource) {}

// ---------------------------------------------------------------- setters

void Arpeggiator::setSteps (int v) noexcept { numSteps = clampInt (v, 1, kMaxSteps); }
void Arpeggiator::setMode (int v) noexcept { mode = clampInt (v, chord, asPlayed); }
// Only the count: a sweep above a lowered range finishes where it is, and
// every mode turns back within the range at its next octave change.
void Arpeggiator::setOctaves (int v) noexcept { octaves = clampInt (v, 1, 4); }
void Arpeggiator::setTrigger (int v) noexcept { trigger = clampInt (v, songPosition, retrigger); }

// Sets stepLength and triplet at once, but the swung lengths follow only when advanceStep reaches
// the start of the next pair or triplet.
void Arpeggiator::setClock (int v) noexcept
{
    const int index = clampInt (v, 0, (int) kArpClockDivisors.size() - 1);
    stepLength = 98304 / kArpClockDivisors[(std::size_t) index];
    triplet = isTripletDivision (index);
}

// Scales 0..127 to about 0..1, the share of a step, ties included, for which its note sounds.
void Arpeggiator::setLength (int v) noexcept { length = (float) clampInt (v, 0, 127) * 0.007874016f; }

void Arpeggiator::setSwing (int v) noexcept
{
    const float b = (float) (clampInt (v, 0, 200) - 100) * 0.01f;
    swing = b * 0.25f + 0.5f;
    tripletSwing = std::fabs (b) * 0.06666667f + 0.33333334f;
    if (b < 0.0f)
        tripletSwing = -tripletSwing;
}

// 0 takes the step's velocity alone, 100 the key's alone; emitNote blends in between.
void Arpeggiator::setVelocityMix (int v) noexcept { velocityMix = (float) clampInt (v, 0, 100) * 0.01f; }

void Arpeggiator::setVelocityStep (int stepIndex, int v) noexcept
{
    if (stepIndex < 0 || stepIndex >= kMaxSteps)
        return;
    // The first step has nothing before it to tie to.
    velocityLane[(std::size_t) stepIndex] = (std::uint8_t) clampInt (v, 0, stepIndex == 0 ? 127 : kTie);
}

// One index spans both lanes: the first kMaxSteps entries are lane 1, the next kMaxSteps lane 2.
void Arpeggiator::setModStep (int laneIndex, int v) noexcept
{
    if (laneIndex < 0 || laneIndex >= 2 * kMaxSteps)
        return;
    auto& lane = laneIndex < kMaxSteps ? mod1Lane : mod2Lane;
    lane[(std::size_t) (laneIndex % kMaxSteps)] = (std::uint8_t) clampInt (v, 0, 127);
}

void Arpeggiator::setGlideStep (int stepIndex, int v) noexcept
{
    if (stepIndex < 0 || stepIndex >= kMaxSteps)
        return;
    glideLane[(std::size_t) stepIndex] = v != 0 ? 1 : 0;
}

// ------------------------------------------------------------ held keys

int Arpeggiator::lowest() const noexcept
{
    int n = -1;
    for (const auto& e : heldNotes)
        if (n < 0 || e.note < n)
            n = e.note;
    return n;
}

// Returns -1 when no key is held, as the other note searches do.
int Arpeggiator::highest() const noexcept
{
    int n = -1;
    for (const auto& e : heldNotes)
        n = std::max (n, e.note);
    return n;
}

// The nearest held key over n, or -1. With n = -1, the state after a restart, it yields the lowest
// key, so upward modes need no special start.
int Arpeggiator::above (int n) const noexcept
{
    int best = -1;
    for (const auto& e : heldNotes)
        if (e.note > n && (best < 0 || e.note < best))
            best = e.note;
    return best;
}

int Arpeggiator::below (int n) const noexcept
{
    // The mirror of above: a negative n means no note yet, so the downward search starts from the
    // top.
    if (n < 0)
        return highest();
    int best = -1;
    for (const auto& e : heldNotes)
        if (e.note < n && e.note > best)
            best = e.note;
    return best;
}

// A mode that repeats its turning note can name a key let go since; such a note takes the velocity
// of the last key played.
int Arpeggiator::keyVelocityOf (int note) const noexcept
{
    for (const auto& e : heldNotes)
        if (e.note == note)
            return e.velocity;
    return lastVelocity;
}

int Arpeggiator::indexOfHeld (int note) const noexcept
{
    for (int i = 0; i < heldNotes.size(); ++i)
        if (heldNotes[i].note == note)
            return i;
    return -1;
}

// With playedIndex 2, erasing entry 1 moves the old entry 3 to place 2; playedIndex drops to 1,
// and the next increment lands on that same key.
void Arpeggiator::removeHeld (int index) noexcept
{
    heldNotes.erase (index);
    // Keeps "as played" aimed at the same next key.
    if (playedIndex >= index)
        --playedIndex;
}

// Returns whether the key restarted the pattern. Retrigger restarts on every valid note-on, a
// repeated one included; legato only when nothing is held or sounding, and not again in the tick
// where the pattern already started.
bool Arpeggiator::noteOn (juce::MidiBuffer&, int note, int velocity) noexcept
{
    if (note < 0 || note > 127)
        return false;

    bool restarted = false;
    if (trigger == retrigger)
        restarted = true;
    else if (trigger == legato && patternStart != clock && heldNotes.empty() && soundingNotes.empty())
        restarted = true;

    if (restarted)
        restart();

    // A velocity of 0 would turn the arpeggiated note-on into a note-off.
    const int keyVelocity = clampInt (velocity, 1, 127);

    // A key struck again while held (hosts repeat note-ons without the
    // note-offs between) stays one key: it takes the new strike's velocity
    // and is down again if only the pedal held it, but keeps its place in
    // the order of playing and its chord mark, so the pattern neither turns
    // over nor sounds the key twice in one chord.
    const int held = indexOfHeld (note);
    if (held >= 0)
    {
        heldNotes[held].velocity = keyVelocity;
        heldNotes[held].released = false;
        return restarted;
    }

    heldNotes.push ({ note, keyVelocity, false, false });
    return restarted;
}

// With the pedal down the key is only marked, so the pattern goes on using it until
// releaseSustained removes it.
void Arpeggiator::noteOff (int note) noexcept
{
    const int held = indexOfHeld (note);
    if (held < 0)
        return;
    if (sustain)
        heldNotes[held].released = true;
    else
        removeHeld (held);
}

void Arpeggiator::releaseSustained() noexcept
{
    for (int i = 0; i < heldNotes.size();)
    {
        // After a removal the next key moves into place i, so i must not advance.
        if (heldNotes[i].released)
            removeHeld (i);
        else
            ++i;
    }
}

void Arpeggiator::setSustain (int value) noexcept
{
    sustain = value >= 64;
    if (! sustain)
        releaseSustained();
}

// Rewinds the pattern but sends nothing: sounding notes end at their own times. The -1 values make
// the next step number 0, and sinceRestart at 0 makes runTick start it at once.
void Arpeggiator::restart() noexcept
{
    sinceRestart = 0;
    step = -1;
    currentNote = -1;
    octaveIndex = 0;
    playedIndex = -1;
    swingIndex = -1;
    patternStart = clock;
}

// Drops the notes without sending note-offs; releaseAllKeys is the one that sends them.
void Arpeggiator::forgetNotes() noexcept
{
    heldNotes.clear();
    soundingNotes.clear();
    step = -1;
}

void Arpeggiator::releaseAllKeys (juce::MidiBuffer& buffer)
{
    InOrderMidiAppender out (buffer);
    for (const auto& sounding : soundingNotes)
        if (sounding.note < 128)
            out.add (juce::MidiMessage::noteOff (kMidiChannel, sounding.note, (juce::uint8) 0), 0);
    soundingNotes.clear();
    heldNotes.clear();
    playedIndex = -1;
}

// --------------------------------------------------------------- timing

int Arpeggiator::lengthOfSwingStep (int k) const noexcept
{
    // Makes an index of -1, as restart leaves it, count as 5. Six is a multiple of both 2 and 3,
    // so one counter serves pairs and triplets.
    k = ((k % 6) + 6) % 6;
    return triplet ? tripletLengths[(std::size_t) (k % 3)] : pairLengths[(std::size_t) (k % 2)];
}

// Scales a draw below 32768 to 0..n-1: with n = 3, a draw of 16384 gives 1.
int Arpeggiator::arpRandom (int n) noexcept
{
    return (int) ((double) rng.next() * (double) n * (1.0 / 32768.0));
}

std::uint64_t Arpeggiator::noteOffTime() const noexcept
{
    int s = laneIndex();
    int k = swingIndex;
    std::int64_t sum = lengthOfSwingStep (k);
    // Ties lengthen the note by the steps they cover: a step followed by two ties sums three
    // lengths. The walk stops at the last step, so a tie never reaches round into the next pass.
    while (s + 1 < numSteps && velocityLane[(std::size_t) (s + 1)] == kTie)
    {
        ++s;
        k = (k + 1) % 6;
        sum += lengthOfSwingStep (k);
    }
    // From the step's place on the time line, not from the tick that began
    // it, which swing and steps of part ticks put later.
    return stepStart + (std::uint64_t) (std::int64_t) ((float) sum * length);
}

// Fills both tables whatever the division, so that a change of triplet in mid-group still finds
// lengths to read.
void Arpeggiator::recomputeSwingLengths() noexcept
{
    const float L = (float) stepLength;
    const int twoL = 2 * stepLength;
    const int threeL = 3 * stepLength;

    pairLengths[0] = (int) (swing * 2.0f * L);
    // Taking the rest keeps a pair at exactly two steps despite rounding: stepLength 6144 with
    // swing 0.75 gives 9216 and 3072.
    pairLengths[1] = twoL - pairLengths[0];

    // With stepLength 6144 and a swing of 0.4, t0 is 7372 and the others 5530 each, together
    // 18432, three even steps. At -0.4 the order is 5530, 5530, 7372.
    const int t0 = (int) (std::fabs (tripletSwing) * 3.0f * L);
    const int t1 = (threeL - t0) / 2;
    const int t2 = threeL - t1 - t0;
    if (tripletSwing < 0.0f)
        tripletLengths = { t2, t1, t0 };
    else
        tripletLengths = { t0, t1, t2 };
}

// ---------------------------------------------------------------- notes

void Arpeggiator::emitNote (InOrderMidiAppender& out, int note, int stepVelocity, int keyVelocity, std::uint64_t offTime)
{
    // The added 0.5 makes the cast round: step 100, key 60 and a mix of 0.25 give 90.5, hence 90.
    const float mixed = (1.0f - velocityMix) * (float) stepVelocity + (float) keyVelocity * velocityMix + 0.5f;
    const int velocity = clampInt ((int) mixed, 1, 127);

    // A note struck again while still sounding ends first; otherwise its
    // pending note-off would cut the new one short.
    for (int i = 0; i < soundingNotes.size(); ++i)
        if (soundingNotes[i].note == note)
        {
            endSounding (out, i);
            break;
        }

    // A full list gives up its front entry, with its note-off, to make room for the new note.
    if (soundingNotes.full())
        endSounding (out, 0);

    // Notes above 127, such as key 120 an octave up, are filed and timed too, but send no MIDI.
    soundingNotes.push ({ note, offTime });
    lastVelocity = keyVelocity;

    if (note < 128)
    {
        // The caller puts glide note-ons before the tick's note-offs, so a
        // note that ended in this tick must not glide or its own note-off
        // would silence it.
        const bool glide = note != lastNote && ! endedThisTick[(std::size_t) note]
                           && glideLane[(std::size_t) laneIndex()] != 0;
        if (! glide)
            out.add (juce::MidiMessage::noteOn (kMidiChannel, note, (juce::uint8) velocity), 0);
        else if (glideNoteOnCount < (int) glideNoteOns.size())
            glideNoteOns[(std::size_t) glideNoteOnCount++] = { (juce::uint8) note, (juce::uint8) velocity };
    }
    lastNote = note;
}

// Plays the held keys without octave shifts, each with its own velocity and all with one end time.
// Late keys use the same stepStart, so they end together with the first ones.
void Arpeggiator::playChord (InOrderMidiAppender& out, int stepVelocity, bool onlyUnplayed)
{
    const std::uint64_t offTime = noteOffTime();
    for (int i = 0; i < heldNotes.size(); ++i)
    {
        auto& e = heldNotes[i];
        if (onlyUnplayed && e.playedInChord)
            continue;
        e.playedInChord = true;
        emitNote (out, e.note, stepVelocity, e.velocity, offTime);
    }
}

// Picks the next key and leaves its octave in octaveIndex. At least one key must be held: random
// and asPlayed index heldNotes directly.
int Arpeggiator::chooseNote()
{
    const int top = octaves - 1;
    int& o = octaveIndex;
    const int c = currentNote;
    int n = -1;

    switch (mode)
    {
        case up:
            n = above (c);
            if (n < 0)
            {
                // The comparison also brings an octave left above a lowered range back to 0.
                o = o < top ? o + 1 : 0;
                n = lowest();
            }
            break;

        case down:
            if (c < 0)
                o = top;
            n = below (c);
            if (n < 0)
            {
                o = o > 0 ? o - 1 : top;
                n = highest();
            }
            break;

        // Runs down the keys like down, but the octaves climb: from 0 up to the top, then back to
        // 0.
        case down2:
            n = below (c);
            if (n < 0)
            {
                o = o < top ? o + 1 : 0;
                n = highest();
            }
            break;

        // Keys 60, 64, 67 in one octave give 60 64 67 64 60 64 with upDown, and 60 64 67 67 64 60
        // 60 with upDownPlus, which sounds the turning note twice.
        case upDown:
        case upDownPlus:
        case downUp:
        case downUpPlus:
        {
            const bool repeatTurn = mode == upDownPlus || mode == downUpPlus;
            if (c < 0)
            {
                ascending = mode == upDown || mode == upDownPlus;
                if (! ascending)
                    o = top;
            }
            if (ascending)
            {
                n = above (c);
                if (n < 0)
                {
                    if (o < top)
                    {
                        ++o;
                        n = lowest();
                    }
                    else
                    {
                        ascending = false;
                        n = repeatTurn ? c : below (c);
                        // No key lies below the turning note, as with a single held key: the turn
                        // then moves down an octave instead. Key 60 over two octaves gives 60, 72,
                        // 60.
                        if (n < 0)
                        {
                            n = highest();
                            if (o > 0)
                                --o;
                        }
                    }
                }
            }
            else
            {
                n = below (c);
                if (n < 0)
                {
                    if (o > 0)
                    {
                        --o;
                        n = highest();
                    }
                    else
                    {
                        ascending = true;
                        n = repeatTurn ? c : above (c);
                        if (n < 0)
                        {
                            n = lowest();
                            if (o < top)
                                ++o;
                        }
                    }
                }
            }
            break;
        }

        case random:
            n = heldNotes[arpRandom (heldNotes.size())].note;
            o = arpRandom (octaves);
            break;

        case asPlayed:
        default:
            // The index can also be past the end after keys were removed; both cases start over at
            // the first key, an octave higher or back at 0.
            ++playedIndex;
            if (playedIndex < 0 || playedIndex >= heldNotes.size())
            {
                playedIndex = 0;
                o = o < top ? o + 1 : 0;
            }
            n = heldNotes[playedIndex].note;
            break;
    }
    return n;
}

void Arpeggiator::playStep (InOrderMidiAppender& out, int stepVelocity)
{
    if (mode == chord)
    {
        playChord (out, stepVelocity, false);
        return;
    }
    const int n = chooseNote();
    // Kept without the octave, because above and below compare it with the held keys.
    currentNote = n;
    emitNote (out, n + 12 * octaveIndex, stepVelocity, keyVelocityOf (n), noteOffTime());
}

void Arpeggiator::advanceStep (InOrderMidiAppender& out)
{
    // ">=" rather than "==": a pattern shortened past its current step
    // stops too instead of running on for ever.
    if (trigger == songPosition && step >= numSteps - 1)
    {
        // Stops the pattern until a restart or a change to a key trigger; runTick tests for this
        // marker.
        nextStepTime = kNoStep;
        return;
    }

    // Keeps step from growing without bound. The remainder by numSteps is unchanged, and the added
    // numSteps keeps step from becoming 0 again, which would reopen the chord's joining window.
    if (step >= kStepFold)
        step = numSteps + step % numSteps;
    ++step;
    swingIndex = (swingIndex + 1) % 6;

    // Lengths change only at the start of a pair or triplet; changed halfway, the group would no
    // longer add up to whole steps.
    if (triplet ? swingIndex % 3 == 0 : swingIndex % 2 == 0)
        recomputeSwingLengths();

    const int lane = laneIndex();
    const int stepVelocity = velocityLane[(std::size_t) lane];
    // Rests and ties start no note; a tie was already counted in noteOffTime of the note before
    // it.
    if (! heldNotes.empty() && stepVelocity >= 1 && stepVelocity <= 127)
        playStep (out, stepVelocity);

    const int values[2] = { mod1Lane[(std::size_t) lane], mod2Lane[(std::size_t) lane] };
    for (int i = 0; i < 2; ++i)
    {
        const int b = values[i];
        // The lanes run even when no key is held, and a value is sent only when it differs from
        // the last one sent.
        if (b < 128 && b != lastModValues[(std::size_t) i])
        {
            lastModValues[(std::size_t) i] = b;
            out.add (juce::MidiMessage::controllerEvent (kMidiChannel, kModController + i, b), 0);
        }
    }
}

void Arpeggiator::sendDueNoteOffs (InOrderMidiAppender& out)
{
    // Every due entry, not only a run at the front: a note restarted or
    // untied early can fall due before an older, longer one.
    for (int i = 0; i < soundingNotes.size();)
    {
        if (soundingNotes[i].offTime > clock)
            ++i;
        else
            endSounding (out, i);
    }
}

// Removes the entry and marks its note as ended, which keeps emitNote from gliding to that note in
// the same tick.
void Arpeggiator::endSounding (InOrderMidiAppender& out, int index)
{
    const int note = soundingNotes[index].note;
    if (note < 128)
    {
        out.add (juce::MidiMessage::noteOff (kMidiChannel, note, (juce::uint8) 0), 0);
        endedThisTick.set ((std::size_t) note);
    }
    soundingNotes.erase (index);
}

void Arpeggiator::tick (juce::MidiBuffer& buffer)
{
    // Every message but the glide note-ons goes to sample 0, in the order
    // played; the glide note-ons follow, at their own sample.
    InOrderMidiAppender out (buffer);
    // Must be cleared before runTick, which collects this tick's glide notes through emitNote.
    glideNoteOnCount = 0;
    runTick (out);
    for (int i = 0; i < glideNoteOnCount; ++i)
    {
        const auto& g = glideNoteOns[(std::size_t) i];
        out.add (juce::MidiMessage::noteOn (kMidiChannel, (int) g.note, g.velocity), kGlidePosition);
    }
}

void Arpeggiator::runTick (InOrderMidiAppender& out)
{
    endedThisTick.reset();
    // Comes before any new note, so even a length of 0 lets a note sound until the next tick.
    sendDueNoteOffs (out);

    // Keys pressed just after the chord's first step join it.
    if (mode == chord && step == 0 && sinceRestart <= stepLength / 4)
    {
        // A first step that is a rest or tie sounds nothing, but the keys are still marked as
        // having had their turn.
        const int v = velocityLane[0];
        if (v >= 1 && v <= 127)
            playChord (out, v, true);
        else
            for (auto& e : heldNotes)
                e.playedInChord = true;
    }

    // Under a key trigger the pattern idles once nothing is held or sounding. clock still
    // advances, since end times and patternStart are measured on it.
    if (trigger != songPosition && heldNotes.empty() && soundingNotes.empty())
    {
        step = -1;
        clock += kUnitsPerTick;
        return;
    }

    // A pattern stopped under the song-position trigger would otherwise stay
    // stopped after a switch to a key trigger while keys are held.
    const bool resume = nextStepTime == kNoStep && trigger != songPosition;
    // Begins at most one step per tick; a step that is overdue by more is caught up over the
    // following ticks.
    if (sinceRestart == 0 || clock >= nextStepTime || resume)
    {
        // The due time, not the tick's own, so that delays do not add up: a step due at 250 but
        // begun at 300, and 250 long, is followed by one due at 500.
        stepStart = sinceRestart == 0 || resume ? clock : nextStepTime;
        advanceStep (out);
        if (sinceRestart == 0 || resume)
            nextStepTime = clock;
        // Adding a length to kNoStep would destroy the stop marker.
        if (nextStepTime != kNoStep)
            nextStepTime += (std::uint64_t) lengthOfSwingStep (swingIndex);
    }

    clock += kUnitsPerTick;
    // Only 0 and the first quarter step matter here, so the count may stop at a cap, provided the
    // cap lies beyond that quarter step.
    sinceRestart = std::min (sinceRestart + kUnitsPerTick, kSinceRestartCap);
}

} // namespace tulvo
