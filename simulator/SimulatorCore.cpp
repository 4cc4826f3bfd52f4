#include "SimulatorCore.h"

#include <sysex/SysexFrames.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace Korvane::Simulator
{
namespace
{
constexpr uint8_t kDevice = 0x07;
constexpr uint8_t kVersion = 0x01;
namespace S = Korvane::Sysex;

size_t PackedSizeOfBlock(int block) { return block == 0 ? 96 : 4704; }
int SlotKey(int bank, int program) { return bank * 128 + program; }
} // namespace

SimulatorCore::SimulatorCore(const IClock& clock, SimulatorOptions options)
    : mClock(clock), mOptions(std::move(options))
{
    if (!mOptions.memoryPath.empty())
    {
        std::string error;
        if (!mMemory.Load(mOptions.memoryPath, error))
            Log("memory: " + error);
    }
    if (!mOptions.firmware.empty())
    {
        auto& firmware = mMemory.Firmware();
        if (firmware.SetVersion(mOptions.firmware))
            firmware.applicationValid = true;
        else
            Log("firmware: not a version: " + mOptions.firmware);
    }
}

FirmwareState SimulatorCore::GetFirmware() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mMemory.Firmware();
}

void SimulatorCore::SetFirmware(const FirmwareState& firmware)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mMemory.Firmware() = firmware;
    Persist();
}

void SimulatorCore::LogEvent(const std::string& line)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    Log(line);
}

void SimulatorCore::SetUnplugHandler(std::function<void()> handler)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mUnplugHandler = std::move(handler);
}

void SimulatorCore::SetLogger(std::function<void(const std::string&)> logger)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mLogger = std::move(logger);
}

void SimulatorCore::Log(const std::string& line)
{
    if (mLogger)
        mLogger(line);
}

SimulatorStats SimulatorCore::GetStats() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mStats;
}

FaultPlan SimulatorCore::GetFaults() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mFaults;
}

void SimulatorCore::SetFaults(const FaultPlan& faults)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mFaults = faults;
}

void SimulatorCore::WithMemory(const std::function<void(PresetMemory&)>& f)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    f(mMemory);
}

void SimulatorCore::ResetLink()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mOut = Outgoing();
    mIn = Incoming();
    mStaging.clear();
    mOutbox.clear();
    mPackets = 0;
    mUnplugged = false;
}

std::vector<std::vector<uint8_t>> SimulatorCore::TakeDue()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    AdvanceRuns();
    std::vector<std::vector<uint8_t>> due;
    const int64_t now = mClock.NowMs();
    while (!mOutbox.empty() && mOutbox.front().first <= now)
    {
        due.push_back(std::move(mOutbox.front().second));
        mOutbox.pop_front();
    }
    return due;
}

int64_t SimulatorCore::NextDueMs() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const int64_t queued = mOutbox.empty() ? -1 : mOutbox.front().first;
    const int64_t run = NextRunMs();
    return queued < 0 ? run : run < 0 ? queued : std::min(queued, run);
}

namespace
{
const char* const kCalibrationNames[3] = {"VCO", "VCF", "all"};
} // namespace

void SimulatorCore::StartCalibration(int kind)
{
    ++mCalibrations[kind];
    if (mCalibration.active)
    {
        Log(std::string("CALIBRATION ") + kCalibrationNames[kind] + " ignored: a calibration of " +
            kCalibrationNames[mCalibration.kind] + " runs");
        return;
    }
    mCalibration = CalibrationRun();
    mCalibration.active = true;
    mCalibration.kind = kind;
    mCalibration.startMs = mClock.NowMs();
    Log(std::string("CALIBRATION ") + kCalibrationNames[kind] + " started");
    EmitNrpn(mOptions.nrpnMap.calibrationStartNrpn, 0x3FFF);
}

void SimulatorCore::StartScreen(bool black)
{
    ++mScreens;
    mScreen = ScreenRun();
    mScreen.active = true;
    mScreen.black = black;
    mScreen.startMs = mClock.NowMs();
    Log(std::string("SCREEN sending ") + (black ? "a black screen" : "the pattern"));
    EmitNrpn(mOptions.nrpnMap.screenTriggerNrpn, 0x3FFF);
}

