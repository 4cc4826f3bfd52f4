#include "UserPresets/PlaylistComponent.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/MenuRunner.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// Icon font glyphs on the OK buttons: rename (U+E9FE), new or save as (U+EA12).
constexpr const char* kPlaylistViewRenameGlyph = "\xEE\xA7\xBE";
constexpr const char* kPlaylistViewNewGlyph = "\xEE\xA8\x92";
constexpr int kPlaylistViewDragThreshold = 6;
constexpr int kPlaylistViewNumberWidth = 30;
constexpr const char* kSongHint = "Drag & Drop presets from the presets list";
} // namespace

SongDetailComponent::SongDetailComponent(const std::string& componentName, const SSongInfo& song)
    : Button(componentName, 1), mSong(song)
{
    SetText(song.name);
    setTitle(song.name);
    SetTextColour(juce::Colours::white);
    mHoverColour = juce::Colour(0x00000000);
}

PresetsDetailComponent::PresetsDetailComponent(const std::string& componentName, const SSongPresetInfo& preset,
                                               juce::Colour grey)
    : Button(componentName, 1), mPreset(preset), mGrey(grey)
{
    setTitle(preset.name);
}

void PresetsDetailComponent::PaintContent(juce::Graphics& g)
{
    Button::PaintContent(g);
    const int inset = static_cast<int>(mTextX);
    const int w = (getWidth() - 2 * inset - kPlaylistViewNumberWidth) / 3;
    const int h = getHeight();
    const juce::Justification justification(mJustification);
    g.setFont(mFont);
    g.setColour(mGrey);
    g.drawText(std::to_string(mPreset.idx + 1), inset, 0, kPlaylistViewNumberWidth, h, justification, true);
    juce::Font nameFont = mFont;
    nameFont.setItalic(mPreset.placeholder);
    g.setFont(nameFont);
    g.setColour(mPreset.placeholder ? mGrey : GetTextColour());
    g.drawText(mPreset.name, inset + kPlaylistViewNumberWidth, 0, w, h, justification, true);
    g.setFont(mFont);
    g.setColour(mGrey);
    g.drawText(mPreset.type, inset + kPlaylistViewNumberWidth + w, 0, w, h, justification, true);
}

// ----- The view ----------------------------------------------------------------------------------

PlaylistComponent::PlaylistComponent(const std::string& name, IPlaylistController* controller)
    : UserPresetsViewBase(name), mController(controller)
{
    RegisterSignal("ItemDropped", e_void_void, &mItemDropped);
    RegisterSignal("ItemDraggedRestricted", e_void_void, &mItemDraggedRestricted);
    RegisterSignal("RenamePresetDone", e_void_string, &mRenamePresetDone);
    RegisterSignal("RenamePlaylist", e_void_void, &mRenamePlaylist);
    RegisterSignal("DeletePlaylist", e_void_void, &mDeletePlaylist);
    RegisterSignal("ExportPlaylist", e_void_void, &mExportPlaylist);
    RegisterSlot<void()>("DeleteSelectedPresets", e_void_void, [this] { DeleteSelectedPresets(); });
    RegisterSlot<void()>("CreateNewSong", e_void_void, [this] {
        if (mController != nullptr && !mController->GetCurrentPlaylistName().empty())
            OpenPopupAddSong();
    });
    RegisterSlot<void()>("PlaylistMenuClicked", e_void_void, [this] { OpenPlaylistMenu(); });
    if (mController != nullptr)
    {
        mController->AddView(this);
        setWantsKeyboardFocus(true);
    }
}

PlaylistComponent::~PlaylistComponent()
{
    if (mController != nullptr)
        mController->RemoveView(this);
}

std::unique_ptr<PlaylistComponent> PlaylistComponent::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, SShared& shared)
{
    PresetBrowserController* browser =
        shared.mPresetManager != nullptr ? shared.mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto view = std::make_unique<PlaylistComponent>(name, browser->GetPlaylistController());
    view->ReadListAttributes(node, shared);
    return view;
}

