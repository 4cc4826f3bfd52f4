// The instruments the preset database lists, as the GUI XML names them.

#include "VST3/presets/DatabaseInstrumentNames.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "VST3/host/PluginIdentity.h"

#include <CException.h>
#include <StringFunctions.h>

#include <string_view>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kDatabaseNode = "database";
constexpr const char* kInstrumentsAttribute = "instruments";

/// Whether `name` is the display name of a known instrument (ids 1 to 101), with or without
/// its version. Rows without a name are unknown instruments.
bool IsKnownInstrumentName(const std::string& name)
{
    if (name.empty())
        return false;
    for (uint32_t id = 1; id < JuceKorvaneLib::kInstrumentCount; ++id)
        if (JuceKorvaneLib::GetInstrumentInfo(id).mName == name)
            return true;
    return JuceKorvaneLib::GetInstrumentIdByName(name) != 0;
}
} // namespace

// The instruments the preset database lists, from the GUI XML's "rootnode": without a
// "database" element, this synthesizer's own name; with one, the comma-separated names of
// its "instruments" attribute, else the program's name. Throws CException for a name that
// is no known instrument.
std::vector<std::string> ReadDatabaseInstrumentNames(const rapidxml::xml_node<char>& root)
{
    const rapidxml::xml_node<char>* database = root.first_node(kDatabaseNode);
    if (database == nullptr)
    {
        std::string own = JuceKorvaneLib::GetInstrumentName(JuceKorvaneLib::kOwnInstrumentId, true);
        if (own.empty())
            return {};
        return {own};
    }
    if (const rapidxml::xml_attribute<char>* attribute = database->first_attribute(kInstrumentsAttribute))
    {
        std::vector<std::string> names =
            SplitString(std::string_view(attribute->value(), attribute->value_size()), ",", false);
        for (const std::string& name : names)
            if (!IsKnownInstrumentName(name))
                KORVANE_THROW("Error: Unknown instrument name '" + name + "' in gui xml. ");
        return names;
    }
    const std::string programName = PluginIdentity::kPluginName;
    if (!IsKnownInstrumentName(programName))
        KORVANE_THROW("Error: Unknown default instrument name '" + programName + "' for browser config. ");
    return {programName};
}
} // namespace Korvane::WrapperLib
