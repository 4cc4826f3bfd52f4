// The link with the maker's standalone host (port names, MIDI port settings, the host's events)
// and the text on the controller keyboard's display.

#include "VST3/controller/BaseController.h"

#include "VST3/controller/BaseControllerMessageListener.h"
#include "vst3/MessageThread.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "Remote/RemoteController.h"
#include "VST3/keyboard/ReservedReactionNames.h"
#include "VST3/keyboard/ReservedReactionState.h"
#include "VST3/keyboard/ReservedReactions.h"

#include <CLog.h>

#include <DeclarativeUI/Builder/SShared.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Korvane::WrapperLib
{
namespace Names = ReservedNames;

namespace
{
/// Notification kinds to the standalone host.
constexpr int32_t kPortName = 1;
constexpr int32_t kMidiOutputEnabled = 3;
constexpr int32_t kExcludedInput = 4;
constexpr int32_t kExcludedOutput = 5;
constexpr int32_t kOpenAllPorts = 7;
/// Event kinds from the standalone host.
constexpr int32_t kEventDeviceName = 0;
constexpr int32_t kEventConsole = 1;
constexpr int32_t kEventTempo = 2;
constexpr int32_t kEventFirstStart = 3;
constexpr const char* kFirstStartPopup = "First Start MessagePopup";

/// The data of the tempo event.
struct TempoEvent
{
    float mTempo;
    bool mExternalSync;
};

/// A text with its terminating zero, or no data for an empty text.
void NotifyText(StandaloneHostNotifier& notifier, int32_t kind, const std::string& text)
{
    if (text.empty())
        notifier.Notify(kind, nullptr, 0);
    else
        notifier.Notify(kind, text.c_str(), text.size() + 1);
}
} // namespace

// A MIDI port name for the host to open (kind 1); see the source for the rules without a
// receiver.
void BaseController::SendTextToStandaloneHost(const std::string& text)
{
    // Without a receiver only the "no port" message waits; a port name would be stale by then.
    if (!HasListener() && !text.empty())
        return;
    NotifyText(*this, kPortName, text);
}

void BaseController::SetListener(IStandaloneHostReceiver* receiver)
{
    StandaloneHostNotifier::SetListener(receiver);
    const std::optional<KeyboardMidiOutput::PortChoices> choices = mKeyboardOutput.GetPortChoices();
    if (!choices)
        return;
    for (const std::string& name : choices->mExcludedInputs)
        NotifyText(*this, kExcludedInput, name);
    for (const std::string& name : choices->mExcludedOutputs)
        NotifyText(*this, kExcludedOutput, name);
    if (choices->mOutputEnabled)
    {
        const uint8_t one = 1;
        Notify(kMidiOutputEnabled, &one, 1);
    }
    if (choices->mOpenAllPorts)
    {
        Notify(kOpenAllPorts, nullptr, 0);
        return;
    }
    const auto [first, second] = mKeyboardOutput.GetPortNames();
    if (first.empty())
        return;
    SendTextToStandaloneHost(first);
    if (!second.empty() && second != first)
        SendTextToStandaloneHost(second);
}

void BaseController::OnStandaloneHostEvent(int32_t kind, const void* data)
{
    if (kind == kEventDeviceName)
    {
        const std::string device = data != nullptr ? std::string(static_cast<const char*>(data)) : std::string();
        if (device.empty() || !mKeyboardOutput.SelectByInputName(device))
            return;
        const std::string current = mKeyboardOutput.GetCurrentName();
        const uint32_t id = FindReservedId(Names::kMidiController);
        if (id == kNoParamId)
            return;
        if (current.empty())
        {
            SetParamValue(kOriginHostAutomation, id, 0.0f);
            return;
        }
        const auto& items = GetParamDescriptor(id).GetItems();
        const auto it = std::find(items.begin(), items.end(), current);
        if (it == items.end())
            return;
        const auto index = static_cast<float>(it - items.begin());
        SetParamValue(kOriginHostAutomation, id, items.size() == 1 ? 0.0f : index / static_cast<float>(items.size() - 1));
    }
    else if (kind == kEventConsole)
    {
        // A console whose command is on this thread's stack cannot go now: the replacement
        // follows once the command has returned.
        if (mRemoteConsole.IsRunningCommand())
        {
            if (mMessages.Listener() != nullptr)
                mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                            [this] { OnStandaloneHostEvent(kEventConsole, nullptr); });
            return;
        }
        try
        {
            // The new console exists before the old one goes; it takes the endpoint over as
            // soon as the old one has released it.
            std::unique_ptr<RemoteController> previous = mRemoteConsole.Replace(CreateRemoteController());
            previous.reset();
        }
        catch (const std::exception& e)
        {
            KLOG("krc", kLogError, "The remote console could not be created: ", e.what());
        }
    }
    else if (kind == kEventTempo)
    {
        if (data == nullptr)
            return;
        TempoEvent event {};
        std::memcpy(&event, data, sizeof(event));
        if (const uint32_t tempo = FindReservedId(Names::kStandaloneTempo); tempo != kNoParamId)
        {
            const ParamDescriptor& d = GetParamDescriptor(tempo);
            float v = 0.0f;
            if (d.mMapping.mMax != d.mMapping.mMin && std::isfinite(event.mTempo))
                v = std::clamp(d.mMapping.UnmapValue(event.mTempo), 0.0f, 1.0f);
            if (v != GetParamFloatValue(tempo))
                SetParamValue(kOriginHostAutomation, tempo, v);
        }
        if (const uint32_t sync = FindReservedId(Names::kStandaloneTempoExternalSync); sync != kNoParamId)
        {
            const float v = event.mExternalSync ? 1.0f : 0.0f;
            if (v != GetParamFloatValue(sync))
                SetParamValue(kOriginHostAutomation, sync, v);
        }
    }
    else if (kind == kEventFirstStart)
    {
        if (mGui.mViewComp == nullptr || GetPlugView() == nullptr || !mGui.HasSlotUIBuilder(0))
            return;
        if (auto* popup = GetSlotUIBuilder(0).GetShared().FindComponent(kFirstStartPopup); popup != nullptr
            && popup->isShowing())
            popup->grabKeyboardFocus();
    }
}

