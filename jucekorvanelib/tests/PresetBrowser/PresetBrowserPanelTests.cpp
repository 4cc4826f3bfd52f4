// The library page over a real library: the panel wired to its controller (rows, selection,
// header sorts, likes, modes, pack selection, filter lists) and the preset info viewer with its
// editing (refused and accepted edits, characteristics, deletion).

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/WindowInputSupport.h"
#include "PresetBrowserTestSupport.h"
#include "support/WindowInputSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/controller/IPresetToolbarView.h"
#include "PresetBrowser/panel/PresetBrowser.h"
#include "PresetBrowser/panel/PresetInfoViewer.h"
#include "PresetBrowser/panel/PresetsResultList.h"
#include "PresetBrowser/panel/PresetsResultListHeader.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "PresetBrowser/panel/SmartSearchBar.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <gtest/gtest.h>
#include <testing/LogCapture.h>

#include <boost/any.hpp>

#include <algorithm>
#include <functional>
#include <map>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;
namespace fs = std::filesystem;

namespace
{
/// The result list of these tests: the panel's rows in three columns.
class TestRows : public SRows<BrowserResultRow>, public ResultList, public IBrowserResultRowsView
{
public:
    explicit TestRows(const std::string& name) : ResultList(name, Look(), *this)
    {
        for (int i = 0; i < 3; ++i)
        {
            SResultListColumn column;
            column.widthFraction = 1.0f / 3.0f;
            mColumns.push_back(column);
        }
    }
    static SResultListInfos Look()
    {
        SResultListInfos infos;
        infos.font = "Inter";
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        return infos;
    }
    void OnRowsChanged() override { repaint(); }
    void SetBrowserRows(std::vector<BrowserResultRow>&& rows) override
    {
        // As the product's list: the selection stays with its presets.
        mSelection = FollowSelection(mRows, rows, mSelection);
        mRows = std::move(rows);
        ++fills;
        OnRowsChanged();
    }
    const std::vector<BrowserResultRow>& GetBrowserRows() const override { return mRows; }
    int fills = 0;
};

std::string Popup(const std::string& name)
{
    return "<message-popup title=\"" + name + "\" x=\"50\" y=\"50\" w=\"300\" h=\"120\" hide=\"1\">"
           "<smartcomponent title=\"" + name + " Title\" x=\"10\" y=\"5\" w=\"280\" h=\"20\"/>"
           "<smartcomponent title=\"" + name + " Message\" x=\"10\" y=\"30\" w=\"280\" h=\"40\" fontsize=\"13\"/>"
           "<button title=\"" + name + " Buttons 1\" x=\"200\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "<button title=\"" + name + " Buttons 2\" x=\"110\" y=\"85\" w=\"80\" h=\"25\" monostable=\"1\"/>"
           "</message-popup>";
}

std::string List(const std::string& element, const std::string& name, const std::string& extra = "")
{
    return "<" + element + " title=\"" + name + "\" x=\"0\" y=\"0\" w=\"300\" h=\"40\" item-h=\"20\" elem-by-row=\"3\" "
           "padding=\"4\" " + extra + "/>";
}

std::string TextBoxElement(const std::string& name)
{
    return "<textbox title=\"" + name + "\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" editable=\"1\"/>";
}

const std::string kPanel =
    "<presetbrowser title=\"Library\" x=\"0\" y=\"0\" w=\"800\" h=\"400\">"
    "<test-presetrows title=\"PRL Body\" x=\"0\" y=\"100\" w=\"600\" h=\"300\"/>"
    "<smartsearchbar title=\"searchbar\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" editable=\"1\"/>"
    "<button title=\"clear_searchbar_button\" x=\"210\" y=\"0\" w=\"20\" h=\"20\"/>"
    "<button title=\"Liked Sounds Button\" x=\"240\" y=\"0\" w=\"20\" h=\"20\" toggle=\"1\"/>"
    "<button title=\"User Filter Button\" x=\"270\" y=\"0\" w=\"20\" h=\"20\" toggle=\"1\"/>"
    "<button title=\"Types Filter Button\" x=\"300\" y=\"0\" w=\"20\" h=\"20\" toggle=\"1\"/>"
    "<button title=\"Packs Filter Button\" x=\"330\" y=\"0\" w=\"20\" h=\"20\" toggle=\"1\"/>"
    "<smartcomponent title=\"Browse Panel Title Current Tag\" x=\"400\" y=\"0\" w=\"100\" h=\"20\"/>"
    + List("smartfilledcomponent", "List Packs Filter") + List("smartfilledcomponent", "List Types Filter")
    + List("smartfilledcomponent", "List Designers Filter") + "</presetbrowser>";

/// The result list's and its header's look attributes.
const char* const kResultListLook =
    R"(title-color="#FFFFFFFF" header-color="#FF202020" bar-color="#FF303030" font="Inter" fontsize-title="12" )"
    R"(fontsize="13" scrollbar-width="6" row-height="24" padding-x="0.01" bg-hover-color="#FF404040" )"
    R"(bg-active-color="#FF505050" text-hover-color="#FFE0E0E0" text-active-color="#FFFFFFFF" text-color-grey="#FF909090")";

const std::string kViewer =
    "<preset-viewer title=\"Info\" x=\"0\" y=\"400\" w=\"800\" h=\"200\">"
    + List("smartfilledcomponent", "preset_viewer_characteristics") + TextBoxElement("Preset Name Editor")
    + TextBoxElement("Preset Sound Designer Editor") + TextBoxElement("Preset Comments Editor")
    + "<smartcomponent title=\"Preset Type Selector\" x=\"0\" y=\"0\" w=\"200\" h=\"20\">"
    + TextBoxElement("Preset Type Selector text") + "</smartcomponent>"
    + "<smartcomponent title=\"Preset Pack Selector\" x=\"0\" y=\"0\" w=\"200\" h=\"20\">"
    + TextBoxElement("Preset Pack Selector text") + "</smartcomponent></preset-viewer>"
    + List("smartfilledcomponent", "Characteristics Set Styles")
    + List("smartfilledcomponent", "Characteristics Set Genres")
    + List("smartfilledcomponent", "Characteristics Set Characteristics");

class PanelTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        Tests::EnsureJuce();
        ComponentFactory::AddComponent("test-presetrows", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
            return std::make_unique<TestRows>(c.title);
        });
        mController = mBrowser.get();
        mPresets.SetPresetBrowserController(std::move(mBrowser));
        mController->GetHooks().mRequestPresetLoad = [this](const BrowserLoadRequest& request) {
            mLoads.push_back(request.mFilePath);
        };
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(1000, 800);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, mRoot.get(), 0);
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        mPresets.SetPresetBrowserController(nullptr);
        PresetBrowserTest::TearDown();
    }
    /// `actions`: the layout's connections (the product's "actions" element), none by default.
    bool Build(const std::string& components = kPanel + kViewer, const std::string& actions = "")
    {
        const int built = mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout("<components x=\"0\" y=\"0\">" + Popup("MessagePopup") + components + "</components>"
                              + (actions.empty() ? std::string() : "<actions>" + actions + "</actions>"))));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        mPanel = Find<PresetBrowser>("Library");
        mRows = Find<TestRows>("PRL Body");
        return built == 1 && mPanel != nullptr && mRows != nullptr;
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder->GetShared().FindComponent(name));
    }
    fs::path UserFolder() const
    {
        return QnxTest::PresetLibraryTest::mRoot / mController->GetOwnInstrumentFolderName() / "User";
    }
    std::vector<std::string> ShownNames() const
    {
        std::vector<std::string> names;
        for (const BrowserResultRow& row : mRows->GetBrowserRows())
            names.push_back(row.mName);
        return names;
    }
    /// The preset manager's current preset becomes the library's preset of that name.
    void MakeCurrent(const std::string& name)
    {
        mController->RunFilterQuery(1, false);
        const auto& rows = mController->GetResultRows();
        for (const PresetResultRow& row : rows)
            if (row.mId.mName == name)
                mPresets.GetCurrentPreset().mId = row.mId;
    }
    template <typename Signal>
    void Listen(SmartComponent& component, const std::string& name, std::vector<std::string>& told)
    {
        SignalInfo info;
        ASSERT_TRUE(component.GetSignal(name, info)) << name;
        mConnections.emplace_back(boost::any_cast<Signal*>(info.value)->connect([&told, name](auto... values) {
            std::string line = name;
            ((line += " " + Text(values)), ...);
            told.push_back(line);
        }));
    }
    static std::string Text(int value) { return std::to_string(value); }
    static std::string Text(const std::string& value) { return value; }
    /// `panel` (the library panel over the product's result list and its header) beside the info
    /// viewer, and the three found; false when it did not build.
    bool BuildProductList(const std::string& panel)
    {
        const int built = mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout("<components x=\"0\" y=\"0\">" + Popup("MessagePopup") + panel + kViewer + "</components>")));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        mPanel = Find<PresetBrowser>("Library");
        mList = Find<PresetsResultList>("PRL Body");
        mHeader = Find<PresetsResultListHeader>("PRL Header");
        return built == 1 && mPanel != nullptr && mList != nullptr && mHeader != nullptr;
    }
    /// The panel over the product's result list and its header (the three column titles and the
    /// two filter buttons); false when it did not build.
    bool BuildWithHeader()
    {
        const std::string look = kResultListLook;
        std::string panel = kPanel;
        const std::string rows = "<test-presetrows title=\"PRL Body\" x=\"0\" y=\"100\" w=\"600\" h=\"300\"/>";
        EXPECT_NE(panel.find(rows), std::string::npos);
        std::string titles;
        for (int i = 1; i <= 3; ++i)
            titles += "<button title=\"PRL Header Header Component " + std::to_string(i) + "\" x=\"" +
                      std::to_string(40 + 180 * (i - 1)) + "\" y=\"0\" w=\"100\" h=\"24\"/>";
        panel.replace(panel.find(rows), rows.size(),
                      "<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"70\" w=\"600\" h=\"28\" " + look +
                          "><button title=\"PRL Header Favorites Button\" x=\"0\" y=\"4\" w=\"20\" h=\"20\" toggle=\"1\"/>"
                          "<button title=\"PRL Header Featured Button\" x=\"0\" y=\"4\" w=\"20\" h=\"20\" toggle=\"1\"/>" +
                          titles + "</presetbrowserresultlistheader>"
                          "<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"100\" w=\"600\" h=\"300\" " + look + "/>");
        return BuildProductList(panel);
    }
    /// The names the product's result list shows, in its order.
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> shown;
        for (const SBrowserRow& row : mList->GetRows())
            shown.push_back(row.mName);
        return shown;
    }
    /// A click on a child of the header (a column title, a filter button), as the header hears it.
    void ClickHeaderChild(SmartComponent& child)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &child, &child, now, {}, now, 1, false);
        mHeader->onSmartComponentClicked(&child, click);
    }
    void ClickColumnTitle(std::size_t column)
    {
        SmartComponent* title = mHeader->GetColumns().at(column).headerComponent;
        ASSERT_NE(title, nullptr) << column;
        ClickHeaderChild(*title);
    }
    /// The panel with more lists and the active filters' chips.
    static std::string PanelWithChips(const std::string& lists = "")
    {
        std::string panel = kPanel;
        panel.insert(panel.rfind("</presetbrowser>"),
                     lists + "<activefilterscomponent title=\"Active Filters\" x=\"0\" y=\"50\" w=\"300\" h=\"20\" "
                             "item-h=\"20\" elem-by-row=\"0\" padding=\"4\" last-element=\"1\" "
                             "last-element-name=\"Clear all\" item-bg-color=\"#FF2D323B\"/>");
        return panel;
    }
    /// The texts of the active filters' chips, in their order.
    static std::vector<std::string> ChipTexts(ActiveFiltersComponent& chips)
    {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < chips.GetCount(); ++i)
            shown.push_back(chips.GetItem(i)->GetFullText());
        return shown;
    }
    /// A press on the list's item of that text, as the mouse gives it; false without one.
    static bool PressItem(SimpleFilledComponent& list, const std::string& text)
    {
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            if (EditableButton* item = list.GetItem(i); item->GetFullText() == text)
            {
                item->mouseDown(Tests::MouseEventOn(*item));
                item->mouseUp(Tests::MouseEventOn(*item));
                return true;
            }
        return false;
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    PresetBrowserController* mController = nullptr;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    PresetBrowser* mPanel = nullptr;
    TestRows* mRows = nullptr;
    PresetsResultList* mList = nullptr;
    PresetsResultListHeader* mHeader = nullptr;
    std::vector<std::string> mLoads;
    std::vector<boost::signals2::scoped_connection> mConnections;
};
} // namespace

TEST_F(PanelTest, TheWiredPanelListsTheResultRowsAndSelectsTheCurrentPreset)
{
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    EXPECT_TRUE(mPanel->IsWired());
    EXPECT_EQ(FindBrowserPanelLink(mController), mPanel);
    mController->RunFilterQuery(1, true);
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));
    ASSERT_EQ(mRows->GetSelection().size(), 1u);
    EXPECT_EQ(ShownNames()[static_cast<std::size_t>(mRows->GetSelection()[0])], "Deep Sub");
    // The third column follows the header's choice: designer, then bank.
    EXPECT_EQ(mRows->GetBrowserRows()[1].mThirdText, "Ada");
    EXPECT_EQ(mPanel->BuildRow(1, 1).mThirdText, "Bass");
    EXPECT_EQ(mRows->GetBrowserRows()[1].mTypeText, "Bass > Sub Bass");
    // The bound filter lists show the controllers' names.
    auto* packs = Find<SmartFilledComponent>("List Packs Filter");
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(packs->mController, &mController->GetPacksController());
}

