#include "Preset/PresetParamWrapper.h"

#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamSteps.h"
#include "Params/ParamVersion.h"
#include "Params/ParameterDescriptors.h"
#include "Params/VstParam.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"
#include "VST3/controller/BaseControllerMessageListener.h"

#include <CLog.h>
#include "Params/InternalParamIds.h"
#include "VST3/host/HostParamEvents.h"
#include "VST3/presets/PresetLoadSets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
using JuceKorvaneLib::PresetData;

namespace
{
constexpr uint32_t kPresetSlotCount = 3;

const ParameterDescriptors* DescriptorsOf(uint32_t instrumentId)
{
    return instrumentId != 0 ? InstrumentParamDescArray::FindDescriptors(instrumentId) : nullptr;
}

/// Whether a parameter belongs in presets at all: the host's MIDI controller helpers never do.
bool IsPresetParameter(const ParamDescriptor& descriptor)
{
    return (descriptor.mVstFlags & kVstMidiCcHelper) == 0;
}

/// "1.2.3" read as three numbers with atoi (missing parts 0).
ParamVersion VersionOfText(const std::string& text)
{
    ParamVersion version;
    const std::size_t first = text.find('.');
    version.mMajor = std::atoi(text.c_str());
    if (first != std::string::npos)
    {
        version.mMinor = std::atoi(text.c_str() + first + 1);
        const std::size_t second = text.find('.', first + 1);
        if (second != std::string::npos)
            version.mBugfix = std::atoi(text.c_str() + second + 1);
    }
    return version;
}

bool NotOlder(const ParamVersion& a, const ParamVersion& b)
{
    if (a.mMajor != b.mMajor)
        return a.mMajor > b.mMajor;
    if (a.mMinor != b.mMinor)
        return a.mMinor > b.mMinor;
    return a.mBugfix >= b.mBugfix;
}
} // namespace

PresetParamWrapper::PresetParamWrapper(JuceKorvaneLib::IPresetManager* manager, BaseController* controller)
    : IPresetParamWrapper(manager), mController(controller)
{
}

bool PresetParamWrapper::TakesPart(const ParamDescriptor& descriptor) const
{
    const uint32_t mask = GetAccessMask();
    const auto flags = static_cast<uint32_t>(descriptor.mFlags);
    if (!IsPresetParameter(descriptor))
        return false;
    // The host's state holds what a preset holds as well: projects saved so far rely on it.
    if (mask == kSavedInState)
        return (flags & (kSavedInState | kSavedInPreset)) != 0;
    return (flags & mask) == mask;
}

std::string PresetParamWrapper::KeyOf(const ParamDescriptor& descriptor, uint32_t slot)
{
    return slot == 0 ? descriptor.mName : MakeSlotParamName(static_cast<int32_t>(slot), descriptor.mName);
}

std::vector<uint32_t> PresetParamWrapper::SlotsOf(uint32_t part, uint32_t valueSet) const
{
    if (part != 0)
        return {part};
    std::vector<uint32_t> slots;
    for (uint32_t slot = 0; slot < kPresetSlotCount; ++slot)
        if (mController != nullptr && mController->GetLoadSets().GetSetSlotInstrument(slot, valueSet) != 0)
            slots.push_back(slot);
    return slots;
}

std::vector<uint32_t> PresetParamWrapper::GetParamIds(uint32_t part, uint32_t valueSet)
{
    std::vector<uint32_t> ids;
    if (mController == nullptr)
        return ids;
    // A preset read or written on the message thread starts from the host's latest values,
    // also those it set from its own thread a moment ago.
    if (BaseControllerMessageListener::IsMessageThread())
        mController->GetHostParamEvents().ApplyWaitingHostValues();
    const bool masked = GetAccessMask() != 0;
    for (uint32_t slot : SlotsOf(part, valueSet))
    {
        const ParameterDescriptors* table = DescriptorsOf(mController->GetLoadSets().GetSetSlotInstrument(slot, valueSet));
        if (table == nullptr)
            continue;
        for (std::size_t i = 0; i < table->mInternalParamDescriptors.size(); ++i)
            if (!masked || TakesPart(table->mInternalParamDescriptors[i]))
                ids.push_back(MakeSlotId(static_cast<uint32_t>(i) | kInternalFlag, slot));
        for (std::size_t i = 0; i < table->mVstParamDescriptors.size(); ++i)
            if (!masked || TakesPart(table->mVstParamDescriptors[i]))
                ids.push_back(MakeSlotId(static_cast<uint32_t>(i), slot));
    }
    return ids;
}

