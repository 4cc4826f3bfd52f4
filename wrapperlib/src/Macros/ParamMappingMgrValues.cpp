// Mapped parameter values and macros: base values, propagation of sources, macros and role
// parameters to their targets, the audio side's evaluation, and the macro generation.
#include "Macros/ParamMappingMgr.h"

#include "Macros/MappingManagerDetail.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/controller/BaseController.h"

#include "CLog.h"
#include "math/ArithmeticExpression.h"

#include <cstring>
#include <iterator>

namespace Korvane::WrapperLib
{
namespace
{
using MappingDetail::HasFlag;
using MappingDetail::SlotOf;
using MappingDetail::kMacroEdited;
using MappingDetail::kSlots;

/// Origins compared by order.
constexpr int32_t kSingleHostEdit = kOriginSingleHostEdit;
constexpr int32_t kUser = kOriginUser;
/// A chain of single targets ends within a few steps; the bound stops a loop of mappings.
constexpr int32_t kMaxChainDepth = 8;



float Clamp01(float value) { return std::max(0.0f, std::min(value, 1.0f)); }

/// Origins whose writes are never handed back to the mapping manager.
bool OriginSkipsMapping(int32_t origin)
{
    return origin == kOriginSilent || origin == kOriginSilentInternal || origin == kOriginNotify
        || origin == kOriginRefresh || origin == kOriginNoMapping;
}

/// The value of an id in a list of (id, value) pairs; appended with `fallback` when absent.
float FindOrAdd(std::vector<ParamMappingMgr::TargetValue>& pairs, uint32_t id, float fallback)
{
    for (const ParamMappingMgr::TargetValue& pair : pairs)
        if (pair.mParamId == id)
            return pair.mValue;
    pairs.push_back({id, fallback});
    return fallback;
}

void Store(std::vector<ParamMappingMgr::TargetValue>& pairs, uint32_t id, float value)
{
    for (ParamMappingMgr::TargetValue& pair : pairs)
        if (pair.mParamId == id)
        {
            pair.mValue = value;
            return;
        }
    pairs.push_back({id, value});
}
} // namespace

// ----- Base values -----

void ParamMappingMgr::SetBaseValue(uint32_t id, float value) { Store(mBaseValues, id, value); }

float ParamMappingMgr::GetOrAddBaseValue(int32_t id, float fallback)
{
    return FindOrAdd(mBaseValues, static_cast<uint32_t>(id), fallback);
}

std::size_t ParamMappingMgr::CopyBaseValues(std::vector<TargetValue>& out) const
{
    const std::size_t count = mBaseValues.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // The message thread may change the store meanwhile: no lock, but a shrunk store is
        // never read past its end.
        const std::size_t now = mBaseValues.size();
        if (now != count)
        {
            KLOG("parameters", kLogError, "Base Value size change during the process");
            if (now < count)
                return now;
        }
        out.push_back(mBaseValues[i]);
    }
    return count;
}

// ----- Parameter access -----

float ParamMappingMgr::FloatOf(int32_t id) const
{
    if (mController == nullptr || id == -1)
        return 0.0f;
    const BaseParameter* parameter = mController->FindParamInterface(static_cast<uint32_t>(id));
    return parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
}

void ParamMappingMgr::WriteParam(uint32_t origin, int32_t id, const ParamValue& value)
{
    if (mController == nullptr || id == -1)
        return;
    ParamValue copy = value;
    mController->SetParamValue(origin, static_cast<uint32_t>(id), copy);
}

// ----- Contribution of one entry -----

