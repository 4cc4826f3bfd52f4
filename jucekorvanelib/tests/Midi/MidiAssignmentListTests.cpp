// The MIDI page's assignment list and its cells: rows by channel and controller, MIDI learn from
// the list, range drags, channel and controller moves, deletes, keys, and menus whose answers
// come after the rows changed.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/GeneralWidgetTestSupport.h"
#include "support/WindowInputSupport.h"

#include "Midi/IMidiAssignmentManager.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/MenuRunner.h"
#include "widgets/buttons/Button.h"
#include "widgets/midi/MidiAssignmentResultList.h"

#include <math/mapping/PotardMappingHolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

using namespace Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using GeneralWidgetTest::MouseAt;
using Slot = MidiAssignmentResultList::Slot;

namespace
{
/// An assignment manager with MIDI learn and parameter names, without a host.
class LearnManager : public IMidiAssignmentManager
{
public:
    bool IsChannelPressureController(int32_t c) const override { return c == 128; }
    bool IsPitchBendController(int32_t c) const override { return c == 129; }
    bool CheckMidiAssignmentDimensions(int32_t, int32_t) const override { return true; }
    bool IsMidiAssignActive() const override { return learn; }
    void SetMidiAssignMode(bool on) override { learn = on; }
    int32_t GetSelectedParamIdForAssignment() const override { return selected; }
    void SelectParamForAssignment(int32_t paramId, bool layout) override
    {
        selected = paramId;
        for (IListener* listener : std::vector<IListener*>(listeners.begin(), listeners.end()))
            listener->OnParamSelectedForAssignment(paramId, layout);
    }
    int32_t GetMidiLearnParamId() const override { return -1; }
    int32_t GetAssignmentChangedParamId() const override { return 9000; }
    std::string GetParamName(int32_t id) const override { return "P" + std::to_string(id); }
    /// A user configuration "Mine" with the given slots (cc, channel, param) made current.
    void Current(const std::vector<std::tuple<int32_t, int32_t, int32_t>>& slots)
    {
        MidiAssignmentConfig config;
        config.SetName("Mine");
        config.factory = false;
        for (const auto& [cc, channel, param] : slots)
            config.AssignCC(cc, channel, param, false);
        AddMIDIConfig({"Mine", false}, config, false);
        SelectMIDIConfig({"Mine", false});
        NotifyListeners();
    }
    int32_t ParamOn(int32_t cc, int32_t channel) const
    {
        int32_t paramId = -1, takeover = 0;
        float min = 0.0f, max = 1.0f;
        bool relative = false;
        GetCCAssignment(cc, channel, false, paramId, min, max, relative, takeover);
        return paramId;
    }
    bool learn = false;
    int32_t selected = -1;
};

/// A parameter "Cutoff <id>" shown from 20 to 20000 "Hz" (linear), MIDI-assignable unless listed.
class MidiParamController : public DUI::IParameterController
{
public:
    MidiParamController(uint32_t id, bool assignable) : IParameterController(id), mAssignable(assignable)
    {
        mMapping.mMin = 20.0f;
        mMapping.mMax = 20000.0f;
        mMapping.mPrecision = 0;
    }
    float GetValue() const override { return 0.0f; }
    bool IsDiscrete() const override { return false; }
    int GetNbDiscreteValues() const override { return 0; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return "Cutoff " + std::to_string(mParamId); }
    std::string GetDisplayName() const override { return GetName(); }
    std::string GetLeadingText() const override { return "F1 "; }
    std::string GetUnit() const override { return " Hz"; }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return {}; }
    std::size_t GetDataSize() const override { return 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void*, std::size_t, bool) override {}
    void SetValue(bool, float) override {}
    bool IsMidiAssignable() const override { return mAssignable; }
    const Korvane::MappingTools::PotardMappingHolder* GetMapping() const override { return &mMapping; }

private:
    bool mAssignable;
    Korvane::MappingTools::PotardMappingHolder mMapping;
};

class MidiParamGenerator : public DUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled*) override
    {
        ++created;
        return std::make_unique<MidiParamController>(id, refused.count(id) == 0);
    }
    void RetargetParamController(DUI::IParameterController* c, uint32_t id) override
    {
        if (c != nullptr)
            c->SetParamId(id);
    }
    std::set<uint32_t> refused;
    int created = 0;
};

class MidiListPresets : public IPresetManager
{
public:
    std::vector<uint32_t> GetParamIds(int) const override { return ids; }
    std::vector<uint32_t> ids;
};

/// The list in a panel beside its "Midi Assign From List" button, over a learning manager.
class MidiListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tests::EnsureJuce();
        mPanel.setSize(400, 600);
        auto button = std::make_unique<Button>("Midi Assign From List", 0);
        mButton = button.get();
        mPanel.addAndMakeVisible(*button);
        mPanel.AddChildComponent(std::move(button));
        mList = MakeList(false);
        SetPopupMenuRunner(nullptr);
    }
    void TearDown() override { SetPopupMenuRunner(nullptr); }
    std::unique_ptr<MidiAssignmentResultList> MakeList(bool layout, float fontSize = 12.0f, float rowHeight = 20.0f)
    {
        SResultListInfos infos;
        infos.font = "Inter";
        infos.fontSize = fontSize;
        infos.rowHeight = rowHeight;
        MidiAssignmentListStyle style;
        style.sliderMargin = 2;
        style.layoutFlag = layout;
        auto list = std::make_unique<MidiAssignmentResultList>("MidiList", infos, &mPresets, mManager, &mGenerator, style);
        list->setBounds(0, 0, 400, 20);
        mPanel.addAndMakeVisible(*list);
        list->UpdateAfterChildrenLoading();
        list->InitAfterAllGUILoaded();
        return list;
    }
    std::vector<std::string> Row(int row, const MidiAssignmentResultList* list = nullptr) const
    {
        const auto& l = list != nullptr ? *list : *mList;
        std::vector<std::string> texts;
        for (int c = 0; c < 3; ++c)
            texts.push_back(l.GetCellText(row, c));
        if (row < static_cast<int>(l.GetRows().size()) && l.GetRows()[static_cast<std::size_t>(row)].mCCCell)
            texts[1] = l.GetRows()[static_cast<std::size_t>(row)].mCCCell->mCommittedText;
        return texts;
    }
    void Pump(int ms = 80) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    LearnManager mManager;
    MidiParamGenerator mGenerator;
    MidiListPresets mPresets;
    DUI::SmartComponent mPanel {"Panel"};
    Button* mButton = nullptr;
    std::unique_ptr<MidiAssignmentResultList> mList;
};
} // namespace

