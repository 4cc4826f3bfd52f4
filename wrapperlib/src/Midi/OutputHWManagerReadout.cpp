// The readout of a knob on the keyboard's screen (name and value for two seconds, paced to one
// message per send interval, announced to screen readers) and the set-up of the SysEx component
// tree of a keyboard whose screens a description draws.

#include "Midi/OutputHWManager.h"

#include "Macros/ParamMappingMgr.h"
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexComponent.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputMidiManager.h"
#include "Midi/ScreenText.h"
#include "Params/BaseParameter.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"

#include <CLog.h>
#include <Preset/manager/IPresetManager.h>
#include <Resources.h>
#include <math/mapping/PotardMappingUtils.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Korvane::WrapperLib
{
namespace
{
/// How many mapping parameters a readout follows to reach a plain target (the mapping manager's
/// own bound of indirections).
constexpr int32_t kMaxMappingHops = 8;

uint8_t ValueByte(float value)
{
    const float scaled = value * 127.0f;
    return static_cast<uint8_t>(std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, 127));
}

std::string ShownUnit(const std::string& unit)
{
    if (unit.rfind("s-ms", 0) == 0)
        return "s";
    if (unit.rfind("ms-s", 0) == 0)
        return "ms";
    return unit;
}

/// The name of a path component only: no separator and not "." or "..".
bool IsPlainComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
} // namespace

void OutputHWManager::ShowParameter(uint32_t id, uint8_t control, bool knobTakeover, float value)
{
    if (mOwner == nullptr)
        return;
    mControlNumber = control;
    mKnobTakeover = knobTakeover;
    std::string name;
    bool unassigned = false;
    ParamMappingMgr& mapping = mOwner->GetParamMappingMgr();
    std::set<uint32_t> visited;
    for (int32_t hop = 0;; ++hop)
    {
        const ParamDescriptor& descriptor = mOwner->GetParamDescriptor(id);
        if ((descriptor.mMappingFlags & kMappable) == 0 || descriptor.mNbMapping != 1)
            break;
        name = mapping.GetParamDisplayName(static_cast<int32_t>(id), IsTwoPartPreset(CurrentPresetOrShown().mId));
        int32_t target = -1;
        // A chain that does not end, or maps back onto itself, has no target either.
        if (!mapping.GetSingleMappedParam(id, target) || target < 0 || hop >= kMaxMappingHops
            || !visited.insert(id).second || visited.count(static_cast<uint32_t>(target)) != 0)
        {
            unassigned = true;
            break;
        }
        id = static_cast<uint32_t>(target);
    }
    if (unassigned)
    {
        if (mReadoutName != "Unassigned")
            mReadoutNameChanged = true;
        mReadoutName = "Unassigned";
        mReadoutValue = std::to_string(static_cast<int32_t>(std::trunc(127.0f * value)));
    }
    else
    {
        const uint32_t slot = (id & ~InternalParamIds::kInternalFlag) / 1000000u;
        const ParamDescriptor& descriptor = mOwner->GetParamDescriptor(id);
        // A parameter the host does not see, or only reads (the keyboard's own controls), is
        // not shown.
        if (slot == 0 && (InternalParamIds::IsInternalParam(id) || (descriptor.mVstFlags & kVstReadOnly) != 0))
            return;
        if (name.empty())
            if (const BaseParameter* parameter = mOwner->FindParamInterface(id))
                name = parameter->GetName();
        name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
        name = ToScreenText(name);
        if (name != mReadoutName)
        {
            mReadoutName = name;
            mReadoutNameChanged = true;
        }
        mTooltipTextId = -1;
        std::string text;
        const auto& items = descriptor.GetItems();
        const auto tooltipUpdate = mOwner->GetReservedParamId(slot, "TOOLTIP_UPDATE");
        if (!items.empty())
        {
            const float scaled = static_cast<float>(items.size()) * value;
            const auto index = std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0,
                                          static_cast<int32_t>(items.size()) - 1);
            text = items[static_cast<std::size_t>(index)];
        }
        else
        {
            if (tooltipUpdate && descriptor.mProcessorParamId != 0xFFFFFFFFu)
            {
                const auto h = static_cast<int32_t>(descriptor.mProcessorParamId);
                mOwner->SetParamValue(kOriginController, *tooltipUpdate, static_cast<float>(h));
                if (const auto tooltipText = mOwner->GetReservedParamId(slot, "TOOLTIP_TEXT"))
                {
                    mTooltipTextId = static_cast<int32_t>(*tooltipText);
                    mTooltipUpdateId = static_cast<int32_t>(*tooltipUpdate);
                    mTooltipParamId = static_cast<int32_t>(id);
                    mTooltipIndex = h;
                }
            }
            // The descriptor's own text stands until (and unless) the engine answers the request.
            const std::string unit = ShownUnit(descriptor.mUnit);
            text = MappingTools::FloatToString(descriptor.mMapping.mPrecision, descriptor.mMapping.MapPosition(value))
                + (unit.empty() ? std::string() : " " + unit);
        }
        text = ToScreenText(text);
        if (!text.empty())
            mReadoutValue = text;
    }

    if (mKeyboardBrowser != nullptr)
    {
        SysexEvent event;
        event.mKind = SysexEvent::kParameter;
        event.mNotKnobTakeover = knobTakeover ? 0 : 1;
        event.mName = &mReadoutName;
        event.mValueText = &mReadoutValue;
        event.mValue = ValueByte(value);
        bool consumed = false;
        ForwardEvent(event, consumed);
        return;
    }
    mReadoutMessage = BuildReadoutMessage(value);
    if (!IsTimerRunning(kReadoutSendTimer))
    {
        if ((mControlNumber & 0x7F) != 1)
            SetHardwareDisplay(mReadoutMessage, false);
        StartTimer(kReadoutSendTimer, mSendInterval);
    }
    if (mTooltipTextId != -1)
        StartTimer(kTooltipTimer, kTooltipMs);
    StartTimer(kReadoutRestoreTimer, kReadoutMs);
}

