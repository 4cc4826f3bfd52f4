#include "UserPresets/PlaylistLivePanel.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "widgets/MenuRunner.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>

#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kLiveSongViewport = "Playlist Live Viewport";
constexpr const char* kLivePresetColumn = "Live Playlist Component";
constexpr const char* kLiveMenuButton = "Stage Choose Playlist Menu Button";

SmartComponent& LiveRootOf(SmartComponent& component)
{
    SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    return *root;
}

/// Scrolls the container so that the row sits in the middle of it, unless it is wholly visible.
void CentreLiveRow(ZoomableComponent& container, const juce::Component& row)
{
    KorvaneViewport& viewport = container.GetViewport();
    juce::Component* viewed = viewport.getViewedComponent();
    if (viewed == nullptr || row.getParentComponent() == nullptr)
        return;
    const juce::Rectangle<int> area = viewed->getLocalArea(row.getParentComponent(), row.getBounds());
    if (viewport.getViewArea().contains(area))
        return;
    viewport.setViewPosition(viewport.getViewPositionX(), area.getY() + area.getHeight() / 2 - container.getHeight() / 2);
}
} // namespace

PlaylistLivePanel::PlaylistLivePanel(const std::string& name, IPresetManager& presetManager)
    : SmartComponent(name), mPresetManager(presetManager)
{
    PresetBrowserController* browser = presetManager.FindPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mPlaylistController = browser->GetPlaylistController();
    RegisterSignal("song-name-changed", e_void_string, &mSongNameChanged);
    RegisterSignal("preset-name-changed", e_void_string, &mPresetNameChanged);
    RegisterSignal("preset-comments-changed", e_void_string, &mPresetCommentsChanged);
    RegisterSignal("song-preset-name-changed", e_void_string, &mSongPresetNameChanged);
    RegisterSlot<void()>("previous-preset", e_void_void, [this] { PreviousPreset(); });
    RegisterSlot<void()>("next-preset", e_void_void, [this] { NextPreset(); });
    RegisterSlot<void()>("previous-song", e_void_void, [this] { PreviousSong(); });
    RegisterSlot<void()>("next-song", e_void_void, [this] { NextSong(); });
    setWantsKeyboardFocus(true);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    if (mAttached && mPlaylistController != nullptr)
        mPlaylistController->RemoveView(this);
    if (PlaylistLiveComponent* column = mPresetColumn.getComponent())
    {
        for (const auto& button : column->GetPresetButtons())
            button->RemoveListener(this);
        column->RemoveListener(this);
    }
    if (SmartComponent* button = mMenuButton.getComponent())
        button->RemoveListener(this);
    for (auto& song : mSongButtons)
    {
        song->RemoveListener(this);
        removeChildComponent(song.get());
    }
}

std::unique_ptr<PlaylistLivePanel> PlaylistLivePanel::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                             SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto panel = std::make_unique<PlaylistLivePanel>(name, *shared.mPresetManager);
    panel->PlaylistLiveItemAttributes::Read(node, shared);
    return panel;
}

void PlaylistLivePanel::Register()
{
    ComponentFactory::AddComponent("liveplaylistpanel", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
    PlaylistLiveComponent::Register();
}

void PlaylistLivePanel::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    setVisible(true);
    SmartComponent& root = LiveRootOf(*this);
    auto* viewport = dynamic_cast<ZoomableComponent*>(root.GetChildComponent(kLiveSongViewport, true));
    if (viewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLivePanel.", "InitAfterAllGUILoaded", __LINE__);
    auto* column = dynamic_cast<PlaylistLiveComponent*>(root.GetChildComponent(kLivePresetColumn, true));
    if (column == nullptr)
        throw CException("Cannot find \"Live Playlist Component\" for PlaylistLivePanel.", "InitAfterAllGUILoaded",
                         __LINE__);
    SmartComponent* menuButton = root.GetChildComponent(kLiveMenuButton, true);
    if (menuButton == nullptr)
        throw CException("Cannot find \"Stage Choose Playlist Menu Button\" button for PlaylistLivePanel.",
                         "InitAfterAllGUILoaded", __LINE__);
    mSongViewport = viewport;
    mPresetColumn = column;
    mMenuButton = menuButton;
    column->AddListener(this);
    menuButton->AddListener(this);
    if (mPlaylistController != nullptr && !mAttached)
    {
        mPlaylistController->AddView(this);
        mAttached = true;
    }
    Reload();
}

void PlaylistLivePanel::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Sizing the column to its rows resizes the panel, which lays it out again: once is enough.
    if (!mReloading)
        Reload();
}