float ParamMappingMgr::GetMappingContribution(const MappingEntry& entry, uint32_t target) const
{
    if (entry.sourceId == -1 || entry.amountParamId == -1 || mController == nullptr)
        return 0.0f;
    const float amount = 2.0f * FloatOf(entry.amountParamId) - 1.0f;
    const float x = entry.sourceValueOverride != -1.0f ? entry.sourceValueOverride : FloatOf(entry.sourceId);
    const BaseParameter* targetParameter = mController->FindParamInterface(target);
    const bool twoState =
        targetParameter != nullptr && targetParameter->IsDiscrete() && targetParameter->GetNbItems() == 2;

    const MappingEnvelope& envelope = entry.envelope;
    const std::size_t n = envelope.CountX();
    const std::size_t yCount = envelope.CountY();
    int64_t steps = 0;
    if (n > 0)
    {
        const float selector = FloatOf(envelope.stepsParamId);
        steps = std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(n) - 1,
                                                       static_cast<int64_t>(selector * static_cast<float>(n))));
    }
    float y = x;
    for (int64_t i = 0; i < steps; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        if (at + 1 >= yCount)
            break;
        const float x0 = FloatOf(static_cast<int32_t>(envelope.xParamIds[at]));
        const float x1 = FloatOf(static_cast<int32_t>(envelope.xParamIds[at + 1]));
        if (x1 == x0)
            continue;
        const float y0 = FloatOf(static_cast<int32_t>(envelope.yParamIds[at]));
        const float y1 = FloatOf(static_cast<int32_t>(envelope.yParamIds[at + 1]));
        if (x0 <= x && x < x1)
            y = twoState ? y0 : (x - x0) * (y1 - y0) / (x1 - x0) + y0;
        else if (x == 1.0f && x1 == 1.0f)
            y = y1;
    }
    return y * amount;
}

// ----- Applying values on the message thread -----

void ParamMappingMgr::ApplyMappedValue(int32_t origin, uint32_t target, const ParamValue& base)
{
    if (target == kNoParamId || mController == nullptr)
        return;
    mMacrosDirty = true;
    MappingEntryList entries;
    GetMappingsOfParam(static_cast<int32_t>(target), entries);
    float sum = 0.0f;
    for (const MappingEntry& entry : entries)
        sum += GetMappingContribution(entry, target);
    const float b = base.GetFloat();
    const ParamValue final(Clamp01(b + sum));
    SetBaseValue(target, b);
    UpdateMirrorSources(entries, target, base, final);
    UpdateMappingRoleParams(entries, target, base, final);
    if (origin == kOriginHostAutomation || origin > kSingleHostEdit)
        WriteParam(kOriginNoMapping, static_cast<int32_t>(target), final);

    // A macro of a part drives its own targets (a loop of part macros stops).
    const ParamDescriptor* descriptor = FindDescriptor(target);
    if (SlotOf(target) < 1 || descriptor == nullptr || descriptor->mNbMapping < 2 || mSourceChainDepth >= kMaxChainDepth)
        return;
    ++mSourceChainDepth;
    for (uint64_t k = 0; k < descriptor->mNbMapping; ++k)
    {
        int32_t t = -1;
        if (GetMappedParam(target, t, k))
            ApplyMappedValue(kOriginController, static_cast<uint32_t>(t), ParamValue(GetOrAddBaseValue(t, FloatOf(t))));
    }
    --mSourceChainDepth;
}

void ParamMappingMgr::UpdateMappingRoleParams(const MappingEntryList& entries, uint32_t target, const ParamValue& base,
                                              const ParamValue& final)
{
    for (const MappingEntry& entry : entries)
    {
        if (entry.sourceId == -1 || entry.amountParamId == -1)
            continue;
        WriteParam(kOriginRefresh, entry.baseValueParamId, base);
        WriteParam(kOriginRefresh, entry.totalParamId, final);
        WriteParam(kOriginRefresh, static_cast<int32_t>(target), final);
        WriteParam(kOriginRefresh, entry.minValueParamId, base);
        const float amount = 2.0f * FloatOf(entry.amountParamId) - 1.0f;
        WriteParam(kOriginRefresh, entry.maxValueParamId, ParamValue(amount + base.GetFloat()));
    }
}

