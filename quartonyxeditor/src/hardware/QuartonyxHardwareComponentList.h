#pragma once
// What the memory librarian needs of the hardware list view: its named signals (each carrying
// one int), the page it shows, and the questions it asks the user.

#include "controller/InstanceState.h"

#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPlaylistController;
}

namespace Korvane::QuartonyxEditor
{
/// The hardware list of the memory view. Its signals are connected by the layout: a slot number
/// on "load-preset-requested" makes the synthesizer load that program, on "erase-preset-requested"
/// leaves it empty, "SwitchPage" shows a page, "send-to-right-panel" shows (1) or hides (0) the
/// send panel, "save-preset-requested" stores the edit buffer into a slot and
/// "load-preset-source-changed" tells which source shows the selection.
class QuartonyxHardwareComponentList : public JuceKorvaneLib::DeclarativeUI::SmartComponent
{
public:
    using IntSignal = boost::signals2::signal<void(int)>;
    /// The name under which the controller looks the list up in the GUI.
    static constexpr const char* kComponentName = "Hardware Presets";

    explicit QuartonyxHardwareComponentList(const std::string& name = kComponentName);
    ~QuartonyxHardwareComponentList() override = default;

    /// The signal of that name; null for a name the list does not have. The same signals are
    /// named signals of the component, so the layout connects them by name.
    IntSignal* GetSignal(const std::string& name);
    using SmartComponent::GetSignal;
    /// Emits the named signal on the calling thread; nothing for an unknown name.
    void Emit(const std::string& name, int value);

    int GetShownPage() const { return mShownPage; }
    void SetShownPage(int page) { mShownPage = page; }
    /// The playlist controller whose items the list shows (the memory librarian for the
    /// synthesizer's memory); not owned, it outlives the view.
    void SetPlaylistController(JuceKorvaneLib::IPlaylistController* controller) { mPlaylistController = controller; }
    JuceKorvaneLib::IPlaylistController* GetPlaylistController() const { return mPlaylistController; }

    /// Asks whether to read the memory again after a failed read; true for "Retry".
    virtual bool ShowLoadingFailed(bool readFailed, Utils::InstanceState state);
    /// Tells the user that Memory Protect refused the write.
    virtual void ShowMemoryProtectError() const;
    /// Asks before sending a 12-voice preset to a 6-voice synthesizer; true for "Ok".
    virtual bool ShowQX12Warning(bool withCancel);

private:
    std::map<std::string, IntSignal> mSignals;
    int mShownPage = 0;
    JuceKorvaneLib::IPlaylistController* mPlaylistController = nullptr;
};
} // namespace Korvane::QuartonyxEditor
