// BaseController: queries by name and id, host texts and mappings, units, slot preferences and
// the parameter actions of a slot.

#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"

#include "KorvaneProcessor/content/ContentLoader.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/collaborators/ParameterGroups.h"
#include "actions/ParamActionBuilder.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <Resources.h>

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
/// The descriptor of a name in an instrument, or null.
const ParamDescriptor* FindDescriptorByName(uint32_t instrumentId, const std::string& name)
{
    const auto id = InstrumentParamDescArray::FindIndexedParamId(instrumentId, name);
    ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(instrumentId);
    if (!id || table == nullptr)
        return nullptr;
    return &table->GetDescriptor(GetIndexInSlot(*id) | (*id & kInternalFlag));
}

void CopyFloatDefault(const ParamDescriptor& descriptor, float& defaultValue)
{
    if (descriptor.mDefaultValue.IsFloat())
        defaultValue = descriptor.mDefaultValue.GetFloat();
}

void ToString128(const std::string& text, String128 out)
{
    UString128 converted(text.c_str());
    converted.copyTo(out, 128);
}

std::string FromString128(const String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}
} // namespace

// ----- Queries by name -----

bool BaseController::ParamNameExists(uint32_t instrumentId, const std::string& name) const
{
    return InstrumentParamDescArray::FindIndexedParamId(instrumentId, name).has_value();
}

bool BaseController::IsParamOptimizeSaveByName(uint32_t instrumentId, const std::string& name,
                                               float& defaultValue) const
{
    const ParamDescriptor* d = FindDescriptorByName(instrumentId, name);
    if (d == nullptr)
        return false;
    CopyFloatDefault(*d, defaultValue);
    return (d->mFlags & kOptimizeSave) != 0;
}

bool BaseController::IsParamSavedInStateByName(uint32_t instrumentId, const std::string& name,
                                               float& defaultValue) const
{
    const ParamDescriptor* d = FindDescriptorByName(instrumentId, name);
    if (d == nullptr)
        return false;
    CopyFloatDefault(*d, defaultValue);
    return (d->mFlags & kSavedInState) != 0;
}

bool BaseController::IsParamSavedInPresetByName(uint32_t instrumentId, const std::string& name,
                                                float& defaultValue) const
{
    const ParamDescriptor* d = FindDescriptorByName(instrumentId, name);
    if (d == nullptr)
        return false;
    CopyFloatDefault(*d, defaultValue);
    if ((d->mFlags & kSavedInPresetIfUserChangeMacro) != 0)
        return false;
    return (d->mFlags & kSavedInPreset) != 0;
}

bool BaseController::IsParamResetOnLoadByName(uint32_t instrumentId, const std::string& name) const
{
    const ParamDescriptor* d = FindDescriptorByName(instrumentId, name);
    return d != nullptr && (d->mFlags & kResetOnLoad) != 0;
}

// ----- Values by id -----

float BaseController::GetParamFloatValue(uint32_t id) const
{
    bool ignored = false;
    return GetParamFloatValueAndFlag(id, ignored);
}

// As GetParamFloatValue; `valueSet` receives the parameter's value-set flag (untouched
// for an unknown id).
float BaseController::GetParamFloatValueAndFlag(uint32_t id, bool& valueSet) const
{
    const BaseParameter* parameter = GetParamInterfaceForLoading(id);
    if (parameter == nullptr)
        return -1.0f;
    valueSet = parameter->IsValueSet();
    return parameter->GetValue().GetFloat(); // data: logged, reads as 0
}

// The value's bytes (a float as its 4 bytes) and the value-set flag; size 0 and null for
// an unknown id.
bool BaseController::GetParamValueData(uint32_t id, uint32_t& size, const void*& data, bool& valueSet) const
{
    size = 0;
    data = nullptr;
    valueSet = false;
    if (id == kNoParamId)
        return false;
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
        return false;
    const SlotRecord& record = mSlots[slot];
    const uint32_t index = GetIndexInSlot(id);
    const BaseParameter* parameter = nullptr;
    if (IsInternalParam(id))
        parameter = index < record.mInternalParameters.size() ? record.mInternalParameters[index].get() : nullptr;
    else
        parameter = index < record.mVstParameters.size() ? record.mVstParameters[index] : nullptr;
    if (parameter == nullptr)
        return false;
    const ParamValue& value = parameter->GetValue();
    data = value.GetData();
    size = value.IsFloat() ? static_cast<uint32_t>(sizeof(float)) : static_cast<uint32_t>(value.GetSize());
    valueSet = parameter->IsValueSet();
    return valueSet;
}

