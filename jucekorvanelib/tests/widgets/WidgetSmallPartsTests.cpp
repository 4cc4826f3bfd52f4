// The CPU meter, the about panel, the parameter text, the top-level popup's attributes and keys,
// and the click-and-drag selector.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "actions/params/ClickAndDragSelector.h"
#include "widgets/windows/AboutPanel.h"
#include "widgets/windows/ATopLevelComponent.h"
#include "widgets/windows/AWindow.h"
#include "widgets/buttons/Button.h"
#include "widgets/meters/CpuMeter.h"
#include "widgets/modulation/ModulationDragSourceDisplay.h"
#include "widgets/text/ParamTextDisplay.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using GeneralWidgetTest::MouseAt;

namespace
{
class SmallPartsTest : public GeneralWidgetTest::LayoutFixture<>
{
protected:
    SmallPartsTest()
    {
        mBuilder->parameters[6] = {"Load", {}, 0.0f};
        mBuilder->parameters[8] = {"Mode", {"Low", "Band", "High"}, 0.0f};
    }
};

/// A slider of the selector's tests: a vertical strip whose press sets its value to the height
/// of the press (top 1, bottom 0), recording what the selector does to it.
class StripSlider : public SmartComponent, public IClickAndDragSlider
{
public:
    explicit StripSlider(const std::string& name) : SmartComponent(name) { mClickOnMouseDown = true; }
    float GetClickAndDragValue() override { return value; }
    void SetDragSuspended(bool s) override { suspended = s; }
    void SetUnboundedDrag(bool u) override { unbounded = u; }
    void SetFollowsModel(bool f) override { follows = f; }
    Axis GetClickAndDragAxis() const override { return kVertical; }
    void mouseDown(const juce::MouseEvent& e) override
    {
        pressedAt = e.position;
        value = 1.0f - e.position.y / static_cast<float>(getHeight());
        SmartComponent::mouseDown(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        ++releases;
        SmartComponent::mouseUp(e);
    }
    float value = 0.0f;
    bool suspended = false, unbounded = true, follows = true;
    juce::Point<float> pressedAt {-1.0f, -1.0f};
    int releases = 0;
};
} // namespace

TEST(CpuMeter, ShowsTheWholePercentageAndRepaintsOnlyOnAChange)
{
    const struct
    {
        float value;
        int percent;
    } cases[] = {{0.419f, 41}, {0.4199f, 41}, {1.0f, 100}, {0.0f, 0}, {-0.2f, 0}, {3.0f, 100}, {std::nanf(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CpuMeter::PercentOf(c.value), c.percent) << c.value;
}

TEST_F(SmallPartsTest, TheCpuMeterFollowsItsParameter)
{
    ASSERT_EQ(Build(R"(<cpumeter title="Cpu" x="0" y="0" w="60" h="20" param="Load"/>)"), 1)
        << mBuilder->GetLastError();
    auto* meter = Get<CpuMeter>("Cpu");
    ASSERT_NE(meter, nullptr);
    mBuilder->parameters[6].value = 0.419f;
    meter->UpdateViewFromModel(6);
    EXPECT_EQ(meter->GetText(), "41%");
    meter->SetText("changed elsewhere");
    mBuilder->parameters[6].value = 0.4199f;
    meter->UpdateViewFromModel(6);
    EXPECT_EQ(meter->GetText(), "changed elsewhere") << "the same whole percentage changes nothing";
    mBuilder->parameters[6].value = 1.0f;
    meter->UpdateViewFromModel(6);
    EXPECT_EQ(meter->GetText(), "100%");
}

TEST_F(SmallPartsTest, TheAboutPanelFillsItsEmptyTextsAndAnyClickClosesIt)
{
    AboutPanel::SetProductVersion("3.1.1.1188");
    ASSERT_EQ(Build(R"(<aboutpanel title="AboutPanel" x="100" y="100" w="300" h="200">
        <smartcomponent title="AboutPanel_Content" x="0" y="0" w="300" h="200">
          <smartcomponent title="AboutPanel_Version" x="0" y="0" w="100" h="20" text="Preview"/>
          <smartcomponent title="AboutPanel_Name" x="0" y="20" w="100" h="20"/>
          <smartcomponent title="AboutPanel_BuildArch" x="0" y="40" w="100" h="20"/>
          <smartcomponent title="AboutPanel_BuildTime" x="0" y="60" w="100" h="20"/>
        </smartcomponent></aboutpanel>)"),
              1)
        << mBuilder->GetLastError();
    auto* panel = Get<AboutPanel>("AboutPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetFlags(), AboutPanel::kDefaultFlags);
    EXPECT_EQ(Get<SmartComponent>("AboutPanel_Version")->GetText(), "Preview") << "a layout's text stays";
    EXPECT_EQ(Get<SmartComponent>("AboutPanel_Name")->GetText(), "Quartonyx Connect");
    EXPECT_EQ(Get<SmartComponent>("AboutPanel_BuildArch")->GetText(), AboutPanel::BuildArchitectureText());
    EXPECT_NE(AboutPanel::BuildArchitectureText(), "(Rosetta2)");
    const std::string time = Get<SmartComponent>("AboutPanel_BuildTime")->GetText();
    EXPECT_EQ(time.substr(time.size() - 5), "_1188");
    EXPECT_EQ(AboutPanel::BuildTimeText("Dec  8 2026", "07:05:09", "3.1.1.1188"), "Dec 8 2026-07:05:09_1188");

    panel->Open();
    EXPECT_TRUE(panel->isVisible());
    auto* content = Get<SmartComponent>("AboutPanel_Content");
    content->mouseUp(MouseAt(*content, {5.0f, 5.0f}));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(SmallPartsTest, TheParamTextShowsTheValueTextOfItsParameter)
{
    ASSERT_EQ(Build(R"(<paramtext title="Text" x="0" y="0" w="80" h="20" param="Mode"/>)"), 1)
        << mBuilder->GetLastError();
    auto* text = Get<ParamTextDisplay>("Text");
    ASSERT_NE(text, nullptr);
    text->UpdateViewFromModel(8);
    EXPECT_EQ(text->GetText(), "") << "the fake controller has no value text";
}

TEST_F(SmallPartsTest, TopLevelAttributesOverrideTheClassDefaultsAndEscapeNeedsNoModifier)
{
    ASSERT_EQ(Build(R"(<toplevel title="Pop" x="0" y="0" w="100" h="50" close-on-escape="1" darkening-parent="0"
                         darkening-color="#FF00FF00"/>
                       <toplevel title="Dark" x="0" y="0" w="100" h="50" darkening-parent="true"
                         darkening-color="#FF00FF00" center-on-opening="0"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* pop = Get<ATopLevelComponent>("Pop");
    auto* dark = Get<ATopLevelComponent>("Dark");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->GetFlags(), ATopLevelComponent::kCloseOnEscape | ATopLevelComponent::kCentreInParent);
    EXPECT_EQ(pop->GetDarkeningColour().getARGB(), ATopLevelComponent::kDefaultDarkeningColour)
        << "a colour without darkening is ignored";
    EXPECT_EQ(dark->GetFlags(), ATopLevelComponent::kDarkenParent);
    EXPECT_EQ(dark->GetDarkeningColour().getARGB(), 0xFF00FF00u);

    int opened = 0;
    ASSERT_TRUE(pop->RegisterSignalImpl("OpenFinished"));
    ASSERT_TRUE(pop->RegisterSignalImpl("OpenFinished")) << "asked twice, the same signal";
    SignalInfo info;
    ASSERT_TRUE(pop->GetSignal("OpenFinished", info));
    auto connection = boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++opened; });
    pop->Open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pop->getX(), 250) << "centred";
    EXPECT_TRUE(pop->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(pop->isVisible()) << "Shift+Escape does not close, and the key stops at the popup";
    EXPECT_TRUE(pop->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(pop->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(pop->isVisible());

    // A click on the panel with close-on-click off is only logged.
    dark->Open();
    dark->onSmartComponentClicked(&dark->GetTransparentPanel(), MouseAt(dark->GetTransparentPanel(), {1.0f, 1.0f}));
    EXPECT_TRUE(dark->isVisible());
    EXPECT_EQ(dark->GetTransparentPanel().mOpenGLOverlayColour.getARGB(), 0xFF00FF00u);
    dark->Close();
}

TEST_F(SmallPartsTest, TheSelectorSetsButtonsPassedOverToThePressedButtonsState)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="Row" x="0" y="0" w="400" h="40">
          <button title="B1" x="0" y="0" w="40" h="40" istrigonmousedown="1"/>
          <button title="B2" x="50" y="0" w="40" h="40" istrigonmousedown="1"/>
          <button title="B3" x="100" y="0" w="40" h="40" istrigonmousedown="1"/>
        </smartcomponent>)",
                    R"(<click_and_drag_selector title="Sel" parent-name="Row">
          <children component="B1"/><children component="B2"/><children component="B3"/>
        </click_and_drag_selector>)"),
              1)
        << mBuilder->GetLastError();
    auto* b1 = Get<Button>("B1");
    auto* b2 = Get<Button>("B2");
    auto* b3 = Get<Button>("B3");
    b3->SetToggleState(true);
    const juce::Point<float> press(5.0f, 5.0f);
    b1->mouseDown(MouseAt(*b1, press, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(b1->GetToggleState());
    b1->mouseDrag(MouseAt(*b1, {60.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, juce::Time::getCurrentTime(), press));
    b1->mouseDrag(MouseAt(*b1, {110.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, juce::Time::getCurrentTime(), press));
    EXPECT_TRUE(b2->GetToggleState());
    EXPECT_TRUE(b3->GetToggleState()) << "already on: left alone";
    b1->mouseUp(MouseAt(*b1, {110.0f, 5.0f}));

    EXPECT_NE(Build(R"(<smartcomponent title="Row" x="0" y="0" w="400" h="40">
          <button title="B1" x="0" y="0" w="40" h="40"/></smartcomponent>)",
                    R"(<click_and_drag_selector title="Sel" parent-name="Row"><children component="B1"/>
        </click_and_drag_selector>)"),
              1);
    EXPECT_NE(mBuilder->GetLastError().find(
                  "Button B1 should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector"),
              std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_NE(Build("", R"(<click_and_drag_selector title="Sel" parent-name="Nowhere"/>)"), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Parentcomponent Nowhere not found for ClickAndDragSelector Sel"),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST(ClickAndDragSelector, SlidersPassedOverArePressedInTheirOwnCoordinatesAndReleasedOnce)
{
    SmartComponent row("Row");
    row.setBounds(0, 0, 300, 200);
    StripSlider a("A"), b("B"), c("C");
    a.setBounds(0, 50, 20, 100);
    b.setBounds(50, 40, 20, 100);  // placed higher than A: the same pointer is lower inside it
    c.setBounds(100, 50, 20, 100);
    for (auto* s : {&a, &b, &c})
        row.addAndMakeVisible(s);
    auto selector = std::make_unique<ClickAndDragSelector>("Sel", &row);
    for (auto* s : {&a, &b, &c})
        selector->AddMember(s);
    EXPECT_FALSE(a.unbounded);

    const juce::Point<float> press(10.0f, 30.0f);  // in A: row y 80
    auto dragTo = [&](juce::Point<float> inA, juce::ModifierKeys extra = {}) {
        a.mouseDrag(MouseAt(a, inA, extra.withFlags(juce::ModifierKeys::leftButtonModifier),
                            juce::Time::getCurrentTime(), press));
    };
    a.mouseDown(MouseAt(a, press, juce::ModifierKeys::leftButtonModifier));
    dragTo({60.0f, 30.0f});  // over B, row (60, 80)
    EXPECT_EQ(b.pressedAt, juce::Point<float>(10.0f, 40.0f)) << "B is pressed where the pointer is in B";
    EXPECT_TRUE(a.suspended);
    EXPECT_FALSE(b.follows);
    dragTo({60.0f, -60.0f});  // above the row: the slider at the press's height, B again
    EXPECT_EQ(b.pressedAt.x, 10.0f);
    dragTo({110.0f, 30.0f}, juce::ModifierKeys::shiftModifier);  // Shift: stays on B
    EXPECT_EQ(c.pressedAt, juce::Point<float>(-1.0f, -1.0f));
    dragTo({110.0f, 30.0f});
    EXPECT_EQ(c.pressedAt, juce::Point<float>(10.0f, 30.0f));
    EXPECT_EQ(selector->GetDrivenSliderCount(), 2u);
    a.mouseUp(MouseAt(a, {110.0f, 30.0f}));
    EXPECT_EQ(b.releases, 1) << "driven twice, released once";
    EXPECT_EQ(c.releases, 1);
    EXPECT_TRUE(b.follows);
    EXPECT_EQ(selector->GetDragValue(), -1.0f);

    // A member that goes away empties the selector: no release reaches freed sliders.
    a.mouseDown(MouseAt(a, press, juce::ModifierKeys::leftButtonModifier));
    dragTo({110.0f, 30.0f});
    {
        StripSlider d("D");
        d.setBounds(200, 50, 20, 100);
        row.addAndMakeVisible(d);
        selector->AddMember(&d);
    }
    EXPECT_TRUE(selector->GetMembers().empty());
    a.mouseUp(MouseAt(a, {110.0f, 30.0f}));
    EXPECT_EQ(c.releases, 1);
    for (auto* s : {&a, &b, &c})
        row.removeChildComponent(s);
}

TEST_F(SmallPartsTest, AWindowPlacesItsCloseButtonFromItsTitleHeightAndClosesWithIt)
{
    ASSERT_EQ(Build(R"(<window title="Win" x="0" y="0" w="300" h="300" window-title="Settings"/>
                       <window title="Tall" x="0" y="0" w="300" h="300" window-title="T" title-height="60"
                         show-close-button="0"/>
                       <window title="Small" x="0" y="0" w="300" h="300" window-title="S" close-button-size="20"/>)"),
              1)
        << mBuilder->GetLastError();
    const struct
    {
        const char* name;
        juce::Rectangle<int> button;
    } cases[] = {{"Win", {267, -7, 40, 40}}, {"Tall", {245, 5, 50, 50}}, {"Small", {277, 3, 20, 20}}};
    for (const auto& c : cases)
    {
        auto* window = Get<AWindow>(c.name);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->GetCloseButton().getBounds(), c.button) << c.name;
        EXPECT_EQ(window->GetFlags(), ATopLevelComponent::kCentreInParent);
    }
    auto* tall = Get<AWindow>("Tall");
    EXPECT_FALSE(tall->GetCloseButton().isVisible());
    SignalInfo slot;
    ASSERT_TRUE(tall->GetSlot("CloseOrOpenCloseButton", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(0);
    EXPECT_TRUE(tall->GetCloseButton().isVisible());

    auto* window = Get<AWindow>("Win");
    window->Open();
    EXPECT_TRUE(window->isVisible());
    window->onSmartComponentClicked(&window->GetCloseButton(), MouseAt(window->GetCloseButton(), {1.0f, 1.0f}));
    EXPECT_FALSE(window->isVisible());
    // The title bar keeps its share of the height.
    EXPECT_EQ(tall->GetTitleBarHeight(), 60);
    tall->setSize(300, 600);
    EXPECT_EQ(tall->GetTitleBarHeight(), 120);

    EXPECT_NE(Build(R"(<window title="Bare" x="0" y="0" w="300" h="300"/>)"), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Bare: Attribute (window-title) required not defined"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST(ModulationDragSourceDisplay, ForwardsToItsSourceOnlyWhileTheSourceExists)
{
    struct Source : SmartComponent, IDragSource
    {
        Source() : SmartComponent("Source") {}
        void OnDragEnded() override { ++ended; }
        int GetSourceIndex() override { return 4; }
        int ended = 0;
    };
    ModulationDragSourceDisplay display("Display");
    EXPECT_EQ(display.GetSourceIndex(), 0) << "unclaimed";
    display.OnDragEnded();
    SmartComponent notASource("Plain");
    display.SetDragSource(&notASource);
    EXPECT_EQ(display.GetDragSource(), nullptr);
    {
        Source source;
        display.SetDragSource(&source);
        EXPECT_EQ(display.GetSourceIndex(), 4);
        display.OnDragEnded();
        EXPECT_EQ(source.ended, 1);
    }
    EXPECT_EQ(display.GetSourceIndex(), 0) << "the source went first";
    display.OnDragEnded();
}
