#pragma once
// The base of the vertical lists of the user's own preset collections (the tag list, the
// playlist views and menus, the librarian's lists): the entries and their look, a selection, the
// drop-position line, separators and the "IsEmpty" signal.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/DragOncePerPress.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The outermost smart component above `component` (itself when it has none): where the views
/// look their named partners and popups up.
DeclarativeUI::SmartComponent& GetGuiRoot(DeclarativeUI::SmartComponent& component);

/// Owns its entries from `AddItem` to `ClearItems`. "IsEmpty" (int) fires 1 after every clear and
/// 0 after every addition. Message thread only.
class UserPresetsViewBase : public DeclarativeUI::SmartComponent,
                            public PopupsHelper,
                            public DeclarativeUI::ISmartComponentListener,
                            public juce::DragAndDropTarget
{
public:
    explicit UserPresetsViewBase(const std::string& name);
    ~UserPresetsViewBase() override;

    /// The list look from the node, each attribute falling back to the node's predefined style;
    /// an absent attribute keeps its value.
    void ReadListAttributes(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared);

    /// Removes and deletes every entry; an entry being dragged (a mouse button is down over it)
    /// is only hidden and kept until the next clear without a button down.
    virtual void ClearItems();
    virtual bool IsItemSelected(int index) const { return mSelection.count(index) != 0; }
    virtual void PlayItem(int index) { (void)index; }
    virtual void ShowItemMenu(Button& item) { (void)item; }
    /// Takes the entry over with the list look applied and shows it.
    void AddItem(std::unique_ptr<Button> item);

    /// Looks the minimum-height component and the popups up below `root`.
    void InitAfterAllGUILoaded() override;
    /// The separators under the entries, over the children.
    void PaintDebugOutline(juce::Graphics& g) override;

    /// Position of the entry among the items; -1 when it is none of them.
    int IndexOfItem(const juce::Component* item) const;
    const std::vector<std::unique_ptr<Button>>& GetItems() const { return mItems; }
    Button* GetHeldItem() const { return mHeldItem.get(); }
    /// Height of the separators at the current zoom: (int) zoom, at least 1.
    int SeparatorThickness() const;

    bool mSeparators = true;
    int dropTargetSong = -1;
    bool dragOver = false;
    std::set<int> mSelection;
    int anchorIndex = -1;
    /// The press that started the view's last drag out.
    DragOncePerPress mPressDrag;
    juce::Colour mItemHoverColour {0};
    juce::Colour mItemActiveColour {0};
    juce::Colour mTextHoverColour {0};
    juce::Colour mTextActiveColour {0};
    juce::Colour mTextGreyColour {0};
    juce::Colour mSeparatorColour {0};
    int mItemHeight = 85;
    float mCornerSize = 0.0f;
    float mItemSpacing = 0.0f;
    std::string mMinimumHeightName;
    juce::Component::SafePointer<juce::Component> mMinimumHeightChild;
    DeclarativeUI::SmartComponent& GetDropLine() { return mDropLine; }

    // DragAndDropTarget: the derived lists decide what they accept.
    bool isInterestedInDragSource(const SourceDetails& details) override { (void)details; return false; }
    void itemDropped(const SourceDetails& details) override { (void)details; }

protected:
    std::vector<std::unique_ptr<Button>> mItems;

private:
    std::unique_ptr<Button> mHeldItem;
    DeclarativeUI::SmartComponent mDropLine;
    DeclarativeUI::IntSignal mIsEmpty;
};
} // namespace Korvane::JuceKorvaneLib
