#pragma once
// The selectable list: items declared in the layout as named children, selected by clicks and
// the arrow and page keys, marked with an active colour.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "sclist": its items are the children named <list>_Item_1, <list>_Item_2, ... up to the first
/// number missing. A click selects one item; Shift-click a range from the last active item;
/// Command-click (Ctrl on Linux, where the right button alone is the popup click) adds or removes
/// one item. Up, Down, Page Up and Page Down move the active item. Active items take
/// "active-color"; "SCList_LastActive" (list name, index) reports the last active item and
/// "SCList_CleanItem" (list name, index) a click on an item's "<item>_Clean" child. With
/// "fit-on-child-resize" the items are stacked and the list's height follows them. Message
/// thread only.
class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Item
    {
        bool laidOut = true;
        DeclarativeUI::SmartComponent* component = nullptr;
        bool owned = false;
    };

    SCList(const std::string& name, bool wantsKeyboardFocus);
    ~SCList() override;

    /// The creator of "sclist". Throws CException for a bad boolean or colour.
    static std::unique_ptr<SCList> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);
    static void Register();
    /// Reads "allow-empty-selection" and "multi-select-order" (from the node, else from `style`
    /// when given) and "allow-multiple-selection" (from the node alone). Throws CException for a
    /// boolean that is not one.
    void ReadSelectionOptions(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style);

    virtual void ActivateItem(int index, bool notify);
    virtual void DeactivateAll();
    void ReorganizeToFit(int first);
    /// Acts on the first of Up, Down, Page Up, Page Down given (what keyStateChanged reads from
    /// the keyboard); true when one was.
    bool HandleNavigationKey(int keyCode);

    int GetLastActive() const { return mLastActive; }
    const std::vector<int>& GetSelection() const { return mSelection; }
    const std::vector<Item>& GetItems() const { return mItems; }
    std::size_t GetVisibleItemCount() const { return mVisibleItemCount; }

    bool mFitOnChildResize = false;
    juce::Colour mActiveColour {0};
    bool mHasActiveColour = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    int mSelectionOrderMode = 1;

    // juce::Component
    bool keyStateChanged(bool isKeyDown) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    DeclarativeUI::SmartComponent* CleanChildOf(const DeclarativeUI::SmartComponent& item) const;
    void Recolour(DeclarativeUI::SmartComponent& item, juce::Colour colour);
    void EmitLastActive();

    int mLastActive = -1;
    std::vector<int> mSelection;
    bool mReorganising = false;
    juce::Colour mSavedColour {0};
    std::size_t mVisibleItemCount = 0;
    std::vector<Item> mItems;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mLastActiveSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mCleanItemSignal;
};

} // namespace Korvane::JuceKorvaneLib
