#include "Params/InstrumentTable.h"

#include <array>

namespace Korvane::WrapperLib
{
namespace
{
std::array<std::string, kInstrumentTableSize> MakeNames()
{
    std::array<std::string, kInstrumentTableSize> names;
    names[kOwnInstrumentId] = "Quartonyx";
    names[60] = "Tesserine";
    return names;
}
} // namespace

const std::string& GetInstrumentTableName(uint32_t instrumentId)
{
    static const std::array<std::string, kInstrumentTableSize> names = MakeNames();
    static const std::string empty;
    return instrumentId < kInstrumentTableSize ? names[instrumentId] : empty;
}

} // namespace Korvane::WrapperLib
