#pragma once
// A keyboard navigation layer: widgets and sub-layers in focus order, walked by Tab.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "actions/keyboard/ShortcutText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
}

namespace Korvane::JuceKorvaneLib
{

/// One layer of the keyboard navigation tree. It follows the focus of its widgets (through the
/// listener calls they send) and answers the next widget for Tab and Shift+Tab. The layer does
/// not own its widgets or sub-layers. Message thread only.
class AccessibilityLayer : public DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;
    /// Shortcut (modifiers and key, whatever order its text named them in) -> widget.
    using ShortcutTable = std::unordered_map<SShortcutKey, SmartComponent*, SShortcutKeyHash>;

    explicit AccessibilityLayer(std::string name, bool keepFocus = false, int32_t index = 0);
    ~AccessibilityLayer() override;

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    /// A widget of this layer got the focus: the cursors of the layer and its parents follow it.
    void onSmartComponentTextEditStarted(SmartComponent* component) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    /// The components leave the layer together because their owner is about to delete them:
    /// each, in the given order, is treated as a deleted one (the focus moves on from it, it stops
    /// wanting the keyboard focus and forgets this layer) and no longer listened to, then all are
    /// taken out of the order in one pass (one by one, thousands of items would each move every
    /// widget after them). Components that are not in the layer are left alone.
    void ForgetComponents(const std::vector<SmartComponent*>& leaving);
    /// The same for one component whose owner deletes it right after, while it is at hand: it is
    /// treated as a deleted one and no longer listened to at once, and its place in the order is
    /// kept until ForgetPlaces takes the places of all such components out in one pass. A
    /// component of another layer (or of none) is left alone; false then.
    bool LetGoBeforeDeletion(SmartComponent* component);
    /// Takes the places of the components let go before their deletion out of the order in one
    /// pass; their addresses are compared, never followed (they are gone). The others keep
    /// their order.
    void ForgetPlaces(const std::vector<const SmartComponent*>& gone);

    /// Inserts a widget at `index` (0 to the number of widgets); false for no widget or a wrong
    /// index. A widget already in the layer throws CException.
    bool AddComponent(SmartComponent* component, int index);
    /// Inserts the widgets at `index` in their order, as AddComponent would one after the other at
    /// `index`, `index` + 1 and so on, with one move of the widgets after them (one by one, each of
    /// thousands would move every widget after it, and be looked for among all of them). False for
    /// a null widget or a wrong index, nothing inserted then; a widget already in the layer or
    /// given twice throws CException before any is inserted.
    bool AddComponents(const std::vector<SmartComponent*>& components, int index);
    /// Puts the widgets of `run` right after `anchor` (at the front when the anchor is not in the
    /// layer), in their order, moving those already in the layer, and takes out of the order each
    /// of `leaving` that is in it and not in the run: it is no longer listened to, stops wanting
    /// the keyboard focus and forgets this layer; nothing is deleted and no focus moves. For a
    /// list that gives components to the rows in view only: the run is its bound rows in row
    /// order, the leaving ones its components kept for reuse. Nulls and repeats of the run are
    /// left out. The cursor stays on its widget, or on the anchor when its widget left.
    void PlaceRunAfter(const SmartComponent* anchor, const std::vector<SmartComponent*>& run,
                       const std::vector<SmartComponent*>& leaving);
    /// Appends a sub-layer (not owned) and becomes its parent.
    void AddSubLayer(AccessibilityLayer* layer);
    /// The next (or previous) widget in focus order from this layer's cursor; may leave the
    /// layer for its parents and wraps to the edge of the whole tree.
    SmartComponent* GetNextComponent(bool forward);
    /// The first (or last) widget of the layer tree below `layer`; null for no layer or none.
    static SmartComponent* GetEdgeComponent(const AccessibilityLayer* layer, bool forward);
    /// The widget bound to the key in the table, or null.
    static SmartComponent* FindKeyTarget(const ShortcutTable* table, int keyCode, juce::ModifierKeys modifiers);
    /// The text of a key press: "Ctrl+", "Shift+", "Alt+" as held, then the key's character in
    /// lower case.
    static std::string ShortcutToString(int keyCode, juce::ModifierKeys modifiers);

    /// The top of the tree this layer belongs to.
    AccessibilityLayer* GetRootLayer();
    AccessibilityLayer* GetParentLayer() const { return mParent; }
    const std::vector<SmartComponent*>& GetComponents() const { return mComponents; }
    const std::vector<AccessibilityLayer*>& GetSubLayers() const { return mSubLayers; }
    int32_t GetIndex() const { return mIndex; }

    /// Shortcuts shared by the layers of one tree (not owned; may be null).
    const ShortcutTable* mShortcuts = nullptr;

private:
    /// What a widget's deletion asks of the layer besides leaving the order: the focus moves on
    /// from it, it stops wanting the keyboard focus and forgets the layer.
    void LetGo(SmartComponent* component);

    std::vector<SmartComponent*> mComponents;
    std::vector<AccessibilityLayer*> mSubLayers;
    bool mKeepFocus;
    int32_t mIndex;
    AccessibilityLayer* mParent = nullptr;
    int32_t mCurrentSubLayer = 0;
    int32_t mCurrentComponent = 0;
    bool mTakeEdge = false;
    bool mEnterEdgeSubLayer = false;
};

} // namespace Korvane::JuceKorvaneLib
