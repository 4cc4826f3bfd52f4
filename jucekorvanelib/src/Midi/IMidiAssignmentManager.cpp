#include "Midi/IMidiAssignmentManager.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
bool IsGenericConfigName(const std::string& name)
{
    return name == "Generic 9 Knobs" || name == "Generic 9 Knobs + 9 Faders" || name == "Generic MIDI Controller";
}

void IMidiAssignmentManager::SelectControllerConfig(const std::string& modelName)
{
    const int32_t model = GetLayoutIndex(modelName);
    mControllerModel = model;
    const std::string& chosen = modelConfigNames[static_cast<std::size_t>(model)];
    if (!chosen.empty())
        SelectMIDIConfig({chosen, false});
    else
        SelectMIDIConfig({kControllerModelNames[static_cast<std::size_t>(model)], true});
    NotifyListeners();
}

int32_t IMidiAssignmentManager::GetControllerModel() const
{
    return mControllerModel != -1 ? mControllerModel : GetLayoutIndex(GetCurrentMIDILayoutName());
}

std::string IMidiAssignmentManager::GetControllerModelName() const
{
    return kControllerModelNames[static_cast<std::size_t>(GetControllerModel())];
}

void IMidiAssignmentManager::GetCCAssignment(int32_t controller, int32_t channel, bool consultLayout,
                                             int32_t& paramId, float& min, float& max, bool& relative,
                                             int32_t& takeover) const
{
    const int32_t key = MidiAssignmentConfig::CCKey(controller, channel);
    const auto layoutSlot = currentLayout.ccAssignments.find(key);
    const int32_t layoutParam = layoutSlot == currentLayout.ccAssignments.end() ? -1 : layoutSlot->second.paramId;
    if (consultLayout && !currentLayoutName.empty())
    {
        const bool sharedLayout =
            currentLayoutName == "Default" || currentLayoutName == "Generic 9 Knobs + 9 Faders";
        const bool decides = layoutParam != -1 && (!sharedLayout || currentConfigName.empty());
        if (decides)
        {
            const CCAssignment& slot = layoutSlot->second;
            if (slot.ignore)
            {
                paramId = -1;
                return;
            }
            paramId = slot.paramId;
            min = static_cast<float>(slot.min) / 127.0f;
            max = static_cast<float>(slot.max) / 127.0f;
            relative = slot.isRelative == 1;
            takeover = slot.takeover;
            return;
        }
        if (currentLayout.readOnly)
        {
            paramId = -1;
            min = 0.0f;
            max = 1.0f;
            relative = false;
            takeover = kTakeoverNone;
            return;
        }
    }
    const auto slot = currentConfig.ccAssignments.find(key);
    if (slot == currentConfig.ccAssignments.end() || slot->second.paramId == -1)
    {
        paramId = -1;
        min = 0.0f;
        max = 1.0f;
        relative = false;
        takeover = kTakeoverNone;
        return;
    }
    paramId = slot->second.paramId;
    min = static_cast<float>(slot->second.min) / 127.0f;
    max = static_cast<float>(slot->second.max) / 127.0f;
    relative = slot->second.isRelative == 1;
    takeover = slot->second.takeover != kTakeoverNone ? slot->second.takeover : GetGlobalTakeoverMode();
}

void IMidiAssignmentManager::GetPublishedCCAssignment(int32_t controller, int32_t channel, int32_t& paramId,
                                                      float& min, float& max, bool& relative, int32_t& takeover) const
{
    publishedCCAssignments.Read(controller, channel, paramId, min, max, relative, takeover);
}

bool IMidiAssignmentManager::LookupRpn(bool isNrpn, int32_t number, int32_t channel, bool layout,
                                       int32_t& paramId) const
{
    const MidiAssignmentConfig& record = GetCurrentMIDIConfig(layout);
    if (record.GetName().empty())
        return false;
    const auto& table = isNrpn ? record.nrpnAssignments : record.rpnAssignments;
    const auto found = table.find(MidiAssignmentConfig::RPNKey(number, channel));
    if (found == table.end())
        return false;
    paramId = found->second.paramId;
    return true;
}

bool IMidiAssignmentManager::GetRpnAssignment(int32_t number, int32_t channel, bool layout, int32_t& paramId) const
{
    return LookupRpn(false, number, channel, layout, paramId);
}

bool IMidiAssignmentManager::GetNrpnAssignment(int32_t number, int32_t channel, bool layout, int32_t& paramId) const
{
    return LookupRpn(true, number, channel, layout, paramId);
}

