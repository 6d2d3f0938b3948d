#pragma once

#include <juce_graphics/juce_graphics.h>

#include "SkinGeometry.h"

// Shared drawing vocabulary of the skin: themes, lettering and the parts every
// picture is built from. Everything is drawn in logical pixels through a
// scaling transform, so a double-size picture is drawn at its own resolution.
namespace skingen
{

struct Theme
{
    bool dark;
    juce::Colour backdropTop, backdropBottom;
    juce::Colour sectionFill, sectionBorder, sectionHighlight;
    juce::Colour headerText, accent, label, dimLabel, divider;
    juce::Colour displayFill, displayBorder, displayBevel;
};

const Theme& lightTheme();
const Theme& darkTheme();

// The colours of the dark display zones (effect panels, step editor, patches),
// the same in both themes because those pictures are shared by them.
namespace zone
{
const juce::Colour fill { 0xff15181c };
const juce::Colour border { 0xff070809 };
const juce::Colour label { 0xffa9b4bf };
const juce::Colour grid { 0xff262b31 };
} // namespace zone

const juce::Colour accent { 0xff35bdf5 };
const juce::Colour ledOn { 0xff52d2ff };

// A picture being drawn: logical width and height, scale 1 or 2.
class Canvas
{
public:
    Canvas (int logicalWidth, int logicalHeight, int scale, bool opaque = false);

    juce::Graphics& g() { return *graphics; }
    juce::Image& image() { return picture; }
    int scale() const { return pixelScale; }

private:
    juce::Image picture;
    std::unique_ptr<juce::Graphics> graphics;
    int pixelScale;
};

// Lettering with the panel's vector typefaces (loaded from the given folder).
enum class Face
{
    Label,   // condensed bold for control labels
    Header,  // bold for section titles
    Logo
};

bool loadTypefaces (const juce::File& fontFolder);
juce::Font font (Face face, float height);

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               Face face, float height, juce::Colour colour, juce::Justification justification,
               float tracking = 0.04f);

// Parts
void drawSection (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> box, const juce::String& title);
void drawDisplayBox (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> box);
void drawDropArrow (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);
void drawArrowHead (juce::Graphics& g, juce::Point<float> centre, float size, bool pointsRight, juce::Colour colour);
void drawKey (juce::Graphics& g, juce::Rectangle<float> box, bool lit, const juce::String& text);
void drawValuePill (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> box);

juce::Rectangle<float> toFloat (const skin::Rect& r);

} // namespace skingen
