#pragma once
// The librarian's grid views: one page of presets (a project page or a bank of the synthesizer's
// memory) as 12 rows ("A" to "L") of 8 pins. The base finds the pins, keeps the selection, colours
// the pins from the slots' state and takes preset drops; the project and memory matrices say where
// the presets live.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "UserPresets/PlaylistController.h"
#include "gui/QuartonyxMatrixDragSource.h"
#include "hardware/HardwareDragPresets.h"
#include "hardware/QuartonyxBrowserPopupMenuHelper.h"
#include "widgets/DragOncePerPress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rapidxml
{
template <class Ch>
class xml_node;
}

namespace Korvane::JuceKorvaneLib
{
class Button;
class MessagePopup;
class PresetSavePopup;
namespace DeclarativeUI
{
struct SShared;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::QuartonyxEditor
{
class ILibrarianPreferences;
class QuartonyxHardwareController;
class QuartonyxProjectController;

/// The grid base. Keys: key = 97 × page + pin + 1 (the slot's item in its controller's list).
/// Message thread, except UpdateView (any thread: it posts itself to the message thread).
class QuartonyxMatrixViewBase : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                                public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener,
                                public JuceKorvaneLib::IPresetDragSource,
                                public juce::DragAndDropTarget,
                                public JuceKorvaneLib::IPlaylistController::IView
{
public:
    static constexpr int kRows = 12;
    static constexpr int kColumns = 8;
    static constexpr int kPins = kRows * kColumns;
    static constexpr int kItemsPerPage = kPins + 1;
    using IntSignal = boost::signals2::signal<void(int)>;

    /// What a pin shows: the slot's preset name and its two colours.
    struct PinState
    {
        std::string name;
        juce::Colour normal;
        juce::Colour hover;
    };

    explicit QuartonyxMatrixViewBase(const std::string& name);
    ~QuartonyxMatrixViewBase() override;

    static int32_t Key(uint32_t page, int pin) { return kItemsPerPage * static_cast<int32_t>(page) + pin + 1; }
    static int PinOfKey(int32_t key) { return (key - 1) % kItemsPerPage; }
    /// "<matrix> Pin <row>_<column>".
    static std::string PinName(const std::string& matrix, int pin);

    /// The six pin colours of the element, each from the element or its predefined style; a
    /// missing one stops the loading.
    void ReadPinColours(const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared);
    void SetPinColours(const std::array<juce::Colour, 6>& colours);

    /// Recolours every pin of the current page (posted to the message thread from elsewhere).
    void UpdateView();
    int GetSelectionCount() const { return static_cast<int>(mSelection.size()); }
    const std::set<int32_t>& GetSelection() const { return mSelection; }
    uint32_t GetCurrentPage() const { return mPage; }
    /// The message popup of the GUI, found once the GUI is loaded (the questions need it).
    void InitAfterAllGUILoaded() override;
    JuceKorvaneLib::MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    void SetMessagePopup(JuceKorvaneLib::MessagePopup* popup) { mMessagePopup = popup; }
    /// The slots' menu, its save forms and the clipboard both matrices share: the helper of the
    /// controller's product browser controller (null without one).
    QuartonyxBrowserPopupMenuHelper* GetPopupMenuHelper() const;
    /// Where "Don't show this again" is kept (not owned; none: always asked).
    void SetPreferences(ILibrarianPreferences* preferences) { mPreferences = preferences; }
    /// The slot "DeleteCurrent": asks, then empties the selected slots.
    void InitCurrentSelection();
    /// The slots "SwitchPage" and "ResetSelection".
    void SwitchPage(int page);
    void ResetSelection();
    const PinState& GetPinState(int pin) const { return mPinStates[static_cast<std::size_t>(pin)]; }
    /// What the grid shows over its pins in place of the slots (why they cannot be shown); empty:
    /// the slots show.
    virtual std::string GetUnavailableText() const { return {}; }
    JuceKorvaneLib::Button* GetPin(int pin) const { return mPins[static_cast<std::size_t>(pin)]; }
    IntSignal& SelectionChangedSignal() { return mSelectionChanged; }
    IntSignal& ShouldShowPlaylistSignal() { return mShouldShowPlaylist; }

    /// The pin under a point of the matrix (its bands); -1 when none.
    int PinAt(juce::Point<int> position) const;
    /// A click on a pin with these modifiers (the toolkit's: Shift, Command, popup).
    void ClickPin(int pin, const juce::ModifierKeys& modifiers);

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void paintOverChildren(juce::Graphics& g) override;
    // ISmartComponentListener
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(JuceKorvaneLib::DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    // IPlaylistController::IView: the controller's changes recolour the pins.
    void ItemsReloaded() override { UpdateView(); }
    void CurrentItemChanged(int32_t) override { UpdateView(); }
    void AutoScrollToIndex(int32_t) override {}
    void CuedItemChanged(int32_t) override {}

    // IPresetDragSource: the selection.
    int GetDraggedPresetCount() override { return GetSelectionCount(); }

    /// The drop of presets from another source onto (page, pin).
    virtual void PresetsFromExternalSourceDropped(std::vector<JuceKorvaneLib::PresetData> presets, uint32_t page,
                                                  int pin) = 0;
    /// The drop of this matrix's own selection onto (page, pin).
    virtual void PresetsFromInternalSourceDropped(uint32_t page, int pin) = 0;

protected:
    virtual void RequestItemSelection(uint32_t page, int pin) = 0;
    /// The slot menu (ShowSlotMenu).
    virtual void ShowContextMenu(uint32_t page, int pin);
    virtual std::string GetDragDescription() const = 0;
    /// The pin of the items controller's current item when it lies on `page`.
    virtual std::optional<int> GetCurrentSlotInPage(uint32_t page) const;
    /// The name of the item at (page, pin); empty without a controller.
    virtual std::string GetSlotName(uint32_t page, int pin) const;
    virtual float GetSlotAlpha(uint32_t, int) const { return 1.0f; }
    /// Whether (page, pin) holds no preset (a placeholder, or no controller).
    virtual bool IsInitSlot(uint32_t page, int pin) const;
    /// The controller whose items the matrix shows (null: none).
    virtual JuceKorvaneLib::PlaylistController* GetItemsController() const = 0;
    void EmitSelectionChanged();
    /// Runs `write` at once when the `count` slots from `key` on are all empty slots or the user
    /// asked not to be warned; else asks "Overwriting ..." on the message popup and runs it on
    /// "Ok" (the data it needs is captured by the caller). Without a popup nothing is written.
    void ConfirmOverwrite(int32_t key, int count, std::function<void()> write);
    /// The context menu's entries on the selection, target and project captured when it opened.
    void RunMenuEntry(int id, const std::set<int32_t>& keys, int32_t target, const std::string& project);
    /// The slot menu, where the popup click was made; asked for without one, under the slot.
    void ShowSlotMenu(uint32_t page, int pin);
    /// "Copy": the slots' records into the shared clipboard (with how to read their presets) and
    /// the selected items into the controller's own copy buffer.
    void CopySlots(const std::set<int32_t>& keys, const std::string& project);
    /// "Paste": from this matrix's own copy the controller pastes its copy buffer; a copy made in
    /// the other matrix is read from where it was copied and written from `target` on.
    void PasteSlots(int32_t target, const std::string& project);
    /// Hands `done` the preset of a slot (read from its file at once, or received from the
    /// synthesizer on the memory's worker); none when it cannot be read.
    virtual void ReadSlotPreset(int32_t key, std::function<void(std::optional<JuceKorvaneLib::PresetData>)> done) = 0;
    /// How the presets of the copied slots are read when they are pasted.
    virtual QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader MakeCopiedPresetsReader(
        const std::set<int32_t>& keys, const std::vector<JuceKorvaneLib::SSongPresetInfo>& entries) const = 0;
    /// Writes presets into the slots of `project` from `key` on; a slot keeps its preset until
    /// the new one is in.
    virtual void WriteSlotPresets(std::vector<JuceKorvaneLib::PresetData> presets, int32_t key,
                                  const std::string& project) = 0;
    /// "Save Preset As": the slot's preset saved into the library under the identity the save
    /// form gives. "Save Current Preset Here": the save form for the plug-in's current preset,
    /// answered by StoreSavedPresetHere. Both answer later, from the save form.
    void SaveSlotPresetAs(int32_t key);
    void SaveCurrentPresetHere(int32_t key, const std::string& project);
    /// The answer of "Save Current Preset Here": the preset saved into the library when it has a
    /// name and a pack, then written into the slot (nothing is erased before the write). With
    /// `edited` (the panel's sound was changed after it was loaded) an Init preset goes into the
    /// slot as the sound it now is, not as the empty slot its Init flag stands for.
    void StoreSavedPresetHere(const JuceKorvaneLib::PresetData& chosen, int32_t key, const std::string& project,
                              bool edited);

    std::set<int32_t> mSelection;
    std::optional<int32_t> mAnchor;
    uint32_t mPage = 0;

private:
    void ApplyPinStates();
    juce::Rectangle<int> PinBounds(int pin) const;
    /// A source of its own for the drag about to start; those of drags the toolkit no longer
    /// holds go.
    QuartonyxMatrixDragSource& NewDragSource(const juce::DragAndDropContainer& container);
    /// Whether a drag came from this grid (from one of its drag sources, or from itself).
    bool IsOwnDrag(const juce::Component* source) const;

    std::array<JuceKorvaneLib::Button*, kPins> mPins {};
    std::array<PinState, kPins> mPinStates {};
    juce::Colour mPinColour, mPinHoverColour, mPinSelectedColour, mPinCurrentColour, mPinCurrentHoverColour,
        mPinInitColour;
    JuceKorvaneLib::MessagePopup* mMessagePopup = nullptr;
    ILibrarianPreferences* mPreferences = nullptr;
    bool mEmitting = false;
    bool mDropHighlight = false;
    JuceKorvaneLib::DragOncePerPress mPressDrag;
    int mDropFirst = 0;
    int mDropCount = 0;
    /// Where the popup click being handled was made (screen); none outside such a click.
    std::optional<juce::Point<int>> mMenuPoint;
    IntSignal mSelectionChanged;
    IntSignal mShouldShowPlaylist;
    /// The sources of this grid's drags: the last one, and any the toolkit may still hold.
    std::vector<std::unique_ptr<QuartonyxMatrixDragSource>> mDragSources;
};

/// "quartonyx-project-matrix": a page of a project of the primary project controller, or of the
/// second one with "uses-second-controller". A drop writes into the project and slot captured
/// when it was dropped; a drop of its own selection moves the slots inside the page.
class QuartonyxProjectComponentMatrix : public QuartonyxMatrixViewBase
{
public:
    static constexpr const char* kElement = "quartonyx-project-matrix";
    QuartonyxProjectComponentMatrix(const std::string& name, QuartonyxProjectController* controller);
    ~QuartonyxProjectComponentMatrix() override;
    static std::unique_ptr<QuartonyxProjectComponentMatrix> Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& title,
                                                                   JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                   QuartonyxProjectController* primary,
                                                                   QuartonyxProjectController* second);

    std::vector<JuceKorvaneLib::PresetData> GetDraggedPresets() override;
    void PresetsFromExternalSourceDropped(std::vector<JuceKorvaneLib::PresetData> presets, uint32_t page,
                                          int pin) override;
    void PresetsFromInternalSourceDropped(uint32_t page, int pin) override;
    QuartonyxProjectController* GetController() const { return mController; }
    /// The slot "SendCurrentPlaylistToHardware": asks "Send Project To Quartonyx", then writes the
    /// current project into the memory; a transfer that stops tells that presets may be written
    /// in part (Memory Protect shows its own message instead).
    void SendCurrentPlaylistToHardware();

protected:
    void RequestItemSelection(uint32_t page, int pin) override;
    std::string GetDragDescription() const override { return "QuartonyxProjectMatrix"; }
    JuceKorvaneLib::PlaylistController* GetItemsController() const override;
    void ReadSlotPreset(int32_t key, std::function<void(std::optional<JuceKorvaneLib::PresetData>)> done) override;
    QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader MakeCopiedPresetsReader(
        const std::set<int32_t>& keys, const std::vector<JuceKorvaneLib::SSongPresetInfo>& entries) const override;
    void WriteSlotPresets(std::vector<JuceKorvaneLib::PresetData> presets, int32_t key,
                          const std::string& project) override;

private:
    QuartonyxProjectController* mController;
};

/// "quartonyx-hardware-matrix": a bank of the synthesizer's memory. Drags read the selected
/// programs from the synthesizer; drops write into it (refused while Memory Protect is on).
class QuartonyxHardwareComponentMatrix : public QuartonyxMatrixViewBase
{
public:
    static constexpr const char* kElement = "quartonyx-hardware-matrix";
    QuartonyxHardwareComponentMatrix(const std::string& name, QuartonyxHardwareController* controller);
    ~QuartonyxHardwareComponentMatrix() override;
    static std::unique_ptr<QuartonyxHardwareComponentMatrix> Create(const rapidxml::xml_node<char>& node,
                                                                    const std::string& title,
                                                                    JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                    QuartonyxHardwareController* controller);

