/*
 * Builds a still picture of the editor from the finished skin pictures, so the artwork can be
 * checked against the geometry table. composePreview lays down the background, then walks
 * skin::layoutElements and hands the chosen elements to drawWidget, which selects the drawing for
 * the element's kind and passes it to a Composer. The Composer owns the canvas and its scale, so
 * the rest of the code works in 1024 x 720 units. Demo values and texts come from the table
 * entries, not from chance, so repeated runs agree. Painting order matters, because later pictures
 * cover earlier ones.
 */
#include "Preview.h"

#include "SkinGeometry.h"

namespace skingen
{
namespace
{
using skin::ElementKind;
using skin::Parent;

// Keeps only a reference to the picture map, so the map has to outlive it.
class Composer
{
public:
    Composer (const std::map<juce::String, juce::Image>& pics, int s)
        : pictures (pics), scale (s), image (juce::Image::RGB, 1024 * s, 720 * s, true, juce::SoftwareImageType()),
          g (image)
    {
        // Lets callers go on passing 1024 x 720 positions at any scale: at scale 2 a picture
        // placed at x 643 lands on pixel 1286.
        g.addTransform (juce::AffineTransform::scale ((float) s));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    }

    // Prefers the double-size twin on an enlarged canvas and falls back to the standard picture
    // where there is no twin. If the standard name is missing as well, at() throws
    // std::out_of_range.
    const juce::Image& picture (const juce::String& name) const
    {
        const auto twin = pictures.find (name + "_2x");
        if (scale > 1 && twin != pictures.end())
            return twin->second;
        return pictures.at (name);
    }

    void place (const juce::String& name, float x, float y)
    {
        const auto& img = picture (name);
        // kk is the number of picture pixels to one unit. It repeats the choice made in picture(),
        // so the two tests have to change together, or pictures would come out at double or half
        // size.
        const int kk = scale > 1 && pictures.count (name + "_2x") ? 2 : 1;
        g.drawImage (img, juce::Rectangle<float> (x, y, (float) img.getWidth() / (float) kk, (float) img.getHeight() / (float) kk));
    }

    // Draws one frame of a strip of 128 frames stacked from top to bottom, so f has to stay within
    // 0 to 127.
    void frame (const juce::String& name, int f, float x, float y, float w)
    {
        const auto& img = picture (name);
        const int kk = scale > 1 && pictures.count (name + "_2x") ? 2 : 1;
        // knobBodyStrip is 5888 high, which gives 46 per frame. Its twin is 11776 high, which
        // gives 92, and dividing by kk brings that back to 46 units.
        const int fh = img.getHeight() / 128;
        g.drawImage (img, (int) x, (int) y, (int) w, fh / kk, 0, f * fh, img.getWidth(), fh);
    }

    // The widgets' text routine: 6 x 10 cells, the sixth column never drawn.
    void text (const juce::String& s, int x, int y, const juce::String& fontName)
    {
        const auto& font = fontName == "polyphonyFont" ? pictures.at (fontName) : picture (fontName);
        // The height of the sheet decides the cell size, not the canvas scale: polyphonyFont has
        // no twin and is read in 6 x 10 cells even at scale 2.
        const bool twin = font.getHeight() == 20;
        for (auto c : s)
        {
            // The sheet starts at the space character, so 'A' (65) is cell 33, read from x 198 in
            // the standard sheet. Codes 128 to 255 turn negative through the signed char and fail
            // the test below.
            const int cell = (int) (signed char) (c & 0xff) - 32;
            if (cell >= 0 && cell < 95)
            {
                if (twin)
                    g.drawImage (font, x, y, 6, 10, 12 * cell, 0, 12, 20);
                else
                    g.drawImage (font, x, y, 5, 10, 6 * cell, 0, 5, 10);
            }
            // Characters without a cell still advance, which keeps the text width at 6 times its
            // length, as the centring in drawWidget expects.
            x += 6;
        }
    }

