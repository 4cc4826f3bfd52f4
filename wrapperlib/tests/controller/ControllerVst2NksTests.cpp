// The NKS exchange of a controller inside the VST2 wrapper: the host's vendor-specific requests
// reach the controller through the effect's dispatcher, and notifications reach an NKS-aware host
// through its callback.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include <GUI/JucedUIBuilder.h>

#include <Remote/NKSHostNotifier.h>

#include <ModuleExitSteps.h>

#include "vst2/Vst2Types.h"
#include "vst2/Vst2Wrapper.h"
#include "vst3/PluginFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace ControllerTest;
using namespace Korvane::Vst2;

namespace
{

struct Vst2Host
{
    bool nksAware = true;
    intptr_t notificationAnswer = 1;
    struct Call
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        std::vector<uint8_t> bytes;
    };
    std::vector<Call> vendorCalls;
};
Vst2Host gVst2Host;
TestController* gCreated = nullptr;

intptr_t Vst2HostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterCanDo:
        return gVst2Host.nksAware && std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0;
    case audioMasterVendorSpecific:
    {
        const auto* bytes = static_cast<const uint8_t*>(ptr);
        gVst2Host.vendorCalls.push_back({opcode, index, value, std::vector<uint8_t>(bytes, bytes + value)});
        return gVst2Host.notificationAnswer;
    }
    default:
        return 0;
    }
}

Steinberg::FUnknown* CreateTestController(void*)
{
    gCreated = new TestController();
    gCreated->SetResourceFileNames("Quartonyx Connect");
    return static_cast<Steinberg::Vst::IEditController*>(gCreated);
}

class ControllerVst2NksTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        gVst2Host = Vst2Host();
        gCreated = nullptr;
    }
    void TearDown() override
    {
        if (mEffect != nullptr)
            mEffect->dispatcher(mEffect, effClose, 0, 0, nullptr, 0.0f);
        if (mFactory != nullptr)
            mFactory->release();
        ControllerFixture::TearDown();
    }
    /// The controller wrapped for a VST2 host, as the plug-in's VST2 entry does it.
    AEffect* OpenVst2()
    {
        mFactory = new Steinberg::CPluginFactory(Steinberg::PFactoryInfo("Korvane", "", "", 0));
        Steinberg::PClassInfo2 info(kClassId, Steinberg::PClassInfo::kManyInstances, "Audio Module Class", "Test",
                                    0, "Instrument", "", "1.0.0", "VST 3.7");
        mFactory->registerClass(&info, &CreateTestController);
        auto* wrapper = Steinberg::Vst::Vst2Wrapper::create(mFactory, kClassId, 0x51746E78, &Vst2HostCallback);
        mEffect = wrapper != nullptr ? wrapper->getAEffect() : nullptr;
        return mEffect;
    }
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, 0.0f);
    }
    static constexpr Steinberg::TUID kClassId = {'Q', 'n', 'x', 'V', 's', 't', '2', 'N', 'k', 's', 'T', 'e', 's', 't', '0', '1'};
    Steinberg::CPluginFactory* mFactory = nullptr;
    AEffect* mEffect = nullptr;
};

int32_t Index(uint32_t kind, int32_t code)
{
    return NKSHostNotifier::MakeIndex(kind, code);
}

} // namespace

