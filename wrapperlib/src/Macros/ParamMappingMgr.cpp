#include "Macros/ParamMappingMgr.h"

#include "Macros/MappingManagerDetail.h"

#include "Macros/MacroContentPanel.h"
#include "Macros/MappingFileNames.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "VST3/controller/BaseController.h"
#include "VST3/collaborators/ControllerLookupTypes.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"
#include "xml/xml_tools.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace Korvane::WrapperLib
{
namespace
{
using MappingDetail::AttributeOf;
using MappingDetail::HasFlag;
using MappingDetail::RoleAt;
using MappingDetail::SlotOf;
using MappingDetail::ValueOf;
using MappingDetail::kHardwareFamily;
using MappingDetail::kHardwareMappingChanged;
using MappingDetail::kMacroEdited;
using MappingDetail::kMapControllerTab;
using MappingDetail::kPlainFamily;
using MappingDetail::kSlots;

// Watched parameters of slot 0.
constexpr const char* kMidiAssign = "MIDI Assign";
constexpr const char* kMidiCcSelection = "CurrentParamIdSelectedForMidiCCAssignment";
constexpr const char* kMidiControllerName = "MidiControllerName";
constexpr const char* kMapAssignModeOn = "MapAssignModeOn";
constexpr const char* kCurrentMapAssignTarget = "CurrentMapAssignTargetParamId";
constexpr const char* kControllerTabSelect1 = "ControllerTabSelect1";
constexpr const char* kSplitPointMode = "SplitPointMode";

/// Multi-part instruments: with one of them in slot 0 every instrument's own mapping file is read.
constexpr uint32_t kMultiPartInstruments[] = {1, 50, 60};




bool IsMacroDescriptor(const ParamDescriptor& descriptor)
{
    return HasFlag(descriptor, kMappable) && descriptor.mNbMapping >= 2;
}

std::string NameOf(const XmlTools::Node* node) { return std::string(node->name(), node->name_size()); }


} // namespace

ParamMappingMgr::ParamMappingMgr() { mBaseValues.reserve(100); }

ParamMappingMgr::ParamMappingMgr(BaseController* controller) : mController(controller) { mBaseValues.reserve(100); }

ParamMappingMgr::~ParamMappingMgr() = default;

// ----- Life cycle -----

bool ParamMappingMgr::Init(JuceKorvaneLib::IPresetManager* presetManager, uint32_t instrumentId)
{
    if (mInitialised || mController == nullptr)
        return true;
    mInitialised = true;
    mPresetManager = presetManager;
    mSlotConfigs[0].instrumentId = instrumentId;
    mPendingSlotConfigs[0].instrumentId = instrumentId;
    for (uint32_t slot = 0; slot < kSlots; ++slot)
    {
        mSlotConfigs[slot].slot = static_cast<int32_t>(slot);
        mPendingSlotConfigs[slot].slot = static_cast<int32_t>(slot);
    }
    InitMacroParameters(mPendingSlotConfigs[0], 0, instrumentId, MacroEditedItemCount());
    const bool result = LoadConfig();
    InitMappableParameters(mPendingSlotConfigs[0], 0, instrumentId, mMappingFamilies);

    mWatchedIds.clear();
    for (const char* name : {kMidiAssign, kMidiControllerName, kMapAssignModeOn, kMapControllerTab, kMacroEdited,
                             kCurrentMapAssignTarget})
        if (const auto id = FindSlotZeroParam(name))
            mWatchedIds.push_back(*id);
    if (const auto first = FindSlotZeroParam(kControllerTabSelect1))
        for (uint32_t i = 0; i < 3; ++i)
            mWatchedIds.push_back(*first + i);
    for (uint32_t id : mWatchedIds)
        ListenTo(id);
    return result;
}

std::size_t ParamMappingMgr::MacroEditedItemCount() const
{
    const auto id = FindSlotZeroParam(kMacroEdited);
    return id ? mController->GetParamDescriptor(*id).GetItems().size() : 0;
}

bool ParamMappingMgr::InitMacroParameters(ParamMappingConfig& config, uint32_t slot, uint32_t instrumentId,
                                          std::size_t expected)
{
    config.macroParamIds.clear();
    config.macroNameParamIds.clear();
    config.macroNames.clear();
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetDescriptors(instrumentId);
    for (const auto& [id, descriptor] : descriptors.mMappingParams)
        if (IsMacroDescriptor(*descriptor))
            config.macroParamIds.push_back(InternalParamIds::MakeSlotId(id, slot));
    for (const auto& [id, descriptor] : descriptors.mMappingParams)
        if (HasFlag(*descriptor, kIsMacroNameParam))
            config.macroNameParamIds.push_back(static_cast<int32_t>(InternalParamIds::MakeSlotId(id, slot)));

    const std::size_t macros = config.macroParamIds.size();
    if (config.macroNameParamIds.empty())
        config.macroNameParamIds.assign(macros, -1);
    const bool ok = config.macroNameParamIds.size() == macros;
    if (!ok)
    {
        KLOG("parameters", kLogError, "There is ", macros, " macro parameters, but there is ",
             config.macroNameParamIds.size(),
             " parameters to give the name of these macros. These numbers should be equal.");
        config.macroNameParamIds.resize(macros, -1);
    }
    config.macroNames.resize(macros);
    if (macros != expected)
    {
        KLOG("parameters", kLogError, "The parameter ", kMacroEdited, " has ", expected,
             " macros, but there are actually ", macros, " macro parameters defined in the XML.",
             "\n[LOG] ## (A macro is a param with mappable=\"1\" and nb_mapping=\"X\", X > 1)");
        return false;
    }
    return ok;
}

void ParamMappingMgr::InitMappableParameters(ParamMappingConfig& config, uint32_t slot, uint32_t instrumentId,
                                             const std::vector<MappingFamily>& families)
{
    config.mappableParams.clear();
    config.mappingViews.clear();
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetDescriptors(instrumentId);
    for (const auto& [index, descriptor] : descriptors.mMappingParams)
    {
        if (!HasFlag(*descriptor, kMappable))
            continue;
        const uint32_t id = InternalParamIds::MakeSlotId(index, slot);
        const auto& familyName = descriptor->mMappingParamName; // a lambda may not name a structured binding
        const auto family = std::find_if(families.begin(), families.end(), [&familyName](const MappingFamily& f) {
            return f.name == familyName;
        });
        if (family == families.end())
        {
            KLOG("parameters", kLogError, "Couldn't find parameter ", descriptor->mMappingParamName,
                 " in the list of mapped parameters for instrument ",
                 JuceKorvaneLib::GetInstrumentInfo(instrumentId).mName, ".");
            continue;
        }
        config.mappableParams[id] = {&*family, descriptor->mName, descriptor->mMappingParamName,
                                     descriptor->mNbMapping,
                                     slot == 0 ? descriptor->mMappedSlot : static_cast<int32_t>(slot)};
        config.mappingViews.try_emplace(id);
    }
    if (!config.mappableParams.empty())
        return;
    // An instrument without a mapping file has no family to map to: nothing is missing.
    if (families.empty())
    {
        KLOG("parameters", kLogInfo, "InitMappableParameters : no mapping family, nothing to map.");
        return;
    }
    if (instrumentId >= kInstrumentIdCount
        || JuceKorvaneLib::GetInstrumentInfo(instrumentId).mCategory != JuceKorvaneLib::kInstrumentCategoryEffect)
        KLOG("parameters", kLogError, "InitMappableParameters : Couldn't find any mappable parameters.");
}

bool ParamMappingMgr::LoadConfig()
{
    using namespace MappingFileNames;
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    const std::string path = resources + kFileName;
    if (!std::ifstream(path).is_open())
    {
        KLOG("parameters", kLogInfo, KORVANE_FILE, ":", __LINE__, " [LoadConfig]", " No param mapping file : ", path);
        return true;
    }
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;

    // A multi-part instrument reads the default macros of every instrument from its own file.
    const uint32_t mainInstrument = mPendingSlotConfigs[0].instrumentId;
    const bool readsInstrumentFiles = std::find(std::begin(kMultiPartInstruments), std::end(kMultiPartInstruments),
                                                mainInstrument) != std::end(kMultiPartInstruments);
    if (readsInstrumentFiles)
        for (uint32_t id = 0; id < kInstrumentIdCount; ++id)
        {
            const std::string instrumentPath = resources + JuceKorvaneLib::GetInstrumentInfo(id).mFolder + "/"
                + kInstrumentResources + "/" + kFileName;
            if (!std::ifstream(instrumentPath).is_open())
                continue;
            const XmlTools::Node* root = XmlTools::LoadRootNode(instrumentPath, document, buffer, false);
            if (root == nullptr)
                KORVANE_THROW("Error on opening mapping XML file : " + instrumentPath);
            LoadDefaultMappingMacros(root->first_node(kDefaultMappingMacro), mDefaultMappings, mInstrumentData, id);
            document.reset();
        }

    const XmlTools::Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
    if (root == nullptr)
        KORVANE_THROW("Error on opening mapping XML file : " + path);
    if (!LoadMappedParams(root, std::string(), 0))
        KORVANE_THROW("Load mapped parameter failed on file : " + path);
    document.reset();

    // Without instrument files every macro of slot 0 gets a family of its own.
    if (!readsInstrumentFiles)
        for (std::size_t k = 0; k < mPendingSlotConfigs[0].macroParamIds.size(); ++k)
        {
            MappingFamily family;
            family.name = MacroFamilyName(static_cast<int32_t>(k));
            family.kind = static_cast<int32_t>(ParamMappingType::Dest);
            family.destSlot = -2;
            family.defaultMapping = false;
            family.index = static_cast<int32_t>(k);
            family.pages.emplace_back();
            mMappingFamilies.push_back(std::move(family));
        }

    // Every controller a layout binds to must be defined.
    std::set<std::string> controllers;
    auto collect = [&controllers](const std::vector<MappedParamDef>& definitions) {
        for (const MappedParamDef& definition : definitions)
            for (const auto& layout : definition.layouts)
                controllers.insert(layout.first);
    };
    for (const auto& entries : mDefaultMappings)
        for (const DefaultMappingEntry& entry : entries)
            collect(entry.destinations);
    for (const MappingFamily& family : mMappingFamilies)
        for (const auto& page : family.pages)
            collect(page);
    for (const std::string& name : controllers)
        if (std::find(mMidiControllerNames.begin(), mMidiControllerNames.end(), name) == mMidiControllerNames.end())
            KORVANE_THROW("Midi Controller name " + name + " used in mapping.pref.xml not existing in controllers.pref.xml");
    return true;
}

bool ParamMappingMgr::LoadMappedParams(const XmlTools::Node* element, const std::string& prefix, int32_t blockIndex)
{
    using namespace MappingFileNames;
    for (const XmlTools::Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string kind = NameOf(child);
        const XmlTools::Attribute* nameAttribute = AttributeOf(child, kName);
        RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, kName, kind);
        const std::string name = ValueOf(nameAttribute);
        const std::string fullName = prefix.empty() ? name : (name.empty() ? prefix : prefix + "_" + name);

        if (kind == kBlock)
        {
            const XmlTools::Attribute* count = AttributeOf(child, kNbBlock);
            RequireAttribute(count, KORVANE_FILE, __LINE__, kNbBlock, kind);
            const unsigned long repetitions = std::stoul(ValueOf(count));
            for (unsigned long i = 0; i < repetitions; ++i)
            {
                const std::string childPrefix = repetitions == 1 ? fullName : fullName + std::to_string(i + 1);
                if (!LoadMappedParams(child, childPrefix, static_cast<int32_t>(i)))
                    return false;
            }
        }
        else if (kind == kParam)
        {
            const XmlTools::Node* byInstrument = child->first_node(kInstrument);
            const XmlTools::Node* bySlot = child->first_node(kSlot);
            const XmlTools::Node* byDest = child->first_node(kDest);
            if ((byInstrument != nullptr) + (bySlot != nullptr) + (byDest != nullptr) != 1)
            {
                KLOG("parameters", kLogError, KORVANE_FILE, ":", __LINE__, " [LoadMappedParams] ",
                     "mapping file: 'param' node must have either 'instrument' or 'slot' or 'default_param_name' as "
                     "children");
                return false;
            }
            MappingFamily family;
            family.name = fullName;
            if (const XmlTools::Attribute* flag = AttributeOf(child, kDefaultMapping))
                family.defaultMapping = XmlTools::ParseBool(ValueOf(flag), fullName, kDefaultMapping);
            const XmlTools::Attribute* destSlot = AttributeOf(child, kDestSlot);
            RequireAttribute(destSlot, KORVANE_FILE, __LINE__, kDestSlot, fullName);
            const std::string dest = ValueOf(destSlot);
            family.destSlot = dest == kCurrent ? -1 : dest == kAny ? -2 : std::stoi(dest);
            for (std::size_t slot = 0; slot < family.prefixes.size(); ++slot)
                family.prefixes[slot] = ValueOf(AttributeOf(child, (std::string(kPrefixSlot) + std::to_string(slot)).c_str()));

            // The family is in the list before its definitions are read: a failed one stays there.
            mMappingFamilies.push_back(std::move(family));
            MappingFamily& added = mMappingFamilies.back();
            bool read = true;
            if (byInstrument != nullptr)
            {
                added.kind = static_cast<int32_t>(ParamMappingType::Instrument);
                read = LoadInstrumentMappings(child, added.pages, mDefaultMappings, mInstrumentData);
            }
            else if (bySlot != nullptr)
            {
                added.kind = static_cast<int32_t>(ParamMappingType::Slot);
                std::size_t pages = 0;
                for (const XmlTools::Node* n = child->first_node(kSlot); n != nullptr; n = n->next_sibling(kSlot))
                {
                    const XmlTools::Attribute* id = AttributeOf(n, kId);
                    RequireAttribute(id, KORVANE_FILE, __LINE__, kId, kSlot);
                    pages = std::max<std::size_t>(pages, std::stoul(ValueOf(id)) + 1);
                }
                added.pages.resize(pages);
                // An id written with a minus sign reads as a huge number: the page look-up rejects it.
                for (const XmlTools::Node* n = child->first_node(kSlot); n != nullptr && read; n = n->next_sibling(kSlot))
                    read = LoadMappingNode(n, added.pages.at(std::stoul(ValueOf(AttributeOf(n, kId)))),
                                           mInstrumentData[0]);
            }
            else
            {
                added.kind = static_cast<int32_t>(ParamMappingType::Dest);
                added.destSlot = -1;
                added.index = blockIndex;
                added.pages.resize(1);
                read = LoadMappingNode(child, added.pages[0], mInstrumentData[0]);
            }
            if (!read)
                return false;
        }
        else if (kind == kDefaultMappingMacro)
            LoadDefaultMappingMacros(child, mDefaultMappings, mInstrumentData, mPendingSlotConfigs[0].instrumentId);
    }
    return true;
}

