#pragma once
// The filled list: names shown as toggle items that flow in rows (tags, types, packs and the
// like), with their selection reported through named signals.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class IPresetManager;
namespace DeclarativeUI
{
class SShared;
}

/// The "simplefilledcomponent" element. It keeps one toggle item per name (items are hidden,
/// never deleted, when the list shrinks) and lays them out in a grid of "elem-by-row" columns.
///
/// Keyboard navigation: by default the list is one accessible element (button role) navigated
/// with the arrow keys. With tab navigation (`SetArrowKeyNavigation(false)`) the list hides
/// itself from accessibility clients and each item is inserted into the list's navigation layer
/// right after the list, in item order, so Tab walks the items. Message thread only.
class SimpleFilledComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The options of a list read from its layout node.
    struct SFilledComponentData
    {
        int32_t elemByRow = 0;
        int32_t maxRows = 0;
        int32_t padding = 0;
        int32_t itemHeight = 0;
        juce::Colour itemActiveColour {kUnsetColour};
        juce::Colour itemBackgroundColour {kUnsetColour};
        juce::Colour textColourActive {kUnsetColour};
        bool previewPanel = false;
    };

    /// Accessibility handler of a list navigated as one element (button role).
    class SimpleFilledComponentDefaultAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentDefaultAH(SimpleFilledComponent& list)
            : SmartComponentAH(list, juce::AccessibilityRole::button)
        {
        }
    };
    /// Accessibility handler of a list whose items are navigated one by one (hidden role).
    class SimpleFilledComponentIgnoredAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentIgnoredAH(SimpleFilledComponent& list)
            : SmartComponentAH(list, juce::AccessibilityRole::ignored)
        {
        }
    };

    /// Reads the options ("item-h" required) and builds the list. Throws CException for a bad
    /// option. The preset manager is kept for the preset-browser variants.
    static std::unique_ptr<SimpleFilledComponent> Create(const Node* node, const std::string& name,
                                                         IPresetManager* presetManager, DeclarativeUI::SShared& shared);
    static void ParseData(SFilledComponentData& data, const Node& node, const DeclarativeUI::SShared& shared);
    /// Registers "simplefilledcomponent" with the component factory (once).
    static void Register();

    SimpleFilledComponent(const std::string& name, const SFilledComponentData& data);
    ~SimpleFilledComponent() override;

    /// Shows one item per name (in order), each refreshed; the list is laid out again.
    virtual void FillWithNames(const std::vector<std::string>& names);
    /// Makes `n` items visible, creating the missing ones.
    virtual void SetItemCount(std::size_t n);
    /// Brings item `index` up to date; an index beyond the items throws CException.
    virtual void RefreshItem(std::size_t index);
    virtual void LayoutItems();
    /// The texts of the items in use that are toggled on, sorted, without duplicates.
    virtual std::vector<std::string> GetSelectedNames() const;
    std::vector<std::string> GetNames() const;
    /// Toggles on exactly the items whose text is one of `names`.
    void SetSelectedNames(const std::vector<std::string>& names);
    void ClearSelection();

    /// Arrow-key navigation (true) or tab navigation through the items (false).
    void SetArrowKeyNavigation(bool arrowKeys);
    bool GetArrowKeyNavigation() const { return mArrowKeyNavigation; }
    int32_t GetLayerInsertOffset() const { return mLayerInsertOffset; }
    std::size_t GetCount() const { return mCount; }
    Button* GetItem(std::size_t index) const;

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateLayout() override;

    const std::string kArrowKeyText = ", use arrow keys to navigate through.";
    const std::string kTabText = ", use tab to navigate through.";

private:
    void SetNameSelected(bool selected, const std::string& name);
    void InsertIntoNavigationLayer(Button& item);

    SFilledComponentData mData;
    std::vector<std::unique_ptr<Button>> mItems;
    std::size_t mCount = 0;
    bool mArrowKeyNavigation = true;
    int32_t mLayerInsertOffset = 1;
    std::string mItemAccessibilitySuffix;
    IPresetManager* mPresetManager = nullptr;

    std::shared_ptr<DeclarativeUI::StringSignal> mSelectedNamesSignal;
    std::shared_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int>> mAddOrRemoveNames;
    std::shared_ptr<DeclarativeUI::VoidSignal> mElementClicked;
    std::shared_ptr<DeclarativeUI::StringSignal> mElementClickedString;
};

} // namespace Korvane::JuceKorvaneLib
