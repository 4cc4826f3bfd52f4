#pragma once
// Which control changes the simulated synthesizer understands: CC number -> NRPN number of the
// parameter, and the NRPN numbers of the special parameters (Ping, LoadingPreset, SavingPreset).
// A built-in default serves when nothing else is given; the plug-in's controller definitions
// (the MIDI configuration of the preset layout) or a JSON file can replace it:
//   {"channel": 0, "cc": {"74": 29}, "ping": 16000, "loadingPreset": 16001, "savingPreset": 16002,
//    "memoryProtect": 16003, "amountRequest": 16004, "amountAnswer": 16005}

#include <cstdint>
#include <map>
#include <string>

namespace Korvane::Simulator
{
struct NrpnMap
{
    int channel = 0;  ///< 0..15
    std::map<int, int> ccToNrpn;
    int pingNrpn = 16000;
    int loadingPresetNrpn = 16001;
    int savingPresetNrpn = 16002;
    int memoryProtectNrpn = 16003;
    /// The modulation matrix's amount request (the plug-in asks for amount A of slot k with code
    /// k, for amount B with 64 + k) and the answer that carries the amount back.
    int amountRequestNrpn = 16004;
    int amountAnswerNrpn = 16005;
    static constexpr int kMatrixSlots = 64;
    /// NRPN number of each slot's amount on layer A and on layer B.
    int amountNrpn[2][kMatrixSlots] {};

    NrpnMap();

    static NrpnMap Default();
    /// False with a reason for a missing or malformed file (the map is then unchanged).
    bool Load(const std::string& path, std::string& error);
    /// Reads the numbers from a controller definitions file: the "midiconfig" named `layout`
    /// (NRPN assignments of the announcements by parameter name, CC assignments of parameters that
    /// also have an NRPN). False with a reason when the file or the configuration is missing or an
    /// announcement has no number; the map is then unchanged.
    bool LoadControllers(const std::string& path, const std::string& layout, std::string& error);

    /// Byte offset of the 16-bit word of an NRPN number in the preset data block, or -1 when
    /// the number belongs to no parameter block.
    static int WordOffset(int nrpn);

    /// The 14-bit value that announces a loaded slot: 0.5 + (bank x 96 + program) / 8192, rounded
    /// up so that the plug-in's truncating decode (value x 8192 - 4096) gives the slot back.
    static int LoadingPresetValue(int bank, int program);
};
} // namespace Korvane::Simulator
