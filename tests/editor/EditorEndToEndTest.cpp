// The editor of the built plug-in library, opened by our test host in an X11
// window on a private, bare Xvfb: no window manager, no other client.

#include "editor/support/XvfbHostTest.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

class EditorEndToEnd : public XvfbHostTest
{
protected:
    // Writes the plug-in's settings file under the test's home folder. Call it before editor(), so
    // that the file is there when the host starts. `values` is a run of lines made by value().
    void storeSettings (const std::string& values) const
    {
        const auto folder = home / ".config" / "Ostravel";
        std::filesystem::create_directories (folder);
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values
                                   + "</PROPERTIES>\n";
        writeFile (folder / "Varnel.settings", document.data(), document.size());
    }

    // One entry of the settings file. Key and text are inserted as they are, so they must not
    // contain quotes or other characters special to XML.
    static std::string value (const char* key, const char* text)
    {
        return std::string ("  <VALUE name=\"") + key + "\" val=\"" + text + "\"/>\n";
    }

    // Runs the host on the built plug-in with the given options and returns what it printed, which
    // is what the tests search for their lines.
    std::string editor (const std::string& options, int* exitCode) const
    {
        return host ("editor " + plugin() + " " + options, exitCode);
    }

    // A file that is missing or cannot be decoded gives a null image of width 0, so the size
    // checks that follow a load also catch a screenshot that was never written.
    static juce::Image loadPng (const std::filesystem::path& file)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (file.string()));
    }

    // The sum of the three channels, from 0 for black to 765 for white.
    static int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    static bool hasXdotool() { return std::system ("command -v xdotool > /dev/null 2>&1") == 0; }

    // Runs the editor while the user acts on it from another thread, once
    // the host says the editor has painted.
    std::string editorWithUser (const std::string& options, const std::function<void()>& user, int* exitCode) const
    {
        const auto ready = home / "ready";
        std::filesystem::remove (ready);
        std::thread acting ([&] {
            waitFor (ready);
            user();
        });
        const auto output = editor ("--ready '" + ready.string() + "' " + options, exitCode);
        acting.join();
        return output;
    }

    static void waitFor (const std::filesystem::path& file)
    {
        for (int i = 0; i < 200 && ! std::filesystem::exists (file); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (25));
    }

    static void xdotool (const std::string& commands) { std::system (("xdotool " + commands).c_str()); }

    // The bank folder "Mine" with a first program named "Bright Saw".
    std::filesystem::path bankWithANamedProgram() const
    {
        const auto bank = home / "Documents" / "Ostravel" / "Varnel" / "Banks" / "Mine";
        std::filesystem::create_directories (bank);
        const std::string program = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProgram Name=\"Bright Saw\">"
                                    "<Parameters/><Attributes/></VarnelProgram>\n";
        writeFile (bank / "001.xml", program.data(), program.size());
        return bank;
    }

};

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

