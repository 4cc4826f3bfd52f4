// The single and multi preset loaders in a built GUI over a small library: the loader's pack menu
// and its texts, the multi loader's groups derived from the singles' names, loading into a group,
// the group menu with its undo steps (also after the editor was closed), the active group and
// renaming a group.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "PresetBrowserTestSupport.h"
#include "Preset/PresetMapWrapper.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/toolbar/PresetLoaderComponent.h"
#include "PresetBrowser/toolbar/PresetMultiLoaderComponent.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"

#include <VST3/undo/UndoSystem.h>

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace PresetLoaderComponentTests
{
const std::string kLoaderSaveForm = BuilderTest::PresetSaveForm(200);

/// A multi loader of `singles` rows: loader, group label and single button each.
std::string MultiLoaderLayout(int singles)
{
    std::string xml = R"(<presetmultiloader title="Multi" x="0" y="0" w="400" h="180" nb-child=")" + std::to_string(singles) + "\">";
    for (int n = 1; n <= singles; ++n)
    {
        const std::string y = std::to_string((n - 1) * 30);
        const std::string number = std::to_string(n);
        xml += R"(<presetloader title="PresetMultiLoader_Preset_Single)" + number + R"(" x="0" y=")" + y +
               R"(" w="200" h="30" mode="single"/>)";
        xml += R"(<smartcomponent title="PresetMultiLoader_SC_Group)" + number + R"(" x="210" y=")" + y + R"(" w="30" h="30"/>)";
        xml += R"(<button title="PresetMultiLoader_Button_Single)" + number + R"(" x="250" y=")" + y + R"(" w="30" h="30"/>)";
        xml += R"(<button title="PresetMultiLoader_Button_next)" + number + R"(" x="290" y=")" + y +
               R"(" w="30" h="30" monostable="1"/>)";
    }
    return xml + "</presetmultiloader>";
}

/// A manager with a parameter wrapper and the plug-in's undo history.
class LoaderUndoingManager : public IPresetManager
{
public:
    explicit LoaderUndoingManager(std::map<std::string, float>& params)
    {
        SetPresetParamWrapper(std::make_unique<PresetMapWrapper>(params));
    }
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    IUndoSystem* GetUndoSystem() const override { return &mUndo; }
    std::string mLibraryRoot;
    mutable WrapperLib::UndoSystem mUndo;
};

PresetDataId LoaderSingleId(const std::string& pack, const std::string& name)
{
    PresetDataId id;
    id.mName = name;
    id.mPackName = pack;
    id.mInstrumentId = 48;
    return id;
}

class PresetLoaders : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PresetBrowserTest::SetUp();
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        PresetData& current = mManager.GetCurrentPreset();
        current.mId = LoaderSingleId("Multis", "Stack");
        current.mId.mMode = 1;
        current.mChildren = {LoaderSingleId("Bass", "Bass"), LoaderSingleId("Pads", "Pad"), LoaderSingleId("Bass", "Bass")};
        mRootComponent.setSize(400, 520);
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        mBuilder.reset();
        PresetBrowserTest::TearDown();
    }
    void Build(const std::string& components)
    {
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" +
                                                                                 components + "</components>"))),
                  1)
            << mBuilder->GetLastError();
    }
    SmartComponent* Find(const std::string& name) const { return mBuilder->GetShared().FindComponent(name); }
    PresetMultiLoaderComponent* Multi() const { return dynamic_cast<PresetMultiLoaderComponent*>(Find("Multi")); }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const auto& single : Multi()->GetSingles())
            labels.push_back(single.groupLabel->GetText());
        return labels;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (const auto& single : Multi()->GetSingles())
            names.push_back(single.loader->GetText());
        return names;
    }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> names;
        for (const PresetDataId& child : mManager.GetCurrentPreset().mChildren)
            names.push_back(child.mName);
        return names;
    }
    template <typename Signal, typename Callback>
    void Listen(SmartComponent& component, const std::string& name, Callback callback)
    {
        SignalInfo info;
        ASSERT_TRUE(component.GetSignal(name, info)) << name;
        boost::any_cast<Signal*>(info.value)->connect(callback);
    }
    void Click(SmartComponent& component) { component.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }
    void ChooseMenuItem(int id)
    {
        SetPopupMenuRunner([this, id](const juce::PopupMenu& menu) {
            mMenuTexts = GetMenuItemTexts(menu);
            return id;
        });
    }

    std::map<std::string, float> mParams {{"A", 0.25f}, {"B", 0.75f}, {"_Slot1_A", 0.1f}};
    LoaderUndoingManager mManager {mParams};
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    std::vector<std::string> mMenuTexts;
};
} // namespace PresetLoaderComponentTests

