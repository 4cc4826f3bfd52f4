// The message manager: its notification label beside it in its parent, timed notifications,
// slots and signal, and the parameter-bound form that asks the engine for the hovered
// parameter's text.

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/ExceptionText.h"
#include "widgets/TextWidgetTestSupport.h"
#include "widgets/tooltips/MessageManager.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include <CException.h>
#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// Records what the "is-showing-tooltip" signal tells.
void MmConnectShowing(MessageManager& manager, std::vector<int>& out)
{
    SignalInfo info;
    ASSERT_TRUE(manager.GetSignal("is-showing-tooltip", info));
    auto* signal = boost::any_cast<IntSignal*>(info.value);
    signal->connect([&out](int value) { out.push_back(value); });
}

void MmSetAnswer(TextWidgetTest::Param& answer, const std::string& text)
{
    answer.data.assign(64, 0);
    std::memcpy(answer.data.data(), text.data(), std::min<std::size_t>(text.size(), 63));
}

/// A parameter widget bound to one parameter, with a fixed description.
class MmHoverView : public SmartComponent, public IViewControlled
{
public:
    MmHoverView(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
        : SmartComponent(name), IViewControlled(generator, {paramId}, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
    void GetTooltipDescriptionInfos(std::vector<SParamTooltipInfo>& infos) override
    {
        infos.clear();
        SParamTooltipInfo info;
        info.name = "Cutoff";
        info.text = description;
        infos.push_back(info);
    }
    std::string description = "Filter frequency";
};

class MessageManagerTest : public ::testing::Test
{
protected:
    MessageManagerTest()
    {
        Tests::EnsureJuce();
        root.setSize(800, 300);
    }
    SmartComponent root {"root"};
};

class ControlledMessageManagerTest : public MessageManagerTest
{
protected:
    static constexpr uint32_t kRequest = 100;
    static constexpr uint32_t kAnswer = 101;
    static constexpr uint32_t kCutoff = 7;

    ControlledMessageManagerTest()
    {
        generator.params[kRequest] = TextWidgetTest::Param("Request");
        generator.params[kAnswer] = TextWidgetTest::Param("Answer");
        MmSetAnswer(generator.params[kAnswer], "");
        generator.params[kCutoff] = TextWidgetTest::Param("Cutoff", {}, 0.25f);
        manager = std::make_unique<MessageManagerControlled>("Message Manager", &generator,
                                                             std::vector<uint32_t> {kRequest, kAnswer});
        manager->setBounds(10, 250, 300, 20);
        root.addAndMakeVisible(*manager);
        manager->UpdateAfterChildrenLoading();
        view = std::make_unique<MmHoverView>("knob", &generator, kCutoff);
        view->mTooltipName = "Cutoff";
    }
    ~ControlledMessageManagerTest() override
    {
        view.reset();
        manager.reset();
    }
    void Answer(const std::string& text)
    {
        MmSetAnswer(generator.params[kAnswer], text);
        manager->UpdateViewFromModel(kAnswer);
    }

    TextWidgetTest::Generator generator;
    std::unique_ptr<MessageManagerControlled> manager;
    std::unique_ptr<MmHoverView> view;
};
} // namespace

TEST_F(MessageManagerTest, TheNotificationLiesOverTheManagerInsideItsParent)
{
    MessageManager manager("Message Manager");
    manager.ShowNotification("ignored");
    EXPECT_FALSE(manager.IsNotificationShown()) << "nothing shows before the manager has a parent";
    EXPECT_NE(Tests::ErrorOf([&] { manager.UpdateAfterChildrenLoading(); })
                  .find("The parent component of toplevel Message Manager should be a smartcomponent"),
              std::string::npos);

    manager.setBounds(20, 260, 200, 24);
    manager.SetTextColour(juce::Colour(0xFF112233u));
    root.addAndMakeVisible(manager);
    manager.UpdateAfterChildrenLoading();
    SmartComponent& label = manager.GetNotification();
    EXPECT_EQ(label.GetComponentName(), "Message Manager_Notif");
    EXPECT_EQ(label.getParentComponent(), &root);
    EXPECT_EQ(root.getIndexOfChildComponent(&label), root.getNumChildComponents() - 1) << "above its siblings";
    EXPECT_FALSE(label.isVisible());
    EXPECT_EQ(label.GetTextColour(), juce::Colour(0xFF112233u));

    manager.ShowNotification("Saved");
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.GetText(), "Saved");
    EXPECT_EQ(label.getBounds(), manager.getBounds());

