#include "UserPresets/PlaylistsMenu.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"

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
/// The icon font's glyph on the OK button of a renaming popup (U+E9FE).
constexpr const char* kPlaylistRenameGlyph = "\xEE\xA7\xBE";
constexpr int kPlaylistMenuNameLength = 32;
constexpr int kPlaylistDragThreshold = 6;
} // namespace

PlaylistDetailComponent::PlaylistDetailComponent(const std::string& componentName, const SPlaylistInfo& playlist)
    : Button(componentName, 1), mPlaylistName(playlist.name), mPlaylistIndex(playlist.idx)
{
    SetText(playlist.name);
    setTitle(playlist.name);
}

PlaylistsMenu::PlaylistsMenu(const std::string& name, IPresetManager& presetManager, IPlaylistController* controller)
    : UserPresetsViewBase(name), mPresetManager(presetManager), mController(controller)
{
    RegisterSignal("OpenPlaylistsView", e_void_void, &mOpenPlaylistsView);
    RegisterSignal("OpenAllSoundsView", e_void_void, &mOpenAllSoundsView);
    RegisterSlot<void()>("ExitPlaylists", e_void_void, [this] {
        if (mController != nullptr)
            mController->ExitPlaylists();
    });
    RegisterSlot<void()>("RenameCurrentPlaylist", e_void_void, [this] {
        if (mController != nullptr)
            OpenPopupRenamePlaylist(mController->GetCurrentPlaylistName());
    });
    RegisterSlot<void()>("DeleteCurrentPlaylist", e_void_void, [this] {
        if (mController != nullptr)
            OpenPopupDeletePlaylist(mController->GetCurrentPlaylistName());
    });
    RegisterSlot<void()>("ExportCurrentPlaylist", e_void_void, [this] {
        if (mController != nullptr)
            ExportPlaylist(mController->GetCurrentPlaylistName());
    });
    RegisterSlot<void()>("DragEnded", e_void_void, [this] { EndDrag(); });
    if (mController != nullptr)
    {
        // Attaching tells the menu of an open playlist ("OpenPlaylistsView").
        mController->SetPlaylistsMenu(this);
        mController->ReloadPlaylists();
    }
}

PlaylistsMenu::~PlaylistsMenu()
{
    stopTimer();
    if (mController != nullptr)
        mController->SetPlaylistsMenu(nullptr);
}

std::unique_ptr<PlaylistsMenu> PlaylistsMenu::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     SShared& shared)
{
    PresetBrowserController* browser =
        shared.mPresetManager != nullptr ? shared.mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto menu = std::make_unique<PlaylistsMenu>(name, *shared.mPresetManager, browser->GetPlaylistController());
    menu->ReadListAttributes(node, shared);
    menu->entryIcon = Button::GetIconAttribute(node, shared);
    return menu;
}

void PlaylistsMenu::Register()
{
    ComponentFactory::AddComponent("playlistsmenu", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

void PlaylistsMenu::UpdatePlaylists(bool rebuild)
{
    if (rebuild && mController != nullptr)
    {
        ClearItems();
        openedIndex = -1;
        for (const SPlaylistInfo& playlist : mController->GetPlaylists())
        {
            auto entry =
                std::make_unique<PlaylistDetailComponent>(GetName() + "_Item_" + std::to_string(mItems.size()), playlist);
            if (!entryIcon.text.empty())
                Button::SetIconAttributes(*entry, entryIcon);
            AddItem(std::move(entry));
        }
    }
    UpdateLayout();
}

void PlaylistsMenu::SetOpenedPlaylist(int32_t index)
{
    openedIndex = index;
    ShowSelection();
}

void PlaylistsMenu::PlaylistOpened() { mOpenPlaylistsView(); }

void PlaylistsMenu::ShowSelection()
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(IsEntrySelected(static_cast<int>(i)));
    repaint();
}

bool PlaylistsMenu::IsEntrySelected(int index) const
{
    if (openedIndex >= 0)
        return index == openedIndex;
    if (dragOverEntry)
        return index == dropTargetEntry;
    if (mController != nullptr && mController->IsMenuShowingPlaylist()
        && !mController->GetCurrentPlaylistName().empty())
        return index >= 0 && index < static_cast<int>(mController->GetPlaylists().size())
            && mController->GetPlaylist(index).name == mController->GetCurrentPlaylistName();
    return false;
}

void PlaylistsMenu::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float zoom = GetZoomFactor();
    const int height = static_cast<int>(zoom * static_cast<float>(mItemHeight));
    int y = 0;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        Button& entry = *mItems[i];
        if (!entry.isVisible())
            continue;
        entry.mFont = mFont.withHeight(std::clamp(mFont.getHeight() * zoom, 0.1f, 10000.0f));
        entry.setBounds(0, y, getWidth(), height);
        y += height;
        if (i + 1 < mItems.size())
            y += static_cast<int>(zoom * mItemSpacing);
    }
    if (y >= 1 && y != getHeight())
        setSize(getWidth(), y);
    ShowSelection();
}

