// The morph section's pad (the X/Y pin and the pad's modes) and its A/B commands menu.

#include "../../jucekorvanelib/tests/widgets/sliders/SliderTestSupport.h"

#include "gui/GlissoraWidget.h"
#include "gui/MorphedWidgets.h"
#include "gui/PanelMenus.h"

#include "widgets/pads/XYParameterPin.h"

#include <array>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::GlissoraWidget;
using Korvane::QuartonyxEditor::MixerRoutingMorphedCombo;
using Korvane::QuartonyxEditor::MorphUtils;

namespace
{
class PadBuilder : public SliderTest::Builder
{
public:
    using Builder::Builder;
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        const std::string element(node.name(), node.name_size());
        if (element == GlissoraWidget::kElement)
            return GlissoraWidget::Create(node, title, GetShared());
        if (element == MorphUtils::kElement)
            return MorphUtils::Create(node, title, GetShared());
        if (element == MixerRoutingMorphedCombo::kElement)
            return MixerRoutingMorphedCombo::Create(node, title, GetShared());
        return Builder::CreateCustomComponent(node, title);
    }
};

class MorphPadTest : public SliderTest::SliderFixture
{
protected:
    MorphPadTest()
    {
        auto params = mBuilder->params;
        mBuilder = std::make_unique<PadBuilder>(&mPresets, &mRoot);
        mBuilder->params = params;
        P(20).name = "X";
        P(21).name = "Y";
        P(22).name = "Pad Mode";
        P(22).items = {"Jump, Return", "Jump", "Relative, Return", "Relative", "Follow"};
        for (uint32_t id = 30; id < 34; ++id)
            P(id).name = "Trigger " + std::to_string(id - 30);
        P(40).name = "Route_A";
        P(40).items = {"Off", "Steiner", "Ladder", "Both"};
        P(41).name = "Route_B";
        P(41).items = P(40).items;
        P(42).name = "Morph";
        const char* switches[] = {"S1_A", "S1_B", "S2_A", "S2_B"};
        for (uint32_t i = 0; i < 4; ++i)
        {
            P(43 + i).name = switches[i];
            P(43 + i).value = MixerRoutingMorphedCombo::kSwitchLow;
        }
    }
    ~MorphPadTest() override { Korvane::QuartonyxEditor::SetPanelMenuRunner(nullptr); }

    /// A 110x70 pad with a 10x10 pin: the pin moves over 100 x 60 pixels.
    GlissoraWidget* BuildPad(const std::string& pinAttributes = "")
    {
        if (Build("<glissorawidget title=\"Pad\" param=\"Pad Mode\" x=\"0\" y=\"0\" w=\"110\" h=\"70\">"
                  "<xyparameterpin title=\"Pin\" param=\"X\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" " + pinAttributes + ">"
                  "<multiple_params param=\"Y\"/></xyparameterpin></glissorawidget>") == 0)
            return nullptr;
        auto* pad = dynamic_cast<GlissoraWidget*>(mRoot.GetChildComponent("Pad", true));
        if (pad != nullptr)
            pad->InitAfterAllGUILoaded();
        return pad;
    }
    static juce::MouseEvent PadEvent(juce::Component& c, juce::Point<float> at, juce::Point<float> down,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                time, down, time, 1, at != down);
    }
    void SetMode(GlissoraWidget& pad, int mode)
    {
        P(22).value = static_cast<float>(mode) / 4.0f;
        pad.UpdateViewFromModel(22);
        ASSERT_EQ(pad.GetMode(), mode);
    }
    /// Press, drag and release on the pad itself.
    static void Gesture(GlissoraWidget& pad, juce::Point<float> down, juce::Point<float> to,
                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pad.onSmartComponentMouseDown(&pad, PadEvent(pad, down, down, mods));
        pad.onSmartComponentMouseDrag(&pad, PadEvent(pad, to, down, mods));
        pad.onSmartComponentMouseUp(&pad, PadEvent(pad, to, down, juce::ModifierKeys()));
    }
};
} // namespace