void ParamMappingMgr::SwapPendingConfig(uint32_t slot)
{
    if (slot >= kSlots)
        return;
    // The widgets registered on the live table stay registered: they keep their entries where
    // the new table has their source, and the pending table holds no widget.
    auto views = std::move(mSlotConfigs[slot].mappingViews);
    std::swap(mSlotConfigs[slot], mPendingSlotConfigs[slot]);
    for (auto& [source, list] : mSlotConfigs[slot].mappingViews)
        if (const auto kept = views.find(source); kept != views.end())
            list = std::move(kept->second);
    mPendingSlotConfigs[slot].mappingViews.clear();
    mMappingChanged.exchange(true, std::memory_order_acq_rel);
    RequestReset();
}

void ParamMappingMgr::SwapBackgroundConfig(uint32_t slot) { SwapPendingConfig(slot); }

void ParamMappingMgr::Terminate()
{
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        UnloadSlot(slot, false);
    for (uint32_t id : mWatchedIds)
        StopListening(id);
    mWatchedIds.clear();
    mPresetManager = nullptr;
    mInitialised = false;
}

// ----- Slot initialisation -----

void ParamMappingMgr::InitializeSlot(uint32_t slot)
{
    if (mController == nullptr || slot >= kSlots)
        return;
    InitializeSlot(slot, mController->GetSlotInstrument(slot));
    SwapPendingConfig(slot);
    // The names the macros hold now.
    const std::vector<int32_t> names = mSlotConfigs[slot].macroNameParamIds;
    for (int32_t id : names)
        if (id != -1)
            OnMacroNameChanged(static_cast<uint32_t>(id));
}

