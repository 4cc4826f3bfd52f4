#include "Macros/MappingWidgetParams.h"

#include "Macros/MappingWidgetNames.h"
#include "Macros/ParamMappingMgr.h"
#include "Params/IParamManager.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Korvane::WrapperLib::MappingWidgetParams
{
namespace
{
constexpr uint32_t kOrigin = 2;

std::optional<uint32_t> FindId(const ParamMappingMgr& mgr, const char* name)
{
    return mgr.FindSlotParamId(0, name);
}

ParamInterface* Find(const ParamMappingMgr& mgr, const char* name)
{
    const auto id = FindId(mgr, name);
    return id ? mgr.GetParam(*id) : nullptr;
}

void Set(ParamMappingMgr& mgr, uint32_t id, ParamValue value)
{
    if (IParamManager* params = mgr.GetParamManager())
        params->SetParamValue(kOrigin, id, value);
}
} // namespace

std::optional<float> ReadFloat(const ParamMappingMgr& mgr, const char* name)
{
    if (const ParamInterface* param = Find(mgr, name))
        return param->GetValue().GetFloat();
    return std::nullopt;
}

std::optional<std::size_t> ReadItemCount(const ParamMappingMgr& mgr, const char* name)
{
    if (const ParamInterface* param = Find(mgr, name))
        return param->GetNbItems();
    return std::nullopt;
}

void SetFloat(ParamMappingMgr& mgr, const char* name, float value)
{
    if (const auto id = FindId(mgr, name); id && mgr.GetParam(*id) != nullptr)
        Set(mgr, *id, ParamValue(value));
}

void SetPair(ParamMappingMgr& mgr, const char* name, int32_t first, int32_t second)
{
    const auto id = FindId(mgr, name);
    if (!id || mgr.GetParam(*id) == nullptr)
        return;
    uint8_t bytes[8];
    std::memcpy(bytes, &first, 4);
    std::memcpy(bytes + 4, &second, 4);
    Set(mgr, *id, ParamValue(bytes, sizeof bytes));
}

float ReadReservedFloat(const ParamMappingMgr& mgr, const char* name)
{
    if (const auto value = ReadFloat(mgr, name))
        return *value;
    throw std::out_of_range(std::string("ParamInterface for reserved internal ") + name + " not found");
}

void SetReservedFloat(ParamMappingMgr& mgr, const char* name, float value)
{
    const auto id = FindId(mgr, name);
    if (!id || mgr.GetParam(*id) == nullptr)
        throw std::out_of_range(std::string("ParamInterface for reserved internal ") + name + " not found");
    Set(mgr, *id, ParamValue(value));
}

std::optional<int32_t> ReadEditedMacro(const ParamMappingMgr& mgr)
{
    const auto value = ReadFloat(mgr, MappingWidgetNames::kMacroEdited);
    if (!value)
        return std::nullopt;
    const auto count = static_cast<int64_t>(ReadItemCount(mgr, MappingWidgetNames::kMacroEdited).value_or(0));
    if (count < 1)
        return 0;
    const double scaled = std::trunc(static_cast<double>(*value) * static_cast<double>(count));
    const double limited = std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, static_cast<double>(count - 1));
    return static_cast<int32_t>(limited);
}
} // namespace Korvane::WrapperLib::MappingWidgetParams
