#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentParamDescProxy.h"
#include "Params/InternalParamIds.h"
#include "Preset/records/PresetData.h"

#include "AtomicFile.h"
#include "CLog.h"

#include <stdexcept>

namespace Korvane::WrapperLib
{
namespace
{
constexpr char kSlotPrefix[] = "_Slot";
constexpr std::size_t kSlotPrefixLength = sizeof(kSlotPrefix) - 1;

void AppendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
}

void AppendParamLine(std::string& out, const ParamDescriptor& d)
{
    out += "<param name=\"";
    AppendEscaped(out, d.mName);
    out += "\" display_name=\"";
    AppendEscaped(out, d.mDisplayName);
    out += "\"/>\n";
}
} // namespace

InstrumentParamDescArray::InstrumentParamDescArray() { mDescriptorsByInstrument.max_load_factor(1.0f); }

InstrumentParamDescArray::~InstrumentParamDescArray() = default;

void InstrumentParamDescArray::CreateDescriptors(uint32_t instrumentId)
{
    InstrumentParamDescArray* instance = GetInstance();
    std::unique_lock<std::shared_mutex> lock(instance->mTablesLock);
    auto& tables = instance->mDescriptorsByInstrument;
    if (tables.find(instrumentId) == tables.end())
        tables.emplace(instrumentId, std::make_unique<ParameterDescriptors>());
}

ParameterDescriptors& InstrumentParamDescArray::GetDescriptors(uint32_t instrumentId)
{
    auto* table = GetOrCreateDescriptors(instrumentId);
    if (table == nullptr)
        throw std::out_of_range("unordered_map::at: key not found");
    return *table;
}

ParameterDescriptors* InstrumentParamDescArray::GetOrCreateDescriptors(uint32_t instrumentId)
{
    InstrumentParamDescArray* instance = GetInstance();
    // A table, once made, stays where it is until the instance goes: its pointer outlives the lock.
    std::shared_lock<std::shared_mutex> lock(instance->mTablesLock);
    auto& tables = instance->mDescriptorsByInstrument;
    const auto it = tables.find(instrumentId);
    return it != tables.end() ? it->second.get() : nullptr;
}

ParameterDescriptors* InstrumentParamDescArray::FindDescriptors(uint32_t instrumentId)
{
    return instrumentId == 0 ? nullptr : GetOrCreateDescriptors(instrumentId);
}

std::size_t InstrumentParamDescArray::GetVstParamCount(uint32_t instrumentId)
{
    const auto* table = GetOrCreateDescriptors(instrumentId);
    return table != nullptr ? table->mVstParamDescriptors.size() : 0;
}

std::size_t InstrumentParamDescArray::GetInternalParamCount(uint32_t instrumentId)
{
    const auto* table = GetOrCreateDescriptors(instrumentId);
    return table != nullptr ? table->mInternalParamDescriptors.size() : 0;
}

bool InstrumentParamDescArray::GetDescriptorFromProxy(uint32_t instrumentId, uint32_t index, bool vst)
{
    return index >= (vst ? GetVstParamCount(instrumentId) : GetInternalParamCount(instrumentId));
}

const ParamDescriptor& InstrumentParamDescArray::GetDescriptor(const InstrumentParamDescProxy& proxy,
                                                               uint32_t instrumentId, uint32_t slotZeroId)
{
    const auto* table = GetOrCreateDescriptors(instrumentId);
    return table != nullptr ? table->GetDescriptor(slotZeroId) : proxy.GetFallbackDescriptor();
}

uint32_t InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(uint32_t instrumentId)
{
    const auto* table = GetOrCreateDescriptors(instrumentId);
    return table != nullptr ? table->GetFirstMIDICCHelperVstIndex() : kNoParamId;
}

std::optional<uint32_t> InstrumentParamDescArray::FindParamIdByName(uint32_t instrumentId, const std::string& name)
{
    const auto* table = GetOrCreateDescriptors(instrumentId);
    if (table == nullptr)
        return std::nullopt;
    return table->FindParamId(name);
}

std::optional<uint32_t> InstrumentParamDescArray::FindIndexedParamId(uint32_t instrumentId, const std::string& name)
{
    uint64_t slot = 0;
    std::string lookup = name;
    if (name.compare(0, kSlotPrefixLength, kSlotPrefix) == 0)
    {
        std::size_t position = kSlotPrefixLength;
        while (position < name.size() && (name[position] == ' ' || (name[position] >= '\t' && name[position] <= '\r')))
            ++position;
        const std::size_t digitsBegin = position;
        uint64_t number = 0;
        while (position < name.size() && name[position] >= '0' && name[position] <= '9')
        {
            if (number <= kSlotCount) // further digits only make it larger; no overflow
                number = number * 10 + static_cast<uint64_t>(name[position] - '0');
            ++position;
        }
        const bool hasNumber = position > digitsBegin;
        if (hasNumber && position < name.size() && name[position] == '_')
        {
            if (number >= kSlotCount)
            {
                CLog::GetInstance()->Log("parameters", kLogWarning, "FindIndexedParamId: no slot ", number, " in ",
                                         name);
                return std::nullopt;
            }
            slot = number;
            lookup = name.substr(position + 1);
        }
    }
    const auto id = FindParamIdByName(instrumentId, lookup);
    if (!id)
        return std::nullopt;
    return InternalParamIds::MakeSlotId(*id, static_cast<uint32_t>(slot));
}

bool InstrumentParamDescArray::WriteParamNamesFile(const std::string& path, uint32_t instrumentId)
{
    const ParameterDescriptors& table = GetDescriptors(instrumentId);
    std::string text = "<rootnode><vst>";
    const auto vstCount = static_cast<uint32_t>(table.mVstParamDescriptors.size());
    for (uint32_t id = 0; id < vstCount; ++id)
    {
        const auto& d = table.GetDescriptor(id);
        if (d.mVstFlags != kVstMidiCcHelper)
            AppendParamLine(text, d);
    }
    text += "</vst><internal>";
    const auto internalCount = static_cast<uint32_t>(table.mInternalParamDescriptors.size());
    for (uint32_t index = 0; index < internalCount; ++index)
        AppendParamLine(text, table.GetDescriptor(InternalParamIds::kInternalFlag + index));
    text += "</internal>\n</rootnode>\n\n";
    return WriteFileAtomically(path, text);
}

std::string MakeSlotParamName(int32_t slot, const std::string& name)
{
    // Slot n of the preset player's two-part presets (instrument 60) carries its prefix.
    if (slot <= 0)
        return name;
    return JuceKorvaneLib::GetChildPrefixAndName(static_cast<uint32_t>(slot), 60).first + name;
}

} // namespace Korvane::WrapperLib
