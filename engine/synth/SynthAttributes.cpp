// Program attributes: the per-program settings the host never sees, handed
// over all 79 at once.

#include "synth/Synth.h"

namespace tulvo
{

namespace
{
// Attribute indices, in table order.
namespace index
{
enum : int
{
    polyphony = 0,
    velocityCurve = 1,
    pitchWheelRangeUp = 2,
    pitchWheelRangeDown = 3,
    enableFilter = 4,
    filterDriveDb = 5,
    unisonVoices = 7,
    unisonSpread = 8,
    unisonPanningSpread = 9,
    unisonMode = 10,
    dcBlocker = 11,
    filterAfterAmp = 12,
    firstEnvelopeShape = 13,
    randomPhase = 25,
    oscillatorLeakage = 26,
    oscillatorDrift = 27,
    enableLimiter = 28,
    enableChorus = 29,
    enableDelay = 30,
    firstModSlot = 31,
    enableFilter2 = 76,
    enableDistortion = 78,
};
} // namespace index

// With five "voices" the oscillators play seven detuned saws in one voice.
constexpr int kSevenSawUnison = 5;
} // namespace

// The array must hold 79 values, since index 78 is read. Sounding voices pick up settings such as
// envelope shapes, unison spread and the mod matrix from the globals at their next control tick.
void Synth::setAttributes (const int* a)
{
    maxVoices = a[index::polyphony];
    // Stealing with -1, -1 matches no voice, as note and layer are unsigned bytes, so the earliest
    // released voice goes first and then the oldest. stealVoice returns false once the voices left
    // are all fading, and the break then ends the loop.
    while (countVoices() > maxVoices)
        if (! stealVoice (-1, -1))
            break;

    globals.velocityCurve = a[index::velocityCurve];
    globals.pitchWheelRangeUp = (float) a[index::pitchWheelRangeUp];
    globals.pitchWheelRangeDown = (float) a[index::pitchWheelRangeDown];

    globals.enableFilter = a[index::enableFilter] != 0;
    globals.enableFilter2 = a[index::enableFilter2] != 0;
    globals.filterAfterAmp = a[index::filterAfterAmp] != 0;
    globals.randomPhase = a[index::randomPhase] != 0;
    globals.dcBlocker = a[index::dcBlocker] != 0;
    globals.enableLimiter = a[index::enableLimiter] != 0;
    globals.enableChorus = a[index::enableChorus] != 0;
    globals.enableDelay = a[index::enableDelay] != 0;
    globals.enableDistortion = a[index::enableDistortion] != 0;
    globals.filterDriveDb = (float) a[index::filterDriveDb];

    for (int i = 0; i < kNumEnvelopeShapes; ++i)
        globals.envelopeShapes[i] = a[index::firstEnvelopeShape + i];

    globals.oscillatorLeakage = a[index::oscillatorLeakage];
    globals.oscillatorDrift = a[index::oscillatorDrift];

    // Slots lie back to back as destination, source 1, source 2 and amount: slot 2 has its amount
    // at 31 + 4 * 2 + 3 = 42.
    for (int slot = 0; slot < kNumModSlots; ++slot)
        for (int field = 0; field < 4; ++field)
            globals.modMatrix[slot][field] = a[index::firstModSlot + 4 * slot + field];

    for (bool& used : globals.modSourceUsed)
        used = false;
    for (const auto& slot : globals.modMatrix)
    {
        // Amount 0 adds nothing to the destination, so such a slot does not mark its sources as
        // used.
        if (slot[3] == 0)
            continue;
        for (int source : { slot[1], slot[2] })
            if (source >= 0 && source < kNumModSources)
                globals.modSourceUsed[source] = true;
    }

    // Values 1 to 4 are real layers; 5 gives unisonCount 1 with sevenSaw set.
    const int voicesPerNote = a[index::unisonVoices];
    globals.unisonCount = voicesPerNote <= 4 ? voicesPerNote : 1;
    globals.sevenSaw = voicesPerNote >= kSevenSawUnison;
    globals.unisonMode = a[index::unisonMode];
    globals.unisonSpread = (float) a[index::unisonSpread] * 0.01f;

    const int layers = globals.unisonCount;
    float* pan = globals.unisonPan;
    // A single layer sits in the centre, and leaving here keeps layers - 1 from being a zero
    // divisor below.
    if (layers <= 1)
    {
        pan[0] = 0.0f;
        return;
    }

    const float x = (float) a[index::unisonPanningSpread] * 0.01f;
    // With x = 0.5, three layers land at -0.5, 0 and 0.5.
    if (globals.unisonMode == 0)
    {
        // Evenly from -x to +x.
        for (int i = 0; i < layers; ++i)
            pan[i] = (float) (2 * i) * x / (float) (layers - 1) - x;
    }
    else if (layers == 4)
    {
        // In this mode unisonOffset puts layers 1 and 3 an octave above 0 and 2, so each side gets
        // one low and one high voice.
        pan[0] = pan[1] = -x;
        pan[2] = pan[3] = x;
    }
    else
    {
        for (int i = 0; i < layers; ++i)
            pan[i] = 0.0f;
    }
}

} // namespace tulvo
