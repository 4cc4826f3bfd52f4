// The GUI's parameter actions in a built layout: A/B comparison with its undo steps across an
// editor rebuild, view-linked parameters, exclusive combo-box items, the parameter copier's undo
// transaction, the linked component dispatcher and the unison constrainer.

#include "Preset/PresetMapWrapper.h"
#include "widgets/TextWidgetTestSupport.h"

#include "Undo/IUndoSystemGetter.h"
#include "actions/params/ABComparison.h"
#include "actions/params/ExclusiveComboboxValue.h"
#include "actions/params/GroupVoiceManager.h"
#include "actions/params/LinkedComponentParamDispatcher.h"
#include "actions/params/ParamBlockSelector.h"
#include "actions/params/ParamCopier.h"
#include "actions/params/UnisonPolyConstrainer.h"
#include "actions/params/ViewLinked.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/Combobox.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TextWidgetTest;
using namespace Korvane::JuceKorvaneLib;

namespace
{
/// A history that keeps the steps it is given and counts transactions.
class RecordingUndo : public IUndoSystem, public IUndoSystemGetter
{
public:
    struct Step
    {
        std::function<bool()> redo, undo;
        std::string name;
    };
    void AddLambdaChange(const std::function<bool()>& redo, const std::function<bool()>& undo,
                         const std::string& description) override
    {
        if (mEnabled && !mBusy)
            mSteps.push_back({redo, undo, description});
    }
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    int GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return mSteps.size(); }
    std::string GetTransactionName(unsigned) const override { return {}; }
    void Undo() override
    {
        mBusy = true;
        mSteps.back().undo();
        mBusy = false;
    }
    bool CanUndo() const override { return !mSteps.empty(); }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return mBusy; }
    void Clear() override { mSteps.clear(); }
    void GoToTransaction(unsigned) override {}
    void BeginTransaction(const std::string& name, bool) override
    {
        mOpen = true;
        mBegun.push_back(name);
    }
    void EndTransaction(bool) override
    {
        mOpen = false;
        ++mEnded;
    }
    void SetNextTransactionName(const std::string&) override {}
    void ContinueTransaction() override {}
    void RestartMergeWindow() override {}
    bool IsTransactionOpen() const override { return mOpen; }
    bool HasPendingTransactionName() const override { return false; }
    bool WillStartNewTransaction() const override { return true; }
    void SetTransactionUndoOrder(bool reverseUndo) override { mLastChangeFlags.push_back(reverseUndo); }
    void AddUndoListener(Listener*) override {}
    void RemoveUndoListener(Listener*) override {}
    IUndoSystem* GetUndoSystem() override { return this; }

    std::vector<Step> mSteps;
    std::vector<std::string> mBegun;
    std::vector<bool> mLastChangeFlags;
    int mEnded = 0;
    bool mEnabled = true;
    bool mBusy = false;
    bool mOpen = false;
};

/// A preset manager with that history, living longer than the editors built over it.
class UndoPresets : public BuilderTest::FakePresets
{
public:
    IUndoSystemGetter* GetUndoSystemGetter() const override { return const_cast<RecordingUndo*>(&undo); }
    void UseWrapper(std::unique_ptr<IPresetParamWrapper> wrapper) { SetPresetParamWrapper(std::move(wrapper)); }
    RecordingUndo undo;
};

/// An editor over parameters the test owns, whose layout has actions after its components.
class ParamLinkGui
{
public:
    ParamLinkGui(std::map<uint32_t, Param>& params, UndoPresets& presets) : root("JUCED_VIEW_COMP")
    {
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        root.setSize(600, 400);
        builder = std::make_unique<Builder>(params, &presets, &root);
    }
    bool Build(const std::string& components, const std::string& actions)
    {
        return builder->BuildUI(folder.Write("gui.xml", BuilderTest::Layout(
                                                            "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">" + components
                                                            + "</components><actions>" + actions + "</actions>")))
            == 1;
    }
    template <typename T>
    T* Action(const std::string& name)
    {
        return dynamic_cast<T*>(builder->GetShared().FindAction(name));
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder->GetShared().FindComponent(name));
    }

    BuilderTest::TempFolder folder;
    DeclarativeUI::ViewComp root;
    std::unique_ptr<Builder> builder;
};

class ParamLinkActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params[0] = Param("Cutoff", {}, 0.2f);
        params[1] = Param("Reso", {}, 0.4f);
        params[4] = Param("ABView", {"A", "B"}, 0.0f);
        for (uint32_t id = 10; id < 14; ++id)
            params[id] = Param("Sel" + std::to_string(id - 10), {"a", "b", "c", "d"}, 0.0f);
        for (auto& [id, p] : params)
            p.echo = true;
    }
    /// A parameter edited from outside the action (the host or a widget).
    template <typename View>
    void Edit(View* view, uint32_t id, float value)
    {
        params[id].value = value;
        view->UpdateViewFromModel(id);
    }
    std::map<uint32_t, Param> params;
    UndoPresets presets;
};

const char* const kABLayout =
    R"(<abcomparison title="AB"><multiple_params title="LastVSTParam" param="Reso"/>
       <multiple_params title="LastInternalParam" param="Reso"/><multiple_params title="ABView" param="ABView"/></abcomparison>)";
} // namespace

TEST_F(ParamLinkActionsTest, ABComparisonSwitchesAndItsUndoWorksAfterTheEditorWasRebuilt)
{
    auto gui = std::make_unique<ParamLinkGui>(params, presets);
    ASSERT_TRUE(gui->Build("", kABLayout)) << gui->builder->GetLastError();
    auto* ab = gui->Action<ABComparison>("AB");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->GetStates().mCurrentValues.count(4), 0u); // the view parameter is in no state
    Edit(ab, 0, 0.7f);
    ab->SwitchStates();
    EXPECT_FLOAT_EQ(params[0].value, 0.2f);
    EXPECT_FLOAT_EQ(params[1].value, 0.4f);
    ASSERT_EQ(presets.undo.mSteps.size(), 1u);
    EXPECT_EQ(presets.undo.mSteps.back().name, "Switch A / B");
    EXPECT_TRUE(presets.undo.IsEnabled());
    ab->SwitchStates();
    EXPECT_FLOAT_EQ(params[0].value, 0.7f);

    // The editor closes: undoing then touches nothing that went with it.
    gui.reset();
    presets.undo.Undo();
    EXPECT_FLOAT_EQ(params[0].value, 0.7f);
    // Reopened: the states carried on, and the step acts through the new editor's action.
    gui = std::make_unique<ParamLinkGui>(params, presets);
    ASSERT_TRUE(gui->Build("", kABLayout));
    presets.undo.Undo();
    EXPECT_FLOAT_EQ(params[0].value, 0.2f);
    EXPECT_FLOAT_EQ(params[4].value, 1.0f);
}

TEST_F(ParamLinkActionsTest, DuplicateMakesBothStatesEqualAndItsUndoRestoresTheAlternative)
{
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build("", kABLayout)) << gui.builder->GetLastError();
    auto* ab = gui.Action<ABComparison>("AB");
    Edit(ab, 0, 0.9f);
    ab->DuplicateCurrentState();
    ab->SwitchStates();
    EXPECT_FLOAT_EQ(params[0].value, 0.9f);
    presets.undo.mSteps.pop_back(); // the switch
    presets.undo.Undo();           // the duplication
    EXPECT_FLOAT_EQ(ab->GetStates().mOtherValues.at(0), 0.2f);
}