using PresetLoaderComponentTests::LoaderSingleId;
using PresetLoaderComponentTests::MultiLoaderLayout;
using PresetLoaderComponentTests::PresetLoaders;
using PresetLoaderComponentTests::kLoaderSaveForm;

TEST_F(PresetLoaders, APressOffersThePackMenuAndTheChoiceIsShownAndAnnounced)
{
    Build(R"(<presetloader title="Loader" x="0" y="0" w="200" h="30"/>)");
    auto* loader = dynamic_cast<PresetLoaderComponent*>(Find("Loader"));
    ASSERT_NE(loader, nullptr);
    std::vector<std::string> opened, changed, hovered;
    Listen<StringSignal>(*loader, "PresetLoader_OpenPopup", [&](const std::string& name) { opened.push_back(name); });
    Listen<StringSignal>(*loader, "ComponentChanged", [&](const std::string& name) { changed.push_back(name); });
    Listen<StringSignal>(*loader, "CurrentPresetNameHovered", [&](const std::string& text) { hovered.push_back(text); });

    SetPopupMenuRunner([](const juce::PopupMenu& menu) {
        const juce::PopupMenu::Item* item = FindMenuItem(menu, {"Pads", "All Presets", "Warm Glass"});
        return item != nullptr ? item->itemID : 0;
    });
    loader->mouseDown(Tests::MouseEventOn(*loader));
    EXPECT_EQ(opened, (std::vector<std::string> {"Loader"}));
    EXPECT_EQ(changed, (std::vector<std::string> {"Loader"}));
    EXPECT_EQ(loader->GetText(), "Warm Glass");
    EXPECT_EQ(loader->mPopup.mCurrentId.mPackName, "Pads");

    // Modified: the mark is added once; the next choice shows the plain name again.
    mManager.SetModified(true);
    loader->RefreshPresetName();
    loader->RefreshPresetName();
    EXPECT_EQ(loader->GetText(), "Warm Glass*");
    loader->mouseEnter(Tests::MouseEventOn(*loader));
    loader->mouseExit(Tests::MouseEventOn(*loader));
    EXPECT_EQ(hovered, (std::vector<std::string> {"Warm Glass", ""}));

    // A dismissed menu changes nothing but still tells that it opened.
    SetPopupMenuRunner([](const juce::PopupMenu&) { return 0; });
    loader->mouseDown(Tests::MouseEventOn(*loader));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(loader->GetText(), "Warm Glass*");

    // Disabled: a press does nothing at all.
    loader->setEnabled(false);
    loader->mouseDown(Tests::MouseEventOn(*loader));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(loader->mForegroundColour, loader->mDisabledColour);
    loader->setEnabled(true);
    EXPECT_EQ(loader->mForegroundColour, juce::Colour(0x00FFFFFFu));
}

