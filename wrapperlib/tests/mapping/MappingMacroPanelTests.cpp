// The macro content panel: its widget look-ups with their errors, the row labels with the part
// prefix, row selection with the mouse and the keys, deletion of the selected rows' mappings and
// the Add Destination button's mapping mode.

#include "mapping/MappingWidgetsSupport.h"
#include "params/ParamsLogCapture.h"

#include "CException.h"
#include "Macros/MacroContentPanel.h"
#include "Params/ParamDescriptor.h"
#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

using namespace MappingWidgetsTest;
using Korvane::JuceKorvaneLib::Button;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr std::size_t kRows = 5;

class TestPanel : public MacroContentPanel
{
public:
    using MacroContentPanel::MacroContentPanel;
    void ShowMenu(juce::PopupMenu menu, SmartComponent& target, std::function<void(int)> done) override
    {
        mMenus.push_back(menu);
        mTargets.push_back(&target);
        mDone = std::move(done);
    }
    std::vector<juce::PopupMenu> mMenus;
    std::vector<SmartComponent*> mTargets;
    std::function<void(int)> mDone;
};

/// The layout around the panel: the root with the toolbar macro, the macro panel with its knob,
/// name box and Add Destination button, and the panel's rows.
class MacroPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MappedParamGroup group;
        for (std::size_t i = 0; i < kRows; ++i)
        {
            const auto n = static_cast<int32_t>(i);
            group.mappingParams.push_back(200 + n);
            group.destinationParams.push_back(300 + n);
            group.minValueParams.push_back(400 + n);
            group.maxValueParams.push_back(500 + n);
            MappedEnvelopeParams envelope;
            envelope.mFirstParam = 600 + n;
            envelope.mXCount = 2;
            envelope.mXParams[0] = 700;
            envelope.mXParams[1] = 701;
            envelope.mYParams[0] = 800;
            envelope.mYParams[1] = 801;
            group.envelopes.push_back(envelope);
            mMgr.mMapped[300 + i] = 1000 + static_cast<uint32_t>(i);
            mMgr.mDisplayNames[1000 + n] = "Target " + std::to_string(i + 1);
        }
        mMgr.mEdited = group;
        mMgr.mConfigs[0].macroParamIds = {900};
        mMgr.mConfigs[0].macroNameParamIds = {910};
        mMgr.mConfigs[0].macroNames = {"Brightness"};
        mMgr.mPresetManager = &mPresets;
    }

    void BuildLayout(const std::string& skip = {}, std::size_t editorEntries = 5)
    {
        mRoot = std::make_unique<SmartComponent>("root");
        auto panel = std::make_unique<TestPanel>("panel", mMgr);
        mPanel = panel.get();
        for (std::size_t i = 1; i <= kRows; ++i)
        {
            const std::string n = std::to_string(i);
            if ("Macro Container " + n == skip)
                continue;
            auto button = std::make_unique<Button>("Macro Container " + n, 1);
            AddBound(*button, "Macro Min " + n + " Knob", 1, skip);
            AddBound(*button, "Macro Max " + n + " Knob", 1, skip);
            Attach(*panel, std::move(button));
            AddBound(*panel, "Macro Envelope " + n + " Macro View", 1, skip);
            AddBound(*panel, "Macro Envelope " + n + " Editor", editorEntries, skip);
        }
        Attach(*mRoot, std::move(panel));
        AddBound(*mRoot, "Toolbar_Macros 1 Slider", 1, skip);
        AddBound(*mRoot, "Info Macro 1 Knob", 1, skip);
        if (skip != "macroPanel")
        {
            auto macroPanel = std::make_unique<SmartComponent>("macroPanel");
            AddBound(*macroPanel, "Macro 1 Knob", 1, skip);
            AddBound(*macroPanel, "Macro 1 Name", 1, skip);
            if (skip != "Panel Macro Add Destination")
                Attach(*macroPanel, std::make_unique<Button>("Panel Macro Add Destination", 1));
            Attach(*mRoot, std::move(macroPanel));
        }
    }
    void AddBound(SmartComponent& parent, const std::string& name, std::size_t entries, const std::string& skip)
    {
        if (name != skip)
            Attach(parent, std::make_unique<BoundWidget>(name, entries));
    }
    /// As the layout builder attaches a child: shown in the parent and held in its child table.
    static void Attach(SmartComponent& parent, std::unique_ptr<SmartComponent> child)
    {
        parent.addAndMakeVisible(child.get());
        parent.AddChildComponent(std::move(child));
    }
    BoundWidget* Bound(const std::string& name) const
    {
        return dynamic_cast<BoundWidget*>(mRoot->GetChildComponent(name, true));
    }
    void Init()
    {
        BuildLayout();
        mPanel->InitAfterAllGUILoaded();
        ASSERT_TRUE(mPanel->IsInitialised());
    }
    Button& Row(std::size_t i) const { return *mPanel->GetRows().at(i).mButton; }
    std::vector<bool> States() const
    {
        std::vector<bool> states;
        for (const auto& row : mPanel->GetRows())
            states.push_back(row.mButton->GetToggleState());
        return states;
    }
    /// A click on row `i`: the button flips as a click flips it, then the panel hears of it.
    void ClickRow(std::size_t i, juce::ModifierKeys modifiers = {})
    {
        Row(i).SetToggleState(!Row(i).GetToggleState());
        mPanel->HandleClick(&Row(i), modifiers);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestMappingMgr mMgr;
    TestPresetManager mPresets;
    std::unique_ptr<SmartComponent> mRoot;
    TestPanel* mPanel = nullptr;
};