TEST_F(ParamLinkActionsTest, ViewLinkedModesMoveTheOtherParameters)
{
    struct Case
    {
        const char* mode;
        float start[3];
        uint32_t changed;
        float value;
        float expected[3];
    };
    const Case cases[] = {
        {"notified", {0.2f, 0.5f, 0.7f}, 1, 0.4f, {0.4f, 0.4f, 0.4f}},
        {"increasing", {0.2f, 0.5f, 0.7f}, 1, 0.8f, {0.2f, 0.8f, 0.8f}},
        {"increasing", {0.2f, 0.5f, 0.7f}, 1, 0.1f, {0.1f, 0.1f, 0.7f}},
        // Four items: item 3 is written as 3/3, the value a combo box gives it.
        {"discrete-increasing", {0.0f, 0.6f, 1.0f}, 0, 1.0f, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        ParamLinkGui gui(params, presets);
        for (uint32_t i = 0; i < 3; ++i)
            params[10 + i].value = c.start[i];
        ASSERT_TRUE(gui.Build("", std::string("<view_linked title=\"VL\" mode=\"") + c.mode
                                      + "\"><multiple_params param=\"Sel0\"/><multiple_params param=\"Sel1\"/>"
                                        "<multiple_params param=\"Sel2\"/></view_linked>"))
            << gui.builder->GetLastError();
        auto* linked = gui.Action<ViewLinked>("VL");
        ASSERT_NE(linked, nullptr);
        Edit(linked, 10 + c.changed, c.value);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(params[10 + i].value, c.expected[i]) << c.mode << " " << i;
    }
}

TEST_F(ParamLinkActionsTest, AnItemStaysDisabledWhileAnyParameterOfTheGroupHoldsIt)
{
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build(R"(<combobox title="C0" param="Sel0" x="0" y="0" w="80" h="20"/>
                             <combobox title="C1" param="Sel1" x="0" y="30" w="80" h="20"/>)",
                          R"(<exclusive_combobox title="X" non-excl-values="0"><multiple_params param="Sel0"/>
                             <multiple_params param="Sel1"/><combobox title="C0"/><combobox title="C1"/></exclusive_combobox>)"))
        << gui.builder->GetLastError();
    auto* exclusive = gui.Action<ExclusiveComboboxValue>("X");
    auto* c0 = gui.Find<Combobox>("C0");
    ASSERT_NE(exclusive, nullptr);
    ASSERT_NE(c0, nullptr);
    Edit(exclusive, 10, 2.0f / 3.0f);
    Edit(exclusive, 11, 2.0f / 3.0f);
    EXPECT_TRUE(c0->IsItemDisabled(2));
    Edit(exclusive, 10, 1.0f);
    EXPECT_TRUE(c0->IsItemDisabled(2));
    EXPECT_TRUE(c0->IsItemDisabled(3));
    Edit(exclusive, 11, 0.0f);
    EXPECT_FALSE(c0->IsItemDisabled(2));
    EXPECT_FALSE(c0->IsItemDisabled(0));
}

TEST_F(ParamLinkActionsTest, TheCopierClosesItsOwnTransactionWhateverTheLayoutForgets)
{
    for (uint32_t id = 20; id < 26; ++id)
        params[id] = Param("V" + std::to_string(id - 20), {}, 0.1f * static_cast<float>(id - 19));
    params[30] = Param("Target", {"none", "1", "2", "3"}, 0.0f);
    params[31] = Param("S0", {}, 1.0f);
    params[32] = Param("S1", {}, 0.0f);
    params[33] = Param("S2", {}, 0.0f);
    auto gui = std::make_unique<ParamLinkGui>(params, presets);
    ASSERT_TRUE(gui->Build("", R"(<param_copier title="Copier" selectors_count="3" transaction_name="Paste @">
        <multiple_params param="S0"/><multiple_params param="S1"/><multiple_params param="S2"/>
        <multiple_params param="V0"/><multiple_params param="V1"/><multiple_params param="Target"/></param_copier>)"))
        << gui->builder->GetLastError();
    auto* copier = gui->Action<ParamCopier>("Copier");
    ASSERT_NE(copier, nullptr);
    // An empty clipboard pastes nothing, not zeros.
    copier->mPasteInSelected = true;
    copier->PasteAtIndex(0, true);
    EXPECT_FLOAT_EQ(params[20].value, 0.1f);
    copier->mPasteInSelected = false;
    copier->Copy(false);
    EXPECT_EQ(copier->GetCopiedCount(), 2);
    params[30].value = 2.0f / 3.0f; // item 2: block 1
    copier->PasteFirst();
    EXPECT_FLOAT_EQ(params[22].value, 0.1f);
    EXPECT_FLOAT_EQ(params[23].value, 0.2f);
    EXPECT_EQ(presets.undo.mBegun, std::vector<std::string> {"Paste 2"});
    copier->PasteFirst(); // the layout never sent "PasteLast"
    EXPECT_EQ(presets.undo.mEnded, 1);
    EXPECT_EQ(presets.undo.mBegun.size(), 2u);
    gui.reset();
    EXPECT_EQ(presets.undo.mEnded, 2);
    EXPECT_FALSE(presets.undo.IsTransactionOpen());
}

TEST_F(ParamLinkActionsTest, LinkedMembersFollowTheMastersChangeClampedToTheRange)
{
    params[40] = Param("Osc1", {}, 0.2f);
    params[41] = Param("Osc2", {}, 0.5f);
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build("", R"(<linkedcompparamdispatcher title="L" param_prefix="Osc" params_count="2"/>)"));
    auto* dispatcher = gui.Action<LinkedComponentParamDispatcher>("L");
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->OnLeaderChanged(40, 0.9f); // no master yet: nothing
    EXPECT_FLOAT_EQ(params[41].value, 0.5f);
    dispatcher->SetStatus(0, 3);
    dispatcher->SetStatus(1, 1);
    dispatcher->OnLeaderChanged(40, 0.3f);
    EXPECT_FLOAT_EQ(params[41].value, 0.6f);
    dispatcher->OnLeaderChanged(40, 0.9f);
    EXPECT_FLOAT_EQ(params[41].value, 1.0f);
    dispatcher->OnLeaderChanged(40, 0.3f);
    EXPECT_FLOAT_EQ(params[41].value, 0.4f);
}

