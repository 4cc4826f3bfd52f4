// The updater's command line, look and panel.
#include "Relaunch.h"
#include "UpdaterCommandLine.h"
#include "UpdaterLookAndFeel.h"
#include "UpdaterPanel.h"
#include "UserDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>

namespace up = Korvane::Updater;

namespace
{
struct CommandLineCase
{
    std::vector<std::string> arguments;
    bool accepted;
    std::string sku;
    std::vector<std::string> relaunch;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, ReadsOptionsAndTheRelaunchCommand)
{
    const up::UpdaterCommandLine line = up::ParseUpdaterCommandLine(GetParam().arguments);
    EXPECT_EQ(line.accepted, GetParam().accepted);
    EXPECT_EQ(line.sku, GetParam().sku);
    EXPECT_EQ(line.relaunch, GetParam().relaunch);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(CommandLineCase {{}, false, "", {}}, CommandLineCase {{"--product-sku"}, false, "", {}},
                      CommandLineCase {{"--server", "https://s"}, false, "", {}},
                      CommandLineCase {{"--product-sku", ""}, false, "", {}},
                      CommandLineCase {{"--product-sku", "--server"}, true, "--server", {}},
                      CommandLineCase {{"x", "--product-sku", "A", "y", "--product-sku", "B", "z"}, true, "B", {}},
                      CommandLineCase {{"--product-sku", "A", "--affinity"}, false, "A", {}},
                      CommandLineCase {{"--product-sku", "A", "--bogus-option"}, false, "A", {}},
                      CommandLineCase {{"--serveur", "https://s", "--product-sku", "A"}, false, "A", {}},
                      CommandLineCase {{"--product-sku", "A", "--", "--bogus-option"}, true, "A", {"--bogus-option"}},
                      // Relaunch arguments stay as they are: no quotes reach the product.
                      CommandLineCase {{"--product-sku", "A", "--", "/opt/p", "b c", "\"q\"", "", "--server"},
                                       true,
                                       "A",
                                       {"/opt/p", "b c", "\"q\"", "", "--server"}}));

TEST(CommandLineTest, KeepsServerAndAffinity)
{
    const auto line = up::ParseUpdaterCommandLine({"--product-sku", "A", "--server", "https://s", "--affinity", "staging"});
    EXPECT_EQ(line.server, "https://s");
    EXPECT_EQ(line.affinity, "staging");
    EXPECT_NE(std::string(up::kUpdaterUsage).find("Usage: updater --product-sku SKU [--server URL]"), std::string::npos);
}

class UpdaterLookTest : public ::testing::Test
{
protected:
    juce::Colour PixelAt(juce::Component& component, int x, int y)
    {
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g(image);
        component.paintEntireComponent(g, true);
        return image.getPixelAt(x, y);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    up::UpdaterLookAndFeel look;
};

TEST_F(UpdaterLookTest, LightensTowardsWhite)
{
    EXPECT_EQ(up::LightenColour(juce::Colour(0xFF000000), 0.71428573f).getARGB(), 0xFF484848u);
    EXPECT_EQ(up::LightenColour(juce::Colour(0xFF000000), 0.625f).getARGB(), 0xFF5F5F5Fu);
    EXPECT_EQ(up::LightenColour(juce::Colour(0x80FFFFFF), 0.5f).getARGB(), 0x80FFFFFFu);
}

TEST_F(UpdaterLookTest, FillsTheBarUpToItsProgressOnly)
{
    double progress = 0;
    juce::ProgressBar bar(progress);
    bar.setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xFF202020));
    bar.setColour(juce::ProgressBar::foregroundColourId, look.findColour(juce::ProgressBar::foregroundColourId));
    const auto draw = [&](double value, const juce::String& text) {
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        juce::Graphics g(image);
        look.drawProgressBar(g, bar, 100, 20, value, text);
        return image;
    };
    EXPECT_EQ(draw(1.5, "").getPixelAt(99, 10).getARGB(), 0xFF00BCFAu);
    EXPECT_EQ(draw(-1, "").getPixelAt(1, 10).getARGB(), 0xFF202020u);
    const juce::Image half = draw(0.5, "");
    EXPECT_EQ(half.getPixelAt(45, 1).getARGB(), 0xFF00BCFAu);
    EXPECT_EQ(half.getPixelAt(55, 1).getARGB(), 0xFF202020u);
    // The text is white over the filled part and black over the rest.
    const juce::Image text = draw(0.5, "8888888888");
    bool white = false;
    bool black = false;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
        {
            const juce::uint32 pixel = text.getPixelAt(x, y).getARGB();
            white = white || (x < 50 && pixel == 0xFFFFFFFFu);
            black = black || (x >= 50 && pixel == 0xFF000000u);
            EXPECT_FALSE(x < 50 && pixel == 0xFF000000u);
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(black);
}

TEST_F(UpdaterLookTest, DrawsTheCloseCrossInItsSquare)
{
    up::UpdaterCloseButton button;
    button.setSize(20, 30);
    const juce::Rectangle<float> area = button.CrossArea(false);
    EXPECT_FLOAT_EQ(area.getWidth(), 7.15f);
    EXPECT_FLOAT_EQ(area.getCentreX(), 10.0f);
    EXPECT_FLOAT_EQ(area.getCentreY(), 15.0f);
    EXPECT_FLOAT_EQ(button.CrossArea(true).getWidth(), 6.6f);
    EXPECT_EQ(PixelAt(button, 10, 15).getARGB(), 0xFF000000u);
    EXPECT_EQ(PixelAt(button, 1, 1).getAlpha(), 0);
    std::unique_ptr<juce::Button> made(look.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    EXPECT_NE(dynamic_cast<up::UpdaterCloseButton*>(made.get()), nullptr);
}

TEST_F(UpdaterLookTest, LeavesANarrowButtonUndrawn)
{
    juce::TextButton button;
    button.setSize(1, 30);
    juce::Image image(juce::Image::ARGB, 1, 30, true);
    juce::Graphics g(image);
    look.drawButtonBackground(g, button, juce::Colour(0xFF000000), true, false);
    EXPECT_EQ(image.getPixelAt(0, 15).getAlpha(), 0);
}

TEST_F(UpdaterLookTest, LaysThePanelOut)
{
    int launched = 0;
    int quit = 0;
    up::UpdaterPanel panel("main", [&] { ++launched; }, [&] { ++quit; });
    panel.setBounds(0, 0, 500, 120);
    EXPECT_EQ(panel.GetMessageLabel().getBounds(), juce::Rectangle<int>(0, 0, 500, 60));
    EXPECT_EQ(panel.GetProgressBar().getBounds(), juce::Rectangle<int>(25, 55, 450, 40));
    EXPECT_EQ(panel.GetLaunchInstallerButton().getBounds(), juce::Rectangle<int>(70, 65, 110, 30));
    EXPECT_EQ(panel.GetQuitButton().getBounds(), juce::Rectangle<int>(320, 65, 110, 30));
    panel.setBounds(0, 0, 400, 60);
    EXPECT_EQ(panel.GetProgressBar().getHeight(), 30);
    EXPECT_EQ(panel.GetLaunchInstallerButton().getX(), 45);
    EXPECT_EQ(panel.GetQuitButton().getX(), 245);

    EXPECT_TRUE(panel.GetProgressBar().isVisible());
    EXPECT_FALSE(panel.GetQuitButton().isVisible());
    panel.ShowButtons(true);
    EXPECT_FALSE(panel.GetProgressBar().isVisible());
    EXPECT_TRUE(panel.GetLaunchInstallerButton().isVisible());
    panel.GetLaunchInstallerButton().triggerClick();
    panel.GetQuitButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(quit, 1);
    panel.SetMessage("Caf\xE9");
    EXPECT_EQ(panel.GetMessageLabel().getText(), juce::String(juce::CharPointer_UTF8("Caf\xC3\xA9")));
}
TEST(UserDisplayTest, KeepsTheToolkitOffAnUnnamedDisplayAndGivesTheEnvironmentBack)
{
    const char* current = std::getenv("DISPLAY");
    const std::optional<std::string> saved = current != nullptr ? std::optional<std::string>(current) : std::nullopt;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
    ASSERT_NE(x11, nullptr);
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    ASSERT_TRUE(open != nullptr && close != nullptr);
    for (const std::optional<std::string>& started : {std::optional<std::string>(), std::optional<std::string>(""),
                                                      std::optional<std::string>(":4917")})
    {
        if (started)
            setenv("DISPLAY", started->c_str(), 1);
        else
            unsetenv("DISPLAY");
        up::KeepToolkitToUserDisplay();
        EXPECT_EQ(up::UserDisplay(), started.value_or(""));
        const char* given = std::getenv("DISPLAY");
        if (started.value_or("").empty())
        {
            // An empty name would be the toolkit's ":0.0"; the name given opens nothing.
            ASSERT_NE(given, nullptr);
            EXPECT_STRNE(given, "");
            void* display = open(given);
            EXPECT_EQ(display, nullptr) << given;
            if (display != nullptr)
                close(display);
        }
        else
            EXPECT_EQ(std::string(given), *started);
        up::RestoreUserDisplay();
        const char* back = std::getenv("DISPLAY");
        EXPECT_EQ(back != nullptr ? std::optional<std::string>(back) : std::nullopt, started);
    }
    dlclose(x11);
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
    else
        unsetenv("DISPLAY");
}
} // namespace
