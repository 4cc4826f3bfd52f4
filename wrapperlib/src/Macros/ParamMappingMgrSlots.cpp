// Slot loading: the live table of the processed slot follows the parameter values and the
// defaults of the mapping files, and the slot update after a preset load or a slot switch.
#include "Macros/ParamMappingMgr.h"

#include "Macros/MappingManagerDetail.h"

#include "Macros/MacroContentPanel.h"
#include "Midi/OutputHWManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamVersion.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "VST3/controller/BaseController.h"

#include "CLog.h"
#include "math/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Korvane::WrapperLib
{
namespace
{
using MappingDetail::kHardwareFamily;
using MappingDetail::kHardwareMappingChanged;
using MappingDetail::kMapControllerTab;
using MappingDetail::kPlainFamily;
using MappingDetail::kSlots;

using JuceKorvaneLib::PresetData;

constexpr int32_t kStride = static_cast<int32_t>(kSlotIdStride);
constexpr const char* kMidiController = "MIDI Controller";
constexpr const char* kCurrentConstant = "_CUR_";
/// The instruments whose first macro moved into the internal macro block.
constexpr int32_t kInternalMacroInstruments[] = {71, 77, 78, 82, 84, 86, 96, 101};
/// The preset-player instruments, whose presets hold two parts.
bool IsPartsInstrument(int32_t instrumentId) { return instrumentId == 1 || instrumentId == 60; }

// The flags of a preset record that slot loading tests. They live in the identity's in-memory
// members: the type flag first, then whether the preset manager converted the preset into a
// multi. A multi preset counts as filled when both parts hold an instrument.
bool TypeFlag(const PresetData& preset) { return preset.mId.mRuntimeFlag1; }
bool ConvertedToMulti(const PresetData& preset) { return preset.mId.mRuntimeFlag2; }
bool PartsFilled(const PresetData& preset)
{
    return preset.mId.mInstrumentPart1 != 0 && preset.mId.mInstrumentPart2 != 0;
}

/// The first four bytes of a stored text value as a signed 32-bit integer; -1 when shorter.
int32_t StoredInteger(const std::string& bytes)
{
    int32_t value = -1;
    if (bytes.size() >= sizeof(value))
        std::memcpy(&value, bytes.data(), sizeof(value));
    return value;
}

/// A 4-byte data value holding `value`.
ParamValue IntegerValue(int32_t value) { return ParamValue(&value, sizeof(value)); }

/// The text a data value holds, up to its first zero byte.
std::string TextOf(const ParamValue& value)
{
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    return std::string(bytes, strnlen(bytes, value.GetSize()));
}

/// The choice a definition or a condition entry gives: its target and its envelope texts.
ParamMappingMgr::DefaultMappingChoice ChoiceOf(const std::string& name, const SMappingEnvelope& envelope)
{
    return {name, envelope.min, envelope.max, envelope.yMin, envelope.xMid, envelope.yMid, envelope.yMax, envelope.steps};
}

/// The step index of a normalised value through a parameter's descriptor: the item it selects
/// for a parameter with items, else its mapped value rounded.
long StepIndex(const ParamDescriptor& descriptor, float value)
{
    const std::size_t items = descriptor.GetItems().size();
    if (items > 0)
        return std::clamp(std::lround(value * static_cast<float>(items - 1)), 0L, static_cast<long>(items - 1));
    return std::lround(descriptor.mMapping.MapPosition(value));
}

bool IsSet(float threshold) { return threshold != -1.0f; }
} // namespace

// ----- Pages and the store of one target -----

std::size_t ParamMappingMgr::GetCurrentMappingPage(int32_t kind) const
{
    switch (kind)
    {
    case 0:
        return 0;
    case 1:
        return mMappingSlot < kSlots ? mSlotConfigs[mMappingSlot].instrumentId : 0;
    case 2:
        return mMappingSlot;
    default:
        KLOG("parameters", kLogError, "[GetCurrentMappingPage] ", "unknown param mapping type", kind);
        throw std::out_of_range("unknown param mapping type" + std::to_string(kind));
    }
}

// ----- Defaults of a mapping definition -----

ParamMappingMgr::DefaultMappingChoice ParamMappingMgr::ResolveDefaultMapping(const MappedParamDef& definition,
                                                                             uint32_t instrumentId, int32_t slot) const
{
    DefaultMappingChoice choice = ChoiceOf(definition.name, definition.envelope);
    if (mController == nullptr)
        return choice;
    // A parameter of the instrument in `slot`, by name; logged when it has none.
    auto find = [&](const std::string& name) -> const BaseParameter* {
        const auto index = InstrumentParamDescArray::FindParamIdByName(instrumentId, name);
        const BaseParameter* parameter =
            index && slot >= 0 ? mController->FindParamInterface(InternalParamIds::MakeSlotId(*index, static_cast<uint32_t>(slot)))
                               : nullptr;
        if (parameter == nullptr)
            KLOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", name, "' in slot ", slot);
        return parameter;
    };
    auto valueOf = [](const BaseParameter& parameter) {
        const ParamValue& value = parameter.GetValue();
        return value.IsFloat() ? value.GetFloat() : 0.0f;
    };
    auto stepOf = [&](const BaseParameter& parameter) {
        return StepIndex(mController->GetParamDescriptor(parameter.GetId()), valueOf(parameter));
    };
    for (const SMappingCondition& condition : definition.conditions)
    {
        bool holds = true;
        if (condition.ifParam != "1")
        {
            const BaseParameter* first = find(condition.ifParam);
            if (first == nullptr)
                return choice;
            const float value = valueOf(*first);
            if (condition.sampleActive)
                holds = !TextOf(first->GetValue()).empty();
            else if (IsSet(condition.discreteValue))
                holds = stepOf(*first) == std::lround(condition.discreteValue);
            else if (IsSet(condition.notDiscreteValue))
                holds = stepOf(*first) != std::lround(condition.notDiscreteValue);
            else if (IsSet(condition.value))
                holds = value == condition.value;
            else if (IsSet(condition.greaterThan))
                holds = value >= condition.greaterThan;
            else if (IsSet(condition.lessThan))
                holds = value <= condition.lessThan;

            const BaseParameter* second = condition.andIf.empty() ? nullptr : find(condition.andIf);
            if (second != nullptr)
            {
                const float v2 = valueOf(*second);
                if (IsSet(condition.andGreaterThan))
                    holds = holds && v2 >= condition.andGreaterThan;
                else if (IsSet(condition.andLessThan))
                    holds = holds && v2 <= condition.andLessThan;
                else if (IsSet(condition.andDiscreteValue))
                    holds = holds && stepOf(*second) == std::lround(condition.andDiscreteValue);
                else if (IsSet(condition.andNotDiscreteValue))
                    holds = holds && stepOf(*second) != std::lround(condition.andNotDiscreteValue);
                else if (IsSet(condition.andValue))
                    holds = holds && v2 == condition.andValue;
                else if (IsSet(condition.andNotValue))
                    holds = holds && v2 != condition.andNotValue;

                const BaseParameter* third = condition.and2If.empty() ? nullptr : find(condition.and2If);
                if (third != nullptr)
                {
                    const float v3 = valueOf(*third);
                    if (IsSet(condition.and2DiscreteValue))
                        holds = holds && stepOf(*third) == std::lround(condition.and2DiscreteValue);
                    else if (IsSet(condition.and2NotDiscreteValue))
                        holds = holds && stepOf(*third) != std::lround(condition.and2NotDiscreteValue);
                    else if (IsSet(condition.and2Value))
                        holds = holds && v3 == condition.and2Value;
                    else if (IsSet(condition.and2NotValue))
                        holds = holds && v3 != condition.and2NotValue;
                }
            }
        }
        if (holds)
            return ChoiceOf(condition.param, condition.envelope);
        if (!condition.elseParam.empty())
            return ChoiceOf(condition.elseParam, condition.envelope);
    }
    return choice;
}

// ----- What a preset brings for a slot -----

void ParamMappingMgr::GetSlotReloadNeeds(const PresetData& preset, int32_t requestedSlot, uint32_t slot,
                                         bool& loadMappings, bool& loadMacros, bool& presetHasMacros) const
{
    const std::string prefix = slot == 0 ? std::string() : JuceKorvaneLib::GetChildPrefixAndName(slot, 60).first;
    bool macros = false;
    for (int m = 1; m <= 4 && !macros; ++m)
    {
        const std::string macro = std::to_string(m);
        const auto value = preset.mValues.find(prefix + "__Macro" + macro);
        macros = value != preset.mValues.end() && value->second > 0.0f;
        for (int j = 1; j <= 32 && !macros; ++j)
        {
            const auto text = preset.mTextValues.find(prefix + "Macro" + macro + "_Mapped" + std::to_string(j));
            macros = text != preset.mTextValues.end() && StoredInteger(text->second) != -1;
        }
    }
    presetHasMacros = presetHasMacros || macros;
    loadMacros = !macros;

    bool hardwareChanged = false;
    if (mController != nullptr)
        if (const auto id = mController->GetReservedParamId(slot, kHardwareMappingChanged);
            id && mController->FindParamInterface(*id) != nullptr)
            hardwareChanged = mController->GetParamFloatValue(*id) > 0.0f;

    bool hardwareInPreset = false;
    for (int j = 0; j < 20 && (slot == 1 || slot == 2) && !hardwareInPreset; ++j)
    {
        const auto text = preset.mTextValues.find(prefix + kHardwareFamily + std::to_string(j));
        hardwareInPreset = text != preset.mTextValues.end() && StoredInteger(text->second) != -1;
    }

    const JuceKorvaneLib::PresetDataId& id = preset.mId;
    loadMappings = !hardwareInPreset;
    if (!hardwareChanged
        && (id.mIsFactory || (id.mOriginalFactory && id.mPlaylistPreset != 0 && !id.mPlaylistMappingInitialized)))
        loadMappings = true;
    if ((hardwareInPreset || macros) && id.mPlaylistPreset != 0 && id.mPlaylistMappingInitialized)
        loadMappings = loadMacros = false;

    if (id.mMode == 0)
    {
        if (macros || !hardwareInPreset || (id.mPlaylistPreset == 0 && !TypeFlag(preset) && id.mIsFactory)
            || !id.mTSVersionFirst.empty())
            return;
        loadMacros = false;
        return;
    }
    if (requestedSlot == 0 || (slot == 0 && (ConvertedToMulti(preset) || PartsFilled(preset)))
        || static_cast<int32_t>(slot) == requestedSlot)
        return;
    loadMappings = false;
    loadMacros = false;
}

// ----- The slot update -----

void ParamMappingMgr::UpdateCurrentSlot(uint32_t requested, const std::function<void()>& completion)
{
    // A manager without a controller has no slots to load.
    if (!mSlotUpdatesEnabled || mSlotUpdatesSuspended || mController == nullptr)
        return;
    // The flags are given back on every way out.
    struct Updating
    {
        ParamMappingMgr& mgr;
        explicit Updating(ParamMappingMgr& m) : mgr(m) { mgr.mInUpdateCurrentSlot = mgr.mUpdatingSlot = true; }
        ~Updating() { mgr.mInUpdateCurrentSlot = mgr.mUpdatingSlot = false; }
    } updating(*this);

    const PresetData none;
    const PresetData& preset = mPresetManager != nullptr ? mPresetManager->GetCurrentPreset() : none;
    const JuceKorvaneLib::PresetDataId& id = preset.mId;
    const int32_t r = static_cast<int32_t>(requested);
    const bool partEmpty = r != 0 && static_cast<std::size_t>(r - 1) < preset.mChildren.size()
                           && preset.mChildren[static_cast<std::size_t>(r - 1)].mInstrumentId == 0;
    const bool bothParts =
        id.mMode == 1 && IsPartsInstrument(id.mInstrumentId) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0;

    std::vector<uint32_t> slots;
    if (!IsPartsInstrument(id.mInstrumentId))
    {
        mCurrentSlot = 0;
        slots = {0};
    }
    else if (r == 2 && partEmpty)
    {
        mCurrentSlot = 1;
        slots = {1};
    }
    else if (r == 1 && partEmpty)
    {
        mCurrentSlot = 2;
        slots = {2};
    }
    else if (r != 0 || bothParts)
    {
        slots = {1, 2, 0};
        if (bothParts)
            mCurrentSlot = 0;
    }
    else
    {
        const uint32_t s = id.mInstrumentPart1 == 0 ? 2 : 1;
        mCurrentSlot = s;
        slots = {s};
    }

    const bool converted = ConvertedToMulti(preset);
    const bool regenerate = r != 0 && !partEmpty
                            && (!converted ? (PartsFilled(preset) || id.mMode == 0)
                                           : (!mMacroPickedInSelector || id.mMode == 0));
    if (!converted)
        mMacroPickedInSelector = false;

    bool presetHasMacros = false;
    for (uint32_t s : slots)
    {
        mMappingSlot = s;
        bool loadMappings = false;
        bool loadMacros = false;
        GetSlotReloadNeeds(preset, r, s, loadMappings, loadMacros, presetHasMacros);
        LoadCurrentSlot(kOriginSilentInternal, loadMappings, loadMacros, s);
        if (completion)
            completion();
    }
    if (regenerate)
        GenerateMacros(r, 0, false);

    bool changed = false;
    const auto tab = FindSlotZeroParam(kMapControllerTab);
    const bool hasTab = tab.has_value();
    if (hasTab && TypeFlag(preset))
    {
        const auto s = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(mController->GetParamFloatValue(*tab) * 3.0f), 0, 2));
        changed = s != mCurrentSlot;
        mCurrentSlot = s;
    }
    mMappingSlot = mCurrentSlot;
    if (slots.size() > 1 && (regenerate || changed))
        LoadCurrentSlot(kOriginSilentInternal, false, false, 0);
    else if (!partEmpty)
        mCurrentSlot = mMappingSlot = slots.back();

    if (hasTab && !mHwSlotChangeInProgress)
    {
        mController->SetParamValue(kOriginRefresh, *tab, static_cast<float>(mCurrentSlot) * 0.33333334f);
        // The browser hears of the current slot; a preset manager without one is only logged,
        // as this runs inside parameter notifications.
        if (mPresetManager != nullptr && mPresetManager->FindPresetBrowserController() == nullptr)
            KLOG("preset", kLogError, "The preset Browser Controller hasn't been created yet");
    }
    mMacrosDirty = presetHasMacros;
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->UpdateContent();
}

