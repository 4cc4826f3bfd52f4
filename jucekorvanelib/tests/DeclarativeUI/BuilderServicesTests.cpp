// Services of the builder around a built GUI: the cached preset-browser components, the about
// box, the debug window and the components listener, the log console, and the factory entries
// that depend on the slot or register the widget with the builder.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/AWindowAttributes.h"
#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "lookandfeel/AColour.h"
#include "debug/DebugWindow.h"
#include "debug/SmartComponentMover.h"
#include "widgets/windows/AboutPanel.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/LoggerOutputView.h"

#include <CLog.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// Test elements: a toggle button, a component that listens to resolution changes, and a
/// widget that only the main GUI builds.
class ResolutionAwareComponent : public SmartComponent, public IResolutionListener
{
public:
    using SmartComponent::SmartComponent;
    void OnResolutionChanged() override { ++changes; }
    int changes = 0;
};

void RegisterTestElements()
{
    static const bool registered = [] {
        ComponentFactory::AddComponent("qnxtest-button", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
            return std::make_unique<Button>(c.title, 1);
        });
        ComponentFactory::AddComponent("qnxtest-resizer", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
            return std::make_unique<ResolutionAwareComponent>(c.title);
        });
        ComponentFactory::AddMainSlotComponent("qnxtest-mainonly",
                                               [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                                   return std::make_unique<Button>(c.title, 1);
                                               });
        return true;
    }();
    (void) registered;
}

class ServicesTest : public ::testing::Test
{
protected:
    explicit ServicesTest(int slot = 0) : mRoot("JUCED_VIEW_COMP")
    {
        RegisterTestElements();
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, slot);
    }
    ~ServicesTest() override { mBuilder->CloseDebugWindow(); }

    int Build(const std::string& components, const std::string& rest = {})
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", Layout(rest + "<components x=\"0\" y=\"0\">" + components +
                                                                  "</components>")));
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

const char* const kBrowserParts = R"(
    <smartcomponent title="ToolbarPreset" x="0" y="0" w="10" h="10"/>
    <smartcomponent title="searchbar" x="0" y="0" w="10" h="10"/>
    <qnxtest-button title="All Sounds Button" x="0" y="0" w="10" h="10"/>
    <smartcomponent title="Toolbar_Preset_Lib" x="0" y="0" w="10" h="10"/>)";

TEST_F(ServicesTest, PresetBrowserComponentsAreCachedOnlyWhenOfTheirClass)
{
    using Cached = UIBuilder::CachedComponent;
    ASSERT_EQ(Build(kBrowserParts), 1) << mBuilder->GetLastError();
    mBuilder->FindPresetBrowserComponents();
    // A button of the right name is cached; a plain component under a button's name is not, and
    // the classes of the preset browser are not known until their family says how to test them.
    EXPECT_EQ(mBuilder->GetCachedComponent(Cached::AllSoundsButton), Find("All Sounds Button"));
    EXPECT_EQ(mBuilder->GetCachedComponent(Cached::PresetLibraryButton), nullptr);
    EXPECT_EQ(mBuilder->GetCachedComponent(Cached::ToolbarPreset), nullptr);
    EXPECT_EQ(mBuilder->GetCachedComponent(Cached::TagsList), nullptr);

    UIBuilder::SetCachedComponentCheck(Cached::ToolbarPreset,
                                       [](const SmartComponent& c) { return c.getWidth() == 10; });
    mBuilder->FindPresetBrowserComponents();
    EXPECT_EQ(mBuilder->GetCachedComponent(Cached::ToolbarPreset), Find("ToolbarPreset"));
    UIBuilder::SetCachedComponentCheck(Cached::ToolbarPreset, nullptr);

    // A rebuild forgets what the old GUI cached.
    ASSERT_EQ(Build(""), 1);
    EXPECT_EQ(mBuilder->GetCachedComponent(Cached::AllSoundsButton), nullptr);
}

