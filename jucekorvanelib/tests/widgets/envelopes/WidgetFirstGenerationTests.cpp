// The first-generation editors: the equaliser's band mapping, flat curve, handle drags as host
// gestures and the element checks; the curve and velocity editors' points, parameters, marks and
// a point removed from its own press; the velocity curve files (listed, loaded, refused, saved
// only under plain names inside the user folder, deleted from the menu); the block copier on its
// own and inside the function editor's menu; the text layout's loops; the waveform display and
// the drawbars.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "EnvelopeTestSupport.h"
#include "support/ExceptionText.h"
#include "testing/HostileInputs.h"
#include "testing/LogCapture.h"
#include "testing/NamedPipe.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "dialogs/OkCancelDialog.h"
#include "widgets/MenuRunner.h"
#include "widgets/displays/WaveformDisplay.h"
#include "widgets/functions/ParamDataFunctionEditor.h"
#include "widgets/functions/TextLayout.h"
#include "widgets/functions/firstgen/BrowsableVelocityEditor.h"
#include "widgets/functions/firstgen/DeprecatedCurveEditors.h"
#include "widgets/functions/firstgen/DeprecatedParamEQ.h"
#include "widgets/sequencers/CopyBlockComponent.h"

#include <CLog.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;
namespace fs = std::filesystem;

namespace
{
/// The first-generation widgets for the test's builds only.
class FgFirstGenerationScope
{
public:
    FgFirstGenerationScope() { DeclarativeUI::ComponentFactory::SetFirstGenerationEverywhere(true); }
    ~FgFirstGenerationScope() { DeclarativeUI::ComponentFactory::SetFirstGenerationEverywhere(false); }
};

std::string FgReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void FgWriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string FgCurve(const std::vector<std::pair<const char*, const char*>>& points)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>";
    for (const auto& p : points)
        text += std::string("<velocity-curve-point x=\"") + p.first + "\" y=\"" + p.second + "\"/>";
    return text + "</rootnode>";
}
} // namespace

// ---- The equaliser -----------------------------------------------------------------------------

