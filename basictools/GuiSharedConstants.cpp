#include "GuiSharedConstants.h"

#include <cctype>

namespace Korvane
{
namespace JuceKorvaneLib
{

const std::unordered_set<std::string> ReservedSystemNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsReservedSystemName(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ReservedSystemNames.count(upper) != 0;
}

int32_t GetEasingType(std::string_view name)
{
    for (std::size_t i = 0; i < EasingTypeNames.size(); ++i)
        if (EasingTypeNames[i] == name)
            return static_cast<int32_t>(i);
    return 0;
}

namespace
{
template <typename Map, typename Fill>
Map Filled(Fill fill)
{
    Map map;
    fill(map);
    return map;
}
} // namespace

const std::unordered_map<int32_t, std::string> TextStyleIndexToName =
    Filled<std::unordered_map<int32_t, std::string>>([](auto& map) {
        for (std::size_t i = 0; i < TextStyleNames.size(); ++i)
            map.emplace(static_cast<int32_t>(i), std::string(TextStyleNames[i]));
    });

const std::unordered_map<std::string, int32_t> TextStyleNameToIndex =
    Filled<std::unordered_map<std::string, int32_t>>([](auto& map) {
        for (std::size_t i = 0; i < TextStyleNames.size(); ++i)
            map.emplace(std::string(TextStyleNames[i]), static_cast<int32_t>(i));
    });

const std::unordered_map<int32_t, int32_t> TextStyleChoiceToIndex =
    Filled<std::unordered_map<int32_t, int32_t>>([](auto& map) {
        for (int32_t i = 0; i < static_cast<int32_t>(TextStyleNames.size()); ++i)
            map.emplace(i, i);
    });

const std::unordered_map<int32_t, std::string> SwitchStateNames = {{1, "SwitchOn"}, {2, "SwitchOff"}};
const std::unordered_map<std::string, int32_t> SwitchStateValues = {{"SwitchOn", 1}, {"SwitchOff", 2}};

} // namespace JuceKorvaneLib
} // namespace Korvane
