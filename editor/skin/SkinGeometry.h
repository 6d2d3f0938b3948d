/*
 * Holds the editor's layout as one constant table and works out from it the rectangle each control
 * covers. An entry gives a position in its parent's coordinates; boundsOf turns it into a widget
 * rectangle, taking the size from the entry, from a fixed control size or from a picture size
 * looked up by name. boundsInView then adds the corner of the parent's panel, which is itself
 * found in the table by name. Names therefore tie the parts together and must match exactly. The
 * functions are constexpr, so the geometry can be checked at compile time.
 */
#pragma once

#include <cstddef>

// Where every control of the editor sits, in the logical 1024 x 720 space.
// The skin pictures are drawn from this table (labels, boxes, arrows and the
// off states of the toggles are painted where the widgets will be), and the
// layout document is written from it, so both always agree.
//
// Positions are in the parent's coordinates: the main view, or the panel
// the element belongs to. Width and Height are the element's own attributes
// (0 where the element takes its size from its images or is fixed);
// boundsOf gives the rectangle the widget really covers.
namespace skin
{

// The kind decides how boundsOf reads an entry: knobs have a fixed size, sliders are fixed in one
// direction, buttons and panels prefer their picture's size, patches use nothing else, and the
// remaining kinds use the width and height of the entry.
enum class ElementKind
{
    Panel,
    Knob,
    Wheel,
    Slider,
    Dropdown,
    Button,
    Selector,
    Patch,
    ArpeggiatorSteps
};

// Says whose top left corner an entry's x and y are counted from. Each value but Main stands for a
// panel element, which panelName names, so a new value also needs a case there and a panel entry
// in the table.
enum class Parent
{
    Main,
    Arpeggiator,
    Distortion,
    Chorus,
    Limiter,
    Filter1,
    Filter2,
    Tuning
};

// Where the panel prints an element's label: above it, to its left, to its
// right, inside the control's face, or nowhere.
enum class LabelPlace
{
    Above,
    Left,
    Right,
    Inside,
    None
};

// One row of the table below. The rows are written as plain lists of values, so the order of these
// fields is fixed by them: moving or inserting a field shifts the meaning of every row.
struct LayoutElement
{
    ElementKind kind;
    // The key for findElement and for the picture sizes. Changing it here alone makes those
    // lookups miss, and a button or panel then silently falls back to the width and height of its
    // entry.
    const char* name;
    Parent parent;
    // For a knob this is not the widget's left edge, which lies 8 pixels further left, nor that of
    // its painted face, which lies 3 pixels further left.
    int x, y;
    // For a slider these also choose the direction: a height above 0 makes it vertical, otherwise
    // the width gives its length.
    int width, height;
    const char* label;
    LabelPlace labelPlace;
};

// A rectangle that includes its left and top edges but not its right and bottom ones: x 10 with
// width 5 covers columns 10 to 14, and right() gives 15.
struct Rect
{
    int x, y, width, height;

    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
    // Shared edges count as inside, so a rectangle contains itself, and one at 5, 5 of size 5 x 5
    // fits in one at 0, 0 of size 10 x 10.
    constexpr bool contains (const Rect& r) const
    {
        return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
    }
    // The comparisons are strict, so rectangles that merely touch do not intersect: one covering
    // columns 0 to 9 and one starting at column 10 are apart. Controls may thus be placed edge to
    // edge without counting as overlapping.
    constexpr bool intersects (const Rect& r) const
    {
        return r.x < right() && x < r.right() && r.y < bottom() && y < r.bottom();
    }
};

namespace geometry
{
// Compares whole texts in a form the compiler can evaluate, which strcmp does not promise. Neither
// pointer may be null.
constexpr bool sameText (const char* a, const char* b)
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    // The loop stops at the first difference or at the end of a. The texts are equal only if both
    // have ended here: "Shape" against "Shape 2" stops at the terminating zero and a space, and
    // gives false.
    return *a == *b;
}

constexpr bool startsWith (const char* text, const char* prefix)
{
    // A text shorter than the prefix is handled without a length check: its terminating zero
    // differs from the prefix character and ends the search before anything beyond it is read. An
    // empty prefix matches every text.
    while (*prefix != 0)
        if (*text++ != *prefix++)
            return false;
    return true;
}

// Fixed sizes of the drawn controls.
constexpr int knobFrame = 46;         // one frame of the knob strips
// The widget is wider than the 46-pixel body. Only boundsOf uses this width and the height below,
// while knobFace has its own, tighter rectangle.
constexpr int knobBoundsWidth = 58;   // a knob widget covers (X - 8, Y, 58, 62)
constexpr int knobBoundsHeight = 62;
constexpr int sliderHandleHeight = 19; // the handle height of both slider styles
constexpr int sliderHandleWidth = 8;
constexpr int textLineY = 50;         // a knob's value line starts 50 pixels below its top
} // namespace geometry

