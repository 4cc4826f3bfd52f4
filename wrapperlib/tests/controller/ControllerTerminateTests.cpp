// What terminate stops and saves: the keyboard's quit screen, the mapping manager's slots and the
// user's MIDI configurations.

#include "controller/ControllerTestSupport.h"

#include <Midi/OutputHWManager.h>
#include <VST3/keyboard/ReservedReactions.h>

#include <testing/LogCapture.h>

#include <fstream>
#include <iterator>

using namespace ControllerTest;

namespace
{
/// Records the slots the controller unloads.
class UnloadRecordingMapping : public ParamMappingMgr
{
public:
    explicit UnloadRecordingMapping(std::vector<uint32_t>& unloaded) : mUnloaded(unloaded) {}
    void UnloadSlot(uint32_t slot, bool noInstrument) override
    {
        // Terminate keeps the instrument's macro targets in the parameters.
        if (!noInstrument)
            mUnloaded.push_back(slot);
    }
    std::vector<uint32_t>& mUnloaded;
};

class ControllerTerminateTest : public ControllerFixture
{
protected:
    std::filesystem::path UserMidiFile() const { return mFolder / "home" / "Korvane" / "MIDI" / "plugin.prefmidi.xml"; }
    static std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// The parameter a stored configuration gives CC `controller` on channel 0; -1 when none.
    static int32_t StoredParam(TestController& c, const std::string& name, int32_t controller)
    {
        const auto& slots = c.GetMIDIConfig({name, false}).ccAssignments;
        const auto found = slots.find(Korvane::JuceKorvaneLib::MidiAssignmentConfig::CCKey(controller, 0));
        return found == slots.end() ? -1 : found->second.paramId;
    }
};
} // namespace

TEST_F(ControllerTerminateTest, TheKeyboardThatShowsTheQuitScreenIsSentItsText)
{
    struct Case
    {
        const char* model;
        bool keyboard;
        const char* text;
    };
    const Case cases[] = {
        {"Pellorn 3", true, "_Q"},
        {"Pellorn 3", false, ""}, // no keyboard output: nothing to send
        {"Pellorn mkII", true, ""},
        {"", true, ""},
    };
    for (const Case& k : cases)
    {
        TestController* c = Open([&](TestController& controller) { controller.mModel = k.model; });
        ASSERT_NE(c, nullptr);
        OnMessageThread([&] {
            c->SetOutputHWManager(k.keyboard ? std::make_unique<OutputHWManager>(c) : nullptr);
        });
        EXPECT_EQ(c->terminate(), Steinberg::kResultOk);
        EXPECT_EQ(c->GetReservedReactions().GetHardwareDisplayText(), k.text) << k.model << k.keyboard;
        Close();
    }
}

TEST_F(ControllerTerminateTest, TheMappingManagerUnloadsItsThreeSlots)
{
    std::vector<uint32_t> unloaded;
    TestController* c = Open([&](TestController& controller) {
        controller.SetParamMappingMgr(std::make_unique<UnloadRecordingMapping>(unloaded));
    });
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(unloaded.empty());
    EXPECT_EQ(c->terminate(), Steinberg::kResultOk);
    EXPECT_EQ(unloaded, (std::vector<uint32_t> {0, 1, 2}));
    Close(); // the manager records into this test's vector
}

TEST_F(ControllerTerminateTest, UserMidiConfigurationsSavedAtTerminateAreThereAfterTheNextInitialise)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetUserMIDIConfigFilePath(), UserMidiFile().string());
    EXPECT_TRUE(std::filesystem::is_directory(UserMidiFile().parent_path())) << "made at initialise";
    OnMessageThread([&] {
        Korvane::JuceKorvaneLib::MidiAssignmentConfig mine;
        mine.SetName("Mine");
        mine.AssignCC(74, 0, 5, false);
        c->AddMIDIConfig({"Mine", false}, mine, false);
    });
    Close();
    ASSERT_TRUE(std::filesystem::is_regular_file(UserMidiFile()));

    TestController* next = Open();
    ASSERT_NE(next, nullptr);
    OnMessageThread([&] { EXPECT_EQ(StoredParam(*next, "Mine", 74), 5); });
}

TEST_F(ControllerTerminateTest, AUserMidiFileThatDoesNotReadIsLoggedAndKept)
{
    std::filesystem::create_directories(UserMidiFile().parent_path());
    std::ofstream(UserMidiFile(), std::ios::binary) << "<rootnode><midiconfig";
    QnxTest::LogCapture log({"midi", "description"});
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(log.Count("does not read: it is kept as "), 1);
    Close();
    EXPECT_EQ(ReadText(UserMidiFile().string() + ".unreadable"), "<rootnode><midiconfig");
    // The file written at terminate reads again.
    TestController* next = Open();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(log.Count("does not read"), 1);
}
