// The browser model with its panel and toolbar: the panel's filter lists and buttons attached when
// it registers and forgotten when it goes, what the model asks of the panel while querying,
// stepping and loading, and what a filter item click or hover tells it.

#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include "PresetBrowserTestSupport.h"

#include <CException.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
/// A filter list of the panel: the names it was last given, and the snapshot when it was handed
/// one (a fill from a vector forgets it).
class FakeList : public ISmartFilledView
{
public:
    void FillWithNames(const std::vector<std::string>& names, bool, bool) override
    {
        mNames = names;
        mSnapshot.reset();
        ++mFills;
    }
    void FillWithSharedNames(const std::shared_ptr<const std::vector<std::string>>& names, bool keep,
                             bool refresh) override
    {
        FillWithNames(names ? *names : std::vector<std::string>(), keep, refresh);
        mSnapshot = names;
    }
    std::vector<std::string> mNames;
    std::shared_ptr<const std::vector<std::string>> mSnapshot;
    int mFills = 0;
};

class FakeButton : public IVisitableButton
{
public:
    bool GetToggleState() const override { return mOn; }
    void SetToggleState(bool on) override { mOn = on; }
    void Click() override { mOn = true; }
    bool mOn = false;
};

/// A panel whose lists and buttons exist by name, recording what the model asks of it.
class FakePanel : public IPresetBrowserView
{
public:
    explicit FakePanel(const std::vector<std::string>& lists)
    {
        for (const std::string& name : lists)
            mLists[name] = std::make_unique<FakeList>();
        for (const char* name : {BrowserPanelNames::kTypesFilterButton, BrowserPanelNames::kPacksFilterButton,
                                 BrowserPanelNames::kLikedSoundsButton})
            mButtons[name] = std::make_unique<FakeButton>();
    }
    ISmartFilledView* FindFilterList(const std::string& name) override
    {
        const auto found = mLists.find(name);
        return found == mLists.end() ? nullptr : found->second.get();
    }
    IVisitableButton* FindPanelButton(const std::string& name) override
    {
        const auto found = mButtons.find(name);
        return found == mButtons.end() ? nullptr : found->second.get();
    }
    FakeList& List(const std::string& name) { return *mLists.at(name); }

    void UpdateResultList(bool show) override { mCalls.push_back(std::string("update ") + (show ? "1" : "0")); }
    int32_t GetSelectedResultRowCount() const override { return mSelectedRows; }
    void OnSelectionChanged() override { mCalls.push_back("selection changed"); }
    void SelectResultRows(int32_t row, bool scroll) override
    {
        mCalls.push_back("select " + std::to_string(row) + (scroll ? " scroll" : ""));
    }
    void KeepResultSelectionInRange() override { mCalls.push_back("keep selection"); }
    void ScrollResultsToTop() override { mCalls.push_back("top"); }
    void HighlightResultRow(int32_t row, float) override { mCalls.push_back("highlight " + std::to_string(row)); }
    bool IsHomePageShown() const override { return mHomePage; }
    void OpenExplorePage() override
    {
        mHomePage = false;
        mCalls.push_back("explore");
    }
    void EndFilterBrowsing() override { mCalls.push_back("end filter browsing"); }
    void EmitPanelSignal(const std::string& signal, const std::string& value) override
    {
        mCalls.push_back(signal + (value.empty() ? "" : " " + value));
    }
    void OnPresetLoaded() override { mCalls.push_back("loaded"); }
    void ShowFilterItemInfo(SmartFilledController*, int32_t x, int32_t y, const std::string& name,
                            const std::string&, float, const std::string& description, const std::string&, bool,
                            bool) override
    {
        mCalls.push_back("info " + name + " " + std::to_string(x) + "," + std::to_string(y) + " " + description);
    }
    int32_t GetResultColumnCount() const override { return mColumns; }
    std::vector<std::string> GetColumn2TypeNames() const override { return {"Designer", "Bank", "Instrument"}; }
    void SetColumn2Type(int32_t index) override { mCalls.push_back("column2 " + std::to_string(index)); }
    void SetFavoritesToggle(bool on) override { mCalls.push_back(std::string("favourites ") + (on ? "on" : "off")); }
    void SetFeaturedToggle(bool on) override { mCalls.push_back(std::string("featured ") + (on ? "on" : "off")); }

    /// The calls recorded since the last look, then forgotten.
    std::vector<std::string> Take() { return std::exchange(mCalls, {}); }