void ParamMappingMgr::UpdateMirrorSources(const MappingEntryList& entries, uint32_t target, const ParamValue& base,
                                          const ParamValue& final)
{
    for (const MappingEntry& entry : entries)
    {
        if (entry.sourceId == -1 || entry.amountParamId != -1)
            continue;
        const auto source = static_cast<uint32_t>(entry.sourceId);
        WriteParam(kOriginRefresh, entry.sourceId, base);
        for (uint32_t above : GetParamsMappedTo(source))
        {
            WriteParam(kOriginRefresh, static_cast<int32_t>(above), base);
            uint32_t slot = 0;
            if (mMappingSlot >= kSlots || !CheckSlot(above, slot))
                continue;
            const auto info = mSlotConfigs[slot].mappableParams.find(above);
            if (info == mSlotConfigs[slot].mappableParams.end() || info->second.family == nullptr)
                continue;
            const uint32_t home = info->second.slot < 0 ? mMappingSlot : static_cast<uint32_t>(info->second.slot);
            if (home >= kSlots)
                continue;
            const auto& states = mSlotConfigs[home].familyStates;
            const auto state = states.find(info->second.family->name);
            if (state == states.end())
                continue;
            const auto& sources = state->second.sourceIds;
            const auto first = std::find(sources.begin(), sources.end(), above);
            const auto position = static_cast<std::size_t>(first - sources.begin());
            if (first != sources.end() && position < state->second.totalParamIds.size())
                WriteParam(kOriginRefresh, state->second.totalParamIds[position], final);
        }
        RefreshMappingDisplay(source, static_cast<int32_t>(target), 0);
        RefreshMappingDisplayTexts(source);
    }
    WriteParam(kOriginRefresh, static_cast<int32_t>(target), final);
}

void ParamMappingMgr::OnParamValueApplied(int32_t origin, uint32_t id, const ParamDescriptor& descriptor,
                                          const ParamValue& value)
{
    if (mController == nullptr || mUpdatingSlot || OriginSkipsMapping(origin))
        return;
    if (HasFlag(descriptor, kMappable))
    {
        if (descriptor.mNbMapping == 1)
            OnMappedSourceChanged(origin, id, value);
        else
            OnMacroValueChanged(origin, id, value);
    }
    if (HasFlag(descriptor,
                kIsMappingAmountParam | kIsMappingAmountEnvParam | kIsMappingMinValueParam | kIsMappingMaxValueParam))
        OnMappingRoleParamChanged(origin, id, value);
    if (HasFlag(descriptor, kIsMappingBaseValueParam | kIsMappingTotalValueParam))
    {
        int32_t target = -1;
        if (!FindRoleParamTarget(descriptor, target))
            return;
        if (HasFlag(descriptor, kIsMappingBaseValueParam))
            ApplyMappedValue(origin, static_cast<uint32_t>(target), value);
        else
            WriteParam(static_cast<uint32_t>(origin), target, value);
    }
}

void ParamMappingMgr::OnMappedSourceChanged(int32_t origin, uint32_t source, const ParamValue& value)
{
    if (mController == nullptr || mSourceChainDepth >= kMaxChainDepth)
        return;
    int32_t mapped = -1;
    if (!GetMappedParam(source, mapped, 0))
        return;
    const bool topLevel = (source & ~InternalParamIds::kInternalFlag) < kSlotIdStride && GetParamsMappedTo(source).empty();
    const auto target = static_cast<uint32_t>(mapped);
    const ParamDescriptor* descriptor = FindDescriptor(target);
    if (descriptor == nullptr)
        return;
    if (!HasFlag(*descriptor, kMappable))
    {
        if (topLevel)
        {
            if (origin > kSingleHostEdit || origin == kOriginHostMidi)
                mController->RecordParamChangeForUndo(static_cast<uint32_t>(origin), target, value, false);
            ApplyMappedValue(origin != kOriginHostAutomation ? kOriginUser : kOriginController, target, value);
            ApplyLinkedParamValues(kOriginController, target);
        }
        else
        {
            SetBaseValue(source, value.GetFloat());
            ApplyMappedValue(kOriginRefresh, target, value);
            ApplyLinkedParamValues(kOriginRefresh, target);
        }
        return;
    }
    const bool quiet = origin < kUser && origin != kOriginHostMidi;
    const bool single = descriptor->mNbMapping == 1;
    if (single)
    {
        if (!quiet)
            mController->RecordParamChangeForUndo(static_cast<uint32_t>(origin), target, value, false);
        ++mSourceChainDepth;
        OnMappedSourceChanged(origin, target, value);
        --mSourceChainDepth;
    }
    else
    {
        if (!quiet)
            mController->RecordParamChangeForUndo(static_cast<uint32_t>(origin), source, value, true);
        SetBaseValue(target, value.GetFloat());
        ApplyMappedValue(kOriginRefresh, target, value);
        if (const BaseParameter* macro = mController->FindParamInterface(target))
            OnMacroValueChanged(0, target, macro->GetValue());
    }
    if (quiet)
        return;
    if (topLevel)
    {
        mController->BeginParamEdit(kOriginUser, target);
        if (mPresetManager != nullptr && !mPresetManager->IsLoadingPreset())
            mPresetManager->MarkPresetElementModified(target, static_cast<int>(SlotOf(target)), -1);
    }
    if (single)
        WriteParam(kOriginNoMapping, static_cast<int32_t>(target), value);
    else if (const BaseParameter* current = mController->FindParamInterface(target))
        WriteParam(kOriginNoMapping, static_cast<int32_t>(target), current->GetValue());
    if (topLevel)
        mController->EndParamEdit(kOriginUser, target);
}

