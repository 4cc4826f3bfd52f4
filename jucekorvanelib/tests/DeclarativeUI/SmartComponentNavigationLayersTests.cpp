// Keyboard navigation layers declared by layout files: descriptions, merging, the built tree,
// Tab order across sub-layers, shortcuts and errors.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "actions/keyboard/AccessibilityLayersManager.h"

#include <CException.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
class NavigationLayers : public ::testing::Test
{
protected:
    NavigationLayers() : mRoot((Tests::EnsureJuce(), "JUCED_VIEW_COMP"))
    {
        Tests::IgnoreXErrors();
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }

    /// Six widgets a1, a2, b1, b2, c1, c2 and the given actions.
    int Build(const std::string& actions)
    {
        std::string components = "<components x=\"0\" y=\"0\">";
        for (const char* name : {"a1", "a2", "b1", "b2", "c1", "c2"})
            components += std::string("<smartcomponent title=\"") + name + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        components += "</components>";
        return mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(components + "<actions>" + actions + "</actions>")));
    }
    AccessibilityLayersManager& Layers() { return mBuilder->GetAccessibilityLayers(); }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    /// The widget after `from` in Tab order (Shift+Tab when backward), as the key handler asks it.
    std::string Next(const std::string& from, bool forward = true)
    {
        SmartComponent* widget = Find(from);
        AccessibilityLayer* layer = widget->GetNavigationLayer();
        layer->onSmartComponentTextEditStarted(widget); // the focus notification
        SmartComponent* next = layer->GetNextComponent(forward);
        return next != nullptr ? next->GetComponentName() : "none";
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

const char* const kTwoSubLayers = R"(
  <accessibilitylayer title="Main Layer">
    <accessibilitylayer title="A"><smartcomponent title="a1"/><smartcomponent title="a2"/></accessibilitylayer>
    <accessibilitylayer title="B"><smartcomponent title="b1"/><smartcomponent title="b2"/></accessibilitylayer>
  </accessibilitylayer>)";

TEST_F(NavigationLayers, TabCrossesSubLayersAndWrapsAroundTheTree)
{
    ASSERT_EQ(Build(kTwoSubLayers), 1) << mBuilder->GetLastError();
    AccessibilityLayer* root = Layers().GetRootLayer();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetSubLayers().size(), 2u);
    EXPECT_EQ(root->GetSubLayers()[0]->GetListenerName(), "A");
    EXPECT_EQ(root->GetSubLayers()[1]->GetListenerName(), "B");
    EXPECT_EQ(Next("a1"), "a2");
    EXPECT_EQ(Next("a2"), "b1");
    EXPECT_EQ(Next("b2"), "a1");
    EXPECT_EQ(Next("a1", false), "b2");
    EXPECT_TRUE(Find("a1")->getWantsKeyboardFocus());
    EXPECT_NE(mBuilder->GetShared().FindAction("A"), nullptr) << "layers are named actions";
}