TEST_F(MidiListTest, RowsComeByChannelThenControllerWithTheirCellsAndTexts)
{
    mManager.Current({{7, 3, 1234}, {20, 1, 55}});
    ASSERT_EQ(mList->GetRows().size(), 2u);
    EXPECT_EQ(Row(0), (std::vector<std::string> {"2", "20", "F1 Cutoff 55"}));
    EXPECT_EQ(Row(1), (std::vector<std::string> {"4", "7", "F1 Cutoff 1234"}));
    const MidiAssignmentRow& row = mList->GetRows()[1];
    EXPECT_EQ(row.mMinSlider->GetComponentName(), "Param_1234_Min_Slider");
    EXPECT_EQ(row.mMaxSlider->GetComponentName(), "Param_1234_Max_Slider");
    EXPECT_EQ(row.mChannelCell->GetComponentName(), "Channel_Selector_1234");
    EXPECT_EQ(row.mCCCell->GetComponentName(), "CC_Selector_1234");
    EXPECT_EQ(row.mMaxSlider->GetValue(), 1.0f);
    EXPECT_EQ(row.mMaxSlider->GetText(), "20000 Hz");
    EXPECT_THROW(mList->GetCellText(0, 5), std::exception);
    EXPECT_EQ(mList->getHeight(), 2 * mList->GetRowHeight());

    mManager.Current({});
    EXPECT_TRUE(mList->GetRows().empty());
    EXPECT_EQ(mList->getHeight(), mList->GetRowHeight()) << "an empty list is one row high";
}

TEST_F(MidiListTest, LearningFromTheListGivesAPlaceholderThatTheAssignmentFillsWithinATick)
{
    mPresets.ids = {10, 11, 12};
    mGenerator.refused = {11};
    mManager.Current({});
    SetPopupMenuRunner([](const juce::PopupMenu& menu) {
        EXPECT_EQ(GetMenuItemTexts(menu), (std::vector<std::string> {"F1 Cutoff 10", "F1 Cutoff 12"}));
        return 2;
    });
    mList->onSmartComponentClicked(mButton, MouseAt(*mButton, {1.0f, 1.0f}));
    EXPECT_EQ(mManager.selected, 12);
    ASSERT_EQ(mList->GetRows().size(), 1u);
    EXPECT_EQ(Row(0), (std::vector<std::string> {"-", "-", "F1 Cutoff 12"}));
    EXPECT_FALSE(mList->isTimerRunning(MidiAssignmentResultList::kPendingTimer)) << "nothing waits: no tick";

    // CC 74 on channel 1 arrives for it.
    mManager.SetMIDICCAssigned(12, 74, 0, false, true);
    EXPECT_TRUE(mList->HasPendingRow());
    EXPECT_TRUE(mList->isTimerRunning(MidiAssignmentResultList::kPendingTimer)) << "the row waits for a tick";
    mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
    EXPECT_EQ(Row(0), (std::vector<std::string> {"1", "74", "F1 Cutoff 12"}));
    EXPECT_FALSE(mList->isTimerRunning(MidiAssignmentResultList::kPendingTimer)) << "rebuilt: the ticks stop";
    EXPECT_NE(mList->GetRows()[0].mMinSlider, nullptr);

    // Dragging "Max" to 0.5 stores 64 (0.5 × 127 rounded half away from zero).
    mList->GetRows()[0].mMaxSlider->SetValue(0.5f);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(74).max, 64);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(74).min, 0);
    EXPECT_EQ(mList->GetRows()[0].mMaxSlider->GetText(), "10010 Hz");
    mList->GetRows()[0].mMinSlider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(74).min, 0) << "NaN is refused";
    mList->GetRows()[0].mMinSlider->SetValue(7.0f);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(74).min, 127) << "clamped to 1";
}

