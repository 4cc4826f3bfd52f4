#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUITestSupport.h"
#include "support/GlibcHeap.h"
#include "images/KorvaneImageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Tests::LogCapture;
using Tests::MouseEventOn;

namespace
{
class SmartComponentTest : public ::testing::Test
{
protected:
    SmartComponentTest() { Tests::EnsureJuce(); }

    /// A child of the given bounds added to the parent both ways.
    static SmartComponent* AddChild(SmartComponent& parent, const std::string& name, juce::Rectangle<int> bounds,
                                    int mode = 1)
    {
        auto* child = new SmartComponent(name);
        child->setBounds(bounds);
        child->mPlacementMode = mode;
        parent.addAndMakeVisible(child);
        parent.AddChildComponent(child);
        return child;
    }
    static bool Connect(SmartComponent& from, const std::string& signal, SmartComponent& to, const std::string& slot)
    {
        return SignalConnector(from, to).CheckConnection(signal, slot);
    }
    LogCapture log {{"gui", "internal", "description"}};
};

/// Records the calls it receives.
class RecordingListener : public ISmartComponentListener
{
public:
    RecordingListener() : ISmartComponentListener("recorder") {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { calls.push_back("clicked"); }
    void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override { calls.push_back("down"); }
    void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) override { calls.push_back("up"); }
    bool onSmartComponentVisibilityChanged(SmartComponent*, bool) override
    {
        calls.push_back("visibility");
        return allowVisibility;
    }
    bool onSmartComponentEscapeKeyPressed(SmartComponent*) override
    {
        calls.push_back("escape");
        return answerEscape;
    }
    void onSmartComponentDeleted(SmartComponent*) override { calls.push_back("deleted"); }
    void onSmartComponentTextEditEnded(SmartComponent*) override { calls.push_back("ended"); }
    std::vector<std::string> calls;
    bool allowVisibility = true;
    bool answerEscape = false;
};

/// A slot target that records what reached it.
class SlotCallRecorder : public Slots
{
public:
    SlotCallRecorder()
    {
        RegisterSlot<void()>("Void", e_void_void, [this] { calls.push_back("void"); });
        RegisterSlot<void(int)>("Int", e_void_int, [this](int v) { calls.push_back(std::to_string(v)); });
        RegisterSlot<void(const std::string&)>("Str", e_void_string, [this](const std::string& s) { calls.push_back(s); });
    }
    std::vector<std::string> calls;
};
} // namespace

TEST_F(SmartComponentTest, ChildrenFollowTheirPlacementModes)
{
    SmartComponent parent("parent");
    parent.setSize(200, 100);
    auto* proportional = AddChild(parent, "p", {50, 25, 100, 50}, 1);
    auto* fixed = AddChild(parent, "f", {50, 25, 100, 50}, 0);
    parent.setSize(400, 200);
    EXPECT_EQ(proportional->getBounds(), juce::Rectangle<int>(100, 50, 200, 100));
    EXPECT_EQ(fixed->getBounds(), juce::Rectangle<int>(50, 25, 100, 50));

    KorvaneContext context;
    context.mZoomFactor = 2.0f;
    context.mLargestDisplayScale = 2.0f;
    SmartComponent zoomed("zoomed");
    zoomed.setSize(100, 100);
    auto* scaled = AddChild(zoomed, "s", {10, 10, 30, 20}, 2);
    auto* desktop = AddChild(zoomed, "d", {10, 10, 30, 20}, 3);
    zoomed.SetContext(&context);
    zoomed.setSize(101, 100);
    EXPECT_EQ(scaled->getBounds(), juce::Rectangle<int>(20, 20, 60, 40));
    EXPECT_EQ(desktop->getBounds(), juce::Rectangle<int>(10, 10, 30, 20));
    zoomed.SetContext(nullptr);
    zoomed.setSize(100, 100);
    EXPECT_EQ(desktop->getBounds(), juce::Rectangle<int>(5, 5, 15, 10));
}

TEST_F(SmartComponentTest, PlacementRoundsHalvesUpAndSurvivesAZeroSizedParent)
{
    SmartComponent parent("parent");
    parent.setSize(100, 100);
    auto* child = AddChild(parent, "c", {25, 0, 50, 10});
    parent.setSize(50, 100); // 12.5 -> 13
    EXPECT_EQ(child->getX(), 13);
    EXPECT_EQ(child->getWidth(), 25);

    SmartComponent empty("empty");
    auto* orphan = AddChild(empty, "o", {5, 5, 10, 10});
    empty.setSize(100, 100);
    const auto b = orphan->getBounds();
    EXPECT_GE(b.getX(), 0);
    EXPECT_LE(b.getRight(), 100);
    EXPECT_EQ(orphan->getParentComponent(), &empty);
}