int64_t SimulatorCore::NextScreenValueMs() const
{
    // Value n (from 1) is due when n / 8192 of the stream's time has passed, rounded up.
    return mScreen.startMs + (int64_t {std::max(0, mFaults.screenMs)} * (mScreen.sent + 1) + kScreenValues - 1) / kScreenValues;
}

int64_t SimulatorCore::NextRunMs() const
{
    int64_t next = -1;
    const auto earliest = [&next](int64_t at) { next = next < 0 ? at : std::min(next, at); };
    if (mCalibration.active && !mCalibration.held)
        earliest(mCalibration.startMs + int64_t {mFaults.calibrationMs} * (mCalibration.percent + 10) / 100);
    if (mScreen.active)
        earliest(NextScreenValueMs());
    return next;
}

void SimulatorCore::AdvanceRuns()
{
    const int64_t now = mClock.NowMs();
    // Progress in steps of 10 %, each when its share of the calibration's time has passed.
    while (mCalibration.active && !mCalibration.held &&
           now >= mCalibration.startMs + int64_t {mFaults.calibrationMs} * (mCalibration.percent + 10) / 100)
    {
        mCalibration.percent += 10;
        EmitNrpn(mOptions.nrpnMap.calibrationProgressNrpn, kCalibrationWhole * mCalibration.percent / 100);
        const bool failed = mFaults.calibrationFail && mCalibration.percent >= 50;
        if (failed || mCalibration.percent >= 100)
        {
            Log(std::string("CALIBRATION ") + kCalibrationNames[mCalibration.kind] + (failed ? " failed" : " done"));
            EmitNrpn(mOptions.nrpnMap.calibrationEndNrpn, failed ? 0 : 0x3FFF);
            mCalibration.active = false;
        }
        else if (mCalibration.percent == mFaults.calibrationHoldAt)
        {
            Log("CALIBRATION held at " + std::to_string(mCalibration.percent) + " %");
            mCalibration.held = true;
        }
    }
    // Two pixels a value, row by row; the values spread evenly over the stream's time.
    while (mScreen.active && now >= NextScreenValueMs())
    {
        const int x = (2 * mScreen.sent) % kScreenWidth;
        const int y = (2 * mScreen.sent) / kScreenWidth;
        const int byte = mScreen.black ? 0 : (ScreenPatternLevel(x, y) << 4) | ScreenPatternLevel(x + 1, y);
        EmitNrpn(mOptions.nrpnMap.screenStreamNrpn, ScreenStreamValue(byte), false);
        if (++mScreen.sent == kScreenValues)
        {
            Log("SCREEN sent " + std::to_string(kScreenValues) + " values");
            mScreen.active = false;
        }
    }
}

void SimulatorCore::Emit(std::vector<uint8_t> message, bool log)
{
    if (mUnplugged)
        return;
    if (log)
        Log("OUT " + S::ToHex(message.data(), message.size()));
    int64_t due = mClock.NowMs() + std::max(0, mFaults.delayMs);
    if (!mOutbox.empty())
        due = std::max(due, mOutbox.back().first);  // never overtake an earlier message
    mOutbox.emplace_back(due, std::move(message));
}

void SimulatorCore::EmitTransfer(std::vector<uint8_t> frame, bool isChunk)
{
    if (mFaults.drop > 0)
    {
        --mFaults.drop;
        Log("fault: dropped " + S::ToHex(frame.data(), frame.size(), 12));
        return;
    }
    if (isChunk && mFaults.wrongSequence > 0)
    {
        --mFaults.wrongSequence;
        frame[6] = static_cast<uint8_t>((frame[6] + 5) & 0x7F);
        Log("fault: wrong sequence number");
    }
    if (isChunk && mFaults.corrupt > 0)
    {
        --mFaults.corrupt;
        frame[7] = static_cast<uint8_t>((frame[7] + 3) & 0x7F);
        Log("fault: corrupted chunk");
    }
    if (isChunk || frame[8] == S::kCommandStart)
        mOut.wireSequence = frame[6];
    const bool twice = mFaults.duplicate > 0;
    if (twice)
        --mFaults.duplicate;
    Emit(frame);
    if (twice)
        Emit(frame);
}

