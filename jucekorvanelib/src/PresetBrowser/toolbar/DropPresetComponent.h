#pragma once
// A drop zone for one dragged preset ("droppresetcomponent"): it announces the preset's file with
// "SlotToLoad", highlights itself under a drag and flashes when a preset drag starts elsewhere.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Message thread only.
class DropPresetComponent : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget, public juce::Timer
{
public:
    DropPresetComponent(const std::string& name, int slot, bool dragOnly);
    ~DropPresetComponent() override;

    /// The creator of "droppresetcomponent": "slot", "drag_only" (its presence) and
    /// "fg_drag_color", each from the element or its predefined style.
    static std::unique_ptr<DropPresetComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);
    static void Register();

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void PaintDebugOutline(juce::Graphics& g) override;

    /// The flash after "StartDraggingPreset".
    void StartFlash();

    int GetSlot() const { return mSlot; }
    bool IsDragOnly() const { return mDragOnly; }
    bool IsDropEnabled() const { return mDropEnabled; }
    uint32_t GetFlashCountdown() const { return mFlashCountdown; }
    juce::Colour GetCurrentColour() const { return mCurrentColour; }

    juce::Colour mDragColour {0x00FFFFFFu};
    juce::Colour mIdleColour {0x00FFFFFFu};

private:
    int mSlot = 0;
    uint32_t mFlashCountdown = 10;
    bool mDropEnabled = true;
    bool mDragOnly = false;
    juce::Colour mCurrentColour {0x00FFFFFFu};
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mSlotToLoadSignal;
    DeclarativeUI::IntSignal mDragEnteredOnDragOnlySignal;
    DeclarativeUI::VoidSignal mDragEnterSignal;
    DeclarativeUI::VoidSignal mDragExitSignal;
    DeclarativeUI::IntSignal mDragIsOverSignal;
};
} // namespace Korvane::JuceKorvaneLib
