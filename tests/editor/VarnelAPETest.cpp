/*
 * Checks the editor component as the user settings shape it: its size, skin pictures, theme,
 * tooltips, layout and painting. Tests put values into the settings, open an editor through the
 * fixture and inspect its components, and the parameterised suites run one body over a table of
 * sizes, scale changes or slider names. Stored values are written before openEditor() where the
 * editor has to start with them; on an open editor, setGUISize(), applyTheme() and
 * applyTooltipSetting() bring a change into effect. The last test stands apart and tries
 * safeCallback on a plain component.
 */
#include "editor/support/EditorFixture.h"

#include "SafeCallback.h"
#include "skin/SkinImages.h"

#include <optional>

namespace juce
{
// JUCE's Linux message loop, one pass; the plug-in never needs it itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

using Editor = EditorFixture;

// One stored setting and the editor it must lead to. The background sizes are those of the picture
// in use, which comes in two sizes only, whatever size the editor has.
struct SizeCase
{
    // Kept as text and not as a number, so that malformed settings can be tried as well.
    std::optional<const char*> stored;  // none: the key is missing
    int width, height;
    bool hiRes;
    int backgroundWidth, backgroundHeight;
};

class EditorSize : public EditorFixture, public testing::WithParamInterface<SizeCase> {};

TEST_P (EditorSize, FollowsTheStoredSizeFromFiftyToFourHundredPerCent)
{
    const auto& c = GetParam();
    // A missing key and an unusable value are separate cases, so the key is really removed here
    // and not set to an empty text.
    if (c.stored)
        settings().setValue ("GUISize", *c.stored);
    else
        settings().removeValue ("GUISize");

    const auto editor = openEditor();

    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (editor->isHiRes(), c.hiRes);
    EXPECT_EQ (editor->getBackgroundImage().getWidth(), c.backgroundWidth);
    EXPECT_EQ (editor->getBackgroundImage().getHeight(), c.backgroundHeight);
    EXPECT_EQ (editor->getBackground().getBounds(), editor->getLocalBounds());

    // The content always works in 1024 x 720 and is scaled to the editor; a
    // size that is no whole number of pixels leaves it a fraction larger.
    const auto& content = editor->getContent();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1024, 720));
    const auto scaled = content.getBoundsInParent();
    EXPECT_EQ (scaled.getPosition(), juce::Point<int>());
    // At 101 per cent 1024 * 1.01 is 1034.24: the editor is 1034 wide, while JUCE rounds the
    // transformed bounds outwards to 1035. Hence both widths are accepted, and both heights below.
    EXPECT_TRUE (scaled.getWidth() == c.width || scaled.getWidth() == c.width + 1) << scaled.toString();
    EXPECT_TRUE (scaled.getHeight() == c.height || scaled.getHeight() == c.height + 1) << scaled.toString();
}

// Sizes are cut down to whole pixels, not rounded: 90 per cent of 1024 is 921.6 and gives 921.
// Both ends of the range, 50 and 400, still count as inside it. Spaces around a number are
// tolerated, other trailing characters are not, and "1.5" is not read as a scale.
INSTANTIATE_TEST_SUITE_P (Settings, EditorSize, testing::Values (
    SizeCase { std::nullopt, 1024, 720, false, 1024, 720 },
    SizeCase { "75", 768, 540, false, 1024, 720 },
    SizeCase { "100", 1024, 720, false, 1024, 720 },
    SizeCase { "150", 1536, 1080, true, 2048, 1440 },
    SizeCase { "200", 2048, 1440, true, 2048, 1440 },
    // Any whole percentage of the sane range, double-size pictures above 100.
    SizeCase { "50", 512, 360, false, 1024, 720 },
    SizeCase { "90", 921, 648, false, 1024, 720 },
    SizeCase { "101", 1034, 727, true, 2048, 1440 },
    SizeCase { "125", 1280, 900, true, 2048, 1440 },
    SizeCase { "400", 4096, 2880, true, 2048, 1440 },
    // Outside it, or no integer: 100 per cent.
    SizeCase { "49", 1024, 720, false, 1024, 720 },
    SizeCase { "401", 1024, 720, false, 1024, 720 },
    SizeCase { "125.5", 1024, 720, false, 1024, 720 },
    SizeCase { "1.5", 1024, 720, false, 1024, 720 },
    SizeCase { "0", 1024, 720, false, 1024, 720 },
    SizeCase { "-50", 1024, 720, false, 1024, 720 },
    SizeCase { "100000", 1024, 720, false, 1024, 720 },
    SizeCase { "abc", 1024, 720, false, 1024, 720 },
    SizeCase { "150abc", 1024, 720, false, 1024, 720 },
    SizeCase { " 200 ", 2048, 1440, true, 2048, 1440 }));

