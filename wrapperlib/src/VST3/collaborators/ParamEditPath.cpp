#include "VST3/collaborators/ParamEditPath.h"

#include "Params/BaseParameter.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/host/ParamChangeOrigin.h"

#include <CLog.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
/// Marks the host's edit of one parameter as being applied for its life; an edit applied inside
/// another one (a linked value) leaves the outer mark.
class ParamEditPath::HostEditScope
{
public:
    HostEditScope(int32_t& mark, uint32_t id, bool active) : mMark(mark), mOwned(active && mark == -1)
    {
        if (!mOwned)
            return;
        mMark = static_cast<int32_t>(id);
        KLOG("parameters", kLogDebug, "Host edit mark on parameter ", id);
    }
    ~HostEditScope()
    {
        if (mOwned)
            mMark = -1;
    }
    HostEditScope(const HostEditScope&) = delete;
    HostEditScope& operator=(const HostEditScope&) = delete;
    /// True for the host's edit itself, false for a value set within it.
    bool Owns() const { return mOwned; }

private:
    int32_t& mMark;
    const bool mOwned;
};

/// Origin 10 is one whole gesture: the edit's own perform edit goes inside its begin and end,
/// and the gesture ends however the edit ends.
class ParamEditPath::SingleEditGesture
{
public:
    SingleEditGesture(ParamEditHost& host, uint32_t id, bool wanted)
        : mHost(host), mId(id), mOpen(wanted && host.OpenGesture(id))
    {
    }
    ~SingleEditGesture() { Close(); }
    SingleEditGesture(const SingleEditGesture&) = delete;
    SingleEditGesture& operator=(const SingleEditGesture&) = delete;
    void Close()
    {
        if (!mOpen)
            return;
        mOpen = false;
        mHost.CloseGesture(mId);
    }

private:
    ParamEditHost& mHost;
    const uint32_t mId;
    bool mOpen;
};

namespace
{
bool IsSilentOrigin(uint32_t origin)
{
    return origin == kOriginSilent || origin == kOriginSilentInternal;
}
} // namespace

bool ParamEditPath::Apply(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter* parameter,
                          uint32_t slot)
{
    if (parameter == nullptr)
        return false;
    ParamEditHost& c = mHost;
    const bool singleEdit = origin == kOriginSingleHostEdit && !InternalParamIds::IsInternalParam(id) && slot == 0;
    SingleEditGesture gesture(c, id, singleEdit);
    const ParamDescriptor& descriptor = c.GetParamDescriptor(id);
    if (!Fits(value, descriptor))
        return false;
    if (!IsSilentOrigin(origin) && origin != kOriginRefresh)
        c.RecordParamChangeForUndo(origin, id, value, false);

    const HostEditScope hostEdit(mHostEditMark, id,
                                 origin == kOriginHostAutomation && !InternalParamIds::IsInternalParam(id));
    // The host's own edit reaches the processor through the host: the processor's values of the
    // parameter are taken again once it has the edit. Values linked to it and set within it are
    // derived by the processor itself.
    if (hostEdit.Owns() && slot == 0 && value.IsFloat())
        c.ExpectHostEdit(id, value.GetFloat());

    MarkModified(origin, id, value, *parameter, descriptor, slot);
    if (origin == kOriginNotify)
    {
        c.NotifyListeners(id, value, static_cast<int>(origin));
        gesture.Close();
        return false;
    }
    Store(origin, id, value, *parameter);
    c.ReportSlotTransfers(id, descriptor);
    SilenceOldChannel(origin, id, slot);
    FollowMappings(origin, id, *parameter, descriptor);
    HandOn(origin, id, *parameter, descriptor, slot);
    gesture.Close();
    return true;
}

// Set for the application of the edit alone, whatever ends it (a listener's exception included).
bool ParamEditPath::IsApplyingHostEdit(uint32_t id) const
{
    // Only the message thread applies host edits: a question from elsewhere is a caller's fault
    // (the MIDI output's drains never ask), answered false so that nothing is held back.
    const bool onMessageThread = BaseControllerMessageListener::IsMessageThread();
    jassert(onMessageThread);
    if (!onMessageThread)
    {
        KLOG("internal", kLogAssert, "whether a host edit is being applied is asked off the message thread (param ",
             id, ")");
        return false;
    }
    return mHostEditMark == static_cast<int32_t>(id);
}