TEST_F(ServicesTest, AboutBoxOpensOnlyARegisteredAboutPanel)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="AboutPanel" x="0" y="0" w="10" h="10"/>)"), 1);
    Find("AboutPanel")->setVisible(false);
    mBuilder->OpenAboutBox(); // a plain component of that name is not opened
    EXPECT_FALSE(Find("AboutPanel")->isVisible());

    ASSERT_EQ(Build(R"(<aboutpanel title="AboutPanel" x="0" y="0" w="10" h="10"/>)"), 1) << mBuilder->GetLastError();
    ASSERT_NE(dynamic_cast<AboutPanel*>(Find("AboutPanel")), nullptr);
    Find("AboutPanel")->setVisible(false);
    mBuilder->OpenAboutBox();
    EXPECT_TRUE(Find("AboutPanel")->isVisible());

    ASSERT_EQ(Build(""), 1);
    mBuilder->OpenAboutBox(); // logged, nothing happens
}

TEST_F(ServicesTest, LogConsoleReceivesLinesAndLeavesTheLoggerWithItsWidget)
{
    CLog* log = CLog::GetInstance();
    ASSERT_EQ(Build(R"(<logger_output title="Console" x="0" y="0" w="300" h="100"/>)"), 1) << mBuilder->GetLastError();
    auto* console = dynamic_cast<LoggerOutputView*>(Find("Console"));
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(log->GetOutput(), static_cast<CLog::Output*>(console));
    std::ostringstream line;
    line << "line for the console";
    log->Write("gui", 3, kLogError, line);
    console->FlushPendingLines();
    EXPECT_TRUE(console->GetShownText().contains("line for the console")) << console->GetShownText();

    // A second console replaces the first as the logger's output.
    ASSERT_EQ(Build(R"(<logger_output title="A" x="0" y="0" w="10" h="10"/>
                       <logger_output title="B" x="0" y="0" w="10" h="10"/>)"),
              1);
    EXPECT_EQ(log->GetOutput(), dynamic_cast<CLog::Output*>(Find("B")));
    // A rebuild without a console deletes the widgets: the logger must not keep writing to them.
    ASSERT_EQ(Build(""), 1);
    EXPECT_EQ(log->GetOutput(), nullptr);
    std::ostringstream after;
    after << "no console any more";
    log->Write("gui", 3, kLogError, after);
}

juce::MouseEvent ClickOn(SmartComponent* component, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            component, component, juce::Time(), {}, juce::Time(), 1, false);
}