// `from` and `to` are scale factors, 1.0 being 100 per cent, while `stored` is the percentage as
// text that has to end up in the settings.
struct SizeChange
{
    float from, to;
    bool rebuilds;
    int width, height;
    const char* stored;
};

class EditorSizeChange : public EditorFixture, public testing::WithParamInterface<SizeChange> {};

// A rebuild detaches everything from the content, so a stranger put there
// shows whether one happened.
TEST_P (EditorSizeChange, RebuildsOnlyWhenTheDoubleSizePicturesComeOrGo)
{
    const auto& c = GetParam();
    const auto editor = openEditor();
    // Brings the editor to the starting scale before the stranger is added, so that a rebuild on
    // this step is not mistaken for one on the step under test.
    editor->setGUISize (c.from);

    // Declared after the editor and so destroyed before it; a JUCE component leaves its parent
    // when it is destroyed.
    juce::Component stranger;
    editor->getContent().addAndMakeVisible (stranger);
    editor->setGUISize (c.to);

    // A rebuild leaves the stranger without a parent. Without one it is still where it was put.
    EXPECT_EQ (stranger.getParentComponent() == nullptr, c.rebuilds);
    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    // Follows from the expected width, since every size above 100 per cent is wider than 1024 and
    // uses the double-size pictures.
    const bool doubleSize = c.width > 1024;
    EXPECT_EQ (editor->isHiRes(), doubleSize);
    EXPECT_EQ (editor->getBackgroundImage().getWidth(), doubleSize ? 2048 : 1024);
    // What is stored is the size in effect and not the one asked for: a scale of 4.5 leaves "100".
    EXPECT_EQ (settings().getValue ("GUISize"), c.stored);

    // The labels come back above everything the layout builds.
    auto& content = editor->getContent();
    // Without a rebuild the stranger is still the topmost child and would spoil the check of the
    // order. After a rebuild it is gone already and this does nothing.
    content.removeChildComponent (&stranger);
    const int count = content.getNumChildComponents();
    ASSERT_GE (count, 2);
    // JUCE keeps children from back to front, so the last one is on top.
    EXPECT_EQ (content.getChildComponent (count - 1), &editor->getStatusLabel());
    EXPECT_EQ (editor->getStatusLabel().getParentComponent(), &content);
    EXPECT_EQ (editor->getStatisticsLabel().getParentComponent(), &content);
    EXPECT_TRUE (editor->getStatusLabel().isVisible());
    EXPECT_FALSE (editor->getStatisticsLabel().isVisible());
}

// What counts is whether the step crosses 100 per cent: 1.5 to 2.0 stays above it and keeps the
// components, 2.0 to 1.0 crosses it and rebuilds. The fallback comes first, so 2.0 to 0.0 becomes
// 2.0 to 1.0 and rebuilds, while 1.0 to 4.5 becomes 1.0 to 1.0 and does not. NaN is listed because
// comparisons with it are false, so a check for "too small or too large" alone would let it
// through.
INSTANTIATE_TEST_SUITE_P (Menu, EditorSizeChange, testing::Values (
    SizeChange { 1.0f, 1.5f, true, 1536, 1080, "150" },
    SizeChange { 1.5f, 2.0f, false, 2048, 1440, "200" },
    SizeChange { 2.0f, 1.0f, true, 1024, 720, "100" },
    SizeChange { 1.0f, 0.75f, false, 768, 540, "75" },
    SizeChange { 0.75f, 2.0f, true, 2048, 1440, "200" },
    // A scale of the sane range is kept; one outside it falls back to 100 per cent.
    SizeChange { 1.0f, 1.25f, true, 1280, 900, "125" },
    SizeChange { 2.0f, 0.5f, true, 512, 360, "50" },
    SizeChange { 1.0f, 4.0f, true, 4096, 2880, "400" },
    SizeChange { 1.0f, 4.5f, false, 1024, 720, "100" },
    SizeChange { 1.0f, 0.4f, false, 1024, 720, "100" },
    SizeChange { 2.0f, 0.0f, true, 1024, 720, "100" },
    SizeChange { 1.0f, -1.0f, false, 1024, 720, "100" },
    SizeChange { 1.0f, 1000.0f, false, 1024, 720, "100" },
    SizeChange { 1.0f, std::numeric_limits<float>::quiet_NaN(), false, 1024, 720, "100" },
    SizeChange { 1.0f, std::numeric_limits<float>::infinity(), false, 1024, 720, "100" }));

