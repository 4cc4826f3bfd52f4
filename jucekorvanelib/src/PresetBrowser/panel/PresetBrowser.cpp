#include "PresetBrowser/panel/PresetBrowser.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/filters/FilterControllers.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "PresetBrowser/panel/PresetsResultList.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "PresetBrowser/panel/SmartSearchBar.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopupBase.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace SignalNames = PresetBrowserNames::PanelSignals;
namespace SlotNames = PresetBrowserNames::PanelSlots;
namespace Children = PresetBrowserNames::PanelChildren;
namespace Prefs = PresetBrowserNames::PreferenceKeys;

namespace
{
constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";
/// The sort codes of the header's third column (sound designer, bank, instrument).
constexpr int kThirdColumnSort[] {3, 5, 4};

int ThirdColumnCode(int typeIndex) { return typeIndex >= 0 && typeIndex <= 2 ? kThirdColumnSort[typeIndex] : 0; }
} // namespace

PresetBrowser::PresetBrowser(const std::string& name, IPresetManager& presetManager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager)
{
    mController = presetManager.FindPresetBrowserController();
    if (mController == nullptr)
        throw std::runtime_error(kNoController);
    ResetMatchTracking();
}

/// The liked changes of a preset result list reach the panel as rows of the browser.
class PresetBrowser::LikedRelay : public PresetsResultList::IListener
{
public:
    explicit LikedRelay(PresetBrowser& owner) : mOwner(owner) {}
    void OnLikedChanged(const std::unordered_map<int, SBrowserRow>& rows) override
    {
        std::map<int, BrowserResultRow> changed;
        for (const auto& [index, row] : rows)
            changed.emplace(index, BrowserResultRow {row.mName, row.mType, row.mThird, false, row.mLiked, row.mFeatured});
        mOwner.OnRowsLikedChanged(changed);
    }

private:
    PresetBrowser& mOwner;
};

PresetBrowser::~PresetBrowser()
{
    for (SmartComponent* child : {static_cast<SmartComponent*>(mClearSearchButton), static_cast<SmartComponent*>(mMessageButton),
                                  mGridFilterPanel, mListFiltersContainer})
        if (child != nullptr)
            child->RemoveListener(static_cast<ISmartComponentListener*>(this));
    if (mResultList != nullptr)
    {
        mResultList->RemoveListener(static_cast<ResultList::IListener*>(this));
        if (mLikedRelay != nullptr)
            mResultList->RemoveListener(mLikedRelay.get());
    }
    if (mResultListHeader != nullptr)
        mResultListHeader->RemoveHeaderListener(this);
    if (mWired)
        UnwireHooks();
    ForgetBrowserPanelLink(this);
}

std::unique_ptr<PresetBrowser> PresetBrowser::Create(const std::string& name, IPresetManager& presetManager)
{
    return std::make_unique<PresetBrowser>(name, presetManager);
}

void PresetBrowser::SetFilterListsTogether(bool together)
{
    mFilterListsTogether = together;
    ResetMatchTracking();
}

void PresetBrowser::ResetMatchTracking()
{
    for (SmartFilledController* controller : {static_cast<SmartFilledController*>(&mController->GetVariationsController()),
                                              static_cast<SmartFilledController*>(&mController->GetTypesController()),
                                              static_cast<SmartFilledController*>(&mController->GetCharacteristicsController()),
                                              static_cast<SmartFilledController*>(&mController->GetPacksController()),
                                              static_cast<SmartFilledController*>(&mController->GetDesignersController())})
        controller->mMatchTracking = mFilterListsTogether;
}

BrowserRowsList::BrowserRowsList(const std::string& name, const SResultListInfos& infos)
    : ResultList(name, infos, *this)
{
    for (const float width : {0.45f, 0.3f, 0.25f})
    {
        SResultListColumn column;
        column.widthFraction = width;
        column.textInsetFraction = 0.01f;
        mColumns.push_back(column);
    }
    mExtraRows = 0;
    mMultiSelection = true;
}

std::unique_ptr<BrowserRowsList> BrowserRowsList::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    SResultListInfos infos;
    ReadResultListAttributes(infos, node, name, shared);
    return std::make_unique<BrowserRowsList>(name, infos);
}

void BrowserRowsList::OnRowsChanged()
{
    UpdateHeight();
    UpdateLayout();
    repaint();
}

void BrowserRowsList::SetBrowserRows(std::vector<BrowserResultRow>&& rows)
{
    mSelection = FollowSelection(mRows, rows, mSelection);
    mRows = std::move(rows);
    ResetHoverRow();
    OnRowsChanged();
}

void PresetBrowser::Register()
{
    ComponentFactory::AddComponent(BrowserRowsList::kElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return BrowserRowsList::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(Children::kPresetbrowser, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        if (c.shared.mPresetManager == nullptr || c.shared.mPresetManager->FindPresetBrowserController() == nullptr)
            return std::make_unique<SmartComponent>(c.title);
        auto panel = Create(c.title, *c.shared.mPresetManager);
        panel->SetFilterListsTogether(XMLUtils::ReadBoolAttribute(PresetBrowserNames::PanelAttributes::kFilterListsTogether,
                                                                  &c.node, nullptr, false, c.shared.mNumericConstants));
        return panel;
    });
}