// ----- Slot loading -----

std::string ParamMappingMgr::SelectedMidiControllerName() const
{
    if (mController == nullptr)
        return {};
    const auto id = mController->GetReservedParamId(0, kMidiController);
    if (!id || mController->FindParamInterface(*id) == nullptr)
        return {};
    const std::vector<std::string>& names = mController->GetParamDescriptor(*id).GetItems();
    if (names.empty())
        return {};
    const auto n = static_cast<int32_t>(names.size());
    const int32_t at = std::max(0, std::min(static_cast<int32_t>(mController->GetParamFloatValue(*id) * static_cast<float>(n)), n - 1));
    return names[static_cast<std::size_t>(at)];
}

void ParamMappingMgr::LoadCurrentSlot(int32_t origin, bool withMappings, bool withMacros, uint32_t slot,
                                      std::optional<uint64_t> familyFilter)
{
    CTiming timing("LoadCurrentSlot " + std::to_string(slot) + " Mappings (" + (withMappings ? "1" : "0")
                       + ") and macros (" + (withMacros ? "1" : "0") + ")",
                   kLogDebug, true, "timing", 6);
    const uint32_t previousSlot = mMappingSlot;
    struct Restore
    {
        uint32_t& slot;
        uint32_t value;
        bool active;
        ~Restore()
        {
            if (active)
                slot = value;
        }
    } restore {mMappingSlot, previousSlot, familyFilter.has_value()};
    if (familyFilter)
        mMappingSlot = slot;
    if (mController == nullptr || mMappingSlot >= kSlots)
        return;
    const uint32_t S = mMappingSlot;
    ParamMappingConfig& config = mSlotConfigs[S];

    for (auto& [source, views] : config.mappingViews)
        for (IMappingView* view : views)
            view->ShowMappingText({});

    // Repairs of the ids that presets of older versions stored.
    bool repairStride = false;
    bool repairMacroBlock = false;
    bool repairInternalMacros = false;
    int32_t parts[3] = {0, 0, 0};
    if (slot == 0 && mPresetManager != nullptr)
    {
        const PresetData& preset = mPresetManager->GetCurrentPreset();
        if (preset.mId.mMode == 1 && !ConvertedToMulti(preset))
        {
            const std::string& last = preset.mId.mTSVersionLast;
            parts[1] = preset.mId.mInstrumentPart1;
            parts[2] = preset.mId.mInstrumentPart2;
            auto internalMacros = [](int32_t instrument) {
                return std::find(std::begin(kInternalMacroInstruments), std::end(kInternalMacroInstruments), instrument)
                       != std::end(kInternalMacroInstruments);
            };
            repairStride = last.empty() || IsVersionLower(last, "5.2.0");
            repairMacroBlock = repairStride && (parts[1] == 22 || parts[2] == 22);
            repairInternalMacros = (last.empty() || IsVersionLower(last, "5.8.5"))
                                   && (internalMacros(parts[1]) || internalMacros(parts[2]));
            if (!internalMacros(parts[1]))
                parts[1] = parts[1] == 22 ? -22 : 0;
            if (!internalMacros(parts[2]))
                parts[2] = parts[2] == 22 ? -22 : 0;
        }
    }

    std::vector<PendingMapping> pending;
    auto writeTarget = [this](MappingFamilyState& state, std::size_t k, int32_t value) {
        mMappingChanged.exchange(true, std::memory_order_acq_rel);
        if (k < state.targetIds.size())
            state.targetIds[k] = value;
        ParamValue stored = IntegerValue(value);
        mController->SetParamValue(kOriginController, state.mappingParamIds[k], stored);
    };

    for (auto& [name, state] : config.familyStates)
    {
        const auto family = std::find_if(mMappingFamilies.begin(), mMappingFamilies.end(),
                                         [&name = name](const MappingFamily& f) { return f.name == name; });
        if (family == mMappingFamilies.end())
        {
            KLOG("parameters", kLogNotice, "[LoadCurrentSlot] ", "Can't find mapping family ", name);
            continue;
        }
        // A family the slot cannot be loaded with is left out; the others still load.
        try
        {
            const int32_t dest = family->destSlot == -1 ? static_cast<int32_t>(S) : family->destSlot;
            const uint32_t instrument =
                dest >= 0 && dest < static_cast<int32_t>(kSlots) ? mController->GetSlotInstrument(static_cast<uint32_t>(dest)) : 0;
            const std::size_t page = GetCurrentMappingPage(family->kind);
            if (page >= family->pages.size())
            {
                std::string suffix;
                if (family->kind == 1)
                    suffix = " in instrument " + JuceKorvaneLib::GetInstrumentInfo(static_cast<uint32_t>(page)).mName;
                else if (family->kind == 2)
                    suffix = " in slot " + std::to_string(page);
                KLOG("parameters", kLogError, "[LoadCurrentSlot] ", "No mapping for param ", name, suffix);
                continue;
            }
            const std::vector<MappedParamDef>& definitions = family->pages[page];
            auto findTarget = [&](const std::string& targetName) -> std::optional<int32_t> {
                const auto index = InstrumentParamDescArray::FindParamIdByName(instrument, targetName);
                if (!index || dest < 0)
                    return std::nullopt;
                return static_cast<int32_t>(InternalParamIds::MakeSlotId(*index, static_cast<uint32_t>(dest)));
            };

            int32_t previousSource = -1;
            int32_t ordinal = 0;
            for (std::size_t k = 0; k < state.mappingParamIds.size(); ++k)
            {
                const uint32_t mappingParam = state.mappingParamIds[k];
                const int32_t source =
                    k < state.sourceIds.size() && state.sourceIds[k] != kNoParamId ? static_cast<int32_t>(state.sourceIds[k]) : -1;
                ordinal = source != -1 && source == previousSource ? ordinal + 1 : 0;
                previousSource = source;

                int32_t target = ReadMappingValue(mappingParam);
                if (target != -1 && dest != -2)
                    target += dest * kStride;
                if (k < state.targetIds.size())
                    state.targetIds[k] = target;
                if (target != -1 && InternalParamIds::GetParamIndex(static_cast<uint32_t>(target)) >= kSlots * kSlotIdStride)
                {
                    KLOG("common", kLogError, "Incorrect mapped id ", target, " on slot ", S, " mapping_family ", name,
                         " idx ", k);
                    writeTarget(state, k, -1);
                    target = -1;
                }
                if (repairStride && target != -1 && dest == 0)
                {
                    const uint32_t n = InternalParamIds::GetParamIndex(static_cast<uint32_t>(target));
                    if (n <= 179999)
                    {
                        const uint32_t flag = static_cast<uint32_t>(target) & InternalParamIds::kInternalFlag;
                        target = static_cast<int32_t>(((n / 60000) * kSlotIdStride + n % 60000) | flag);
                        writeTarget(state, k, target);
                    }
                }
                if ((repairMacroBlock || repairInternalMacros) && S == 0 && target != -1)
                {
                    const uint32_t plain = InternalParamIds::GetParamIndex(static_cast<uint32_t>(target));
                    const uint32_t part = plain / kSlotIdStride;
                    const uint32_t index = plain % kSlotIdStride;
                    const bool internal = InternalParamIds::IsInternalParam(static_cast<uint32_t>(target));
                    const int32_t owner = part == 1 || part == 2 ? parts[part] : 0;
                    uint32_t first = 0;
                    // Macro block of instrument 22, or the internal macro block of later ones.
                    if (repairMacroBlock && owner == -22 && !internal && index >= 1180 && index <= 1183)
                        first = 1180;
                    else if (repairInternalMacros && owner > 0 && internal && index >= 142 && index <= 145)
                        first = 142;
                    if (first != 0)
                    {
                        const uint32_t instrumentOfPart = static_cast<uint32_t>(owner < 0 ? -owner : owner);
                        if (const auto macro = InstrumentParamDescArray::FindParamIdByName(instrumentOfPart, "__Macro1"))
                        {
                            target = static_cast<int32_t>(part * kSlotIdStride + *macro + (index - first));
                            SetMapping(state, k, target, dest);
                        }
                    }
                }

                const bool filtered = familyFilter.has_value();
                if (!filtered && name == kHardwareFamily)
                {
                    if (withMappings)
                    {
                        std::string wanted = k < definitions.size() ? definitions[k].name : std::string();
                        if (k < definitions.size())
                        {
                            const std::string controller = SelectedMidiControllerName();
                            for (const auto& [controllerName, paramName] : definitions[k].layouts)
                                if (controllerName == controller)
                                    wanted = paramName;
                        }
                        if (const auto found = wanted.empty() ? std::nullopt : findTarget(wanted))
                        {
                            target = *found;
                            SetMapping(state, k, target, dest);
                        }
                        else if (!wanted.empty())
                            KLOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", wanted, "' in slot ", dest);
                    }
                    else
                        SetMapping(state, k, target, dest);
                }
                else if (!filtered && name == kPlainFamily)
                {
                    if (withMappings)
                    {
                        target = -1;
                        if (family->defaultMapping && k < definitions.size())
                        {
                            const DefaultMappingChoice choice =
                                ResolveDefaultMapping(definitions[k], config.instrumentId, static_cast<int32_t>(S));
                            if (choice.targetName.empty())
                                writeTarget(state, k, -1);
                            else if (const auto found = findTarget(choice.targetName))
                            {
                                target = *found;
                                SetMapping(state, k, target, dest);
                            }
                            else
                                KLOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", choice.targetName,
                                     "' in slot ", dest);
                        }
                        else
                        {
                            // No default for this entry: its selectors say so.
                            if (source != -1)
                                if (const auto views = config.mappingViews.find(static_cast<uint32_t>(source));
                                    views != config.mappingViews.end())
                                    for (IMappingView* view : views->second)
                                        view->ShowMappingText("-");
                            continue;
                        }
                    }
                    else if (target != -1)
                    {
                        const ParamDescriptor* descriptor = FindDescriptor(static_cast<uint32_t>(target));
                        if (descriptor != nullptr
                            && std::none_of(definitions.begin(), definitions.end(),
                                            [&](const MappedParamDef& d) { return d.name == descriptor->mName; }))
                            state.unresolvedNames.insert(descriptor->mName);
                    }
                }
                else if (withMacros || (familyFilter && static_cast<int64_t>(*familyFilter) == family->index))
                    ApplyDefaultMacroMapping(config, *family, state, k, dest, target, pending);

                // Every target is listened to; one that names no parameter is cleared.
                if (target != -1 && config.listenedIds.count(static_cast<uint32_t>(target)) == 0)
                {
                    if (mController->FindParamInterface(static_cast<uint32_t>(target)) == nullptr)
                    {
                        KLOG("common", kLogError, "Mapped Param Id not found ", target);
                        SetMapping(state, k, -1, dest);
                        continue;
                    }
                    config.listenedIds.insert(static_cast<uint32_t>(target));
                    ListenTo(static_cast<uint32_t>(target));
                }
                pending.push_back({source, target, -1, ordinal});
            }
        }
        catch (const std::exception& e)
        {
            KLOG("parameters", kLogError, "[LoadCurrentSlot] ", "mapping family ", name, ": ", e.what());
        }
    }

    // A preset load gives every macro target its range start as base value and turns the
    // amounts of older presets into the range they stand for.
    if (origin == kOriginSilentInternal)
        for (const ParamMappingConfig& table : mSlotConfigs)
            for (std::size_t m = 0; m < table.macroParamIds.size(); ++m)
            {
                const MappingFamilyState* found = table.FindMacroFamilyState(static_cast<int32_t>(m));
                if (found == nullptr)
                    continue;
                const MappingFamilyState& state = *found;
                for (std::size_t i = 0; i < state.mappingParamIds.size(); ++i)
                {
                    const int32_t v = ReadMappingValue(state.mappingParamIds[i]);
                    if (v == -1)
                        continue;
                    const int32_t target = v + (table.slot >= 1 ? table.slot * kStride : 0);
                    const int32_t minId = i < state.minValueParamIds.size() ? state.minValueParamIds[i] : -1;
                    const int32_t maxId = i < state.maxValueParamIds.size() ? state.maxValueParamIds[i] : -1;
                    const int32_t baseId = i < state.baseValueParamIds.size() ? state.baseValueParamIds[i] : -1;
                    const int32_t amountId = i < state.amountParamIds.size() ? state.amountParamIds[i] : -1;
                    if (baseId != -1 && minId != -1)
                        SetBaseValue(static_cast<uint32_t>(target), mController->GetParamFloatValue(static_cast<uint32_t>(minId)));
                    if (amountId == -1 || minId == -1 || maxId == -1)
                        continue;
                    const float amount = mController->GetParamFloatValue(static_cast<uint32_t>(amountId));
                    if (amount == 0.5f || amount == 1.0f)
                        mController->SetParamValue(
                            kOriginRefresh, static_cast<uint32_t>(amountId),
                            (mController->GetParamFloatValue(static_cast<uint32_t>(maxId))
                             - mController->GetParamFloatValue(static_cast<uint32_t>(minId)) + 1.0f)
                                * 0.5f);
                }
            }

    ReapplyPendingMappings(origin, pending);

    const std::vector<int32_t> names = config.macroNameParamIds;
    for (int32_t id : names)
        if (id != -1)
            OnMacroNameChanged(static_cast<uint32_t>(id));

    // The hardware controls show the value of what they drive.
    if (const auto hardware = config.familyStates.find(kHardwareFamily); hardware != config.familyStates.end())
        for (uint32_t source : std::vector<uint32_t>(hardware->second.sourceIds))
        {
            int32_t target = -1;
            if (source == kNoParamId || !GetSingleMappedParam(source, target) || target == -1)
                continue;
            if (const BaseParameter* driven = mController->FindParamInterface(static_cast<uint32_t>(target)))
            {
                ParamValue copy = driven->GetValue();
                mController->SetParamValue(kOriginNoMapping, source, copy);
            }
        }

    DecorateMappingViews(config);
}

