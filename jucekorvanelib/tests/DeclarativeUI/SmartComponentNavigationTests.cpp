#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "actions/keyboard/AccessibilityLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A window on the desktop holding named widgets, so that they show and can take the focus.
class NavigationTest : public ::testing::Test
{
protected:
    NavigationTest()
    {
        Tests::EnsureJuce();
        Tests::IgnoreXErrors();
        root.setBounds(0, 0, 200, 200);
        root.addToDesktop(0);
        root.setVisible(true);
    }
    ~NavigationTest() override { root.removeFromDesktop(); }

    SmartComponent* Widget(const std::string& name)
    {
        auto* widget = new SmartComponent(name);
        widget->setBounds(0, 10 * static_cast<int>(root.GetChildEntries().size()), 20, 10);
        root.addAndMakeVisible(widget);
        root.AddChildComponent(widget);
        return widget;
    }
    /// Gives `from` the focus, presses the key on it and answers the name of the focused widget.
    ///
    /// The X input focus belongs to the whole display: these tests run on a display of their own
    /// (the build registers them so), where no other program takes it from our window.
    std::string Press(SmartComponent* from, const juce::KeyPress& key)
    {
        from->grabKeyboardFocus();
        if (!from->hasKeyboardFocus(false))
            return "(the window does not hold the focus)";
        if (auto* layer = from->GetNavigationLayer())
            layer->onSmartComponentTextEditStarted(from);
        if (!from->keyPressed(key))
            return "(not consumed)";
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? focused->getName().toStdString() : "(none)";
    }
    static juce::KeyPress Tab() { return juce::KeyPress(juce::KeyPress::tabKey); }
    static juce::KeyPress ShiftTab() { return juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0); }

    SmartComponent root {"root"};
};
} // namespace

TEST_F(NavigationTest, TabWalksSubLayersInOrderAndWrapsAroundTheTree)
{
    AccessibilityLayer main("Main Layer");
    AccessibilityLayer a("A", false, 0);
    AccessibilityLayer b("B", false, 1);
    main.AddSubLayer(&a);
    main.AddSubLayer(&b);
    auto* a1 = Widget("a1");
    auto* a2 = Widget("a2");
    auto* b1 = Widget("b1");
    auto* b2 = Widget("b2");
    ASSERT_TRUE(a.AddComponent(a1, 0));
    ASSERT_TRUE(a.AddComponent(a2, 1));
    ASSERT_TRUE(b.AddComponent(b1, 0));
    ASSERT_TRUE(b.AddComponent(b2, 1));
    EXPECT_TRUE(a1->getWantsKeyboardFocus());
    EXPECT_EQ(a1->GetNavigationLayer(), &a);

    EXPECT_EQ(Press(a1, Tab()), "a2");
    EXPECT_EQ(Press(a2, Tab()), "b1");
    EXPECT_EQ(Press(b1, Tab()), "b2");
    EXPECT_EQ(Press(b2, Tab()), "a1");
    EXPECT_EQ(Press(a1, ShiftTab()), "b2");
    EXPECT_EQ(AccessibilityLayer::GetEdgeComponent(&main, true), a1);
    EXPECT_EQ(AccessibilityLayer::GetEdgeComponent(&main, false), b2);
    EXPECT_EQ(AccessibilityLayer::GetEdgeComponent(nullptr, true), nullptr);
}

TEST_F(NavigationTest, TabSkipsWidgetsThatCannotTakeTheFocus)
{
    AccessibilityLayer main("Main Layer");
    std::vector<SmartComponent*> w;
    for (const char* name : {"w0", "hidden", "disabled", "ignored", "w4"})
    {
        w.push_back(Widget(name));
        ASSERT_TRUE(main.AddComponent(w.back(), static_cast<int>(w.size()) - 1));
    }
    w[1]->setVisible(false);
    w[2]->setEnabled(false);
    w[3]->setAccessible(false); // no accessibility handler at all: still a focus target
    w[3]->setWantsKeyboardFocus(false);
    EXPECT_EQ(Press(w[0], Tab()), "w4");
    EXPECT_EQ(Press(w[4], ShiftTab()), "w0");
    w[3]->setWantsKeyboardFocus(true);
    EXPECT_EQ(Press(w[0], Tab()), "ignored");
}

