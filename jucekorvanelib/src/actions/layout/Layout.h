#pragma once
// The "layout" action: the direct children of one component placed one after the other along
// one axis, either sizing that component to its contents or sharing a fixed length among them.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{
class TabbedGroup;

/// A one-dimensional layout of the direct children (items) of the layout component, left to
/// right or top to bottom. It re-runs when the layout component or an item is resized, shown or
/// hidden, when an attached tabbed group has changed page, and on its slots "resizelayout" and
/// "resize-end" (int item index). The layout points to its components; the window owns them.
/// Other layouts (the animated layout, the component animator) derive from it and replace the
/// virtual placing operations. Message thread only.
class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;
    using Node = rapidxml::xml_node<char>;

    struct LayoutItem
    {
        SmartComponent* component = nullptr;
        /// Keeps its own length; never takes part in the sharing.
        bool fixed = false;
        /// Its length follows the cross size so that its aspect ratio stays.
        bool keepRatio = false;
        /// A fixed item re-reads its current length on every resize notification.
        bool forceUpdate = false;
        /// A fixed item always takes its component's current length.
        bool neverResize = false;
        /// Minimum and maximum lengths before zoom.
        int minLength = 0;
        int maxLength = INT_MAX;
        /// The length as the layout keeps it (a proportion for flexible items).
        float length = 0.0f;
        /// The length its element declared ("w" or "h", before zoom).
        float declaredLength = 0.0f;
    };

    /// What the element says; the constructor copies it.
    struct LayoutAttribute
    {
        SmartComponent* layoutComponent = nullptr;
        std::vector<LayoutItem> items;
        TabbedGroup* tabbedGroup = nullptr;
        bool horizontal = false;
        bool listenComps = true;
        bool fitToScreen = false;
        int fixedHeight = -1;
        int fixedWidth = -1;
    };

    Layout(const std::string& name, const LayoutAttribute& attributes);
    ~Layout() override;

    /// "layout". `hosted`: the GUI is built in hosted mode ("ignore-if-hosted" applies).
    static std::unique_ptr<Layout> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared,
                                          bool hosted);
    /// Reads the element; throws CException naming what is wrong.
    static LayoutAttribute GetLayoutAttribute(const Node& node, const std::string& name, DeclarativeUI::SShared& shared,
                                              bool hosted);
    /// Registers "layout" with the action table.
    static void Register();

    /// Shares the length among the items and places them; `stretch` gives every item the layout
    /// component's cross size.
    virtual void PerformLayout(bool stretch);
    /// Stacks the items with their current lengths and sizes the layout component to them.
    virtual void ResizeLayout(SmartComponent* component);
    /// Places one item's component (at once here).
    virtual void SetChildBounds(SmartComponent* component, int x, int y, int width, int height);
    /// Sizes the layout component (not in a vertical layout of fixed height).
    virtual void SetLayoutComponentSize(int width, int height);
    virtual int GetLayoutHeight();
    virtual int GetLayoutWidth();

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(SmartComponent* component) override;
    bool onSmartComponentVisibilityChanged(SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    void onAllGUILoaded() override;

    SmartComponent* GetLayoutComponent() const { return mLayoutComponent; }
    const std::vector<LayoutItem>& GetItems() const { return mItems; }
    bool IsHorizontal() const { return mHorizontal; }
    int GetFixedWidth() const { return mFixedWidth; }
    int GetFixedHeight() const { return mFixedHeight; }

protected:
    /// Size of a component along the axis, and across it.
    int LengthOf(const SmartComponent& component) const;
    int CrossOf(const SmartComponent& component) const;
    /// Writes an item's bounds into the layout component's child table (ratios and unscaled).
    void RecordChildBounds(SmartComponent* component, int x, int y, int width, int height);
    /// The index of the item whose component it is, or -1.
    int FindItem(const SmartComponent* component) const;
    /// Sum of the stored lengths of the visible items, truncated.
    int VisibleItemsLength() const;

    bool mIsInitialising = false;
    bool mHorizontal = false;
    int mFixedHeight = -1;
    int mFixedWidth = -1;
    bool mListenComps = true;
    bool mIsPerformingLayout = false;
    bool mIsResizing = false;
    bool mFitToScreen = false;
    SmartComponent* mLayoutComponent = nullptr;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
