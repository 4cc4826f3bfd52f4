// The host's changes of the controller's parameters: ordinary values, program changes, writes of
// read-only parameters, and the MIDI that the host delivers through the helper parameters (one per
// channel and controller number): MIDI learn, assigned controllers, relative controllers and
// RPN/NRPN.

#include "VST3/host/HostParamEvents.h"

#include "Midi/IMidiAssignmentManager.h"
#include "Midi/MidiAssignmentConfig.h"
#include "Midi/MidiRpnOutput.h"
#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamSteps.h"
#include "Params/VstParam.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/host/HostMidiInput.h"
#include "KorvaneProcessor/datamanager/EncoderStepCount.h"
#include "VST3/host/ParamChangeOrigin.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr uint32_t kHelperCount = HostParamEvents::kHelperCount;
constexpr float kRelativeCentre = 0.503937f; // 64/127
/// How far, in steps of 1/127 of the range, the controller's step and the processor's may lie
/// apart and be the same step (the processor's value comes back through its own units).
constexpr float kSameStep = 0.25f / 127.0f;
} // namespace

HostParamEvents::HostParamEvents(HostParamEventsHost& host) : mHost(host)
{
    // Before any position the host reads 0 from a helper, as from its default.
    for (std::atomic<float>& position : mPositions)
        position.store(0.0f, std::memory_order_relaxed);
}

// What the host reads from a helper that holds the "no value" mark: the controller's last
// position. The mark says that the host moved the assigned parameter away from the controller;
// the controller is where it was. A host that writes back what it reads (at its first block, when
// it syncs its copy) hands that position, which is no move, on the controller's side as on the
// processor's, which compares with the positions the host handed it. A knob's turn to 0 is then a
// move like any other.
double HostParamEvents::GetHelperPosition(uint32_t id) const
{
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mHost.GetMainInstrument());
    if (first == kNoParamId || id < first || id >= first + kHelperCount)
        return 0.0;
    return static_cast<double>(mPositions[id - first].load(std::memory_order_relaxed));
}

double HostParamEvents::AnswerNormalized(uint32_t id) const
{
    const VstParam* parameter = mHost.FindHostParam(id);
    if (parameter == nullptr)
        return 0.0;
    // Off the message thread only the published value is read: the message thread writes the
    // parameter meanwhile.
    if (BaseControllerMessageListener::IsMessageThread() && !parameter->GetValue().IsFloat())
    {
        KLOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
        return 0.0;
    }
    // The host sees normalised values only. A helper's "no value" mark (-1: the host moved the
    // assigned parameter) reads as the controller's last position: the host's write of what it
    // reads is then no controller move, while a turn to 0 still is one.
    const double value = parameter->GetSharedNormalized();
    if (value < 0.0 && IsMidiHelperParam(id))
        return GetHelperPosition(id);
    return std::clamp(value, 0.0, 1.0);
}

bool HostParamEvents::IsReadOnlyForHost(const VstParam& parameter)
{
    return (parameter.getInfo().flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0;
}

// The host's write of a read-only parameter: nothing changes; when the host wrote another
// value than the parameter's, it is asked to read the values again. kResultFalse. Any thread.
Steinberg::tresult HostParamEvents::RefuseReadOnlyWrite(uint32_t id, double value, const VstParam& parameter)
{
    // The host reads such a parameter, never writes it (the keyboard's own controls, the
    // plug-in's commands): its write changes nothing and sets nothing off. A host that shows what
    // it wrote reads the plug-in's values again.
    KLOG("parameters", kLogWarning, "Controller::setParamNormalized(cc:", id, ") ", value,
         ": the parameter is read-only for the host");
    if (parameter.GetSharedNormalized() != static_cast<double>(static_cast<float>(value)))
    {
        if (BaseControllerMessageListener::IsMessageThread())
            mHost.RequestHostParamRefresh();
        else
            mHost.PostParamChange([this] { mHost.RequestHostParamRefresh(); });
    }
    return Steinberg::kResultFalse;
}

// The controllers that the current configuration gives to the parameter (helpers only), as
// (channel, controller) in channel and controller order.
std::vector<std::pair<int32_t, int32_t>> HostParamEvents::AssignedControllers(uint32_t id) const
{
    std::vector<std::pair<int32_t, int32_t>> assigned;
    for (const auto& [number, channel] : mHost.GetControllersOfParam(id))
    {
        if (channel < 0 || channel >= 16 || number < 0 || number >= static_cast<int32_t>(kHelperControllers))
            continue;
        const int32_t target = mHost.GetAssignedParamId(number, channel);
        if (target >= 0 && static_cast<uint32_t>(target) == id)
            assigned.emplace_back(channel, number);
    }
    std::sort(assigned.begin(), assigned.end());
    return assigned;
}

void HostParamEvents::ForgetAssignedHelperValues(uint32_t id)
{
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mHost.GetMainInstrument());
    if (first == kNoParamId)
        return;
    for (const auto& [channel, number] : AssignedControllers(id))
    {
        KLOG("midi", kLogInfo, "setParamNormalized", "[", 2600, "] Unassigned param id ", id, " cc ", number, " chan ",
             channel);
        mHost.SetParamValue(kOriginHostAutomation,
                      first + static_cast<uint32_t>(channel) * kHelperControllers + static_cast<uint32_t>(number), -1.0f);
    }
}

