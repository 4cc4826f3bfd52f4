// Positioners, the relative positioner, the mouse dispatcher and the multi-component listener.

#include "UIActionTestSupport.h"

#include "actions/dispatch/MouseDispatcher.h"
#include "actions/layout/Positionner.h"
#include "actions/layout/RelativePositionner.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::MouseDispatcher;
using Korvane::JuceKorvaneLib::MultiComponentListener;
using Korvane::JuceKorvaneLib::Positionner;
using Korvane::JuceKorvaneLib::PositionnerControlled;
using Korvane::JuceKorvaneLib::RelativePositionner;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::RecorderAction;

namespace
{
const char* const kPanel = R"~(<smartcomponent title="Panel" x="0" y="0" w="400" h="200">
    <smartcomponent title="K" x="10" y="10" w="20" h="20"/><smartcomponent title="M" x="50" y="10" w="20" h="20"/>
  </smartcomponent>)~";

const char* const kSets = R"~(
    <layout name="wide"><component name="K" x="PW/2" y="0"/><component name="M" x="0" y="PH/2" hide="1"/></layout>
    <layout name="narrow"><component name="K" x="PW/4" y="PH/4"/></layout>
    <layouts><item name="wide"/><item name="narrow"/><item name="wide"/></layouts>)~";

template <typename... Args>
void CallOn(Slots& slots, const std::string& slot, Args... args)
{
    Korvane::JuceKorvaneLib::Tests::CallSlot(slots, slot, args...);
}
} // namespace

TEST(PositionnerAction, SetsAreFractionsOfTheParentAndOnlyValidIndexesApply)
{
    ActionWindow window;
    ASSERT_EQ(window.Build(kPanel, std::string(R"~(<positionner title="P" parent="Panel">)~") + kSets + "</positionner>"), 1)
        << window.Error();
    auto* positioner = window.ActionOf<Positionner>("P");
    SmartComponent* k = window.Find("K");
    SmartComponent* m = window.Find("M");
    CallOn(*positioner, "UseLayout", 0);
    EXPECT_EQ(k->getPosition(), juce::Point<int>(200, 0));
    EXPECT_EQ(m->getPosition(), juce::Point<int>(0, 100));
    EXPECT_FALSE(m->isVisible());
    CallOn(*positioner, "UseLayout", 1);
    EXPECT_EQ(k->getPosition(), juce::Point<int>(100, 50));
    EXPECT_EQ(m->getPosition(), juce::Point<int>(0, 100)) << "a set leaves alone what it does not list";
    for (int wrong : {-1, 3})
        CallOn(*positioner, "UseLayout", wrong);
    EXPECT_EQ(k->getPosition(), juce::Point<int>(100, 50));
    window.Find("Panel")->setSize(600, 200);
    CallOn(*positioner, "UseLayout", 2);
    EXPECT_EQ(k->getX(), 300) << "the same set again, scaled to the wider parent";
}

TEST(PositionnerAction, ParameterChoosesTheSetAndResizingReappliesIt)
{
    ActionWindow window;
    window.Model().Add(20, "Mode", {"a", "b", "c"}, 0.5f);
    ASSERT_EQ(window.Build(kPanel, std::string(R"~(<positionner title="P" parent="Panel" param="Mode">)~") + kSets +
                                       "</positionner>"),
              1)
        << window.Error();
    SmartComponent* k = window.Find("K");
    EXPECT_EQ(k->getPosition(), juce::Point<int>(100, 50)) << "item 1 (0.5 x 3) at load";
    window.Model().Set(20, 0.0f);
    EXPECT_EQ(k->getPosition(), juce::Point<int>(200, 0));
    window.Find("Panel")->setSize(800, 200);
    EXPECT_EQ(k->getX(), 400);
    EXPECT_FALSE(window.ActionOf<PositionnerControlled>("P")->HasSlot("UseLayout"));
    SignalInfo info;
    EXPECT_FALSE(window.ActionOf<PositionnerControlled>("P")->GetSlot("UseLayout", info));
}