    std::map<std::string, std::unique_ptr<FakeList>> mLists;
    std::map<std::string, std::unique_ptr<FakeButton>> mButtons;
    std::vector<std::string> mCalls;
    int32_t mSelectedRows = 0;
    bool mHomePage = false;
    int32_t mColumns = 3;
};

class FakeToolbar : public IPresetToolbarView
{
public:
    void Refresh() override { mCalls.push_back("refresh"); }
    void RefreshLikedState() override { mCalls.push_back("liked"); }
    bool IsInfoViewShowing() const override { return mInfoShowing; }
    std::vector<std::string> mCalls;
    bool mInfoShowing = false;
};

const std::vector<std::string> kEveryList = {
    BrowserPanelNames::kListPacksFilter,      BrowserPanelNames::kGridPacksFilter,
    BrowserPanelNames::kSecondaryPacksFilter, BrowserPanelNames::kBankListFilter,
    BrowserPanelNames::kListTypesFilter,      BrowserPanelNames::kListSubtypesFilter,
    BrowserPanelNames::kListDesignersFilter,  BrowserPanelNames::kListArtistsFilter,
    BrowserPanelNames::kListVariationsFilter, "List Characteristics Filter",
    "List Styles Filter"};

class PresetBrowserPanelLinkTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        QnxTest::PresetBrowserTest::SetUp();
        mBrowser->GetHooks().mRequestPresetLoad = [this](const BrowserLoadRequest& request) {
            if (mFailLoads)
                throw std::runtime_error("device gone");
            mLoaded.push_back(request.mFilePath);
        };
        mBrowser->GetHooks().mResetLoadingState = [this] { ++mLoadingResets; };
        mBrowser->GetHooks().mSignalBrowsing = [this](float value) { mBrowsingSignals.push_back(value); };
    }
    void Register()
    {
        mBrowser->setBrowserComponent(&mPanel);
        mBrowser->RegisterToolbarView(&mToolbar);
        mPanel.Take();
    }

    FakePanel mPanel {kEveryList};
    FakeToolbar mToolbar;
    std::vector<std::string> mLoaded;
    std::vector<float> mBrowsingSignals;
    int mLoadingResets = 0;
    bool mFailLoads = false;
};

TEST_F(PresetBrowserPanelLinkTest, APanelNeedsItsPacksAndTypesListsInOneOfTheirForms)
{
    try
    {
        mBrowser->setBrowserComponent(nullptr);
        FAIL() << "no panel is refused";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Failed to load preset browser");
    }

    const auto refusal = [this](const std::vector<std::string>& lists) -> std::string {
        FakePanel panel(lists);
        try
        {
            mBrowser->setBrowserComponent(&panel);
        }
        catch (const Korvane::CException& e)
        {
            EXPECT_EQ(mBrowser->GetBrowserView(), nullptr) << "a refused panel is not kept";
            return e.what();
        }
        return "accepted";
    };
    EXPECT_NE(refusal({BrowserPanelNames::kListTypesFilter})
                  .find("SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found"),
              std::string::npos);
    EXPECT_NE(refusal({BrowserPanelNames::kGridPacksFilter})
                  .find("SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found"),
              std::string::npos);
    EXPECT_EQ(refusal({BrowserPanelNames::kGridPacksFilter, BrowserPanelNames::kGridTypesFilter}), "accepted");
}

