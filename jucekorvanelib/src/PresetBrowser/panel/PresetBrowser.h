#pragma once
// The library page of the editor: the result list of presets with its header, the search bar,
// the filter buttons and panels and the mode buttons, wired to the preset browser's controller.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/panel/PresetsResultListHeader.h"
#include "widgets/lists/ResultList.h"
#include "widgets/lists/ResultListHeader.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class IPresetManager;
class MessagePopupBase;
class PresetBrowserController;
class SmartFilledController;
class SmartSearchBar;
namespace DeclarativeUI
{
class SShared;
}

/// "browserrowslist": a plain result list of the browser's rows in three columns (name, type,
/// third column), the rows the panel builds from its controller's result rows. A library page
/// may use it as its "PRL Body" in place of the full preset result list. Message thread only.
class BrowserRowsList : public SRows<BrowserResultRow>, public ResultList, public IBrowserResultRowsView
{
public:
    static constexpr const char* kElement = "browserrowslist";

    BrowserRowsList(const std::string& name, const SResultListInfos& infos);
    /// Reads the result list's look (CException for a missing attribute).
    static std::unique_ptr<BrowserRowsList> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);

    void OnRowsChanged() override;
    void SetBrowserRows(std::vector<BrowserResultRow>&& rows) override;
    const std::vector<BrowserResultRow>& GetBrowserRows() const override { return mRows; }
};