void SimulatorCore::SendAck(uint8_t sequence, uint8_t status)
{
    if (mFaults.plainAcks > 0)
    {
        --mFaults.plainAcks;
        Log("fault: plain acknowledgement");
        EmitTransfer(S::BuildPlainAck(kDevice, kVersion, sequence, status), false);
        return;
    }
    EmitTransfer(S::BuildPackedAck(kDevice, kVersion, sequence, status), false);
}

void SimulatorCore::CountPacket()
{
    ++mPackets;
    if (mFaults.unplugAfterPackets >= 0 && mPackets >= mFaults.unplugAfterPackets)
    {
        mFaults.unplugAfterPackets = -1;
        mUnplugged = true;
        mUnplugPending = true;
        Log("fault: unplugged after " + std::to_string(mPackets) + " packets");
    }
}

void SimulatorCore::HandleMidi(const uint8_t* data, size_t size)
{
    std::function<void()> unplug;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (data == nullptr || size == 0)
            return;
        Log("IN  " + S::ToHex(data, size));
        if (mUnplugged)
            return;
        if (mFaults.stall)
        {
            Log("fault: stalled, message ignored");
            return;
        }
        if (data[0] == 0xF0)
            HandleSysex(data, size);
        else if ((data[0] & 0xF0) == 0xB0 && size >= 3)
            HandleControlChange(data[1] & 0x7F, data[2] & 0x7F);
        else if ((data[0] & 0xF0) == 0xC0 && size >= 2)
        {
            const int bank = mBankSelect;
            const int program = data[1] & 0x7F;
            HandleCommand("load " + std::to_string(bank) + " " + std::to_string(program));
        }
        if (mUnplugPending)
        {
            mUnplugPending = false;
            unplug = mUnplugHandler;
        }
    }
    if (unplug)
        unplug();
}

void SimulatorCore::HandleSysex(const uint8_t* data, size_t size)
{
    // Identity request: F0 7E <id> 06 01 F7.
    if (size == 6 && data[1] == 0x7E && data[3] == 0x06 && data[4] == 0x01 && data[5] == 0xF7)
    {
        ++mStats.identityRequests;
        std::vector<uint8_t> reply = {0xF0, 0x7E, mOptions.deviceId, 0x06, 0x02, 0x00, 0x20, 0x6B};
        reply.insert(reply.end(), mOptions.identity.begin(), mOptions.identity.end());
        reply.insert(reply.end(), mOptions.version.begin(), mOptions.version.end());
        reply.push_back(0xF7);
        Emit(std::move(reply));
        return;
    }
    uint8_t command = 0;
    uint8_t sequence = 0;
    if (!S::PeekFrame(data, size, command, sequence) || data[4] != kDevice)
        return;

    // Global settings are read by position.
    if (command == S::kCommandRequestGlobal && size >= 11)
    {
        const uint8_t index = data[9] & 0x7F;
        const uint8_t value = mMemory.GetGlobal(index);
        Emit({0xF0, 0x00, 0x20, 0x6B, kDevice, 0x7F, data[6], 0x02, S::kCommandSetGlobal, index, value, 0xF7});
        return;
    }
    if (command == S::kCommandSetGlobal && size >= 12)
    {
        mMemory.SetGlobal(data[9] & 0x7F, data[10] & 0x7F);
        Persist();
        return;
    }

    // The plug-in's acknowledgements carry their status as one plain byte, which may use bit 7
    // (0xFD to 0xFF): they are read by position.
    if (command == S::kCommandAck && size == 11 && data[7] == 1 && data[10] == 0xF7)
    {
        OnPluginAck(sequence, data[9]);
        return;
    }
    S::Frame frame;
    if (!S::ParseFrame(data, size, frame))
    {
        ++mStats.protocolErrors;
        Log("protocol: malformed frame");
        if ((command == S::kCommandChunk || command == S::kCommandEnd) && mIn.started)
            SendAck(sequence, S::kStatusResend);
        return;
    }
    switch (frame.command)
    {
    case S::kCommandRead:
        if (frame.length == 3)
            StartRead(frame.payload[0], frame.payload[1], frame.payload[2]);
        else
            ++mStats.protocolErrors;
        break;
    case S::kCommandWrite:
        if (frame.length != 3)
        {
            ++mStats.protocolErrors;
            break;
        }
        mIn = Incoming();
        mLastEndSequence = -1;
        mIn.commanded = true;
        mIn.bank = frame.payload[0];
        mIn.program = frame.payload[1];
        mIn.block = frame.payload[2];
        mIn.expected = PackedSizeOfBlock(mIn.block);
        break;
    case S::kCommandStart:
    {
        if (!mIn.commanded)
        {
            ++mStats.protocolErrors;
            SendAck(frame.sequence, S::kStatusBadMessage);
            break;
        }
        const bool validSlot = PresetMemory::IsValid(mIn.bank, mIn.program) && mIn.block >= 0 && mIn.block <= 2;
        const bool isProtected =
            mMemory.IsMemoryProtected() && !PresetMemory::IsEditBuffer(mIn.bank, mIn.program);
        if (!validSlot || isProtected)
        {
            ++mStats.refusedWrites;
            Log(isProtected ? "write refused: memory protect is on" : "write refused: no such slot");
            mIn = Incoming();
            SendAck(frame.sequence, S::kStatusBadMessage);
            break;
        }
        mIn.started = true;
        mIn.data.clear();
        mIn.expectedSequence = static_cast<uint8_t>((frame.sequence + 1) & 0x7F);
        SendAck(frame.sequence, S::kStatusAccepted);
        break;
    }
    case S::kCommandChunk:
    case S::kCommandEnd:
        OnPluginPacket(frame.sequence, frame.command, frame.payload, frame.length);
        break;
    case S::kCommandAck:
        if (frame.length == 1)
            OnPluginAck(frame.sequence, frame.payload[0]);
        else
            ++mStats.protocolErrors;
        break;
    default:
        break;
    }
}

