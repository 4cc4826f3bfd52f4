#include "BuilderTestLayouts.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "DeclarativeUITestSupport.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class MouseGroupRecorder : public Slots
{
public:
    MouseGroupRecorder()
    {
        RegisterSlot<void()>("Void", e_void_void, [this] { calls.push_back("void"); });
        RegisterSlot<void(int)>("Int", e_void_int, [this](int v) { calls.push_back(std::to_string(v)); });
    }
    std::vector<std::string> calls;
};

void PumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }
} // namespace

TEST(SmartComponentMouseGroup, ReportsOnlyEnteringAndLeavingTheWholeGroup)
{
    Tests::EnsureJuce();
    SmartComponentMouseGroup group("group");
    group.setSize(100, 100);
    SmartComponent child("child");
    child.setBounds(10, 10, 20, 20);
    group.addAndMakeVisible(child);
    MouseGroupRecorder r;
    ASSERT_TRUE(SignalConnector(group, r).CheckConnection("MouseIsOverGroup", "Int"));
    ASSERT_TRUE(SignalConnector(group, r).CheckConnection("MouseExitVoid", "Void"));
    group.InitAfterAllGUILoaded();
    EXPECT_EQ(r.calls, std::vector<std::string>({"0"}));
    r.calls.clear();

    auto& toolkit = group.GetMouseListener(); // what the toolkit calls for the group and its children
    toolkit.mouseEnter(Tests::MouseEventOn(group));
    PumpMessages();
    EXPECT_EQ(r.calls, std::vector<std::string>({"1"}));
    // Group -> child -> group: exits and enters between two loop turns cancel out.
    toolkit.mouseExit(Tests::MouseEventOn(group));
    toolkit.mouseEnter(Tests::MouseEventOn(child));
    PumpMessages();
    toolkit.mouseExit(Tests::MouseEventOn(child));
    toolkit.mouseEnter(Tests::MouseEventOn(group));
    PumpMessages();
    EXPECT_EQ(r.calls, std::vector<std::string>({"1"}));
    toolkit.mouseExit(Tests::MouseEventOn(group));
    PumpMessages();
    EXPECT_EQ(r.calls, std::vector<std::string>({"1", "void", "0"}));

    // Disabled events stay silent; re-enabling inside sends nothing until the next exit.
    SmartComponent driver("driver");
    ASSERT_TRUE(SignalConnector(driver, group).CheckConnection("MouseClick", "DisableMouseEvents"));
    driver.mouseDown(Tests::MouseEventOn(driver)); // 1: disabled
    toolkit.mouseEnter(Tests::MouseEventOn(group));
    PumpMessages();
    driver.mouseUp(Tests::MouseEventOn(driver)); // 0: enabled again, mouse inside
    PumpMessages();
    EXPECT_EQ(r.calls.size(), 3u);
    toolkit.mouseExit(Tests::MouseEventOn(group));
    PumpMessages();
    EXPECT_EQ(r.calls.back(), "0");
    EXPECT_EQ(r.calls.size(), 5u);
}

TEST(SmartComponentMouseGroup, DropGroupCountsOnlyExitsAtTheOrigin)
{
    Tests::EnsureJuce();
    DropComponentMouseGroup group("drop");
    MouseGroupRecorder r;
    ASSERT_TRUE(SignalConnector(group, r).CheckConnection("ItemDragIsOverGroup", "Int"));
    juce::DragAndDropTarget::SourceDetails inside({}, nullptr, {5, 5});
    juce::DragAndDropTarget::SourceDetails origin({}, nullptr, {0, 0});
    group.itemDragEnter(inside);
    group.itemDragEnter(inside);
    group.itemDragExit(inside);
    EXPECT_TRUE(group.IsInside());
    group.itemDropped(inside);
    group.itemDragExit(origin);
    EXPECT_EQ(r.calls, std::vector<std::string>({"1", "0"}));
}