TEST(FirstGenerationEQTest, BandValuesMapThroughTheBreakpointsGainsAndLimits)
{
    using namespace FirstGenerationEQ;
    Bands bands;
    EXPECT_FLOAT_EQ(BandFrequency(0.0f, 1, bands, 12, 20000), 20.0f);
    EXPECT_FLOAT_EQ(BandFrequency(0.5f, 1, bands, 12, 20000), 2018.0f);
    EXPECT_FLOAT_EQ(BandFrequency(1.0f, 1, bands, 12, 20000), 20000.0f);
    EXPECT_FLOAT_EQ(BandFrequency(0.0f, 1, bands, 20, 20000), 130.105f) << "the first breakpoint above B(20) = 0";
    EXPECT_NEAR(BandValueFromFrequency(2018.0f, 1, bands, 12, 20000), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(BandValueFromFrequency(20000.0f, 1, bands, 12, 20000), 1.0f);
    bands.minimum[1] = 500;
    bands.maximum[1] = 5000;
    EXPECT_NEAR(BandFrequency(1.0f, 1, bands, 12, 20000), 5000.0f, 0.5f);
    EXPECT_NEAR(BandFrequency(0.0f, 1, bands, 12, 20000), 500.0f, 0.5f);
    // Gains: 0.5 is 0 dB, the range -20 .. +20 dB.
    EXPECT_FLOAT_EQ(BandGainDb(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(BandGainDb(0.0f), -20.0f);
    EXPECT_FLOAT_EQ(BandGainDb(1.0f), 20.0f);
    EXPECT_NEAR(BandGainDb(0.6f), 20.0f * std::log10(2.8f), 1e-4f);
    EXPECT_TRUE(std::isfinite(BandFrequency(std::nanf(""), 1, bands, 12, 20000)));
    for (const auto& [value, text] : std::vector<std::pair<float, std::string>> {
             {2500.0f, "2.5K"}, {20000.0f, "20K"}, {12.0f, "12"}, {-13.33f, "-13.4"}, {-40.0f, "-40"}})
        EXPECT_EQ(FormatAxisValue(value), text) << value;
    // A boost and the cut of the same size cancel out.
    const Biquad boost = BandFilter(1, 1000.0f, 12.0f, 2.0f);
    const Biquad cut = BandFilter(1, 1000.0f, -12.0f, 2.0f);
    const std::array<int, 4> on {0, 1, 0, 0};
    EXPECT_NEAR(Magnitude({Biquad {}, boost, Biquad {}, Biquad {}}, on, 1000.0) *
                    Magnitude({Biquad {}, cut, Biquad {}, Biquad {}}, on, 1000.0),
                1.0, 1e-9);
    EXPECT_NEAR(20.0 * std::log10(Magnitude({Biquad {}, boost, Biquad {}, Biquad {}}, on, 1000.0)), 12.0, 0.05);
}

class DeprecatedParamEQTest : public ::testing::Test
{
protected:
    DeprecatedParamEQTest()
    {
        for (uint32_t i = 0; i < 14; ++i)
            mWindow.Model().Add(3000 + i, "Eq" + std::to_string(i + 1));
        // Every band on, at 0 dB, at the initial frequencies and widths.
        for (uint32_t i : {1u, 4u, 8u, 12u, 5u, 9u})
            P(3000 + i).value = 0.5f;
        P(3003).value = 0.3f;
        P(3007).value = 0.5f;
        P(3011).value = 0.7f;
        for (uint32_t i : {2u, 6u, 10u, 13u})
            P(3000 + i).value = 1.0f;
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    int Build(const std::string& attributes = "", int count = 14)
    {
        return mWindow.Build("<param-eq title=\"Eq\" x=\"0\" y=\"0\" w=\"300\" h=\"160\" color=\"#FFFF8000\" " + attributes +
                                 ">" + EnvelopeTest::ParamList("Eq", count) + "</param-eq>",
                             "");
    }
    DeprecatedParamEQ& Eq() { return *dynamic_cast<DeprecatedParamEQ*>(mWindow.Find("Eq")); }

    FgFirstGenerationScope mScope;
    UIActionTest::ActionWindow mWindow;
};

TEST_F(DeprecatedParamEQTest, FlatBandsDrawAStraightLineAtZeroDbAndAHandleDragIsOneGesture)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    auto& eq = Eq();
    // Grid margins: left 35, bottom 14, right 10, top 5: the plot is 255 x 141.
    const auto bounds = eq.GetCurvePath().getBounds();
    EXPECT_NEAR(bounds.getHeight(), 0.0f, 0.01f);
    EXPECT_NEAR(bounds.getY(), eq.YOfLevel(0.0), 0.01f);
    EXPECT_NEAR(eq.YOfLevel(0.0), 5.0f + 141.0f / 2.0f, 0.01f);
    // Band 3's handle (frequency 0.5: 2018 Hz, gain 0.5) dragged up 20 pixels.
    const float x = eq.GetXFromBandValue(2, 0.5f);
    const float y = 5.0f + 0.5f * 141.0f;
    Drag(eq, {x, y}, {0.0f, -20.0f});
    EXPECT_NEAR(P(3008).value, 0.5f + 20.0f / 141.0f, 0.01f);
    EXPECT_NEAR(P(3007).value, 0.5f, 0.01f);
    for (uint32_t id : {3007u, 3008u, 3009u})
    {
        EXPECT_EQ(P(id).begins, 1) << id;
        EXPECT_EQ(P(id).ends, 1) << id;
        EXPECT_EQ(P(id).writesOutsideGesture, 0) << id;
    }
    EXPECT_FALSE(eq.IsGestureOpen());
    EXPECT_GT(eq.GetCurvePath().getBounds().getHeight(), 5.0f) << "the boost bends the curve";
    // A right-button drag upwards raises the peak's width by the fraction of the plot travelled.
    const float gainY = 5.0f + (1.0f - P(3008).value) * 141.0f;
    Drag(eq, {x, gainY}, {0.0f, -70.5f}, kRight);
    EXPECT_NEAR(P(3009).value, 1.0f, 0.01f) << "0.5 + 70.5 / 141, capped at 1";
    // Away from every handle nothing is picked.
    Click(eq, {40.0f, 150.0f});
    EXPECT_EQ(P(3000).begins, 0);
}

TEST_F(DeprecatedParamEQTest, TheElementIsCheckedAndNoDbLinesOrNoHeightPaintsWithoutDividingByZero)
{
    EXPECT_EQ(Build("", 13), 0);
    EXPECT_NE(mWindow.Error().find("14 parameters expected"), std::string::npos) << mWindow.Error();
    EXPECT_EQ(Build("min-freq=\"20\""), 0);
    EXPECT_NE(mWindow.Error().find("One of the attributes (freq-min or freq-max) is not defined"), std::string::npos)
        << mWindow.Error();
    EXPECT_EQ(Build("min-freq=\"200\" max-freq=\"100\""), 0);
    EXPECT_EQ(Build("pin-image=\"nowhere.png\""), 0);
    EXPECT_NE(mWindow.Error().find("Can't find image nowhere.png for param-eq"), std::string::npos) << mWindow.Error();
    ASSERT_EQ(Build("dB-lines=\"0\" freq-lines=\"0\""), 1) << mWindow.Error();
    juce::Image image(juce::Image::ARGB, 300, 160, true);
    juce::Graphics g(image);
    Eq().PaintContent(g);
    Eq().setSize(300, 0);
    Eq().PaintContent(g);
    // Without the legacy-product test the element is the current generation's.
    DeclarativeUI::ComponentFactory::SetFirstGenerationEverywhere(false);
    EXPECT_FALSE(DeclarativeUI::ComponentFactory::UsesFirstGenerationWidgets(0, ""));
    DeclarativeUI::ComponentFactory::SetLegacyProductNames({"Elder"});
    EXPECT_FALSE(DeclarativeUI::ComponentFactory::UsesFirstGenerationWidgets(0, "Elder")) << "slot 0 never";
    EXPECT_TRUE(DeclarativeUI::ComponentFactory::UsesFirstGenerationWidgets(1, "Elder"));
    EXPECT_FALSE(DeclarativeUI::ComponentFactory::UsesFirstGenerationWidgets(1, "elder"));
    DeclarativeUI::ComponentFactory::SetLegacyProductNames({});
}

TEST(FirstGenerationEQTest, TheCurveOfFlatBandsIsOneLevelAndABoostIsSmoothed)
{
    FirstGenerationEQ::Bands bands;
    bands.on = {1, 1, 1, 1};
    bands.gain = {0.5f, 0.5f, 0.5f, 0.5f};
    const auto flat = FirstGenerationEQCurveLevels(bands, 12, 20000, 600);
    ASSERT_EQ(flat.size(), 599u);
    for (double level : flat)
        EXPECT_NEAR(level, 0.0, 1e-9);
    bands.gain[0] = 1.0f;
    const auto shelf = FirstGenerationEQCurveLevels(bands, 12, 20000, 600);
    EXPECT_NEAR(shelf.front(), 20.0, 1.0) << "the low shelf's +20 dB at the low end";
    EXPECT_NEAR(shelf.back(), 0.0, 0.5);
    EXPECT_TRUE(FirstGenerationEQCurveLevels(bands, 12, 20000, 0).empty());
}

// ---- The curve and velocity editors --------------------------------------------------------------

class VelocityEditorTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kNote = 4000;
    static constexpr uint32_t kCount = 4200;
    static constexpr uint32_t kPoint = 4300;
    static constexpr int kPairs = 8;
    VelocityEditorTest()
    {
        auto& model = mWindow.Model();
        for (uint32_t i = 0; i < 128; ++i)
            model.Add(kNote + i, "Note" + std::to_string(i + 1));
        std::vector<std::string> counts;
        for (int i = 0; i <= kPairs; ++i)
            counts.push_back(std::to_string(i));
        model.Add(kCount, "Count1", counts, 0.0f);
        for (uint32_t i = 0; i < 2 * kPairs; ++i)
            model.Add(kPoint + i, "Point" + std::to_string(i + 1));
        // Stored: the diagonal of two points.
        P(kCount).value = 2.0f / kPairs;
        P(kPoint + 2).value = 1.0f;
        P(kPoint + 3).value = 1.0f;
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    /// A 220 x 220 editor with 20-pixel points (no image: the default 40 scaled by nothing).
    int Build(int pairs = kPairs, const std::string& attributes = "")
    {
        return mWindow.Build("<velocitycurveeditor title=\"Vel\" x=\"0\" y=\"0\" w=\"240\" h=\"240\" fg-color=\"#FFFFFFFF\" " +
                                 attributes + ">" + EnvelopeTest::ParamList("Note", 128) + EnvelopeTest::ParamList("Count", 1) +
                                 EnvelopeTest::ParamList("Point", 2 * pairs) + "</velocitycurveeditor>",
                             "");
    }
    DeprecatedVelocityCurveEditor& Editor() { return *dynamic_cast<DeprecatedVelocityCurveEditor*>(mWindow.Find("Vel")); }

    FgFirstGenerationScope mScope;
    UIActionTest::ActionWindow mWindow;
};

TEST_F(VelocityEditorTest, AFreshEditorHasTheDiagonalAndClicksDragsAndRemovalsWriteInOneGestureEach)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    auto& editor = Editor();
    ASSERT_EQ(editor.GetPointCount(), 2);
    EXPECT_EQ(editor.GetMaxPoints(), kPairs);
    // Points 40 wide: the range of corners is 200 x 200.
    EXPECT_EQ(editor.GetPoint(0)->getPosition(), juce::Point<int>(0, 200));
    EXPECT_EQ(editor.GetPoint(1)->getPosition(), juce::Point<int>(200, 0));
    EXPECT_EQ(editor.GetPoint(0)->GetComponentName(), "Vel0");
    // A click at the centre adds a point there and writes the curve.
    Click(editor, {120.0f, 120.0f});
    ASSERT_EQ(editor.GetPointCount(), 3);
    EXPECT_EQ(editor.GetPoint(1)->getPosition(), juce::Point<int>(100, 100));
    EXPECT_TRUE(editor.IsModified());
    EXPECT_NEAR(P(kCount).value, 3.0f / kPairs, 1e-6f);
    EXPECT_NEAR(P(kPoint + 2).value, 0.5f, 1e-6f);
    EXPECT_NEAR(P(kPoint + 3).value, 0.5f, 1e-6f);
    // The inner point cannot pass its neighbours; the drag is one gesture.
    auto* inner = editor.GetPoint(1);
    Drag(*inner, {20.0f, 20.0f}, {300.0f, 30.0f});
    EXPECT_EQ(inner->getX(), 200);
    EXPECT_EQ(inner->getY(), 130);
    EXPECT_EQ(P(kPoint + 2).begins, 2);
    EXPECT_EQ(P(kPoint + 2).ends, 2);
    EXPECT_EQ(P(kPoint + 2).writesOutsideGesture, 0);
    // The first point stays on the left edge when fixed, the last on the right.
    auto* first = editor.GetPoint(0);
    Drag(*first, {20.0f, 20.0f}, {50.0f, 500.0f});
    EXPECT_EQ(first->getX(), 50);
    EXPECT_EQ(first->getY(), 200) << "no lower than H - s(H)";
    // A right click removes the inner point from inside its own press: the point is out of the
    // sequence at once and its handler still finishes on a live object.
    Click(*editor.GetPoint(1), {20.0f, 20.0f}, kRight);
    EXPECT_EQ(editor.GetPointCount(), 2);
    EXPECT_NEAR(P(kCount).value, 2.0f / kPairs, 1e-6f);
    Click(*editor.GetPoint(0), {20.0f, 20.0f}, kRight);
    EXPECT_EQ(editor.GetPointCount(), 2) << "the end points stay";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(editor.IsGestureOpen());
    // Clicks stop at the maximum; the editor still writes.
    for (int i = 0; i < 12; ++i)
        Click(editor, {30.0f + 15.0f * static_cast<float>(i), 60.0f});
    EXPECT_EQ(editor.GetPointCount(), kPairs);
}

TEST_F(VelocityEditorTest, TheCountAndPositionsComeFromTheParametersAndVelocitiesFade)
{
    P(kCount).value = 3.0f / kPairs;
    P(kPoint + 2).value = 0.25f;
    P(kPoint + 3).value = 0.75f;
    P(kPoint + 4).value = 1.0f;
    P(kPoint + 5).value = 1.0f;
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    auto& editor = Editor();
    ASSERT_EQ(editor.GetPointCount(), 3);
    EXPECT_EQ(editor.GetPoint(1)->getPosition(), juce::Point<int>(50, 50));
    EXPECT_EQ(editor.GetPoint(2)->getPosition(), juce::Point<int>(200, 0));
    // A played velocity of 0.5: a mark for 20 ticks, then the timer stops.
    mWindow.Model().Set(kNote + 60, 0.5f);
    EXPECT_EQ(editor.GetMarkerCountdown(60), 20);
    EXPECT_TRUE(editor.IsTimerRunning());
    juce::Image image(juce::Image::ARGB, 240, 240, true);
    {
        juce::Graphics g(image);
        editor.PaintContent(g);
    }
    EXPECT_GT(image.getPixelAt(120, 230).getAlpha(), 200) << "the mark below the curve at the middle";
    for (int i = 0; i < 20; ++i)
        editor.timerCallback();
    EXPECT_EQ(editor.GetMarkerCountdown(60), 0);
    EXPECT_FALSE(editor.IsTimerRunning());
    mWindow.Model().Set(kNote + 61, 0.0f);
    EXPECT_EQ(editor.GetMarkerCountdown(61), 0) << "a value of 0 is no velocity";
    // Two points one above the other draw marks without dividing by their zero distance.
    editor.ReplacePoints({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
    mWindow.Model().Set(kNote + 62, 0.01f);
    juce::Graphics g(image);
    editor.PaintContent(g);
}

TEST_F(VelocityEditorTest, AListWithoutTheCountOrWithAnOddNumberOfCurveParametersIsRefused)
{
    EXPECT_EQ(mWindow.Build("<velocitycurveeditor title=\"Vel\" x=\"0\" y=\"0\" w=\"240\" h=\"240\">" + EnvelopeTest::ParamList("Note", 100) +
                                "</velocitycurveeditor>",
                            ""),
              0);
    EXPECT_NE(mWindow.Error().find("Velocity curve editor"), std::string::npos) << mWindow.Error();
    EXPECT_EQ(mWindow.Build("<velocitycurveeditor title=\"Vel\" x=\"0\" y=\"0\" w=\"240\" h=\"240\">" + EnvelopeTest::ParamList("Note", 128) +
                                EnvelopeTest::ParamList("Count", 1) + EnvelopeTest::ParamList("Point", 3) + "</velocitycurveeditor>",
                            ""),
              0);
    EXPECT_NE(mWindow.Error().find("Velocity curve editor - Wrong number of curve parameters"), std::string::npos)
        << mWindow.Error();
}

// ---- The velocity curve files ----------------------------------------------------------------------

TEST(VelocityCurveFileTest, FilesAreReadAsTheCLibraryReadsNumbersAndWrittenInItsFixedForm)
{
    std::string error;
    const auto points = VelocityCurveFile::Parse(FgCurve({{" 0.25", "0.5xyz"}, {"1", "1"}}), 8, error);
    ASSERT_EQ(points.size(), 2u) << error;
    EXPECT_FLOAT_EQ(points[0].x, 0.25f);
    EXPECT_FLOAT_EQ(points[0].y, 0.5f);
    struct Case
    {
        std::string text;
        bool logged;
    };
    for (const Case& c : std::vector<Case> {{FgCurve({{"abc", "0"}, {"1", "1"}}), true},
                                            {FgCurve({{"0", "0"}}), true},
                                            {FgCurve({{"nan", "0"}, {"1", "1"}}), true},
                                            {"<other/>", true},
                                            {"not xml", true},
                                            {"<rootnode><velocity-curve-point x=\"0\"/></rootnode>", false}})
    {
        EXPECT_TRUE(VelocityCurveFile::Parse(c.text, 8, error).empty()) << c.text;
        EXPECT_EQ(!error.empty(), c.logged) << c.text;
    }
    EXPECT_TRUE(VelocityCurveFile::Parse(FgCurve({{"0", "0"}, {"0.5", "0.5"}, {"1", "1"}}), 2, error).empty());
    EXPECT_EQ(error, "Velocity curve editor - Trying to load too many points");
    const std::string written = VelocityCurveFile::Write({{0.0f, 0.0f}, {0.25f, 1.0f}});
    EXPECT_NE(written.find("<velocity-curve-point x=\"0.250000\" y=\"1.000000\"/>"), std::string::npos) << written;
    EXPECT_EQ(VelocityCurveFile::Parse(written, 8, error).size(), 2u);
}

TEST(VelocityCurveFileTest, DamagedFilesAreRefusedBeforeAnyDecoding)
{
    // Cut or invalid UTF-8 overran the toolkit's decoder; a declaration inside the root element
    // never returned from its parser.
    for (const char* name : {"vel_cut_lead_byte.vel", "vel_invalid_utf8_overflow_write.vel",
                             "vel_xml_declaration_in_root_hangs.vel"})
    {
        const std::string bytes = QnxTest::ReadHostileInput(name);
        ASSERT_FALSE(bytes.empty()) << name;
        std::string error;
        EXPECT_TRUE(VelocityCurveFile::Parse(bytes, 8, error).empty()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    VelocityCurveFile::Parse(QnxTest::ReadHostileInput("vel_cut_lead_byte.vel"), 8, error);
    EXPECT_NE(error.find("not valid UTF-8"), std::string::npos) << error;
}

class BrowsableVelocityTest : public VelocityEditorTest
{
protected:
    BrowsableVelocityTest()
    {
        // The save prompt is a window of its own.
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        mData = fs::path(mWindow.Folder()) / "data";
        setenv("XDG_DATA_HOME", mData.c_str(), 1);
        FgWriteText(fs::path(mWindow.Folder()) / "vel_profiles/Factory/soft.vel", FgCurve({{"0", "0"}, {"0.5", "0.8"}, {"1", "1"}}));
        FgWriteText(fs::path(mWindow.Folder()) / "vel_profiles/Factory/soft.txt", "not a curve");
        FgWriteText(UserFolder() / "mine.vel", FgCurve({{"0", "0"}, {"1", "0.5"}}));
    }
    ~BrowsableVelocityTest() override
    {
        SetPopupMenuRunner(nullptr);
        unsetenv("XDG_DATA_HOME");
    }
    fs::path UserFolder() const { return mData / "Korvane/vel_profiles/User"; }
    int BuildBrowser()
    {
        return mWindow.Build("<browsablevelocityeditor title=\"Curves\" x=\"0\" y=\"0\" w=\"300\" h=\"300\">"
                             "<velocitycurveeditor title=\"Curves Editor\" x=\"0\" y=\"40\" w=\"240\" h=\"240\">" +
                                 EnvelopeTest::ParamList("Note", 128) + EnvelopeTest::ParamList("Count", 1) + EnvelopeTest::ParamList("Point", 2 * kPairs) +
                                 "</velocitycurveeditor>"
                                 "<button title=\"Curves List Button\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>"
                                 "</browsablevelocityeditor>",
                             "");
    }
    BrowsableVelocityEditor& Browser()
    {
        auto& browser = *dynamic_cast<BrowsableVelocityEditor*>(mWindow.Find("Curves"));
        // The test's factory curves lie beside its layout.
        const std::string factory = (fs::path(mWindow.Folder()) / "vel_profiles/Factory").string();
        if (browser.GetFactoryFolder() != factory)
            browser.SetCurveFolders(factory, browser.GetUserFolder());
        return browser;
    }
    DeprecatedVelocityCurveEditor& CurveEditor() { return *Browser().GetCurveEditor(); }
    /// Opens the menu through the list button, the runner choosing the entry of that text.
    std::vector<std::string> ChooseFromMenu(const std::string& text, bool pressDeleteMark = false)
    {
        std::vector<std::string> texts;
        SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
            if (texts.empty())
                texts = GetMenuItemTexts(menu);
            const auto* item = FindMenuItem(menu, {text});
            if (item == nullptr)
                return 0; // the menu shown again without the deleted entry: dismissed
            if (pressDeleteMark && item->customComponent != nullptr)
            {
                pressDeleteMark = false;
                if (auto* entry = dynamic_cast<VelocityCurvePopupItem*>(item->customComponent->getChildComponent(0)))
                {
                    entry->setSize(200, 20);
                    entry->PressAt(195.0f);
                }
            }
            return item->itemID;
        });
        auto* button = mWindow.Find("Curves List Button");
        Browser().onSmartComponentClicked(button, Mouse(*button, {5.0f, 5.0f}, {5.0f, 5.0f}));
        return texts;
    }

    fs::path mData;
};

TEST_F(BrowsableVelocityTest, TheMenuListsFactoryThenUserCurvesAndAChosenCurveIsLoaded)
{
    ASSERT_EQ(BuildBrowser(), 1) << mWindow.Error();
    ASSERT_NE(Browser().GetCurveEditor(), nullptr);
    EXPECT_EQ(Browser().GetUserFolder(), UserFolder().string());
    EXPECT_EQ(Browser().GetCurveNames(), (std::vector<std::string> {"soft", "mine"})) << "soft.txt is not listed";
    EXPECT_EQ(Browser().GetUserFlags(), (std::vector<bool> {false, true}));
    const auto texts = ChooseFromMenu("soft");
    EXPECT_EQ(texts, (std::vector<std::string> {"Velocity Curve Presets", "soft", "mine", "-", "Save As"}));
    auto& editor = CurveEditor();
    ASSERT_EQ(editor.GetPointCount(), 3);
    EXPECT_EQ(editor.GetPoint(0)->getPosition(), juce::Point<int>(0, 200));
    EXPECT_EQ(editor.GetPoint(1)->getX(), 100);
    EXPECT_NEAR(editor.GetPoint(1)->getY(), 40, 1) << "80 % up the 200-pixel range";
    EXPECT_EQ(editor.GetPoint(2)->getPosition(), juce::Point<int>(200, 0));
    EXPECT_EQ(Browser().GetCurrentCurveName(), "soft");
    EXPECT_FALSE(editor.IsModified());
    // Bad files keep the curve and say why.
    FgWriteText(UserFolder() / "one.vel", FgCurve({{"0", "0"}}));
    FgWriteText(UserFolder() / "word.vel", FgCurve({{"x=abc", "0"}, {"1", "1"}}));
    for (const char* bad : {"one", "word"})
    {
        ChooseFromMenu(bad);
        EXPECT_EQ(editor.GetPointCount(), 3) << bad;
        EXPECT_EQ(Browser().GetCurrentCurveName(), "soft") << bad;
    }
}

TEST_F(BrowsableVelocityTest, ANamedPipeOrAHugeFileUnderACurvesNameIsRefusedAtOnceWithItsReason)
{
    ASSERT_EQ(BuildBrowser(), 1) << mWindow.Error();
    ChooseFromMenu("soft");
    ASSERT_EQ(CurveEditor().GetPointCount(), 3);
    // Listed as a file, then replaced between the menu's listing and the choice (the menu
    // lists regular files only): by a named pipe, by 100 MB.
    const fs::path mine = UserFolder() / "mine.vel";
    const auto& names = Browser().GetCurveNames();
    const int index = static_cast<int>(std::find(names.begin(), names.end(), "mine") - names.begin());
    ASSERT_LT(index, static_cast<int>(names.size()));
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a named pipe", [&] { QnxTest::MakeNamedPipe(mine); }, mine.string() + " is not a file (a named pipe)"},
        {"100 MB",
         [&] {
             std::ofstream(mine) << "<rootnode>";
             ASSERT_EQ(::truncate(mine.c_str(), 100 << 20), 0);
         },
         mine.string() + " is too large (more than " + std::to_string(VelocityCurveFile::kMaxFileBytes) + " bytes)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(mine);
        c.make();
        QnxTest::LogCapture log({"description"});
        {
            // The watch lets a reader that waits on the pipe go after a second, so that the test
            // ends and tells it (the message thread waited for good).
            QnxTest::NamedPipeWatch watch(mine);
            Browser().LoadProfile(index);
            watch.Done();
            EXPECT_FALSE(watch.Waited()) << "the message thread waited on the named pipe";
        }
        EXPECT_EQ(CurveEditor().GetPointCount(), 3) << "the curve is kept";
        EXPECT_EQ(Browser().GetCurrentCurveName(), "soft");
        EXPECT_EQ(log.Count("Error on parse midi config file " + mine.string() + " : " + c.reason), 1) << log.All();
    }
}

TEST_F(BrowsableVelocityTest, SaveAsWritesAPlainNameInsideTheUserFolderAndTheDeleteMarkRemovesIt)
{
    ASSERT_EQ(BuildBrowser(), 1) << mWindow.Error();
    auto& browser = Browser();
    Click(CurveEditor(), {120.0f, 60.0f});
    ASSERT_EQ(CurveEditor().GetPointCount(), 3);
    ASSERT_TRUE(browser.SaveVelocityCurveFile("test"));
    const std::string saved = FgReadText((UserFolder() / "test.vel").string());
    std::size_t elements = 0;
    for (std::size_t at = saved.find("<velocity-curve-point"); at != std::string::npos;
         at = saved.find("<velocity-curve-point", at + 1))
        ++elements;
    EXPECT_EQ(elements, 3u) << saved;
    EXPECT_NE(saved.find("x=\"0.000000\" y=\"0.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("x=\"1.000000\" y=\"1.000000\""), std::string::npos) << saved;
    for (const char* refused : {"../evil", "", "a/b", "..", "/tmp/abs", "tab\there", ".hidden"})
        EXPECT_FALSE(browser.SaveVelocityCurveFile(refused)) << refused;
    EXPECT_FALSE(fs::exists(UserFolder().parent_path() / "evil.vel"));
    EXPECT_FALSE(fs::exists(fs::path("/tmp/abs.vel")));
    // "Save As" from the menu opens the prompt with the current name; its OK keeps a refused name open.
    ChooseFromMenu("Save As");
    ASSERT_NE(browser.GetSavePrompt(), nullptr);
    ASSERT_EQ(browser.GetSavePrompt()->GetTextFieldCount(), 1);
    browser.GetSavePrompt()->GetTextField(0)->setText("../evil");
    EXPECT_FALSE(browser.SaveVelocityCurveFile(*browser.GetSavePrompt()));
    browser.GetSavePrompt()->GetTextField(0)->setText("typed");
    EXPECT_TRUE(browser.SaveVelocityCurveFile(*browser.GetSavePrompt()));
    EXPECT_TRUE(fs::exists(UserFolder() / "typed.vel"));
    browser.GetSavePrompt()->Close();
    // The delete mark of the user entry "test": the file goes and the menu is shown again without it.
    ChooseFromMenu("test", true);
    EXPECT_FALSE(fs::exists(UserFolder() / "test.vel"));
    EXPECT_TRUE(fs::exists(UserFolder() / "mine.vel"));
    browser.RefreshCurveList();
    EXPECT_EQ(std::count(browser.GetCurveNames().begin(), browser.GetCurveNames().end(), "test"), 0);
}

// ---- The block copier ------------------------------------------------------------------------------

class CopyBlockTest : public ::testing::Test
{
protected:
    ~CopyBlockTest() override { SetPopupMenuRunner(nullptr); }
    int Build(const std::string& attributes)
    {
        return mWindow.Build("<copyblockcomp title=\"Copy\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" " + attributes + "/>",
                             R"(<qnxtest-recorder title="R"/>
                                <connect src="Copy" signal="PerformCopyPaste" dest="R" slot="intint_copy"/>
                                <connect src="Copy" signal="CopyItemClickedVoid" dest="R" slot="void_clicked"/>)");
    }
    CopyBlockComponent& Copy() { return *dynamic_cast<CopyBlockComponent*>(mWindow.Find("Copy")); }
    std::vector<std::string>& Got() { return mWindow.ActionOf<UIActionTest::RecorderAction>("R")->got; }
    UIActionTest::ActionWindow mWindow;
};

TEST_F(CopyBlockTest, TheMenuOffersTheOtherBlocksAndAChoiceEmitsTheBlocksInOneUndoStep)
{
    mWindow.Presets().undo = std::make_unique<RecordingUndo>();
    ASSERT_EQ(Build(R"(index="2" nb-blocks="4" block-name="Step")"), 1) << mWindow.Error();
    std::vector<std::string> texts;
    std::vector<int> ids;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        texts = GetMenuItemTexts(menu);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            ids.push_back(it.getItem().itemID);
        return 4;
    });
    Click(Copy(), {5.0f, 5.0f});
    EXPECT_EQ(texts, (std::vector<std::string> {"Copy to Step 1", "Copy to Step 3", "Copy to Step 4"}));
    EXPECT_EQ(ids, (std::vector<int> {1, 3, 4}));
    EXPECT_EQ(Got(), (std::vector<std::string> {"intint_copy 1 3", "void_clicked"}));
    auto* undo = dynamic_cast<RecordingUndo*>(mWindow.Presets().undo.get());
    EXPECT_EQ(undo->begun, (std::vector<std::string> {"Copy Step 2 into Step 4"}));
    // Dismissed: nothing emitted, no undo step.
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 0; });
    Click(Copy(), {5.0f, 5.0f});
    EXPECT_EQ(Got().size(), 2u);
    EXPECT_EQ(undo->begun.size(), 1u);
    Copy().PerformCopy(2, 1);
    EXPECT_EQ(Got().size(), 2u) << "the current block onto itself copies nothing";
}