/// "presetbrowser". Finds its children by name once they are built ("PRL Body" is required),
/// registers itself as its controller's browser view (the first panel built while none is) and
/// binds the filter lists of the page to the filter controllers. It keeps almost no state: clicks,
/// keys, header changes and slot calls become calls on the controller, and the controller's
/// result rows become the rows of the result list. Message thread only.
class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public PresetsResultListHeader::IListener,
                      public ResultList::IListener,
                      public IBrowserPanelLink,
                      public IPresetBrowserView
{
public:
    using Node = rapidxml::xml_node<char>;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" when the
    /// preset manager has none.
    PresetBrowser(const std::string& name, IPresetManager& presetManager);
    ~PresetBrowser() override;

    static std::unique_ptr<PresetBrowser> Create(const std::string& name, IPresetManager& presetManager);
    /// Every filter list shows with the panel (the layout's "filter-lists-together"): the
    /// categories the panel manages all track the names that still match, instead of only the
    /// one whose list a SetXFilterVisible slot opened.
    void SetFilterListsTogether(bool together);
    /// Registers "presetbrowser" with the component factory.
    static void Register();

    // ----- Rows and selection -----
    /// Rebuilds the result list's rows from the controller's result rows.
    void UpdateResultList(bool thenShowCurrentPreset) override;
    void RefreshResultHeader() override;
    /// Selects the row of the preset manager's current preset (none when it is not listed).
    void ShowCurrentPresetInResultList();
    /// Shows one row (-1: none) as the result list's selection.
    void SelectResultRows(int row, bool scroll) override;
    /// How many rows the result list has selected. A query run while several were selected
    /// moves the selection to the current preset's row, then tells the selection handler, so
    /// that the info panel leaves the dropped multi-selection.
    int32_t GetSelectedResultRowCount() const override { return static_cast<int32_t>(GetSelectedRows().size()); }
    void SelectPack(const std::string& packName, bool showBankPanel);
    void ShowBank(const std::string& packName);
    /// One bank among the packs: the banks panel shows it (name and image); several or none: the
    /// search and filters panel stays.
    void ShowSelectedPacks(const std::vector<std::string>& packs) override;
    void ClearSearch();
    bool IsHomePageShown() const override;
    void OpenExplorePage() override;
    void EndFilterBrowsing() override;
    void SetBanksPanelShown(bool shown);
    /// The row of result row `index` with the third column of type `thirdColumnType` (0 sound
    /// designer, 1 bank, 2 instrument).
    BrowserResultRow BuildRow(std::size_t index, int thirdColumnType) const { return BuildRow(*mController, index, thirdColumnType); }
    /// `instrumentNames` (optional) keeps the instrument names already looked up.
    static BrowserResultRow BuildRow(PresetBrowserController& controller, std::size_t index, int thirdColumnType,
                                     std::map<int32_t, std::string>* instrumentNames = nullptr);
    /// The rows of every result row; none for a third-column type above 2.
    static std::vector<BrowserResultRow> BuildRows(PresetBrowserController& controller, int thirdColumnType);

    // ----- Events -----
    virtual void OnRowActivated(int row, int kind);
    /// Rows liked or unliked in the list (row index -> its new row).
    virtual void OnRowsLikedChanged(const std::map<int, BrowserResultRow>& changed);
    void OnSelectionChanged() override;
    virtual void OnColumnTypeChanged(int column, int typeIndex, bool refresh);
    virtual void OnSortColumnClicked(int column, int typeIndex, bool direction);
    /// The header's liked and featured buttons (PresetsResultListHeader::IListener).
    void OnFavoritesToggled(bool on, bool refresh) override;
    void OnFeaturedToggled(bool on, bool refresh) override;
    /// The loaded preset becomes the list's current row (none when it is not listed) and the info
    /// panel shows it.
    void OnPresetLoaded() override;
    /// Scrolls the result list back to its first row.
    void ScrollResultListToTop();

    // ----- Slots -----
    void SetSelectedPreset(const std::string& text, int row);
    void ClearAllFiltersSlot();
    void UpdateSearchBar();
    void UpdateResultListToCurrentPreset();
    void SetRandomPresetMode(int value);
    void SetHomeMode();
    void SetExploreMode();
    void ToggleUserMode(int on);
    void SelectFirstPreset();
    void FocusResultListSlot();
    void FocusSearchBarSlot(int startEditing);
    void HandleTabSwitch(int tab);
    /// The five filter categories' visibility: 0 variations, 1 types, 2 characteristics, 3 packs,
    /// 4 designers.
    void SetFilterVisible(int category, int shown);
    void SetCurrentTag(const std::string& tag);

    // ----- IBrowserPanelLink -----
    void FocusResultList() override;
    bool FocusSearchBar(bool startEditing) override;
    std::vector<int> GetSelectedRows() const override;
    bool ResultListHasFocus() const override;
    void ShowEditedPreset(bool selectionEdited) override;

    PresetBrowserController& GetController() const { return *mController; }
    ResultList* GetResultList() const { return mResultList; }
    ResultListHeader* GetResultListHeader() const { return mResultListHeader; }
    SmartSearchBar* GetSearchBar() const { return mSearchBar; }
    Button* GetFilterButton(int category) const;
    bool IsWired() const { return mWired; }

    // Children the rest of the editor reads.
    MessagePopupBase* mMessagePopup = nullptr;
    Button* mMessageButton = nullptr;
    Button* mClearSearchButton = nullptr;
    DeclarativeUI::SmartComponent* mTagsList = nullptr;
    DeclarativeUI::SmartComponent* mCurrentTagTitle = nullptr;
    DeclarativeUI::SmartComponent* mGridFilterPanel = nullptr;
    DeclarativeUI::SmartComponent* mListFiltersContainer = nullptr;
    Button* mVariationsFilterButton = nullptr;
    Button* mTypesFilterButton = nullptr;
    Button* mCharacteristicsFilterButton = nullptr;
    Button* mPacksFilterButton = nullptr;
    Button* mLikedSoundsButton = nullptr;
    Button* mAllSoundsButton = nullptr;
    Button* mSoundBanksButton = nullptr;
    Button* mHomePageButton = nullptr;
    Button* mUserFilterButton = nullptr;
    std::unordered_set<Button*> mFilterButtons;
    DeclarativeUI::SmartComponent* mHomePanel = nullptr;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    bool GetShouldSaveBounds() const override { return false; }
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component) override;

    // ResultListHeader::IListener
    void OnColumnValueChosen(int column, int valueIndex, bool refresh) override
    {
        OnColumnTypeChanged(column, valueIndex, refresh);
    }
    void OnSortChanged(int column, int selectedValue, bool sortState) override
    {
        OnSortColumnClicked(column, selectedValue, sortState);
    }

    // ResultList::IListener
    void OnRowClicked(int row, int kind) override;
    void OnSelectionChanged(const std::vector<int>&) override { OnSelectionChanged(); }

    // ----- The panel as the controller drives it -----
    ISmartFilledView* FindFilterList(const std::string& name) override;
    void Refresh() override { repaint(); }
    /// The header's stored settings come back: the third column shows that type, the liked and
    /// featured buttons take that state, and the header's listeners hear each change (the panel
    /// sorts and filters as the header shows, without running the query again at once).
    int32_t GetResultColumnCount() const override;
    std::vector<std::string> GetColumn2TypeNames() const override;
    void SetColumn2Type(int32_t typeIndex) override;
    void SetFavoritesToggle(bool on) override;
    void SetFeaturedToggle(bool on) override;

