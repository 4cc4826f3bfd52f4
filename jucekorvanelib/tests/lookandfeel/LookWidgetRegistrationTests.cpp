// The look and drawing widgets built from their layout elements through the builder's
// component table.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "graphics/BlurableComponent.h"
#include "graphics/OpenGLRenderedSmartComponent.h"
#include "widgets/look/CustomShapedComponent.h"
#include "widgets/lists/DynaList.h"
#include "widgets/look/Glower.h"
#include "widgets/AllWidgets.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/ParamTooltipManager.h"
#include "widgets/sequencers/PianoRoll.h"
#include "widgets/look/Shadower.h"

#include "widgets/tooltips/TextTooltipManager.h"
#include "widgets/tooltips/Tooltip.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// The test builder whose parameters may carry data blocks of a given size.
class SizedBuilder : public BuilderTest::TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    class Controller : public BuilderTest::FakeController
    {
    public:
        Controller(uint32_t id, BuilderTest::FakeParameter* parameter, IViewControlled* view, std::size_t size)
            : FakeController(id, parameter, view), mSize(size)
        {
        }
        std::size_t GetDataSize() const override { return mSize; }

    private:
        std::size_t mSize;
    };
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        const auto found = parameters.find(id);
        const auto size = dataSizes.find(id);
        return std::make_unique<Controller>(id, found != parameters.end() ? &found->second : nullptr, view,
                                            size != dataSizes.end() ? size->second : 0);
    }
    std::map<uint32_t, std::size_t> dataSizes;
};

class LookWidgetRegistration : public ::testing::Test
{
protected:
    LookWidgetRegistration() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<SizedBuilder>(&mPresets, &mRoot, 0);
    }

    int Build(const std::string& layout) { return mBuilder->BuildUI(mFolder.Write("gui.xml", layout)); }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<SizedBuilder> mBuilder;
};

TEST_F(LookWidgetRegistration, EveryElementIsInTheComponentTableOnce)
{
    const std::size_t before = ComponentFactory::Components().Size();
    RegisterAllWidgets(); // again: nothing changes
    EXPECT_EQ(ComponentFactory::Components().Size(), before);
    for (const char* name : {"opengl-smartcomponent", "blurable-component", "custom-shaped-component", "shadower",
                             "glower", "dynalist", "pianoroll"})
        EXPECT_TRUE(ComponentFactory::Components().Contains(name)) << name;
}