    // Moving the manager into another component takes the label along.
    SmartComponent bar("Toolbar_bottom_BG");
    root.addAndMakeVisible(bar);
    bar.addAndMakeVisible(manager);
    EXPECT_EQ(manager.GetParent(), &bar);
    EXPECT_EQ(label.getParentComponent(), &bar);
    manager.HideMessages();
    EXPECT_FALSE(manager.IsNotificationShown());
    EXPECT_TRUE(manager.GetNotificationText().empty());
}

// A fitted manager (the product's readout) fits a line longer than its width on its one line,
// squeezed, instead of cutting it at the edge: its notification fits its texts as it does.
TEST_F(MessageManagerTest, AFittedManagersNotificationFitsItsLine)
{
    for (const bool fitted : {false, true})
    {
        MessageManager manager("Message Manager");
        manager.setBounds(20, 260, 200, 24);
        manager.mFitted = fitted;
        manager.mFittedMaxLines = 1;
        root.addAndMakeVisible(manager);
        manager.UpdateAfterChildrenLoading();
        const SmartComponent& label = manager.GetNotification();
        EXPECT_EQ(label.mFitted, fitted);
        EXPECT_EQ(label.mFittedMaxLines, 1);
        root.removeChildComponent(&manager);
    }
}

TEST_F(MessageManagerTest, ATimedNotificationStaysUntilItsTimeIsOver)
{
    MessageManager manager("Message Manager");
    root.addAndMakeVisible(manager);
    std::vector<int> showing;
    MmConnectShowing(manager, showing);

    manager.ShowTimedNotification("\"Cutoff\" Undone !", 2000);
    EXPECT_TRUE(manager.IsTimedNotificationShowing());
    EXPECT_EQ(manager.GetNotificationText(), "\"Cutoff\" Undone !");
    manager.ShowNotification("Cutoff");
    EXPECT_EQ(manager.GetNotificationText(), "\"Cutoff\" Undone !") << "a tooltip does not replace it";
    manager.HideMessages();
    EXPECT_TRUE(manager.IsNotificationShown()) << "nor hides it";

    manager.ShowTimedNotification("\"Cutoff\" Redone !", 2000);
    EXPECT_EQ(manager.GetNotificationText(), "\"Cutoff\" Redone !") << "a timed one replaces it";

    manager.timerCallback(MessageManager::kNotificationTimer);
    EXPECT_FALSE(manager.IsTimedNotificationShowing());
    EXPECT_FALSE(manager.IsNotificationShown());
    EXPECT_TRUE(manager.GetNotificationText().empty());
    EXPECT_EQ(showing, (std::vector<int> {1, 1, 0}));
}

TEST_F(MessageManagerTest, LayoutSlotsShowTextsAndSetTheDescriptionMode)
{
    MessageManager manager("Message Manager");
    root.addAndMakeVisible(manager);
    SignalInfo info;
    ASSERT_TRUE(manager.GetSlot("show-msg-notif", info));
    boost::any_cast<std::function<void(const std::string&)>>(info.value)("From the layout");
    EXPECT_EQ(manager.GetNotificationText(), "From the layout");
    ASSERT_TRUE(manager.GetSlot("ShowDescription", info));
    boost::any_cast<std::function<void(int)>>(info.value)(2);
    EXPECT_EQ(manager.mShowDescription, 2);
    ASSERT_TRUE(manager.GetSlot("show-msg-window", info));
    boost::any_cast<std::function<void(const std::string&)>>(info.value)("nothing");
    EXPECT_EQ(manager.GetNotificationText(), "From the layout");
}