// The size of a toggle button's on-image, which is the button's size; 0 x 0
// for the text-less click areas and for names without a picture.
struct Size
{
    int width, height;
};

// The comparison is exact, so the second filter's buttons need entries of their own beside those
// of the first. When a picture changes size, the number here has to change with it, since nothing
// in this lookup reads the image.
constexpr Size buttonImageSize (const char* name)
{
    using geometry::sameText;
    // At 37 pixels wide, the button at x 22 ends at 59, which leaves 2 pixels before its neighbour
    // at 61.
    if (sameText (name, "Enable Filter") || sameText (name, "Enable Filter 2"))
        return { 37, 18 };
    // The four effect buttons stand 90 pixels apart, from 643 to 913, so a width of 84 leaves gaps
    // of 6.
    if (sameText (name, "Enable Limiter") || sameText (name, "Enable Chorus")
        || sameText (name, "Enable Delay") || sameText (name, "Enable Distortion"))
        return { 84, 18 };
    if (sameText (name, "Enable Pitch Range Link"))
        return { 23, 14 };
    if (sameText (name, "Random Phase") || sameText (name, "Unison Mode")
        || sameText (name, "Filter After Amp") || sameText (name, "Filter After Amp 2")
        || sameText (name, "Delay Sync") || sameText (name, "Delay Cross")
        || sameText (name, "Modulation 1-4") || sameText (name, "Modulation 5-8")
        || sameText (name, "Limit Release Shape") || sameText (name, "Filter Alt")
        || sameText (name, "Filter Alt 2"))
        return { 40, 14 };
    if (sameText (name, "W3 Keytrack"))
        return { 33, 14 };
    if (sameText (name, "A Enabled") || sameText (name, "A Enabled 2"))
        return { 22, 14 };
    if (sameText (name, "MIDI Solo"))
        return { 16, 16 };
    if (sameText (name, "A Edit V") || sameText (name, "A Edit 1") || sameText (name, "A Edit 2")
        || sameText (name, "A Lock"))
        return { 16, 15 };
    if (sameText (name, "F LFO Fade-in") || sameText (name, "F2 LFO Fade-in")
        || sameText (name, "M LFO Fade-in"))
        return { 14, 18 };
    if (sameText (name, "ShowTuning"))
        return { 24, 14 };
    // A width of 0 tells boundsOf to use the entry's own size. "A Edit" is such a case: it is not
    // among the names above and so gets its 40 x 13 from the table.
    return { 0, 0 };
}

// Panels that carry a picture take its size.
constexpr Size panelImageSize (const char* name)
{
    using geometry::sameText;
    // The arpeggiator picture spans the full width of the view and its top 210 rows, so while that
    // panel is visible it lies over the oscillator controls.
    if (sameText (name, "arpeggiator"))
        return { 1024, 210 };
    if (sameText (name, "tuning"))
        return { 336, 96 };
    // The three effect panels share one size as well as one position, so whichever is shown covers
    // the same area of delay controls.
    if (sameText (name, "chorus") || sameText (name, "limiter") || sameText (name, "distortion"))
        return { 355, 96 };
    // The filter panels end up here, and boundsOf takes their 1024 x 141 from the table.
    return { 0, 0 };
}

// Unlike buttons and panels, a patch has no second source for its size: boundsOf ignores the width
// and height of its entry, so a name not listed here gives an empty rectangle.
constexpr Size patchImageSize (const char* name)
{
    using geometry::sameText;
    if (sameText (name, "Osc2Noise") || sameText (name, "Osc3Noise"))
        return { 101, 18 };
    if (sameText (name, "Super7"))
        return { 100, 116 };
    return { 0, 0 };
}

// The rectangle the widget covers in its parent.
constexpr Rect boundsOf (const LayoutElement& e)
{
    switch (e.kind)
    {
        case ElementKind::Knob:
            // "Phase" at 24, 84 becomes a widget at 16, 84 of 58 x 62. The width and height of a
            // knob's entry are not read.
            return { e.x - 8, e.y, geometry::knobBoundsWidth, geometry::knobBoundsHeight };
        case ElementKind::Slider:
            // A vertical slider, as in the tuning panel: "Tuning C" with a height of 51 covers 8 x
            // 51 pixels, whatever its width entry says.
            if (e.height > 0)
                return { e.x, e.y, geometry::sliderHandleWidth, e.height };
            // A horizontal slider: "Portamento" with a width of 83 covers 83 x 19 pixels.
            return { e.x, e.y, e.width, geometry::sliderHandleHeight };
        case ElementKind::Button:
        {
            const Size s = buttonImageSize (e.name);
            // The picture wins over the entry when both give a size: "A Enabled" is entered as 23
            // x 13, but its widget covers 22 x 14.
            if (s.width > 0)
                return { e.x, e.y, s.width, s.height };
            // Buttons without a known picture, such as "A Switch 1" with 15 x 13, use their entry.
            return { e.x, e.y, e.width, e.height };
        }
        case ElementKind::Panel:
        {
            const Size s = panelImageSize (e.name);
            // "chorus" is entered as 0 x 0 at 643, 598 and gets 355 x 96 from its picture, so it
            // ends at 998, 694.
            if (s.width > 0)
                return { e.x, e.y, s.width, s.height };
            return { e.x, e.y, e.width, e.height };
        }
        case ElementKind::Patch:
        {
            const Size s = patchImageSize (e.name);
            return { e.x, e.y, s.width, s.height };
        }
        // These kinds are named one by one instead of falling under a default, so a compiler that
        // checks switches over enums can point out a kind added later and not handled here.
        case ElementKind::Wheel:
        case ElementKind::Dropdown:
        case ElementKind::Selector:
        case ElementKind::ArpeggiatorSteps:
            break;
    }
    // Wheels, drop-downs, selectors and the step display take their rectangle straight from the
    // table, so an entry of such a kind needs a real width and height.
    return { e.x, e.y, e.width, e.height };
}