// Controls clicked in learn mode one after the other, each then learning its controller, with
// the list's tick coming after each assignment, after the next click, or only at the end: every
// control keeps its row with its controller, in the order learnt, and the last one clicked waits
// in a row of its own. So do two slots given to other parameters before one tick.
TEST_F(MidiListTest, EveryLearntControlKeepsItsRowWhereverTheListsTickFalls)
{
    enum Tick
    {
        kAfterEachAssignment,
        kAfterTheNextClick,
        kAtTheEnd
    };
    for (const Tick tick : {kAfterEachAssignment, kAfterTheNextClick, kAtTheEnd})
    {
        SCOPED_TRACE(testing::Message() << "tick " << int(tick));
        mManager.Current({{1, 0, 100}});
        const std::vector<int32_t> learnt = {20, 21, 22, 23};
        for (std::size_t i = 0; i < learnt.size(); ++i)
        {
            mManager.SelectParamForAssignment(learnt[i], false);
            if (tick == kAfterTheNextClick)
                mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
            mManager.SetMIDICCAssigned(learnt[i], learnt[i], 0, false, true);
            if (tick == kAfterEachAssignment)
                mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
        }
        mManager.SelectParamForAssignment(99, false);
        ASSERT_EQ(mList->GetRows().size(), learnt.size() + 2) << "each learnt control and the waiting one";
        mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
        ASSERT_EQ(mList->GetRows().size(), learnt.size() + 2);
        EXPECT_EQ(Row(0), (std::vector<std::string> {"1", "1", "F1 Cutoff 100"}));
        for (std::size_t i = 0; i < learnt.size(); ++i)
        {
            const std::string id = std::to_string(learnt[i]);
            EXPECT_EQ(Row(static_cast<int>(i) + 1), (std::vector<std::string> {"1", id, "F1 Cutoff " + id}));
            EXPECT_NE(mList->GetRows()[i + 1].mMaxSlider, nullptr) << id;
        }
        EXPECT_EQ(Row(static_cast<int>(learnt.size()) + 1), (std::vector<std::string> {"-", "-", "F1 Cutoff 99"}));
        EXPECT_EQ(mList->GetSelection(), std::vector<int> {static_cast<int>(learnt.size()) + 1});
    }

    mManager.Current({{1, 0, 100}, {2, 0, 101}});
    mManager.SetMIDICCAssigned(30, 1, 0, false, true);
    mManager.SetMIDICCAssigned(31, 2, 0, false, true);
    mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
    ASSERT_EQ(mList->GetRows().size(), 2u);
    EXPECT_EQ(Row(0), (std::vector<std::string> {"1", "1", "F1 Cutoff 30"}));
    EXPECT_EQ(Row(1), (std::vector<std::string> {"1", "2", "F1 Cutoff 31"}));
}

// The knobs of a keyboard learnt while learn stays on: a second knob learnt to a parameter that
// has one takes it over (the first knob's slot goes), a knob turned again while its former
// parameter is still selected takes it back, and two knobs turned before one tick (the second
// one's parameter selected) pass it on twice. After each step, whether the list's tick comes
// after it or only at the end, every row with a controller shows an assignment in force and
// every assignment in force has its row.
TEST_F(MidiListTest, TheRowsShowTheAssignmentsInForceWhenKnobsAreLearntAgain)
{
    // As the controller's side learns a controller that comes while a parameter is selected.
    const auto learn = [this](int32_t cc) {
        const int32_t target = mManager.selected;
        const auto current = mManager.GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(target, false);
        if (current.size() == 1 && current.front() == std::make_pair(cc, 0))
            return;
        const int32_t previous = mManager.ParamOn(cc, 0);
        if (previous != -1 && previous != target)
            mManager.SetMIDICCAssigned(previous, -1, -1, false, false);
        mManager.SetMIDICCAssigned(target, cc, 0, false, true);
    };
    constexpr int32_t kPw1 = 3, kPw2 = 8;
    struct Step
    {
        const char* name;
        int32_t selected; ///< the parameter selected before the knobs come (-1: as it was)
        std::vector<int32_t> knobs;
    };
    const std::vector<Step> steps = {
        {"knob 1 learnt to PW 1", kPw1, {74}},
        {"knob 2 learnt to PW 1 as well", kPw1, {71}},
        {"knob 1 turned again", -1, {74}},
        {"knob 3 learnt to PW 2", kPw2, {76}},
        {"knobs 1 and 3 together", -1, {74, 76}},
        {"knob 2 turned", -1, {71}},
    };
    for (const bool tickAfterEach : {true, false})
    {
        SCOPED_TRACE(tickAfterEach ? "a tick after each step" : "one tick at the end");
        // The keyboard's configuration: its knobs on the filters.
        mManager.Current({{74, 0, 25}, {71, 0, 26}, {76, 0, 32}});
        const auto check = [this](const char* name) {
            SCOPED_TRACE(name);
            std::set<std::tuple<int32_t, int32_t, int32_t>> shown, inForce;
            for (const MidiAssignmentRow& row : mList->GetRows())
                if (row.mCC != -1)
                    shown.emplace(row.mCC, row.mChannel, row.mParamId);
            for (const auto& [key, slot] : mManager.GetCurrentMIDIConfig(false).ccAssignments)
                if (slot.paramId != -1)
                    inForce.emplace(key % MidiAssignmentConfig::kNbControllersPerChannel,
                                    key / MidiAssignmentConfig::kNbControllersPerChannel, slot.paramId);
            EXPECT_EQ(shown, inForce);
        };
        for (const Step& step : steps)
        {
            if (step.selected != -1)
                mManager.SelectParamForAssignment(step.selected, false);
            for (const int32_t knob : step.knobs)
                learn(knob);
            if (tickAfterEach)
            {
                mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
                check(step.name);
            }
        }
        mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
        check("at the end");
        EXPECT_EQ(mManager.ParamOn(71, 0), kPw2);
        EXPECT_EQ(mManager.ParamOn(74, 0), -1);
        EXPECT_EQ(mManager.ParamOn(76, 0), -1);
    }
}

TEST_F(MidiListTest, DeletingRowsTakesAwayTheirOwnSlotsOnly)
{
    // Parameter 5 is on two slots; the first row of it and the row of 6 are deleted.
    MidiAssignmentConfig config;
    config.SetName("Mine");
    auto slot = [&config](int32_t cc, int32_t param, bool nonExclusive) {
        CCAssignment entry;
        entry.paramId = param;
        entry.nonExclusive = nonExclusive;
        config.ccAssignments[MidiAssignmentConfig::CCKey(cc, 0)] = entry;
        config.AddParamRef(param, MidiAssignmentConfig::CCKey(cc, 0), kAssignmentCC);
    };
    slot(10, 5, false);
    slot(11, 5, true);
    slot(12, 6, false);
    mManager.AddMIDIConfig({"Mine", false}, config, false);
    mManager.SelectMIDIConfig({"Mine", false});
    mManager.NotifyListeners();
    ASSERT_EQ(mManager.ParamOn(10, 0), 5);
    ASSERT_EQ(mManager.ParamOn(11, 0), 5);
    ASSERT_EQ(mList->GetRows().size(), 3u);

    mList->AddToSelection(2);
    mList->AddToSelection(0);
    mList->DeleteSelectedRows();
    EXPECT_EQ(mManager.ParamOn(10, 0), -1);
    EXPECT_EQ(mManager.ParamOn(12, 0), -1);
    EXPECT_EQ(mManager.ParamOn(11, 0), 5) << "the parameter keeps its other slot";
    ASSERT_EQ(mList->GetRows().size(), 1u);
    EXPECT_EQ(mList->GetRows()[0].mCC, 11);
    EXPECT_TRUE(mList->GetSelection().empty());
}

