// BaseController: announcing a slot's values again, posted requests, the completions of the
// message listener's jobs, and relative changes from encoders and buttons of MIDI controllers.

#include "VST3/controller/BaseController.h"
#include "VST3/presets/ControllerState.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/presets/ControllerPresetManager.h"
#include "VST3/slots/ControllerSlotSwitch.h"
#include "VST3/keyboard/ReservedReactionState.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr float kOneStep = 0.007874016f; // 1/127
constexpr float kEncoderCentre = 0.503937f; // 64/127
constexpr const char* kSlowEncoderModel = "Pellorn mkII";

bool IsAbsoluteKnobModel(const std::string& model)
{
    return model == "Generic 9 Knobs" || model == "Generic 9 Knobs + 9 Faders" || model == "Generic MIDI Controller";
}

/// The last value of each parameter from an absolute controller, shared by all instances (they
/// all run on the one message thread).
std::map<uint32_t, float>& LastAbsoluteValues()
{
    static std::map<uint32_t, float> values;
    return values;
}

bool IsLoadAnnounced(const ParamDescriptor& d, const BaseParameter& parameter)
{
    return (d.mFlags & kOptimizeLoad) == 0 || parameter.HasLoadMark();
}
} // namespace

// ----- Refresh -----

// Sends the current value of the slot's parameters to their listeners again (see the
// rules in the source); `completion` runs after the internal parameters. Message thread.
void BaseController::RefreshSlotParams(uint32_t slot, int32_t origin, const std::function<void()>& completion)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& record = mSlots[slot];
    std::optional<uint32_t> presetLoading;
    if (slot == 1 || slot == 2)
        presetLoading = GetReservedParamId(slot, "PresetLoading");
    if (presetLoading && !mLifecycle.IsRestoringState())
    {
        KLOG("gui", kLogNotice, "[Controller] set param PresetLoading to 1");
        SetParamValue(kOriginRefresh, *presetLoading, 1.0f);
    }
    record.mNeedsRefresh = false;

    if (ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(record.mInstrumentId))
    {
        for (std::size_t i = 0; i < table->mInternalParamDescriptors.size() && i < record.mInternalParameters.size(); ++i)
        {
            const ParamDescriptor& d = table->mInternalParamDescriptors[i];
            InternalParam* parameter = record.mInternalParameters[i].get();
            if (parameter == nullptr || (d.mFlags & kIgnoreOnLoad) != 0 || !IsLoadAnnounced(d, *parameter))
                continue;
            if (origin == kOriginSilentInternal)
            {
                const bool saved = (d.mFlags & kSavedInPreset) != 0
                    || (mLifecycle.IsInitialized() && mLifecycle.IsRestoringState() && (d.mFlags & kSavedInState) != 0);
                if (!saved)
                    continue;
            }
            parameter->Notify(parameter->GetValue(), origin);
        }
        if (completion)
            completion();
        for (std::size_t i = 0; i < table->mVstParamDescriptors.size() && i < record.mVstParameters.size(); ++i)
        {
            const ParamDescriptor& d = table->mVstParamDescriptors[i];
            VstParam* parameter = record.mVstParameters[i];
            if (parameter == nullptr || (d.mFlags & kIgnoreOnLoad) != 0)
                continue;
            if (origin == kOriginSilent || origin == kOriginSilentInternal)
            {
                if (!IsLoadAnnounced(d, *parameter))
                    continue;
                if (origin == kOriginSilentInternal && (d.mFlags & kSavedInPreset) == 0)
                    continue;
            }
            parameter->Notify(parameter->GetValue(), origin);
        }
    }

    if (presetLoading && !mLifecycle.IsRestoringState())
    {
        KLOG("gui", kLogNotice, "[Controller] set param PresetLoading to 0");
        SetParamValue(kOriginRefresh, *presetLoading, 0.0f);
    }
}

// After a preset load of slot 0 and a restored state: the controllers' pick-up starts afresh
// (the audio table at its next takeover), and the product hears of it. Message thread.
void BaseController::RestartControllerPickUp()
{
    ResetTakeoverStates();
    takeoverResetDone->store(true, std::memory_order_relaxed);
    OnMidiControllerStateReset();
}