// The processor's value read back is the one it took from a controller the host maps to the
// parameter: that controller's turn, which the host may never hand the controller (it hands only
// the latest of a helper's values). The controller's side follows it, so that the knob's next
// turn finds the parameter where the knob left it rather than moved by another. Message thread.
bool HostParamEvents::FollowControllerReadBack(uint32_t id, float before, float value)
{
    for (const auto& [channel, number] : AssignedControllers(id))
        mHost.FollowAudioSideTurn(number, channel, before, value);
    const auto shown = mRelativeShown.find(id);
    if (shown == mRelativeShown.end())
        return false;
    const bool awaited = std::exchange(shown->second.awaited, false);
    // The keyboard's screen follows the steps the processor took of a relative controller: the
    // helper's change comes before their read-back or after it, and may tell many of them as one.
    if (shown->second.value != value)
    {
        shown->second.value = value;
        // Shown ahead of its turn's change of the helper, unless that change came first.
        shown->second.byReadBack = !awaited;
        ShowOnKeyboard(id, shown->second.number, shown->second.takeover, value);
    }
    return awaited;
}

// The host's change of an ordinary parameter on the message thread: unless the parameter holds
// the host's value already, the helpers of the controllers assigned to it forget their value and
// the parameter takes the host's value.
Steinberg::tresult HostParamEvents::ApplyHostChange(uint32_t id, double value)
{
    // This call of the host comes after any value it set from its own thread that still waits.
    if (VstParam* parameter = mHost.FindHostParam(id); parameter != nullptr && parameter->TakeHostValue())
        parameter->Settle();
    if (static_cast<double>(mHost.GetParamFloatValue(id)) == value)
    {
        // The host's copy of the value held: the hand-over that carried it is no edit's. Nor does
        // it take the parameter from the controllers assigned to it: it is most often the host's
        // copy of what such a controller just gave it, and a helper that forgot its value then
        // reads as 0, so that the controller's next turn to 0 would pass for a repeat.
        mHost.NoteHostValueHeld(id);
        return Steinberg::kResultOk;
    }
    if (mHost.FindHostParam(id) == nullptr)
        return Steinberg::kResultFalse;
    // A host change of a parameter takes it away from the MIDI controllers assigned to it:
    // their helpers take the "no value" mark. The controllers stay where they are: their
    // positions are kept apart (GetHelperPosition).
    ForgetAssignedHelperValues(id);
    ParamValue v(static_cast<float>(value));
    return mHost.SetParamValue(kOriginHostAutomation, id, v) ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

void HostParamEvents::ApplyHandedOverHostValue(uint32_t id, float value)
{
    VstParam* parameter = mHost.FindHostParam(id);
    if (parameter == nullptr || parameter->HasHostValue())
        return;
    if (parameter->IsDiscrete()) // the item the processor plays, as setParamNormalized takes it
        value = static_cast<float>(SnapToStep(value, static_cast<int64_t>(parameter->GetNbItems())));
    if (mHost.GetParamFloatValue(id) == value)
    {
        mHost.NoteHostValueHeld(id); // as in ApplyHostChange
        return;
    }
    ForgetAssignedHelperValues(id); // as in ApplyHostChange
    ParamValue v(value);
    mHost.SetParamValue(kOriginHostAutomation, id, v);
}

// The same for a change that another thread posted: the parameter takes the host's latest
// waiting value, if one still waits (an earlier read or a later write of the message thread
// may have taken or replaced it). The posted value itself is not needed: the waiting one is
// the host's latest.
void HostParamEvents::ApplyWaitingHostValue(uint32_t id)
{
    // What the host posted before its latest word on the parameter runs first, in its order (a
    // Morph move told before the edit): taken alone, the edit would be applied at the Morph of
    // before, and the Morph move after it would then derive the parameter anew over the host's
    // word. The latest change runs through the same road and takes the waiting value.
    mHost.RunPostedUpTo(id);
    // The value that waits is the host's latest; none waits when a state or preset read applied
    // it already, or when a write of the message thread came after it.
    VstParam* parameter = mHost.FindHostParam(id);
    const std::optional<float> value = parameter != nullptr ? parameter->TakeHostValue() : std::nullopt;
    if (!value)
        return;
    if (mHost.GetParamFloatValue(id) != *value)
    {
        ForgetAssignedHelperValues(id); // as in ApplyHostChange
        ParamValue v(*value);
        mHost.SetParamValue(kOriginHostAutomation, id, v);
    }
    else
        mHost.NoteHostValueHeld(id); // as in ApplyHostChange
    // What the parameter holds now (the value may have been refused or corrected; a change of
    // the slot's instrument may have replaced the parameter).
    if (VstParam* now = mHost.FindHostParam(id))
        now->Settle();
}

// A posted change runs in its place among the host's other changes and the posted calls, which
// may depend on it (a Morph move before an edit told after it). When a later value of the host's
// waits beside the parameter, this one is applied in its place and the later one keeps waiting
// for its own turn (the host reads it meanwhile). No waiting value: a state or preset read took
// the host's latest, or a write of the message thread came after it; this one is older.
void HostParamEvents::ApplyPostedHostValue(uint32_t id, float value, bool later, bool changed)
{
    VstParam* parameter = mHost.FindHostParam(id);
    if (parameter == nullptr || !parameter->HasHostValue())
        return;
    const float told = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // The host told the value the parameter held (a JUCE host hands every value it holds at its
    // first block, telling each), and the plug-in gave the parameter a value of its own before
    // the tell ran (the current value the link derives from the Morph move told before it): the
    // host's word is its copy of the older value, no edit. Applied, it would be an edit at the
    // new Morph, which moves the layers. The parameter keeps its value, which the host is told;
    // the hand-over that carries the copy is no edit's either.
    if (!changed && !later && static_cast<double>(told) == parameter->GetSharedNormalized()
        && mHost.GetParamFloatValue(id) != told)
    {
        (void)parameter->TakeHostValue();
        parameter->Settle();
        mHost.NoteHostValueHeld(id);
        mHost.TellHostOwnValue(id);
        return;
    }
    if (!later && static_cast<double>(told) == parameter->GetSharedNormalized())
    {
        ApplyWaitingHostValue(id);
        return;
    }
    if (mHost.GetParamFloatValue(id) == told)
    {
        mHost.NoteHostValueHeld(id); // as in ApplyHostChange
        return;
    }
    ForgetAssignedHelperValues(id); // as in ApplyHostChange
    ParamValue v(told);
    mHost.SetParamValue(kOriginHostAutomation, id, v);
}

// Applies every value the host set from its own thread that still waits for the message
// thread, as the posted change would. Message thread: a state or a preset read right after
// the host's call holds the host's values.
void HostParamEvents::ApplyWaitingHostValues()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const std::vector<VstParam*>& parameters = mHost.GetLookupHostParams(slot);
        for (std::size_t index = 0; index < parameters.size(); ++index)
            if (parameters[index] != nullptr && parameters[index]->HasHostValue())
                ApplyWaitingHostValue(slot * kSlotIdStride + static_cast<uint32_t>(index));
    }
}