void SimulatorCore::OnPluginPacket(uint8_t sequence, uint8_t command, const uint8_t* payload, size_t length)
{
    if (!mIn.started)
    {
        if (command == S::kCommandEnd && sequence == mLastEndSequence)
        {
            SendAck(sequence, S::kStatusAccepted);  // the block's end sent again: taken already
            return;
        }
        ++mStats.protocolErrors;
        return;
    }
    CountPacket();
    if (mUnplugged)
        return;
    const uint8_t previous = static_cast<uint8_t>((mIn.expectedSequence + 127) & 0x7F);
    if (sequence == previous && !mIn.data.empty())
    {
        SendAck(sequence, S::kStatusAccepted);  // a packet sent again: keep it once
        return;
    }
    if (mFaults.abort > 0)
    {
        --mFaults.abort;
        Log("fault: transfer abandoned");
        mIn = Incoming();
        SendAck(sequence, S::kStatusBadMessage);
        return;
    }
    if (mFaults.nack > 0)
    {
        --mFaults.nack;
        Log("fault: packet refused");
        SendAck(sequence, S::kStatusResend);
        return;
    }
    if (sequence != mIn.expectedSequence || length == 0 || length > S::kChunkSize ||
        mIn.data.size() + length > mIn.expected)
    {
        ++mStats.protocolErrors;
        Log("protocol: bad packet, transfer abandoned");
        mIn = Incoming();
        SendAck(sequence, S::kStatusBadMessage);
        return;
    }
    mIn.data.insert(mIn.data.end(), payload, payload + length);
    mIn.expectedSequence = static_cast<uint8_t>((sequence + 1) & 0x7F);
    if (command == S::kCommandEnd)
    {
        if (mIn.data.size() != mIn.expected)
        {
            ++mStats.protocolErrors;
            Log("protocol: block too short, transfer abandoned");
            mIn = Incoming();
            SendAck(sequence, S::kStatusBadMessage);
            return;
        }
        Commit(mIn.bank, mIn.program, mIn.block, mIn.data);
        mIn = Incoming();
        mLastEndSequence = sequence;
    }
    SendAck(sequence, S::kStatusAccepted);
}

