// The editor's parameter controller: its value texts, its listening to the assignment modes, the
// assignment overlay of its widget, the widget following its parameter, and the selection for
// assignment.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "params/ParamsLogCapture.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "GUI/JucedGuiParamController.h"
#include "GUI/JucedUIBuilder.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/MidiAssignable.h"
#include "Params/ParamListenerRegistry.h"
#include "GUI/JucedViewComp.h"
#include "widgets/sliders/plain/Knob.h"

#include <array>
#include <cstring>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::MidiAssignable;
using Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController;
using Korvane::JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator;
using Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using Korvane::WrapperLib::JucedGuiParamController;
using Korvane::WrapperLib::JucedUIBuilder;

namespace
{
struct TextCase
{
    std::vector<std::string> items;
    std::string unit;
    float value;
    const char* formatted; // the widget's number; null: no formatter
    std::string expected;
};
} // namespace

TEST(EditorParamValueText, ListEntriesTimeUnitsAndPlainUnitsFollowTheirRules)
{
    const std::vector<std::string> three {"Low", "Mid", "High"};
    const std::vector<TextCase> cases {
        {three, "", 1.0f, nullptr, "High"},             // index 3 kept at the last entry
        {three, "", 0.34f, nullptr, "Mid"},
        {three, "", -0.5f, nullptr, "Low"},
        {three, "", std::nanf(""), nullptr, "Low"},
        {three, "dB", 0.0f, "9", "Low dB"},             // a list ignores the formatter
        {{}, "", 0.3f, nullptr, ""},                    // no owner, no list: no text
        {{}, "ms", 0.3f, "12", "12 ms"},                // a plain unit, not the time unit
        {{}, "", 0.3f, "12", "12"},
        {{}, "s-ms", 0.3f, "0.0004", "0 ms"},           // milliseconds without decimals
        {{}, "s-ms", 0.3f, "1", "1.000 s"},             // from 1 s on: seconds, 3 decimals
        {{}, "s-ms-prec-1", 0.3f, "1.26", "1.3 s"},     // seconds precision only
        {{}, "s-ms-prec-1", 0.3f, "0.25", "250 ms"},
        {{}, "s-ms-prec-2-1", 0.3f, "1.5", "1.50 s"},
        {{}, "s-ms-prec-2-1", 0.3f, "0.25", "250.0 ms"},
        {{}, "ms-s", 0.3f, "40", "40 ms"},
        {{}, "ms-s", 0.3f, "2500", "2.500 s"},
        {{}, "ms-s", 0.3f, "999.6", "1000 ms"},         // below the threshold before rounding
        {{}, "s-ms", 0.3f, "nan", "nan ms"},            // NaN takes the milliseconds branch
        {{}, "s-ms", 0.3f, "fast", "fast"},             // no number: the widget's text as it is
    };
    for (const TextCase& c : cases)
    {
        const std::string formatted = c.formatted != nullptr ? c.formatted : "";
        const std::function<std::string()> formatter = [&] { return formatted; };
        EXPECT_EQ(Korvane::WrapperLib::FormatParamValueText(c.items, c.unit, c.value,
                                                            c.formatted != nullptr ? &formatter : nullptr),
                  c.expected)
            << "unit '" << c.unit << "', value " << c.value << ", text " << formatted;
    }
}

namespace
{
/// A widget bound to parameters, recording what its controllers tell it.
class OwnerWidget : public SmartComponent, public IViewControlled
{
public:
    OwnerWidget(IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SmartComponent("owner"), IViewControlled(generator, ids, this)
    {
    }
    void UpdateViewFromModel(uint32_t id) override { updates.push_back(id); }
    void ReceiveModelValue(uint32_t id, float value) override { received.emplace_back(id, value); }
    std::string GetValueText(uint32_t) override { return text; }
    /// The parameter the others follow (as "macro-param-id" names it).
    void SetDefaultParam(uint32_t id) { mMacroController = mGenerator->CreateParamController(id, this, this); }
    MidiAssignable& Overlay(int index = 0) { return mEntries.at(static_cast<std::size_t>(index)).midiAssignable; }
    JucedGuiParamController* Controller(int index = 0)
    {
        return dynamic_cast<JucedGuiParamController*>(GetParamControllerAt(index));
    }

    std::vector<uint32_t> updates;
    std::vector<std::pair<uint32_t, float>> received;
    std::string text;
};

/// Mapping answers set by the test.
struct MappingAnswers : Korvane::WrapperLib::ParamMappingMgr
{
    bool GetSingleMappedParam(uint32_t source, int32_t& target) const override
    {
        target = mTarget;
        return source == mSource;
    }
    bool IsMappedToMacro(uint32_t id) const override { return id == mSource && mToMacro; }
    bool IsMappedToPlainParam(uint32_t id) const override { return id == mSource && mToPlain; }
    void SetAssignSource(int32_t id) { mAssignSourceId = id; }