TEST_F(SmartComponentTest, ChildLookupTakesFirstRowsAndSearchesBreadthPerLevel)
{
    SmartComponent root("root");
    root.setSize(100, 100);
    auto* a = AddChild(root, "a", {0, 0, 10, 10});
    AddChild(*a, "target", {0, 0, 5, 5});
    auto* b = AddChild(root, "target", {0, 0, 10, 10});
    AddChild(root, "target", {0, 0, 10, 10});
    EXPECT_EQ(root.GetChildComponent("target", true), b); // own rows first
    auto* deep = AddChild(*b, "deep", {0, 0, 1, 1});
    EXPECT_EQ(root.GetChildComponent("deep", true), deep);
    log.Clear();
    EXPECT_EQ(root.GetChildComponent("none", true), nullptr);
    EXPECT_EQ(log.Count("Child none not found for component root - recursive search : 1"), 1);
    EXPECT_EQ(log.Count("not found for component"), 1);

    SmartComponent* taken = root.TakeChildComponent("target");
    EXPECT_EQ(taken, b);
    std::unique_ptr<SmartComponent> owned(taken);
    root.removeChildComponent(taken);
    std::vector<SmartComponent*> all;
    root.CollectChildComponents(all, true);
    EXPECT_EQ(all.size(), 3u); // a, its target, the second target
}

TEST_F(SmartComponentTest, VisibilityRequestsEmitTheirSignalsEvenWhenRefused)
{
    SmartComponent c("c");
    SlotCallRecorder r;
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("VisibilityChanged", "Int"));
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("IsVisible", "Str('is')"));
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("SwitchToVisible", "Str('switch-on')"));
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("IsNotVisible", "Str('not')"));
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("SwitchToNotVisible", "Str('switch-off')"));
    c.setVisible(true);
    c.setVisible(true);
    EXPECT_EQ(r.calls, std::vector<std::string>({"1", "is", "switch-on", "1", "is"}));

    RecordingListener refuser;
    refuser.allowVisibility = false;
    c.AddListener(&refuser);
    r.calls.clear();
    c.Close();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(r.calls, std::vector<std::string>({"0", "not", "switch-off"}));
    c.RemoveListener(&refuser);

    for (auto [value, visible] : {std::pair {0, false}, {-1, false}, {1, true}})
    {
        c.OpenOrClose(value);
        EXPECT_EQ(c.isVisible(), visible) << value;
    }
    c.CloseOrOpen(0);
    EXPECT_TRUE(c.isVisible());
    c.CloseOrOpen(2);
    EXPECT_FALSE(c.isVisible());
}

TEST_F(SmartComponentTest, MouseClickDrivesSetTextOfAnotherComponent)
{
    SmartComponent button("button");
    SmartComponent label("label");
    ASSERT_TRUE(Connect(button, "MouseClick", label, "SetText('pressed')"));
    ASSERT_TRUE(Connect(label, "TextChanged", button, "SetText"));
    button.mouseDown(MouseEventOn(button));
    EXPECT_EQ(label.GetText(), "pressed");
    EXPECT_EQ(button.GetText(), "pressed");

    SlotCallRecorder r;
    ASSERT_TRUE(SignalConnector(label, r).CheckConnection("TextChanged", "Str"));
    label.SetText("pressed");
    label.SetText("other");
    label.SetText("other");
    EXPECT_EQ(r.calls, std::vector<std::string>({"other"}));
}

TEST_F(SmartComponentTest, DisabledComponentsEmitMouseSignalsButSkipListeners)
{
    SmartComponent c("c");
    RecordingListener listener;
    c.AddListener(&listener);
    SlotCallRecorder r;
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("MouseClick", "Int"));
    c.setEnabled(false);
    c.mouseDown(MouseEventOn(c));
    c.mouseUp(MouseEventOn(c));
    EXPECT_EQ(r.calls, std::vector<std::string>({"1", "0"}));
    EXPECT_TRUE(listener.calls.empty());

    c.setEnabled(true);
    c.mClickOnMouseDown = true;
    c.mouseDown(MouseEventOn(c));
    c.mouseUp(MouseEventOn(c));
    EXPECT_EQ(listener.calls, std::vector<std::string>({"clicked", "down", "up"}));
}