void ParamMappingMgr::ApplyDefaultMacroMapping(ParamMappingConfig& config, const MappingFamily& family,
                                               MappingFamilyState& state, std::size_t k, int32_t destSlot,
                                               int32_t& target, std::vector<PendingMapping>& pending)
{
    const uint32_t S = mMappingSlot;
    uint32_t instrument = 0;
    if (mPresetManager != nullptr)
    {
        const PresetData& preset = mPresetManager->GetCurrentPreset();
        if (S == 0)
            instrument = static_cast<uint32_t>(preset.mId.mInstrumentId);
        else if (S - 1 < preset.mChildren.size())
            instrument = static_cast<uint32_t>(preset.mChildren[S - 1].mInstrumentId);
        else
            KLOG("preset", kLogInfo, "Cannot get instrument on slot ", S, " - only ", preset.mChildren.size(),
                 " slots availables");
    }
    const std::vector<DefaultMappingEntry>& defaults = mDefaultMappings.at(instrument);
    const bool hasMacro = family.index >= 0 && static_cast<std::size_t>(family.index) < defaults.size();
    const auto macroIndex = static_cast<std::size_t>(std::max(family.index, 0));
    DefaultMappingChoice choice;
    if (hasMacro && k < defaults[macroIndex].destinations.size())
        choice = ResolveDefaultMapping(defaults[macroIndex].destinations[k], config.instrumentId, static_cast<int32_t>(S));

    if (!choice.targetName.empty())
    {
        if (const auto found = FindSlotParamId(S, choice.targetName))
        {
            const auto wanted = static_cast<int32_t>(*found);
            // A target belongs to one macro entry at most.
            const std::size_t macros = MacroEditedItemCount();
            for (uint32_t t = 0; t < kSlots; ++t)
                for (std::size_t c = 0; c < macros; ++c)
                {
                    const MappingFamilyState* other = mSlotConfigs[t].FindMacroFamilyState(static_cast<int32_t>(c));
                    if (other == nullptr)
                        continue;
                    const MappingFamilyState& entries = *other;
                    for (std::size_t i = 0; i < entries.mappingParamIds.size() && i < entries.sourceIds.size(); ++i)
                    {
                        if (&entries == &state && i == k)
                            continue;
                        const int32_t stored = ReadMappingValue(entries.mappingParamIds[i]);
                        if (stored == -1 || stored + static_cast<int32_t>(t) * kStride != wanted)
                            continue;
                        KLOG("macro", kLogError, "Safety handling of parameters shared between multiple macros - should never happen");
                        const uint32_t otherSource = entries.sourceIds[i];
                        const auto position = std::count(entries.sourceIds.begin(), entries.sourceIds.begin() + static_cast<std::ptrdiff_t>(i), otherSource);
                        SetMappedParameterModel(static_cast<int32_t>(otherSource), -1, static_cast<int32_t>(position));
                        for (PendingMapping& p : pending)
                            if (p.sourceId == static_cast<int32_t>(otherSource))
                                p.target = -1;
                    }
                }
            target = wanted;
            SetMapping(state, k, target, destSlot);
        }
        else
            KLOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", choice.targetName, "' in slot ", S);
    }
    else
    {
        mMappingChanged.exchange(true, std::memory_order_acq_rel);
        if (k < state.targetIds.size())
            state.targetIds[k] = -1;
        ParamValue none = IntegerValue(-1);
        mController->SetParamValue(kOriginController, state.mappingParamIds[k], none);
        target = -1;
        if (k == 0 && family.index >= 0 && macroIndex < config.macroParamIds.size())
        {
            const uint32_t macro = config.macroParamIds[macroIndex];
            if (mController->GetParamFloatValue(macro) != 0.0f)
                mController->SetParamValue(kOriginRefresh, macro, 0.0f);
        }
    }

    // The first entry names the macro: after the naming parameter the default gives, or with
    // the default's own name.
    if (k == 0 && family.index >= 0 && macroIndex < config.macroNameParamIds.size()
        && config.macroNameParamIds[macroIndex] != -1)
    {
        std::string text = hasMacro ? defaults[macroIndex].name : std::string();
        if (hasMacro && !defaults[macroIndex].displayParamName.empty())
            if (const auto naming = FindSlotParamId(S, defaults[macroIndex].displayParamName))
                if (const BaseParameter* parameter = mController->FindParamInterface(*naming))
                    text = TextOf(parameter->GetValue());
        ParamValue name(text.data(), text.size());
        mController->SetParamValueIfChanged(kOriginController, static_cast<uint32_t>(config.macroNameParamIds[macroIndex]), name);
    }
    if (target != -1)
        ApplyDefaultMacroShape(state, k, family.index, target, choice);
}