TEST_F(PanelTest, APanelWithoutItsResultListOrPacksListFailsToBuild)
{
    EXPECT_EQ(mBuilder->BuildUI(mFolder.Write(
                  "gui.xml", Layout("<components x=\"0\" y=\"0\">" + Popup("MessagePopup")
                                    + "<presetbrowser title=\"Library\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></components>"))),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("Failed to load mandatory component PRL Body"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->BuildUI(mFolder.Write(
                  "gui.xml", Layout("<components x=\"0\" y=\"0\">" + Popup("MessagePopup")
                                    + "<presetbrowser title=\"Library\" x=\"0\" y=\"0\" w=\"10\" h=\"10\">"
                                      "<test-presetrows title=\"PRL Body\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
                                      "</presetbrowser></components>"))),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("\"List Packs Filter\" or \"Grid Packs Filter\""), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(PanelTest, ADoubleClickLoadsAndASingleClickOnlySelects)
{
    ASSERT_TRUE(Build());
    mController->RunFilterQuery(1, false);
    std::vector<std::string> told;
    Listen<VoidSignal>(*mPanel, "ResultListSelectionChanged", told);
    mPanel->OnRowClicked(2, ResultList::kClick);
    EXPECT_TRUE(mLoads.empty());
    mRows->SetSelection({2}, false);
    mPanel->OnSelectionChanged();
    EXPECT_EQ(told, std::vector<std::string> {"ResultListSelectionChanged"});
    mPanel->OnRowClicked(2, ResultList::kDoubleClick);
    ASSERT_EQ(mLoads.size(), 1u);
    EXPECT_NE(mLoads[0].find("It's 50% Off"), std::string::npos);
    EXPECT_EQ(mController->GetModel().GetSelectedRow(), 2);
}

TEST_F(PanelTest, HeaderClicksMoveTheSortColumnsAsTheyShould)
{
    ASSERT_TRUE(Build());
    PresetBrowserModel& model = mController->GetModel();
    // Choosing the bank as third column while sorting by designer sorts by bank.
    model.SortBy(3, false);
    mPanel->OnColumnTypeChanged(2, 1, true);
    EXPECT_EQ(model.GetSortColumn(), 5);
    std::string stored;
    EXPECT_TRUE(mPresets.GetGuiValue("Pref_presetbrowserresultlist_column2_type", stored, 0));
    EXPECT_EQ(stored, "1");
    // Sorting by name keeps the third column's change on the secondary sort only when it is one.
    model.SortBy(2, false);
    model.SortBy(1, false);
    ASSERT_EQ(model.GetSecondarySortColumn(), 2);
    mPanel->OnColumnTypeChanged(2, 2, true);
    EXPECT_EQ(model.GetSecondarySortColumn(), 2);
    // A click on the name column while sorting by type moves the type to the secondary pair.
    model.SortBy(2, true);
    mPanel->OnSortColumnClicked(0, 0, true);
    EXPECT_EQ(model.GetSortColumn(), 1);
    EXPECT_EQ(model.GetSecondarySortColumn(), 2);
    EXPECT_TRUE(model.IsSecondarySortDescending());
    EXPECT_FALSE(model.IsSortDescending());
    mPanel->OnSortColumnClicked(0, 0, false);
    EXPECT_EQ(model.GetSecondarySortColumn(), 2) << "a second click on the name leaves the secondary pair";
    EXPECT_TRUE(model.IsSortDescending());
    // The featured order while sorting by bank: name first, bank second, columns reset.
    model.SortBy(5, false);
    mPanel->OnFeaturedToggled(true, true);
    EXPECT_EQ(model.GetSortColumn(), 1);
    EXPECT_EQ(model.GetSecondarySortColumn(), 5);
    EXPECT_TRUE(model.IsFeaturedFirst());
    mPanel->OnFeaturedToggled(false, true);
    EXPECT_EQ(model.GetSortColumn(), 1);
    // A sort click turns the favourites-first order off.
    model.SetFavoritesFirst(true);
    mPanel->OnSortColumnClicked(1, 0, true);
    EXPECT_FALSE(model.IsFavoritesFirst());
    EXPECT_EQ(model.GetSortColumn(), 2);
}

TEST_F(PanelTest, LikingRowsWritesOneStatementAndSurvivesAReread)
{
    ASSERT_TRUE(Build());
    mController->RunFilterQuery(1, false);
    std::map<int, BrowserResultRow> changed;
    for (const int row : {0, 1, 3})
    {
        BrowserResultRow liked = mRows->GetBrowserRows()[static_cast<std::size_t>(row)];
        liked.mLiked = true;
        changed.emplace(row, liked);
    }
    changed.emplace(17, BrowserResultRow {}); // past the rows: skipped
    mPanel->OnRowsLikedChanged(changed);
    EXPECT_EQ(Texts(mController->GetDatabase(), "SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name"),
              (std::vector<std::string> {"Airy_1", "Deep Sub", "Warm Glass"}));
    // A restart scans the library again: the liked presets stay liked.
    PresetBrowserController again(DatabasePath(), {"Quartonyx Connect"});
    again.Initialize(true, false, false);
    again.CompleteInitialization();
    again.RunFilterQuery(1, false);
    std::vector<std::string> liked;
    for (const PresetResultRow& row : again.GetResultRows())
        if (row.mId.mIsLiked)
            liked.push_back(row.mId.mName);
    EXPECT_EQ(liked, (std::vector<std::string> {"Airy_1", "Deep Sub", "Warm Glass"}));
}

TEST_F(PanelTest, ALikeShowsInTheListAndOnTheLoadedPresetsHeartWhicheverSideGaveIt)
{
    struct Toolbar : IPresetToolbarView
    {
        void RefreshLikedState() override { ++refreshes; }
        int refreshes = 0;
    } toolbar;
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    mController->RegisterToolbarView(&toolbar);
    mController->RunFilterQuery(1, false);
    const auto& rows = mRows->GetBrowserRows();
    const auto found = std::find_if(rows.begin(), rows.end(), [](const BrowserResultRow& r) { return r.mName == "Deep Sub"; });
    ASSERT_NE(found, rows.end());
    const int row = static_cast<int>(found - rows.begin());
    ASSERT_FALSE(mPresets.GetCurrentPreset().mId.mIsLiked);

    // Ctrl+L in the list: the loaded preset is liked, and the toolbar's heart is told.
    BrowserResultRow liked = rows[static_cast<std::size_t>(row)];
    liked.mLiked = true;
    mPanel->OnRowsLikedChanged({{row, liked}});
    EXPECT_TRUE(mPresets.GetCurrentPreset().mId.mIsLiked);
    EXPECT_EQ(toolbar.refreshes, 1);

    // The toolbar's heart: the list's row follows.
    mController->SetCurrentPresetFavorite(false);
    EXPECT_FALSE(mRows->GetBrowserRows()[static_cast<std::size_t>(row)].mLiked);
    EXPECT_FALSE(mPresets.GetCurrentPreset().mId.mIsLiked);

    // Another row's like leaves the loaded preset's heart alone.
    const int other = row == 0 ? 1 : 0;
    BrowserResultRow otherLiked = mRows->GetBrowserRows()[static_cast<std::size_t>(other)];
    otherLiked.mLiked = true;
    const int before = toolbar.refreshes;
    mPanel->OnRowsLikedChanged({{other, otherLiked}});
    EXPECT_FALSE(mPresets.GetCurrentPreset().mId.mIsLiked);
    EXPECT_EQ(toolbar.refreshes, before);
    mController->RegisterToolbarView(nullptr);
}

TEST_F(PanelTest, TheFullResultListAsBodyShowsTheRowsSortsByItsHeaderAndStoresItsHearts)
{
    ASSERT_TRUE(BuildWithHeader());
    PresetsResultList* list = mList;
    const auto names = [this] { return ListedNames(); };
    mController->RunFilterQuery(1, true);
    EXPECT_EQ(names(), (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));
    EXPECT_EQ(list->GetBrowserRows().size(), 4u);
    EXPECT_EQ(list->GetRows()[1].mType, "Bass > Sub Bass");

    // A click on the name column's title sorts the other way round. The title (a button with no
    // background of its own) takes the click, not the header behind it.
    SmartComponent* title = mHeader->GetColumns()[0].headerComponent;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(mHeader->getComponentAt(title->getBounds().getCentre()), title);
    ClickColumnTitle(0);
    EXPECT_EQ(names(), (std::vector<std::string> {"Warm Glass", "It's 50% Off", "Deep Sub", "Airy_1"}));

    // A heart clicked on the list is stored: the row's preset is liked in the database.
    list->SetLiked({1}, true);
    EXPECT_EQ(Texts(mController->GetDatabase(), "SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name"),
              std::vector<std::string> {"It's 50% Off"});
    // A double click on a row loads its preset.
    mPanel->OnRowClicked(0, ResultList::kDoubleClick);
    ASSERT_EQ(mLoads.size(), 1u);
    EXPECT_NE(mLoads[0].find("Warm Glass"), std::string::npos);

    // The selection names presets, not places: the bank of the selected preset deleted, no other
    // preset takes its place (Airy_1 moved up to its row).
    list->SetSelection({1}, false);
    ASSERT_EQ(names()[1], "It's 50% Off");
    ASSERT_TRUE(mController->DeletePack("Bass"));
    ASSERT_EQ(names(), (std::vector<std::string> {"Warm Glass", "Airy_1"}));
    EXPECT_TRUE(list->GetSelection().empty()) << "row 1 now shows Airy_1, which the user never selected";
}

// Clicks on the column titles, from the list as it opens (by name, ascending): a title clicked
// while another column sorts sorts its column ascending, whichever column it is; a click on the
// sorting column's title turns its order round. The type sorts by type, then subtype; a designer's
// presets follow the name order the list had.
struct FirstClickCase
{
    const char* clicks; // column titles in click order: N(ame), T(ype), D(esigner)
    std::vector<std::string> listed;
};

class HeaderFirstClickTest : public PanelTest, public ::testing::WithParamInterface<FirstClickCase>
{
};

TEST_P(HeaderFirstClickTest, AColumnsFirstClickSortsItAscending)
{
    ASSERT_TRUE(BuildWithHeader());
    mController->RunFilterQuery(1, true);
    for (const char* c = GetParam().clicks; *c != '\0'; ++c)
        ClickColumnTitle(*c == 'N' ? 0u : *c == 'T' ? 1u : 2u);
    EXPECT_EQ(ListedNames(), GetParam().listed) << "clicks " << GetParam().clicks;
}

INSTANTIATE_TEST_SUITE_P(
    Columns, HeaderFirstClickTest,
    ::testing::Values(FirstClickCase {"", {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}},
                      FirstClickCase {"N", {"Warm Glass", "It's 50% Off", "Deep Sub", "Airy_1"}},
                      FirstClickCase {"T", {"It's 50% Off", "Deep Sub", "Warm Glass", "Airy_1"}},
                      FirstClickCase {"TT", {"Airy_1", "Warm Glass", "Deep Sub", "It's 50% Off"}},
                      FirstClickCase {"D", {"Deep Sub", "Warm Glass", "Airy_1", "It's 50% Off"}},
                      FirstClickCase {"TN", {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}},
                      FirstClickCase {"NT", {"It's 50% Off", "Deep Sub", "Warm Glass", "Airy_1"}},
                      FirstClickCase {"ND", {"Warm Glass", "Deep Sub", "Airy_1", "It's 50% Off"}}),
    [](const ::testing::TestParamInfo<FirstClickCase>& info) {
        return *info.param.clicks == '\0' ? std::string("AsOpened") : std::string("Clicks") + info.param.clicks;
    });

// The liked and the featured button over the name column order the list as they light up: the
// liked presets first, or the featured ones by their featured place and then by name. A click on
// a column title then sorts by that column alone and the button goes off; lit again over that
// order, the liked button keeps the column's order below the liked presets, the featured one
// goes back to the name column.
struct FilterButtonCase
{
    const char* button;
    std::vector<std::string> lit;
    std::vector<std::string> litOverType;
    std::size_t sortColumnOverType;
};

class HeaderFilterButtonTest : public PanelTest, public ::testing::WithParamInterface<FilterButtonCase>
{
protected:
    Button& TheButton() const
    {
        Button* button = std::string(GetParam().button) == "featured" ? mHeader->GetFeaturedButton()
                                                                      : mHeader->GetFavoritesButton();
        EXPECT_NE(button, nullptr);
        return *button;
    }
    /// A toggle button's click: it lights up (or goes off), then the header hears of it.
    void Click(Button& button)
    {
        button.SetToggleState(!button.GetToggleState());
        ClickHeaderChild(button);
    }
};

TEST_P(HeaderFilterButtonTest, AFilterButtonOrdersTheListUntilATitleClickSortsByItsColumn)
{
    ASSERT_TRUE(BuildWithHeader());
    PresetDatabase& database = mController->GetDatabase();
    database.execute("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Warm Glass'");
    database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT CASE name WHEN 'Deep Sub' "
                     "THEN 3 ELSE 5 END, 48, key_id FROM Preset_Id WHERE name IN ('Deep Sub', 'It''s 50% Off')");
    mController->RunFilterQuery(1, true);
    ASSERT_EQ(ListedNames(), (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));
    const FilterButtonCase& c = GetParam();
    Button& button = TheButton();

    Click(button);
    EXPECT_EQ(ListedNames(), c.lit) << "lit";
    EXPECT_EQ(mHeader->GetActiveColumn(), 0u);

    ClickColumnTitle(1);
    EXPECT_EQ(ListedNames(), (std::vector<std::string> {"It's 50% Off", "Deep Sub", "Warm Glass", "Airy_1"}))
        << "sorted by type";
    EXPECT_FALSE(button.GetToggleState()) << "the button shows an order the list no longer has";
    EXPECT_EQ(mHeader->GetActiveColumn(), 1u);

    Click(button);
    EXPECT_EQ(ListedNames(), c.litOverType) << "lit over the type order";
    EXPECT_EQ(mHeader->GetActiveColumn(), c.sortColumnOverType);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, HeaderFilterButtonTest,
    ::testing::Values(FilterButtonCase {"featured",
                                        {"It's 50% Off", "Deep Sub", "Airy_1", "Warm Glass"},
                                        {"It's 50% Off", "Deep Sub", "Airy_1", "Warm Glass"},
                                        0},
                      FilterButtonCase {"liked",
                                        {"Warm Glass", "Airy_1", "Deep Sub", "It's 50% Off"},
                                        {"Warm Glass", "It's 50% Off", "Deep Sub", "Airy_1"},
                                        1}),
    [](const ::testing::TestParamInfo<FilterButtonCase>& info) { return std::string(info.param.button); });

// The header's settings outlive the editor: what the user chose (or what was stored before) is
// stored as the header shows it, and the next editor's header shows it again, its list ordered
// as it shows. Liked: Warm Glass; featured: It's 50% Off, then Deep Sub.
struct StoredHeaderCase
{
    const char* name;
    const char* preference; // the end of "Pref_presetbrowserresultlist_..."
    const char* before;     // its text before the first editor; null for none
    const char* clicks;     // in the first editor: "bank title", "liked", "featured" or ""
    const char* kept;       // its text once the first editor is closed
    bool liked;
    bool featured;
    const char* thirdTitle;
    const char* deepSubThird; // Deep Sub's third text: its designer (Ada) or its bank (Bass)
    std::vector<std::string> listed;
    friend void PrintTo(const StoredHeaderCase& c, std::ostream* os) { *os << c.name; }
};

class StoredHeaderTest : public PanelTest, public ::testing::WithParamInterface<StoredHeaderCase>
{
protected:
    /// The editor closed and opened again: a new page over the same controller and settings.
    void Reopen()
    {
        mPanel = nullptr;
        mList = nullptr;
        mHeader = nullptr;
        mBuilder.reset();
        mRoot.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(1000, 800);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, mRoot.get(), 0);
        ASSERT_TRUE(BuildWithHeader());
    }
    void Toggle(Button* button)
    {
        ASSERT_NE(button, nullptr);
        button->SetToggleState(!button->GetToggleState());
        ClickHeaderChild(*button);
    }
    std::string ThirdTextOf(const std::string& name) const
    {
        for (const SBrowserRow& row : mList->GetRows())
            if (row.mName == name)
                return row.mThird;
        return "(not listed)";
    }
};

TEST_P(StoredHeaderTest, TheNextEditorsHeaderShowsTheStoredChoiceAndTheListFollowsIt)
{
    const StoredHeaderCase& c = GetParam();
    const std::string preference = std::string("Pref_presetbrowserresultlist_") + c.preference;
    if (c.before != nullptr)
        mPresets.SetGuiValue(preference, c.before, false, 0);
    PresetDatabase& database = mController->GetDatabase();
    database.execute("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Warm Glass'");
    database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT CASE name WHEN 'Deep Sub' "
                     "THEN 3 ELSE 5 END, 48, key_id FROM Preset_Id WHERE name IN ('Deep Sub', 'It''s 50% Off')");
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(BuildWithHeader());
    const std::string clicks = c.clicks;
    if (clicks == "bank title")
    {
        // The bank chosen for the third column, another column sorted, then the bank's title.
        mHeader->ApplyMenuChoice(2, 2);
        ClickColumnTitle(0);
        ClickColumnTitle(2);
    }
    else if (clicks == "liked")
        Toggle(mHeader->GetFavoritesButton());
    else if (clicks == "featured")
        Toggle(mHeader->GetFeaturedButton());
    std::string stored;
    EXPECT_TRUE(mPresets.GetGuiValue(preference, stored, 0));
    EXPECT_EQ(stored, c.kept);

    Reopen();
    EXPECT_EQ(mHeader->GetFavoritesButton()->GetToggleState(), c.liked);
    EXPECT_EQ(mHeader->GetFeaturedButton()->GetToggleState(), c.featured);
    EXPECT_EQ(mHeader->GetColumns().at(2).title, c.thirdTitle);
    EXPECT_EQ(ThirdTextOf("Deep Sub"), c.deepSubThird);
    EXPECT_EQ(ListedNames(), c.listed);
    // The rows are counted and the loaded preset is selected in the order the header shows.
    EXPECT_EQ(mHeader->GetCountText(), "4 presets");
    const auto current = std::find(c.listed.begin(), c.listed.end(), "Deep Sub") - c.listed.begin();
    EXPECT_EQ(mList->GetSelection(), std::vector<int> {static_cast<int>(current)});
    const PresetBrowserModel& model = mController->GetModel();
    EXPECT_EQ(model.IsFavoritesFirst(), c.liked);
    EXPECT_EQ(model.IsFeaturedFirst(), c.featured);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StoredHeaderTest,
    ::testing::Values(
        StoredHeaderCase {"BankByItsTitle", "column2_type", nullptr, "bank title", "1", false, false, "BANK", "Bass",
                          {"Deep Sub", "It's 50% Off", "Airy_1", "Warm Glass"}},
        StoredHeaderCase {"TypeOutOfRange", "column2_type", "7", "", "0", false, false, "DESIGNER", "Ada",
                          {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}},
        StoredHeaderCase {"LikedClicked", "favorites", nullptr, "liked", "1", true, false, "DESIGNER", "Ada",
                          {"Warm Glass", "Airy_1", "Deep Sub", "It's 50% Off"}},
        StoredHeaderCase {"FeaturedStored", "featured", "1", "", "1", false, true, "DESIGNER", "Ada",
                          {"It's 50% Off", "Deep Sub", "Airy_1", "Warm Glass"}},
        StoredHeaderCase {"FeaturedClickedOff", "featured", "1", "featured", "0", false, false, "DESIGNER", "Ada",
                          {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}}),
    [](const ::testing::TestParamInfo<StoredHeaderCase>& info) { return std::string(info.param.name); });