TEST_F(SmartComponentTest, ReturnClicksAndEscapeAsksEveryListener)
{
    SmartComponent c("c");
    RecordingListener first, second;
    second.answerEscape = true;
    c.AddListener(&first);
    c.AddListener(&second);
    SlotCallRecorder r;
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("MouseClick", "Int"));
    ASSERT_TRUE(SignalConnector(c, r).CheckConnection("MouseDownVoid", "Void"));
    EXPECT_TRUE(c.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(r.calls, std::vector<std::string>({"void", "1", "0"}));
    EXPECT_EQ(std::count(first.calls.begin(), first.calls.end(), "clicked"), 1);
    EXPECT_TRUE(c.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(std::count(first.calls.begin(), first.calls.end(), "escape"), 1);
    c.SetClickOnReturnKey(false);
    EXPECT_FALSE(c.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(first.calls.back(), "ended");
}

TEST_F(SmartComponentTest, ListenersRemovedOrDestroyedAreNeverCalled)
{
    // A listener that removes another during the walk: the removed one is not called.
    struct Remover : RecordingListener
    {
        SmartComponent* component = nullptr;
        ISmartComponentListener* victim = nullptr;
        void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override
        {
            component->RemoveListener(victim);
            calls.push_back("down");
        }
    };
    SmartComponent c("c");
    auto a = std::make_unique<Remover>();
    auto b = std::make_unique<Remover>();
    a->component = b->component = &c;
    a->victim = b.get();
    b->victim = a.get();
    c.AddListener(a.get());
    c.AddListener(b.get());
    c.mouseDown(MouseEventOn(c));
    EXPECT_EQ(a->calls.size() + b->calls.size(), 1u);

    auto gone = std::make_unique<RecordingListener>();
    auto component = std::make_unique<SmartComponent>("d");
    component->AddListener(gone.get());
    gone.reset();
    component.reset(); // must not call the destroyed listener

    RecordingListener stays;
    {
        SmartComponent e("e");
        e.AddListener(&stays);
    }
    EXPECT_EQ(stays.calls, std::vector<std::string>({"deleted"}));
}

TEST_F(SmartComponentTest, RegistrationsStayPairedWhateverOrderComponentsAndListenersLeave)
{
    // One listener on many components (as a list on its items), a second beside it on some of
    // them: registrations added, taken out and ended by the component's going, in a fixed
    // pseudo-random order. After every step each side holds exactly the other's registrations.
    constexpr int kComponents = 48;
    std::vector<std::unique_ptr<SmartComponent>> components;
    for (int i = 0; i < kComponents; ++i)
        components.push_back(std::make_unique<SmartComponent>("c" + std::to_string(i)));
    auto many = std::make_unique<RecordingListener>();
    RecordingListener some;
    std::set<const SmartComponent*> withMany, withSome;
    const auto expectPaired = [&](int step) {
        const auto& held = many->GetComponents();
        EXPECT_EQ(std::set<const SmartComponent*>(held.begin(), held.end()), withMany) << "step " << step;
        EXPECT_EQ(held.size(), withMany.size()) << "step " << step;
        const auto& heldBySome = some.GetComponents();
        EXPECT_EQ(std::set<const SmartComponent*>(heldBySome.begin(), heldBySome.end()), withSome) << "step " << step;
    };
    std::uint32_t state = 12345u;
    const auto next = [&state](int bound) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
    };
    for (int step = 0; step < 600; ++step)
    {
        const int index = next(kComponents);
        auto& component = components[static_cast<std::size_t>(index)];
        switch (next(5))
        {
        case 0:
        case 1:
            component->AddListener(many.get());
            withMany.insert(component.get());
            break;
        case 2:
            component->RemoveListener(many.get());
            withMany.erase(component.get());
            break;
        case 3:
            component->AddListener(&some);
            withSome.insert(component.get());
            break;
        default:
            // The component goes (its listeners are told) and a new one takes its index.
            withMany.erase(component.get());
            withSome.erase(component.get());
            component = std::make_unique<SmartComponent>("n" + std::to_string(step));
            break;
        }
        expectPaired(step);
    }
    // Each component still registered tells a click to its listeners, and only to them.
    for (const auto& component : components)
    {
        many->calls.clear();
        component->mouseDown(MouseEventOn(*component));
        EXPECT_EQ(many->calls.size(), withMany.count(component.get())) << component->GetComponentName();
    }
    // The listener goes first: no component keeps it, the other listener keeps its own.
    many.reset();
    some.calls.clear();
    for (const auto& component : components)
        component->mouseDown(MouseEventOn(*component));
    EXPECT_EQ(some.calls.size(), withSome.size());
    some.calls.clear();
    components.clear();
    EXPECT_EQ(std::count(some.calls.begin(), some.calls.end(), "deleted"), static_cast<long>(withSome.size()));
    EXPECT_TRUE(some.GetComponents().empty());
}


TEST_F(SmartComponentTest, ConnectionsToADeletedComponentEndWithIt)
{
    SmartComponent source("source");
    auto target = std::make_unique<SmartComponent>("target");
    ASSERT_TRUE(Connect(source, "MouseClick", *target, "SetText('x')"));
    ASSERT_TRUE(Connect(source, "TextChanged", *target, "SetText"));
    target.reset();
    source.mouseDown(MouseEventOn(source));
    source.SetText("after");
    SUCCEED();
}

TEST_F(SmartComponentTest, CamelCaseSlotsSetTheirAttributes)
{
    SmartComponent parent("parent");
    parent.setSize(100, 100);
    auto* c = AddChild(parent, "c", {0, 0, 10, 10});
    SmartComponent driver("driver");
    ASSERT_TRUE(Connect(driver, "MouseClick", *c, "SetX(42)"));
    ASSERT_TRUE(Connect(driver, "MouseClick", *c, "SetTooltipDelayMs(12)"));
    ASSERT_TRUE(Connect(driver, "TextChanged", *c, "SetTooltip"));
    ASSERT_TRUE(Connect(driver, "TextChanged", *c, "SetFgColor"));
    driver.mouseDown(MouseEventOn(driver));
    EXPECT_EQ(c->getX(), 42);
    EXPECT_EQ(c->mTooltipDelay, 12);
    driver.SetText("FF00FF00");
    EXPECT_EQ(c->mTooltip, "FF00FF00");
    EXPECT_EQ(c->mForegroundColour.getARGB(), 0xFF00FF00u);

    // An unsigned attribute takes an (int) slot; a negative value is logged and changes nothing.
    ASSERT_TRUE(Connect(driver, "MouseClick", *c, "SetRoundedCorners"));
    driver.mouseUp(MouseEventOn(driver)); // MouseClick 0
    EXPECT_EQ(c->mRoundedCorners, 0u);
    SmartComponent negative("negative");
    ASSERT_TRUE(Connect(negative, "MouseClick", *c, "SetRoundedCorners(-3)"));
    log.Clear();
    negative.mouseDown(MouseEventOn(negative));
    EXPECT_EQ(c->mRoundedCorners, 0u);
    EXPECT_EQ(log.Count("Slot SetRoundedCorners: cannot set attribute 'rounded-corners'"), 1);

    log.Clear();
    EXPECT_FALSE(Connect(driver, "MouseClick", *c, "SetHeightOfThing"));
    EXPECT_EQ(log.Count("Slot SetHeightOfThing: attribute 'height-of-thing' not found in component 'c'"), 1);
    EXPECT_FALSE(Connect(driver, "MouseClick", *c, "ActivateComponentFX_3"));
}

TEST_F(SmartComponentTest, AttributeSlotsLogBadValuesInsteadOfThrowing)
{
    SmartComponent c("c");
    SmartComponent driver("driver");
    ASSERT_TRUE(Connect(driver, "TextChanged", c, "SetAttributeStr('x', $1)"));
    ASSERT_TRUE(Connect(driver, "MouseClick", c, "SetAttributeInt('tooltip', -5)"));
    ASSERT_TRUE(Connect(driver, "MouseDownVoid", c, "SetAttributeInt('nothing', 1)"));
    ASSERT_TRUE(Connect(driver, "MouseHover", c, "SetAttributeDouble('tooltip-delay-ms', 12.7)"));
    ASSERT_TRUE(Connect(driver, "TextChanged", c, "SetAttributeColor('disable-color', $1)"));
    // A negative number for an unsigned attribute is refused, not wrapped.
    ASSERT_TRUE(Connect(driver, "MouseUpVoid", c, "SetAttributeInt('rounded-corners', -1)"));
    const uint32_t corners = c.mRoundedCorners;
    log.Clear();
    EXPECT_NO_THROW(driver.SetText("abc"));
    EXPECT_NO_THROW(driver.mouseDown(MouseEventOn(driver)));
    driver.mouseEnter(MouseEventOn(driver));
    EXPECT_EQ(c.mTooltipDelay, 12);
    EXPECT_EQ(c.getX(), 0);
    EXPECT_EQ(c.mDisabledColour.getARGB(), 0x00000ABCu);
    EXPECT_EQ(log.Count("Slot SetAttributeStr: cannot set attribute 'x' of component c"), 1);
    EXPECT_EQ(log.Count("Slot SetAttributeInt: cannot set attribute 'tooltip'"), 1);
    EXPECT_EQ(log.Count("Slot SetAttributeInt: attribute 'nothing' not found in component c"), 1);
    EXPECT_NO_THROW(driver.mouseUp(MouseEventOn(driver)));
    EXPECT_EQ(c.mRoundedCorners, corners);
    EXPECT_EQ(log.Count("Slot SetAttributeInt: cannot set attribute 'rounded-corners'"), 1);
}

TEST_F(SmartComponentTest, BuiltInColourAndStateSlots)
{
    SmartComponent c("c");
    Slots& slots = c;
    auto callString = [&](const std::string& name, const std::string& value) {
        SignalInfo info;
        ASSERT_TRUE(slots.GetSlot(name, info));
        boost::any_cast<std::function<void(const std::string&)>>(info.value)(value);
    };
    auto callInt = [&](const std::string& name, int value) {
        SignalInfo info;
        ASSERT_TRUE(slots.GetSlot(name, info));
        boost::any_cast<std::function<void(int)>>(info.value)(value);
    };
    callString("SetTextColor", "FF112233");
    EXPECT_EQ(c.GetTextColour().getARGB(), 0xFF112233u);
    callString("SetTextColor", "zz");
    EXPECT_EQ(c.GetTextColour().getARGB(), 0x00FFFFFFu);
    callString("SetTextUpperCase", "ab1c");
    EXPECT_EQ(c.GetText(), "AB1C");
    callInt("SetAlpha", 128);
    EXPECT_EQ(std::lround(c.getAlpha() * 255.0f), 128);
    callInt("SetAlpha", 300);
    EXPECT_EQ(std::lround(c.getAlpha() * 255.0f), 255);
    callInt("SetAlpha", -5);
    EXPECT_EQ(std::lround(c.getAlpha() * 255.0f), 0);
    callInt("SetNotInterceptMouseClickAllowClickOnChildren", -1);
    bool self = true, children = false;
    c.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    c.SetAlphaRecursive(0.5f, false);
    EXPECT_EQ(std::lround(c.getAlpha() * 255.0f), 128); // 127.5 rounds to even
    SignalInfo once;
    ASSERT_TRUE(slots.GetSlot("SetText", once));
    ASSERT_TRUE(slots.HasSlot("SetText"));
}

TEST_F(SmartComponentTest, AttributeTableRowsBehaveAsDeclared)
{
    SmartComponent container("container");
    container.setSize(100, 100);
    auto* c = AddChild(container, "c", {0, 0, 10, 10});
    const auto& map = c->GetAttributesMap();
    EXPECT_EQ(map.GetTypeName(), "smartcomponent");
    auto write = [&](const char* name, AttributeValue v) { map.GetAttribute(name).mSetter(*c, v); };
    auto read = [&](const char* name) { return map.GetAttribute(name).mGetter(*c); };

    c->setVisible(true);
    write("hide", AttributeValue(true));
    EXPECT_FALSE(c->isVisible());
    write("hide", AttributeValue(false));
    EXPECT_TRUE(c->isVisible());
    write("using-scale", AttributeValue(true));
    write("using-scale", AttributeValue(false));
    EXPECT_EQ(c->mPlacementMode, 2);
    write("is-resizing", AttributeValue(false));
    EXPECT_EQ(c->mPlacementMode, 0);
    write("hover-color", AttributeValue(juce::Colour(0x00123456u)));
    EXPECT_FALSE(read("hover-color").AsColour().getAlpha() != 0);
    write("fit-height-to-text", AttributeValue(true));
    write("fit-width-to-text", AttributeValue(true));
    EXPECT_FALSE(c->mFitHeightToText);
    EXPECT_TRUE(c->mFitWidthToText);
    EXPECT_EQ(read("bg-image").AsString(), "");
    container.setEnabled(false);
    EXPECT_TRUE(read("disable").AsBool());
    write("title", AttributeValue(std::string("renamed")));
    EXPECT_EQ(c->getName(), "renamed");
    EXPECT_EQ(map.GetAttribute("title").mFlags & AttributesMap::NonCopyable, AttributesMap::NonCopyable);
    EXPECT_NE(map.Find("text"), nullptr); // inherited from the drawable's table
}

TEST_F(SmartComponentTest, AttributeRowsReadBackWhatTheyWriteWithTheirTypesAndDefaults)
{
    SmartComponent container("container");
    container.setSize(200, 200);
    auto* c = AddChild(container, "c", {0, 0, 10, 10});
    const auto& map = c->GetAttributesMap();
    using Type = AttributesMap::AttributeType;
    struct Row { const char* name; Type type; AttributeValue written; const char* readBack; };
    const Row rows[] = {
        {"x", AttributesMap::Int, AttributeValue(7), "7"},
        {"y", AttributesMap::Int, AttributeValue(8), "8"},
        {"w", AttributesMap::Int, AttributeValue(30), "30"},
        {"h", AttributesMap::Int, AttributeValue(40), "40"},
        {"tooltip-delay-ms", AttributesMap::Int, AttributeValue(12.7), "12"},
        {"alpha-hit-test", AttributesMap::Bool, AttributeValue(false), "0"},
        {"alpha-hit-test-threshold", AttributesMap::Floating, AttributeValue(0.5), "0.5"},
        {"intercept-mouse", AttributesMap::Bool, AttributeValue(false), "0"},
        {"allow-click-on-children", AttributesMap::Bool, AttributeValue(true), "1"},
        {"is-opaque", AttributesMap::Bool, AttributeValue(true), "1"},
        {"bring-to-front-on-click", AttributesMap::Bool, AttributeValue(true), "1"},
        {"should-save-bounds", AttributesMap::Bool, AttributeValue(false), "0"},
        {"using-desktop-scale", AttributesMap::Bool, AttributeValue(true), "1"},
        {"save-buffer-to-image", AttributesMap::Bool, AttributeValue(true), "1"},
        {"flex", AttributesMap::Int, AttributeValue(3), "3"},
        {"min-width", AttributesMap::Int, AttributeValue(5), "5"},
        {"max-height", AttributesMap::Int, AttributeValue(50), "50"},
        {"force-scale-resize", AttributesMap::Bool, AttributeValue(false), "0"},
        {"url", AttributesMap::String, AttributeValue(std::string("https://example.org")), "https://example.org"},
        {"tooltip", AttributesMap::String, AttributeValue(std::string("tip")), "tip"},
        {"fg-color", AttributesMap::Colour, AttributeValue(juce::Colour(0xFF102030u)), "ff102030"},
    };
    auto text = [](const AttributeValue& v) -> std::string {
        switch (v.GetKind())
        {
        case AttributeValue::kBool: return v.AsBool() ? "1" : "0";
        case AttributeValue::kInt: return std::to_string(v.AsInt());
        case AttributeValue::kUnsigned: return std::to_string(v.AsUnsigned());
        case AttributeValue::kDouble: return juce::String(v.AsDouble()).toStdString();
        case AttributeValue::kColour: return v.AsColour().toString().toStdString();
        default: return std::string(v.AsStringView());
        }
    };
    for (const auto& row : rows)
    {
        const auto& entry = map.GetAttribute(row.name);
        EXPECT_EQ(entry.mType, row.type) << row.name;
        entry.mSetter(*c, row.written);
        EXPECT_EQ(text(entry.mGetter(*c)), row.readBack) << row.name;
    }
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(7, 8, 30, 40));
    // A text written on an integer row throws before anything changes.
    EXPECT_THROW(map.GetAttribute("tooltip-delay-ms").mSetter(*c, AttributeValue(std::string("12"))),
                 std::invalid_argument);
    EXPECT_EQ(map.GetAttribute("tooltip-delay-ms").mGetter(*c).AsInt(), 12);
    // Defaults as declared.
    EXPECT_EQ(map.GetAttribute("tooltip-delay-ms").mDefault.AsInt(), 350);
    EXPECT_EQ(map.GetAttribute("flex").mDefault.AsInt(), -1);
    EXPECT_EQ(map.GetAttribute("max-width").mDefault.AsInt(), -1);
    EXPECT_EQ(map.GetAttribute("fg-color").mDefault.AsColour().getARGB(), 0x00FFFFFFu);
    EXPECT_NEAR(map.GetAttribute("alpha-hit-test-threshold").mDefault.AsDouble(), 64.0 / 255.0, 1e-6);
}