void PlaylistLivePanel::ItemsReloaded() { Reload(); }

void PlaylistLivePanel::Reload()
{
    const juce::ScopedValueSetter<bool> reloading(mReloading, true);
    PlaylistLiveComponent* column = mPresetColumn.getComponent();
    if (column != nullptr)
        for (const auto& button : column->GetPresetButtons())
            button->RemoveListener(this);
    for (auto& song : mSongButtons)
    {
        song->RemoveListener(this);
        removeChildComponent(song.get());
    }
    mSongButtons.clear();

    const std::vector<SSongInfo> noSongs;
    const std::vector<SSongInfo>& songs = mPlaylistController != nullptr ? mPlaylistController->GetSongs() : noSongs;
    for (std::size_t i = 0; i < songs.size(); ++i)
    {
        auto button = std::make_unique<PlaylistLiveItem>(songs[i].name);
        button->SetLabel(songs[i].name);
        button->SetToggleState(static_cast<int32_t>(i) == mDisplayedSong);
        addChildComponent(button.get());
        button->AddListener(this);
        mSongButtons.push_back(std::move(button));
    }

    if (mDisplayedSong < 0 || static_cast<std::size_t>(mDisplayedSong) >= songs.size())
    {
        if (column != nullptr)
            column->SetSong({}, -1, {});
        mSongNameChanged(std::string());
    }
    else
    {
        const SSongInfo& song = songs[static_cast<std::size_t>(mDisplayedSong)];
        if (column != nullptr)
            column->SetSong(song.name, mDisplayedSong, song.presets);
        mSongNameChanged(song.name);
        if (mPendingCue)
        {
            mPendingCue = false;
            CuedItemChanged(mPlaylistController->GetCuedItem());
        }
    }
    if (column != nullptr)
        for (const auto& button : column->GetPresetButtons())
            button->AddListener(this);

    CurrentItemChanged(mPlaylistController != nullptr ? mPlaylistController->GetCurrentItem() : -1);

    std::vector<PlaylistLiveRow*> rows;
    rows.reserve(mSongButtons.size());
    for (const auto& button : mSongButtons)
        rows.push_back(button.get());
    LayOutLiveRows(*this, *this, rows);
    repaint();
}

std::string PlaylistLivePanel::DisplayedSongName() const
{
    if (mPlaylistController == nullptr)
        return {};
    const std::vector<SSongInfo>& songs = mPlaylistController->GetSongs();
    if (mDisplayedSong < 0 || static_cast<std::size_t>(mDisplayedSong) >= songs.size())
        return {};
    return songs[static_cast<std::size_t>(mDisplayedSong)].name;
}

void PlaylistLivePanel::CurrentItemChanged(int32_t index)
{
    (void)index; // the controller's own current item is the one shown
    PlaylistLiveComponent* column = mPresetColumn.getComponent();
    if (column != nullptr)
        for (const auto& button : column->GetPresetButtons())
            if (button->GetToggleState())
                button->SetToggleState(false);

    std::string presetName;
    if (mPlaylistController != nullptr)
    {
        const int32_t current = mPlaylistController->GetCurrentItem();
        const SSongInfo song = mPlaylistController->GetSongOfItem(current);
        const SSongPresetInfo preset = mPlaylistController->GetPresetOfItem(current);
        if (song.idx != mDisplayedSong || song.idx < 0 || preset.idx < 0)
            mPresetCommentsChanged(std::string());
        else
        {
            if (column != nullptr)
                if (PresetLiveComponent* button = column->FindPresetButton(preset.idx))
                    button->SetToggleState(true);
            presetName = preset.name;
            mPresetCommentsChanged(mPresetManager.GetCurrentPreset().mId.mComment);
        }
    }
    else
        mPresetCommentsChanged(std::string());
    mPresetNameChanged(presetName);
    mSongPresetNameChanged(DisplayedSongName() + " : " + presetName);
}

