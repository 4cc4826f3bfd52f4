#include "Midi/CCAssignmentTable.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
// Bits 0-31 the parameter id, 32-39 min, 40-47 max (steps of 127), 48 relative, 56-63 the
// takeover mode (the modes are 0 to 5).
constexpr int kMinShift = 32;
constexpr int kMaxShift = 40;
constexpr int kRelativeShift = 48;
constexpr int kTakeoverShift = 56;
} // namespace

uint64_t CCAssignmentTable::Pack(int32_t paramId, uint8_t min, uint8_t max, bool relative, int32_t takeover)
{
    return uint64_t {static_cast<uint32_t>(paramId)} | (uint64_t {min} << kMinShift) | (uint64_t {max} << kMaxShift)
        | (uint64_t {relative ? 1u : 0u} << kRelativeShift)
        | (uint64_t {static_cast<uint8_t>(takeover)} << kTakeoverShift);
}

CCAssignmentTable::CCAssignmentTable()
{
    const uint64_t none = Pack(-1, 0, 127, false, kTakeoverNone);
    for (std::atomic<uint64_t>& word : mWords)
        word.store(none, std::memory_order_relaxed);
}

void CCAssignmentTable::Publish(const MidiAssignmentConfig& config, int32_t globalTakeover)
{
    std::array<uint64_t, MidiAssignmentConfig::kNbAssignableControllers> words;
    words.fill(Pack(-1, 0, 127, false, kTakeoverNone));
    for (const auto& [key, slot] : config.ccAssignments)
    {
        if (key < 0 || key >= MidiAssignmentConfig::kNbAssignableControllers || slot.paramId == -1)
            continue;
        words[static_cast<std::size_t>(key)] =
            Pack(slot.paramId, slot.min, slot.max, slot.isRelative == 1,
                 slot.takeover != kTakeoverNone ? slot.takeover : globalTakeover);
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        if (mWords[i].load(std::memory_order_relaxed) != words[i])
            mWords[i].store(words[i], std::memory_order_release);
}

void CCAssignmentTable::Read(int32_t controller, int32_t channel, int32_t& paramId, float& min, float& max,
                             bool& relative, int32_t& takeover) const
{
    uint64_t word = Pack(-1, 0, 127, false, kTakeoverNone);
    if (controller >= 0 && controller < MidiAssignmentConfig::kNbControllersPerChannel && channel >= 0
        && channel < MidiAssignmentConfig::kNbChannels)
        word = mWords[static_cast<std::size_t>(MidiAssignmentConfig::CCKey(controller, channel))].load(
            std::memory_order_acquire);
    paramId = static_cast<int32_t>(static_cast<uint32_t>(word));
    min = static_cast<float>((word >> kMinShift) & 0xFF) / 127.0f;
    max = static_cast<float>((word >> kMaxShift) & 0xFF) / 127.0f;
    relative = ((word >> kRelativeShift) & 1) != 0;
    takeover = static_cast<int32_t>((word >> kTakeoverShift) & 0xFF);
}
} // namespace Korvane::JuceKorvaneLib
