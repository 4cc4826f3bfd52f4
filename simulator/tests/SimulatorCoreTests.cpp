// The simulated synthesizer on its own: memory file, global settings, NRPN and identity.
#include <NrpnMap.h>
#include <PresetMemory.h>
#include <SimulatorCore.h>

#include <sysex/SysexFrames.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include "testing/UniqueFolder.h"

using namespace Korvane::Simulator;

namespace
{
std::string TempPath(const std::string& name)
{
    static const std::filesystem::path folder = QnxTest::UniqueTempFolder("qxsim-");
    return (folder / name).string();
}

std::vector<uint8_t> Send(SimulatorCore& core, std::vector<uint8_t> message)
{
    core.HandleMidi(message.data(), message.size());
    auto due = core.TakeDue();
    std::vector<uint8_t> all;
    for (auto& m : due)
        all.insert(all.end(), m.begin(), m.end());
    return all;
}
} // namespace

TEST(PresetMemory, SavesAtomicallyAndLoadsBack)
{
    const auto path = TempPath("memory.bin");
    PresetMemory memory;
    memory.Slot(7, 95)->data[100] = 0xAB;
    memory.Slot(127, 127)->metadata[9] = 'Z';
    memory.SetGlobal(3, 2);
    memory.SetMemoryProtected(true);
    std::string error;
    ASSERT_TRUE(memory.Save(path, error)) << error;
    EXPECT_NE(::access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file is left behind";
    PresetMemory loaded;
    ASSERT_TRUE(loaded.Load(path, error)) << error;
    EXPECT_EQ(loaded.Slot(7, 95)->data[100], 0xAB);
    EXPECT_EQ(loaded.Slot(127, 127)->metadata[9], 'Z');
    EXPECT_EQ(loaded.GetGlobal(3), 2);
    EXPECT_TRUE(loaded.IsMemoryProtected());
    EXPECT_EQ(loaded.Slot(8, 0), nullptr);
    EXPECT_EQ(loaded.Slot(0, 96), nullptr);
    std::remove(path.c_str());
}

TEST(PresetMemory, AForeignFileIsMovedAsideNotOverwritten)
{
    const auto path = TempPath("foreign.bin");
    {
        std::ofstream out(path);
        out << "not a memory file";
    }
    PresetMemory memory;
    std::string error;
    EXPECT_FALSE(memory.Load(path, error));
    std::ifstream kept(path + ".bad");
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "not a memory file");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.Slot(0, 0)->metadata.data() + 9)), "Init");
    std::remove((path + ".bad").c_str());
}

TEST(SimulatorCore, AnswersIdentityAndGlobalSettings)
{
    SteadyClock clock;
    SimulatorOptions options;
    options.model = 12;
    SimulatorCore core(clock, options);
    EXPECT_EQ(core.GetProductId(), 0x0407);
    const auto identity = Send(core, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    ASSERT_EQ(identity.size(), 17u);
    EXPECT_EQ(identity[2], 0x7F);
    EXPECT_EQ(identity[5], 0x00);
    EXPECT_EQ(identity[6], 0x20);
    EXPECT_EQ(identity[7], 0x6B);

    Send(core, {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x42, 5, 3, 0xF7});
    const auto reply = Send(core, {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 5, 0xF7});
    const std::vector<uint8_t> expected = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x7F, 0x1B, 0x02, 0x42, 5, 3, 0xF7};
    EXPECT_EQ(reply, expected);
    // A setting changed on the front panel is what the next request answers.
    EXPECT_EQ(core.HandleCommand("global 5 9"), "ok");
    EXPECT_EQ(Send(core, {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 5, 0xF7}).at(10), 9);
    for (const char* bad : {"global 128 1", "global 5 128", "global -1 0", "global"})
        EXPECT_EQ(core.HandleCommand(bad).rfind("error", 0), 0u) << bad;
}

