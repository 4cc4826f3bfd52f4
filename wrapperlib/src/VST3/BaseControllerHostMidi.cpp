// BaseController: MIDI that the host delivers through the helper parameters (one per channel
// and controller number): MIDI learn, assigned controllers, relative controllers and RPN/NRPN.

#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/KeyboardBrowsing.h"

#include "KorvaneProcessor/ProcessDataManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr uint32_t kHelperCount = 16 * BaseController::kHelperControllers;
constexpr float kRelativeCentre = 0.503937f; // 64/127
} // namespace

Steinberg::tresult PLUGIN_API BaseController::setParamNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue value)
{
    using Steinberg::kResultFalse;
    using Steinberg::kResultOk;
    if (mPresetManager != nullptr && mPresetManager->IsLoadingPreset())
    {
        KLOG("parameters", kLogWarning, "Preset is loading : do not process host event.");
        return kResultFalse;
    }
    KLOG("parameters", kLogInfo, "Controller::setParamNormalized(cc:", tag, ") ", value);
    // Outside 0..1 (NaN included) nothing changes; -1 is the helpers' "no value" and accepted.
    if (!(value >= 0.0 && value <= 1.0))
        return value == -1.0 ? kResultOk : kResultFalse;
    try
    {
        if (const VstParam* parameter = FindHostParam(tag); parameter != nullptr && IsReadOnlyForHost(*parameter))
            return RefuseReadOnlyWrite(tag, value, *parameter);
        // Off the message thread a host change costs the same small work whatever the load: the
        // SDK value answers at once, the rest waits in the listener's mailbox, which keeps only
        // the latest value of a parameter until the message thread takes it (helpers excepted:
        // their values are MIDI events, each one counts).
        const bool messageThread = BaseControllerMessageListener::IsMessageThread();
        if (IsMidiHelperParam(tag))
        {
            if (messageThread)
                return HandleMidiHelperChange(tag, value);
            mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kParamChange,
                                                        [this, tag, value] { HandleMidiHelperChange(tag, value); });
            return kResultOk;
        }
        if (const auto result = HandleProgramChange(tag, value))
            return *result;
        if (messageThread)
            return ApplyHostChange(tag, value);
        // The value waits beside the parameter, which only the message thread writes: the host
        // reads it back at once, and a state or preset read before the posted change runs
        // applies it first.
        VstParam* parameter = FindHostParam(tag);
        if (parameter == nullptr)
            return kResultFalse;
        const bool changed = parameter->GetSharedNormalized() != static_cast<double>(static_cast<float>(value));
        parameter->PutHostValue(value);
        mMessages.Listener()->PostHostChange(tag, static_cast<float>(value), changed);
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "assert fail  => false\nat file : BaseController:", __LINE__, "\n", e.what());
        return kResultFalse;
    }
    catch (...)
    {
        KLOG("internal", kLogError, "assert fail  => false\nat file : BaseController:", __LINE__, "\n");
        return kResultFalse;
    }
}

bool BaseController::IsReadOnlyForHost(const VstParam& parameter)
{
    return (parameter.getInfo().flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0;
}

// The host's write of a read-only parameter: nothing changes; when the host wrote another
// value than the parameter's, it is asked to read the values again. kResultFalse. Any thread.
Steinberg::tresult BaseController::RefuseReadOnlyWrite(uint32_t id, double value, const VstParam& parameter)
{
    // The host reads such a parameter, never writes it (the keyboard's own controls, the
    // plug-in's commands): its write changes nothing and sets nothing off. A host that shows what
    // it wrote reads the plug-in's values again.
    KLOG("parameters", kLogWarning, "Controller::setParamNormalized(cc:", id, ") ", value,
         ": the parameter is read-only for the host");
    if (parameter.GetSharedNormalized() != static_cast<double>(static_cast<float>(value)))
    {
        if (BaseControllerMessageListener::IsMessageThread())
            RequestHostParamRefresh();
        else
            mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kParamChange,
                                                            [this] { RequestHostParamRefresh(); });
    }
    return Steinberg::kResultFalse;
}