TEST_F(MessageManagerTest, CreateReadsThePopupColoursAndChoosesTheBoundForm)
{
    SShared shared;
    rapidxml::xml_document<char> document;
    char text[] = "<messagemanager x=\"0\" y=\"280\" w=\"400\" h=\"20\" popup-bg-color=\"ff202020\" "
                  "popup-text-color=\"ffe0e0e0\" desc-bg-color=\"ff000080\" show-description=\"1\"/>";
    document.parse<0>(text);
    auto manager = MessageManager::Create(document.first_node(), "Message Manager", shared);
    EXPECT_EQ(dynamic_cast<MessageManagerControlled*>(manager.get()), nullptr);
    EXPECT_EQ(manager->popupBackgroundColour, juce::Colour(0xFF202020u));
    EXPECT_EQ(manager->popupTextColour, juce::Colour(0xFFE0E0E0u));
    EXPECT_EQ(manager->GetNotification().mBackgroundColour, juce::Colour(0xFF000080u));
    EXPECT_EQ(manager->mShowDescription, 1);
    EXPECT_EQ(manager->getHeight(), 20) << "the common attributes apply";
    root.addAndMakeVisible(*manager);
    manager->UpdateAfterChildrenLoading();
    EXPECT_EQ(manager->GetTooltipBubble().mBubbleColour, juce::Colour(0xFF202020u));
    EXPECT_EQ(manager->GetTooltipBubble().mDefaultTextColour, juce::Colour(0xFFE0E0E0u));
}

TEST_F(ControlledMessageManagerTest, HoveringAsksTheEngineEveryTickAndShowsItsAnswer)
{
    manager->tooltipAvailable = true;
    manager->SetHoveredControl(view.get());
    EXPECT_EQ(manager->GetHoveredIndex(), static_cast<int>(kCutoff));
    EXPECT_EQ(manager->GetAnswerText(), "waitingforengine");
    EXPECT_TRUE(manager->isTimerRunning(MessageManagerControlled::kRequestTimer));
    manager->timerCallback(MessageManagerControlled::kRequestTimer);
    manager->timerCallback(MessageManagerControlled::kRequestTimer);
    EXPECT_EQ(generator.params[kRequest].writes, (std::vector<float> {7.0f, 7.0f}));
    EXPECT_EQ(manager->GetCurrentValueText(), "0.250000");

    // The widgets' own lines wait for the answer.
    SParamTooltipInfo line;
    line.text = "0.25";
    manager->ShowTooltip({line}, nullptr);
    EXPECT_TRUE(manager->GetPopupInfos().empty());
    manager->ShowNotification("Cutoff");
    EXPECT_FALSE(manager->IsNotificationShown());

    Answer("1.2 kHz");
    EXPECT_EQ(manager->GetAnswerText(), "1.2 kHz");
    ASSERT_EQ(manager->GetPopupInfos().size(), 1u);
    EXPECT_EQ(manager->GetPopupInfos()[0].name, "Cutoff");
    EXPECT_EQ(manager->GetPopupInfos()[0].text, "1.2 kHz");
    EXPECT_EQ(manager->GetPopupInfos()[0].valueText, "0.250000");
    EXPECT_EQ(manager->GetNotificationText(), "Cutoff");

    // An answer for another parameter, or with the popups off, by mode.
    manager->UpdateViewFromModel(kCutoff);
    EXPECT_EQ(manager->GetAnswerText(), "1.2 kHz");
    manager->popupActive = false;
    Answer("1.5 kHz");
    EXPECT_EQ(manager->GetNotificationText(), "Cutoff: 1.5 kHz");

    manager->SetHoveredControl(nullptr);
    EXPECT_EQ(manager->GetHoveredIndex(), -1);
    EXPECT_TRUE(manager->GetAnswerText().empty());
    EXPECT_FALSE(manager->isTimerRunning(MessageManagerControlled::kRequestTimer));
    EXPECT_FALSE(manager->IsNotificationShown());
}

TEST_F(ControlledMessageManagerTest, ADiscreteRequestParameterCarriesTheIndexAsItsStep)
{
    generator.params[kRequest].items.assign(128, "i");
    manager->SetHoveredControl(view.get());
    manager->timerCallback(MessageManagerControlled::kRequestTimer);
    ASSERT_EQ(generator.params[kRequest].writes.size(), 1u);
    EXPECT_FLOAT_EQ(generator.params[kRequest].writes[0], 7.0f / 127.0f);
}