TEST(PositionnerAction, ConfigurationErrors)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<positionner title="P" parent="Nowhere"><layouts/></positionner>)~", "P: Component Nowhere not found."},
        {R"~(<positionner title="P" parent="Panel"><layout name="a"/><layout name="a"/><layouts/></positionner>)~",
         "[Positionner] P - layout a already found"},
        {R"~(<positionner title="P" parent="Panel"><layout name="a"><component name="K" x="1" y="1"/>
             <component name="K" x="1" y="1"/></layout><layouts/></positionner>)~",
         "[Positionner] P - layout a - component K already found"},
        {R"~(<positionner title="P" parent="Panel"><layout name="a"><component name="Z" x="1" y="1"/></layout><layouts/></positionner>)~",
         "Component Z not found for Positionner P"},
        {R"~(<positionner title="P" parent="Panel"><layout name="a"><component name="K" y="1"/></layout><layouts/></positionner>)~",
         "Attribute (x) required not defined"},
        {R"~(<positionner title="P" parent="Panel"><layout name="a"/></positionner>)~", "Node (layouts) required not defined "},
        {R"~(<positionner title="P" parent="Panel"><layout name="a"/><layouts><item name="b"/></layouts></positionner>)~",
         "[Positionner] P - layout b not found"},
        {R"~(<positionner title="P" parent="Panel" param="Mode"><layout name="a"/><layouts><item name="a"/></layouts></positionner>)~",
         "[Positionner] P : expected 3 layouts children"},
        {R"~(<positionner title="P" parent="Panel" param="Level"><layout name="a"/><layouts><item name="a"/></layouts></positionner>)~",
         "[Positionner] P : associated parameter should be discrete"},
    };
    for (const auto& c : cases)
    {
        ActionWindow window;
        window.Model().Add(20, "Mode", {"a", "b", "c"});
        window.Model().Add(21, "Level");
        EXPECT_EQ(window.Build(kPanel, c.element), 0) << c.element;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << c.element << "\n" << window.Error();
    }
}

// ---- Relative positioner ----

namespace
{
const char* const kRelative = R"~(<smartcomponent title="Ref" x="100" y="100" w="80" h="50"/>
    <smartcomponent title="T" x="0" y="0" w="40" h="20"/><smartcomponent title="Gate" x="0" y="0" w="10" h="10"/>)~";
}

TEST(RelativePositionnerAction, PlacesTheTargetAgainstTheReference)
{
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        {R"~(direction="bottom")~", {0, 150, 40, 20}},
        {R"~(direction="bottom" offset="-0.1")~", {0, 148, 40, 20}},
        {R"~(direction="top")~", {0, 80, 40, 20}},
        {R"~(direction="top" offset="0.5")~", {0, 90, 40, 20}},
        {R"~(direction="left" adapt_size="1")~", {60, 100, 40, 50}},
        {R"~(direction="right")~", {180, 0, 40, 20}},
        {R"~(direction="bottom" adapt_size="true")~", {100, 150, 80, 20}},
    };
    for (const auto& c : cases)
    {
        ActionWindow window;
        ASSERT_EQ(window.Build(kRelative, std::string(R"~(<relative-positionner title="RP" comp="T" reference_comp="Ref" )~") +
                                              c.attributes + "/>"),
                  1)
            << c.attributes << "\n" << window.Error();
        EXPECT_EQ(window.Find("T")->getBounds(), c.bounds) << c.attributes;
    }
}

TEST(RelativePositionnerAction, ConditionsApplyInOrderAndFollowTheirComponents)
{
    ActionWindow window;
    ASSERT_EQ(window.Build(kRelative, R"~(<relative-positionner title="RP" comp="T">
          <condition reference_comp="Ref" if_comp="Gate" direction="top"/>
          <condition reference_comp="Ref" direction="bottom"/></relative-positionner>)~"),
              1)
        << window.Error();
    SmartComponent* target = window.Find("T");
    EXPECT_EQ(target->getY(), 80) << "the gate is visible: the first condition";
    window.Find("Gate")->setVisible(false);
    EXPECT_EQ(target->getY(), 150);
    window.Find("Ref")->setTopLeftPosition(100, 300);
    EXPECT_EQ(target->getY(), 350) << "a moved reference carries the target along";
    window.Find("Ref")->setVisible(false);
    EXPECT_FALSE(target->isVisible()) << "the reference's visibility is adopted";
    EXPECT_EQ(target->getY(), 350);
}