void PlaylistLivePanel::CuedItemChanged(int32_t index)
{
    PlaylistLiveComponent* column = mPresetColumn.getComponent();
    if (column != nullptr)
        for (const auto& button : column->GetPresetButtons())
            button->ShowBackground(button->GetToggleState() ? column->mItemBackgroundActive : column->mBackgroundColour);
    const auto [song, preset] = GetItemPosition(index);
    if (song < 0 || preset < 0)
        return;
    if (song != mDisplayedSong)
    {
        mPendingCue = true;
        return;
    }
    if (column != nullptr)
        if (PresetLiveComponent* button = column->FindPresetButton(preset))
            button->ShowBackground(button->GetToggleState() ? column->mItemBackgroundActive : column->mItemHoverColour);
}

void PlaylistLivePanel::AutoScrollToIndex(int32_t index)
{
    if (mSongViewport.getComponent() == nullptr)
        return;
    const auto [song, preset] = GetItemPosition(index);
    if (song < 0 || static_cast<std::size_t>(song) >= mSongButtons.size())
        return;
    juce::Component::SafePointer<PlaylistLivePanel> alive(this);
    juce::MessageManager::callAsync([alive, song = song, preset = preset] {
        PlaylistLivePanel* panel = alive.getComponent();
        if (panel == nullptr)
            return;
        if (song != panel->mDisplayedSong)
        {
            panel->mDisplayedSong = song;
            panel->Reload();
        }
        panel->ScrollTo(song, preset);
    });
}

void PlaylistLivePanel::ScrollTo(int32_t songNumber, int32_t presetNumber)
{
    auto* songViewport = dynamic_cast<ZoomableComponent*>(mSongViewport.getComponent());
    if (songViewport != nullptr && songNumber >= 0 && static_cast<std::size_t>(songNumber) < mSongButtons.size())
        CentreLiveRow(*songViewport, *mSongButtons[static_cast<std::size_t>(songNumber)]);
    if (presetNumber < 1)
        return;
    PlaylistLiveComponent* column = mPresetColumn.getComponent();
    if (column == nullptr || column->GetViewport() == nullptr)
        return;
    if (PresetLiveComponent* button = column->FindPresetButton(presetNumber))
        CentreLiveRow(*column->GetViewport(), *button);
}

std::pair<int32_t, int32_t> PlaylistLivePanel::GetItemPosition(int32_t itemIndex) const
{
    if (mPlaylistController == nullptr)
        return {-1, -1};
    const std::vector<SPlaylistItem>& items = mPlaylistController->GetItems();
    if (itemIndex <= 0 || static_cast<std::size_t>(itemIndex) >= items.size())
        return {-1, -1};
    const SPlaylistItem& item = items[static_cast<std::size_t>(itemIndex)];
    if (item.isSong)
        return {-1, -1};
    return {item.preset.songIdx, item.preset.idx};
}

int32_t PlaylistLivePanel::FindSongItem(int32_t songNumber) const
{
    if (mPlaylistController == nullptr)
        return -1;
    const std::vector<SPlaylistItem>& items = mPlaylistController->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].isSong && items[i].song.idx == songNumber)
            return static_cast<int32_t>(i);
    return -1;
}

void PlaylistLivePanel::ShowSong(int32_t songNumber)
{
    if (mPlaylistController == nullptr)
        return;
    const int32_t currentSong = mPlaylistController->GetSongOfItem(mPlaylistController->GetCurrentItem()).idx;
    const std::vector<SSongInfo>& songs = mPlaylistController->GetSongs();
    if (songNumber != currentSong && songNumber >= 0)
    {
        const int32_t songItem = FindSongItem(songNumber);
        if (static_cast<std::size_t>(songNumber) < songs.size() && !songs[static_cast<std::size_t>(songNumber)].presets.empty()
            && songItem >= 0)
            mPlaylistController->SetCurrentItem(songItem + 1, false);
    }
    if (songNumber != mDisplayedSong)
    {
        mDisplayedSong = songNumber;
        Reload();
    }
}

void PlaylistLivePanel::WalkToPreset(int32_t from, int32_t step)
{
    const std::vector<SPlaylistItem>& items = mPlaylistController->GetItems();
    for (int32_t i = from; i >= 0 && static_cast<std::size_t>(i) < items.size(); i += step)
    {
        if (!items[static_cast<std::size_t>(i)].isSong)
        {
            mPlaylistController->SetCurrentItem(i, false);
            return;
        }
        mPlaylistController->PlaceCurrentItem(i);
    }
}