// ----- Signals and slots -----

bool PresetBrowser::RegisterSignalImpl(const std::string& name)
{
    const auto make = [this, &name](auto& signal, int32_t type) {
        signal = std::make_unique<typename std::decay_t<decltype(signal)>::element_type>();
        RegisterSignal(name, type, signal.get());
        return true;
    };
    if (name == SignalNames::kNewPresetToDisplay)
        return make(mNewPresetToDisplay, e_void_string_int);
    if (name == SignalNames::kShowHideBanksPanel)
        return make(mShowHideBanksPanel, e_void_int);
    if (name == SignalNames::kShowHideSearchAndFiltersPanel)
        return make(mShowHideSearchAndFiltersPanel, e_void_int);
    if (name == SignalNames::kSetBankName)
        return make(mSetBankName, e_void_string);
    if (name == SignalNames::kSetBankImage)
        return make(mSetBankImage, e_void_string);
    if (name == SignalNames::kCloseFilterPanels)
        return make(mCloseFilterPanels, e_void_void);
    if (name == SignalNames::kOpenGuiPageLibrary)
        return make(mOpenGuiPageLibrary, e_void_void);
    if (name == SignalNames::kOpenGuiPageExplore)
        return make(mOpenGuiPageExplore, e_void_void);
    if (name == SignalNames::kOpenGuiPageInstrument)
        return make(mOpenGuiPageInstrument, e_void_void);
    if (name == SignalNames::kResultListSelectionChanged)
        return make(mResultListSelectionChanged, e_void_void);
    if (name == SignalNames::kShowHideResultButton)
        return make(mShowHideResultButton, e_void_int);
    if (name == SignalNames::kOpenSidePanelSettings)
        return make(mOpenSidePanelSettings, e_void_void);
    if (name == SignalNames::kCloseSidePanelSettings)
        return make(mCloseSidePanelSettings, e_void_void);
    if (name == SignalNames::kHideShowMidiAssignPanel)
        return make(mHideShowMidiAssignPanel, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool PresetBrowser::RegisterSlotImpl(const std::string& name)
{
    using TextSlot = void(const std::string&);
    const auto voidSlot = [this, &name](auto call) {
        RegisterSlot<void()>(name, e_void_void, [this, call] { (this->*call)(); });
        return true;
    };
    const auto intSlot = [this, &name](auto call) {
        RegisterSlot<void(int)>(name, e_void_int, [this, call](int value) { (this->*call)(value); });
        return true;
    };
    if (name == SlotNames::kSetSelectedPreset)
    {
        RegisterSlot<void(const std::string&, int)>(name, e_void_string_int,
                                                    [this](const std::string& text, int row) { SetSelectedPreset(text, row); });
        return true;
    }
    if (name == SlotNames::kClearAllFilters)
        return voidSlot(&PresetBrowser::ClearAllFiltersSlot);
    if (name == SlotNames::kUpdateSearchBar)
        return voidSlot(&PresetBrowser::UpdateSearchBar);
    if (name == SlotNames::kUpdateResultListToCurrentPreset)
        return voidSlot(&PresetBrowser::UpdateResultListToCurrentPreset);
    if (name == SlotNames::kSelectPackInBrowser)
    {
        RegisterSlot<TextSlot>(name, e_void_string, [this](const std::string& pack) { SelectPack(pack, true); });
        return true;
    }
    if (name == SlotNames::kSelectVariation)
    {
        RegisterSlot<TextSlot>(name, e_void_string, [this](const std::string& variation) { mController->SetVariation(variation); });
        return true;
    }
    if (name == SlotNames::kScrollToCurrentPresetOnResultList)
    {
        RegisterSlot<void()>(name, e_void_void, [this] { SelectResultRows(mController->GetModel().GetSelectedRow(), true); });
        return true;
    }
    if (name == SlotNames::kSetRandomPresetMode)
        return intSlot(&PresetBrowser::SetRandomPresetMode);
    if (name == SlotNames::kSwitchToFilterModePreset)
    {
        RegisterSlot<void()>(name, e_void_void, [this] { mController->ExitBrowse(true); });
        return true;
    }
    if (name == SlotNames::kSetHomeMode)
        return voidSlot(&PresetBrowser::SetHomeMode);
    if (name == SlotNames::kSetExploreMode)
        return voidSlot(&PresetBrowser::SetExploreMode);
    if (name == SlotNames::kSetLikedMode || name == SlotNames::kSetTagsMode)
    {
        const int mode = name == SlotNames::kSetLikedMode ? 1 : 2;
        RegisterSlot<void()>(name, e_void_void, [this, mode] {
            EndFilterBrowsing();
            mController->SetBrowseMode(mode, true);
        });
        return true;
    }
    if (name == SlotNames::kToggleUserMode)
        return intSlot(&PresetBrowser::ToggleUserMode);
    if (name == SlotNames::kSelectFirstPreset)
        return voidSlot(&PresetBrowser::SelectFirstPreset);
    if (name == SlotNames::kFocusResultList)
        return voidSlot(&PresetBrowser::FocusResultListSlot);
    if (name == SlotNames::kFocusSearchBar)
        return intSlot(&PresetBrowser::FocusSearchBarSlot);
    if (name == SlotNames::kHandleTabSwitch)
        return intSlot(&PresetBrowser::HandleTabSwitch);
    const std::string_view visibility[] {SlotNames::kSetVariationsFilterVisible, SlotNames::kSetTypesFilterVisible,
                                         SlotNames::kSetCharacteristicsFilterVisible, SlotNames::kSetPacksFilterVisible,
                                         SlotNames::kSetDesignersFilterVisible};
    for (int category = 0; category < 5; ++category)
        if (name == visibility[category])
        {
            RegisterSlot<void(int)>(name, e_void_int, [this, category](int shown) { SetFilterVisible(category, shown); });
            return true;
        }
    if (name == SlotNames::kSetCurrentTag)
    {
        RegisterSlot<TextSlot>(name, e_void_string, [this](const std::string& tag) { SetCurrentTag(tag); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// ----- Children -----

template <typename T>
T* PresetBrowser::FindChild(const std::string& name) const
{
    return dynamic_cast<T*>(GetChildComponent(name, true));
}

void PresetBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (const std::string_view name : {Children::kFilterButton, Children::kSortButton})
        if (SmartComponent* child = FindChild<SmartComponent>(std::string(name)))
            child->AddListener(static_cast<ISmartComponentListener*>(this));
    // A second panel built while another is wired only listens to its two buttons.
    if (FindBrowserPanelLink(mController) == nullptr)
    {
        mClearSearchButton = FindChild<Button>(std::string(Children::kClearSearchButton));
        if (mClearSearchButton != nullptr)
            mClearSearchButton->AddListener(static_cast<ISmartComponentListener*>(this));
        mResultList = FindChild<ResultList>(std::string(Children::kResultBody));
        if (mResultList == nullptr)
            throw std::runtime_error("Failed to load mandatory component PRL Body");
        mResultList->AddListener(static_cast<ResultList::IListener*>(this));
        if (dynamic_cast<PresetsResultList*>(mResultList) != nullptr)
        {
            mLikedRelay = std::make_unique<LikedRelay>(*this);
            mResultList->AddListener(mLikedRelay.get());
        }
        mResultListHeader = FindChild<ResultListHeader>(std::string(Children::kResultHeader));
        if (mResultListHeader != nullptr)
        {
            // The header starts from the order the rows have, so that its first click reverses it.
            const PresetBrowserModel& model = mController->GetModel();
            const int32_t sort = model.GetSortColumn();
            const int sortedColumn = sort == 1 || sort == 6 ? 0 : sort == 2 ? 1 : 2;
            mResultListHeader->SetSortState(sortedColumn, !model.IsSortDescending());
            mResultListHeader->AddHeaderListener(this);
        }
        mMessageButton = FindChild<Button>(std::string(Children::kMessageButton));
        if (mMessageButton != nullptr)
            mMessageButton->AddListener(static_cast<ISmartComponentListener*>(this));
        mSearchBar = FindChild<SmartSearchBar>(std::string(Children::kSearchBar));
        mLikedSoundsButton = FindChild<Button>(std::string(Children::kLikedSoundsButton));
        if (mLikedSoundsButton != nullptr)
            mLikedSoundsButton->SetAccessibilityTexts("Liked presets", "Opens the liked presets tab", "", false);
        mAllSoundsButton = FindChild<Button>(std::string(Children::kAllSoundsButton));
        mSoundBanksButton = FindChild<Button>(std::string(Children::kSoundBanksButton));
        mHomePageButton = FindChild<Button>(std::string(Children::kHomePageButton));
        mHomePanel = FindChild<SmartComponent>(std::string(Children::kHomePanel));
        mUserFilterButton = FindChild<Button>(std::string(Children::kUserFilterButton));
        mCurrentTagTitle = FindChild<SmartComponent>(std::string(Children::kCurrentTagTitle));
        mTagsList = FindChild<SmartComponent>(std::string(Children::kTagsList));
        mGridFilterPanel = FindChild<SmartComponent>(std::string(Children::kGridFilterPanel));
        mListFiltersContainer = FindChild<SmartComponent>(std::string(Children::kListFiltersContainer));
        for (SmartComponent* panel : {mGridFilterPanel, mListFiltersContainer})
            if (panel != nullptr)
                panel->AddListener(static_cast<ISmartComponentListener*>(this));
        mVariationsFilterButton = FindChild<Button>(std::string(Children::kVariationsFilterButton));
        mTypesFilterButton = FindChild<Button>(std::string(Children::kTypesFilterButton));
        mCharacteristicsFilterButton = FindChild<Button>(std::string(Children::kCharacteristicsFilterButton));
        mPacksFilterButton = FindChild<Button>(std::string(Children::kPacksFilterButton));
        mFilterButtons = {mTypesFilterButton, mVariationsFilterButton, mCharacteristicsFilterButton, mPacksFilterButton};

        BindFilterLists();
        mWired = true;
        SetBrowserPanelLink(mController, this);
        // The header shows what the user chose last time (third column, liked and featured
        // order), and the browse state follows it before the rows are listed.
        mController->RestoreResultListHeader();
        // The rows of the current browse state, with the current preset selected.
        mController->RunFilterQuery(1, true);
    }
    if (mResultListHeader != nullptr)
    {
        auto& columns = mResultListHeader->GetColumns();
        for (std::size_t c = 0; c < std::min<std::size_t>(2, columns.size()); ++c)
        {
            columns[c].selectedValue = 0;
            if (!columns[c].values.empty())
                columns[c].title = columns[c].values.front();
        }
    }
}

ISmartFilledView* PresetBrowser::FindFilterList(const std::string& name)
{
    return FindChild<SmartFilledComponent>(name);
}

void PresetBrowser::BindFilterLists()
{
    PresetBrowserController& controller = *mController;
    // The chips show the browser's active filters; a click on one takes its filter away.
    if (auto* chips = FindChild<ActiveFiltersComponent>(std::string(Children::kActiveFilters)))
    {
        chips->mBrowser = mController;
        controller.GetSearchFilters().BindActiveFiltersBar(chips);
    }
    // The controller binds the page's filter lists and tree buttons by their names (it throws when
    // the page has no pack or type list) and drives the page from then on.
    controller.setBrowserComponent(this);
    for (SmartFilledController* owner :
         std::initializer_list<SmartFilledController*> {&controller.GetPacksController(), &controller.GetTypesController(),
                                                        &controller.GetSubtypesController(),
                                                        &controller.GetDesignersController(),
                                                        &controller.GetArtistsController(),
                                                        &controller.GetPacksController2()})
        owner->UpdateViews();
    // The chips start from the filters already active.
    controller.GetSearchFilters().UpdateFromBrowser();
}

void PresetBrowser::UnwireHooks()
{
    // Forgets this page and unbinds the filter lists, unless another page took its place.
    if (mController->GetBrowserView() == static_cast<IPresetBrowserView*>(this))
        mController->SetViewActive(false);
}

void PresetBrowser::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    mMessagePopup = dynamic_cast<MessagePopupBase*>(root->GetChildComponent(std::string(Children::kMessagePopup), true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found  in PresetBrowser");
    if (SmartComponent* shot = mMessagePopup->GetChildComponent(std::string(Children::kInfoBeautyShot), true))
        shot->SetImage("bg-image", std::string(Children::kInstrumentPicture), false);
    if (mController->GetHooks().mSignalBrowsing)
        mController->GetHooks().mSignalBrowsing(1.0f);
    ResetMatchTracking();
}

// ----- Rows -----

int PresetBrowser::ThirdColumnType() const
{
    if (mResultListHeader == nullptr || mResultListHeader->GetColumns().size() < 3)
        return 0;
    return static_cast<int>(mResultListHeader->GetColumns()[2].selectedValue);
}

IBrowserResultHeaderView* PresetBrowser::HeaderView() const { return dynamic_cast<IBrowserResultHeaderView*>(mResultListHeader); }

BrowserResultRow PresetBrowser::BuildRow(PresetBrowserController& controller, std::size_t index, int third,
                                         std::map<int32_t, std::string>* instrumentNames)
{
    const PresetResultRow& result = controller.GetResultRows()[index];
    const PresetDataId& id = result.mId;
    BrowserResultRow row;
    row.mName = id.mName;
    row.mTypeText = controller.GetRowTypeText(result);
    if (third == 0)
        row.mThirdText = id.mSoundDesigner;
    else if (third == 1)
        row.mThirdText = id.mPackName;
    else if (instrumentNames == nullptr)
        row.mThirdText = controller.GetInstrumentNameByKey(id.mInstrumentId);
    else
    {
        auto found = instrumentNames->find(id.mInstrumentId);
        if (found == instrumentNames->end())
            found = instrumentNames->emplace(id.mInstrumentId, controller.GetInstrumentNameByKey(id.mInstrumentId)).first;
        row.mThirdText = found->second;
    }
    row.mTwoPart = id.mMode == 1 && (id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mInstrumentPart1 != 0
                   && id.mInstrumentPart2 != 0;
    row.mLiked = id.mIsLiked;
    row.mFeatured = result.mFeatured;
    row.mKey = result.mKey;
    row.mFilePath = result.mFilePath;
    return row;
}

std::vector<BrowserResultRow> PresetBrowser::BuildRows(PresetBrowserController& controller, int third)
{
    std::vector<BrowserResultRow> rows;
    if (third < 0 || third > 2)
        return rows;
    const std::size_t n = controller.GetResultRows().size();
    rows.reserve(n);
    std::map<int32_t, std::string> instrumentNames;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back(BuildRow(controller, i, third, &instrumentNames));
    return rows;
}

void PresetBrowser::UpdateResultList(bool thenShowCurrentPreset)
{
    if (auto* view = dynamic_cast<IBrowserResultRowsView*>(mResultList))
        view->SetBrowserRows(BuildRows(*mController, ThirdColumnType()));
    if (thenShowCurrentPreset)
        ShowCurrentPresetInResultList();
}

void PresetBrowser::ShowCurrentPresetInResultList()
{
    PresetBrowserModel& model = mController->GetModel();
    const PresetData& current = mPresetManager.GetCurrentPreset();
    const PresetDataId& id = current.mId;
    const auto& rows = mController->GetResultRows();
    // The file the current preset was loaded from names its row best; its identity names a
    // file only where that file lies where the identity says.
    std::string path = mPresetManager.GetCurrentPresetFilePath();
    if (path.empty() || std::none_of(rows.begin(), rows.end(), [&](const PresetResultRow& r) { return r.mFilePath == path; }))
        path = mPresetManager.GetPresetFilePath(current);
    if (path.empty() && !id.mName.empty())
        for (const PresetResultRow& row : rows)
            if (row.mId.mName == id.mName && row.mId.mPackName == id.mPackName && row.mId.mIsFactory == id.mIsFactory
                && row.mId.mInstrumentId == id.mInstrumentId)
            {
                path = row.mFilePath;
                break;
            }
    int row = -1;
    if (!path.empty())
    {
        if (model.GetSelectedRow() >= 0 && static_cast<std::size_t>(model.GetSelectedRow()) < rows.size()
            && rows[static_cast<std::size_t>(model.GetSelectedRow())].mFilePath == path)
            row = model.GetSelectedRow();
        else
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].mFilePath == path)
                {
                    row = static_cast<int>(i);
                    break;
                }
    }
    if (IBrowserResultHeaderView* header = HeaderView())
        header->UpdateCountText(0, static_cast<int>(rows.size()));
    SelectResultRows(row, mController->GetScrollToSelectedRow());
    if (row == -1)
        return;
    if (path.empty())
        mController->ResetSelectedPreset();
    else if (id.mInstrumentId != 0)
    {
        model.Select(row, id, path, rows);
    }
}

void PresetBrowser::OnPresetLoaded()
{
    ShowCurrentPresetInResultList();
    OnSelectionChanged();
}

void PresetBrowser::RefreshResultHeader()
{
    if (IBrowserResultHeaderView* header = HeaderView())
        header->UpdateCountText(static_cast<int>(GetSelectedRows().size()),
                                static_cast<int>(mController->GetResultRows().size()));
    if (mNewPresetToDisplay)
        (*mNewPresetToDisplay)("", 0);
    UpdateResultList(false);
}

void PresetBrowser::SelectResultRows(int row, bool scroll)
{
    const std::vector<int> rows = row < 0 ? std::vector<int> {} : std::vector<int> {row};
    if (mResultList != nullptr)
        mResultList->SetSelection(rows, scroll);
    if (IBrowserResultHeaderView* header = HeaderView())
        header->UpdateCountText(static_cast<int>(rows.size()), static_cast<int>(mController->GetResultRows().size()));
}

void PresetBrowser::OnSelectionChanged()
{
    if (IBrowserResultHeaderView* header = HeaderView())
        header->UpdateCountText(static_cast<int>(GetSelectedRows().size()),
                                static_cast<int>(mController->GetResultRows().size()));
    if (mNewPresetToDisplay)
        (*mNewPresetToDisplay)("", 0);
    const juce::ScopedValueSetter<bool> emitting(mInSelectionChange, true);
    Emit(mResultListSelectionChanged);
}

void PresetBrowser::OnRowClicked(int row, int kind)
{
    // The base list reports a double click as kind 0 and a plain click as 1.
    if (kind == ResultList::kDoubleClick)
        OnRowActivated(row, 1);
    else if (kind == ResultList::kClick)
        OnRowActivated(row, 0);
}

void PresetBrowser::OnRowActivated(int row, int kind)
{
    if (kind == 0)
        return;
    mController->LoadResultRow(row);
    mController->RecordUsageEvent("Preset", "Clicked", mController->GetModel().GetSelectedPresetId().mName);
    if (mSearchBar != nullptr && mSearchBar->IsEditing())
        mSearchBar->StopEditing();
}

void PresetBrowser::OnRowsLikedChanged(const std::map<int, BrowserResultRow>& changed)
{
    const auto& rows = mController->GetResultRows();
    std::vector<int64_t> keys;
    bool liked = false;
    for (const auto& [index, row] : changed)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
            continue;
        liked = row.mLiked;
        keys.push_back(rows[static_cast<std::size_t>(index)].mKey);
        mController->SetFavorite(rows[static_cast<std::size_t>(index)].mKey, liked, index, false);
    }
    if (!keys.empty())
        mController->SetFavoriteOfKeys(keys, liked);
    const PresetBrowserModel& model = mController->GetModel();
    if (model.IsFavoritesFirst() || model.GetBrowseMode() == 1)
        mController->RunFilterQuery(1, true);
}

// ----- Header -----

void PresetBrowser::OnColumnTypeChanged(int column, int typeIndex, bool refresh)
{
    if (column != 2)
        return;
    mController->GetModel().ChangeThirdColumnSort(ThirdColumnCode(typeIndex));
    mPresetManager.SetGuiValue(std::string(Prefs::kPrefPresetbrowserresultlistColumn2Type), std::to_string(typeIndex),
                               false, 0);
    mController->RunFilterQuery(refresh ? 1 : 0, true);
}

void PresetBrowser::OnSortColumnClicked(int column, int typeIndex, bool direction)
{
    PresetBrowserModel& model = mController->GetModel();
    model.SortBy(column == 0 ? 1 : column == 1 ? 2 : ThirdColumnCode(typeIndex), !direction);
    if (IBrowserResultHeaderView* header = HeaderView())
    {
        if (model.IsFeaturedFirst() && header->GetFeaturedButton() != nullptr)
        {
            header->GetFeaturedButton()->SetToggleState(false);
            OnFeaturedToggled(false, false);
        }
        if (mController->mShuffleResults)
        {
            if (Button* random = header->GetRandomButton())
                random->SetToggleState(false);
            mController->mShuffleResults = false;
        }
        // The title's order ends the liked-first order too: the heart goes off with it.
        if (model.IsFavoritesFirst() && header->GetFavoritesButton() != nullptr)
        {
            header->GetFavoritesButton()->SetToggleState(false);
            OnFavoritesToggled(false, false);
        }
    }
    model.SetFavoritesFirst(false);
    mController->RunFilterQuery(1, true);
}

void PresetBrowser::OnFavoritesToggled(bool on, bool refresh)
{
    mController->GetModel().SetFavoritesFirst(on);
    mController->RunFilterQuery(refresh ? 1 : 0, true);
    if (on)
        ScrollResultListToTop();
    mPresetManager.SetGuiValue(std::string(Prefs::kPrefPresetbrowserresultlistFavorites), on ? "1" : "0", false, 0);
}

void PresetBrowser::OnFeaturedToggled(bool on, bool refresh)
{
    PresetBrowserModel& model = mController->GetModel();
    model.SetFeaturedFirst(on);
    if (on)
    {
        if (IBrowserResultHeaderView* header = HeaderView())
            header->ResetColumns(-1);
        mController->RunFilterQuery(refresh ? 1 : 0, true);
        ScrollResultListToTop();
    }
    else
        mController->RunFilterQuery(refresh ? 1 : 0, true);
    mPresetManager.SetGuiValue(std::string(Prefs::kPrefPresetbrowserresultlistFeatured), on ? "1" : "0", false, 0);
}

int32_t PresetBrowser::GetResultColumnCount() const
{
    return mResultListHeader != nullptr ? static_cast<int32_t>(mResultListHeader->GetColumns().size()) : 0;
}

std::vector<std::string> PresetBrowser::GetColumn2TypeNames() const
{
    if (mResultListHeader == nullptr || mResultListHeader->GetColumns().size() < 3)
        return {};
    return mResultListHeader->GetColumns()[2].values;
}

void PresetBrowser::SetColumn2Type(int32_t typeIndex)
{
    if (mResultListHeader == nullptr || mResultListHeader->GetColumns().size() < 3 || typeIndex < 0)
        return;
    SResultListColumn& third = mResultListHeader->GetColumns()[2];
    const auto index = static_cast<std::size_t>(typeIndex);
    if (index >= third.values.size())
        return;
    third.selectedValue = index;
    third.title = third.values[index];
    mResultListHeader->ForEachHeaderListener(
        [typeIndex](ResultListHeader::IListener* listener) { listener->OnColumnValueChosen(2, typeIndex, false); });
    mResultListHeader->repaint();
}

namespace
{
/// One of the header's toggles takes `on`, and the header's listeners hear it as they hear the
/// button's own click, without a refresh (`tell` names which of their calls).
void SetHeaderToggle(ResultListHeader& header, Button* button, bool on,
                     void (PresetsResultListHeader::IListener::*tell)(bool, bool))
{
    if (button == nullptr)
        return;
    button->SetToggleState(on);
    header.ForEachHeaderListener([on, tell](ResultListHeader::IListener* listener) {
        if (auto* presets = dynamic_cast<PresetsResultListHeader::IListener*>(listener))
            (presets->*tell)(on, false);
    });
}
} // namespace

void PresetBrowser::SetFavoritesToggle(bool on)
{
    if (IBrowserResultHeaderView* header = HeaderView())
        SetHeaderToggle(*mResultListHeader, header->GetFavoritesButton(), on,
                        &PresetsResultListHeader::IListener::OnFavoritesToggled);
}

void PresetBrowser::SetFeaturedToggle(bool on)
{
    if (IBrowserResultHeaderView* header = HeaderView())
        SetHeaderToggle(*mResultListHeader, header->GetFeaturedButton(), on,
                        &PresetsResultListHeader::IListener::OnFeaturedToggled);
}

void PresetBrowser::ScrollResultListToTop()
{
    if (mResultList == nullptr)
        return;
    if (juce::Viewport* viewport = mResultList->GetScrollViewport())
        viewport->setViewPosition(0, 0);
}

// ----- Clicks and keys -----

void PresetBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == FindChild<SmartComponent>(std::string(Children::kFilterButton)))
    {
        mController->RunFilterQuery(1, true);
        return;
    }
    if (component == mClearSearchButton && component != nullptr && mResultList != nullptr)
    {
        if (mSearchBar != nullptr)
        {
            mSearchBar->SetEditable(false);
            if (mSearchBar->IsEnabledWithAncestors())
            {
                if (auto* editor = mSearchBar->GetLiveEditor())
                    editor->moveCaretToEnd(false);
                mSearchBar->repaint();
            }
        }
        FocusResultList();
    }
}

bool PresetBrowser::onSmartComponentEscapeKeyPressed(SmartComponent* component)
{
    if (component == nullptr || (component != mGridFilterPanel && component != mListFiltersContainer))
        return false;
    for (Button* button : {mTypesFilterButton, mVariationsFilterButton, mCharacteristicsFilterButton, mPacksFilterButton})
        if (button != nullptr && button->GetToggleState())
        {
            button->setWantsKeyboardFocus(true);
            button->grabKeyboardFocus();
            break;
        }
    EndFilterBrowsing();
    return true;
}

// ----- Panels and pages -----

void PresetBrowser::EndFilterBrowsing()
{
    SetBanksPanelShown(false);
    Emit(mCloseFilterPanels);
    Emit(mShowHideResultButton, 0);
}

void PresetBrowser::SetBanksPanelShown(bool shown)
{
    Emit(mShowHideBanksPanel, shown ? 1 : 0);
    Emit(mShowHideSearchAndFiltersPanel, shown ? 0 : 1);
}

void PresetBrowser::SelectPack(const std::string& packName, bool showBankPanel)
{
    mController->ExitBrowse(true);
    PacksController& packs = mController->GetPacksController();
    if (packs.mViews.empty() || packs.mViews.front() == nullptr)
        return;
    PresetBrowserModel& model = mController->GetModel();
    if (model.GetBrowseMode() != 0)
    {
        model.SetBrowseMode(0);
        mController->RunFilterQuery(1, true);
        mController->SelectRowOfPath(model.GetSelectedPath());
    }
    mController->ClearAllFilters(false);
    bool shown = false;
    if (showBankPanel)
    {
        EndFilterBrowsing();
        packs.SetItemSelected(packName, false, true, true);
        shown = !packName.empty();
    }
    else
        packs.SetItemSelected(packName, false, true, true);
    SetBanksPanelShown(shown);
    if (!packName.empty())
        ShowBank(packName);
    if (mResultList != nullptr)
    {
        mResultList->UpdateAccessibilityTitle(packName, false);
        FocusResultList();
    }
}

void PresetBrowser::ShowBank(const std::string& packName)
{
    Emit(mSetBankName, packName);
    Emit(mSetBankImage, mController->GetPacksController().GetItemImagePath(packName));
}

void PresetBrowser::ShowSelectedPacks(const std::vector<std::string>& packs)
{
    const bool one = !packs.empty() && !packs.front().empty() &&
                     std::all_of(packs.begin(), packs.end(), [&](const std::string& pack) { return pack == packs.front(); });
    SetBanksPanelShown(one);
    if (one)
        ShowBank(packs.front());
}

void PresetBrowser::ClearSearch()
{
    if (mSearchBar != nullptr)
        mSearchBar->ClearSearchBar();
    mController->UpdateActiveFilters();
    SetBanksPanelShown(false);
}

bool PresetBrowser::IsHomePageShown() const
{
    return mHomePageButton != nullptr && mHomePanel != nullptr && mHomePanel->isShowing()
           && mHomePageButton->GetToggleState();
}

void PresetBrowser::OpenExplorePage()
{
    mHomePageWasShown = IsHomePageShown();
    Emit(mOpenGuiPageExplore);
}

// ----- Slots -----

void PresetBrowser::SetSelectedPreset(const std::string&, int row)
{
    mController->ExitBrowse(true);
    mController->LoadResultRow(row);
}

void PresetBrowser::ClearAllFiltersSlot()
{
    mController->ExitBrowse(false);
    mController->ClearAllFilters(true);
    ScrollResultListToTop();
    if (mController->mAnnounce)
        mController->mAnnounce("Clear all filters");
}

void PresetBrowser::UpdateSearchBar()
{
    const std::string text = mSearchBar != nullptr ? mSearchBar->GetEditorText().toStdString() : std::string();
    mController->SetSearchText(text);
    mController->RunFilterQuery(1, true);
    if (mResultList != nullptr)
        mResultList->SetMarkedRow(-1);
}

void PresetBrowser::UpdateResultListToCurrentPreset()
{
    if (mInSelectionChange)
        return;
    ShowCurrentPresetInResultList();
    if (mNewPresetToDisplay)
        (*mNewPresetToDisplay)("", 0);
}

void PresetBrowser::SetRandomPresetMode(int value)
{
    mController->mShuffleResults = value > 0;
    mController->RunFilterQuery(1, true);
}

void PresetBrowser::ResetMode(bool explore)
{
    PresetBrowserModel& model = mController->GetModel();
    if (model.GetBrowseMode() == 0)
        return;
    model.SetBrowseMode(0);
    const bool banksShown = mSoundBanksButton != nullptr && mSoundBanksButton->GetToggleState();
    if (explore && !banksShown)
        mController->RunFilterQuery(1, true);
    else
        mController->ClearAllFilters(true);
    mController->SelectRowOfPath(model.GetSelectedPath());
}

void PresetBrowser::SetHomeMode()
{
    EndFilterBrowsing();
    ResetMode(false);
}

void PresetBrowser::SetExploreMode()
{
    EndFilterBrowsing();
    if (mHomePageButton != nullptr && mHomePageButton->GetToggleState())
        return;
    ResetMode(true);
}

void PresetBrowser::ToggleUserMode(int on)
{
    EndFilterBrowsing();
    // The user filter is a condition of its own: Liked or a tag on or off leaves it as it is lit.
    mController->SetUserOnly(on != 0);
    const std::string title =
        on != 0 ? "User Filter: On. Currently filters only the user's presets. Press Enter to filter all presets."
                : "User Filter: Off. Currently filters all presets. Press Enter to filter only the user's presets.";
    if (mUserFilterButton != nullptr)
        mUserFilterButton->SetAccessibilityTexts(title, "", "", true);
}

void PresetBrowser::SelectFirstPreset()
{
    mController->ExitBrowse(true);
    mController->LoadResultRow(0);
}

void PresetBrowser::FocusResultListSlot()
{
    mController->RunFilterQuery(1, true);
    FocusResultList();
}

void PresetBrowser::FocusSearchBarSlot(int startEditing)
{
    if (mHomePageWasShown)
    {
        mHomePageWasShown = false;
        return;
    }
    if (mHomePageButton != nullptr && mHomePageButton->GetToggleState())
        return;
    EndFilterBrowsing();
    FocusSearchBar(startEditing != 0);
}

void PresetBrowser::HandleTabSwitch(int tab)
{
    const bool home = mHomePageButton != nullptr;
    const auto show = [this](bool shown) {
        if (mResultList != nullptr)
            mResultList->setVisible(shown);
        if (mSearchBar != nullptr)
            mSearchBar->setVisible(shown);
        for (Button* button : mFilterButtons)
            if (button != nullptr)
                button->setVisible(shown);
    };
    if (tab == 0 && home)
    {
        show(false);
        if (mSearchBar != nullptr)
            mSearchBar->setVisible(true);
    }
    else if ((tab == 2 && home) || (tab == 1 && !home))
    {
        if (mSoundBanksButton != nullptr)
            show(false);
    }
    else
        show(true);
}

SmartFilledController* PresetBrowser::ControllerOfCategory(int category) const
{
    switch (category)
    {
    case 0: return &mController->GetVariationsController();
    case 1: return &mController->GetTypesController();
    case 2: return &mController->GetCharacteristicsController();
    case 3: return &mController->GetPacksController();
    case 4: return &mController->GetDesignersController();
    default: return nullptr;
    }
}

Button* PresetBrowser::GetFilterButton(int category) const
{
    switch (category)
    {
    case 0: return mVariationsFilterButton;
    case 1: return mTypesFilterButton;
    case 2: return mCharacteristicsFilterButton;
    case 3: return mPacksFilterButton;
    default: return nullptr;
    }
}

void PresetBrowser::SetFilterVisible(int category, int shown)
{
    SmartFilledController* target = ControllerOfCategory(category);
    if (target == nullptr)
        return;
    if (shown == 0)
    {
        if (category >= 1 && category <= 3)
            if (Button* button = GetFilterButton(category))
            {
                button->setWantsKeyboardFocus(true);
                button->grabKeyboardFocus();
            }
        target->mMatchTracking = false;
        return;
    }
    for (int c = 0; c < 5; ++c)
        ControllerOfCategory(c)->mMatchTracking = false;
    target->mMatchTracking = true;
    mController->RunFilterQuery(1, false);
}

void PresetBrowser::SetCurrentTag(const std::string& tag)
{
    if (mCurrentTagTitle == nullptr)
        return;
    mCurrentTagTitle->SetText(tag == "Liked" ? tag + " Presets" : tag);
    mCurrentTagTitle->repaint();
    if (mController->GetModel().GetBrowseMode() == 2)
        mController->RunFilterQuery(1, true);
    mController->ForwardPartSelectionToHardware();
}

// ----- IBrowserPanelLink -----

void PresetBrowser::FocusResultList()
{
    if (mResultList == nullptr)
        return;
    mResultList->setVisible(true);
    mResultList->setWantsKeyboardFocus(true);
    if (mResultList->isShowing())
        mResultList->grabKeyboardFocus();
}

bool PresetBrowser::FocusSearchBar(bool startEditing)
{
    if (mSearchBar == nullptr || !mSearchBar->isShowing())
        return false;
    if (startEditing)
        mSearchBar->StartEditing();
    else
        mSearchBar->grabKeyboardFocus();
    return true;
}

std::vector<int> PresetBrowser::GetSelectedRows() const
{
    return mResultList != nullptr ? mResultList->GetSelection() : std::vector<int> {};
}

bool PresetBrowser::ResultListHasFocus() const { return mResultList != nullptr && mResultList->hasKeyboardFocus(true); }

void PresetBrowser::ShowEditedPreset(bool selectionEdited)
{
    OpenExplorePage();
    if (!selectionEdited)
        ShowCurrentPresetInResultList();
    OnSelectionChanged();
}

} // namespace Korvane::JuceKorvaneLib
