// BaseController: MIDI that the host delivers through the helper parameters (one per channel
// and controller number): MIDI learn, assigned controllers, relative controllers and RPN/NRPN.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr uint32_t kHelperCount = 16 * 130;
constexpr float kRelativeCentre = 0.503937f; // 64/127
} // namespace

bool BaseController::IsMidiHelperParam(uint32_t id) const
{
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mSlots[0].mInstrumentId);
    return first != kNoParamId && id >= first && id < first + kHelperCount;
}

Steinberg::tresult BaseController::HandleMidiHelperChange(uint32_t id, double value)
{
    using Steinberg::kResultFalse;
    using Steinberg::kResultOk;
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(mSlots[0].mInstrumentId);
    if (id < mSlots[0].mVstParameters.size())
        mSlots[0].mVstParameters[id]->setNormalized(value);
    const int32_t number = static_cast<int32_t>((id - first) % 130);
    const int32_t channel = static_cast<int32_t>((id - first) / 130);
    const float v = static_cast<float>(value);
    KLOG("midi", kLogInfo, "setParamNormalized", "[", 2470, "] MidiAssignment Parameter: midi cc ", number, " chan ",
         channel, " val ", v);
    const auto sevenBit = static_cast<int32_t>(std::lround(v * 127.0f));

    if (number == 0 || number == 32)
    {
        KLOG("midi", kLogNotice, number == 0 ? "Midi message catch to select a playlist " : "Midi message catch to select a song ",
             number, " chan ", channel, " val ", v);
        if (mMidiInputChannel != 0 && mMidiInputChannel - 1 != channel)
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

    if (number == 6 || number == 38 || (number >= 98 && number <= 101))
    {
        const SRpnMessage message = mMidiRpn.ProcessControlChange(number, sevenBit, channel);
        if (message.mValid)
        {
            int32_t assigned = -1;
            const bool found = message.mIsNrpn
                ? GetNrpnAssignment(message.mParameterNumber, message.mChannel, false, assigned)
                : GetRpnAssignment(message.mParameterNumber, message.mChannel, false, assigned);
            if (!found || assigned < 0)
                return kResultFalse;
            if (GetRpnValueMode() != 1)
                return kResultFalse; // only absolute 14-bit values are understood here
            const float x = std::min(1.0f, static_cast<float>(message.mValue) / 16383.0f);
            KLOG("midi", kLogNotice, "RPN / Param : ", message.mParameterNumber, " / ValueNorm : ", x);
            SetParamValue(kOriginUser, static_cast<uint32_t>(assigned), x);
            return kResultOk;
        }
    }

    // An assigned controller: MIDI learn first.
    LearnMidiController(number, channel);
    int32_t target = -1;
    float min = 0.0f;
    float max = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    GetCCAssignment(number, channel, false, target, min, max, relative, takeover);
    if (target < 0)
    {
        KLOG("midi", kLogInfo, " Param midi ", id, " not assigned");
        return kResultOk;
    }
    const auto targetId = static_cast<uint32_t>(target);
    if ((GetReservedParamId(0, "Browse Preset") == targetId || GetReservedParamId(0, "Browse Filter") == targetId)
        && id < mSlots[0].mVstParameters.size())
        mSlots[0].mVstParameters[id]->setNormalized(0.5);
    const float scaled = (max - min) * v + min;
    const BaseParameter* parameter = FindParamInterface(targetId);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return kResultFalse;
    float result = scaled;
    if (relative)
    {
        result = parameter->GetValue().GetFloat() + (v - kRelativeCentre) * (max - min);
        result = result < min ? min : std::min(result, max);
    }
    else if (takeover != JuceKorvaneLib::kTakeoverLegacyRelative)
        SetParamValue(kOriginNotify, targetId, scaled); // the raw position, before takeover
    SetParamValue(kOriginHostMidi, targetId, result);
    return kResultOk;
}
} // namespace Korvane::WrapperLib
