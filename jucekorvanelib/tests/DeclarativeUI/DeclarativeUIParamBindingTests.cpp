#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/ParamChangedNotifier.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUITestSupport.h"
#include "debug/SmartComponentMover.h"
#include "GUI/JucedGuiParamController.h"
#include "Params/IParamManager.h"
#include "Params/InternalParam.h"
#include "Params/ParamDescriptor.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <rapidxml.hpp>
#include <memory>
#include <thread>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Tests::LogCapture;

namespace
{
/// A parameter manager of a few internal parameters of slot 0, with their descriptors.
class FakeParamManager : public WrapperLib::IParamManager
{
public:
    FakeParamManager()
    {
        mItems = {"Off", "Low", "High"};
        Add(12, "Cutoff", false, nullptr, 0.25f);
        Add(13, "Mode", true, &mItems, 0.0f);
        Add(14, "Level", false, nullptr, 0.75f);
    }
    const WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        const auto it = mDescriptors.find(id);
        return it != mDescriptors.end() ? it->second : mFallback;
    }
    WrapperLib::ParamInterface* AddParamListener(uint32_t id, WrapperLib::IParamListener* listener) override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
        WrapperLib::BaseParameter::AddListener(&mRegistry, id, listener, false);
        return it->second.get();
    }
    void UnregisterController(uint32_t id, WrapperLib::GuiParamController* controller) override
    {
        if (id != 0xFFFFFFFFu && mParams.count(id) != 0)
            WrapperLib::BaseParameter::RemoveListener(&mRegistry, id, controller);
    }
    WrapperLib::BaseParameter& Param(uint32_t id) { return *mParams.at(id); }
    /// Like the plug-in controller: values set through the manager reach every listener.
    bool SetParamValue(uint32_t origin, uint32_t id, WrapperLib::ParamValue& value) override
    {
        if (!appliesValues || mParams.count(id) == 0)
            return false;
        mParams.at(id)->SetValue(WrapperLib::ParamValue(value), static_cast<int>(origin), WrapperLib::kAlwaysNotify);
        return true;
    }
    bool appliesValues = false;
    void BeginParamEdit(uint32_t origin, uint32_t id) override { heard.push_back("begin " + std::to_string(id)); }
    void EndParamEdit(uint32_t origin, uint32_t id) override { heard.push_back("end " + std::to_string(id)); }
    void ForwardGuiBeginEdit(uint32_t id, int32_t) override { heard.push_back("hook begin " + std::to_string(id)); }
    void ForwardGuiEndEdit(uint32_t id, int32_t) override { heard.push_back("hook end " + std::to_string(id)); }
    void ForwardGuiValueSet(uint32_t id, int32_t) override { heard.push_back("hook set " + std::to_string(id)); }
    /// The edits and editor-hook notifications the controllers asked for, in order.
    std::vector<std::string> heard;

private:
    void Add(uint32_t id, const std::string& name, bool discrete, const std::vector<std::string>* items, float def)
    {
        mParams[id] = std::make_unique<WrapperLib::InternalParam>(id, name, discrete, items, "", def, &mRegistry);
        mParams[id]->SetValue(WrapperLib::ParamValue(def), 2, WrapperLib::kNeverNotify);
        auto& descriptor = mDescriptors[id];
        descriptor.mName = name;
        descriptor.mDisplayName = name + " display";
        descriptor.mItemList = items;
        descriptor.mTextDesc = name + " description";
    }
    std::vector<std::string> mItems;
    WrapperLib::ParamListenerRegistry mRegistry;
    std::map<uint32_t, std::unique_ptr<WrapperLib::InternalParam>> mParams;
    std::map<uint32_t, WrapperLib::ParamDescriptor> mDescriptors;
    WrapperLib::ParamDescriptor mFallback;
};

/// The builder's side: makes the editor's controllers.
class Generator : public IParameterControllerGenerator
{
public:
    explicit Generator(FakeParamManager& manager) : mManager(manager) {}
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        return std::make_unique<WrapperLib::JucedGuiParamController>(&mManager, id, view);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (auto* juced = dynamic_cast<WrapperLib::JucedGuiParamController*>(controller))
            juced->Retarget(id);
    }

private:
    FakeParamManager& mManager;
};