void PresetParamWrapper::ReadPartExtras(PresetData& preset, uint32_t slot, uint32_t valueSet)
{
    if (GetAccessMask() == 0 || mController == nullptr || slot >= kPresetSlotCount)
        return;
    const ParameterDescriptors* table = DescriptorsOf(mController->GetLoadSets().GetSetSlotInstrument(slot, valueSet));
    if (table == nullptr)
        return;
    for (const auto* list : {&table->mInternalParamDescriptors, &table->mVstParamDescriptors})
        for (const ParamDescriptor& d : *list)
            if (!TakesPart(d))
            {
                if (d.mDefaultValue.IsFloat())
                    preset.mValues.erase(d.mName);
                else
                    preset.mTextValues.erase(d.mName);
            }
}

void PresetParamWrapper::PrepareParamValue(PresetData& preset, uint32_t id, uint32_t valueSet)
{
    if (mController == nullptr)
        return;
    const ParamDescriptor& d = mController->GetLoadSets().GetSetParamDescriptor(id, valueSet);
    if (!d.mVersionedData.empty())
        UpgradeStoredValue(preset, d, GetSlot(id));
}

void PresetParamWrapper::UpgradeStoredValue(PresetData& preset, const ParamDescriptor& d, uint32_t slot)
{
    const std::string key = KeyOf(d, slot);
    const auto stored = preset.mValues.find(key);
    if (stored == preset.mValues.end())
        return;
    if ((d.mFlags & kResetOnLoad) != 0)
        stored->second = d.mResetValue;
    std::string versionText = preset.mId.mInstrumentVersion;
    if (slot != 0 && slot - 1 < preset.mChildren.size())
        versionText = preset.mChildren[slot - 1].mInstrumentVersion;
    if (versionText.empty())
        versionText = "0.0.0";
    const ParamVersion version = VersionOfText(versionText);
    const VersionedParamData* applying = nullptr;
    for (const VersionedParamData& entry : d.mVersionedData)
        if (NotOlder(version, entry.mVersion))
            applying = &entry;

    if (!d.mIsDiscrete)
    {
        // The curves of continuous entries only say how a value was shown; the stored position
        // stays what it was.
        if (applying == nullptr)
            KLOG("preset", kLogError, "Preset [", preset.mId.mName, "] was saved with version '", versionText,
                 "', which is not found in versionned descriptor for param ", d.mName);
        return;
    }
    std::string oldName;
    if (applying != nullptr && applying->mItemList != nullptr && !applying->mItemList->empty())
    {
        const auto& names = *applying->mItemList;
        const auto m = static_cast<int64_t>(names.size());
        const auto index = std::max<int64_t>(0, std::min<int64_t>(m - 1, static_cast<int64_t>(m * stored->second)));
        oldName = names[static_cast<std::size_t>(index)];
        const VersionedParamData& last = d.mVersionedData.back();
        if (last.mItemList != nullptr)
        {
            const auto found = std::find(last.mItemList->begin(), last.mItemList->end(), oldName);
            if (found != last.mItemList->end())
            {
                const std::size_t count = d.GetItems().size();
                const auto position = static_cast<float>(found - last.mItemList->begin());
                stored->second = count > 1 ? position / static_cast<float>(count - 1) : 0.0f;
                return;
            }
        }
    }
    KLOG("preset", kLogError, "This preset [", preset.mId.mName, "] Had value [", oldName, "] for parameter [",
         d.mName, "] which does not exist anymore.");
    stored->second = d.mDefaultValue.IsFloat() ? d.mDefaultValue.GetFloat() : 0.0f;
}

bool PresetParamWrapper::PreparePart(PresetData&, uint32_t, uint32_t)
{
    // No converter changes presets in this system.
    return false;
}