void PlaylistComponent::Register()
{
    ComponentFactory::AddComponent("playlistcomponent", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

void PlaylistComponent::InitAfterAllGUILoaded()
{
    UserPresetsViewBase::InitAfterAllGUILoaded();
    setVisible(true);
    SmartComponent& root = GetGuiRoot(*this);
    mZoomable = dynamic_cast<ZoomableComponent*>(root.GetChildComponent(GetName() + " Zoomable", true));
    if (mZoomable == nullptr)
        throw std::runtime_error("Mandatory component Playlist Zoomable not found");
    mNameLabel = root.GetChildComponent(GetName() + " Current Playlist Name", true);
    mInfoLabel = root.GetChildComponent(GetName() + " Current Playlist Info", true);
    if (mController != nullptr)
        RefreshItems();
}

// ----- Entries -----------------------------------------------------------------------------------

int PlaylistComponent::KindOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
        return kNothing;
    return dynamic_cast<SongDetailComponent*>(mItems[static_cast<std::size_t>(index)].get()) != nullptr ? kSongs
                                                                                                       : kPresets;
}

bool PlaylistComponent::IsItemSelected(int index) const
{
    return index == dropTargetSong || mSelection.count(index) != 0;
}

void PlaylistComponent::ShowSelection()
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(IsItemSelected(static_cast<int>(i)));
    repaint();
}

void PlaylistComponent::SetSelection(std::set<int> selection, int anchor, int kind)
{
    mSelection = std::move(selection);
    anchorIndex = anchor;
    selectionKind = mSelection.empty() ? kNothing : kind;
    ShowSelection();
}

void PlaylistComponent::PlayItem(int index)
{
    if (mController != nullptr)
        mController->SetCurrentItem(index, false);
}

void PlaylistComponent::ShowPlaylistLabels()
{
    if (mController == nullptr)
        return;
    if (mNameLabel != nullptr)
    {
        mNameLabel->SetText(mController->GetCurrentPlaylistName());
        mNameLabel->repaint();
    }
    if (mInfoLabel != nullptr)
    {
        mInfoLabel->SetText(mController->GetCurrentPlaylistInfo());
        mInfoLabel->repaint();
    }
}

void PlaylistComponent::RefreshItems()
{
    ClearItems();
    if (mController == nullptr)
        return;
    ShowPlaylistLabels();
    for (const SPlaylistItem& item : mController->GetItems())
    {
        const std::string entryName = GetName() + "_Item_" + std::to_string(mItems.size());
        if (item.isSong)
            AddItem(std::make_unique<SongDetailComponent>(entryName, item.song));
        else
            AddItem(std::make_unique<PresetsDetailComponent>(entryName, item.preset, mTextGreyColour));
    }
    SetPlayedItem(mController->GetCurrentItem());
    ShowSelection();
    UpdateLayout();
}

void PlaylistComponent::SetPlayedItem(int32_t index)
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(static_cast<int32_t>(i) == index);
    repaint();
}

void PlaylistComponent::CuedItemChanged(int32_t index)
{
    const int kind = KindOf(index);
    SetSelection(kind == kNothing ? std::set<int> {} : std::set<int> {index}, index, kind);
}

void PlaylistComponent::AutoScrollToIndex(int32_t index)
{
    if (mZoomable == nullptr || index < 0 || index >= static_cast<int32_t>(mItems.size()))
        return;
    juce::Viewport& viewport = mZoomable->GetViewport();
    juce::Component* content = viewport.getViewedComponent();
    if (content == nullptr)
        return;
    const juce::Rectangle<int> entry =
        content->getLocalArea(this, mItems[static_cast<std::size_t>(index)]->getBounds());
    const juce::Rectangle<int> visible = viewport.getViewArea();
    if (entry.getY() >= visible.getY() && entry.getBottom() <= visible.getBottom())
        return;
    viewport.setViewPosition(visible.getX(), entry.getCentreY() - visible.getHeight() / 2);
}

void PlaylistComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float zoom = GetZoomFactor();
    const int height = static_cast<int>(zoom * static_cast<float>(mItemHeight));
    int y = 0;
    for (const auto& item : mItems)
    {
        if (!item->isVisible())
            continue;
        item->mTextX = mTextX;
        const float scale = dynamic_cast<SongDetailComponent*>(item.get()) != nullptr ? zoom * 1.3f : zoom;
        item->mFont = mFont.withHeight(std::clamp(mFont.getHeight() * scale, 0.1f, 10000.0f));
        item->setBounds(0, y, getWidth(), height);
        item->repaint();
        y += height;
    }
    const int minimum = mMinimumHeightChild != nullptr ? mMinimumHeightChild->getHeight() : 10;
    if (const int total = std::max(y, minimum); total != getHeight())
        setSize(getWidth(), total);
    repaint();
}