TEST_F(PanelTest, ModesAndPackSelectionFollowTheSlots)
{
    ASSERT_TRUE(Build());
    std::vector<std::string> told;
    for (const char* name : {"ShowHideBanksPanel", "ShowHideSearchAndFiltersPanel", "ShowHideResultButton"})
        Listen<IntSignal>(*mPanel, name, told);
    Listen<VoidSignal>(*mPanel, "CloseFilterPanels", told);
    Listen<StringSignal>(*mPanel, "SetBankName", told);
    mPanel->SelectPack("Pads", true);
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    // Leaving the keyboard's browsing ends filter browsing, and so does showing the bank panel.
    const std::vector<std::string> end {"ShowHideBanksPanel 0", "ShowHideSearchAndFiltersPanel 1", "CloseFilterPanels",
                                        "ShowHideResultButton 0"};
    std::vector<std::string> expected = end;
    expected.insert(expected.end(), end.begin(), end.end());
    for (const char* line : {"ShowHideBanksPanel 1", "ShowHideSearchAndFiltersPanel 0", "SetBankName Pads"})
        expected.push_back(line);
    EXPECT_EQ(told, expected);
    // The user's presets only, then back: the filters stay, and so does the user filter, which
    // only its own button ends.
    mPanel->ToggleUserMode(1);
    EXPECT_TRUE(mController->IsUserOnly());
    mPanel->SetHomeMode();
    EXPECT_EQ(mController->GetModel().GetBrowseMode(), 0);
    EXPECT_TRUE(mController->IsUserOnly());
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    mPanel->ToggleUserMode(0);
    EXPECT_FALSE(mController->IsUserOnly());
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    // From the liked presets, the mode reset clears every filter.
    mController->SetBrowseMode(1, true);
    mPanel->SetHomeMode();
    EXPECT_EQ(ShownNames().size(), 4u);
    // The tag title.
    mPanel->SetCurrentTag("Liked");
    EXPECT_EQ(mPanel->mCurrentTagTitle->GetText(), "Liked Presets");
    mPanel->SetCurrentTag("Pads");
    EXPECT_EQ(mPanel->mCurrentTagTitle->GetText(), "Pads");
}

namespace
{
/// The panel over the four user presets and a factory one, a user and a factory preset liked,
/// its Liked and User buttons connected as the product's layout connects them.
class FilterButtonsTest : public PanelTest
{
protected:
    void WriteFactoryPresets() override
    {
        PresetDataId brass = MakeId("Factory", "Old Brass", "Brass & Winds");
        brass.mIsFactory = true;
        WriteLibraryPreset("Factory", brass);
    }
    bool BuildConnected()
    {
        const bool built =
            Build(kPanel + kViewer,
                  "<connect src=\"Liked Sounds Button\" signal=\"ToggleOn\" dest=\"Library\" slot=\"SetLikedMode\"/>"
                  "<connect src=\"Liked Sounds Button\" signal=\"ToggleOff\" dest=\"Library\" slot=\"SetHomeMode\"/>"
                  "<connect src=\"User Filter Button\" signal=\"ToggleStateChanged\" dest=\"Library\" "
                  "slot=\"ToggleUserMode\"/>");
        mController->RunFilterQuery(1, false);
        for (const PresetResultRow& row : mController->GetResultRows())
            if (row.mId.mName == "Deep Sub" || row.mId.mName == "Old Brass")
                mController->GetDatabase().SetFavoriteOfKeys({row.mKey}, true);
        mController->RunFilterQuery(1, true);
        return built;
    }
    std::vector<std::string> SortedShownNames() const
    {
        std::vector<std::string> names = ShownNames();
        std::sort(names.begin(), names.end());
        return names;
    }
};
} // namespace

TEST_F(FilterButtonsTest, WhatIsLitIsWhatTheListShowsInEveryOrderOfLikedAndUser)
{
    const std::vector<std::string> all {"Airy_1", "Deep Sub", "It's 50% Off", "Old Brass", "Warm Glass"};
    const std::vector<std::string> user {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"};
    const std::vector<std::string> liked {"Deep Sub", "Old Brass"};
    const std::vector<std::string> likedUser {"Deep Sub"};
    const struct
    {
        const char* clicks; // L: Liked, U: User
        bool likedLit;
        bool userLit;
        const std::vector<std::string>& shown;
    } cases[] = {
        {"U", false, true, user},      {"UL", true, true, likedUser},  {"ULL", false, true, user},
        {"ULU", true, false, liked},   {"LU", true, true, likedUser},  {"LUL", false, true, user},
        {"LUU", true, false, liked},   {"UU", false, false, all},      {"LL", false, false, all},
        {"ULLUU", false, true, user},  {"LULL", true, true, likedUser},
    };
    ASSERT_TRUE(BuildConnected());
    Button* likedButton = Find<Button>("Liked Sounds Button");
    Button* userButton = Find<Button>("User Filter Button");
    ASSERT_NE(likedButton, nullptr);
    ASSERT_NE(userButton, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clicks);
        // Each order starts from nothing lit: Liked, then User, clicked off where lit.
        for (Button* button : {likedButton, userButton})
            if (button->GetToggleState())
                button->SetToggleState(false);
        ASSERT_EQ(SortedShownNames(), all);
        for (const char* click = c.clicks; *click != '\0'; ++click)
        {
            Button* button = *click == 'L' ? likedButton : userButton;
            button->SetToggleState(!button->GetToggleState()); // as a click's release does
        }
        EXPECT_EQ(likedButton->GetToggleState(), c.likedLit);
        EXPECT_EQ(userButton->GetToggleState(), c.userLit);
        EXPECT_EQ(mController->GetModel().GetBrowseMode() == 1, c.likedLit) << "the query's liked condition";
        EXPECT_EQ(mController->IsUserOnly(), c.userLit) << "the query's user condition";
        EXPECT_EQ(SortedShownNames(), c.shown);
    }
}