TEST_F(SmartComponentTest, CopyingAttributesBetweenComponentsKeepsTheTitle)
{
    SmartComponent container("container");
    container.setSize(200, 200);
    auto* source = AddChild(container, "source", {5, 6, 30, 40});
    auto* destination = AddChild(container, "destination", {0, 0, 10, 10});
    source->mForegroundColour = juce::Colour(0xFF00FF00u);
    const auto& map = source->GetAttributesMap();
    map.GetAttribute("tooltip").mSetter(*source, AttributeValue(std::string("copied tip")));
    map.GetAttribute("alpha-hit-test").mSetter(*source, AttributeValue(false));
    destination->CopyAttributesFrom(*source);
    EXPECT_EQ(destination->getName(), "destination");
    EXPECT_EQ(destination->getBounds(), juce::Rectangle<int>(5, 6, 30, 40));
    EXPECT_EQ(destination->mForegroundColour.getARGB(), 0xFF00FF00u);
    EXPECT_EQ(map.GetAttribute("tooltip").mGetter(*destination).AsString(), "copied tip");
    EXPECT_FALSE(map.GetAttribute("alpha-hit-test").mGetter(*destination).AsBool());
}

TEST_F(SmartComponentTest, PaintsBackgroundDisabledAndForegroundColours)
{
    SmartComponent c("c");
    c.setSize(20, 10);
    c.mBackgroundColour = juce::Colour(0xFFFF0000u);
    auto pixel = [&](int x, int y) { return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(x, y).getARGB(); };
    EXPECT_EQ(pixel(10, 5), 0xFFFF0000u);

    c.mDisabledBackgroundColour = juce::Colour(0xFF0000FFu);
    c.setEnabled(false);
    EXPECT_EQ(pixel(10, 5), 0xFF0000FFu);
    c.setEnabled(true);

    c.mForegroundColour = juce::Colour(0xFF00FF00u);
    EXPECT_EQ(pixel(10, 5), 0xFF00FF00u);
    c.mForegroundColour = juce::Colour(SmartComponent::kUnsetColour);

    c.mSelectionOutline = true;
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);

    c.mSelectionOutline = false;
    c.mExcludedX = 0.0f;
    c.mExcludedY = 0.0f;
    c.mExcludedW = 0.5f;
    c.mExcludedH = 1.0f;
    EXPECT_EQ(pixel(2, 5) >> 24, 0u); // excluded region left unpainted
    EXPECT_EQ(pixel(15, 5), 0xFFFF0000u);
}

