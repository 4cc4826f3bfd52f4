#include "PresetBrowser/panel/PresetsResultList.h"

#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/toolbar/PresetMenuIcons.h"
#include "dialogs/MessagePopup.h"
#include "widgets/Announcer.h"
#include "widgets/MenuRunner.h"

#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kLockGlyph = "\xEF\x80\xA3";     // U+F023
constexpr const char* kFeaturedGlyph = "\xEE\xA4\x80"; // U+E900
constexpr const char* kHeartOutline = "\xEE\xAA\xAC";  // U+EAAC
constexpr const char* kHeartFull = "\xEE\xAA\xAD";     // U+EAAD

juce::Font IconFont(const char* file, float height)
{
    try
    {
        return AFont::GetInstance()->GetFont(file).withHeight(std::max(1.0f, height));
    }
    catch (const std::exception&)
    {
        return juce::Font(std::max(1.0f, height));
    }
}

bool ReadListFlag(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style, const char* name,
              const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    return attribute != nullptr && XmlTools::GetBoolAttribute(attribute, node.name(), shared.mNumericConstants);
}

int DigitOf(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code >= '1' && code <= '9')
        return code - '0';
    if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad9)
        return code - juce::KeyPress::numberPad0;
    return 0;
}
} // namespace

const std::vector<PresetResultRow>& PresetsResultListController::GetResultModel() const
{
    return mController.GetResultRows();
}

PresetsResultList::PresetsResultList(const std::string& name, std::unique_ptr<PresetsResultListController> controller,
                                     const SResultListInfos& infos, ColumnsToDisplay columns)
    : ResultList(name, infos, *this), mColumnsToDisplay(columns), mController(std::move(controller))
{
    mRows.push_back(SBrowserRow());
    mDragEnabled = true;
    mRightClickEnabled = true;
    RegisterSignal("StartDraggingPreset", e_void_void, &mStartDraggingPreset);
    RegisterSignal("StartDraggingPresetRestricted", e_void_void, &mStartDraggingPresetRestricted);
    RegisterSignal("StartDraggingPresetList", e_void_int, &mStartDraggingPresetList);
    RegisterSignal("PresetDropped", e_void_void, &mPresetDropped);
    RegisterSignal("OpenRecommendation", e_void_void, &mOpenRecommendation);
    RegisterSignal("EscapePressed", e_void_void, &mEscapePressed);
    RegisterSignal("CreateNewPlaylist", e_void_void, &mCreateNewPlaylist);
    RegisterSignal("NbPresetsChanged", e_void_string, &mNbPresetsChanged);
    RegisterSlot<void()>("OpenRecommendation", e_void_void, [this] {
        mOpenRecommendation();
        if (mSelection.empty())
            return;
        if (juce::Viewport* viewport = GetScrollViewport())
        {
            const int row = mSelection.front();
            viewport->setViewPosition(0, row >= 0 && row < GetNbRows() ? row * GetRowHeight() : 0);
        }
    });
    SetColumns(columns);
}

PresetsResultList::~PresetsResultList() = default;

void PresetsResultList::SetColumns(ColumnsToDisplay columns)
{
    mColumnsToDisplay = columns;
    struct ColumnLayout
    {
        float width, margin;
        int justification;
    };
    static constexpr ColumnLayout kAll[] = {{0.36f, 0.07f, 33}, {0.30f, 0.02f, 33}, {0.30f, 0.02f, 33}};
    static constexpr ColumnLayout kTwo[] = {{0.64f, 0.11f, 33}, {0.50f, 0.04f, 33}};
    static constexpr ColumnLayout kName[] = {{1.0f, 0.0f, 36}};
    const auto fill = [this](const auto& layouts) {
        mColumns.clear();
        for (const ColumnLayout& layout : layouts)
        {
            SResultListColumn column;
            column.widthFraction = layout.width;
            column.textInsetFraction = layout.margin;
            column.justification = layout.justification;
            mColumns.push_back(column);
        }
    };
    switch (columns)
    {
    case ColumnsToDisplay::AllColumns:
        fill(kAll);
        break;
    case ColumnsToDisplay::TwoColumns:
        fill(kTwo);
        break;
    case ColumnsToDisplay::NameOnly:
        fill(kName);
        break;
    }
}