bool ParamEditPath::Fits(const ParamValue& value, const ParamDescriptor& descriptor)
{
    const bool variableSize = (descriptor.mFlags & kVariableSize) != 0;
    if (value.IsFloat() != descriptor.mDefaultValue.IsFloat()
        || (!variableSize && value.IsData() && value.GetSize() > descriptor.mDefaultValue.GetSize()))
        return false;
    return !value.IsFloat() || std::isfinite(value.GetFloat());
}

void ParamEditPath::MarkModified(uint32_t origin, uint32_t id, const ParamValue& value, const BaseParameter& parameter,
                                 const ParamDescriptor& descriptor, uint32_t slot)
{
    ParamEditHost& c = mHost;
    const bool viewBuilding = c.IsAnyViewRebuilding();
    // A notification only shows a value (a controller's position before it picks the parameter
    // up): nothing of the sound changes, so the preset is not marked modified.
    const bool marksModified = !IsSilentOrigin(origin) && origin != kOriginRefresh
        && origin != kOriginNotify && (origin != kOriginProcessor || descriptor.mUpdatePresetChangeFromEngine);
    if (marksModified && (descriptor.mFlags & kNotSetModified) == 0
        && (descriptor.mFlags & (kSavedInState | kSavedInPreset | kSavedInPrefFile)) != 0
        && c.CanMarkPresetModified() && !c.IsInitializing() && !viewBuilding)
    {
        if (!(parameter.GetValue() == value) || origin == kOriginHostAutomation)
            c.MarkPresetElementModified(id, slot);
    }
}

void ParamEditPath::Store(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter& parameter)
{
    ParamValue copy = value;
    parameter.SetValue(std::move(copy), static_cast<int>(origin), IsSilentOrigin(origin) ? kNeverNotify : kAlwaysNotify);
    if (!value.IsFloat())
        return;
    std::vector<std::pair<uint32_t, float>> linked;
    mHost.GetLinkedParamValues(id, value.GetFloat(), linked);
    for (const auto& [linkedId, linkedValue] : linked)
        mHost.SetParamValue(origin, linkedId, linkedValue);
}

void ParamEditPath::SilenceOldChannel(uint32_t origin, uint32_t id, uint32_t slot)
{
    ParamEditHost& c = mHost;
    if (origin < kOriginUser || slot != 0 || c.GetReservedParamId(0, "MIDI Channel") != id)
        return;
    if (auto allSoundsOff = c.FindParamId("VST3_CtrlAllSoundsOff"))
    {
        c.SetParamValue(kOriginController, *allSoundsOff, 1.0f);
        c.SetParamValue(kOriginController, *allSoundsOff, 0.0f);
    }
}

void ParamEditPath::FollowMappings(uint32_t origin, uint32_t id, const BaseParameter& parameter,
                                   const ParamDescriptor& descriptor)
{
    // The mapping manager's own writes (origins 8 and 9) and the silent origins never come back
    // to it.
    constexpr uint64_t kMappingStepFlags = kMappable | kIsMappingAmountParam | kIsMappingAmountEnvParam
        | kIsMappingBaseValueParam | kIsMappingTotalValueParam | kIsMappingMinValueParam | kIsMappingMaxValueParam;
    if ((descriptor.mMappingFlags & kMappingStepFlags) == 0 || IsSilentOrigin(origin) || origin == kOriginRefresh
        || origin == kOriginNoMapping)
        return;
    const ParamValue applied = parameter.GetValue();
    try
    {
        mHost.OnParamValueApplied(static_cast<int32_t>(origin), id, descriptor, applied);
    }
    catch (const std::exception& e)
    {
        KLOG("parameters", kLogError, "The mappings of parameter ", id, " could not follow its value: ", e.what());
    }
}

void ParamEditPath::HandOn(uint32_t origin, uint32_t id, const BaseParameter& parameter,
                           const ParamDescriptor& descriptor, uint32_t slot)
{
    ParamEditHost& c = mHost;
    const bool sendable = origin == kOriginController || origin == kOriginNoMapping || origin >= kOriginSingleHostEdit
        || (c.GetHostCategory() == 3 && origin == kOriginHostMidi);
    const bool samplePath = (descriptor.mFlags & kIsAudioSamplePath) != 0;
    if (!((sendable && c.IsInitialized() && !c.IsTerminating()) || samplePath))
        return;
    if (c.IsInitialized() && (descriptor.mFlags & kSavedInPrefFile) != 0)
        c.StoreParamValuesInSlotState(slot, id);
    if (slot != 0 || InternalParamIds::IsInternalParam(id))
        c.SendParamDataToProcessor(id, c.GetValueForProcessor(id, parameter.GetValue()));
    else
        c.PerformHostEdit(id, parameter.GetValue());
}
} // namespace Korvane::WrapperLib