TEST_F(SmartComponentTest, ContrastOutlineFollowsBackgroundBrightness)
{
    SmartComponent c("c");
    c.setSize(20, 20);
    c.mContrastOutline = true;
    auto edge = [&](uint32_t background) {
        c.mBackgroundColour = juce::Colour(background);
        return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(0, 0).getARGB();
    };
    EXPECT_EQ(edge(0xFF808080u), 0xFF000000u);
    EXPECT_EQ(edge(0xFF7F7F7Fu), 0xFFFFFFFFu);
    EXPECT_EQ(edge(0x00000000u), 0xFFFFFF00u);
}

TEST_F(SmartComponentTest, DescribeForLogNamesTheParent)
{
    SmartComponent parent("parent");
    parent.setSize(30, 40);
    auto* c = AddChild(parent, "c", {1, 2, 3, 4});
    EXPECT_EQ(c->DescribeForLog(5, 6), "Component c (x:5,y:6)(w:3,h:4) Parent parent (w:30,h:40)");
    EXPECT_EQ(c->GetPopupPosition(), juce::Point<int>(0x7FFFFFFF, 0x7FFFFFFF));
}

namespace
{
/// A folder of small image files for the image-table cases, written once per process.
const juce::File& ImageFolder()
{
    static const juce::File folder = [] {
        juce::File f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("qnx_sc_images_" + juce::String(juce::Time::currentTimeMillis()));
        f.createDirectory();
        auto write = [&](const char* name, juce::Colour colour, int w, int h) {
            juce::Image image(juce::Image::ARGB, w, h, false);
            image.clear(image.getBounds(), colour);
            juce::FileOutputStream out(f.getChildFile(name));
            juce::PNGImageFormat().writeImageToStream(image, out);
        };
        write("wide.png", juce::Colours::green, 120, 60);
        write("red.png", juce::Colour(0xFFFF0000u), 4, 4);
        return f;
    }();
    return folder;
}

std::string ImagePath(const char* name) { return ImageFolder().getChildFile(name).getFullPathName().toStdString(); }
} // namespace

