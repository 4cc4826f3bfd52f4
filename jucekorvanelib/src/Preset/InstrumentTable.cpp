#include "Preset/InstrumentTable.h"

#include "Preset/InstrumentNames.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
InstrumentTable MakeTable()
{
    InstrumentTable table {};
    // Only the rows this program deals with are filled in; the others stay empty (no name,
    // version 0, category 0) until the preset library needs them.
    table[kOwnInstrumentId] = {"Quartonyx Connect", 1, "quartonyxconnect", 6, "", "quartonyx-connect"};
    table[kPresetPlayerInstrumentId] = {"Tesserine", 2, "tesserine", 4, "", "tesserine"};
    return table;
}
} // namespace

const InstrumentTable& GetInstrumentTable()
{
    static const InstrumentTable table = MakeTable();
    return table;
}

const InstrumentInfo& GetInstrumentInfo(uint32_t instrumentId)
{
    const InstrumentTable& table = GetInstrumentTable();
    return instrumentId < kInstrumentCount ? table[instrumentId] : table[0];
}

uint32_t GetInstrumentIdByName(const std::string& name)
{
    for (uint32_t id = 0; id < kInstrumentCount; ++id)
        if (GetInstrumentName(id, true) == name)
            return id;
    return 0;
}

} // namespace Korvane::JuceKorvaneLib