TEST_F(ControllerVst2NksTest, TheHostsVendorRequestsReachTheControllersNotifierThroughTheDispatcher)
{
    ASSERT_NE(OpenVst2(), nullptr);
    ASSERT_NE(gCreated, nullptr);
    int32_t answer32 = -1;
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(NKSHostNotifier::kKindGet, 12), 0, &answer32), 1);
    EXPECT_EQ(answer32, 3);
    int64_t version = 0;
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(NKSHostNotifier::kKindGet, 32), 0, &version), 1);
    EXPECT_EQ(version, 2);
    struct
    {
        uint64_t size;
        uint8_t settable;
    } described {0, 9};
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(NKSHostNotifier::kKindDescribe, 13), 0, &described), 1);
    EXPECT_EQ(described.size, 4u);
    EXPECT_EQ(described.settable, 1);
    int32_t compact = 2;
    EXPECT_FALSE(gCreated->GetReservedReactions().NksNotifier().IsViewModeRequested());
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(NKSHostNotifier::kKindSet, 13), 4, &compact), 1);
    EXPECT_TRUE(gCreated->GetReservedReactions().NksNotifier().IsViewModeRequested());
    // Unknown codes and kinds, and a get without a place for the answer, are not handled.
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(NKSHostNotifier::kKindGet, 14), 0, &answer32), 0);
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(0x1234, 12), 0, &answer32), 0);
    EXPECT_EQ(Dispatch(effVendorSpecific, Index(NKSHostNotifier::kKindGet, 12), 0, nullptr), 0);
}

TEST_F(ControllerVst2NksTest, NotificationsReachOnlyAnNksAwareHostThroughItsCallback)
{
    ASSERT_NE(OpenVst2(), nullptr);
    ASSERT_NE(gCreated, nullptr);
    NKSHostNotifier& notifier = gCreated->GetReservedReactions().NksNotifier();
    const uint8_t key[2] = {60, 1};
    EXPECT_TRUE(notifier.SendToHost(NKSHostNotifier::kKeyPress, key, 2));
    ASSERT_EQ(gVst2Host.vendorCalls.size(), 1u);
    EXPECT_EQ(gVst2Host.vendorCalls[0].index, Index(NKSHostNotifier::kKindNotify, NKSHostNotifier::kKeyPress));
    EXPECT_EQ(gVst2Host.vendorCalls[0].value, 2);
    EXPECT_EQ(gVst2Host.vendorCalls[0].bytes, (std::vector<uint8_t> {60, 1}));
    // Only the answer 1 counts as taken.
    gVst2Host.notificationAnswer = 2;
    EXPECT_FALSE(notifier.SendToHost(NKSHostNotifier::kKeyColour, key, 2));
    // A host that does not take NKS callbacks is not called at all.
    gVst2Host.nksAware = false;
    gVst2Host.notificationAnswer = 1;
    EXPECT_FALSE(notifier.SendToHost(NKSHostNotifier::kKeyPress, key, 2));
    EXPECT_EQ(gVst2Host.vendorCalls.size(), 2u);
}

TEST_F(ControllerVst2NksTest, TheMainGuiBuilderKnowsWhetherTheHostTakesNksCallbacks)
{
    if (!EditorTests::PrepareDisplay())
        GTEST_SKIP() << "no X display";
    for (const bool aware : {true, false})
    {
        SCOPED_TRACE(aware ? "NKS-aware host" : "plain VST2 host");
        gVst2Host.nksAware = aware;
        ASSERT_NE(OpenVst2(), nullptr);
        ASSERT_NE(gCreated, nullptr);
        bool nks = !aware;
        OnMessageThread([&] {
            gCreated->LoadGui(false);
            nks = gCreated->GetSlotUIBuilder(0).IsNksHost();
        });
        EXPECT_EQ(nks, aware) << "the root's height follows the screen only under an NKS host";
        Dispatch(effClose, 0, 0, nullptr);
        mEffect = nullptr;
        mFactory->release();
        mFactory = nullptr;
    }
}

// A VST2 host unloads the module after closing its last effect: that close runs the module's exit
// steps, which join the libraries' own threads before the code goes.
TEST_F(ControllerVst2NksTest, TheLastEffectsCloseRunsTheModulesExitSteps)
{
    auto runs = std::make_shared<int>(0);
    Korvane::ModuleExitSteps::Add([runs] {
        ++*runs;
        return true;
    });
    ASSERT_NE(OpenVst2(), nullptr);
    EXPECT_EQ(*runs, 0);
    Dispatch(effClose, 0, 0, nullptr);
    mEffect = nullptr;
    EXPECT_EQ(*runs, 1) << "the module's exit steps did not run at its last effect's close";
}
