#pragma once
// One processor (engine library) named by the instrument's parameter description.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// A processor of the instrument: its library, instance name, id and main flag.
struct ProcessorDescriptor
{
    /// File name or relative path of the processor library as the description gives it
    /// (may begin with "./"); resolved through the resource search paths when loaded.
    std::string mLibPath;
    /// Instance name; never empty in a valid table.
    std::string mProcessorInstanceName;
    /// Processor id: the record's position in the table; -1 in the default record.
    int32_t mProcessorId = -1;
    /// True for the instrument's main processor.
    bool mIsMainProcessor = false;
};
} // namespace Korvane::WrapperLib