/// A knob-like widget: shows the value of its current parameter as text.
class ValueView : public SmartComponent, public IViewControlled
{
public:
    ValueView(IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SmartComponent("view"), IViewControlled(generator, ids, this)
    {
    }
    void UpdateViewFromModel(uint32_t paramId) override
    {
        ++updates;
        lastId = paramId;
        if (paramId == kNoParam || !HasController())
            return;
        const float value = GetParamController(paramId)->GetValue();
        SetText(std::to_string(value));
        EmitParameterSignals(paramId, value, 0);
    }
    void ReceiveModelValue(uint32_t paramId, float value) override { received.emplace_back(paramId, value); }
    int updates = 0;
    uint32_t lastId = 0;
    std::vector<std::pair<uint32_t, float>> received;
};

class ParamBindingTest : public ::testing::Test
{
protected:
    ParamBindingTest() { Tests::EnsureJuce(); }
    LogCapture log {{"gui", "internal", "description"}};
    FakeParamManager manager;
    Generator generator {manager};
};
} // namespace

TEST_F(ParamBindingTest, ViewFollowsItsParameterAndWritesThroughItsController)
{
    ValueView view(&generator, {0xFFFFFFFFu, 12, 13});
    ASSERT_EQ(view.GetEntries().size(), 3u);
    EXPECT_FALSE(view.GetEntries()[0].enabled);
    EXPECT_TRUE(view.GetEntries()[1].enabled);
    EXPECT_FALSE(view.GetEntries()[2].enabled);
    EXPECT_TRUE(view.HasController());
    // Entries without a parameter hold no controller.
    EXPECT_FALSE(ValueView(&generator, {0xFFFFFFFFu}).HasController());

    // A change from the model reaches the view.
    manager.Param(12).SetValue(WrapperLib::ParamValue(0.5f), 2, WrapperLib::kAlwaysNotify);
    EXPECT_EQ(view.lastId, 12u);
    EXPECT_EQ(view.GetText(), std::to_string(0.5f));

    // A change made by the view goes to the parameter and does not come back.
    const int before = view.updates;
    view.SetAllParamsValue(true, 0.8f);
    EXPECT_FLOAT_EQ(manager.Param(12).GetValue().GetFloat(), 0.8f);
    EXPECT_EQ(view.updates, before);

    EXPECT_EQ(view.GetParamName(12), "Cutoff");
    EXPECT_EQ(view.GetParamDisplayName(12), "Cutoff display");
    EXPECT_EQ(view.GetParamNbDiscreteValues(13), 3);
    EXPECT_EQ(view.GetParamValueAsString(12), "0.800000");
    EXPECT_NO_THROW(view.CheckNbDiscreteValues(13, 3));
    EXPECT_THROW(view.CheckParamIsDiscrete(12), CException);
}

TEST_F(ParamBindingTest, WidgetsOnOneParameterFollowEachOthersEditsButNotTheirOwn)
{
    manager.appliesValues = true;
    ValueView first(&generator, {12});
    ValueView second(&generator, {12});
    const auto* a = dynamic_cast<WrapperLib::JucedGuiParamController*>(first.GetParamController(12));
    const auto* b = dynamic_cast<WrapperLib::JucedGuiParamController*>(second.GetParamController(12));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(a->GetOrigin(), b->GetOrigin());
    EXPECT_GE(std::min(a->GetOrigin(), b->GetOrigin()), 12) << "origins from 12 on are the user's edits in the editor";

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int firstUpdates, secondUpdates;
        bool pushedAsNumber;
    };
    const Case cases[] = {
        {"an edit on the first widget", [&] { first.SetAllParamsValue(false, 0.6f); }, 0, 1, false},
        {"an edit on the second widget", [&] { second.SetAllParamsValue(false, 0.4f); }, 1, 0, false},
        {"a change from host MIDI (origin 5)",
         [&] { manager.Param(12).SetValue(WrapperLib::ParamValue(0.3f), 5, WrapperLib::kAlwaysNotify); }, 1, 1, false},
        {"a change of the controller (origin 2)",
         [&] { manager.Param(12).SetValue(WrapperLib::ParamValue(0.2f), 2, WrapperLib::kAlwaysNotify); }, 1, 1, false},
        {"a value announced without a change (origin 6)",
         [&] { manager.Param(12).SetValue(WrapperLib::ParamValue(0.2f), 6, WrapperLib::kAlwaysNotify); }, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        first.updates = second.updates = 0;
        first.received.clear();
        second.received.clear();
        c.change();
        EXPECT_EQ(first.updates, c.firstUpdates);
        EXPECT_EQ(second.updates, c.secondUpdates);
        EXPECT_EQ(first.received.size() == 1 && second.received.size() == 1, c.pushedAsNumber);
    }
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0], std::make_pair(12u, 0.2f));
}