TEST_F(CopyBlockTest, LabelsAreLettersNamesOrNumbersAndListsOfAnotherLengthAreRefused)
{
    ASSERT_EQ(Build(R"(index="1" nb-blocks="30" block-name="Voice" use-letters="1")"), 1) << mWindow.Error();
    EXPECT_EQ(Copy().BlockLabel(1), "A");
    EXPECT_EQ(Copy().BlockLabel(26), "Z");
    EXPECT_EQ(Copy().BlockLabel(27), "0");
    ASSERT_EQ(Build(R"(index="1" nb-blocks="2" block-name="Part" index-names="Left,Right")"), 1) << mWindow.Error();
    juce::PopupMenu menu;
    Copy().AddCopyItemsToMenu(menu, 6, "");
    EXPECT_EQ(GetMenuItemTexts(menu), (std::vector<std::string> {"Part Right"}));
    EXPECT_EQ(Build(R"(index="1" nb-blocks="3" block-name="Part" index-names="Left,Right")"), 0);
    EXPECT_NE(mWindow.Error().find("index names must contain as many indexes"), std::string::npos) << mWindow.Error();
    EXPECT_EQ(Build(R"(index="1" nb-blocks="3" block-name="Part" menu-item-names="a;b")"), 0);
    EXPECT_NE(mWindow.Error().find("The number of item names (2) must be the same than the number of block (3)"),
              std::string::npos)
        << mWindow.Error();
    EXPECT_EQ(Build(R"(nb-blocks="3" block-name="Part")"), 0) << "index is required";
}