// The order is fixed: the background image, the picture of the background component, then the
// patches and panels in the editor's order. The theme test relies on it to match pictures with
// names by index.
std::vector<juce::Image> picturesOf (const VarnelAPE& editor)
{
    std::vector<juce::Image> pictures { editor.getBackgroundImage(), editor.getBackground().getImage() };
    for (const auto* component : editor.getPatchesAndPanels())
        pictures.push_back (component->getImage());
    return pictures;
}

class EditorTheme : public EditorFixture, public testing::WithParamInterface<const char*> {};

// Takes the pictures before and after the switch and compares them one by one, so a panel that
// changes without need fails just as one that stays light does.
TEST_P (EditorTheme, SwapsExactlyTheBackgroundAndTheArpeggiatorAndTuningPanels)
{
    settings().setValue ("GUISize", GetParam());
    const auto editor = openEditor();
    const bool hiRes = editor->isHiRes();

    // A juce::Image is a handle on shared pixels, so this list keeps the light pictures alive
    // after the editor has moved on to the dark ones.
    const auto light = picturesOf (*editor);
    // JUCE compares images by their shared pixel data and not pixel by pixel, so equal means that
    // the editor shows the very picture fetchSkinImage hands out.
    EXPECT_EQ (light[0], skin::fetchSkinImage (skin::backgroundLight, hiRes));

    settings().setValue ("DarkTheme", true);
    editor->applyTheme();
    const auto dark = picturesOf (*editor);

    // Names in the same order as picturesOf, with two made-up ones in front for the background
    // entries, so that names[i] belongs to light[i] and dark[i].
    const auto names = [&] {
        std::vector<juce::String> n { "backgroundImage", "background" };
        for (const auto* component : editor->getPatchesAndPanels())
            n.push_back (component->getName());
        return n;
    }();

    for (size_t i = 0; i < light.size(); ++i)
    {
        // The condition is compared with the outcome, which checks both directions: entries 0 and
        // 1 and the two named panels must differ, the others must not.
        const bool themed = i < 2 || names[i] == "arpeggiator" || names[i] == "tuning";
        EXPECT_EQ (light[i] != dark[i], themed) << names[i];
    }

    EXPECT_EQ (dark[0], skin::fetchSkinImage (skin::backgroundDark, hiRes));
    EXPECT_EQ (dark[1], dark[0]);
    for (const auto* component : editor->getPatchesAndPanels())
    {
        if (component->getName() == "arpeggiator")
            EXPECT_EQ (component->getImage(), skin::fetchSkinImage (skin::arpeggiatorPanelDark, hiRes));
        if (component->getName() == "tuning")
            EXPECT_EQ (component->getImage(), skin::fetchSkinImage (skin::tuningPanelDark, hiRes));
    }

    // A new editor starts in the stored theme.
    EXPECT_EQ (openEditor()->getBackgroundImage(), dark[0]);
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorTheme, testing::Values ("100", "200"));

TEST_F (Editor, SettingsSurviveANewInstance)
{
    {
        // The block closes this editor before restartProcessor() replaces the processor it was
        // opened on.
        const auto editor = openEditor();
        editor->setGUISize (1.5f);
    }
    settings().setValue ("DarkTheme", true);
    settings().setValue ("Tooltips", true);
    restartProcessor();

    ASSERT_TRUE (settingsFile().existsAsFile());
    const auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 1536);
    // The true asks for the double-size picture, which a size of 150 per cent uses.
    EXPECT_EQ (editor->getBackgroundImage(), skin::fetchSkinImage (skin::backgroundDark, true));
    EXPECT_NE (editor->getTooltipWindow(), nullptr);
}

