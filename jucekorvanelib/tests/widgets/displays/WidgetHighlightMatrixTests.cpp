// The highlight container, overlay and menu of the sound-design tips, and the matrix line and
// grid, built from layouts over a fake parameter model that keeps data values.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/highlight/HighlightContainer.h"
#include "widgets/highlight/HighlightMenu.h"
#include "widgets/highlight/HighlightOverlay.h"
#include "widgets/highlight/MatrixHighlight.h"
#include "widgets/highlight/MatrixLine.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// A parameter of the fake model that also holds a data value (the highlighted region).
class DataController : public BuilderTest::FakeController
{
public:
    DataController(uint32_t id, BuilderTest::FakeParameter* parameter, IViewControlled* view,
                   std::vector<char>* data)
        : FakeController(id, parameter, view), mData(data), mView(view)
    {
    }
    std::pair<const void*, std::size_t> GetData() const override
    {
        return mData->empty() ? std::pair<const void*, std::size_t> {nullptr, 0}
                              : std::pair<const void*, std::size_t> {mData->data(), mData->size()};
    }
    void SetData(const void* data, std::size_t length, bool) override
    {
        mData->assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
        if (mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }

private:
    std::vector<char>* mData;
    IViewControlled* mView;
};

class HighlightBuilder : public BuilderTest::TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*,
                                                                IViewControlled* view) override
    {
        auto found = parameters.find(id);
        return std::make_unique<DataController>(id, found != parameters.end() ? &found->second : nullptr, view,
                                                &data[id]);
    }
    std::map<uint32_t, std::vector<char>> data;
};

constexpr uint32_t kOnId = 1, kEditId = 2, kHoverId = 3, kRegionId = 4, kMatrixId = 5;

std::string TipParams(bool region = true)
{
    return "<multiple_params param=\"Tip_On\" title=\"highlight-on\"/>"
           "<multiple_params param=\"Tip_Edit\" title=\"highlight-edit\"/>"
           "<multiple_params param=\"Tip_Hover\" title=\"highlight-hover\"/>" +
           std::string(region ? "<multiple_params param=\"Tip_Region\" title=\"highlighted-region\"/>" : "");
}

std::string Container(const std::string& name, const std::string& attributes, const std::string& children,
                      bool region = true)
{
    return "<highlightcontainer title=\"" + name + "\" x=\"10\" y=\"10\" w=\"100\" h=\"60\" " + attributes + ">" +
           TipParams(region) + children + "</highlightcontainer>";
}

class HighlightTest : public ::testing::Test
{
protected:
    HighlightTest() : mRoot("JUCED_VIEW_COMP")
    {
        Tests::IgnoreXErrors();
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<HighlightBuilder>(&mPresets, &mRoot, 0);
        const std::pair<uint32_t, const char*> names[] = {
            {kOnId, "Tip_On"}, {kEditId, "Tip_Edit"}, {kHoverId, "Tip_Hover"}, {kRegionId, "Tip_Region"},
            {kMatrixId, "Matrix_Row"}};
        for (const auto& [id, name] : names)
        {
            mBuilder->parameters[id].name = name;
            mBuilder->parameters[id].values = {"a", "b"};
        }
    }
    int Build(const std::string& components, const std::string& actions = "")
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components +
                                                                  "</components><actions>" + actions + "</actions>")));
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder->GetShared().FindComponent(name));
    }
    void Set(uint32_t id, float value, HighlightContainer& container)
    {
        mBuilder->parameters[id].value = value;
        container.UpdateViewFromModel(id);
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<HighlightBuilder> mBuilder;
};

const char* const kOverlay = "<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" "
                             "bg-color=\"#80000000\" leds=\",Led,,\"/>"
                             "<smartcomponent title=\"Led\" x=\"300\" y=\"200\" w=\"10\" h=\"10\"/>";
} // namespace