void ParamMappingMgr::OnMacroValueChanged(int32_t, uint32_t macro, const ParamValue& value)
{
    const ParamDescriptor* descriptor = FindDescriptor(macro);
    if (descriptor == nullptr || descriptor->mNbMapping == 1)
        return;
    WriteParam(kOriginRefresh, static_cast<int32_t>(macro), value);
    for (uint64_t k = 0; k < descriptor->mNbMapping; ++k)
    {
        int32_t target = -1;
        if (GetMappedParam(macro, target, k))
            ApplyMappedValue(kOriginController, static_cast<uint32_t>(target),
                             ParamValue(GetOrAddBaseValue(target, FloatOf(target))));
    }
}

bool ParamMappingMgr::FindRoleParamTarget(const ParamDescriptor& roleParam, int32_t& target) const
{
    for (const ParamMappingConfig& config : mSlotConfigs)
    {
        uint32_t source = 0;
        if (config.FindMappableParam(roleParam.mMappableParamName, source, 0, static_cast<int32_t>(mMappingSlot)))
            return roleParam.mMappingIndex >= 0
                && GetMappedParam(source, target, static_cast<uint64_t>(roleParam.mMappingIndex));
    }
    return false;
}

void ParamMappingMgr::OnMappingRoleParamChanged(int32_t origin, uint32_t roleParam, const ParamValue&)
{
    const ParamDescriptor* descriptor = FindDescriptor(roleParam);
    if (descriptor == nullptr
        || !HasFlag(*descriptor, kIsMappingAmountParam | kIsMappingAmountEnvParam | kIsMappingMinValueParam
                                     | kIsMappingMaxValueParam))
        return;
    uint32_t slot = 0;
    if (!CheckSlot(roleParam, slot))
        return;
    bool found = false;
    uint32_t source = 0;
    for (std::size_t c = 0; c < mSlotConfigs.size() && !found; ++c)
        found = mSlotConfigs[c].FindMappableParam(descriptor->mMappableParamName, source, static_cast<int32_t>(slot),
                                                  static_cast<int32_t>(mMappingSlot));
    int32_t mapped = -1;
    if (!found || descriptor->mMappingIndex < 0
        || !GetMappedParam(source, mapped, static_cast<uint64_t>(descriptor->mMappingIndex)))
        return;
    const auto target = static_cast<uint32_t>(mapped);
    const ParamDescriptor* targetDescriptor = FindDescriptor(target);
    const bool oneItem = targetDescriptor != nullptr && targetDescriptor->GetItems().size() == 1;
    const bool isMin = HasFlag(*descriptor, kIsMappingMinValueParam);
    const bool isMax = HasFlag(*descriptor, kIsMappingMaxValueParam);

    MappingEntryList entries;
    GetMappingsOfParam(mapped, entries);
    for (const MappingEntry& entry : entries)
    {
        if (entry.minValueParamId == -1 || entry.maxValueParamId == -1)
        {
            if (entry.sourceId != -1)
                ApplyMappedValue(origin, static_cast<uint32_t>(entry.sourceId),
                                 ParamValue(GetOrAddBaseValue(mapped, FloatOf(mapped))));
            return;
        }
        if (oneItem)
        {
            if (FloatOf(entry.minValueParamId) != 0.0f)
                WriteParam(kOriginRefresh, entry.minValueParamId, ParamValue(0.0f));
            if (FloatOf(entry.maxValueParamId) != 1.0f)
                WriteParam(kOriginRefresh, entry.maxValueParamId, ParamValue(1.0f));
        }
        const float lo = FloatOf(entry.minValueParamId);
        const float hi = FloatOf(entry.maxValueParamId);
        const float amount = (hi - lo) * 0.5f + 0.5f;
        if (isMin && static_cast<int32_t>(roleParam) == entry.minValueParamId)
        {
            WriteParam(kOriginRefresh, entry.baseValueParamId, ParamValue(lo));
            WriteParam(kOriginRefresh, entry.amountParamId, ParamValue(amount));
            ApplyMappedValue(origin, target, ParamValue(lo));
            return;
        }
        if (isMax && static_cast<int32_t>(roleParam) == entry.maxValueParamId)
            WriteParam(kOriginRefresh, entry.amountParamId, ParamValue(amount));
    }
    ApplyMappedValue(origin, target, ParamValue(GetOrAddBaseValue(mapped, FloatOf(mapped))));
}

