/*
 * Lists the expected measurements of the skin's pictures as plain data, one row each, for the
 * image tests to loop over or to take as test parameters. The numbers are written out rather than
 * read from the images, so a replaced picture with another size is noticed. A new picture needs a
 * row here and new totals in the test that counts pictures and twins.
 */
#pragma once

#include "SkinImages.h"

// Every embedded picture with the size, frame count and twin size the
// editor's widgets rely on.
namespace skintest
{

struct PictureCase
{
    // Ends up in test names and failure messages, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    // A reference, so that copies of a row made by GoogleTest still lead to the same
    // skin::Picture. Its data address matters, since a twin is found by address and a copy of the
    // bytes would have none.
    const skin::Picture& picture;
    // Size of the whole picture at standard size. For a filmstrip that is all frames stacked:
    // wheelStrip is 9472 high, which is 128 frames of 74.
    int width, height;
    int frames;                  // 128 for filmstrips, else 0
    // The tests look at twinWidth alone to decide whether there is a twin, so both values must be
    // 0 together. They are listed apart from width and height because limiterMeter is not exactly
    // doubled.
    int twinWidth, twinHeight;   // 0 x 0 when the picture has no twin
};

// Being inline, the table is one object shared by all sources that include this header. It has 53
// rows, 4 of them without a twin: polyphonyFont, stepEditorFooter, largeSelection and
// smallSelection.
inline const PictureCase pictureCases[] = {
    { "backgroundLight", skin::backgroundLight, 1024, 720, 0, 2048, 1440 },
    { "backgroundDark", skin::backgroundDark, 1024, 720, 0, 2048, 1440 },
    { "arpeggiatorPanelLight", skin::arpeggiatorPanelLight, 1024, 210, 0, 2048, 420 },
    { "arpeggiatorPanelDark", skin::arpeggiatorPanelDark, 1024, 210, 0, 2048, 420 },
    { "tuningPanelLight", skin::tuningPanelLight, 336, 96, 0, 672, 192 },
    { "tuningPanelDark", skin::tuningPanelDark, 336, 96, 0, 672, 192 },
    { "chorusPanel", skin::chorusPanel, 355, 96, 0, 710, 192 },
    { "limiterPanel", skin::limiterPanel, 355, 96, 0, 710, 192 },
    { "distortionPanel", skin::distortionPanel, 355, 96, 0, 710, 192 },
    { "osc2NoisePatch", skin::osc2NoisePatch, 101, 18, 0, 202, 36 },
    { "osc3NoisePatch", skin::osc3NoisePatch, 101, 18, 0, 202, 36 },
    { "super7Patch", skin::super7Patch, 100, 116, 0, 200, 232 },
    { "whiteFont", skin::whiteFont, 570, 10, 0, 1140, 20 },
    { "greenFont", skin::greenFont, 570, 10, 0, 1140, 20 },
    { "polyphonyFont", skin::polyphonyFont, 570, 10, 0, 0, 0 },
    { "knobSizeStrip", skin::knobSizeStrip, 46, 5888, 128, 92, 11776 },
    { "knobBodyStrip", skin::knobBodyStrip, 46, 5888, 128, 92, 11776 },
    { "knobPointerStrip", skin::knobPointerStrip, 46, 5888, 128, 92, 11776 },
    { "knobArcUnipolarStrip", skin::knobArcUnipolarStrip, 46, 5888, 128, 92, 11776 },
    { "knobArcBipolarStrip", skin::knobArcBipolarStrip, 46, 5888, 128, 92, 11776 },
    { "wheelStrip", skin::wheelStrip, 20, 9472, 128, 40, 18944 },
    { "sliderHandle", skin::sliderHandle, 14, 25, 0, 28, 50 },
    { "sliderTrackHorizontal", skin::sliderTrackHorizontal, 83, 1, 0, 166, 2 },
    { "sliderTrackVertical", skin::sliderTrackVertical, 1, 51, 0, 2, 102 },
    { "stepEditorFooter", skin::stepEditorFooter, 609, 20, 0, 0, 0 },
    { "enableFilterOn", skin::enableFilterOn, 37, 18, 0, 74, 36 },
    { "enableFilter2On", skin::enableFilter2On, 37, 18, 0, 74, 36 },
    { "enableLimiterOn", skin::enableLimiterOn, 84, 18, 0, 168, 36 },
    { "enableChorusOn", skin::enableChorusOn, 84, 18, 0, 168, 36 },
    { "enableDelayOn", skin::enableDelayOn, 84, 18, 0, 168, 36 },
    { "enableDistortionOn", skin::enableDistortionOn, 84, 18, 0, 168, 36 },
    { "pitchRangeLinkOn", skin::pitchRangeLinkOn, 23, 14, 0, 46, 28 },
    { "randomPhaseOn", skin::randomPhaseOn, 40, 14, 0, 80, 28 },
    { "unisonModeOn", skin::unisonModeOn, 40, 14, 0, 80, 28 },
    { "filterAfterAmpOn", skin::filterAfterAmpOn, 40, 14, 0, 80, 28 },
    { "delaySyncOn", skin::delaySyncOn, 40, 14, 0, 80, 28 },
    { "delayCrossOn", skin::delayCrossOn, 40, 14, 0, 80, 28 },
    { "modulation14On", skin::modulation14On, 40, 14, 0, 80, 28 },
    { "modulation58On", skin::modulation58On, 40, 14, 0, 80, 28 },
    { "w3KeytrackOn", skin::w3KeytrackOn, 33, 14, 0, 66, 28 },
    { "arpEnabledOn", skin::arpEnabledOn, 22, 14, 0, 44, 28 },
    { "midiSoloOn", skin::midiSoloOn, 16, 16, 0, 32, 32 },
    { "arpEditVOn", skin::arpEditVOn, 16, 15, 0, 32, 30 },
    { "arpEdit1On", skin::arpEdit1On, 16, 15, 0, 32, 30 },
    { "arpEdit2On", skin::arpEdit2On, 16, 15, 0, 32, 30 },
    { "limitReleaseShapeOn", skin::limitReleaseShapeOn, 40, 14, 0, 80, 28 },
    { "filterAltOn", skin::filterAltOn, 40, 14, 0, 80, 28 },
    { "lfoFadeInOn", skin::lfoFadeInOn, 14, 18, 0, 28, 36 },
    { "arpLockOn", skin::arpLockOn, 16, 15, 0, 32, 30 },
    { "showTuningOn", skin::showTuningOn, 24, 14, 0, 48, 28 },
    { "largeSelection", skin::largeSelection, 84, 18, 0, 0, 0 },
    { "smallSelection", skin::smallSelection, 37, 18, 0, 0, 0 },
    { "limiterMeter", skin::limiterMeter, 84, 18, 0, 170, 36 },
};

} // namespace skintest