void PlaylistsMenu::InitAfterAllGUILoaded()
{
    UserPresetsViewBase::InitAfterAllGUILoaded();
    setVisible(true);
    if (mController == nullptr)
        return;
    UpdatePlaylists(true);
    if (mController->IsMenuShowingPlaylist())
        mOpenPlaylistsView();
}

void PlaylistsMenu::OpenPlaylist(int index)
{
    if (mController == nullptr || index < 0 || index >= static_cast<int>(mController->GetPlaylists().size()))
        return;
    const SPlaylistInfo playlist = mController->GetPlaylist(index);
    if (!playlist.name.empty())
        mController->SetPlaylist(playlist.name);
    UpdateLayout();
}

void PlaylistsMenu::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* entry = dynamic_cast<Button*>(component);
    const int index = IndexOfItem(entry);
    if (entry == nullptr || index < 0)
        return;
    openedIndex = -1;
    RunGuardingDatabase("PlaylistsMenu::onSmartComponentClicked", DatabaseCaller::kUser, [&] {
        if (event.mods.isPopupMenu())
            ShowEntryMenu(*entry);
        else if (!event.mouseWasDraggedSinceMouseDown())
            OpenPlaylist(index);
        ShowSelection();
        if (mController != nullptr)
            mController->OnPlaylistsMenuClicked();
    });
}

void PlaylistsMenu::ShowEntryMenu(Button& entry)
{
    auto* playlist = dynamic_cast<PlaylistDetailComponent*>(&entry);
    if (playlist == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "Rename");
    menu.addItem(2, "Duplicate");
    menu.addItem(3, "Delete");
    menu.addItem(4, "Export");
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    const std::string name = playlist->mPlaylistName;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&entry), [self, name](int result) {
        if (self == nullptr)
            return;
        RunGuardingDatabase("PlaylistsMenu::ShowEntryMenu", DatabaseCaller::kUser, [&] {
            if (result == 1)
                self->OpenPopupRenamePlaylist(name);
            else if (result == 2)
                self->OpenPopupDuplicatePlaylist(name);
            else if (result == 3)
                self->OpenPopupDeletePlaylist(name);
            else if (result == 4)
                self->ExportPlaylist(name);
        });
    });
}

void PlaylistsMenu::ShowError(const std::string& error)
{
    // The name popup closes first; the refusal shows afterwards.
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    juce::MessageManager::callAsync([self, error] {
        if (self != nullptr)
            self->OpenMessagePopup("Error", error, false);
    });
}

void PlaylistsMenu::OpenNamePopup(const std::string& title, const std::string& name, bool rename)
{
    if (mController == nullptr || mTextInputPopup == nullptr || name.empty())
        return;
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    mTextInputPopup->Setup(
        [self, name, rename](const std::string& text) {
            if (self != nullptr)
                rename ? self->RenamePlaylist(name, text) : self->DuplicatePlaylist(name, text);
            return true;
        },
        name, title, kPlaylistRenameGlyph, kPlaylistMenuNameLength);
    mTextInputPopup->Open();
}

void PlaylistsMenu::OpenPopupRenamePlaylist(const std::string& name)
{
    if (mController != nullptr)
        OpenNamePopup("Rename " + mController->GetPlaylistWord(false), name, true);
}