void BaseController::GetParamValueDataOnly(uint32_t id, uint32_t& size, const void*& data) const
{
    bool ignored = false;
    GetParamValueData(id, size, data, ignored);
}

BaseParameter* BaseController::GetParamInterfaceForLoading(uint32_t id) const
{
    return id == kNoParamId ? nullptr : FindParamInterface(id);
}

// ----- What the host shows -----

void BaseController::SetParamTitle(uint32_t id, const std::string& title)
{
    if (id == kNoParamId)
        return;
    BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return;
    std::string text = title;
    if (text.empty())
    {
        const ParamDescriptor& d = GetParamDescriptor(id);
        text = d.mDisplayName.empty() ? d.mName : d.mDisplayName;
    }
    if (text == parameter->GetName())
        return;
    if (!ChangeHostParamInfo(id, [&](VstParam& vst) { vst.SetName(text); }))
        parameter->SetName(text);
    if (!IsInternalParam(id) && mLifecycle.IsInitialized())
        mHostLink.Restart(kParamTitlesChanged);
}

std::string BaseController::GetParamTextForValue(uint32_t id, float value) const
{
    const BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return {};
    if (const auto* vst = dynamic_cast<const VstParam*>(parameter))
    {
        String128 text {};
        vst->toString(value, text);
        return FromString128(text);
    }
    const std::vector<std::string>& items = parameter->GetItems();
    if (!items.empty())
    {
        const auto index = static_cast<std::size_t>(
            std::lround(std::clamp(value, 0.0f, 1.0f) * static_cast<float>(items.size() - 1)));
        return items[std::min(index, items.size() - 1)];
    }
    return std::to_string(value);
}

void BaseController::SetParamMapping(uint32_t id, const MappingTools::PotardMappingHolder& mapping)
{
    BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return;
    if (!ChangeHostParamInfo(id, [&](VstParam& vst) { vst.SetMapping(mapping); }))
        if (auto* vst = dynamic_cast<VstParam*>(parameter))
            vst->SetMapping(mapping);
    if (ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(LookupSlot(GetSlot(id)).mInstrumentId))
        table->GetDescriptor(GetIndexInSlot(id) | (id & kInternalFlag)).mMapping = mapping;
}

void BaseController::SetParamUnitText(uint32_t id, const std::string& text)
{
    BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return;
    parameter->SetUnit(text);
    if (!ChangeHostParamInfo(id, [&](VstParam& vst) { ToString128(text, vst.getInfo().units); }))
        if (auto* vst = dynamic_cast<VstParam*>(parameter))
            ToString128(text, vst->getInfo().units);
    if (ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(LookupSlot(GetSlot(id)).mInstrumentId))
        table->GetDescriptor(GetIndexInSlot(id) | (id & kInternalFlag)).mUnit = text;
}

// ----- Controller queries -----

tresult PLUGIN_API BaseController::openAboutBox(TBool onlyCheck)
{
    (void)onlyCheck; // the about box belongs to the editor view, which shows it itself
    return kResultOk;
}

tresult PLUGIN_API BaseController::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                                UnitID& unitId)
{
    if (type == kEvent && dir == kInput && busIndex == 0 && channel >= 0 && channel < 16)
    {
        unitId = channel + 1;
        return kResultOk;
    }
    return kResultFalse;
}

bool BaseController::IsBusy() const
{
    for (const SlotRecord& slot : mSlots)
        if (slot.mViewRebuilding)
            return true;
    return mLifecycle.IsInitializing() || mLifecycle.IsRestoringState();
}

void BaseController::ClearUnitsAndProgramLists()
{
    while (!units.empty())
        units.pop_back();
    while (!programLists.empty())
    {
        programLists.back()->removeDependent(this);
        programLists.pop_back();
    }
    programIndexMap.clear();
}