std::unique_ptr<PresetBrowserResultList> PresetBrowserResultList::Create(const rapidxml::xml_node<char>& node,
                                                                         const std::string& name, SShared& shared,
                                                                         IPresetManager* presetManager)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    SResultListInfos infos;
    ReadResultListAttributes(infos, node, name, shared);
    ColumnsToDisplay columns = ColumnsToDisplay::AllColumns;
    if (ReadListFlag(node, style, "display-only-preset-name", shared))
        columns = ColumnsToDisplay::NameOnly;
    else if (ReadListFlag(node, style, "display-only-two-columns", shared))
        columns = ColumnsToDisplay::TwoColumns;
    PresetBrowserController* controller = presetManager != nullptr ? presetManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto list = std::make_unique<PresetBrowserResultList>(
        name, std::make_unique<PresetsResultListController>(*controller), infos, columns);
    list->mFavoriteX = XMLUtils::ReadIntAttribute("favorite-x", &node, style, -1, shared.mNumericConstants, INT32_MAX);
    list->mFeaturedIconOffset = XMLUtils::ReadIntAttribute("featured-icon-middle-offset-x", &node, style, 40,
                                                           shared.mNumericConstants, INT32_MAX);
    const auto constant = shared.mNumericConstants.find("IS_USING_PLAYLISTS");
    list->mUsingPlaylists = constant == shared.mNumericConstants.end() || constant->second == 1.0;
    list->repaint();
    return list;
}

void PresetBrowserResultList::Register()
{
    ComponentFactory::AddComponent("presetbrowserresultlist", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, c.shared.mPresetManager);
    });
}

// ----- Rows and counts ---------------------------------------------------------------------------

void PresetsResultList::RowsChanged()
{
    ResetHoverRow();
    const bool suppressed = mSuppressAutoScroll;
    mSuppressAutoScroll = true;
    UpdateLayout();
    mSuppressAutoScroll = suppressed;
    repaint();
    EmitListChanged();
    UpdateNbPresetsText();
}

void PresetsResultList::SetBrowserRows(std::vector<BrowserResultRow>&& rows)
{
    mSelection = FollowSelection(mBrowserRows, rows, mSelection);
    // The first click of a double click named a preset, not a place: the second one opens it only
    // where that preset (key and file) is listed now.
    if (const int clicked = GetLastClickedRow(); clicked >= 0)
    {
        int followed = -1;
        if (static_cast<std::size_t>(clicked) < mBrowserRows.size())
        {
            const BrowserResultRow& old = mBrowserRows[static_cast<std::size_t>(clicked)];
            for (std::size_t i = 0; i < rows.size() && followed < 0; ++i)
                if (rows[i].mKey == old.mKey && rows[i].mFilePath == old.mFilePath && rows[i].mName == old.mName)
                    followed = static_cast<int>(i);
        }
        FollowLastClickedRow(followed);
    }
    mBrowserRows = std::move(rows);
    std::vector<SBrowserRow> shown;
    shown.reserve(mBrowserRows.size());
    for (const BrowserResultRow& row : mBrowserRows)
    {
        SBrowserRow item;
        item.mName = row.mName;
        item.mType = row.mTypeText;
        item.mThird = row.mThirdText;
        item.mLiked = row.mLiked;
        item.mFeatured = row.mFeatured;
        shown.push_back(std::move(item));
    }
    mRows = std::move(shown);
    RowsChanged();
}

void PresetsResultList::UpdateNbPresetsText()
{
    const int count = GetNbRows();
    mNbPresetsChanged(std::to_string(count) + " preset" + (count >= 2 ? "s" : ""));
}

void PresetsResultList::SetLiked(const std::vector<int>& rows, bool liked)
{
    std::unordered_map<int, SBrowserRow> changed;
    for (int row : rows)
        if (row >= 0 && row < GetNbRows())
        {
            mRows[static_cast<std::size_t>(row)].mLiked = liked;
            changed[row] = mRows[static_cast<std::size_t>(row)];
        }
    repaint();
    ForEachListListener([&changed](ResultList::IListener* listener) {
        if (auto* presets = dynamic_cast<PresetsResultList::IListener*>(listener))
            presets->OnLikedChanged(changed);
    });
}