bool ParamMappingMgr::InitializeSlot(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlots)
        return false;
    ParamMappingConfig& pending = mPendingSlotConfigs[slot];
    mMappingSlot = slot;
    pending.familyStates.clear();
    const uint32_t recorded = slot == 0 && instrumentId == 0 ? JuceKorvaneLib::kOwnInstrumentId : instrumentId;
    if (slot != 0 && instrumentId == 0)
    {
        pending.instrumentId = 0;
        return true;
    }
    bool result = true;
    // Slot 0 keeps the tables Init built; a table that went to the live side and came back
    // empty is built again.
    const bool rebuild = slot != 0 || (pending.macroParamIds.empty() && pending.mappableParams.empty());
    if (rebuild)
    {
        const bool built = InitMacroParameters(pending, slot, recorded, MacroEditedItemCount());
        result = slot != 0 ? built : true;
        InitMappableParameters(pending, slot, recorded, mMappingFamilies);
    }
    ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(recorded);
    if (descriptors == nullptr)
    {
        pending.instrumentId = recorded;
        return result;
    }

    std::map<std::string, int64_t> kinds;
    auto kindOf = [&](const std::string& name) -> int64_t {
        if (name == kPlainFamily || name == kHardwareFamily)
            return 3;
        if (const auto found = kinds.find(name); found != kinds.end())
            return found->second;
        const auto family = std::find_if(mMappingFamilies.begin(), mMappingFamilies.end(),
                                         [&](const MappingFamily& f) { return f.name == name; });
        if (family == mMappingFamilies.end())
            KORVANE_THROW("Can't find mapping family " + name);
        const int64_t dest = family->destSlot == -1 ? static_cast<int64_t>(slot) : family->destSlot;
        // The slot goes into the high word as bits (a negative slot shifted as a signed value is
        // undefined).
        const int64_t value = static_cast<int64_t>(static_cast<uint32_t>(family->kind)
                                                   | (static_cast<uint64_t>(dest) << 32));
        kinds.emplace(name, value);
        return value;
    };
    // The other slots' live tables, searched after the pending one, in slot order.
    std::vector<uint32_t> others;
    for (uint32_t other = 0; other < kSlots; ++other)
        if (other != slot)
            others.push_back(other);

    for (const auto& [index, descriptor] : descriptors->mMappingParams)
    {
        const uint32_t id = InternalParamIds::MakeSlotId(index, slot);
        if (HasFlag(*descriptor, kIsMappingParam))
        {
            const std::string key = StripTrailingDigits(descriptor->mName);
            MappingFamilyState& state = pending.familyStates[key];
            state.mappingParamIds.push_back(id);
            state.kindAndDestSlot = kindOf(key);
            if ((state.kindAndDestSlot & 0xFFFFFFFF) != 3)
            {
                ListenTo(id);
                pending.listenedIds.insert(id);
                const int32_t position = static_cast<int32_t>(state.mappingParamIds.size() - 1);
                pending.mappingParams.try_emplace(
                    id, MappingParamRef {key, position, slot, static_cast<int32_t>(state.kindAndDestSlot >> 32)});
            }
            uint32_t source = 0;
            bool found = FindMappingSource(pending, descriptor->mName, source, static_cast<int32_t>(slot));
            for (std::size_t i = 0; !found && i < others.size(); ++i)
                found = FindMappingSource(mSlotConfigs[others[i]], descriptor->mName, source, static_cast<int32_t>(slot));
            state.sourceIds.push_back(found ? source : kNoParamId);
            continue;
        }
        const uint64_t roles = descriptor->mMappingFlags
                               & (kIsMappingAmountParam | kIsMappingAmountEnvParam | kIsMappingBaseValueParam
                                  | kIsMappingTotalValueParam | kIsMappingMinValueParam | kIsMappingMaxValueParam);
        if (roles == 0)
            continue;
        const int32_t searchSlot = static_cast<int32_t>(slot);
        uint32_t source = 0;
        const ParamMappingConfig* where = &pending;
        bool found = pending.FindMappableParam(descriptor->mMappableParamName, source, searchSlot, searchSlot);
        for (std::size_t i = 0; !found && i < others.size(); ++i)
        {
            where = &mSlotConfigs[others[i]];
            found = where->FindMappableParam(descriptor->mMappableParamName, source, searchSlot, searchSlot);
        }
        if (!found)
            continue;
        const MappableParamInfo* info = nullptr;
        for (const ParamMappingConfig* table : {static_cast<const ParamMappingConfig*>(&pending), where})
            if (const auto entry = table->mappableParams.find(source); info == nullptr && entry != table->mappableParams.end())
                info = &entry->second;
        if (info == nullptr || info->family == nullptr)
            continue;
        const std::string key = info->family->name;
        MappingFamilyState& state = pending.familyStates[key];
        state.kindAndDestSlot = kindOf(key);
        const int32_t roleId = static_cast<int32_t>(id);
        if ((roles & kIsMappingAmountParam) != 0)
            state.amountParamIds.push_back(roleId);
        else if ((roles & kIsMappingAmountEnvParam) != 0)
            AddEnvelopeParam(state, id, descriptor->GetItems().size());
        else if ((roles & kIsMappingBaseValueParam) != 0)
            state.baseValueParamIds.push_back(roleId);
        else if ((roles & kIsMappingTotalValueParam) != 0)
            state.totalParamIds.push_back(roleId);
        else if ((roles & kIsMappingMinValueParam) != 0)
            state.minValueParamIds.push_back(roleId);
        else
            state.maxValueParamIds.push_back(roleId);
    }

    // Macro names are followed by the manager itself.
    for (int32_t nameId : pending.macroNameParamIds)
        if (nameId != -1 && pending.listenedIds.insert(static_cast<uint32_t>(nameId)).second)
            ListenTo(static_cast<uint32_t>(nameId));

    if (slot != 0)
    {
        MappingFamilyState& partHardware = pending.familyStates[kHardwareFamily];
        const auto mainHardware = mSlotConfigs[0].familyStates.find(kHardwareFamily);
        const MappingFamilyState none;
        const MappingFamilyState& main = mainHardware != mSlotConfigs[0].familyStates.end() ? mainHardware->second : none;
        partHardware.totalParamIds = main.totalParamIds;
        partHardware.minValueParamIds = main.minValueParamIds;
        partHardware.maxValueParamIds = main.maxValueParamIds;
    }
    for (auto& [name, state] : pending.familyStates)
    {
        if (state.amountParamIds.size() != state.envelopes.size())
            KORVANE_THROW("Inconsistency between macro amount and envelopes size");
        const std::size_t n = state.mappingParamIds.size();
        state.amountParamIds.resize(n, -1);
        state.targetIds.resize(n, -1);
        state.baseValueParamIds.resize(n, -1);
        state.totalParamIds.resize(n, -1);
        state.envelopes.resize(n);
    }
    // The targets the mapping parameters hold now.
    for (auto& [name, state] : pending.familyStates)
        for (std::size_t i = 0; i < state.mappingParamIds.size(); ++i)
        {
            const auto ref = pending.mappingParams.find(state.mappingParamIds[i]);
            if (ref != pending.mappingParams.end())
                state.targetIds[i] = TargetOf(ReadMappingValue(state.mappingParamIds[i]), ref->second.destSlot);
        }
    pending.instrumentId = recorded;
    return result;
}

void ParamMappingMgr::AddEnvelopeParam(MappingFamilyState& state, uint32_t id, std::size_t valueNames)
{
    if (state.envelopes.empty())
    {
        state.pointsPerEnvelope = static_cast<int32_t>(valueNames);
        state.envelopes.push_back({});
        state.envelopes.back().nbPoints = static_cast<int64_t>(valueNames);
    }
    else if (state.envelopes.back().filled == 2 * state.envelopes.back().nbPoints + 1)
    {
        state.envelopes.push_back({});
        state.envelopes.back().nbPoints = state.pointsPerEnvelope;
    }
    MappingEnvelope& envelope = state.envelopes.back();
    const int64_t position = envelope.filled++;
    if (position == 0)
        envelope.stepsParamId = static_cast<int32_t>(id);
    else if (position <= envelope.nbPoints && position - 1 < static_cast<int64_t>(MappingEnvelope::kMaxPoints))
        envelope.xParamIds[static_cast<std::size_t>(position - 1)] = id;
    else if (const int64_t y = position - 1 - envelope.nbPoints; y >= 0 && y < static_cast<int64_t>(MappingEnvelope::kMaxPoints))
        envelope.yParamIds[static_cast<std::size_t>(y)] = id;
}