TEST_F(PresetBrowserPanelLinkTest, TheListsShowTheirCategoriesUntilThePanelGoes)
{
    Register();
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kListPacksFilter).mNames, (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kSecondaryPacksFilter).mNames,
              (std::vector<std::string> {"Bass", "Pads"}));
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kListTypesFilter).mNames, (std::vector<std::string> {"Bass", "Pad"}));
    // One list per characteristic type the panel has.
    const auto& typeViews = mBrowser->GetCharacteristicsController().mTypeViews;
    ASSERT_EQ(typeViews.size(), 2u);
    EXPECT_EQ(typeViews[0].first, "Styles");
    EXPECT_EQ(typeViews[1].first, "Characteristics");
    EXPECT_EQ(mPanel.List("List Characteristics Filter").mFills, 1);
    EXPECT_EQ(mPanel.List("List Characteristics Filter").mController, &mBrowser->GetCharacteristicsController());
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kListPacksFilter).mController, &mBrowser->GetPacksController());
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kBankListFilter).mController, &mBrowser->GetPacksController2());

    // A bank that the library gains later (a first start's scan behind the open editor) reaches
    // the lists with the names the controllers read again.
    WriteLibraryPreset("User", MakeId("Leads", "Saw Lead", "Lead", "Classic Lead", "Bo"));
    const std::string root = (mRoot / mBrowser->GetOwnInstrumentFolderName()).string();
    PresetFileTimes times = mBrowser->GetDatabase().GetPresetFileTimes(kOwnBrowserInstrumentId);
    ASSERT_TRUE(mBrowser->processPresetsFiles(root, times, "", false));
    mBrowser->UpdateSmartFilledControllers(true);
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kListPacksFilter).mNames,
              (std::vector<std::string> {"Bass", "Leads", "Pads"}));
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kListTypesFilter).mNames,
              (std::vector<std::string> {"Bass", "Lead", "Pad"}));

    // The browse tree shows through the panel's buttons.
    for (const auto& node : mBrowser->GetRootVisitable().mChildren)
    {
        if (node->mKind == 1)
        {
            EXPECT_EQ(node->mView, mPanel.FindPanelButton(BrowserPanelNames::kTypesFilterButton));
            EXPECT_EQ(node->mChildren.front()->mView, node->mView) << "the subtype level shares the types button";
        }
        if (node->mKind == 5)
        {
            EXPECT_EQ(node->mChildren.front()->mView, mPanel.FindPanelButton(BrowserPanelNames::kLikedSoundsButton));
        }
    }

    // The panel goes: nothing points into it any more, and queries run without it.
    mBrowser->SetViewActive(false);
    EXPECT_EQ(mBrowser->GetBrowserView(), nullptr);
    EXPECT_TRUE(mBrowser->GetPacksController().mViews.empty());
    EXPECT_EQ(mBrowser->GetPacksController().mSecondaryView, nullptr);
    EXPECT_TRUE(mBrowser->GetCharacteristicsController().mTypeViews.empty());
    for (const auto& node : mBrowser->GetRootVisitable().mChildren)
    {
        EXPECT_EQ(node->mView, nullptr) << node->mName;
        for (const auto& child : node->mChildren)
            EXPECT_EQ(child->mView, nullptr) << child->mName;
    }
    const int fills = mPanel.List(BrowserPanelNames::kListPacksFilter).mFills;
    mBrowser->UpdateSmartFilledControllers(true);
    mBrowser->RunFilterQuery(1, true);
    EXPECT_EQ(mPanel.List(BrowserPanelNames::kListPacksFilter).mFills, fills);
    EXPECT_TRUE(mPanel.Take().empty());
}