    uint32_t mSource = 0xFFFFFFFFu;
    int32_t mTarget = -1;
    bool mToMacro = false;
    bool mToPlain = false;
};

class ParamControllerTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        // The mapping and transfer modes of the editor, and three parameters with one capability
        // each: a mapping source, a transfer target and one with none.
        const auto path = mFolder / "Quartonyx Connect.xml";
        std::ifstream in(path);
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string extra =
            "<internal>"
            "<param name=\"MapAssignModeOn\" midiassignable=\"0\" defaultvalnorm=\"0\"/>"
            "<param name=\"CurrentMapAssignTargetParamId\" midiassignable=\"0\"/>"
            "<param name=\"MacroAssignedParamIdChanged\" midiassignable=\"0\" datasize=\"8\"/>"
            "<param name=\"ParamTransferAssignModeOn\" midiassignable=\"0\" defaultvalnorm=\"0\"/>"
            "<param name=\"TestSource\" midiassignable=\"0\" mappable=\"1\" mapping_param=\"Morph\"/>"
            "<param name=\"TestTransfer\" midiassignable=\"0\" param-transfer-target=\"1\"/>"
            "<param name=\"TestPlain\" midiassignable=\"0\"/>";
        const auto at = xml.find("<internal>");
        ASSERT_NE(at, std::string::npos);
        xml.replace(at, std::string("<internal>").size(), extra);
        std::ofstream(path, std::ios::trunc) << xml;
    }
    void TearDown() override
    {
        if (mController != nullptr)
            OnMessageThread([&] {
                mWidgets.clear();
                mBuilder.reset();
                mRoot.reset();
            });
        ControllerFixture::TearDown();
    }
    /// Opens the controller with the test's mapping answers and a builder for slot 0.
    void OpenWithBuilder()
    {
        mController = Open([&](TestController& c) {
            auto mapping = std::make_unique<MappingAnswers>();
            mMapping = mapping.get();
            c.SetParamMappingMgr(std::move(mapping));
        });
        ASSERT_NE(mController, nullptr);
        OnMessageThread([&] {
            mRoot = std::make_unique<SmartComponent>("root");
            mBuilder = std::make_unique<JucedUIBuilder>(mController->GetPresetManager(), mController, mRoot.get(), 0);
            mBuilder->SetController(mController, &mController->GetParamMappingMgr(), 0);
        });
    }
    OwnerWidget& Widget(const std::vector<uint32_t>& ids)
    {
        mWidgets.push_back(std::make_unique<OwnerWidget>(mBuilder.get(), ids));
        return *mWidgets.back();
    }
    void Set(const std::string& name, float value, uint32_t origin = Korvane::WrapperLib::kOriginController)
    {
        Korvane::WrapperLib::ParamValue v(value);
        mController->SetParamValue(origin, Id(name), v);
    }
    void SetRecord(const std::string& name, const std::vector<int32_t>& fields, std::size_t bytes)
    {
        std::vector<uint8_t> block(bytes, 0);
        std::memcpy(block.data(), fields.data(), std::min(bytes, fields.size() * sizeof(int32_t)));
        Korvane::WrapperLib::ParamValue v(block.data(), block.size());
        mController->SetParamValue(Korvane::WrapperLib::kOriginController, Id(name), v);
    }
    /// Whether the parameter's registry holds the listener (compared by address only).
    bool Registered(uint32_t id, const void* listener)
    {
        RecordingListener probe;
        mController->AddParamListener(id, &probe);
        const auto* registry = probe.FindListenedRegistry(id);
        if (registry == nullptr)
            return false;
        const auto& bank = registry->mLiveSlotListeners[((id & 0x7FFFFFFFu) / 1000000u)];
        const auto range = bank.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            if (static_cast<const void*>(it->second) == listener)
                return true;
        return false;
    }