TEST_F(PresetLoaders, MenuChoicesArriveAfterThePressAndFindTheWidgetsGoneDoNothing)
{
    Build(R"(<presetloader title="Loader" x="0" y="0" w="200" h="30"/>)" + MultiLoaderLayout(3) + kLoaderSaveForm);
    auto* loader = dynamic_cast<PresetLoaderComponent*>(Find("Loader"));
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(Multi(), nullptr);
    int warmGlass = 0;
    SetPopupMenuRunner(
        [&](const juce::PopupMenu& menu) {
            mMenuTexts = GetMenuItemTexts(menu);
            if (const juce::PopupMenu::Item* item = FindMenuItem(menu, {"Pads", "All Presets", "Warm Glass"}))
                return warmGlass = item->itemID;
            return 3; // "Create New group"
        },
        true);
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); };

    // The menus stay open past the press; their choices land when they come.
    loader->mouseDown(Tests::MouseEventOn(*loader));
    Click(*Multi()->GetSingles()[2].groupLabel);
    EXPECT_NE(warmGlass, 0);
    EXPECT_NE(loader->GetText(), "Warm Glass");
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "1"}));
    settle();
    EXPECT_EQ(loader->GetText(), "Warm Glass");
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "3"}));

    // The editor closes while both menus are open: their choices change nothing.
    mManager.mUndo.EndTransaction(false);
    const auto steps = mManager.mUndo.GetTransactionCount();
    const std::vector<std::string> children = ChildNames();
    loader->mouseDown(Tests::MouseEventOn(*loader));
    Click(*Multi()->GetSingles()[1].groupLabel);
    mBuilder.reset();
    mRootComponent.RemoveAllChildComponents();
    settle();
    EXPECT_EQ(ChildNames(), children);
    EXPECT_EQ(mManager.mUndo.GetTransactionCount(), steps);
}

TEST_F(PresetLoaders, LoaderAttributesAndNameRefreshRules)
{
    Build(R"(<presetloader title="Plain" x="0" y="0" w="200" h="30" mode="Single" display-preset-name="false"/>
             <presetloader title="Singles" x="0" y="40" w="200" h="30" mode="single" display-multi-child="0"/>)");
    auto* plain = dynamic_cast<PresetLoaderComponent*>(Find("Plain"));
    auto* singles = dynamic_cast<PresetLoaderComponent*>(Find("Singles"));
    ASSERT_TRUE(plain != nullptr && singles != nullptr);
    EXPECT_EQ(plain->mPopup.mListMode, PresetListMode::All) << "modes are case-sensitive";
    EXPECT_TRUE(plain->mPopup.mShowMultiChildren);
    EXPECT_EQ(singles->mPopup.mListMode, PresetListMode::Single);
    EXPECT_FALSE(singles->mPopup.mShowMultiChildren);

    // Without names shown, a choice keeps the text.
    plain->ShowPreset(LoaderSingleId("Bass", "Deep Sub"), true);
    EXPECT_EQ(plain->GetText(), "");
    EXPECT_EQ(plain->mPopup.mCurrentId.mName, "Deep Sub");

    // Not modified: nothing changes, even a text ending with the mark; empty text: the name.
    singles->SetText("Odd*");
    singles->RefreshPresetName();
    EXPECT_EQ(singles->GetText(), "Odd*");
    singles->ShowPreset(LoaderSingleId("Bass", "Deep Sub"), false);
    singles->SetText("");
    mManager.SetModified(true);
    singles->RefreshPresetName();
    EXPECT_EQ(singles->GetText(), "Deep Sub*");

    // A multi's hover text names the child.
    PresetDataId multi = LoaderSingleId("Multis", "Split");
    multi.mMode = 1;
    multi.mInstrumentId = 7;
    singles->mPopup.mCurrentIndex = 1;
    singles->ShowPreset(multi, false);
    EXPECT_EQ(singles->GetHoverText(), "Split Lower");

    // A boolean that is none of 0, false, 1, true stops the build.
    mBuilder.reset();
    BuilderTest::TestBuilder builder(&mManager, &mRootComponent, 0);
    EXPECT_NE(builder.BuildUI(mFolder.Write("bad.xml", BuilderTest::Layout(
                                                           R"(<components x="0" y="0"><presetloader title="Bad" x="0" y="0" w="9" h="9" display-preset-name="maybe"/></components>)"))),
              1);
    EXPECT_NE(builder.GetLastError().find("display-preset-name"), std::string::npos) << builder.GetLastError();
}