TEST(FunctionEditorCopyTest, TheContextMenuOffersSaveAsAndCopyToThroughItsBrowserAndBlockCopierChildren)
{
    UIActionTest::ActionWindow window;
    auto& data = window.Model().Add(2100, "Fn_Data");
    data.isData = true;
    data.data.assign(868, 0);
    // The browser's folder is the layout's own (not whatever folder an earlier test left).
    window.Builder().GetShared().mResourcesFolder = window.Folder();
    ASSERT_EQ(window.Build(R"(<paramdata-functioneditor title="Fn" x="0" y="0" w="400" h="200" point-size="20">
                                <multiple_params param="Fn_Data" title="function-data"/>
                                <copyblockcomp title="FnCopy" x="0" y="0" w="1" h="1" index="1" nb-blocks="3" block-name="Env"/>
                                <mini_file_browser title="FnPresets" x="0" y="0" w="1" h="1" extension="xml">
                                  <folder path="." is-read-only="1"/></mini_file_browser>
                              </paramdata-functioneditor>)",
                           R"(<qnxtest-recorder title="R"/>
                              <connect src="FnCopy" signal="PerformCopyPaste" dest="R" slot="intint_copy"/>)"),
              1)
        << window.Error();
    auto* editor = dynamic_cast<ParamDataFunctionEditor*>(window.Find("Fn"));
    ASSERT_NE(editor, nullptr);
    std::vector<std::string> texts;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        texts = GetMenuItemTexts(menu);
        const auto* item = FindMenuItem(menu, {"Copy to", "Env 3"});
        return item != nullptr ? item->itemID : 0;
    });
    Click(*editor, {100.0f, 100.0f}, kRight);
    SetPopupMenuRunner(nullptr);
    EXPECT_EQ(texts,
              (std::vector<std::string> {"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip", "Save as...", "Copy to"}));
    EXPECT_EQ(window.ActionOf<UIActionTest::RecorderAction>("R")->got, (std::vector<std::string> {"intint_copy 0 2"}));
}