// Written a second after the change, into the application-data folder, with
// no instance closed.
TEST_F (Editor, WritesTheSettingsFileASecondAfterAChange)
{
    const auto editor = openEditor();
    editor->setGUISize (2.0f);
    // The change alone must not write the file: it is written later, by a timer.
    EXPECT_FALSE (settingsFile().existsAsFile());

    const auto start = juce::Time::getMillisecondCounter();
    // Polls until the file appears and gives up after three seconds, so a file never written fails
    // the test instead of hanging it.
    while (! settingsFile().existsAsFile() && juce::Time::getMillisecondCounter() - start < 3000)
    {
        // Timers reach their callbacks through the message loop, which nothing else runs during
        // this wait. The inner loop empties the queue, then the sleep lets time pass.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (10);
    }
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    ASSERT_TRUE (settingsFile().existsAsFile());
    // The bound lies a little under a second, because the clock is read only after the change has
    // already started the delay.
    EXPECT_GE (elapsed, 900u);
    const auto document = juce::parseXML (settingsFile());
    ASSERT_NE (document, nullptr);
    // JUCE writes each property as an element with a `name` and a `val` attribute.
    const auto* entry = document->getChildByAttribute ("name", "GUISize");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("val"), "200");
}

// Key names compare without regard to case, as in files written by hand.
TEST_F (Editor, ReadsASettingsFileWithKeysInAnyCase)
{
    // The running processor goes before the file is written, so that it cannot write over it and
    // the new one finds it when it starts.
    processor.reset();
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<PROPERTIES>\n"
        "  <VALUE name=\"guisize\" val=\"200\"/>\n"
        "  <VALUE name=\"DARKTHEME\" val=\"1\"/>\n"
        "</PROPERTIES>\n"));
    processor = std::make_unique<VarnelAudioProcessor>();

    const auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 2048);
    EXPECT_EQ (editor->getHeight(), 1440);
    EXPECT_EQ (editor->getBackgroundImage(), skin::fetchSkinImage (skin::backgroundDark, true));
}

// Two instances share one settings file: one's change is not undone when the
// other writes.
TEST_F (Editor, InstancesShareTheirSettings)
{
    // Lives beside the fixture's own processor, so two instances are at work in one process.
    VarnelAudioProcessor second;
    settings().setValue ("GUISize", 150);
    second.getUserSettings().setValue ("DarkTheme", true);

    // Each change is read back through the other instance at once, with no save or reload in
    // between.
    EXPECT_EQ (second.getUserSettings().getValue ("GUISize"), "150");
    EXPECT_TRUE (settings().getBoolValue ("DarkTheme"));
}

TEST_F (Editor, TooltipsOffMeansNoTooltipWindow)
{
    const auto editor = openEditor();
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);

    settings().setValue ("Tooltips", true);
    // Applied three times in all: to make the window, to find it already there, and to take it
    // away again.
    editor->applyTooltipSetting();
    const auto* window = editor->getTooltipWindow();
    ASSERT_NE (window, nullptr);
    editor->applyTooltipSetting();
    EXPECT_EQ (editor->getTooltipWindow(), window);  // kept, not made again

    settings().setValue ("Tooltips", false);
    editor->applyTooltipSetting();
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
}

TEST_F (Editor, RefreshesEveryFiftyMilliseconds)
{
    const auto editor = openEditor();
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 50);
}

TEST_F (Editor, StatusAndStatisticsLabelsSitAtTheFootOfTheContent)
{
    const auto editor = openEditor();
    for (const auto* label : { &editor->getStatusLabel(), &editor->getStatisticsLabel() })
    {
        EXPECT_EQ (label->getParentComponent(), &editor->getContent());
        // In the content's own 1024 x 720 coordinates, so 696 + 20 = 716 leaves four pixels below.
        // Both labels have the same bounds, which is why the statistics label has to start hidden.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 696, 1000, 20));
    }
    EXPECT_EQ (editor->getStatusLabel().findColour (juce::Label::textColourId), juce::Colour (255, 0, 0));
    EXPECT_EQ (editor->getStatusLabel().getJustificationType(), juce::Justification (juce::Justification::right));
    EXPECT_FALSE (editor->getStatisticsLabel().isVisible());
    EXPECT_EQ (editor->getPopupLookAndFeel().findColour (juce::PopupMenu::headerTextColourId), juce::Colours::white);
}