TEST(SmartComponentMouseGroup, EnteringStraightOntoAChildEntersOnceAndAGoneGroupIsNeverCalled)
{
    Tests::EnsureJuce();
    auto group = std::make_unique<SmartComponentMouseGroup>("group");
    group->setSize(100, 100);
    SmartComponent child("child");
    child.setBounds(10, 10, 20, 20);
    group->addAndMakeVisible(child);
    MouseGroupRecorder r;
    ASSERT_TRUE(SignalConnector(*group, r).CheckConnection("MouseEnterVoid", "Void"));
    ASSERT_TRUE(SignalConnector(*group, r).CheckConnection("MouseIsOverGroup", "Int"));
    group->GetMouseListener().mouseEnter(Tests::MouseEventOn(child));
    PumpMessages();
    EXPECT_EQ(r.calls, std::vector<std::string>({"void", "1"}));

    // A crossing reported just before the group goes is never delivered.
    group->GetMouseListener().mouseExit(Tests::MouseEventOn(child));
    group->removeChildComponent(&child);
    group.reset();
    PumpMessages();
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST(SmartComponentMouseGroup, ABuiltWindowStartsEveryGroupConnectionOutside)
{
    BuilderTest::TempFolder folder;
    BuilderTest::FakePresets presets;
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(200, 100);
    BuilderTest::TestBuilder builder(&presets, &root, 0);
    const std::string layout = BuilderTest::Layout(R"(<components x="0" y="0">
        <smartcomponentmousegroup title="Group" x="0" y="0" w="50" h="50"/>
        <dropcomponentmousegroup title="Drop" x="50" y="0" w="50" h="50"/>
        <smartcomponent title="A" x="100" y="0" w="20" h="20"/>
        <smartcomponent title="B" x="120" y="0" w="20" h="20"/></components>
      <actions><connect src="Group" signal="MouseIsOverGroup" dest="A" slot="SetHeight"/>
        <connect src="Drop" signal="ItemDragIsOverGroup" dest="B" slot="SetHeight"/></actions>)");
    ASSERT_EQ(builder.BuildUI(folder.Write("gui.xml", layout)), 1) << builder.GetLastError();
    EXPECT_EQ(builder.GetShared().FindComponent("A")->getHeight(), 0);
    EXPECT_EQ(builder.GetShared().FindComponent("B")->getHeight(), 0);
}

TEST(SmartComponentOver, PaintsItsBackgroundOverItsChildren)
{
    Tests::EnsureJuce();
    auto centre = [](SmartComponent& parent) {
        SmartComponent child("child");
        child.setBounds(0, 0, 20, 20);
        child.mBackgroundColour = juce::Colour(0xFF0000FFu);
        child.ResizeDrawables();
        parent.setSize(20, 20);
        parent.mBackgroundColour = juce::Colour(0xFFFF0000u);
        parent.ResizeDrawables();
        parent.addAndMakeVisible(child);
        const juce::Image image = parent.createComponentSnapshot(parent.getLocalBounds(), true, 1.0f);
        parent.removeChildComponent(&child);
        return image.getPixelAt(10, 10).getARGB();
    };
    SmartComponentOver over("over");
    SmartComponent plain("plain");
    EXPECT_EQ(centre(over), 0xFFFF0000u) << "over the child";
    EXPECT_EQ(centre(plain), 0xFF0000FFu) << "a plain component paints under its children";
}

TEST(IViewControlledWithParamList, NamedParametersFillTheirRoles)
{
    std::vector<uint32_t> ids;
    IViewControlledWithParamList::MapParamIdsByName(ids, nullptr, 3, {"A", "B", "C"}, {30, 10, 99}, {"C", "A"});
    EXPECT_EQ(ids, (std::vector<uint32_t> {10, 0xFFFFFFFFu, 30}));
    IViewControlledWithParamList::MapParamIdsByName(ids, nullptr, 2, {"A", "B"}, {}, {});
    EXPECT_EQ(ids, (std::vector<uint32_t> {0xFFFFFFFFu, 0xFFFFFFFFu}));
    try
    {
        IViewControlledWithParamList::MapParamIdsByName(ids, nullptr, 2, {"A", "B"}, {1}, {"Z"});
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("IViewControlledWithParamList : unsupported parameter Z"), std::string::npos);
    }
    EXPECT_THROW(IViewControlledWithParamList::MapParamIdsByName(ids, nullptr, 3, {"A"}, {}, {}), CException);
}

namespace
{
class AnyParameter : public IParameterController
{
public:
    explicit AnyParameter(uint32_t id) : IParameterController(id) {}
    float GetValue() const override { return 0.0f; }
    bool IsDiscrete() const override { return false; }
    int GetNbDiscreteValues() const override { return 0; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return 0; }
    std::string GetName() const override { return "p"; }
    std::string GetDisplayName() const override { return "p"; }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return {}; }
    std::size_t GetDataSize() const override { return 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void*, std::size_t, bool) override {}
    void SetValue(bool, float) override {}
};

class AnyGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<AnyParameter>(id);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
};

/// A widget of two roles, "attack" (required) and "decay".
class TwoRoles : public SmartComponent, public IViewControlledWithParamList
{
public:
    explicit TwoRoles(ParamAttributesWithExpectedNames attributes)
        : SmartComponent("env"), IViewControlledWithParamList(this, WithRoles(std::move(attributes)))
    {
        CheckRequiredParam("env", 0);
    }
    void UpdateViewFromModel(uint32_t) override {}

private:
    static ParamAttributesWithExpectedNames WithRoles(ParamAttributesWithExpectedNames attributes)
    {
        attributes.expectedNames.insert(attributes.expectedNames.begin(), {"attack", "decay"});
        return attributes;
    }
};
} // namespace

TEST(IViewControlledWithParamList, RequiredRolesNamesWithoutIdsAndRunTimeChanges)
{
    AnyGenerator generator;
    EXPECT_EQ(BuilderTest::ErrorText([&] { TwoRoles({{}, {"decay"}, {5}, &generator}); }),
              "env: Missing required parameter .");

    // A name without an id gives its role no parameter instead of reading past the ids.
    EXPECT_EQ(BuilderTest::ErrorText([&] { TwoRoles({{}, {"decay", "attack"}, {5}, &generator}); }),
              "env: Missing required parameter .");
    TwoRoles widget({{}, {"decay", "attack"}, {5, 7}, &generator});
    EXPECT_EQ(widget.mParamIds, (std::vector<uint32_t> {7, 5}));

    // The list follows notified changes of an index it has, and ignores others.
    widget.SetParamIdForIndex(1, 9, true);
    EXPECT_EQ(widget.mParamIds, (std::vector<uint32_t> {7, 9}));
    widget.ParamMappingChanged(5, 11);
    widget.ParamMappingChanged(-1, 11);
    EXPECT_EQ(widget.mParamIds, (std::vector<uint32_t> {7, 9}));
}