TEST(SimulatorCore, NrpnAndMappedControlChangesSetEditBufferWordsAndPingsAreCounted)
{
    SteadyClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    // NRPN 1030 (block 1, word 6) = 0x2000.
    Send(core, {0xB0, 99, 1030 >> 7});
    Send(core, {0xB0, 98, 1030 & 0x7F});
    Send(core, {0xB0, 6, 0x40});
    Send(core, {0xB0, 38, 0x00});
    Send(core, {0xB0, 74, 127});  // mapped to NRPN 29 by the built-in map
    const int ping = NrpnMap::Default().pingNrpn;
    Send(core, {0xB0, 99, uint8_t(ping >> 7)});
    Send(core, {0xB0, 98, uint8_t(ping & 0x7F)});
    Send(core, {0xB0, 6, 0x7F});
    core.WithMemory([](PresetMemory& memory) {
        const auto& data = memory.Slot(127, 127)->data;
        EXPECT_EQ(data[2518 + 12] | (data[2518 + 13] << 8), 0x2000 << 2 & 0xFFFF);
        EXPECT_EQ(data[58] | (data[59] << 8), (127 << 7) << 2 & 0xFFFF);
    });
    EXPECT_EQ(core.GetStats().pings, 1);
    EXPECT_EQ(NrpnMap::WordOffset(5134), 3436 + 28);
    EXPECT_EQ(NrpnMap::WordOffset(235), -1);
}

// The plug-in sends the fine data byte (CC 38) before the coarse one (CC 6): both orders, and a
// coarse byte alone, keep every bit the sender gave.
TEST(SimulatorCore, NrpnValuesKeepTheirFineByteInEitherOrder)
{
    struct Case
    {
        std::vector<std::pair<uint8_t, uint8_t>> data;
        int expected14;
    };
    const std::vector<Case> cases = {
        {{{38, 0x15}, {6, 0x2A}}, (0x2A << 7) | 0x15},
        {{{6, 0x2A}, {38, 0x15}}, (0x2A << 7) | 0x15},
        {{{6, 0x7F}}, 0x7F << 7},
        {{{38, 0x7F}, {6, 0x7F}}, 0x3FFF},
    };
    for (const Case& c : cases)
    {
        SteadyClock clock;
        SimulatorCore core(clock, SimulatorOptions());
        // A stale fine byte of an earlier number must not leak into the next value.
        Send(core, {0xB0, 99, 0});
        Send(core, {0xB0, 98, 1});
        Send(core, {0xB0, 38, 0x55});
        Send(core, {0xB0, 99, 0});
        Send(core, {0xB0, 98, 24});
        for (const auto& [number, value] : c.data)
            Send(core, {0xB0, number, value});
        core.WithMemory([&](PresetMemory& memory) {
            const auto& data = memory.Slot(127, 127)->data;
            const int offset = NrpnMap::WordOffset(24);
            EXPECT_EQ(data[offset] | (data[offset + 1] << 8), (c.expected14 << 2) & 0xFFFF) << c.expected14;
        });
    }
}

TEST(SimulatorCore, LoadingAProgramCopiesItToTheEditBufferAndAnnouncesIt)
{
    SteadyClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    core.WithMemory([](PresetMemory& memory) { memory.Slot(1, 2)->data[0] = 0x55; });
    EXPECT_EQ(core.HandleCommand("load 1 2"), "ok");
    const auto out = core.TakeDue();
    ASSERT_EQ(out.size(), 4u);  // CC 99, 98, 6, 38
    const int value = (out[2][2] << 7) | out[3][2];
    EXPECT_EQ(value, NrpnMap::LoadingPresetValue(1, 2));
    // The plug-in decodes the slot by truncation, in single precision.
    const float v = static_cast<float>(value) / 16383.0f;
    EXPECT_EQ(static_cast<int>(v * 8192.0f - 4096.0f), 1 * 96 + 2);
    core.WithMemory([](PresetMemory& memory) { EXPECT_EQ(memory.Slot(127, 127)->data[0], 0x55); });
    EXPECT_EQ(core.HandleCommand("load 9 0"), "error: no such slot");
}

TEST(NrpnMap, LoadsAFileAndRefusesAMalformedOne)
{
    const auto path = TempPath("map.json");
    {
        std::ofstream out(path);
        out << R"({"channel": 2, "cc": {"20": 1030}, "ping": 9000})";
    }
    NrpnMap map = NrpnMap::Default();
    std::string error;
    ASSERT_TRUE(map.Load(path, error)) << error;
    EXPECT_EQ(map.channel, 2);
    EXPECT_EQ(map.ccToNrpn.at(20), 1030);
    EXPECT_EQ(map.pingNrpn, 9000);
    {
        std::ofstream out(path);
        out << "{ not json";
    }
    EXPECT_FALSE(map.Load(path, error));
    EXPECT_EQ(map.pingNrpn, 9000) << "a failed load keeps the map";
    std::remove(path.c_str());
}