// What a knob really paints: its 46-pixel body and its value line.
constexpr Rect knobFace (const LayoutElement& e)
{
    // The height is the 50 pixels above the value line plus 10 for the line itself. "Phase" at 24,
    // 84 gives 21, 84 with 46 x 60, which lies inside its widget rectangle of 16, 84 with 58 x 62.
    // Use this one to test whether knobs visibly overlap, as widget rectangles may overlap where
    // nothing is painted.
    return { e.x - 3, e.y, geometry::knobFrame, geometry::textLineY + 10 };
}

using K = ElementKind;
using P = Parent;
using L = LabelPlace;

// In document order: earlier elements lie below later ones.
inline constexpr LayoutElement layoutElements[] = {
    // Overlays shown by state, below everything else
    { K::Patch, "Osc2Noise", P::Main, 92, 70, 0, 0, "", L::None },
    { K::Patch, "Osc3Noise", P::Main, 274, 70, 0, 0, "", L::None },
    { K::Patch, "Super7", P::Main, 432, 43, 0, 0, "", L::None },

    { K::Button, "A Enabled", P::Main, 25, 46, 23, 13, "ON", L::Above },
    { K::Button, "A Switch 1", P::Main, 51, 46, 15, 13, "VIEW", L::Above },

    // Arpeggiator view, over the top of the main view
    { K::Panel, "arpeggiator", P::Main, 0, 0, 0, 0, "ARPEGGIATOR", L::None },
    { K::Button, "A Enabled 2", P::Arpeggiator, 25, 46, 22, 14, "ON", L::Above },
    { K::Button, "A Switch 2", P::Arpeggiator, 50, 46, 15, 14, "VIEW", L::Above },
    { K::Dropdown, "A Mode", P::Arpeggiator, 92, 86, 80, 13, "MODE", L::Above },
    { K::Dropdown, "A Octaves", P::Arpeggiator, 176, 86, 50, 13, "OCTAVES", L::Above },
    { K::Dropdown, "A Trigger", P::Arpeggiator, 230, 86, 80, 13, "TRIGGER", L::Above },
    { K::Dropdown, "A Clock", P::Arpeggiator, 314, 86, 50, 13, "CLOCK", L::Above },
    { K::Knob, "A Vel Mix", P::Arpeggiator, 100, 128, 0, 0, "VEL MIX", L::Above },
    { K::Knob, "A Length", P::Arpeggiator, 160, 128, 0, 0, "LENGTH", L::Above },
    { K::Knob, "A Swing", P::Arpeggiator, 220, 128, 0, 0, "SWING", L::Above },
    { K::Knob, "A Steps", P::Arpeggiator, 280, 128, 0, 0, "STEPS", L::Above },
    { K::Selector, "A Preset", P::Arpeggiator, 92, 46, 210, 13, "PRESET", L::Above },
    { K::Button, "A Edit", P::Arpeggiator, 308, 46, 40, 13, "EDIT", L::Inside },
    { K::Button, "A Lock", P::Arpeggiator, 34, 96, 16, 15, "LOCK", L::Above },
    { K::Button, "A Edit V", P::Arpeggiator, 380, 27, 16, 15, "VELOCITY", L::Right },
    { K::Button, "A Edit 1", P::Arpeggiator, 470, 27, 16, 15, "MOD 1", L::Right },
    { K::Button, "A Edit 2", P::Arpeggiator, 540, 27, 16, 15, "MOD 2", L::Right },
    { K::ArpeggiatorSteps, "A Bars", P::Arpeggiator, 375, 48, 608, 156, "", L::None },

    // Oscillators
    { K::Dropdown, "Waveform 1", P::Main, 98, 46, 80, 13, "OSC 1", L::Above },
    { K::Dropdown, "Waveform 2", P::Main, 184, 46, 80, 13, "OSC 2", L::Above },
    { K::Dropdown, "Waveform 3", P::Main, 281, 46, 80, 13, "OSC 3", L::Above },
    { K::Dropdown, "Combine", P::Main, 6, 161, 80, 13, "MIX 1+2", L::Above },
    { K::Dropdown, "Combine 2", P::Main, 6, 189, 80, 13, "MIX +3", L::Above },
    // Vibrato and amplifier envelope
    { K::Dropdown, "VibMode", P::Main, 548, 46, 80, 13, "MODE", L::Above },
    { K::Dropdown, "Attack Shape", P::Main, 710, 46, 50, 13, "A SHAPE", L::Above },
    { K::Dropdown, "Decay Shape", P::Main, 764, 46, 50, 13, "D SHAPE", L::Above },
    { K::Dropdown, "Release Shape", P::Main, 872, 46, 50, 13, "R SHAPE", L::Above },
    { K::Dropdown, "Unison Voices", P::Main, 434, 46, 96, 13, "VOICES", L::Above },
    // Modulation LFO and envelope
    { K::Dropdown, "M LFO Mode", P::Main, 14, 417, 80, 13, "MODE", L::Above },
    { K::Dropdown, "M LFO Waveform", P::Main, 100, 417, 80, 13, "WAVE", L::Above },
    { K::Dropdown, "M Attack Shape", P::Main, 740, 417, 50, 13, "A SHAPE", L::Above },
    { K::Dropdown, "M Decay Shape", P::Main, 804, 417, 50, 13, "D SHAPE", L::Above },
    { K::Dropdown, "M Release Shape", P::Main, 932, 417, 50, 13, "R SHAPE", L::Above },
    // Performance
    { K::Dropdown, "Pitch Wheel Range Up", P::Main, 236, 590, 34, 13, "UP", L::Left },
    { K::Dropdown, "Pitch Wheel Range Down", P::Main, 236, 636, 34, 13, "DOWN", L::Left },
    { K::Dropdown, "Mode", P::Main, 298, 580, 80, 13, "PLAY MODE", L::Above },
    { K::Dropdown, "Polyphony", P::Main, 388, 580, 36, 13, "VOICES", L::Above },
    { K::Dropdown, "Velocity Curve", P::Main, 434, 580, 80, 13, "VELOCITY", L::Above },
    { K::Dropdown, "Transpose", P::Main, 524, 580, 36, 13, "TRANSP", L::Above },
    { K::Wheel, "Modulation", P::Main, 117, 584, 20, 74, "MOD", L::Above },
    { K::Wheel, "Pitch Bend", P::Main, 174, 584, 20, 74, "PITCH", L::Above },

    { K::Knob, "Phase", P::Main, 24, 84, 0, 0, "PHASE", L::Above },
    { K::Knob, "Semitones", P::Main, 97, 88, 0, 0, "SEMI", L::Above },
    { K::Knob, "Finetune", P::Main, 147, 88, 0, 0, "FINE", L::Above },
    { K::Knob, "Level", P::Main, 197, 88, 0, 0, "LEVEL", L::Above },
    { K::Knob, "W3 Semitones", P::Main, 279, 88, 0, 0, "SEMI", L::Above },
    { K::Knob, "W3 Finetune", P::Main, 329, 88, 0, 0, "FINE", L::Above },
    { K::Knob, "W3 Level", P::Main, 379, 88, 0, 0, "LEVEL", L::Above },
    { K::Knob, "VibDepth", P::Main, 550, 88, 0, 0, "DEPTH", L::Above },
    { K::Knob, "VibDelay", P::Main, 600, 88, 0, 0, "DELAY", L::Above },
    { K::Knob, "VibFreq", P::Main, 650, 88, 0, 0, "RATE", L::Above },
    { K::Knob, "Attack", P::Main, 712, 88, 0, 0, "ATTACK", L::Above },
    { K::Knob, "Decay", P::Main, 766, 88, 0, 0, "DECAY", L::Above },
    { K::Knob, "Sustain", P::Main, 820, 88, 0, 0, "SUSTAIN", L::Above },
    { K::Knob, "Release", P::Main, 874, 88, 0, 0, "RELEASE", L::Above },
    { K::Knob, "Unison Spread (cents)", P::Main, 441, 116, 0, 0, "SPREAD", L::Above },
    { K::Knob, "M LFO Delay", P::Main, 18, 464, 0, 0, "DELAY", L::Above },
    { K::Knob, "M LFO Freq", P::Main, 84, 464, 0, 0, "RATE", L::Above },
    { K::Button, "M LFO Fade-in", P::Main, 196, 415, 0, 0, "FADE IN", L::Right },
    { K::Knob, "M LFO Decay", P::Main, 150, 464, 0, 0, "DECAY", L::Above },
    { K::Knob, "M LFO Smooth", P::Main, 216, 464, 0, 0, "SMOOTH", L::Above },
    { K::Knob, "M Attack", P::Main, 742, 464, 0, 0, "ATTACK", L::Above },
    { K::Knob, "M Decay", P::Main, 806, 464, 0, 0, "DECAY", L::Above },
    { K::Knob, "M Sustain", P::Main, 870, 464, 0, 0, "SUSTAIN", L::Above },
    { K::Knob, "M Release", P::Main, 934, 464, 0, 0, "RELEASE", L::Above },
    { K::Knob, "Master", P::Main, 955, 88, 0, 0, "VOLUME", L::Above },
    { K::Button, "MIDI Solo", P::Main, 968, 172, 16, 16, "MIDI SOLO", L::Above },
    { K::Button, "Randomizer Wave Previous", P::Main, 50, 602, 12, 12, "WAVE", L::Left },
    { K::Button, "Randomizer Wave Next", P::Main, 66, 602, 12, 12, "", L::None },
    { K::Button, "Randomizer Tone Previous", P::Main, 50, 632, 12, 12, "TONE", L::Left },
    { K::Button, "Randomizer Tone Next", P::Main, 66, 632, 12, 12, "", L::None },
    { K::Button, "W3 Keytrack", P::Main, 284, 170, 0, 0, "KEY TRK", L::Above },
    { K::Button, "Unison Mode", P::Main, 488, 120, 0, 0, "OCTAVE", L::Above },
    { K::Button, "Random Phase", P::Main, 350, 170, 0, 0, "RND PHASE", L::Above },
    { K::Button, "Modulation 1-4", P::Main, 300, 408, 0, 0, "1-4", L::Inside },
    { K::Button, "Modulation 5-8", P::Main, 344, 408, 0, 0, "5-8", L::Inside },
    { K::Button, "Edit", P::Main, 930, 219, 54, 13, "EDIT", L::Inside },
    { K::Button, "Enable Pitch Range Link", P::Main, 242, 613, 0, 0, "LINK", L::Left },
    { K::Button, "Enable Distortion", P::Main, 643, 574, 0, 0, "DISTORTION", L::Inside },
    { K::Button, "Enable Chorus", P::Main, 733, 574, 0, 0, "CHORUS", L::Inside },
    { K::Button, "Enable Delay", P::Main, 823, 574, 0, 0, "DELAY", L::Inside },
    { K::Button, "Enable Limiter", P::Main, 913, 574, 0, 0, "LIMITER", L::Inside },

    { K::Slider, "Oscillator Leakage", P::Main, 166, 156, 83, 0, "LEAKAGE", L::Left },
    { K::Slider, "Oscillator Drift", P::Main, 166, 178, 83, 0, "DRIFT", L::Left },
    { K::Dropdown, "Portamento Mode", P::Main, 298, 614, 80, 13, "GLIDE MODE", L::Above },
    { K::Slider, "Portamento", P::Main, 388, 612, 83, 0, "GLIDE TIME", L::Above },
    { K::Slider, "Unison Panning Spread", P::Main, 438, 76, 87, 0, "PAN SPREAD", L::Above },

    // Modulation matrix: slots 5 to 8 lie on the places of slots 1 to 4
    { K::Dropdown, "M1 Dst", P::Main, 484, 449, 80, 13, "", L::None },
    { K::Dropdown, "M2 Dst", P::Main, 484, 471, 80, 13, "", L::None },
    { K::Dropdown, "M3 Dst", P::Main, 484, 493, 80, 13, "", L::None },
    { K::Dropdown, "M4 Dst", P::Main, 484, 515, 80, 13, "", L::None },
    { K::Dropdown, "M5 Dst", P::Main, 484, 449, 80, 13, "", L::None },
    { K::Dropdown, "M6 Dst", P::Main, 484, 471, 80, 13, "", L::None },
    { K::Dropdown, "M7 Dst", P::Main, 484, 493, 80, 13, "", L::None },
    { K::Dropdown, "M8 Dst", P::Main, 484, 515, 80, 13, "", L::None },
    { K::Dropdown, "M1 Src 1", P::Main, 300, 449, 80, 13, "", L::None },
    { K::Dropdown, "M1 Src 2", P::Main, 388, 449, 80, 13, "", L::None },
    { K::Dropdown, "M2 Src 1", P::Main, 300, 471, 80, 13, "", L::None },
    { K::Dropdown, "M2 Src 2", P::Main, 388, 471, 80, 13, "", L::None },
    { K::Dropdown, "M3 Src 1", P::Main, 300, 493, 80, 13, "", L::None },
    { K::Dropdown, "M3 Src 2", P::Main, 388, 493, 80, 13, "", L::None },
    { K::Dropdown, "M4 Src 1", P::Main, 300, 515, 80, 13, "", L::None },
    { K::Dropdown, "M4 Src 2", P::Main, 388, 515, 80, 13, "", L::None },
    { K::Dropdown, "M5 Src 1", P::Main, 300, 449, 80, 13, "", L::None },
    { K::Dropdown, "M5 Src 2", P::Main, 388, 449, 80, 13, "", L::None },
    { K::Dropdown, "M6 Src 1", P::Main, 300, 471, 80, 13, "", L::None },
    { K::Dropdown, "M6 Src 2", P::Main, 388, 471, 80, 13, "", L::None },
    { K::Dropdown, "M7 Src 1", P::Main, 300, 493, 80, 13, "", L::None },
    { K::Dropdown, "M7 Src 2", P::Main, 388, 493, 80, 13, "", L::None },
    { K::Dropdown, "M8 Src 1", P::Main, 300, 515, 80, 13, "", L::None },
    { K::Dropdown, "M8 Src 2", P::Main, 388, 515, 80, 13, "", L::None },
    { K::Slider, "M1 Amount", P::Main, 576, 446, 83, 0, "", L::None },
    { K::Slider, "M2 Amount", P::Main, 576, 468, 83, 0, "", L::None },
    { K::Slider, "M3 Amount", P::Main, 576, 490, 83, 0, "", L::None },
    { K::Slider, "M4 Amount", P::Main, 576, 512, 83, 0, "", L::None },
    { K::Slider, "M5 Amount", P::Main, 576, 446, 83, 0, "", L::None },
    { K::Slider, "M6 Amount", P::Main, 576, 468, 83, 0, "", L::None },
    { K::Slider, "M7 Amount", P::Main, 576, 490, 83, 0, "", L::None },
    { K::Slider, "M8 Amount", P::Main, 576, 512, 83, 0, "", L::None },

    // Delay, on the main view under the effect panels
    { K::Button, "Delay Cross", P::Main, 930, 652, 0, 0, "CROSS", L::Inside },
    { K::Button, "Delay Sync", P::Main, 930, 620, 0, 0, "SYNC", L::Inside },
    { K::Knob, "Delay Mix", P::Main, 660, 616, 0, 0, "MIX", L::Above },
    { K::Knob, "Delay Left", P::Main, 720, 616, 0, 0, "LEFT", L::Above },
    { K::Knob, "Delay Right", P::Main, 780, 616, 0, 0, "RIGHT", L::Above },
    { K::Knob, "Delay Feedback", P::Main, 840, 616, 0, 0, "FEEDBACK", L::Above },

    // Effect panels, all on one spot over the delay controls
    { K::Panel, "distortion", P::Main, 643, 598, 0, 0, "DISTORTION", L::None },
    { K::Knob, "Distortion Mix", P::Distortion, 17, 18, 0, 0, "MIX", L::Above },
    { K::Knob, "Distortion Amount", P::Distortion, 77, 18, 0, 0, "AMOUNT", L::Above },
    { K::Knob, "Distortion Tone", P::Distortion, 137, 18, 0, 0, "TONE", L::Above },
    { K::Dropdown, "Distortion Type", P::Distortion, 200, 40, 80, 13, "TYPE", L::Above },
    { K::Panel, "chorus", P::Main, 643, 598, 0, 0, "CHORUS", L::None },
    { K::Knob, "Chorus Mix", P::Chorus, 17, 18, 0, 0, "MIX", L::Above },
    { K::Knob, "Chorus Frequency", P::Chorus, 77, 18, 0, 0, "RATE", L::Above },
    { K::Knob, "Chorus Depth", P::Chorus, 137, 18, 0, 0, "DEPTH", L::Above },
    { K::Panel, "limiter", P::Main, 643, 598, 0, 0, "LIMITER", L::None },
    { K::Knob, "Limit Release", P::Limiter, 17, 18, 0, 0, "RELEASE", L::Above },
    { K::Knob, "Limit Look Ahead", P::Limiter, 77, 18, 0, 0, "LOOKAHEAD", L::Above },
    { K::Button, "Limit Release Shape", P::Limiter, 160, 40, 0, 0, "CURVE", L::Above },

    // Filter 1 and filter 2, one spot; the panels carry no picture, so the
    // background frames the controls of both
    { K::Panel, "filter1", P::Main, 0, 241, 1024, 141, "FILTER 1", L::None },
    { K::Dropdown, "Filter Type", P::Filter1, 116, 34, 52, 13, "TYPE", L::Above },
    { K::Dropdown, "Shape", P::Filter1, 176, 34, 80, 13, "SHAPER", L::Above },
    { K::Knob, "Cutoff", P::Filter1, 118, 69, 0, 0, "CUTOFF", L::Above },
    { K::Knob, "Resonance", P::Filter1, 176, 69, 0, 0, "RESO", L::Above },
    { K::Knob, "Drive", P::Filter1, 234, 69, 0, 0, "DRIVE", L::Above },
    { K::Knob, "Kbd. Track", P::Filter1, 292, 69, 0, 0, "KEY TRK", L::Above },
    { K::Button, "Filter After Amp", P::Filter1, 33, 55, 0, 0, "POST AMP", L::Above },
    { K::Button, "Filter Alt", P::Filter1, 33, 99, 0, 0, "ALT MODEL", L::Above },
    { K::Dropdown, "F LFO Mode", P::Filter1, 358, 34, 80, 13, "MODE", L::Above },
    { K::Dropdown, "F LFO Waveform", P::Filter1, 442, 34, 80, 13, "WAVE", L::Above },
    { K::Knob, "F LFO Depth", P::Filter1, 360, 69, 0, 0, "DEPTH", L::Above },
    { K::Button, "F LFO Fade-in", P::Filter1, 548, 32, 0, 0, "FADE", L::Above },
    { K::Knob, "F LFO Delay", P::Filter1, 414, 69, 0, 0, "DELAY", L::Above },
    { K::Knob, "F LFO Freq", P::Filter1, 468, 69, 0, 0, "RATE", L::Above },
    { K::Knob, "F LFO Smooth", P::Filter1, 522, 69, 0, 0, "SMOOTH", L::Above },
    { K::Dropdown, "F Attack Shape", P::Filter1, 624, 34, 50, 13, "A SHAPE", L::Above },
    { K::Dropdown, "F Decay Shape", P::Filter1, 688, 34, 50, 13, "D SHAPE", L::Above },
    { K::Dropdown, "F Release Shape", P::Filter1, 816, 34, 50, 13, "R SHAPE", L::Above },
    { K::Knob, "Filter Attack", P::Filter1, 626, 69, 0, 0, "ATTACK", L::Above },
    { K::Knob, "Filter Decay", P::Filter1, 690, 69, 0, 0, "DECAY", L::Above },
    { K::Knob, "Filter Sustain", P::Filter1, 754, 69, 0, 0, "SUSTAIN", L::Above },
    { K::Knob, "Filter Release", P::Filter1, 818, 69, 0, 0, "RELEASE", L::Above },
    { K::Knob, "Filter EnvMod", P::Filter1, 940, 69, 0, 0, "ENV AMT", L::Above },

    { K::Panel, "filter2", P::Main, 0, 241, 1024, 141, "FILTER 2", L::None },
    { K::Dropdown, "Filter Type 2", P::Filter2, 116, 34, 52, 13, "TYPE", L::Above },
    { K::Dropdown, "Shape 2", P::Filter2, 176, 34, 80, 13, "SHAPER", L::Above },
    { K::Knob, "Cutoff 2", P::Filter2, 118, 69, 0, 0, "CUTOFF", L::Above },
    { K::Knob, "Resonance 2", P::Filter2, 176, 69, 0, 0, "RESO", L::Above },
    { K::Knob, "Drive 2", P::Filter2, 234, 69, 0, 0, "DRIVE", L::Above },
    { K::Knob, "Kbd. Track 2", P::Filter2, 292, 69, 0, 0, "KEY TRK", L::Above },
    { K::Button, "Filter After Amp 2", P::Filter2, 33, 55, 0, 0, "POST AMP", L::Above },
    { K::Button, "Filter Alt 2", P::Filter2, 33, 99, 0, 0, "ALT MODEL", L::Above },
    { K::Dropdown, "F2 LFO Mode", P::Filter2, 358, 34, 80, 13, "MODE", L::Above },
    { K::Dropdown, "F2 LFO Waveform", P::Filter2, 442, 34, 80, 13, "WAVE", L::Above },
    { K::Knob, "F2 LFO Depth", P::Filter2, 360, 69, 0, 0, "DEPTH", L::Above },
    { K::Button, "F2 LFO Fade-in", P::Filter2, 548, 32, 0, 0, "FADE", L::Above },
    { K::Knob, "F2 LFO Delay", P::Filter2, 414, 69, 0, 0, "DELAY", L::Above },
    { K::Knob, "F2 LFO Freq", P::Filter2, 468, 69, 0, 0, "RATE", L::Above },
    { K::Knob, "F2 LFO Smooth", P::Filter2, 522, 69, 0, 0, "SMOOTH", L::Above },
    { K::Dropdown, "F2 Attack Shape", P::Filter2, 624, 34, 50, 13, "A SHAPE", L::Above },
    { K::Dropdown, "F2 Decay Shape", P::Filter2, 688, 34, 50, 13, "D SHAPE", L::Above },
    { K::Dropdown, "F2 Release Shape", P::Filter2, 816, 34, 50, 13, "R SHAPE", L::Above },
    { K::Knob, "Filter Attack 2", P::Filter2, 626, 69, 0, 0, "ATTACK", L::Above },
    { K::Knob, "Filter Decay 2", P::Filter2, 690, 69, 0, 0, "DECAY", L::Above },
    { K::Knob, "Filter Sustain 2", P::Filter2, 754, 69, 0, 0, "SUSTAIN", L::Above },
    { K::Knob, "Filter Release 2", P::Filter2, 818, 69, 0, 0, "RELEASE", L::Above },
    { K::Knob, "Filter EnvMod 2", P::Filter2, 940, 69, 0, 0, "ENV AMT", L::Above },

    { K::Button, "Enable Filter", P::Main, 22, 244, 0, 0, "FLT 1", L::Inside },
    { K::Button, "Enable Filter 2", P::Main, 61, 244, 0, 0, "FLT 2", L::Inside },

    // Tuning, over the performance controls when shown
    { K::Panel, "tuning", P::Main, 289, 553, 0, 0, "TUNING", L::None },
    { K::Slider, "Tuning C", P::Tuning, 14, 18, 0, 51, "C", L::Above },
    { K::Slider, "Tuning C#", P::Tuning, 39, 18, 0, 51, "C#", L::Above },
    { K::Slider, "Tuning D", P::Tuning, 64, 18, 0, 51, "D", L::Above },
    { K::Slider, "Tuning D#", P::Tuning, 89, 18, 0, 51, "D#", L::Above },
    { K::Slider, "Tuning E", P::Tuning, 114, 18, 0, 51, "E", L::Above },
    { K::Slider, "Tuning F", P::Tuning, 139, 18, 0, 51, "F", L::Above },
    { K::Slider, "Tuning F#", P::Tuning, 164, 18, 0, 51, "F#", L::Above },
    { K::Slider, "Tuning G", P::Tuning, 189, 18, 0, 51, "G", L::Above },
    { K::Slider, "Tuning G#", P::Tuning, 214, 18, 0, 51, "G#", L::Above },
    { K::Slider, "Tuning A", P::Tuning, 239, 18, 0, 51, "A", L::Above },
    { K::Slider, "Tuning A#", P::Tuning, 264, 18, 0, 51, "A#", L::Above },
    { K::Slider, "Tuning B", P::Tuning, 289, 18, 0, 51, "B", L::Above },
    { K::Slider, "Global Finetune", P::Tuning, 314, 18, 0, 51, "FINE", L::Above },
    { K::Button, "ShowTuning", P::Main, 300, 666, 0, 0, "TUNING", L::Right },
    { K::Button, "LockTuning", P::Main, 380, 666, 0, 0, "", L::None },

    // Program display
    { K::Selector, "Program", P::Main, 380, 219, 210, 13, "PROGRAM", L::Left },
    { K::Selector, "Bank", P::Main, 690, 219, 210, 13, "BANK", L::Left },
};

