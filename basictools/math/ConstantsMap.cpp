#include "math/ConstantsMap.h"

namespace Korvane
{

const double* FindConstant(const ConstantsMap& table, std::string_view name)
{
    // std::unordered_map has no lookup by view before C++20: reuse one key buffer per thread.
    thread_local std::string key;
    key.assign(name.data(), name.size());
    const auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

const double* FindConstant(const std::map<std::string, double>& table, std::string_view name)
{
    const auto found = table.find(std::string(name));
    return found == table.end() ? nullptr : &found->second;
}

} // namespace Korvane