void PlaylistsMenu::OpenPopupDuplicatePlaylist(const std::string& name)
{
    if (mController != nullptr)
        OpenNamePopup("Duplicate " + mController->GetPlaylistWord(false), name, false);
}

void PlaylistsMenu::RenamePlaylist(const std::string& oldName, const std::string& newName)
{
    std::string error;
    if (mController != nullptr && oldName != newName && !mController->RenamePlaylist(oldName, newName, error))
        ShowError(error);
}

void PlaylistsMenu::DuplicatePlaylist(const std::string& name, const std::string& newName)
{
    std::string error;
    if (mController != nullptr && !mController->DuplicatePlaylist(name, newName, error))
        ShowError(error);
}

void PlaylistsMenu::OpenPopupDeletePlaylist(const std::string& name)
{
    if (mController == nullptr || mMessagePopup == nullptr || name.empty())
        return;
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete");
    mMessagePopup->SetMessage("Are you sure you want to delete " + name + " ?");
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(0, "Ok", [self, name] {
        if (self != nullptr)
            self->DeletePlaylist(name);
        return true;
    }, true, true);
    mMessagePopup->Open();
}

void PlaylistsMenu::DeletePlaylist(const std::string& name)
{
    if (mController == nullptr)
        return;
    mController->DeletePlaylist(name);
    if (!mController->GetCurrentPlaylistName().empty())
        mOpenAllSoundsView();
}

void PlaylistsMenu::ExportPlaylist(const std::string& name)
{
    if (mController == nullptr || name.empty())
        return;
    const std::string kind = mController->GetPlaylistWord(false);
    OpenMessagePopup("Export " + kind, "Exporting, please wait . . .", true);
    const juce::File proposed =
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(juce::String(name));
    auto chooser = std::make_shared<juce::FileChooser>("Export " + kind + " " + name, proposed,
                                                       "*" + mController->GetFileExtension());
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync(flags, [self, chooser, name](const juce::FileChooser& done) {
        if (self == nullptr)
            return;
        const juce::File file = done.getResult();
        MessagePopup* popup = self->mMessagePopup;
        if (file == juce::File())
        {
            if (popup != nullptr)
                popup->Close();
            return;
        }
        if (self->mController != nullptr
            && self->mController->Export(name, file.getFullPathName().toStdString(), name))
        {
            if (popup != nullptr)
                popup->Close();
            return;
        }
        self->OpenMessagePopup("Error", "An error occured while exporting the bank.", false);
    });
}

int PlaylistsMenu::EntryIndexAt(int y) const
{
    if (mItems.empty())
        return -2;
    int top = 0;
    int last = -2;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const Button& entry = *mItems[i];
        if (!entry.isVisible())
            continue;
        last = static_cast<int>(i);
        if (y >= top && y < entry.getBottom())
            return y < entry.getY() + entry.getHeight() / 2 ? last - 1 : last;
        top = entry.getBottom();
    }
    return y >= top ? last : -2;
}

bool PlaylistsMenu::AddDroppedPresets(IPresetDragSource& source, int index)
{
    if (mController == nullptr || index < 0 || index >= static_cast<int>(mController->GetPlaylists().size()))
        return false;
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    source.WithDraggedPresets([self, playlist = mController->GetPlaylist(index).name](std::vector<PresetData> presets) {
        if (self != nullptr && self->mController != nullptr)
            self->mController->InsertPresets(std::move(presets), playlist, -1);
    });
    return true;
}

void PlaylistsMenu::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* entry = dynamic_cast<Button*>(component);
    const int index = IndexOfItem(entry);
    if (entry == nullptr || index < 0
        || std::lround(event.getDistanceFromDragStart()) <= kPlaylistDragThreshold)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || !mPressDrag.Claim(event))
        return;
    mSelection = {index};
    anchorIndex = index;
    ShowSelection();
    juce::Image image(juce::Image::ARGB, std::max(1, entry->getWidth()), std::max(1, entry->getHeight()), true);
    {
        juce::Graphics g(image);
        entry->paintEntireComponent(g, false);
    }
    image.multiplyAllAlphas(0.7f);
    const juce::Point<int> mouse = event.getEventRelativeTo(entry).getPosition();
    container->startDragging(kDragPlaylists, this, juce::ScaledImage(image), false,
                             new juce::Point<int>(-mouse.x, -(entry->getHeight() + mouse.y)));
}