TEST_F(ControlledMessageManagerTest, NotificationTextsOfEachModeAroundTheAnswer)
{
    struct Case
    {
        int mode;
        const char* answer;
        const char* notification;
        const char* expected;
    };
    const Case cases[] = {
        {2, "1.2 kHz", "Filter frequency", "Cutoff: 1.2 kHz [Filter frequency]"},
        {2, "1.2 kHz", "", "Cutoff: 1.2 kHz"},
        {0, "Env 1@", "Amount", "Env 1, Amount"},
        {0, "Env 1@", "", "Env 1  "},
        {1, "1.2 kHz", "Filter frequency", "Filter frequency"},
    };
    for (const auto& c : cases)
    {
        manager->SetHoveredControl(nullptr);
        manager->mShowDescription = c.mode;
        manager->SetHoveredControl(view.get());
        Answer(c.answer);
        manager->ShowNotification(c.notification);
        EXPECT_TRUE(manager->IsNotificationShown()) << c.mode << " " << c.answer;
        EXPECT_EQ(manager->GetNotificationText(), c.expected) << c.mode << " " << c.answer;
    }
}

TEST_F(ControlledMessageManagerTest, AnAnswerEndingInAtIsTheFirstPopupLine)
{
    manager->tooltipAvailable = true;
    manager->SetHoveredControl(view.get());
    Answer("LFO 2 -> Cutoff@");
    EXPECT_TRUE(manager->GetPopupInfos().empty()) << "it waits for the widget's lines";
    SParamTooltipInfo line;
    line.name = "Cutoff";
    line.text = "0.25";
    manager->ShowTooltip({line}, nullptr);
    ASSERT_EQ(manager->GetPopupInfos().size(), 2u);
    EXPECT_EQ(manager->GetPopupInfos()[0].text, "LFO 2 -> Cutoff");
    EXPECT_EQ(manager->GetPopupInfos()[1].text, "0.25");
}

TEST_F(ControlledMessageManagerTest, TheSameParameterKeepsItsAnswerAndAGoneWidgetEndsTheExchange)
{
    manager->SetHoveredControl(view.get());
    Answer("1.2 kHz");
    MmHoverView twin("knob twin", &generator, kCutoff);
    manager->SetHoveredControl(&twin);
    EXPECT_EQ(manager->GetAnswerText(), "1.2 kHz") << "the same index does not restart the request";

    auto other = std::make_unique<MmHoverView>("other", &generator, 9);
    generator.params[9] = TextWidgetTest::Param("Resonance");
    manager->SetHoveredControl(other.get());
    EXPECT_EQ(manager->GetAnswerText(), "waitingforengine");
    other.reset();
    manager->timerCallback(MessageManagerControlled::kRequestTimer);
    EXPECT_EQ(manager->GetHoveredControl(), nullptr);
    EXPECT_FALSE(manager->isTimerRunning(MessageManagerControlled::kRequestTimer));
}

TEST_F(ControlledMessageManagerTest, TheParameterTooltipManagerDrivesTheExchangeWithoutItsTimer)
{
    ParamTooltipManager tooltips("Tooltip_Listener", manager.get());
    tooltips.Register(view.get(), view.get());
    manager->mShowDescription = 2;

    tooltips.onSmartComponentMouseEnter(view.get(), Tests::MouseEventOn(*view));
    EXPECT_EQ(manager->GetHoveredControl(), view.get());
    EXPECT_EQ(tooltips.GetCurrentComponent(), view.get());
    EXPECT_FALSE(tooltips.isTimerRunning()) << "the engine's answers refresh the text";
    EXPECT_EQ(tooltips.BuildNotificationText(*view, 2), "Filter frequency") << "the descriptions alone";

    Answer("1.2 kHz");
    tooltips.ShowTooltipFor(view.get());
    EXPECT_EQ(manager->GetNotificationText(), "Cutoff: 1.2 kHz [Filter frequency]");

    tooltips.onSmartComponentMouseMove(view.get(), Tests::MouseEventOn(*view));
    EXPECT_EQ(manager->GetAnswerText(), "1.2 kHz");
    tooltips.onSmartComponentMouseExit(view.get(), Tests::MouseEventOn(*view));
    EXPECT_EQ(manager->GetHoveredControl(), nullptr);
    EXPECT_EQ(tooltips.GetCurrentComponent(), nullptr);
    EXPECT_FALSE(manager->IsNotificationShown());
}