void SimulatorCore::Commit(int bank, int program, int block, const std::vector<uint8_t>& packed)
{
    auto& staging = mStaging[SlotKey(bank, program)];
    if (block == 0)
    {
        staging = Staging();
        std::array<uint8_t, 64> metadata {};
        S::Unpack7BitMsbFirst(packed.data(), packed.size(), metadata.data(), metadata.size());
        staging.metadata = metadata;
        return;
    }
    std::array<uint8_t, 4096> bytes {};
    S::Unpack7BitMsbFirst(packed.data(), packed.size(), bytes.data(), bytes.size());
    if (block == 1)
    {
        staging.data = bytes;
        return;
    }
    staging.sequence = bytes;
    // The last block of a preset: the preset enters memory as a whole.
    PresetSlot* slot = mMemory.Slot(bank, program);
    if (staging.metadata)
        slot->metadata = *staging.metadata;
    if (staging.data)
        slot->data = *staging.data;
    slot->sequence = *staging.sequence;
    mStaging.erase(SlotKey(bank, program));
    ++mStats.commits;
    Log("memory: preset written to bank " + std::to_string(bank) + " program " + std::to_string(program));
    Persist();
}

void SimulatorCore::Persist()
{
    if (mOptions.memoryPath.empty())
        return;
    std::string error;
    if (!mMemory.Save(mOptions.memoryPath, error))
        Log("memory: " + error);
}

void SimulatorCore::StartRead(int bank, int program, int block)
{
    PresetSlot* slot = mMemory.Slot(bank, program);
    if (slot == nullptr || block < 0 || block > 2)
    {
        ++mStats.protocolErrors;
        Log("read refused: no such slot or block");
        return;  // the plug-in runs into its time limit, as with the synthesizer
    }
    mOut = Outgoing();
    mOut.active = true;
    mOut.packed.assign(PackedSizeOfBlock(block), 0);
    if (block == 0)
        S::Pack7BitMsbFirst(slot->metadata.data(), slot->metadata.size(), mOut.packed.data(), mOut.packed.size());
    else
    {
        const auto& source = block == 1 ? slot->data : slot->sequence;
        S::Pack7BitMsbFirst(source.data(), source.size(), mOut.packed.data(), mOut.packed.size());
    }
    mOut.total = (mOut.packed.size() + S::kChunkSize - 1) / S::kChunkSize;
    mOut.awaited = mSequence;
    mSequence = static_cast<uint8_t>((mSequence + 1) & 0x7F);
    mOut.lastFrame = S::BuildFrame(kDevice, kVersion, mOut.awaited, S::kCommandStart, nullptr, 0);
    mOut.lastIsChunk = false;
    EmitTransfer(mOut.lastFrame, false);
}

void SimulatorCore::SendNextChunk()
{
    const size_t offset = mOut.chunksSent * S::kChunkSize;
    const size_t length = std::min(S::kChunkSize, mOut.packed.size() - offset);
    const uint8_t command = mOut.chunksSent + 1 < mOut.total ? S::kCommandChunk : S::kCommandEnd;
    mOut.awaited = mSequence;
    mSequence = static_cast<uint8_t>((mSequence + 1) & 0x7F);
    mOut.lastFrame = S::BuildFrame(kDevice, kVersion, mOut.awaited, command, mOut.packed.data() + offset, length);
    mOut.lastIsChunk = true;
    ++mOut.chunksSent;
    CountPacket();
    if (mUnplugged)
        return;
    EmitTransfer(mOut.lastFrame, true);
}

void SimulatorCore::OnPluginAck(uint8_t sequence, uint8_t status)
{
    // An answer to the number that actually went out counts as well (after a wrong-sequence fault).
    if (!mOut.active || (sequence != mOut.awaited && sequence != mOut.wireSequence))
        return;
    switch (status)
    {
    case S::kStatusAccepted:
        if (mOut.chunksSent == mOut.total)
        {
            mOut = Outgoing();
            ++mStats.blocksSent;
            return;
        }
        SendNextChunk();
        break;
    case S::kStatusResend:
    case S::kStatusResendToo:
        ++mStats.resendsRequested;
        EmitTransfer(mOut.lastFrame, mOut.lastIsChunk);
        break;
    default:
        Log("read abandoned by the plug-in");
        mOut = Outgoing();
        break;
    }
}