TEST_F(HighlightTest, ABorderContainerLightsItsTargetAndLabelAndTheEditButtonTogglesTheWholeRange)
{
    ASSERT_EQ(Build(std::string(kOverlay) +
                    Container("Cutoff bg", "highlight-method=\"border\" highlight-color=\"#FFFF0000\"",
                              "<smartcomponent title=\"Cutoff\" x=\"40\" y=\"5\" w=\"50\" h=\"50\"/>") +
                    "<smartcomponent title=\"Cutoff Text\" x=\"0\" y=\"100\" w=\"50\" h=\"10\" "
                    "text-color=\"#FF00FF00\"/>"),
              1)
        << mBuilder->GetLastError();
    auto* container = Find<HighlightContainer>("Cutoff bg");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->GetTarget(), nullptr);
    EXPECT_EQ(container->GetTarget()->GetComponentName(), "Cutoff");
    ASSERT_NE(container->GetLabel(), nullptr);
    EXPECT_FALSE(container->HasRegion());
    EXPECT_FALSE(container->GetEditButton().isVisible());

    std::vector<int> states;
    SignalInfo info;
    ASSERT_TRUE(container->GetSignal("HasHighlight", info));
    boost::any_cast<IntSignal*>(info.value)->connect([&](int v) { states.push_back(v); });

    // Edit and preview on: the button may be used while the mouse is over the container.
    Set(kEditId, 1.0f, *container);
    EXPECT_FALSE(container->IsEditable());
    Set(kHoverId, 1.0f, *container);
    EXPECT_TRUE(container->IsEditable());
    EXPECT_FALSE(container->GetEditButton().isVisible());
    container->SetHovered(true);
    EXPECT_TRUE(container->GetEditButton().isVisible());
    container->GetEditButton().SetToggleState(true);
    container->onSmartComponentClicked(&container->GetEditButton(), Tests::MouseEventOn(container->GetEditButton()));
    ASSERT_TRUE(container->HasRegion());
    float region[2];
    std::memcpy(region, mBuilder->data[kRegionId].data(), sizeof(region));
    EXPECT_EQ(region[0], 0.0f);
    EXPECT_EQ(region[1], 1.0f);
    Set(kHoverId, 0.0f, *container);
    EXPECT_FALSE(container->IsLit());
    EXPECT_EQ(container->GetTarget()->mBorderColour, juce::Colour(0x00ffffff));
    Set(kOnId, 1.0f, *container);
    EXPECT_TRUE(container->IsLit());
    EXPECT_EQ(container->GetTarget()->mBorderColour, juce::Colour(0xffff0000));
    EXPECT_EQ(container->GetLabel()->GetTextColour(), juce::Colour(0xffff0000));
    // Hover at 0.3 tints (above 0) without counting as shown.
    Set(kOnId, 0.0f, *container);
    Set(kHoverId, 0.3f, *container);
    EXPECT_EQ(container->mBackgroundColour, juce::Colour(0x90000000));
    EXPECT_FALSE(container->IsShown());
    EXPECT_EQ(container->GetLabel()->GetTextColour(), juce::Colour(0xff00ff00));

    container->GetEditButton().SetToggleState(false);
    container->onSmartComponentClicked(&container->GetEditButton(), Tests::MouseEventOn(container->GetEditButton()));
    EXPECT_FALSE(container->HasRegion());
    // Sent only on changes, and it ends without a highlight.
    ASSERT_FALSE(states.empty());
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_NE(states[i], states[i - 1]) << i;
    EXPECT_EQ(states.back(), 0);
    container->SetHovered(false);
}

TEST_F(HighlightTest, TheOverlayDimsAllButLitContainersAndLedsAndForgetsWhatIsDeleted)
{
    ASSERT_EQ(Build(std::string(kOverlay) +
                    Container("Osc bg", "highlight-method=\"none\"",
                              "<smartcomponent title=\"Osc\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>")),
              1)
        << mBuilder->GetLastError();
    auto* overlay = Find<HighlightOverlay>("Highlight Overlay");
    auto* container = Find<HighlightContainer>("Osc bg");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(overlay->GetLedNames(), std::vector<std::string> {"Led"});
    EXPECT_EQ(container->GetTarget()->GetComponentName(), "Osc");
    EXPECT_EQ(overlay->GetContainerCount(), 1u);

    juce::Component window;
    window.setBounds(0, 0, 400, 300);
    window.addAndMakeVisible(mRoot);
    window.addToDesktop(0);
    window.setVisible(true);
    const auto dimmed = [&] {
        juce::RectangleList<int> area(overlay->getLocalBounds());
        overlay->SubtractHighlightedAreas(area);
        int64_t pixels = 0;
        for (const auto& r : area)
            pixels += static_cast<int64_t>(r.getWidth()) * r.getHeight();
        return pixels;
    };
    EXPECT_EQ(dimmed(), 400 * 300 - 100);
    container->WriteRegion(0.2f, 0.4f);
    EXPECT_EQ(dimmed(), 400 * 300 - 100 - 100 * 60);
    container->setVisible(false);
    EXPECT_EQ(dimmed(), 400 * 300 - 100);
    container->setVisible(true);
    // A container that goes leaves the overlay.
    overlay->onSmartComponentDeleted(container);
    EXPECT_EQ(overlay->GetContainerCount(), 0u);
    EXPECT_EQ(dimmed(), 400 * 300 - 100);
    window.removeFromDesktop();
    window.removeChildComponent(&mRoot);
}