// ----- Mouse and keys ----------------------------------------------------------------------------

void PlaylistComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (dragOver)
        return;
    const int index = IndexOfItem(dynamic_cast<Button*>(component));
    if (index < 0)
    {
        ShowSelection();
        return;
    }
    const int kind = KindOf(index);
    const juce::ModifierKeys mods = event.mods;
    const bool menuClick = mods.isPopupMenu();
    bool plain = false;
    if (mods.isShiftDown() && anchorIndex >= 0)
    {
        if (!mods.isCommandDown())
            mSelection.clear();
        const int step = index >= anchorIndex ? 1 : -1;
        for (int i = anchorIndex;; i += step)
        {
            if (KindOf(i) == selectionKind)
                mSelection.insert(i);
            if (i == index)
                break;
        }
        anchorIndex = index;
        selectionKind = kind;
    }
    else if (mods.isCommandDown())
    {
        if (mSelection.count(index) != 0)
        {
            if (menuClick)
            {
                anchorIndex = index;
                selectionKind = kind;
            }
            else
            {
                mSelection.erase(index);
                anchorIndex = -1;
            }
        }
        else
        {
            if (!mSelection.empty() && selectionKind != kind)
                mSelection.clear();
            mSelection.insert(index);
            anchorIndex = index;
            selectionKind = kind;
        }
    }
    else if (menuClick)
    {
        if (mSelection.empty())
            mSelection.insert(index);
        anchorIndex = index;
        selectionKind = kind;
    }
    else
    {
        plain = true;
        if (!(mSelection.size() == 1 && *mSelection.begin() == index))
            mSelection = {index};
        anchorIndex = index;
        selectionKind = kind;
    }
    if (mSelection.empty())
        selectionKind = kNothing;
    ShowSelection();
    if (menuClick)
        ShowItemMenu(*mItems[static_cast<std::size_t>(index)]);
    else if (plain && kind == kPresets && !event.mouseWasDraggedSinceMouseDown())
        PlayItem(index);
}

void PlaylistComponent::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // After the click's own handling; the entry may be gone by then (a rebuild).
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::Component::SafePointer<SmartComponent> entry(component);
    juce::MessageManager::callAsync([self, entry] {
        if (self == nullptr || entry == nullptr || self->IndexOfItem(entry.getComponent()) < 0)
            return;
        if (auto* song = dynamic_cast<SongDetailComponent*>(entry.getComponent()))
            self->OpenPopupRenameSong(*song);
        else if (auto* preset = dynamic_cast<PresetsDetailComponent*>(entry.getComponent()))
            if (!preset->mPreset.placeholder)
                self->OpenPopupRenamePreset(*preset);
    });
}

void PlaylistComponent::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<SongDetailComponent*>(component) != nullptr && IndexOfItem(component) >= 0)
        EmitBuiltIn<e_void_string>(kNewTooltipMessage, std::string(kSongHint));
}

void PlaylistComponent::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<SongDetailComponent*>(component) != nullptr && IndexOfItem(component) >= 0)
        EmitBuiltIn<e_void_string>(kNewTooltipMessage, std::string());
}

bool PlaylistComponent::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("PlaylistComponent::keyPressed", DatabaseCaller::kUser, true, [&] {
        const int up = key.isKeyCode(juce::KeyPress::upKey) ? -1 : key.isKeyCode(juce::KeyPress::downKey) ? 1 : 0;
        if (up != 0 && mController != nullptr && mController->GetCurrentItem() >= 0)
        {
            // Song headers passed become current without loading; the first preset found loads.
            const int count = static_cast<int>(mController->GetItems().size());
            for (int i = mController->GetCurrentItem() + up; i >= 0 && i < count; i += up)
            {
                if (!mController->GetItems()[static_cast<std::size_t>(i)].isSong)
                {
                    mController->SetCurrentItem(i, false);
                    break;
                }
                mController->PlaceCurrentItem(i);
            }
            return true;
        }
        if (mSelection.empty())
            return false;
        const juce::ModifierKeys mods = key.getModifiers();
        if (key.isKeyCode(juce::KeyPress::deleteKey) && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown()
            && !mods.isCommandDown())
        {
            DeleteCurrentSelection();
            return true;
        }
        if (!mods.isCommandDown())
            return false;
        const juce::juce_wchar c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
        const int code = juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(key.getKeyCode()));
        const auto is = [&](char letter) { return c == letter || code == letter; };
        if (is('c'))
            CopySelection();
        else if (is('d'))
            DuplicateCurrentSelection();
        else if (is('v'))
            PasteItems(*mSelection.rbegin());
        else
            return false;
        return true;
    });
}