TEST_F (EditorEndToEnd, OpensAtItsSizeIdlesClosesAndOpensAgain)
{
    // Starts at a value that is not success, so a run that never reports its exit code fails the
    // check.
    int exitCode = -1;
    const auto output = editor ("--seconds 0.5 --opens 3", &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    for (const char* line : { "open 1: rect 1024 x 720", "open 1: editor window 1024 x 720", "open 1: closed",
                              "open 3: rect 1024 x 720", "open 3: editor window 1024 x 720", "open 3: closed",
                              "xErrors: 0" })
        EXPECT_TRUE (contains (output, line)) << line << "\n" << output;
}

TEST_F (EditorEndToEnd, OpensAndClosesWhileAudioIsProcessed)
{
    int exitCode = -1;
    const auto output = editor ("--seconds 0.5 --opens 2 --process --block 256", &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (contains (output, "open 2: closed")) << output;
    // If the next check fails, this one tells a missing report from a report with a count other
    // than zero.
    EXPECT_TRUE (contains (output, " non-finite samples")) << output;
    // The comma and space belong to the search: without them "10 non-finite samples" would match
    // as well.
    EXPECT_TRUE (contains (output, ", 0 non-finite samples")) << output;
    // Without any processed block, a count of zero bad samples would prove nothing.
    EXPECT_FALSE (contains (output, "audio: 0 blocks")) << output;
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

// On a server with no window manager the window-manager atoms do not exist
// until the plug-in makes them; an X error would end a host that has no
// handler of its own.
TEST_F (EditorEndToEnd, NeverEndsAHostWithoutAnErrorHandlerOnABareServer)
{
    int exitCode = -1;
    const auto output = editor ("--seconds 0.3 --opens 2 --no-error-handler", &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (contains (output, "open 2: closed")) << output;
    // "X Error" begins the message of Xlib's default handler, which prints it and then ends the
    // process.
    EXPECT_FALSE (contains (output, "X Error")) << output;
}

TEST_F (EditorEndToEnd, OpensAtTwoHundredPerCentFromTheSettingsFile)
{
    // At 200 per cent the 1024 x 720 editor becomes 2048 x 1440, in the reported sizes and in the
    // screenshot alike.
    storeSettings (value ("GUISize", "200"));
    const auto shot = home / "editor.png";
    int exitCode = -1;
    const auto output = editor ("--seconds 0.5 --opens 2 --screenshot '" + shot.string() + "'", &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (contains (output, "open 1: rect 2048 x 1440")) << output;
    EXPECT_TRUE (contains (output, "open 1: editor window 2048 x 1440")) << output;
    EXPECT_TRUE (contains (output, "open 2: rect 2048 x 1440")) << output;
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;

    const auto image = loadPng (shot);
    EXPECT_EQ (image.getWidth(), 2048);
    EXPECT_EQ (image.getHeight(), 1440);
}

// The screenshots show the painted editor, lighter in the light theme than in
// the dark one.
TEST_F (EditorEndToEnd, PaintsItsBackgroundInTheStoredTheme)
{
    const auto lightShot = home / "light.png", darkShot = home / "dark.png";
    int exitCode = -1;
    // This run comes before any theme is stored, so it shows the light theme as the one used
    // without a setting.
    editor ("--seconds 0.5 --screenshot '" + lightShot.string() + "'", &exitCode);
    ASSERT_EQ (exitCode, 0);
    storeSettings (value ("DarkTheme", "1"));
    editor ("--seconds 0.5 --screenshot '" + darkShot.string() + "'", &exitCode);
    ASSERT_EQ (exitCode, 0);

    const auto light = loadPng (lightShot), dark = loadPng (darkShot);
    ASSERT_EQ (light.getWidth(), 1024);
    ASSERT_EQ (dark.getWidth(), 1024);
    const auto middle = juce::Point<int> (500, 300);
    // The limits are averages of 150 and 100 per channel, which leaves a gap between the themes
    // and room for small changes of colour.
    EXPECT_GT (brightness (light.getPixelAt (middle.x, middle.y)), 450);
    EXPECT_LT (brightness (dark.getPixelAt (middle.x, middle.y)), 300);
    EXPECT_GT (brightness (dark.getPixelAt (middle.x, middle.y)), 0);  // painted, not the host's black
}

// The Resonance knob at 100 per cent, in window pixels, and the parameter
// it is bound to.
const juce::Rectangle<int> resonanceKnob { 168, 310, 58, 62 };
// The right-hand neighbour of the Resonance knob (168 + 58 = 226), used as the control that must
// not change when Resonance moves.
const juce::Rectangle<int> driveKnob { 226, 310, 58, 62 };
constexpr int resonanceParameter = 23;

// The values of the "automate" lines the host printed for one parameter.
std::vector<float> automations (const std::string& output, int parameter)
{
    std::vector<float> values;
    std::istringstream lines (output);
    for (std::string line; std::getline (lines, line);)
    {
        std::istringstream words (line);
        std::string word;
        int index = -1;
        float value = 0.0f;
        // A line counts only if all three words parse and the index matches: "automate 23 0.45"
        // adds 0.45 for parameter 23. Other output of the host is passed over.
        if (words >> word && word == "automate" && words >> index >> value && index == parameter)
            values.push_back (value);
    }
    return values;
}

// Compares pixel by pixel with no tolerance. Two null images would count as the same, so callers
// check the image sizes first.
bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The mouse of the private server, driven by xdotool as a user's would be:
// an upward drag over the Resonance knob once the host says the editor is up.
TEST_F (EditorEndToEnd, DraggingAKnobChangesTheParameterTheHostSees)
{
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    const auto ready = home / "ready";
    // The mouse needs a thread of its own, because editor() returns only when the host has
    // finished.
    std::thread user ([&] {
        // Waits at most 100 x 50 ms, or 5 seconds, for the host's ready file and then goes on in
        // either case, so the thread always ends and can be joined.
        for (int i = 0; i < 100 && ! std::filesystem::exists (ready); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto x = std::to_string (resonanceKnob.getCentreX());
        const int y = resonanceKnob.getCentreY();
        // Presses at the knob's centre, (197, 341), and moves up to y = 321 and then 291. The
        // pauses keep the moves apart, so that the editor can handle them one by one.
        std::system (("xdotool mousemove " + x + " " + std::to_string (y) + " mousedown 1 sleep 0.1 mousemove " + x
                      + " " + std::to_string (y - 20) + " sleep 0.1 mousemove " + x + " " + std::to_string (y - 50)
                      + " sleep 0.1 mouseup 1")
                         .c_str());
    });

    int exitCode = -1;
    const auto output = editor ("--seconds 2.5 --ready '" + ready.string() + "'", &exitCode);
    // Joined before the first ASSERT: a failing one returns from the test, and destroying a thread
    // that is still joinable would end the whole test program.
    user.join();

    EXPECT_EQ (exitCode, 0) << output;
    const auto values = automations (output, resonanceParameter);
    ASSERT_FALSE (values.empty()) << output;
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT (values[i], values[i - 1]) << output;  // upward only: rising
    EXPECT_GT (values.back(), 0.1f) << output;
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

TEST_F (EditorEndToEnd, AParameterTheHostSetsMovesTheKnobInTheNextScreenshot)
{
    const auto before = home / "before.png", after = home / "after.png";
    int exitCode = -1;
    // The order in time is what matters: a picture at 0.5 s, Resonance set to 0.9 at 0.7 s, a
    // second picture at 1.1 s and the end at 1.4 s. The 0.4 s after the change give the editor
    // time to repaint.
    const auto output = editor ("--seconds 1.4 --screenshot-at '0.5:" + before.string() + "' --set-at 0.7:"
                                    + std::to_string (resonanceParameter) + "=0.9 --screenshot-at '1.1:"
                                    + after.string() + "'",
                                &exitCode);
    ASSERT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (automations (output, resonanceParameter).empty()) << output;  // the refresh tells the host nothing

    const auto first = loadPng (before), second = loadPng (after);
    ASSERT_EQ (first.getWidth(), 1024) << output;
    ASSERT_EQ (second.getWidth(), 1024) << output;
    EXPECT_FALSE (sameArea (first, second, resonanceKnob));
    // Shows that the difference comes from the knob that was set and not from a change across the
    // whole window.
    EXPECT_TRUE (sameArea (first, second, driveKnob));
}

bool hasXdotool() { return std::system ("command -v xdotool > /dev/null 2>&1") == 0; }

// Runs the xdotool commands once the host says the editor is up, as a user
// at the private server's mouse and keyboard would.
std::thread userAfter (const std::filesystem::path& ready, std::vector<std::string> commands)
{
    return std::thread ([ready, commands] {
        for (int i = 0; i < 200 && ! std::filesystem::exists (ready); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        for (const auto& command : commands)
            std::system (("xdotool " + command).c_str());
    });
}

void waitForFile (const std::filesystem::path& file)
{
    for (int i = 0; i < 300 && ! std::filesystem::exists (file); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    std::this_thread::sleep_for (std::chrono::milliseconds (200));  // written whole
}

// A rectangle of the 100 per cent layout in a window of another size.
juce::Rectangle<int> scaled (juce::Rectangle<int> r, float scale)
{
    return r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
}

constexpr int cutoffParameter = 22, cutoff2Parameter = 112;
const juce::Rectangle<int> cutoffKnob { 110, 310, 58, 62 };
const juce::Rectangle<int> filterArea { 0, 241, 1024, 141 };
const juce::Rectangle<int> effectsArea { 643, 560, 381, 160 };
const juce::Rectangle<int> tuningArea { 289, 553, 336, 96 };

// FLT 2, CHORUS and TUNING clicked at 100 per cent, then GUI Size -> 150 %
// through the program menu: the rebuilt editor must show the panels of its
// selected buttons (FLT 1, DELAY, no tuning), as a fresh 150 per cent editor
// does, and a drag on the filter area must reach filter 1's Cutoff.
TEST_F (EditorEndToEnd, ASizeChangeAcrossHundredPerCentShowsThePanelsOfTheSelectedButtons)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    const auto fresh = home / "fresh.png";
    storeSettings (value ("GUISize", "150"));
    int exitCode = -1;
    editor ("--seconds 0.8 --screenshot '" + fresh.string() + "'", &exitCode);
    ASSERT_EQ (exitCode, 0);
    storeSettings (value ("GUISize", "100"));

    const auto ready = home / "ready", after = home / "after.png";
    const auto knob = scaled (cutoffKnob, 1.5f).getCentre();
    const auto x = std::to_string (knob.x);
    std::thread user = userAfter (ready, {
        "mousemove 79 253 click 1 sleep 0.3",          // FLT 2
        "mousemove 775 583 click 1 sleep 0.3",         // CHORUS
        "mousemove 312 673 click 1 sleep 0.3",         // TUNING
        "mousemove 957 225 click 1 sleep 0.8",         // EDIT: the program menu
        // Rename, Cut, Copy, Paste, Dark Theme, GUI Size; its 75, 100, 150 %.
        "key Down sleep 0.1 key Down sleep 0.1 key Down sleep 0.1 key Down sleep 0.1 key Down sleep 0.1 key Down "
        "sleep 0.3 key Right sleep 0.6 key Down sleep 0.1 key Down sleep 0.3 key Return",
        // JUCE's wrapper resizes the plug-in's own window with a request that
        // waits in its connection until the next X event reaches the plug-in:
        // the pointer moving on brings it, as a user's would.
        "sleep 1.0 mousemove 700 650 sleep 0.3 mousemove 710 660",
    });
    std::thread drag ([&] {
        user.join();
        waitForFile (after);
        std::system (("xdotool mousemove " + x + " " + std::to_string (knob.y) + " mousedown 1 sleep 0.1 mousemove "
                      + x + " " + std::to_string (knob.y + 20) + " sleep 0.1 mousemove " + x + " "
                      + std::to_string (knob.y + 40) + " sleep 0.1 mouseup 1")
                         .c_str());
    });

    const auto output = editor ("--seconds 10 --ready '" + ready.string() + "' --screenshot-at '7.5:" + after.string()
                                    + "'",
                                &exitCode);
    drag.join();

    // The two pictures, kept when asked for.
    if (const char* folder = std::getenv ("VARNEL_PANEL_SHOTS"))
    {
        std::filesystem::create_directories (folder);
        for (const auto& shot : { fresh, after })
            if (std::filesystem::exists (shot))
                std::filesystem::copy_file (shot, std::filesystem::path (folder) / shot.filename(),
                                            std::filesystem::copy_options::overwrite_existing);
    }

    ASSERT_EQ (exitCode, 0) << output;
    ASSERT_TRUE (contains (output, "screenshot: " + after.string() + " 1536 x 1080")) << output;
    ASSERT_TRUE (contains (output, "editor window 1536 x 1080")) << "the plug-in's window follows the size\n" << output;
    const auto expected = loadPng (fresh), shown = loadPng (after);
    ASSERT_EQ (expected.getWidth(), 1536);
    ASSERT_EQ (shown.getWidth(), 1536);
    EXPECT_TRUE (sameArea (expected, shown, scaled (filterArea, 1.5f))) << "filter panel and FLT tabs\n" << output;
    EXPECT_TRUE (sameArea (expected, shown, scaled (effectsArea, 1.5f))) << "effect panel and tabs";
    EXPECT_TRUE (sameArea (expected, shown, scaled (tuningArea, 1.5f))) << "tuning panel";

    EXPECT_FALSE (automations (output, cutoffParameter).empty()) << output;
    EXPECT_TRUE (automations (output, cutoff2Parameter).empty()) << output;
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

// The pointer rests on Resonance while the host sets it: the knob's face
// follows, and a small drag then starts from the host's value.
TEST_F (EditorEndToEnd, AKnobUnderTheRestingPointerFollowsTheHostAndDragsOnFromItsValue)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    const auto ready = home / "ready", before = home / "before.png", after = home / "after.png";
    const auto centre = resonanceKnob.getCentre();
    const auto x = std::to_string (centre.x), y = std::to_string (centre.y);
    std::thread user = userAfter (ready, { "mousemove " + x + " " + y });
    std::thread drag ([&] {
        user.join();
        waitForFile (after);
        std::system (("xdotool mousedown 1 sleep 0.1 mousemove " + x + " " + std::to_string (centre.y - 5)
                      + " sleep 0.1 mouseup 1")
                         .c_str());
    });

    int exitCode = -1;
    const auto output = editor ("--seconds 3 --ready '" + ready.string() + "' --screenshot-at '0.7:" + before.string()
                                    + "' --set-at 0.9:" + std::to_string (resonanceParameter)
                                    + "=0.9 --screenshot-at '1.4:" + after.string() + "'",
                                &exitCode);
    drag.join();
    ASSERT_EQ (exitCode, 0) << output;

    // The face alone (body, arc and pointer), not the value text below it.
    const juce::Rectangle<int> face { resonanceKnob.getX() + 5, resonanceKnob.getY(), 46, 46 };
    const auto first = loadPng (before), second = loadPng (after);
    ASSERT_EQ (first.getWidth(), 1024) << output;
    ASSERT_EQ (second.getWidth(), 1024) << output;
    EXPECT_FALSE (sameArea (first, second, face)) << "the knob face moved to the host's value";

    const auto values = automations (output, resonanceParameter);
    ASSERT_FALSE (values.empty()) << output;
    for (const float v : values)
        EXPECT_GT (v, 0.85f) << output;  // near the host's 0.9, not near 0
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

// "A M1 00": the first step of the Mod 1 lane; its 32 steps follow it.
constexpr int firstMod1Step = 128;

// In the Mod 1 lane a drag from a bar's right edge draws, where the velocity
// lane would tie: no value outside 0..1 reaches the host, and the steps keep
// the values drawn.
TEST_F (EditorEndToEnd, ADragFromAModulationBarsEdgeSendsTheHostOnlyValuesOfItsRange)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    // The step editor lies at (375, 48) in the arpeggiator panel; step s
    // spans x 19s .. 19s + 18, its right edge the last five pixels.
    const auto stepX = [] (int step, int inCell) { return std::to_string (375 + 19 * step + inCell); };
    const auto barY = [] (int localY) { return std::to_string (48 + localY); };
    const auto ready = home / "ready";
    std::thread user = userAfter (ready, {
        "mousemove 58 52 click 1 sleep 0.3",          // the arpeggiator view
        "mousemove 478 34 click 1 sleep 0.3",         // A Edit 1: the Mod 1 lane
        "mousemove " + stepX (2, 10) + " " + barY (27) + " click 1 sleep 0.3",   // step 2 at 100
        "mousemove " + stepX (2, 16) + " " + barY (100) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove "
            + stepX (3, 10) + " " + barY (100) + " sleep 0.1 mousemove " + stepX (4, 10) + " " + barY (100)
            + " sleep 0.1 mousemove " + stepX (5, 10) + " " + barY (100) + " sleep 0.1 mouseup 1 sleep 0.3",
    });

    int exitCode = -1;
    const auto output = editor ("--seconds 4 --ready '" + ready.string() + "'", &exitCode);
    user.join();
    ASSERT_EQ (exitCode, 0) << output;

    std::istringstream lines (output);
    int automated = 0;
    for (std::string line; std::getline (lines, line);)
    {
        std::istringstream words (line);
        std::string word;
        int index = -1;
        float v = 0.0f;
        if (words >> word && word == "automate" && words >> index >> v)
        {
            ++automated;
            EXPECT_GE (v, 0.0f) << line;
            EXPECT_LT (v, 1.0f) << line;
        }
    }
    EXPECT_GT (automated, 0) << output;

    // Steps 2 to 5 end as drawn (127 - 100 = 27 each), none a full-height 127.
    const float drawn = (27 + 0.5f) / 128.0f;
    for (int step = 2; step <= 5; ++step)
    {
        const auto values = automations (output, firstMod1Step + step);
        ASSERT_FALSE (values.empty()) << step << "\n" << output;
        EXPECT_NEAR (values.back(), drawn, 1.0e-6f) << step;
    }
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

// A click on "Edit" opens the program menu; the keyboard picks "Store...",
// and Return answers the name dialog: the program file is on disk.
TEST_F (EditorEndToEnd, TheProgramMenuStoresTheProgramIntoTheBankFolder)
{
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    const auto bank = home / "Documents" / "Ostravel" / "Varnel" / "Banks" / "Mine";
    // The bank folder has to exist before the host starts, since the program is expected to be
    // stored in it.
    std::filesystem::create_directories (bank);
    const auto ready = home / "ready";
    // The open menu, as an X window dump of the whole screen, when asked for.
    const char* menuShot = std::getenv ("VARNEL_MENU_XWD");

    std::thread user ([&] {
        for (int i = 0; i < 100 && ! std::filesystem::exists (ready); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        std::system ("xdotool mousemove 957 225 click 1 sleep 0.8");
        // Runs between the click and the first key, while the menu is still open.
        if (menuShot != nullptr)
            std::system ((std::string ("xwd -root -silent -out '") + menuShot + "'").c_str());
        // Two steps down and Return choose "Store..."; after 0.8 s for the name dialog to appear,
        // the last Return accepts it.
        std::system ("xdotool key Down sleep 0.2 key Down sleep 0.2 key Return sleep 0.8 key Return");
    });

    int exitCode = -1;
    // The pauses of the two xdotool commands add up to 2 seconds, so the editor has to stay open
    // clearly longer than that. Lengthen this when adding steps.
    const auto output = editor ("--seconds 4 --ready '" + ready.string() + "'", &exitCode);
    user.join();

    EXPECT_EQ (exitCode, 0) << output;
    const auto file = bank / "001.xml";
    ASSERT_TRUE (std::filesystem::exists (file)) << output;
    const juce::String text = juce::File (file.string()).loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE (text.contains ("<VarnelProgram")) << text;
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

// The "Edit" button, the arpeggiator's view switch and a point of the
// bottom strip with no widget, in window pixels at 100 per cent.
constexpr const char* editButton = "957 225";
constexpr const char* arpeggiatorSwitch = "58 52";
constexpr const char* emptyStrip = "600 712";

// The statistics line, and the first step's bar of the step editor.
const juce::Rectangle<int> statisticsLine { 0, 696, 300, 20 };
const juce::Rectangle<int> firstStepBar { 377, 60, 16, 110 };
constexpr int firstStepVelocityParameter = 73;  // "A V00"

// Which menu a right click opened, told by what its "Cut" resets: the
// program menu's every parameter (Resonance among them), the arpeggio
// menu's only the pattern. Both menus list Rename, Store, Reload, Cut
// first, all enabled while the current bank is a folder.
TEST_F (EditorEndToEnd, ARightClickAnywhereInsideTheArpeggiatorPanelOpensTheArpeggioMenu)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    bankWithANamedProgram();

    const struct
    {
        const char* widget;
        const char* at;
        bool arpeggioMenu;
    } cases[] = {
        { "A Mode list", "132 92", true },
        { "A Preset selector", "200 52", true },
        { "A Steps knob", "300 150", true },
        { "Cutoff knob", "139 341", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widget);
        const auto before = home / "before.png", after = home / "after.png";
        std::filesystem::remove (before);
        int exitCode = -1;
        const auto output = editorWithUser (
            "--seconds 3.5 --set-at 0.1:" + std::to_string (resonanceParameter) + "=0.9 --set-at 0.1:"
                + std::to_string (firstStepVelocityParameter) + "=0 --screenshot-at '1.2:" + before.string()
                + "' --screenshot '" + after.string() + "'",
            [&] {
                xdotool (std::string ("mousemove ") + arpeggiatorSwitch + " click 1");
                waitFor (before);
                xdotool (std::string ("mousemove ") + c.at + " click 3 sleep 0.6 key Down sleep 0.1 key Down sleep 0.1 "
                         "key Down sleep 0.1 key Down sleep 0.1 key Return");
            },
            &exitCode);

        ASSERT_EQ (exitCode, 0) << output;
        const auto first = loadPng (before), last = loadPng (after);
        ASSERT_EQ (first.getWidth(), 1024) << output;
        ASSERT_EQ (last.getWidth(), 1024) << output;
        EXPECT_FALSE (sameArea (first, last, firstStepBar));  // a Cut happened
        EXPECT_EQ (sameArea (first, last, resonanceKnob), c.arpeggioMenu);
    }
}

// JUCE on X11 gives ctrl+Q as 'q' and ctrl+shift+Q as 'Q'; the click first
// puts the keyboard into the editor, as a user's would.
TEST_F (EditorEndToEnd, CtrlQOnTheKeyboardShowsTheStatisticsWithOrWithoutShift)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    auto shotAfter = [this] (const std::string& key) {
        const auto shot = home / "statistics.png";
        int exitCode = -1;
        const auto output = editorWithUser (
            "--seconds 1.5 --screenshot '" + shot.string() + "'",
            [&] { xdotool (std::string ("mousemove ") + emptyStrip + " click 1 sleep 0.3" + (key.empty() ? "" : " key " + key)); },
            &exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return loadPng (shot);
    };

    const auto untouched = shotAfter ({});
    ASSERT_EQ (untouched.getWidth(), 1024);
    const struct
    {
        const char* key;
        bool shows;
    } cases[] = { { "ctrl+q", true }, { "ctrl+shift+q", true }, { "q", false } };

    for (const auto& c : cases)
    {
        const auto shot = shotAfter (c.key);
        ASSERT_EQ (shot.getWidth(), 1024) << c.key;
        EXPECT_EQ (sameArea (untouched, shot, statisticsLine), ! c.shows) << c.key;
    }
}

// "Rename...", then the user types at once, without clicking into the field.
// xdotool's "type" takes every word after it as text, so it ends a command.
void renameToCarlaLead()
{
    std::system ((std::string ("xdotool mousemove ") + editButton
                  + " click 1 sleep 0.8 key Down sleep 0.2 key Return sleep 0.8")
                     .c_str());
    std::system ("xdotool type --delay 40 'Carla Lead'");
    std::system ("xdotool sleep 0.3 key Return sleep 0.5");
}

TEST_F (EditorEndToEnd, WhatIsTypedIntoTheNameDialogNamesTheProgram)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    const auto bank = bankWithANamedProgram();

    // Stored afterwards, over the file, so that the name reaches the disk.
    int exitCode = -1;
    const auto output = editorWithUser ("--seconds 6",
                                        [&] {
                                            renameToCarlaLead();
                                            xdotool (std::string ("mousemove ") + editButton
                                                     + " click 1 sleep 0.8 key Down sleep 0.2 key Down sleep 0.2 "
                                                       "key Return sleep 0.8 key Return");
                                        },
                                        &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    const juce::String text = juce::File ((bank / "001.xml").string()).loadFileAsString();
    EXPECT_TRUE (text.contains ("Name=\"Carla Lead\"")) << text << "\n" << output;
    EXPECT_TRUE (contains (output, "xErrors: 0")) << output;
}

// The arpeggio menu's name dialog, from a right click on the A Mode list;
// stored afterwards so that the name reaches the disk.
TEST_F (EditorEndToEnd, WhatIsTypedIntoTheArpeggioNameDialogNamesTheSlot)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    int exitCode = -1;
    const auto output = editorWithUser (
        "--seconds 6",
        [] {
            std::system ((std::string ("xdotool mousemove ") + arpeggiatorSwitch
                          + " click 1 sleep 0.5 mousemove 132 92 click 3 sleep 0.8 key Down sleep 0.2 key Return "
                            "sleep 0.8")
                             .c_str());
            std::system ("xdotool type --delay 40 'Rolling Eights'");
            std::system ("xdotool sleep 0.3 key Return sleep 0.5 click 3 sleep 0.8 key Down sleep 0.2 key Down "
                         "sleep 0.2 key Return");
        },
        &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    const auto file = home / "Documents" / "Ostravel" / "Varnel" / "Arpeggios" / "a001.xml";
    const juce::String text = juce::File (file.string()).loadFileAsString();
    EXPECT_TRUE (text.contains ("Name=\"Rolling Eights\"")) << text << "\n" << output;
}

// The host reads the name again only when the plug-in tells it to.
TEST_F (EditorEndToEnd, AfterARenameTheHostShowsTheNewName)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    bankWithANamedProgram();

    int exitCode = -1;
    const auto output = editorWithUser ("--seconds 4", [] { renameToCarlaLead(); }, &exitCode);

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (contains (output, "display: program 0 Carla Lead")) << output;
}

// A host closes the editor whenever the user closes its window, dialog or
// not. While any component was modal, JUCE's wrapper answered effEditClose
// by ending the modal state and deleting the editor only later, from its own
// timer; the editor's window stayed inside the host's, which the host
// destroys, and JUCE then worked on a window that was gone (BadWindow; a
// segmentation fault, or exit through Xlib's default error handler).
TEST_F (EditorEndToEnd, ClosingTheEditorWhileADialogIsOpenLeavesTheHostRunning)
{
    if (! hasXdotool())
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    bankWithANamedProgram();

    const struct
    {
        const char* dialog;
        const char* keys;
    } cases[] = {
        { "name dialog of Rename...", "key Down sleep 0.2 key Return" },
        { "overwrite question of Store...", "key Down sleep 0.2 key Down sleep 0.2 key Return" },
    };

    for (const auto& c : cases)
    {
        int exitCode = -1;
        const auto output = editorWithUser (
            "--seconds 2.5",
            [&] { xdotool (std::string ("mousemove ") + editButton + " click 1 sleep 0.8 " + c.keys); }, &exitCode);
        EXPECT_EQ (exitCode, 0) << c.dialog << "\n" << output;
        EXPECT_TRUE (contains (output, "open 1: closed")) << c.dialog << "\n" << output;
        EXPECT_TRUE (contains (output, "xErrors: 0")) << c.dialog << "\n" << output;
    }
}

} // namespace