bool PlaylistsMenu::isInterestedInDragSource(const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
        return true;
    auto* source = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
    return source != nullptr && source->CountDraggedPresets() > 0;
}

void PlaylistsMenu::itemDragEnter(const SourceDetails&)
{
    dropTargetEntry = -1;
    dragOverEntry = false;
    ShowSelection();
}

void PlaylistsMenu::itemDragMove(const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
    {
        const int i = EntryIndexAt(details.localPosition.y);
        SmartComponent& line = GetDropLine();
        if (i >= static_cast<int>(mItems.size()))
        {
            line.setVisible(false);
            return;
        }
        int y = i < 0 ? 0 : mItems[static_cast<std::size_t>(i)]->getBottom();
        y = y < 1 ? 0 : std::min(y - 1, getHeight() - 3);
        line.setBounds(0, y, getWidth(), 3);
        line.setVisible(true);
        line.toFront(false);
        return;
    }
    int under = -1;
    for (std::size_t i = 0; i < mItems.size() && under < 0; ++i)
        if (dynamic_cast<PlaylistDetailComponent*>(mItems[i].get()) != nullptr
            && mItems[i]->getBounds().contains(details.localPosition))
            under = static_cast<int>(i);
    if (under >= 0)
    {
        if (under == hoverOpenedEntry)
            return;
        if (under != dropTargetEntry || !dragOverEntry)
        {
            dropTargetEntry = under;
            dragOverEntry = true;
            ShowSelection();
            dragSource = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
            startTimer(kHoverOpenMs);
            if (juce::Component* source = details.sourceComponent.get())
                source->setMouseCursor(juce::MouseCursor::CopyingCursor);
        }
        return;
    }
    stopTimer();
    dropTargetEntry = -1;
    dragOverEntry = false;
    ShowSelection();
}

void PlaylistsMenu::timerCallback()
{
    RunGuardingDatabase("PlaylistsMenu::timerCallback", DatabaseCaller::kUser, [&] {
        stopTimer();
        if (dragOverEntry && dragSource != nullptr && dropTargetEntry >= 0)
        {
            hoverOpenedEntry = dropTargetEntry;
            OpenPlaylist(dropTargetEntry);
        }
    });
}

void PlaylistsMenu::EndDrag()
{
    GetDropLine().setVisible(false);
    dropTargetEntry = -1;
    dragOverEntry = false;
    hoverOpenedEntry = -1;
    dragSource = nullptr;
    ShowSelection();
}

void PlaylistsMenu::itemDragExit(const SourceDetails& details)
{
    stopTimer();
    if (juce::Component* source = details.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    EndDrag();
}

void PlaylistsMenu::itemDropped(const SourceDetails& details)
{
    RunGuardingDatabase("PlaylistsMenu::itemDropped", DatabaseCaller::kUser, [&] {
        stopTimer();
        juce::Component* sourceComponent = details.sourceComponent.get();
        if (sourceComponent != nullptr)
            sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
        hoverOpenedEntry = -1;
        if (sourceComponent == this)
        {
            GetDropLine().setVisible(false);
            if (mController != nullptr && anchorIndex >= 0
                && anchorIndex < static_cast<int>(mController->GetPlaylists().size()))
                mController->MovePlaylist(mController->GetPlaylist(anchorIndex).idx, EntryIndexAt(details.localPosition.y));
        }
        else if (dragOverEntry && dropTargetEntry >= 0)
        {
            // The source is read from the drag itself: the one noted on entering may be gone.
            if (auto* source = dynamic_cast<IPresetDragSource*>(sourceComponent))
                AddDroppedPresets(*source, dropTargetEntry);
        }
        EndDrag();
    });
}
} // namespace Korvane::JuceKorvaneLib
