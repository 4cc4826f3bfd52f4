#pragma once
// "presetmultiloader": one row per single (voice) of a multi preset, each with its own preset
// loader, buttons and group label. Singles that show presets of the same name form a group; a
// choice in a loader loads the preset into every single of its group. The voice groups (moving a
// single, the active group, renaming a group's preset) act on the same rows.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetDataId.h"
#include "PresetBrowser/toolbar/SavePopupListener.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class MessagePopup;
class PresetLoaderComponent;
class PresetSavePopup;
namespace DeclarativeUI
{
class SShared;
}

/// The attributes of "presetmultiloader".
struct PresetMultiLoaderAttributes
{
    int32_t nbChild = 0;                  ///< "nb-child", required
    std::string singleType = "single";    ///< "single-type": the word of the reset question
    std::string resetPresetName;          ///< "reset-preset-name": the factory preset a reset loads
};

/// Signals "Children_State_Changed" (single index, 1 or 0), "CurrentGroupChanged_PresetName",
/// "CurrentGroupChanged_Id" (the active group's number), "SingleWasReset" (single index); slots
/// "presetchanged", "presetmodified", "EditPreviousGroup", "EditNextGroup", "SetSingleName".
/// Message thread only. Undo steps outlive the widget: once it is gone they act on the preset
/// manager's children alone.
class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener
{
public:
    /// One single (row) and what the layout gives it; the children belong to the GUI tree.
    struct SingleEntry
    {
        int32_t index = 0;
        Button* nextButton = nullptr;
        Button* previousButton = nullptr;
        Button* saveButton = nullptr;
        Button* resetButton = nullptr;
        Button* singleButton = nullptr;
        PresetLoaderComponent* loader = nullptr;
        PresetDataId presetId;
        DeclarativeUI::SmartComponent* groupLabel = nullptr;
        int32_t groupId = -1;
        bool nameSuffixed = false;
    };

    PresetMultiLoaderComponent(const std::string& name, IPresetManager& manager,
                               const PresetMultiLoaderAttributes& attributes, unsigned slot);
    ~PresetMultiLoaderComponent() override;

    static std::unique_ptr<PresetMultiLoaderComponent> Create(const rapidxml::xml_node<char>& node,
                                                              const std::string& name, DeclarativeUI::SShared& shared,
                                                              unsigned slot);
    static void Register();

    // SmartComponent
    /// Finds the rows; throws CException for a row without its loader.
    void UpdateAfterChildrenLoading() override;
    /// Finds the save popup (and the message popup when a row has a reset button), then refreshes.
    void InitAfterAllGUILoaded() override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // IPresetManager::IListener
    void OnPresetManagerStateChanged() override;
    void OnCurrentPresetChanged() override;
    void OnCurrentPresetModified(const PresetDataId& element, int part, int child) override;
    // SavePopupListener
    void PopupSaveOk(const PresetDataId& id, bool reveal) override;
    void PopupSaveClose() override {}

    /// Shows the slot's presets in the rows and derives the groups again.
    void CurrentPresetChanged();
    void SendSingleStateChanged();
    /// Writes the rows' presets into the edited list of the preset manager.
    void StoreSinglePresetIds();
    /// The preset shown by a single's loader; a default id outside the rows.
    PresetDataId GetSinglePresetId(int32_t index) const;
    /// Loads the loader's choice into every single of its row's group (one undo step).
    void LoadFromLoader(const std::string& loaderName);
    void RefreshSingleModified(int32_t index);
    void StepPreset(int32_t row, int32_t direction);
    void SaveSingle(int32_t row);
    void AskResetSingle(int32_t row);
    void ResetSingle(int32_t row);

    // ----- voice groups -----
    /// One row per single: row g the first single of group g (with the single button of a
    /// member whose button is on), or an empty row (index -1) for a group without singles.
    std::vector<SingleEntry> BuildGroupTable() const;
    /// The group menu of a single's group label ("Assign To", "G<n>: <name>", "Create New group").
    juce::PopupMenu BuildGroupMenu() const;
    void OpenGroupMenu(int32_t row);
    void AssignGroupId(int32_t single, int32_t group);
    void ChangeActiveGroup(int32_t direction);
    void SetSingleName(const std::string& name, int32_t single);

    const std::vector<SingleEntry>& GetSingles() const { return mSingles; }
    int32_t GetActiveGroup() const { return activeGroup; }
    int32_t GetSavingIndex() const { return savingIndex; }
    const PresetMultiLoaderAttributes& GetAttributes() const { return mAttributes; }

    /// The widget an undo step reaches; empty once the widget is gone.
    struct Handle
    {
        PresetMultiLoaderComponent* widget = nullptr;
    };

private:
    PresetDataId SlotId() const;
    std::vector<PresetDataId> SlotList() const;
    std::vector<PresetDataId> EditedList() const;
    std::string ModifiedMark() const;
    static bool IsRowEnabled(const SingleEntry& row);
    void ShowGroupLabel(SingleEntry& single);

    PresetMultiLoaderAttributes mAttributes;
    IPresetManager& mPresetManager;
    PresetSavePopup* savePopup = nullptr;
    MessagePopup* messagePopup = nullptr;
    int32_t savingIndex = -1;
    unsigned mSlot;
    std::vector<SingleEntry> mSingles;
    int32_t activeGroup = -1;
    std::shared_ptr<Handle> mHandle;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mChildrenStateChanged;
    DeclarativeUI::StringSignal mGroupPresetName;
    DeclarativeUI::StringSignal mGroupId;
    DeclarativeUI::IntSignal mSingleWasReset;
};
} // namespace Korvane::JuceKorvaneLib