void PresetsResultList::SetPresetLiked(const std::string& name, const std::string& type, const std::string& subtype,
                                       bool liked)
{
    for (SBrowserRow& row : mRows)
    {
        if (row.mName != name)
            continue;
        bool matches = false;
        if (!subtype.empty())
        {
            const auto mark = row.mType.find("> ");
            matches = mark != std::string::npos && row.mType.substr(mark + 2) == subtype;
        }
        else
            matches = row.mType.substr(0, row.mType.find(" >")) == type;
        if (matches)
        {
            row.mLiked = liked;
            repaint();
            return;
        }
    }
}

bool PresetsResultList::IsRowClickable(int row)
{
    return row >= 0 && row < GetNbRows() && mRows[static_cast<std::size_t>(row)].mSelectable;
}

int PresetsResultList::GetColumnTextWidth(int column)
{
    if (column < 0 || static_cast<std::size_t>(column) >= mColumns.size())
        return 0;
    return mColumns[static_cast<std::size_t>(column)].textWidth - GetRowHeight();
}

bool PresetsResultList::IsInHeartZone(int x) const
{
    if (mColumns.empty())
        return false;
    const int p = static_cast<int>(GetPaddingFraction() * static_cast<float>(getWidth()));
    const int m0 = mColumns[0].textX - mColumns[0].x;
    const int c = p + m0 / 2;
    const int a = GetRowHeight() / 4;
    return c - a < x && x < c + a;
}

// ----- Accessibility and focus -------------------------------------------------------------------

void PresetsResultList::UpdateAccessibilityTitle(const std::string& prefix, bool force)
{
    const bool focused = hasKeyboardFocus(false);
    if (mSelection.empty())
    {
        const std::string text = (prefix.empty() ? std::string() : prefix + " presets, ") + std::to_string(GetNbRows()) +
                                 " presets found";
        SetAccessibilityTexts(text, GetComponentName(), "", focused);
        return;
    }
    const int last = mSelection.back();
    // A selection kept while the rows were replaced may point past them.
    if (last < 0 || last >= GetNbRows())
        return;
    const SBrowserRow& row = mRows[static_cast<std::size_t>(last)];
    const std::string text = row.mName + (row.mLiked ? ", liked" : "");
    if (force || text != getTitle().toStdString())
        SetAccessibilityTexts(text, "", "", focused);
}

void PresetsResultList::focusGained(FocusChangeType cause)
{
    UpdateAccessibilityTitle(mBrowsedTagDisplayName, false);
    SmartComponent::focusGained(cause);
    UpdateNbPresetsText();
}

void PresetsResultList::InitAfterAllGUILoaded()
{
    ResultList::InitAfterAllGUILoaded();
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    FindPopups(root);
    mSearchBar = root->GetChildComponent("searchbar", true);
    juce::Component::SafePointer<PresetsResultList> alive(this);
    mController->GetController().mFocusResultList = [alive] {
        if (alive != nullptr)
            alive->SelectFirstRowAndFocus();
    };
    UpdateNbPresetsText();
}

void PresetsResultList::ShowAndFocus()
{
    setVisible(true);
    grabKeyboardFocus();
}

void PresetsResultList::NotifySelectionChanged(const std::vector<int>& rows)
{
    mController->GetController().SetSelectedResultRows(rows);
    ResultList::NotifySelectionChanged(rows);
}

// ----- Painting ----------------------------------------------------------------------------------

