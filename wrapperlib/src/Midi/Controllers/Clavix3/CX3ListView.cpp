#include "Midi/Controllers/Clavix3/CX3ListView.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"

#include <CLog.h>

#include <cctype>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

CX3PlaylistView::CX3PlaylistView(std::string_view name, OutputHWManager& manager) : CX3ListView(name, "Playlists", manager)
{
    for (const std::string& playlist : manager.GetPlaylistNames())
        AddItem({playlist, {}, std::nullopt});
}

bool CX3PlaylistView::SelectElement(uint64_t)
{
    KLOG("controllers", kLogWarning, "SetActivePlaylist: TODO: setting active playlist not implemented");
    return false;
}

CX3MoreMenu::CX3MoreMenu(std::string_view name, OutputHWManager& manager, bool multi)
    : CX3ListView(name, "Edit preset", manager), mMulti(multi)
{
    RegisterSlot<void(int)>("SetIsMulti", e_void_int, [this](int v) {
        mMulti = v > 0;
        ResetListState(mMulti);
    });
    if (MidiControllerBrowser* browser = GetBrowser())
        mPresetChanged = browser->mPresetChangedSignal.connect([this] { UpdateTitle(); });
    ResetListState(mMulti);
}

CX3MoreMenu::~CX3MoreMenu()
{
    ReleaseLifeToken();
}

void CX3MoreMenu::UpdateTitle()
{
    OutputHWManager& manager = GetBrowser()->GetManager();
    std::string title = manager.GetPresetNameForScreen(manager.GetShownPreset());
    // The text is 7-bit already; each character goes through toupper as an unsigned char.
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    mState.mTitle = title;
    Display(false);
}

void CX3MoreMenu::ResetListState(bool multi)
{
    UpdateTitle();
    ClearItems();
    MidiControllerBrowser* browser = GetBrowser();
    const auto row = [this](const char* text, std::function<bool()> action) { AddItem({text, std::move(action), std::nullopt}); };
    row("EDIT PRESET", [browser] {
        browser->ShowPresetEditing();
        return true;
    });
    if (multi)
    {
        row("REPLACE PART 1", [browser] {
            browser->SetHotswappedSlot(1);
            return true;
        });
        row("REPLACE PART 2", [browser] {
            browser->SetHotswappedSlot(2);
            return true;
        });
        row("REMOVE PART 2", [browser] {
            browser->ShowPartRemoval();
            return true;
        });
    }
    else
        row("ADD PART 2", [browser] {
            browser->SetHotswappedSlot(2);
            return true;
        });
    row("KEYBOARD SETTINGS", [browser] {
        browser->ShowKeyboardSettings();
        return true;
    });
    mState.mEnabled = true;
    if (IsBuilt())
        Display(false);
}

bool CX3MoreMenu::SelectElement(uint64_t index)
{
    if (index >= mState.mItems.size())
        return false;
    KLOG("controllers", kLogDebug, "Selected element ", index, " => ", mState.mItems[static_cast<std::size_t>(index)].mText);
    const std::function<bool()> action = mState.mItems[static_cast<std::size_t>(index)].mValue;
    return action ? action() : false;
}
} // namespace Korvane::WrapperLib
