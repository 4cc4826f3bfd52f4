// The combo box: the "combobox" element bound to a discrete parameter, its items, picks written
// as one gesture, its accessibility role, and the tooltip managers hiding their tooltip when a
// combo box is clicked.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "widgets/choices/Combobox.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/ParamTooltipManager.h"
#include "widgets/tooltips/TextTooltipManager.h"
#include "widgets/tooltips/Tooltip.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
class ComboboxInGui : public ::testing::Test
{
protected:
    ComboboxInGui() : mRoot("JUCED_VIEW_COMP")
    {
        Tests::IgnoreXErrors();
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        mBuilder->parameters[4] = {"Wave", {"sin", "tri", "saw", "sqr"}, 1.0f / 3.0f};
        mBuilder->parameters[6] = {"Level", {}, 0.5f};
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components + "</components>")));
    }
    Combobox* Box(const std::string& name) { return dynamic_cast<Combobox*>(mBuilder->GetShared().FindComponent(name)); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(ComboboxInGui, ShowsTheCurrentItemAndWritesAPickAsOneGesture)
{
    ASSERT_EQ(Build(R"(<combobox title="WaveBox" param="Wave" x="0" y="0" w="80" h="20"/>)"), 1)
        << mBuilder->GetLastError();
    Combobox* box = Box("WaveBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetItems(), (std::vector<std::string> {"sin", "tri", "saw", "sqr"}));
    EXPECT_EQ(box->GetSelectedIndex(), 1);
    EXPECT_EQ(box->GetText(), "tri");

    auto& wave = mBuilder->parameters[4];
    box->SelectItem(3);
    EXPECT_FLOAT_EQ(wave.value, 1.0f);
    EXPECT_EQ(wave.edits, 1);
    EXPECT_EQ(wave.openEdits, 0);
    EXPECT_EQ(box->GetText(), "sqr");
    // Picks outside the items change nothing.
    box->SelectItem(4);
    box->SelectItem(-1);
    EXPECT_EQ(wave.edits, 1);

    // A change from elsewhere shows the new item.
    wave.value = 2.0f / 3.0f;
    box->UpdateViewFromModel(4);
    EXPECT_EQ(box->GetText(), "saw");

    // The accessibility clients see a combo box.
    auto handler = box->createAccessibilityHandler();
    EXPECT_NE(dynamic_cast<Combobox::ComboboxAH*>(handler.get()), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::comboBox);

    // A click opens the menu.
    box->mouseDown(Tests::MouseEventOn(*box));
    EXPECT_TRUE(box->IsMenuOpen());
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F(ComboboxInGui, NeedsADiscreteParameter)
{
    EXPECT_EQ(Build(R"(<combobox title="NoParam" x="0" y="0" w="80" h="20"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("combobox NoParam: attribute param required"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build(R"(<combobox title="Cont" param="Level" x="0" y="0" w="80" h="20"/>)"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("should be discrete"), std::string::npos) << mBuilder->GetLastError();
}

// ---- Tooltips and combo-box clicks --------------------------------------------------------------

namespace
{
/// A combo box over a parameter model of three items.
class ThreeItems : public IParameterController
{
public:
    ThreeItems() : IParameterController(1) {}
    float GetValue() const override { return 0.0f; }
    bool IsDiscrete() const override { return true; }
    int GetNbDiscreteValues() const override { return 3; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return 0; }
    std::string GetName() const override { return "Mode"; }
    std::string GetDisplayName() const override { return "Mode"; }
    std::string GetValueText() const override { return "a"; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return {"a", "b", "c"}; }
    std::size_t GetDataSize() const override { return 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void*, std::size_t, bool) override {}
    void SetValue(bool, float) override {}
};

class ThreeItemsGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<ThreeItems>();
    }
    void RetargetParamController(IParameterController*, uint32_t) override {}
};

class ComboboxTooltips : public ::testing::Test
{
protected:
    ComboboxTooltips()
    {
        Tests::EnsureJuce();
        root.setSize(300, 200);
        box = std::make_unique<Combobox>("box", &generator, 1);
        box->mShowPopup = false;
        box->setBounds(10, 10, 60, 20);
        box->mTooltip = "Pick a mode";
        other.setBounds(100, 10, 60, 20);
        other.mTooltip = "Something else";
        root.addAndMakeVisible(box.get());
        root.addAndMakeVisible(other);
    }
    template <typename Manager>
    void Enter(Manager& m, SmartComponent& c)
    {
        m.onSmartComponentMouseEnter(&c, Tests::MouseEventOn(c));
    }

    ThreeItemsGenerator generator;
    SmartComponent root {"root"};
    std::unique_ptr<Combobox> box;
    SmartComponent other {"other"};
};
} // namespace

TEST_F(ComboboxTooltips, ClickingAComboBoxHidesTheTextTooltipClickingAnythingElseRefreshesIt)
{
    MessageManager display {"Message Manager"};
    root.addAndMakeVisible(display);
    TextTooltipManager manager(&display);
    manager.Register(box.get());
    manager.Register(&other);

    Enter(manager, *box);
    ASSERT_TRUE(display.IsNotificationShown());
    box->mouseDown(Tests::MouseEventOn(*box));
    EXPECT_FALSE(display.IsNotificationShown());
    EXPECT_EQ(manager.GetCurrentComponent(), nullptr);
    EXPECT_FALSE(manager.isTimerRunning());
    // The message manager itself stays, for the next tooltip.
    EXPECT_TRUE(display.isVisible());

    other.mouseUp(Tests::MouseEventOn(other));
    EXPECT_EQ(manager.GetCurrentComponent(), &other);
    EXPECT_EQ(display.GetNotificationText(), "Something else");
}

TEST_F(ComboboxTooltips, ClickingAComboBoxHidesTheBubble)
{
    Tooltip bubble;
    root.addChildComponent(bubble);
    TextTooltipManager manager(&bubble);
    manager.Register(box.get());
    Enter(manager, *box);
    ASSERT_TRUE(bubble.isVisible());
    box->mouseDown(Tests::MouseEventOn(*box));
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_EQ(manager.GetCurrentComponent(), nullptr);
}

TEST_F(ComboboxTooltips, ClickingAComboBoxHidesTheParameterTooltip)
{
    MessageManager display {"Message Manager"};
    root.addAndMakeVisible(display);
    ParamTooltipManager manager("Tooltip_Listener", &display);
    manager.Register(box.get(), box.get());
    Enter(manager, *box);
    ASSERT_TRUE(display.IsNotificationShown());
    box->mouseDown(Tests::MouseEventOn(*box));
    EXPECT_FALSE(display.IsNotificationShown());
    EXPECT_EQ(manager.GetCurrentComponent(), nullptr);
    EXPECT_FALSE(manager.isTimerRunning());
}