// ----- Menus and popups --------------------------------------------------------------------------

void PlaylistComponent::ShowItemMenu(Button& item)
{
    if (mController == nullptr)
        return;
    auto* preset = dynamic_cast<PresetsDetailComponent*>(&item);
    const bool hasCopies = !mController->GetClipboard().empty();
    int pasteAt = -2;
    if (hasCopies)
    {
        const SourceDetails at(juce::var(kDragPresets), this, {item.getX(), item.getBottom() - 1});
        pasteAt = GetDropIndex(at);
    }
    const bool selected = !mSelection.empty();
    juce::PopupMenu menu;
    if (preset == nullptr || !preset->mPreset.placeholder)
        menu.addItem(2, "Rename", anchorIndex >= 0);
    if (selectionKind == kPresets)
        menu.addItem(1, "Copy", selected);
    menu.addItem(3, "Paste", pasteAt >= -1 && hasCopies);
    menu.addItem(4, "Delete", selected);
    if (selectionKind == kPresets && !mController->HasFixedLayout())
        menu.addItem(5, "Duplicate", selected);
    juce::Component::SafePointer<PlaylistComponent> self(this);
    // A rebuild while the menu is open deletes the entry: it is held by a safe pointer.
    juce::Component::SafePointer<Button> entry(&item);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(&item), [self, entry, pasteAt](int chosen) {
        if (self == nullptr)
            return;
        if (chosen == 1)
            self->CopySelection();
        else if (chosen == 2 && entry != nullptr)
        {
            if (auto* song = dynamic_cast<SongDetailComponent*>(entry.getComponent()))
                self->OpenPopupRenameSong(*song);
            else if (auto* presetEntry = dynamic_cast<PresetsDetailComponent*>(entry.getComponent()))
                self->OpenPopupRenamePreset(*presetEntry);
        }
        else if (chosen == 3)
            self->PasteItems(pasteAt);
        else if (chosen == 4)
            self->DeleteCurrentSelection();
        else if (chosen == 5)
            self->DuplicateCurrentSelection();
        else
            self->ShowSelection();
    });
}

void PlaylistComponent::OpenPlaylistMenu()
{
    if (mController == nullptr)
        return;
    const std::string kind = mController->GetPlaylistWord(false);
    juce::PopupMenu menu;
    menu.addItem(1, "Rename " + kind);
    menu.addItem(2, "Save " + kind + " As");
    menu.addItem(3, "Export " + kind);
    menu.addItem(4, "Delete " + kind);
    juce::Component::SafePointer<PlaylistComponent> self(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(this), [self](int chosen) {
        if (self == nullptr)
            return;
        if (chosen == 1)
            self->mRenamePlaylist();
        else if (chosen == 2)
            self->OpenPopupDuplicatePlaylist();
        else if (chosen == 3)
            self->mExportPlaylist();
        else if (chosen == 4)
            self->mDeletePlaylist();
    });
}

void PlaylistComponent::ShowError(const std::string& error)
{
    // The text popup closes first; the refusal shows afterwards.
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync([self, error] {
        if (self != nullptr)
            self->OpenMessagePopup("Error", error, false);
    });
}

void PlaylistComponent::OpenTextPopup(const std::string& title, const std::string& text, const char* glyph,
                                      std::function<void(PlaylistComponent&, const std::string&)> ok)
{
    if (mController == nullptr || mTextInputPopup == nullptr)
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    mTextInputPopup->Setup(
        [self, ok = std::move(ok)](const std::string& entered) {
            if (self != nullptr && self->mController != nullptr)
                ok(*self, entered);
            return true;
        },
        text, title, glyph, kNameLength);
    mTextInputPopup->Open();
}

void PlaylistComponent::OpenPopupDuplicatePlaylist()
{
    if (mController == nullptr)
        return;
    OpenTextPopup("Save " + mController->GetPlaylistWord(false) + " As", mController->GetCurrentPlaylistName(),
                  kPlaylistViewNewGlyph, [](PlaylistComponent& view, const std::string& name) {
                      std::string error;
                      if (!view.mController->DuplicatePlaylist(view.mController->GetCurrentPlaylistName(), name, error))
                          view.ShowError(error);
                  });
}

