// skingen: draws every skin picture of the editor from the geometry table and
// writes them as PNG files, the standard picture as NAME.png and its
// double-size twin as NAME_2x.png.
//
//   skingen OUTPUT_FOLDER FONT_FOLDER [--preview PREVIEW_FOLDER]
//
// FONT_FOLDER holds the DejaVu typefaces the labels are set in. --preview
// also writes composites of each theme with knobs, toggles and lettering
// placed where the editor puts them, to check the pictures line up.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

#include "Art.h"
#include "ControlArt.h"
#include "PanelArt.h"
#include "Preview.h"

namespace
{
using namespace skingen;

// One row of the picture table. The name serves as file name and as lookup key in the preview, so
// renaming a picture means changing Preview.cpp too.
struct PictureSpec
{
    const char* name;
    // Size at scale 1. main compares it with what paint returns and stops on a mismatch.
    int width, height;
    // False for pictures that exist in the standard size only; the preview then enlarges these on
    // a double-size canvas.
    bool hasTwin;
    // Called with 1, and with 2 as well when hasTwin is set.
    std::function<juce::Image (int scale)> paint;
};

// The strip heights are 128 frames times the frame height: 128 x 46 = 5888 for the knobs and 128 x
// 74 = 9472 for the wheel. The preview divides by 128 again to find a frame, so the count has to
// stay the same in both places.
std::vector<PictureSpec> pictureSpecs()
{
    // Returns a painter that keeps its own copies of the size and the text pointer. The pointer
    // stays good because the table passes string literals. The size given here has to repeat the
    // row's width and height, or check() rejects the picture.
    auto onImage = [] (const char* text, int w, int h)
    { return [=] (int scale) { return paintOnImage (w * scale, h * scale, scale, text); }; };
    // The inner lambda copies the layer, because it runs long after this call has returned.
    auto knob = [] (KnobLayer layer) { return [=] (int scale) { return paintKnobStrip (layer, scale); }; };
    // Captured by value in the font rows, since the painters are called after these locals are
    // gone.
    const juce::Colour white (255, 255, 255), green (66, 246, 112), polyphony (0, 204, 255);

    return {
        { "backgroundLight", 1024, 720, true, [] (int s) { return paintBackground (lightTheme(), s); } },
        { "backgroundDark", 1024, 720, true, [] (int s) { return paintBackground (darkTheme(), s); } },
        { "arpeggiatorPanelLight", 1024, 210, true, [] (int s) { return paintArpeggiatorPanel (lightTheme(), s); } },
        { "arpeggiatorPanelDark", 1024, 210, true, [] (int s) { return paintArpeggiatorPanel (darkTheme(), s); } },
        { "tuningPanelLight", 336, 96, true, [] (int s) { return paintTuningPanel (lightTheme(), s); } },
        // Drawn with a twin too, so the dark panel keeps its size above 100 per cent.
        { "tuningPanelDark", 336, 96, true, [] (int s) { return paintTuningPanel (darkTheme(), s); } },
        { "chorusPanel", 355, 96, true, [] (int s) { return paintEffectPanel (skin::Parent::Chorus, s); } },
        { "limiterPanel", 355, 96, true, [] (int s) { return paintEffectPanel (skin::Parent::Limiter, s); } },
        { "distortionPanel", 355, 96, true, [] (int s) { return paintEffectPanel (skin::Parent::Distortion, s); } },
        { "osc2NoisePatch", 101, 18, true, [] (int s) { return paintNoisePatch (s); } },
        { "osc3NoisePatch", 101, 18, true, [] (int s) { return paintNoisePatch (s); } },
        { "super7Patch", 100, 116, true, [] (int s) { return paintSuper7Patch (s); } },
        { "whiteFont", 570, 10, true, [=] (int s) { return paintFont (white, s); } },
        { "greenFont", 570, 10, true, [=] (int s) { return paintFont (green, s); } },
        { "polyphonyFont", 570, 10, false, [=] (int s) { return paintFont (polyphony, s); } },
        { "knobSizeStrip", 46, 5888, true, knob (KnobLayer::Size) },
        { "knobBodyStrip", 46, 5888, true, knob (KnobLayer::Body) },
        { "knobPointerStrip", 46, 5888, true, knob (KnobLayer::Pointer) },
        { "knobArcUnipolarStrip", 46, 5888, true, knob (KnobLayer::ArcUnipolar) },
        { "knobArcBipolarStrip", 46, 5888, true, knob (KnobLayer::ArcBipolar) },
        { "wheelStrip", 20, 9472, true, [] (int s) { return paintWheelStrip (s); } },
        { "sliderHandle", 14, 25, true, [] (int s) { return paintSliderHandle (s); } },
        { "sliderTrackHorizontal", 83, 1, true, [] (int s) { return paintSliderTrack (83 * s, s); } },
        { "sliderTrackVertical", 1, 51, true, [] (int s) { return paintSliderTrack (s, 51 * s); } },
        { "stepEditorFooter", 609, 20, false, [] (int) { return paintStepFooter(); } },
        { "enableFilterOn", 37, 18, true, onImage ("FLT 1", 37, 18) },
        { "enableFilter2On", 37, 18, true, onImage ("FLT 2", 37, 18) },
        { "enableLimiterOn", 84, 18, true, onImage ("LIMITER", 84, 18) },
        { "enableChorusOn", 84, 18, true, onImage ("CHORUS", 84, 18) },
        { "enableDelayOn", 84, 18, true, onImage ("DELAY", 84, 18) },
        { "enableDistortionOn", 84, 18, true, onImage ("DISTORTION", 84, 18) },
        { "pitchRangeLinkOn", 23, 14, true, onImage ("", 23, 14) },
        { "randomPhaseOn", 40, 14, true, onImage ("", 40, 14) },
        { "unisonModeOn", 40, 14, true, onImage ("", 40, 14) },
        { "filterAfterAmpOn", 40, 14, true, onImage ("", 40, 14) },
        { "delaySyncOn", 40, 14, true, onImage ("SYNC", 40, 14) },
        { "delayCrossOn", 40, 14, true, onImage ("CROSS", 40, 14) },
        { "modulation14On", 40, 14, true, onImage ("1-4", 40, 14) },
        { "modulation58On", 40, 14, true, onImage ("5-8", 40, 14) },
        { "w3KeytrackOn", 33, 14, true, onImage ("", 33, 14) },
        { "arpEnabledOn", 22, 14, true, onImage ("", 22, 14) },
        { "midiSoloOn", 16, 16, true, onImage ("", 16, 16) },
        { "arpEditVOn", 16, 15, true, onImage ("", 16, 15) },
        { "arpEdit1On", 16, 15, true, onImage ("", 16, 15) },
        { "arpEdit2On", 16, 15, true, onImage ("", 16, 15) },
        { "limitReleaseShapeOn", 40, 14, true, onImage ("", 40, 14) },
        { "filterAltOn", 40, 14, true, onImage ("", 40, 14) },
        { "lfoFadeInOn", 14, 18, true, onImage ("", 14, 18) },
        { "arpLockOn", 16, 15, true, onImage ("", 16, 15) },
        { "showTuningOn", 24, 14, true, onImage ("", 24, 14) },
        { "largeSelection", 84, 18, false, [] (int) { return paintSelection (84, 18); } },
        { "smallSelection", 37, 18, false, [] (int) { return paintSelection (37, 18); } },
        { "limiterMeter", 84, 18, true, [] (int s) { return s == 1 ? paintLimiterMeter (84, 18, 1) : paintLimiterMeter (170, 36, 2); } },
    };
}

// Returns false both when the file can't be opened and when encoding fails. It prints nothing, so
// the caller only learns that the write did not succeed.
bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream continues at the end of an existing file, so without this a second run
    // would append its PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

// Compares the painted size with the expected one and names the picture on the error stream, so a
// painter and its table row can't drift apart unnoticed.
bool check (const juce::Image& image, int width, int height, const juce::String& what)
{
    if (image.getWidth() == width && image.getHeight() == height)
        return true;
    std::cerr << "skingen: " << what << " came out " << image.getWidth() << " x " << image.getHeight()
              << " instead of " << width << " x " << height << "\n";
    return false;
}
} // namespace