TEST(RelativePositionnerAction, NothingMovesOnceAComponentOrTheTargetIsGone)
{
    ActionWindow window;
    ASSERT_EQ(window.Build(kRelative, R"~(<relative-positionner title="RP" comp="T" reference_comp="Ref"
                                             direction="bottom"/>
                                           <relative-positionner title="RQ" comp="Gate" reference_comp="Ref" direction="top"/>)~"),
              1)
        << window.Error();
    // The target of RQ goes first: RQ must not touch it afterwards.
    window.Root().DeleteChildComponent(window.Find("Gate"));
    window.Find("Ref")->setTopLeftPosition(100, 200);
    EXPECT_EQ(window.Find("T")->getY(), 250);
    window.Root().DeleteChildComponent(window.Find("Ref"));
    auto* positioner = window.ActionOf<RelativePositionner>("RP");
    EXPECT_TRUE(positioner->GetConditions().empty());
    CallOn(*positioner, "reposition");
}

TEST(RelativePositionnerAction, ConfigurationErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"~(<relative-positionner title="RP" reference_comp="Ref"/>)~", "Attribute (comp) required not defined"},
        {R"~(<relative-positionner title="RP" comp="Z"/>)~", "Component Z not found for Positionner RP"},
        {R"~(<relative-positionner title="RP" comp="T" reference_comp="Z"/>)~", "Component Z not found for Positionner RP"},
        {R"~(<relative-positionner title="RP" comp="T" reference_comp="Ref" direction="Top"/>)~",
         "Direction Top unknown for Positionner RP"},
        {R"~(<relative-positionner title="RP" comp="T" direction="top"/>)~", "reference_comp is mandatory for repositionner RP"},
        {R"~(<relative-positionner title="RP" comp="T" reference_comp="Ref" adapt_size="yes"/>)~", "Invalid argument"},
    };
    for (const auto& [element, message] : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(kRelative, element), 0) << element;
        EXPECT_NE(window.Error().find(message), std::string::npos) << element << "\n" << window.Error();
    }
}

// ---- Mouse dispatcher and multi-component listener ----

namespace
{
/// A component that records the mouse events it is given.
class MouseLog : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void mouseDown(const juce::MouseEvent&) override { got.push_back(GetComponentName() + " down"); }
    void mouseUp(const juce::MouseEvent&) override { got.push_back(GetComponentName() + " up"); }
    void mouseDrag(const juce::MouseEvent&) override { got.push_back(GetComponentName() + " drag"); }
    static Lines got;
};
Lines MouseLog::got;

juce::MouseEvent EventWith(juce::Component& on, juce::ModifierKeys modifiers)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, modifiers, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &on, &on, juce::Time(), {}, juce::Time(), 1, false);
}
} // namespace

