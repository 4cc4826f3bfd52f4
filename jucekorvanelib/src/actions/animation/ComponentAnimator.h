#pragma once
// A layout action that slides its components into place instead of jumping (layout element
// "component-animator"), or toggles components between two fixed positions.

#include "actions/layout/Layout.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Its slot "animate" lines the layout's components up along the layout's axis and slides each
/// from where it is to its place over "time-ms"; a component given "initial-pos-x/y" and
/// "final-pos-x/y" (fractions of the parent's size) moves to the final position when it stands
/// within 10 pixels of the initial one, else back to the initial one. A second "animate" while a
/// component moves turns it back from where it is. The parent never shrinks during a move: a
/// smaller size waits for the move's end. The layout's own passes place nothing. Message thread
/// only.
class ComponentAnimator : public Layout, private juce::Timer
{
public:
    struct AnimationEntry
    {
        int startX = -1, startY = -1, targetX = -1, targetY = -1;
        int stepCount = -1;
        int itemIndex = -1;
        int64_t lastTickTime = 0;
        double elapsedMs = 0;
    };
    struct ComponentPositions
    {
        float initialX = 0, initialY = 0, finalX = 0, finalY = 0;
    };

    ComponentAnimator(const std::string& name, const LayoutAttribute& attributes);
    ~ComponentAnimator() override;

    /// The creator of "component-animator". Throws CException "[ComponentAnimator] Unknown node
    /// <name>" for another child than "smartcomponent", for "time-ms" or "nb-step" below 1, and
    /// the layout's and expressions' errors.
    static std::unique_ptr<ComponentAnimator> Create(const Node& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, bool hosted);
    /// Registers "component-animator" with the action table.
    static void Register();

    /// The slot "animate".
    void AnimateLayout();
    /// Starts (or turns back) the move of one component; (x, y) is its slot in the line.
    void AnimateComponent(SmartComponent* component, int x, int y, int width, int height);
    /// One tick (what the timer runs).
    void Tick();
    bool IsAnimating() const { return !mEntries.empty(); }
    int GetTimeMs() const { return mTimeMs; }
    int GetNbStep() const { return mNbStep; }

    /// Sizes the parent: at once during the first layout or when it grows on both axes; a size
    /// that would shrink it waits until the next move has finished.
    void ResizeParent(int width, int height);
    /// The parent's current height and width: the animator keeps the parent's size.
    int GetContentHeight();
    int GetContentWidth();

    // Layout
    void PerformLayout(bool) override {}
    void ResizeLayout(SmartComponent*) override {}
    void SetLayoutComponentSize(int width, int height) override { ResizeParent(width, height); }
    int GetLayoutHeight() override { return GetContentHeight(); }
    int GetLayoutWidth() override { return GetContentWidth(); }
    /// The animator's placing and length passes are empty: a resize moves and sizes nothing.
    void onSmartComponentResized(SmartComponent*) override {}
    bool onSmartComponentVisibilityChanged(SmartComponent* component, bool visible) override;

private:
    void timerCallback() override { Tick(); }
    static void ResetEntry(AnimationEntry& entry);

    int mTimeMs = 500;
    int mNbStep = 10;
    int mPendingWidth = -1;
    int mPendingHeight = -1;
    std::vector<AnimationEntry> mEntries;
    std::map<std::string, ComponentPositions> mPositions;
};

} // namespace Korvane::JuceKorvaneLib