// ---- The text layout's loops --------------------------------------------------------------------------

TEST(TextLayoutLoopTest, ForAndIfInsideTheMarkUpExpandInPlaceWithTheirText)
{
    UIActionTest::ActionWindow window;
    window.Model().Add(2200, "Osc1");
    window.Model().Add(2201, "Osc2");
    ASSERT_EQ(window.Build(R"(<text-layout title="T" x="0" y="0" w="300" h="100"><content>A<for src="N" from="1" to="2">
                                [<param param="OscN"/>]</for><if constant="0">hidden</if><if constant="1">B</if></content></text-layout>)",
                           ""),
              1)
        << window.Error();
    auto* layout = dynamic_cast<TextLayout*>(window.Find("T"));
    ASSERT_NE(layout, nullptr);
    std::string joined;
    for (const auto& run : layout->GetRuns())
        joined += layout->RunText(run) + "|";
    std::vector<uint32_t> ids;
    for (const auto& entry : layout->GetEntries())
        ids.push_back(entry.paramId);
    EXPECT_EQ(ids, (std::vector<uint32_t> {2200, 2201}));
    EXPECT_EQ(joined.find("hidden"), std::string::npos) << joined;
    EXPECT_EQ(joined.substr(0, 2), "A|") << joined;
    EXPECT_NE(joined.find("B|"), std::string::npos) << joined;
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '['), 2) << joined;
}

