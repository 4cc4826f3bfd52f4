#pragma once
// The tag list of the preset browser ("tagslistcomponent"): one entry per colour tag. A click
// browses the tag's presets, the browser's "Liked Sounds Button" the liked ones; an entry's menu
// renames the tag; presets dropped on an entry are tagged; in edit mode every tag is listed with
// a switch that shows or hides it in the menus.

#include "Preset/records/PresetData.h"
#include "UserPresets/TagsController.h"
#include "UserPresets/UserPresetsViewBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetDragSource;

/// One entry of the tag list: the tag's colour dot and, in edit mode, its menu switch.
class TagDetailComponent : public Button
{
public:
    TagDetailComponent(const std::string& componentName, const TagsController::TagEntry& tag);
    void PaintContent(juce::Graphics& g) override;

    std::string mName;
    std::string mDisplayName;
    std::string mColour;
    bool mSwitchOn = false;
    float mKnobInset = 0.0f;
    bool mCurrent = false;
    int mDotX = 0;
    bool mEditFlag = false;
    juce::Colour mSwitchColour {0};
};

/// Signals "SelectTag" (string), "OpenTagsView", "OpenAllSoundsView", "OpenFavoritesView",
/// "SetEditButtonText" (string), "HideEditButton", "IsEmpty" (int); slots "ExitTagsMode",
/// "ToggleEditMode", "ShouldHideEditButton". Message thread only.
class TagsListComponent : public UserPresetsViewBase
{
public:
    TagsListComponent(const std::string& name, std::shared_ptr<TagsController> controller);
    ~TagsListComponent() override;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" when the
    /// manager has no browser controller.
    static std::unique_ptr<TagsListComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    /// Registers "tagslistcomponent".
    static void Register();

    /// Rebuilds the entries (with `rebuild`), shows the browsed tag and lays the list out.
    void Refresh(bool rebuild);
    /// Opens the rename popup of entry `index`.
    void OpenPopupRenameTag(int index);
    /// The rename popup's check for the text entered; always answers true (the popup closes),
    /// a refusal shows the message popup "Error".
    bool ValidateRename(const std::string& tagName, const std::string& oldDisplayName, const std::string& text);
    void SetHighlight(std::optional<int> index);
    /// Gives the keyboard focus to the browser's result list ("PRL Body").
    void FocusResultList();
    TagsController* GetController() const { return mController.get(); }
    void ExitTagsMode();
    void ToggleEditMode();
    void ShouldHideEditButton();
    /// Refreshes every entry's toggle state.
    void RefreshToggleStates();

    // UserPresetsViewBase
    bool IsItemSelected(int index) const override;
    /// Entry `index` clicked (-1: the "Liked Sounds Button").
    void PlayItem(int index) override;
    void ShowItemMenu(Button& item) override;
    // SmartComponent
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    bool keyPressed(const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool onSmartComponentArrowKeyPressed(DeclarativeUI::SmartComponent* component, bool up) override;
    void onSmartComponentTextEditStarted(DeclarativeUI::SmartComponent* component) override;
    // DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    /// Tags the presets of the source with the tag of entry `index`; true when saved.
    bool TagDroppedPresets(IPresetDragSource& source, int index);
    /// Tags the library files of `presets` (the dragged file for one preset found nowhere else).
    bool TagPresets(const std::vector<PresetData>& presets, const std::string& draggedPath, const std::string& tag);

    int mTagIconX = 0;
    juce::Colour mSwitchColor {0};
    std::optional<int> mHighlight;
    std::optional<int> mDropTarget;

private:
    TagDetailComponent* Entry(int index) const;
    void FocusEntry(int index);
    DeclarativeUI::SmartComponent* FindInGui(const std::string& name) const;

    std::shared_ptr<TagsController> mController;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLikedButton;
    IPresetDragSource* mDragSource = nullptr;
    DeclarativeUI::StringSignal mSelectTag;
    DeclarativeUI::VoidSignal mOpenTagsView;
    DeclarativeUI::VoidSignal mOpenAllSoundsView;
    DeclarativeUI::VoidSignal mOpenFavoritesView;
    DeclarativeUI::StringSignal mSetEditButtonText;
    DeclarativeUI::VoidSignal mHideEditButton;
};
} // namespace Korvane::JuceKorvaneLib