    TestController* mController = nullptr;
    MappingAnswers* mMapping = nullptr;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<JucedUIBuilder> mBuilder;
    std::vector<std::unique_ptr<OwnerWidget>> mWidgets;
};

const std::array<const char*, 7> kAssignNames {"MIDI Assign",
                                               "CurrentParamIdSelectedForMidiCCAssignment",
                                               "ParamIdMidiAssignmentChanged",
                                               "MacroAssignedParamIdChanged",
                                               "CurrentMapAssignTargetParamId",
                                               "MapAssignModeOn",
                                               "ParamTransferAssignModeOn"};
} // namespace

TEST_F(ParamControllerTest, EachControllerListensToTheAssignmentModesItsCapabilitiesCallForUntilItIsDestroyed)
{
    OpenWithBuilder();
    struct Case
    {
        std::string param;
        std::set<std::string> listened;
    };
    const std::vector<Case> cases {
        // MIDI-assignable and a possible macro target.
        {"Vco1_Pw",
         {"MIDI Assign", "CurrentParamIdSelectedForMidiCCAssignment", "ParamIdMidiAssignmentChanged",
          "MacroAssignedParamIdChanged", "CurrentMapAssignTargetParamId", "MapAssignModeOn"}},
        {"TestSource",
         {"CurrentParamIdSelectedForMidiCCAssignment", "MacroAssignedParamIdChanged", "CurrentMapAssignTargetParamId",
          "MapAssignModeOn"}},
        {"TestTransfer", {"ParamTransferAssignModeOn"}},
        {"TestPlain", {}},
    };
    OnMessageThread([&] {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.param);
            auto owner = std::make_unique<OwnerWidget>(mBuilder.get(), std::vector<uint32_t> {Id(c.param)});
            const JucedGuiParamController* controller = owner->Controller();
            ASSERT_NE(controller, nullptr);
            const auto* listener = static_cast<const Korvane::WrapperLib::IParamListener*>(controller);
            for (const char* name : kAssignNames)
                EXPECT_EQ(Registered(Id(name), listener), c.listened.count(name) == 1) << name;
            owner.reset();
            for (const char* name : kAssignNames)
                EXPECT_FALSE(Registered(Id(name), listener)) << name << " still reaches a destroyed controller";
            EXPECT_FALSE(Registered(Id(c.param), listener));
        }
        // A change after the destruction reaches nobody dead.
        Set("MIDI Assign", 1.0f);
        Set("MapAssignModeOn", 1.0f);
    });
}

