// The dispersion panel: the parameters it takes (sets, optional LEDs) and refuses, its children,
// the bars loaded from the shown set and written back whole in one gesture, the reset, and the
// file round trip: export through a temporary file with failures reported, import of exactly
// one finite number per voice, refused lines reported while the others apply.

#include "widgets/envelopes/EnvelopeTestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/FileChooserRunner.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/Combobox.h"
#include "widgets/effectScreens/DispersionPanel.h"
#include "widgets/indicators/Led.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
std::vector<uint8_t> Block(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

/// The selection (id 1, four sets "Pitch", "Cutoff", "Pan", "Drift": ids 2 … 5, eight floats
/// each) and eight LED parameters (10 … 17).
class Dispersion : public ::testing::Test
{
protected:
    Dispersion()
    {
        window.Model().Add(1, "Sel", {"Pitch", "Cutoff", "Pan", "Drift"}, 0.0f);
        const char* names[] {"Pitch", "Cutoff", "Pan", "Drift"};
        for (uint32_t id = 2; id <= 5; ++id)
        {
            auto& set = window.Model().Add(id, names[id - 2]);
            set.isData = true;
            set.data = Block(std::vector<float>(8, 0.1f * static_cast<float>(id)));
        }
        for (uint32_t id = 10; id < 18; ++id)
            window.Model().Add(id, "Led" + std::to_string(id));
    }

    KJ::DispersionPanel* Build(int sets = 4, bool leds = false, const std::string& voices = R"( nb-voices="8")")
    {
        std::string xml = R"(<dispersion_panel title="Disp" x="0" y="0" w="800" h="200")" + voices + ">";
        xml += R"(<multiple_params title="Dispersion_ParameterSelection" param="Sel"/>)";
        const char* names[] {"Pitch", "Cutoff", "Pan", "Drift", "Extra"};
        for (int s = 0; s < sets; ++s)
            xml += std::string(R"(<multiple_params title=")") + names[s] + R"(" param=")" + (s < 4 ? names[s] : "Led10") + R"("/>)";
        if (leds)
            for (int j = 0; j < 8; ++j)
                xml += R"(<multiple_params title="L)" + std::to_string(j) + R"(" param="Led)" + std::to_string(10 + j) + R"("/>)";
        xml += "</dispersion_panel>";
        if (window.Build(xml, "") != 1)
            return nullptr;
        auto* panel = dynamic_cast<KJ::DispersionPanel*>(window.Find("Disp"));
        if (panel != nullptr)
        {
            panel->SetReporter([this](const std::string& title, const std::string& message) { reports.push_back(title + ": " + message); });
            window.Model().Set(1, 0.0f);
        }
        return panel;
    }

    UIActionTest::ModelParam& P(uint32_t id) { return *window.Model().Find(id); }
    BuilderTest::TempFolder folder;
    ActionWindow window;
    std::vector<std::string> reports;
};

TEST_F(Dispersion, ItTakesItsSetsAndOptionalLedsAndRefusesOtherCounts)
{
    KJ::DispersionPanel* panel = Build();
    ASSERT_NE(panel, nullptr) << window.Error();
    EXPECT_EQ(panel->GetSetCount(), 4);
    EXPECT_EQ(panel->GetVoiceCount(), 8);
    EXPECT_EQ(panel->GetLedCount(), 0u);
    EXPECT_EQ(panel->GetSlider(3).getName(), "Dispersion_Voice_3");
    EXPECT_EQ(panel->GetSlider(3).getBounds(), juce::Rectangle<int>(590, 0, 70, 100));
    EXPECT_EQ(panel->GetCombobox().getName(), "Disp_ParameterSelection");
    EXPECT_EQ(panel->GetImportButton().getBounds(), juce::Rectangle<int>(200, 120, 100, 70));
    EXPECT_EQ(panel->GetResetButton().GetText(), "RST");
    EXPECT_NE(panel->GetChildComponent("Disp_ExportButton", false), nullptr);
}

TEST_F(Dispersion, EightMoreParametersAreTheVoiceLeds)
{
    KJ::DispersionPanel* panel = Build(4, true);
    ASSERT_NE(panel, nullptr) << window.Error();
    ASSERT_EQ(panel->GetLedCount(), 8u);
    EXPECT_EQ(panel->GetLed(7).getName(), "Disp_VoiceLed_7");
    EXPECT_EQ(panel->GetLed(7).getBounds(), juce::Rectangle<int>(950, 120, 70, 70));
}

TEST_F(Dispersion, CountsOtherThanSetsPlusOneOrPlusVoicesAreRefused)
{
    const std::string count = "[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete value";
    EXPECT_EQ(Build(5), nullptr) << "6 parameters";
    EXPECT_NE(window.Error().find(count), std::string::npos) << window.Error();
    EXPECT_EQ(Build(3), nullptr) << "4 parameters";
    ActionWindow none;
    none.Model().Add(2, "Pitch");
    EXPECT_NE(none.Build(R"(<dispersion_panel title="D" x="0" y="0" w="10" h="10" nb-voices="8"><multiple_params title="Pitch" param="Pitch"/></dispersion_panel>)", ""), 1);
    EXPECT_NE(none.Error().find("must define a discrete parameter named Dispersion_ParameterSelection"), std::string::npos) << none.Error();
    EXPECT_EQ(Build(4, false, R"( nb-voices="5000")"), nullptr) << "a bar and an LED each: beyond any synthesizer";
    EXPECT_NE(window.Error().find("nb-voices"), std::string::npos) << window.Error();
    // Without "nb-voices": no bars, and the sets + 1 parameters.
    KJ::DispersionPanel* bare = Build(4, false, "");
    ASSERT_NE(bare, nullptr) << window.Error();
    EXPECT_EQ(bare->GetVoiceCount(), 0);
}

TEST_F(Dispersion, TheBarsShowTheChosenSetAndADragWritesItWholeInOneGesture)
{
    KJ::DispersionPanel* panel = Build();
    ASSERT_NE(panel, nullptr) << window.Error();
    EXPECT_FLOAT_EQ(panel->GetSlider(0).GetValue(), 0.2f);
    EXPECT_EQ(panel->GetSlider(0).GetText(), "0.200000");

    KJ::DispersionSlider& bar = panel->GetSlider(3);
    const juce::Point<float> from(35.0f, 50.0f);
    const int writes = P(2).writes;
    bar.mouseDown(EnvelopeTest::Mouse(bar, from, from));
    bar.mouseDrag(EnvelopeTest::Mouse(bar, from + juce::Point<float>(0.0f, -30.0f), from));
    bar.mouseUp(EnvelopeTest::Mouse(bar, from + juce::Point<float>(0.0f, -30.0f), from));
    ASSERT_GT(P(2).writes, writes);
    EXPECT_EQ(P(2).writesOutsideGesture, 0);
    EXPECT_EQ(P(2).begins, P(2).ends);
    std::vector<float> values = Floats(P(2).data);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_NEAR(values[3], 0.5f, 1e-4f) << "0.2 raised by 0.01 a pixel";
    EXPECT_FLOAT_EQ(values[0], 0.2f);

    // Another set: all eight bars replaced, nothing written back.
    const int cutoffWrites = P(3).writes;
    window.Model().Set(1, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(panel->GetSlider(3).GetValue(), 0.3f);
    EXPECT_EQ(P(3).writes, cutoffWrites);

    // A shorter block leaves the other bars as they were.
    window.Model().SetData(3, Block({-0.5f, -0.25f}));
    EXPECT_FLOAT_EQ(panel->GetSlider(1).GetValue(), -0.25f);
    EXPECT_FLOAT_EQ(panel->GetSlider(2).GetValue(), 0.3f);

    // Reset: every voice 0, the last write all zeros.
    const int before = P(3).writes;
    panel->onSmartComponentClicked(&panel->GetResetButton(), EnvelopeTest::Mouse(panel->GetResetButton(), {1, 1}, {1, 1}));
    EXPECT_EQ(P(3).writes, before + 8);
    EXPECT_EQ(Floats(P(3).data), std::vector<float>(8, 0.0f));
}

TEST_F(Dispersion, ExportWritesEverySetAndReportsAFolderItCannotWrite)
{
    KJ::DispersionPanel* panel = Build();
    ASSERT_NE(panel, nullptr) << window.Error();
    window.Model().SetData(5, {});
    const std::string text = panel->ExportText();
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Pitch : 0.200000, 0.200000, 0.200000, 0.200000, 0.200000, 0.200000, 0.200000, 0.200000");
    EXPECT_NE(text.find("\nDrift : \n"), std::string::npos) << "an empty set: its name and the separator";

    const std::string path = folder.path + "/sets.txt";
    ASSERT_TRUE(panel->ExportTo(juce::File(path)));
    EXPECT_TRUE(reports.empty());
    std::ifstream in(path);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, text);

    std::filesystem::create_directories(folder.path + "/locked");
    std::filesystem::permissions(folder.path + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool unwritable = !std::ofstream(folder.path + "/locked/probe").is_open();
    if (unwritable)
    {
        EXPECT_FALSE(panel->ExportTo(juce::File(folder.path + "/locked/sets.txt")));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("Export: The dispersion sets could not be written"), std::string::npos) << reports[0];
    }
    std::filesystem::permissions(folder.path + "/locked", std::filesystem::perms::owner_all);
}

TEST_F(Dispersion, ImportAppliesEveryGoodLineAndReportsTheOthers)
{
    KJ::DispersionPanel* panel = Build();
    ASSERT_NE(panel, nullptr) << window.Error();
    const std::string eight = "0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, -0.8";
    const std::vector<std::string> refused = panel->ImportText("Pitch : " + eight + "\n"
                                                               "Cutoff : 0.1, 0.2\n"
                                                               "Pan : 0.1, x, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8\n"
                                                               "\n"
                                                               "Drift : 1e400, 0, 0, 0, 0, 0, 0, 0\n"
                                                               "Dispersion_ParameterSelection : 1\n"
                                                               "no separator here\n"
                                                               "Drift :  0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5\r\n");
    EXPECT_EQ(Floats(P(2).data), (std::vector<float> {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, -0.8f}));
    EXPECT_EQ(Floats(P(3).data), std::vector<float>(8, 0.3f)) << "two values for eight voices: refused whole";
    EXPECT_EQ(Floats(P(4).data), std::vector<float>(8, 0.4f));
    EXPECT_EQ(Floats(P(5).data), std::vector<float>(8, 0.5f)) << "the last good line of a set wins";
    EXPECT_FLOAT_EQ(P(1).value, 0.0f) << "the selection is not the file's to change";
    ASSERT_EQ(refused.size(), 5u);
    EXPECT_EQ(refused[0], "line 2: 2 values for 8 voices");
    EXPECT_EQ(refused[1], "line 3: a value that is not a number");
    EXPECT_EQ(refused[2].substr(0, 7), "line 5:");
    EXPECT_EQ(refused[3], "line 6: \"Dispersion_ParameterSelection\" is no dispersion set of this panel");
    EXPECT_EQ(refused[4].substr(0, 7), "line 7:");

    // Through the chooser: the file's refused line is reported, the others applied.
    const std::string path = folder.path + "/in.txt";
    std::ofstream(path) << "Pan : " << eight << "\nPitch : 1, 2\n";
    const auto previous = KJ::SetFileChooserRunner([path](const KJ::FileChooserRequest& request, KJ::FileChooserAnswer answer) {
        EXPECT_EQ(request.title, "Import");
        answer({juce::File(path)});
    });
    panel->Import();
    KJ::SetFileChooserRunner(previous);
    EXPECT_FLOAT_EQ(Floats(P(4).data)[7], -0.8f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("line 2: 2 values for 8 voices"), std::string::npos) << reports[0];
}
} // namespace