TEST_F(PanelTest, ImportedPacksShowTheirBankOnlyWhenThereIsOne)
{
    ASSERT_TRUE(Build());
    struct Case
    {
        std::vector<std::string> packs;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {{"Pads", "Pads"}, {"ShowHideBanksPanel 1", "ShowHideSearchAndFiltersPanel 0", "SetBankName Pads"}},
        {{"Pads", "Bass"}, {"ShowHideBanksPanel 0", "ShowHideSearchAndFiltersPanel 1"}},
        {{}, {"ShowHideBanksPanel 0", "ShowHideSearchAndFiltersPanel 1"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> told;
        for (const char* name : {"ShowHideBanksPanel", "ShowHideSearchAndFiltersPanel"})
            Listen<IntSignal>(*mPanel, name, told);
        Listen<StringSignal>(*mPanel, "SetBankName", told);
        static_cast<IPresetBrowserView&>(*mPanel).ShowSelectedPacks(c.packs);
        EXPECT_EQ(told, c.told) << c.packs.size();
        mConnections.clear();
    }
}

TEST_F(PanelTest, TheSearchBarNarrowsTheRowsOnceTypingPauses)
{
    ASSERT_TRUE(Build());
    SmartSearchBar* bar = mPanel->GetSearchBar();
    ASSERT_NE(bar, nullptr);
    bar->GetEditor().setText("glass", false);
    mPanel->UpdateSearchBar();
    EXPECT_EQ(ShownNames(), std::vector<std::string> {"Warm Glass"});
    mPanel->ClearSearch();
    mPanel->UpdateSearchBar();
    EXPECT_EQ(ShownNames().size(), 4u);
}

TEST_F(PanelTest, TheChipsOfTheActiveFiltersFollowTheListsAndTakeTheirFiltersAway)
{
    ASSERT_TRUE(Build(PanelWithChips() + kViewer));
    auto* chips = Find<ActiveFiltersComponent>("Active Filters");
    auto* packs = Find<SmartFilledComponent>("List Packs Filter");
    auto* types = Find<SmartFilledComponent>("List Types Filter");
    ASSERT_NE(chips, nullptr);
    ASSERT_NE(packs, nullptr);
    ASSERT_NE(types, nullptr);
    std::vector<std::string> told;
    Listen<VoidSignal>(*chips, "LastAdditionalElementClicked", told);
    mController->RunFilterQuery(1, true);
    EXPECT_EQ(ChipTexts(*chips), std::vector<std::string> {"Clear all"});
    EXPECT_FALSE(chips->GetItem(0)->isVisible()) << "no filter: the clear-all chip hides";

    // A bank and a type chosen in their lists become two chips before the clear-all chip.
    ASSERT_TRUE(PressItem(*packs, "Pads"));
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    ASSERT_TRUE(PressItem(*types, "Pad"));
    EXPECT_EQ(ChipTexts(*chips), (std::vector<std::string> {"Pads", "Pad", "Clear all"}));
    EXPECT_TRUE(chips->GetItem(2)->isVisible());
    // Chips are drawn on the item background and so take the pointer's clicks.
    EXPECT_EQ(chips->GetItem(0)->mBackgroundColour, juce::Colour(0xFF2D323B));
    EXPECT_TRUE(chips->GetItem(0)->hitTest(5, 5));

    // A click on a chip takes its filter away: the list's selection follows.
    ASSERT_TRUE(PressItem(*chips, "Pads"));
    EXPECT_TRUE(packs->GetSelectedNames().empty());
    EXPECT_EQ(types->GetSelectedNames(), std::vector<std::string> {"Pad"});
    EXPECT_EQ(ChipTexts(*chips), (std::vector<std::string> {"Pad", "Clear all"}));
    ASSERT_TRUE(PressItem(*packs, "Bass"));
    EXPECT_TRUE(ShownNames().empty()) << "no bass preset is a pad";
    ASSERT_TRUE(PressItem(*chips, "Pad"));
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Deep Sub", "It's 50% Off"}));
    EXPECT_EQ(ChipTexts(*chips), (std::vector<std::string> {"Bass", "Clear all"}));

    // The clear-all chip only tells the page (the layout connects it to "ClearAllFilters"); with no
    // filter left it hides.
    ASSERT_TRUE(PressItem(*chips, "Clear all"));
    EXPECT_EQ(told, std::vector<std::string> {"LastAdditionalElementClicked"});
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Deep Sub", "It's 50% Off"}));
    mPanel->ClearAllFiltersSlot();
    EXPECT_TRUE(packs->GetSelectedNames().empty());
    EXPECT_EQ(ShownNames().size(), 4u);
    EXPECT_EQ(ChipTexts(*chips), std::vector<std::string> {"Clear all"});
    EXPECT_FALSE(chips->GetItem(0)->isVisible());
}

TEST_F(PanelTest, AChosenSubtypeShowsAsAChipAsLongAsItFilters)
{
    // The library page's one list of the chosen types' subtypes: a subtype chosen there filters
    // the rows and shows as a chip, also once its type's chip took the type away, until its own
    // chip takes it away.
    ASSERT_TRUE(Build(PanelWithChips(List("smartfilledcomponent", "List Subtypes Filter")) + kViewer));
    auto* chips = Find<ActiveFiltersComponent>("Active Filters");
    auto* types = Find<SmartFilledComponent>("List Types Filter");
    auto* subtypes = Find<SmartFilledComponent>("List Subtypes Filter");
    ASSERT_NE(chips, nullptr);
    ASSERT_NE(types, nullptr);
    ASSERT_NE(subtypes, nullptr);
    mController->RunFilterQuery(1, true);
    ASSERT_TRUE(PressItem(*types, "Pad"));
    ASSERT_TRUE(PressItem(*subtypes, "Atmosphere"));
    EXPECT_EQ(ShownNames(), std::vector<std::string> {"Airy_1"});
    EXPECT_EQ(ChipTexts(*chips), (std::vector<std::string> {"Pad", "Atmosphere", "Clear all"}));
    ASSERT_TRUE(PressItem(*chips, "Pad"));
    EXPECT_EQ(ShownNames(), std::vector<std::string> {"Airy_1"}) << "the subtype still filters";
    EXPECT_EQ(ChipTexts(*chips), (std::vector<std::string> {"Atmosphere", "Clear all"}));
    ASSERT_TRUE(PressItem(*chips, "Atmosphere"));
    EXPECT_EQ(ShownNames().size(), 4u);
    EXPECT_TRUE(subtypes->GetSelectedNames().empty());
    EXPECT_EQ(ChipTexts(*chips), std::vector<std::string> {"Clear all"});
}

TEST_F(PanelTest, FilterListsShownTogetherNarrowEachOther)
{
    // Banks, types and designers shown at once: a bank chosen obscures the types and designers
    // none of its presets has; a panel whose lists open one at a time leaves them alone.
    for (const bool together : {false, true})
    {
        SCOPED_TRACE(together);
        std::string panel = kPanel;
        if (together)
            panel.replace(panel.find("<presetbrowser title=\"Library\""), std::string("<presetbrowser title=\"Library\"").size(),
                          "<presetbrowser title=\"Library\" filter-lists-together=\"1\"");
        ASSERT_TRUE(Build(panel + kViewer));
        mController->GetPacksController().SetSelectedItems({"Bass"}, true);
        const std::set<std::string>& types = mController->GetTypesController().mAvailableItems;
        EXPECT_EQ(types.count("Bass"), 1u);
        EXPECT_EQ(types.count("Pad"), together ? 0u : 1u) << "no preset of the bank Bass is a pad";
        mController->GetPacksController().SetSelectedItems({}, true);
        EXPECT_EQ(mController->GetTypesController().mAvailableItems.count("Pad"), 1u);
    }
}

// ----- The info viewer -----

class InfoViewerTest : public PanelTest
{
protected:
    PresetInfoViewer* Viewer() { return Find<PresetInfoViewer>("Info"); }
    static void Type(TextBox* box, const std::string& text) { box->GetEditor().setText(text, false); }
    /// As a load does: the current preset takes the identity its file holds (its comment too).
    void LoadCurrent(const std::string& name)
    {
        mController->RunFilterQuery(1, false);
        for (const PresetResultRow& row : mController->GetResultRows())
            if (row.mId.mName == name)
            {
                PresetDataId id;
                ASSERT_TRUE(ReadPresetId(row.mFilePath, id, 0)) << row.mFilePath;
                mPresets.GetCurrentPreset().mId = id;
                return;
            }
        FAIL() << name << " is not listed";
    }
};

TEST_F(InfoViewerTest, ShowsTheCurrentPresetAndRefusesABadBankWithoutLeavingItBehind)
{
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText(), "Deep Sub");
    EXPECT_EQ(viewer->GetPackSelector().GetText(), "Bass");
    EXPECT_EQ(viewer->GetTypeSelector().GetText(), "Sub Bass");
    EXPECT_EQ(viewer->GetTypeSelector().value, "Bass");
    EXPECT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u);

    // A reserved bank name is refused: nothing is written and no empty bank appears.
    Type(viewer->GetPackSelector().editBox, "Factory");
    EXPECT_FALSE(viewer->SaveChanges());
    auto* popup = Find<MessagePopup>("MessagePopup");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Operation canceled");
    EXPECT_EQ(viewer->GetPackSelector().GetText(), "Bass") << "the editors show the stored values again";
    popup->Close();
    Type(viewer->GetPackSelector().editBox, "CON");
    EXPECT_FALSE(viewer->SaveChanges());
    EXPECT_TRUE(Texts(mController->GetDatabase(), "SELECT name FROM Packs WHERE name = 'CON'").empty());
    EXPECT_TRUE(Texts(mController->GetDatabase(), "SELECT name FROM Packs WHERE name = 'Factory' AND factory = 0").empty());
}

// The name box selects the name on the click that starts its edit, to be typed over, as the Save
// form's name is selected; the other boxes put the caret under the click.
TEST_F(InfoViewerTest, ASingleClickOnTheNameSelectsItToBeTypedOver)
{
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    Type(viewer->GetCommentsEditor(), "felt more than heard");
    // Shown on the desktop: a box that is not shown starts no edit.
    Tests::IgnoreXErrors();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    struct Case
    {
        const char* box;
        TextBox* editor;
        bool selectsAll;
    };
    for (const Case& c : {Case {"name", viewer->GetNameEditor(), true}, Case {"comments", viewer->GetCommentsEditor(), false}})
    {
        ASSERT_TRUE(c.editor->isShowing() && c.editor->IsEditable()) << c.box;
        c.editor->mouseDown(Tests::MouseEventOn(*c.editor));
        c.editor->mouseUp(Tests::MouseEventOn(*c.editor));
        const juce::Range<int> selected = c.editor->GetEditor().getHighlightedRegion();
        const juce::Range<int> whole(0, c.editor->GetEditor().getTotalNumChars());
        EXPECT_EQ(selected == whole, c.selectsAll)
            << "the " << c.box << ": " << selected.getStart() << " to " << selected.getEnd() << " of " << whole.getEnd();
    }
    mRoot->removeFromDesktop();
}

/// The info viewer in a desktop window, driven by clicks and keys through the window's peer (it
/// needs the display's keyboard focus: the build runs it on a display of its own).
class InfoViewerEntryTest : public InfoViewerTest
{
protected:
    void TearDown() override
    {
        if (mRoot != nullptr)
            mRoot->removeFromDesktop();
        InfoViewerTest::TearDown();
    }
    /// Puts the root on the desktop and waits, at most 2 s, for the display's keyboard focus.
    bool Show()
    {
        Tests::IgnoreXErrors();
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        mRoot->toFront(true);
        return Until([this] { return mRoot->getPeer() != nullptr && mRoot->getPeer()->isFocused(); }, "the window's focus");
    }
    /// A click of the left button at (x, y) of the window (see Tests::PeerClicks).
    void Click(int x, int y) { ASSERT_TRUE(mClicks.Click(*mRoot, x, y)) << "the window has no peer"; }
    /// The key as the window's peer delivers it: to the focused component, then its parents.
    void Press(const juce::KeyPress& key) { mRoot->getPeer()->handleKeyPress(key); }
    static ::testing::AssertionResult Until(const std::function<bool()>& done, const char* what)
    {
        return Tests::MessagesUntil(done, what);
    }
    Tests::PeerClicks mClicks;
};