TEST_F(MorphPadTest, ThePinTurnsPixelsIntoXAndAnInvertedYAndLandsWhereTheValuesPutIt)
{
    GlissoraWidget* pad = BuildPad();
    ASSERT_NE(pad, nullptr) << mBuilder->GetLastError();
    XYParameterPin* pin = pad->GetPin();
    ASSERT_NE(pin, nullptr);
    struct Case
    {
        juce::Point<int> pixels;
        float x;
        float y;
    };
    for (const Case& c : {Case {{0, 60}, 0.0f, 0.0f}, Case {{0, 0}, 0.0f, 1.0f}, Case {{50, 30}, 0.5f, 0.5f},
                          Case {{-20, -20}, 0.0f, 1.0f}, Case {{400, 400}, 1.0f, 0.0f}})
    {
        pin->SetPositionFromPixels(c.pixels.x, c.pixels.y);
        EXPECT_FLOAT_EQ(P(20).value, c.x) << c.pixels.toString();
        EXPECT_FLOAT_EQ(P(21).value, c.y) << c.pixels.toString();
        EXPECT_EQ(pin->getPosition(), juce::Point<int>(static_cast<int>(100 * c.x), 60 - static_cast<int>(60 * c.y)));
    }
    // A change from elsewhere moves the pin (no animation without "time-ms").
    P(20).value = 0.25f;
    P(21).value = 1.0f;
    pin->UpdateViewFromModel(20);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(25, 0));
}

TEST_F(MorphPadTest, ThePadsModesDecideJumpsOffsetsAndReturnsAndADragIsOneGesture)
{
    GlissoraWidget* pad = BuildPad();
    ASSERT_NE(pad, nullptr) << mBuilder->GetLastError();
    XYParameterPin* pin = pad->GetPin();

    // Before the mode is known the pad follows: a press leaves the pin, a drag centres it.
    EXPECT_EQ(pad->GetMode(), GlissoraWidget::kFollowMode);
    pin->SetPositionFromPixels(0, 60);
    pad->onSmartComponentMouseDown(pad, PadEvent(*pad, {55, 35}, {55, 35}));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 60));
    EXPECT_EQ(P(20).openEdits, 1) << "the press opens the gesture";
    pad->onSmartComponentMouseDrag(pad, PadEvent(*pad, {55, 35}, {55, 35}));
    pad->onSmartComponentMouseUp(pad, PadEvent(*pad, {55, 35}, {55, 35}, juce::ModifierKeys()));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(50, 30));
    EXPECT_EQ(P(20).openEdits, 0);
    EXPECT_EQ(P(21).openEdits, 0);
    EXPECT_EQ(P(20).writesOutsideGestures, 1) << "only the first placement, before any press";

    // Mode 2: the pin moves by the pointer's offset, then returns to the bottom-left corner.
    SetMode(*pad, 2);
    pin->SetPositionFromPixels(20, 20);
    pad->onSmartComponentMouseDown(pad, PadEvent(*pad, {90, 10}, {90, 10}));
    pad->onSmartComponentMouseDrag(pad, PadEvent(*pad, {100, 10}, {90, 10}));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(30, 20));
    pad->onSmartComponentMouseUp(pad, PadEvent(*pad, {100, 10}, {90, 10}, juce::ModifierKeys()));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 60));

    // Mode 1: the press jumps, the release leaves the pin.
    SetMode(*pad, 1);
    Gesture(*pad, {25, 25}, {25, 25});
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(20, 20));

    // The right button never moves the pin.
    Gesture(*pad, {80, 50}, {90, 60}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(20, 20));
    EXPECT_EQ(P(20).openEdits, 0);
}