bool ParamMappingMgr::FindMappingSource(const ParamMappingConfig& config, const std::string& name, uint32_t& sourceId,
                                        int32_t slot) const
{
    const std::string stem = StripTrailingDigits(name);
    auto number = [](const std::string& text) -> int64_t {
        const std::string digits = text.substr(StripTrailingDigits(text).size());
        return digits.empty() ? 0 : std::stoll(digits);
    };
    bool found = false;
    for (const auto& [id, info] : config.mappableParams)
    {
        if (info.slot >= 0 && info.slot != slot)
            continue;
        bool match = info.mappingParamName == name;
        if (!match && info.nbMapping > 1 && StripTrailingDigits(info.mappingParamName) == stem)
        {
            const int64_t offset = number(name) - number(info.mappingParamName);
            match = offset >= 0 && offset < static_cast<int64_t>(info.nbMapping);
        }
        // Deterministic among several matches: the smallest id.
        if (match && (!found || id < sourceId))
        {
            sourceId = id;
            found = true;
        }
    }
    return found;
}

// ----- Reactions -----

void ParamMappingMgr::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (mController == nullptr || origin == 6 || origin == 8)
        return;
    const float number = value.IsFloat() ? value.GetFloat() : 0.0f;
    const auto is = [this, id](const char* name) {
        const auto found = FindSlotZeroParam(name);
        return found && *found == id;
    };
    if (is(kMapAssignModeOn))
    {
        if (number > 0.0f)
        {
            if (const auto assign = FindSlotZeroParam(kMidiAssign))
                mController->SetParamValue(kOriginController, *assign, 0.0f);
            if (const auto selection = FindSlotZeroParam(kMidiCcSelection))
                mController->SetParamValue(kOriginController, *selection, -1.0f);
            mAssignSourceId = -1;
        }
        mMappingInProgress = number > 0.0f;
        if (mCurrentSlot < kSlots)
            for (const SlotMapping& mapping : ListSlotMappings())
            {
                const auto views = mSlotConfigs[mCurrentSlot].mappingViews.find(static_cast<uint32_t>(mapping.sourceId));
                if (views != mSlotConfigs[mCurrentSlot].mappingViews.end())
                    for (IMappingView* view : views->second)
                        view->ShowMappingIndicator(mMappingInProgress);
            }
        return;
    }
    if (is(kMacroEdited) && origin > 10)
    {
        SetCurrentMapAssignTarget(-1);
        if (mMacroContentPanel != nullptr)
            mMacroContentPanel->UpdateContent();
    }
    if (is(kMidiAssign))
    {
        if (number > 0.0f)
            SetMappingInProgress(false);
        if (mMacroContentPanel != nullptr)
            mMacroContentPanel->UpdateMacroEnablement();
        return;
    }
    if (is(kMidiControllerName))
    {
        if (origin != kOriginSilentInternal && !mGuiReloading)
        {
            mReloadingControllerMapping = true;
            UpdateCurrentSlot(0, {});
            mReloadingControllerMapping = false;
        }
        return;
    }
    if (is(kMapControllerTab))
    {
        if (origin == kOriginSilentInternal || mGuiReloading)
            return;
        if (origin == kOriginHostMidi)
        {
            SetSplitPointMode(number > 0.5f);
            mSlotConfigs[0].slotButtonHeld = number > 0.5f;
            return;
        }
        const uint32_t slot = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(number * 3.0f), 0, 2));
        if (slot != mCurrentSlot)
        {
            mCurrentSlot = slot;
            mMappingSlot = slot;
            if (mPresetManager != nullptr && !mPresetManager->IsLoadingPreset() && !mPresetManager->IsLoaderFillingBackground())
                LoadCurrentSlot(kOriginController, false, false, slot);
            if (mMacroContentPanel != nullptr)
                mMacroContentPanel->UpdateContent();
            SetMappingInProgress(false);
            if (OutputHWManager* keyboard = mController->GetOutputHWManager())
                keyboard->OnControllerTabChanged();
        }
        return;
    }
    if (is(kMacroEdited) || is(kCurrentMapAssignTarget))
        return;
    if (const auto first = FindSlotZeroParam(kControllerTabSelect1); first && id >= *first && id < *first + 3)
    {
        const auto tab = FindSlotZeroParam(kMapControllerTab);
        if (tab && value.IsFloat())
            OnSlotButton(id - *first, number, *tab);
        return;
    }

    for (uint32_t slot = 0; slot < kSlots; ++slot)
    {
        const auto ref = mSlotConfigs[slot].mappingParams.find(id);
        if (ref == mSlotConfigs[slot].mappingParams.end() || ref->second.slot >= kSlots)
            continue;
        int32_t raw = -1;
        if (value.IsData() && value.GetSize() >= sizeof(raw))
            std::memcpy(&raw, value.GetData(), sizeof(raw));
        auto& states = mSlotConfigs[ref->second.slot].familyStates;
        const auto state = states.find(ref->second.familyName);
        if (state == states.end() || ref->second.index < 0
            || static_cast<std::size_t>(ref->second.index) >= state->second.targetIds.size())
            continue;
        state->second.targetIds[static_cast<std::size_t>(ref->second.index)] = TargetOf(raw, ref->second.destSlot);
        mMappingChanged.exchange(true, std::memory_order_acq_rel);
    }
    if (uint32_t slot = SlotOf(id); slot < kSlots)
    {
        const auto& names = mSlotConfigs[slot].macroNameParamIds;
        if (std::find(names.begin(), names.end(), static_cast<int32_t>(id)) != names.end())
            OnMacroNameChanged(id);
    }
}

void ParamMappingMgr::OnSlotButton(uint32_t button, float value, uint32_t tab)
{
    if (mMappingInProgress)
    {
        KLOG("gui", kLogNotice, "Cannot process hw event to select slot : mapping in progress");
    }
    else if (value == 1.0f)
    {
        mSlotConfigs[button].slotButtonHeld = true;
        SetSplitPointMode(true);
        if (mSlotConfigs[1].slotButtonHeld && mSlotConfigs[2].slotButtonHeld)
            mBothSlotButtonsHeld = true;
    }
    else if (value == 0.0f)
    {
        if (!mSlotConfigs[button].slotButtonHeld)
            return;
        mSlotConfigs[button].slotButtonHeld = false;
        SetSplitPointMode(false);
        mHeldButtonIds.clear();
        const bool anyHeld = std::any_of(mSlotConfigs.begin(), mSlotConfigs.end(),
                                         [](const ParamMappingConfig& config) { return config.slotButtonHeld; });
        if (mBothSlotButtonsHeld)
            mBothSlotButtonsHeld = anyHeld;
        else if (mSlotButtonsLatched)
            mSlotButtonsLatched = anyHeld;
        else if (mPresetManager != nullptr)
        {
            // Reached from a parameter notification: a missing browser is logged, not thrown.
            if (JuceKorvaneLib::PresetBrowserController* browser = mPresetManager->FindPresetBrowserController())
                SelectSlotFromHwEvent(static_cast<int32_t>(mCurrentSlot), static_cast<int32_t>(button),
                                      [browser](int32_t from, int32_t to) { return browser->AcceptSlotSwitch(from, to); });
            else
                KLOG("gui", kLogError, "The preset Browser Controller hasn't been created yet");
        }
    }
    // Its listeners learn the current slot again.
    mController->SetParamValue(kOriginController, tab, mController->GetParamFloatValue(tab));
}

int32_t ParamMappingMgr::TargetOf(int32_t raw, int32_t destSlot)
{
    if (raw == -1)
        return -1;
    if (destSlot == -2)
        return raw;
    return raw + destSlot * static_cast<int32_t>(kSlotIdStride);
}