// Escape in the name or the sound designer's box, typed into by real clicks and keys, brings back
// the value the box held: shown and held, a later entry starts from it and a click in and out of
// the box writes nothing (the cancelled text once stayed on screen and that click saved it).
TEST_F(InfoViewerEntryTest, EscapeInANameBoxBringsBackItsValueAndALaterClickSavesNothing)
{
    MakeCurrent("Deep Sub");
    // The panel's boxes apart, as the product's layout places them.
    std::string viewer = kViewer;
    for (const auto& [name, y] : {std::pair {std::string("Preset Name Editor"), 40},
                                  std::pair {std::string("Preset Sound Designer Editor"), 80}})
    {
        const std::string element = TextBoxElement(name);
        viewer.replace(viewer.find(element), element.size(),
                       "<textbox title=\"" + name + "\" x=\"300\" y=\"" + std::to_string(y)
                           + "\" w=\"200\" h=\"26\" editable=\"1\"/>");
    }
    ASSERT_TRUE(Build(kPanel + viewer));
    PresetInfoViewer* info = Viewer();
    ASSERT_NE(info, nullptr);
    info->UpdateInfo();
    ASSERT_TRUE(Show()) << "the test window does not get the keyboard";
    const PresetInfoRecord before = info->GetShownRecord();
    struct Case
    {
        const char* box;
        TextBox* editor;
        int y; ///< The box's middle in the window.
    };
    for (const Case& c : {Case {"name", info->GetNameEditor(), 453}, Case {"sound designer", info->GetDesignerEditor(), 493}})
    {
        SCOPED_TRACE(c.box);
        const std::string value = c.editor->GetText();
        Click(400, c.y);
        ASSERT_TRUE(c.editor->IsEditing()) << "the click started no entry";
        for (const char ch : std::string("Zq"))
            Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
        ASSERT_TRUE(Until([&] { return c.editor->GetEditorText() != juce::String(value); }, "the typing shows"));
        Press(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_TRUE(Until([&] { return !c.editor->IsEditing() && c.editor->GetLiveEditor() == nullptr; },
                          "the entry ends"));
        EXPECT_EQ(c.editor->GetText(), value) << "the value held after Escape";
        EXPECT_EQ(c.editor->GetEditorText().toStdString(), value) << "the text shown after Escape";

        Click(400, c.y);
        ASSERT_NE(c.editor->GetLiveEditor(), nullptr);
        EXPECT_EQ(c.editor->GetLiveEditor()->getText().toStdString(), value) << "the next entry's start";
        Click(700, 590);
        EXPECT_TRUE(Until([&] { return c.editor->GetLiveEditor() == nullptr; }, "the second entry ends"));
        EXPECT_EQ(c.editor->GetText(), value);
        EXPECT_EQ(info->GetShownRecord().name, before.name) << "a click in and out saved the cancelled text";
        EXPECT_EQ(info->GetShownRecord().soundDesigner, before.soundDesigner);
    }
    EXPECT_TRUE(fs::exists(UserFolder() / "Bass" / "Deep Sub"));
}

TEST_F(InfoViewerTest, AnAcceptedEditMovesThePresetAndMakesItsNewBankAndSubtype)
{
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    Type(viewer->GetNameEditor(), " Deeper Sub*");
    Type(viewer->GetPackSelector().editBox, "Low End");
    Type(viewer->GetTypeSelector().editBox, "Rumble");
    Type(viewer->GetCommentsEditor(), "felt more than heard");
    ASSERT_TRUE(viewer->SaveChanges());
    EXPECT_TRUE(fs::exists(UserFolder() / "Low End" / "Deeper Sub"));
    EXPECT_FALSE(fs::exists(UserFolder() / "Bass" / "Deep Sub"));
    EXPECT_EQ(Texts(mController->GetDatabase(),
                    "SELECT st.name FROM Subtypes_V2 st JOIN Types_V2 t ON t.key_id = st.type_key "
                    "WHERE t.name = 'Bass' AND st.name = 'Rumble'"),
              std::vector<std::string> {"Rumble"});
    EXPECT_EQ(Texts(mController->GetDatabase(),
                    "SELECT pi.comment FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Low End'"),
              std::vector<std::string> {"felt more than heard"});
    EXPECT_FALSE(viewer->IsInfoEditPending()) << "the edit flag ends with the query";
}

namespace
{
/// The library page as the product lays it out: the header, and the full result list in its
/// scrolling container, over more presets than the list shows at once.
class TypeColumnTest : public InfoViewerTest
{
protected:
    /// The type column's text of every preset of the library: its type, then " > " and its
    /// subtype when it has one.
    const std::map<std::string, std::string> kTypeTexts = [] {
        std::map<std::string, std::string> texts {{"Warm Glass", "Pad > Ambient Pad"},
                                                  {"Airy_1", "Pad > Atmosphere"},
                                                  {"Deep Sub", "Bass > Sub Bass"},
                                                  {"It's 50% Off", "Bass > Hard Bass"},
                                                  {"Cowbell Hit", "Percussion > Cowbell"},
                                                  {"Odd Hit", "Percussion > Other"}};
        for (int i = 10; i < 34; ++i)
            texts.emplace("Pad " + std::to_string(i), "Pad > Ambient Pad");
        return texts;
    }();

    void WriteFactoryPresets() override
    {
        // Written before the library is read, beside the fixture's four presets.
        for (int i = 10; i < 34; ++i)
            WriteLibraryPreset("User", MakeId("Fill", "Pad " + std::to_string(i), "Pad", "Ambient Pad"));
        WriteLibraryPreset("User", MakeId("Perc", "Cowbell Hit", "Percussion", "Cowbell"));
        WriteLibraryPreset("User", MakeId("Perc", "Odd Hit", "Percussion", "Other"));
    }
    bool BuildLibraryPage()
    {
        const std::string look = kResultListLook;
        std::string panel = kPanel;
        const std::string rows = "<test-presetrows title=\"PRL Body\" x=\"0\" y=\"100\" w=\"600\" h=\"300\"/>";
        panel.replace(panel.find(rows), rows.size(),
                      "<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"70\" w=\"600\" h=\"28\" " + look
                          + "><button title=\"PRL Header Favorites Button\" x=\"0\" y=\"4\" w=\"20\" h=\"20\"/>"
                            "<button title=\"PRL Header Featured Button\" x=\"0\" y=\"4\" w=\"20\" h=\"20\"/>"
                            "<button title=\"PRL Header Header Component 1\" x=\"40\" y=\"0\" w=\"100\" h=\"24\"/>"
                            "<button title=\"PRL Header Header Component 2\" x=\"240\" y=\"0\" w=\"100\" h=\"24\"/>"
                            "</presetbrowserresultlistheader>"
                            "<zoomablecomponent title=\"PRL Body Zoomable\" attached_comp=\"PRL Body\" x=\"0\" y=\"100\" "
                            "w=\"600\" h=\"150\" zooming=\"0\" use-keyboard=\"0\" show-scrollbar=\"vertical\" "
                            "scrollbar-width=\"6\"><presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"0\" w=\"600\" "
                            "h=\"150\" " + look + "/></zoomablecomponent>");
        return BuildProductList(panel);
    }
    /// "name: cell" for each row of [first, last) whose type cell is not its preset's type text.
    std::vector<std::string> MisreadTypeCells(int first, int last) const
    {
        std::vector<std::string> misread;
        for (int row = first; row < last; ++row)
        {
            const std::string name = mList->GetRowText(row, 0);
            const auto expected = kTypeTexts.find(name);
            const std::string cell = mList->GetRowText(row, 1);
            if (expected == kTypeTexts.end() || cell != expected->second)
                misread.push_back(name + ": " + cell);
        }
        return misread;
    }
    void ClickTitle(int column) { ClickColumnTitle(static_cast<std::size_t>(column)); }
};
} // namespace

// A preset's row reads the same type text however the list is sorted, scrolled or refilled: its
// type, then its subtype. It once showed the subtype alone ("Cowbell") until the list was sorted
// by type ("Percussion > Cowbell").
TEST_F(TypeColumnTest, ARowsTypeCellReadsTheSameInEverySortScrollAndRefill)
{
    ASSERT_TRUE(BuildLibraryPage());
    mController->RunFilterQuery(1, true);
    const int count = mList->GetNbRows();
    ASSERT_EQ(static_cast<std::size_t>(count), kTypeTexts.size());
    juce::Viewport* viewport = mList->GetScrollViewport();
    ASSERT_NE(viewport, nullptr);
    ASSERT_LT(mList->GetVisibleRows().second, count) << "the list shows every row at once";
    EXPECT_EQ(MisreadTypeCells(0, count), std::vector<std::string> {}) << "first fill";

    ClickTitle(1);
    ASSERT_EQ(mController->GetModel().GetSortColumn(), 2) << "sorted by type";
    EXPECT_EQ(MisreadTypeCells(0, count), std::vector<std::string> {}) << "sorted by type";
    ClickTitle(0);
    ASSERT_EQ(mController->GetModel().GetSortColumn(), 1) << "sorted by name";
    EXPECT_EQ(MisreadTypeCells(0, count), std::vector<std::string> {}) << "sorted by name";

    viewport->setViewPosition(0, mList->getHeight());
    const auto [first, last] = mList->GetVisibleRows();
    ASSERT_GT(first, 0) << "not scrolled";
    EXPECT_EQ(last, count);
    EXPECT_EQ(MisreadTypeCells(first, last), std::vector<std::string> {}) << "scrolled to the end";

    // An accepted edit refills the rows: the preset's row reads its new subtype after its type.
    MakeCurrent("Cowbell Hit");
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    Type(viewer->GetTypeSelector().editBox, "Shaker");
    ASSERT_TRUE(viewer->SaveChanges());
    std::vector<std::string> cells;
    for (int row = 0; row < mList->GetNbRows(); ++row)
        if (mList->GetRowText(row, 0) == "Cowbell Hit")
            cells.push_back(mList->GetRowText(row, 1));
    EXPECT_EQ(cells, std::vector<std::string> {"Percussion > Shaker"}) << "refilled after the edit";
}

namespace
{
namespace
{
/// The panel in a desktop window, keys pressed through the window's peer: a header button that
/// takes the keyboard (as the editor's Library button does) above the panel, whose fields lie
/// one under the other as the product's do.
class InfoPanelTabOrder : public InfoViewerTest
{
protected:
    static std::string Field(const std::string& name, int y, const std::string& inside = "")
    {
        if (inside.empty())
            return "<textbox title=\"" + name + "\" x=\"10\" y=\"" + std::to_string(y)
                + "\" w=\"200\" h=\"20\" editable=\"1\"/>";
        return "<smartcomponent title=\"" + name + "\" x=\"10\" y=\"" + std::to_string(y)
            + "\" w=\"200\" h=\"20\"><textbox title=\"" + inside
            + "\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" editable=\"1\"/></smartcomponent>";
    }
    bool BuildInWindow()
    {
        Tests::IgnoreXErrors();
        mWindow.Hold(*mRoot);
        mWindow.setSize(1000, 800);
        mRoot->setSize(1000, 800);
        const std::string viewer = "<preset-viewer title=\"Info\" x=\"0\" y=\"400\" w=\"800\" h=\"200\">"
            + Field("Preset Name Editor", 30) + Field("Preset Pack Selector", 60, "Preset Pack Selector text")
            + Field("Preset Type Selector", 90, "Preset Type Selector text") + Field("Preset Sound Designer Editor", 120)
            + Field("Preset Comments Editor", 150) + List("smartfilledcomponent", "preset_viewer_characteristics")
            + "</preset-viewer>" + List("smartfilledcomponent", "Characteristics Set Styles")
            + List("smartfilledcomponent", "Characteristics Set Genres")
            + List("smartfilledcomponent", "Characteristics Set Characteristics");
        const std::string header = "<button title=\"Header Library\" x=\"900\" y=\"0\" w=\"80\" h=\"20\"/>";
        if (!Build(header + kPanel + viewer))
            return false;
        if (auto* library = Find<SmartComponent>("Header Library"))
            library->setWantsKeyboardFocus(true);
        mWindow.Show();
        mWindow.toFront(true);
        return true;
    }
    void TearDown() override
    {
        mWindow.removeFromDesktop();
        if (mRoot != nullptr)
            mWindow.removeChildComponent(mRoot.get());
        InfoViewerTest::TearDown();
    }
    void Press(const juce::KeyPress& key) { mWindow.getPeer()->handleKeyPress(key); }
    /// A click of the left button at (x, y) of the window (see Tests::PeerClicks).
    void Click(int x, int y) { ASSERT_TRUE(mClicks.Click(mWindow, x, y)) << "the window has no peer"; }

    Tests::ReturningWindow mWindow;
    Tests::PeerClicks mClicks;
};
} // namespace

// Tab from the name goes to the panel's next field (it went to the header's Library button), and
// on through the fields in reading order; Shift+Tab comes back the same way.
TEST_F(InfoPanelTabOrder, TabGoesThroughThePanelsFieldsInReadingOrder)
{
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(BuildInWindow());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    const std::vector<std::pair<std::string, juce::Component*>> fields = {
        {"name", viewer->GetNameEditor()},
        {"bank", viewer->GetPackSelector().editBox},
        {"type", viewer->GetTypeSelector().editBox},
        {"sound designer", viewer->GetDesignerEditor()},
        {"comment", viewer->GetCommentsEditor()}};
    const auto holder = [&fields]() -> std::string {
        for (const auto& [name, field] : fields)
            if (field != nullptr && field->hasKeyboardFocus(true))
                return name;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? "(none)" : "(" + focused->getName().toStdString() + ")";
    };
    // A click on the panel's background gives the keyboard to none of its fields.
    mRoot->grabKeyboardFocus();
    ASSERT_TRUE(mRoot->hasKeyboardFocus(false)) << "the test window does not get the keyboard";
    Click(700, 560);
    EXPECT_EQ(holder().front(), '(') << "a click on the background put the keyboard on the " << holder();
    // A click on the name starts its edit.
    TextBox* name = viewer->GetNameEditor();
    ASSERT_TRUE(name->isShowing() && name->IsEditable());
    name->mouseDown(Tests::MouseEventOn(*name));
    name->mouseUp(Tests::MouseEventOn(*name));
    ASSERT_EQ(holder(), "name");
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    for (std::size_t i = 1; i < fields.size(); ++i)
    {
        Press(tab);
        EXPECT_EQ(holder(), fields[i].first) << "Tab " << i;
    }
    for (std::size_t i = fields.size() - 1; i-- > 0;)
    {
        Press(shiftTab);
        EXPECT_EQ(holder(), fields[i].first) << "Shift+Tab back to field " << i;
    }
    // The field Tab reached takes what is typed.
    Press(tab);
    ASSERT_EQ(holder(), "bank");
    for (const char ch : std::string("Keys"))
        Press(juce::KeyPress(ch, juce::ModifierKeys(), static_cast<juce::juce_wchar>(ch)));
    EXPECT_EQ(viewer->GetPackSelector().editBox->GetEditor().getText(), "Keys");
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
}

/// What the browser sends to the controller keyboard's screen.
class ScreenRecorder : public IBrowserHardwareOutput
{
public:
    void ShowPreset(const PresetData& preset, bool flag) override
    {
        mShown.push_back(preset.mId.mName + (flag ? " (browsing)" : ""));
    }
    void ShowPartsScreen() override {}
    void RefreshParts() override {}
    void SelectPart() override {}
    void ShowBrowseDisplay(const BrowseDisplay&) override {}
    std::vector<std::string> mShown;
};
} // namespace

// The keyboard's screen shows the current preset: renamed in the info panel or saved under
// another name, it shows the new name as a load would, and an edit that keeps the name sends
// nothing.
TEST_F(InfoViewerTest, TheKeyboardsScreenShowsTheCurrentPresetsNewName)
{
    struct Case
    {
        const char* current;
        std::function<void(PresetInfoViewer&, BuilderTest::FakePresets&)> act;
        std::string name;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases {
        {"Deep Sub",
         [](PresetInfoViewer& viewer, BuilderTest::FakePresets&) {
             Type(viewer.GetNameEditor(), "Zed Bass");
             ASSERT_TRUE(viewer.SaveChanges());
         },
         "Zed Bass", {"Zed Bass (browsing)"}},
        {"Warm Glass",
         [](PresetInfoViewer&, BuilderTest::FakePresets& presets) {
             PresetData saved = presets.GetCurrentPreset();
             saved.mId.mName = "My Acid";
             ASSERT_TRUE(presets.SaveCurrentPreset(saved, 0, true));
         },
         "My Acid", {"My Acid (browsing)"}},
        {"Airy_1",
         [](PresetInfoViewer& viewer, BuilderTest::FakePresets&) {
             Type(viewer.GetCommentsEditor(), "felt more than heard");
             ASSERT_TRUE(viewer.SaveChanges());
         },
         "Airy_1", {}},
    };
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    ScreenRecorder screen;
    mController->GetHooks().mGetHardwareOutput = [&screen]() -> IBrowserHardwareOutput* { return &screen; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        LoadCurrent(c.current);
        viewer->UpdateInfo();
        screen.mShown.clear();
        c.act(*viewer, mPresets);
        EXPECT_EQ(mPresets.GetCurrentPreset().mId.mName, c.name);
        EXPECT_EQ(screen.mShown, c.shown);
    }
    mController->GetHooks().mGetHardwareOutput = nullptr;
}

namespace
{
/// The user preset with the largest key: the one whose key the next row added takes once it is
/// deleted.
std::string LastAddedPreset(PresetDatabase& database)
{
    return database.QueryText(SqlText("SELECT name FROM Preset_Id ORDER BY key_id DESC LIMIT 1"));
}

class InfoViewerElsewhereTest : public InfoViewerTest
{
protected:
    /// Another program sharing the library deletes the user preset `gone` (row and file) and
    /// imports `added` into it; the row the import writes takes the deleted row's key when the
    /// deleted one had the largest. Returns the added preset's key.
    int64_t DeleteAndImportElsewhere(const std::string& gone, const fs::path& addedFile, const PresetDataId& added)
    {
        PresetDatabase other(DatabasePath());
        const int64_t key = other.QueryInteger({"SELECT key_id FROM Preset_Id WHERE name = ?", {gone}});
        const fs::path goneFile = other.GetPresetFilePath(key);
        other.RunInTransaction([&] { other.DeletePresetRow(key); });
        fs::remove(goneFile);
        WritePreset(addedFile, added);
        other.RunInTransaction([&] { other.RegisterPresetFile(added, addedFile.string()); });
        // As the other program tells its changes to the instances beside it.
        (void)other.AdvanceUpdateCounter();
        return other.GetPresetKeyByFilePath(addedFile.string());
    }
};
} // namespace

TEST_F(InfoViewerElsewhereTest, AnEditOfAPresetDeletedElsewhereNeverReachesThePresetThatTookItsKey)
{
    const std::string shown = LastAddedPreset(mController->GetDatabase());
    MakeCurrent(shown);
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u);
    const std::string shownKey = viewer->GetShownRecord().presetKeys.front();

    PresetDataId choir = MakeId("Imported", "Choir", "Pad", "Atmosphere", "Di");
    choir.mComment = "theirs";
    const fs::path choirFile = UserFolder() / "Imported" / "Choir";
    ASSERT_EQ(std::to_string(DeleteAndImportElsewhere(shown, choirFile, choir)), shownKey)
        << "the library reuses the deleted row's key";

    // The panel still shows the deleted preset; an edit of it is refused and the imported preset
    // keeps its name, bank and comment.
    Type(viewer->GetCommentsEditor(), "mine");
    EXPECT_FALSE(viewer->SaveChanges());
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "This preset is no longer in the library.");
    EXPECT_TRUE(fs::exists(choirFile));
    EXPECT_EQ(Texts(mController->GetDatabase(), "SELECT name || '/' || comment FROM Preset_Id WHERE key_id = " + shownKey),
              std::vector<std::string> {"Choir/theirs"});
}