void ParamMappingMgr::ApplyDefaultMacroShape(const MappingFamilyState& state, std::size_t k, int32_t macroIndex,
                                             int32_t target, const DefaultMappingChoice& choice)
{
    const float current = mController->GetParamFloatValue(static_cast<uint32_t>(target));
    const std::map<std::string, double> constants {{kCurrentConstant, static_cast<double>(current)}};
    auto formula = [&](const std::string& text, float fallback) { return EvaluateMappingFormula(text, constants, fallback); };
    auto write = [this](int32_t id, float value) {
        if (id == -1)
            return;
        ParamValue v(value);
        mController->SetParamValueIfChanged(kOriginRefresh, static_cast<uint32_t>(id), v);
    };
    auto role = [k](const std::vector<int32_t>& ids) { return k < ids.size() ? ids[k] : -1; };

    if (const int32_t total = role(state.totalParamIds); total != -1)
        mController->SetParamValue(kOriginRefresh, static_cast<uint32_t>(total), current);
    if (k < state.envelopes.size())
    {
        const MappingEnvelope& envelope = state.envelopes[k];
        const std::size_t xs = envelope.CountX();
        const std::size_t ys = envelope.CountY();
        auto point = [&](std::size_t i, float x, float y) {
            if (i < xs)
                write(static_cast<int32_t>(envelope.xParamIds[i]), x);
            if (i < ys)
                write(static_cast<int32_t>(envelope.yParamIds[i]), y);
        };
        if (xs > 0)
            write(envelope.stepsParamId, 1.0f / static_cast<float>(xs));
        point(0, 0.0f, formula(choice.startFormula, 0.0f));
        point(1, 1.0f, formula(choice.endFormula, 1.0f));
        if (!choice.middleYFormula.empty())
            InsertEnvelopeMidPoint(envelope, formula(choice.middleXFormula, 0.5f), formula(choice.middleYFormula, 0.5f));
        else if (!choice.pointTexts.empty())
        {
            std::vector<std::string> texts = choice.pointTexts;
            const std::size_t n = texts.size();
            texts.push_back(texts.back());
            for (std::size_t i = 0; i <= n; ++i)
            {
                float y = 0.0f;
                if (!texts[i].empty())
                {
                    try
                    {
                        y = static_cast<float>(ArithmeticExpression::Evaluate(texts[i], constants));
                    }
                    catch (const std::exception&)
                    {
                        KLOG("parameters", kLogError, "Invalid formula ", texts[i]);
                        y = -1.0f;
                    }
                }
                point(i, static_cast<float>(i) / static_cast<float>(n), y);
            }
            if (xs > 0)
                write(envelope.stepsParamId, static_cast<float>(n) / static_cast<float>(xs));
        }
    }
    // The range holds the target's current value.
    const float low = formula(choice.minFormula, 0.0f);
    const float high = formula(choice.maxFormula, 1.0f);
    if (high > low)
    {
        write(role(state.minValueParamIds), std::min(low, current));
        write(role(state.maxValueParamIds), std::max(high, current));
    }
    else
    {
        write(role(state.minValueParamIds), std::max(low, current));
        write(role(state.maxValueParamIds), std::min(high, current));
    }
    FitMacroEnvelope(macroIndex, static_cast<uint32_t>(k));
}