void ParamMappingMgr::UnloadSlot(uint32_t slot, bool noInstrument)
{
    if (slot >= kSlots)
        return;
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->RebindToMainSlot(slot);
    ParamMappingConfig& live = mSlotConfigs[slot];
    for (auto& [source, views] : live.mappingViews)
        for (IMappingView* view : views)
            view->ShowMappingText({});
    auto dropBaseValue = [this](uint32_t id) {
        mBaseValues.erase(std::remove_if(mBaseValues.begin(), mBaseValues.end(),
                                         [id](const TargetValue& entry) { return entry.mParamId == id; }),
                          mBaseValues.end());
    };
    for (uint32_t id : live.listenedIds)
    {
        StopListening(id);
        dropBaseValue(id);
    }
    for (const auto& [id, ref] : live.mappingParams)
        StopListening(id);
    live.mappingParams.clear();
    live.listenedIds.clear();
    live.familyStates.clear();
    live.macroParamIds.clear();
    live.macroNameParamIds.clear();
    live.macroNames.clear();

    if (mController == nullptr)
        return;
    for (uint32_t t = 0; t < kSlots; ++t)
    {
        ParamMappingConfig& table = mSlotConfigs[t];
        for (auto& [name, state] : table.familyStates)
            for (std::size_t i = 0; i < state.mappingParamIds.size(); ++i)
            {
                const int32_t v = ReadMappingValue(state.mappingParamIds[i]);
                const ParamDescriptor* source =
                    i < state.sourceIds.size() ? FindDescriptor(state.sourceIds[i]) : nullptr;
                const bool mainMacro = noInstrument && t == 0 && source != nullptr && IsMacroDescriptor(*source);
                if (v == -1)
                    continue;
                const uint32_t targetSlot = SlotOf(static_cast<uint32_t>(v));
                if (targetSlot != slot && !mainMacro)
                    continue;
                mMappingChanged.exchange(true, std::memory_order_acq_rel);
                if (i < state.targetIds.size())
                    state.targetIds[i] = -1;
                const int32_t none = -1;
                ParamValue cleared(&none, sizeof(none));
                mController->SetParamValue(kOriginController, state.mappingParamIds[i], cleared);
            }
        for (auto it = table.listenedIds.begin(); it != table.listenedIds.end();)
        {
            if (SlotOf(*it) == slot)
            {
                StopListening(*it);
                dropBaseValue(*it);
                it = table.listenedIds.erase(it);
            }
            else
                ++it;
        }
    }
}

// ----- Look-ups -----

bool ParamMappingMgr::CheckSlot(uint32_t id, uint32_t& slot) const
{
    slot = SlotOf(id);
    if (slot < kSlots)
        return true;
    KLOG("internal", kLogError, "ParameterDescriptors:759 [GetSlotIdFromParamId] out of range slot id ",
         "\n[LOG] ## outSlotId = ", slot, "\n[LOG] ## mSlotNb = ", kSlots);
    return false;
}

std::optional<uint32_t> ParamMappingMgr::FindSlotZeroParam(const std::string& name) const
{
    if (mController == nullptr)
        return std::nullopt;
    const auto id = mController->GetReservedParamId(0, name);
    if (!id || mController->FindParamInterface(*id) == nullptr)
        return std::nullopt;
    return id;
}

int32_t ParamMappingMgr::ReadMappingValue(uint32_t id) const
{
    if (mController == nullptr)
        return -1;
    const BaseController::ParamData data = mController->GetParamDataValue(id);
    int32_t value = -1;
    if (data.mValid && data.mSize >= sizeof(value))
        std::memcpy(&value, data.mData, sizeof(value));
    return value;
}

const ParamDescriptor* ParamMappingMgr::FindDescriptor(uint32_t id) const
{
    if (mController == nullptr || id == kNoParamId)
        return nullptr;
    const uint32_t slot = SlotOf(id);
    if (slot >= kSlots)
        return nullptr;
    const ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(mController->GetSlotInstrument(slot));
    if (table == nullptr)
        return nullptr;
    const uint32_t index = InternalParamIds::GetIndexInSlot(id);
    const auto& list = InternalParamIds::IsInternalParam(id) ? table->mInternalParamDescriptors : table->mVstParamDescriptors;
    return index < list.size() ? &list[index] : nullptr;
}

void ParamMappingMgr::ListenTo(uint32_t id)
{
    if (mController == nullptr || mListenedParams.count(id) != 0)
        return;
    try
    {
        mController->AddParamListener(id, this);
    }
    catch (const std::exception& e)
    {
        KLOG("parameters", kLogError, "The mapping manager cannot listen to parameter ", id, ": ", e.what());
    }
}

void ParamMappingMgr::StopListening(uint32_t id) { StopListeningToParam(id); }

bool ParamMappingMgr::GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const
{
    int32_t found = -1;
    const bool mapped = GetMappedParam(paramId, found, static_cast<uint64_t>(index));
    if (mapped)
        target = static_cast<uint32_t>(found);
    return mapped;
}

bool ParamMappingMgr::GetMappedParam(uint32_t source, int32_t& target, uint64_t index) const
{
    if (mMappingSlot >= kSlots)
        return false;
    for (const ParamMappingConfig& config : mSlotConfigs)
        if (const auto info = config.mappableParams.find(source); info != config.mappableParams.end())
            return ResolveMappingTarget(source, info->second, target, index);
    return false;
}

bool ParamMappingMgr::ResolveMappingTarget(uint32_t source, const MappableParamInfo& info, int32_t& target,
                                           uint64_t index) const
{
    if (index >= info.nbMapping || info.family == nullptr)
        return false;
    const uint32_t slot = info.slot < 0 ? mMappingSlot : static_cast<uint32_t>(info.slot);
    if (slot >= kSlots)
        return false;
    const auto& states = mSlotConfigs[slot].familyStates;
    const auto state = states.find(info.family->name);
    if (state == states.end())
        return false;
    uint64_t seen = 0;
    for (std::size_t i = 0; i < state->second.sourceIds.size(); ++i)
    {
        if (state->second.sourceIds[i] != source || seen++ != index)
            continue;
        int32_t v = ReadMappingValue(state->second.mappingParamIds[i]);
        if (v != -1)
        {
            const int32_t dest = info.family->destSlot == -1 ? static_cast<int32_t>(slot) : info.family->destSlot;
            v = TargetOf(v, dest);
        }
        target = v;
        return v != -1;
    }
    return false;
}

bool ParamMappingMgr::GetSingleMappedParam(uint32_t source, int32_t& target) const
{
    target = -1;
    if (mMappingSlot >= kSlots)
        return false;
    for (const ParamMappingConfig& config : mSlotConfigs)
    {
        const auto info = config.mappableParams.find(source);
        if (info == config.mappableParams.end() || info->second.nbMapping >= 2)
            continue;
        return ResolveMappingTarget(source, info->second, target, 0);
    }
    return false;
}

std::vector<uint32_t> ParamMappingMgr::GetParamsMappedTo(uint32_t target) const
{
    std::vector<uint32_t> sources;
    uint32_t slot = 0;
    if (!CheckSlot(target, slot))
        return sources;
    std::vector<uint32_t> ids;
    for (const auto& [id, info] : mSlotConfigs[slot].mappableParams)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids)
    {
        const MappableParamInfo& info = mSlotConfigs[slot].mappableParams.at(id);
        for (uint64_t k = 0; k < info.nbMapping; ++k)
        {
            int32_t found = -1;
            if (GetMappedParam(id, found, k) && static_cast<uint32_t>(found) == target)
                sources.push_back(id);
        }
    }
    return sources;
}

std::vector<ParamMappingMgr::MappingRecord> ParamMappingMgr::GetMappingsOfParam(uint32_t target) const
{
    MappingEntryList entries;
    GetMappingsOfParam(static_cast<int32_t>(target), entries);
    std::vector<MappingRecord> records;
    records.reserve(entries.size());
    for (const MappingEntry& entry : entries)
        records.push_back({static_cast<uint32_t>(entry.sourceId), target, 0.0f});
    return records;
}

namespace
{
// Element `position` of a role vector; -1 when the family has no such role.

// The role parameters and envelope of the entry at `position` of a family state.
void ReadEntryRoles(const MappingFamilyState& state, std::size_t position, MappingEntry& entry)
{
    entry.baseValueParamId = RoleAt(state.baseValueParamIds, position);
    entry.totalParamId = RoleAt(state.totalParamIds, position);
    entry.minValueParamId = RoleAt(state.minValueParamIds, position);
    entry.maxValueParamId = RoleAt(state.maxValueParamIds, position);
    entry.amountParamId = RoleAt(state.amountParamIds, position);
    entry.envelope = position < state.envelopes.size() ? state.envelopes[position] : MappingEnvelope {};
}

// The position of the index-th occurrence of `source` in a state's sources.
std::optional<std::size_t> NthSourcePosition(const MappingFamilyState& state, uint32_t source, uint64_t index)
{
    uint64_t seen = 0;
    for (std::size_t i = 0; i < state.sourceIds.size(); ++i)
        if (state.sourceIds[i] == source && seen++ == index)
            return i;
    return std::nullopt;
}
} // namespace

