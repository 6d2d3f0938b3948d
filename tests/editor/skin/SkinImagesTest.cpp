/*
 * Runs skin::fetchSkinImage over the picture table and compares what it decodes with the sizes
 * listed there, at standard and at double size. The PictureTest cases repeat for each table row,
 * while the plain tests look at the table as a whole, at odd input or at the pixels of particular
 * pictures. A twin is the separate double-size version of a picture; where a row has none, the
 * double-size fetch must hand back the standard image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

#include "SkinPictureTable.h"
#include "SkinTwins.h"

namespace
{
using skintest::PictureCase;
using skintest::pictureCases;

// Empty, as it only gives the TEST_P bodies GetParam(). Three bodies and 53 rows make 159 test
// cases.
class PictureTest : public testing::TestWithParam<PictureCase>
{
};

TEST_P (PictureTest, StandardPictureDecodesWithItsSize)
{
    const auto& c = GetParam();
    const auto image = skin::fetchSkinImage (c.picture, false);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
}

TEST_P (PictureTest, DoubleSizeFetchGivesTheTwinOrThePictureItself)
{
    const auto& c = GetParam();
    const auto standard = skin::fetchSkinImage (c.picture, false);
    const auto fetched = skin::fetchSkinImage (c.picture, true);
    ASSERT_TRUE (fetched.isValid());
    if (c.twinWidth == 0)
    {
        // juce::Image compares by shared pixel data, not by content. This passes only if both
        // fetches return the very same image, not two equal decodings.
        EXPECT_TRUE (fetched == standard) << "a picture without twin is its own double-size picture";
        return;
    }
    EXPECT_EQ (fetched.getWidth(), c.twinWidth);
    EXPECT_EQ (fetched.getHeight(), c.twinHeight);
    EXPECT_FALSE (fetched == standard);
}

TEST (SkinPictures, FilmstripsDivideIntoTheirFramesAtBothSizes)
{
    for (const auto& c : pictureCases)
    {
        // Pictures that aren't filmstrips have 0 frames, and skipping them also keeps the modulo
        // below from dividing by zero.
        if (c.frames == 0)
            continue;
        EXPECT_EQ (c.height % c.frames, 0) << c.name;
        for (bool doubleSize : { false, true })
        {
            const auto image = skin::fetchSkinImage (c.picture, doubleSize);
            const int k = doubleSize ? 2 : 1;
            EXPECT_EQ (image.getHeight() % c.frames, 0) << c.name;
            // One knob frame is 5888 / 128 = 46 pixels high and must become 11776 / 128 = 92 at
            // double size. A filmstrip without a twin would fail, since it would come back with
            // 46.
            EXPECT_EQ (image.getHeight() / c.frames, k * (c.height / c.frames)) << c.name;
        }
    }
}

TEST_P (PictureTest, FetchingTwiceReturnsTheCachedImage)
{
    const auto& c = GetParam();
    for (bool doubleSize : { false, true })
    {
        const auto first = skin::fetchSkinImage (c.picture, doubleSize);
        // The second fetch goes through the overload taking address and length, so both ways in
        // must end at the same cached image.
        const auto second = skin::fetchSkinImage (c.picture.data, c.picture.size, doubleSize);
        EXPECT_TRUE (first == second);
    }
}

// The row's name becomes the end of the test name. GoogleTest accepts only letters, digits and
// underscores there, and no name twice, which binds the names in the table.
INSTANTIATE_TEST_SUITE_P (Skin, PictureTest, testing::ValuesIn (pictureCases),
                          [] (const testing::TestParamInfo<PictureCase>& info) { return std::string (info.param.name); });

TEST (SkinPictures, FiftyThreePicturesAndFortyNineTwins)
{
    EXPECT_EQ (std::size (pictureCases), 53u);
    std::set<const unsigned char*> distinct;
    int withTwin = 0;
    for (const auto& c : pictureCases)
    {
        distinct.insert (c.picture.data);
        withTwin += c.twinWidth > 0 ? 1 : 0;
    }
    // A row that refers to another row's picture by mistake would repeat an address and make this
    // set smaller than the table.
    EXPECT_EQ (distinct.size(), 53u) << "every picture has its own data";
    EXPECT_EQ (withTwin, 49);
    EXPECT_EQ (skin::twinPairCount, 49u);
}

TEST (SkinPictures, EveryTwinIsTwiceItsPictureExceptTheLimiterMeter)
{
    for (const auto& c : pictureCases)
    {
        if (c.twinWidth == 0)
            continue;
        // The meter is recognised by the address of its data. Doubling its 84 pixels would give
        // 168, but its twin is 170 wide, so it gets its own numbers.
        if (c.picture.data == skin::limiterMeter.data)
        {
            EXPECT_EQ (c.twinWidth, 170);
            EXPECT_EQ (c.twinHeight, 36);
            continue;
        }
        EXPECT_EQ (c.twinWidth, 2 * c.width) << c.name;
        EXPECT_EQ (c.twinHeight, 2 * c.height) << c.name;
    }
}

TEST (SkinPictures, TheDarkTuningPanelKeepsItsLogicalSizeAtDoubleSize)
{
    // The panel is sized by its picture divided by two above 100 per cent.
    const auto dark = skin::fetchSkinImage (skin::tuningPanelDark, true);
    const auto light = skin::fetchSkinImage (skin::tuningPanelLight, true);
    EXPECT_EQ (dark.getWidth() / 2, 336);
    EXPECT_EQ (dark.getHeight() / 2, 96);
    EXPECT_EQ (dark.getBounds(), light.getBounds());
}

TEST (SkinPictures, AnAddressNotInTheTableIsFetchedAsItIs)
{
    // A copy of a picture's bytes is not that picture: it decodes, but has no twin.
    static juce::MemoryBlock copy (skin::sliderHandle.data, skin::sliderHandle.size);
    // Double size is asked for, yet 14 x 25 comes back and not the handle's twin of 28 x 50,
    // because twins are found by address. The copy is static, so that address stays taken for the
    // rest of the run.
    const auto image = skin::fetchSkinImage (copy.getData(), copy.getSize(), true);
    EXPECT_EQ (image.getWidth(), 14);
    EXPECT_EQ (image.getHeight(), 25);
}

TEST (SkinPictures, NoDataOrAnImpossibleLengthGivesANullImage)
{
    EXPECT_FALSE (skin::fetchSkinImage (nullptr, 100, false).isValid());
    EXPECT_FALSE (skin::fetchSkinImage (skin::sliderHandle.data, 0, true).isValid());
    // One more than an int can hold. The cast comes before the addition, which would otherwise
    // overflow int. The length must be refused before any data is read, as the real buffer is far
    // shorter.
    const std::size_t tooLong = (std::size_t) std::numeric_limits<int>::max() + 1;
    EXPECT_FALSE (skin::fetchSkinImage (skin::sliderHandle.data, tooLong, false).isValid());
}

TEST (SkinPictures, TheHorizontalTrackIsOneLightBlueColour)
{
    for (bool doubleSize : { false, true })
    {
        const auto track = skin::fetchSkinImage (skin::sliderTrackHorizontal, doubleSize);
        const auto colour = track.getPixelAt (0, 0);
        EXPECT_GT (colour.getBlue(), colour.getRed());
        for (int y = 0; y < track.getHeight(); ++y)
            for (int x = 0; x < track.getWidth(); ++x)
                ASSERT_EQ (track.getPixelAt (x, y).getARGB(), colour.getARGB());
    }
}

TEST (SkinPictures, KnobFramesDifferAndTheBodyStaysTheSame)
{
    // The pointer turns from frame to frame; the body strip does not.
    const auto pointer = skin::fetchSkinImage (skin::knobPointerStrip, false);
    const auto body = skin::fetchSkinImage (skin::knobBodyStrip, false);
    // Frames far down a strip may differ from the first by gradient rounding.
    auto frameDiffers = [] (const juce::Image& strip, int a, int b)
    {
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 46; ++x)
            {
                // Frames lie one below the other, so frame 127 starts at row 127 * 46 = 5842. One
                // channel that is off by more than 3 is enough to call two frames different.
                const auto p = strip.getPixelAt (x, a * 46 + y), q = strip.getPixelAt (x, b * 46 + y);
                for (auto [u, v] : { std::pair (p.getRed(), q.getRed()), std::pair (p.getGreen(), q.getGreen()),
                                     std::pair (p.getBlue(), q.getBlue()), std::pair (p.getAlpha(), q.getAlpha()) })
                    if (std::abs ((int) u - (int) v) > 3)
                        return true;
            }
        return false;
    };
    EXPECT_TRUE (frameDiffers (pointer, 0, 127));
    EXPECT_TRUE (frameDiffers (pointer, 63, 64));
    EXPECT_FALSE (frameDiffers (body, 0, 127));
}

TEST (SkinPictures, ArcStripsStartEmptyWhereTheirArcsStart)
{
    // Unipolar arcs grow from the minimum, bipolar ones from the centre.
    auto litPixels = [] (const juce::Image& strip, int frame)
    {
        int count = 0;
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 46; ++x)
                count += strip.getPixelAt (x, frame * 46 + y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    const auto unipolar = skin::fetchSkinImage (skin::knobArcUnipolarStrip, false);
    const auto bipolar = skin::fetchSkinImage (skin::knobArcBipolarStrip, false);
    // Only the order of the counts is tested, not exact numbers. The unipolar arc grows through
    // frames 0, 64 and 127; the bipolar one is smallest at 64, the middle of 128 frames, and grows
    // towards both ends.
    EXPECT_LT (litPixels (unipolar, 0), litPixels (unipolar, 64));
    EXPECT_LT (litPixels (unipolar, 64), litPixels (unipolar, 127));
    EXPECT_LT (litPixels (bipolar, 64), litPixels (bipolar, 0));
    EXPECT_LT (litPixels (bipolar, 64), litPixels (bipolar, 127));
}

} // namespace