    const std::map<juce::String, juce::Image>& pictures;
    int scale;
    // Has to stay declared before g, which is constructed on it.
    juce::Image image;
    juce::Graphics g;
};

// Keeps the low seven bits of the name's hash, which gives 0 to 127 and drops the sign. The same
// name gives the same frame each time, so a knob's pointer and its text agree.
int demoFrame (const char* name)
{
    return (int) (juce::String (name).hashCode() & 0x7f);
}

// Name prefixes are tested before kind and width, so a listed name keeps its text however narrow
// the element is; drawWidget cuts it to fit.
juce::String demoText (const skin::LayoutElement& e)
{
    using skin::geometry::startsWith;
    // "Waveform " fills indices 0 to 8, so index 9 is the digit that follows.
    if (startsWith (e.name, "Waveform"))
        return e.name[9] == '3' ? "SQUARE" : "SAW";
    if (startsWith (e.name, "Program"))
        return "001. Warm Init Pad";
    if (startsWith (e.name, "Bank"))
        return "Factory.zip";
    if (startsWith (e.name, "A Preset"))
        return "001. Up Down 16th";
    // Frame 30 reads "30 ms" and frame 31 reads "31", so the preview shows readings with and
    // without a unit.
    if (e.kind == ElementKind::Knob)
        return juce::String (demoFrame (e.name)) + (demoFrame (e.name) % 3 == 0 ? " ms" : "");
    if (e.kind == ElementKind::Slider)
        return "+" + juce::String (demoFrame (e.name) % 50);
    if (e.width <= 36)
        return juce::String (demoFrame (e.name) % 24);
    return juce::String (e.label).isNotEmpty() ? juce::String (e.label) : juce::String ("LFO 1");
}

// Returns nullptr for a button without a lit picture, which drawWidget then leaves alone. The
// picture names have to match those in pictureSpecs, or the lookup in the Composer throws.
const char* onImageOf (const char* name)
{
    using skin::geometry::sameText;
    struct Pair { const char* button; const char* picture; };
    static const Pair pairs[] = {
        { "Enable Filter", "enableFilterOn" }, { "Enable Filter 2", "enableFilter2On" },
        { "Enable Limiter", "enableLimiterOn" }, { "Enable Chorus", "enableChorusOn" },
        { "Enable Delay", "enableDelayOn" }, { "Enable Distortion", "enableDistortionOn" },
        { "Enable Pitch Range Link", "pitchRangeLinkOn" }, { "Random Phase", "randomPhaseOn" },
        { "Unison Mode", "unisonModeOn" }, { "Filter After Amp", "filterAfterAmpOn" },
        { "Filter After Amp 2", "filterAfterAmpOn" }, { "Delay Sync", "delaySyncOn" }, { "Delay Cross", "delayCrossOn" },
        { "Modulation 1-4", "modulation14On" }, { "Modulation 5-8", "modulation58On" }, { "W3 Keytrack", "w3KeytrackOn" },
        { "A Enabled", "arpEnabledOn" }, { "A Enabled 2", "arpEnabledOn" }, { "MIDI Solo", "midiSoloOn" },
        { "A Edit V", "arpEditVOn" }, { "A Edit 1", "arpEdit1On" }, { "A Edit 2", "arpEdit2On" },
        { "Limit Release Shape", "limitReleaseShapeOn" }, { "Filter Alt", "filterAltOn" }, { "Filter Alt 2", "filterAltOn" },
        { "F LFO Fade-in", "lfoFadeInOn" }, { "F2 LFO Fade-in", "lfoFadeInOn" }, { "M LFO Fade-in", "lfoFadeInOn" },
        { "A Lock", "arpLockOn" }, { "ShowTuning", "showTuningOn" },
    };
    for (const auto& p : pairs)
        if (sameText (p.button, name))
            return p.picture;
    return nullptr;
}

bool visibleIn (Parent parent, bool arp)
{
    switch (parent)
    {
        case Parent::Main:
        case Parent::Filter1: return true;
        case Parent::Arpeggiator:
        case Parent::Chorus:
        case Parent::Tuning: return arp;
        case Parent::Distortion:
        case Parent::Limiter:
        case Parent::Filter2: return false;
    }
    return false;
}

void drawWidget (Composer& c, const skin::LayoutElement& e, bool arp)
{
    using skin::geometry::sameText;
    using skin::geometry::startsWith;
    const auto b = skin::boundsInView (e);
    const int f = demoFrame (e.name);
    switch (e.kind)
    {
        case ElementKind::Knob:
        {
            const bool bipolar = sameText (e.name, "Semitones") || sameText (e.name, "Finetune") || sameText (e.name, "Drive")
                              || sameText (e.name, "A Swing") || sameText (e.name, "Filter EnvMod");
            // Body, arc and pointer are stacked in this order with the same frame, so the pointer
            // ends up on top.
            c.frame ("knobBodyStrip", f, (float) b.x + 5, (float) b.y, 46);
            c.frame (bipolar ? "knobArcBipolarStrip" : "knobArcUnipolarStrip", f, (float) b.x + 5, (float) b.y, 46);
            c.frame ("knobPointerStrip", f, (float) b.x + 5, (float) b.y, 46);
            const auto t = demoText (e);
            // Half of the 58 unit width less 3 units per character centres the text: "30 ms"
            // starts 29 - 15 = 14 units in.
            c.text (t, b.x + 58 / 2 - t.length() * 3, b.y + 50, "whiteFont");
            break;
        }
        case ElementKind::Wheel:
            c.frame ("wheelStrip", sameText (e.name, "Pitch Bend") ? 64 : 30, (float) b.x, (float) b.y, 20);
            break;
        case ElementKind::Slider:
        {
            // Leaves out the rows from M5 up, in step with Modulation 1-4 being the lit button.
            // The test compares character codes, so a letter after the M passes it too.
            if (startsWith (e.name, "M") && e.name[1] >= '5')
                break;
            const bool vertical = e.height > 0;
            const int length = vertical ? b.height : b.width;
            // Keeps the handle 4 units from either end: for a length of 83, frame 0 gives 4, frame
            // 64 gives 41 and frame 127 gives 79.
            const int p = 4 + (f * (length - 8)) / 127;
            if (vertical)
                c.place ("sliderHandle", (float) b.x - 2, (float) (b.y + p - 9 - 1));
            else
            {
                const auto& track = c.picture ("sliderTrackHorizontal");
                const int kk = track.getHeight() == 2 ? 2 : 1;
                // Cuts the track off at the handle instead of squeezing it: with p at 41 the twin
                // supplies its first 82 pixels.
                c.g.drawImage (track, b.x, b.y + 9, p, 1, 0, 0, p * kk, track.getHeight());
                c.place ("sliderHandle", (float) (b.x + p - 4 - 2), (float) b.y - 1);
            }
            const bool labelled = sameText (e.name, "Portamento") || startsWith (e.name, "M") || e.parent == Parent::Tuning;
            if (labelled)
            {
                const auto t = demoText (e);
                if (vertical)
                    c.text (t, b.x + 4 - t.length() * 3 + 2, b.y + b.height + 7, "whiteFont");
                else
                    c.text (t, b.x + b.width + 6, b.y + 6, "whiteFont");
            }
            break;
        }
        case ElementKind::Dropdown:
        {
            if (startsWith (e.name, "M") && e.name[1] >= '5')
                break;
            const auto t = demoText (e).toUpperCase();
            // Leaves 6 units before the text and 14 after it; a width of 92 holds 72 / 6 = 12
            // characters.
            const int maxChars = (b.width - 14 - 6) / 6;
            c.text (t.substring (0, maxChars), b.x + 6, b.y + b.height / 2 - 5,
                    sameText (e.name, "Polyphony") ? "polyphonyFont" : (startsWith (e.name, "Waveform 2") ? "greenFont" : "whiteFont"));
            break;
        }
        case ElementKind::Selector:
        {
            const auto t = demoText (e);
            c.text (t.substring (0, (b.width - 26 - 14 - 6) / 6), b.x + 26 + 6, b.y + b.height / 2 - 5, "whiteFont");
            break;
        }
        case ElementKind::Button:
        {
            const char* on = onImageOf (e.name);
            // Only lit states are drawn here, since the off state is already part of the picture
            // underneath.
            if (on == nullptr || (startsWith (e.name, "Modulation 5")))
                break;
            const bool lit = f % 2 == 0 || sameText (e.name, "Enable Filter") || sameText (e.name, "Enable Delay")
                          || sameText (e.name, "Modulation 1-4") || sameText (e.name, "Enable Limiter");
            if (lit)
                c.place (on, (float) b.x, (float) b.y);
            if (sameText (e.name, "Enable Limiter"))
            {
                const auto& meter = c.picture ("limiterMeter");
                // Shows the meter at 40 per cent by cutting the same share from target and source.
                // It goes on after the lit picture so that it stays visible.
                c.g.drawImage (meter, b.x, b.y, (int) (b.width * 0.4f), b.height, 0, 0, (int) (meter.getWidth() * 0.4f), meter.getHeight());
            }
            // Marks the filter and the one effect whose panel this variant shows, whether or not
            // the button is lit.
            if (sameText (e.name, "Enable Filter") || sameText (e.name, (arp ? "Enable Chorus" : "Enable Delay")))
                c.g.drawImage (c.pictures.at (b.width > 40 ? "largeSelection" : "smallSelection"), b.x, b.y, b.width, b.height,
                               0, 0, b.width, b.height);
            break;
        }
        case ElementKind::ArpeggiatorSteps:
        {
            const auto& footer = c.pictures.at ("stepEditorFooter");
            for (int i = 0; i < 32; ++i)
            {
                // Spreads the bar heights over 20 to 119: the first four steps get 20, 57, 94 and
                // 31.
                const int v = 20 + (i * 37) % 100;
                // The demo pattern is 24 steps long; later steps get a plain grey footer cell and
                // no bar.
                if (i >= 24)
                {
                    c.g.setColour (juce::Colour (61, 61, 61));
                    c.g.fillRect (b.x + 19 * i, b.y + 135, 19, 20);
                    continue;
                }
                c.g.setColour (juce::Colour (145, 82, 163));
                c.g.fillRoundedRectangle ((float) (b.x + 19 * i + 1), (float) (b.y + 128 - v), 17.0f, (float) v, 2.0f);
                if (i % 5 != 3)
                    c.g.drawImage (footer, b.x + 19 * i, b.y + 135, 19, 20, 19 * i, 0, 19, 20);
            }
            break;
        }
        case ElementKind::Panel:
        case ElementKind::Patch: break;
    }
}
} // namespace

juce::Image composePreview (const std::map<juce::String, juce::Image>& pictures, bool dark, int scale, bool showArpeggiator)
{
    Composer c (pictures, scale);
    c.place (dark ? "backgroundDark" : "backgroundLight", 0, 0);
    c.place ("osc2NoisePatch", 92, 70);
    if (showArpeggiator)
        c.place ("super7Patch", 432, 43);
    for (const auto& e : skin::layoutElements)
        if (e.parent == Parent::Main && e.kind != ElementKind::Panel && visibleIn (e.parent, showArpeggiator))
            drawWidget (c, e, showArpeggiator);
    // Filter1 elements come after the main ones, and both before the panels below, which may cover
    // them.
    for (const auto& e : skin::layoutElements)
        if (e.parent == Parent::Filter1)
            drawWidget (c, e, showArpeggiator);
    if (showArpeggiator)
    {
        c.place ("chorusPanel", 643, 598);
        c.place (dark ? "tuningPanelDark" : "tuningPanelLight", 289, 553);
        c.place (dark ? "arpeggiatorPanelDark" : "arpeggiatorPanelLight", 0, 0);
        for (const auto& e : skin::layoutElements)
            if (e.parent == Parent::Arpeggiator || e.parent == Parent::Chorus || e.parent == Parent::Tuning)
                drawWidget (c, e, true);
        // The filter buttons are drawn a second time because the panels placed above would hide
        // whatever part of them they overlap.
        for (const auto& e : skin::layoutElements)
            if (skin::geometry::sameText (e.name, "Enable Filter") || skin::geometry::sameText (e.name, "Enable Filter 2"))
                drawWidget (c, e, true);
    }
    // juce::Image is a counted handle to its pixels, so they outlive the Composer.
    return c.image;
}

} // namespace skingen
