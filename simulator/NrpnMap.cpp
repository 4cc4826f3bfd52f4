#include "NrpnMap.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace Korvane::Simulator
{
NrpnMap NrpnMap::Default()
{
    NrpnMap map;
    // A few panel controls on their usual controller numbers.
    map.ccToNrpn = {{1, 60}, {5, 46}, {7, 101}, {71, 86}, {74, 29}, {73, 4}, {72, 7}};
    return map;
}

bool NrpnMap::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "cannot read " + path;
        return false;
    }
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object())
    {
        error = path + " is not a JSON object";
        return false;
    }
    NrpnMap loaded;
    try
    {
        loaded.channel = json.value("channel", 0) & 0x0F;
        loaded.pingNrpn = json.value("ping", loaded.pingNrpn);
        loaded.loadingPresetNrpn = json.value("loadingPreset", loaded.loadingPresetNrpn);
        loaded.savingPresetNrpn = json.value("savingPreset", loaded.savingPresetNrpn);
        if (json.contains("cc"))
            for (const auto& [cc, nrpn] : json.at("cc").items())
                loaded.ccToNrpn[std::stoi(cc) & 0x7F] = nrpn.get<int>() & 0x3FFF;
    }
    catch (const std::exception& e)
    {
        error = path + ": " + e.what();
        return false;
    }
    *this = loaded;
    return true;
}

int NrpnMap::WordOffset(int nrpn)
{
    struct Block
    {
        int first;
        int count;
        int offset;
    };
    static const Block blocks[] = {{0, 235, 0}, {1024, 235, 2518}, {4096, 176, 2988}, {3072, 48, 3340}, {5120, 15, 3436}};
    for (const auto& block : blocks)
        if (nrpn >= block.first && nrpn < block.first + block.count)
            return block.offset + 2 * (nrpn - block.first);
    return -1;
}
} // namespace Korvane::Simulator
