#pragma once
// The MIDI page's toolbar of MIDI configurations: the current configuration's name, the menu to
// save, save as, delete, import, export and switch configurations and to choose each controller
// model's default, and the controller-model chooser; it keeps every widget's assignment overlay
// in step with the configuration that becomes current.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/MidiConfigManager.h"

#include <rapidxml.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class Button;
class Combobox;
class IMidiAssignmentManager;
class MessagePopup;
class TextBox;
class WindowFocusWait;
namespace DeclarativeUI
{
class SShared;
}

/// A controller model of the model table: its name and whether the chooser lists it.
struct MidiControllerModel
{
    const char* name;
    bool listed;
};
const std::array<MidiControllerModel, 16>& GetMidiControllerModels();
/// The factory default configuration of each layout index (GetLayoutIndex).
const std::array<const char*, 3>& GetFactoryDefaultConfigNames();

/// "toolbar_midiconfig". Menus and choosers do not wait: their answers act on what they were
/// opened for, only while the toolbar exists. An export is written beside its target and moved
/// over it only once complete; failures of an export, a save or a delete are told in the message
/// popup. Message thread.
class KorvaneToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public MidiConfigManager::IListener,
                                 public juce::TextEditor::Listener
{
public:
    /// Menu item ids.
    enum MenuItem
    {
        kSaveAs = 1,
        kSave = 2,
        kDelete = 3,
        kImport = 4,
        kExport = 5
    };

    KorvaneToolbarMidiConfig(const std::string& name, IMidiAssignmentManager& manager,
                             DeclarativeUI::IParameterControllerGenerator* generator, std::string extension);
    ~KorvaneToolbarMidiConfig() override;

    static std::unique_ptr<KorvaneToolbarMidiConfig> Create(const rapidxml::xml_node<char>& node,
                                                           const std::string& name, IMidiAssignmentManager* manager,
                                                           DeclarativeUI::SShared& shared);

    /// Builds the configuration menu (its items' actions included) and shows it.
    void onMidiConfigsButtonClicked();
    juce::PopupMenu BuildConfigMenu();
    void ApplyMenuChoice(int choice);
    /// Asks about the unsaved changes of the current configuration; `then` runs after a save or a
    /// discard (after a "Save As" too, once the new name is saved).
    void OpenPopupSaveConfig(std::function<void()> then);
    void RestoreMidiSavePopupDefaultState();
    void UpdateConfigNameLabel();
    void PublishAllAssignments();
    void ClearAllAssignmentDisplays();
    bool IsSaveAsRequired() const;
    bool TrySaveFromPopup();
    bool SaveAsFromEditor();
    bool DeleteCurrentConfig();
    void SelectConfigFromMenu(const MidiConfigKey& key);
    /// Writes the current configuration to `path` through a file beside it; the old file stays
    /// when the export fails. Told in the message popup either way only on failure.
    bool ExportTo(const juce::File& path);
    /// The chooser of controller models (the combo box's items in its display order); the
    /// choice selects the model's configuration.
    void ShowControllerMenu();

    const std::string& GetExtension() const { return mExtension; }

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    // IViewControlled
    void UpdateViewFromModel(uint32_t) override {}
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // MidiConfigManager::IListener
    void OnMIDIConfigChanged() override { UpdateConfigNameLabel(); }
    void OnParamSelectedForAssignment(int32_t, bool) override {}
    void OnCCAssignmentChanged(int32_t, int32_t, int32_t, bool, float, float) override { UpdateConfigNameLabel(); }
    void OnCCRangeChanged(int32_t, int32_t, bool, float, float) override { UpdateConfigNameLabel(); }
    void OnMIDIConfigEvent() override {}
    void OnMIDILayoutChanged() override;
    // juce::TextEditor::Listener
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

private:
    void OpenSavePopupForName();
    /// Makes the save form's name editable and gives it the keyboard, its text selected.
    void FocusSaveName();
    /// The save form's Ok: saves under the typed name, closes the form and runs what waited for
    /// the save; false (the form stays) when nothing was saved.
    bool SaveFromPopupThenContinue();
    void CloseSavePopup();
    void TellError(const std::string& title, const std::string& message);
    void PublishRecord(const MidiAssignmentChangedRecord& record);
    std::string EditorText() const;
    template <typename T>
    using Safe = juce::Component::SafePointer<T>;

    std::string mExtension;
    IMidiAssignmentManager& mManager;
    Safe<Button> mMenuButton;
    Safe<DeclarativeUI::SmartComponent> mConfigNameLabel;
    Safe<DeclarativeUI::SmartComponent> mSavePopup;
    Safe<Button> mDiscardButton, mCancelButton, mOkButton;
    Safe<DeclarativeUI::SmartComponent> mSaveTitleLabel;
    std::string mSaveTitleDefault;
    Safe<DeclarativeUI::SmartComponent> mSaveNameLabel;
    std::string mSaveNameDefault;
    Safe<TextBox> mSaveNameEditor;
    /// Gives the name the keyboard again when a menu's window hands it back (the form opened
    /// from the Configs menu).
    std::unique_ptr<WindowFocusWait> mSaveNameFocusWait;
    std::function<void()> mAfterSaveAction = [] {};
    Safe<Combobox> mControllerCombobox;
    Safe<MessagePopup> mMessagePopup;
    DeclarativeUI::IntSignal mShowHideFader;
    DeclarativeUI::IntSignal mShowHideMidiAssign;
};
} // namespace Korvane::JuceKorvaneLib
