#pragma once
// The flex-box container of the layout files: its children lined up in a row or a column by the
// toolkit's flex box.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// A container that lays its children out with `juce::FlexBox`, one item per child of the child
/// table, in table order. It listens to its children and lays out again when one is resized,
/// shown, hidden or deleted. Nothing is laid out before the whole GUI is built
/// (InitAfterAllGUILoaded). Message thread only.
class Flex : public SmartComponent, public ISmartComponentListener
{
public:
    /// Row direction, no wrap, everything flex-start, no items.
    explicit Flex(const std::string& name);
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
    void onSmartComponentResized(SmartComponent*) override { PerformLayout(); }
    void onSmartComponentShown(SmartComponent*, bool) override;
    void onSmartComponentDeleted(SmartComponent*) override { PerformLayout(); }

    bool IsLayoutReady() const { return mLayoutReady; }

    juce::FlexBox mFlexBox;
    /// Lay out hidden children too.
    bool mIgnoreVisibleState = false;
    /// Lay out even while the container itself is hidden.
    bool mIgnoreOwnVisibleState = false;
    /// Every child takes the container's full width (height).
    bool mFillWidth = false;
    bool mFillHeight = false;

private:
    bool mLayoutReady = false;
    bool mInLayout = false;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