TEST_F(NavigationLayers, KeepFocusCyclesInsideTheLayer)
{
    ASSERT_EQ(Build(R"(
      <accessibilitylayer title="Main Layer">
        <accessibilitylayer title="A" keep-focus="true"><smartcomponent title="a1"/><smartcomponent title="a2"/></accessibilitylayer>
        <accessibilitylayer title="B"><smartcomponent title="b1"/></accessibilitylayer>
      </accessibilitylayer>)"), 1)
        << mBuilder->GetLastError();
    mRoot.addToDesktop(0); // the widgets must be showing for the layer to keep the focus
    mRoot.setVisible(true);
    EXPECT_EQ(Next("a2"), "a1");
    EXPECT_EQ(Next("a1", false), "a2");
    mRoot.removeFromDesktop();
}

TEST_F(NavigationLayers, DeclarationsMergeByName)
{
    // "C" is declared at the top first (with its widgets), then linked under the main layer.
    ASSERT_EQ(Build(R"(
      <accessibilitylayer title="C" keep-focus="false"><smartcomponent title="c1"/><smartcomponent title="c2"/></accessibilitylayer>
      <accessibilitylayer title="Main Layer">
        <smartcomponent title="a1"/>
        <accessibilitylayer title="C"/>
      </accessibilitylayer>)"), 1)
        << mBuilder->GetLastError();
    const auto& description = Layers().GetDescriptions().at("C");
    EXPECT_EQ(description.parentName, "Main Layer");
    EXPECT_EQ(description.componentNames, (std::vector<std::string> {"c1", "c2"}));
    AccessibilityLayer* c = Layers().GetLayer("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetParentLayer(), Layers().GetRootLayer());
    EXPECT_EQ(c->GetComponents().size(), 2u);
    EXPECT_EQ(Next("c1"), "c2");
}

TEST_F(NavigationLayers, OtherTopLevelLayersMakeNoLayerButGiveTextsAndShortcuts)
{
    ASSERT_EQ(Build(R"(
      <accessibilitylayer title="Side">
        <smartcomponent title="b1" name="Cutoff" description="Filter" help="Turn it" shortcut="Ctrl+Shift+K"/>
        <smartcomponent title="b2" shortcut="Shift+Ctrl+J"/>
      </accessibilitylayer>)"), 1)
        << mBuilder->GetLastError();
    EXPECT_EQ(Layers().GetLayer("Side"), nullptr);
    EXPECT_EQ(Layers().GetRootLayer(), nullptr);
    SmartComponent* b1 = Find("b1");
    EXPECT_EQ(b1->getTitle(), "Cutoff");
    EXPECT_EQ(b1->getDescription(), "Filter");
    EXPECT_EQ(b1->getHelpText(), "Shortcut: Ctrl+Shift+K . Turn it");

    const auto& shortcuts = Layers().GetShortcuts();
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(AccessibilityLayer::FindKeyTarget(&shortcuts, 'K', ctrlShift), b1);
    EXPECT_EQ(AccessibilityLayer::FindKeyTarget(&shortcuts, 'J', ctrlShift), Find("b2"))
        << "written with its modifiers in another order, pressed Ctrl+Shift";
    EXPECT_EQ(AccessibilityLayer::FindKeyTarget(&shortcuts, 'J', juce::ModifierKeys(juce::ModifierKeys::shiftModifier)),
              nullptr);
    EXPECT_EQ(shortcuts.size(), 2u);
}

TEST_F(NavigationLayers, ShortcutTexts)
{
    struct Case
    {
        const char* text;
        int modifiers;
        char key;
    };
    const Case cases[] = {{"Ctrl+Shift+K", 3, 'k'}, {"Alt+x", 4, 'x'},     {"Cmd+Command+1", 8, '1'},
                          {"Ctrl+Bogus+K", 0, 0},  {"", 0, 0},           {"Shift", 1, 0}};
    for (const auto& c : cases)
    {
        const auto parsed = AccessibilityLayersManager::ParseShortcutString(c.text);
        EXPECT_EQ(parsed.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(parsed.key, c.key) << c.text;
    }
}

TEST_F(NavigationLayers, ErrorsNameWhatIsWrong)
{
    struct Case
    {
        const char* actions;
        const char* message;
    };
    const Case cases[] = {
        {R"(<accessibilitylayer title="Main Layer"><label title="a1"/></accessibilitylayer>)",
         "[AccessibilityLayersManager] Unknown node label "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a1" shortcut="Ctrl+K"/>
            <smartcomponent title="a2" shortcut="Ctrl+k"/></accessibilitylayer>)",
         "[AccessibilityLayersManager] The shortcut Ctrl+k is already used "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="nowhere"/></accessibilitylayer>)",
         "[AccessibilityLayer] The component nowhere, child of the accessibility layer Main Layer has not been found."},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent/></accessibilitylayer>)",
         "Attribute (title) required not defined"},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a1"/><smartcomponent title="a1"/></accessibilitylayer>)",
         "[AccessibilityLayer] The component a1 is already a child of Main Layer"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.actions), 0) << c.actions;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(NavigationLayers, RebuildsStartAfreshAndWidgetsLeaveTheirLayer)
{
    ASSERT_EQ(Build(kTwoSubLayers), 1) << mBuilder->GetLastError();
    ASSERT_EQ(Build(kTwoSubLayers), 1) << "the second build makes its layers again: " << mBuilder->GetLastError();
    AccessibilityLayer* a = Layers().GetLayer("A");
    ASSERT_NE(a, nullptr);
    mRoot.DeleteChildComponent(Find("a1"));
    ASSERT_EQ(a->GetComponents().size(), 1u);
    EXPECT_EQ(a->GetComponents()[0]->GetComponentName(), "a2");
}
} // namespace

TEST_F(NavigationLayers, ADeclaredShortcutFiresWhateverOrderItsModifiersWereWrittenIn)
{
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Main Layer">
        <smartcomponent title="a1"/><smartcomponent title="a2" shortcut="Shift+Ctrl+B"/>
        <smartcomponent title="b1" shortcut="Alt+Ctrl+x"/></accessibilitylayer>)"),
              1)
        << mBuilder->GetLastError();
    const int ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    const int ctrlAlt = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
    struct Case
    {
        int key;
        int modifiers;
        bool consumed;
    };
    // A press writes its modifiers Ctrl, Shift, Alt, and its letter as typed.
    for (const Case& c : {Case {'B', ctrlShift, true}, Case {'b', ctrlShift, true}, Case {'X', ctrlAlt, true},
                          Case {'B', juce::ModifierKeys::ctrlModifier, false}, Case {'X', ctrlShift, false}})
        EXPECT_EQ(Find("a1")->keyPressed(juce::KeyPress(c.key, juce::ModifierKeys(c.modifiers), 0)), c.consumed)
            << static_cast<char>(c.key) << " " << c.modifiers;
}

