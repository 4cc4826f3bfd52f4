#pragma once
// The context menu of the librarian's preset slots (the memory matrix and the project matrices),
// the two save forms reached from it and the one clipboard of copied slots: presets copied in the
// memory view can be pasted into a project and the reverse.

#include "Preset/records/PresetData.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "PresetBrowser/toolbar/SavePopupListener.h"
#include "UserPresets/PlaylistController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
}

namespace Korvane::QuartonyxEditor
{
/// One per product browser controller (a member of it). Message thread only. Nothing here waits:
/// the menu and the save forms answer later through the functions they are given.
class QuartonyxBrowserPopupMenuHelper
{
public:
    /// The menu's entries, in their order.
    enum Item
    {
        kCopy = 1,
        kPaste = 2,
        kInit = 3,
        kSaveAs = 4,
        kSaveHere = 5
    };
    static constexpr int kSlotsPerPage = 96;

    /// A save form listener that hands its answers to two functions (no-ops until replaced).
    class LambdaSavePopupListener : public JuceKorvaneLib::SavePopupListener
    {
    public:
        void PopupSaveOk(const JuceKorvaneLib::PresetDataId& id, bool reveal) override { mCallbackSaveOk(id, reveal); }
        void PopupSaveClose() override { mCallbackSaveClose(); }

        std::function<void(const JuceKorvaneLib::PresetDataId&, bool)> mCallbackSaveOk =
            [](const JuceKorvaneLib::PresetDataId&, bool) {};
        std::function<void()> mCallbackSaveClose = [] {};
    };

    /// Reads the copied presets from where they were copied, when they are pasted.
    /// Reads copied presets and hands them to its argument (whether all were read, the presets),
    /// at once or once received.
    using CopiedPresetsDone = std::function<void(bool read, std::vector<JuceKorvaneLib::PresetData> presets)>;
    using CopiedPresetsReader = std::function<void(CopiedPresetsDone done)>;

    explicit QuartonyxBrowserPopupMenuHelper(JuceKorvaneLib::IPresetManager* presetManager);

    /// "(1 preset)", "(n presets)".
    static std::string FormatPresetCount(int n);
    /// Copy, Paste and Init with their counts, a separator, "Save Preset As" and "Save Current
    /// Preset Here": Copy for a selection, Paste when the copied presets fit from `firstSelected`
    /// on, the save entries for one selected slot and only when `canSave`.
    static juce::PopupMenu BuildPresetMenu(int selectedCount, int firstSelected, int copiedCount, bool canSave);
    /// The menu for this clipboard (the save entries need the save form).
    juce::PopupMenu BuildPresetMenu(int selectedCount, int firstSelected) const;
    /// Shows the menu for `target` at `screenArea` (its top left at a point, or below a slot);
    /// `chosen` hears the entry later (0: dismissed), unless `target` is gone by then.
    void ShowPresetMenu(int selectedCount, int firstSelected, juce::Component* target, juce::Rectangle<int> screenArea,
                        std::function<void(int)> chosen);

    /// Opens the save form for `preset`; on OK the preset is saved into the library under the
    /// chosen identity as an ordinary library preset. Nothing without a save form.
    void SaveAsPreset(const JuceKorvaneLib::PresetData& preset);
    /// Opens the save form "Save Current Preset Here" for the plug-in's current preset; on OK
    /// `saved` gets the preset with the chosen identity (a cancel calls nothing). False when
    /// nothing was opened (no save form, no preset manager).
    bool SaveCurrentPresetHere(bool packSelectable, bool commentEditable,
                               std::function<void(const JuceKorvaneLib::PresetData&)> saved);
    /// Writes a preset into the library under its identity; false (logged) when it was refused.
    bool SaveIntoLibrary(JuceKorvaneLib::PresetData preset) const;

    /// The layout's save form (not owned; kept as a safe pointer, the GUI may go first).
    void SetSavePopup(JuceKorvaneLib::PresetSavePopup* popup) { mSavePopup = popup; }
    JuceKorvaneLib::PresetSavePopup* GetSavePopup() const { return mSavePopup.getComponent(); }
    LambdaSavePopupListener& GetSaveAsListener() { return mSaveAsListener; }
    LambdaSavePopupListener& GetSaveHereListener() { return mSaveHereListener; }
    JuceKorvaneLib::IPresetManager* GetPresetManager() const { return mPresetManager; }

    //--- The clipboard
    /// Replaces the clipboard: the slots' records, the controller and project they come from and
    /// how their presets are read when they are pasted.
    void CopyPresets(std::vector<JuceKorvaneLib::SSongPresetInfo> presets,
                     const JuceKorvaneLib::PlaylistController* source, std::string project,
                     std::set<int32_t> items, CopiedPresetsReader reader);
    const std::vector<JuceKorvaneLib::SSongPresetInfo>& GetCopiedPresets() const { return mCopiedPresets; }
    const JuceKorvaneLib::PlaylistController* GetCopySource() const { return mCopySource; }
    const std::string& GetCopyProject() const { return mCopyProject; }
    const std::set<int32_t>& GetCopiedItems() const { return mCopiedItems; }
    /// Hands `done` the copied presets as they are now at their source (at once, or once a
    /// memory's are received); not read when one cannot be read.
    void ReadCopiedPresets(CopiedPresetsDone done) const;

private:
    void OpenSavePopup(const JuceKorvaneLib::PresetDataId& id, LambdaSavePopupListener& listener);

    LambdaSavePopupListener mSaveAsListener;
    LambdaSavePopupListener mSaveHereListener;
    juce::Component::SafePointer<JuceKorvaneLib::PresetSavePopup> mSavePopup;
    std::vector<JuceKorvaneLib::SSongPresetInfo> mCopiedPresets;
    JuceKorvaneLib::IPresetManager* mPresetManager;
    const JuceKorvaneLib::PlaylistController* mCopySource = nullptr;
    std::string mCopyProject;
    std::set<int32_t> mCopiedItems;
    CopiedPresetsReader mReadCopied;
};
} // namespace Korvane::QuartonyxEditor