void PlaylistLivePanel::PreviousPreset()
{
    if (mPlaylistController == nullptr)
        return;
    const int32_t current = mPlaylistController->GetCurrentItem();
    if (current <= 0)
        return;
    WalkToPreset(current - 1, -1);
}

void PlaylistLivePanel::NextPreset()
{
    if (mPlaylistController == nullptr)
        return;
    const int32_t current = mPlaylistController->GetCurrentItem();
    const auto last = static_cast<int32_t>(mPlaylistController->GetItems().size()) - 1;
    if (current >= last)
        return;
    WalkToPreset(current + 1, 1);
}

void PlaylistLivePanel::PreviousSong()
{
    if (mDisplayedSong > 0)
        ShowSong(mDisplayedSong - 1);
}

void PlaylistLivePanel::NextSong()
{
    if (mPlaylistController != nullptr &&
        static_cast<std::size_t>(mDisplayedSong) + 1 < mPlaylistController->GetSongs().size() && mDisplayedSong >= -1)
        ShowSong(mDisplayedSong + 1);
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("PlaylistLivePanel::keyPressed", DatabaseCaller::kUser, true, [&] {
        const juce::ModifierKeys mods = key.getModifiers();
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;
        if (key.getKeyCode() == juce::KeyPress::upKey)
        {
            PreviousPreset();
            return true;
        }
        if (key.getKeyCode() == juce::KeyPress::downKey)
        {
            NextPreset();
            return true;
        }
        return false;
    });
}

void PlaylistLivePanel::OpenPlaylistsMenu()
{
    if (mPlaylistController == nullptr)
        return;
    const std::vector<SPlaylistInfo> playlists = mPlaylistController->GetPlaylists();
    const std::string current = mPlaylistController->GetCurrentPlaylistName();
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < playlists.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, playlists[i].name, true, playlists[i].name == current);
    juce::PopupMenu::Options options;
    if (SmartComponent* button = mMenuButton.getComponent())
        options = options.withTargetComponent(button);
    juce::Component::SafePointer<PlaylistLivePanel> alive(this);
    ShowPopupMenuAsync(menu, options, [alive, playlists](int chosen) {
        PlaylistLivePanel* panel = alive.getComponent();
        if (panel == nullptr || panel->mPlaylistController == nullptr || chosen < 1 ||
            static_cast<std::size_t>(chosen) > playlists.size())
            return;
        // Another playlist may have been opened while the menu was open.
        const std::string& name = playlists[static_cast<std::size_t>(chosen) - 1].name;
        if (name == panel->mPlaylistController->GetCurrentPlaylistName())
            return;
        panel->mPlaylistController->SetPlaylist(name);
        panel->NextPreset();
    });
}

void PlaylistLivePanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    (void)event;
    if (component == nullptr || mPlaylistController == nullptr)
        return;
    if (component == mMenuButton.getComponent())
    {
        OpenPlaylistsMenu();
        return;
    }
    if (auto* preset = dynamic_cast<PresetLiveComponent*>(component))
    {
        const int32_t song = preset->mSongNumber;
        const int32_t number = preset->mPresetNumber;
        const std::vector<SSongInfo>& songs = mPlaylistController->GetSongs();
        if (song < 0 || number < 0 || static_cast<std::size_t>(song) >= songs.size() ||
            static_cast<std::size_t>(number) >= songs[static_cast<std::size_t>(song)].presets.size())
            return;
        if (const int32_t songItem = FindSongItem(song); songItem >= 0)
            mPlaylistController->SetCurrentItem(songItem + 1 + number, false);
        return;
    }
    for (std::size_t i = 0; i < mSongButtons.size(); ++i)
        if (mSongButtons[i].get() == component)
        {
            juce::Component::SafePointer<PlaylistLivePanel> alive(this);
            juce::MessageManager::callAsync([alive, song = static_cast<int32_t>(i)] {
                if (PlaylistLivePanel* panel = alive.getComponent())
                    panel->ShowSong(song);
            });
            return;
        }
}

void PlaylistLivePanel::onSmartComponentDeleted(SmartComponent* component)
{
    if (PlaylistLiveComponent* column = mPresetColumn.getComponent(); column != nullptr && component == column)
    {
        for (const auto& button : column->GetPresetButtons())
            button->RemoveListener(this);
        mPresetColumn = nullptr;
    }
    if (component != nullptr && component == mMenuButton.getComponent())
        mMenuButton = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