TEST_F(ParamControllerTest, TheOverlayFollowsMidiLearnOnlyForMidiAssignableParameters)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t pw = Id("Vco1_Pw");
        const uint32_t other = Id("Morph");
        OwnerWidget& knob = Widget({pw});
        OwnerWidget& plain = Widget({Id("TestPlain")});
        MidiAssignable& overlay = knob.Overlay();
        ASSERT_TRUE(overlay.IsMidiAssignable());
        ASSERT_FALSE(plain.Overlay().IsMidiAssignable());

        Set("MIDI Assign", 1.0f);
        EXPECT_TRUE(overlay.IsLearnMode());
        EXPECT_FALSE(plain.Overlay().IsLearnMode());
        EXPECT_EQ(overlay.GetOverlayColour(), MidiAssignable::kAssignableColour);

        // The selected parameter, another one, none.
        for (const auto& [selected, marked] : std::vector<std::pair<float, bool>> {
                 {static_cast<float>(pw), true}, {static_cast<float>(other), false}, {-1.0f, false}})
        {
            Set("CurrentParamIdSelectedForMidiCCAssignment", selected);
            EXPECT_EQ(overlay.IsSelected(), marked) << selected;
        }

        // Assignment records: this parameter's, another's, a short one (logged, still read), none.
        ParamsLogCapture log;
        SetRecord("ParamIdMidiAssignmentChanged", {static_cast<int32_t>(pw), 7, 2}, 24);
        EXPECT_EQ(overlay.GetAssignment(), std::make_pair(7, 2));
        EXPECT_EQ(overlay.GetOverlayColour(), MidiAssignable::kAssignedColour);
        ASSERT_FALSE(knob.received.empty());
        EXPECT_EQ(knob.received.back(), std::make_pair(pw, -1.0f));
        SetRecord("ParamIdMidiAssignmentChanged", {static_cast<int32_t>(other), 1, 1}, 24);
        EXPECT_EQ(overlay.GetAssignment(), std::make_pair(7, 2));
        EXPECT_EQ(log.Count("ParamIdMidiAssignmentChanged data value size is wrong"), 0);
        SetRecord("ParamIdMidiAssignmentChanged", {static_cast<int32_t>(pw), 9, 3}, 16);
        EXPECT_EQ(log.Count("ParamIdMidiAssignmentChanged data value size is wrong for param :" + std::to_string(pw)
                            + ", is 16 should be :24"),
                  1);
        EXPECT_EQ(overlay.GetAssignment(), std::make_pair(9, 3));
        SetRecord("ParamIdMidiAssignmentChanged", {-1, -1, -1}, 24);
        EXPECT_EQ(overlay.GetAssignment(), std::make_pair(-1, -1));
        EXPECT_EQ(plain.Overlay().GetAssignment(), std::make_pair(-1, -1));

        // Learn off: no overlay; a notification without change does not touch the marks.
        Set("MIDI Assign", 0.0f);
        EXPECT_FALSE(overlay.IsLearnMode());
        EXPECT_EQ(overlay.GetOverlayColour(), MidiAssignable::kNoOverlayColour);
        Set("MIDI Assign", 1.0f, Korvane::WrapperLib::kOriginNotify);
        EXPECT_FALSE(overlay.IsLearnMode());
    });
}

TEST_F(ParamControllerTest, MappingAndTransferMarksAreKeptOnlyWithTheirCapability)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t pw = Id("Vco1_Pw");
        const uint32_t transfer = Id("TestTransfer");
        MidiAssignable& target = Widget({pw}).Overlay();
        MidiAssignable& source = Widget({Id("TestSource")}).Overlay();
        MidiAssignable& transferred = Widget({transfer}).Overlay();
        ASSERT_TRUE(target.IsMacroAssignable());
        ASSERT_TRUE(source.IsMappable());
        ASSERT_TRUE(transferred.IsTransferAssignable());

        Set("MapAssignModeOn", 1.0f);
        EXPECT_TRUE(target.IsMapAssignMode());
        EXPECT_TRUE(target.IsMacroAssignMode());
        EXPECT_TRUE(source.IsMapAssignMode());
        EXPECT_FALSE(source.IsMacroAssignMode()) << "a source is no macro target";
        EXPECT_FALSE(transferred.IsMapAssignMode());

        Set("CurrentMapAssignTargetParamId", static_cast<float>(pw));
        EXPECT_TRUE(target.IsMapAssignTarget());
        EXPECT_FALSE(source.IsMapAssignTarget());
        SetRecord("MacroAssignedParamIdChanged", {static_cast<int32_t>(pw), 1}, 8);
        EXPECT_TRUE(target.IsMacroAssigned());
        SetRecord("MacroAssignedParamIdChanged", {-1, 1}, 8);
        EXPECT_FALSE(target.IsMacroAssigned()) << "-1 clears every mark";

        mController->SetTransferSourceId(transfer);
        Set("ParamTransferAssignModeOn", 1.0f);
        EXPECT_TRUE(transferred.IsTransferAssignMode());
        EXPECT_TRUE(transferred.IsTransferTarget());
        EXPECT_FALSE(target.IsTransferAssignMode());
        EXPECT_EQ(transferred.GetOverlayColour(), MidiAssignable::kAssignedColour);
    });
}