// Announces again the slots whose refresh flag is set and that hold an instrument: all of
// them for `slot` 0 or -1, else that one slot; `completion` runs after each refreshed slot.
// With origin 4 (a preset was loaded into the slot) the mapping manager, the MIDI takeover
// state, the active part and the preset browser follow the new preset. Message thread;
// throws std::runtime_error when origin 4 finds no preset browser controller.
void BaseController::RefreshSlots(int32_t slot, int32_t origin, const std::function<void()>& completion)
{
    const auto refresh = [&](uint32_t s) {
        if (!mSlots[s].mNeedsRefresh || mSlots[s].mInstrumentId == 0)
            return;
        RefreshSlotParams(s, origin);
        if (completion)
            completion();
    };
    if (slot == 0 || slot == -1)
    {
        for (uint32_t s = 0; s < kSlotCount; ++s)
            refresh(s);
    }
    else if (slot > 0 && slot < static_cast<int32_t>(kSlotCount))
        refresh(static_cast<uint32_t>(slot));
    else
    {
        KLOG("internal", kLogError, "RefreshSlots: no slot ", slot);
        return;
    }
    if (origin != kOriginSilentInternal)
        return;

    // A preset was loaded into the slot (-1 stands for the whole preset, as slot 0).
    const uint32_t loaded = slot < 0 ? 0u : static_cast<uint32_t>(slot);
    mParamMappingMgr->UpdateCurrentSlot(loaded, {});
    auto* parts = dynamic_cast<IControllerPresetManager*>(mPresetManager.get());
    const std::vector<int32_t> instruments = parts != nullptr ? parts->GetSlotInstruments() : std::vector<int32_t> {};
    if (loaded == 0)
    {
        // The controllers start afresh: no takeover waits for a value of the old preset.
        RestartControllerPickUp();
    }
    else if (loaded >= instruments.size())
    {
        KLOG("preset", kLogInfo, "Cannot get instrument on slot ", loaded, " - only ", instruments.size(),
             " slots availables");
        OnPartInstrumentMissing();
    }
    else if (instruments[loaded] == 0)
        OnPartInstrumentMissing();

    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // The reduced part GUIs of the single mode are the editor's (none are built here).
    if (parts != nullptr && parts->GetPartMode() != 0)
    {
        const auto isSet = [&](std::size_t s) { return s < instruments.size() && instruments[s] != 0; };
        parts->SelectActivePart(!isSet(1) && isSet(2) ? 2 : 1);
    }
    JuceKorvaneLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    if (auto* results = dynamic_cast<IControllerPresetBrowser*>(&browser))
        results->OnSlotChanged(loaded);
    if (parts != nullptr)
        parts->RefreshSlot(loaded);
}

// One pass of the completion of waiting processor replacements (message-listener timer 0,
// also after a preset load): the replaced instances go back to the engine cache; the timer
// stops once no slot waits. Message thread.
// Hands a request to the message thread (posted from other threads, handled at once on
// it). Kind 2 applies the last state the host restored again, with its MIDI set-up; kind 3
// marks every slot for refresh and refreshes them with `value` as the origin; kind 4 shows
// the sample-rate warning.
// Any thread; never blocks.
void BaseController::PostToMessageThread(int32_t kind, int32_t value, float number)
{
    std::function<void()> request;
    if (kind == kPostRestoreAfterState)
    {
        request = [this] {
            if (mLifecycle.IsInitialized())
                mState->ApplyLastReceived();
        };
    }
    else if (kind == kPostSampleRateWarning)
        request = [this] { ShowSampleRateWarning(); };
    else if (kind == kPostRefreshSlots)
    {
        for (SlotRecord& slot : mSlots)
            slot.mNeedsRefresh = true;
        request = [this, value] { RefreshSlots(-1, value); };
    }
    else if (kind == kPostLoadMonoStereoDefaultPreset)
    {
        request = [number] {
            if (number != 1.0f && number != 0.5f && number != 0.0f)
                KLOG("preset", kLogWarning,
                     "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will not load a "
                     "default preset.");
        };
    }
    else
        return; // kinds without a handler are ignored
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->RunOrPost(BaseControllerMessageListener::kDeferredAction, std::move(request));
}

// ----- Relative changes -----

void BaseController::ApplyRelativeParamChange(uint32_t id, const RelativeStep& step)
{
    if (id == kNoParamId)
        return;
    float delta = (static_cast<float>(step.mSteps) + step.mFraction) * kOneStep;
    const std::size_t items = GetParamDescriptor(id).GetItems().size();
    if (items > 0)
    {
        const float item = 1.0f / static_cast<float>(items);
        delta = step.mSteps > 0 ? std::max(delta, item) : std::min(delta, -item);
    }
    const BaseParameter* parameter = FindParamInterface(id);
    const float current = parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
    SetParamValue(kOriginController, id, std::clamp(current + delta, 0.0f, 1.0f));
}

RelativeStep BaseController::DecodeEncoderValue(uint32_t id, float value)
{
    if (IsAbsoluteKnobModel(GetControllerModelName()))
    {
        auto& values = LastAbsoluteValues();
        auto [it, inserted] = values.emplace(id, value);
        if (inserted)
            return {};
        const float old = it->second;
        it->second = value;
        if (value != old)
            return {old >= value ? -1 : 1, 0.0f};
        return {value > 0.5f ? 1 : -1, 0.0f};
    }
    if (value == kEncoderCentre || value == 0.0f)
        return {};
    SetParamValue(kOriginController, id, kEncoderCentre);
    const int32_t ticks = static_cast<int32_t>(std::round(value * 127.0f)) - 64;
    return {AccumulateEncoderTicks(ticks), 0.0f};
}

int32_t BaseController::AccumulateEncoderTicks(int32_t ticks)
{
    const int32_t sign = ticks < 0 ? -1 : (ticks > 0 ? 1 : 0);
    if (GetControllerModelName() != kSlowEncoderModel)
        return sign;
    if ((sign < 0 && mEncoderAccumulator > 0.0f) || (sign > 0 && !(mEncoderAccumulator >= 0.0f)))
        mEncoderAccumulator = 0.0f;
    mEncoderAccumulator = static_cast<float>(sign) * 0.2f + mEncoderAccumulator;
    if (mEncoderAccumulator > -1.0f && mEncoderAccumulator < 1.0f)
        return 0;
    const auto steps = static_cast<int32_t>(std::lround(mEncoderAccumulator));
    mEncoderAccumulator = 0.0f;
    return steps;
}
} // namespace Korvane::WrapperLib
