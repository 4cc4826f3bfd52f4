#pragma once
// The flex-box container of the layout files: its children lined up in a row or a column by the
// toolkit's flex box.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;

/// A container that lays its children out with `juce::FlexBox`, one item per child of the child
/// table, in table order. It listens to its children and lays out again when one is resized,
/// shown, hidden or deleted. Nothing is laid out before the whole GUI is built
/// (InitAfterAllGUILoaded). With "adapt-to-children-length" the container's own length on one
/// axis follows its children, at once or animated along an easing curve. Message thread only
/// (the animation runs on the message thread's timer).
class Flex : public SmartComponent, public ISmartComponentListener, private juce::Timer
{
public:
    /// Row direction, no wrap, everything flex-start, no items.
    explicit Flex(const std::string& name);
    /// "flex-horizontal" (row) or "flex-vertical" (column): the distribution along the main axis
    /// ("horizontal-align" or "vertical-align"), "align-content", "align-items", "wrap",
    /// "reverse", the visibility flags, "force-scale-resize", "adapt-to-children-length",
    /// "animate-resize", "animation-duration", "easing-type" and "animation-frames-per-second",
    /// each from the node or its predefined style. An enumerated value outside its list throws
    /// CException "<attribute>: '<text>' doesn't exist.".
    static std::unique_ptr<Flex> Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                        bool horizontal);
    /// Detaches from every child first, so that deleting them does not call back.
    ~Flex() override;

    /// Places the children (nothing before the GUI is built, while hidden unless
    /// `mIgnoreOwnVisibleState`, or during a layout).
    void PerformLayout();

    void setVisible(bool shouldBeVisible) override;
    void UpdateAfterChildrenLoading() override { PerformLayout(); }
    /// From now on the container lays out.
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override { PerformLayout(); }
    void PropagateLayout() override;

    void AddChildComponent(SmartComponent* child) override;
    SmartComponent* TakeChildComponent(const std::string& name) override;
    void RemoveChildComponent(SmartComponent* child) override;
    void DeleteChildComponent(SmartComponent* child) override;
    void RemoveAllChildComponents() override;

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(SmartComponent*) override;
    void onSmartComponentShown(SmartComponent*, bool) override;
    void onSmartComponentDeleted(SmartComponent*) override;

    /// The component's table plus "direction", "wrap", "vertical-align" (align-content),
    /// "align-items", "horizontal-align" (justify-content), the visibility flags,
    /// "force-scale-resize", "adapt-to-children-length", "animate-resize", "animation-duration",
    /// "easing-type" and "animation-frames-per-second". Setting one does not lay out again.
    const AttributesMap& GetAttributesMap() const override;

    bool IsLayoutReady() const { return mLayoutReady; }
    bool IsAnimating() const { return mAnimating; }
    /// Steady-clock milliseconds of the animation's last tick (its start before the first).
    int64_t GetLastTickMs() const { return mLastTickMs; }
    /// Which end and axis the adapted length follows, from direction and wrap.
    void UpdateAdaptRecord();
    /// One step of the length animation (the timer's callback; tests drive it with a clock).
    void OnAnimationTick(int64_t nowMs);

    juce::FlexBox mFlexBox;
    /// Lay out hidden children too.
    bool mIgnoreVisibleState = false;
    /// Lay out even while the container itself is hidden.
    bool mIgnoreOwnVisibleState = false;
    /// Every child takes the container's full width (height).
    bool mFillWidth = false;
    bool mFillHeight = false;
    bool mAdaptToChildrenLength = false;
    int32_t mUnboundedLength = 100000;
    bool mAnimateResize = false;
    /// Without wrapping, the far edge is that of the last item (else the first).
    bool mAdaptFromLastItem = true;
    /// The adapting axis is the height (else the width).
    bool mAdaptVertically = false;
    int32_t mAnimationDurationMs = 500;
    int32_t mAnimationFramesPerSecond = 1000;
    int32_t mEasingType = 2;

private:
    void timerCallback() override;
    /// The wanted length on the adapting axis after a layout, 1 without items.
    int WantedLength() const;
    /// Sets the adapting length now, keeping the parent's record of this container in step.
    void ApplyLength(int length);
    void StopAnimation();

    bool mLayoutReady = false;
    bool mInLayout = false;
    bool mAnimating = false;
    double mAnimationProgress = 0.0;
    double mAnimationRate = 0.0;
    int32_t mAnimationTarget = 0;
    int32_t mAnimationStart = 0;
    int32_t mAnimationDelta = 0;
    int64_t mLastTickMs = 0;
    bool mAnimationGrowing = false;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