TEST_F(ServicesTest, DebugWindowSelectsOnAltClickOnlyAndKeepsTheSelectionFromActing)
{
    Tests::IgnoreXErrors(); // Xvfb without a window manager lacks some window atoms
    ASSERT_EQ(Build(R"(<qnxtest-button title="B" x="0" y="0" w="10" h="10"/>
                       <qnxtest-button title="C" x="20" y="0" w="10" h="10"/>)"),
              1);
    BaseView view(mBuilder.get(), &mRoot, true);
    mBuilder->OpenDebugWindow(false);
    Debug::DebugWindow* window = mBuilder->GetDebugWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Debug Tool Window");
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(100, 100, 500, 500));
    Debug::DebugController& controller = window->GetController();
    EXPECT_EQ(controller.GetView(), &view);
    mBuilder->OpenDebugWindow(false); // at most one window
    EXPECT_EQ(mBuilder->GetDebugWindow(), window);

    auto* button = dynamic_cast<Button*>(Find("B"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->mDebugAltMark);
    button->mForcedHover = true; // a button only takes releases over it

    // A plain click operates the button and selects nothing.
    button->mouseDown(ClickOn(button));
    button->mouseUp(ClickOn(button));
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_EQ(controller.GetSelected(), nullptr);

    // An Alt-click selects without operating: outline and Shift mark set, the mover filled.
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    button->mouseDown(ClickOn(button, alt));
    button->mouseUp(ClickOn(button, alt));
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_EQ(controller.GetSelected(), button);
    EXPECT_TRUE(button->mSelectionOutline);
    EXPECT_TRUE(button->mDebugShiftMark);
    EXPECT_EQ(controller.GetMover().GetAttributeText("title"), "B");

    // A Shift-click on the selection does not operate it either.
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    button->mouseDown(ClickOn(button, shift));
    button->mouseUp(ClickOn(button, shift));
    EXPECT_TRUE(button->GetToggleState());

    // An Alt-click elsewhere moves the selection at once.
    auto* other = Find("C");
    other->mouseUp(ClickOn(other, alt));
    EXPECT_EQ(controller.GetSelected(), other);
    EXPECT_FALSE(button->mSelectionOutline);
    EXPECT_FALSE(button->mDebugShiftMark);

    // An Alt-click on the selection deselects it a moment later, on the controller's timer, which
    // a loaded machine runs late (under ThreadSanitizer the process's first took over 100 ms):
    // waited for, up to 5 s.
    other->mouseUp(ClickOn(other, alt));
    EXPECT_EQ(controller.GetSelected(), other);
    for (int i = 0; i < 250 && controller.GetSelected() != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(controller.GetSelected(), nullptr) << "still selected 5 s after the second Alt-click";
    EXPECT_FALSE(other->mSelectionOutline);
    EXPECT_EQ(controller.GetMover().GetAttributeText("title"), "");

    // Deleting the selected widget (a rebuild) leaves nothing selected and the rows empty.
    button->mouseUp(ClickOn(button, alt));
    ASSERT_EQ(controller.GetSelected(), button);
    ASSERT_EQ(Build(R"(<qnxtest-button title="D" x="0" y="0" w="10" h="10"/>)"), 1);
    EXPECT_EQ(controller.GetSelected(), nullptr);
    EXPECT_EQ(controller.GetMover().GetAttributeText("title"), "");
    EXPECT_TRUE(Find("D")->mDebugAltMark); // the new components are marked too

    mBuilder->ToggleDebugWindow(false);
    EXPECT_EQ(mBuilder->GetDebugWindow(), nullptr);
    EXPECT_FALSE(Find("D")->mDebugAltMark);
    mBuilder->ToggleDebugWindow(true);
    EXPECT_NE(mBuilder->GetDebugWindow(), nullptr);
    mBuilder->CloseDebugWindow();
    mBuilder->SetView(nullptr);
}

TEST_F(ServicesTest, DebugControllerLaysOutItsInspectorsAndButtons)
{
    Debug::DebugController controller(&mPresets, false);
    controller.setSize(500, 500);
    EXPECT_EQ(controller.GetMover().getBounds(), juce::Rectangle<int>(0, 0, 500, 250));
    EXPECT_EQ(controller.GetParamEditor().getBounds(), juce::Rectangle<int>(0, 250, 500, 187));
    EXPECT_EQ(controller.GetRebuildButton().getBounds(), juce::Rectangle<int>(30, 437, 140, 35));
    EXPECT_EQ(controller.GetRepaintButton().getBounds(), juce::Rectangle<int>(180, 437, 140, 35));
    EXPECT_EQ(controller.GetWidgetEditorButton().getBounds(), juce::Rectangle<int>(330, 437, 140, 35));
    EXPECT_EQ(controller.GetRepaintButton().GetText(), "Show Repaint Zones");
    EXPECT_TRUE(controller.GetRepaintButton().IsToggle());
    // A widget editor the process cannot open leaves the controller as it was.
    controller.OpenWidgetEditor();
    EXPECT_EQ(controller.GetWidgetEditorWindow(), nullptr);
}

class RecordingListener : public IComponentsListener
{
public:
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentStateChanged(SmartComponent* c) override { changed.push_back(c->GetComponentName()); }
    void SetRootComponent(SmartComponent* r) override { root = r; }
    std::vector<std::string> changed;
    SmartComponent* root = nullptr;
};

TEST_F(ServicesTest, ComponentsListenerIsExchangedOnEveryComponent)
{
    ASSERT_EQ(Build(R"(<qnxtest-button title="B1" x="0" y="0" w="10" h="10"/>
                       <qnxtest-button title="B2" x="0" y="0" w="10" h="10"/>)"),
              1);
    RecordingListener first;
    RecordingListener second;
    mBuilder->SetComponentsListener(&first);
    EXPECT_EQ(first.root, &mRoot);
    static_cast<Button*>(Find("B1"))->SetToggleState(true);
    mBuilder->SetComponentsListener(&second);
    static_cast<Button*>(Find("B2"))->SetToggleState(true);
    mBuilder->SetComponentsListener(nullptr);
    static_cast<Button*>(Find("B2"))->SetToggleState(false);
    EXPECT_EQ(first.changed, std::vector<std::string>({"B1"}));
    EXPECT_EQ(second.changed, std::vector<std::string>({"B2"}));
}

TEST_F(ServicesTest, ResolutionListenersAmongTheWidgetsAreTold)
{
    ASSERT_EQ(Build(R"(<qnxtest-resizer title="R" x="0" y="0" w="10" h="10"/>)",
                    R"(<resolutions><resolution name="100%" width="800" height="600"/>
                                    <resolution name="50%" width="400" height="300"/></resolutions>)"),
              1)
        << mBuilder->GetLastError();
    auto* resizer = dynamic_cast<ResolutionAwareComponent*>(Find("R"));
    ASSERT_NE(resizer, nullptr);
    mBuilder->SetResolution("50%");
    EXPECT_EQ(resizer->changes, 1);
}

class OtherSlotTest : public ServicesTest
{
protected:
    OtherSlotTest() : ServicesTest(1) {}
};

TEST_F(ServicesTest, MainSlotWidgetIsBuiltInTheMainGui)
{
    ASSERT_EQ(Build(R"(<qnxtest-mainonly title="M" x="0" y="0" w="10" h="10"/>)"), 1);
    EXPECT_NE(dynamic_cast<Button*>(Find("M")), nullptr);
}

TEST_F(OtherSlotTest, MainSlotWidgetIsAnEmptyPlaceholderElsewhere)
{
    ASSERT_EQ(Build(R"(<qnxtest-mainonly title="M" x="0" y="0" w="10" h="10">
                         <smartcomponent title="Inner" x="0" y="0" w="5" h="5"/></qnxtest-mainonly>)"),
              1)
        << mBuilder->GetLastError();
    ASSERT_NE(Find("M"), nullptr);
    EXPECT_EQ(dynamic_cast<Button*>(Find("M")), nullptr);
    EXPECT_EQ(Find("Inner"), nullptr);
}

TEST(BuilderWindowAttributes, DefaultsFollowTheColourTableAtConstruction)
{
    auto& table = AColour::GetInstance()->ColourTable;
    const auto saved = table;
    table["window-title-bg"] = juce::Colour(0xFF010203u);
    AWindowAttributes attributes;
    EXPECT_EQ(attributes.title, "");
    EXPECT_EQ(attributes.titleHeight, 26);
    EXPECT_TRUE(attributes.showCloseButton);
    EXPECT_EQ(attributes.titleBgColour.getARGB(), 0xFF010203u);
    EXPECT_EQ(attributes.titleTextColour, table.at("window-title-text"));
    EXPECT_EQ(attributes.titleSeparatorColour, table.at("window-title-text-inactive"));
    EXPECT_EQ(attributes.closeButtonHoverColour.getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(attributes.titleTextX, -1.0f);
    EXPECT_EQ(attributes.closeButtonSize, 0);

    // A name missing from the table gives opaque red; the record is complete all the same.
    table.erase("window-title-bg");
    AWindowAttributes withoutBackground;
    EXPECT_EQ(withoutBackground.titleBgColour.getARGB(), 0xFFFF0000u);
    EXPECT_EQ(withoutBackground.titleTextColour, saved.at("window-title-text"));
    table = saved;
}
} // namespace