TEST_F(NavigationTest, TabEndsWhenNoWidgetQualifies)
{
    AccessibilityLayer main("Main Layer", true);
    auto* only = Widget("only");
    auto* hidden1 = Widget("hidden1");
    auto* hidden2 = Widget("hidden2");
    for (auto* widget : {only, hidden1, hidden2})
        ASSERT_TRUE(main.AddComponent(widget, static_cast<int>(main.GetComponents().size())));
    hidden1->setVisible(false);
    hidden2->setVisible(false);
    only->setEnabled(false);
    // Nothing can take the focus: the search ends and the first widget of the tree is taken.
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(only, true), nullptr);
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(only, false), nullptr);
    EXPECT_TRUE(only->keyPressed(Tab()));

    // A component outside every layer skips the navigation step.
    SmartComponent loose("loose");
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(&loose, true), nullptr);
    EXPECT_FALSE(loose.keyPressed(Tab()));
}

TEST_F(NavigationTest, KeepFocusLayerCyclesInsideItself)
{
    AccessibilityLayer main("Main Layer");
    AccessibilityLayer inner("Inner", true, 0);
    AccessibilityLayer other("Other", false, 1);
    main.AddSubLayer(&inner);
    main.AddSubLayer(&other);
    auto* i1 = Widget("i1");
    auto* i2 = Widget("i2");
    auto* o1 = Widget("o1");
    inner.AddComponent(i1, 0);
    inner.AddComponent(i2, 1);
    other.AddComponent(o1, 0);
    EXPECT_EQ(Press(i1, Tab()), "i2");
    EXPECT_EQ(Press(i2, Tab()), "i1");
}

TEST_F(NavigationTest, AddComponentChecksItsIndexAndRefusesDuplicates)
{
    AccessibilityLayer layer("L");
    auto* x = Widget("x");
    auto* y = Widget("y");
    EXPECT_FALSE(layer.AddComponent(nullptr, 0));
    EXPECT_FALSE(layer.AddComponent(x, 1));
    EXPECT_FALSE(layer.AddComponent(x, -1));
    EXPECT_TRUE(layer.AddComponent(x, 0));
    EXPECT_TRUE(layer.AddComponent(y, 1)); // index equal to the count appends
    try
    {
        layer.AddComponent(x, 0);
        FAIL() << "a duplicate was accepted";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("[AccessibilityLayer] The component x is already a child of L"),
                  std::string::npos);
    }
    EXPECT_EQ(layer.GetComponents(), (std::vector<SmartComponent*> {x, y}));
}

TEST_F(NavigationTest, DeletedWidgetsPassTheFocusOnAndLeaveTheirLayer)
{
    AccessibilityLayer layer("Main Layer");
    auto* first = Widget("first");
    auto* second = Widget("second");
    auto* third = Widget("third");
    for (auto* widget : {first, second, third})
        layer.AddComponent(widget, static_cast<int>(layer.GetComponents().size()));
    second->grabKeyboardFocus();
    ASSERT_TRUE(second->hasKeyboardFocus(false)) << "the window holds the focus of its own display";
    root.DeleteChildComponent(second);
    EXPECT_EQ(layer.GetComponents(), (std::vector<SmartComponent*> {first, third}));
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->getName(), "third");

    {
        AccessibilityLayer temporary("T");
        auto* w = Widget("w");
        temporary.AddComponent(w, 0);
    }
    auto* w = root.GetChildComponent("w", false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetNavigationLayer(), nullptr);
    EXPECT_FALSE(w->getWantsKeyboardFocus());
    EXPECT_FALSE(w->keyPressed(Tab()));
}

TEST_F(NavigationTest, ShortcutsMoveTheFocusToTheirWidget)
{
    AccessibilityLayer layer("Main Layer");
    auto* from = Widget("from");
    auto* target = Widget("target");
    layer.AddComponent(from, 0);
    layer.AddComponent(target, 1);
    const AccessibilityLayer::ShortcutTable table {{ShortcutKeyOf(3, 'k'), target}};
    layer.mShortcuts = &table;
    const auto ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    EXPECT_EQ(AccessibilityLayer::ShortcutToString('K', juce::ModifierKeys(ctrlShift)), "Ctrl+Shift+k");
    EXPECT_EQ(Press(from, juce::KeyPress('K', juce::ModifierKeys(ctrlShift), 0)), "target");
    EXPECT_EQ(Press(from, juce::KeyPress('K', juce::ModifierKeys::ctrlModifier, 0)), "(not consumed)");
}

TEST_F(NavigationTest, AccessibilityPressClicksLikeReturn)
{
    auto* button = Widget("button");
    struct Clicks : ISmartComponentListener
    {
        Clicks() : ISmartComponentListener("clicks") {}
        void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++count; }
        int count = 0;
    } clicks;
    button->AddListener(&clicks);
    auto* handler = button->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(dynamic_cast<SmartComponent::SmartComponentAH*>(handler), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::unspecified);
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_EQ(clicks.count, 1);
    button->setEnabled(false);
    handler->getActions().invoke(juce::AccessibilityActionType::press);
    EXPECT_EQ(clicks.count, 1);
}
