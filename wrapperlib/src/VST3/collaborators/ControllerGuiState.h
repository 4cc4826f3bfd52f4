#pragma once
// What the controller keeps of its GUI: the root the editor views show, the slots' builders and
// what each part's GUI is. Private to the controller's sources and its header.

#include "Params/InternalParamIds.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class JucedUIBuilder;
class JucedViewComp;
class SlotGuiSplash;

/// The controller's GUI. The root belongs to the controller and outlives the editor views; a
/// builder goes before the root it built. Message thread, except the visible flags (any thread).
struct ControllerGuiState
{
    std::unique_ptr<JucedViewComp> mViewComp;
    /// One builder per slot (slot 0: the main GUI).
    std::array<std::unique_ptr<JucedUIBuilder>, kSlotCount> mSlotUIBuilders;
    std::array<std::atomic<uint8_t>, kSlotCount> mGuiVisible {};
    /// Per slot: the instrument whose GUI is built and whether it is being rebuilt.
    std::array<std::string, kSlotCount> mSlotGuiNames;
    std::array<bool, kSlotCount> mSlotGuiReloading {};
    /// The parts' splashes waiting for their time; goes with the GUI.
    std::unique_ptr<SlotGuiSplash> mSlotGuiSplash;
    bool mGuiBuilt = false;
    /// The last error of the main GUI build and the version message of the last build.
    std::string mGuiError;
    std::string mVersionError;

    /// The last error of the main GUI build (empty after a good build).
    const std::string& GuiError() const { return mGuiError; }
    /// The version message of the last GUI build (PluginIdentity::VersionMismatchText; empty when
    /// the versions match, and always in the library's test program).
    const std::string& VersionError() const { return mVersionError; }
    bool HasSlotUIBuilder(uint32_t slot) const { return slot < kSlotCount && mSlotUIBuilders[slot] != nullptr; }
    /// The instrument whose GUI the part shows (empty when none).
    const std::string& SlotGuiName(uint32_t slot) const { return mSlotGuiNames.at(slot); }
    bool IsSlotGuiReloading(uint32_t slot) const { return mSlotGuiReloading.at(slot); }
    bool IsSlotGuiVisible(uint32_t slot) const { return slot < kSlotCount && mGuiVisible[slot].load() != 0; }
};
} // namespace Korvane::WrapperLib