void ParamMappingMgr::GetMappingsOfParam(int32_t target, MappingEntryList& entries) const
{
    for (uint32_t i = 0; i < kSlots; ++i)
        for (const auto& [name, state] : mSlotConfigs[i].familyStates)
            for (std::size_t j = 0; j < state.targetIds.size() && j < state.sourceIds.size(); ++j)
            {
                if (state.targetIds[j] != target)
                    continue;
                const uint32_t source = state.sourceIds[j];
                if ((state.kindAndDestSlot & 0xFFFFFFFF) == static_cast<int64_t>(ParamMappingType::Slot))
                {
                    const auto info = mSlotConfigs[0].mappableParams.find(source);
                    if (info == mSlotConfigs[0].mappableParams.end())
                        continue;
                    const int32_t recorded = info->second.slot < 0 ? static_cast<int32_t>(i) : info->second.slot;
                    if (recorded != static_cast<int32_t>(mCurrentSlot))
                        continue;
                }
                if (source == kNoParamId)
                    continue;
                if (entries.size() == entries.capacity())
                    return;
                MappingEntry& entry = entries.emplace_back();
                entry.sourceId = static_cast<int32_t>(source);
                ReadEntryRoles(state, j, entry);
            }
}

bool ParamMappingMgr::GetMappingEntry(uint32_t source, uint64_t index, int32_t& mappingParamId, MappingEntry& entry,
                                      MappingEntryLocation& location)
{
    uint32_t slot = 0;
    if (mMappingSlot >= kSlots || !CheckSlot(source, slot))
        return false;
    const auto& table = mSlotConfigs[slot].mappableParams;
    const auto info = table.find(source);
    if (info == table.end() || info->second.family == nullptr || index >= info->second.nbMapping)
        return false;
    auto& states = mSlotConfigs[mMappingSlot].familyStates;
    const auto state = states.find(info->second.family->name);
    if (state == states.end())
        return false;
    const auto position = NthSourcePosition(state->second, source, index);
    if (!position || *position >= state->second.mappingParamIds.size())
        return false;
    mappingParamId = static_cast<int32_t>(state->second.mappingParamIds[*position]);
    entry.sourceId = static_cast<int32_t>(source);
    if (*position < state->second.amountParamIds.size())
        ReadEntryRoles(state->second, *position, entry);
    else
        entry.amountParamId = -1;
    location = {&state->second, *position};
    return true;
}

int32_t ParamMappingMgr::GetHardwareMappedParam(int32_t macroIndex) const
{
    const auto& zero = mSlotConfigs[0];
    const auto hardwareZero = zero.familyStates.find(kHardwareFamily);
    if (hardwareZero == zero.familyStates.end() || hardwareZero->second.mappingParamIds.empty() || macroIndex < 0
        || static_cast<std::size_t>(macroIndex) >= zero.macroParamIds.size() || mMappingSlot >= kSlots)
        return -1;
    const int32_t macro = static_cast<int32_t>(zero.macroParamIds[static_cast<std::size_t>(macroIndex)]);
    const auto& mappingIds = hardwareZero->second.mappingParamIds;
    const auto position = std::find_if(mappingIds.begin(), mappingIds.end(),
                                       [&](uint32_t id) { return ReadMappingValue(id) == macro; });
    if (position == mappingIds.end())
        return -1;
    const std::size_t i = static_cast<std::size_t>(position - mappingIds.begin());
    const auto& states = mSlotConfigs[mMappingSlot].familyStates;
    const auto hardware = states.find(kHardwareFamily);
    if (hardware == states.end() || i >= hardware->second.sourceIds.size())
        return -1;
    int32_t control = -1;
    int32_t target = -1;
    if (!GetSingleMappedParam(hardware->second.sourceIds[i], control) || control == -1
        || !GetSingleMappedParam(static_cast<uint32_t>(control), target))
        return -1;
    return target;
}

bool ParamMappingMgr::IsMappedToMacro(uint32_t id) const
{
    uint32_t slot = 0;
    if (!CheckSlot(id, slot) || mSlotConfigs[slot].mappableParams.count(id) == 0)
        return false;
    int32_t target = -1;
    GetMappedParam(id, target, 0);
    if (target == -1)
        return false;
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<uint32_t>(target));
    return descriptor != nullptr && descriptor->mNbMapping > 1;
}

bool ParamMappingMgr::IsMappedToPlainParam(uint32_t id) const
{
    uint32_t slot = 0;
    if (!CheckSlot(id, slot) || mSlotConfigs[slot].mappableParams.count(id) == 0)
        return false;
    int32_t target = -1;
    GetMappedParam(id, target, 0);
    if (target == -1)
        return mCurrentSlot == 0;
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<uint32_t>(target));
    return descriptor == nullptr || !HasFlag(*descriptor, kMappable);
}

bool ParamMappingMgr::GetMacroNumber(uint32_t id, int32_t& number) const
{
    // A chain of single targets ends within a few steps; the bound keeps a loop of mappings
    // from recursing for ever.
    for (int step = 0; step < 8; ++step)
    {
        uint32_t slot = 0;
        if (!CheckSlot(id, slot))
            return false;
        const auto& macros = mSlotConfigs[slot].macroParamIds;
        if (const auto found = std::find(macros.begin(), macros.end(), id); found != macros.end())
        {
            number = static_cast<int32_t>(found - macros.begin()) + 1;
            return true;
        }
        int32_t target = -1;
        if (!GetSingleMappedParam(id, target) || target == -1)
            return false;
        id = static_cast<uint32_t>(target);
    }
    return false;
}

bool ParamMappingMgr::GetMacroIndex(uint32_t id, int32_t& index) const { return GetMacroNumber(id, index); }

void ParamMappingMgr::CollectAllSourceIds(std::set<uint32_t>& ids) const
{
    ids.clear();
    for (const ParamMappingConfig& config : mSlotConfigs)
        for (const auto& [name, state] : config.familyStates)
            ids.insert(state.sourceIds.begin(), state.sourceIds.end());
}

void ParamMappingMgr::CollectMacroParamIds(std::unordered_set<uint32_t>& ids) const
{
    ids.clear();
    for (const ParamMappingConfig& config : mSlotConfigs)
        ids.insert(config.macroParamIds.begin(), config.macroParamIds.end());
}

std::vector<ParamMappingMgr::SlotMapping> ParamMappingMgr::ListSlotMappings() const
{
    std::vector<SlotMapping> mappings;
    if (mMappingSlot >= kSlots)
        return mappings;
    for (const auto& [name, state] : mSlotConfigs[mMappingSlot].familyStates)
    {
        if (name == kPlainFamily)
            continue;
        if (name == kHardwareFamily)
        {
            int32_t ordinal = 0;
            int32_t previous = -1;
            for (uint32_t source : state.sourceIds)
            {
                const auto s = static_cast<int32_t>(source);
                ordinal = (previous != -1 && previous == s) ? ordinal + 1 : 0;
                previous = s;
                int32_t target = -1;
                GetSingleMappedParam(source, target);
                int32_t chained = -1;
                if (target != -1)
                    GetSingleMappedParam(static_cast<uint32_t>(target), chained);
                mappings.push_back({s, target, target == -1 ? -1 : chained, ordinal});
            }
            continue;
        }
        for (std::size_t i = 0; i < state.sourceIds.size() && i < state.mappingParamIds.size(); ++i)
            mappings.push_back({static_cast<int32_t>(state.sourceIds[i]), ReadMappingValue(state.mappingParamIds[i]), -1,
                                static_cast<int32_t>(i)});
    }
    return mappings;
}

// ----- Views -----

std::string ParamMappingMgr::GetParamDisplayName(int32_t id, bool prefixed) const
{
    if (id == -1)
        return {};
    const ParamDescriptor* descriptor = FindDescriptor(static_cast<uint32_t>(id));
    if (descriptor == nullptr)
        return {};
    std::string name = descriptor->mDisplayName.empty() ? descriptor->mName : descriptor->mDisplayName;
    const uint32_t slot = SlotOf(static_cast<uint32_t>(id));
    // A macro of a part shows the name its owner gave it.
    if (IsMacroDescriptor(*descriptor) && slot < kSlots)
    {
        const auto& config = mSlotConfigs[slot];
        const auto found = std::find(config.macroParamIds.begin(), config.macroParamIds.end(), static_cast<uint32_t>(id));
        if (found != config.macroParamIds.end())
        {
            const std::string& given = config.macroNames[static_cast<std::size_t>(found - config.macroParamIds.begin())];
            if (!given.empty())
                name = given;
        }
    }
    if (!prefixed || name.empty() || slot == 0)
        return name;
    return "P" + std::to_string(slot) + " " + name;
}