// Exits with 2 when arguments are missing, with 1 when the typefaces, a size check or a checked
// write fails, and with 0 otherwise. Pictures written before a failure stay on disk.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: skingen OUTPUT_FOLDER FONT_FOLDER [--preview PREVIEW_FOLDER]\n";
        return 2;
    }
    // getChildFile resolves a relative argument against the working directory and takes an
    // absolute path as it is.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fonts (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // Comes before any painting, because the labels need the typefaces.
    if (! loadTypefaces (fonts))
    {
        std::cerr << "skingen: the DejaVu typefaces are missing from " << fonts.getFullPathName() << "\n";
        return 1;
    }
    // The result isn't looked at here; if the folder can't be made, the first writePng fails and
    // ends the run with 1.
    output.createDirectory();

    // Keeps the pictures in memory for the preview, under NAME and NAME_2x. Composer::picture
    // builds its twin lookup from the same suffix.
    std::map<juce::String, juce::Image> drawn;
    for (const auto& spec : pictureSpecs())
    {
        const auto standard = spec.paint (1);
        // The size check stands first, so a picture of the wrong size is reported and never
        // written.
        if (! check (standard, spec.width, spec.height, spec.name)
            || ! writePng (standard, output.getChildFile (juce::String (spec.name) + ".png")))
            return 1;
        drawn[spec.name] = standard;
        if (! spec.hasTwin)
            continue;
        const auto twin = spec.paint (2);
        // The meter's twin is 170 x 36, not the doubled 168 x 36, and its painter returns just
        // that at scale 2. This exception and the table row have to change together.
        const bool meter = juce::String (spec.name) == "limiterMeter";
        if (! check (twin, meter ? 170 : spec.width * 2, meter ? 36 : spec.height * 2, juce::String (spec.name) + " twin")
            || ! writePng (twin, output.getChildFile (juce::String (spec.name) + "_2x.png")))
            return 1;
        // Stored only after the check and the write have succeeded, so the preview works with the
        // same pictures that are on disk.
        drawn[juce::String (spec.name) + "_2x"] = twin;
    }

    // The option counts only as the third argument and with a folder after it. Otherwise the run
    // ends normally without previews.
    if (argc >= 5 && juce::String (argv[3]) == "--preview")
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]));
        folder.createDirectory();
        // Two themes, two scales and two panel states make eight composites.
        for (bool dark : { false, true })
            for (int scale : { 1, 2 })
                for (bool arp : { false, true })
                {
                    // The dark theme at scale 2 with the arpeggiator gives
                    // "preview-dark-arp_2x.png".
                    const auto name = juce::String ("preview-") + (dark ? "dark" : "light") + (arp ? "-arp" : "")
                                      + (scale == 2 ? "_2x" : "") + ".png";
                    const auto preview = composePreview (drawn, dark, scale, arp);
                    if (! writePng (preview, folder.getChildFile (name)))
                        return 1;
                    if (scale == 2)
                        for (int quarter = 0; quarter < 4; ++quarter)
                        {
                            // Splits the 2048 x 1440 composite into four pieces of 1024 x 720, row
                            // by row: quarter 1 is top right at (1024, 0) and quarter 2 is bottom
                            // left at (0, 720).
                            const juce::Rectangle<int> area ((quarter % 2) * 1024, (quarter / 2) * 720, 1024, 720);
                            // getClippedImage only refers to part of the larger picture;
                            // createCopy gives the piece pixels of its own. Quarter 3 of the dark
                            // composite becomes "preview-dark_2x-q3.png".
                            if (! writePng (preview.getClippedImage (area).createCopy(),
                                            folder.getChildFile (name.replace ("_2x.png", "_2x-q" + juce::String (quarter) + ".png"))))
                                return 1;
                        }
                }
        // Enlarged details: knob frames, the wheel and the lettering, pixel for pixel.
        auto enlarge = [] (const juce::Image& source, juce::Rectangle<int> area, int factor)
        {
            juce::Image out (juce::Image::ARGB, area.getWidth() * factor, area.getHeight() * factor, true, juce::SoftwareImageType());
            juce::Graphics g (out);
            // The font sheets and strips have see-through parts, and white lettering needs a dark
            // ground to be readable.
            g.fillAll (juce::Colour (0xff30343a));
            // Low quality takes the nearest pixel instead of blending, so each source pixel stays
            // a sharp square of factor x factor.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (source, 0, 0, out.getWidth(), out.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
            return out;
        };
        // Area is x, y, width and height in source pixels; 170 x 100 enlarged four times gives 680
        // x 400.
        writePng (enlarge (composePreview (drawn, false, 1, false), { 90, 60, 170, 100 }, 4), folder.getChildFile ("detail-knobs-1x.png"));
        // The same part of the editor as above with every number doubled for the scale 2 canvas.
        // Enlarging it twice gives 680 x 400 again, so the two details can be laid side by side.
        writePng (enlarge (composePreview (drawn, true, 2, false), { 180, 120, 340, 200 }, 2), folder.getChildFile ("detail-knobs-2x.png"));
        // The 570 wide sheet is cut into halves of 285. As 285 / 6 = 47.5, cell 47, the letter O,
        // is split between the two files. The keys have to match the table, since operator[] adds
        // an empty image for an unknown name.
        writePng (enlarge (drawn["whiteFont"], { 0, 0, 285, 10 }, 4), folder.getChildFile ("detail-font-a.png"));
        writePng (enlarge (drawn["whiteFont"], { 285, 0, 285, 10 }, 4), folder.getChildFile ("detail-font-b.png"));
        // The twin sheet is 1140 x 20, so its halves are 570 wide, and enlarging them twice gives
        // the same 1140 x 40 as the standard details.
        writePng (enlarge (drawn["whiteFont_2x"], { 0, 0, 570, 20 }, 2), folder.getChildFile ("detail-font2x-a.png"));
        writePng (enlarge (drawn["whiteFont_2x"], { 570, 0, 570, 20 }, 2), folder.getChildFile ("detail-font2x-b.png"));
        // Frames of the twin strip are 92 high, so this shows frames 40, 41 and 42.
        writePng (enlarge (drawn["knobSizeStrip_2x"], { 0, 92 * 40, 92, 92 * 3 }, 2), folder.getChildFile ("detail-knobstrip-2x.png"));
        // Wheel frames are 148 high in the twin, twice 74, so this shows frames 60 and 61.
        writePng (enlarge (drawn["wheelStrip_2x"], { 0, 148 * 60, 40, 148 * 2 }, 2), folder.getChildFile ("detail-wheel-2x.png"));
    }
    return 0;
}