void PresetsResultList::PaintContent(juce::Graphics& g)
{
    ResultList::PaintContent(g);
    if (!IsLoaded() || mColumns.empty())
        return;
    const int w = getWidth();
    const int h = GetRowHeight();
    const int p = static_cast<int>(GetPaddingFraction() * static_cast<float>(w));
    const SResultListColumn& first = mColumns[0];
    const int w0 = first.width;
    const int m0 = first.textX - first.x;
    const float fontHeight = ListFont().getHeight();
    const auto [begin, end] = GetVisibleRows();
    // The selection is walked once for the rows shown, not once per row shown.
    const std::vector<uint8_t> shownSelected = SelectedAmong(begin, end);
    const auto selected = [&](int r) { return shownSelected[static_cast<std::size_t>(r - begin)] != 0; };
    for (int r = begin; r < std::min(end, GetNbRows()); ++r)
    {
        const SBrowserRow& row = mRows[static_cast<std::size_t>(r)];
        juce::Colour colour = selected(r) ? GetTextActiveColour()
                              : (r == mHoverRow || r == mMarkedRow) ? GetTextHoverColour()
                                                                    : GetTextColour();
        if (!row.mSelectable)
            colour = colour.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(colour.getAlpha() * 0.5))));
        g.setColour(colour);
        if (!row.mSelectable)
        {
            g.setFont(IconFont("fontawesome-webfont.ttf", fontHeight * 1.5f));
            g.drawText(juce::String::fromUTF8(kLockGlyph), juce::Rectangle<int>(p + w0 - h, r * h, h, h),
                       juce::Justification::centredLeft, false);
        }
        if (row.mFeatured)
        {
            const int left = (p - h / 2 + w0) - static_cast<int>(GetZoomFactor() * static_cast<float>(mFeaturedIconOffset));
            g.setFont(IconFont("Korvane.ttf", fontHeight * 1.3f));
            g.drawText(juce::String::fromUTF8(kFeaturedGlyph), juce::Rectangle<int>(left, r * h, h, h),
                       juce::Justification::centred, false);
        }
        const int heartLeft = (p - h / 2) + m0 / 2;
        if (row.mLiked)
        {
            g.setFont(IconFont("Korvane.ttf", fontHeight * 1.3f));
            g.drawText(juce::String::fromUTF8(kHeartFull), juce::Rectangle<int>(heartLeft, r * h, h, h),
                       juce::Justification::centred, false);
        }
        else if (r == mHoverRow)
        {
            g.setColour(GetTextHoverColour().withAlpha(static_cast<juce::uint8>(0x33)));
            g.setFont(IconFont("Korvane.ttf", fontHeight * 1.3f));
            g.drawText(juce::String::fromUTF8(kHeartOutline), juce::Rectangle<int>(heartLeft, r * h, h, h),
                       juce::Justification::centred, false);
        }
    }
}

// ----- Mouse and keys ----------------------------------------------------------------------------

void PresetsResultList::mouseUp(const juce::MouseEvent& event)
{
    RunGuardingDatabase("PresetsResultList::mouseUp", DatabaseCaller::kUser, [&] {
        if (IsDragging())
        {
            mPresetDropped();
            DragEnded();
        }
        if (event.mods.isPopupMenu())
        {
            HandleRightClick(event);
            return;
        }
        // A click on the heart keeps the selection, failed or not.
        const juce::ScopedValueSetter<bool> locked(mSelectionLocked, mSelectionLocked || IsInHeartZone(event.x));
        ResultList::mouseUp(event);
    });
}

void PresetsResultList::OnRowEvent(int kind, int row, int x, const juce::ModifierKeys& modifiers)
{
    if (row >= 0 && row < GetNbRows() && IsInHeartZone(x))
    {
        const bool rowSelected = std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
        std::vector<int> rows {row};
        if (rowSelected && static_cast<int>(mSelection.size()) <= GetNbRows())
            rows = mSelection;
        SetLiked(rows, !mRows[static_cast<std::size_t>(row)].mLiked);
        return;
    }
    ResultList::OnRowEvent(kind, row, x, modifiers);
}

bool PresetsResultList::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("PresetsResultList::keyPressed", DatabaseCaller::kUser, true, [&] {
        PresetBrowserController& controller = mController->GetController();
        if (controller.HandlePlaylistKey(key.getKeyCode()))
            return true;
        const juce::ModifierKeys mods = key.getModifiers();
        if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown())
            mEscapePressed();
        const bool command = (mods.isCtrlDown() || mods.isCommandDown()) && !mods.isAltDown();
        if (const int digit = DigitOf(key); digit != 0 && command)
        {
            if (mSelection.empty())
                return ResultList::keyPressed(key);
            ToggleTagAt(digit - 1, CollectTargets(mSelection));
            return true;
        }
        if (command && (key.getKeyCode() == 'L' || key.getKeyCode() == 'l'))
        {
            if (mSelection.empty())
                return ResultList::keyPressed(key);
            const int first = mSelection.front();
            if (first >= 0 && first < GetNbRows())
                SetLiked(mSelection, !mRows[static_cast<std::size_t>(first)].mLiked);
            return true;
        }
        if (key.getKeyCode() == juce::KeyPress::deleteKey && !controller.mCurrentTagName.empty())
        {
            ToggleTag(controller.mCurrentTagName, CollectTargets(mSelection));
            return true;
        }
        return ResultList::keyPressed(key);
    });
}

// ----- Dragging ----------------------------------------------------------------------------------

