/*
 * Holds the skin's layout table to expected values written out a second time here, then checks
 * rules between elements: what must fit inside, cover or stay clear of what. The tests walk
 * skin::layoutElements or look entries up by name, and turn them into rectangles with boundsOf,
 * boundsInView and knobFace. Where painting differs from the plain bounds, footprint() supplies
 * the area to compare. Coordinates count from the element's parent unless boundsInView is used, so
 * rectangles of different parents can't be compared directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "SkinGeometry.h"

namespace
{
using skin::ElementKind;
using skin::LayoutElement;
using skin::Parent;
using skin::Rect;
using K = ElementKind;
using P = Parent;

// Looks an element up for tests that need it to exist. A missing name throws, which GoogleTest
// reports as a failure of the running test, so callers can use the reference without a null check
// of their own.
const LayoutElement& element (const char* name)
{
    const auto* e = skin::findElement (name);
    if (e == nullptr)
        throw std::runtime_error (std::string ("no element ") + name);
    return *e;
}

// One expected group: all the names share the kind and the parent panel. An element that changes
// panel must move to another group here.
struct Membership
{
    ElementKind kind;
    Parent parent;
    std::vector<const char*> names;
};

// Every element of the layout, by kind and by the panel it belongs to.
const std::vector<Membership> memberships = {
    { K::Panel, P::Main, { "arpeggiator", "distortion", "chorus", "limiter", "filter1", "filter2", "tuning" } },
    { K::Knob, P::Arpeggiator, { "A Vel Mix", "A Length", "A Swing", "A Steps" } },
    { K::Knob, P::Main, { "Phase", "Semitones", "Finetune", "Level", "W3 Semitones", "W3 Finetune", "W3 Level", "VibDepth",
                          "VibDelay", "VibFreq", "Attack", "Decay", "Sustain", "Release", "Unison Spread (cents)",
                          "M LFO Delay", "M LFO Freq", "M LFO Decay", "M LFO Smooth", "M Attack", "M Decay", "M Sustain",
                          "M Release", "Master", "Delay Mix", "Delay Left", "Delay Right", "Delay Feedback" } },
    { K::Knob, P::Distortion, { "Distortion Mix", "Distortion Amount", "Distortion Tone" } },
    { K::Knob, P::Chorus, { "Chorus Mix", "Chorus Frequency", "Chorus Depth" } },
    { K::Knob, P::Limiter, { "Limit Release", "Limit Look Ahead" } },
    { K::Knob, P::Filter1, { "Cutoff", "Resonance", "Drive", "Kbd. Track", "F LFO Depth", "F LFO Delay", "F LFO Freq",
                             "F LFO Smooth", "Filter Attack", "Filter Decay", "Filter Sustain", "Filter Release",
                             "Filter EnvMod" } },
    { K::Knob, P::Filter2, { "Cutoff 2", "Resonance 2", "Drive 2", "Kbd. Track 2", "F2 LFO Depth", "F2 LFO Delay",
                             "F2 LFO Freq", "F2 LFO Smooth", "Filter Attack 2", "Filter Decay 2", "Filter Sustain 2",
                             "Filter Release 2", "Filter EnvMod 2" } },
    { K::Wheel, P::Main, { "Modulation", "Pitch Bend" } },
    { K::Slider, P::Main, { "Oscillator Leakage", "Oscillator Drift", "Portamento", "Unison Panning Spread", "M1 Amount",
                            "M2 Amount", "M3 Amount", "M4 Amount", "M5 Amount", "M6 Amount", "M7 Amount", "M8 Amount" } },
    { K::Slider, P::Tuning, { "Tuning C", "Tuning C#", "Tuning D", "Tuning D#", "Tuning E", "Tuning F", "Tuning F#",
                              "Tuning G", "Tuning G#", "Tuning A", "Tuning A#", "Tuning B", "Global Finetune" } },
    { K::Dropdown, P::Arpeggiator, { "A Mode", "A Octaves", "A Trigger", "A Clock" } },
    { K::Dropdown, P::Main, { "Waveform 1", "Waveform 2", "Waveform 3", "Combine", "Combine 2", "VibMode", "Attack Shape",
                              "Decay Shape", "Release Shape", "Unison Voices", "M LFO Mode", "M LFO Waveform",
                              "M Attack Shape", "M Decay Shape", "M Release Shape", "Pitch Wheel Range Up",
                              "Pitch Wheel Range Down", "Mode", "Polyphony", "Velocity Curve", "Transpose",
                              "Portamento Mode", "M1 Dst", "M2 Dst", "M3 Dst", "M4 Dst", "M5 Dst", "M6 Dst", "M7 Dst",
                              "M8 Dst", "M1 Src 1", "M1 Src 2", "M2 Src 1", "M2 Src 2", "M3 Src 1", "M3 Src 2",
                              "M4 Src 1", "M4 Src 2", "M5 Src 1", "M5 Src 2", "M6 Src 1", "M6 Src 2", "M7 Src 1",
                              "M7 Src 2", "M8 Src 1", "M8 Src 2" } },
    { K::Dropdown, P::Distortion, { "Distortion Type" } },
    { K::Dropdown, P::Filter1, { "Filter Type", "Shape", "F LFO Mode", "F LFO Waveform", "F Attack Shape", "F Decay Shape",
                                 "F Release Shape" } },
    { K::Dropdown, P::Filter2, { "Filter Type 2", "Shape 2", "F2 LFO Mode", "F2 LFO Waveform", "F2 Attack Shape",
                                 "F2 Decay Shape", "F2 Release Shape" } },
    { K::Button, P::Main, { "A Enabled", "A Switch 1", "M LFO Fade-in", "MIDI Solo", "Randomizer Wave Previous",
                            "Randomizer Wave Next", "Randomizer Tone Previous", "Randomizer Tone Next", "W3 Keytrack",
                            "Unison Mode", "Random Phase", "Modulation 1-4", "Modulation 5-8", "Edit",
                            "Enable Pitch Range Link", "Enable Distortion", "Enable Chorus", "Enable Delay",
                            "Enable Limiter", "Delay Cross", "Delay Sync", "Enable Filter", "Enable Filter 2",
                            "ShowTuning", "LockTuning" } },
    { K::Button, P::Arpeggiator, { "A Enabled 2", "A Switch 2", "A Edit", "A Lock", "A Edit V", "A Edit 1", "A Edit 2" } },
    { K::Button, P::Limiter, { "Limit Release Shape" } },
    { K::Button, P::Filter1, { "Filter After Amp", "Filter Alt", "F LFO Fade-in" } },
    { K::Button, P::Filter2, { "Filter After Amp 2", "Filter Alt 2", "F2 LFO Fade-in" } },
    { K::Selector, P::Arpeggiator, { "A Preset" } },
    { K::Selector, P::Main, { "Program", "Bank" } },
    { K::Patch, P::Main, { "Osc2Noise", "Osc3Noise", "Super7" } },
    { K::ArpeggiatorSteps, P::Arpeggiator, { "A Bars" } },
};

// Works in two directions. The loop shows that each listed name exists with the right kind and
// panel; the final count shows that the table has no element missing from the list. The second
// half relies on memberships naming nothing twice, since a repeated name would be counted twice.
TEST (SkinGeometry, EveryLayoutElementIsThereWithItsKindAndPanel)
{
    std::size_t listed = 0;
    for (const auto& m : memberships)
        for (const char* name : m.names)
        {
            const auto* e = skin::findElement (name);
            // ASSERT rather than EXPECT, because it leaves the test at a missing name, before the
            // next lines dereference the pointer.
            ASSERT_NE (e, nullptr) << name;
            EXPECT_EQ (e->kind, m.kind) << name;
            EXPECT_EQ (e->parent, m.parent) << name;
            ++listed;
        }
    EXPECT_EQ (listed, skin::layoutElementCount) << "the table holds nothing else";
}

TEST (SkinGeometry, CountsPerKind)
{
    // The numbers add up to 211 elements, the total that memberships must list as well. An added
    // element therefore needs a change both here and there.
    const std::map<ElementKind, int> expected = {
        { K::Knob, 66 }, { K::Wheel, 2 }, { K::Slider, 25 }, { K::Dropdown, 65 }, { K::Button, 39 },
        { K::Selector, 3 }, { K::Patch, 3 }, { K::ArpeggiatorSteps, 1 }, { K::Panel, 7 },
    };
    std::map<ElementKind, int> counted;
    for (const auto& e : skin::layoutElements)
        ++counted[e.kind];
    // Comparing whole maps also catches a kind that appears on one side only, which a loop over
    // the expected kinds would miss.
    EXPECT_EQ (counted, expected);
}

TEST (SkinGeometry, NamesAreUnique)
{
    std::set<std::string> names;
    // insert() returns false in second when the text is already there. The set holds std::string,
    // so names are compared by content and not by address. Lookups by name depend on this
    // uniqueness.
    for (const auto& e : skin::layoutElements)
        EXPECT_TRUE (names.insert (e.name).second) << e.name;
}

// Expected result of boundsOf, which can differ from the element's own fields: "A Enabled" covers
// 22 x 14 here, the size of its picture arpEnabledOn, while its Width and Height are 23 and 13.
struct Placement
{
    const char* name;
    Rect bounds; // in the parent's coordinates, as the widget covers it
};

// Positions and sizes the editor's behaviour rests on.
const Placement bindingPlacements[] = {
    { "Enable Filter", { 22, 244, 37, 18 } },
    { "Enable Filter 2", { 61, 244, 37, 18 } },
    { "A Enabled", { 25, 46, 22, 14 } },
    { "A Switch 1", { 51, 46, 15, 13 } },
    { "A Enabled 2", { 25, 46, 22, 14 } },
    { "A Switch 2", { 50, 46, 15, 14 } },
    { "A Edit", { 308, 46, 40, 13 } },
    { "Edit", { 930, 219, 54, 13 } },
    { "A Lock", { 34, 96, 16, 15 } },
    { "MIDI Solo", { 968, 172, 16, 16 } },
    { "Randomizer Wave Previous", { 50, 602, 12, 12 } },
    { "arpeggiator", { 0, 0, 1024, 210 } },
    { "distortion", { 643, 598, 355, 96 } },
    { "chorus", { 643, 598, 355, 96 } },
    { "limiter", { 643, 598, 355, 96 } },
    { "filter1", { 0, 241, 1024, 141 } },
    { "filter2", { 0, 241, 1024, 141 } },
    { "tuning", { 289, 553, 336, 96 } },
    { "Osc2Noise", { 92, 70, 101, 18 } },
    { "Osc3Noise", { 274, 70, 101, 18 } },
    { "Super7", { 432, 43, 100, 116 } },
    { "Modulation", { 117, 584, 20, 74 } },
    { "Pitch Bend", { 174, 584, 20, 74 } },
    { "A Bars", { 375, 48, 608, 156 } },
    { "Oscillator Leakage", { 166, 156, 83, 19 } },
    { "Portamento", { 388, 612, 83, 19 } },
    { "Unison Panning Spread", { 438, 76, 87, 19 } },
    { "Tuning C", { 14, 18, 8, 51 } },
    { "Global Finetune", { 314, 18, 8, 51 } },
    { "Unison Voices", { 434, 46, 96, 13 } },
    { "Pitch Wheel Range Up", { 236, 590, 34, 13 } },
    { "Polyphony", { 388, 580, 36, 13 } },
    { "Transpose", { 524, 580, 36, 13 } },
    { "A Octaves", { 176, 86, 50, 13 } },
    { "Filter Type", { 116, 34, 52, 13 } },
};

TEST (SkinGeometry, BindingPlacements)
{
    for (const auto& p : bindingPlacements)
    {
        // The four values are compared one by one, so a failure tells which of them moved and for
        // which element.
        const Rect b = skin::boundsOf (element (p.name));
        EXPECT_EQ (b.x, p.bounds.x) << p.name;
        EXPECT_EQ (b.y, p.bounds.y) << p.name;
        EXPECT_EQ (b.width, p.bounds.width) << p.name;
        EXPECT_EQ (b.height, p.bounds.height) << p.name;
    }
}

TEST (SkinGeometry, ButtonsKeepTheSizesTheirElementsCarry)
{
    // Elements with an on-image still carry their own Width and Height.
    EXPECT_EQ (element ("A Enabled").width, 23);
    // The raw fields are read here, not boundsOf. Replacing 23 x 13 by the 22 x 14 of the covered
    // area would break this test while BindingPlacements still passed.
    EXPECT_EQ (element ("A Enabled").height, 13);
    EXPECT_EQ (element ("A Switch 2").height, 14);
    EXPECT_EQ (element ("A Edit V").width, 16);
    EXPECT_EQ (element ("A Edit V").height, 15);
    EXPECT_EQ (element ("MIDI Solo").width, 16);
    EXPECT_EQ (element ("Randomizer Tone Next").width, 12);
    EXPECT_EQ (element ("Randomizer Tone Next").height, 12);
}

TEST (SkinGeometry, KnobBoundsSitEightPixelsLeftOfTheElement)
{
    // A knob built on the spot with width and height 0, so the size that comes out of boundsOf
    // can't stem from the element and the result doesn't hang on the real table entry.
    constexpr LayoutElement knob { K::Knob, "Cutoff", P::Filter1, 61, 51, 0, 0, "", skin::LabelPlace::None };
    constexpr Rect b = skin::boundsOf (knob);
    // Checked while compiling, so boundsOf has to stay constexpr. The x is 61 - 8 = 53, the y
    // stays 51, and the size is the fixed 58 x 62 of a knob.
    static_assert (b.x == 53 && b.y == 51 && b.width == 58 && b.height == 62);
    // The right edge is x plus width, 53 + 58 = 111, thus the first column past the box.
    EXPECT_EQ (b.right(), 111);
}

TEST (SkinGeometry, ModulationSlotsShareTheirRows)
{
    // Row positions of the lists and of the amount sliders. Each slider starts 3 pixels above the
    // lists of its row, for example 446 against 449.
    const int listRows[] = { 449, 471, 493, 515 };
    const int amountRows[] = { 446, 468, 490, 512 };
    for (int slot = 1; slot <= 8; ++slot)
    {
        // Eight slots fall on four rows: slot 2 and slot 6 both give row 1, so their lists lie at
        // y 471 and their amounts at 468.
        const int row = (slot - 1) % 4;
        const std::string s = "M" + std::to_string (slot);
        const auto& dst = element ((s + " Dst").c_str());
        EXPECT_EQ (dst.y, listRows[row]) << s;
        EXPECT_EQ (dst.width, 80);
        EXPECT_EQ (dst.height, 13);
        for (const char* source : { " Src 1", " Src 2" })
        {
            const auto& src = element ((s + source).c_str());
            EXPECT_EQ (src.y, listRows[row]) << s << source;
            EXPECT_EQ (src.width, 80);
            EXPECT_EQ (src.height, 13);
            // The twin is the slot four places on, wrapping round: slot 1 gives 5, slot 5 gives 1
            // and slot 8 gives 4. Only x needs comparing, as the row check above already fixes y
            // for both.
            const auto& twin = element (("M" + std::to_string ((slot + 3) % 8 + 1) + source).c_str());
            EXPECT_EQ (src.x, twin.x);
        }
        const auto& amount = element ((s + " Amount").c_str());
        EXPECT_EQ (amount.y, amountRows[row]);
        EXPECT_EQ (amount.width, 83);
    }
}

TEST (SkinGeometry, SelectorsAreTwoHundredTenByThirteen)
{
    for (const char* name : { "A Preset", "Program", "Bank" })
    {
        EXPECT_EQ (element (name).width, 210) << name;
        EXPECT_EQ (element (name).height, 13) << name;
    }
}

// Searches a filter 1 control of the same kind, label and position for each filter 2 control.
// Names can't be used for this, because they differ between the panels, as in "Cutoff" and "Cutoff
// 2". Moving a control in one filter means moving it in the other.
TEST (SkinGeometry, TheTwoFiltersShareOnePlacement)
{
    for (const auto& e : skin::layoutElements)
    {
        if (e.parent != P::Filter2)
            continue;
        const LayoutElement* counterpart = nullptr;
        for (const auto& f : skin::layoutElements)
            if (f.parent == P::Filter1 && f.kind == e.kind && std::string (f.label) == e.label && f.x == e.x && f.y == e.y)
                counterpart = &f;
        EXPECT_NE (counterpart, nullptr) << e.name << " has no filter 1 control on its place";
    }
}

TEST (SkinGeometry, ControlsLieInsideTheirParents)
{
    for (const auto& e : skin::layoutElements)
    {
        const Rect parent = skin::parentBounds (e.parent);
        // The parent's own position is dropped, since the elements are placed relative to its top
        // left corner; only its size matters here.
        const Rect local { 0, 0, parent.width, parent.height };
        // A knob is judged by its face, because its boundsOf box starts 8 pixels left of the
        // element and is not what has to fit.
        const Rect face = e.kind == K::Knob ? skin::knobFace (e) : skin::boundsOf (e);
        EXPECT_TRUE (local.contains (face)) << e.name;
    }
}

// What a control paints, as far as others must keep clear of it.
Rect footprint (const LayoutElement& e)
{
    // View coordinates make filter 1 controls comparable with those of the main view: "Filter
    // Type" has y 34 inside a panel that itself starts at y 241.
    const Rect b = skin::boundsInView (e);
    if (e.kind == K::Knob)
    {
        const Rect face = skin::knobFace (e);
        // The box starts 8 pixels left of the element, so adding 5 puts the face 3 pixels left of
        // it. PatchesCoverWhatTheyStandFor uses the same offset.
        return { b.x + 5, b.y, face.width, face.height };
    }
    // Sliders with a height of 0 skip this and keep their plain bounds. For a box of 8 x 51, as
    // "Tuning C" has, the area reaches 2 pixels further left, 4 right, 6 up and 18 down.
    if (e.kind == K::Slider && e.height > 0)
        return { b.x - 2, b.y - 6, 14, 75 }; // handle travel and value line
    return b;
}

bool sharePlaces (const LayoutElement& a, const LayoutElement& b)
{
    // Slots 5 to 8 lie on the places of slots 1 to 4.
    const std::string x = a.name, y = b.name;
    // The size test comes first because it guards the index and substr calls. The text from the
    // third character on must match, so "M1 Dst" pairs with "M5 Dst" but not with "M5 Src 1".
    if (x.size() < 3 || y.size() < 3 || x[0] != 'M' || y[0] != 'M' || x.substr (2) != y.substr (2))
        return false;
    // Digits are consecutive characters, so '1' and '5' differ by 4, and abs makes the order of
    // the two arguments irrelevant.
    return std::abs (x[1] - y[1]) == 4;
}

TEST (SkinGeometry, NothingOverlapsWithinAView)
{
    // Each panel on its own, and the main view together with the first filter,
    // whose panel has no picture of its own.
    auto together = [] (Parent a, Parent b)
    {
        if (a == b)
            return true;
        auto mainOrFilter = [] (Parent p) { return p == P::Main || p == P::Filter1; };
        return mainOrFilter (a) && mainOrFilter (b);
    };
    // Starting j after i takes each pair once and never compares an element with itself; 211
    // elements make 211 * 210 / 2 = 22155 pairs.
    for (std::size_t i = 0; i < skin::layoutElementCount; ++i)
        for (std::size_t j = i + 1; j < skin::layoutElementCount; ++j)
        {
            const auto& a = skin::layoutElements[i];
            const auto& b = skin::layoutElements[j];
            // Panels and patches are meant to lie over other controls, so they would fail here by
            // design. The two tests that follow check what they cover.
            if (a.kind == K::Panel || b.kind == K::Panel || a.kind == K::Patch || b.kind == K::Patch)
                continue;
            if (! together (a.parent, b.parent) || sharePlaces (a, b))
                continue;
            EXPECT_FALSE (footprint (a).intersects (footprint (b))) << a.name << " and " << b.name;
        }
}

TEST (SkinGeometry, PatchesCoverWhatTheyStandFor)
{
    // The noise patches cover the labels of the pitch knobs of their
    // oscillator; the Super7 patch covers the unison controls it hides.
    const Rect osc2 = skin::boundsOf (element ("Osc2Noise"));
    const Rect osc3 = skin::boundsOf (element ("Osc3Noise"));
    for (const char* knob : { "Semitones", "Finetune" })
    {
        const auto& k = element (knob);
        // The label area takes its y and height from the patch itself, so only the horizontal
        // extent is tested. Osc2Noise spans 92 to 193, which leaves room for a knob x from 95 to
        // 150.
        EXPECT_TRUE (osc2.contains ({ k.x - 3, osc2.y, 46, osc2.height })) << knob;
        // The patch must end exactly where the knobs begin: 70 + 18 = 88. Lower, it would cover
        // the knobs; higher, it would leave a gap.
        EXPECT_EQ (osc2.bottom(), k.y);
    }
    for (const char* knob : { "W3 Semitones", "W3 Finetune" })
    {
        const auto& k = element (knob);
        EXPECT_TRUE (osc3.contains ({ k.x - 3, osc3.y, 46, osc3.height })) << knob;
    }
    const Rect super7 = skin::boundsOf (element ("Super7"));
    // Super7 spans 432 to 532 across and 43 to 159 down. The tightest sideways fit is "Unison
    // Voices", from 434 to 530, with 2 pixels left on either side.
    EXPECT_TRUE (super7.contains (skin::boundsOf (element ("Unison Panning Spread"))));
    EXPECT_TRUE (super7.contains (skin::boundsOf (element ("Unison Mode"))));
    EXPECT_TRUE (super7.contains (skin::boundsOf (element ("Unison Voices"))));
}

TEST (SkinGeometry, PanelsCoverTheControlsTheyReplace)
{
    // Panels and the controls named in this test all have Main as parent, so boundsOf gives them a
    // common origin and no conversion is needed.
    const Rect tuning = skin::boundsOf (element ("tuning"));
    for (const char* name : { "Mode", "Polyphony", "Velocity Curve", "Transpose", "Portamento Mode", "Portamento" })
        EXPECT_TRUE (tuning.contains (skin::boundsOf (element (name)))) << name;
    // ShowTuning has to stay in sight beside the open panel, so it may not even touch the panel's
    // area.
    EXPECT_FALSE (tuning.intersects (skin::boundsOf (element ("ShowTuning"))));

    // The distortion panel stands for chorus and limiter too: bindingPlacements holds all three at
    // 643, 598 with 355 x 96.
    const Rect effects = skin::boundsOf (element ("distortion"));
    for (const char* name : { "Delay Mix", "Delay Left", "Delay Right", "Delay Feedback" })
        EXPECT_TRUE (effects.contains (skin::knobFace (element (name)))) << name;
    for (const char* name : { "Delay Cross", "Delay Sync" })
        EXPECT_TRUE (effects.contains (skin::boundsOf (element (name)))) << name;
    for (const char* name : { "Enable Distortion", "Enable Chorus", "Enable Delay", "Enable Limiter" })
        EXPECT_FALSE (effects.intersects (skin::boundsOf (element (name)))) << name;

    // Everything of the top band lies under the arpeggiator panel, nothing else does.
    const Rect arpeggiator = skin::boundsOf (element ("arpeggiator"));
    for (const auto& e : skin::layoutElements)
        if (e.parent == P::Main && e.kind != K::Panel && e.kind != K::Patch)
        {
            const Rect r = footprint (e);
            // Only a control that straddles the panel's edge at y 210 fails. "Unison Voices" at y
            // 46 is wholly inside, "Edit" at y 219 wholly outside; one reaching from 205 to 215
            // would stay half visible.
            EXPECT_TRUE (arpeggiator.contains (r) || ! arpeggiator.intersects (r)) << e.name;
        }
}

TEST (SkinGeometry, EveryVisibleControlIsLabelled)
{
    // The modulation slots share column headings, the second randomizer
    // keys share their row's label, and the removed LockTuning has none.
    for (const auto& e : skin::layoutElements)
    {
        if (e.kind == K::Patch || e.kind == K::ArpeggiatorSteps || e.kind == K::Panel)
            continue;
        const std::string name = e.name;
        // A digit after the M marks a modulation slot, so "M1 Dst" is exempt while "M LFO Freq"
        // still needs a label. The cast is needed because isdigit is undefined for negative char
        // values.
        const bool sharesLabel = (name[0] == 'M' && name.size() > 1 && std::isdigit ((unsigned char) name[1]))
                              || name.find ("Next") != std::string::npos || name == "LockTuning";
        if (sharesLabel)
            continue;
        EXPECT_NE (std::string (e.label), "") << name;
        EXPECT_NE (e.labelPlace, skin::LabelPlace::None) << name;
    }
}

} // namespace
