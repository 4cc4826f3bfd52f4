#pragma once
// The simulated synthesizer's memory: 8 pages of 96 programs and the edit buffer (bank 127,
// program 127), each holding a 64-byte metadata record, a 4096-byte preset data block and a
// 4096-byte sequence block, plus the global settings and the memory-protect switch. Saved to a
// file atomically (temporary file, then rename).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::Simulator
{
/// The synthesizer's firmware: its version, whether the application is whole (a power cut in
/// the middle of an update leaves only the bootloader), and the images programmed last.
struct FirmwareState
{
    struct Image
    {
        uint16_t number = 0;
        uint32_t length = 0;
        uint32_t crc = 0;
    };
    uint8_t major = 3;
    uint8_t minor = 1;
    uint16_t patch = 1;
    bool applicationValid = true;
    std::vector<Image> images;

    std::string VersionText() const;
    /// "X.Y.Z" with major and minor up to 15 and patch up to 255 (what the device release
    /// number holds); false for anything else.
    bool SetVersion(const std::string& text);
};

struct PresetSlot
{
    std::array<uint8_t, 64> metadata {};
    std::array<uint8_t, 4096> data {};
    std::array<uint8_t, 4096> sequence {};
};

class PresetMemory
{
public:
    static constexpr int kPages = 8;
    static constexpr int kPrograms = 96;
    static constexpr int kEditBank = 127;
    static constexpr int kEditProgram = 127;
    static constexpr int kGlobalSettings = 128;

    PresetMemory();

    /// An init preset: revision 34, name "Init", the init-preset flag.
    static PresetSlot InitSlot();

    /// The slot of (bank, program), or null when it does not exist.
    PresetSlot* Slot(int bank, int program);
    static bool IsValid(int bank, int program);
    static bool IsEditBuffer(int bank, int program) { return bank == kEditBank && program == kEditProgram; }

    uint8_t GetGlobal(int index) const { return mGlobals[static_cast<size_t>(index & 0x7F)]; }
    void SetGlobal(int index, uint8_t value) { mGlobals[static_cast<size_t>(index & 0x7F)] = value; }
    bool IsMemoryProtected() const { return mProtect; }
    FirmwareState& Firmware() { return mFirmware; }
    const FirmwareState& Firmware() const { return mFirmware; }
    void SetMemoryProtected(bool on) { mProtect = on; }

    /// Loads the file (a file written before the firmware record was kept loads with the default
    /// firmware); a missing file leaves the memory as it is (true). A file that is not a
    /// memory file is moved aside to <path>.bad (nothing is lost) and false is answered.
    bool Load(const std::string& path, std::string& error);
    /// Writes the whole memory to a temporary file beside path, then renames it over path.
    bool Save(const std::string& path, std::string& error) const;

private:
    std::vector<PresetSlot> mSlots;  // pages * programs, then the edit buffer
    std::array<uint8_t, kGlobalSettings> mGlobals {};
    bool mProtect = false;
    FirmwareState mFirmware;
};
} // namespace Korvane::Simulator