TEST_F(MidiListTest, ASelectionFollowsItsSlotsAcrossARebuild)
{
    mManager.Current({{1, 0, 1}, {2, 0, 2}, {3, 0, 3}});
    mList->AddToSelection(2);
    mManager.Current({{3, 0, 3}});
    EXPECT_EQ(mList->GetSelection(), std::vector<int> {0});
    mManager.Current({{9, 0, 9}});
    EXPECT_TRUE(mList->GetSelection().empty()) << "no index outlives its row";
}

TEST_F(MidiListTest, ChannelAndControllerCellsMoveTheRowsSlotAndFreeTheTarget)
{
    mManager.Current({{7, 0, 1}, {7, 2, 2}, {30, 0, 3}});
    mManager.SetCCRange(7, 0, false, 0.25f, 0.75f);
    // Channel 3 for the row of parameter 1: parameter 2 loses that slot only.
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 3; });
    const int row = mList->FindRow({7, 0});
    ASSERT_GE(row, 0);
    mList->GetRows()[static_cast<std::size_t>(row)].mChannelCell->mouseUp(
        MouseAt(*mList->GetRows()[static_cast<std::size_t>(row)].mChannelCell, {1.0f, 1.0f}));
    EXPECT_EQ(mManager.ParamOn(7, 2), 1);
    EXPECT_EQ(mManager.ParamOn(7, 0), -1);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(MidiAssignmentConfig::CCKey(7, 2)).max, 95)
        << "the range comes along";
    mList->timerCallback(MidiAssignmentResultList::kPendingTimer);

    // Typing 200 in the CC cell of parameter 3 gives it controller 127; Escape brings back the number.
    const int third = mList->FindRow({30, 0});
    ASSERT_GE(third, 0);
    MidiAssignementCC& cell = *mList->GetRows()[static_cast<std::size_t>(third)].mCCCell;
    cell.SetTextBoxText("200");
    cell.Commit();
    EXPECT_EQ(mManager.ParamOn(127, 0), 3);
    EXPECT_EQ(mManager.ParamOn(30, 0), -1);
    mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
    const int moved = mList->FindRow({127, 0});
    ASSERT_GE(moved, 0);
    MidiAssignementCC& fresh = *mList->GetRows()[static_cast<std::size_t>(moved)].mCCCell;
    EXPECT_EQ(fresh.mCommittedText, "127");
}

TEST_F(MidiListTest, AMenuAnsweredAfterTheRowsChangedActsOnTheSlotItWasOpenedFor)
{
    mManager.Current({{1, 0, 1}, {2, 0, 2}});
    // The row menu of row 1 is open while a new configuration puts other rows in place.
    int answered = 0;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        ++answered;
        EXPECT_EQ(GetMenuItemTexts(menu), (std::vector<std::string> {"Absolute", "Relative", "Delete", "Change Parameter"}));
        return 2;
    }, true);
    mList->AddToSelection(1);
    mList->OnRowEvent(ResultList::kPopupClick, 1, 0, {});
    mManager.Current({{2, 0, 2}, {5, 0, 5}, {6, 0, 6}});
    Pump();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(2).isRelative, 1);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(5).isRelative, 0);

    // The list goes while the channel menu is open: the answer does nothing.
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 9; }, true);
    const int row = mList->FindRow({5, 0});
    mList->GetRows()[static_cast<std::size_t>(row)].mChannelCell->mouseUp(
        MouseAt(*mList->GetRows()[static_cast<std::size_t>(row)].mChannelCell, {1.0f, 1.0f}));
    mList.reset();
    Pump();
    EXPECT_EQ(mManager.ParamOn(5, 0), 5);
    EXPECT_EQ(mManager.ParamOn(5, 8), -1);
}