TEST_F(ParamControllerTest, AMappedSourceIsMarkedThroughItsSingleTargetAndLeavesMapModeToAMacro)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t sourceId = Id("TestSource");
        const uint32_t pw = Id("Vco1_Pw");
        mMapping->mSource = sourceId;
        mMapping->mTarget = static_cast<int32_t>(pw);
        MidiAssignable& source = Widget({sourceId}).Overlay();

        // In map mode the source is marked when its single target is selected, unless another
        // plain parameter holds it and it is not the assignment's source.
        Set("MapAssignModeOn", 1.0f);
        Set("CurrentParamIdSelectedForMidiCCAssignment", static_cast<float>(pw));
        EXPECT_TRUE(source.IsSelected());
        mMapping->mToPlain = true;
        Set("CurrentParamIdSelectedForMidiCCAssignment", static_cast<float>(pw));
        EXPECT_FALSE(source.IsSelected());
        mMapping->SetAssignSource(static_cast<int32_t>(sourceId));
        Set("CurrentParamIdSelectedForMidiCCAssignment", static_cast<float>(pw));
        EXPECT_TRUE(source.IsSelected());

        // Mapped to a macro: map mode is available but the source takes no part in it.
        mMapping->mToMacro = true;
        Set("MapAssignModeOn", 0.5f);
        EXPECT_FALSE(source.IsMapAssignMode());
        mMapping->mToMacro = false;
        Set("MapAssignModeOn", 1.0f);
        EXPECT_TRUE(source.IsMapAssignMode());
    });
}

TEST_F(ParamControllerTest, TheWidgetFollowsChangesOfOthersButNotItsOwnAndNotificationsAsNumbers)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t pw = Id("Vco1_Pw");
        OwnerWidget& a = Widget({pw});
        OwnerWidget& b = Widget({pw});
        a.updates.clear();
        b.updates.clear();
        a.Controller()->SetValue(false, 0.25f);
        EXPECT_TRUE(a.updates.empty()) << "its own change does not come back";
        EXPECT_EQ(b.updates, std::vector<uint32_t> {pw});

        b.received.clear();
        Set("Vco1_Pw", 0.75f, Korvane::WrapperLib::kOriginNotify);
        EXPECT_EQ(b.received, (std::vector<std::pair<uint32_t, float>> {{pw, 0.75f}}));
        EXPECT_EQ(b.updates, std::vector<uint32_t> {pw}) << "a notification is no redraw";
    });
}

TEST_F(ParamControllerTest, AHostMidiChangeOfTheDefaultParameterMovesTheWidgetsEnabledParameters)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t first = Id("Vco1_Pw");
        const uint32_t second = Id("Morph");
        const uint32_t main = Id("Vco1_Coarse");
        OwnerWidget& widget = Widget({first, second});
        widget.SetDefaultParam(main);
        widget.EnableParamIndex(1, 1);
        Set("Vco1_Coarse", 0.125f, Korvane::WrapperLib::kOriginController);
        EXPECT_NE(mController->GetParamInterface(second)->GetValue().GetFloat(), 0.125f)
            << "only a host MIDI change is followed";

        Set("Vco1_Coarse", 0.125f, Korvane::WrapperLib::kOriginHostMidi);
        EXPECT_EQ(mController->GetParamInterface(first)->GetValue().GetFloat(), 0.125f);
        EXPECT_EQ(mController->GetParamInterface(second)->GetValue().GetFloat(), 0.125f);

        widget.EnableParamIndex(1, 0);
        Set("Vco1_Coarse", 0.5f, Korvane::WrapperLib::kOriginHostMidi);
        EXPECT_EQ(mController->GetParamInterface(first)->GetValue().GetFloat(), 0.5f);
        EXPECT_EQ(mController->GetParamInterface(second)->GetValue().GetFloat(), 0.125f) << "disabled entries stay";
    });
}