void SimulatorCore::HandleControlChange(int controller, int value)
{
    switch (controller)
    {
    case 0:
        mBankSelect = value;
        return;
    case 99:
        mNrpnMsb = value;
        mDataMsbSeen = mDataLsbSeen = false;
        return;
    case 98:
        mNrpnLsb = value;
        mDataMsbSeen = mDataLsbSeen = false;
        return;
    case 6:
        // Either data byte may come first: the value takes the fine byte sent since the number.
        mDataMsb = value;
        mDataMsbSeen = true;
        ApplyNrpn((mNrpnMsb << 7) | mNrpnLsb, (value << 7) | (mDataLsbSeen ? mDataLsb : 0));
        return;
    case 38:
        mDataLsb = value;
        mDataLsbSeen = true;
        if (mDataMsbSeen)
            ApplyNrpn((mNrpnMsb << 7) | mNrpnLsb, (mDataMsb << 7) | value);
        return;
    default:
        break;
    }
    auto it = mOptions.nrpnMap.ccToNrpn.find(controller);
    if (it != mOptions.nrpnMap.ccToNrpn.end())
        ApplyNrpn(it->second, value << 7);
}

void SimulatorCore::ApplyNrpn(int nrpn, int value14)
{
    if (nrpn == mOptions.nrpnMap.pingNrpn)
    {
        ++mStats.pings;
        mStats.lastPingMs = mClock.NowMs();
        return;
    }
    if (nrpn == mOptions.nrpnMap.amountRequestNrpn)
    {
        AnswerAmountRequest(value14);
        return;
    }
    // A calibration starts on its trigger's rise (the plug-in pulses it: 1, then 0).
    for (int kind = 0; kind < 3; ++kind)
        if (nrpn == mOptions.nrpnMap.calibrationTriggerNrpn[kind])
        {
            if (value14 > 0)
                StartCalibration(kind);
            return;
        }
    const int offset = NrpnMap::WordOffset(nrpn);
    if (offset < 0)
        return;
    // The 14-bit value fills the top of the 16-bit parameter word.
    const auto word = static_cast<uint16_t>(value14 << 2);
    auto* edit = mMemory.Slot(PresetMemory::kEditBank, PresetMemory::kEditProgram);
    edit->data[static_cast<size_t>(offset)] = static_cast<uint8_t>(word & 0xFF);
    edit->data[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(word >> 8);
    // A matrix amount is named, as its answer is: a check reads which slot and layer it set.
    for (int layer = 0; layer < 2; ++layer)
        for (int slot = 0; slot < NrpnMap::kMatrixSlots; ++slot)
            if (mOptions.nrpnMap.amountNrpn[layer][slot] == nrpn)
                Log("MATRIX amount " + std::string(layer == 0 ? "A" : "B") + " of slot " + std::to_string(slot) +
                    " set to " + std::to_string(value14));
}

void SimulatorCore::AnswerAmountRequest(int value14)
{
    // The request's value is code / 8191 as a normalised value: code 0-63 asks for amount A of
    // that slot, 64-127 for amount B of slot code - 64.
    const int code = static_cast<int>(std::lround(static_cast<double>(value14) * 8191.0 / 16383.0));
    if (code < 0 || code >= 2 * NrpnMap::kMatrixSlots)
    {
        Log("MATRIX request " + std::to_string(code) + " ignored");
        return;
    }
    const int layer = code / NrpnMap::kMatrixSlots;
    const int slot = code % NrpnMap::kMatrixSlots;
    const int offset = NrpnMap::WordOffset(mOptions.nrpnMap.amountNrpn[layer][slot]);
    int amount = 0;
    if (offset >= 0)
    {
        const auto* edit = mMemory.Slot(PresetMemory::kEditBank, PresetMemory::kEditProgram);
        const auto word = static_cast<uint16_t>(edit->data[static_cast<size_t>(offset)] |
                                                (edit->data[static_cast<size_t>(offset) + 1] << 8));
        amount = word >> 2;
    }
    Log("MATRIX amount " + std::string(layer == 0 ? "A" : "B") + " of slot " + std::to_string(slot) + " = " +
        std::to_string(amount));
    EmitNrpn(mOptions.nrpnMap.amountAnswerNrpn, amount);
}

void SimulatorCore::EmitNrpn(int nrpn, int value14, bool log)
{
    const auto status = static_cast<uint8_t>(0xB0 | (mOptions.nrpnMap.channel & 0x0F));
    Emit({status, 99, static_cast<uint8_t>((nrpn >> 7) & 0x7F)}, log);
    Emit({status, 98, static_cast<uint8_t>(nrpn & 0x7F)}, log);
    Emit({status, 6, static_cast<uint8_t>((value14 >> 7) & 0x7F)}, log);
    Emit({status, 38, static_cast<uint8_t>(value14 & 0x7F)}, log);
}

std::string SimulatorCore::HandleCommand(const std::string& line)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    Log("CMD " + line);
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "fault")
    {
        std::string name;
        std::string value;
        in >> name >> value;
        return mFaults.Set(name, value) ? "ok" : "error: unknown fault or value";
    }
    if (verb == "faults")
    {
        mFaults = FaultPlan();
        return "ok";
    }
    if (verb == "protect")
    {
        std::string value;
        in >> value;
        const bool on = value == "on";
        const bool changed = on != mMemory.IsMemoryProtected();
        mMemory.SetMemoryProtected(on);
        Persist();
        if (changed)
            EmitNrpn(mOptions.nrpnMap.memoryProtectNrpn, on ? 0x3FFF : 0);
        return "ok";
    }
    if (verb == "load")
    {
        int bank = -1;
        int program = -1;
        in >> bank >> program;
        PresetSlot* slot = mMemory.Slot(bank, program);
        if (slot == nullptr || PresetMemory::IsEditBuffer(bank, program))
            return "error: no such slot";
        *mMemory.Slot(PresetMemory::kEditBank, PresetMemory::kEditProgram) = *slot;
        EmitNrpn(mOptions.nrpnMap.loadingPresetNrpn, NrpnMap::LoadingPresetValue(bank, program));
        return "ok";
    }
    if (verb == "store")
    {
        // The synthesizer's own store of its edit buffer into a memory slot under a name, made
        // before the plug-in looks (nothing is announced).
        int bank = -1;
        int program = -1;
        std::string name;
        in >> bank >> program;
        std::getline(in >> std::ws, name);
        PresetSlot* slot = mMemory.Slot(bank, program);
        if (slot == nullptr || PresetMemory::IsEditBuffer(bank, program) || name.empty())
            return "error: no such slot or no name";
        *slot = *mMemory.Slot(PresetMemory::kEditBank, PresetMemory::kEditProgram);
        std::fill(slot->metadata.begin() + 9, slot->metadata.begin() + 9 + 20, uint8_t {0});
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 20), slot->metadata.begin() + 9);
        slot->metadata[8] = 34;
        slot->metadata[62] = static_cast<uint8_t>(slot->metadata[62] & ~2u);
        Persist();
        return "ok";
    }
    if (verb == "knob" || verb == "poke")
    {
        int nrpn = -1;
        int value = -1;
        in >> nrpn >> value;
        if (nrpn < 0 || nrpn > 0x3FFF || value < 0 || value > 0x3FFF)
            return "error: bad nrpn or value";
        // A poke changes the edit buffer without telling the plug-in.
        if (NrpnMap::WordOffset(nrpn) >= 0 || verb == "knob")
            ApplyNrpn(nrpn, value);
        if (verb == "knob")
            EmitNrpn(nrpn, value);
        return "ok";
    }
    if (verb == "global")
    {
        // A global setting changed on the synthesizer's own front panel (nothing is announced).
        int index = -1;
        int value = -1;
        in >> index >> value;
        if (index < 0 || index >= PresetMemory::kGlobalSettings || value < 0 || value > 127)
            return "error: bad setting or value";
        mMemory.SetGlobal(index, static_cast<uint8_t>(value));
        Persist();
        return "ok";
    }
    if (verb == "peek")
    {
        // The edit buffer's word of a parameter, as its NRPN would carry it (the top 14 bits):
        // what the synthesizer holds now, logged so that a check reads it in order.
        int nrpn = -1;
        in >> nrpn;
        const int offset = nrpn >= 0 && nrpn <= 0x3FFF ? NrpnMap::WordOffset(nrpn) : -1;
        if (offset < 0)
            return "error: no parameter word for that nrpn";
        const auto* edit = mMemory.Slot(PresetMemory::kEditBank, PresetMemory::kEditProgram);
        const auto word = static_cast<uint16_t>(edit->data[static_cast<size_t>(offset)] |
                                                (edit->data[static_cast<size_t>(offset) + 1] << 8));
        const std::string value = std::to_string(word >> 2);
        Log("PEEK " + std::to_string(nrpn) + " " + value);
        return value;
    }
    if (verb == "cc")
    {
        int number = -1;
        int value = -1;
        in >> number >> value;
        if (number < 0 || number > 127 || value < 0 || value > 127)
            return "error: bad controller or value";
        Emit({static_cast<uint8_t>(0xB0 | (mOptions.nrpnMap.channel & 0x0F)), static_cast<uint8_t>(number),
              static_cast<uint8_t>(value)});
        return "ok";
    }
    if (verb == "send")
    {
        // Any short message the synthesizer could send (a note, aftertouch, a bend), as hex bytes.
        std::vector<uint8_t> message;
        std::string byte;
        while (in >> byte)
        {
            char* end = nullptr;
            const unsigned long value = std::strtoul(byte.c_str(), &end, 16);
            if (byte.size() > 2 || end != byte.c_str() + byte.size() || value > 0xFF)
                return "error: bad byte " + byte;
            message.push_back(static_cast<uint8_t>(value));
        }
        if (message.empty() || message.size() > 3 || (message[0] & 0x80) == 0 || message[0] >= 0xF0)
            return "error: not a channel message";
        Emit(std::move(message));
        return "ok";
    }
    if (verb == "save")
    {
        Persist();
        return "ok";
    }
    if (verb == "calibrate")
    {
        std::string what;
        in >> what;
        if (what == "resume")
        {
            if (!mCalibration.active || !mCalibration.held)
                return "error: no calibration is held";
            // Time goes on from where it was held.
            mCalibration.held = false;
            mCalibration.startMs = mClock.NowMs() - int64_t {mFaults.calibrationMs} * mCalibration.percent / 100;
            Log("CALIBRATION resumed");
            return "ok";
        }
        for (int kind = 0; kind < 3; ++kind)
            if (what == (kind == 0 ? "vco" : kind == 1 ? "vcf" : "all"))
            {
                StartCalibration(kind);
                return "ok";
            }
        return "error: calibrate vco|vcf|all|resume";
    }
    if (verb == "screen")
    {
        std::string what;
        in >> what;
        if (!what.empty() && what != "black")
            return "error: screen [black]";
        StartScreen(what == "black");
        return "ok";
    }
    if (verb == "status")
    {
        nlohmann::json status = {{"model", mOptions.model},
                                 {"productId", GetProductId()},
                                 {"protect", mMemory.IsMemoryProtected()},
                                 {"identityRequests", mStats.identityRequests},
                                 {"pings", mStats.pings},
                                 {"commits", mStats.commits},
                                 {"refusedWrites", mStats.refusedWrites},
                                 {"protocolErrors", mStats.protocolErrors},
                                 {"blocksSent", mStats.blocksSent},
                                 {"resendsRequested", mStats.resendsRequested},
                                 {"calibrations", {{"vco", mCalibrations[0]}, {"vcf", mCalibrations[1]},
                                                   {"all", mCalibrations[2]}}},
                                 {"calibrating", mCalibration.active ? 1 : 0},
                                 {"calibrationPercent", mCalibration.percent},
                                 {"screens", mScreens},
                                 {"screenValuesSent", mScreen.sent},
                                 {"lastPingAgeMs",
                                  mStats.lastPingMs < 0 ? -1 : mClock.NowMs() - mStats.lastPingMs}};
        return status.dump();
    }
    return "error: unknown command";
}
} // namespace Korvane::Simulator