TEST_F(InfoViewerTest, APresetMadeCurrentShowsItsOwnBankTypeAndCommentBesideItsName)
{
    // Whatever reaches the panel after a load (the load's report may be passed over for a newer
    // request), the name box never pairs the new name with what was read for the preset before.
    LoadCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    ASSERT_EQ(viewer->GetPackSelector().GetText(), "Bass");
    LoadCurrent("Warm Glass");
    mPresets.NotifyCurrentPresetChanged();
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText(), "Warm Glass");
    EXPECT_EQ(viewer->GetPackSelector().GetText(), "Pads");
    EXPECT_EQ(viewer->GetTypeSelector().GetText(), "Ambient Pad");
    EXPECT_EQ(viewer->GetCommentsEditor()->GetEditor().getText(), "Deep bass under glass");
}

TEST_F(InfoViewerElsewhereTest, ThePanelOfAPresetDeletedElsewhereSaysTheLibraryNoLongerHoldsIt)
{
    // Told of the other program's change, the panel reads the library again: the deleted preset
    // it shows has no row now (its key names the imported preset), so nothing there can be edited.
    const std::string shown = LastAddedPreset(mController->GetDatabase());
    MakeCurrent(shown);
    ASSERT_TRUE(Build(kPanel + kViewer,
                      "<connect src=\"Library\" signal=\"ResultListSelectionChanged\" dest=\"Info\" slot=\"UpdateInfo\"/>"));
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    mPanel->OnSelectionChanged();
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u);
    ASSERT_TRUE(viewer->IsEditOn());
    const std::string shownKey = viewer->GetShownRecord().presetKeys.front();
    PresetDataId choir = MakeId("Imported", "Choir", "Pad", "Atmosphere", "Di");
    ASSERT_EQ(std::to_string(DeleteAndImportElsewhere(shown, UserFolder() / "Imported" / "Choir", choir)), shownKey);
    mController->timerCallback(0);
    EXPECT_TRUE(viewer->GetShownRecord().presetKeys.empty());
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText(), juce::String(shown));
    EXPECT_FALSE(viewer->IsEditOn());
}

TEST_F(InfoViewerElsewhereTest, DeleteDeletesThePresetsItAskedForWhateverTheListReadSince)
{
    // Two presets selected and the Delete question open; meanwhile another program deletes one of
    // them and imports a preset that takes its key (and its row), and the list is read again. Ok
    // deletes the one still there, and nothing else.
    QnxTest::LogCapture log({"preset"});
    MakeCurrent("Warm Glass");
    ASSERT_TRUE(Build(kPanel + kViewer,
                      "<connect src=\"Library\" signal=\"ResultListSelectionChanged\" dest=\"Info\" slot=\"UpdateInfo\"/>"));
    PresetInfoViewer* viewer = Viewer();
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(popup, nullptr);
    mController->RunFilterQuery(1, true);
    const std::string goneElsewhere = LastAddedPreset(mController->GetDatabase());
    ASSERT_NE(goneElsewhere, "Deep Sub");
    const auto rowOf = [this](const std::string& name) {
        const std::vector<std::string> names = ShownNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    std::map<std::string, std::string> files;
    for (const PresetResultRow& row : mController->GetResultRows())
        files[row.mId.mName] = row.mFilePath;
    const int goneRow = rowOf(goneElsewhere);
    mRows->SetSelection({rowOf("Deep Sub"), goneRow}, false);
    viewer->UpdateInfo();
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 2u);
    viewer->DeletePreset();
    ASSERT_EQ(popup->GetMessageComponent()->GetText(), "Are you sure you want to delete 2 presets?");

    PresetDataId choir = MakeId("Imported", "Choir", "Pad", "Atmosphere", "Di");
    const fs::path choirFile = UserFolder() / "Imported" / "Choir";
    (void)DeleteAndImportElsewhere(goneElsewhere, choirFile, choir);
    mController->timerCallback(0);
    ASSERT_NE(ShownNames().at(static_cast<std::size_t>(goneRow)), goneElsewhere)
        << "the rows listed hold other presets than when the question was asked";
    popup->OnButtonClicked(popup->GetButton(0));

    EXPECT_FALSE(fs::exists(files["Deep Sub"]));
    EXPECT_TRUE(fs::exists(choirFile)) << "the preset that took the deleted one's key stays";
    std::vector<std::string> kept;
    for (const auto& [name, file] : files)
    {
        if (name == "Deep Sub" || name == goneElsewhere)
            continue;
        EXPECT_TRUE(fs::exists(file)) << name;
        kept.push_back(name);
    }
    kept.push_back("Choir");
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> listed = Texts(mController->GetDatabase(), "SELECT name FROM Preset_Id");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, kept);
    EXPECT_TRUE(log.Contains(goneElsewhere + " (" + files[goneElsewhere] + ") is no longer in the library"))
        << log.All();
}

TEST_F(InfoViewerElsewhereTest, TextTypedForAPresetDeletedElsewhereGoesWhenItsKeyShowsAnotherPreset)
{
    // The panel keeps the text being typed over a refresh of the same presets only: the key of
    // the deleted preset shown, taken by an imported one, is another preset.
    const std::string shown = LastAddedPreset(mController->GetDatabase());
    LoadCurrent(shown);
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    const std::string shownKey = viewer->GetShownRecord().presetKeys.front();
    PresetDataId choir = MakeId("Imported", "Choir", "Pad", "Atmosphere", "Di");
    choir.mComment = "theirs";
    ASSERT_EQ(std::to_string(DeleteAndImportElsewhere(shown, UserFolder() / "Imported" / "Choir", choir)),
              shownKey);
    viewer->GetCommentsEditor()->SetEditable(true);
    viewer->GetCommentsEditor()->StartEditing();
    ASSERT_TRUE(viewer->GetCommentsEditor()->IsEditing());
    Type(viewer->GetCommentsEditor(), "typed for the deleted one");
    LoadCurrent("Choir");
    viewer->UpdateInfo();
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText(), "Choir");
    EXPECT_EQ(viewer->GetCommentsEditor()->GetEditor().getText(), "theirs");
    EXPECT_EQ(viewer->GetPackSelector().GetText(), "Imported");
}

namespace
{
/// The product's info panel: both selectors are the combo boxes of the save form.
std::string ViewerWithComboBoxes()
{
    std::string viewer = kViewer;
    for (const auto& [kind, items] : {std::pair {std::string("Type"), "Types"}, std::pair {std::string("Pack"), "Packs"}})
    {
        const std::string plain = "<smartcomponent title=\"Preset " + kind + " Selector\" x=\"0\" y=\"0\" w=\"200\" h=\"20\">"
                                  + TextBoxElement("Preset " + kind + " Selector text") + "</smartcomponent>";
        EXPECT_NE(viewer.find(plain), std::string::npos);
        if (viewer.find(plain) != std::string::npos)
            viewer.replace(viewer.find(plain), plain.size(),
                           "<browsercombobox title=\"Preset " + kind + " Selector\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" "
                           "item-type=\"" + items + "\">" + TextBoxElement("Preset " + kind + " Selector text")
                               + "<button title=\"Preset " + kind + " Selector button\" x=\"180\" y=\"0\" w=\"20\" "
                                 "h=\"20\" monostable=\"1\"/></browsercombobox>");
    }
    return viewer;
}
} // namespace

TEST_F(InfoViewerTest, TheTypeBoxIsEditedAlikeWhetherThePresetShownBeforeCouldBeEditedOrNot)
{
    // Init, which the library does not hold, cannot be edited; the library's Deep Sub loaded next
    // can, and its type box takes typing as when a library preset was shown before.
    PresetDataId init;
    init.mName = "Init";
    init.mInstrumentId = 48;
    mPresets.GetCurrentPreset().mId = init;
    ASSERT_TRUE(Build(kPanel + ViewerWithComboBoxes()));
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    ASSERT_FALSE(viewer->IsEditOn());
    MakeCurrent("Deep Sub");
    viewer->UpdateInfo();
    ASSERT_TRUE(viewer->IsEditOn());
    const bool afterInit = viewer->GetTypeSelector().editBox->GetEditor().isEnabled();
    MakeCurrent("Warm Glass");
    viewer->UpdateInfo();
    EXPECT_EQ(afterInit, viewer->GetTypeSelector().editBox->GetEditor().isEnabled());
    EXPECT_TRUE(afterInit);
}

TEST_F(InfoViewerTest, ComboBoxSelectorsShowTheTypeAndBankAndTheirMenuChoicesAreSaved)
{
    const std::string viewer = ViewerWithComboBoxes();
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build(kPanel + viewer));
    PresetInfoViewer* info = Viewer();
    ASSERT_NE(info, nullptr);
    auto* types = Find<BrowserCombobox>("Preset Type Selector");
    auto* packs = Find<BrowserCombobox>("Preset Pack Selector");
    ASSERT_NE(types, nullptr);
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(info->GetTypeSelector().combobox, types);
    EXPECT_EQ(info->GetTypeSelector().editBox, types->GetTextBox());
    info->UpdateInfo();
    EXPECT_EQ(types->mChosenType, "Bass");
    EXPECT_EQ(info->GetTypeSelector().GetText(), "Sub Bass");
    EXPECT_EQ(info->GetPackSelector().GetText(), "Bass");

    // Chooses the menu entry of that text (menu ids count the entries from 1).
    const auto choose = [](BrowserCombobox& box, bool subtype, const std::string& entry) {
        (void)box.BuildMenu();
        const std::vector<std::string>& entries = subtype ? box.GetSubtypes() : box.GetItems();
        const auto found = std::find(entries.begin(), entries.end(), entry);
        if (found == entries.end())
            return false;
        box.ApplyMenuChoice(static_cast<int>(found - entries.begin()) + 1);
        return true;
    };
    // The type menu's subtype of another type moves the preset into that type when saved.
    ASSERT_TRUE(choose(*types, true, "Atmosphere"));
    EXPECT_EQ(info->GetTypeSelector().GetValue(), "Pad");
    // The bank menu lists the user banks; choosing one fills the text.
    ASSERT_TRUE(choose(*packs, false, "Pads"));
    EXPECT_EQ(info->GetPackSelector().GetText(), "Pads");
    ASSERT_TRUE(info->SaveChanges());
    EXPECT_EQ(Texts(mController->GetDatabase(),
                    "SELECT t.name || '/' || st.name || '/' || p.name FROM Preset_Id pi "
                    "JOIN Types_V2 t ON t.key_id = pi.type_v2 JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
                    "JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = 'Deep Sub'"),
              std::vector<std::string> {"Pad/Atmosphere/Pads"});
    EXPECT_TRUE(fs::exists(UserFolder() / "Pads" / "Deep Sub"));
}