// Worked out from the table, so it follows when rows are added or removed.
inline constexpr std::size_t layoutElementCount = sizeof (layoutElements) / sizeof (layoutElements[0]);

// The panel element a parent stands for (null for the main view).
constexpr const char* panelName (Parent parent)
{
    // The texts must equal the names of the panel rows, as parentBounds passes them to
    // findElement. A misspelt one would not fail to compile; its panel would be treated as the
    // whole view.
    switch (parent)
    {
        case Parent::Main: return nullptr;
        case Parent::Arpeggiator: return "arpeggiator";
        case Parent::Distortion: return "distortion";
        case Parent::Chorus: return "chorus";
        case Parent::Limiter: return "limiter";
        case Parent::Filter1: return "filter1";
        case Parent::Filter2: return "filter2";
        case Parent::Tuning: return "tuning";
    }
    // No enumerator gets this far, as each has a case above. The line gives a defined result for a
    // value cast from elsewhere.
    return nullptr;
}

// The element of that name, or null.
constexpr const LayoutElement* findElement (const char* name)
{
    // The table is searched from the start and the first match is returned, so a second row with
    // the same name could never be found. The pointer refers to the table itself and stays valid;
    // the caller has nothing to release.
    for (const auto& e : layoutElements)
        if (geometry::sameText (e.name, name))
            return &e;
    return nullptr;
}