// The lists whose names a controller keeps (the packs' second list, the variations, a list per
// characteristic type, a list per type's subtypes) are refilled with one snapshot of them while
// they stay, which a list holding it refills from without reading a name; names read again from
// the library come as a new snapshot.
TEST_F(PresetBrowserPanelLinkTest, ListsAreRefilledWithTheSnapshotTheyHoldWhileTheirNamesStay)
{
    Register();
    FakeList subtypesOfBass;
    FilterSubtypesController& subtypes = mBrowser->GetSubtypesController();
    subtypes.mTypeViews.emplace_back("Bass", &subtypesOfBass);
    struct Case
    {
        const char* what;
        FakeList& list;
        SmartFilledController& controller;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases {
        {"the packs' second list", mPanel.List(BrowserPanelNames::kSecondaryPacksFilter),
         mBrowser->GetPacksController(), {"Bass", "Pads"}},
        {"the variations", mPanel.List(BrowserPanelNames::kListVariationsFilter), mBrowser->GetVariationsController(),
         mBrowser->GetVariationsController().mItems.Get()},
        {"a characteristic type's list", mPanel.List("List Styles Filter"), mBrowser->GetCharacteristicsController(),
         mBrowser->GetCharacteristicsController().mCharacteristicsByType.at("Styles").Get()},
        {"a type's subtypes", subtypesOfBass, subtypes, subtypes.GetSubtypesOfType("Bass")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.controller.UpdateViews();
        ASSERT_NE(c.list.mSnapshot, nullptr) << "filled from a vector";
        EXPECT_EQ(*c.list.mSnapshot, c.names);
        const std::shared_ptr<const std::vector<std::string>> held = c.list.mSnapshot;
        const int fills = c.list.mFills;
        c.controller.UpdateViews();
        EXPECT_EQ(c.list.mFills, fills + 1);
        EXPECT_EQ(c.list.mSnapshot, held) << "the same names come as the same snapshot";
    }
    EXPECT_FALSE(subtypesOfBass.mNames.empty());

    // The library gains a bank and a subtype of Bass: the lists get the names read again.
    FakeList& secondary = mPanel.List(BrowserPanelNames::kSecondaryPacksFilter);
    const std::shared_ptr<const std::vector<std::string>> banks = secondary.mSnapshot;
    const std::shared_ptr<const std::vector<std::string>> bass = subtypesOfBass.mSnapshot;
    WriteLibraryPreset("User", MakeId("Leads", "Growl", "Bass", "Plucked Bass", "Bo"));
    const std::string root = (mRoot / mBrowser->GetOwnInstrumentFolderName()).string();
    PresetFileTimes times = mBrowser->GetDatabase().GetPresetFileTimes(kOwnBrowserInstrumentId);
    ASSERT_TRUE(mBrowser->processPresetsFiles(root, times, "", false));
    mBrowser->UpdateSmartFilledControllers(true);
    subtypes.UpdateViews();
    ASSERT_NE(secondary.mSnapshot, nullptr);
    EXPECT_NE(secondary.mSnapshot, banks);
    EXPECT_EQ(*secondary.mSnapshot, (std::vector<std::string> {"Bass", "Leads", "Pads"}));
    ASSERT_NE(subtypesOfBass.mSnapshot, nullptr);
    EXPECT_NE(subtypesOfBass.mSnapshot, bass);
    EXPECT_EQ(*subtypesOfBass.mSnapshot, subtypes.GetSubtypesOfType("Bass"));
    EXPECT_NE(std::find(subtypesOfBass.mNames.begin(), subtypesOfBass.mNames.end(), "Plucked Bass"),
              subtypesOfBass.mNames.end());
    subtypes.mTypeViews.clear();
}

TEST_F(PresetBrowserPanelLinkTest, QueriesAndReselectionShowOnTheResultList)
{
    Register();
    mPanel.mSelectedRows = 2;
    mBrowser->RunFilterQuery(1, true);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"update 1", "selection changed"}));
    mPanel.mSelectedRows = 1;
    mBrowser->RunFilterQuery(0, false);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"update 0"}));

    const std::string path = mBrowser->GetResultRows()[static_cast<std::size_t>(RowOf("Deep Sub"))].mFilePath;
    mBrowser->SelectRowOfPath(path);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"select " + std::to_string(RowOf("Deep Sub")) + " scroll"}));
    mBrowser->SelectRowOfPath("/nowhere");
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"keep selection"}));
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), -1);

    // Switching to the liked presets starts the list from its top.
    mBrowser->SetBrowseMode(1, true);
    const std::vector<std::string> calls = mPanel.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "top");
}

TEST_F(PresetBrowserPanelLinkTest, SteppingLeavesTheHomePageAndLoadingOpensTheInstrumentPage)
{
    Register();
    mPanel.mHomePage = true;
    mBrowser->GetPresetIdAtStep(1, 0.0f);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"OpenGuiPageLibrary", "explore", "highlight 1"}));
    EXPECT_EQ(mBrowsingSignals, (std::vector<float> {1.0f}));
    mBrowser->LoadPendingRow();
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"OpenGuiPageInstrument"}));
    ASSERT_EQ(mLoaded.size(), 1u);
    EXPECT_EQ(mLoaded.back(), mBrowser->GetResultRows()[1].mFilePath);

    // Loading the first row on its own keeps the page.
    mBrowser->LoadFirstResultRow();
    EXPECT_EQ(mLoaded.back(), mBrowser->GetResultRows()[0].mFilePath);
    EXPECT_TRUE(mPanel.Take().empty());

    // A load that fails is logged and the manager's loading state reset.
    mFailLoads = true;
    mBrowser->NavigateAndLoad(1);
    EXPECT_EQ(mLoadingResets, 1);
    EXPECT_EQ(mLoaded.size(), 2u);
}

