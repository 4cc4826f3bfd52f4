#pragma once
// The visible part inside a draggable modulation source.

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// A source of a drag-and-drop of modulations: the container tells it when a drag ends, drop
/// targets ask its index when a drag enters.
class IDragSource
{
public:
    virtual ~IDragSource() = default;
    virtual void OnDragEnded() = 0;
    virtual int GetSourceIndex() = 0;
};

/// The "modulation_drag_source_display": forwards the drag calls to the drag source that claimed
/// it (a component that is an IDragSource); unclaimed, or once that source is gone, it answers
/// index 0 and ignores the end of a drag. Message thread only.
class ModulationDragSourceDisplay : public DeclarativeUI::SmartComponent, public IDragSource
{
public:
    explicit ModulationDragSourceDisplay(const std::string& name) : SmartComponent(name) {}

    /// Claimed by its drag source (null: released). A component that is no IDragSource is refused.
    void SetDragSource(juce::Component* source);
    IDragSource* GetDragSource() const;

    void OnDragEnded() override;
    int GetSourceIndex() override;

private:
    juce::Component::SafePointer<juce::Component> mDragSource;
};
} // namespace Korvane::JuceKorvaneLib