// The bounds of a parent in main-view coordinates: the whole view, or its panel.
constexpr Rect parentBounds (Parent parent)
{
    // Main has no panel name and goes straight to the last line, as does a panel without a row.
    // For Filter1 the row "filter1" gives 0, 241 with 1024 x 141. The result is in view
    // coordinates only because the panels are themselves placed on the main view; a panel inside
    // another would need its parent's corner added too.
    if (const char* name = panelName (parent))
        if (const LayoutElement* panel = findElement (name))
            return boundsOf (*panel);
    return { 0, 0, 1024, 720 };
}

// An element's bounds in main-view coordinates.
constexpr Rect boundsInView (const LayoutElement& e)
{
    // "Cutoff" at 118, 69 in filter 1 first becomes 110, 69 with 58 x 62. Adding the panel's
    // corner at 0, 241 gives 110, 310 with the same size.
    const Rect local = boundsOf (e);
    // Elements on the main view need no shift, so the panel lookup is skipped for them. Only the
    // corner of this rectangle is used below: the result is not clipped to the panel, so an
    // element reaching beyond its panel still reports its full size.
    const Rect origin = e.parent == Parent::Main ? Rect { 0, 0, 0, 0 } : parentBounds (e.parent);
    return { local.x + origin.x, local.y + origin.y, local.width, local.height };
}

} // namespace skin
