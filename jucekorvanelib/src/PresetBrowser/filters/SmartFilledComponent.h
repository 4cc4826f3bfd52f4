#pragma once
// The filled lists bound to a filter controller: the plain bound list, the list whose last
// item adds a typed name, the list of image files and the list whose items carry an image.

#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "PresetBrowser/filters/SmartFilledController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// A filled list that shows a filter controller's names ("smartfilledcomponent"): selection,
/// items and available names live in the controller (`mController`, set when the browser binds
/// its lists); the list shows them and forwards clicks. Without a controller it behaves as the
/// plain list. Message thread only.
class SmartFilledComponent : public SimpleFilledComponent, public ISmartFilledView
{
public:
    SmartFilledComponent(const std::string& name, const SFilledComponentData& data);

    static std::unique_ptr<SmartFilledComponent> Create(const Node* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);
    /// Registers the bound lists with the component factory.
    static void Register();

    /// After a click the browser's result list takes the keyboard focus.
    bool mFocusResultListAfterClick = false;

    // The plain list's operations, answered from the controller when there is one.
    std::vector<std::string> GetSelectedNames() const override;
    std::vector<std::string> GetNames() const override;
    bool IsNameAvailable(const std::string& name) const override;
    bool IsNameSelected(const std::string& name) const override;
    void AddName(const std::string& name) override;
    void SetNameSelected(bool selected, const std::string& name, bool keepOthers, bool emit) override;
    void SetNamesSelected(const std::vector<std::string>& names, bool keepOthers, bool emit) override;
    void ClearSelection(bool refilter = false) override;
    /// The controller's keyboard-highlighted item on "item-hover-color" (white at 40 % when unset).
    juce::Colour GetItemBackgroundColour(std::size_t index, bool selected) const override;
    /// A click toggles the item (a "preview-panel" list shows the item's preview instead); then,
    /// with `mFocusResultListAfterClick`, the browser's result list takes the keyboard focus.
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    /// Where an item's preview would show: its size and whether it opens or closes a row.
    struct ItemPreview
    {
        int32_t index = -1;
        float size = 0.0f;
        bool first = false;
        bool last = false;
    };
    /// The preview of an item: its index among the items, and whether it is first or last in its
    /// row (for a list of "elem-by-row" columns).
    ItemPreview ShowItemPreview(SmartComponent* item);
    /// Selects "default-selected" in the controller, tells the selection and whether it is empty.
    void InitAfterAllGUILoaded() override;

protected:
    std::shared_ptr<const std::string> SelectedNamesText() const override;

public:

    // The view the controller drives.
    void FillWithNames(const std::vector<std::string>& names, bool trackNameStates = false,
                       bool clearNameStates = true) override;
    /// FillWithNameSnapshot: a list of a kind that keeps an item window keeps the snapshot, the
    /// others fill as FillWithNames.
    void FillWithSharedNames(const std::shared_ptr<const std::vector<std::string>>& names, bool trackNameStates,
                             bool clearNameStates) override;
    using SimpleFilledComponent::HighlightItem;
    using SimpleFilledComponent::RefreshItem;
    using SimpleFilledComponent::ScrollToItem;
    void HighlightItem(int32_t index, float value) override;
    void ScrollToItem(int32_t index) override;
    void RefreshItem(int32_t index) override;
    std::string GetItemImagePath(const std::string& name, bool hover, bool withDefault) override;
    void EmitListenersColor() override { SimpleFilledComponent::EmitListenersColor(); }
    bool IsViewEnabled() const override { return isEnabled(); }
    /// A collapsed list shows only its selected names, or nothing without one.
    void SetExpandedState(bool open, bool visible, bool collapsedWithSelection) override;
    std::string GetComponentName() const override { return SmartComponent::GetComponentName(); }
};

/// A bound list whose last item, " + ", is edited in place to add a name
/// ("editablesmartfilledcomponent"): while it is edited it is "edit-width" wide (100) in
/// "edit-text-color" (white); a typed name is added (listed, available and selected), an empty
/// one gives " + " back. Message thread only.
class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    EditableSmartFilledComponent(const std::string& name, const SFilledComponentData& data);
    static std::unique_ptr<EditableSmartFilledComponent> Create(const Node* node, const std::string& name,
                                                                DeclarativeUI::SShared& shared);

    void onSmartComponentToggled(SmartComponent* component) override;

    int32_t mEditWidth = 100;
    juce::Colour mEditTextColour {0xFFFFFFFFu};
};

/// A bound list whose item texts are image files ("smartfilledicon"): each item shows its image
/// at the image's aspect ratio, none while the file is missing. Message thread only.
class SmartFilledIcon : public SmartFilledComponent
{
public:
    SmartFilledIcon(const std::string& name, const SFilledComponentData& data);
    static std::unique_ptr<SmartFilledIcon> Create(const Node* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);

    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    void PlaceItemExtras(std::size_t index) override;
};

/// A bound list whose items carry a square image child, the controller's image of the item's
/// name ("smartfilledwithimage"), inset by "image-horizontal-padding" and "image-top-padding"
/// (15) with "image-corner" rounded corners (0). Message thread only.
class SmartFilledWithImage : public SmartFilledComponent
{
public:
    SmartFilledWithImage(const std::string& name, const SFilledComponentData& data);
    ~SmartFilledWithImage() override;
    static std::unique_ptr<SmartFilledWithImage> Create(const Node* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);
    /// Reads "image-horizontal-padding", "image-top-padding" and "image-corner" (node, then style).
    static void ReadImageAttributes(SmartFilledWithImage& list, const Node& node, DeclarativeUI::SShared& shared);

    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    void PlaceItemExtras(std::size_t index) override;
    /// The image child of an item; null when it has none.
    SmartComponent* GetImageChild(std::size_t index) const;

    int32_t mImageHorizontalPadding = 15;
    int32_t mImageTopPadding = 15;
    int32_t mImageCorner = 0;

private:
    std::string ImageChildName(const std::string& text) const;
    void PlaceImageChild(EditableButton& item, SmartComponent& image) const;

    /// The image children, owned by the list (shown above the items).
    std::vector<std::unique_ptr<SmartComponent>> mImageChildren;
};

} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib
{
/// "activefilterscomponent": the chips of the active filters under the search bar. A click on a
/// chip removes that filter (through `mRemoveFilter`, which the browser's active-filter model
/// sets); with "last-element" the last chip clears them all through
/// "LastAdditionalElementClicked" and hides while no filter is active. Tab, or an arrow key past
/// either end, goes back to the search bar. Message thread only.
class ActiveFiltersComponent : public SimpleFilledComponent
{
public:
    ActiveFiltersComponent(const std::string& name, const SFilledComponentData& data);
    static std::unique_ptr<ActiveFiltersComponent> Create(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared);

    /// Removes the filter of chip `index` (its removal action runs); unset until the browser's
    /// active-filter model binds the chips.
    std::function<void(std::size_t index)> mRemoveFilter;
    /// The browser controller whose panel Tab and the edge arrows return to (null: none).
    PresetBrowserController* mBrowser = nullptr;

    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void OnItemFocusGained(SmartComponent* component) override;
    void OnItemFocusLost(SmartComponent* component) override;
    bool IsNameSelected(const std::string&) const override { return true; }
    void DecorateItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    /// The flow layout shows every item in use: the clear-all chip hides again while no filter is
    /// active.
    void LayoutItems() override;

private:
    /// The clear-all chip when it is the only chip (null otherwise).
    EditableButton* LoneClearAllChip() const;
};
} // namespace Korvane::JuceKorvaneLib