TEST_F(HighlightTest, LayoutErrorsNameTheContainerAndTheRule)
{
    struct Case
    {
        std::string components;
        std::string error;
    };
    const std::string osc = "<smartcomponent title=\"Osc\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    const Case cases[] = {
        {std::string(kOverlay) + Container("Osc bg", "highlight-method=\"glow\"", osc),
         "Osc bg: highlight-method unknown: glow"},
        {Container("Osc bg", "highlight-method=\"none\"", osc), "highlightcontainer: can't find component \"Highlight Overlay\""},
        {std::string(kOverlay) + Container("Osc bg", "", osc), "HighlightContainer: comp 'Osc' is not highlightable."},
        {std::string(kOverlay) + Container("Osc bg", "highlight-method=\"none\" comp=\"Other\"", osc),
         "HighlightContainer: can't find component 'Other'"},
        {std::string(kOverlay) + Container("Osc bg", "highlight-method=\"none\"", osc, false),
         "Osc bg: Missing required parameter ."},
        {"<highlight_overlay title=\"Dimmer\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>",
         "highlight_overlay: must be named Highlight Overlay"},
        {"<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" leds=\"Nowhere\"/>",
         "highlight_overlay: component Nowhere not found."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Build(c.components), 0) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(HighlightTest, TheMenuSwitchesTheTipsAndRemovesThemOnlyAfterConfirmation)
{
    const std::string popup =
        "<message-popup title=\"MessagePopup\" x=\"50\" y=\"50\" w=\"300\" h=\"120\" hide=\"1\">"
        "<smartcomponent title=\"MessagePopup Title\" x=\"10\" y=\"5\" w=\"280\" h=\"20\"/>"
        "<smartcomponent title=\"MessagePopup Message\" x=\"10\" y=\"30\" w=\"280\" h=\"40\"/>"
        "<button title=\"MessagePopup Buttons 1\" x=\"200\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
        "<button title=\"MessagePopup Buttons 2\" x=\"110\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
        "</message-popup>";
    const std::string menu = "<highlightmenu title=\"Tips\" button=\"TipsArea\" x=\"0\" y=\"0\" w=\"20\" h=\"20\">"
                             "<multiple_params param=\"Tip_On\" title=\"highlight-on\"/>"
                             "<multiple_params param=\"Tip_Edit\" title=\"highlight-edit\"/>"
                             "<multiple_params param=\"Tip_Hover\" title=\"highlight-hover\"/></highlightmenu>"
                             "<smartcomponent title=\"TipsArea\" x=\"30\" y=\"0\" w=\"20\" h=\"20\"/>";
    ASSERT_EQ(Build(std::string(kOverlay) + menu + popup +
                        Container("Osc bg", "highlight-method=\"none\"",
                                  "<smartcomponent title=\"Osc\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"),
                    "<connect src=\"Tips\" signal=\"RemoveAll\" dest=\"Osc bg\" slot=\"RemoveHighlight\"/>"),
              1)
        << mBuilder->GetLastError();
    auto* tips = Find<HighlightMenu>("Tips");
    auto* container = Find<HighlightContainer>("Osc bg");
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tips->GetMessagePopup(), nullptr);
    auto& on = mBuilder->parameters[kOnId].value;
    auto& edit = mBuilder->parameters[kEditId].value;
    auto& hover = mBuilder->parameters[kHoverId].value;

    tips->ApplyChoice(HighlightMenu::kEditTips);
    EXPECT_EQ(edit, 1.0f);
    EXPECT_EQ(on, 1.0f);
    tips->ApplyChoice(HighlightMenu::kEditTips);
    EXPECT_EQ(edit, 0.0f);
    EXPECT_EQ(on, 1.0f);
    on = 0.5f;
    tips->ApplyChoice(HighlightMenu::kShowTips);
    EXPECT_EQ(on, 1.0f);
    tips->ApplyChoice(0);
    EXPECT_EQ(on, 1.0f);

    SmartComponent* area = Find<SmartComponent>("TipsArea");
    tips->onSmartComponentMouseEnter(area, Tests::MouseEventOn(*area));
    EXPECT_EQ(hover, 1.0f);
    tips->onSmartComponentMouseExit(area, Tests::MouseEventOn(*area));
    EXPECT_EQ(hover, 0.0f);
    tips->onSmartComponentClicked(area, Tests::MouseEventOn(*area));
    EXPECT_EQ(hover, 1.0f);

    container->WriteRegion(0.1f, 0.2f);
    MessagePopup& confirm = *tips->GetMessagePopup();
    tips->ApplyChoice(HighlightMenu::kRemoveAll);
    EXPECT_TRUE(confirm.isVisible());
    EXPECT_EQ(confirm.GetTitleComponent()->GetText(), "Remove Tips");
    confirm.GetButton(1)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_TRUE(container->HasRegion());
    tips->ApplyChoice(HighlightMenu::kRemoveAll);
    confirm.GetButton(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_FALSE(container->HasRegion());
}

TEST_F(HighlightTest, AMatrixLineFlipsOnlyItsActiveColumnsWithinTwentyFourBits)
{
    struct Case
    {
        std::string attributes;
        uint32_t mask;
    };
    const Case masks[] = {{"mask=\"0x5\" nb-column=\"4\"", 0x5}, {"mask=\"0xFF\" nb-column=\"4\"", 0xF},
                          {"mask=\"7\" nb-column=\"25\"", 0},    {"mask=\"0xFFFFFFFF\"", 0xFFFFFF},
                          {"mask=\"017\" nb-column=\"8\"", 017}, {"nb-column=\"4\"", 0}};
    for (const Case& c : masks)
    {
        ASSERT_EQ(Build("<matrixline title=\"Row\" param=\"Matrix_Row\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" " +
                        c.attributes + "/>"),
                  1)
            << mBuilder->GetLastError();
        EXPECT_EQ(Find<MatrixLine>("Row")->GetMask(), c.mask) << c.attributes;
    }
    ASSERT_EQ(Build("<matrixline title=\"Row\" param=\"Matrix_Row\" x=\"0\" y=\"0\" w=\"80\" h=\"20\" mask=\"0x5\" "
                    "nb-column=\"4\"/>"),
              1);
    auto* line = Find<MatrixLine>("Row");
    line->UpdateLayout();
    // (80 - 20) / 3 = 20 pixels per column.
    EXPECT_FLOAT_EQ(line->GetColumnStep(), 20.0f);
    float& value = mBuilder->parameters[kMatrixId].value;
    value = 5.7f;
    EXPECT_EQ(line->GetBits(), 5u);
    const auto clickAt = [&](int x) {
        line->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {float(x), 5.0f}, {}, 0.0f,
                                         0.0f, 0.0f, 0.0f, 0.0f, line, line, juce::Time(), {float(x), 5.0f},
                                         juce::Time(), 1, false));
    };
    clickAt(2);
    EXPECT_EQ(value, 4.0f);
    clickAt(22);
    EXPECT_EQ(value, 4.0f);
    clickAt(42);
    EXPECT_EQ(value, 0.0f);
    clickAt(62);
    EXPECT_EQ(value, 0.0f);

    // One column: nothing to divide by; every click is the first column.
    ASSERT_EQ(Build("<matrixline title=\"Row\" param=\"Matrix_Row\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" mask=\"1\" "
                    "nb-column=\"1\"/>"),
              1);
    line = Find<MatrixLine>("Row");
    line->UpdateLayout();
    EXPECT_EQ(line->GetColumnStep(), 0.0f);
    EXPECT_EQ(line->ColumnAt(15), 0);
}