void ParamMappingMgr::ReapplyPendingMappings(int32_t origin, const std::vector<PendingMapping>& pending)
{
    std::set<int32_t> seen;
    std::set<uint32_t> sources;
    for (const PendingMapping& p : pending)
    {
        if (p.sourceId == -1)
            continue;
        const auto source = static_cast<uint32_t>(p.sourceId);
        int32_t mappingParamId = -1;
        MappingEntry entry;
        MappingEntryLocation location;
        const bool found = GetMappingEntry(source, static_cast<uint64_t>(p.ordinal), mappingParamId, entry, location);
        if (found && entry.amountParamId != -1 && ReadMappingValue(static_cast<uint32_t>(mappingParamId)) == -1)
            ResetMappingEntryParams(entry);
        if (p.target != -1 && seen.insert(p.target).second)
        {
            const auto target = static_cast<uint32_t>(p.target);
            const BaseParameter* parameter = mController->FindParamInterface(target);
            if (parameter == nullptr)
            {
                KLOG("common", kLogError, "Mapped Param Id not found ", p.target);
                if (found)
                {
                    ParamValue none = IntegerValue(-1);
                    mController->SetParamValueIfChanged(kOriginController, static_cast<uint32_t>(mappingParamId), none);
                }
                continue;
            }
            const ParamValue current = parameter->GetValue();
            const float currentFloat = current.IsFloat() ? current.GetFloat() : 0.0f;
            if (!found || entry.minValueParamId == -1 || entry.maxValueParamId == -1)
            {
                const ParamDescriptor* descriptor = FindDescriptor(target);
                if (descriptor != nullptr && descriptor->mNbMapping > 1)
                {
                    // The target is a macro: its source and what maps onto the source take the
                    // macro's base value.
                    ParamValue base(GetOrAddBaseValue(p.target, currentFloat));
                    std::vector<uint32_t> followers = GetParamsMappedTo(source);
                    followers.insert(followers.begin(), source);
                    for (uint32_t follower : followers)
                        mController->SetParamValueIfChanged(kOriginRefresh, follower, base);
                    OnMacroValueChanged(0, target, current);
                }
                else
                    SetTargetValue(origin, p.target, current);
            }
            else
            {
                const float low = mController->GetParamFloatValue(static_cast<uint32_t>(entry.minValueParamId));
                const float high = mController->GetParamFloatValue(static_cast<uint32_t>(entry.maxValueParamId));
                if (low < 0.0f || low > 1.0f || high < 0.0f || high > 1.0f)
                    ApplyMappedValue(origin, target, ParamValue(low));
                else
                    SetTargetValue(origin, p.target, current);
            }
        }
        RefreshMappingDisplay(source, p.target, p.ordinal);
        sources.insert(source);
    }
    for (uint32_t source : sources)
        RefreshMappingDisplayTexts(source);
}