void PlaylistComponent::OpenPopupAddSong()
{
    if (mController == nullptr)
        return;
    const std::string title = "New " + mController->GetSongWord(false);
    OpenTextPopup(title, title, kPlaylistViewNewGlyph, [](PlaylistComponent& view, const std::string& name) {
        std::string error;
        if (!view.mController->AddSong(view.mController->GetCurrentPlaylistName(), name, error, true))
            view.ShowError(error);
    });
}

void PlaylistComponent::OpenPopupRenameSong(const SongDetailComponent& song)
{
    if (mController == nullptr)
        return;
    const std::string oldName = song.mSong.name;
    OpenTextPopup("Rename " + mController->GetSongWord(false), oldName, kPlaylistViewRenameGlyph,
                  [oldName](PlaylistComponent& view, const std::string& name) {
                      std::string error;
                      const std::string& playlist = view.mController->GetCurrentPlaylistName();
                      if (!view.mController->RenameSong(playlist, oldName, name, error))
                          view.ShowError(error);
                  });
}

void PlaylistComponent::OpenPopupRenamePreset(const PresetsDetailComponent& entry)
{
    const std::string oldName = entry.mPreset.name;
    const std::string uuid = entry.mPreset.uuid;
    OpenTextPopup("Rename Preset", oldName, kPlaylistViewRenameGlyph,
                  [oldName, uuid](PlaylistComponent& view, const std::string& name) {
                      IPlaylistController& controller = *view.mController;
                      std::string error;
                      if (!controller.RenamePreset(controller.GetCurrentPlaylistName(), oldName, uuid, name, error))
                      {
                          view.ShowError(error);
                          return;
                      }
                      const int current = controller.GetCurrentItem();
                      const auto& items = controller.GetItems();
                      if (current >= 0 && current < static_cast<int>(items.size())
                          && !items[static_cast<std::size_t>(current)].isSong
                          && items[static_cast<std::size_t>(current)].preset.uuid == uuid)
                          view.mRenamePresetDone(name);
                  });
}

// ----- Editing -----------------------------------------------------------------------------------

void PlaylistComponent::Reload()
{
    if (mController != nullptr)
        mController->RecordPlaylistEdit(mController->GetCurrentPlaylistName());
}

void PlaylistComponent::DeleteSelectedPresets()
{
    if (mController == nullptr || mController->GetCurrentUuid().empty())
        return;
    const std::string& uuid = mController->GetCurrentUuid();
    std::set<int> selection;
    int anchor = -1;
    for (std::size_t i = 1; i < mController->GetItems().size(); ++i)
    {
        const SPlaylistItem& item = mController->GetItems()[i];
        if (!item.isSong && item.preset.uuid == uuid)
        {
            selection = {static_cast<int>(i)};
            anchor = static_cast<int>(i);
            break;
        }
    }
    // The entry acted on becomes the anchor too: the deletion starts from the anchor, and the
    // entry focused before must not be the one deleted.
    mSelection = std::move(selection);
    anchorIndex = anchor;
    selectionKind = kPresets;
    ShowSelection();
    DeleteCurrentSelection();
}

void PlaylistComponent::DeleteCurrentSelection()
{
    if (mController == nullptr || mSelection.empty() || mMessagePopup == nullptr)
        return;
    const bool anchorSelected = mSelection.count(anchorIndex) != 0;
    const std::size_t count = anchorSelected ? mSelection.size() : 1;
    const std::set<int> indices = count > 1 ? mSelection : std::set<int> {anchorIndex};
    const bool presets = selectionKind == kPresets;
    // What the question names, kept by identity: a rebuild before "Ok" shifts the indices.
    std::vector<std::string> keys;
    if (presets)
        for (const SSongPresetInfo& preset : mController->GetItemsAt(indices))
            keys.push_back(preset.uuid);
    else
        for (const SSongInfo& song : mController->GetSongsAt(indices))
            keys.push_back(song.name);
    const std::string word = presets ? (count >= 2 ? "Presets" : "Preset") : mController->GetSongWord(count >= 2);
    juce::Component::SafePointer<PlaylistComponent> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(count) + " " + word + " ?\n");
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(0, "Ok", [self, keys, presets] {
        if (self == nullptr || self->mController == nullptr)
            return true;
        IPlaylistController& controller = *self->mController;
        std::set<int32_t> found;
        const auto& items = controller.GetItems();
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const SPlaylistItem& item = items[i];
            if (item.isSong == presets || (presets && item.preset.placeholder))
                continue;
            const std::string& key = presets ? item.preset.uuid : item.song.name;
            if (!key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end())
                found.insert(static_cast<int32_t>(i));
        }
        if (!found.empty())
        {
            presets ? controller.DeleteItems(found) : controller.DeleteSongsAt(found);
            self->Reload();
        }
        return true;
    }, true, true);
    mMessagePopup->Open();
}

