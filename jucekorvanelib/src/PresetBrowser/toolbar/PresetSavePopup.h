#pragma once
// The preset save form ("preset-save-popup"): name, bank, type, author, artist, comment and
// characteristics of the preset to save, checked and confirmed before the listener writes it.

#include "Preset/records/PresetDataId.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class BrowserCombobox;
class Button;
class IPresetManager;
class SavePopupListener;
class SmartFilledComponent;
class TextBox;
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

/// The form never writes a file: a confirmed save reaches the listener's PopupSaveOk. Message
/// thread only.
class PresetSavePopup : public ATopLevelComponent, public PopupsHelper
{
public:
    /// The characters of names; free-text fields also take the extra ones.
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr const char* kExtraCharacters = "+,;:!?=<>#/\\\"";

    PresetSavePopup(const std::string& name, uint8_t flags, IPresetManager& presetManager);
    ~PresetSavePopup() override;

    /// The creator of "preset-save-popup": the top-level flags 27, the base's attributes and
    /// "editable-characteristics".
    static std::unique_ptr<PresetSavePopup> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder,
                                                   IPresetManager& presetManager);
    static void Register();

    /// Title and text of the message that replaces the form while there is no preset library.
    static constexpr const char* kNoLibraryTitle = "Preset library unavailable";
    static const char* const kNoLibraryMessage;

    /// Prepares the form for `id` (part 0 whole preset, k + 1 part k); callers then Open it.
    /// Without a preset library (no browser controller, or one without its database) the form
    /// says so in its message popup instead and stays closed; nothing can be saved.
    void Show(const PresetDataId& id, SavePopupListener* listener, int partIndex);
    /// Whether the preset library can take a save now.
    bool HasLibrary() const;
    /// kNoLibraryMessage followed by why the library could not be opened and its folder, as
    /// far as they are known.
    std::string DescribeMissingLibrary() const;
    /// Tells, in the message popup, that nothing can be saved and why (logged too).
    void ShowMissingLibrary();
    /// The identity the form describes now.
    PresetDataId BuildPresetDataId();
    /// Checks and saves, or asks before overwriting.
    void OnSave();
    bool OnOverwriteConfirmed();
    bool OnOverwriteCanceled();

    void Open() override;
    void Close() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentTextValidated(DeclarativeUI::SmartComponent* component, bool committed) override;
    void onSmartComponentTextEditEnded(DeclarativeUI::SmartComponent* component) override;

    TextBox* GetNameBox() const { return mNameBox; }
    TextBox* GetAuthorBox() const { return mAuthorBox; }
    TextBox* GetArtistBox() const { return mArtistBox; }
    TextBox* GetCommentBox() const { return mCommentBox; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    Button* GetOkButton() const { return mOkButton; }
    Button* GetCancelButton() const { return mCancelButton; }
    Button* GetTitle() const { return mTitle; }
    const std::vector<std::pair<std::string, SmartFilledComponent*>>& GetViewers() const { return mViewers; }
    const PresetDataId& GetSourceId() const { return mSourceId; }

    bool mEditableCharacteristics = true;

private:
    void LockTypeText();
    void Confirm(const std::string& title, const std::string& message);
    /// Gives the name box the keyboard focus with its whole text selected.
    void FocusName();

    IPresetManager& mPresetManager;
    SavePopupListener* mListener = nullptr;
    TextBox* mNameBox = nullptr;
    TextBox* mAuthorBox = nullptr;
    TextBox* mArtistBox = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    TextBox* mCommentBox = nullptr;
    std::vector<std::pair<std::string, SmartFilledComponent*>> mViewers;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    Button* mTitle = nullptr;
    PresetDataId mSourceId;
};
} // namespace Korvane::JuceKorvaneLib