TEST_F(ParamBindingTest, EditsOfAWidgetReachTheEditorHooksAfterTheController)
{
    manager.appliesValues = true;
    ValueView view(&generator, {12});
    IParameterController* controller = view.GetParamController(12);
    controller->BeginEdit();
    controller->SetValue(false, 0.3f);
    controller->SetValue(true, 0.4f);
    controller->EndEdit();
    EXPECT_EQ(manager.heard, (std::vector<std::string> {"begin 12", "hook begin 12", "hook set 12", "end 12", "hook end 12"}))
        << "a value set without notification tells no hook";
}

TEST_F(ParamBindingTest, SlotsAndSignalsOfABoundViewWorkByName)
{
    ValueView view(&generator, {12, 13});
    SmartComponent label("label");
    ASSERT_TRUE(SignalConnector(view, label).CheckConnection("ParameterValueChanged", "SetAttributeDouble('tooltip-delay-ms', $1)"));
    SmartComponent driver("driver");
    ASSERT_TRUE(SignalConnector(driver, view).CheckConnection("MouseClick", "SetParamValue(0.25)"));
    ASSERT_TRUE(SignalConnector(driver, view).CheckConnection("MouseHover", "SwitchParam"));
    driver.mouseDown(Tests::MouseEventOn(driver));
    EXPECT_FLOAT_EQ(manager.Param(12).GetValue().GetFloat(), 0.25f);

    driver.mouseEnter(Tests::MouseEventOn(driver)); // SwitchParam(1)
    EXPECT_EQ(view.GetCurrentIndex(), 1);
    EXPECT_EQ(view.GetParamController(12)->GetParamId(), 13u); // the current entry wins
    EXPECT_EQ(view.lastId, 13u);

    log.Clear();
    view.SetCurrentParamIndex(5);
    EXPECT_EQ(view.lastId, 0xFFFFFFFFu);
    EXPECT_EQ(log.Count("Cannot find index 2 on the parameter controller list (size:2)"), 1);
    EXPECT_FALSE(view.GetEntries()[0].enabled || view.GetEntries()[1].enabled);
}

TEST_F(ParamBindingTest, EntriesCanBeRetargetedOffsetAndDiscreteIndicesSet)
{
    ValueView view(&generator, {12});
    view.SetParamIdForIndex(0, 14, true);
    EXPECT_EQ(view.GetEntries()[0].paramId, 14u);
    manager.Param(14).SetValue(WrapperLib::ParamValue(0.1f), 2, WrapperLib::kAlwaysNotify);
    EXPECT_EQ(view.lastId, 14u);
    view.lastId = 0;
    manager.Param(12).SetValue(WrapperLib::ParamValue(0.2f), 2, WrapperLib::kAlwaysNotify);
    EXPECT_EQ(view.lastId, 0u); // no longer listening to 12

    ValueView discrete(&generator, {13});
    discrete.SetParamDiscreteIndex(13, 2, true);
    EXPECT_FLOAT_EQ(manager.Param(13).GetValue().GetFloat(), 1.0f);
    discrete.ResetParamsToDefault(true);
    EXPECT_FLOAT_EQ(manager.Param(13).GetValue().GetFloat(), 0.0f);

    EXPECT_THROW(ValueView(nullptr, {12}), CException);
    ValueView none(&generator, {});
    EXPECT_THROW(none.GetParamController(12), CException);
    EXPECT_THROW(none.GetMidiAssignable(12), CException);
}

TEST_F(ParamBindingTest, NotifierAnnouncesTheFirstChangeOfABurst)
{
    ParamChangedNotifier notifier("notifier", &generator, {12, 14}, 50);
    int emitted = 0;
    struct Counter : Slots
    {
        explicit Counter(int& n)
        {
            RegisterSlot<void()>("Count", e_void_void, [&n] { ++n; });
        }
    } counter(emitted);
    ASSERT_TRUE(SignalConnector(notifier, counter).CheckConnection("oneParamChanged", "Count"));
    manager.Param(12).SetValue(WrapperLib::ParamValue(0.3f), 2, WrapperLib::kAlwaysNotify);
    manager.Param(14).SetValue(WrapperLib::ParamValue(0.3f), 2, WrapperLib::kAlwaysNotify);
    manager.Param(12).SetValue(WrapperLib::ParamValue(0.4f), 2, WrapperLib::kAlwaysNotify);
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(notifier.IsPending());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_FALSE(notifier.IsPending());
    EXPECT_FALSE(notifier.isTimerRunning()) << "a quiet notifier keeps no timer running";
    manager.Param(12).SetValue(WrapperLib::ParamValue(0.5f), 2, WrapperLib::kAlwaysNotify);
    EXPECT_EQ(emitted, 2);
}