void ParamMappingMgr::ApplyLinkedParamValues(int32_t kind, uint32_t target)
{
    if (kind == 0 || kind == 1 || kind == 4 || mController == nullptr || mMappingSlot >= kSlots)
        return;
    const uint32_t instrument = mSlotConfigs[mMappingSlot].instrumentId;
    if (instrument >= mInstrumentData.size())
        return;
    for (const SMappingLink& link : mInstrumentData[instrument].links)
    {
        const auto linkTarget = FindSlotParamId(mMappingSlot, link.name);
        if (!linkTarget || *linkTarget != target)
            continue;
        const struct
        {
            const std::string& name;
            float value;
            float condition;
        } triples[] = {{link.linkedParam, link.linkedValue, link.linkedIfValue},
                       {link.linkedParam2, link.linkedValue2, link.linkedIfValue2}};
        for (const auto& triple : triples)
        {
            const auto linked = triple.name.empty() ? std::nullopt : FindSlotParamId(mMappingSlot, triple.name);
            if (!linked)
                break;
            if (triple.condition != -1.0f && triple.condition != FloatOf(static_cast<int32_t>(*linked)))
                break;
            WriteParam(kOriginController, static_cast<int32_t>(*linked), ParamValue(triple.value));
        }
    }
}

// ----- The audio side's evaluation -----

void ParamMappingMgr::ComputeMappedTargets(uint32_t sourceId, float value, const ValueMirrors& tables,
                                           std::vector<TargetValue>& results, std::vector<TargetValue>& baseCopy,
                                           EntryListCache& entryCache, MacroTargetCache& targetCache) const
{
    ComputeTargetsAtDepth(sourceId, value, tables, results, baseCopy, entryCache, targetCache, 0);
}

void ParamMappingMgr::ComputeTargetsAtDepth(uint32_t sourceId, float value, const ValueMirrors& tables,
                                            std::vector<TargetValue>& results, std::vector<TargetValue>& baseCopy,
                                            EntryListCache& entryCache, MacroTargetCache& targetCache,
                                            int32_t depth) const
{
    if (depth >= kMaxChainDepth)
        return;
    MacroTargetList& targets = targetCache[sourceId];
    if (targets.empty())
    {
        for (const ParamMappingConfig& config : mSlotConfigs)
        {
            const auto info = config.mappableParams.find(sourceId);
            if (info == config.mappableParams.end())
                continue;
            for (uint64_t k = 0; k < info->second.nbMapping && targets.size() < targets.capacity(); ++k)
            {
                int32_t target = -1;
                if (ResolveMappingTarget(sourceId, info->second, target, k))
                    targets.push_back(static_cast<uint32_t>(target));
            }
        }
        if (targets.empty())
            return;
    }
    const bool withTables = tables.mVst != nullptr && !(*tables.mVst)[0].empty();
    for (const uint32_t target : targets)
    {
        MappingEntryList& entries = entryCache[target];
        if (entries.empty())
            GetMappingsOfParam(static_cast<int32_t>(target), entries);
        if (withTables)
            for (MappingEntry& entry : entries)
                if (entry.sourceId != -1)
                    entry.sourceValueOverride = tables.Get(static_cast<uint32_t>(entry.sourceId), -1.0f);

        const auto own = std::find_if(entries.begin(), entries.end(), [sourceId](const MappingEntry& entry) {
            return entry.sourceId == static_cast<int32_t>(sourceId);
        });
        float base = 0.0f;
        if (own == entries.end())
            base = FindOrAdd(baseCopy, target, FloatOf(static_cast<int32_t>(target)));
        else if (own->amountParamId == -1)
        {
            Store(baseCopy, target, value);
            base = value;
        }
        else
            base = FindOrAdd(baseCopy, target, FloatOf(own->minValueParamId));

        float sum = 0.0f;
        for (const MappingEntry& entry : entries)
            sum += GetMappingContribution(entry, target);
        const float final = Clamp01(base + sum);
        results.push_back({target, final});
        for (const MappingEntry& entry : entries)
            if (entry.sourceId != -1 && entry.amountParamId == -1)
                results.push_back({static_cast<uint32_t>(entry.sourceId), base});

        const ParamDescriptor* descriptor = FindDescriptor(target);
        if (descriptor != nullptr && HasFlag(*descriptor, kMappable))
            ComputeTargetsAtDepth(target, final, tables, results, baseCopy, entryCache, targetCache, depth + 1);
    }
}