void BaseController::CreateUnits()
{
    ClearUnitsAndProgramLists();
    addUnit(new Unit(STR16("Root"), kRootUnitId, kNoParentUnitId));
    if (const auto programChange = FindParamId("VST_ProgramChange_0"); programChange && !IsInternalParam(*programChange))
    {
        for (int32 channel = 0; channel < 16; ++channel)
        {
            const UnitID unit = channel + 1;
            String128 name {};
            ToString128("Program Ch" + std::to_string(unit), name);
            addUnit(new Unit(name, unit, kRootUnitId, channel));
            const uint32_t index = *programChange + static_cast<uint32_t>(channel);
            ChangeHostParamInfo(index, [unit](VstParam& vst) { vst.getInfo().unitId = unit; });
            ToString128("ProgramList Ch" + std::to_string(unit), name);
            auto* list = new ProgramList(name, channel, unit);
            for (int program = 1; program <= 128; ++program)
            {
                String128 programName {};
                ToString128("ProgramChange " + std::to_string(program), programName);
                list->addProgram(programName);
            }
            addProgramList(list);
        }
    }
    UnitID next = 17;
    auto giveUnit = [this](uint32_t index, UnitID unit) {
        ChangeHostParamInfo(index, [unit](VstParam& vst) { vst.getInfo().unitId = unit; });
    };
    for (const SParamGroup& group : BuildParameterGroups(*this))
    {
        String128 name {};
        ToString128(group.mName, name);
        const UnitID groupUnit = next++;
        addUnit(new Unit(name, groupUnit, kRootUnitId));
        const bool ownUnits = group.mSubgroups.size() >= 2;
        for (const SParamSubgroup& subgroup : group.mSubgroups)
        {
            UnitID unit = groupUnit;
            if (ownUnits)
            {
                ToString128(subgroup.mName, name);
                unit = next++;
                addUnit(new Unit(name, unit, groupUnit));
            }
            for (const SParamGroupEntry& entry : subgroup.mEntries)
                giveUnit(entry.mIndex, unit);
        }
    }
}

// ----- Slot preferences, accessibility, asserts -----

void BaseController::StoreParamValuesInSlotState(uint32_t slot, std::optional<uint32_t> id)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& record = mSlots[slot];
    if ((slot == 1 || slot == 2) && record.mInstrumentId == 0)
        return;
    ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(record.mInstrumentId);
    if (table == nullptr)
        return;
    auto storeData = [&](const ParamDescriptor& d, uint32_t paramId) {
        if (const BaseParameter* parameter = FindParamInterface(paramId))
        {
            const ParamValue& value = parameter->GetValue();
            record.mPreferences.SetParamData(d.mName, value.GetData(),
                                             value.IsFloat() ? sizeof(float) : value.GetSize());
        }
    };
    if (id)
    {
        const ParamDescriptor& d = table->GetDescriptor(GetIndexInSlot(*id) | (*id & kInternalFlag));
        if (d.mDefaultValue.IsFloat())
            record.mPreferences.SetParamValue(d.mName, GetParamFloatValue(*id));
        else
            storeData(d, *id);
    }
    else
    {
        for (const auto& [index, descriptor] : table->mPrefFileParams)
        {
            const uint32_t paramId = MakeSlotId(index, slot);
            if (descriptor->mDefaultValue.IsFloat())
            {
                const float value = GetParamFloatValue(paramId);
                const bool optimise = (descriptor->mFlags & kOptimizeSave) != 0;
                if (!optimise || value != descriptor->mDefaultValue.GetFloat())
                    record.mPreferences.SetParamValue(descriptor->mName, value);
            }
            else
                storeData(*descriptor, paramId);
        }
    }
    record.mPreferences.Save();
}

// ----- Parameter actions -----

ParamNameToIdFunction BaseController::GetFunParamNameToId(uint32_t slot) const
{
    const uint32_t instrument = slot < kSlotCount ? LookupSlot(slot).mInstrumentId : 0;
    return [instrument, slot](const std::string& name) -> uint32_t {
        const auto id = InstrumentParamDescArray::FindParamIdByName(instrument, name);
        return id ? MakeSlotId(*id, slot) : kNoParamId;
    };
}