// Clicks on the background or the content reach the editor itself.
TEST_F (Editor, BackgroundAndContentLetClicksThrough)
{
    const auto editor = openEditor();
    // Both start as true, so a false afterwards was really reported by the component.
    bool self = true, children = true;
    editor->getContent().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    // The controls sitting on the content still have to receive clicks; only its bare area lets
    // them through. The background has no such children and lets everything pass.
    EXPECT_TRUE (children);
    editor->getBackground().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

// The first filter's panel is the one the main view starts with.
TEST_F (Editor, PanelsAndPatchesStartHiddenButTheFirstFilter)
{
    const auto editor = openEditor();
    // Compares visibility with the name for each component, so a second visible panel fails as
    // surely as a hidden filter1.
    for (const auto* component : editor->getPatchesAndPanels())
        EXPECT_EQ (component->isVisible(), component->getName() == "filter1") << component->getName();
}

TEST_F (Editor, LayoutReaderPlacesPanelsAndPatchesByTheirPictures)
{
    settings().setValue ("GUISize", 200);
    const auto editor = openEditor();
    // Covers four cases: a panel without a size, a panel with one, a name no component has, and a
    // patch.
    const auto layout = juce::parseXML ("<GUI>"
                                        "<Panel Name=\"tuning\" X=\"10\" Y=\"20\"/>"
                                        "<Panel Name=\"filter1\" X=\"5\" Y=\"6\" Width=\"70\" Height=\"80\"/>"
                                        "<Panel Name=\"nowhere\" X=\"1\" Y=\"1\"/>"
                                        "<Patch Name=\"Super7\" X=\"30\" Y=\"40\"/>"
                                        "</GUI>");
    // On an empty content, as a build starts, so that only this document places anything.
    editor->getContent().removeAllChildren();
    editor->readLayoutElements (*layout, editor->getContent());

    // Looking up a name that is absent would give null here. The names used below are those of
    // components the editor owns, whether the document places them or not.
    std::map<juce::String, const juce::ImageComponent*> byName;
    for (const auto* component : editor->getPatchesAndPanels())
        byName[component->getName()] = component;

    // Double-size pictures, logical bounds.
    EXPECT_EQ (byName["tuning"]->getBounds(), juce::Rectangle<int> (10, 20, 336, 96));
    // The picture is 672 pixels wide and counts as double size, so the panel is 336 wide in the
    // content's coordinates. filter1 brings its own width and height, which win over its picture.
    EXPECT_EQ (byName["tuning"]->getImage().getWidth(), 672);
    EXPECT_FALSE (byName["tuning"]->isVisible());
    EXPECT_EQ (byName["filter1"]->getBounds(), juce::Rectangle<int> (5, 6, 70, 80));
    EXPECT_TRUE (byName["filter1"]->isVisible());
    EXPECT_EQ (byName["Super7"]->getBounds(), juce::Rectangle<int> (30, 40, 100, 116));
    for (const char* name : { "tuning", "filter1", "Super7" })
        EXPECT_EQ (byName[name]->getParentComponent(), &editor->getContent()) << name;
    // chorus is not in the document, so after the content was emptied nothing has put it back.
    EXPECT_EQ (byName["chorus"]->getParentComponent(), nullptr);
}

// Above 100 per cent the dark tuning panel is drawn from its own twin, at the
// same logical size as the light one.
TEST_F (Editor, TheDarkTuningPanelIsDrawnFromItsTwinAtItsLogicalSize)
{
    settings().setValue ("GUISize", 200);
    settings().setValue ("DarkTheme", true);
    const auto editor = openEditor();
    // The element gives no width or height, so the bounds must come from the dark picture itself:
    // 672 pixels halved to 336.
    editor->readLayoutElements (*juce::parseXML ("<GUI><Panel Name=\"tuning\" X=\"10\" Y=\"20\"/></GUI>"),
                                editor->getContent());

    for (const auto* component : editor->getPatchesAndPanels())
        if (component->getName() == "tuning")
        {
            EXPECT_EQ (component->getImage().getWidth(), 672);
            EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (10, 20, 336, 96));
        }
}