TEST(MouseDispatcherAction, ButtonsChooseTheTargetsAndDragsKeepTheMaskInFront)
{
    ComponentFactory::AddComponent("qnxtest-mouselog", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<MouseLog>(c.title);
    });
    ActionWindow window;
    ASSERT_EQ(window.Build(R"~(<qnxtest-mouselog title="Left" x="0" y="0" w="50" h="50"/>
                              <qnxtest-mouselog title="Right" x="0" y="0" w="50" h="50"/>
                              <smartcomponent title="Mask" x="0" y="0" w="50" h="50"/>)~",
                           R"~(<mouse_dispatcher title="MD" mask-name="Mask">
                                 <smartcomponent title="Left" event_type="left"/>
                                 <smartcomponent title="Right" event_type="right_click"/>
                                 <smartcomponent title="Left" event_type="RIGHT_CLICK"/></mouse_dispatcher>)~"),
              1)
        << window.Error();
    auto* dispatcher = window.ActionOf<MouseDispatcher>("MD");
    SmartComponent* mask = window.Find("Mask");
    MouseLog::got.clear();
    dispatcher->onSmartComponentClicked(mask, EventWith(*mask, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(MouseLog::got, Lines({"Right down"}));
    MouseLog::got.clear();
    dispatcher->onSmartComponentMouseUp(mask, EventWith(*mask, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(MouseLog::got, Lines({"Left up", "Left up"})) << "\"RIGHT_CLICK\" is not \"right_click\"";
    MouseLog::got.clear();
    dispatcher->onSmartComponentMouseDrag(
        mask, EventWith(*mask, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(MouseLog::got, Lines({"Right drag", "Left drag", "Left drag"})) << "popup targets first";
    EXPECT_EQ(window.Root().getIndexOfChildComponent(mask), window.Root().getNumChildComponents() - 1);

    // A target that goes first is forgotten, not called.
    window.Root().DeleteChildComponent(window.Find("Right"));
    MouseLog::got.clear();
    dispatcher->onSmartComponentClicked(mask, EventWith(*mask, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(MouseLog::got.empty());
    window.Root().DeleteChildComponent(mask);
    EXPECT_TRUE(dispatcher->GetTargets().empty());
}

TEST(MouseDispatcherAction, ConfigurationErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"~(<mouse_dispatcher title="MD"/>)~", "Attribute (mask-name) required not defined"},
        {R"~(<mouse_dispatcher title="MD" mask-name="Z"/>)~", "Maskcomponent Z not found for MouseDispatcher MD"},
        {R"~(<mouse_dispatcher title="MD" mask-name="Mask"><target title="A" event_type="x"/></mouse_dispatcher>)~",
         "[MOUSE DISPATCHER] Unknown node target"},
        {R"~(<mouse_dispatcher title="MD" mask-name="Mask"><smartcomponent title="Z" event_type="x"/></mouse_dispatcher>)~",
         "The MouseDispatcher target component Z has not been found."},
        {R"~(<mouse_dispatcher title="MD" mask-name="Mask"><smartcomponent title="A"/></mouse_dispatcher>)~",
         "Attribute (event_type) required not defined"},
        {R"~(<multicomponentlistener title="ML"><label title="A"/></multicomponentlistener>)~",
         "[MultiComponentListener] Unknown node label"},
        {R"~(<multicomponentlistener title="ML"><smartcomponent title="Z"/></multicomponentlistener>)~",
         "The component Z has not been found."},
    };
    for (const auto& [element, message] : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(R"~(<smartcomponent title="A" x="0" y="0" w="5" h="5"/>
                                   <smartcomponent title="Mask" x="0" y="0" w="5" h="5"/>)~",
                               element),
                  0)
            << element;
        EXPECT_NE(window.Error().find(message), std::string::npos) << element << "\n" << window.Error();
    }
}

TEST(MultiComponentListenerAction, EmitsTheFirstVisibleComponentUntilOneIsDeleted)
{
    ActionWindow window;
    ASSERT_EQ(window.Build(R"~(<smartcomponent title="P0" x="0" y="0" w="5" h="5"/><smartcomponent title="P1" x="0" y="0" w="5" h="5"/>
                              <smartcomponent title="P2" x="0" y="0" w="5" h="5"/>)~",
                           R"~(<qnxtest-recorder title="R"/><multicomponentlistener title="ML">
                                 <smartcomponent title="P0"/><smartcomponent title="P1"/><smartcomponent title="P2"/>
                               </multicomponentlistener>
                               <connect src="ML" signal="sendfirstvisible" dest="R" slot="int_first"/>)~"),
              1)
        << window.Error();
    auto* recorder = window.ActionOf<RecorderAction>("R");
    EXPECT_EQ(window.ActionOf<MultiComponentListener>("ML")->GetComponents().size(), 3u);
    window.Find("P0")->setVisible(false);
    window.Find("P2")->setVisible(false);
    EXPECT_EQ(recorder->Take().back(), "int_first 1");
    window.Find("P1")->setVisible(false);
    EXPECT_TRUE(recorder->Take().empty()) << "none visible: nothing emitted";
    window.Root().DeleteChildComponent(window.Find("P0"));
    window.Find("P1")->setVisible(true);
    EXPECT_TRUE(recorder->Take().empty());
}