void PresetParamWrapper::WriteParamValue(const PresetData& preset, uint32_t id, uint32_t valueSet)
{
    if (mController == nullptr)
        return;
    const ParamDescriptor& d = mController->GetLoadSets().GetSetParamDescriptor(id, valueSet);
    if (!IsPresetParameter(d) || (d.mFlags & kIgnoreOnLoad) != 0)
        return;
    const uint32_t slot = GetSlot(id);
    const std::string key = KeyOf(d, slot);
    const bool live = valueSet != 1;
    // A record that is no preset file (a host state, the synthesizer's edit buffer) restores
    // what it holds and leaves the rest as it is.
    if (mKeepMissingValues && preset.mValues.count(key) == 0 && preset.mTextValues.count(key) == 0)
        return;
    // A state writes every value it holds: the processor derives some values from others, and
    // the value written last must win.
    const bool skipUnchanged = live && mWriteOrigin != 1 && (d.mFlags & kOptimizeLoad) != 0;
    const auto currentFloatIs = [&](float v) {
        const BaseParameter* parameter = mController->GetLoadSets().FindParamOfSet(id, valueSet);
        return parameter != nullptr && parameter->GetValue().IsFloat() && parameter->GetValue().GetFloat() == v;
    };
    ParamValue value;
    if (d.mDefaultValue.IsFloat())
    {
        const auto stored = preset.mValues.find(key);
        if (stored != preset.mValues.end())
            value = (d.mFlags & kResetOnLoad) != 0 ? d.mResetValue : HeldStepValue(d, stored->second);
        else
            value = d.mDefaultValue;
        if (!std::isfinite(value.GetFloat()))
            value = d.mDefaultValue;
        if (skipUnchanged && currentFloatIs(value.GetFloat()))
            return;
    }
    else
    {
        const std::size_t size = d.mDefaultValue.GetSize();
        const auto stored = preset.mTextValues.find(key);
        if (stored == preset.mTextValues.end())
            value = d.mDefaultValue;
        else if (stored->second.empty())
        {
            const std::vector<uint8_t> zeros(size, 0);
            value = ParamValue(zeros.data(), zeros.size());
        }
        else
        {
            std::string bytes = stored->second;
            if (bytes.size() != size && (d.mFlags & kVariableSize) == 0)
            {
                const bool larger = bytes.size() > size;
                KLOG("preset", larger ? kLogError : kLogWarning,
                     larger ? "Data size too big for parameter " : "Unexpected data size for parameter ", key,
                     " in preset: ", preset.mId.mName, ", in bank: ", preset.mId.mPackName, ", expected:", size,
                     ", received: ", stored->second.size());
                bytes.resize(size, '\0');
            }
            value = ParamValue(bytes.data(), bytes.size());
        }
    }
    if (mWriteOrigin == 2)
        mController->SetParamValue(2, id, value);
    else if (!live)
        mController->GetLoadSets().StoreParamValue(valueSet, d, mWriteOrigin, id, value);
    else if (mWriteOrigin == 1)
    {
        // A host's state: the full path of an edit, which the host hears as a refresh.
        mController->ApplyRestoredValue(id, value);
    }
    else
    {
        // Live values take the full path of an edit: the processors derive values from them
        // (linked values, mappings), which a plain store would leave behind.
        mController->ApplyLoadedValue(id, value);
    }
}

void PresetParamWrapper::ReadParamValue(PresetData& preset, uint32_t id, uint32_t valueSet)
{
    if (mController == nullptr)
        return;
    const ParamDescriptor& d = mController->GetLoadSets().GetSetParamDescriptor(id, valueSet);
    const BaseParameter* parameter = mController->GetLoadSets().FindParamOfSet(id, valueSet);
    if (parameter == nullptr || !IsPresetParameter(d))
        return;
    const std::string key = KeyOf(d, GetSlot(id));
    // A host state holds every value, defaults included: it restores without writing defaults.
    const bool skipDefault = mWriteOrigin != 1 && (d.mFlags & kOptimizeSave) != 0;
    if (!d.mDefaultValue.IsFloat())
    {
        const ParamValue& data = parameter->GetValue();
        if (!data.IsData() || (skipDefault && data == d.mDefaultValue))
            preset.mTextValues.erase(key);
        else
            preset.mTextValues[key].assign(reinterpret_cast<const char*>(data.GetData()), data.GetSize());
        return;
    }
    float value = 0.0f;
    if (IsInternalParam(id))
    {
        const ParamValue& v = parameter->GetValue();
        value = v.IsFloat() ? v.GetFloat() : 0.0f;
    }
    else if (const auto* vst = dynamic_cast<const VstParam*>(parameter))
        value = static_cast<float>(vst->getNormalized());
    // Saved as the item it selects, as it is loaded: a layer that a morph moved between two
    // items (the inverse morph blends list values too) comes back as that item.
    value = HeldStepValue(d, value);
    if ((skipDefault && d.mDefaultValue == value) || (d.mFlags & kResetOnLoad) != 0)
        preset.mValues.erase(key);
    else
        preset.mValues[key] = value;
}

