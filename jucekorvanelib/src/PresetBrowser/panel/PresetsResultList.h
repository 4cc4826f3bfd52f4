#pragma once
// The preset browser's result list ("presetbrowserresultlist"): one row per preset of the
// browser's results with its name, type and designer or bank, hearts, featured badges and locks;
// liking, tagging by shortcut or menu, deleting, dragging presets out, and its counts.

#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/lists/ResultList.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
struct PresetResultRow;
namespace DeclarativeUI
{
class SShared;
}

/// One row of the list.
struct SBrowserRow
{
    std::string mName;
    /// The type, then " > " and the subtype when there is one.
    std::string mType;
    /// The designer or the bank, as the header's third column chooses.
    std::string mThird;
    bool mBrowserFlag = false;
    bool mLiked = false;
    bool mSelectable = true;
    bool mFeatured = false;

    std::string GetText(int column) const { return column == 0 ? mName : column == 1 ? mType : mThird; }
};

/// The list's link to the browser's controller and its result model.
class PresetsResultListController
{
public:
    explicit PresetsResultListController(PresetBrowserController& controller) : mController(controller) {}
    virtual ~PresetsResultListController() = default;
    virtual const std::vector<PresetResultRow>& GetResultModel() const;
    PresetBrowserController& GetController() const { return mController; }

private:
    PresetBrowserController& mController;
};

/// The presets a menu action or a shortcut applies to.
struct SPresetTargets
{
    std::set<std::string> mTags;
    std::vector<std::string> mPaths;
    bool mAnyFactory = false; ///< one of them is a factory preset
};

/// Message thread only; the right-click menu returns at once and applies the choice when it comes.
class PresetsResultList : public ResultList,
                          public SRows<SBrowserRow>,
                          public IPresetDragSource,
                          public PopupsHelper,
                          public IBrowserResultRowsView
{
public:
    enum class ColumnsToDisplay : int32_t
    {
        NameOnly = 0,
        TwoColumns = 1,
        AllColumns = 2
    };
    static constexpr const char* kDragDescription = "ROW_PRESET_DRAG";

    /// The list's listeners that also hear liked changes (row index -> the changed row).
    class IListener : public ResultList::IListener
    {
    public:
        virtual void OnLikedChanged(const std::unordered_map<int, SBrowserRow>& rows) = 0;
    };

    PresetsResultList(const std::string& name, std::unique_ptr<PresetsResultListController> controller,
                      const SResultListInfos& infos, ColumnsToDisplay columns);
    ~PresetsResultList() override;

    /// Sets the column records of the columns to display.
    void SetColumns(ColumnsToDisplay columns);
    ColumnsToDisplay GetColumnsToDisplay() const { return mColumnsToDisplay; }

    /// The browser replaces the rows, then calls RowsChanged.
    void SetRows(std::vector<SBrowserRow> rows) { mRows = std::move(rows); }
    const std::vector<SBrowserRow>& GetRows() const { return mRows; }
    virtual void RowsChanged();
    void OnRowsChanged() override { RowsChanged(); }
    /// The browser panel's rows: they become the list's rows (a selection past them goes).
    void SetBrowserRows(std::vector<BrowserResultRow>&& rows) override;
    const std::vector<BrowserResultRow>& GetBrowserRows() const override { return mBrowserRows; }
    /// "NbPresetsChanged" with "<n> preset" (and "s" from 2 on).
    void UpdateNbPresetsText();

    /// Likes or unlikes the rows (indices outside the rows ignored) and tells the listeners.
    void SetLiked(const std::vector<int>& rows, bool liked);
    /// The browser stored a liked change: the first row of that name and type takes it.
    void SetPresetLiked(const std::string& name, const std::string& type, const std::string& subtype, bool liked);
    /// Whether x lies strictly inside the heart zone of the name column.
    bool IsInHeartZone(int x) const;

    /// The files and tags of the presets of the rows (rows outside the model, or whose record
    /// lacks a name or a pack, are skipped).
    SPresetTargets CollectTargets(const std::vector<int>& rows) const;
    /// Removes the tag from every target when one carries it, else adds it to every one; false
    /// without targets.
    bool ToggleTag(const std::string& tagName, const SPresetTargets& targets);
    /// ToggleTag of the tag at `index` of the library's tags (outside them: nothing).
    void ToggleTagAt(int index, const SPresetTargets& targets);
    /// The rows a right click at y applies to: the selection when it holds two rows or more, else
    /// the row under the mouse; none below the rows.
    std::vector<int> GetRightClickRows(float y) const;
    /// The right-click menu (built; shown through the menu runner).
    void HandleRightClick(const juce::MouseEvent& event);
    juce::PopupMenu BuildRightClickMenu(const SPresetTargets& targets);
    /// Asks, then deletes exactly the target presets; refuses, with its own message, when one of
    /// them is a factory preset and the editor is not in sound-design mode.
    void ConfirmDelete(std::vector<std::string> paths, bool anyFactory = false);

    std::string GetDragDescription() const { return kDragDescription; }
    /// The browser's panel: shows the list and gives it the keyboard focus.
    void ShowAndFocus();

    // IPresetDragSource
    int GetDraggedPresetCount() override { return static_cast<int>(GetDragRows().size()); }
    std::vector<PresetData> GetDraggedPresets() override;
    std::string GetDraggedPresetPath() override;

    // ResultList
    void OnRowEvent(int kind, int row, int x, const juce::ModifierKeys& modifiers) override;
    bool IsRowClickable(int row) override;
    void UpdateAccessibilityTitle(const std::string& prefix, bool force) override;
    int GetColumnTextWidth(int column) override;
    void StartDrag(juce::DragAndDropContainer& container, juce::Image& image, juce::Point<int>& offset) override;
    void NotifySelectionChanged(const std::vector<int>& rows) override;

    // juce::Component / SmartComponent
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void InitAfterAllGUILoaded() override;
    void PaintContent(juce::Graphics& g) override;

    PresetsResultListController& GetListController() const { return *mController; }
    bool mUsingPlaylists = true;
    void* mBankMenuContext = nullptr;
    int mFavoriteX = -1;
    int mFeaturedIconOffset = 40;
    /// The browser's tag being browsed (its display name prefixes the accessible title).
    std::string mBrowsedTagDisplayName;

protected:
    std::string PathOfRow(int row) const;
    const PresetDataId* RecordOfRow(int row) const;

    ColumnsToDisplay mColumnsToDisplay;
    std::unique_ptr<PresetsResultListController> mController;
    SmartComponent* mSearchBar = nullptr;
    DeclarativeUI::VoidSignal mStartDraggingPreset, mStartDraggingPresetRestricted;
    DeclarativeUI::IntSignal mStartDraggingPresetList;
    DeclarativeUI::VoidSignal mPresetDropped, mOpenRecommendation, mEscapePressed, mCreateNewPlaylist;
    DeclarativeUI::StringSignal mNbPresetsChanged;
    std::vector<BrowserResultRow> mBrowserRows;
};

/// The element "presetbrowserresultlist".
class PresetBrowserResultList : public PresetsResultList
{
public:
    using PresetsResultList::PresetsResultList;
    /// Reads the list's attributes; throws std::runtime_error "The preset Browser Controller
    /// hasn't been created yet" without a browser controller.
    static std::unique_ptr<PresetBrowserResultList> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared, IPresetManager* presetManager);
    static void Register();
};
} // namespace Korvane::JuceKorvaneLib