TEST_F(PresetLoaders, SinglesOfTheSameNameShareAGroupAndANewGroupRenamesTheSingleWithOneUndoStep)
{
    Build(MultiLoaderLayout(3) + kLoaderSaveForm);
    ASSERT_NE(Multi(), nullptr);
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "1"}));
    EXPECT_EQ(Multi()->GetActiveGroup(), 0);

    ChooseMenuItem(3); // "Create New group" on the third single
    Click(*Multi()->GetSingles()[2].groupLabel);
    EXPECT_EQ(mMenuTexts, (std::vector<std::string> {"Assign To", "G1: Bass", "G2: Pad", "-", "Create New group"}));
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "3"}));
    EXPECT_EQ(Shown(), (std::vector<std::string> {"Bass", "Pad", "Bass (2)"}));
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Bass", "Pad", "Bass (2)"}));
    EXPECT_NE(mManager.mUndo.GetTransactionName(static_cast<unsigned>(mManager.mUndo.GetCurrentTransactionNumber()))
                  .find("Assign Voice 3 to Group : 1 --> 3"),
              std::string::npos);

    mManager.mUndo.Undo();
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "1"}));
    EXPECT_EQ(Shown(), (std::vector<std::string> {"Bass", "Pad", "Bass"}));
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Bass", "Pad", "Bass"}));

    // All groups taken: "Create New group" carries 0 and changes nothing; nor does a dismissal.
    mManager.mUndo.Redo();
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "3"}));
    const auto steps = mManager.mUndo.GetTransactionCount();
    ChooseMenuItem(0);
    Click(*Multi()->GetSingles()[1].groupLabel);
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "3"}));
    EXPECT_EQ(mManager.mUndo.GetTransactionCount(), steps);
}

TEST_F(PresetLoaders, UndoAfterTheEditorWasClosedAndReopenedActsOnThePresetAlone)
{
    Build(MultiLoaderLayout(3) + kLoaderSaveForm);
    ChooseMenuItem(3);
    Click(*Multi()->GetSingles()[2].groupLabel);
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Bass", "Pad", "Bass (2)"}));
    mManager.mUndo.EndTransaction(false); // a later edit: its own step
    Multi()->SetSingleName("Sub", 0);
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Sub", "Pad", "Bass (2)"}));

    mBuilder.reset(); // the editor closes
    mManager.mUndo.Undo();
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Bass", "Pad", "Bass (2)"}));
    Build(MultiLoaderLayout(3) + kLoaderSaveForm); // and opens again
    EXPECT_EQ(Labels(), (std::vector<std::string> {"1", "2", "3"}));
    mManager.mUndo.Undo(); // the group move recorded by the first editor
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Bass", "Pad", "Bass"}));
    mManager.mUndo.Redo();
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Bass", "Pad", "Bass (2)"}));
}

TEST_F(PresetLoaders, ChoosingAPresetLoadsItIntoEveryVoiceOfTheGroupInOneTransaction)
{
    Build(MultiLoaderLayout(3) + kLoaderSaveForm);
    std::map<int, int> states;
    std::vector<std::string> groupNames;
    Listen<SignalOf<e_void_int_int>>(*Multi(), "Children_State_Changed", [&](int single, int state) { states[single] = state; });
    Listen<StringSignal>(*Multi(), "CurrentGroupChanged_PresetName", [&](const std::string& name) { groupNames.push_back(name); });
    PresetLoaderComponent& first = *Multi()->GetSingles()[0].loader;
    first.mPopup.mCurrentIndex = 0;
    first.ShowPreset(LoaderSingleId("Bass", "Deep Sub"), true);
    EXPECT_EQ(Shown(), (std::vector<std::string> {"Deep Sub", "Pad", "Deep Sub"}));
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Deep Sub", "Pad", "Deep Sub"}));
    EXPECT_FALSE(mManager.mUndo.IsTransactionOpen()) << "the load's transaction is closed again";
    EXPECT_EQ(states, (std::map<int, int> {{0, 1}, {1, 0}, {2, 1}}));
    ASSERT_FALSE(groupNames.empty());
    EXPECT_EQ(groupNames.back(), "Deep Sub*");

    // A whole multi is never loaded into one voice.
    PresetDataId multi = LoaderSingleId("Multis", "Stack");
    multi.mMode = 1;
    first.mPopup.mCurrentIndex = -1;
    first.ShowPreset(multi, true);
    EXPECT_EQ(ChildNames(), (std::vector<std::string> {"Deep Sub", "Pad", "Deep Sub"}));

    // "presetmodified" marks the group's names once.
    SignalInfo slot;
    ASSERT_TRUE(Multi()->GetSlot("presetmodified", slot));
    const auto modified = boost::any_cast<std::function<void(int)>>(slot.value);
    Multi()->CurrentPresetChanged();
    groupNames.clear();
    modified(1);
    modified(1);
    EXPECT_EQ(Shown(), (std::vector<std::string> {"Deep Sub", "Pad*", "Deep Sub"}));
    EXPECT_TRUE(groupNames.empty()) << "the Pad voice is not in the active group";
}

