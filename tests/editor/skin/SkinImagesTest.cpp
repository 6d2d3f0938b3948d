#include "skin/SkinImages.h"

#include <gtest/gtest.h>

namespace
{

struct PictureCase
{
    const skin::Picture* picture;
    const char* name;
    int width, height;
    int twinWidth, twinHeight;  // 0: no twin
};

#define PICTURE(p, w, h, tw, th) PictureCase { &skin::p, #p, w, h, tw, th }
const PictureCase pictures[] = {
    PICTURE (backgroundLight, 1024, 720, 2048, 1440), PICTURE (backgroundDark, 1024, 720, 2048, 1440),
    PICTURE (arpeggiatorPanelLight, 1024, 210, 2048, 420), PICTURE (arpeggiatorPanelDark, 1024, 210, 2048, 420),
    PICTURE (tuningPanelLight, 336, 96, 672, 192), PICTURE (tuningPanelDark, 336, 96, 0, 0),
    PICTURE (chorusPanel, 355, 96, 710, 192), PICTURE (limiterPanel, 355, 96, 710, 192),
    PICTURE (distortionPanel, 355, 96, 710, 192),
    PICTURE (osc2NoisePatch, 101, 18, 202, 36), PICTURE (osc3NoisePatch, 101, 18, 202, 36),
    PICTURE (super7Patch, 100, 116, 200, 232),
    PICTURE (whiteFont, 570, 10, 1140, 20), PICTURE (greenFont, 570, 10, 1140, 20), PICTURE (polyphonyFont, 570, 10, 0, 0),
    PICTURE (knobSizeStrip, 46, 5888, 92, 11776), PICTURE (knobBodyStrip, 46, 5888, 92, 11776),
    PICTURE (knobPointerStrip, 46, 5888, 92, 11776), PICTURE (knobArcUnipolarStrip, 46, 5888, 92, 11776),
    PICTURE (knobArcBipolarStrip, 46, 5888, 92, 11776), PICTURE (wheelStrip, 20, 9472, 40, 18944),
    PICTURE (sliderHandle, 14, 25, 28, 50), PICTURE (sliderTrackHorizontal, 83, 1, 166, 2),
    PICTURE (sliderTrackVertical, 1, 51, 2, 102), PICTURE (stepEditorFooter, 609, 20, 0, 0),
    PICTURE (enableFilterOn, 37, 18, 74, 36), PICTURE (enableFilter2On, 37, 18, 74, 36),
    PICTURE (enableLimiterOn, 84, 18, 168, 36), PICTURE (enableChorusOn, 84, 18, 168, 36),
    PICTURE (enableDelayOn, 84, 18, 168, 36), PICTURE (enableDistortionOn, 84, 18, 168, 36),
    PICTURE (pitchRangeLinkOn, 23, 14, 46, 28), PICTURE (randomPhaseOn, 40, 14, 80, 28),
    PICTURE (unisonModeOn, 40, 14, 80, 28), PICTURE (filterAfterAmpOn, 40, 14, 80, 28),
    PICTURE (delaySyncOn, 40, 14, 80, 28), PICTURE (delayCrossOn, 40, 14, 80, 28),
    PICTURE (modulation14On, 40, 14, 80, 28), PICTURE (modulation58On, 40, 14, 80, 28),
    PICTURE (w3KeytrackOn, 33, 14, 66, 28), PICTURE (arpEnabledOn, 22, 14, 44, 28),
    PICTURE (midiSoloOn, 16, 16, 32, 32), PICTURE (arpEditVOn, 16, 15, 32, 30),
    PICTURE (arpEdit1On, 16, 15, 32, 30), PICTURE (arpEdit2On, 16, 15, 32, 30),
    PICTURE (limitReleaseShapeOn, 40, 14, 80, 28), PICTURE (filterAltOn, 40, 14, 80, 28),
    PICTURE (lfoFadeInOn, 14, 18, 28, 36), PICTURE (arpLockOn, 16, 15, 32, 30),
    PICTURE (showTuningOn, 24, 14, 48, 28),
    PICTURE (largeSelection, 84, 18, 0, 0), PICTURE (smallSelection, 37, 18, 0, 0),
    PICTURE (limiterMeter, 84, 18, 170, 36),
};
#undef PICTURE

// Widget geometry is computed from these sizes, so they bind every skin.
TEST (SkinImages, EveryPictureAndTwinHasItsSize)
{
    int twins = 0;
    for (const auto& p : pictures)
    {
        const auto standard = skin::fetchSkinImage (*p.picture, false);
        EXPECT_EQ (standard.getWidth(), p.width) << p.name;
        EXPECT_EQ (standard.getHeight(), p.height) << p.name;

        const auto doubled = skin::fetchSkinImage (*p.picture, true);
        if (p.twinWidth == 0)
        {
            EXPECT_EQ (doubled, standard) << p.name;
            continue;
        }
        ++twins;
        EXPECT_NE (doubled, standard) << p.name;
        EXPECT_EQ (doubled.getWidth(), p.twinWidth) << p.name;
        EXPECT_EQ (doubled.getHeight(), p.twinHeight) << p.name;
    }
    EXPECT_EQ (std::size (pictures), 53u);
    EXPECT_EQ (twins, 48);
}

TEST (SkinImages, FetchingTwiceGivesTheCachedImage)
{
    EXPECT_EQ (skin::fetchSkinImage (skin::knobBodyStrip, true), skin::fetchSkinImage (skin::knobBodyStrip, true));
    EXPECT_EQ (skin::fetchSkinImage (skin::whiteFont, false), skin::fetchSkinImage (skin::whiteFont, false));
}

// An address that is no picture of the table is fetched as it stands.
TEST (SkinImages, AnUnknownPictureHasNoTwin)
{
    const skin::Picture copy { skin::whiteFont.data, skin::whiteFont.size };
    juce::MemoryBlock bytes (copy.data, copy.size);
    const auto image = skin::fetchSkinImage (bytes.getData(), bytes.getSize(), true);
    EXPECT_EQ (image.getWidth(), 570);
}

} // namespace