void ParamMappingMgr::RefreshMappingDisplay(uint32_t sourceId, int32_t targetId, int32_t ordinal)
{
    if (sourceId == kNoParamId)
        return;
    uint32_t slot = 0;
    if (!CheckSlot(sourceId, slot))
        return;
    const ParamMappingConfig& config = mSlotConfigs[slot];
    const auto info = config.mappableParams.find(sourceId);
    if (info == config.mappableParams.end())
        return;
    std::string text;
    std::string prefix;
    if (targetId != -1)
    {
        uint32_t targetSlot = 0;
        if (CheckSlot(static_cast<uint32_t>(targetId), targetSlot))
        {
            if (info->second.family != nullptr)
                prefix = info->second.family->prefixes[targetSlot];
            text = GetParamDisplayName(targetId, false);
        }
    }
    const auto views = config.mappingViews.find(sourceId);
    if (views == config.mappingViews.end())
        return;
    const uint32_t shown = targetId != -1 ? static_cast<uint32_t>(targetId) : sourceId;
    const ParamDescriptor* shownDescriptor = FindDescriptor(shown);
    for (IMappingView* view : views->second)
    {
        bool labelled = false;
        // A view of any entry of a macro shows the macro's name, also when the refresh is for
        // no entry in particular (a renamed macro).
        const bool macroName = view->GetMappingIndex() == -1 && info->second.nbMapping > 1;
        if (view->GetMappingIndex() != ordinal || macroName)
        {
            if (!macroName && (view->GetMappingIndex() != -1 || info->second.nbMapping == 0))
                labelled = true;
            else if (macroName)
            {
                std::string name;
                if (mMappingSlot < kSlots)
                {
                    const ParamMappingConfig& processed = mSlotConfigs[mMappingSlot];
                    const auto found =
                        std::find(processed.macroParamIds.begin(), processed.macroParamIds.end(), sourceId);
                    if (found != processed.macroParamIds.end())
                        name = processed.macroNames[static_cast<std::size_t>(found - processed.macroParamIds.begin())];
                }
                if (name.empty())
                    if (const ParamDescriptor* source = FindDescriptor(sourceId))
                        name = source->mDisplayName;
                view->ShowMappingText(name);
                labelled = true;
            }
        }
        if (!labelled)
        {
            view->ShowMappingText(view->ShowsPrefix() && !text.empty() ? prefix + text : text);
            view->SetParamDefined(!text.empty());
        }
        if (shownDescriptor != nullptr && shownDescriptor->mNbMapping >= 2)
            NotifyAnyMappingAssigned(*view, *shownDescriptor);
    }
}

void ParamMappingMgr::OnMacroNameChanged(uint32_t paramId)
{
    uint32_t slot = 0;
    if (!CheckSlot(paramId, slot) || mGuiReloading)
        return;
    const ParamDescriptor* descriptor = FindDescriptor(paramId);
    if (descriptor == nullptr || !HasFlag(*descriptor, kIsMacroNameParam))
        return;
    ParamMappingConfig& config = mSlotConfigs[slot];
    const auto found =
        std::find(config.macroNameParamIds.begin(), config.macroNameParamIds.end(), static_cast<int32_t>(paramId));
    if (found == config.macroNameParamIds.end())
        return;
    const auto k = static_cast<std::size_t>(found - config.macroNameParamIds.begin());
    mMacrosDirty = true;
    std::string name;
    if (mController != nullptr)
    {
        if (const BaseParameter* parameter = mController->FindParamInterface(paramId))
        {
            const ParamValue& value = parameter->GetValue();
            if (value.IsFloat())
            {
                const float f = value.GetFloat();
                char bytes[sizeof(f)];
                std::memcpy(bytes, &f, sizeof(f));
                name.assign(bytes, strnlen(bytes, sizeof(bytes)));
            }
            else
            {
                const auto* bytes = reinterpret_cast<const char*>(value.GetData());
                name.assign(bytes, strnlen(bytes, value.GetSize()));
            }
        }
    }
    if (k >= config.macroNames.size() || k >= config.macroParamIds.size())
        return;
    config.macroNames[k] = name;
    const uint32_t macro = config.macroParamIds[k];
    RefreshMappingDisplay(macro, -1, -1);
    for (const MappingRecord& entry : GetMappingsOfParam(macro))
    {
        RefreshMappingDisplay(entry.mSourceId, static_cast<int32_t>(macro), -1);
        const std::vector<uint32_t> above = GetParamsMappedTo(entry.mSourceId);
        if (!above.empty())
            RefreshMappingDisplay(above.front(), static_cast<int32_t>(entry.mSourceId), -1);
    }
}

void ParamMappingMgr::SetGuiReloading(bool reloading)
{
    mGuiReloading = reloading;
    for (const SlotMapping& mapping : ListSlotMappings())
        RefreshMappingDisplay(static_cast<uint32_t>(mapping.sourceId), mapping.target, mapping.ordinal);
    if (mCurrentSlot >= kSlots)
        return;
    const std::vector<int32_t> names = mSlotConfigs[mCurrentSlot].macroNameParamIds;
    for (int32_t id : names)
        if (id != -1)
            OnMacroNameChanged(static_cast<uint32_t>(id));
}

void ParamMappingMgr::SelectSlotFromHwEvent(int32_t from, int32_t to, const std::function<bool(int32_t, int32_t)>& accept)
{
    if (mController == nullptr)
    {
        // Without a controller only the controlled-part tab follows.
        if (accept && accept(from, to))
            mCurrentTab = to;
        return;
    }
    const auto tab = FindSlotZeroParam(kMapControllerTab);
    if (!tab)
    {
        if (accept && accept(from, to))
            mCurrentTab = to;
        return;
    }
    mHwSlotChangeInProgress = true;
    const bool accepted = accept && accept(from, to);
    mHwSlotChangeInProgress = false;
    if (!accepted)
        return;
    mCurrentTab = to;
    KLOG("gui", kLogInfo, "Process hw event to select slot - idx = ", to);
    mController->SetParamValue(kOriginController, *tab, static_cast<float>(to) * 0.5f);
}

// ----- Assign mode and the edited macro -----

void ParamMappingMgr::SetCurrentMapAssignTarget(int32_t id)
{
    if (const auto target = FindSlotZeroParam(kCurrentMapAssignTarget))
        mController->SetParamValue(kOriginController, *target,
                                   id == -1 ? -1.0f : static_cast<float>(static_cast<uint32_t>(id)));
}

void ParamMappingMgr::SetMappingInProgress(bool inProgress)
{
    if (const auto mode = FindSlotZeroParam(kMapAssignModeOn))
    {
        const bool wasOn = mMappingInProgress;
        mController->SetParamValue(kOriginController, *mode, inProgress ? 1.0f : 0.0f);
        // The panel ends the mode through here again: it is told only when the mode goes off.
        if (mMacroContentPanel != nullptr && !inProgress && wasOn)
            mMacroContentPanel->QuitAssignMode();
    }
    else
        mMappingInProgress = inProgress; // no parameter to follow: the flag alone
}

void ParamMappingMgr::SetSplitPointMode(bool on)
{
    if (const auto mode = FindSlotZeroParam(kSplitPointMode))
        mController->SetParamValue(kOriginController, *mode, on ? 1.0f : 0.0f);
}

int32_t ParamMappingMgr::GetEditedMacroIndex() const
{
    const auto id = FindSlotZeroParam(kMacroEdited);
    if (!id)
        return -1;
    const auto items = static_cast<int32_t>(mController->GetParamDescriptor(*id).GetItems().size());
    if (items < 1)
        return 0;
    const int32_t index = static_cast<int32_t>(mController->GetParamFloatValue(*id) * static_cast<float>(items));
    return std::clamp(index, 0, items - 1);
}

void ParamMappingMgr::SetEditedMacro(int32_t index)
{
    const auto id = FindSlotZeroParam(kMacroEdited);
    if (!id)
        return;
    const auto items = static_cast<int32_t>(mController->GetParamDescriptor(*id).GetItems().size());
    const float value = items > 1 ? static_cast<float>(index) / static_cast<float>(items - 1) : 0.0f;
    mController->SetParamValue(kOriginUser, *id, value);
}

