#pragma once
// The list of the synthesizer's memory: its named signals (each carrying one int), the page it
// shows, the moves inside the memory, and the questions it asks the user on the GUI's message popup.

#include "controller/InstanceState.h"
#include "gui/QuartonyxProjectComponentList.h"
#include "hardware/HardwareDragPresets.h"

#include <boost/signals2/signal.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// Where the librarian keeps the answers of the questions' "Do not warn me again" boxes
/// (0.0 once the user asked not to be warned; no value: warn).
class ILibrarianPreferences
{
public:
    virtual ~ILibrarianPreferences() = default;
    virtual std::optional<float> GetPreference(const std::string& name) const = 0;
    virtual void SetPreference(const std::string& name, float value) = 0;
    /// Whether the user is to be warned: no value, or any value but 0.0.
    bool IsWarned(const std::string& name) const
    {
        const std::optional<float> value = GetPreference(name);
        return !value.has_value() || *value != 0.0f;
    }
};

/// "quartonyx-hardware-component": the list of the synthesizer's memory ("My Quartonyx"), a
/// project list over the memory librarian. Its signals are connected by the layout: a slot number
/// on "load-preset-requested" makes the synthesizer load that program, on "erase-preset-requested"
/// leaves it empty, "SwitchPage" shows a page, "send-to-right-panel" shows (1) or hides (0) the
/// send panel, "save-preset-requested" stores the edit buffer into a slot and
/// "load-preset-source-changed" tells which source shows the selection. Dragged slots are read
/// from the synthesizer; a drop of its own slots moves them inside the memory after a question.
///
/// Its questions use the GUI's message popup and never wait: the answer arrives later through a
/// callback, run at most once, and only for a button (closing the popup otherwise answers
/// nothing, so nothing is written). They are told one at a time: one that comes while the popup
/// shows something opens once that is closed, in the order they came, so that a failure ending
/// while another is told (the memory's read and a slot's load) replaces nothing and is itself
/// told. Message thread only.
class QuartonyxHardwareComponentList : public QuartonyxProjectComponentList
{
public:
    using IntSignal = boost::signals2::signal<void(int)>;
    static constexpr const char* kElement = "quartonyx-hardware-component";
    /// The name under which the controller looks the list up in the GUI.
    static constexpr const char* kComponentName = "Hardware Presets";
    static constexpr const char* kWarnAboutQX12Preset = "Pref_WarnAboutQX12Preset";
    static constexpr const char* kWarnAboutPresetOverwrite = "Pref_WarnAboutPresetOverwrite";
    static constexpr const char* kQX12Title = "Transferring Quartonyx 12 preset";
    static constexpr const char* kQX12Message =
        "You are sending a preset made for Quartonyx 12 to a Quartonyx 6 device. Please note that it might sound "
        "different than expected, as it may use aftertouch features that are only available on Quartonyx 12.";
    static constexpr const char* kMemoryProtectTitle = "Preset transfert failed.";
    static constexpr const char* kMemoryProtectMessage =
        "The Quartonyx Memory Protect switch is On. Presets could not be written in memory.";
    static constexpr const char* kTransferRunningTitle = "Transfer running";
    static constexpr const char* kTransferRunningMessage =
        "A transfer with the Quartonyx is running. The memory was not changed: try again once the transfer has ended.";
    static constexpr const char* kLoadFailedTitle = "Loading failed";
    static constexpr const char* kUnansweredWriteTitle = "Preset transfert failed.";
    static constexpr const char* kUnansweredWriteMessage =
        "The Quartonyx did not answer: whether its memory changed as asked is not known, and its slots may still "
        "hold what they held before. Try again once it answers.";
    static constexpr const char* kUnansweredLoadMessage =
        "The Quartonyx did not send the selected preset in time: the panel keeps the sound it had until the "
        "preset arrives. Try again if it does not.";
    static constexpr const char* kUnsentLoadMessage =
        "The selected preset could not be asked of the Quartonyx: the panel keeps the sound it had.";
    static constexpr const char* kUnwrittenSaveMessage =
        "The saved preset could not be sent to the Quartonyx: its memory was not changed. Try again once the "
        "Quartonyx answers.";
    static constexpr const char* kUnansweredUnchangedMessage =
        "The Quartonyx did not answer before anything was sent to its memory: the memory was not changed. Try "
        "again once it answers.";