// Reads the actions file of a slot (slot 0: the one found beside the parameter XML; other
// slots: `name` + "_actions.xml") and builds its actions into the slot. A file that fails is
// logged and the exception passed on; a missing file means no actions.
void BaseController::CreateAndAddAllParamActions(uint32_t slot, const std::string& name)
{
    if (slot >= kSlotCount)
        return;
    // On the preset loader's worker, while it fills the background copy, the actions are built
    // for that copy (their parameters and listener registrations are the copy's).
    SlotRecord& record = UsesLoadingCopy() ? mBackgroundSlots[slot] : mSlots[slot];
    std::string path;
    if (slot == 0)
        path = mActionsXML;
    else
    {
        record.mActions.Clear();
        if (!Resources::GetInstance()->FindFile(name + "_actions.xml", path, false, false))
            path.clear();
    }
    if (path.empty())
    {
        if (&record == &mSlots[slot])
            HandSamplesManagerToBuilder(slot);
        return;
    }
    record.mActions.mSlot = slot;
    record.mActions.mInstrumentId = record.mInstrumentId;
    ParamActionBuilder builder(*this, record.mActions);
    struct HandOver
    {
        BaseController& mController;
        uint32_t mSlot;
        bool mLive;
        ~HandOver()
        {
            if (mLive)
                mController.HandSamplesManagerToBuilder(mSlot);
        }
    } handOver {*this, slot, &record == &mSlots[slot]};
    builder.BuildFromFile(path);
}
} // namespace Korvane::WrapperLib

namespace Korvane::WrapperLib
{
// Reads a slot's preferences file and applies its values.
void BaseController::LoadSlotPreferences(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& record = mSlots[slot];
    if (slot != 0 && record.mInstrumentId == 0)
        return;
    if (record.mPreferences.Load())
        ApplySlotPreferences(slot);
}

// Writes the values of the slot's preferences (as last loaded) into its parameters: only
// those the instrument keeps in the preferences file, of the parameter's kind and size; no
// listener is told.
void BaseController::ApplySlotPreferences(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& record = mSlots[slot];
    if (slot != 0 && record.mInstrumentId == 0)
        return;
    // Only values that the instrument keeps in the preferences file, of the right kind and size.
    auto fits = [&](const std::string& name, bool isFloat, std::size_t size, uint32_t& id) -> BaseParameter* {
        const auto index = InstrumentParamDescArray::FindParamIdByName(record.mInstrumentId, name);
        if (!index)
            return nullptr;
        id = MakeSlotId(*index, slot);
        const ParamDescriptor& d = GetParamDescriptor(id);
        if ((d.mFlags & kSavedInPrefFile) == 0 || d.mDefaultValue.IsFloat() != isFloat)
            return nullptr;
        if ((d.mFlags & kVariableSize) == 0 && d.mDefaultValue.GetSize() < size)
            return nullptr;
        return FindParamInterface(id);
    };
    for (const auto& [name, value] : record.mPreferences.mParamValues)
    {
        uint32_t id = kNoParamId;
        BaseParameter* parameter = fits(name, true, sizeof(float), id);
        if (parameter == nullptr || !std::isfinite(value))
            continue;
        if (!IsInternalParam(id) && (value < 0.0f || value > 1.0f))
            continue;
        parameter->SetValueSet(true);
        parameter->SetValue(ParamValue(value), kOriginSilentInternal, kNeverNotify);
    }
    for (const NamedVector& entry : record.mPreferences.mParamData)
    {
        uint32_t id = kNoParamId;
        BaseParameter* parameter = fits(entry.mName, false, entry.mData.size(), id);
        if (parameter == nullptr)
            continue;
        ParamValue value;
        value.SetData(entry.mData.data(), entry.mData.size());
        parameter->SetValueSet(true);
        parameter->SetValue(std::move(value), kOriginSilentInternal, kNeverNotify);
    }
}
} // namespace Korvane::WrapperLib

