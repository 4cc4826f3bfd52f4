#pragma once
// The simulated Quartonyx: answers everything the plug-in sends as the synthesizer does (identity,
// block reads and writes with start frames, 32-byte chunks and packed acknowledgements, global
// settings, CC and NRPN, keep-alive), keeps its memory, and misbehaves on request. It knows no
// transport: messages come in through HandleMidi and leave through TakeDue, at the time the
// clock says (so a test can hold the clock still or move it by hand). Thread-safe.

#include "FaultPlan.h"
#include "NrpnMap.h"
#include "PresetMemory.h"
#include "SimulatorClock.h"

#include <device/UsbTypes.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::Simulator
{
struct SimulatorOptions
{
    int model = 6;                          ///< 6 or 12 voices
    std::string memoryPath;                 ///< empty: memory is not persisted
    uint8_t deviceId = 0x7F;                ///< byte 2 of the identity reply
    std::array<uint8_t, 4> identity {};     ///< family and model bytes of the identity reply
    std::array<uint8_t, 4> version {1, 0, 0, 0};
    std::string firmware;                   ///< "X.Y.Z": replaces the firmware version kept in memory
    std::string serial = "QX000001";        ///< the USB serial number
    uint16_t transferSize = 1024;           ///< the DFU transfer size the device announces
    NrpnMap nrpnMap = NrpnMap::Default();
};

struct SimulatorStats
{
    int identityRequests = 0;
    int pings = 0;
    int commits = 0;            ///< presets written into memory
    int refusedWrites = 0;      ///< writes refused (memory protect, bad slot)
    int protocolErrors = 0;     ///< malformed or unexpected frames
    int blocksSent = 0;         ///< blocks read by the plug-in completely
    int resendsRequested = 0;   ///< 0xFE/0xFF received from the plug-in
    int64_t lastPingMs = -1;
};

class SimulatorCore
{
public:
    SimulatorCore(const IClock& clock, SimulatorOptions options);

    /// One complete MIDI message from the plug-in.
    void HandleMidi(const uint8_t* data, size_t size);
    /// The messages whose time has come, in order.
    std::vector<std::vector<uint8_t>> TakeDue();
    /// Time of the next queued message, or -1.
    int64_t NextDueMs() const;

    /// A control command; answers a text ("ok", "error: ...", or JSON for "status").
    /// Commands: fault <name> <value>, faults clear, protect on|off, load <bank> <program>,
    /// knob <nrpn> <value14>, poke <nrpn> <value14>, cc <number> <value>, send <hex bytes of a
    /// channel message>, status, save,
    /// calibrate vco|vcf|all|resume, screen [black].
    std::string HandleCommand(const std::string& line);

    /// Called (without the core's lock) when a fault unplugs the device.
    void SetUnplugHandler(std::function<void()> handler);
    /// Receives one line per message in and out and per event.
    void SetLogger(std::function<void(const std::string&)> logger);

    uint16_t GetProductId() const
    {
        return static_cast<uint16_t>(mOptions.model == 12 ? USB::kQuartonyx12ProductId : USB::kQuartonyx6ProductId);
    }
    SimulatorStats GetStats() const;
    FaultPlan GetFaults() const;
    void SetFaults(const FaultPlan& faults);
    /// Drops every transfer in progress and queued output (after an unplug).
    void ResetLink();

    /// The firmware record (kept with the memory); setting it saves the memory.
    FirmwareState GetFirmware() const;
    void SetFirmware(const FirmwareState& firmware);
    const SimulatorOptions& GetOptions() const { return mOptions; }
    /// One line for the log, from the transport (the USB side).
    void LogEvent(const std::string& line);

    /// Direct access to the memory under the core's lock.
    void WithMemory(const std::function<void(PresetMemory&)>& f);

    /// The grey level (0 to 15) of the simulated screen's pixel at column x, row y: sixteen
    /// columns a level, shifted by one level every four rows.
    static int ScreenPatternLevel(int x, int y) { return ((x >> 4) + (y >> 2)) & 15; }
    /// The 14-bit stream value that carries a byte of two pixels: the middle of the byte's range
    /// in the plug-in's reading (value / 16383 × 4096, truncated).
    static int ScreenStreamValue(int byte) { return static_cast<int>(((byte & 0xFF) + 0.5) * 16383.0 / 4096.0 + 0.5); }
    static constexpr int kScreenWidth = 256;
    static constexpr int kScreenHeight = 64;
    /// A progress of 200 is the whole calibration.
    static constexpr int kCalibrationWhole = 200;

private:
    struct Outgoing
    {
        bool active = false;
        std::vector<uint8_t> packed;
        size_t chunksSent = 0;
        size_t total = 0;
        uint8_t awaited = 0;
        uint8_t wireSequence = 0;
        std::vector<uint8_t> lastFrame;
        bool lastIsChunk = false;
    };
    struct Incoming
    {
        bool commanded = false;
        bool started = false;
        int bank = 0;
        int program = 0;
        int block = 0;
        size_t expected = 0;
        uint8_t expectedSequence = 0;
        std::vector<uint8_t> data;
    };
    struct Staging
    {
        std::optional<std::array<uint8_t, 64>> metadata;
        std::optional<std::array<uint8_t, 4096>> data;
        std::optional<std::array<uint8_t, 4096>> sequence;
    };

    /// A calibration of one kind (0 VCO, 1 VCF, 2 all) running on the synthesizer.
    struct CalibrationRun
    {
        bool active = false;
        int kind = 0;
        int64_t startMs = 0;
        int percent = 0;     ///< last progress reported
        bool held = false;   ///< waiting at calibration-hold-at
    };
    /// The screen's stream on its way.
    struct ScreenRun
    {
        bool active = false;
        bool black = false;
        int64_t startMs = 0;
        int sent = 0;        ///< stream values sent
    };
    static constexpr int kScreenValues = kScreenWidth * kScreenHeight / 2;

    void Log(const std::string& line);
    /// Moves the calibration and the screen's stream on to the clock's time.
    void AdvanceRuns();
    int64_t NextRunMs() const;
    int64_t NextScreenValueMs() const;
    void StartCalibration(int kind);
    void StartScreen(bool black);
    void Emit(std::vector<uint8_t> message, bool log = true);

    void EmitTransfer(std::vector<uint8_t> frame, bool isChunk);
    void SendAck(uint8_t sequence, uint8_t status);
    void CountPacket();
    void HandleSysex(const uint8_t* data, size_t size);
    void HandleControlChange(int controller, int value);
    void ApplyNrpn(int nrpn, int value14);
    void EmitNrpn(int nrpn, int value14, bool log = true);
    /// Sends the amount that a matrix amount request asks for (from the edit buffer).
    void AnswerAmountRequest(int value14);
    void StartRead(int bank, int program, int block);
    void SendNextChunk();
    void OnPluginAck(uint8_t sequence, uint8_t status);
    void OnPluginPacket(uint8_t sequence, uint8_t command, const uint8_t* payload, size_t length);
    void Commit(int bank, int program, int block, const std::vector<uint8_t>& packed);
    void Persist();

    const IClock& mClock;
    SimulatorOptions mOptions;
    mutable std::recursive_mutex mLock;
    PresetMemory mMemory;
    FaultPlan mFaults;
    SimulatorStats mStats;
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> mOutbox;
    uint8_t mSequence = 0;
    Outgoing mOut;
    Incoming mIn;
    /// The sequence number of the last block's end packet taken (-1: none since the last write
    /// began): that packet sent again (its acknowledgement was lost) is acknowledged again.
    int mLastEndSequence = -1;
    std::map<int, Staging> mStaging;
    int mPackets = 0;
    bool mUnplugged = false;
    bool mUnplugPending = false;
    int mNrpnMsb = 0;
    int mNrpnLsb = 0;
    int mDataMsb = 0;
    int mDataLsb = 0;
    bool mDataMsbSeen = false; ///< since the last parameter number
    bool mDataLsbSeen = false;
    int mBankSelect = 0;
    CalibrationRun mCalibration;
    ScreenRun mScreen;
    int mCalibrations[3] {};
    int mScreens = 0;
    std::function<void()> mUnplugHandler;
    std::function<void(const std::string&)> mLogger;
};
} // namespace Korvane::Simulator