    explicit QuartonyxHardwareComponentList(const std::string& name = kComponentName,
                                            JuceKorvaneLib::IPlaylistController* controller = nullptr,
                                            juce::Colour odd = {}, juce::Colour even = {}, int rowMargin = 0);
    ~QuartonyxHardwareComponentList() override;

    /// Reads "row-margin", "bg-color-odd" and "bg-color-even" (node, then its predefined style)
    /// and the list look, over the browser controller's memory librarian. Throws
    /// std::runtime_error without a browser controller or without the colours, std::bad_cast for
    /// another browser controller's class.
    static std::unique_ptr<QuartonyxHardwareComponentList> Create(const rapidxml::xml_node<char>& node,
                                                                  const std::string& name,
                                                                  JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                  JuceKorvaneLib::PresetBrowserController* browser);

    /// The signal of that name; null for a name the list does not have. The same signals are
    /// named signals of the component, so the layout connects them by name.
    IntSignal* GetSignal(const std::string& name);
    using SmartComponent::GetSignal;
    /// Emits the named signal on the calling thread; nothing for an unknown name.
    void Emit(const std::string& name, int value);

    int GetShownPage() const { return mCurrentPage; }
    /// Shows the page (its rows) without emitting "SwitchPage".
    void SetShownPage(int page) { ShowPage(page); }
    /// The playlist controller whose items the list shows (the memory librarian for the
    /// synthesizer's memory); not owned, it outlives the view. The list becomes its view.
    void SetPlaylistController(JuceKorvaneLib::IPlaylistController* controller);
    JuceKorvaneLib::IPlaylistController* GetPlaylistController() const { return mController; }

    /// The name under which the memory is shown as a project.
    static constexpr const char* kMemoryName = "My Quartonyx";
    /// The slots "LoadPresetsList" (shows the memory, read once while it stays shown) and
    /// "UnloadPresetsList" (shows nothing). The slot "LoadPresetOnHardware" (a slot number) asks
    /// the synthesizer to load that program (QuartonyxHardwareController::LoadProgramOnHardware);
    /// the layout connects "load-preset-requested" to it.
    void LoadPresetsList();
    void UnloadPresetsList();

    /// Finds the popups, the mandatory "<name> Zoomable" (else std::runtime_error "Mandatory
    /// component Playlist Zoomable not found") and the optional "<name> Info", then the rows.
    void InitAfterAllGUILoaded() override;
    /// Shown on screen again: the memory controller reads the memory when the list shows in
    /// another editor window than the one it was read in (QuartonyxHardwareController::ViewShown).
    void SetShown(bool shown) override;

    /// After a failed read of the memory: "Retry" and "Cancel" while connected, else the
    /// disconnection message with "Ok". `retry` runs for "Retry" only.
    virtual void ShowPresetLoadFailedPopup(bool readFailed, Utils::InstanceState state, std::function<void()> retry);
    /// Tells the user that Memory Protect refused the write (logged as well).
    virtual void ShowMemoryProtectError() const;
    /// Tells the user that a change of the memory waits for nothing: a transfer with the
    /// synthesizer is running, so the change was refused (logged as well).
    virtual void ShowTransferRunningError() const;
    /// Tells the user that a change of the memory (a write, a paste, a move, a rename, an erase)
    /// ended unanswered: once a program was sent (`programSent`), whether its slots changed is
    /// not known; before, the memory was not changed (logged as well).
    virtual void ShowUnansweredWriteError(bool programSent) const;
    /// Tells the user that a preset saved while a slot is selected was not written into that slot:
    /// its transfer to the edit buffer failed, the slot was never asked to store it, so the memory
    /// is unchanged (`unanswered`: the synthesizer did not answer; logged as well).
    virtual void ShowSaveNotWrittenError(bool unanswered) const;
    /// Tells the user that the selected slot was not loaded: the synthesizer was asked and did not
    /// answer to the selection's bound (`sent`), or the request could not go out (logged as well).
    virtual void ShowUnansweredLoadError(bool sent) const;
    /// Before a 12-voice preset goes to a 6-voice synthesizer. `answer(true)`: the transfer may go
    /// on ("Ok", or no warning due: "Do not warn me again" was ticked before, or there is no
    /// popup to ask on); `answer(false)`: "Cancel". Without cancel the warning only informs:
    /// `answer(true)` runs at once and the popup shows the text with "Ok".
    virtual void ShowQX12Warning(bool withCancel, std::function<void(bool)> answer);

