#pragma once
// Names of the instrument table rows, as far as the parameter model needs them.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{

/// Number of rows of the instrument table (ids 0 to 101).
constexpr uint32_t kInstrumentTableSize = 102;
/// This synthesizer's own editor.
constexpr uint32_t kOwnInstrumentId = 48;

/// The table name of an instrument id: empty for id 0, for ids of 102 and above, and for rows
/// whose name is not known to this library.
const std::string& GetInstrumentTableName(uint32_t instrumentId);

} // namespace Korvane::WrapperLib