TEST_F(MorphPadTest, TheModeMenuTicksAndWritesTheSameIndex)
{
    GlissoraWidget* pad = BuildPad();
    ASSERT_NE(pad, nullptr) << mBuilder->GetLastError();
    // Five modes at 0.5: the third is current.
    P(22).value = 0.5f;
    const juce::PopupMenu modes = pad->BuildMenu();
    juce::PopupMenu::MenuItemIterator it(modes);
    std::vector<int> ticked;
    while (it.next())
        if (it.getItem().isTicked)
            ticked.push_back(it.getItem().itemID);
    EXPECT_EQ(ticked, std::vector<int> {3});
    // Choosing the fifth sets index 4, which the next menu ticks.
    Korvane::QuartonyxEditor::SetPanelMenuRunner([](const juce::PopupMenu&) { return 5; });
    pad->onSmartComponentClicked(pad, PadEvent(*pad, {5, 5}, {5, 5}, juce::ModifierKeys::rightButtonModifier));
    pad->UpdateViewFromModel(22);
    EXPECT_EQ(pad->GetMode(), 4);
    const juce::PopupMenu modesAfter = pad->BuildMenu();
    juce::PopupMenu::MenuItemIterator again(modesAfter);
    ticked.clear();
    while (again.next())
        if (again.getItem().isTicked)
            ticked.push_back(again.getItem().itemID);
    EXPECT_EQ(ticked, std::vector<int> {5});
    EXPECT_EQ(P(22).openEdits, 0);
}

TEST_F(MorphPadTest, APadWithoutAPinAndAPinWithOneParameterAreRefused)
{
    EXPECT_EQ(Build("<glissorawidget title=\"Bare\" param=\"Pad Mode\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("GlissoraWidget should have a XYParameterPin as child."), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build("<glissorawidget title=\"P\" param=\"Pad Mode\" x=\"0\" y=\"0\" w=\"50\" h=\"50\">"
                    "<xyparameterpin title=\"Pin\" param=\"X\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></glissorawidget>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("xyparameterpin Pin needs two parameters"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(MorphPadTest, ADoubleClickResetsThePinAlsoOnTheParentWhenAsked)
{
    GlissoraWidget* pad = BuildPad("reset-from-parent=\"1\"");
    ASSERT_NE(pad, nullptr) << mBuilder->GetLastError();
    XYParameterPin* pin = pad->GetPin();
    pin->InitAfterAllGUILoaded();
    P(20).defaultValue = 0.5f;
    P(21).defaultValue = 0.0f;
    pin->SetPositionFromPixels(10, 10);
    pin->onSmartComponentDoubleClicked(pad, PadEvent(*pad, {5, 5}, {5, 5}));
    EXPECT_FLOAT_EQ(P(20).value, 0.5f);
    EXPECT_FLOAT_EQ(P(21).value, 0.0f);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(50, 60));
    // Another source is not the parent.
    pin->SetPositionFromPixels(10, 10);
    pin->onSmartComponentDoubleClicked(pin, PadEvent(*pad, {5, 5}, {5, 5}));
    EXPECT_FLOAT_EQ(P(20).value, 0.1f);
}

TEST_F(MorphPadTest, ThePinAnimatesChangesFromElsewhereButNotItsFirstPlacement)
{
    GlissoraWidget* pad = BuildPad("time-ms=\"200\"");
    ASSERT_NE(pad, nullptr) << mBuilder->GetLastError();
    XYParameterPin* pin = pad->GetPin();
    auto now = std::chrono::steady_clock::now();
    pin->SetClock([&now] { return now; });
    EXPECT_EQ(pin->GetAnimationMs(), 200);
    P(20).value = 1.0f;
    P(21).value = 1.0f;
    pin->UpdatePosition(true);
    EXPECT_TRUE(pin->IsAnimating());
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 60)) << "the animation starts where the pin is";
    now += std::chrono::milliseconds(100);
    pin->AnimationStep();
    EXPECT_TRUE(pin->IsAnimating());
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(50, 30)) << "half the time, half the way";
    now += std::chrono::milliseconds(100);
    pin->AnimationStep();
    EXPECT_FALSE(pin->IsAnimating());
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(100, 0));
    pin->SetClock(&std::chrono::steady_clock::now);
}

