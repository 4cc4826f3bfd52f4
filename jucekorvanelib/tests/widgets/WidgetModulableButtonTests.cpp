// The modulable button: clicks switch the modulation amount while the modulation is assigned,
// the feedback parameter disables and redraws it, and its tooltip tells who drives it.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/buttons/ModulableButton.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using GeneralWidgetTest::MouseAt;

namespace
{
class ModulableButtonTest : public GeneralWidgetTest::LayoutFixture<>
{
protected:
    ModulableButtonTest()
    {
        mBuilder->parameters[20] = {"Sync", {"Off", "On"}, 0.0f};
        mBuilder->parameters[21] = {"SyncAmount", {"Off", "On"}, 0.0f};
        mBuilder->parameters[22] = {"SyncFeedback", {"Off", "Assigned Off", "Assigned On", "On"}, 0.0f};
        mBuilder->parameters[23] = {"Level", {"a", "b", "c"}, 0.0f};
    }
    int Build(const std::string& params, const std::string& extra = {})
    {
        return LayoutFixture::Build(R"(<modbutton title="Mod" x="0" y="0" w="40" h="20" )" + extra + ">" + params +
                                    "</modbutton>");
    }
    ModulableButton& Button() { return *Get<ModulableButton>("Mod"); }
    void Click()
    {
        auto& b = Button();
        b.mForcedHover = true;
        b.mouseDown(MouseAt(b, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier));
        b.mouseUp(MouseAt(b, {2.0f, 2.0f}));
        b.mForcedHover = false;
    }
    static std::string Params(std::initializer_list<const char*> names)
    {
        std::string text;
        for (const char* name : names)
            text += std::string("<multiple_params param=\"") + name + "\"/>";
        return text;
    }
};
} // namespace

TEST_F(ModulableButtonTest, WhileAssignedAClickSwitchesTheAmountAndLeavesTheButtonsParameter)
{
    ASSERT_EQ(Build(Params({"Sync", "SyncAmount"})), 1) << mBuilder->GetLastError();
    auto& button = Button();
    EXPECT_EQ(button.GetModulationColour().getARGB(), ModulableButton::kDefaultModulationColour);
    std::vector<int> signals;
    SignalInfo info;
    ASSERT_TRUE(button.GetSignal("HasModulation", info));
    auto connection = boost::any_cast<IntSignal*>(info.value)->connect([&](int v) { signals.push_back(v); });

    Click();
    EXPECT_FLOAT_EQ(mBuilder->parameters[20].value, 1.0f) << "not assigned: the button's own parameter";

    button.SetModulationAssigned(true);
    Click();
    EXPECT_FLOAT_EQ(mBuilder->parameters[21].value, 1.0f) << "assigned: the amount";
    EXPECT_FLOAT_EQ(mBuilder->parameters[20].value, 1.0f);
    EXPECT_EQ(mBuilder->parameters[21].openEdits, 0);
    button.UpdateViewFromModel(21);
    Click();
    EXPECT_FLOAT_EQ(mBuilder->parameters[21].value, 0.0f);
    button.UpdateViewFromModel(21);
    button.SetModulationAssigned(false);
    EXPECT_EQ(signals, std::vector<int>({0, 1, 0, 0})) << "assigned (off), on, off, unassigned";
    EXPECT_TRUE(button.isEnabled()) << "without feedback the assignment never disables it";
}

TEST_F(ModulableButtonTest, TheFeedbackStateDisablesTheButtonAndNamesTheSourceInItsTooltip)
{
    ASSERT_EQ(Build(Params({"Sync", "SyncAmount", "SyncFeedback"}), R"(mod-color="#FF00FF00")"), 1)
        << mBuilder->GetLastError();
    auto& button = Button();
    EXPECT_EQ(button.GetModulationColour().getARGB(), 0xFF00FF00u);
    mBuilder->parameters[22].value = 1.0f / 3.0f;
    button.UpdateViewFromModel(22);
    EXPECT_EQ(button.GetFeedbackState(), 1);
    EXPECT_FALSE(button.isEnabled());
    std::vector<SParamTooltipInfo> infos;
    button.GetTooltipInfos(infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, "Off (Controlled by an ASSIGN source)");

    button.SetModulationAssigned(true);
    EXPECT_TRUE(button.isEnabled());
    button.GetTooltipInfos(infos);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].text, "Off");
    EXPECT_EQ(infos[1].paramId, 21u);
    EXPECT_EQ(infos[1].text, "Off");
}

TEST_F(ModulableButtonTest, ParametersOfTheWrongKindStopTheBuild)
{
    const std::pair<std::string, const char*> cases[] = {
        {Params({"Sync"}), "ModulableButton need a param for the on/off value and a param for the modulation."},
        {Params({"Sync", "Level"}), "ModulableButton: Mod Amount must be a On/Off parameter."},
        {Params({"Sync", "SyncAmount", "Level"}), "ModulableButton: Feedback param must have 4 discrete values"},
    };
    for (const auto& [params, error] : cases)
    {
        EXPECT_NE(Build(params), 1) << error;
        EXPECT_NE(mBuilder->GetLastError().find(error), std::string::npos) << mBuilder->GetLastError();
    }
}