void PresetsResultList::StartDrag(juce::DragAndDropContainer& container, juce::Image& image, juce::Point<int>& offset)
{
    const std::vector<int>& rows = GetDragRows();
    if (rows.empty() || GetRowText(rows.front(), 0).empty())
        return;
    mCachedPresetsValid = false;
    container.startDragging(juce::var(kDragDescription), this, juce::ScaledImage(image), false, &offset);
    mStartDraggingPresetList(static_cast<int>(rows.size()));
    if (rows.size() == 1 && rows.front() >= 0 && rows.front() < GetNbRows())
    {
        mStartDraggingPreset();
        mStartDraggingPresetRestricted();
    }
}

const PresetDataId* PresetsResultList::RecordOfRow(int row) const
{
    const auto& model = mController->GetResultModel();
    if (row < 0 || static_cast<std::size_t>(row) >= model.size())
        return nullptr;
    const PresetDataId& id = model[static_cast<std::size_t>(row)].mId;
    return id.mName.empty() || id.mPackName.empty() ? nullptr : &id;
}

std::string PresetsResultList::PathOfRow(int row) const
{
    const PresetDataId* id = RecordOfRow(row);
    if (id == nullptr)
        return {};
    const PresetResultRow& record = mController->GetResultModel()[static_cast<std::size_t>(row)];
    return !record.mFilePath.empty() ? record.mFilePath : mController->GetController().FindLibraryPresetFile(*id);
}

std::vector<PresetData> PresetsResultList::GetDraggedPresets()
{
    std::vector<PresetData> presets;
    for (int row : GetDragRows())
    {
        const std::string path = PathOfRow(row);
        if (path.empty())
            continue;
        PresetData preset;
        if (ReadPresetFile(path, preset, 3))
            presets.push_back(std::move(preset));
        else
            KLOG("internal", kLogError, "Preset ", path, " could not be read");
    }
    return presets;
}

std::string PresetsResultList::GetDraggedPresetPath()
{
    const std::vector<int>& rows = GetDragRows();
    return rows.size() == 1 ? PathOfRow(rows.front()) : std::string();
}

// ----- Targets, tags and the right-click menu ----------------------------------------------------

SPresetTargets PresetsResultList::CollectTargets(const std::vector<int>& rows) const
{
    SPresetTargets targets;
    for (int row : rows)
    {
        const std::string path = PathOfRow(row);
        if (path.empty())
            continue;
        targets.mPaths.push_back(path);
        if (const PresetDataId* id = RecordOfRow(row); id != nullptr && id->mIsFactory)
            targets.mAnyFactory = true;
        for (const std::string& tag : mController->GetController().GetPresetTagsOfPath(path))
            targets.mTags.insert(tag);
    }
    return targets;
}

