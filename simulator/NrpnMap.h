#pragma once
// Which control changes the simulated synthesizer understands: CC number -> NRPN number of the
// parameter, and the NRPN numbers of the special parameters (Ping, LoadingPreset, SavingPreset).
// A built-in default serves until the project's controller definitions provide the real map;
// a JSON file can replace it:
//   {"channel": 0, "cc": {"74": 29}, "ping": 16000, "loadingPreset": 16001, "savingPreset": 16002}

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

    static NrpnMap Default();
    /// False with a reason for a missing or malformed file (the map is then unchanged).
    bool Load(const std::string& path, std::string& error);

    /// Byte offset of the 16-bit word of an NRPN number in the preset data block, or -1 when
    /// the number belongs to no parameter block.
    static int WordOffset(int nrpn);
};
} // namespace Korvane::Simulator