TEST(NrpnMap, ReadsTheAnnouncementsFromThePluginsControllerDefinitions)
{
    NrpnMap map;
    map.pingNrpn = 1;
    std::string error;
    const std::string file = std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";
    ASSERT_TRUE(map.LoadControllers(file, "Quartonyx VST", error)) << error;
    EXPECT_EQ(map.channel, 0);
    EXPECT_EQ(map.pingNrpn, 16000);
    EXPECT_EQ(map.loadingPresetNrpn, 16001);
    EXPECT_EQ(map.savingPresetNrpn, 16002);
    EXPECT_EQ(map.memoryProtectNrpn, 16003);

    EXPECT_FALSE(map.LoadControllers(file, "No such layout", error));
    EXPECT_NE(error.find("No such layout"), std::string::npos);
    const auto path = TempPath("controllers.xml");
    {
        std::ofstream out(path);
        out << R"(<rootnode><midiconfig name="L"><assignment controller="74" channel="3" param="Cutoff"/>)"
            << R"(<assignment nrpn="29" channel="3" param="Cutoff"/><assignment nrpn="7" channel="3" param="Ping"/>)"
            << R"(</midiconfig></rootnode>)";
    }
    EXPECT_FALSE(map.LoadControllers(path, "L", error)) << "LoadingPreset has no number";
    EXPECT_EQ(map.pingNrpn, 16000) << "a failed load keeps the map";
    {
        std::ofstream out(path);
        out << R"(<rootnode><midiconfig name="L"><assignment controller="74" channel="3" param="Cutoff"/>)"
            << R"(<assignment nrpn="29" channel="3" param="Cutoff"/><assignment nrpn="7" channel="3" param="Ping"/>)"
            << R"(<assignment nrpn="8" channel="3" param="LoadingPreset"/><assignment nrpn="9" channel="3" param="SavingPreset"/>)"
            << R"(<assignment nrpn="10" channel="3" param="Memory_Protect"/></midiconfig></rootnode>)";
    }
    ASSERT_TRUE(map.LoadControllers(path, "L", error)) << error;
    EXPECT_EQ(map.channel, 3);
    EXPECT_EQ(map.ccToNrpn.at(74), 29);
    EXPECT_EQ(map.pingNrpn, 7);
    {
        std::ofstream out(path);
        out << "<rootnode><midiconfig";
    }
    EXPECT_FALSE(map.LoadControllers(path, "L", error));
    std::remove(path.c_str());
}

TEST(SimulatorCore, MemoryProtectChangesAreAnnounced)
{
    SteadyClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    EXPECT_EQ(core.HandleCommand("protect on"), "ok");
    auto out = core.TakeDue();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ((out[0][2] << 7) | out[1][2], NrpnMap::Default().memoryProtectNrpn);
    EXPECT_EQ((out[2][2] << 7) | out[3][2], 0x3FFF);
    EXPECT_EQ(core.HandleCommand("protect on"), "ok");
    EXPECT_TRUE(core.TakeDue().empty()) << "no change, no announcement";
    EXPECT_EQ(core.HandleCommand("protect off"), "ok");
    out = core.TakeDue();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ((out[2][2] << 7) | out[3][2], 0);
}

// "send" emits one channel message as given, for tests that need what the panel cannot make.
TEST(SimulatorCore, SendEmitsAChannelMessageAndRefusesAnythingElse)
{
    SteadyClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    const std::pair<const char*, std::vector<uint8_t>> sent[] = {
        {"send 90 3C 64", {0x90, 0x3C, 0x64}}, {"send d0 63", {0xD0, 0x63}}, {"send E1 00 40", {0xE1, 0x00, 0x40}}};
    for (const auto& c : sent)
    {
        EXPECT_EQ(core.HandleCommand(c.first), "ok") << c.first;
        EXPECT_EQ(core.TakeDue(), std::vector<std::vector<uint8_t>> {c.second}) << c.first;
    }
    for (const char* bad : {"send", "send 3C 64", "send F0 00 F7", "send 90 3C 64 01", "send 90 3G", "send 90 100"})
        EXPECT_EQ(core.HandleCommand(bad).rfind("error: ", 0), 0u) << bad;
    EXPECT_TRUE(core.TakeDue().empty()) << "a refused message is not sent";
}