TakeoverState* IMidiAssignmentManager::TakeoverStateOf(int32_t table, int32_t controller, int32_t channel)
{
    const int32_t index = MidiAssignmentConfig::GetControllerIndex(controller, channel);
    if (index < 0 || table < 0 || table >= kNbTakeoverTables)
        return nullptr;
    if (table == kHostParameterTable && hostTableResetRequest.exchange(false, std::memory_order_acquire))
        takeoverStates[static_cast<std::size_t>(table)].fill(TakeoverState {});
    if (table == kAudioProcessingTable && audioTableResetRequest.exchange(false, std::memory_order_acquire))
        takeoverStates[static_cast<std::size_t>(table)].fill(TakeoverState {});
    TakeoverState& state = takeoverStates[static_cast<std::size_t>(table)][static_cast<std::size_t>(index)];
    if (table == kAudioProcessingTable)
    {
        const auto entry = static_cast<std::size_t>(index);
        const uint64_t bit = uint64_t {1} << (entry % 64);
        std::atomic<uint64_t>& requests = audioEntryResetRequests[entry / 64];
        if ((requests.load(std::memory_order_relaxed) & bit) != 0
            && (requests.fetch_and(~bit, std::memory_order_acquire) & bit) != 0)
            state = TakeoverState {};
    }
    return &state;
}

void IMidiAssignmentManager::NoteControllerPosition(int32_t table, int32_t controller, int32_t channel,
                                                    float incoming)
{
    if (TakeoverState* state = TakeoverStateOf(table, controller, channel))
    {
        *state = TakeoverState {};
        state->lastIncoming = incoming;
    }
}

bool IMidiAssignmentManager::ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode,
                                           float& value, float incoming)
{
    while (mode == kTakeoverGlobal)
        mode = GetGlobalTakeoverMode();
    if (mode == kTakeoverLegacyRelative)
    {
        const int32_t n = std::clamp(static_cast<int32_t>(incoming * 128.0f), 0, 127);
        value = n <= 63 ? static_cast<float>(n + 64) / 127.0f : static_cast<float>(128 - n) / 127.0f;
        return true;
    }
    TakeoverState* found = TakeoverStateOf(table, controller, channel);
    if (found == nullptr)
        return false;
    TakeoverState& state = *found;
    const float current = value;
    const float x = incoming;
    // The parameter moved by another hand while the controller drove it (an edit, a value
    // derived again, as a blended value at a new Morph): the controller lets it go and picks it
    // up again from where it stands, which is known. Forgetting that position too would make
    // this turn only tell it again, as after a restart, and the turn would be lost.
    if (state.hooked != 0 && current != state.lastApplied)
        state.LetGo();
    const auto direct = [&]() {
        value = x;
        state.lastApplied = x;
        state.lastIncoming = x;
        return true;
    };
    const auto unchanged = [&]() {
        state.lastApplied = current;
        state.lastIncoming = x;
        value = current;
        return false;
    };
    if (mode == kTakeoverNone || mode == kTakeoverKnob || state.hooked != 0)
        return direct();
    if (std::fabs(x - current) <= 1.0f / 128.0f)
    {
        state.hooked = 1;
        return direct();
    }
    const float previous = state.lastIncoming;
    if (x == previous || (mode != kTakeoverHook && mode != kTakeoverScale))
        return unchanged();
    if (mode == kTakeoverHook)
    {
        if (previous < 0.0f || (previous - current) * (x - current) > 0.0f)
            return unchanged();
        state.hooked = 1;
        return direct();
    }
    if (previous < 0.0f)
        return unchanged();
    const float d = x - previous;
    const float roomParam = d > 0.0f ? 1.0f - current : current;
    const float roomController = d > 0.0f ? 1.0f - x : x;
    float step = 0.0f;
    if (roomController != 0.0f)
    {
        if (roomParam > roomController)
            step = std::copysign(std::max(roomParam * std::fabs(d) / roomController, 1.0f / 64.0f), d);
        else
            step = d * 0.8f * roomParam / roomController;
    }
    const float next = std::clamp(current + step, 0.0f, 1.0f);
    if ((x - next) * (x - current) > 0.0f)
    {
        value = next;
        state.lastApplied = next;
        state.lastIncoming = x;
        return true;
    }
    state.hooked = 1;
    return direct();
}

void IMidiAssignmentManager::FollowAudioSideTurn(int32_t controller, int32_t channel, float before, float value)
{
    TakeoverState* state = TakeoverStateOf(kHostParameterTable, controller, channel);
    if (state == nullptr || state->hooked == 0)
        return;
    if (before == state->lastApplied)
        state->lastApplied = value;
    else
        state->LetGo();
}

bool IMidiAssignmentManager::IsCaught(int32_t table, int32_t controller, int32_t channel)
{
    const TakeoverState* state = TakeoverStateOf(table, controller, channel);
    return state != nullptr && state->hooked != 0;
}
} // namespace Korvane::JuceKorvaneLib
