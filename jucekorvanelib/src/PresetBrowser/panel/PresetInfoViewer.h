#pragma once
// The preset info panel of the library page: shows the name, sound designer, artist, comment,
// type and subtype, bank and characteristics of the current preset (or of several presets
// selected together) and writes the user's edits back to the preset files and the library.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetInfoModel.h"
#include "PresetBrowser/filters/FilterItemNames.h"

#include <rapidxml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopupBase;
class PresetBrowserController;
class BrowserCombobox;
class SmartFilledComponent;
class TextBox;
namespace DeclarativeUI
{
class SShared;
}

/// A type or bank selector of the info panel: the layout's "browsercombobox" (its menu lists the
/// banks, or the types with their subtypes) or any component whose editable text is its text box
/// child. The selector's value (the type of the shown subtype, or the bank) and its stored
/// selection are kept here and, with a combo box, in the combo box, whose menu may choose a
/// subtype of another type.
struct InfoSelector
{
    DeclarativeUI::SmartComponent* component = nullptr;
    /// The selector when it is a combo box (null otherwise); it lives as long as the viewer's
    /// children.
    BrowserCombobox* combobox = nullptr;
    TextBox* editBox = nullptr;
    std::string value;
    std::string storedSelection;
    /// Reloads the selector's item list (nothing when unset).
    std::function<void()> refreshItems;
    /// Tells the selector's listeners that its edit ended (nothing when unset).
    std::function<void()> editEnded;

    std::string GetText() const;
    void SetText(const std::string& text);
    void SetValue(const std::string& text);
    /// The value now: the combo box's chosen type when it has one, else the value set last.
    std::string GetValue() const;
};

/// "preset-viewer". Editors are children found by name once the children are built; the GUI's
/// "MessagePopup" and the three characteristic sets ("Characteristics Set Styles", "... Genres",
/// "... Characteristics") are found once the whole GUI is built. Message thread only.
class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
{
public:
    using Node = rapidxml::xml_node<char>;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" when the
    /// preset manager has no browser controller.
    PresetInfoViewer(const std::string& name, IPresetManager& presetManager);
    ~PresetInfoViewer() override;

    static std::unique_ptr<PresetInfoViewer> Create(const Node* node, const std::string& name,
                                                    IPresetManager& presetManager, DeclarativeUI::SShared& shared);
    /// Registers "preset-viewer" with the component factory.
    static void Register();

    // ----- Showing -----
    /// Reads the current preset (or the selected rows) into the record and shows it.
    void UpdateInfo();
    void ShowInfo(const PresetInfoRecord& record);
    void ShowCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics);
    void ShowCharacteristicSets(const std::map<std::string, std::vector<std::string>>& characteristics);
    void UpdateEditState();
    void SetEditable(bool on);
    virtual void OnInfoShown() {}

    // ----- Editing -----
    /// Writes the edited fields of the shown presets; false when the library refused the edit
    /// (the user is told why and the editors show the stored values again) or nothing is shown.
    /// One preset takes the characteristics its lists select; several presets keep their own.
    bool SaveChanges();
    void AddOrRemoveCharacteristicsView(const std::string& name, int add);
    void AddOrRemoveCharacteristicsSet(const std::string& name, int add);
    void SavePreset(int value);
    void SaveAndLoadNextPreset();
    void DeletePreset();
    virtual void OnTextEditFinished(DeclarativeUI::SmartComponent* component, bool accepted);

    // ----- State -----
    bool IsInfoEditable() const { return mInfoEditable; }
    bool IsEditOn() const { return mEditOn; }
    /// Whether the library is being re-queried after an edit (loading by path waits meanwhile).
    bool IsInfoEditPending() const { return mInfoEditPending; }
    const PresetInfoRecord& GetShownRecord() const { return mInfoModel.GetRecord(); }
    PresetInfoModel& GetInfoModel() { return mInfoModel; }
    TextBox* GetNameEditor() const { return mNameEditor; }
    TextBox* GetDesignerEditor() const { return mDesignerEditor; }
    TextBox* GetArtistEditor() const { return mArtistEditor; }
    TextBox* GetCommentsEditor() const { return mCommentsEditor; }
    InfoSelector& GetTypeSelector() { return mTypeSelector; }
    InfoSelector& GetPackSelector() { return mPackSelector; }
    SmartFilledComponent* GetCharacteristicsView() const { return mCharacteristicsView; }
    const std::vector<std::pair<std::string, SmartFilledComponent*>>& GetCharacteristicSets() const
    {
        return mCharacteristicSets;
    }
    const std::map<std::string, FilterItemNames>& GetKnownCharacteristics() const { return mKnownCharacteristics; }

    bool mEditableCharacteristics = true;

    // SmartComponent and juce::Component
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void InitAsynchronouslyAtTheEnd() override;
    bool GetShouldSaveBounds() const override { return false; }
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    /// A press on a box of the panel that takes no typing now (a preset the library does not
    /// hold, a factory preset, a multi-selection's name) takes the keys from the control outside
    /// the panel that had them: Return "in" the name box reached the result list, which loaded
    /// its selected row.
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool accepted) override
    {
        OnTextEditFinished(component, accepted);
    }

    // IPresetManager::IListener
    void OnPresetManagerStateChanged() override {}
    /// A preset was loaded: the name box shows its name, as after a change of the current preset.
    void OnCurrentPresetChanged() override;
    void OnCurrentPresetModified(const PresetDataId& element, int part, int child) override;