TEST(NrpnMap, EveryAnnouncedSlotDecodesToItself)
{
    for (int bank = 0; bank < 8; ++bank)
        for (int program = 0; program < 96; ++program)
        {
            const float v = static_cast<float>(NrpnMap::LoadingPresetValue(bank, program)) / 16383.0f;
            const auto n = static_cast<uint32_t>(v * 8192.0f - 4096.0f);
            ASSERT_EQ(n / 96, static_cast<uint32_t>(bank)) << bank << " " << program;
            ASSERT_EQ(n % 96, static_cast<uint32_t>(program)) << bank << " " << program;
        }
}

// The modulation matrix asks for a connection's amounts: code k / 8191 asks for amount A of slot
// k, 64 + k for amount B; the answer carries that amount's edit-buffer word, also when it equals
// the previous answer. The numbers come from the plug-in's controller definitions.
TEST(SimulatorCore, MatrixAmountRequestsAreAnsweredFromTheEditBuffer)
{
    SimulatorOptions options;
    std::string error;
    ASSERT_TRUE(options.nrpnMap.LoadControllers(std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml",
                                                "Quartonyx VST", error))
        << error;
    EXPECT_EQ(options.nrpnMap.amountRequestNrpn, 16004);
    EXPECT_EQ(options.nrpnMap.amountAnswerNrpn, 16005);
    EXPECT_EQ(options.nrpnMap.amountNrpn[0][5], 91);
    EXPECT_EQ(options.nrpnMap.amountNrpn[1][63], 1173);
    SteadyClock clock;
    SimulatorCore core(clock, options);
    const auto nrpn = [&](int number, int value14) {
        Send(core, {0xB0, 99, uint8_t(number >> 7)});
        Send(core, {0xB0, 98, uint8_t(number & 0x7F)});
        Send(core, {0xB0, 38, uint8_t(value14 & 0x7F)});
        return Send(core, {0xB0, 6, uint8_t(value14 >> 7)});
    };
    const auto answer = [](int value14) {
        return std::vector<uint8_t> {0xB0, 99, 16005 >> 7, 0xB0, 98, 16005 & 0x7F, 0xB0, 6, uint8_t(value14 >> 7),
                                     0xB0, 38, uint8_t(value14 & 0x7F)};
    };
    EXPECT_EQ(core.HandleCommand("poke 91 12288"), "ok");
    EXPECT_EQ(core.HandleCommand("poke 1115 4100"), "ok");
    // The plug-in writes code / 8191 as a normalised value: 14 bits of about 2 x code.
    const auto request = [](int code) { return static_cast<int>(code / 8191.0 * 16383.0); };
    EXPECT_EQ(nrpn(16004, request(5)), answer(12288));
    EXPECT_EQ(nrpn(16004, request(5)), answer(12288)) << "asked again, answered again";
    EXPECT_EQ(nrpn(16004, request(64 + 5)), answer(4100));
    EXPECT_EQ(core.HandleCommand("poke 1173 0"), "ok");
    EXPECT_EQ(nrpn(16004, request(127)), answer(0)) << "the last slot's amount B";
    EXPECT_TRUE(nrpn(16004, 16383).empty()) << "no slot behind code 128";
}

// A check reads what the synthesizer holds of a parameter: the top 14 bits of its edit-buffer
// word, after a poke, an NRPN of the plug-in and a write of the edit buffer alike.
TEST(SimulatorCore, PeekAnswersTheEditBuffersWord)
{
    SteadyClock clock;
    SimulatorCore core(clock, SimulatorOptions {});
    EXPECT_EQ(core.HandleCommand("poke 3 5400"), "ok");
    EXPECT_EQ(core.HandleCommand("peek 3"), "5400");
    Send(core, {0xB0, 99, 0});
    Send(core, {0xB0, 98, 3});
    Send(core, {0xB0, 6, 0x2A});
    Send(core, {0xB0, 38, 0x11});
    EXPECT_EQ(core.HandleCommand("peek 3"), std::to_string((0x2A << 7) | 0x11));
    for (const char* bad : {"peek 16000", "peek -1", "peek 99999", "peek"})
        EXPECT_EQ(core.HandleCommand(bad).rfind("error", 0), 0u) << bad;
}

