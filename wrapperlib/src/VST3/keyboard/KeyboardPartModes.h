#pragma once
// The part modes of the controller keyboard: per slot and mode, the controls of a hardware
// section and the two parameters of its controller assignment.

#include "Params/InternalParamIds.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// The controls of one part mode and the parameters of its controller assignment.
struct PartModeRecord
{
    std::array<uint32_t, 4> mControlIds {kNoParamId, kNoParamId, kNoParamId, kNoParamId};
    std::array<uint32_t, 2> mAssignedParamIds {kNoParamId, kNoParamId};
};

/// The part-mode records of the slots, live and background, and the current mode.
///
/// Invariant: the current mode is always one of the kModeCount modes (anything else reads as
/// mode 0); a slot's background records belong to its background copy and change places with
/// the live ones exactly when the slot is exchanged with that copy. Message thread.
class KeyboardPartModes
{
public:
    static constexpr std::size_t kModeCount = 67;

    /// The record of a slot's mode in the live or the background table; throws std::out_of_range
    /// outside the slots or modes.
    PartModeRecord& Record(uint32_t slot, std::size_t mode, bool background);
    void SetCurrentMode(std::size_t mode) { mCurrentMode = mode < kModeCount ? mode : 0; }
    /// The control a hardware control drives in the current mode (slot 0's record, ids A, B, C,
    /// D; -1 reads as 0): with `shift` clear A becomes B and C becomes D, with it set B becomes A
    /// and D becomes C; other ids stay.
    void SwapControlId(uint32_t& id, bool shift) const;
    /// The slot's live and background records change places (the slot was exchanged).
    void ExchangeBackground(uint32_t slot);

private:
    using Table = std::array<std::array<PartModeRecord, kModeCount>, kSlotCount>;
    Table mLive {};
    Table mBackground {};
    std::size_t mCurrentMode = 0;
};
} // namespace Korvane::WrapperLib