// A host change of a program-change parameter: the preset of that number is selected
// (nothing when the channel is not listened to: an ordinary change then). Empty for other
// parameters.
std::optional<Steinberg::tresult> HostParamEvents::HandleProgramChange(uint32_t id, double value)
{
    const auto first = mHost.GetReservedParamId(0, "VST_ProgramChange_0");
    if (!first || id < *first || id >= *first + 16 || (mHost.GetParamDescriptor(id).mVstFlags & kVstProgramChange) == 0)
        return std::nullopt;
    const int32_t channel = static_cast<int32_t>(id - *first);
    KLOG("midi", kLogNotice, "Program Change message catch to select a preset chan ", channel, " val ",
         static_cast<float>(value));
    if (!mHost.Listens(channel))
        return std::nullopt; // another channel: an ordinary change
    mHost.SelectProgram(static_cast<int32_t>(std::lround(static_cast<float>(value) * 127.0f)));
    return Steinberg::kResultOk;
}

// The normalised value of an RPN/NRPN data value for a parameter; empty when the mode is
// unknown or the value is outside the parameter's range.
std::optional<float> HostParamEvents::RpnValueToNormalized(uint32_t id, int32_t data) const
{
    switch (mHost.GetRpnValueMode())
    {
    case 1:
        // As the plug-in sends such data: what it reads goes out again as the same data.
        return NormalisedFrom14Bit(static_cast<uint16_t>(std::clamp(data, 0, 0x3FFF)));
    case 0:
    {
        if (data < 0 || data > 0x3FFF)
            return std::nullopt;
        // Signed 14-bit: 0x2000 and up are the negative half, -1 .. 1 in the parameter's units.
        float y = static_cast<float>(data) / 8192.0f;
        if (data >= 0x2000)
            y -= 2.0f;
        const ParamDescriptor& d = mHost.GetParamDescriptor(id);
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

bool HostParamEvents::IsMidiHelperParam(uint32_t id) const
{
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mHost.GetMainInstrument());
    return first != kNoParamId && id >= first && id < first + kHelperCount;
}

bool HostParamEvents::IsBrowseControl(uint32_t id) const
{
    return mHost.GetReservedParamId(0, "Browse Preset") == id || mHost.GetReservedParamId(0, "Browse Filter") == id;
}

// A control whose MIDI steps carry no position (the browse encoders, the keyboard's
// buttons: parameters read-only for the host).
bool HostParamEvents::IsPositionlessControl(uint32_t id) const
{
    const VstParam* parameter = mHost.FindHostParam(id);
    return IsBrowseControl(id) || (parameter != nullptr && IsReadOnlyForHost(*parameter));
}

// Whether a helper written again at the value it holds still counts: the controller is
// assigned as a relative one or to a control without position (each step counts), or picks
// the parameter up (it takes it only where its position meets it).
bool HostParamEvents::MovesWhenRepeated(int32_t number, int32_t channel)
{
    const auto [target, min, max, relative, takeover] = mHost.FindControllerAssignment(number, channel);
    // A picking-up controller takes the parameter only where its position meets it: a position
    // written again can hook it, never make it jump.
    return target != -1
        && (relative || takeover == JuceKorvaneLib::kTakeoverHook || IsPositionlessControl(static_cast<uint32_t>(target)));
}

// A controller move of the host changed the parameter: a host parameter of slot 0 is
// performed at the host. Message thread.
void HostParamEvents::TellHostOfControllerMove(uint32_t id)
{
    // The host shows and saves the parameter that its controller moved: host and state agree.
    // (Hosts of category 3 hear every controller move through the edit path already.)
    if (mHost.GetHostCategory() == 3 || !mHost.IsRunning() || IsInternalParam(id) || id >= kSlotIdStride)
        return;
    if (const VstParam* parameter = mHost.FindHostParam(id))
        mHost.PerformHostEdit(id, parameter->GetValue());
}

// A helper parameter changed: playlist/song selection, RPN/NRPN, MIDI learn and the
// parameter assigned to the controller. Message thread.
Steinberg::tresult HostParamEvents::HandleMidiHelperChange(uint32_t id, double value)
{
    using Steinberg::kResultFalse;
    using Steinberg::kResultOk;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mHost.GetMainInstrument());
    // A helper written at the value the host reads from it is no controller move: a host hands
    // every parameter that value (a JUCE-based host at its first block, a host that syncs its
    // copy). A helper marked "no value" reads as the controller's last position (see
    // GetHelperPosition), never as a value that a knob can send of its own.
    const bool repeated = AnswerNormalized(id) == value;
    if (VstParam* helper = mHost.GetMainHostParam(id))
        helper->setNormalized(value);
    if (first != kNoParamId && id >= first && id < first + kHelperCount)
        mPositions[id - first].store(static_cast<float>(value), std::memory_order_relaxed);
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
    if (repeated && !rpnNumber && !(rpn && mHost.AwaitsRpnData(channel)) && !MovesWhenRepeated(number, channel))
    {
        KLOG("midi", kLogInfo, " Param midi ", id, " holds ", v, " already: no controller move");
        return kResultOk;
    }

    if (number == 0 || number == 32)
    {
        KLOG("midi", kLogNotice, number == 0 ? "Midi message catch to select a playlist " : "Midi message catch to select a song ",
             number, " chan ", channel, " val ", v);
        if (!mHost.Listens(channel))
            return kResultOk;
        if (number == 0)
            mHost.SelectPlaylist(sevenBit);
        else
            mHost.SelectSong(sevenBit);
        return kResultOk;
    }

    if (rpn)
    {
        const SRpnMessage message = mHost.ParseRpn(number, sevenBit, channel);
        if (message.mValid)
        {
            int32_t assigned = -1;
            const bool found = mHost.FindRpnAssignment(message.mIsNrpn, message.mParameterNumber, message.mChannel, assigned);
            // Internal parameters have the top bit set: negative, yet assigned. Only -1 is none.
            if (!found || assigned == -1)
                return kResultFalse;
            const auto x = RpnValueToNormalized(static_cast<uint32_t>(assigned), message.mValue);
            if (!x)
                return kResultFalse;
            KLOG("midi", kLogNotice, "RPN / Param : ", message.mParameterNumber, " / ValueNorm : ", *x);
            mHost.SetParamValue(kOriginUser, static_cast<uint32_t>(assigned), *x);
            return kResultOk;
        }
    }

    // An assigned controller: MIDI learn first. The value that learns is no edit: it only gives
    // the pick-up the controller's position, here and (through the assignment) on the audio side,
    // in every mode, and the learnt parameter stays where it is.
    const bool learnt = mHost.LearnFromTurn(number, channel, v);
    auto [target, min, max, relative, takeover] = mHost.FindControllerAssignment(number, channel);
    if (target == -1)
    {
        KLOG("midi", kLogInfo, " Param midi ", id, " not assigned");
        return kResultOk;
    }
    if (learnt)
    {
        mHost.NoteControllerPosition(number, channel, (max - min) * v + min);
        return kResultOk;
    }
    const auto targetId = static_cast<uint32_t>(target);
    if (IsBrowseControl(targetId))
    {
        if (VstParam* helper = mHost.GetMainHostParam(id))
            helper->setNormalized(0.5);
        // The host tells this side only the helper's latest value, once for many steps, or
        // before the block that brings the step: the steps are the audio side's count.
        if (TakeCountedBrowseSteps(targetId))
            return kResultOk;
    }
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
        mHost.ApplyTakeover(number, channel, takeover, converted, scaled);
        scaled = converted;
    }
    const BaseParameter* parameter = mHost.FindParamInterface(targetId);
    if (parameter == nullptr)
        return kResultFalse;
    float result = scaled;
    // The processor's read-back of a turn of this parameter's host controller that came first:
    // kept for that turn until this change of the helper takes it, whatever the parameter holds
    // now (a morph link derives the value again from the layers the turn moved, which rounds;
    // an edit of another hand drops it, see HostParamEventsHost::TakeReadBackTurn).
    const std::optional<std::pair<float, float>> readBack = mHost.TakeReadBackTurn(targetId);
    if (relative)
    {
        if (!parameter->GetValue().IsFloat())
            return kResultFalse;
        const float current = parameter->GetValue().GetFloat();
        const auto step = [&](float from) {
            const float stepped = from + (v - kRelativeCentre) * (max - min);
            return stepped < min ? min : std::min(stepped, max);
        };
        // The read-back is this turn: the processor took this step from the value before it
        // (its value comes back through its own units).
        const bool readBackIsThisStep =
            readBack && std::fabs(step(readBack->first) - readBack->second) <= kSameStep * std::fabs(max - min);
        if (!control && mHost.ProcessorStepsRelativeTurns(targetId))
        {
            // The processor steps the parameter once for each of the controller's messages, in
            // the block that carries it, from its own copy of the value; this side hears only the
            // helper's latest value, when the message thread comes to it, which may be once for
            // many messages. A step here would come from a value the processor has left, and,
            // handed to the processor as the controller's edit, set it back. The processor's
            // read-back of each step is the step's edit here (the panel, the host's value, the
            // layers derived from it, the undo step: see ApplyActiveSlotOutput).
            const bool readBackFirst = readBackIsThisStep;
            // Taken here before its read-back: that read-back, when it comes, is this turn, not
            // one that a later change of the helper brings (as the same step from the same value
            // it would look like one): `awaited` below.
            const bool stepsLater = !readBackFirst && step(current) != current;
            // The keyboard's screen shows the value the processor reached: its read-back shows it
            // (FollowControllerReadBack), which may have come first and shown it already; a turn
            // at an end, which moves nothing, shows the value it holds.
            KeyboardShown& screen =
                mRelativeShown.try_emplace(targetId, KeyboardShown {number, takeover, std::nanf(""), false, false})
                    .first->second;
            screen.number = number;
            screen.takeover = takeover;
            if (!stepsLater && !(screen.byReadBack && screen.value == current))
            {
                screen.value = current;
                ShowOnKeyboard(targetId, number, takeover, current);
            }
            screen.byReadBack = false;
            screen.awaited = stepsLater;
            return kResultOk;
        }
        result = step(current);
        // The processor steps from its mirror of the value and reads its result back, which may
        // reach the parameter before this change of the helper: when that read-back waits and it
        // is this step from the value before it, this change is the same turn, taken already
        // (stepping again from the read-back, or from the value the layers derive from it, would
        // take the step twice, and the synthesizer keeps the processor's value).
        if (readBackIsThisStep)
            result = current;
    }
    else if (takeover != JuceKorvaneLib::kTakeoverLegacyRelative)
    {
        if (!parameter->GetValue().IsFloat())
            return kResultFalse;
        // The controller picks the value up without a jump; the raw position is shown meanwhile.
        float current = parameter->GetValue().GetFloat();
        // The processor decided this turn first, from the value before its read-back: a pick-up
        // still approaching decides it here from that same value, not as a second turn from the
        // value read back, nor from the value the layers derive from it (a caught one has
        // followed the read-back and drives the parameter; one the read-back let go approaches).
        if (readBack && !mHost.IsCaught(number, channel))
            current = readBack->first;
        const bool changed = mHost.ApplyTakeover(number, channel, takeover, current, scaled);
        mHost.SetParamValue(kOriginNotify, targetId, scaled);
        if (!changed)
            return kResultOk;
        result = current;
    }
    mHost.SetParamValue(kOriginHostMidi, targetId, result);
    TellHostOfControllerMove(targetId);
    mRelativeShown.erase(targetId);
    ShowOnKeyboard(targetId, number, takeover, result);
    return kResultOk;
}