bool ParamMappingMgr::GetEditedMacroGroup(MappedParamGroup& group) const
{
    return mSlotConfigs[0].FindMacroGroup(GetEditedMacroIndex(), group);
}

bool ParamMappingMgr::GetEditedMacroGroupOfCurrentSlot(MappedParamGroup& group) const
{
    if (mCurrentSlot >= kSlots)
        return false;
    return mSlotConfigs[mCurrentSlot].FindMacroGroup(GetEditedMacroIndex(), group);
}

int32_t ParamMappingMgr::SelectMappedParam(int32_t id, bool update)
{
    mSelectedMappingParam = -1;
    uint32_t slot = 0;
    if (id != -1 && CheckSlot(static_cast<uint32_t>(id), slot)
        && mSlotConfigs[slot].mappingParams.count(static_cast<uint32_t>(id)) != 0)
        mSelectedMappingParam = id;
    if (update)
    {
        int32_t target = -1;
        if (mSelectedMappingParam != -1)
            GetSingleMappedParam(static_cast<uint32_t>(mSelectedMappingParam), target);
        SetCurrentMapAssignTarget(target);
    }
    return mSelectedMappingParam;
}

bool ParamMappingMgr::AssignParamByName(const std::string& mappingParamName, const std::string& targetName,
                                        int32_t destinationIndex, int32_t indirection)
{
    return AssignMappingByNames(mappingParamName, targetName, destinationIndex, indirection);
}

bool ParamMappingMgr::RecordParamSelector(const std::string& paramName, IMappingView* view)
{
    const auto id = FindSlotParamId(0, paramName);
    if (!id)
    {
        KLOG("parameters", kLogError, "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ",
             paramName);
        return false;
    }
    const auto entry = mSlotConfigs[0].mappingViews.find(*id);
    if (entry != mSlotConfigs[0].mappingViews.end())
        entry->second.push_back(view);
    return true;
}

bool ParamMappingMgr::ForgetParamSelector(const std::string& paramName, IMappingView* view)
{
    const auto id = FindSlotParamId(0, paramName);
    if (!id)
    {
        KLOG("parameters", kLogError, "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ",
             paramName);
        return false;
    }
    // The view may sit in any slot's table after the tables were exchanged.
    for (ParamMappingConfig& config : mSlotConfigs)
        for (auto& [source, views] : config.mappingViews)
            views.erase(std::remove(views.begin(), views.end(), view), views.end());
    for (ParamMappingConfig& config : mPendingSlotConfigs)
        for (auto& [source, views] : config.mappingViews)
            views.erase(std::remove(views.begin(), views.end(), view), views.end());
    return true;
}

// ----- Assignment -----

void ParamMappingMgr::SetMapping(MappingFamilyState& state, std::size_t position, int32_t target, int32_t destSlot)
{
    if (mController == nullptr || position >= state.mappingParamIds.size())
        return;
    mMappingChanged.exchange(true, std::memory_order_acq_rel);
    int32_t stored = target;
    if (target != -1 && destSlot != -2 && destSlot != 0)
    {
        uint32_t targetSlot = 0;
        const bool known = CheckSlot(static_cast<uint32_t>(target), targetSlot);
        if (!known || (targetSlot != 0 && targetSlot != static_cast<uint32_t>(destSlot)))
        {
            KLOG("parameters", kLogError, "Can't set mapping: paramid ", target, " doesn't belong to slot ", destSlot);
            return;
        }
        stored = static_cast<int32_t>(InternalParamIds::GetIndexInSlot(static_cast<uint32_t>(target))
                                      | (static_cast<uint32_t>(target) & InternalParamIds::kInternalFlag));
    }
    if (position < state.targetIds.size())
        state.targetIds[position] = target;
    ParamValue value(&stored, sizeof(stored));
    mController->SetParamValue(kOriginController, state.mappingParamIds[position], value);
}

int32_t ParamMappingMgr::SelectAssignSource(int32_t id, bool mirrorTarget)
{
    uint32_t slot = 0;
    if (id != -1 && !CheckSlot(static_cast<uint32_t>(id), slot))
        slot = kSlots;
    const MappableParamInfo* info = nullptr;
    if (slot < kSlots)
        if (const auto entry = mSlotConfigs[slot].mappableParams.find(static_cast<uint32_t>(id));
            entry != mSlotConfigs[slot].mappableParams.end())
            info = &entry->second;
    if (info == nullptr)
        mAssignSourceId = -1;
    else
    {
        const ParamDescriptor* descriptor = FindDescriptor(static_cast<uint32_t>(id));
        if (descriptor == nullptr || !HasFlag(*descriptor, kMappable) || info->nbMapping != 1)
            mAssignSourceId = -1;
        else if (HasFlag(*descriptor, kMapAssignable))
            mAssignSourceId = id;
        else
        {
            int32_t target = -1;
            if (GetMappedParam(static_cast<uint32_t>(id), target, 0))
                mAssignSourceId = target;
            else
            {
                std::vector<uint32_t> candidates;
                for (const auto& [candidate, candidateInfo] : mSlotConfigs[slot].mappableParams)
                    candidates.push_back(candidate);
                std::sort(candidates.begin(), candidates.end());
                for (uint32_t candidate : candidates)
                {
                    const ParamDescriptor* d = FindDescriptor(candidate);
                    int32_t taken = -1;
                    if (d != nullptr && HasFlag(*d, kMappable) && HasFlag(*d, kMapAssignable)
                        && d->mMappedSlot == static_cast<int32_t>(mCurrentSlot) && !GetMappedParam(candidate, taken, 0))
                    {
                        mAssignSourceId = static_cast<int32_t>(candidate);
                        SetMappedParameterModel(static_cast<uint32_t>(id), static_cast<int32_t>(candidate), 0);
                        break;
                    }
                }
            }
        }
    }
    if (mirrorTarget && FindSlotZeroParam(kCurrentMapAssignTarget))
    {
        int32_t target = -1;
        const bool single = info == nullptr || info->nbMapping < 2;
        if (mAssignSourceId == -1 || !single || !GetMappedParam(static_cast<uint32_t>(mAssignSourceId), target, 0))
            target = -1;
        SetCurrentMapAssignTarget(target);
    }
    return mAssignSourceId;
}

void ParamMappingMgr::DumpParamMapping(uint32_t id) const
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    const bool mappable = descriptor != nullptr && HasFlag(*descriptor, kMappable);
    std::cout << "ParamName: " << (descriptor != nullptr ? descriptor->mName : std::string()) << " mappable : "
              << (mappable ? 1 : 0) << '\n';
    int32_t mapped = -1;
    if (!GetSingleMappedParam(id, mapped) || mapped == -1)
    {
        std::cout.flush();
        return;
    }
    const ParamDescriptor* target = FindDescriptor(static_cast<uint32_t>(mapped));
    const bool targetMappable = target != nullptr && HasFlag(*target, kMappable);
    std::cout << "Mapped: " << (target != nullptr ? target->mName : std::string()) << '\n'
              << "Mapped - NbMapping: " << (target != nullptr ? target->mNbMapping : 0) << '\n'
              << "Mapped - Mappable:" << (targetMappable ? 1 : 0) << '\n';
    if (!targetMappable)
    {
        std::cout.flush();
        return;
    }
    int32_t chained = -1;
    const ParamDescriptor* last = GetSingleMappedParam(static_cast<uint32_t>(mapped), chained) && chained != -1
                                      ? FindDescriptor(static_cast<uint32_t>(chained))
                                      : nullptr;
    std::cout << "MappedMapped: " << (last != nullptr ? last->mName : std::string("NONE")) << std::endl;
}
// ----- What the mapping widgets reach through the manager -----

IParamManager* ParamMappingMgr::GetParamManager() const { return mController; }

ParamInterface* ParamMappingMgr::GetParam(uint32_t id) const
{
    return mController != nullptr && id != kNoParamId ? mController->FindParamInterface(id) : nullptr;
}

std::optional<uint32_t> ParamMappingMgr::FindSlotParamId(uint32_t slot, const std::string& name) const
{
    if (mController == nullptr || slot >= kSlots)
        return std::nullopt;
    const auto id = InstrumentParamDescArray::FindParamIdByName(mController->GetSlotInstrument(slot), name);
    if (!id)
        return std::nullopt;
    return InternalParamIds::MakeSlotId(*id, slot);
}

void ParamMappingMgr::SelectPartOfSlot(uint32_t slot) { mPartSelection = static_cast<int32_t>(slot); }
} // namespace Korvane::WrapperLib