TEST_F(PresetLoaders, TheActiveGroupMovesToEnabledGroupsOnly)
{
    mManager.GetCurrentPreset().mChildren = {LoaderSingleId("Bass", "Bass"), LoaderSingleId("Pads", "Pad"), LoaderSingleId("Bass", "Lead")};
    Build(MultiLoaderLayout(3) + kLoaderSaveForm);
    std::vector<std::string> ids;
    Listen<StringSignal>(*Multi(), "CurrentGroupChanged_Id", [&](const std::string& id) { ids.push_back(id); });
    auto button = [&](int i) { return Multi()->GetSingles()[static_cast<std::size_t>(i)].singleButton; };
    // Every single button off: no group is enabled, the active one stays.
    Multi()->ChangeActiveGroup(1);
    EXPECT_EQ(Multi()->GetActiveGroup(), 0);
    // Only group 3 (index 2) enabled, group 1 active: next and previous both reach it.
    button(2)->SetToggleState(true);
    Multi()->ChangeActiveGroup(1);
    EXPECT_EQ(Multi()->GetActiveGroup(), 2);
    Multi()->CurrentPresetChanged();
    EXPECT_EQ(Multi()->GetActiveGroup(), 0);
    Multi()->ChangeActiveGroup(-1);
    EXPECT_EQ(Multi()->GetActiveGroup(), 2);
    EXPECT_EQ(ids.back(), "3");
    // A single button's click keeps an enabled active group.
    Click(*button(2));
    EXPECT_EQ(Multi()->GetActiveGroup(), 2);
}

TEST_F(PresetLoaders, RowsNeedTheirLoaderAndTheLayoutItsSavePopup)
{
    // The build's error for a layout (the build must fail).
    auto failure = [this](const std::string& components) {
        ViewComp root("JUCED_VIEW_COMP");
        root.setSize(400, 520);
        BuilderTest::TestBuilder builder(&mManager, &root, 0);
        EXPECT_NE(builder.BuildUI(mFolder.Write("bad.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\">" + components +
                                                                               "</components>"))),
                  1);
        return builder.GetLastError();
    };
    std::string layout = MultiLoaderLayout(2);
    const std::string loader = R"(<presetloader title="PresetMultiLoader_Preset_Single2")";
    layout.replace(layout.find(loader), loader.size(), R"(<smartcomponent title="PresetMultiLoader_Preset_Single2")");
    const std::string noLoader = failure(layout + kLoaderSaveForm);
    EXPECT_NE(noLoader.find("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single2"),
              std::string::npos)
        << noLoader;
    const std::string noForm = failure(MultiLoaderLayout(2));
    EXPECT_NE(noForm.find("Mandatory component preset save popup not found in PresetMultiLoaderComponent"),
              std::string::npos)
        << noForm;
}

TEST(PresetLoaderWithoutBrowser, APressLogsInsteadOfThrowingOutOfTheMouseCallback)
{
    IPresetManager bare;
    PresetLoaderComponent loader("Loader", bare, PresetListMode::All, true);
    int opened = 0;
    SignalInfo info;
    ASSERT_TRUE(loader.GetSignal("PresetLoader_OpenPopup", info));
    boost::any_cast<StringSignal*>(info.value)->connect([&](const std::string&) { ++opened; });
    EXPECT_NO_THROW(loader.mouseDown(Tests::MouseEventOn(loader)));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(loader.GetText(), "");
}