TEST_F(ParamControllerTest, SelectionForAssignmentAnswersWhetherTheWidgetShowsItselfSelected)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t pw = Id("Vco1_Pw");
        OwnerWidget& knob = Widget({pw});
        OwnerWidget& learnButton = Widget({Id("MIDI Assign")});
        OwnerWidget& withDefault = Widget({Id("Morph")});
        OwnerWidget& plain = Widget({Id("TestPlain")});
        withDefault.SetDefaultParam(Id("Vco1_Coarse"));

        // Outside MIDI learn and map mode nothing is shown selected.
        EXPECT_FALSE(knob.Controller()->IsSelectedForMidiAssignment());
        EXPECT_TRUE(knob.Controller()->SelectForAssignment(false, true)) << "selecting turns MIDI learn on";
        EXPECT_TRUE(knob.Controller()->IsSelectedForMidiAssignment());
        EXPECT_FALSE(learnButton.Controller()->SelectForAssignment(false, false));
        knob.Controller()->ClearMidiAssignmentSelection();
        EXPECT_FALSE(knob.Controller()->IsSelectedForMidiAssignment());
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), 0xFFFFFFFFu);

        // A widget with a default parameter selects that one, but not in map mode.
        withDefault.Controller()->SelectForAssignment(false, false);
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), Id("Vco1_Coarse"));
        mController->ClearMidiAssignTarget();
        Set("MapAssignModeOn", 1.0f);
        EXPECT_FALSE(withDefault.Controller()->SelectForAssignment(false, false));
        EXPECT_EQ(mController->GetMidiAssignTargetParamId(), 0xFFFFFFFFu);

        // Map mode without MIDI learn: a macro target answers true.
        knob.Controller()->SelectForAssignment(true, true);
        ASSERT_FALSE(mController->IsMidiAssignActive());
        EXPECT_TRUE(knob.Controller()->SelectForAssignment(false, false));
        EXPECT_FALSE(plain.Controller()->SelectForAssignment(false, false)) << "no macro target";
    });
}

TEST_F(ParamControllerTest, EveryEntryOfAWidgetKeepsItsOverlayAttachedToItsController)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        // Entries are moved as the list grows: each controller must still reach its own overlay.
        OwnerWidget& widget = Widget({Id("Vco1_Pw"), Id("Morph"), Id("Vco1_Coarse"), Id("TestPlain")});
        for (int i = 0; i < 4; ++i)
        {
            IParameterController* controller = widget.GetParamControllerAt(i);
            EXPECT_EQ(controller->mMidiAssignable, &widget.Overlay(i)) << i;
            EXPECT_EQ(widget.Overlay(i).GetParamController(), controller) << i;
        }
        widget.SetParamIdForIndex(1, Id("TestSource"), false);
        EXPECT_EQ(widget.GetParamControllerAt(1)->mMidiAssignable, &widget.Overlay(1));
        EXPECT_TRUE(widget.Overlay(1).IsMappable());
        EXPECT_FALSE(widget.Overlay(1).IsMidiAssignable());
    });
}

TEST_F(ParamControllerTest, TheControllerAnswersItsParametersListTextsAndCapabilities)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        OwnerWidget& channel = Widget({Id("MIDI Channel")});
        OwnerWidget& pw = Widget({Id("Vco1_Pw")});
        JucedGuiParamController* c = channel.Controller();
        EXPECT_EQ(c->GetNbDiscreteValues(), 17);
        Set("MIDI Channel", 1.0f);
        EXPECT_EQ(c->GetDiscreteIndex(), 16);
        EXPECT_EQ(c->GetValueText(), "16");
        Set("MIDI Channel", 0.5f);
        EXPECT_EQ(c->GetDiscreteIndex(), 8);
        EXPECT_EQ(c->GetDescription(), "Defines the instrument input MIDI channel");
        EXPECT_TRUE(c->HasName());

        JucedGuiParamController* p = pw.Controller();
        EXPECT_EQ(p->GetUnit(), "%");
        EXPECT_TRUE(p->IsMidiAssignable());
        EXPECT_TRUE(p->IsMappingTarget());
        EXPECT_FALSE(p->IsMappingSource());
        EXPECT_FALSE(p->IsTransferAssignable());
        EXPECT_EQ(p->GetDiscreteIndex(), 0);
        pw.text = "42";
        EXPECT_EQ(p->GetValueText(), "42 %") << "the widget's own number with the unit";
        const auto [data, size] = p->GetData();
        ASSERT_EQ(size, sizeof(float));
        EXPECT_EQ(*static_cast<const float*>(data), p->GetValue());
        EXPECT_EQ(p->GetDataAsString(), "") << "a float is no text";
        EXPECT_FALSE(p->IsControllerBusy());
        EXPECT_EQ(p->GetPresetManagerState(), 0);
        mController->GetPresetManager()->SetState(3);
        EXPECT_EQ(p->GetPresetManagerState(), 3);

        OwnerWidget& name = Widget({Id("MidiControllerName")});
        const char text[] = "Pellorn 3\0tail";
        name.Controller()->SetData(text, sizeof(text), false);
        EXPECT_EQ(name.Controller()->GetDataAsString(), "Pellorn 3");
    });
}

