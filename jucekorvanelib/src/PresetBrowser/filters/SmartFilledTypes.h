#pragma once
// The filter list of preset types, each type item carrying a scrolling sub-list of its subtypes.

#include "PresetBrowser/filters/SmartFilledComponent.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class ZoomableComponent;

/// "smartfilledtypes": a bound list of types (the types controller) in which every type item
/// carries, in a scrolling container of its own, a sub-list of the type's subtypes bound to the
/// subtypes controller. The sub-lists are made the first time their type is shown and kept. Tab
/// and Shift+Tab walk the types, the arrow keys enter the current type's sub-list. Message thread
/// only.
class SmartFilledTypes : public SmartFilledComponent
{
public:
    static constexpr int32_t kSubListHeight = 350;
    static constexpr int32_t kSubListWidth = 750;
    static constexpr int32_t kSubListItemHeight = 40;
    static constexpr float kSubListFontHeight = 29.0f;

    SmartFilledTypes(const std::string& name, const SFilledComponentData& data);
    static std::unique_ptr<SmartFilledTypes> Create(const Node* node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);

    bool keyPressed(const juce::KeyPress& key) override;
    void OnItemFocusGained(SmartComponent* component) override;
    void FocusList() override { SimpleFilledComponent::FocusList(); }
    using SmartFilledComponent::HighlightItem;
    void HighlightItem(std::size_t index) override;
    void PlaceItemExtras(std::size_t index) override;
    void DecorateItem(EditableButton& item, const std::string& text, bool selected, bool matching) override;

    /// The sub-list of a type and its container; null until the type was shown.
    SmartFilledComponent* GetSubList(const std::string& type) const;
    ZoomableComponent* GetSubListContainer(const std::string& type) const;
    const SFilledComponentData& GetSubListData() const { return mSubListData; }
    int32_t GetCurrentType() const { return mCurrentType; }

    int32_t mSubListHeight = kSubListHeight;
    int32_t mSubListWidth = kSubListWidth;

private:
    std::string SubListName(const std::string& type) const;
    std::string ContainerName(const std::string& type) const;
    SmartFilledComponent* CreateSubList(EditableButton& item, SmartComponent& title, const std::string& type);
    void BindSubList(SmartFilledComponent& list, const std::string& type);
    static void SendSyntheticMouse(SmartComponent& component, bool enter);

    SFilledComponentData mSubListData;
    int32_t mCurrentType = 0;
};

} // namespace Korvane::JuceKorvaneLib