private:
    template <typename T>
    T* FindChild(const std::string& name) const;
    void BindFilterLists();
    void ResetMode(bool explore);
    void UnwireHooks();
    /// The match tracking of the five categories the panel manages: on with the lists together,
    /// off otherwise (until a list is opened).
    void ResetMatchTracking();
    SmartFilledController* ControllerOfCategory(int category) const;
    int ThirdColumnType() const;
    IBrowserResultHeaderView* HeaderView() const;
    void Emit(std::unique_ptr<DeclarativeUI::VoidSignal>& signal) { if (signal) (*signal)(); }
    void Emit(std::unique_ptr<DeclarativeUI::IntSignal>& signal, int value) { if (signal) (*signal)(value); }
    void Emit(std::unique_ptr<DeclarativeUI::StringSignal>& signal, const std::string& value)
    {
        if (signal)
            (*signal)(value);
    }

    IPresetManager& mPresetManager;
    PresetBrowserController* mController = nullptr;
    ResultList* mResultList = nullptr;
    /// Hears the hearts of a full preset result list ("presetbrowserresultlist") as its body.
    class LikedRelay;
    std::unique_ptr<LikedRelay> mLikedRelay;
    ResultListHeader* mResultListHeader = nullptr;
    SmartSearchBar* mSearchBar = nullptr;
    bool mInSelectionChange = false;
    bool mHomePageWasShown = false;
    bool mFilterListsTogether = false;
    bool mWired = false;

    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int>> mNewPresetToDisplay;
    std::unique_ptr<DeclarativeUI::IntSignal> mShowHideBanksPanel;
    std::unique_ptr<DeclarativeUI::IntSignal> mShowHideSearchAndFiltersPanel;
    std::unique_ptr<DeclarativeUI::StringSignal> mSetBankName;
    std::unique_ptr<DeclarativeUI::StringSignal> mSetBankImage;
    std::unique_ptr<DeclarativeUI::VoidSignal> mCloseFilterPanels;
    std::unique_ptr<DeclarativeUI::VoidSignal> mOpenGuiPageLibrary;
    std::unique_ptr<DeclarativeUI::VoidSignal> mOpenGuiPageExplore;
    std::unique_ptr<DeclarativeUI::VoidSignal> mOpenGuiPageInstrument;
    std::unique_ptr<DeclarativeUI::VoidSignal> mResultListSelectionChanged;
    std::unique_ptr<DeclarativeUI::IntSignal> mShowHideResultButton;
    std::unique_ptr<DeclarativeUI::VoidSignal> mOpenSidePanelSettings;
    std::unique_ptr<DeclarativeUI::VoidSignal> mCloseSidePanelSettings;
    std::unique_ptr<DeclarativeUI::IntSignal> mHideShowMidiAssignPanel;
};

} // namespace Korvane::JuceKorvaneLib