// ----- Formulas of the mapping file -----

float ParamMappingMgr::EvaluateMappingFormula(const std::string& text, const std::map<std::string, double>& constants,
                                              float fallback)
{
    if (text.empty())
        return fallback;
    try
    {
        if (constants.empty())
            return std::stof(text);
        return static_cast<float>(ArithmeticExpression::Evaluate(text, constants));
    }
    catch (const std::exception&)
    {
        KLOG("parameters", kLogError, "Invalid formula ", text);
        return -1.0f;
    }
}

// ----- Macros -----

void ParamMappingMgr::SetTargetValue(int32_t origin, int32_t targetId, const ParamValue& value)
{
    if (targetId == -1 || mController == nullptr)
        return;
    mMacrosDirty = true;
    const auto target = static_cast<uint32_t>(targetId);
    MappingEntryList entries;
    GetMappingsOfParam(targetId, entries);
    float sum = 0.0f;
    for (const MappingEntry& entry : entries)
        sum += GetMappingContribution(entry, target);
    const float x = value.GetFloat();
    const float base = x - sum;
    SetBaseValue(target, base);
    const ParamValue limited(Clamp01(base));
    UpdateMirrorSources(entries, target, limited, value);
    UpdateMappingRoleParams(entries, target, ParamValue(base), value);
    if (entries.empty())
        return;
    if (origin == kOriginHostAutomation || origin >= kUser)
        for (const MappingEntry& entry : entries)
            if (entry.sourceId != -1 && entry.amountParamId == -1)
                WriteParam(kOriginNoMapping, entry.sourceId, limited);
    if (origin < kUser)
        return;
    const ParamDescriptor* descriptor = FindDescriptor(target);
    const bool stepped = descriptor != nullptr && descriptor->mIsDiscrete && !descriptor->GetItems().empty();
    for (const MappingEntry& entry : entries)
    {
        if (entry.sourceId == -1 || entry.amountParamId == -1
            || SlotOf(static_cast<uint32_t>(entry.sourceId)) < 1)
            continue;
        if (stepped)
        {
            // A stepped target starts its curve flat: the first two points at 0.
            const MappingEnvelope& envelope = entry.envelope;
            auto zero = [this](uint32_t id) {
                ParamValue v(0.0f);
                mController->SetParamValueIfChanged(kOriginRefresh, id, v);
            };
            for (std::size_t point = 0; point < 2; ++point)
            {
                if (point < envelope.CountX())
                    zero(envelope.xParamIds[point]);
                if (point < envelope.CountY())
                    zero(envelope.yParamIds[point]);
            }
            if (envelope.stepsParamId != -1 && envelope.CountX() > 0)
            {
                ParamValue steps(1.0f / static_cast<float>(envelope.CountX()));
                mController->SetParamValueIfChanged(kOriginRefresh, static_cast<uint32_t>(envelope.stepsParamId), steps);
            }
        }
        WriteParam(kOriginNoMapping, targetId, value);
    }
}

std::string ParamMappingMgr::DefaultMacroName(uint64_t index)
{
    static const char* const kNames[] = {"Brightness", "Timbre", "Time", "Movement"};
    if (index < std::size(kNames))
        return kNames[index];
    return "Macro " + std::to_string(index + 1);
}