TEST_F(ParamControllerTest, InMidiLearnAKnobIsTintedWithTheOverlayColourAndUntintedAfterwards)
{
    CopyProductGui();
    OpenWithBuilder();
    Steinberg::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] {
        auto* knob = dynamic_cast<Korvane::JuceKorvaneLib::Knob*>(
            mController->GetViewComp()->GetChildComponent("Vco1_Pw", true));
        ASSERT_NE(knob, nullptr);
        ASSERT_TRUE(knob->GetMidiAssignable(IViewControlled::kNoParam).IsMidiAssignable());
        const auto snapshot = [&] { return knob->createComponentSnapshot(knob->getLocalBounds(), true, 1.0f); };
        const juce::Image plain = snapshot();
        Set("MIDI Assign", 1.0f);
        const juce::Image tinted = snapshot();
        const juce::Colour overlay(MidiAssignable::kAssignableColour);
        int checked = 0;
        for (int y = 0; y < plain.getHeight(); y += 7)
            for (int x = 0; x < plain.getWidth(); x += 7)
            {
                const juce::Colour expected = plain.getPixelAt(x, y).overlaidWith(overlay);
                const juce::Colour seen = tinted.getPixelAt(x, y);
                ASSERT_NEAR(seen.getRed(), expected.getRed(), 3) << x << "," << y;
                ASSERT_NEAR(seen.getGreen(), expected.getGreen(), 3) << x << "," << y;
                ASSERT_NEAR(seen.getBlue(), expected.getBlue(), 3) << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 0);
        Set("MIDI Assign", 0.0f);
        const juce::Image after = snapshot();
        EXPECT_EQ(after.getPixelAt(plain.getWidth() / 2, plain.getHeight() / 2),
                  plain.getPixelAt(plain.getWidth() / 2, plain.getHeight() / 2));
    });
    view->release();
}

TEST_F(ParamControllerTest, WidgetWritesReachTheParameterWithinTheRangeAndNotANumberIsRefused)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        IParameterController* controller = Widget({Id("Vco1_Pw")}).Controller();
        for (const auto& [written, stored] :
             std::vector<std::pair<float, float>> {{1.5f, 1.0f}, {-0.25f, 0.0f}, {0.4f, 0.4f}, {1.0e30f, 1.0f}})
        {
            controller->SetValue(true, written);
            EXPECT_FLOAT_EQ(controller->GetValue(), stored) << written;
        }
        controller->SetValue(true, 0.4f);
        controller->SetValue(true, std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ(controller->GetValue(), 0.4f);
    });
}

TEST_F(ParamControllerTest, ClicksAreTakenForAssignmentOnlyWhileAnAssignmentModeShows)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        const uint32_t pw = Id("Vco1_Pw");
        IParameterController* controller = Widget({pw}).Controller();
        EXPECT_FALSE(controller->InterceptMouseDown(false, false));
        Set("MIDI Assign", 1.0f);
        EXPECT_TRUE(controller->InterceptMouseDown(false, false));
        Set("MIDI Assign", 0.0f);
        EXPECT_FALSE(controller->InterceptMouseDown(true, false));
    });
}

TEST_F(ParamControllerTest, WidgetsReadTheDescriptorsMapping)
{
    OpenWithBuilder();
    OnMessageThread([&] {
        IParameterController* controller = Widget({Id("Vco1_Pw")}).Controller();
        ASSERT_NE(controller->GetMapping(), nullptr);
        EXPECT_FLOAT_EQ(controller->GetMapping()->MapPosition(0.0f), controller->GetMapping()->mMin);
    });
}
