#pragma once
// Named numeric constants of XML documents (layouts, parameter descriptions), name to double.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Korvane
{

/// The table of named numeric constants that arithmetic expressions, bool attributes and the
/// typed attribute readers read. An ordinary hash map: insert, erase and iterate as usual;
/// look a name up by view with FindConstant, which copies no name.
using ConstantsMap = std::unordered_map<std::string, double>;

/// The value of the constant `name`, or null. Allocates nothing once the calling thread has
/// looked up a name of this length before.
const double* FindConstant(const ConstantsMap& table, std::string_view name);

/// Same for an ordered table (the name is copied into a string for the lookup).
const double* FindConstant(const std::map<std::string, double>& table, std::string_view name);

} // namespace Korvane
