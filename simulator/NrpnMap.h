#pragma once
// Which control changes the simulated synthesizer understands: CC number -> NRPN number of the
// parameter, and the NRPN numbers of the special parameters (Ping, LoadingPreset, SavingPreset).
// A built-in default serves when nothing else is given; the plug-in's controller definitions
// (the MIDI configuration of the preset layout) or a JSON file can replace it:
//   {"channel": 0, "cc": {"74": 29}, "ping": 16000, "loadingPreset": 16001, "savingPreset": 16002,
//    "memoryProtect": 16003, "amountRequest": 16004, "amountAnswer": 16005, "calibrationStart": 16006,
//    "calibrationProgress": 16007, "calibrationEnd": 16008, "calibrateVco": 16009, "calibrateVcf": 16010,
//    "calibrateAll": 16011, "screenTrigger": 16012, "screenStream": 16013}

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    /// The calibration: the synthesizer reports its start, progress (200 is the whole) and end
    /// (above 0: success); the plug-in starts a VCO, VCF or full calibration.
    int calibrationStartNrpn = 16006;
    int calibrationProgressNrpn = 16007;
    int calibrationEndNrpn = 16008;
    int calibrationTriggerNrpn[3] = {16009, 16010, 16011};
    /// The screen: a start, then 8192 values of two grey pixels each.
    int screenTriggerNrpn = 16012;
    int screenStreamNrpn = 16013;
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

    /// The calibration's and the screen's numbers by parameter name ("Calibration_Start") or by
    /// JSON key ("calibrationStart"), each with the field it fills.
    std::vector<std::pair<std::string, int*>> HardwareServiceNumbers(bool parameterNames);

    /// Byte offset of the 16-bit word of an NRPN number in the preset data block, or -1 when
    /// the number belongs to no parameter block.
    static int WordOffset(int nrpn);

    /// The 14-bit value that announces a loaded slot: 0.5 + (bank x 96 + program) / 8192, rounded
    /// up so that the plug-in's truncating decode (value x 8192 - 4096) gives the slot back.
    static int LoadingPresetValue(int bank, int program);
};
} // namespace Korvane::Simulator
