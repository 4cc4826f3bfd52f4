#include "NrpnMap.h"

#include <FileContents.h>
#include <nlohmann/json.hpp>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fstream>

namespace Korvane::Simulator
{
NrpnMap::NrpnMap()
{
    // The amounts' layers follow the panel's parameters: A from NRPN 86, B 1024 numbers higher.
    for (int slot = 0; slot < kMatrixSlots; ++slot)
    {
        amountNrpn[0][slot] = 86 + slot;
        amountNrpn[1][slot] = 1024 + 86 + slot;
    }
}

NrpnMap NrpnMap::Default()
{
    NrpnMap map;
    // A few panel controls on their usual controller numbers.
    map.ccToNrpn = {{1, 60}, {5, 46}, {7, 101}, {71, 86}, {74, 29}, {73, 4}, {72, 7}};
    return map;
}

bool NrpnMap::Load(const std::string& path, std::string& error)
{
    const FileContents contents = ReadFileContents(path);
    if (!contents.Ok())
    {
        error = contents.error;
        return false;
    }
    auto json = nlohmann::json::parse(contents.bytes, nullptr, false);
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
        loaded.memoryProtectNrpn = json.value("memoryProtect", loaded.memoryProtectNrpn);
        loaded.amountRequestNrpn = json.value("amountRequest", loaded.amountRequestNrpn);
        loaded.amountAnswerNrpn = json.value("amountAnswer", loaded.amountAnswerNrpn);
        for (const auto& [key, number] : loaded.HardwareServiceNumbers(false))
            *number = json.value(key, *number);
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

bool NrpnMap::LoadControllers(const std::string& path, const std::string& layout, std::string& error)
{
    using Node = rapidxml::xml_node<char>;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const Node* root = nullptr;
    try
    {
        root = XmlTools::LoadRootNode(path, document, buffer, false);
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    if (root == nullptr)
    {
        error = "cannot read " + path;
        return false;
    }
    const auto attribute = [](const Node* node, const char* name) -> std::string {
        const auto* found = node->first_attribute(name, std::strlen(name), true);
        return found ? std::string(found->value(), found->value_size()) : std::string();
    };
    const Node* config = nullptr;
    for (const Node* node = root->first_node("midiconfig"); node; node = node->next_sibling("midiconfig"))
        if (attribute(node, "name") == layout)
        {
            config = node;
            break;
        }
    if (config == nullptr)
    {
        error = path + " has no MIDI configuration " + layout;
        return false;
    }
    std::map<std::string, int> nrpnOf;
    std::map<int, std::string> ccParams;
    int channel = 0;
    for (const Node* node = config->first_node("assignment"); node; node = node->next_sibling("assignment"))
    {
        const std::string param = attribute(node, "param");
        const std::string nrpn = attribute(node, "nrpn");
        const std::string cc = attribute(node, "controller");
        if (param.empty())
            continue;
        channel = std::atoi(attribute(node, "channel").c_str()) & 0x0F;
        if (!nrpn.empty())
            nrpnOf.emplace(param, std::atoi(nrpn.c_str()) & 0x3FFF);
        else if (!cc.empty())
            ccParams[std::atoi(cc.c_str()) & 0x7F] = param;
    }
    NrpnMap loaded;
    loaded.channel = channel;
    const std::pair<const char*, int*> announcements[] = {{"Ping", &loaded.pingNrpn},
                                                          {"LoadingPreset", &loaded.loadingPresetNrpn},
                                                          {"SavingPreset", &loaded.savingPresetNrpn},
                                                          {"Memory_Protect", &loaded.memoryProtectNrpn}};
    for (const auto& [name, number] : announcements)
    {
        const auto found = nrpnOf.find(name);
        if (found == nrpnOf.end())
        {
            error = path + ": no NRPN for " + name;
            return false;
        }
        *number = found->second;
    }
    // The matrix's request and answer, and the amounts' layers, where the layout names them.
    const std::pair<const char*, int*> matrix[] = {{"RequestAmountModulationConnectionAmt", &loaded.amountRequestNrpn},
                                                   {"SendAmountModulationConnectionAmt", &loaded.amountAnswerNrpn}};
    for (const auto& [name, number] : matrix)
        if (const auto found = nrpnOf.find(name); found != nrpnOf.end())
            *number = found->second;
    // The calibration's and the screen's numbers, where the layout names them.
    for (const auto& [name, number] : loaded.HardwareServiceNumbers(true))
        if (const auto found = nrpnOf.find(name); found != nrpnOf.end())
            *number = found->second;
    for (int slot = 0; slot < kMatrixSlots; ++slot)
        for (int layer = 0; layer < 2; ++layer)
        {
            const std::string name = "Matrix_ConnectionAmt_" + std::to_string(slot) + (layer == 0 ? "_A" : "_B");
            if (const auto found = nrpnOf.find(name); found != nrpnOf.end())
                loaded.amountNrpn[layer][slot] = found->second;
        }
    for (const auto& [cc, param] : ccParams)
        if (const auto found = nrpnOf.find(param); found != nrpnOf.end())
            loaded.ccToNrpn[cc] = found->second;
    *this = loaded;
    return true;
}

std::vector<std::pair<std::string, int*>> NrpnMap::HardwareServiceNumbers(bool parameterNames)
{
    const auto name = [parameterNames](const char* parameter, const char* key) {
        return std::string(parameterNames ? parameter : key);
    };
    return {{name("Calibration_Start", "calibrationStart"), &calibrationStartNrpn},
            {name("Calibration_Progress", "calibrationProgress"), &calibrationProgressNrpn},
            {name("Calibration_End", "calibrationEnd"), &calibrationEndNrpn},
            {name("Calibration_Vco", "calibrateVco"), &calibrationTriggerNrpn[0]},
            {name("Calibration_Vcf", "calibrateVcf"), &calibrationTriggerNrpn[1]},
            {name("Calibration_All", "calibrateAll"), &calibrationTriggerNrpn[2]},
            {name("Screenshot_Trigger", "screenTrigger"), &screenTriggerNrpn},
            {name("Screenshot_Stream", "screenStream"), &screenStreamNrpn}};
}

int NrpnMap::LoadingPresetValue(int bank, int program)
{
    const double v = 0.5 + (bank * 96 + program) / 8192.0;
    return std::min(0x3FFF, static_cast<int>(std::ceil(v * 16383.0)));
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