void PLUGIN_API BaseController::setStandaloneHostReceiver(StandaloneHost::IStandaloneHostReceiver* receiver)
{
    if (receiver == nullptr)
    {
        // The host frees its receiver after this call: it is let go of here at once, whatever
        // the message thread does; the call there waits out a delivery it has under way.
        WithdrawListener();
        if (!mMessages.Thread().CallSync([this] { ClearListener(); }))
            KLOG("standalone", kLogError,
                 "the message thread did not answer as the standalone host took its receiver back: a delivery "
                 "under way there may outlast the receiver");
        return;
    }
    if (!mMessages.Thread().CallSync([this, receiver] { SetListener(receiver); }))
        KLOG("standalone", kLogError, "the message thread did not take the standalone host's receiver: it gets no "
                                      "message until the host sets it again");
}

void PLUGIN_API BaseController::sendStandaloneHostEvent(Steinberg::int32 kind, const void* data)
{
    if (!mMessages.Thread().CallSync([this, kind, data] { OnStandaloneHostEvent(kind, data); }))
        KLOG("standalone", kLogError, "the message thread did not take the standalone host's event ", kind,
             ": it is dropped");
}

void BaseController::SetHardwareDisplayText(const std::string& text)
{
    if (mOutputHWManager == nullptr)
        return;
    mReactions->State().mHardwareDisplayText = text;
    // The keyboard's output cuts the text to the display parameter's size (it is not padded:
    // the masked screen-text form sends every byte it is given).
    mOutputHWManager->SetHardwareDisplay(text, true);
}
} // namespace Korvane::WrapperLib