// The editor painted as a window system asks for it: only where the area is
// dirty, as after a window lying over it closed.
juce::Image paintOnly (VarnelAPE& editor, juce::Rectangle<int> area)
{
    // The image starts out transparent, so whatever the clipped painting leaves out stays
    // transparent and differs from a full painting.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    // JUCE skips a child whose bounds do not touch the clip region. With the clip on the label
    // alone, the slider that owns the label is such a child.
    g.reduceClipRegion (area);
    editor.paintEntireComponent (g, false);
    return image;
}

class SliderLabelRepaint : public EditorFixture, public testing::WithParamInterface<const char*> {};

// A slider's label lies outside the slider: a repaint of the label's area
// alone must still paint it, pixel for pixel as a whole repaint does.
TEST_P (SliderLabelRepaint, RepaintingOnlyTheLabelsAreaPaintsTheLabel)
{
    const auto editor = openEditor();
    editor->refresh();
    // The tuning panel, over Portamento when shown, only for its own sliders.
    const bool tuning = juce::String (GetParam()).startsWith ("Tuning") || juce::String (GetParam()) == "Global Finetune";
    auto* showTuning = editor->getReferences().showTuning;
    ASSERT_NE (showTuning, nullptr);
    // The state is set silently and the handler called by hand on the next line, so it runs once
    // and with the new state.
    showTuning->setToggleState (tuning, juce::dontSendNotification);
    editor->buttonClicked (showTuning);

    VarnelSlider* slider = nullptr;
    for (auto* candidate : editor->getSliders())
        if (candidate->getName() == GetParam())
            slider = candidate;
    ASSERT_NE (slider, nullptr);
    // Walks from the slider up to the editor. One hidden parent would keep the label out of both
    // paintings, and they would match without proving anything.
    for (const juce::Component* c = slider; c != editor.get(); c = c->getParentComponent())
        ASSERT_TRUE (c->isVisible()) << c->getName();
    ASSERT_TRUE (slider->labelText.isNotEmpty());

    // The slider gives its label's place in its own coordinates; painting and the pixel loop need
    // the editor's.
    const auto label = editor->getLocalArea (slider, slider->getLabelTextBounds());
    ASSERT_FALSE (label.isEmpty());
    // Holds the test to its subject: a label overlapping its slider would be painted with it
    // anyway.
    EXPECT_FALSE (label.intersects (editor->getLocalArea (slider->getParentComponent(), slider->getBounds())));

    const auto whole = paintOnly (*editor, editor->getLocalBounds());
    const auto labelOnly = paintOnly (*editor, label);

    int differing = 0, white = 0;
    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
        {
            const auto expected = whole.getPixelAt (x, y);
            differing += labelOnly.getPixelAt (x, y) != expected ? 1 : 0;
            // Counts bright pixels in the full painting, because two paintings that both lack the
            // label would agree as well.
            white += expected.getBrightness() > 0.9f ? 1 : 0;
        }
    EXPECT_GT (white, 0) << "the label is drawn in white";
    EXPECT_EQ (differing, 0) << slider->labelText << " at " << label.toString();
}

// The last two names bring up the tuning panel, the first three are looked at with it hidden.
INSTANTIATE_TEST_SUITE_P (Layout, SliderLabelRepaint,
                          testing::Values ("M1 Amount", "M4 Amount", "Portamento", "Tuning C", "Global Finetune"));

TEST (SafeCallback, DoesNothingOnceItsComponentIsGone)
{
    int calls = 0;
    auto component = std::make_unique<juce::Component>();
    // Adds its argument instead of counting calls, so the total also shows that the result was
    // passed on.
    auto callback = safeCallback (*component, [&calls] (juce::Component&, int result) { calls += result; });

    callback (2);
    EXPECT_EQ (calls, 2);

    // The callback outlives its component here, so it must neither keep it alive nor touch it. Had
    // the second call gone through, the total would be 7.
    component.reset();
    callback (5);
    EXPECT_EQ (calls, 2);
}

} // namespace