TEST_F(InfoViewerTest, ThePresetOfADeletedBankIsNoLongerEditedAsALibraryPreset)
{
    // The product's layout: the panel follows the result list's selection.
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build(kPanel + kViewer,
                      "<connect src=\"Library\" signal=\"ResultListSelectionChanged\" dest=\"Info\" slot=\"UpdateInfo\"/>"));
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u);
    ASSERT_TRUE(viewer->IsEditOn());
    ASSERT_TRUE(viewer->GetNameEditor()->GetEditor().isEnabled());

    ASSERT_TRUE(mController->DeletePack("Bass"));
    EXPECT_TRUE(viewer->GetShownRecord().presetKeys.empty()) << "the panel let go of the deleted row";
    EXPECT_FALSE(viewer->IsEditOn());
    EXPECT_FALSE(viewer->GetNameEditor()->GetEditor().isEnabled()) << "a rename would have nowhere to go";
    EXPECT_FALSE(viewer->GetPackSelector().editBox->GetEditor().isEnabled());
}

TEST_F(InfoViewerTest, InitShowsNoBankWhicheverBankItsRecordNames)
{
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    struct Case
    {
        std::string name;
        std::string pack;
        bool factory;
        int32_t initFlag;
    };
    // The start-up sound (the controller's init preset, named in the factory bank) and the
    // synthesizer's Init (flagged, named in the user's).
    for (const Case& c : {Case {mController->GetInitPresetName(), "Factory", true, -1}, Case {"Init", "User", false, 1}})
    {
        PresetDataId id;
        id.mName = c.name;
        id.mPackName = c.pack;
        id.mIsFactory = c.factory;
        id.mIsInitPreset = c.initFlag;
        id.mInstrumentId = 48;
        mPresets.GetCurrentPreset().mId = id;
        viewer->UpdateInfo();
        EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText().toStdString(), c.name);
        EXPECT_EQ(viewer->GetPackSelector().GetText(), "") << c.pack;
    }
    MakeCurrent("Deep Sub");
    viewer->UpdateInfo();
    EXPECT_EQ(viewer->GetPackSelector().GetText(), "Bass");
}

TEST_F(InfoViewerTest, ALoadedPresetsNameReachesTheNameBox)
{
    MakeCurrent("Deep Sub");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->UpdateInfo();
    MakeCurrent("Warm Glass");
    mPresets.NotifyCurrentPresetChanged();
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText().toStdString(), "Warm Glass");
}

TEST_F(InfoViewerTest, DeletingAsksWithTheCountAndTheFactoryMultiSelectionIsRefused)
{
    MakeCurrent("Airy_1");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    viewer->UpdateInfo();
    auto* popup = Find<MessagePopup>("MessagePopup");
    viewer->DeletePreset();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Delete Presets");
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Are you sure you want to delete 1 preset?");
    popup->Close();
    // Three rows selected together.
    mController->RunFilterQuery(1, false);
    mRows->SetSelection({0, 1, 3}, false);
    viewer->UpdateInfo();
    EXPECT_EQ(viewer->GetShownRecord().presetKeys.size(), 3u);
    viewer->DeletePreset();
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Are you sure you want to delete 3 presets?");
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getTextToShowWhenEmpty(), "Multiple Selection (3)");
}

TEST_F(InfoViewerTest, EditableCharacteristicSetsListTheAddButtonOnce)
{
    MakeCurrent("Warm Glass");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    viewer->UpdateInfo();
    viewer->UpdateInfo();
    for (const auto& [set, list] : viewer->GetCharacteristicSets())
    {
        const std::vector<std::string> names = list->GetNames();
        EXPECT_LE(std::count(names.begin(), names.end(), " + "), 1) << set;
    }
    const auto& known = viewer->GetKnownCharacteristics();
    for (const auto& [type, names] : known)
        EXPECT_LE(std::count(names.begin(), names.end(), " + "), 1) << type;
}

// Each characteristic set's list is handed the set's names as a snapshot, the same one at every
// refill while they stay (a new preset shown, the same again), which the list keeps instead of a
// copy and refills from without reading a name.
TEST_F(InfoViewerTest, TheCharacteristicSetListsAreRefilledWithTheSnapshotTheyHold)
{
    MakeCurrent("Warm Glass");
    ASSERT_TRUE(Build());
    PresetInfoViewer* viewer = Viewer();
    const auto snapshots = [viewer] {
        std::map<std::string, const std::vector<std::string>*> held;
        for (const auto& [set, list] : viewer->GetCharacteristicSets())
        {
            const auto known = viewer->GetKnownCharacteristics().find(set);
            if (known == viewer->GetKnownCharacteristics().end())
                continue;
            EXPECT_EQ(list->GetNameSnapshot(), known->second.Snapshot().get()) << set << ": filled from a copy";
            EXPECT_EQ(list->GetNames(), known->second.Get()) << set;
            held[set] = list->GetNameSnapshot();
        }
        return held;
    };
    viewer->UpdateInfo();
    const auto first = snapshots();
    ASSERT_FALSE(first.empty());
    MakeCurrent("Deep Sub");
    viewer->UpdateInfo();
    EXPECT_EQ(snapshots(), first);
}

TEST_F(InfoViewerTest, DeletingEveryPresetOfTheFilteredBankLetsGoOfItsFilterChipAndSelection)
{
    MakeCurrent("Warm Glass");
    // The product's layout: the panel follows the result list's selection.
    ASSERT_TRUE(Build(PanelWithChips() + kViewer,
                      "<connect src=\"Library\" signal=\"ResultListSelectionChanged\" dest=\"Info\" slot=\"UpdateInfo\"/>"));
    PresetInfoViewer* viewer = Viewer();
    auto* chips = Find<ActiveFiltersComponent>("Active Filters");
    auto* packs = Find<SmartFilledComponent>("List Packs Filter");
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(chips, nullptr);
    ASSERT_NE(packs, nullptr);
    ASSERT_NE(popup, nullptr);
    mController->RunFilterQuery(1, true);

    // Every row of the bank filtered by selected, deleted from the info panel and confirmed.
    ASSERT_TRUE(PressItem(*packs, "Bass"));
    ASSERT_EQ(ShownNames(), (std::vector<std::string> {"Deep Sub", "It's 50% Off"}));
    ASSERT_EQ(ChipTexts(*chips), (std::vector<std::string> {"Bass", "Clear all"}));
    mRows->SetSelection({0, 1}, false);
    viewer->UpdateInfo();
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 2u);
    ASSERT_EQ(viewer->GetNameEditor()->GetEditor().getTextToShowWhenEmpty(), "Multiple Selection (2)");
    viewer->DeletePreset();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->GetMessageComponent()->GetText(), "Are you sure you want to delete 2 presets?");
    popup->OnButtonClicked(popup->GetButton(0));

    // The bank is gone, and its filter with it, as when the bank itself is deleted: the chips,
    // the bank list and the rows agree, and the panel shows the current preset again instead of
    // the deleted selection.
    const std::vector<std::string> banks = packs->GetNames();
    EXPECT_EQ(std::count(banks.begin(), banks.end(), "Bass"), 0);
    EXPECT_TRUE(packs->GetSelectedNames().empty());
    EXPECT_EQ(ChipTexts(*chips), std::vector<std::string> {"Clear all"});
    EXPECT_FALSE(chips->GetItem(0)->isVisible());
    EXPECT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Warm Glass"}));
    EXPECT_EQ(mRows->GetSelection(), std::vector<int> {1}) << "only the current preset's row";
    EXPECT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u) << "the panel let go of the deleted rows";
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText(), "Warm Glass");
    EXPECT_EQ(viewer->GetPackSelector().GetText(), "Pads");
}

TEST_F(InfoViewerTest, ASelectionThatAQueryDropsLeavesThePanelToTheLoadedPreset)
{
    MakeCurrent("Warm Glass");
    // The product's layout: the panel follows the result list's selection.
    ASSERT_TRUE(Build(kPanel + kViewer,
                      "<connect src=\"Library\" signal=\"ResultListSelectionChanged\" dest=\"Info\" slot=\"UpdateInfo\"/>"));
    PresetInfoViewer* viewer = Viewer();
    auto* packs = Find<SmartFilledComponent>("List Packs Filter");
    SmartSearchBar* bar = mPanel->GetSearchBar();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(packs, nullptr);
    ASSERT_NE(bar, nullptr);
    mController->RunFilterQuery(1, true);
    ASSERT_EQ(ShownNames(), (std::vector<std::string> {"Airy_1", "Deep Sub", "It's 50% Off", "Warm Glass"}));

    const auto search = [&](const std::string& text) {
        bar->GetEditor().setText(text, false);
        mPanel->UpdateSearchBar();
    };
    // Each way of changing the filter, then taking the change back.
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::function<void()> back;
    } ways[] = {
        {"a search listing the loaded preset only", [&] { search("glass"); }, [&] { search(""); }},
        {"a search listing one of the selected rows", [&] { search("deep"); }, [&] { search(""); }},
        {"a search listing nothing", [&] { search("zzz"); }, [&] { search(""); }},
        {"a bank filter chosen, then dropped", [&] { ASSERT_TRUE(PressItem(*packs, "Bass")); },
         [&] { ASSERT_TRUE(PressItem(*packs, "Bass")); }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.what);
        // Three rows selected together, none of them the loaded preset.
        mRows->SetSelection({0, 1, 2}, false);
        mPanel->OnSelectionChanged();
        ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 3u);
        ASSERT_EQ(viewer->GetNameEditor()->GetEditor().getTextToShowWhenEmpty(), "Multiple Selection (3)");

        // The query selects the loaded preset's row (none where it is not listed); the panel
        // follows the list and shows the loaded preset again.
        for (const auto& step : {way.change, way.back})
        {
            step();
            EXPECT_LE(mRows->GetSelection().size(), 1u);
            EXPECT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u) << "the panel kept the dropped selection";
            EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getTextToShowWhenEmpty(), "");
            EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getText(), "Warm Glass");
        }
        EXPECT_EQ(ShownNames().size(), 4u);
        EXPECT_EQ(mRows->GetSelection(), std::vector<int> {3}) << "only the loaded preset's row";
    }
}

namespace
{
/// The info viewer over the library with a factory preset besides the four user presets; the
/// product's layout connects the result list's selection and the characteristic sets' clicks.
class InfoViewerSelectionTest : public InfoViewerTest
{
protected:
    void WriteFactoryPresets() override
    {
        PresetDataId brass = MakeId("Factory", "Old Brass", "Brass & Winds");
        brass.mIsFactory = true;
        WriteLibraryPreset("Factory", brass);
    }
    bool BuildAsTheProduct()
    {
        std::string actions =
            "<connect src=\"Library\" signal=\"ResultListSelectionChanged\" dest=\"Info\" slot=\"UpdateInfo\"/>";
        for (const char* set : {"Styles", "Genres", "Characteristics"})
            actions += std::string("<connect src=\"Characteristics Set ") + set
                       + "\" signal=\"AddOrRemoveNames\" dest=\"Info\" slot=\"AddOrRemoveCharacteristicsView\"/>";
        return Build(kPanel + kViewer, actions);
    }
    /// The loaded preset: a library preset of that name, or Init, which the library does not hold.
    void Load(const std::string& name)
    {
        if (name != "Init")
        {
            // As a load gives it: the identity its file holds, characteristics included.
            MakeCurrent(name);
            for (const PresetResultRow& row : mController->GetResultRows())
            {
                if (row.mId.mName == name)
                {
                    ASSERT_TRUE(ReadPresetId(row.mFilePath, mPresets.GetCurrentPreset().mId, 0)) << row.mFilePath;
                }
            }
            return;
        }
        PresetDataId init;
        init.mName = "Init";
        init.mInstrumentId = 48;
        init.mIsFactory = true;
        mPresets.GetCurrentPreset().mId = init;
    }
    /// The user selects these rows together, as a click and shift-clicks do.
    void Select(const std::vector<std::string>& names)
    {
        std::vector<int> rows;
        for (const std::string& name : names)
            for (std::size_t i = 0; i < mRows->GetBrowserRows().size(); ++i)
                if (mRows->GetBrowserRows()[i].mName == name)
                    rows.push_back(static_cast<int>(i));
        ASSERT_EQ(rows.size(), names.size());
        mRows->SetSelection(rows, false);
        mPanel->OnSelectionChanged();
    }
    std::vector<std::string> SelectedNames() const
    {
        std::vector<std::string> names;
        for (const int row : mRows->GetSelection())
            names.push_back(mRows->GetBrowserRows()[static_cast<std::size_t>(row)].mName);
        return names;
    }
    /// The characteristics of the preset of that name in the library, by name, joined with ",".
    std::string Traits(const std::string& name)
    {
        std::string quoted = name;
        for (std::size_t at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 2))
            quoted.insert(at, "'");
        std::string joined;
        for (const std::string& trait :
             Texts(mController->GetDatabase(),
                   "SELECT c.name FROM Preset_Characteristics pc JOIN Characteristics c ON c.key_id = "
                   "pc.characteristic_key JOIN Preset_Id pi ON pi.key_id = pc.preset_key WHERE pi.name = '"
                       + quoted + "' ORDER BY c.name"))
            joined += (joined.empty() ? "" : ",") + trait;
        return joined;
    }
    SmartFilledComponent* Set(const std::string& name) { return Find<SmartFilledComponent>("Characteristics Set " + name); }
};
} // namespace