struct MissingCase
{
    std::string child;
    std::string message;
};

class MacroPanelMissingChild : public MacroPanelTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MacroPanelMissingChild, NamesTheMissingWidgetAndItsPlace)
{
    BuildLayout(GetParam().child);
    try
    {
        mPanel->InitAfterAllGUILoaded();
        FAIL() << "no exception";
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    EXPECT_FALSE(mPanel->IsInitialised());
}

INSTANTIATE_TEST_SUITE_P(
    Children, MacroPanelMissingChild,
    ::testing::Values(
        MissingCase {"Macro Container 2", "Error in MacroContentPanel mButton(wrapperlib/src/Macros/MacroContentPanel:84)"},
        MissingCase {"Macro Min 1 Knob", "Error in MacroContentPanel mMinSlider(wrapperlib/src/Macros/MacroContentPanel:88)"},
        MissingCase {"Macro Max 3 Knob", "Error in MacroContentPanel mMaxSlider(wrapperlib/src/Macros/MacroContentPanel:91)"},
        MissingCase {"Macro Envelope 1 Macro View",
                     "Error in MacroContentPanel mMacroViewSlider(wrapperlib/src/Macros/MacroContentPanel:94)"},
        MissingCase {"Macro Envelope 5 Editor", "Error in MacroContentPanel mMacroEnv(wrapperlib/src/Macros/MacroContentPanel:97)"},
        MissingCase {"macroPanel", "Error in MacroContentPanel parent(wrapperlib/src/Macros/MacroContentPanel:103)"},
        MissingCase {"Panel Macro Add Destination",
                     "Error in MacroContentPanel mAddDestination(wrapperlib/src/Macros/MacroContentPanel:116)"}));

TEST_F(MacroPanelTest, MissingToolbarWidgetsAreNoErrorAndWithoutAnEditedMacroThePanelStaysInert)
{
    BuildLayout("Toolbar_Macros 1 Slider");
    mPanel->InitAfterAllGUILoaded();
    ASSERT_TRUE(mPanel->IsInitialised());
    ASSERT_EQ(mPanel->GetToolbarMacros().size(), 1u);
    EXPECT_EQ(mPanel->GetToolbarMacros()[0].mToolbarSlider, nullptr);
    EXPECT_NE(mPanel->GetToolbarMacros()[0].mInfoKnob, nullptr);

    mMgr.mEdited.reset();
    BuildLayout();
    mPanel->InitAfterAllGUILoaded();
    EXPECT_FALSE(mPanel->IsInitialised());
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
}

TEST_F(MacroPanelTest, RowsShowTheirTargetsAndAreBoundToTheDestinationsParameters)
{
    Init();
    mMgr.mMapped.erase(304);
    mMgr.SetValue(kTargetId, 1001.0f);
    mPanel->UpdateContent();
    EXPECT_EQ(Row(0).GetText(), "Target 1");
    EXPECT_TRUE(Row(0).isVisible());
    EXPECT_FALSE(Row(4).isVisible());
    EXPECT_EQ(States(), (std::vector<bool> {false, true, false, false, false}));
    EXPECT_EQ(Bound("Macro Min 2 Knob")->Ids(), std::vector<uint32_t> {401});
    EXPECT_EQ(Bound("Macro Max 2 Knob")->Ids(), std::vector<uint32_t> {501});
    EXPECT_EQ(Bound("Macro Envelope 2 Macro View")->Ids(), std::vector<uint32_t> {301});
    EXPECT_EQ(Bound("Macro Envelope 2 Editor")->Ids(), (std::vector<uint32_t> {700, 800, 701, 801, 601}));
    EXPECT_EQ(Bound("Macro 1 Knob")->Ids(), std::vector<uint32_t> {900});
    EXPECT_EQ(Bound("Macro 1 Name")->Ids(), std::vector<uint32_t> {910});
    EXPECT_EQ(mMgr.AssignedPair(), std::make_pair(1003, 1));
}

TEST_F(MacroPanelTest, AnEnvelopeClaimingMorePointsThanItHoldsBindsItsThirtyTwoPoints)
{
    mMgr.mEdited->envelopes[0].mXCount = 40;
    BuildLayout({}, 70);
    mPanel->InitAfterAllGUILoaded();
    mPanel->UpdateContent();
    const auto ids = Bound("Macro Envelope 1 Editor")->Ids();
    EXPECT_EQ(ids[0], 700u);
    EXPECT_EQ(ids[3], 801u);
    EXPECT_EQ(ids[64], 600u);
    EXPECT_EQ(ids[65], 0xFFFFFFFFu);
}

TEST_F(MacroPanelTest, AMissingEnvelopeFailsTheUpdateButNotTheShowingOfThePanel)
{
    ParamsLogCapture log;
    Init();
    mMgr.mEdited->envelopes.pop_back();
    EXPECT_THROW(mPanel->UpdateContent(), std::out_of_range);
    EXPECT_NO_THROW(mPanel->SetShown(true));
    EXPECT_TRUE(log.Contains("[macro panel] show failed"));
}

TEST_F(MacroPanelTest, ThePartPrefixMarksTargetsOfPartsButNotMacrosOfTheMainSlot)
{
    Init();
    mPresets.mState.mEditingMode = 1;
    mPresets.mState.mEditedKind = 60;
    mPresets.mState.mPartSet[0] = true;
    mPresets.mState.mPartSet[1] = true;
    mMgr.mMapped[300] = 2000005;
    mMgr.mDisplayNames[2000005] = "Drive";
    mMgr.mMapped[301] = 7;
    mMgr.mDisplayNames[7] = "Main Macro";
    ParamDescriptor macro;
    macro.mMappingFlags |= Korvane::WrapperLib::kMappable;
    macro.mNbMapping = 2;
    mMgr.mParams.mDescriptors[7] = macro;
    mPanel->UpdateContent();
    EXPECT_EQ(Row(0).GetText(), "P2 Drive");
    EXPECT_EQ(Row(1).GetText(), "Main Macro");

    mPresets.mState.mPartSet[1] = false;
    mPanel->UpdateContent();
    EXPECT_EQ(Row(0).GetText(), "Drive");
}

TEST_F(MacroPanelTest, DeleteFromARowsMenuDeletesOnlyTheSelectedRows)
{
    ParamsLogCapture log;
    Init();
    mPanel->UpdateContent();
    Row(0).SetToggleState(true);
    Row(2).SetToggleState(true);
    mPanel->HandleClick(&Row(1), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(mPanel->mMenus.size(), 1u);
    EXPECT_EQ(mPanel->mTargets.front(), &Row(1));
    mPanel->mDone(1);
    EXPECT_TRUE(log.Contains("Right-Click - Delete Mapping 2"));
    EXPECT_EQ(mMgr.mModelled, (std::vector<std::tuple<int32_t, int32_t, int32_t>> {{300, -1, 0}, {302, -1, 2}}));
    EXPECT_EQ(mPresets.mMarks.size(), 2u);
    EXPECT_FLOAT_EQ(mMgr.Value(kTargetId), -1.0f);

    mMgr.mModelled.clear();
    for (std::size_t i = 0; i < kRows; ++i)
        Row(i).SetToggleState(false);
    mPanel->HandleRowMenuResult(1, 4);
    EXPECT_TRUE(mMgr.mModelled.empty());
}

TEST_F(MacroPanelTest, CommandATogglesAllRowsFromTheFirstRowsStateAndDeleteKeysDelete)
{
    Init();
    const juce::KeyPress commandA('a', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE(mPanel->keyPressed(commandA));
    EXPECT_EQ(States(), std::vector<bool>(kRows, true));
    Row(0).SetToggleState(true);
    Row(3).SetToggleState(false);
    EXPECT_TRUE(mPanel->keyPressed(commandA));
    EXPECT_EQ(States(), std::vector<bool>(kRows, false));
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress('a')));
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress('x')));

    Row(3).SetToggleState(true);
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(mMgr.mModelled, (std::vector<std::tuple<int32_t, int32_t, int32_t>> {{303, -1, 3}}));
}