bool PresetsResultList::ToggleTag(const std::string& tagName, const SPresetTargets& targets)
{
    if (targets.mPaths.empty())
        return false;
    std::string text = "Preset ";
    for (std::size_t i = 0; i < targets.mPaths.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::filesystem::path(targets.mPaths[i]).filename().string();
    text += " ";
    const bool remove = targets.mTags.count(tagName) != 0;
    mController->GetController().TagPresets(tagName, targets.mPaths, !remove);
    text += std::string(remove ? "removed from" : "added to") + " tag " + tagName;
    Announce(text, kAnnounceMedium);
    return true;
}

void PresetsResultList::ToggleTagAt(int index, const SPresetTargets& targets)
{
    PresetBrowserController& controller = mController->GetController();
    if (!controller.HasDatabase() || index < 0)
        return;
    const std::vector<TagRow> tags = controller.GetTagRows(false);
    if (static_cast<std::size_t>(index) < tags.size())
        ToggleTag(tags[static_cast<std::size_t>(index)].mName, targets);
}

std::vector<int> PresetsResultList::GetRightClickRows(float y) const
{
    if (mSelection.size() >= 2)
        return mSelection;
    const int h = GetRowHeight();
    const int index = y < 0.0f || h <= 0 ? -1 : static_cast<int>(y) / h;
    // A click below the rows (or on the blank row after them) points at no preset.
    if (index < 0 || index >= GetNbRows())
        return {};
    return {index};
}

juce::PopupMenu PresetsResultList::BuildRightClickMenu(const SPresetTargets& targets)
{
    PresetBrowserController& controller = mController->GetController();
    juce::PopupMenu menu;
    juce::Component::SafePointer<PresetsResultList> alive(this);
    const std::vector<std::string> paths = targets.mPaths;
    if (controller.CanDeletePresets())
        menu.addItem("Delete Preset", [alive, paths, factory = targets.mAnyFactory] {
            if (alive != nullptr)
                alive->ConfirmDelete(paths, factory);
        });
    menu.addSeparator();
    menu.addItem(1, "Tags...", false);
    if (controller.HasDatabase())
    {
        const std::vector<TagRow> tags = controller.GetTagRows(false);
        for (std::size_t i = 0; i < tags.size(); ++i)
        {
            const bool ticked = targets.mTags.count(tags[i].mName) != 0;
            juce::PopupMenu::Item item(tags[i].mDisplayName);
            item.itemID = 2 + static_cast<int>(i);
            item.isTicked = ticked;
            item.image = CreateTagMenuIcon(tags[i].mColor, ticked);
            menu.addItem(std::move(item));
        }
    }
    if (mUsingPlaylists)
    {
        juce::PopupMenu playlists;
        const std::vector<std::string> names =
            controller.HasDatabase() ? controller.GetDatabase().GetPlaylistNames(48) : std::vector<std::string>();
        for (const std::string& name : names)
            playlists.addItem(name, [alive, paths, name] {
                if (alive != nullptr)
                    if (auto& add = alive->mController->GetController().mAddPresetsToPlaylist)
                        add(paths, name);
            });
        if (!names.empty())
            playlists.addSeparator();
        playlists.addItem("+ New Playlist", [alive] {
            if (alive != nullptr)
                alive->mCreateNewPlaylist();
        });
        menu.addSubMenu("Add To Playlist", playlists);
    }
    const std::vector<std::string> banks = controller.GetCopyToBankSubMenu();
    if (!banks.empty() || controller.mCopyPresetsToBank)
    {
        juce::PopupMenu copy;
        for (const std::string& bank : banks)
            copy.addItem(bank, [alive, paths, bank] {
                if (alive != nullptr)
                    if (auto& copyTo = alive->mController->GetController().mCopyPresetsToBank)
                        copyTo(paths, bank);
            });
        copy.addItem("+ New Bank", [alive, paths] {
            if (alive != nullptr)
                if (auto& copyTo = alive->mController->GetController().mCopyPresetsToBank)
                    copyTo(paths, "");
        });
        if (copy.containsAnyActiveItems())
        {
            menu.addSeparator();
            menu.addSubMenu("Copy To Bank", copy);
        }
    }
    return menu;
}

void PresetsResultList::HandleRightClick(const juce::MouseEvent& event)
{
    const SPresetTargets targets = CollectTargets(GetRightClickRows(event.position.y));
    if (targets.mPaths.empty())
        return;
    const juce::PopupMenu menu = BuildRightClickMenu(targets);
    juce::Component::SafePointer<PresetsResultList> alive(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withMousePosition(), [alive, targets](int result) {
        if (alive == nullptr)
            return;
        PresetBrowserController& controller = alive->mController->GetController();
        const int tagCount = static_cast<int>(controller.GetTagRows(false).size());
        if (result < 2 + tagCount)
            alive->ToggleTagAt(result - 2, targets);
    });
}

void PresetsResultList::ConfirmDelete(std::vector<std::string> paths, bool anyFactory)
{
    const std::size_t n = paths.size();
    if (n == 0 || mMessagePopup == nullptr)
        return;
    const std::string plural = n != 1 ? "s" : "";
    // The factory presets are the library's installed copies: a deleted one would not come back.
    const IPresetManager* manager = mController->GetController().GetPresetManager();
    if (anyFactory && (manager == nullptr || !manager->IsSoundDesignMode()))
        return OpenMessagePopup("Delete Preset" + plural, "You are not allowed to delete the selected preset" + plural,
                                false);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Preset" + plural);
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(n) + " preset" + plural + "?");
    mMessagePopup->FitToText();
    juce::Component::SafePointer<PresetsResultList> alive(this);
    mMessagePopup->SetButton(0, "Ok", [alive, paths] {
        if (alive == nullptr)
            return true;
        // Exactly the presets the menu was opened for, whatever the selection is now.
        PresetBrowserController& controller = alive->mController->GetController();
        for (const std::string& path : paths)
            controller.DeletePreset(controller.GetPresetKeyByFilePath(path), path);
        controller.RunFilterQuery(1, true);
        return true;
    }, true, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Open();
}
} // namespace Korvane::JuceKorvaneLib