TEST_F(ParamBindingTest, NotifierEmitsOnTheMessageThreadOnlyAndAZeroIntervalActsAsOneMillisecond)
{
    auto notifier = std::make_unique<ParamChangedNotifier>("notifier", &generator, std::vector<uint32_t> {12}, 0);
    std::vector<bool> onMessageThread;
    struct Recorder : Slots
    {
        explicit Recorder(std::vector<bool>& calls)
        {
            RegisterSlot<void()>("Record", e_void_void, [&calls] {
                calls.push_back(juce::MessageManager::existsAndIsCurrentThread());
            });
        }
    } recorder(onMessageThread);
    ASSERT_TRUE(SignalConnector(*notifier, recorder).CheckConnection("oneParamChanged", "Record"));

    // A change reported by another thread reaches the slots on the message thread.
    std::thread([&] { notifier->UpdateViewFromModel(12); }).join();
    EXPECT_TRUE(onMessageThread.empty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(onMessageThread, std::vector<bool> {true});
    EXPECT_FALSE(notifier->IsPending()) << "an interval of 0 is over after a millisecond";
    notifier->UpdateViewFromModel(12);
    EXPECT_EQ(onMessageThread.size(), 2u);

    // A change posted just before the notifier goes is dropped.
    std::thread([&] { notifier->UpdateViewFromModel(12); }).join();
    notifier.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(onMessageThread.size(), 2u);

    // Without parameters there is nothing to announce.
    ParamChangedNotifier empty("empty", &generator, {}, 10);
    EXPECT_TRUE(empty.GetEntries().empty());
    EXPECT_FALSE(empty.IsPending());
}

namespace
{
/// One parsed layout node.
struct Node
{
    explicit Node(const std::string& xml) : buffer(xml.begin(), xml.end())
    {
        buffer.push_back('\0');
        document.parse<0>(buffer.data());
    }
    rapidxml::xml_node<char>* Get() { return document.first_node(); }
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
};
} // namespace

TEST_F(ParamBindingTest, NodeAttributesGiveTheMacroAndTheTooltipLooks)
{
    SShared shared;
    shared.mStringConstants["TIP"] = "Filter cutoff";
    std::vector<std::string> asked;
    shared.mParamIdLookup = [&](const std::string& component, const std::string& name, bool&) {
        asked.push_back(component + "/" + name);
        return name == "Level" ? 14u : 0xFFFFFFFFu;
    };
    Node style(R"(<style param-tooltip-color="FF102030"/>)");
    shared.mPredefinedStyles["knobs"] = style.Get();

    ValueView view(&generator, {12});
    Node node(R"(<knob macro-param-id="Level" param-tooltip-name="TIP" predefined-style="knobs"/>)");
    view.InitFromNode(node.Get(), "knob1", shared, SParameterAttribute {}, false);
    EXPECT_EQ(asked, (std::vector<std::string> {"knob1/Level"}));
    ASSERT_NE(view.GetMacroController(), nullptr);
    EXPECT_EQ(view.GetMacroController()->GetName(), "Level");
    EXPECT_EQ(view.mTooltipName, "Filter cutoff");
    EXPECT_EQ(view.mTooltipColour.getARGB(), 0xFF102030u);
    EXPECT_EQ(view.GetEntries().size(), 1u); // no rebuild asked

    // Without the colour the tooltip colour is unset again; a bad colour is a build error.
    Node plain(R"(<knob/>)");
    view.InitFromNode(plain.Get(), "knob1", shared, SParameterAttribute {}, false);
    EXPECT_EQ(view.mTooltipColour.getARGB(), 0x00FFFFFFu);
    Node bad(R"(<knob param-tooltip-color="not a colour"/>)");
    EXPECT_THROW(view.InitFromNode(bad.Get(), "knob1", shared, SParameterAttribute {}, false), CException);
    Node unknownStyle(R"(<knob predefined-style="nope"/>)");
    EXPECT_THROW(view.InitFromNode(unknownStyle.Get(), "knob1", shared, SParameterAttribute {}, false), CException);

    // A macro id needs the builder's resolver.
    shared.mParamIdLookup = nullptr;
    EXPECT_THROW(view.InitFromNode(node.Get(), "knob1", shared, SParameterAttribute {}, false), std::bad_function_call);
}

TEST_F(ParamBindingTest, RebuildFromTheRecordKeepsTheFormerFirstParameterCurrent)
{
    SShared shared;
    Node node(R"(<knob/>)");
    ValueView view(&generator, {13});
    SParameterAttribute record;
    record.ids = {12, 13, 14};
    view.InitFromNode(node.Get(), "knob", shared, record, true);
    ASSERT_EQ(view.GetEntries().size(), 3u);
    EXPECT_EQ(view.GetCurrentIndex(), 1);
    EXPECT_EQ(view.lastId, 13u);
    EXPECT_TRUE(view.GetEntries()[1].enabled);
    EXPECT_FALSE(view.GetEntries()[0].enabled);

    // A former parameter the record lacks is logged and the first entry becomes current.
    ValueView other(&generator, {14});
    SParameterAttribute twelve;
    twelve.ids = {12};
    log.Clear();
    other.InitFromNode(node.Get(), "knob", shared, twelve, true);
    EXPECT_EQ(other.GetEntries().size(), 1u);
    EXPECT_EQ(other.GetCurrentIndex(), 0);
    EXPECT_EQ(log.Count("Cannot find param id 14 on the parameter controller list (size:1)"), 1);

    // An empty record rebuilds nothing.
    other.InitFromNode(node.Get(), "knob", shared, SParameterAttribute {}, true);
    EXPECT_EQ(other.GetEntries().size(), 1u);
}

TEST_F(ParamBindingTest, ParameterTooltipRegistrationFollowsTheRecord)
{
    ParamTooltipManager manager;
    ValueView view(&generator, {12});
    SParameterAttribute record;
    record.tooltipPopup = 1;
    record.tooltipDescription = false;
    view.RegisterForParamTooltip(&view, nullptr, record); // no manager: nothing
    EXPECT_FALSE(view.mTooltipAsPopup);

    record.tooltip = false;
    view.RegisterForParamTooltip(&view, &manager, record);
    EXPECT_TRUE(manager.GetControlledWidgets().empty());

    record.tooltip = true;
    view.RegisterForParamTooltip(&view, &manager, record);
    EXPECT_TRUE(view.mTooltipAsPopup);
    EXPECT_FALSE(view.mTooltipWithDescription);
    EXPECT_EQ(manager.GetViewControlled(&view), &view);

    // A second registration keeps the first pair; "not given" leaves the popup choice alone.
    ValueView second(&generator, {14});
    record.tooltipPopup = 2;
    second.RegisterForParamTooltip(&view, &manager, record);
    EXPECT_EQ(manager.GetViewControlled(&view), &view);
    EXPECT_FALSE(second.mTooltipAsPopup);
    {
        auto temporary = std::make_unique<ValueView>(&generator, std::vector<uint32_t> {13});
        temporary->RegisterForParamTooltip(temporary.get(), &manager, record);
        EXPECT_EQ(manager.GetControlledWidgets().size(), 2u);
    }
    EXPECT_EQ(manager.GetControlledWidgets().size(), 1u); // a deleted widget leaves the table
}

TEST_F(ParamBindingTest, DebugParamEditorShowsTheParameterAndKeepsTypedDisplayNames)
{
    ValueView view(&generator, {12});
    ValueView sameParam(&generator, {12});
    SmartComponent unbound("plain");
    manager.Param(12).SetValue(WrapperLib::ParamValue(0.5f), 2, WrapperLib::kAlwaysNotify);
    Korvane::JuceKorvaneLib::Debug::SmartComponentParamEditor editor;
    editor.SetTarget(&view);
    EXPECT_EQ(editor.GetAttributeText("param"), "Cutoff");
    EXPECT_EQ(editor.GetAttributeText("val"), "0.5000");
    EXPECT_EQ(editor.GetAttributeText("display_name"), "Cutoff display");

    // A display name typed twice keeps the second; another widget of the parameter shows it.
    auto& display = editor.FindAttributeEditor("display_name")->GetEditor();
    for (const char* name : {"First", "Filter cutoff"})
    {
        editor.SetAttributeText("display_name", name);
        editor.textEditorReturnKeyPressed(display);
    }
    editor.SetTarget(&unbound);
    EXPECT_EQ(editor.GetAttributeText("param"), "");
    EXPECT_EQ(editor.GetAttributeText("val"), "");
    editor.SetTarget(&sameParam);
    EXPECT_EQ(editor.GetAttributeText("display_name"), "Filter cutoff");
    editor.SetTarget(nullptr);
}