bool ParamMappingMgr::GenerateMacros(int32_t changedSlot, uint64_t index, bool onlyOne)
{
    const uint32_t savedCurrent = mCurrentSlot;
    const uint32_t savedMapping = mMappingSlot;
    mCurrentSlot = 0;
    mMappingSlot = 0;
    auto restore = [&] {
        mMappingSlot = savedMapping;
        mCurrentSlot = savedCurrent;
    };
    const std::size_t macros = mSlotConfigs[0].macroParamIds.size();
    uint64_t first = 0;
    uint64_t end = macros;
    if (onlyOne)
    {
        if (index >= macros)
        {
            KLOG("common", kLogError, "Trying to generate macro at ", index);
            restore();
            return false;
        }
        first = index;
        end = index + 1;
    }
    for (uint64_t i = first; i < end; ++i)
    {
        const auto macro = static_cast<int32_t>(i);
        SetEditedMacro(macro);
        bool assigned = false;
        if (const MappingFamilyState* state = mSlotConfigs[0].FindMacroFamilyState(macro))
            for (uint32_t id : state->mappingParamIds)
                if (ReadMappingValue(id) != -1)
                {
                    assigned = true;
                    break;
                }
        auto assignFromPart = [this, macro](uint32_t part) {
            mMappingSlot = part;
            const int32_t target = GetHardwareMappedParam(macro);
            mMappingSlot = 0;
            AssignToSelectedMacro(static_cast<uint32_t>(target));
        };
        if (!assigned || changedSlot == 1)
        {
            assignFromPart(1);
            const auto& names = mSlotConfigs[0].macroNameParamIds;
            if (i < names.size() && names[i] != -1)
            {
                const std::string name = DefaultMacroName(i);
                WriteParam(kOriginController, names[i], ParamValue(name.data(), name.size()));
            }
        }
        if (changedSlot == 2 || !assigned)
            assignFromPart(2);
    }
    restore();
    return true;
}

bool ParamMappingMgr::CopySelectedMacroState(MappingFamilyState& out) const
{
    const MappingFamilyState* state = mSlotConfigs[0].FindMacroFamilyState(GetEditedMacroIndex());
    if (state == nullptr)
        return false;
    out = *state;
    return true;
}

bool ParamMappingMgr::CopySelectedMacroStateOfCurrentSlot(MappingFamilyState& out) const
{
    if (mCurrentSlot >= kSlots)
        return false;
    const MappingFamilyState* state = mSlotConfigs[mCurrentSlot].FindMacroFamilyState(GetEditedMacroIndex());
    if (state == nullptr)
        return false;
    out = *state;
    return true;
}

bool ParamMappingMgr::AnyMacroTarget(std::size_t macroCount, bool (*test)(int32_t)) const
{
    if (mCurrentSlot >= kSlots)
        return false;
    const ParamMappingConfig& config = mSlotConfigs[mCurrentSlot];
    for (std::size_t i = 0; i < macroCount && i < config.macroParamIds.size(); ++i)
        if (const MappingFamilyState* state = config.FindMacroFamilyState(static_cast<int32_t>(i)))
            for (uint32_t id : state->mappingParamIds)
                if (test(ReadMappingValue(id)))
                    return true;
    return false;
}

bool ParamMappingMgr::HasMacroTargetNotMinusOne(std::size_t macroCount) const
{
    return AnyMacroTarget(macroCount, [](int32_t stored) { return stored != -1; });
}

bool ParamMappingMgr::HasMacroTargetBelowMinusOne(std::size_t macroCount) const
{
    return AnyMacroTarget(macroCount, [](int32_t stored) { return stored < -1; });
}

bool ParamMappingMgr::HasAssignedMacro() const { return HasMacroTargetNotMinusOne(MacroEditedItemCount()); }

bool ParamMappingMgr::HasMacroOnInternalTarget() const { return HasMacroTargetBelowMinusOne(MacroEditedItemCount()); }

bool ParamMappingMgr::AddUniqueId(std::vector<uint32_t>& ids, uint32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return true;
    ids.push_back(id);
    return false;
}
} // namespace Korvane::WrapperLib