TEST_F(InfoViewerSelectionTest, WhatThePanelAllowsForASelectionDependsOnTheSelectionNotOnTheLoadedPreset)
{
    const struct
    {
        const char* loaded;
        std::vector<std::string> selection;
        bool allowed;
    } cases[] = {
        {"Warm Glass", {"Airy_1", "Deep Sub"}, true},     {"Old Brass", {"Airy_1", "Deep Sub"}, true},
        {"Init", {"Airy_1", "Deep Sub"}, true},           {"Warm Glass", {"Airy_1", "Old Brass"}, false},
        {"Old Brass", {"Deep Sub", "Old Brass"}, false},  {"Init", {"Airy_1", "Old Brass"}, false},
    };
    ASSERT_TRUE(BuildAsTheProduct());
    PresetInfoViewer* viewer = Viewer();
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(popup, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.loaded) + " loaded, " + c.selection[0] + " and " + c.selection[1] + " selected");
        Load(c.loaded);
        mController->RunFilterQuery(1, true);
        Select(c.selection);
        ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 2u);
        EXPECT_EQ(viewer->IsInfoEditable(), c.allowed);
        EXPECT_EQ(viewer->IsEditOn(), c.allowed);
        EXPECT_EQ(viewer->GetPackSelector().editBox->GetEditor().isEnabled(), c.allowed) << "the bank box";
        EXPECT_EQ(viewer->GetCommentsEditor()->GetEditor().isEnabled(), c.allowed);
        viewer->DeletePreset();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetMessageComponent()->GetText(), c.allowed ? "Are you sure you want to delete 2 presets?"
                                                                     : "You are not allowed to delete the selected presets");
        popup->Close();
    }
}

namespace
{
/// The loaded preset is the parameter: a user preset, or Init.
class InfoViewerSelectionEditTest : public InfoViewerSelectionTest, public ::testing::WithParamInterface<const char*>
{
};
} // namespace

TEST_P(InfoViewerSelectionEditTest, CharacteristicClicksOnASelectionKeepEditingThatSelection)
{
    // Three user presets selected that are not the loaded one: each click on a characteristic of
    // a set goes to the three, which stay selected and shown; the loaded preset is not edited.
    Load(GetParam());
    ASSERT_TRUE(BuildAsTheProduct());
    PresetInfoViewer* viewer = Viewer();
    SmartFilledComponent* styles = Set("Styles");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(styles, nullptr);
    mController->RunFilterQuery(1, true);
    const std::vector<std::string> three {"Airy_1", "Deep Sub", "It's 50% Off"};
    Select(three);
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 3u);
    ASSERT_TRUE(viewer->IsEditOn());
    const std::string loaded = Traits("Warm Glass");

    // The three together have Bright, Dark and Complex: each click takes one away from each
    // preset that has it (It's 50% Off has none).
    ASSERT_TRUE(PressItem(*styles, "Complex"));
    for (const std::string& name : three)
        EXPECT_EQ(Traits(name), name == "It's 50% Off" ? "" : "Bright,Dark") << name;
    EXPECT_EQ(SelectedNames(), three) << "the selection stays the one edited";
    EXPECT_EQ(viewer->GetShownRecord().presetKeys.size(), 3u);
    EXPECT_EQ(viewer->GetNameEditor()->GetEditor().getTextToShowWhenEmpty(), "Multiple Selection (3)");
    ASSERT_TRUE(PressItem(*styles, "Dark"));
    for (const std::string& name : three)
        EXPECT_EQ(Traits(name), name == "It's 50% Off" ? "" : "Bright") << name;
    EXPECT_EQ(SelectedNames(), three);
    EXPECT_EQ(viewer->GetShownRecord().presetKeys.size(), 3u);
    EXPECT_EQ(Traits("Warm Glass"), loaded) << "the loaded preset was not edited";
}

INSTANTIATE_TEST_SUITE_P(Loaded, InfoViewerSelectionEditTest, ::testing::Values("Warm Glass", "Init"));

TEST_F(InfoViewerSelectionTest, ASelectionsEditsKeepEachPresetsOwnCharacteristics)
{
    // Airy_1 (Bright, Dark) and It's 50% Off (none) selected: the panel shows the two together,
    // but what is written is each preset's own, with only the characteristic clicked given or
    // taken away.
    Load("Warm Glass");
    ASSERT_TRUE(BuildAsTheProduct());
    PresetInfoViewer* viewer = Viewer();
    SmartFilledComponent* styles = Set("Styles");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(styles, nullptr);
    mController->RunFilterQuery(1, true);
    const std::vector<std::string> two {"Airy_1", "It's 50% Off"};
    Select(two);
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 2u);
    ASSERT_TRUE(viewer->IsEditOn());
    const auto fileTraits = [this](const std::string& name) {
        std::string joined;
        for (const PresetResultRow& row : mController->GetResultRows())
            if (row.mId.mName == name)
            {
                PresetDataId id;
                EXPECT_TRUE(ReadPresetId(row.mFilePath, id, 0)) << row.mFilePath;
                std::vector<std::string> names;
                for (const auto& [type, list] : id.mCharacteristics)
                    names.insert(names.end(), list.begin(), list.end());
                std::sort(names.begin(), names.end());
                for (const std::string& trait : names)
                    joined += (joined.empty() ? "" : ",") + trait;
            }
        return joined;
    };
    const struct
    {
        const char* step;
        std::function<void()> edit;
        const char* airy;
        const char* quote;
    } steps[] = {
        {"a subtype for both", [&] { Type(viewer->GetTypeSelector().editBox, "Sub Bass"); ASSERT_TRUE(viewer->SaveChanges()); },
         "Bright,Dark", ""},
        {"Complex given", [&] { ASSERT_TRUE(PressItem(*styles, "Complex")); }, "Bright,Complex,Dark", "Complex"},
        {"Dark taken away", [&] { ASSERT_TRUE(PressItem(*styles, "Dark")); }, "Bright,Complex", "Complex"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        s.edit();
        EXPECT_EQ(Traits("Airy_1"), s.airy);
        EXPECT_EQ(Traits("It's 50% Off"), s.quote);
        EXPECT_EQ(fileTraits("Airy_1"), s.airy) << "the file holds what the library holds";
        EXPECT_EQ(fileTraits("It's 50% Off"), s.quote);
        EXPECT_EQ(SelectedNames(), two);
    }
    EXPECT_EQ(Traits("Warm Glass"), "Bright,Complex,Dark") << "the loaded preset was not edited";
}

TEST_F(InfoViewerSelectionTest, AnEditOfASelectionHoldingTheLoadedPresetIsWhatItShowsAndARenameKeeps)
{
    // The loaded preset gets a comment alone, then another one with a selection around it: back
    // to it alone, the panel and the loaded preset hold what its file holds, and a rename from
    // the panel keeps that comment.
    Load("Airy_1");
    ASSERT_TRUE(BuildAsTheProduct());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    mController->RunFilterQuery(1, true);
    const auto fileComment = [](const fs::path& path) {
        PresetDataId id;
        EXPECT_TRUE(ReadPresetId(path.string(), id, 0)) << path;
        return id.mComment;
    };
    Select({"Airy_1"});
    Type(viewer->GetCommentsEditor(), "single comment A");
    ASSERT_TRUE(viewer->SaveChanges());
    ASSERT_EQ(fileComment(UserFolder() / "Pads" / "Airy_1"), "single comment A");

    Select({"Airy_1", "Warm Glass"});
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 2u);
    Type(viewer->GetCommentsEditor(), "multi comment B");
    ASSERT_TRUE(viewer->SaveChanges());
    ASSERT_EQ(fileComment(UserFolder() / "Pads" / "Airy_1"), "multi comment B");
    ASSERT_EQ(fileComment(UserFolder() / "Pads" / "Warm Glass"), "multi comment B");

    Select({"Deep Sub"});
    ASSERT_EQ(viewer->GetShownRecord().presetKeys.size(), 1u);
    EXPECT_EQ(viewer->GetShownRecord().name, "Airy_1") << "a single row shows the loaded preset";
    EXPECT_EQ(viewer->GetCommentsEditor()->GetEditor().getText().toStdString(), "multi comment B");
    EXPECT_EQ(mPresets.GetCurrentPreset().mId.mComment, "multi comment B");

    Type(viewer->GetNameEditor(), "Renamed One");
    ASSERT_TRUE(viewer->SaveChanges());
    ASSERT_TRUE(fs::exists(UserFolder() / "Pads" / "Renamed One"));
    EXPECT_FALSE(fs::exists(UserFolder() / "Pads" / "Airy_1"));
    EXPECT_EQ(fileComment(UserFolder() / "Pads" / "Renamed One"), "multi comment B");
}

namespace
{
/// Two presets of a user bank whose files were copied from factory files and still carry their
/// factory mark (as a preset copied into a bank by hand does).
class InfoViewerFactoryCopiesTest : public InfoViewerSelectionTest
{
protected:
    void WriteFactoryPresets() override
    {
        for (const char* name : {"Bravo 1", "Bravo 2"})
        {
            PresetDataId copy = MakeId("Copies", name, "Pad", "Atmosphere", "Bo");
            copy.mIsFactory = true;
            WriteLibraryPreset("User", copy);
        }
    }
};
} // namespace

TEST_F(InfoViewerFactoryCopiesTest, AnEditOfUserCopiesOfFactoryFilesIsWritten)
{
    Load("Warm Glass");
    ASSERT_TRUE(BuildAsTheProduct());
    PresetInfoViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    mController->RunFilterQuery(1, true);
    const struct
    {
        std::vector<std::string> selection;
        const char* subtype;
        const char* bank;
    } cases[] = {{{"Bravo 1", "Bravo 2"}, "Sub Bass", "Pads"}, {{"Bravo 1"}, "Hard Bass", "Bass"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selection.size()) + " selected");
        if (c.selection.size() > 1)
            Select(c.selection);
        else
        {
            Load(c.selection[0]);
            mRows->SetSelection({}, false);
            mPanel->OnSelectionChanged();
            viewer->UpdateInfo();
        }
        ASSERT_TRUE(viewer->IsEditOn());
        Type(viewer->GetTypeSelector().editBox, c.subtype);
        Type(viewer->GetPackSelector().editBox, c.bank);
        ASSERT_TRUE(viewer->SaveChanges());
        for (const std::string& name : c.selection)
        {
            EXPECT_EQ(Texts(mController->GetDatabase(),
                            "SELECT st.name || '/' || p.name FROM Preset_Id pi JOIN Subtypes_V2 st ON st.key_id = "
                            "pi.subtype_v2 JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = '" + name + "'"),
                      std::vector<std::string> {std::string(c.subtype) + "/" + c.bank})
                << name;
            PresetDataId written;
            ASSERT_TRUE(ReadPresetId((UserFolder() / c.bank / name).string(), written, 0)) << name;
            EXPECT_EQ(written.mSubtype, c.subtype);
            EXPECT_FALSE(written.mIsFactory) << "the file is the user's now";
        }
    }
}

TEST_F(InfoViewerSelectionTest, TheCharacteristicSetsEditOnlyAPresetThePanelEdits)
{
    // With nothing selected the panel shows the loaded preset; Init (not in the library) and a
    // factory preset are shown but not edited, a user preset is edited.
    const struct
    {
        const char* loaded;
        bool edited;
        const char* traitsAfter; // the loaded preset's in the library after a click on Complex
    } cases[] = {{"Init", false, ""}, {"Old Brass", false, ""}, {"Warm Glass", true, "Bright,Dark"}};
    ASSERT_TRUE(BuildAsTheProduct());
    PresetInfoViewer* viewer = Viewer();
    SmartFilledComponent* styles = Set("Styles");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(styles, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.loaded);
        Load(c.loaded);
        mController->RunFilterQuery(1, true);
        mRows->SetSelection({}, false);
        mPanel->OnSelectionChanged();
        ASSERT_EQ(viewer->IsEditOn(), c.edited);
        for (const auto& [set, list] : viewer->GetCharacteristicSets())
            EXPECT_EQ(list->isEnabled(), c.edited) << set;
        const std::vector<std::string> own = styles->GetSelectedNames();

        // A click that reaches the set all the same (the item toggled) is taken back.
        ASSERT_TRUE(PressItem(*styles, "Complex"));
        EXPECT_EQ(Traits(c.loaded), c.traitsAfter);
        if (!c.edited)
        {
            EXPECT_EQ(styles->GetSelectedNames(), own) << "the set shows the preset's own characteristics";
            EXPECT_TRUE(viewer->GetCharacteristicsView()->GetSelectedNames().empty());
        }
    }
}
