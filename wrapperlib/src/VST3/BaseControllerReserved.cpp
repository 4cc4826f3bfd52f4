// BaseController: the state its reserved-parameter reactions keep, the keyboard's timers and the
// dispatch of a reserved parameter's change to ReservedReactions.

#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedReactions.h"

namespace Korvane::WrapperLib
{
ReservedReactionState::ReservedReactionState() = default;
ReservedReactionState::~ReservedReactionState() = default;

ReservedReactionState& BaseController::Reserved() const
{
    return mReactions->State();
}

void BaseController::SetNKSHostNotifier(std::unique_ptr<NKSHostNotifier> notifier)
{
    Reserved().mNks = notifier != nullptr ? std::move(notifier) : std::make_unique<NKSHostNotifier>();
    Reserved().mNks->SetVst3Host(Reserved().mNksHost.get());
}

NKSHostNotifier& BaseController::GetNKSHostNotifier()
{
    return *Reserved().mNks;
}

int32_t BaseController::GetPartMidiChannel(int32_t part) const
{
    return part == 1 || part == 2 ? Reserved().mPartMidiChannel[part - 1] : 0;
}

bool BaseController::IsMultiCoreEnabled() const
{
    return Reserved().mMultiCore.load();
}

bool BaseController::IsLatencyPending() const
{
    return Reserved().mLatencyPending;
}

bool BaseController::GetFilterChipFlag(int32_t chip) const
{
    return chip == 0 || chip == 1 ? Reserved().mFilterChip[chip] : false;
}

const std::string& BaseController::GetHardwareDisplayText() const
{
    return Reserved().mHardwareDisplayText;
}

uint64_t BaseController::GetControllerCapabilities() const
{
    const OutputMidiManager* output = KeyboardOutput();
    if (output == nullptr)
        return 0;
    return output->FindController(output->GetCurrentControllerName()).mFlags & 0xFFFFu;
}

std::string BaseController::GetControllerModelName() const
{
    const OutputMidiManager* output = KeyboardOutput();
    return output != nullptr ? output->GetCurrentControllerName() : std::string();
}

// ----- Timers --------------------------------------------------------------------------------

void BaseController::StartControllerTimer(int32_t timer, int32_t milliseconds)
{
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->StartTimer(timer, milliseconds);
}

void BaseController::StopControllerTimer(int32_t timer)
{
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->StopTimer(timer);
}

bool BaseController::IsControllerTimerRunning(int32_t timer) const
{
    return mMessages.Listener() != nullptr && mMessages.Listener()->IsTimerRunning(timer);
}

// ----- The dispatch --------------------------------------------------------------------------

void BaseController::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    HandleParamChange(id, value, origin);
}

void BaseController::HandleParamChange(uint32_t id, const ParamValue& value, int32_t origin)
{
    mReactions->React(id, value, origin);
}

void BaseController::ShowGuiSizeOfParameter(uint32_t id, float value)
{
    const auto& items = GetParamDescriptor(id).GetItems();
    if (!items.empty() && HasSlotUIBuilder(0))
        GetSlotUIBuilder(0).SetResolution(items[static_cast<std::size_t>(ReservedReactions::EntryIndex(value, items.size()))]);
}
} // namespace Korvane::WrapperLib