TEST_F(LookWidgetRegistration, LayoutElementsBuildTheirWidgets)
{
    ASSERT_EQ(Build(Layout(R"(<components x="0" y="0">
      <opengl-smartcomponent title="GL" x="0" y="0" w="50" h="50"/>
      <blurable-component title="Blur" x="50" y="0" w="50" h="50"/>
      <custom-shaped-component title="Shape" x="100" y="0" w="40" h="40" closed-shape="true">
        <point x="0" y="0"/><point x="1" y="0"/><point x="0.5" y="1"/>
      </custom-shaped-component>
      <shadower title="Shadow" x="0" y="60" w="80" h="40" radius="8">
        <smartcomponent title="Shadowed" x="0" y="0" w="80" h="40"/>
      </shadower>
      <glower title="Glow" x="100" y="60" w="80" h="40" glow-thickness="3" glow-color="#FF00FF00">
        <smartcomponent title="Glowing" x="0" y="0" w="80" h="40"/>
      </glower>
      <dynalist title="List" x="0" y="120" w="200" h="100" template-comp="template_comp">
        <smartcomponent title="template_comp" x="0" y="0" w="200" h="20"/>
      </dynalist>
    </components>)")), 1) << mBuilder->GetLastError();

    EXPECT_EQ(typeid(*Find("GL")), typeid(OpenGLRenderedSmartComponent));
    EXPECT_EQ(typeid(*Find("Blur")), typeid(BlurableComponent));
    EXPECT_EQ(typeid(*Find("Shape")), typeid(CustomShapedComponent));
    auto* shadow = dynamic_cast<Shadower*>(Find("Shadow"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow->GetPixelRadius(), 8.0f);
    EXPECT_EQ(typeid(*Find("Glow")), typeid(Glower));
    auto* list = dynamic_cast<DynaList*>(Find("List"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->AppendElement(), nullptr) << "the built template is cloned";
    EXPECT_NE(list->GetChildComponent("0template_comp", false), nullptr);
}

TEST_F(LookWidgetRegistration, WidgetErrorsStopTheBuild)
{
    // A wrapper with two children and a shape with one point.
    EXPECT_EQ(Build(Layout(R"(<components x="0" y="0">
      <shadower title="Shadow" x="0" y="0" w="80" h="40">
        <smartcomponent title="A" x="0" y="0" w="8" h="4"/><smartcomponent title="B" x="0" y="0" w="8" h="4"/>
      </shadower></components>)")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("must have only one child"), std::string::npos) << mBuilder->GetLastError();
    EXPECT_EQ(Build(Layout(R"(<components x="0" y="0">
      <custom-shaped-component title="Shape" x="0" y="0" w="40" h="40"><point x="0" y="0"/></custom-shaped-component>
      </components>)")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("needs at least 2 points"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(LookWidgetRegistration, MessageManagerComesWithTheParameterTooltipManager)
{
    ASSERT_EQ(Build(Layout(R"(<sharedcomponents>
        <messagemanager show-description="2" popup-active="false" x="0" y="0" w="100" h="20"/>
      </sharedcomponents>
      <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="8" h="4"/></components>)")), 1)
        << mBuilder->GetLastError();
    auto* display = dynamic_cast<MessageManager*>(Find("Message Manager"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->mShowDescription, 2);
    EXPECT_FALSE(display->popupActive);
    ParamTooltipManager* tooltips = mBuilder->GetParamTooltipManager();
    ASSERT_NE(tooltips, nullptr);
    EXPECT_EQ(tooltips->GetListenerName(), "Tooltip_Listener");
    EXPECT_EQ(tooltips->GetDisplayTarget(), display);
    EXPECT_EQ(mBuilder->GetShared().mParamTooltipManager, tooltips);

    ASSERT_EQ(Build(Layout(R"(<components x="0" y="0"/>)")), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetParamTooltipManager(), nullptr) << "a layout without message manager has none";

    // The whole layout built: a parent it does not hold is the layout's error.
    EXPECT_EQ(Build(Layout(R"(<sharedcomponents><messagemanager parent="Nowhere" x="0" y="0" w="100" h="20"/>
      </sharedcomponents><components x="0" y="0"/>)")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Couldn't find component Nowhere (parent of messagemanager)"),
              std::string::npos) << mBuilder->GetLastError();
}

TEST_F(LookWidgetRegistration, TextTooltipsWatchTheComponentsThatCarryATooltip)
{
    ASSERT_EQ(Build(Layout(R"(<sharedcomponents><text_tooltip/></sharedcomponents>
      <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="8" h="4" tooltip="Open"/>
        <smartcomponent title="B" x="0" y="0" w="8" h="4"/></components>)")), 1)
        << mBuilder->GetLastError();
    TextTooltipManager* tooltips = mBuilder->GetTextTooltipManager();
    ASSERT_NE(tooltips, nullptr);
    EXPECT_NE(dynamic_cast<Tooltip*>(tooltips->GetDisplayTarget()), nullptr);
    EXPECT_EQ(mBuilder->GetShared().mTextTooltipManager, tooltips);
    EXPECT_EQ(tooltips->GetWatchedCount(), 1u);
    EXPECT_TRUE(tooltips->IsWatching(dynamic_cast<SmartComponent*>(Find("A"))));

    ASSERT_EQ(Build(Layout(R"(<sharedcomponents>
        <messagemanager x="0" y="0" w="100" h="20"/><text_tooltip/></sharedcomponents>
      <components x="0" y="0"/>)")), 1) << mBuilder->GetLastError();
    EXPECT_NE(dynamic_cast<Tooltip*>(mBuilder->GetTextTooltipManager()->GetDisplayTarget()), nullptr)
        << "a text_tooltip after the message manager replaces its text-tooltip manager";

    ASSERT_EQ(Build(Layout(R"(<sharedcomponents><messagemanager x="0" y="0" w="100" h="20"/></sharedcomponents>
      <components x="0" y="0"/>)")), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetTextTooltipManager()->GetDisplayTarget(), Find("Message Manager"));

    EXPECT_EQ(Build(Layout(R"(<sharedcomponents><text_tooltip/><messagemanager x="0" y="0" w="100" h="20"/>
      </sharedcomponents><components x="0" y="0"/>)")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Can't have both \"text_tooltip\" and \"messagemanager\"."), std::string::npos)
        << mBuilder->GetLastError();
    ASSERT_EQ(Build(Layout(R"(<components x="0" y="0"/>)")), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetTextTooltipManager(), nullptr);
}

std::string RollLayout(const std::string& params, const std::string& attributes = {})
{
    return Layout(R"(<components x="0" y="0"><pianoroll title="Roll" x="0" y="0" w="160" h="40" )" + attributes +
                  ">" + params + "</pianoroll></components>");
}

std::string Param(const std::string& role, int id)
{
    return "<multiple_params title=\"" + role + "\" param=\"" + std::to_string(id) + "\"/>";
}

TEST_F(LookWidgetRegistration, PianoRollDataFormBindsItsRolesByName)
{
    /// Blocks of rows × steps floats: 3 × 8 for the first roll, the default 4 × 32 for the second.
    const auto blocks = [this](std::size_t bytes) {
        for (const uint32_t id : {13u, 14u})
            mBuilder->dataSizes[id] = bytes;
    };
    blocks(3 * 8 * 4);
    const std::string params = Param("IsRunning", 10) + Param("PositionPointerCurrentStep", 11) +
                               Param("PositionPointerInStep", 12) + Param("SequencerState", 13) +
                               Param("SequencerParam1State", 14);
    ASSERT_EQ(Build(RollLayout(params, R"(rows-count="3" steps-count="8")")), 1) << mBuilder->GetLastError();
    auto* roll = dynamic_cast<PianoRoll*>(Find("Roll"));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->GetTrackCount(), 3u);
    EXPECT_EQ(roll->GetStepCount(), 8u);
    EXPECT_EQ(roll->mTrackLengths, std::vector<float>(3, 8.0f));
    EXPECT_TRUE(roll->IsBound(PianoRoll::kParam1Index));
    EXPECT_FALSE(roll->IsBound(PianoRoll::kParam2Index));
    EXPECT_EQ(roll->mLengths.values.size(), 24u) << "the grids are sized at creation";
    EXPECT_EQ(roll->mParam1.values.size(), 24u);
    EXPECT_TRUE(roll->mParam2.values.empty()) << "an unbound grid stays empty";

    blocks(4 * 32 * 4);
    ASSERT_EQ(Build(RollLayout(Param("IsRunning", 10) + Param("PositionPointerCurrentStep", 11) +
                               Param("PositionPointerInStep", 12) + Param("SequencerState", 13))),
              1)
        << mBuilder->GetLastError();
    roll = dynamic_cast<PianoRoll*>(Find("Roll"));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->GetTrackCount(), 4u) << "default rows";
    EXPECT_EQ(roll->GetStepCount(), 32u) << "default steps";
}

TEST_F(LookWidgetRegistration, PianoRollRefusesMissingRolesAndBadCounts)
{
    const std::string three = Param("IsRunning", 10) + Param("PositionPointerCurrentStep", 11) +
                              Param("PositionPointerInStep", 12);
    EXPECT_EQ(Build(RollLayout(three)), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Piano Roll : unable to find mandatory parameter(s) : IsRunning, "
                                            "PositionPointerCurrentStep, PositionPointerInStep, SequencerState"),
              std::string::npos)
        << mBuilder->GetLastError();
    const std::string four = three + Param("SequencerState", 13);
    for (const char* attributes : {R"(rows-count="-1")", R"(steps-count="99999999999")", R"(rows-count="x")"})
    {
        EXPECT_EQ(Build(RollLayout(four, attributes)), 0) << attributes;
        EXPECT_NE(mBuilder->GetLastError().find("Piano Roll Roll : bad"), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_EQ(Build(RollLayout(four + Param("Unknown", 20))), 0) << "a role the roll does not have";
    mBuilder->dataSizes[13] = 100;
    EXPECT_EQ(Build(RollLayout(four, R"(rows-count="2" steps-count="4")")), 0) << "a block of another size";
    EXPECT_NE(mBuilder->GetLastError().find("Piano Roll : Parameter SequencerState expected size is 32"), std::string::npos)
        << mBuilder->GetLastError();
    mBuilder->dataSizes[13] = 32;
    EXPECT_EQ(Build(RollLayout(four, R"(rows-count="2" steps-count="4" free-draw="1")")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Roll : can't be both polyphonic and free-draw mode"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build(RollLayout(four, R"(rows-count="2" steps-count="4" free-draw="1" max-steps-per-column="1" multi-select="1")")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Roll : can't have both free-draw mode and multiselect"), std::string::npos)
        << mBuilder->GetLastError();
}
} // namespace