TEST_F(MacroPanelTest, APlainClickSelectsOneRowAndAClickThatTurnsARowOffClearsTheTarget)
{
    Init();
    Row(3).SetToggleState(true);
    ClickRow(1);
    EXPECT_EQ(States(), (std::vector<bool> {false, true, false, false, false}));
    EXPECT_EQ(mPanel->GetAnchorRow(), 1);
    EXPECT_EQ(mMgr.mCurrentTargets.back(), 1001);

    Row(4).SetToggleState(true);
    ClickRow(1);
    EXPECT_EQ(States(), std::vector<bool>(kRows, false));
    EXPECT_EQ(mMgr.mCurrentTargets.back(), -1);
}

TEST_F(MacroPanelTest, AShiftClickSelectsTheRangeFromTheAnchorAndTurnsLaterRowsOff)
{
    Init();
    ClickRow(1);
    ClickRow(4, juce::ModifierKeys(juce::ModifierKeys::commandModifier));
    EXPECT_EQ(States(), (std::vector<bool> {false, true, false, false, true}));
    EXPECT_EQ(mPanel->GetAnchorRow(), 1);
    mPanel->HandleClick(&Row(3), juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(States(), (std::vector<bool> {false, true, true, true, false}));
}

TEST_F(MacroPanelTest, AddDestinationTogglesTheMappingModeAndHidingThePanelEndsIt)
{
    Init();
    std::vector<int> edits;
    mPanel->mOpenEditViewPanel.connect([&](int slot) { edits.push_back(slot); });
    Button& add = *mPanel->GetAddDestination();
    add.SetToggleState(true);
    mPanel->HandleClick(&add, {});
    EXPECT_TRUE(mMgr.IsMappingInProgress());
    EXPECT_EQ(edits, std::vector<int> {0});
    EXPECT_EQ(mMgr.mSelectedParts, std::vector<uint32_t> {0});

    mPanel->SetShown(false);
    EXPECT_FALSE(add.GetToggleState());
    EXPECT_FALSE(mMgr.IsMappingInProgress());
    EXPECT_EQ(mMgr.AssignedPair(), std::make_pair(-1, 0));
}

TEST_F(MacroPanelTest, ToolbarMacrosAreEnabledWhenTheirMacroDrivesSomethingOrMidiLearnIsOn)
{
    Init();
    auto* slider = Bound("Toolbar_Macros 1 Slider");
    mMgr.mConfigs[0].familyStates["Macro1_Mapped"].mappingParamIds = {950, 951};
    mMgr.AddParam("Mapping A", 950, -1.0f);
    mMgr.AddParam("Mapping B", 951, -1.0f);
    mPanel->UpdateMacroEnablement();
    EXPECT_FALSE(slider->isEnabled());
    mMgr.SetValue(951, 12.0f);
    mPanel->UpdateMacroEnablement();
    EXPECT_TRUE(slider->isEnabled());
    mMgr.SetValue(951, -1.0f);
    mMgr.SetValue(kMidiAssignId, 1.0f);
    mPanel->UpdateMacroEnablement();
    EXPECT_TRUE(Bound("Info Macro 1 Knob")->isEnabled());

    // A mapping parameter holds its target as a 4-byte integer: -1 drives nothing.
    mMgr.SetValue(kMidiAssignId, 0.0f);
    for (const int32_t stored : {-1, 7})
    {
        mMgr.mParams.mParams.at(951)->InitializeValue(ParamValue(&stored, sizeof(stored)));
        mPanel->UpdateMacroEnablement();
        EXPECT_EQ(slider->isEnabled(), stored != -1) << stored;
    }

    mMgr.RemoveParam("MIDI Assign");
    EXPECT_THROW(mPanel->UpdateMacroEnablement(), std::out_of_range);
}

TEST_F(MacroPanelTest, UnloadingTheCurrentPartRebindsRowsAndToolbarToTheMainSlot)
{
    Init();
    mMgr.SetSlot(2);
    mMgr.mConfigs[2].macroParamIds = {2000900};
    mMgr.mConfigs[2].macroNameParamIds = {2000910};
    mPanel->UpdateContent();
    EXPECT_EQ(Bound("Macro 1 Knob")->Ids(), std::vector<uint32_t> {2000900});
    Bound("Macro Min 1 Knob")->SetParamIdForIndex(0, 2000400, false);

    mPanel->RebindToMainSlot(1);
    EXPECT_EQ(Bound("Macro 1 Knob")->Ids(), std::vector<uint32_t> {2000900});
    mPanel->RebindToMainSlot(2);
    EXPECT_EQ(Bound("Macro 1 Knob")->Ids(), std::vector<uint32_t> {900});
    EXPECT_EQ(Bound("Macro 1 Name")->Ids(), std::vector<uint32_t> {910});
    EXPECT_EQ(Bound("Macro Min 1 Knob")->Ids(), std::vector<uint32_t> {400});
}

TEST_F(MacroPanelTest, APartWithoutPartSelectionEndsTheMappingModeOnUpdate)
{
    Init();
    mMgr.SetMappingInProgress(true);
    mMgr.SetSlot(1);
    mMgr.SetPartSelection(1);
    mPanel->UpdateContent();
    EXPECT_TRUE(mMgr.IsMappingInProgress());
    mMgr.SetPartSelection(0);
    mPanel->UpdateContent();
    EXPECT_FALSE(mMgr.IsMappingInProgress());
}

TEST_F(MacroPanelTest, RegistersAsTheManagersPanelWhileItLives)
{
    {
        MacroContentPanel panel("panel", mMgr);
        EXPECT_EQ(mMgr.GetMacroPanel(), &panel);
        EXPECT_EQ(panel.GetListenerName(), "panel_Listener");
    }
    EXPECT_EQ(mMgr.GetMacroPanel(), nullptr);
}
} // namespace