std::string OutputHWManager::BuildReadoutMessage(float value)
{
    if (mReadoutValue.empty())
        return mReadoutMessage;
    if (IsCompactKeyboard())
    {
        const std::string name = mReadoutName.size() >= mReadoutNameWidth
            ? mReadoutName.substr(0, static_cast<std::size_t>(mReadoutNameWidth - 1)) + "..."
            : mReadoutName;
        return BuildCommandMessage(mKnobTakeover ? 20 : 21, {{1, name}, {2, mReadoutValue}, {3, ByteField(ValueByte(value))}},
                                   true);
    }
    // The control number travels as a data byte: its high bit is cleared like every other byte.
    return BuildLineMessage({{1, mReadoutName},
                             {2, mReadoutValue},
                             {3, ""},
                             {4, "c" + ByteField(mControlNumber & 0x7F) + ByteField(ValueByte(value)) + ";"}});
}

void OutputHWManager::RefreshReadout(bool fromTooltipTimer)
{
    (void)fromTooltipTimer;
    bool tooltipRunning = false;
    if (mTooltipTextId != -1 && mTooltipParamId != -1 && mOwner != nullptr)
    {
        mOwner->SetParamValue(kOriginController, static_cast<uint32_t>(mTooltipUpdateId), static_cast<float>(mTooltipIndex));
        const BaseController::ParamData data = mOwner->GetParamDataValue(static_cast<uint32_t>(mTooltipTextId));
        if (data.mValid && data.mData != nullptr)
        {
            const auto* bytes = static_cast<const char*>(data.mData);
            const std::string text(bytes, std::find(bytes, bytes + data.mSize, '\0'));
            if (!text.empty())
                mReadoutValue = ToScreenText(text);
        }
        mReadoutMessage = BuildReadoutMessage(mOwner->GetParamFloatValue(static_cast<uint32_t>(mTooltipParamId)));
        tooltipRunning = IsTimerRunning(kTooltipTimer);
    }
    if ((mControlNumber & 0x7F) != 1)
        SetHardwareDisplay(mReadoutMessage, false);
    if (mOwner != nullptr)
    {
        if (mEditorDisplay != nullptr)
            mEditorDisplay->SetDisplayText(mReadoutName + " " + mReadoutValue);
        if (GetPresetManager() != nullptr)
        {
            const KeyboardClock::TimePoint now = mClock->Now();
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mLastAnnouncement).count();
            mLastAnnouncement = now;
            if (mReadoutNameChanged || elapsed > 2000)
            {
                mOwner->Announce(mReadoutName);
                mReadoutNameChanged = false;
            }
            else if (elapsed > 300 && !mReadoutValue.empty())
                mOwner->Announce(mReadoutValue);
        }
    }
    if (tooltipRunning)
        StartTimer(kReadoutSendTimer, mSendInterval);
}

void OutputHWManager::ReadoutRestore()
{
    if (IsCompactKeyboard())
        ResendLastScreenSet();
    else
        SetHardwareDisplay(mRememberedText, true);
    if (mEditorDisplay != nullptr)
        mEditorDisplay->SetDisplayText({});
}

bool OutputHWManager::BuildSysexBrowser(const std::string& controllerName)
{
    if (mSysexRoot != nullptr && mSysexRoot->GetName() == controllerName)
        return true;
    mKeyboardBrowser = nullptr;
    // The name comes from the preferences or a saved state: only a definition the plug-in loaded
    // names a description, and it stays one file name inside the descriptions' folder.
    OutputMidiManager* keyboard = mOwner != nullptr ? mOwner->GetKeyboardOutput().Own() : nullptr;
    const bool known = keyboard != nullptr && !controllerName.empty()
        && keyboard->FindController(controllerName).mName == controllerName;
    std::string path;
    const bool found = known && IsPlainComponent(controllerName)
        && Resources::GetInstance()->FindFile("controllers/browser/" + controllerName + "-generated.xml", path, false, true);
    if (!found)
    {
        if (!controllerName.empty() && known && !IsPlainComponent(controllerName))
            KLOG("controllers", kLogError, "BuildSysexBrowser: refused controller name ", controllerName);
        mSysexShared.reset();
        mSysexRoot.reset();
        return true;
    }
    mSysexShared.reset();
    mSysexRoot = std::make_unique<SysexComponent>(controllerName);
    mSysexRoot->SetClock(*mClock);
    mSysexShared = std::make_unique<SysexShared>(*this, mOwner, *mSysexRoot);
    const bool built = SysexUIBuilder::BuildSysexBrowserFromFile(*mSysexShared, path);
    if (!built || mKeyboardBrowser == nullptr)
    {
        if (built)
            KLOG("controllers", kLogError, "BuildSysexBrowser", ": Midi Controller Browser not created");
        mKeyboardBrowser = nullptr;
        mSysexShared.reset();
        mSysexRoot.reset();
        return false;
    }
    return true;
}
} // namespace Korvane::WrapperLib