// ---- The waveform and the drawbars --------------------------------------------------------------

TEST(WaveformDisplayTest, ShapesFollowTheirIndexAndPhaseAndUnknownIdsOnlyRepaint)
{
    const auto sine = WaveformDisplay::Samples(0, 0.0f, true, 4);
    ASSERT_EQ(sine.size(), 4u);
    EXPECT_NEAR(sine[1], 1.0f, 1e-5f);
    const auto shifted = WaveformDisplay::Samples(0, 0.25f, true, 4);
    EXPECT_NEAR(shifted[0], 1.0f, 1e-5f) << "a quarter period to the left";
    EXPECT_NEAR(WaveformDisplay::Samples(0, 0.0f, false, 4)[1], -1.0f, 1e-5f) << "not centred: inverted";
    EXPECT_NEAR(WaveformDisplay::Samples(1, 0.0f, true, 4)[0], -1.0f, 1e-5f);
    EXPECT_NEAR(WaveformDisplay::Samples(2, 0.0f, true, 4)[0], 0.0f, 1e-5f);
    EXPECT_NEAR(WaveformDisplay::Samples(3, 0.0f, true, 4)[0], 0.0f, 1e-5f);
    EXPECT_EQ(WaveformDisplay::Samples(4, 0.0f, true, 4), (std::vector<float> {1.0f, 1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(WaveformDisplay::Samples(5, 0.0f, true, 4).empty());
    EXPECT_TRUE(WaveformDisplay::Samples(0, 0.0f, true, 0).empty());

    UIActionTest::ActionWindow window;
    window.Model().Add(2300, "Lfo_Wave", {}, 1.0f);
    window.Model().Add(2301, "Lfo_Phase", {}, 0.25f);
    ASSERT_EQ(window.Build(R"(<waveformdisplay title="W" x="0" y="0" w="100" h="40" wave-color="#FFFF0000">
                                <multiple_params param="Lfo_Wave" title="WaveForm"/>
                                <multiple_params param="Lfo_Phase" title="Phase"/></waveformdisplay>)",
                           ""),
              1)
        << window.Error();
    auto* display = dynamic_cast<WaveformDisplay*>(window.Find("W"));
    ASSERT_NE(display, nullptr);
    display->UpdateViewFromModel(2300);
    display->UpdateViewFromModel(2301);
    EXPECT_EQ(display->GetWaveform(), 4);
    EXPECT_FLOAT_EQ(display->GetPhase(), 0.25f);
    EXPECT_NO_THROW(display->UpdateViewFromModel(0xFFFFFFFFu));
    EXPECT_NO_THROW(display->UpdateViewFromModel(12345));
    window.Model().Set(2300, 0.2f);
    EXPECT_EQ(display->GetWaveform(), 0) << "truncate(0.8)";
    // Loaded 0 high, then shown: a finite line.
    display->setSize(100, 0);
    display->UpdateAfterChildrenLoading();
    display->setSize(100, 40);
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    juce::Graphics g(image);
    display->PaintContent(g);
    EXPECT_GT(image.getPixelAt(25, 5).getAlpha(), 0) << "the sine's crest 5 pixels below the top";
}

class DrawbarTest : public ::testing::Test
{
protected:
    DrawbarTest()
    {
        for (uint32_t i = 0; i < 9; ++i)
        {
            auto& p = mWindow.Model().Add(2400 + i, "Bar" + std::to_string(i + 1));
            p.defaultValue = 0.75f;
            juce::Image bar(juce::Image::ARGB, 20, 100, true);
            bar.clear(bar.getBounds(), juce::Colours::white);
            const fs::path path = fs::path(mWindow.Folder()) / "bars" / (std::to_string(i + 1) + ".png");
            fs::create_directories(path.parent_path());
            juce::File file(path.string());
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(bar, stream);
        }
    }
    int Build(int sliders)
    {
        return mWindow.Build("<ondarel-wavedrawer title=\"Bars\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" image=\"bars/bar.png\" "
                             "nb-sliders=\"" + std::to_string(sliders) + "\">" + EnvelopeTest::ParamList("Bar", 9) + "</ondarel-wavedrawer>",
                             "");
    }
    OndarelWaveDrawer& Bars() { return *dynamic_cast<OndarelWaveDrawer*>(mWindow.Find("Bars")); }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    UIActionTest::ActionWindow mWindow;
};

TEST_F(DrawbarTest, ASweepSetsEverySliderPassedOverInOneGestureAndADoubleClickResets)
{
    ASSERT_EQ(Build(9), 1) << mWindow.Error();
    auto& bars = Bars();
    const std::vector<int> expected {0, 44, 87, 131, 174, 218, 261, 305, 348};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bars.BaseX(i), expected[static_cast<std::size_t>(i)]) << i;
    // At value 0 a slider sits 1.5 % further right and at the bottom.
    EXPECT_EQ(bars.GetSlider(8)->getPosition(), juce::Point<int>(static_cast<int>(1.015f * 348.0f), 100));
    Drag(bars, {0.0f, 50.0f}, {360.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, 16);
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(P(2400 + i).value, 0.75f, 1e-5f) << i;
        EXPECT_EQ(P(2400 + i).begins, 1) << i;
        EXPECT_EQ(P(2400 + i).ends, 1) << i;
        EXPECT_EQ(P(2400 + i).writesOutsideGesture, 0) << i;
    }
    Click(bars, {3.0f, 0.0f});
    EXPECT_FLOAT_EQ(P(2400).value, 1.0f);
    Click(bars, {3.0f, 250.0f});
    EXPECT_FLOAT_EQ(P(2400).value, 0.0f) << "below the widget";
    bars.mouseDoubleClick(Mouse(bars, {3.0f, 10.0f}, {3.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ(P(2400).value, 0.75f);
    // Twice as wide: every slider scaled by 2 around the same relative places.
    bars.setSize(800, 400);
    EXPECT_FLOAT_EQ(bars.GetSlider(1)->getTransform().mat00, 2.0f);
}

TEST_F(DrawbarTest, ASliderCountOtherThanTheParametersShowsFixedSlidersAndAMissingPictureIsRefused)
{
    ASSERT_EQ(Build(4), 1) << mWindow.Error();
    EXPECT_TRUE(Bars().IsStatic());
    Click(Bars(), {3.0f, 0.0f});
    EXPECT_EQ(P(2400).writes, 0);
    EXPECT_EQ(Bars().GetSlider(0)->getY(), 50) << "mid height";
    EXPECT_EQ(Build(10), 0);
    EXPECT_NE(mWindow.Error().find("Can't find image bars/10.png for ondarel-wavedrawer Bars"), std::string::npos)
        << mWindow.Error();
}