TEST_F(PresetBrowserPanelLinkTest, ALoadedPresetIsShownOnThePanelAndTheToolbar)
{
    Register();
    const PresetResultRow row = mBrowser->GetResultRows()[static_cast<std::size_t>(RowOf("Warm Glass"))];
    mBrowser->GetHooks().mGetCurrentPresetId = [&row] { return row.mId; };
    mBrowser->NotifyPresetLoaded(false);
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), RowOf("Warm Glass"));
    EXPECT_EQ(mBrowser->GetModel().GetSelectedPath(), row.mFilePath);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"loaded"}));
    EXPECT_EQ(mToolbar.mCalls, (std::vector<std::string> {"refresh"}));
    mBrowser->NotifyPresetLoaded(true);
    EXPECT_EQ(mToolbar.mCalls.back(), "liked");
    EXPECT_TRUE(mPanel.Take().empty());

    EXPECT_FALSE(mBrowser->IsInfoViewShowing());
    mToolbar.mInfoShowing = true;
    EXPECT_TRUE(mBrowser->IsInfoViewShowing());
    EXPECT_EQ(mBrowser->GetInstrumentDisplayName(row.mId), mBrowser->GetOwnInstrumentFolderName());
    EXPECT_EQ(mBrowser->GetInstrumentDisplayName(102), "");
}

TEST_F(PresetBrowserPanelLinkTest, TheReportOfAnOlderLoadLeavesThePanelOnTheNewerRequestsRow)
{
    // A load, then a next asked for before the first load reports: the first load's report
    // comes while its preset is current, the newer load still under way. The panel, which
    // shows the current preset's row as the selection, hears only the newest request's report.
    Register();
    std::vector<uint64_t> requests;
    mBrowser->GetHooks().mRequestPresetLoad = [&](const BrowserLoadRequest& request) {
        requests.push_back(request.mRequestId);
    };
    const int32_t first = RowOf("Deep Sub");
    const int32_t second = first + 1;
    const std::vector<PresetResultRow>& rows = mBrowser->GetResultRows();
    ASSERT_LT(static_cast<std::size_t>(second), rows.size());
    PresetDataId current = rows[static_cast<std::size_t>(first)].mId;
    mBrowser->GetHooks().mGetCurrentPresetId = [&] { return current; };
    ASSERT_TRUE(mBrowser->LoadPresetAtIndex(first));
    ASSERT_TRUE(mBrowser->LoadPresetAtIndex(second));
    ASSERT_EQ(requests.size(), 2u);
    mPanel.Take();
    mToolbar.mCalls.clear();

    mBrowser->NotifyPresetLoaded(false, requests[0]);
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), second);
    EXPECT_TRUE(mPanel.Take().empty()) << "the panel would select the older preset's row";
    EXPECT_EQ(mToolbar.mCalls, std::vector<std::string> {"refresh"}) << "the toolbar names what plays";

    current = rows[static_cast<std::size_t>(second)].mId;
    mBrowser->NotifyPresetLoaded(false, requests[1]);
    EXPECT_EQ(mBrowser->GetModel().GetSelectedRow(), second);
    EXPECT_EQ(mPanel.Take(), std::vector<std::string> {"loaded"});
}

TEST_F(PresetBrowserPanelLinkTest, TheCurrentIdFollowsThePendingRowAndAFirstRowIsOfferedOnce)
{
    EXPECT_EQ(mBrowser->GetCurrentPresetId().mName, mBrowser->GetResultRows()[0].mId.mName)
        << "without a selection the first row stands";
    mBrowser->LoadFirstRowIfNoSelection();
    EXPECT_EQ(mBrowser->GetModel().GetPendingRow(), 0);
    mBrowser->GetPresetIdAtStep(2, 0.0f);
    EXPECT_EQ(mBrowser->GetCurrentPresetId().mName, mBrowser->GetResultRows()[2].mId.mName);
    mBrowser->LoadResultRow(3);
    mBrowser->LoadFirstRowIfNoSelection();
    EXPECT_EQ(mBrowser->GetModel().GetPendingRow(), -1) << "a selection is kept";
    EXPECT_EQ(mBrowser->GetCurrentPresetId().mName, mBrowser->GetResultRows()[3].mId.mName);
}

TEST_F(PresetBrowserPanelLinkTest, TheHeaderTakesItsStoredPreferences)
{
    Register();
    struct Case
    {
        std::map<std::string, float> stored;
        int32_t columns;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {{}, 3, {"featured off"}},
        {{{"Pref_presetbrowserresultlist_column2_type", 2.7f}}, 3, {"column2 2", "featured off"}},
        {{{"Pref_presetbrowserresultlist_column2_type", 5.0f}}, 3, {"column2 0", "featured off"}},
        {{{"Pref_presetbrowserresultlist_column2_type", 1.0f}}, 2, {"featured off"}},
        {{{"Pref_presetbrowserresultlist_favorites", 1.0f}, {"Pref_presetbrowserresultlist_featured", 1.0f}},
         3,
         {"favourites on", "featured on"}},
        {{{"Pref_presetbrowserresultlist_favorites", 0.0f}}, 3, {"favourites off", "featured off"}},
    };
    for (const Case& c : cases)
    {
        mBrowser->GetHooks().mGetBrowserPreference = [&c](const std::string& name, float& value) {
            const auto found = c.stored.find(name);
            if (found == c.stored.end())
                return false;
            value = found->second;
            return true;
        };
        mPanel.mColumns = c.columns;
        mBrowser->RestoreResultListHeader();
        EXPECT_EQ(mPanel.Take(), c.calls);
    }
}

