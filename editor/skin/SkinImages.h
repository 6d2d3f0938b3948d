#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

#include "SkinPicture.h"

// Every picture the editor draws, carried inside the library as PNG bytes.
// Each constant is a standard picture (for editor scales up to 100 per cent);
// most have a double-size twin that fetchSkinImage returns in its place when
// the editor runs above 100 per cent. Widgets always name the standard one.
namespace skin
{

// The picture for a standard picture, in the resolution the flag asks for:
// with doubleSize set, its double-size twin where it has one, else itself.
// Decoded once per process through JUCE's image cache.
juce::Image fetchSkinImage (const void* data, std::size_t size, bool doubleSize);
inline juce::Image fetchSkinImage (const Picture& picture, bool doubleSize)
{
    return fetchSkinImage (picture.data, picture.size, doubleSize);
}

// Backgrounds and panels
extern const Picture backgroundLight, backgroundDark;                 // 1024 x 720
extern const Picture arpeggiatorPanelLight, arpeggiatorPanelDark;     // 1024 x 210
extern const Picture tuningPanelLight, tuningPanelDark;               // 336 x 96
extern const Picture chorusPanel, limiterPanel, distortionPanel;      // 355 x 96
extern const Picture osc2NoisePatch, osc3NoisePatch;                  // 101 x 18
extern const Picture super7Patch;                                     // 100 x 116

// Bitmap fonts: 95 cells of 6 x 10 for the codes 32..126
extern const Picture whiteFont, greenFont;                            // 570 x 10
extern const Picture polyphonyFont;                                   // 570 x 10, no twin

// Filmstrips of 128 vertical frames
extern const Picture knobSizeStrip, knobBodyStrip, knobPointerStrip;  // 46 x 5888
extern const Picture knobArcUnipolarStrip, knobArcBipolarStrip;       // 46 x 5888
extern const Picture wheelStrip;                                      // 20 x 9472

// Slider parts and the step editor
extern const Picture sliderHandle;                                    // 14 x 25
extern const Picture sliderTrackHorizontal;                           // 83 x 1
extern const Picture sliderTrackVertical;                             // 1 x 51
extern const Picture stepEditorFooter;                                // 609 x 20, no twin

// Toggle-button on-images
extern const Picture enableFilterOn, enableFilter2On;                 // 37 x 18
extern const Picture enableLimiterOn, enableChorusOn;                 // 84 x 18
extern const Picture enableDelayOn, enableDistortionOn;               // 84 x 18
extern const Picture pitchRangeLinkOn;                                // 23 x 14
extern const Picture randomPhaseOn, unisonModeOn, filterAfterAmpOn;   // 40 x 14
extern const Picture delaySyncOn, delayCrossOn;                       // 40 x 14
extern const Picture modulation14On, modulation58On;                  // 40 x 14
extern const Picture w3KeytrackOn;                                    // 33 x 14
extern const Picture arpEnabledOn;                                    // 22 x 14
extern const Picture midiSoloOn;                                      // 16 x 16
extern const Picture arpEditVOn, arpEdit1On, arpEdit2On;              // 16 x 15
extern const Picture limitReleaseShapeOn, filterAltOn;                // 40 x 14
extern const Picture lfoFadeInOn;                                     // 14 x 18
extern const Picture arpLockOn;                                       // 16 x 15
extern const Picture showTuningOn;                                    // 24 x 14

// Selection overlays and the limiter meter
extern const Picture largeSelection;                                  // 84 x 18, no twin
extern const Picture smallSelection;                                  // 37 x 18, no twin
extern const Picture limiterMeter;                                    // 84 x 18, twin 170 x 36

} // namespace skin
