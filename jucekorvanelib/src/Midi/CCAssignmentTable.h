#pragma once
// The controller lookups of the current MIDI configuration as the audio side reads them: one
// word per controller slot, written by the thread that changes the configuration.

#include "Midi/MidiAssignmentConfig.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
/// What the current configuration gives each (controller, channel) of 130 x 16, packed into one
/// atomic word per slot: parameter, range, relative flag and the takeover in effect (the slot's
/// own, else the global mode). One writer (the thread that changes the configuration) replaces
/// the words; any thread reads one without a lock, and always reads one whole answer.
class CCAssignmentTable
{
public:
    CCAssignmentTable();

    /// Writes the answers of `config` under `globalTakeover`, storing only the words that change.
    /// The writer's thread; no allocation.
    void Publish(const MidiAssignmentConfig& config, int32_t globalTakeover);

    /// The slot's answer in the form of IMidiAssignmentManager::GetCCAssignment: -1, 0, 1, false,
    /// none when it drives nothing or lies outside the table. Any thread; no lock, no allocation.
    void Read(int32_t controller, int32_t channel, int32_t& paramId, float& min, float& max, bool& relative,
              int32_t& takeover) const;

private:
    static uint64_t Pack(int32_t paramId, uint8_t min, uint8_t max, bool relative, int32_t takeover);

    std::array<std::atomic<uint64_t>, MidiAssignmentConfig::kNbAssignableControllers> mWords;
};
} // namespace Korvane::JuceKorvaneLib