bool HostParamEvents::TakeCountedBrowseSteps(std::optional<uint32_t> changed)
{
    EncoderStepCount* counts = mHost.GetEncoderSteps();
    if (counts == nullptr)
        return false;
    static constexpr std::array<const char*, EncoderStepCount::kEncoders> kControls {"Browse Preset", "Browse Filter"};
    static constexpr float kStepUp = 65.0f / 127.0f;
    static constexpr float kStepDown = 63.0f / 127.0f;
    bool counted = true;
    for (std::size_t e = 0; e < kControls.size(); ++e)
    {
        const std::optional<uint32_t> id = mHost.GetReservedParamId(0, kControls[e]);
        if (!id)
            continue;
        if (counts->EncoderOf(*id) != static_cast<int32_t>(e))
        {
            // From now on the audio side counts this encoder's steps; none before.
            counts->SetEncoderParam(e, *id);
            counts->TakeSteps(e);
            counted = counted && changed != id;
            continue;
        }
        for (int64_t steps = counts->TakeSteps(e); steps != 0; steps += steps > 0 ? -1 : 1)
            mHost.SetParamValue(kOriginHostMidi, *id, steps > 0 ? kStepUp : kStepDown);
    }
    return counted;
}

// The keyboard's display shows the parameter a controller moved, when it shows values.
void HostParamEvents::ShowOnKeyboard(uint32_t id, int32_t number, int32_t takeover, float value)
{
    mHost.ShowParameterOnKeyboard(id, static_cast<uint8_t>(number & 0xFF), takeover == JuceKorvaneLib::kTakeoverKnob, value);
}
} // namespace Korvane::WrapperLib