TEST_F(ParamLinkActionsTest, UnisonLowersThePolyphonyAndGivesItBackWhenItEnds)
{
    params[50] = Param("PolyMode", {}, 1.0f);
    params[51] = Param("Unison", {"1", "2", "3", "4"}, 0.0f);
    params[52] = Param("Poly", {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"}, 1.0f);
    params[53] = Param("UnisonOn", {}, 1.0f);
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build("", R"(<unisonpolyconstrainer title="U"><multiple_params param="PolyMode"/>
        <multiple_params param="Unison"/><multiple_params param="Poly"/><multiple_params param="UnisonOn"/></unisonpolyconstrainer>)"))
        << gui.builder->GetLastError();
    auto* constrainer = gui.Action<UnisonPolyConstrainer>("U");
    ASSERT_NE(constrainer, nullptr);
    Edit(constrainer, 52, 1.0f);
    EXPECT_EQ(constrainer->GetPolyVoices(), 32);
    Edit(constrainer, 51, 1.0f); // 4 voices per note: 32 / 4 = 8
    EXPECT_EQ(constrainer->GetPolyVoices(), 8);
    EXPECT_FLOAT_EQ(params[52].value, 7.0f / 9.0f);
    Edit(constrainer, 53, 0.0f);
    EXPECT_EQ(constrainer->GetPolyVoices(), 32);
    EXPECT_FLOAT_EQ(params[52].value, 1.0f);
}

TEST_F(ParamLinkActionsTest, TheBlockSelectorMovesTheBindingsByTheFamilysStride)
{
    // Blocks of three parameters named "Osc <n> Level/Pan/Tune", n from 1; twelve blocks, so that
    // block numbers of two digits are named as written.
    for (uint32_t block = 0; block < 12; ++block)
        for (uint32_t j = 0; j < 3; ++j)
            params[100 + block * 3 + j] = Param("Osc " + std::to_string(block + 1) + (j == 0 ? " Level" : j == 1 ? " Pan" : " Tune"));
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(std::to_string(i + 1));
    params[99] = Param("OscSelect", items, 0.0f);
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build(R"(<knob title="Level" param="Osc 1 Level" x="0" y="0" w="40" h="40"/>)",
                          R"(<param_block_selector title="Blocks" param="OscSelect" block-start-param="Osc BLOCK_IDX Level">
                               <smartcomponent title="Level"/></param_block_selector>)"))
        << gui.builder->GetLastError();
    auto* selector = gui.Action<ParamBlockSelector>("Blocks");
    auto* knob = dynamic_cast<DeclarativeUI::IViewControlled*>(gui.builder->GetShared().FindComponent("Level"));
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(knob, nullptr);
    params[99].value = 1.0f; // item 11: the twelfth block
    selector->UpdateViewFromModel(99);
    EXPECT_EQ(selector->GetCurrentIndex(), 11);
    EXPECT_EQ(knob->GetParamIdFromIdx(0), 133u);
    params[99].value = 1.0f / 11.0f;
    selector->UpdateViewFromModel(99);
    EXPECT_EQ(knob->GetParamIdFromIdx(0), 103u);
}

TEST_F(ParamLinkActionsTest, TheBlockModifierCopiesSwapsAndRefusesIndexesOutOfRange)
{
    for (uint32_t block = 0; block < 3; ++block)
        for (uint32_t j = 0; j < 2; ++j)
            params[200 + block * 2 + j] = Param("Step " + std::string(1, static_cast<char>('A' + block)) + (j == 0 ? " Gate" : " Pitch"),
                                                {}, 0.1f * static_cast<float>(block * 2 + j + 1));
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build("", R"(<param_block_modifier title="Steps" block-start-param="Step BLOCK_IDX Gate"
                                   use-alphabetical-index="1" max-block="3">
                                   <copy_ignore block-start-param="Step BLOCK_IDX Gate"><multiple_params param="Step BLOCK_IDX Pitch"/></copy_ignore>
                                 </param_block_modifier>)"))
        << gui.builder->GetLastError();
    auto* modifier = gui.Action<ParamBlockModifier>("Steps");
    ASSERT_NE(modifier, nullptr);
    modifier->PasteBlock(0, 2, false);
    EXPECT_FLOAT_EQ(params[204].value, 0.1f); // gate copied
    EXPECT_FLOAT_EQ(params[205].value, 0.6f); // pitch left alone
    modifier->SwapBlock(0, 1);
    EXPECT_FLOAT_EQ(params[200].value, 0.3f);
    EXPECT_FLOAT_EQ(params[202].value, 0.1f);
    EXPECT_FLOAT_EQ(params[201].value, 0.4f);
    modifier->PasteBlock(0, 3, false); // beyond max-block: logged, nothing written
    modifier->SwapBlock(1, 1);
    EXPECT_FLOAT_EQ(params[202].value, 0.1f);
}

namespace
{
const char* const kVoiceWidgets = R"(<for src="K" from="0" to="2">
    <combobox title="GK" param="GrpK" x="0" y="0" w="80" h="20"/>
    <button title="EK" x="100" y="0" w="20" h="20"/></for>)";
} // namespace

TEST_F(ParamLinkActionsTest, VoiceGroupsAreAssignedFromTheMenuAndTheEditButtonsFollowTheEditedGroup)
{
    for (uint32_t id = 40; id < 43; ++id)
        params[id] = Param("Grp" + std::to_string(id - 40), {"g1", "g2", "g3"}, 0.0f);
    params[43] = Param("Edited", {"g1", "g2", "g3"}, 0.0f);
    for (uint32_t id = 40; id < 44; ++id)
        params[id].echo = true;
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build(kVoiceWidgets, R"(<groupvoicemanager title="GVM" nb-voices="1 + 2" param="Edited" group-prefix="Group ">
                               <for src="K" from="0" to="2"><children group_component="GK" edit_component="EK"/></for>
                             </groupvoicemanager>)"))
        << gui.builder->GetLastError();
    auto* manager = gui.Action<GroupVoiceManager>("GVM");
    ASSERT_NE(manager, nullptr);
    Button* edit[3] = {gui.Find<Button>("E0"), gui.Find<Button>("E1"), gui.Find<Button>("E2")};
    for (Button* button : edit)
        ASSERT_NE(button, nullptr);
    auto toggles = [&] {
        return std::vector<bool> {edit[0]->GetToggleState(), edit[1]->GetToggleState(), edit[2]->GetToggleState()};
    };
    using Items = std::vector<std::pair<int, std::string>>;

    // Every voice in group 0, which is edited once the GUI is loaded.
    manager->onAllGUILoaded();
    EXPECT_EQ(manager->GetCurrentEditedGroup(), 0);
    EXPECT_EQ(toggles(), (std::vector<bool> {true, true, true}));
    EXPECT_EQ(manager->AssignmentItems(), (Items {{1, "Group 1"}, {4, "Create New group"}}));

    // Voice 1 to a new group: the first free index. The copy of the edited group's settings needs
    // the preset manager's parameter wrapper, which this one lacks: logged, and the voice moves.
    EXPECT_NO_THROW(manager->ApplyAssignment(1, 4));
    EXPECT_FLOAT_EQ(params[41].value, 0.5f);
    EXPECT_FALSE(presets.IsPresetLoading());
    EXPECT_EQ(manager->GetCurrentEditedGroup(), 1);
    EXPECT_EQ(toggles(), (std::vector<bool> {false, true, false}));

    // The edited-group parameter moves the edit buttons; the same group again changes nothing.
    Edit(manager, 43, 0.0f);
    EXPECT_EQ(toggles(), (std::vector<bool> {true, false, true}));
    // An edit button edits its voice's group (without writing the edited-group parameter).
    manager->onSmartComponentClicked(edit[1], MouseOn(*edit[1]));
    EXPECT_EQ(manager->GetCurrentEditedGroup(), 1);
    EXPECT_FLOAT_EQ(params[43].value, 0.0f);

    // Voice 2 to a new group: all three groups in use, nothing more to create.
    manager->ApplyAssignment(2, 4);
    EXPECT_FLOAT_EQ(params[42].value, 1.0f);
    EXPECT_EQ(manager->AssignmentItems(), (Items {{1, "Group 1"}, {2, "Group 2"}, {3, "Group 3"}}));
    // An existing group, and a dismissed menu.
    manager->ApplyAssignment(2, 1);
    EXPECT_FLOAT_EQ(params[42].value, 0.0f);
    EXPECT_EQ(toggles(), (std::vector<bool> {true, false, true}));
    manager->ApplyAssignment(0, 0);
    EXPECT_FLOAT_EQ(params[40].value, 0.0f);
    EXPECT_EQ(manager->GetCurrentEditedGroup(), 0);
}

namespace
{
/// The parameter wrapper of the presets, telling the order of its mode changes and writes.
class CopyModeWrapper : public PresetMapWrapper
{
public:
    CopyModeWrapper(std::map<std::string, float>& values, std::vector<std::string>& events)
        : PresetMapWrapper(values), mEvents(events)
    {
    }
    void SetChildCopyMode() override { mEvents.push_back("child copy"); }
    void ClearAccessMode() override { mEvents.push_back("clear"); }
    void WriteParamValue(const PresetData& preset, uint32_t id, uint32_t valueSet) override
    {
        mEvents.push_back("write " + GetParamKey(id));
        PresetMapWrapper::WriteParamValue(preset, id, valueSet);
    }
    std::vector<std::string>& mEvents;
};
} // namespace

TEST_F(ParamLinkActionsTest, ANewVoiceGroupIsWrittenAsAChildCopy)
{
    for (uint32_t id = 40; id < 43; ++id)
        params[id] = Param("Grp" + std::to_string(id - 40), {"g1", "g2", "g3"}, 0.0f);
    params[43] = Param("Edited", {"g1", "g2", "g3"}, 0.0f);
    std::map<std::string, float> values {{"A", 0.3f}, {"B", 0.6f}, {"_Slot1_A", 0.9f}};
    std::vector<std::string> events;
    presets.UseWrapper(std::make_unique<CopyModeWrapper>(values, events));
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build(kVoiceWidgets, R"(<groupvoicemanager title="GVM" nb-voices="3" param="Edited">
                               <for src="K" from="0" to="2"><children group_component="GK" edit_component="EK"/></for>
                             </groupvoicemanager>)"))
        << gui.builder->GetLastError();
    auto* manager = gui.Action<GroupVoiceManager>("GVM");
    ASSERT_NE(manager, nullptr);
    manager->onAllGUILoaded();
    manager->ApplyAssignment(1, 4); // a new group: 1, a copy of the edited group 0
    EXPECT_EQ(manager->GetCurrentEditedGroup(), 1);
    const auto mode = std::find(events.begin(), events.end(), "child copy");
    const auto write = std::find_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("write", 0) == 0; });
    ASSERT_NE(write, events.end()) << "the new group's parameters are written";
    EXPECT_LT(mode - events.begin(), write - events.begin()) << "the wrapper is set for a child copy before it writes";
    EXPECT_NE(std::find(events.begin(), events.end(), "write _Slot1_A"), events.end());
    EXPECT_FALSE(presets.IsPresetLoading());
}

