#pragma once
// The maker's controller keyboards that the plug-in drives by name, and the flags of their
// controller definitions that the keyboard output reads.

#include <cstdint>

namespace Korvane::WrapperLib::ControllerModels
{
/// The compact third-generation keyboard: command-message screens and four screen buttons.
inline constexpr const char* kCompactKeyboard = "Clavix Solo mk3";
/// The third-generation keyboard: screens drawn by its SysEx component tree.
inline constexpr const char* kThirdGenerationKeyboard = "Clavix mk3";
/// The keyboard with its own filter lines and a release text at shutdown.
inline constexpr const char* kPellorn3 = "Pellorn 3";

/// Bits of a definition's flags word.
inline constexpr uint64_t kFlagDisplayValues = 1u << 0;
inline constexpr uint64_t kFlagCanSelectFilteringMode = 1u << 1;
inline constexpr uint64_t kFlagDontDisplayLikeAnimation = 1u << 7;
} // namespace Korvane::WrapperLib::ControllerModels
