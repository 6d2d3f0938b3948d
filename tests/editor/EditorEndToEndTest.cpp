// The editor of the built plug-in library, opened by our test host in an X11
// window on a private, bare Xvfb: no window manager, no other client.

#include "editor/support/XvfbServer.h"
#include "plugin/HostTest.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

class EditorEndToEnd : public testing_support::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        server = std::make_unique<XvfbServer>();
        if (server->display.empty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the editor end-to-end tests need a "
                            "private X server";

        if (const char* previous = std::getenv ("DISPLAY"))
            previousDisplay = previous;
        setenv ("DISPLAY", server->display.c_str(), 1);
    }

    void TearDown() override
    {
        if (previousDisplay)
            setenv ("DISPLAY", previousDisplay->c_str(), 1);
        else
            unsetenv ("DISPLAY");
        server.reset();
        HostTest::TearDown();
    }

    void storeSettings (const std::string& values) const
    {
        const auto folder = home / ".config" / "Ostravel";
        std::filesystem::create_directories (folder);
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values
                                   + "</PROPERTIES>\n";
        writeFile (folder / "Varnel.settings", document.data(), document.size());
    }

    static std::string value (const char* key, const char* text)
    {
        return std::string ("  <VALUE name=\"") + key + "\" val=\"" + text + "\"/>\n";
    }

    std::string editor (const std::string& options, int* exitCode) const
    {
        return host ("editor " + plugin() + " " + options, exitCode);
    }

    static juce::Image loadPng (const std::filesystem::path& file)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (file.string()));
    }

    static int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    std::unique_ptr<XvfbServer> server;
    std::optional<std::string> previousDisplay;
};

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

TEST_F (EditorEndToEnd, OpensAtItsSizeIdlesClosesAndOpensAgain)
{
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
    EXPECT_TRUE (contains (output, " non-finite samples")) << output;
    EXPECT_TRUE (contains (output, ", 0 non-finite samples")) << output;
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
    EXPECT_FALSE (contains (output, "X Error")) << output;
}

TEST_F (EditorEndToEnd, OpensAtTwoHundredPerCentFromTheSettingsFile)
{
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
    editor ("--seconds 0.5 --screenshot '" + lightShot.string() + "'", &exitCode);
    ASSERT_EQ (exitCode, 0);
    storeSettings (value ("DarkTheme", "1"));
    editor ("--seconds 0.5 --screenshot '" + darkShot.string() + "'", &exitCode);
    ASSERT_EQ (exitCode, 0);

    const auto light = loadPng (lightShot), dark = loadPng (darkShot);
    ASSERT_EQ (light.getWidth(), 1024);
    ASSERT_EQ (dark.getWidth(), 1024);
    const auto middle = juce::Point<int> (500, 300);
    EXPECT_GT (brightness (light.getPixelAt (middle.x, middle.y)), 450);
    EXPECT_LT (brightness (dark.getPixelAt (middle.x, middle.y)), 300);
    EXPECT_GT (brightness (dark.getPixelAt (middle.x, middle.y)), 0);  // painted, not the host's black
}

} // namespace
