/*
 * Paints the still parts of the panels, from backdrops and section boxes to lettering and the
 * empty frames of the controls, and the patches laid over the main view. Each panel painter opens
 * a Canvas of fixed logical size, lays down the backdrop or dark zone, and draws the controls
 * last, because later drawing covers earlier. drawElements walks the shared layout table, picks
 * the entries of one panel and hands each to the frame painter for its kind. Control positions
 * therefore come from the table, while section boxes, legends and dividers are literal coordinates
 * that must be kept in step with it by hand.
 */
#include "PanelArt.h"

#include "ControlArt.h"

namespace skingen
{
namespace
{
using skin::ElementKind;
using skin::LabelPlace;
using skin::LayoutElement;
using skin::Parent;

// One framed area. The box is in the coordinates of the parent's picture, and the title may be
// empty but not null.
struct Section
{
    Parent parent;
    skin::Rect box;
    const char* title;
};

// The grouped areas of each picture, in that picture's coordinates.
const Section sections[] = {
    { Parent::Main, { 3, 4, 85, 61 }, "ARP" },
    { Parent::Main, { 3, 68, 85, 138 }, "" },
    { Parent::Main, { 91, 4, 334, 202 }, "OSCILLATORS" },
    { Parent::Main, { 428, 4, 108, 202 }, "UNISON" },
    { Parent::Main, { 539, 4, 162, 202 }, "VIBRATO" },
    { Parent::Main, { 704, 4, 224, 202 }, "AMPLIFIER" },
    { Parent::Main, { 931, 4, 90, 202 }, "OUTPUT" },
    { Parent::Main, { 3, 211, 1018, 28 }, "" },
    { Parent::Main, { 3, 242, 99, 136 }, "" },
    { Parent::Main, { 106, 242, 240, 136 }, "FILTER" },
    { Parent::Main, { 350, 242, 250, 136 }, "FILTER LFO" },
    { Parent::Main, { 604, 242, 417, 136 }, "FILTER ENVELOPE" },
    { Parent::Main, { 3, 386, 282, 162 }, "MOD LFO" },
    { Parent::Main, { 288, 386, 429, 162 }, "MODULATION MATRIX" },
    { Parent::Main, { 720, 386, 301, 162 }, "MOD ENVELOPE" },
    { Parent::Main, { 3, 552, 282, 142 }, "CONTROLLERS" },
    { Parent::Main, { 288, 552, 341, 142 }, "PERFORMANCE" },
    { Parent::Main, { 632, 552, 389, 142 }, "EFFECTS" },
    { Parent::Arpeggiator, { 3, 4, 85, 202 }, "ARP" },
    { Parent::Arpeggiator, { 91, 4, 278, 202 }, "ARPEGGIATOR" },
    { Parent::Arpeggiator, { 372, 4, 649, 202 }, "PATTERN" },
};

// Knobs are matched by their layout name, not their label. The answer only decides whether the
// centre dot of the scale is emphasised, so a renamed or new bipolar knob needs its name in this
// list to get that mark.
bool isBipolarKnob (const char* name)
{
    for (const char* bipolar : { "A Swing", "Semitones", "Finetune", "W3 Semitones", "W3 Finetune", "Distortion Tone",
                                 "Drive", "F LFO Depth", "Filter EnvMod", "Drive 2", "F2 LFO Depth", "Filter EnvMod 2" })
        if (skin::geometry::sameText (name, bipolar))
            return true;
    return false;
}

// Decides which horizontal sliders get a value pill at their right. The test on "M" accepts any
// slider name with that first letter, not just the numbered slots, so a new name starting with it
// gets a pill too.
bool isLabelledSlider (const LayoutElement& e)
{
    return skin::geometry::sameText (e.name, "Portamento") || skin::geometry::startsWith (e.name, "M")
        || e.parent == Parent::Tuning;
}

// Accepts names such as "M5 " followed by anything, with a single digit from first to last. The
// checks run from left to right and stop at the first mismatch, so a name shorter than three
// characters is never read past its terminator. A name starting "M10" fails on its third
// character.
bool isModSlot (const char* name, int first, int last)
{
    if (name[0] != 'M' || name[1] < '0' + first || name[1] > '0' + last || name[2] != ' ')
        return false;
    return true;
}

// The second filter and the modulation slots 5 to 8 lie on the places of
// the first filter and slots 1 to 4: their frames are painted once.
bool paintedElsewhere (const LayoutElement& e)
{
    return e.parent == Parent::Filter2 || isModSlot (e.name, 5, 8);
}

juce::Colour labelColour (const Theme& theme) { return theme.label; }

// Letters a control on the outside of its face, the box the control visibly fills. The gap is 3
// units above and 4 at either side, and the 80-unit text boxes are aligned towards the face. The
// label must not be null; an empty one draws nothing.
void drawLabel (juce::Graphics& g, const Theme& theme, const LayoutElement& e, juce::Rectangle<float> face)
{
    if (*e.label == 0)
        return;
    const juce::String text (e.label);
    switch (e.labelPlace)
    {
        case LabelPlace::Above:
            drawText (g, text, { face.getCentreX() - 40.0f, face.getY() - 13.0f, 80.0f, 10.0f }, Face::Label, 8.5f,
                      labelColour (theme), juce::Justification::centred);
            break;
        case LabelPlace::Left:
            drawText (g, text, { face.getX() - 84.0f, face.getCentreY() - 5.0f, 80.0f, 10.0f }, Face::Label, 8.5f,
                      labelColour (theme), juce::Justification::centredRight);
            break;
        case LabelPlace::Right:
            drawText (g, text, { face.getRight() + 4.0f, face.getCentreY() - 5.0f, 80.0f, 10.0f }, Face::Label, 8.5f,
                      labelColour (theme), juce::Justification::centredLeft);
            break;
        // An inside label is lettered by drawButtonFrame as part of the key, so drawing it here as
        // well would double it.
        case LabelPlace::Inside:
        case LabelPlace::None:
            break;
    }
}

// Draws what surrounds a knob but not the knob itself. The knob's centre is 20 right of and 23
// below the element's position plus origin, and dots, well, pill and label are all placed from
// that position.
void drawKnobFrame (juce::Graphics& g, const Theme& theme, const LayoutElement& e, juce::Point<float> origin)
{
    const float cx = origin.x + (float) e.x + 20.0f;
    const float cy = origin.y + (float) e.y + 23.0f;
    // Scale: eleven dots around the knob, the centre one marked on bipolar knobs.
    for (int i = 0; i <= 10; ++i)
    {
        // The same mapping as the pointer uses, so the dots sit at tenths of the range, 27 degrees
        // apart, with dot 5 straight up. The radius of 24.5 puts them outside the groove, whose
        // outer edge is at 21.5.
        const float a = knobAngle ((float) i / 10.0f);
        const float r = 24.5f;
        const bool major = i == 0 || i == 10 || (i == 5 && isBipolarKnob (e.name));
        g.setColour (major ? theme.label : theme.dimLabel.withAlpha (0.8f));
        const float d = major ? 2.0f : 1.3f;
        // The ellipse is placed by its corner, so half the diameter is taken off to centre the dot
        // on the circle.
        g.fillEllipse (cx + std::sin (a) * r - d * 0.5f, cy - std::cos (a) * r - d * 0.5f, d, d);
    }
    // A soft well the knob sits in.
    g.setColour (juce::Colours::black.withAlpha (theme.dark ? 0.35f : 0.10f));
    // The well has a radius of 22 and is centred one unit below the knob's centre.
    g.fillEllipse (cx - 22.0f, cy - 21.0f, 44.0f, 44.0f);
    // Wide enough for eight letters ("10000 ms"), centred under the knob as its text is.
    drawValuePill (g, theme, { cx - 23.0f, origin.y + (float) e.y + 49.0f, 48.0f, 12.0f });
    drawLabel (g, theme, e, { cx - 23.0f, origin.y + (float) e.y - 1.0f, 46.0f, 46.0f });
}

void drawSliderFrame (juce::Graphics& g, const Theme& theme, const LayoutElement& e, juce::Point<float> origin)
{
    const auto b = toFloat (skin::boundsOf (e)).translated (origin.x, origin.y);
    // A height above 0 marks a vertical slider; the horizontal ones carry no height of their own
    // in the layout and take the lower half of this function.
    if (e.height > 0)
    {
        // Vertical: a slot the handle runs in, the centre marked, the value below.
        // Centred under the handle, which is drawn two pixels left of the slider.
        const juce::Rectangle<float> slot (b.getX() + 3.5f, b.getY() - 1.0f, 3.0f, b.getHeight() + 2.0f);
        // Two nested fills make the slot: 4 units wide in the border colour, then 2 wide in the
        // fill colour, leaving an edge of one unit at each side.
        g.setColour (theme.displayBorder);
        g.fillRoundedRectangle (slot.expanded (0.5f), 1.5f);
        g.setColour (theme.displayFill.brighter (0.2f));
        g.fillRoundedRectangle (slot.reduced (0.5f), 1.0f);
        g.setColour (theme.dimLabel);
        g.fillRect (b.getX() - 2.0f, b.getCentreY(), 3.0f, 1.0f);
        g.fillRect (b.getRight() - 1.0f, b.getCentreY(), 3.0f, 1.0f);
        drawValuePill (g, theme, { b.getX() - 5.0f, b.getBottom() + 6.0f, 22.0f, 12.0f });
        // A vertical slider's label goes above it whatever its labelPlace says, as this branch
        // returns before drawLabel is reached.
        drawText (g, e.label, { b.getCentreX() - 15.0f, b.getY() - 14.0f, 30.0f, 10.0f }, Face::Label, 8.5f,
                  theme.label, juce::Justification::centred);
        return;
    }
    // Horizontal: a groove under the one-pixel value track at half the handle height.
    const float trackY = b.getY() + 9.0f;
    // The groove is 4 units high, from 7.5 to 11.5 below the slider's top, and reaches one unit
    // past each end of the bounds.
    const juce::Rectangle<float> groove (b.getX() - 1.0f, trackY - 1.5f, b.getWidth() + 2.0f, 4.0f);
    g.setColour (theme.displayBevel.withAlpha (theme.dark ? 0.4f : 0.9f));
    g.fillRoundedRectangle (groove.translated (0.0f, 0.5f), 2.0f);
    g.setColour (theme.displayBorder);
    g.fillRoundedRectangle (groove, 2.0f);
    g.setColour (theme.displayFill.brighter (0.15f));
    g.fillRect (groove.reduced (1.0f, 1.0f));
    const bool bipolar = isModSlot (e.name, 1, 8);
    g.setColour (theme.dimLabel);
    for (int i = 0; i <= 4; ++i)
    {
        // Five marks, inset by 4 units at both ends. On a slider 100 wide they fall at 4, 27, 50,
        // 73 and 96 from its left edge.
        const float x = b.getX() + 4.0f + (b.getWidth() - 8.0f) * (float) i / 4.0f;
        // The end marks are longer; the middle one is too on modulation slots, whose amount has
        // its zero there.
        const bool major = i == 0 || i == 4 || (bipolar && i == 2);
        g.fillRect (x - 0.5f, groove.getBottom() + 2.0f, 1.0f, major ? 3.0f : 2.0f);
    }
    if (isLabelledSlider (e))
        drawValuePill (g, theme, { b.getRight() + 3.0f, b.getY() + 5.0f, 51.0f, 12.0f });
    // This face is centred 9 units below the slider's top, the height of the track, so labels to
    // the left or right line up with the groove.
    drawLabel (g, theme, e, { b.getX(), b.getY() + 1.0f, b.getWidth(), 16.0f });
}

void drawDropdownFrame (juce::Graphics& g, const Theme& theme, const LayoutElement& e, juce::Point<float> origin)
{
    const auto b = toFloat (skin::boundsOf (e)).translated (origin.x, origin.y);
    drawDisplayBox (g, theme, b);
    drawDropArrow (g, b, theme.dark ? juce::Colour (0xff8fa3b5) : juce::Colour (0xffa8b6c4));
    drawLabel (g, theme, e, b);
}

void drawSelectorFrame (juce::Graphics& g, const Theme& theme, const LayoutElement& e, juce::Point<float> origin)
{
    const auto b = toFloat (skin::boundsOf (e)).translated (origin.x, origin.y);
    drawDisplayBox (g, theme, b);
    // Two step buttons at the left, each 13 pixels wide, then the list.
    const auto arrowColour = juce::Colour (0xffc3d0dc);
    for (int i = 0; i < 2; ++i)
    {
        // For a selector starting at x = 100 the keys cover 100 to 113 and 113 to 126, and the
        // second one's arrow points right. The separators drawn afterwards mark the start of the
        // second key and of the list.
        const juce::Rectangle<float> key (b.getX() + 13.0f * (float) i, b.getY(), 13.0f, b.getHeight());
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (key.reduced (1.0f));
        drawArrowHead (g, key.getCentre(), 6.0f, i == 1, arrowColour);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (b.getX() + 13.0f, b.getY() + 1.0f, 1.0f, b.getHeight() - 2.0f);
    g.fillRect (b.getX() + 26.0f, b.getY() + 1.0f, 1.0f, b.getHeight() - 2.0f);
    drawDropArrow (g, b, theme.dark ? juce::Colour (0xff8fa3b5) : juce::Colour (0xffa8b6c4));
    drawLabel (g, theme, e, b);
}

// Draws a button in its unlit state. Names decide the form: randomizer and switch keys carry an
// arrow, the two edit keys a word with a drop arrow, and the rest a plain key with its label if
// that belongs inside.
void drawButtonFrame (juce::Graphics& g, const Theme& theme, const LayoutElement& e, juce::Point<float> origin)
{
    if (*e.label == 0 && e.labelPlace == LabelPlace::None && skin::buttonImageSize (e.name).width == 0
        && ! skin::geometry::startsWith (e.name, "Randomizer"))
        return; // a name with no picture and no role paints nothing
    const auto b = toFloat (skin::boundsOf (e)).translated (origin.x, origin.y);
    using skin::geometry::sameText;
    using skin::geometry::startsWith;
    if (startsWith (e.name, "Randomizer"))
    {
        // Only names containing "Next" point right; every other randomizer key points left.
        const bool next = std::strstr (e.name, "Next") != nullptr;
        drawKey (g, b, false, {});
        g.setColour (juce::Colour (0xff2b3036));
        // Covers the inside of the key with a flat colour before the arrow goes on, leaving a rim
        // of 2 units from drawKey.
        g.fillRect (b.reduced (2.0f));
        drawArrowHead (g, b.getCentre(), 6.0f, next, juce::Colour (0xffd5dde5));
    }
    else if (startsWith (e.name, "A Switch"))
    {
        drawKey (g, b, false, {});
        g.setColour (juce::Colour (0xff2b3036));
        g.fillRect (b.reduced (2.0f));
        // The arrow points right on the main view and left on any other panel, so one name serves
        // both directions of the switch.
        drawArrowHead (g, b.getCentre(), 6.0f, e.parent == Parent::Main, juce::Colour (0xffd5dde5));
    }
    else
    {
        const bool menuKey = sameText (e.name, "Edit") || sameText (e.name, "A Edit");
        // Menu keys pass no text here, because the flat fill below would cover it; their word is
        // drawn after that fill.
        drawKey (g, b, false, e.labelPlace == LabelPlace::Inside && ! menuKey ? juce::String (e.label) : juce::String());
        if (menuKey)
        {
            // A menu key: no lamp, the word and a small arrow.
            g.setColour (juce::Colour (0xff2f343a));
            g.fillRect (b.reduced (2.0f, 3.0f));
            // Trimming 10 units from the right centres the word in what is left, so the arrow has
            // room beside it.
            drawText (g, e.label, b.withTrimmedRight (10.0f), Face::Label, 8.0f, juce::Colour (0xffd5dde5),
                      juce::Justification::centred);
            // The negative trim widens the box by 2 units to the right.
            drawDropArrow (g, b.withTrimmedRight (-2.0f), juce::Colour (0xffd5dde5));
        }
    }
    drawLabel (g, theme, e, b);
}

// Takes no origin, unlike the other frame painters, so a wheel's layout position must already be
// in the coordinates of the picture being painted.
void drawWheelFrame (juce::Graphics& g, const Theme& theme, const LayoutElement& e)
{
    const auto b = toFloat (skin::boundsOf (e));
    g.setColour (theme.displayBevel.withAlpha (theme.dark ? 0.4f : 0.9f));
    g.fillRoundedRectangle (b.expanded (3.0f).translated (0.0f, 1.0f), 4.0f);
    g.setColour (theme.displayBorder);
    g.fillRoundedRectangle (b.expanded (3.0f), 4.0f);
    g.setColour (juce::Colour (0xff050607));
    g.fillRoundedRectangle (b.expanded (1.0f), 3.0f);
    // The negative trim raises the top of the face by 4 units, so a label above the wheel clears
    // the surround, which reaches 3 units beyond the bounds.
    drawLabel (g, theme, e, b.withTrimmedTop (-4.0f));
}

// Draws the frames of one panel in table order. The main view also takes in the first filter's
// controls, since that filter is painted as part of the background.
void drawElements (juce::Graphics& g, const Theme& theme, Parent parent, juce::Point<float> origin = {})
{
    for (const auto& e : skin::layoutElements)
    {
        const bool here = e.parent == parent || (parent == Parent::Main && e.parent == Parent::Filter1);
        if (! here || paintedElsewhere (e))
            continue;
        // Filter positions are relative to the filter's own area, which starts 241 units down the
        // main view, so a filter control at y = 20 is drawn at y = 261.
        const juce::Point<float> o = e.parent == Parent::Filter1 ? juce::Point<float> (0.0f, 241.0f) : origin;
        // The delay controls sit in the effects' dark window, lettered as it is.
        const bool inZone = parent == Parent::Main && e.parent == Parent::Main
                         && skin::boundsOf (*skin::findElement ("distortion")).intersects (skin::boundsOf (e));
        // Only elements placed directly on the main view are tested against the window, because
        // filter positions count from another origin and could seem to overlap it. The
        // "distortion" entry must exist in the layout, as the lookup is dereferenced unchecked by
        // a null test.
        const Theme& t = inZone ? darkTheme() : theme;
        switch (e.kind)
        {
            case ElementKind::Knob: drawKnobFrame (g, t, e, o); break;
            case ElementKind::Slider: drawSliderFrame (g, t, e, o); break;
            case ElementKind::Dropdown: drawDropdownFrame (g, t, e, o); break;
            case ElementKind::Selector: drawSelectorFrame (g, t, e, o); break;
            case ElementKind::Button: drawButtonFrame (g, t, e, o); break;
            case ElementKind::Wheel: drawWheelFrame (g, t, e); break;
            // These kinds have no frame to draw: they are whole areas with pictures of their own,
            // or the step editor that paintArpeggiatorPanel builds itself.
            case ElementKind::Panel:
            case ElementKind::Patch:
            case ElementKind::ArpeggiatorSteps: break;
        }
    }
}

void drawBackdrop (juce::Graphics& g, const Theme& theme, float width, float height)
{
    g.setGradientFill (juce::ColourGradient (theme.backdropTop, 0.0f, 0.0f, theme.backdropBottom, 0.0f, height, false));
    g.fillRect (0.0f, 0.0f, width, height);
}

void drawSections (juce::Graphics& g, const Theme& theme, Parent parent)
{
    for (const auto& s : sections)
        if (s.parent == parent)
            drawSection (g, theme, toFloat (s.box), s.title);
}

// Draws a dark window: the fill is inset by one unit, which leaves the first fill showing as a
// border. A title goes to the lower right corner, ending 8 units from the right edge; an empty one
// is skipped.
void drawZone (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& title)
{
    g.setColour (zone::border);
    g.fillRoundedRectangle (box, 3.0f);
    g.setGradientFill (juce::ColourGradient (zone::fill.brighter (0.05f), 0.0f, box.getY(), zone::fill, 0.0f, box.getBottom(), false));
    g.fillRoundedRectangle (box.reduced (1.0f), 2.5f);
    if (title.isNotEmpty())
        drawText (g, title, { box.getRight() - 150.0f, box.getBottom() - 15.0f, 142.0f, 11.0f }, Face::Header, 9.0f,
                  accent.withAlpha (0.75f), juce::Justification::centredRight, 0.18f);
}

// The name, its underline and the subtitle are placed for the strip at y = 211 to 239 in the
// sections table, so moving that strip means moving these too.
void drawLogo (juce::Graphics& g, const Theme& theme)
{
    drawText (g, "VARNEL", { 14.0f, 213.0f, 120.0f, 24.0f }, Face::Logo, 17.0f, theme.headerText,
              juce::Justification::centredLeft, 0.28f);
    g.setColour (theme.accent);
    g.fillRect (14.0f, 232.0f, 22.0f, 2.0f);
    drawText (g, "POLYPHONIC SYNTHESIZER", { 128.0f, 214.0f, 150.0f, 22.0f }, Face::Label, 8.0f, theme.dimLabel,
              juce::Justification::centredLeft, 0.2f);
}

// Column heads and the signs between the columns of the slot list. The columns are fixed here, so
// they must follow any move of the slot controls in the layout.
void drawMatrixLegend (juce::Graphics& g, const Theme& theme)
{
    const float headY = 432.0f;
    drawText (g, "SLOTS", { 388.0f, 408.0f, 60.0f, 14.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centredLeft);
    drawText (g, "SOURCE 1", { 300.0f, headY, 80.0f, 10.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centred);
    drawText (g, "SOURCE 2", { 388.0f, headY, 80.0f, 10.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centred);
    drawText (g, "DESTINATION", { 484.0f, headY, 80.0f, 10.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centred);
    drawText (g, "AMOUNT", { 576.0f, headY, 83.0f, 10.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centred);
    for (int row = 0; row < 4; ++row)
    {
        // The middle of each row: 455.5 for the first, then 477.5, 499.5 and 521.5.
        const float y = 449.0f + 22.0f * (float) row + 6.5f;
        // Source 1 times source 2, into the destination.
        g.setColour (theme.dimLabel);
        g.drawLine (382.0f, y - 2.0f, 386.0f, y + 2.0f, 1.2f);
        g.drawLine (382.0f, y + 2.0f, 386.0f, y - 2.0f, 1.2f);
        g.fillRect (471.0f, y - 0.5f, 7.0f, 1.0f);
        drawArrowHead (g, { 479.5f, y }, 5.0f, true, theme.dimLabel);
    }
}

void drawControllerLegend (juce::Graphics& g, const Theme& theme)
{
    drawText (g, "RANDOMIZE", { 10.0f, 576.0f, 80.0f, 10.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centred);
    g.setColour (theme.divider);
    g.fillRect (96.0f, 572.0f, 1.0f, 112.0f);
    g.fillRect (204.0f, 572.0f, 1.0f, 112.0f);
    drawText (g, "BEND RANGE", { 206.0f, 574.0f, 76.0f, 10.0f }, Face::Label, 8.5f, theme.label, juce::Justification::centred);
}

// The curve is given in fractions of the area, so it scales with it: it peaks at 20 percent of the
// width, levels off at 55 percent of the height from 45 to 75 percent, and falls to the base at
// the right edge. In the 200 x 30 area at x = 716 the peak is at x = 756.
void drawEnvelopeIcon (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area)
{
    juce::Path p;
    const float x = area.getX(), y = area.getBottom(), w = area.getWidth(), h = area.getHeight();
    p.startNewSubPath (x, y);
    p.quadraticTo (x + w * 0.1f, y - h * 0.9f, x + w * 0.2f, y - h);
    p.quadraticTo (x + w * 0.3f, y - h * 0.5f, x + w * 0.45f, y - h * 0.55f);
    p.lineTo (x + w * 0.75f, y - h * 0.55f);
    p.quadraticTo (x + w * 0.85f, y - h * 0.1f, x + w, y);
    g.setColour (theme.accent.withAlpha (0.55f));
    g.strokePath (p, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Two full sine periods as 48 short lines, 24 for each period. The sine is subtracted because y
// grows downwards, so the wave starts by rising.
void drawWaveIcon (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area)
{
    juce::Path p;
    for (int i = 0; i <= 48; ++i)
    {
        const float t = (float) i / 48.0f;
        const float px = area.getX() + area.getWidth() * t;
        const float py = area.getCentreY() - std::sin (t * juce::MathConstants<float>::twoPi * 2.0f) * area.getHeight() * 0.5f;
        if (i == 0)
            p.startNewSubPath (px, py);
        else
            p.lineTo (px, py);
    }
    g.setColour (theme.accent.withAlpha (0.55f));
    g.strokePath (p, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Builds the main view. Sections go over the backdrop, the legends and icons over the sections,
// and the control frames over everything.
juce::Image paintBackground (const Theme& theme, int scale)
{
    Canvas canvas (1024, 720, scale, true);
    auto& g = canvas.g();
    drawBackdrop (g, theme, 1024.0f, 720.0f);
    drawSections (g, theme, Parent::Main);
    drawLogo (g, theme);
    drawMatrixLegend (g, theme);
    drawControllerLegend (g, theme);
    drawEnvelopeIcon (g, theme, { 716.0f, 162.0f, 200.0f, 30.0f });
    // The envelope amount stands apart from the four stages it scales.
    g.setColour (theme.divider);
    g.fillRect (896.0f, 266.0f, 1.0f, 104.0f);
    drawWaveIcon (g, theme, { 552.0f, 166.0f, 136.0f, 22.0f });

    // Delay lives on the main view in the effects' dark window.
    const auto effects = toFloat (skin::boundsOf (*skin::findElement ("distortion")));
    // Must come before drawElements, or it would paint over the delay controls. It uses the same
    // bounds that drawElements tests to pick the dark theme, so the window and its lettering stay
    // together if the entry moves.
    drawZone (g, effects, "DELAY");
    drawElements (g, theme, Parent::Main);
    return canvas.image();
}

juce::Image paintArpeggiatorPanel (const Theme& theme, int scale)
{
    Canvas canvas (1024, 210, scale, true);
    auto& g = canvas.g();
    drawBackdrop (g, theme, 1024.0f, 210.0f);
    drawSections (g, theme, Parent::Arpeggiator);

    // The pattern window behind the step editor: 32 cells of 19 pixels,
    // bars standing on the line 128 pixels below its top, footer pads below.
    const auto steps = skin::boundsOf (*skin::findElement ("A Bars"));
    const float x0 = (float) steps.x, y0 = (float) steps.y;
    drawZone (g, { x0 - 2.0f, y0 - 2.0f, 612.0f, 133.0f }, {});
    for (int i = 0; i <= 32; ++i)
    {
        g.setColour (i % 4 == 0 ? zone::grid.brighter (0.25f) : zone::grid);
        // There are 33 lines for 32 cells. The last is pulled back by one unit, to x0 + 607, so
        // that it closes the final cell inside the 608-unit grid. Every fourth line is brighter,
        // in step with the downbeat pads.
        g.fillRect (x0 + 19.0f * (float) i - (i == 32 ? 1.0f : 0.0f), y0, 1.0f, 128.0f);
    }
    for (int v : { 32, 64, 96 })
    {
        g.setColour (v == 64 ? zone::grid.brighter (0.25f) : zone::grid);
        // One unit of height stands for one step of value, so value v lies at y0 + 128 - v and the
        // brighter line at 64 is halfway up.
        g.fillRect (x0, y0 + 128.0f - (float) v, 608.0f, 1.0f);
    }
    for (int v : { 0, 64, 127 })
        drawText (g, juce::String (v), { x0 + 611.0f, y0 + 123.0f - (float) v, 26.0f, 10.0f }, Face::Label, 8.0f,
                  theme.dimLabel, juce::Justification::centredLeft);
    g.setColour (zone::border);
    // A tray of 22 units behind pads of 20, leaving one unit above and below them.
    g.fillRoundedRectangle (x0 - 1.0f, y0 + 134.0f, 611.0f, 22.0f, 2.0f);
    for (int step = 0; step < 32; ++step)
        drawStepPad (g, step, { x0 + 19.0f * (float) step, y0 + 135.0f, 19.0f, 20.0f }, false);

    drawElements (g, theme, Parent::Arpeggiator);
    return canvas.image();
}

juce::Image paintTuningPanel (const Theme& theme, int scale)
{
    Canvas canvas (336, 96, scale, true);
    auto& g = canvas.g();
    drawBackdrop (g, theme, 336.0f, 96.0f);
    // The section covers the whole picture, so the backdrop is left visible only where the
    // section's own drawing does not reach.
    drawSection (g, theme, { 0.0f, 0.0f, 336.0f, 96.0f }, {});
    g.setColour (theme.divider);
    g.fillRect (305.0f, 6.0f, 1.0f, 84.0f);
    drawElements (g, theme, Parent::Tuning);
    return canvas.image();
}

// Takes no theme and always draws with the dark one, so one picture serves both. The controls are
// placed in the effect panel's own coordinates.
juce::Image paintEffectPanel (Parent effect, int scale)
{
    Canvas canvas (355, 96, scale, true);
    auto& g = canvas.g();
    // The limiter is the fallback: any parent other than distortion or chorus gets its title.
    const char* title = effect == Parent::Distortion ? "DISTORTION" : effect == Parent::Chorus ? "CHORUS" : "LIMITER";
    drawZone (g, { 0.0f, 0.0f, 355.0f, 96.0f }, title);
    drawElements (g, darkTheme(), effect);
    return canvas.image();
}

juce::Image paintNoisePatch (int scale)
{
    // Over the pitch knobs' labels when the oscillator plays noise.
    Canvas canvas (101, 18, scale);
    auto& g = canvas.g();
    g.setColour (zone::border);
    g.fillRoundedRectangle (0.0f, 0.0f, 101.0f, 18.0f, 3.0f);
    g.setColour (zone::fill);
    g.fillRoundedRectangle (1.0f, 1.0f, 99.0f, 16.0f, 2.5f);
    // The two captions are centred at x = 25 and x = 75, one in each half of the patch.
    drawText (g, "COLOR", { 0.0f, 4.0f, 50.0f, 10.0f }, Face::Label, 8.5f, accent, juce::Justification::centred);
    drawText (g, "DECAY", { 50.0f, 4.0f, 50.0f, 10.0f }, Face::Label, 8.5f, accent, juce::Justification::centred);
    return canvas.image();
}

juce::Image paintSuper7Patch (int scale)
{
    // Over the unison controls that the seven-saw mode does not use; the
    // voices list and the spread knob stay above it.
    Canvas canvas (100, 116, scale);
    auto& g = canvas.g();
    const auto& theme = darkTheme();
    const auto patch = skin::boundsOf (*skin::findElement ("Super7"));
    // Shifts main view coordinates into the patch: with the patch at (430, 80), a control at (436,
    // 90) would be drawn at (6, 10). Layout changes to the controls or the patch are thus followed
    // automatically.
    const juce::Point<float> origin ((float) -patch.x, (float) -patch.y);
    g.setColour (zone::border);
    g.fillRoundedRectangle (0.0f, 0.0f, 100.0f, 116.0f, 3.0f);
    g.setColour (zone::fill);
    g.fillRoundedRectangle (1.0f, 1.0f, 98.0f, 114.0f, 2.5f);

    const auto voices = toFloat (skin::boundsOf (*skin::findElement ("Unison Voices"))).translated (origin.x, origin.y);
    // The patch hides the background's own frame for the voices list, so the box and its arrow are
    // painted again at the same place.
    drawDisplayBox (g, theme, voices);
    drawDropArrow (g, voices, juce::Colour (0xff8fa3b5));
    drawText (g, "SUPER 7", { 4.0f, 22.0f, 92.0f, 16.0f }, Face::Header, 12.0f, accent, juce::Justification::centred, 0.15f);
    drawText (g, "SEVEN SAW STACK", { 4.0f, 38.0f, 92.0f, 10.0f }, Face::Label, 7.5f, zone::label,
              juce::Justification::centred, 0.1f);

    // This is a copy of the layout entry, so the new label stays local to this picture and the
    // table keeps its own.
    auto knob = *skin::findElement ("Unison Spread (cents)");
    knob.label = "DETUNE";
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, 100, 116);
    drawKnobFrame (g, theme, knob, origin);
    return canvas.image();
}

} // namespace skingen
