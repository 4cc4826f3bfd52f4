#include "hardware/HardwareDragPresets.h"

#include "hardware/QuartonyxHardwareController.h"

#include <utility>

namespace Korvane::QuartonyxEditor
{
void HardwareDragPresets::Take(QuartonyxHardwareController* controller, const std::set<int32_t>& items,
                               HardwareDragPresets::Taker take)
{
    mWaiting.push_back(std::move(take));
    if (mReceiving)
        return;
    const std::size_t count = items.size();
    std::weak_ptr<HardwareDragPresets*> alive = mAlive;
    mReceiving = controller != nullptr && count != 0
                 && controller->ReadPresetsFromHardware(items, [alive, count](std::vector<JuceKorvaneLib::PresetData> presets) {
                        const auto self = alive.lock();
                        if (self == nullptr)
                            return;
                        HardwareDragPresets& drag = **self;
                        drag.mReceiving = false;
                        if (presets.size() != count)
                            presets.clear();
                        std::vector<HardwareDragPresets::Taker> waiting = std::move(drag.mWaiting);
                        drag.mWaiting.clear();
                        for (const HardwareDragPresets::Taker& waiter : waiting)
                            waiter(presets);
                    });
    if (mReceiving)
        return;
    std::vector<HardwareDragPresets::Taker> waiting = std::move(mWaiting);
    mWaiting.clear();
    for (const HardwareDragPresets::Taker& waiter : waiting)
        waiter({});
}

void HardwareDragPresets::With(JuceKorvaneLib::IPresetDragSource& source, QuartonyxHardwareController* controller,
                               const std::set<int32_t>& items, HardwareDragPresets::Taker take)
{
    if (source.mCachedPresetsValid)
        take(source.TakeDraggedPresets());
    else
        Take(controller, items, std::move(take));
}
} // namespace Korvane::QuartonyxEditor