TEST_F(MidiListTest, KeysSelectAllClearAndDeleteExceptInControllerEditMode)
{
    mManager.Current({{1, 0, 1}, {2, 0, 2}});
    const juce::KeyPress selectAll('a', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE(mList->keyPressed(selectAll));
    EXPECT_EQ(mList->GetSelection(), (std::vector<int> {0, 1}));
    EXPECT_TRUE(mList->keyPressed(selectAll));
    EXPECT_TRUE(mList->GetSelection().empty());
    mList->keyPressed(selectAll);
    mList->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(mList->GetSelection().empty());
    mList->AddToSelection(0);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(mManager.ParamOn(1, 0), -1);
    mList->AddToSelection(0);
    EXPECT_TRUE(mList->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(mManager.ParamOn(2, 0), -1);

    // The layout list: editable slots only, nothing deleted, the cells read-only.
    MidiAssignmentConfig layout;
    layout.SetName("Pellorn 3");
    layout.factory = true;
    layout.ccAssignments[MidiAssignmentConfig::CCKey(21, 0)] = CCAssignment {};
    layout.ccAssignments[MidiAssignmentConfig::CCKey(21, 0)].editable = true;
    layout.ccAssignments[MidiAssignmentConfig::CCKey(22, 0)] = CCAssignment {};
    mManager.AddMIDIConfig({"Pellorn 3", true}, layout, true);
    mManager.SelectMIDILayout("Pellorn 3");
    auto edit = MakeList(true);
    edit->OnMIDILayoutChanged();
    ASSERT_EQ(edit->GetRows().size(), 1u);
    EXPECT_EQ(edit->GetRows()[0].mCC, 21);
    EXPECT_FALSE(edit->GetRows()[0].mChannelCell->isEnabled());
    EXPECT_FALSE(edit->GetRows()[0].mCCCell->isEnabled());
    edit->AddToSelection(0);
    EXPECT_TRUE(edit->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(edit->GetRows().size(), 1u);
    EXPECT_EQ(GetMenuItemTexts(edit->BuildRowMenu(0))[2], "Delete");
    EXPECT_FALSE(FindMenuItem(edit->BuildRowMenu(0), {"Delete"})->isEnabled);
}

TEST_F(MidiListTest, HidingTheListEndsLearningAndDropsRowsWithoutController)
{
    mManager.Current({{1, 0, 1}});
    mManager.learn = true;
    mManager.SelectParamForAssignment(44, false);
    ASSERT_EQ(mList->GetRows().size(), 2u);
    mManager.UnassignMIDICC(1, 0, false);
    ASSERT_EQ(mList->GetRows().size(), 2u) << "a removed assignment stays visible, blanked";
    EXPECT_EQ(Row(0), (std::vector<std::string> {"-", "-", "F1 Cutoff 1"}));
    mList->SetShown(false);
    EXPECT_FALSE(mManager.learn);
    EXPECT_EQ(mManager.selected, -1);
    EXPECT_TRUE(mList->GetRows().empty());
}

namespace
{
/// The list in a desktop window, its cells clicked and typed into through the window's peer (the
/// keys need the display's keyboard focus: the build runs these tests on a display of their own).
class MidiCellEntryTest : public MidiListTest
{
protected:
    void TearDown() override
    {
        mPanel.removeFromDesktop();
        MidiListTest::TearDown();
    }
    /// Puts the panel on the desktop and waits, at most 2 s, for the display's keyboard focus.
    ::testing::AssertionResult Show()
    {
        Tests::IgnoreXErrors();
        mPanel.addToDesktop(0);
        mPanel.setVisible(true);
        mPanel.toFront(true);
        return Until([this] { return mPanel.getPeer() != nullptr && mPanel.getPeer()->isFocused(); }, "the window's focus");
    }
    static ::testing::AssertionResult Until(const std::function<bool()>& done, const char* what)
    {
        return Tests::MessagesUntil(done, what);
    }
    void Click(juce::Component& c)
    {
        const auto at = mPanel.getLocalPoint(&c, c.getLocalBounds().getCentre());
        ASSERT_TRUE(mClicks.Click(mPanel, at.x, at.y)) << "the window has no peer";
    }
    void Press(const juce::KeyPress& key) { mPanel.getPeer()->handleKeyPress(key); }
    /// The pointer moved over `c` (no button held), as the display tells it.
    void MoveOver(juce::Component& c)
    {
        const auto at = mPanel.getLocalPoint(&c, c.getLocalBounds().getCentre());
        juce::Desktop::setMousePosition(mPanel.localPointToGlobal(at));
        mPanel.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {}, 0.0f, 0.0f,
                                           juce::Time::currentTimeMillis());
    }
    Tests::PeerClicks mClicks;
};
} // namespace

// A CC cell paints its number at rest where its entry's editor paints it (font, justification,
// insets, vertical place): the cell once drew it 4-5 px lower at rest than while edited. Every
// pixel but the caret's columns is the same while edited (after End, nothing selected) and at rest
// after Return and a click elsewhere, the pointer over the cell in both.
TEST_F(MidiCellEntryTest, ACCCellPaintsItsNumberAtRestWhereItsEntryDoes)
{
    mManager.Current({{7, 0, 1}, {64, 0, 3}});
    mList->setSize(400, 2 * mList->GetRowHeight());
    ASSERT_TRUE(Show());
    for (std::size_t i = 0; i < mList->GetRows().size(); ++i)
    {
        MidiAssignementCC& cell = *mList->GetRows()[i].mCCCell;
        SCOPED_TRACE(cell.mCommittedText);
        MoveOver(cell);
        const juce::Image first = cell.createComponentSnapshot(cell.getLocalBounds(), true, 1.0f);
        Click(cell);
        ASSERT_NE(cell.GetLiveEditor(), nullptr) << "the click started no entry";
        ASSERT_TRUE(Until([&] { return cell.GetLiveEditor()->hasKeyboardFocus(true); }, "the entry's keyboard"));
        Press(juce::KeyPress(juce::KeyPress::endKey));
        const juce::Image editing = cell.createComponentSnapshot(cell.getLocalBounds(), true, 1.0f);
        const juce::Rectangle<int> caret = cell.getLocalArea(cell.GetLiveEditor(), cell.GetLiveEditor()->getCaretRectangle());
        // Return validates; a click on the panel below the list ends the entry.
        Press(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(mClicks.Click(mPanel, 390, 500));
        ASSERT_TRUE(Until([&] { return cell.GetLiveEditor() == nullptr; }, "the entry ends"));
        MoveOver(cell);
        const juce::Image rest = cell.createComponentSnapshot(cell.getLocalBounds(), true, 1.0f);
        int differing = 0, inked = 0;
        for (int y = 0; y < rest.getHeight(); ++y)
            for (int x = 0; x < rest.getWidth(); ++x)
                if (x < caret.getX() - 1 || x > caret.getRight())
                {
                    differing += rest.getPixelAt(x, y) != editing.getPixelAt(x, y) ? 1 : 0;
                    differing += first.getPixelAt(x, y) != editing.getPixelAt(x, y) ? 1 : 0;
                    inked += rest.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
                }
        EXPECT_EQ(differing, 0) << "pixels at rest that differ from the entry's";
        EXPECT_GT(inked, 0) << "no number painted";
        EXPECT_EQ(cell.mCommittedText, std::to_string(mList->GetRows()[i].mCC));
    }
}

namespace
{
/// The rows (first, last) of `image` within columns [x0, x1) and rows [y0, y1) that hold ink
/// (pixels at least half opaque; the cells and the list paint no background here). {-1, -1} when
/// none does.
std::pair<int, int> InkRows(const juce::Image& image, int x0, int x1, int y0, int y1)
{
    std::pair<int, int> rows {-1, -1};
    for (int y = std::max(0, y0); y < std::min(y1, image.getHeight()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, image.getWidth()); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c.getAlpha() > 127)
            {
                rows.first = rows.first < 0 ? y : rows.first;
                rows.second = y;
                break;
            }
        }
    return rows;
}
} // namespace

// A CC cell's number stands whole on its row's line, as the Ch number beside it: same top and
// foot within a pixel, at rest and while it is edited, at the list's sizes and at the MIDI page's
// (it once sat lower: its top indent was set for the font it had before the list's, and the
// editor centred the line again under that indent).
TEST_F(MidiCellEntryTest, ACCCellsNumberStandsOnTheRowsLineLikeTheChannels)
{
    struct Case
    {
        float fontSize, rowHeight;
    };
    ASSERT_TRUE(Show());
    for (const Case& c : {Case {12.0f, 20.0f}, Case {13.0f, 24.0f}, Case {16.0f, 20.0f}})
    {
        SCOPED_TRACE("font " + std::to_string(c.fontSize) + ", row " + std::to_string(c.rowHeight));
        mList = MakeList(false, c.fontSize, c.rowHeight);
        mManager.Current({{76, 0, 1}});
        mList->setSize(400, mList->GetRowHeight());
        const int h = mList->GetRowHeight();
        MidiAssignementCC& cell = *mList->GetRows().front().mCCCell;
        const juce::Rectangle<int> ch = mList->GetRows().front().mChannelCell->getBounds();
        // The Ch number, painted by the list (its line under the row left out).
        const juce::Image list = mList->createComponentSnapshot(mList->getLocalBounds(), true, 1.0f);
        const auto channel = InkRows(list, ch.getX(), ch.getRight(), 0, h - 1);
        ASSERT_GE(channel.first, 0) << "no Ch number painted";
        const auto expectNumberOnTheLine = [&](const char* when) {
            const juce::Image image = cell.createComponentSnapshot(cell.getLocalBounds(), true, 1.0f);
            int caret0 = image.getWidth(), caret1 = image.getWidth();
            if (auto* editor = cell.GetLiveEditor())
            {
                const auto caret = cell.getLocalArea(editor, editor->getCaretRectangle());
                caret0 = caret.getX() - 1;
                caret1 = caret.getRight() + 1;
            }
            auto number = InkRows(image, 0, caret0, 0, image.getHeight());
            const auto right = InkRows(image, caret1, image.getWidth(), 0, image.getHeight());
            if (number.first < 0 || (right.first >= 0 && right.first < number.first))
                number.first = right.first;
            number.second = std::max(number.second, right.second);
            ASSERT_GE(number.first, 0) << when << ": no CC number painted";
            const int top = number.first + cell.getY(), foot = number.second + cell.getY();
            EXPECT_NEAR(top, channel.first, 1) << when << ": the number's top against the Ch number's";
            EXPECT_NEAR(foot, channel.second, 1) << when << ": the number's foot against the Ch number's";
            EXPECT_LT(number.second, image.getHeight() - 1) << when << ": the number is cut at the cell's foot";
        };
        expectNumberOnTheLine("at rest");
        Click(cell);
        ASSERT_NE(cell.GetLiveEditor(), nullptr) << "the click started no entry";
        ASSERT_TRUE(Until([&] { return cell.GetLiveEditor()->hasKeyboardFocus(true); }, "the entry's keyboard"));
        Press(juce::KeyPress(juce::KeyPress::endKey));
        expectNumberOnTheLine("while edited");
        Press(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(mClicks.Click(mPanel, 390, 500));
        ASSERT_TRUE(Until([&] { return cell.GetLiveEditor() == nullptr; }, "the entry ends"));
    }
}

// What is typed into a CC cell through its editor and validated by Return: the cell's filter takes
// letters out, and text that holds no number then leaves the row its controller (it once moved to
// controller 0).
TEST_F(MidiCellEntryTest, ACCCellTypedWhatHoldsNoNumberKeepsItsController)
{
    struct Case
    {
        const char* typed;
        int32_t cc; ///< The row's controller after Return.
    };
    ASSERT_TRUE(Show());
    for (const Case& c : {Case {"abc", 30}, Case {"x7", 7}, Case {"", 30}})
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        mManager.Current({{30, 0, 3}});
        mList->timerCallback(MidiAssignmentResultList::kPendingTimer);
        MidiAssignementCC& cell = *mList->GetRows().front().mCCCell;
        Click(cell);
        ASSERT_NE(cell.GetLiveEditor(), nullptr) << "the click started no entry";
        ASSERT_TRUE(Until([&] { return cell.GetLiveEditor()->hasKeyboardFocus(true); }, "the entry's keyboard"));
        Press(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        Press(juce::KeyPress(juce::KeyPress::deleteKey));
        for (const char* ch = c.typed; *ch != '\0'; ++ch)
            Press(juce::KeyPress(*ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(*ch)));
        Press(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(Until([&] { return !cell.IsEditing(); }, "the cell hears of Return"));
        EXPECT_EQ(mManager.ParamOn(c.cc, 0), 3);
        if (c.cc != 30)
            EXPECT_EQ(mManager.ParamOn(30, 0), -1);
        else
            EXPECT_EQ(mManager.ParamOn(0, 0), -1) << "the row moved to controller 0";
        EXPECT_EQ(cell.mCommittedText, std::to_string(c.cc));
        EXPECT_EQ(cell.GetEditorText().toStdString(), std::to_string(c.cc)) << "what the cell shows";
        ASSERT_TRUE(mClicks.Click(mPanel, 390, 500));
        ASSERT_TRUE(Until([&] { return mList->GetRows().front().mCCCell->GetLiveEditor() == nullptr; }, "the entry ends"));
    }
}

TEST_F(MidiListTest, TheListNeedsItsButtonAndItsStyle)
{
    DUI::SmartComponent lonely("Lonely");
    SResultListInfos infos;
    MidiAssignmentResultList list("L", infos, &mPresets, mManager, &mGenerator, {});
    lonely.addAndMakeVisible(list);
    try
    {
        list.InitAfterAllGUILoaded();
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Mandatory component Midi Assign From List not found");
    }
}

namespace
{
/// The list scrolled by a viewport ten rows high, over 300 assignments: controller i % 128 on
/// channel i / 128 drives parameter 1000 + i.
class ScrolledMidiListTest : public MidiListTest
{
protected:
    void SetUp() override
    {
        MidiListTest::SetUp();
        mRowHeight = mList->GetRowHeight();
        mViewport.setBounds(0, 0, 400 + mViewport.getScrollBarThickness(), 10 * mRowHeight);
        mPanel.addAndMakeVisible(mViewport);
        mViewport.setViewedComponent(mList.get(), false);
        ASSERT_EQ(mList->GetScrollViewport(), &mViewport);
        std::vector<std::tuple<int32_t, int32_t, int32_t>> slots;
        for (int32_t i = 0; i < 300; ++i)
            slots.emplace_back(i % 128, i / 128, 1000 + i);
        mManager.Current(slots);
    }
    void TearDown() override
    {
        mViewport.setViewedComponent(nullptr, false);
        MidiListTest::TearDown();
    }
    /// Shows row `top` at the top of the view, with a row in the middle of the view selected so
    /// that the list's own layouts keep the view where it is.
    void ScrollTo(int top)
    {
        mList->AddToSelection(top + 5);
        mViewport.setViewPosition(0, top * mRowHeight);
        ASSERT_EQ(mViewport.getViewPositionY(), top * mRowHeight);
    }
    const MidiAssignmentRow& At(int row) const { return mList->GetRows()[static_cast<std::size_t>(row)]; }
    /// Every assigned row in view has its four cells, pointed at its own slot and parameter;
    /// no row out of view has any; the list holds no more cells than a view's worth twice.
    void ExpectCellsFollowTheView() const
    {
        const auto [first, last] = mList->GetRowsWithCellsRange();
        EXPECT_LE(first * mRowHeight, mViewport.getViewPositionY());
        EXPECT_GE(last * mRowHeight, std::min(mList->getHeight(), mViewport.getViewPositionY() + mViewport.getViewHeight()));
        for (int i = 0; i < static_cast<int>(mList->GetRows().size()); ++i)
        {
            const MidiAssignmentRow& row = At(i);
            if (i < first || i >= last || !row.HasController())
            {
                EXPECT_EQ(row.mMinSlider, nullptr) << "row " << i;
                EXPECT_EQ(row.mCCCell, nullptr) << "row " << i;
                continue;
            }
            ASSERT_NE(row.mMinSlider, nullptr) << "row " << i;
            ASSERT_NE(row.mMaxSlider, nullptr) << "row " << i;
            ASSERT_NE(row.mChannelCell, nullptr) << "row " << i;
            ASSERT_NE(row.mCCCell, nullptr) << "row " << i;
            for (const MidiMinMaxSlider* slider : {row.mMinSlider.get(), row.mMaxSlider.get()})
            {
                EXPECT_EQ(slider->mCC, row.mCC) << "row " << i;
                EXPECT_EQ(slider->mChannel, row.mChannel) << "row " << i;
                EXPECT_EQ(slider->mParamController, row.mParamController.get()) << "row " << i;
                EXPECT_TRUE(slider->isVisible());
                EXPECT_EQ(slider->getY(), i * mRowHeight);
            }
            EXPECT_EQ(row.mCCCell->mCC, row.mCC) << "row " << i;
            EXPECT_EQ(row.mCCCell->mCommittedText, std::to_string(row.mCC)) << "row " << i;
            EXPECT_EQ(row.mChannelCell->mChannel, row.mChannel) << "row " << i;
            EXPECT_EQ(row.mCCCell->GetComponentName(), "CC_Selector_" + std::to_string(row.mParamId));
        }
        int sliders = 0;
        for (auto* child : mList->getChildren())
            sliders += dynamic_cast<MidiMinMaxSlider*>(child) != nullptr ? 1 : 0;
        EXPECT_LE(sliders, 4 * (last - first));
    }

    juce::Viewport mViewport;
    int mRowHeight = 0;
};
} // namespace

TEST_F(ScrolledMidiListTest, RowsGetCellsAsTheyComeIntoViewTakingThoseOfTheRowsThatLeft)
{
    ASSERT_EQ(mList->GetRows().size(), 300u);
    EXPECT_EQ(mList->getHeight(), 300 * mRowHeight);
    EXPECT_EQ(mList->GetRowsWithCellsRange(), (std::pair<int, int> {0, 11}));
    ExpectCellsFollowTheView();
    EXPECT_EQ(Row(200), (std::vector<std::string> {"2", "", "F1 Cutoff 1200"})) << "a row without cells has its texts";
    std::set<const MidiMinMaxSlider*> before;
    for (int i = 0; i < 11; ++i)
        before.insert(At(i).mMinSlider.get());

    ScrollTo(150);
    EXPECT_EQ(mList->GetRowsWithCellsRange(), (std::pair<int, int> {149, 161}));
    ExpectCellsFollowTheView();
    int reused = 0;
    for (int i = 149; i < 161; ++i)
        reused += before.count(At(i).mMinSlider.get()) != 0 ? 1 : 0;
    EXPECT_EQ(reused, 11) << "the cells that left the view went to the rows that came into it";
    EXPECT_EQ(At(150).mMinSlider->GetComponentName(), "Param_1150_Min_Slider");
    EXPECT_EQ(Row(150), (std::vector<std::string> {"2", "22", "F1 Cutoff 1150"}));

    // A step down: one row leaves, one comes, nothing else moves.
    const MidiMinMaxSlider* kept = At(155).mMaxSlider.get();
    ScrollTo(151);
    ExpectCellsFollowTheView();
    EXPECT_EQ(At(155).mMaxSlider.get(), kept);

    // Another configuration while scrolled: the rows in view show its parameters.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> reversed;
    for (int32_t i = 0; i < 300; ++i)
        reversed.emplace_back(i % 128, i / 128, 1299 - i);
    mManager.Current(reversed);
    ExpectCellsFollowTheView();
    EXPECT_EQ(At(152).mMinSlider->GetComponentName(), "Param_1147_Min_Slider");
    EXPECT_EQ(Row(152), (std::vector<std::string> {"2", "24", "F1 Cutoff 1147"}));
}

TEST_F(ScrolledMidiListTest, EditsInARowScrolledIntoViewReachItsOwnAssignment)
{
    ScrollTo(200);
    ExpectCellsFollowTheView();
    // Row 202 holds controller 74 on channel 2 (index 1), parameter 1202.
    ASSERT_EQ(At(202).mCC, 74);
    ASSERT_EQ(At(202).mChannel, 1);
    At(202).mMaxSlider->SetValue(0.5f);
    const auto& table = mManager.GetCurrentMIDIConfig(false).ccAssignments;
    EXPECT_EQ(table.at(MidiAssignmentConfig::CCKey(74, 1)).max, 64);
    EXPECT_EQ(table.at(MidiAssignmentConfig::CCKey(74, 0)).max, 127) << "the row whose cells these were is untouched";
    EXPECT_EQ(table.at(MidiAssignmentConfig::CCKey(2, 0)).max, 127);

    // The CC cell of row 203 (controller 75, channel 2) moves its assignment to controller 90.
    MidiAssignementCC& cc = *At(203).mCCCell;
    cc.SetTextBoxText("90");
    cc.Commit();
    EXPECT_EQ(mManager.ParamOn(90, 1), 1203);
    EXPECT_EQ(mManager.ParamOn(75, 1), -1);
    EXPECT_EQ(mManager.ParamOn(75, 0), 75 + 1000) << "the same controller on the first channel stays";
    mList->timerCallback(MidiAssignmentResultList::kPendingTimer);

    // The channel cell of row 204 (controller 76, channel 2) moves it to channel 5.
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 5; });
    const int row = mList->FindRow({76, 1});
    ASSERT_GE(row, 0);
    MidiAssignementChannel& channel = *At(row).mChannelCell;
    channel.mouseUp(MouseAt(channel, {1.0f, 1.0f}));
    EXPECT_EQ(mManager.ParamOn(76, 4), 1204);
    EXPECT_EQ(mManager.ParamOn(76, 1), -1);
    EXPECT_EQ(mManager.ParamOn(76, 0), 1076);
}

TEST_F(ScrolledMidiListTest, AnAssignmentRemovedWhileScrolledBlanksItsRowOnly)
{
    ScrollTo(100);
    // In view: row 102 (controller 102, channel 1). Out of view: row 10.
    mManager.UnassignMIDICC(102, 0, false);
    mManager.UnassignMIDICC(10, 0, false);
    EXPECT_EQ(mViewport.getViewPositionY(), 100 * mRowHeight) << "the view stays";
    EXPECT_EQ(Row(102), (std::vector<std::string> {"-", "-", "F1 Cutoff 1102"}));
    EXPECT_EQ(At(102).mMinSlider, nullptr);
    EXPECT_EQ(At(102).mCCCell, nullptr);
    EXPECT_EQ(Row(10), (std::vector<std::string> {"-", "-", "F1 Cutoff 1010"}));
    ExpectCellsFollowTheView();
    EXPECT_EQ(Row(103), (std::vector<std::string> {"1", "103", "F1 Cutoff 1103"}));

    // Two rows in view deleted together: the rows below move up with their cells, the one coming
    // in at the bottom gets some, and only the two slots lose their assignments.
    mList->RemoveFromSelection(105);
    mList->AddToSelection(104);
    mList->AddToSelection(106);
    mList->DeleteSelectedRows();
    EXPECT_EQ(mManager.ParamOn(104, 0), -1);
    EXPECT_EQ(mManager.ParamOn(106, 0), -1);
    EXPECT_EQ(mManager.ParamOn(105, 0), 1105);
    ASSERT_EQ(mList->GetRows().size(), 298u);
    EXPECT_EQ(At(104).mCC, 105);
    ScrollTo(100);
    ExpectCellsFollowTheView();
    EXPECT_EQ(Row(105), (std::vector<std::string> {"1", "107", "F1 Cutoff 1107"}));
    At(105).mMinSlider->SetValue(0.25f);
    EXPECT_EQ(mManager.GetCurrentMIDIConfig(false).ccAssignments.at(107).min, 32);

    // Hidden, the blanked rows go; back at the top the first rows have their cells again.
    mList->SetShown(false);
    EXPECT_EQ(mList->GetRows().size(), 296u);
    mViewport.setViewPosition(0, 0);
    ExpectCellsFollowTheView();
}