private:
    /// A characteristic the user selected (add) or deselected in a list of the panel.
    struct CharacteristicClick
    {
        std::string name;
        bool add = false;
    };

    /// SaveChanges, with the characteristic clicked when a click asked for it (null otherwise):
    /// several presets shown are given or lose that one characteristic alone.
    bool SaveEdit(const CharacteristicClick* click);
    /// The set (characteristic type) of the first list that holds `name`; null when none does.
    const std::string* SetOfCharacteristic(const std::string& name) const;
    PresetBrowserController& Controller() const;
    /// The selected rows of the browser's result list (none without a browser panel).
    std::vector<int> SelectedRows() const;
    bool IsMultiSelection() const { return SelectedRows().size() > 1; }
    std::size_t ShownCount() const { return mInfoModel.GetRecord().presetKeys.size(); }
    bool IsFactoryMultiSelection() const;
    /// Whether the presets shown may be edited and deleted: several selected together unless one
    /// of them is a factory preset (outside sound-design mode), one by the loaded preset.
    bool ShownPresetsEditable() const;
    void SetInfoEditable(bool editable);
    void BindEditor(TextBox*& editor, std::string_view name, std::string_view allowed, int maxLength, bool enabled,
                    bool optional);
    void BindSelector(InfoSelector& selector, std::string_view name, std::string_view allowed, int maxLength);
    void ShowRefusal(const std::string& message);
    void FocusResultListFromViewer();
    /// After a save of the one preset shown (its Preset_Id key, its name before the edit): the
    /// current preset takes the identity its file now holds, and the file's path.
    void AdoptWrittenInfo(const std::string& presetKey, const std::string& shownName);
    void ReloadKnownCharacteristics();
    /// While editing is off: the characteristic lists show the shown presets' own again, and
    /// true (the click that toggled an item is not applied).
    bool RestoreCharacteristicsUnlessEditing();
    std::map<std::string, std::vector<std::string>> ShownCharacteristics();

    SmartFilledComponent* mCharacteristicsView = nullptr;
    IPresetManager& mPresetManager;
    std::vector<std::pair<std::string, SmartFilledComponent*>> mCharacteristicSets;
    juce::Component::SafePointer<MessagePopupBase> mMessagePopup;
    PresetInfoModel mInfoModel;
    bool mInfoEditable = false;
    bool mEditOn = false;
    bool mArtistCleared = false;
    bool mInfoEditPending = false;
    /// The box whose edit is being ended (null outside OnTextEditFinished).
    DeclarativeUI::SmartComponent* mEndedBox = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistTitle = nullptr;
    TextBox* mNameEditor = nullptr;
    TextBox* mDesignerEditor = nullptr;
    TextBox* mArtistEditor = nullptr;
    TextBox* mCommentsEditor = nullptr;
    InfoSelector mTypeSelector;
    InfoSelector mPackSelector;
    /// The characteristics of each set, handed to the set's list as a snapshot (see
    /// FilterItemNames): a refill while they stay reads no name.
    std::map<std::string, FilterItemNames> mKnownCharacteristics;
    /// The keys of the presets shown last.
    std::vector<std::string> mShownKeys;
    /// Their files.
    std::vector<std::string> mShownPaths;
    std::unique_ptr<DeclarativeUI::VoidSignal> mSaveSignal;
    std::unique_ptr<DeclarativeUI::VoidSignal> mSaveAsSignal;
    std::unique_ptr<DeclarativeUI::VoidSignal> mDisableEditSignal;
    std::unique_ptr<DeclarativeUI::IntSignal> mTogglePresetInfoMenuSignal;
};

} // namespace Korvane::JuceKorvaneLib
