#pragma once
// Parameter-name prefix and display name of a child (slot, patch, program or voice) of a preset.

#include <cstdint>
#include <string>
#include <utility>

namespace Korvane::WrapperLib
{

/// Instrument kind of the two-part preset-player multis, whose children are the slots.
constexpr uint32_t kMultiInstrumentKind = 60;

/// (parameter-name prefix, display name) of child `childIndex` for the instrument kind:
/// slots "_Slot<n>_" / "Part <n>" for kinds 1, 50 and 60 (nothing for child 0); patches
/// "Patch<n>_" / "Patch <n+1>" for 4; programs "PROG<n>_" / "Upper" or "Lower" for 7; voices
/// "Voice<n>_" / "Voice <n+1>" for 13 and 26; two empty strings for any other kind.
std::pair<std::string, std::string> GetChildPrefixAndName(int32_t childIndex, uint32_t instrumentKind);

} // namespace Korvane::WrapperLib