void BaseController::ForgetAssignedHelperValues(uint32_t id)
{
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mSlots[0].mInstrumentId);
    if (first == kNoParamId)
        return;
    // The controllers that the current configuration gives to the parameter, in channel and
    // controller order.
    std::vector<std::pair<int32_t, int32_t>> assigned;
    for (const auto& [number, channel] : GetCurrentMIDIConfig(false).GetCCAssignmentsOfParam(static_cast<int32_t>(id), false))
    {
        if (channel < 0 || channel >= 16 || number < 0 || number >= static_cast<int32_t>(kHelperControllers))
            continue;
        const int32_t target = GetAssignedParamId(number, channel);
        if (target >= 0 && static_cast<uint32_t>(target) == id)
            assigned.emplace_back(channel, number);
    }
    std::sort(assigned.begin(), assigned.end());
    for (const auto& [channel, number] : assigned)
    {
        KLOG("midi", kLogInfo, "setParamNormalized", "[", 2600, "] Unassigned param id ", id, " cc ", number, " chan ",
             channel);
        SetParamValue(kOriginHostAutomation,
                      first + static_cast<uint32_t>(channel) * kHelperControllers + static_cast<uint32_t>(number), -1.0f);
    }
}

// The host's change of an ordinary parameter on the message thread: the helpers of the
// controllers assigned to it forget their value, then the parameter takes the host's value
// unless it holds it already.
Steinberg::tresult BaseController::ApplyHostChange(uint32_t id, double value)
{
    // This call of the host comes after any value it set from its own thread that still waits.
    if (VstParam* parameter = FindHostParam(id); parameter != nullptr && parameter->TakeHostValue())
        parameter->Settle();
    // A host change of a parameter takes it away from the MIDI controllers assigned to it:
    // their helpers forget their last value.
    ForgetAssignedHelperValues(id);
    if (static_cast<double>(GetParamFloatValue(id)) == value)
    {
        // The host's copy of the value held: the hand-over that carried it is no edit's.
        if (mProcessDataManager != nullptr)
            mProcessDataManager->NoteHostValueHeld(id);
        return Steinberg::kResultOk;
    }
    if (FindHostParam(id) == nullptr)
        return Steinberg::kResultFalse;
    ParamValue v(static_cast<float>(value));
    return SetParamValue(kOriginHostAutomation, id, v) ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

// The same for a change that another thread posted: the parameter takes the host's latest
// waiting value, if one still waits (an earlier read or a later write of the message thread
// may have taken or replaced it). The posted value itself is not needed: the waiting one is
// the host's latest.
void BaseController::ApplyWaitingHostValue(uint32_t id)
{
    // The value that waits is the host's latest; none waits when a state or preset read applied
    // it already, or when a write of the message thread came after it.
    VstParam* parameter = FindHostParam(id);
    const std::optional<float> value = parameter != nullptr ? parameter->TakeHostValue() : std::nullopt;
    if (!value)
        return;
    ForgetAssignedHelperValues(id);
    if (GetParamFloatValue(id) != *value)
    {
        ParamValue v(*value);
        SetParamValue(kOriginHostAutomation, id, v);
    }
    else if (mProcessDataManager != nullptr)
        mProcessDataManager->NoteHostValueHeld(id); // as in ApplyHostChange
    // What the parameter holds now (the value may have been refused or corrected; a change of
    // the slot's instrument may have replaced the parameter).
    if (VstParam* now = FindHostParam(id))
        now->Settle();
}

// Applies every value the host set from its own thread that still waits for the message
// thread, as the posted change would. Message thread: a state or a preset read right after
// the host's call holds the host's values.
void BaseController::ApplyWaitingHostValues()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const SlotRecord& record = LookupSlot(slot);
        for (std::size_t index = 0; index < record.mVstParameters.size(); ++index)
            if (record.mVstParameters[index] != nullptr && record.mVstParameters[index]->HasHostValue())
                ApplyWaitingHostValue(slot * kSlotIdStride + static_cast<uint32_t>(index));
    }
}

// A host change of a program-change parameter: the preset of that number is selected
// (nothing when the channel is not listened to: an ordinary change then). Empty for other
// parameters.
std::optional<Steinberg::tresult> BaseController::HandleProgramChange(uint32_t id, double value)
{
    const auto first = GetReservedParamId(0, "VST_ProgramChange_0");
    if (!first || id < *first || id >= *first + 16 || (GetParamDescriptor(id).mVstFlags & kVstProgramChange) == 0)
        return std::nullopt;
    const int32_t channel = static_cast<int32_t>(id - *first);
    KLOG("midi", kLogNotice, "Program Change message catch to select a preset chan ", channel, " val ",
         static_cast<float>(value));
    if (!mMidiInput.Listens(channel))
        return std::nullopt; // another channel: an ordinary change
    if (mPresetManager == nullptr)
        return Steinberg::kResultOk;
    mPresetManager->GetPresetBrowserController().SelectProgram(
        static_cast<int32_t>(std::lround(static_cast<float>(value) * 127.0f)));
    return Steinberg::kResultOk;
}

