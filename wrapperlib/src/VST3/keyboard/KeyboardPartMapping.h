#pragma once
// What the keyboard's browsing asks of the parameter mapping about the parts: the controlled-part
// tab, the parts under the keyboard's control, the ids it is changing and the mark of its edits.

#include <cstdint>
#include <functional>

namespace Korvane::WrapperLib
{
/// The parts as the parameter mapping keeps them for the controller keyboard (the controller's
/// side answers with its mapping manager, see ParamMappingMgr; tests give a fake). Message thread.
class KeyboardPartMapping
{
public:
    virtual ~KeyboardPartMapping() = default;

    /// Whether part 1 or 2 (or, for 0, the live slot) is under hardware control.
    virtual bool IsPartUnderHardwareControl(int32_t part) const = 0;
    /// The controlled-part tab: 0 "Live", 1 "Part 1", 2 "Part 2".
    virtual int32_t GetCurrentTab() const = 0;
    /// Asks to move the controlled slot from `from` to `to`; only when `accept` agrees the tab
    /// moves.
    virtual void SelectSlotFromHwEvent(int32_t from, int32_t to, const std::function<bool(int32_t, int32_t)>& accept) = 0;
    /// True when `id` is being handled already; otherwise it is from now on, and false.
    virtual bool TestAndAddHandledId(uint32_t id) = 0;
    virtual void RemoveHandledId(uint32_t id) = 0;
    /// Set before a part parameter is changed from the keyboard.
    virtual void SetHardwareEditMark(bool mark) = 0;
};
} // namespace Korvane::WrapperLib