TEST_F(SmartComponentTest, HoverColourStartsFromTheLookColour)
{
    AColour::GetInstance()->SetColour("sc-hover", juce::Colour(0x80FFFFFFu));
    SmartComponent themed("themed");
    AColour::GetInstance()->SetColour("sc-hover", juce::Colour(SmartComponent::kUnsetColour));
    EXPECT_EQ(themed.GetHoverColour().getARGB(), 0x80FFFFFFu);
    EXPECT_EQ(SmartComponent("plain").GetHoverColour().getARGB(), SmartComponent::kUnsetColour);
}

TEST_F(SmartComponentTest, ImageTableResolvesThroughTheImageManager)
{
    KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(false);
    SmartComponent c("c");
    EXPECT_FALSE(c.SetImage("bg-image", "", true));
    EXPECT_FALSE(c.SetImage("bg-image", ImagePath("missing.png"), true));
    EXPECT_FALSE(c.GetImage("bg-image").isValid());
    int w = -1, h = -1;
    EXPECT_FALSE(c.GetImageSize("bg-image", w, h));
    EXPECT_EQ(w, -1); // outputs untouched on failure

    ASSERT_TRUE(c.SetImage("bg-image", ImagePath("wide.png"), true));
    EXPECT_EQ(c.GetImage("bg-image").getWidth(), 120);
    ASSERT_TRUE(c.GetImageSize("bg-image", w, h));
    EXPECT_EQ(juce::Point<int>(w, h), juce::Point<int>(120, 60));
    c.setBounds(5, 6, 0, 40);
    c.FitSizeToImage("bg-image");
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 6, 120, 40));
    c.RemoveImage("bg-image");
    EXPECT_FALSE(c.GetImage("bg-image").isValid());
}