std::string PresetParamWrapper::GetParamName(uint32_t id)
{
    return mController != nullptr ? mController->GetLoadSets().GetSetParamDescriptor(id, 0).mDisplayName : std::string();
}

std::string PresetParamWrapper::GetParamKey(uint32_t id)
{
    return mController != nullptr ? mController->GetLoadSets().GetSetParamDescriptor(id, 0).mName : std::string();
}

int32_t PresetParamWrapper::GetParamSlot(uint32_t id)
{
    return static_cast<int32_t>(GetSlot(id));
}

bool PresetParamWrapper::LoadPreset(const PresetData& source, uint32_t part, uint32_t valueSet)
{
    if (mController == nullptr)
        return true;
    if (JuceKorvaneLib::IsTwoPartInstrument(source.mId.mInstrumentId) && source.mId.mMode == 0)
        part = 0;
    PresetData preset = source;
    const std::vector<uint32_t> slots = SlotsOf(part, valueSet);
    const bool upgrade = part == 0 || part - 1 >= preset.mChildren.size()
        || (!preset.mChildren[part - 1].mName.empty() && !preset.mChildren[part - 1].mPackName.empty());
    if (upgrade)
    {
        for (uint32_t slot : slots)
            if (const ParameterDescriptors* table = DescriptorsOf(mController->GetLoadSets().GetSetSlotInstrument(slot, valueSet)))
                for (const ParamDescriptor* d : table->mVersionedParams)
                    if (d != nullptr)
                        UpgradeStoredValue(preset, *d, slot);
        PreparePart(preset, part, valueSet);
    }
    if (GetAccessMask() == 0)
        return true;
    const std::vector<uint32_t> ids = GetParamIds(part, valueSet);
    // A record is written whole or not at all: a value that no parameter can hold refuses it.
    for (uint32_t id : ids)
    {
        const ParamDescriptor& d = mController->GetLoadSets().GetSetParamDescriptor(id, valueSet);
        const auto stored = preset.mValues.find(KeyOf(d, GetSlot(id)));
        if (!d.mDefaultValue.IsFloat() || stored == preset.mValues.end())
            continue;
        // A stepped parameter takes a value outside 0 .. 1 to its first or last item.
        const float value = stored->second;
        if (!std::isfinite(value) || (!IsInternalParam(id) && !d.mIsDiscrete && (value < 0.0f || value > 1.0f)))
        {
            KLOG("preset", kLogError, "Preset value out of range: ", stored->first);
            return false;
        }
    }
    // Written in the order of their keys, as the preset holds them: a value the processor derives
    // from others (a morph position) is written before the values it would otherwise replace.
    std::vector<std::pair<std::string, uint32_t>> ordered;
    ordered.reserve(ids.size());
    for (uint32_t id : ids)
        ordered.emplace_back(KeyOf(mController->GetLoadSets().GetSetParamDescriptor(id, valueSet), GetSlot(id)), id);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ordered)
        WriteParamValue(preset, entry.second, valueSet);
    return true;
}

std::string PresetParamWrapper::GetVersionText(int32_t instrumentId)
{
    if (instrumentId == kOwnInstrumentId)
        return kOwnVersionText;
    const ParameterDescriptors* table = instrumentId > 0 ? DescriptorsOf(static_cast<uint32_t>(instrumentId)) : nullptr;
    return table != nullptr ? table->mVersionText : std::string();
}
} // namespace Korvane::WrapperLib
