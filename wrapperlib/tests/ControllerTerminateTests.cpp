// What terminate stops: the keyboard's quit screen and the mapping manager's slots.

#include "ControllerTestSupport.h"

#include <Midi/OutputHWManager.h>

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
        if (noInstrument)
            mUnloaded.push_back(slot);
    }
    std::vector<uint32_t>& mUnloaded;
};

class ControllerTerminateTest : public ControllerFixture
{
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
            c->SetOutputHWManager(k.keyboard ? std::make_unique<OutputHWManager>() : nullptr);
        });
        EXPECT_EQ(c->terminate(), Steinberg::kResultOk);
        EXPECT_EQ(c->GetHardwareDisplayText(), k.text) << k.model << k.keyboard;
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