TEST_F(PresetBrowserPanelLinkTest, ItemClicksEndSingleChoicesAndHoversShowTheDescription)
{
    Register();
    mBrowser->GetTypesController().OnItemClicked(true);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"end filter browsing", "ShowHideResultButton 0"}));
    mBrowser->GetTypesController().OnItemClicked(false);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"ShowHideResultButton 0"}));
    mBrowser->GetCharacteristicsController().OnItemClicked(true);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"ShowHideResultButton 1"})) << "several may be chosen";

    juce::Component window;
    window.setBounds(0, 0, 400, 300);
    juce::Component list;
    list.setBounds(100, 50, 200, 200);
    window.addAndMakeVisible(list);
    juce::TextButton item("Pad");
    item.setBounds(10, 20, 41, 30);
    list.addAndMakeVisible(item);
    mBrowser->GetTypesController().mDescriptions["Pad"] = "Slow and wide";
    mBrowser->GetTypesController().ShowItemInfo(&item, true, false, 1.0f);
    EXPECT_EQ(mPanel.Take(), (std::vector<std::string> {"info Pad 130,85 Slow and wide"}));
    mBrowser->GetTypesController().ShowItemInfo(nullptr, true, false, 1.0f);
    EXPECT_TRUE(mPanel.Take().empty());
}
} // namespace

namespace
{
TEST_F(PresetBrowserPanelLinkTest, ASavedPresetGetsItsRowAndPathsAreToldFromTheLibraryFolder)
{
    PresetDataId id = MakeId("Pads", "Night Air", "Pad", "Atmosphere", "Dee");
    const fs::path file = WriteLibraryPreset("User", id);
    PresetDataId asked = id;
    asked.mName = "What was asked";
    mBrowser->OnPresetSaved(asked, file.string(), true);
    EXPECT_NE(mBrowser->GetDatabase().GetPresetKeyByFilePath(file.string()), 0);
    EXPECT_EQ(RowOf("Night Air"), -1) << "the rows wait for the next query";
    mBrowser->RunFilterQuery(1, false);
    EXPECT_NE(RowOf("Night Air"), -1);
    EXPECT_EQ(RowOf("What was asked"), -1);
    mBrowser->OnPresetSaved(asked, (mRoot / "missing").string(), true);

    EXPECT_EQ(mBrowser->GetPathRelativeToPresetsRoot(file.string(), true), "/Quartonyx Connect/User/Pads/Night Air");
    EXPECT_EQ(mBrowser->GetPathRelativeToPresetsRoot((mRoot / "Quartonyx Connect" / "User" / ".." / "User" / "Pads" /
                                                      "Night Air").string(),
                                                     false),
              "Quartonyx Connect/User/Pads/Night Air");
    EXPECT_EQ(mBrowser->GetPathRelativeToPresetsRoot("/elsewhere/x", true), "/elsewhere/x");
    EXPECT_EQ(mBrowser->GetInitPresetName(), "Default");
    EXPECT_FALSE(mBrowser->CanSaveCurrentPreset()) << "no preset manager";
}
} // namespace

namespace
{
TEST_F(PresetBrowserPanelLinkTest, TheAlternateProductListsOnlyTheEffectInstrumentsPacksAndWords)
{
    EXPECT_EQ(mBrowser->GetPacks(1).size(), 2u);
    std::map<std::string, std::vector<std::string>> byType;
    mBrowser->GetCharacteristicsByType(byType);
    EXPECT_NE(byType, GetPresetVocabulary(true).mCharacteristics);

    mBrowser->mAlternateMode = true;
    EXPECT_TRUE(mBrowser->GetPacks(1).empty()) << "no preset of an effect instrument";
    mBrowser->GetCharacteristicsByType(byType);
    EXPECT_EQ(byType, GetPresetVocabulary(true).mCharacteristics) << "the effects' words alone";
}
} // namespace