TEST(NavigationLayer, WidgetsAddedTogetherGoWhereOneByOneTheyWould)
{
    // Two widgets added together at an index against the same two added one after the other at
    // that index and the next: the same order, and the same widgets around the cursor, wherever
    // the cursor stood.
    Tests::EnsureJuce();
    const struct
    {
        int index;
        int cursor;
    } cases[] = {{0, 0}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 3}, {4, 3}, {4, 0}};
    for (const auto& c : cases)
    {
        SmartComponent a("a"), b("b"), d("d"), e("e"), x("x"), y("y");
        SmartComponent ax("a"), bx("b"), dx("d"), ex("e"), xx("x"), yx("y");
        AccessibilityLayer together("Together"), oneByOne("One by one");
        const std::vector<SmartComponent*> first {&a, &b, &d, &e};
        const std::vector<SmartComponent*> second {&ax, &bx, &dx, &ex};
        for (std::size_t i = 0; i < first.size(); ++i)
        {
            ASSERT_TRUE(together.AddComponent(first[i], static_cast<int>(i)));
            ASSERT_TRUE(oneByOne.AddComponent(second[i], static_cast<int>(i)));
        }
        together.onSmartComponentTextEditStarted(first[static_cast<std::size_t>(c.cursor)]);
        oneByOne.onSmartComponentTextEditStarted(second[static_cast<std::size_t>(c.cursor)]);
        ASSERT_TRUE(together.AddComponents({&x, &y}, c.index));
        ASSERT_TRUE(oneByOne.AddComponent(&xx, c.index));
        ASSERT_TRUE(oneByOne.AddComponent(&yx, c.index + 1));
        const auto names = [](const AccessibilityLayer& layer) {
            std::string text;
            for (const SmartComponent* widget : layer.GetComponents())
                text += widget->GetComponentName();
            return text;
        };
        const auto name = [](const SmartComponent* widget) {
            return widget != nullptr ? widget->GetComponentName() : std::string("none");
        };
        EXPECT_EQ(names(together), names(oneByOne)) << c.index << " " << c.cursor;
        EXPECT_EQ(name(together.GetNextComponent(true)), name(oneByOne.GetNextComponent(true))) << c.index << " " << c.cursor;
        EXPECT_EQ(name(together.GetNextComponent(false)), name(oneByOne.GetNextComponent(false)))
            << c.index << " " << c.cursor;
        for (SmartComponent* widget : {&x, &y})
        {
            EXPECT_EQ(widget->GetNavigationLayer(), &together);
            EXPECT_TRUE(widget->getWantsKeyboardFocus());
        }
    }
}

TEST(NavigationLayer, WidgetsAddedTogetherAreCheckedBeforeAnyGoesIn)
{
    Tests::EnsureJuce();
    SmartComponent a("a"), b("b"), x("x");
    AccessibilityLayer layer("Main Layer");
    ASSERT_TRUE(layer.AddComponent(&a, 0));
    ASSERT_TRUE(layer.AddComponent(&b, 1));
    EXPECT_FALSE(layer.AddComponents({&x}, 3)) << "an index beyond the widgets";
    EXPECT_FALSE(layer.AddComponents({&x}, -1));
    EXPECT_FALSE(layer.AddComponents({&x, nullptr}, 0));
    EXPECT_THROW(layer.AddComponents({&x, &b}, 0), CException);
    EXPECT_THROW(layer.AddComponents({&x, &x}, 0), CException);
    EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&a, &b}));
    EXPECT_EQ(x.GetNavigationLayer(), nullptr);
    EXPECT_TRUE(layer.AddComponents({}, 2));
    EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&a, &b}));
}