TEST_F(MorphPadTest, MorphUtilitiesPulseTheChosenTriggerOnlyAndNeedFourTriggers)
{
    ASSERT_NE(Build("<morph-utils title=\"AB\" param=\"Trigger 0\" x=\"0\" y=\"0\" w=\"40\" h=\"20\"><multiple_params param=\"Trigger 1\"/>"
                    "<multiple_params param=\"Trigger 2\"/><multiple_params param=\"Trigger 3\"/></morph-utils>"),
              0)
        << mBuilder->GetLastError();
    auto* utils = dynamic_cast<MorphUtils*>(mRoot.GetChildComponent("AB", true));
    ASSERT_NE(utils, nullptr);
    std::vector<std::string> texts;
    const juce::PopupMenu commands = MorphUtils::BuildMenu();
    juce::PopupMenu::MenuItemIterator it(commands);
    while (it.next())
        texts.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string> {"1 Copy A To B", "2 Current To A", "3 Current To B", "4 Swap A/B"}));

    Korvane::QuartonyxEditor::SetPanelMenuRunner([](const juce::PopupMenu&) { return 4; });
    utils->onSmartComponentClicked(utils, PadEvent(*utils, {5, 5}, {5, 5}));
    EXPECT_EQ(P(33).writes, 2) << "1, then 0";
    EXPECT_FLOAT_EQ(P(33).value, 0.0f);
    EXPECT_EQ(P(33).edits, 1);
    for (uint32_t id = 30; id < 33; ++id)
        EXPECT_EQ(P(id).writes, 0) << id;
    // Dismissed: nothing.
    Korvane::QuartonyxEditor::SetPanelMenuRunner([](const juce::PopupMenu&) { return 0; });
    utils->onSmartComponentClicked(utils, PadEvent(*utils, {5, 5}, {5, 5}));
    EXPECT_EQ(P(33).writes, 2);

    EXPECT_EQ(Build("<morph-utils title=\"Short\" param=\"Trigger 0\" x=\"0\" y=\"0\" w=\"40\" h=\"20\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("MorphUtils should have 4 parameters."), std::string::npos) << mBuilder->GetLastError();
}

class RoutingTest : public MorphPadTest
{
protected:
    MixerRoutingMorphedCombo* Build7(const std::string& extra = "<multiple_params param=\"S1_A\"/><multiple_params param=\"S1_B\"/>"
                                                             "<multiple_params param=\"S2_A\"/><multiple_params param=\"S2_B\"/>")
    {
        const auto png = [this](const std::string& name) {
            juce::Image image(juce::Image::ARGB, 4, 4, true);
            const juce::File file(mFolder.path + "/" + name);
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
            return file.getFullPathName().toStdString();
        };
        const std::string on = png("route_on.png");
        const std::string off = png("route_off.png");
        if (Build("<mixerroutingcombo title=\"R\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"Route_A\" img-on=\"" + on + "\" img-off=\"" + off
                  + "\"><multiple_params param=\"Route_B\"/><multiple_params param=\"Morph\"/>" + extra + "</mixerroutingcombo>")
            == 0)
            return nullptr;
        return dynamic_cast<MixerRoutingMorphedCombo*>(mRoot.GetChildComponent("R", true));
    }
    float Sw(uint32_t id) { return P(id).value; }
};

TEST_F(RoutingTest, ClicksStepBothSidesThroughTheFourStatesFromSideA)
{
    auto* routing = Build7();
    ASSERT_NE(routing, nullptr) << mBuilder->GetLastError();
    EXPECT_NEAR(MixerRoutingMorphedCombo::kSwitchHigh, 0.749878f, 1e-6f);
    const float low = MixerRoutingMorphedCombo::kSwitchLow, high = MixerRoutingMorphedCombo::kSwitchHigh;
    const std::array<std::array<float, 2>, 4> states {{{high, low}, {low, high}, {high, high}, {low, low}}};
    for (const auto& state : states)
    {
        routing->Toggle();
        EXPECT_FLOAT_EQ(Sw(43), state[0]);
        EXPECT_FLOAT_EQ(Sw(44), state[0]) << "B follows A's next state";
        EXPECT_FLOAT_EQ(Sw(45), state[1]);
        EXPECT_FLOAT_EQ(Sw(46), state[1]);
    }
    // A in state 2, B in state 0: one click brings both to 3.
    P(43).value = low;
    P(45).value = high;
    P(44).value = low;
    P(46).value = low;
    routing->Toggle();
    for (const uint32_t id : {43u, 44u, 45u, 46u})
        EXPECT_FLOAT_EQ(Sw(id), high) << id;
    // 0.3 is not exactly low: state 1 for the click.
    P(43).value = 0.3f;
    P(45).value = low;
    routing->Toggle();
    EXPECT_FLOAT_EQ(Sw(43), low);
    EXPECT_FLOAT_EQ(Sw(45), high);
    for (const uint32_t id : {43u, 44u, 45u, 46u})
        EXPECT_EQ(P(id).openEdits, 0) << id;
}

TEST_F(RoutingTest, TheLayersFollowTheSwitchesAndTheMenuWritesThemPerSide)
{
    auto* routing = Build7();
    ASSERT_NE(routing, nullptr) << mBuilder->GetLastError();
    // Switch 1 of B goes high: B shows the second of four states; A is written from A's switches.
    P(44).value = 0.8f;
    routing->UpdateViewFromModel(44);
    EXPECT_FLOAT_EQ(P(41).value, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(P(40).value, 0.0f);
    // 0.3 is not above one half: low for the layers.
    P(43).value = 0.3f;
    routing->UpdateViewFromModel(43);
    EXPECT_FLOAT_EQ(P(40).value, 0.0f);
    // Changes of A, B or the morph write nothing.
    const int writes = P(40).writes + P(41).writes;
    routing->UpdateViewFromModel(40);
    routing->UpdateViewFromModel(42);
    EXPECT_EQ(P(40).writes + P(41).writes, writes);
    // "Edit B", third item: B = index 2, its switches 1 low and 2 high; A's untouched.
    P(43).value = 0.25f;
    routing->ApplyMenuChoice(2 * 4 + 3, 4);
    EXPECT_FLOAT_EQ(P(41).value, 2.0f / 3.0f) << "written as a list index";
    EXPECT_FLOAT_EQ(Sw(44), MixerRoutingMorphedCombo::kSwitchLow);
    EXPECT_FLOAT_EQ(Sw(46), MixerRoutingMorphedCombo::kSwitchHigh);
    EXPECT_FLOAT_EQ(Sw(43), 0.25f);
    EXPECT_FLOAT_EQ(Sw(45), MixerRoutingMorphedCombo::kSwitchLow);
    // Both: state 3 on both sides.
    routing->ApplyMenuChoice(4, 4);
    for (const uint32_t id : {43u, 44u, 45u, 46u})
        EXPECT_FLOAT_EQ(Sw(id), MixerRoutingMorphedCombo::kSwitchHigh) << id;
    // Beyond the three blocks: nothing.
    routing->ApplyMenuChoice(13, 4);
    routing->ApplyMenuChoice(0, 4);
    EXPECT_FLOAT_EQ(Sw(43), MixerRoutingMorphedCombo::kSwitchHigh);
}

TEST_F(RoutingTest, ARoutingWithoutItsSevenParametersIsRefused)
{
    EXPECT_EQ(Build7("<multiple_params param=\"S1_A\"/>"), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find("mixerroutingcombo R must have 7 parameters"), std::string::npos)
        << mBuilder->GetLastError();
}