void PlaylistComponent::CopySelection()
{
    if (mController == nullptr)
        return;
    mController->StoreSelectedItems(mSelection.count(anchorIndex) != 0 ? mSelection : std::set<int> {anchorIndex});
}

void PlaylistComponent::DuplicateCurrentSelection()
{
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync([self] {
        if (self == nullptr || self->mController == nullptr || self->mSelection.empty())
            return;
        self->CopySelection();
        if (self->mController->PasteCopiedElements(*self->mSelection.rbegin(), std::string()))
            self->Reload();
    });
}

void PlaylistComponent::PasteItems(int index)
{
    if (index < -1)
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync([self, index] {
        if (self != nullptr && self->mController != nullptr
            && self->mController->PasteCopiedElements(index, std::string()))
            self->Reload();
    });
}

// ----- Dragging out ------------------------------------------------------------------------------

int PlaylistComponent::GetDraggedPresetCount()
{
    return selectionKind == kPresets && mController != nullptr ? static_cast<int>(mController->GetClipboard().size())
                                                                : 0;
}

std::vector<PresetData> PlaylistComponent::GetDraggedPresets()
{
    std::vector<PresetData> presets;
    if (selectionKind != kPresets || mController == nullptr)
        return presets;
    for (const int index : mSelection)
    {
        const std::string path = mController->GetPresetOfItem(index).filePath;
        PresetData preset;
        if (!path.empty() && ReadPresetFile(path, preset, 3))
            presets.push_back(std::move(preset));
        else
            KLOG("internal", kLogError, "Preset ", path, " could not be read");
    }
    return presets;
}

std::string PlaylistComponent::GetDraggedPresetPath()
{
    if (CountDraggedPresets() != 1 || mSelection.empty() || mController == nullptr)
        return {};
    const int first = *mSelection.begin();
    if (first <= 0 || first >= static_cast<int>(mController->GetItems().size()))
        return {};
    return mController->GetPresetOfItem(first).filePath;
}

void PlaylistComponent::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* entry = dynamic_cast<Button*>(component);
    const int index = IndexOfItem(entry);
    if (index < 0 || mController == nullptr
        || std::lround(event.getDistanceFromDragStart()) <= kPlaylistViewDragThreshold)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || !mPressDrag.Claim(event))
        return;
    if (mSelection.count(index) == 0)
    {
        std::set<int> selection = event.mods.isCommandDown() ? mSelection : std::set<int> {};
        selection.insert(index);
        SetSelection(std::move(selection), index, KindOf(index));
    }
    mCachedPresets.clear();
    mCachedPresetsValid = false;
    mController->StoreSelectedItems(mSelection);
    dragSourcePlaylist = mController->GetCurrentPlaylistName();

    int height = 0;
    int grabbedY = 0;
    for (const int i : mSelection)
    {
        if (i == index)
            grabbedY = height;
        height += mItems[static_cast<std::size_t>(i)]->getHeight();
    }
    juce::Image image(juce::Image::ARGB, std::max(1, entry->getWidth()), std::max(1, height), true);
    {
        juce::Graphics g(image);
        int y = 0;
        for (const int i : mSelection)
        {
            Button& selected = *mItems[static_cast<std::size_t>(i)];
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(0, y);
            selected.paintEntireComponent(g, false);
            y += selected.getHeight();
        }
    }
    image.multiplyAllAlphas(0.7f);
    const juce::Point<int> mouse = event.getEventRelativeTo(entry).getPosition();
    container->startDragging(kDragPresets, this, juce::ScaledImage(image), false,
                             new juce::Point<int>(-mouse.x, -grabbedY - mouse.y));
    mItemDraggedRestricted();
}