// The normalised value of an RPN/NRPN data value for a parameter; empty when the mode is
// unknown or the value is outside the parameter's range.
std::optional<float> BaseController::RpnValueToNormalized(uint32_t id, int32_t data) const
{
    switch (GetRpnValueMode())
    {
    case 1:
        return std::min(1.0f, static_cast<float>(data) / 16383.0f);
    case 0:
    {
        if (data < 0 || data > 0x3FFF)
            return std::nullopt;
        // Signed 14-bit: 0x2000 and up are the negative half, -1 .. 1 in the parameter's units.
        float y = static_cast<float>(data) / 8192.0f;
        if (data >= 0x2000)
            y -= 2.0f;
        const ParamDescriptor& d = GetParamDescriptor(id);
        if (d.mRpnScaleFactor != 0.0f)
            y /= d.mRpnScaleFactor;
        // The range is checked in the parameter's own units, before the conversion clamps.
        if (!d.mMapping.HasOwnRange()
            && (y < std::min(d.mMapping.mMin, d.mMapping.mMax) || y > std::max(d.mMapping.mMin, d.mMapping.mMax)))
            return std::nullopt;
        return d.mMapping.UnmapValue(y);
    }
    default:
        return std::nullopt;
    }
}

bool BaseController::IsMidiHelperParam(uint32_t id) const
{
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mSlots[0].mInstrumentId);
    return first != kNoParamId && id >= first && id < first + kHelperCount;
}

bool BaseController::IsBrowseControl(uint32_t id) const
{
    return GetReservedParamId(0, "Browse Preset") == id || GetReservedParamId(0, "Browse Filter") == id;
}

// A control whose MIDI steps carry no position (the browse encoders, the keyboard's
// buttons: parameters read-only for the host).
bool BaseController::IsPositionlessControl(uint32_t id) const
{
    const VstParam* parameter = FindHostParam(id);
    return IsBrowseControl(id) || (parameter != nullptr && IsReadOnlyForHost(*parameter));
}

// Whether a helper written again at the value it holds still counts: the controller is
// assigned as a relative one or to a control without position (each step counts), or picks
// the parameter up (it takes it only where its position meets it).
bool BaseController::MovesWhenRepeated(int32_t number, int32_t channel)
{
    const auto [target, min, max, relative, takeover] = FindCCAssignment(number, channel, false);
    // A picking-up controller takes the parameter only where its position meets it: a position
    // written again can hook it, never make it jump.
    return target != -1
        && (relative || takeover == JuceKorvaneLib::kTakeoverHook || IsPositionlessControl(static_cast<uint32_t>(target)));
}

// A controller move of the host changed the parameter: a host parameter of slot 0 is
// performed at the host. Message thread.
void BaseController::TellHostOfControllerMove(uint32_t id)
{
    // The host shows and saves the parameter that its controller moved: host and state agree.
    // (Hosts of category 3 hear every controller move through the edit path already.)
    if (mHostCategory == 3 || !mInitialized || mTerminating || IsInternalParam(id) || id >= kSlotIdStride)
        return;
    if (const VstParam* parameter = FindHostParam(id))
        PerformHostEdit(id, parameter->GetValue());
}