void ParamMappingMgr::DecorateMappingViews(const ParamMappingConfig& config)
{
    const JuceKorvaneLib::MidiAssignmentConfig& midi = mController->GetCurrentMIDIConfig(false);
    for (const SlotMapping& mapping : ListSlotMappings())
    {
        const auto views = config.mappingViews.find(static_cast<uint32_t>(mapping.sourceId));
        if (views == config.mappingViews.end())
            continue;
        for (IMappingView* view : views->second)
        {
            view->SetNbDiscretizationSteps(0);
            view->SetBipolar(false);
        }
        const bool assigned = !midi.GetCCAssignmentsOfParam(mapping.sourceId, false).empty()
                              || !midi.GetRPNAssignmentsOfParam(mapping.sourceId, false, false).empty()
                              || !midi.GetRPNAssignmentsOfParam(mapping.sourceId, true, false).empty();
        if (!assigned || mapping.chainedTarget == -1 || config.instrumentId >= kInstrumentIdCount)
            continue;
        const ParamDescriptor* chained = FindDescriptor(static_cast<uint32_t>(mapping.chainedTarget));
        if (chained == nullptr)
            continue;
        const auto& bipolar = mInstrumentData[config.instrumentId].bipolarParams;
        const bool isBipolar = std::find(bipolar.begin(), bipolar.end(), chained->mName) != bipolar.end();
        const bool twoSteps = chained->mIsDiscrete && chained->GetItems().size() == 2;
        for (IMappingView* view : views->second)
        {
            if (isBipolar)
                view->SetBipolar(true);
            if (twoSteps)
                view->SetNbDiscretizationSteps(2);
            view->EnableClickIfAllowed();
        }
    }
}
} // namespace Korvane::WrapperLib