// ----- Dropping in -------------------------------------------------------------------------------

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    juce::Component* source = details.sourceComponent.get();
    if (source == nullptr)
        return false;
    if (source == this)
        return true;
    return dynamic_cast<IPresetDragSource*>(source) != nullptr && details.description.toString() != kDragPresets;
}

int PlaylistComponent::GetItemIndexAt(juce::Point<int> position, bool before) const
{
    if (mItems.empty())
        return -2;
    int top = 0;
    int last = -1;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const Button& entry = *mItems[i];
        if (!entry.isVisible())
            continue;
        last = static_cast<int>(i);
        if (position.y >= top && position.y < entry.getBottom() && position.x >= 0 && position.x < getWidth())
        {
            int r = last;
            if (position.y < entry.getY() + entry.getHeight() / 2
                && (selectionKind == kSongs || (selectionKind == kPresets && last > 0)))
                r = last - 1;
            if (before && position.y < entry.getHeight() / 2)
                --r;
            return r;
        }
        top = entry.getBottom();
    }
    if (last < 0 || (position.y < getHeight() && position.y < top))
        return -2;
    return last;
}

int PlaylistComponent::GetDropIndex(const SourceDetails& details) const
{
    const int r = GetItemIndexAt(details.localPosition, true);
    if (r < -1)
        return -2;
    const int lastIndex = static_cast<int>(mItems.size()) - 1;
    if (selectionKind != kSongs || !dragOver || r == lastIndex)
        return r;
    // Songs go between songs: the nearer of the two headers around the place.
    int h1 = -1;
    for (int i = std::max(r, 0); i >= 0; --i)
        if (KindOf(i) == kSongs)
        {
            h1 = i;
            break;
        }
    if (h1 < 0)
        for (int i = 0; i <= lastIndex && h1 < 0; ++i)
            if (KindOf(i) == kSongs)
                h1 = i;
    if (h1 < 0)
        return r;
    int h2 = h1;
    for (int i = h1 + 1; i <= lastIndex; ++i)
        if (KindOf(i) == kSongs)
        {
            h2 = i;
            break;
        }
    const int y = details.localPosition.y;
    const int top1 = mItems[static_cast<std::size_t>(h1)]->getY();
    const int top2 = mItems[static_cast<std::size_t>(h2)]->getY();
    return (y - top1 < top2 - y ? h1 : h2) - 1;
}

void PlaylistComponent::PlaceDropLine(int y)
{
    SmartComponent& line = GetDropLine();
    y = y < 1 ? 0 : std::min(y - 1, getHeight() - 3);
    line.setBounds(0, y, getWidth(), 3);
    line.setVisible(true);
    line.toFront(false);
}