TEST_F(ParamLinkActionsTest, AVoiceGroupManagerWithMoreVoicesThanItsCountIsRefused)
{
    for (uint32_t id = 40; id < 44; ++id)
        params[id] = Param(id == 43 ? "Edited" : "Grp" + std::to_string(id - 40), {"g1", "g2", "g3"}, 0.0f);
    ParamLinkGui gui(params, presets);
    EXPECT_FALSE(gui.Build(kVoiceWidgets, R"(<groupvoicemanager title="GVM" nb-voices="2" param="Edited">
                               <for src="K" from="0" to="2"><children group_component="GK" edit_component="EK"/></for>
                             </groupvoicemanager>)"));
    EXPECT_NE(gui.builder->GetLastError().find("Too many children [3] for component GVM_Listener[Max=2]"), std::string::npos)
        << gui.builder->GetLastError();
    ParamLinkGui other(params, presets);
    EXPECT_FALSE(other.Build(kVoiceWidgets, R"(<groupvoicemanager title="GVM" nb-voices="3" param="Edited">
                               <children group_component="E0" edit_component="G0"/></groupvoicemanager>)"));
    EXPECT_NE(other.builder->GetLastError().find("Child component E0 should be a combobox for GroupVoiceManager"),
              std::string::npos)
        << other.builder->GetLastError();
}

TEST_F(ParamLinkActionsTest, AControlledViewLinkFollowsItsControlParameter)
{
    params[10].value = 0.6f;
    params[11].value = 0.2f;
    params[12].value = 0.9f;
    ParamLinkGui gui(params, presets);
    ASSERT_TRUE(gui.Build("", R"(<view_linked_controlled title="VLC" param="ABView" link-affinity="min" rst-on-unlink="1"
                                   start-as-unlinked="1"><multiple_params param="Sel0"/><multiple_params param="Sel1"/>
                                   <multiple_params param="Sel2"/></view_linked_controlled>)"))
        << gui.builder->GetLastError();
    auto* linked = gui.Action<ViewLinkedControlled>("VLC");
    ASSERT_NE(linked, nullptr);
    // The control parameter is the last entry of the list; out of the link here.
    linked->EnableParamIndex(3, 0);
    auto values = [&] { return std::vector<float> {params[10].value, params[11].value, params[12].value}; };

    Edit(linked, 10, 0.5f);
    EXPECT_EQ(values(), (std::vector<float> {0.5f, 0.2f, 0.9f})) << "unlinked at the start";
    EXPECT_TRUE(presets.undo.mLastChangeFlags.empty()) << "a linked value is an edit like any other";
    // The control on: the smallest value wins; the control's change is undone before the values
    // it brought into step (the history's flag of the last change is cleared).
    Edit(linked, 4, 1.0f);
    EXPECT_EQ(values(), (std::vector<float> {0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(presets.undo.mLastChangeFlags, (std::vector<bool> {false}));
    Edit(linked, 12, 0.7f);
    EXPECT_EQ(values(), (std::vector<float> {0.7f, 0.7f, 0.7f}));
    EXPECT_FLOAT_EQ(params[4].value, 1.0f);
    // The control off: the second entry goes back to its reset value, the others stay.
    Edit(linked, 4, 0.0f);
    EXPECT_EQ(values(), (std::vector<float> {0.7f, 0.0f, 0.7f}));
    Edit(linked, 10, 0.3f);
    EXPECT_EQ(values(), (std::vector<float> {0.3f, 0.0f, 0.7f}));
    // On again: the smallest value, the reset one, wins.
    Edit(linked, 4, 1.0f);
    EXPECT_EQ(values(), (std::vector<float> {0.0f, 0.0f, 0.0f}));
}

TEST_F(ParamLinkActionsTest, ViewLinkConfigurationErrors)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {R"(<view_linked title="VL" mode="together"><multiple_params param="Sel0"/></view_linked>)",
         "Unknown mode together for ViewLinked"},
        {R"(<view_linked title="VL" link-affinity="middle"><multiple_params param="Sel0"/></view_linked>)",
         "Unknown affinity middle for ViewLinked"},
        {R"(<view_linked title="VL" mode="discrete-increasing"><multiple_params param="Sel0"/><multiple_params param="Cutoff"/></view_linked>)",
         "Trying to use the discrete inscreasing mode with non discrete parameters"},
        {R"(<view_linked title="VL" rst-on-unlink="0;2"><multiple_params param="Sel0"/><multiple_params param="Sel1"/></view_linked>)",
         "[ViewLinked] Resettable idx bigger than param list size."},
        {R"(<view_linked title="VL" ignore-updates-condition="0"><multiple_params param="Sel0"/></view_linked>)",
         "[ViewLinked] VL have ignore-updates-condition attribute set to 1 but no idx is set."},
    };
    for (const Case& c : cases)
    {
        ParamLinkGui gui(params, presets);
        EXPECT_FALSE(gui.Build("", c.element)) << c.element;
        EXPECT_NE(gui.builder->GetLastError().find(c.message), std::string::npos) << gui.builder->GetLastError();
    }
}