TEST_F(SmartComponentTest, PaintsRelativeBorderAndTheLayoutsNoiseTexture)
{
    SmartComponent c("c");
    c.setSize(40, 20);
    c.ResizeDrawables();
    auto pixel = [&](int x, int y) { return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(x, y).getARGB(); };

    // A relative border thickness is a fraction of the drawable's width: 0.1 of 40 pixels.
    c.mBorder = true;
    c.mBorderResize = true;
    c.mBorderThickness = 0.1f;
    c.mBorderColour = juce::Colour(0xFF0000FFu);
    EXPECT_EQ(pixel(2, 10), 0xFF0000FFu);
    EXPECT_EQ(pixel(20, 10) >> 24, 0u);
    c.mBorder = false;

    // The texture that the layout registers under "bg-noise-texture" is what the noise paints.
    c.SetImagePath("bg-noise-texture", ImagePath("red.png"));
    EXPECT_EQ(pixel(20, 10) >> 24, 0u);
    c.mNoise = true;
    EXPECT_EQ(pixel(20, 10), 0xFFFF0000u);
}

namespace
{
/// Without the log capture of SmartComponentTest: what the heap holds is the components' and
/// the listeners' alone.
class SmartComponentHeapTest : public ::testing::Test
{
protected:
    SmartComponentHeapTest() { Tests::EnsureJuce(); }
};

TEST_F(SmartComponentHeapTest, AListenerOnThousandsOfComponentsHoldsNoHeapBlockForEach)
{
    if (!GlibcHeap::ServesMalloc())
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): its figures tell nothing";
    // The components made first: what the registrations add is the listener's and theirs alone.
    constexpr std::size_t kComponents = 4096;
    std::vector<std::unique_ptr<SmartComponent>> components;
    for (std::size_t i = 0; i < kComponents; ++i)
        components.push_back(std::make_unique<SmartComponent>("c"));
    RecordingListener listener;
    const std::size_t before = GlibcHeap::InUse();
    for (const auto& component : components)
        component->AddListener(&listener);
    const std::size_t added = GlibcHeap::InUse() - before;
    // A pointer each in one array (and the room it grows into): a block per registration (a
    // node of 16 bytes is a chunk of 32) with a table of buckets would be five pointers each.
    EXPECT_LE(added, kComponents * 2 * sizeof(void*)) << added << " bytes for " << kComponents << " registrations";
    components.clear();
    EXPECT_TRUE(listener.GetComponents().empty());
}
} // namespace