TEST(NavigationLayer, WidgetsLeavingTogetherKeepTheOthersInOrder)
{
    Tests::EnsureJuce();
    SmartComponent a("a"), b("b"), c("c"), d("d"), outside("outside");
    AccessibilityLayer layer("Main Layer");
    for (SmartComponent* widget : {&a, &b, &c, &d})
        ASSERT_TRUE(layer.AddComponent(widget, static_cast<int>(layer.GetComponents().size())));
    layer.ForgetComponents({&c, &a, &outside, &a, nullptr});
    EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&b, &d}));
    for (SmartComponent* gone : {&a, &c})
    {
        EXPECT_EQ(gone->GetNavigationLayer(), nullptr) << gone->GetComponentName();
        EXPECT_FALSE(gone->getWantsKeyboardFocus()) << gone->GetComponentName();
    }
    EXPECT_EQ(b.GetNavigationLayer(), &layer);
    EXPECT_TRUE(b.getWantsKeyboardFocus());
    // A widget that left is no longer the layer's: its deletion leaves the layer as it is.
    {
        SmartComponent e("e");
        ASSERT_TRUE(layer.AddComponent(&e, 1));
        layer.ForgetComponents({&e});
    }
    EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&b, &d}));
}

TEST(NavigationLayer, WidgetsDeletedOneByOneLeaveTheirPlacesInOnePass)
{
    Tests::EnsureJuce();
    SmartComponent a("a"), d("d"), outside("outside");
    AccessibilityLayer layer("Main Layer"), other("Other Layer");
    auto b = std::make_unique<SmartComponent>("b");
    auto c = std::make_unique<SmartComponent>("c");
    for (SmartComponent* widget : {&a, b.get(), c.get(), &d})
        ASSERT_TRUE(layer.AddComponent(widget, static_cast<int>(layer.GetComponents().size())));
    ASSERT_TRUE(other.AddComponent(&outside, 0));
    std::vector<const SmartComponent*> gone;
    for (auto* widget : {c.get(), b.get()})
    {
        ASSERT_TRUE(layer.LetGoBeforeDeletion(widget));
        EXPECT_EQ(widget->GetNavigationLayer(), nullptr);
        EXPECT_FALSE(widget->getWantsKeyboardFocus());
        gone.push_back(widget);
    }
    // Deleted while their places are kept: the layer no longer listens to them.
    c.reset();
    b.reset();
    ASSERT_EQ(layer.GetComponents().size(), 4u);
    EXPECT_FALSE(layer.LetGoBeforeDeletion(&outside)) << "a widget of another layer is left alone";
    EXPECT_EQ(outside.GetNavigationLayer(), &other);
    layer.ForgetPlaces(gone);
    EXPECT_EQ(layer.GetComponents(), std::vector<SmartComponent*>({&a, &d}));
    EXPECT_EQ(a.GetNavigationLayer(), &layer);
    EXPECT_TRUE(d.getWantsKeyboardFocus());
}

TEST(NavigationLayer, ForgettingPlacesTakesOutExactlyThoseGivenInAnyOrderAndKeepsTheOthersInOrder)
{
    // The places come as a list lets its items go (last first, side by side) or in any other
    // shape: only the given ones leave, the others keep their order.
    Tests::EnsureJuce();
    const struct
    {
        const char* name;
        std::vector<int> gone; // indexes into the six widgets, in the order given
        std::vector<int> kept;
    } cases[] = {
        {"a run, last first", {4, 3, 2, 1}, {0, 5}},
        {"a run at the end, last first", {5, 4, 3}, {0, 1, 2}},
        {"the whole order, last first", {5, 4, 3, 2, 1, 0}, {}},
        {"a run in its own order", {1, 2, 3, 4}, {0, 5}},
        {"last first with a kept widget between", {4, 2, 1}, {0, 3, 5}},
        {"last first, the first given lies past the end of the run", {2, 1, 0, 5}, {3, 4}},
        {"a run, last first, with one that is not in the layer", {3, 2, 6}, {0, 1, 4, 5}},
        {"one that is not in the layer, then a run", {6, 3, 2}, {0, 1, 4, 5}},
        {"the same place twice", {2, 2, 1}, {0, 3, 4, 5}},
        {"only one that is not in the layer", {6}, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<SmartComponent>> widgets;
        for (int i = 0; i < 7; ++i)
            widgets.push_back(std::make_unique<SmartComponent>("w" + std::to_string(i)));
        AccessibilityLayer layer("Main Layer");
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(layer.AddComponent(widgets[static_cast<std::size_t>(i)].get(), i));
        // As their owner does: each is let go, its place kept, before all the places go.
        std::vector<const SmartComponent*> gone;
        for (const int i : c.gone)
        {
            layer.LetGoBeforeDeletion(widgets[static_cast<std::size_t>(i)].get());
            gone.push_back(widgets[static_cast<std::size_t>(i)].get());
        }
        layer.ForgetPlaces(gone);
        std::vector<SmartComponent*> kept;
        for (const int i : c.kept)
            kept.push_back(widgets[static_cast<std::size_t>(i)].get());
        EXPECT_EQ(layer.GetComponents(), kept);
    }
}
