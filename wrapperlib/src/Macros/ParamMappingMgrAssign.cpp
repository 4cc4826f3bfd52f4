// Mapping assignment and display names: the one operation that changes an entry's target (with
// its undo step), the assignments the user's gestures reach, the neutral entry, the envelope
// fitted to a target's value, and the names under which mappings show a parameter.
#include "Macros/MappingManagerDetail.h"
#include "Macros/ParamMappingMgr.h"

#include "Macros/MacroContentPanel.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"

#include "CLog.h"

#include <cmath>
#include <cstring>

namespace Korvane::WrapperLib
{
namespace
{
using MappingDetail::HasFlag;
using MappingDetail::RoleAt;
using MappingDetail::kHardwareMappingChanged;
using MappingDetail::kSlots;

/// A chain of mappings ends within a few steps; the bound keeps a loop of mappings from
/// recursing for ever.
constexpr int kMaxChainSteps = 8;
/// Envelope coordinates closer than this count as the same point.
constexpr float kPointTolerance = 1e-6f;


bool Same(float a, float b) { return std::fabs(a - b) <= kPointTolerance; }


/// The destination slot a family state was built with (high half of kindAndDestSlot).
int32_t DestSlotOf(const MappingFamilyState& state) { return static_cast<int32_t>(state.kindAndDestSlot >> 32); }

/// The number of active segments of an envelope whose steps parameter holds `steps`: the steps
/// value selects min(n - 1, int(steps x n)) segments of its n points.
std::size_t ActiveSegments(float steps, std::size_t points)
{
    if (points < 1)
        return 0;
    const auto n = static_cast<int64_t>(points);
    const auto active = static_cast<int64_t>(steps * static_cast<float>(points));
    return static_cast<std::size_t>(std::clamp<int64_t>(active, 0, n - 1));
}
} // namespace

// ----- Assignment -----

void ParamMappingMgr::SetMappedParameterModel(int32_t sourceId, int32_t target, int32_t index)
{
    const auto source = static_cast<uint32_t>(sourceId);
    uint32_t slot = 0;
    if (mController == nullptr || !CheckSlot(source, slot))
        return;
    const auto infoEntry = mSlotConfigs[slot].mappableParams.find(source);
    if (infoEntry == mSlotConfigs[slot].mappableParams.end())
        return;
    const MappableParamInfo info = infoEntry->second;
    const uint64_t entries = info.nbMapping;
    if (index == -1 && entries < 2)
        index = 0;
    if (index < 0 || static_cast<uint64_t>(index) >= entries || info.family == nullptr)
        return;
    int32_t mappingParam = -1;
    MappingEntry entry;
    MappingEntryLocation location;
    if (!GetMappingEntry(source, static_cast<uint64_t>(index), mappingParam, entry, location) || location.state == nullptr)
        return;
    mMacrosDirty = true;

    int32_t old = -1;
    ResolveMappingTarget(source, info, old, static_cast<uint64_t>(index));
    JuceKorvaneLib::IUndoSystem* undo = mController->GetUndoSystem();
    if (undo != nullptr && !undo->IsBusy() && old != target)
    {
        const ParamDescriptor* descriptor = FindDescriptor(source);
        const std::string name = descriptor != nullptr ? descriptor->mDisplayName : std::string();
        undo->AddLambdaChange(
            [this, source, target, index] {
                SetMappedParameterModel(static_cast<int32_t>(source), target, index);
                SelectAssignSource(static_cast<int32_t>(source), true);
                return true;
            },
            [this, source, old, index] {
                SetMappedParameterModel(static_cast<int32_t>(source), old, index);
                SelectAssignSource(static_cast<int32_t>(source), true);
                return true;
            },
            name + " : " + GetMappingDisplayText(old, true) + " --> " + GetMappingDisplayText(target, true));
    }
    const int32_t ownerSlot = info.slot < 0 ? static_cast<int32_t>(mMappingSlot) : info.slot;
    SetMapping(*location.state, location.position, target, info.family->destSlot == -1 ? ownerSlot : info.family->destSlot);

    const bool macro = entries > 1;
    if (old != -1)
    {
        const ParamValue value(mController->GetParamFloatValue(static_cast<uint32_t>(old)));
        if (macro)
        {
            // The old target keeps its value now that this entry no longer acts on it.
            ResetMappingEntryParams(entry);
            SetTargetValue(kOriginController, old, value);
        }
        else
            OnMappedSourceChanged(kOriginController, static_cast<uint32_t>(old),
                                  ParamValue(GetOrAddBaseValue(old, value.GetFloat())));
    }
    if (target != -1)
    {
        const auto newTarget = static_cast<uint32_t>(target);
        if (mMappingSlot < kSlots && mSlotConfigs[mMappingSlot].listenedIds.insert(newTarget).second)
            ListenTo(newTarget);
        if (macro)
        {
            // A target belongs to one macro entry at most.
            const std::size_t macros = MacroEditedItemCount();
            for (uint32_t c = 0; c < kSlots; ++c)
                for (std::size_t k = 0; k < macros; ++k)
                {
                    // Looked up, not created: the audio side reads these tables without a lock.
                    const MappingFamilyState* found = mSlotConfigs[c].FindMacroFamilyState(static_cast<int32_t>(k));
                    if (found == nullptr)
                        continue;
                    const MappingFamilyState& other = *found;
                    for (std::size_t i = 0; i < other.mappingParamIds.size() && i < other.sourceIds.size(); ++i)
                    {
                        if (&other == location.state && i == location.position)
                            continue;
                        int32_t held = ReadMappingValue(other.mappingParamIds[i]);
                        if (held != -1 && mSlotConfigs[c].slot != -2)
                            held += mSlotConfigs[c].slot * static_cast<int32_t>(kSlotIdStride);
                        if (held == target)
                            SetMappedParameterModel(static_cast<int32_t>(other.sourceIds[i]), -1, static_cast<int32_t>(i));
                    }
                }
            // The entry starts neutral from the target's present value, which the fitted
            // envelope then keeps.
            const float current = mController->GetParamFloatValue(newTarget);
            ResetMappingEntryParams(entry);
            auto write = [this](int32_t id, float value) {
                if (id != -1)
                    mController->SetParamValue(kOriginRefresh, static_cast<uint32_t>(id), value);
            };
            write(entry.totalParamId, current);
            write(entry.amountParamId, 1.0f);
            write(entry.baseValueParamId, 0.0f);
            write(entry.minValueParamId, 0.0f);
            write(entry.maxValueParamId, 1.0f);
            SetBaseValue(newTarget, 0.0f);
            FitMacroEnvelope(-1, static_cast<uint32_t>(index));
        }
        else
            OnMappedSourceChanged(kOriginController, newTarget,
                                  ParamValue(GetOrAddBaseValue(target, mController->GetParamFloatValue(newTarget))));
    }
    RefreshMappingDisplay(source, target, index);
    RefreshMappingDisplayTexts(source);
    for (const SlotMapping& parent : ListSlotMappings())
        if (parent.target == static_cast<int32_t>(source))
        {
            RefreshMappingDisplay(static_cast<uint32_t>(parent.sourceId), static_cast<int32_t>(source), index);
            break;
        }
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->UpdateContent();
}

void ParamMappingMgr::AssignToSelectedMacro(uint32_t target)
{
    if (target == kNoParamId || mController == nullptr || mCurrentSlot >= kSlots)
        return;
    // A copy: the assignment below changes the live tables.
    MappingFamilyState state;
    if (!CopySelectedMacroStateOfCurrentSlot(state))
        return;
    uint32_t targetSlot = 0;
    if (!CheckSlot(target, targetSlot))
        return;
    if (mCurrentSlot != 0 && targetSlot == 0)
    {
        KLOG("macro", kLogWarning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    const std::size_t count = std::min(state.mappingParamIds.size(), state.sourceIds.size());
    if (count == 0)
        return;
    const int32_t destSlot = DestSlotOf(state);
    for (std::size_t i = 0; i < count; ++i)
        if (TargetOf(ReadMappingValue(state.mappingParamIds[i]), destSlot) == static_cast<int32_t>(target))
        {
            SetCurrentMapAssignTarget(static_cast<int32_t>(target));
            if (mMacroContentPanel != nullptr)
                mMacroContentPanel->UpdateContent();
            return;
        }
    // The first entry of the trailing run of free entries; a macro whose last entry is taken is full.
    if (ReadMappingValue(state.mappingParamIds[count - 1]) != -1)
        return;
    std::size_t free = count - 1;
    while (free > 0 && ReadMappingValue(state.mappingParamIds[free - 1]) == -1)
        --free;
    const uint32_t macro = state.sourceIds[0];
    if (macro == kNoParamId)
        return;
    mAssignSourceId = static_cast<int32_t>(macro);
    SetMappedParameterModel(static_cast<int32_t>(macro), static_cast<int32_t>(target), static_cast<int32_t>(free));
    SetCurrentMapAssignTarget(static_cast<int32_t>(target));
    if (mMacroContentPanel != nullptr)
    {
        mMacroContentPanel->QuitAssignMode();
        mMacroContentPanel->UpdateContent();
    }
    if (mCurrentSlot < kSlots)
    {
        auto& states = mSlotConfigs[mCurrentSlot].familyStates;
        const auto current = states.find(MacroFamilyName(GetEditedMacroIndex()));
        if (current != states.end() && free < current->second.targetIds.size() && free < current->second.mappingParamIds.size())
            current->second.targetIds[free] =
                TargetOf(ReadMappingValue(current->second.mappingParamIds[free]), DestSlotOf(current->second));
    }
}

void ParamMappingMgr::AssignPendingSource(int32_t target)
{
    const int32_t source = mAssignSourceId;
    if (source == -1 || target == -1 || mController == nullptr)
        return;
    const std::vector<uint32_t> parents = GetParamsMappedTo(static_cast<uint32_t>(source));
    const ParamValue value(mController->GetParamFloatValue(static_cast<uint32_t>(target)));
    SetMappedParameterModel(source, target, 0);
    SetCurrentMapAssignTarget(target);
    if (parents.size() == 1)
    {
        RefreshMappingDisplay(parents[0], source, 0);
        SetTargetValue(kOriginUser, target, value);
    }
}

bool ParamMappingMgr::AssignMappingByNames(const std::string& sourceName, const std::string& targetName, int32_t index,
                                           int32_t depth)
{
    SetMappingInProgress(false);
    if (mController == nullptr)
        return false;
    const auto sourceZero = FindSlotParamId(0, sourceName);
    if (!sourceZero)
        return false;
    const uint32_t source = *sourceZero;
    uint32_t slot = 0;
    if (!CheckSlot(source, slot))
        return false;
    const auto info = mSlotConfigs[slot].mappableParams.find(source);
    if (info == mSlotConfigs[slot].mappableParams.end() || info->second.family == nullptr)
        return false;
    int32_t dest = info->second.family->destSlot;
    if (dest < 0)
        dest = info->second.slot < 0 ? static_cast<int32_t>(mMappingSlot) : info->second.slot;
    int32_t target = -1;
    bool found = false;
    if (dest >= 0 && dest < static_cast<int32_t>(kSlots))
        if (const auto id = FindSlotParamId(static_cast<uint32_t>(dest), targetName))
        {
            target = static_cast<int32_t>(*id);
            found = true;
        }
    for (; found && target != -1 && depth > 0; --depth)
    {
        const ParamDescriptor* descriptor = FindDescriptor(static_cast<uint32_t>(target));
        if (descriptor == nullptr || !HasFlag(*descriptor, kMappable))
            break;
        int32_t next = -1;
        GetSingleMappedParam(static_cast<uint32_t>(target), next);
        target = next;
    }
    if (const auto changed = mController->GetReservedParamId(mCurrentSlot, kHardwareMappingChanged);
        changed && mController->FindParamInterface(*changed) != nullptr)
        mController->SetParamValue(kOriginUser, *changed, 1.0f);
    SetMappedParameterModel(static_cast<int32_t>(source), target, index);
    if (mPresetManager != nullptr)
        mPresetManager->MarkCurrentPresetModified(0);
    return found;
}

void ParamMappingMgr::RefreshMappingDisplayTexts(uint32_t id)
{
    // Mirrors of mirrors follow one after the other; the bound ends a loop of mirrors.
    std::vector<uint32_t> pending {id};
    for (int step = 0; step < kMaxChainSteps && !pending.empty() && mController != nullptr; ++step)
    {
        std::vector<uint32_t> next;
        for (uint32_t current : pending)
        {
            if (current == kNoParamId)
                continue;
            mController->SetParamTitle(current, GetMappingDisplayText(static_cast<int32_t>(current), true));
            MappingEntryList entries;
            GetMappingsOfParam(static_cast<int32_t>(current), entries);
            for (const MappingEntry& entry : entries)
                if (entry.sourceId != -1 && entry.amountParamId == -1)
                    next.push_back(static_cast<uint32_t>(entry.sourceId));
        }
        pending = std::move(next);
    }
}

// ----- The neutral entry and the fitted envelope -----

void ParamMappingMgr::ResetMappingEntryParams(const MappingEntry& entry)
{
    if (entry.amountParamId == -1 || mController == nullptr)
        return;
    // Role ids are signed: -1 stands for none, internal ids (bit 31) read as negative.
    auto write = [this](int32_t id, float value) {
        if (id == -1)
            return;
        ParamValue v(value);
        mController->SetParamValueIfChanged(kOriginRefresh, static_cast<uint32_t>(id), v);
    };
    write(entry.amountParamId, 1.0f);
    write(entry.baseValueParamId, 0.0f);
    write(entry.totalParamId, 0.0f);
    write(entry.minValueParamId, 0.0f);
    write(entry.maxValueParamId, 1.0f);
    const MappingEnvelope& envelope = entry.envelope;
    const std::size_t xs = envelope.CountX();
    const std::size_t ys = envelope.CountY();
    if (xs > 0)
        write(envelope.xParamIds[0], 0.0f);
    if (ys > 0)
        write(envelope.yParamIds[0], 0.0f);
    if (xs > 1)
        write(envelope.xParamIds[1], 1.0f);
    if (ys > 1)
        write(envelope.yParamIds[1], 1.0f);
    if (xs > 0)
        write(envelope.stepsParamId, 1.0f / static_cast<float>(xs));
}

bool ParamMappingMgr::InsertEnvelopeMidPoint(const MappingEnvelope& envelope, float x, float y)
{
    if (mController == nullptr || envelope.stepsParamId == -1)
        return false;
    const std::size_t n = std::min(envelope.CountX(), envelope.CountY());
    // An envelope needs a start and an end point to take a point between them.
    if (n < 2)
        return false;
    auto read = [this](uint32_t id) { return mController->GetParamFloatValue(id); };
    const std::size_t active = ActiveSegments(read(static_cast<uint32_t>(envelope.stepsParamId)), n);
    for (std::size_t i = 0; i < active; ++i)
    {
        const float x0 = read(envelope.xParamIds[i]);
        const float x1 = read(envelope.xParamIds[i + 1]);
        const float y0 = read(envelope.yParamIds[i]);
        const float y1 = read(envelope.yParamIds[i + 1]);
        if (x < x0 || x > x1)
            continue;
        const bool flatAtY = Same(y0, y1) && Same(y0, y);
        const bool onSlope = !Same(y0, y1) && Same(x, (y - y0) * (x1 - x0) / (y1 - y0) + x0);
        if (flatAtY || onSlope)
            return false;
    }
    auto write = [this](uint32_t id, float value) { mController->SetParamValue(kOriginRefresh, id, value); };
    if (active == 1 && !Same(read(envelope.xParamIds[1]), x))
    {
        // The end point moves to index 2; without room for it the curve stays as it is.
        if (n < 3)
            return false;
        const float endX = read(envelope.xParamIds[1]);
        const float endY = read(envelope.yParamIds[1]);
        write(static_cast<uint32_t>(envelope.stepsParamId), 2.0f / static_cast<float>(n));
        write(envelope.xParamIds[2], endX);
        write(envelope.yParamIds[2], endY);
    }
    write(envelope.xParamIds[1], x);
    write(envelope.yParamIds[1], y);
    return true;
}

void ParamMappingMgr::FitMacroEnvelope(int32_t macroIndex, uint32_t entryIndex)
{
    if (mController == nullptr || mMappingSlot >= kSlots || entryIndex == kNoParamId)
        return;
    if (macroIndex == -1)
        macroIndex = GetEditedMacroIndex();
    const MappingFamilyState* found = mSlotConfigs[mMappingSlot].FindMacroFamilyState(macroIndex);
    if (found == nullptr || entryIndex >= found->mappingParamIds.size() || entryIndex >= found->sourceIds.size())
        return;
    // A copy: the writes below may reach the tables through the controller.
    const MappingFamilyState state = *found;
    const std::size_t i = entryIndex;
    const int32_t slotOffset = static_cast<int32_t>(mMappingSlot * kSlotIdStride);
    auto targetOf = [&](std::size_t k) {
        const int32_t raw = ReadMappingValue(state.mappingParamIds[k]);
        return raw == -1 ? -1 : raw + slotOffset;
    };
    const int32_t target = targetOf(i);
    if (target == -1)
        return;
    // Ids as signed numbers: -1 stands for none, internal ids (bit 31) read as negative.
    auto read = [this](int32_t id) {
        return id == -1 ? 0.0f : mController->GetParamFloatValue(static_cast<uint32_t>(id));
    };
    auto write = [this](int32_t id, float value) {
        if (id != -1)
            mController->SetParamValue(kOriginRefresh, static_cast<uint32_t>(id), value);
    };
    auto isSwitch = [this](int32_t id) {
        const ParamInterface* parameter = GetParam(static_cast<uint32_t>(id));
        return parameter != nullptr && parameter->IsDiscrete() && parameter->GetNbItems() == 2;
    };
    const MappingEnvelope none;
    auto envelopeOf = [&](std::size_t k) -> const MappingEnvelope& {
        return k < state.envelopes.size() ? state.envelopes[k] : none;
    };
    auto points = [](const MappingEnvelope& envelope) { return std::min(envelope.CountX(), envelope.CountY()); };
    auto activeOf = [&](const MappingEnvelope& envelope) {
        const std::size_t n = points(envelope);
        return envelope.stepsParamId == -1 ? std::size_t {0} : ActiveSegments(read(envelope.stepsParamId), n);
    };

    const bool hasTotals =
        std::any_of(state.totalParamIds.begin(), state.totalParamIds.end(), [](int32_t id) { return id != -1; });
    bool anyContinuous = false;
    for (std::size_t k = 0; k < state.mappingParamIds.size(); ++k)
        if (const int32_t t = targetOf(k); t != -1 && !isSwitch(t))
            anyContinuous = true;
    const uint32_t macro = state.sourceIds[i];
    const MappingEnvelope& envelope = envelopeOf(i);

    if (hasTotals && anyContinuous)
    {
        const float total = read(RoleAt(state.totalParamIds, i));
        const float low = read(RoleAt(state.minValueParamIds, i));
        const float high = read(RoleAt(state.maxValueParamIds, i));
        write(RoleAt(state.amountParamIds, i), (high - low) * 0.5f + 0.5f);
        const float wanted = Same(high, low) ? 1.0f : (total - low) / (high - low);
        bool earlierAssigned = false;
        for (std::size_t j = 0; j < i; ++j)
            earlierAssigned = earlierAssigned || targetOf(j) != -1;
        if (earlierAssigned)
        {
            // The macro's position is taken by an earlier entry: this entry's curve passes
            // through the target's value there.
            const float position = read(macro);
            const std::size_t n = points(envelope);
            if (n >= 2)
            {
                const float y0 = read(envelope.yParamIds[0]);
                const float y1 = read(envelope.yParamIds[1]);
                if (position == 1.0f)
                {
                    write(envelope.stepsParamId, 1.0f / static_cast<float>(envelope.CountX()));
                    write(envelope.yParamIds[1], wanted);
                    write(envelope.xParamIds[1], 1.0f);
                }
                else if (InsertEnvelopeMidPoint(envelope, position, wanted) && Same(y0, y1))
                {
                    write(envelope.yParamIds[0], wanted);
                    write(envelope.xParamIds[1], std::max(position, 0.5f));
                }
            }
        }
        else
        {
            // The first entry moves the macro to where its curve gives the target's value.
            float position = -1.0f;
            const std::size_t active = activeOf(envelope);
            for (std::size_t s = 0; s < active && position == -1.0f; ++s)
            {
                const float x0 = read(envelope.xParamIds[s]);
                const float x1 = read(envelope.xParamIds[s + 1]);
                const float y0 = read(envelope.yParamIds[s]);
                const float y1 = read(envelope.yParamIds[s + 1]);
                if (Same(y0, y1) && Same(y0, wanted))
                    position = x0;
                else if (!Same(y0, y1) && wanted >= std::min(y0, y1) && wanted <= std::max(y0, y1))
                    position = (wanted - y0) * (x1 - x0) / (y1 - y0) + x0;
            }
            // A value the curve never gives leaves the macro where it is.
            if (position != -1.0f)
                write(macro, position);
        }
        ApplyMappedValue(kOriginController, static_cast<uint32_t>(target), ParamValue(low));
        return;
    }

    // Only switches (or no totals): the macro goes to a position where every switch keeps its state.
    write(RoleAt(state.minValueParamIds, i), 0.0f);
    write(RoleAt(state.maxValueParamIds, i), 1.0f);
    write(RoleAt(state.amountParamIds, i), 1.0f);
    std::vector<std::pair<float, float>> candidates {{0.0f, 1.0f}};
    auto switchTarget = [&](std::size_t k) {
        const int32_t t = targetOf(k);
        return t != -1 && isSwitch(t) ? t : -1;
    };
    if (hasTotals)
        for (std::size_t k = 0; k < state.mappingParamIds.size(); ++k)
        {
            const int32_t t = switchTarget(k);
            if (t == -1)
                continue;
            const float value = read(t);
            const MappingEnvelope& other = envelopeOf(k);
            std::vector<std::pair<float, float>> intervals;
            for (std::size_t s = 0, active = activeOf(other); s < active; ++s)
                if (Same(read(other.yParamIds[s]), value))
                    intervals.emplace_back(read(other.xParamIds[s]), read(other.xParamIds[s + 1]));
            std::vector<std::pair<float, float>> overlaps;
            for (const auto& [a0, a1] : candidates)
                for (const auto& [b0, b1] : intervals)
                    if (const float lo = std::max(a0, b0), hi = std::min(a1, b1); hi > lo)
                        overlaps.emplace_back(lo, hi);
            candidates = std::move(overlaps);
        }
    if (!candidates.empty())
    {
        write(macro, candidates.front().first);
        return;
    }
    write(macro, 1.0f);
    for (std::size_t k = 0; k <= i; ++k)
    {
        const int32_t t = switchTarget(k);
        const MappingEnvelope& other = envelopeOf(k);
        const std::size_t active = activeOf(other);
        if (t != -1 && active < other.CountY())
            write(other.yParamIds[active], read(t));
    }
}

// ----- Display names and target choices -----

void ParamMappingMgr::GetMappingDisplayName(uint32_t id, std::string& name, std::string& prefix) const
{
    for (int step = 0; step < kMaxChainSteps; ++step)
    {
        const ParamDescriptor* descriptor = FindDescriptor(id);
        name = descriptor != nullptr ? descriptor->mDisplayName : std::string();
        uint32_t slot = 0;
        if (descriptor == nullptr || mController == nullptr || !CheckSlot(id, slot))
            return;
        const SInstrumentMappingInfo& data = mInstrumentData.at(mSlotConfigs[slot].instrumentId);
        const uint32_t instrument = mController->GetSlotInstrument(slot);
        auto idOf = [&](const std::string& paramName) -> std::optional<uint32_t> {
            const auto index = InstrumentParamDescArray::FindParamIdByName(instrument, paramName);
            if (!index)
                return std::nullopt;
            return InternalParamIds::MakeSlotId(*index, slot);
        };

        // The instrument's rules: a fixed name, possibly only while a mode switch is at an index.
        const SMappingDisplayName* rule = nullptr;
        for (const SMappingDisplayName& candidate : data.displayNames)
        {
            if (candidate.param != descriptor->mName)
                continue;
            bool holds = candidate.condParam.empty();
            if (!holds)
                if (const auto condition = idOf(candidate.condParam))
                    if (const ParamInterface* parameter = GetParam(*condition); parameter != nullptr && parameter->IsDiscrete())
                    {
                        const auto items = static_cast<int64_t>(parameter->GetNbItems());
                        int64_t itemIndex = 0;
                        if (items > 0)
                        {
                            const float value = mController->GetParamFloatValue(*condition);
                            itemIndex = std::clamp<int64_t>(static_cast<int64_t>(value * static_cast<float>(items)), 0, items - 1);
                        }
                        holds = itemIndex == static_cast<int64_t>(static_cast<uint32_t>(candidate.condDiscreteValue));
                    }
            if (holds)
            {
                rule = &candidate;
                break;
            }
        }
        // A name held as text by a data parameter; without that parameter the instrument's
        // rules give way to the mapping's own name.
        bool textParamMissing = false;
        for (const auto& [paramName, textParamName] : data.displayParamNames)
        {
            const auto named = idOf(paramName);
            if (!named || *named != id)
                continue;
            const auto textParam = idOf(textParamName);
            if (!textParam)
            {
                textParamMissing = true;
                break;
            }
            const BaseController::ParamData text = mController->GetParamDataValue(*textParam);
            if (text.mValid && text.mData != nullptr)
            {
                const auto* bytes = static_cast<const char*>(text.mData);
                const std::string held(bytes, strnlen(bytes, text.mSize));
                if (!held.empty())
                    name = held;
            }
            return;
        }
        if (rule != nullptr && !textParamMissing)
        {
            name = rule->displayName;
            return;
        }

        const auto info = mSlotConfigs[slot].mappableParams.find(id);
        if (!HasFlag(*descriptor, kMappable) || info == mSlotConfigs[slot].mappableParams.end())
            return;
        if (info->second.nbMapping >= 2)
        {
            if (mMappingSlot >= kSlots)
                return;
            const ParamMappingConfig& processed = mSlotConfigs[mMappingSlot];
            const auto found = std::find(processed.macroParamIds.begin(), processed.macroParamIds.end(), id);
            if (found != processed.macroParamIds.end())
            {
                const auto position = static_cast<std::size_t>(found - processed.macroParamIds.begin());
                if (position < processed.macroNames.size() && !processed.macroNames[position].empty())
                    name = processed.macroNames[position];
            }
            return;
        }
        int32_t target = -1;
        if (!GetMappedParam(id, target, 0))
        {
            name.clear();
            return;
        }
        uint32_t targetSlot = 0;
        if (info->second.family != nullptr && CheckSlot(static_cast<uint32_t>(target), targetSlot))
            prefix += info->second.family->prefixes[targetSlot];
        id = static_cast<uint32_t>(target);
    }
}

std::string ParamMappingMgr::GetMappingDisplayText(int32_t id, bool prefixed) const
{
    if (id == -1)
        return {};
    std::string name;
    std::string prefix;
    GetMappingDisplayName(static_cast<uint32_t>(id), name, prefix);
    if (!prefixed)
        return name;
    return name.empty() ? std::string() : prefix + name;
}

std::vector<SelectableTarget> ParamMappingMgr::GetSelectableTargets(const std::string& sourceName, bool prefixed) const
{
    std::vector<SelectableTarget> choices;
    if (mMappingSlot >= kSlots || mController == nullptr)
        return choices;
    const auto sourceZero = FindSlotParamId(0, sourceName);
    uint32_t slot = 0;
    if (!sourceZero || !CheckSlot(*sourceZero, slot))
        return choices;
    const auto info = mSlotConfigs[slot].mappableParams.find(*sourceZero);
    if (info == mSlotConfigs[slot].mappableParams.end() || info->second.family == nullptr)
        return choices;
    const MappingFamily& family = *info->second.family;
    const std::size_t page = GetCurrentMappingPage(family.kind);
    if (page >= family.pages.size())
        return choices;
    std::vector<MappedParamDef> definitions = family.pages[page];
    const auto& states = mSlotConfigs[mMappingSlot].familyStates;
    if (const auto state = states.find(family.name); state != states.end())
        for (const std::string& extra : state->second.unresolvedNames)
        {
            MappedParamDef extraDefinition;
            extraDefinition.name = extra;
            extraDefinition.selectable = true;
            definitions.push_back(std::move(extraDefinition));
        }
    const int32_t home = info->second.slot < 0 ? static_cast<int32_t>(mMappingSlot) : info->second.slot;
    const int32_t dest = family.destSlot < 0 ? home : family.destSlot;
    if (dest < 0 || dest >= static_cast<int32_t>(kSlots))
        return choices;
    for (const MappedParamDef& definition : definitions)
    {
        if (!definition.selectable || definition.name == "-")
            continue;
        const auto target = FindSlotParamId(static_cast<uint32_t>(dest), definition.name);
        if (!target)
            continue;
        const std::string shown = GetMappingDisplayText(static_cast<int32_t>(*target), prefixed);
        if (shown.empty())
            continue;
        int32_t mappedSlot = 0;
        if (const ParamDescriptor* descriptor = FindDescriptor(*target); descriptor != nullptr && HasFlag(*descriptor, kMappable))
        {
            // Macros, and what maps to a macro, are never offered.
            int32_t number = 0;
            if (GetMacroNumber(*target, number))
                continue;
            mappedSlot = descriptor->mMappedSlot;
        }
        choices.push_back({mappedSlot, definition.name,
                           (prefixed ? family.prefixes[static_cast<std::size_t>(dest)] : std::string()) + shown});
    }
    return choices;
}

void ParamMappingMgr::NotifyAnyMappingAssigned(IMappingView& view, const ParamDescriptor& macro) const
{
    const auto first = FindSlotZeroParam(macro.mMappingParamName);
    if (!first)
        return;
    bool any = false;
    for (uint64_t k = 0; k < macro.mNbMapping && !any; ++k)
        any = ReadMappingValue(*first + static_cast<uint32_t>(k)) != -1;
    view.SetAssociatedMacroDefined(any);
}
} // namespace Korvane::WrapperLib