TEST_F(SmartComponentTest, TablesAndRarePartsMadeAtTheirFirstUseAnswerAsEmptyOnesBefore)
{
    // A component holds its slot, signal and connection tables, its link, its named children's
    // last name and its images only once it has one: before, every question answers as the
    // empty table did, and nothing asked makes one.
    SmartComponent component("Fresh");
    SignalInfo info;
    EXPECT_FALSE(component.HasSignal("Mine"));
    EXPECT_FALSE(component.HasSlot("Mine"));
    EXPECT_FALSE(component.GetSignal("NoSuchSignal", info));
    EXPECT_FALSE(component.GetSlot("NoSuchSlot", info));
    component.DisconnectAll();
    EXPECT_EQ(component.GetUrl(), "");
    EXPECT_EQ(component.GetLastChildName(), "");
    EXPECT_EQ(component.GetImagePathOf("bg-image"), "");
    component.RemoveImage("bg-image");
    EXPECT_TRUE(component.GetImage("bg-image").isNull());

    // Then each is made and keeps what it is given.
    VoidSignal mine;
    component.RegisterSignal("Mine", e_void_void, &mine);
    ASSERT_TRUE(component.GetSignal("Mine", info));
    EXPECT_EQ(info.type, e_void_void);
    EXPECT_TRUE(component.HasSignal("Mine"));
    int calls = 0;
    component.GetConnections()[ConnectionKey {&component, "Mine", nullptr, "Counter"}] =
        mine.connect([&calls] { ++calls; });
    mine();
    component.DisconnectAll();
    mine();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(component.GetConnections().empty());
    component.RegisterSlot<void()>("Count", e_void_void, [&calls] { ++calls; });
    ASSERT_TRUE(component.GetSlot("Count", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(calls, 2);

    component.SetUrl("https://example.invalid/page");
    EXPECT_EQ(component.GetUrl(), "https://example.invalid/page");
    component.SetImagePath("bg-image", "/images/one.png");
    component.SetImagePath("bg-image-hover", "/images/two.png");
    component.SetImagePath("bg-image", "/images/three.png");
    EXPECT_EQ(component.GetImagePathOf("bg-image"), "/images/three.png");
    component.RemoveImage("bg-image");
    EXPECT_EQ(component.GetImagePathOf("bg-image"), "");
    EXPECT_EQ(component.GetImagePathOf("bg-image-hover"), "/images/two.png");
    component.setSize(100, 100);
    AddChild(component, "First", {0, 0, 10, 10});
    AddChild(component, "Second", {0, 0, 10, 10});
    EXPECT_EQ(component.GetLastChildName(), "Second");
}

TEST(SmartComponentSize, AListItemHoldsOnlyWhatEveryItemUses)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "the toolkit's debug members change the sizes";
#endif
    // A list holds one item per name, thousands of them: each byte of an item is a byte of each
    // (20,000 items of 1,944 bytes outgrew the processors' last cache). What only some components
    // use is made when they first use it; a member added in place to every component or button
    // has to be worth that.
    EXPECT_LE(sizeof(SmartComponent), 1080u) << "a component grew: can what it adds be made on first use?";
    EXPECT_LE(sizeof(Button), 1392u) << "a button grew: can what it adds be made on first use?";
    EXPECT_LE(sizeof(EditableButton), 1552u) << "a list item grew: can what it adds be made on first use?";
}
