#pragma once
// A component that reports the mouse entering and leaving the whole group of itself and its
// descendants, and the plain component whose drawing lies over its children.

#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Signals "MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup"; slot "DisableMouseEvents".
class SmartComponentMouseGroup : public SmartComponent, public MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const std::string& title);
    ~SmartComponentMouseGroup() override;
    static std::unique_ptr<SmartComponentMouseGroup> Create(const std::string& title)
    {
        return std::make_unique<SmartComponentMouseGroup>(title);
    }

    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void InitAfterAllGUILoaded() override;
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;

    bool AreMouseEventsEnabled() const { return mMouseEventsEnabled; }

private:
    bool mMouseEventsEnabled = true;
    std::unique_ptr<SignalOf<e_void_void>> mEnterSignal;
    std::unique_ptr<SignalOf<e_void_void>> mExitSignal;
    std::unique_ptr<SignalOf<e_void_int>> mIsOverSignal;
};

/// A plain component painted over its children.
class SmartComponentOver : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    static std::unique_ptr<SmartComponentOver> Create(const std::string& title)
    {
        return std::make_unique<SmartComponentOver>(title);
    }
    void PaintContent(juce::Graphics&) override {}
    void PaintDebugOutline(juce::Graphics& g) override
    {
        SmartComponent::PaintContent(g);
        SmartComponent::PaintDebugOutline(g);
    }
};

/// Signals "ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup" for drags over it.
class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    using SmartComponent::SmartComponent;
    ~DropComponentMouseGroup() override;
    static std::unique_ptr<DropComponentMouseGroup> Create(const std::string& title)
    {
        return std::make_unique<DropComponentMouseGroup>(title);
    }

    bool RegisterSignalImpl(const std::string& name) override;
    void InitAfterAllGUILoaded() override;
    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDropped(const SourceDetails&) override {}
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;

    bool IsInside() const { return mInside; }

private:
    bool mInside = false;
    std::unique_ptr<SignalOf<e_void_void>> mEnterSignal;
    std::unique_ptr<SignalOf<e_void_void>> mExitSignal;
    std::unique_ptr<SignalOf<e_void_int>> mIsOverSignal;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