TEST_F(HighlightTest, TheGridCentresItsColumnsOnTheCellsAndFollowsTheMouse)
{
    ASSERT_EQ(Build("<matrixhighlight title=\"Grid\" columns=\"4\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" "
                    "color=\"#FF303030\" hl-color=\"#FFFFFFFF\">"
                    "<matrixline title=\"Row 1\" param=\"Matrix_Row\" x=\"10\" y=\"0\" w=\"80\" h=\"20\" mask=\"15\" "
                    "nb-column=\"4\"/>"
                    "<matrixline title=\"Row 2\" param=\"Matrix_Row\" x=\"10\" y=\"30\" w=\"80\" h=\"20\" mask=\"15\" "
                    "nb-column=\"4\"/></matrixhighlight>"),
              1)
        << mBuilder->GetLastError();
    auto* grid = Find<MatrixHighlight>("Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumnCentres(), (std::vector<int> {20, 40, 60, 80}));
    EXPECT_EQ(grid->GetRowPositions(), (std::vector<int> {0, 30}));
    auto* row = Find<MatrixLine>("Row 2");
    const auto moveTo = [&](int x) {
        grid->onSmartComponentMouseMove(row, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                                              {float(x), 5.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, row,
                                                              row, juce::Time(), {float(x), 5.0f}, juce::Time(), 1,
                                                              false));
    };
    moveTo(41);
    EXPECT_EQ(grid->GetCurrentColumn(), 1);
    EXPECT_EQ(grid->GetCurrentRow(), 30);
    moveTo(5);
    EXPECT_EQ(grid->GetCurrentColumn(), -1);
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    juce::Graphics g(image);
    EXPECT_NO_THROW(grid->PaintContent(g));

    ASSERT_EQ(Build("<matrixhighlight title=\"Grid\" columns=\"1\" x=\"0\" y=\"0\" w=\"100\" h=\"60\">"
                    "<matrixline title=\"Row 1\" param=\"Matrix_Row\" x=\"10\" y=\"0\" w=\"20\" h=\"20\" mask=\"1\" "
                    "nb-column=\"1\"/></matrixhighlight>"),
              1);
    EXPECT_EQ(Find<MatrixHighlight>("Grid")->GetColumnCentres(), std::vector<int> {20});
}
