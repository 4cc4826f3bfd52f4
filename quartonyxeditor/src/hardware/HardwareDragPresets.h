#pragma once
// The presets of a drag out of a memory view, received from the synthesizer.

#include "Preset/records/PresetData.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace Korvane::QuartonyxEditor
{
class QuartonyxHardwareController;

/// Receives the dragged programs once on the memory controller's transfer worker and hands them
/// to whoever asked meanwhile (the drop, the cache of a page turn): each gets the received
/// copies, all of them or none (a partial read travels as nothing rather than as fewer presets
/// in the wrong slots). Message thread; a read that ends after this object went is dropped.
class HardwareDragPresets
{
public:
    using Taker = std::function<void(std::vector<JuceKorvaneLib::PresetData>)>;

    /// Hands `take` the presets of `items`: once received, or at once with none when the
    /// controller refuses (another transfer runs, said to the user) or nothing is selected.
    void Take(QuartonyxHardwareController* controller, const std::set<int32_t>& items, Taker take);
    bool IsReceiving() const { return mReceiving; }

    /// A memory view's WithDraggedPresets: the source's cache while it is valid, else the
    /// received presets of `items`.
    void With(JuceKorvaneLib::IPresetDragSource& source, QuartonyxHardwareController* controller,
              const std::set<int32_t>& items, Taker take);
    /// A memory view's CacheDraggedPresets: the received presets of `items` become the cache of
    /// `view` (the source) unless it has one or they are being received already.
    template <typename View>
    void Cache(View& view, QuartonyxHardwareController* controller, const std::set<int32_t>& items)
    {
        if (view.mCachedPresetsValid || mReceiving)
            return;
        juce::Component::SafePointer<View> self(&view);
        Take(controller, items, [self](std::vector<JuceKorvaneLib::PresetData> presets) {
            if (self == nullptr)
                return;
            self->mCachedPresets = std::move(presets);
            self->mCachedPresetsValid = true;
        });
    }

private:
    std::vector<Taker> mWaiting;
    bool mReceiving = false;
    std::shared_ptr<HardwareDragPresets*> mAlive = std::make_shared<HardwareDragPresets*>(this);
};
} // namespace Korvane::QuartonyxEditor