    /// A drop of the list's own slots at item `target`: moved inside the memory (every source read
    /// before anything is written), after the overwrite question when slots in use are hit.
    void MoveItems(int target);

    // The project list's behaviour for the memory
    /// Selecting a slot: it loads, and "load-preset-source-changed" tells 2.
    void PlayItem(int index) override;
    void AutoScrollToIndex(int32_t index) override;
    /// The cache only: the programs are received on the controller's worker (WithDraggedPresets).
    std::vector<JuceKorvaneLib::PresetData> GetDraggedPresets() override;
    void WithDraggedPresets(std::function<void(std::vector<JuceKorvaneLib::PresetData>)> take) override;
    void CacheDraggedPresets() override;
    void MoveSelectionTo(int index) override { MoveItems(index); }
    /// Highlights as many slots as are dragged, also for its own slots (no insertion line).
    void itemDragMove(const SourceDetails& details) override;

    /// How many of the list's messages wait for the popup to be closed.
    std::size_t CountWaitingMessages() const { return mTurns.CountWaiting(); }

private:
    /// The list's messages on one popup, one at a time: a message opens at once when the popup
    /// shows nothing or what it shows is being answered (an answer's own message takes the place
    /// of what it answers); else it waits, first come first, and opens once the popup has closed
    /// (the close heard on the popup itself, whoever closed it, posted to the message loop so that
    /// the click that closed it has ended). Message thread only.
    class MessageTurns : private juce::ComponentListener
    {
    public:
        using Fill = std::function<void(JuceKorvaneLib::MessagePopup&)>;
        MessageTurns() = default;
        MessageTurns(const MessageTurns&) = delete;
        MessageTurns& operator=(const MessageTurns&) = delete;
        ~MessageTurns() override;
        /// Resets the popup, fills it and opens it, now or in its turn.
        void Show(JuceKorvaneLib::MessagePopup& popup, Fill fill, const std::string& owner);
        std::size_t CountWaiting() const { return mWaiting.size(); }

    private:
        /// Once the popup has closed: the first waiting message, unless it shows again.
        void ShowNext();
        void OpenFirst(JuceKorvaneLib::MessagePopup& popup);
        void Watch(juce::Component* popup);
        void componentVisibilityChanged(juce::Component& component) override;
        void componentBeingDeleted(juce::Component& component) override;
        std::deque<Fill> mWaiting;
        juce::Component::SafePointer<juce::Component> mPopup;
        std::string mOwner;
        /// Tells a posted turn whether this object still lives.
        std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    };

    /// The message popup with one "Ok" button telling why a change was refused or failed.
    void ShowRefusal(const char* title, const char* message) const;
    /// Shows a message of the list on the message popup in its turn; nothing without a popup.
    void ShowInTurn(MessageTurns::Fill fill) const;
    std::set<int32_t> SelectedItems() const { return std::set<int32_t>(mSelection.begin(), mSelection.end()); }
    std::map<std::string, IntSignal> mSignals;
    HardwareDragPresets mDragPresets;
    mutable MessageTurns mTurns;
};
} // namespace Korvane::QuartonyxEditor