namespace
{
/// The NRPN numbers and 14-bit values of the messages, four control changes each.
std::vector<std::pair<int, int>> Nrpns(const std::vector<std::vector<uint8_t>>& messages)
{
    std::vector<std::pair<int, int>> nrpns;
    for (size_t i = 0; i + 3 < messages.size(); i += 4)
        nrpns.emplace_back((messages[i][2] << 7) | messages[i + 1][2], (messages[i + 2][2] << 7) | messages[i + 3][2]);
    return nrpns;
}

void SendNrpn(SimulatorCore& core, int number, int value14)
{
    for (const std::vector<uint8_t>& cc : {std::vector<uint8_t> {0xB0, 99, uint8_t(number >> 7)},
                                          std::vector<uint8_t> {0xB0, 98, uint8_t(number & 0x7F)},
                                          std::vector<uint8_t> {0xB0, 38, uint8_t(value14 & 0x7F)},
                                          std::vector<uint8_t> {0xB0, 6, uint8_t(value14 >> 7)}})
        core.HandleMidi(cc.data(), cc.size());
}
} // namespace

// A trigger's rise starts a calibration of its kind: the start, the progress in steps of 10 %
// (200 for the whole) as its time passes, then the end (above 0: done). The plug-in's pulse back
// to 0 starts nothing; a trigger while one runs is counted and ignored.
TEST(SimulatorCore, ACalibrationReportsItsStartProgressAndEndAsItsTimePasses)
{
    SimulatorOptions options;
    std::string error;
    ASSERT_TRUE(options.nrpnMap.LoadControllers(std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml",
                                                "Quartonyx VST", error))
        << error;
    ManualClock clock;
    SimulatorCore core(clock, options);
    ASSERT_EQ(core.HandleCommand("fault calibration-ms 1000"), "ok");
    SendNrpn(core, 16010, 0);
    EXPECT_TRUE(core.TakeDue().empty()) << "a trigger's fall starts nothing";
    SendNrpn(core, 16010, 0x3FFF);
    SendNrpn(core, 16010, 0);
    EXPECT_EQ(Nrpns(core.TakeDue()), (std::vector<std::pair<int, int>> {{16006, 0x3FFF}}));
    EXPECT_EQ(core.NextDueMs(), 100);
    clock.Set(550);
    SendNrpn(core, 16009, 0x3FFF);
    EXPECT_EQ(Nrpns(core.TakeDue()),
              (std::vector<std::pair<int, int>> {{16007, 20}, {16007, 40}, {16007, 60}, {16007, 80}, {16007, 100}}));
    EXPECT_NE(core.HandleCommand("status").find(R"("calibrations":{"all":0,"vcf":1,"vco":1})"), std::string::npos)
        << core.HandleCommand("status");
    clock.Set(1000);
    const auto last = Nrpns(core.TakeDue());
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last[4], std::make_pair(16007, 200));
    EXPECT_EQ(last[5], std::make_pair(16008, 0x3FFF));
    EXPECT_EQ(core.NextDueMs(), -1);
}

// Waits the tests choose: a calibration held at 50 % until it is resumed, then one that fails
// after half of it (end 0).
TEST(SimulatorCore, ACalibrationCanBeHeldMidwayOrFail)
{
    ManualClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    ASSERT_EQ(core.HandleCommand("fault calibration-hold-at 50"), "ok");
    ASSERT_EQ(core.HandleCommand("calibrate all"), "ok");
    clock.Set(60000);
    auto reported = Nrpns(core.TakeDue());
    ASSERT_EQ(reported.size(), 6u);
    EXPECT_EQ(reported.back(), std::make_pair(16007, 100));
    EXPECT_EQ(core.NextDueMs(), -1) << "held";
    EXPECT_EQ(core.HandleCommand("calibrate resume"), "ok");
    EXPECT_TRUE(core.TakeDue().empty()) << "time goes on from where it was held";
    clock.Advance(3000);
    reported = Nrpns(core.TakeDue());
    ASSERT_EQ(reported.size(), 6u);
    EXPECT_EQ(reported.back(), std::make_pair(16008, 0x3FFF));
    EXPECT_NE(core.HandleCommand("calibrate resume"), "ok");

    ASSERT_EQ(core.HandleCommand("faults clear"), "ok");
    ASSERT_EQ(core.HandleCommand("fault calibration-fail on"), "ok");
    ASSERT_EQ(core.HandleCommand("calibrate vco"), "ok");
    clock.Advance(60000);
    reported = Nrpns(core.TakeDue());
    ASSERT_EQ(reported.size(), 7u);
    EXPECT_EQ(reported[5], std::make_pair(16007, 100));
    EXPECT_EQ(reported[6], std::make_pair(16008, 0)) << "failed after half of it";
}