void PlaylistComponent::HighlightTargetSlots(const SourceDetails& details, int count)
{
    ShowSelection();
    if (mController == nullptr)
        return;
    const int a = GetItemIndexAt(details.localPosition, false);
    const int c = a >= 0 ? mController->GetSongOfItem(a).idx : -1;
    int header = -1;
    for (int i = a; i >= 0 && header < 0; --i)
        if (KindOf(i) == kSongs)
            header = i;
    if (c < 0 || header < 0 || a <= header || count <= 0)
        return;
    if ((a - header - 1) + count > mController->GetFixedPresetCount().value_or(0))
        return;
    for (int i = a; i < a + count && i < static_cast<int>(mItems.size()); ++i)
    {
        mItems[static_cast<std::size_t>(i)]->mBackgroundColour = mItemHoverColour;
        mItems[static_cast<std::size_t>(i)]->repaint();
    }
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    dragOver = true;
    if (mController == nullptr)
        return;
    juce::Component* sourceComponent = details.sourceComponent.get();
    auto* source = dynamic_cast<IPresetDragSource*>(sourceComponent);
    const bool fixed = mController->HasFixedLayout();
    if (sourceComponent == this && !mCachedPresetsValid)
    {
        if (fixed && dragSourcePlaylist != mController->GetCurrentPlaylistName())
            HighlightTargetSlots(details, static_cast<int>(mController->GetClipboard().size()));
        else if (const int d = GetDropIndex(details); d < -1 || d >= static_cast<int>(mItems.size()))
            GetDropLine().setVisible(false);
        else
            PlaceDropLine(d < 0 ? 0 : mItems[static_cast<std::size_t>(d)]->getBottom());
    }
    else if (source != nullptr)
    {
        if (fixed)
            HighlightTargetSlots(details, source->CountDraggedPresets());
        else
        {
            const int r = GetItemIndexAt(details.localPosition, true);
            dropTargetSong = -1;
            for (int i = r; i >= 0 && dropTargetSong < 0; --i)
                if (KindOf(i) == kSongs)
                    dropTargetSong = i;
            ShowSelection();
            if (r < 0)
            {
                dropTargetSong = -1;
                GetDropLine().setVisible(false);
            }
            else
            {
                const int lastIndex = static_cast<int>(mItems.size()) - 1;
                PlaceDropLine(r >= lastIndex ? mItems.back()->getBottom()
                                             : mItems[static_cast<std::size_t>(r + 1)]->getY());
            }
        }
    }
    if (mZoomable != nullptr)
        mZoomable->AutoScrollOnDrag(mZoomable->getLocalPoint(this, details.localPosition).y);
    repaint();
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    dropTargetSong = -1;
    ShowSelection();
    GetDropLine().setVisible(false);
    dragOver = false;
    repaint();
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    RunGuardingDatabase("PlaylistComponent::itemDropped", DatabaseCaller::kUser, [&] {
        mItemDropped();
        juce::Component* sourceComponent = details.sourceComponent.get();
        auto* source = dynamic_cast<IPresetDragSource*>(sourceComponent);
        if (sourceComponent == this && !mCachedPresetsValid)
        {
            if (const int index = GetDropIndex(details); index >= -1)
                MoveSelectionTo(index);
        }
        else if (source != nullptr)
            DropPresets(details, *source);
        itemDragExit(details);
        if (sourceComponent != nullptr)
            sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
    });
}

void PlaylistComponent::MoveSelectionTo(int index)
{
    if (index < -1 || mController == nullptr)
        return;
    const std::string playlist = mController->GetCurrentPlaylistName();
    if (selectionKind == kPresets)
    {
        if (dragSourcePlaylist == playlist)
        {
            std::vector<SPlaylistItem> items = mController->GetItems();
            mController->MovePresets(playlist, items, mController->GetItemsAt(mSelection), index);
        }
        else
            mController->PasteCopiedElements(index, std::string());
    }
    else if (selectionKind == kSongs)
    {
        std::vector<SSongInfo> songs = mController->GetSongs();
        mController->MoveSongs(playlist, songs, mController->GetSongsAt(mSelection),
                               mController->GetSongOfItem(index).idx);
    }
    Reload();
}

void PlaylistComponent::DropPresets(const SourceDetails& details, IPresetDragSource& source)
{
    const int a = GetDropIndex(details);
    if (a < -1 || mController == nullptr)
        return;
    const std::string playlist = mController->GetCurrentPlaylistName();
    if (playlist.empty())
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    source.WithDraggedPresets([self, a, playlist](std::vector<PresetData> presets) {
        if (self != nullptr)
            self->InsertDroppedPresets(std::move(presets), playlist, a);
    });
}

void PlaylistComponent::InsertDroppedPresets(std::vector<PresetData> presets, const std::string& playlist, int a)
{
    if (mController == nullptr || presets.empty())
        return;
    if (mController->GetCurrentPlaylistName() != playlist)
    {
        KLOG("playlists", kLogWarning, GetName(), ": the playlist ", playlist,
             " is no longer shown when its dropped presets came; nothing added");
        return;
    }
    if (mController->HasFixedLayout())
    {
        mController->InsertPresets(std::move(presets), playlist, a);
        Reload();
        return;
    }
    const int before = static_cast<int>(mController->GetItems().size());
    mController->InsertPresets(std::move(presets), playlist, -1);
    Reload();
    // The presets were appended (those whose files were found): they move to the drop place,
    // after the first song header at the least, where presets can stand.
    const int count = static_cast<int>(mController->GetItems().size());
    const int added = count - before;
    const int target = std::max(a, 0);
    if (added <= 0 || target >= count - added - 1)
        return;
    std::set<int32_t> appended;
    for (int i = count - added; i < count; ++i)
        appended.insert(i);
    std::vector<SPlaylistItem> items = mController->GetItems();
    mController->MovePresets(playlist, items, mController->GetItemsAt(appended), target);
    Reload();
}
} // namespace Korvane::JuceKorvaneLib