    /// The cache only: the programs are received on the controller's worker (WithDraggedPresets).
    std::vector<JuceKorvaneLib::PresetData> GetDraggedPresets() override;
    void WithDraggedPresets(std::function<void(std::vector<JuceKorvaneLib::PresetData>)> take) override;
    void CacheDraggedPresets() override;
    void PresetsFromExternalSourceDropped(std::vector<JuceKorvaneLib::PresetData> presets, uint32_t page,
                                          int pin) override;
    void PresetsFromInternalSourceDropped(uint32_t page, int pin) override;
    /// The memory controller's text while this instance does not hold the synthesizer.
    std::string GetUnavailableText() const override;
    /// Shown on screen again: the memory controller reads the memory when the grid shows in
    /// another editor window than the one it was read in (QuartonyxHardwareController::ViewShown).
    void SetShown(bool shown) override;

protected:
    void RequestItemSelection(uint32_t page, int pin) override;
    std::string GetDragDescription() const override { return "QuartonyxHardwareMatrix"; }
    JuceKorvaneLib::PlaylistController* GetItemsController() const override;
    void ReadSlotPreset(int32_t key, std::function<void(std::optional<JuceKorvaneLib::PresetData>)> done) override;
    QuartonyxBrowserPopupMenuHelper::CopiedPresetsReader MakeCopiedPresetsReader(
        const std::set<int32_t>& keys, const std::vector<JuceKorvaneLib::SSongPresetInfo>& entries) const override;
    void WriteSlotPresets(std::vector<JuceKorvaneLib::PresetData> presets, int32_t key,
                          const std::string& project) override;

private:
    QuartonyxHardwareController* mController;
    HardwareDragPresets mDragPresets;
};
} // namespace Korvane::QuartonyxEditor