// A helper parameter changed: playlist/song selection, RPN/NRPN, MIDI learn and the
// parameter assigned to the controller. Message thread.
Steinberg::tresult BaseController::HandleMidiHelperChange(uint32_t id, double value)
{
    using Steinberg::kResultFalse;
    using Steinberg::kResultOk;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mSlots[0].mInstrumentId);
    // A helper written at the value the host reads from it is no controller move: a host hands
    // every parameter that value (a JUCE-based host at its first block, a host that syncs its
    // copy).
    const bool repeated = getParamNormalized(id) == value;
    if (id < mSlots[0].mVstParameters.size())
        mSlots[0].mVstParameters[id]->setNormalized(value);
    const int32_t number = static_cast<int32_t>((id - first) % 130);
    const int32_t channel = static_cast<int32_t>((id - first) / 130);
    const float v = static_cast<float>(value);
    KLOG("midi", kLogInfo, "setParamNormalized", "[", 2470, "] MidiAssignment Parameter: midi cc ", number, " chan ",
         channel, " val ", v);
    const auto sevenBit = static_cast<int32_t>(std::lround(v * 127.0f));
    // An RPN/NRPN number is taken whatever it repeats (it moves nothing by itself, and the
    // parser forgets it after each message); so is the data after a number of its channel.
    const bool rpnNumber = number >= 98 && number <= 101;
    const bool rpn = rpnNumber || number == 6 || number == 38;
    if (repeated && !rpnNumber && !(rpn && mMidiInput.AwaitsRpnData(channel)) && !MovesWhenRepeated(number, channel))
    {
        KLOG("midi", kLogInfo, " Param midi ", id, " holds ", v, " already: no controller move");
        return kResultOk;
    }

    if (number == 0 || number == 32)
    {
        KLOG("midi", kLogNotice, number == 0 ? "Midi message catch to select a playlist " : "Midi message catch to select a song ",
             number, " chan ", channel, " val ", v);
        if (!mMidiInput.Listens(channel))
            return kResultOk;
        if (mPresetManager == nullptr)
            return kResultOk;
        JuceKorvaneLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
        if (number == 0)
            browser.SelectPlaylist(sevenBit);
        else
            browser.SelectSong(sevenBit);
        return kResultOk;
    }

    if (rpn)
    {
        const SRpnMessage message = mMidiInput.ParseRpn(number, sevenBit, channel);
        if (message.mValid)
        {
            int32_t assigned = -1;
            const bool found = message.mIsNrpn
                ? GetNrpnAssignment(message.mParameterNumber, message.mChannel, false, assigned)
                : GetRpnAssignment(message.mParameterNumber, message.mChannel, false, assigned);
            // Internal parameters have the top bit set: negative, yet assigned. Only -1 is none.
            if (!found || assigned == -1)
                return kResultFalse;
            const auto x = RpnValueToNormalized(static_cast<uint32_t>(assigned), message.mValue);
            if (!x)
                return kResultFalse;
            KLOG("midi", kLogNotice, "RPN / Param : ", message.mParameterNumber, " / ValueNorm : ", *x);
            SetParamValue(kOriginUser, static_cast<uint32_t>(assigned), *x);
            return kResultOk;
        }
    }

    // An assigned controller: MIDI learn first.
    LearnMidiController(number, channel);
    auto [target, min, max, relative, takeover] = FindCCAssignment(number, channel, false);
    if (target == -1)
    {
        KLOG("midi", kLogInfo, " Param midi ", id, " not assigned");
        return kResultOk;
    }
    const auto targetId = static_cast<uint32_t>(target);
    if (IsBrowseControl(targetId) && id < mSlots[0].mVstParameters.size())
        mSlots[0].mVstParameters[id]->setNormalized(0.5);
    // The keyboard's own controls (the browse encoders' steps around their centre, the presses of
    // validate, undo, save, back and the display's buttons: parameters a host may not write) carry
    // no position: there is nothing to pick up, and under a pick-up mode (the one the editor's MIDI
    // settings choose) their steps and presses were dropped.
    const bool control = IsPositionlessControl(targetId);
    if (control)
        takeover = JuceKorvaneLib::kTakeoverNone;
    float scaled = (max - min) * v + min;
    if (takeover == JuceKorvaneLib::kTakeoverLegacyRelative)
    {
        float converted = scaled;
        ApplyTakeover(kHostParameterTable, number, channel, takeover, converted, scaled);
        scaled = converted;
    }
    const BaseParameter* parameter = FindParamInterface(targetId);
    if (parameter == nullptr)
        return kResultFalse;
    float result = scaled;
    if (relative)
    {
        if (!parameter->GetValue().IsFloat())
            return kResultFalse;
        result = parameter->GetValue().GetFloat() + (v - kRelativeCentre) * (max - min);
        result = result < min ? min : std::min(result, max);
    }
    else if (takeover != JuceKorvaneLib::kTakeoverLegacyRelative)
    {
        if (!parameter->GetValue().IsFloat())
            return kResultFalse;
        // The controller picks the value up without a jump; the raw position is shown meanwhile.
        float current = parameter->GetValue().GetFloat();
        const bool changed = ApplyTakeover(kHostParameterTable, number, channel, takeover, current, scaled);
        SetParamValue(kOriginNotify, targetId, scaled);
        if (!changed)
            return kResultOk;
        result = current;
    }
    SetParamValue(kOriginHostMidi, targetId, result);
    TellHostOfControllerMove(targetId);
    if (mOutputHWManager != nullptr && ControllerDisplaysValues())
    {
        mKeyboard->RunKeyboardStartUpCheckBeforeInput();
        mOutputHWManager->ShowParameter(targetId, static_cast<uint8_t>(number & 0xFF), takeover == JuceKorvaneLib::kTakeoverKnob,
                                        result);
    }
    return kResultOk;
}
} // namespace Korvane::WrapperLib