// The screen: a start, then 8192 values spread over the stream's time, each carrying two pixels
// of the pattern that the plug-in's reading (value / 16383 × 4096, truncated) gives back.
TEST(SimulatorCore, TheScreenStreamsThePatternTwoPixelsAValue)
{
    ManualClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    ASSERT_EQ(core.HandleCommand("fault screen-ms 800"), "ok");
    ASSERT_EQ(core.HandleCommand("screen"), "ok");
    auto first = Nrpns(core.TakeDue());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], std::make_pair(16012, 0x3FFF));
    clock.Set(400);
    auto values = Nrpns(core.TakeDue());
    EXPECT_EQ(values.size(), 4096u) << "half the values in half the time";
    clock.Set(800);
    for (const auto& v : Nrpns(core.TakeDue()))
        values.push_back(v);
    ASSERT_EQ(values.size(), 8192u);
    for (size_t i = 0; i < values.size(); ++i)
    {
        ASSERT_EQ(values[i].first, 16013);
        const auto n = static_cast<int>(static_cast<float>(values[i].second) / 16383.0f * 4096.0f) & 0xFF;
        const int x = static_cast<int>(2 * i) % 256;
        const int y = static_cast<int>(2 * i) / 256;
        ASSERT_EQ(n >> 4, SimulatorCore::ScreenPatternLevel(x, y)) << i;
        ASSERT_EQ(n & 15, SimulatorCore::ScreenPatternLevel(x + 1, y)) << i;
    }
    EXPECT_TRUE(core.TakeDue().empty());
    EXPECT_EQ(core.NextDueMs(), -1);
    for (int byte = 0; byte < 256; ++byte)
    {
        const float v = static_cast<float>(SimulatorCore::ScreenStreamValue(byte)) / 16383.0f;
        ASSERT_EQ(static_cast<int>(v * 4096.0f), byte) << "every byte reads back";
    }
    ASSERT_EQ(core.HandleCommand("screen black"), "ok");
    clock.Advance(800);
    const auto black = Nrpns(core.TakeDue());
    ASSERT_EQ(black.size(), 8193u);
    EXPECT_TRUE(std::all_of(black.begin() + 1, black.end(), [&](const auto& v) { return v == black[1]; }))
        << "equal values, each sent";
    EXPECT_NE(core.HandleCommand("status").find(R"("screens":2)"), std::string::npos);
}

// A writer that lost an acknowledgement sends its packet again: the block's end packet sent again
// after the block was taken is acknowledged again (not a protocol error), and a command frame and
// start frame sent again begin the block anew.
TEST(SimulatorCore, APacketSentAgainAfterALostAcknowledgementIsAnsweredAgain)
{
    namespace S = Korvane::Sysex;
    SteadyClock clock;
    SimulatorCore core(clock, SimulatorOptions());
    const auto acknowledged = [](const std::vector<uint8_t>& answer, uint8_t sequence) {
        uint8_t seq = 0;
        uint8_t status = 0xFF;
        std::string reason;
        return S::ParsePackedAck(answer.data(), answer.size(), seq, status, reason) && seq == sequence &&
               status == S::kStatusAccepted;
    };
    const uint8_t slot[] = {127, 127, 0};
    const auto command = S::BuildFrame(0x07, 0x01, 5, S::kCommandWrite, slot, 3);
    const auto start = S::BuildFrame(0x07, 0x01, 0, S::kCommandStart, nullptr, 0);
    std::vector<uint8_t> data(32, 0x11);
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(Send(core, command).empty());
        EXPECT_TRUE(acknowledged(Send(core, start), 0)) << "round " << round;
    }
    for (uint8_t packet = 1; packet <= 3; ++packet)
    {
        const auto frame =
            S::BuildFrame(0x07, 0x01, packet, packet < 3 ? S::kCommandChunk : S::kCommandEnd, data.data(), data.size());
        ASSERT_TRUE(acknowledged(Send(core, frame), packet)) << "packet " << static_cast<int>(packet);
    }
    const auto end = S::BuildFrame(0x07, 0x01, 3, S::kCommandEnd, data.data(), data.size());
    EXPECT_TRUE(acknowledged(Send(core, end), 3)) << "the end packet sent again was not answered";
    EXPECT_EQ(core.GetStats().protocolErrors, 0);
    // Another number is no repeat of it.
    const auto stray = S::BuildFrame(0x07, 0x01, 9, S::kCommandEnd, data.data(), data.size());
    EXPECT_TRUE(Send(core, stray).empty());
    EXPECT_EQ(core.GetStats().protocolErrors, 1);
}
