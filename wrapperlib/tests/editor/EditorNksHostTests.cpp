// The NKS vendor-specific exchange: the host's requests for values and the notifications that
// reach a VST3 host through the interface the controller takes from the host context.

#include "controller/ControllerTestSupport.h"

#include <Remote/NKSHostNotifier.h>
#include "vst3/NksInterfaces.h"

#include <cstring>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
using Notifier = NKSHostNotifier;

/// A host context that offers the NKS host interface and records what it receives.
class FakeNksHost : public nks::INKSHost
{
public:
    int32 PLUGIN_API vendorSpecific(int32 index, int64 size, void* data) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mReceived.push_back({index, std::vector<uint8_t>(bytes, bytes + size)});
        return mAccept ? 1 : 0;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, nks::INKSHost::iid))
            ++mNksQueries;
        QUERY_INTERFACE(iid, obj, FUnknown::iid, nks::INKSHost)
        QUERY_INTERFACE(iid, obj, nks::INKSHost::iid, nks::INKSHost)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mRefs; }
    uint32 PLUGIN_API release() override { return --mRefs; }

    struct Received
    {
        int32 index;
        std::vector<uint8_t> bytes;
    };
    std::vector<Received> mReceived;
    bool mAccept = true;
    int mNksQueries = 0;
    uint32 mRefs = 1;
};

class EditorNksHostTest : public ControllerFixture
{
protected:
    TestController* OpenWith(FUnknown* context, const std::string& hostKind = {})
    {
        auto* controller = new TestController();
        controller->SetResourceFileNames("Quartonyx Connect");
        controller->SetHostKind(hostKind);
        mControllers.push_back(controller);
        return controller->initialize(context) == kResultOk ? controller : nullptr;
    }
    /// A key press as the controller's reactions send it.
    void PressKey(TestController& c, uint8_t note)
    {
        const uint8_t bytes[2] = {note, 1};
        OnMessageThread([&] { c.GetReservedReactions().NksNotifier().Notify(Notifier::kKeyPress, bytes, 2); });
    }

    /// Outlives the controllers, which hand their references back at terminate.
    FakeNksHost mHost;
    FakeNksHost mWrapped;
};
} // namespace

TEST(EditorNksRequests, GetAndDescribeRequestsAnswerTheKnownCodes)
{
    struct Case
    {
        uint32_t kind;
        int32_t code;
        bool withLocation;
        bool handled;
        std::vector<uint8_t> written; // the first bytes at the location afterwards
    };
    const std::vector<Case> cases {
        {Notifier::kKindGet, 12, true, true, {3, 0, 0, 0}},
        {Notifier::kKindGet, 13, true, true, {0, 0, 0, 0}},
        {Notifier::kKindGet, 28, true, true, {1}},
        {Notifier::kKindGet, 32, true, true, {2, 0, 0, 0, 0, 0, 0, 0}},
        {Notifier::kKindGet, 12, false, false, {}},
        {Notifier::kKindGet, 22, true, false, {0xEE}},
        {Notifier::kKindDescribe, 32, true, true, {8, 0, 0, 0, 0, 0, 0, 0, 1}},
        {Notifier::kKindDescribe, 22, true, true, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Notifier::kKindDescribe, 13, true, true, {4, 0, 0, 0, 0, 0, 0, 0, 1}},
        {Notifier::kKindDescribe, 13, false, true, {}},
        {Notifier::kKindDescribe, 14, true, false, {0xEE}},
        {Notifier::kKindNotify, 19, true, false, {0xEE}},
    };
    for (const Case& c : cases)
    {
        Notifier notifier;
        uint8_t location[16];
        std::memset(location, 0xEE, sizeof(location));
        const int32_t index = Notifier::MakeIndex(c.kind, c.code);
        EXPECT_EQ(notifier.HandleVendorSpecific(index, 0, c.withLocation ? location : nullptr), c.handled)
            << std::hex << index;
        for (std::size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(location[i], c.written[i]) << std::hex << index << " byte " << i;
    }
}

TEST(EditorNksRequests, SetRequestsTakeTheViewModeAndTheHostVersionOfTheRightSize)
{
    struct Case
    {
        int32_t code;
        uint64_t stored;
        int64_t size;
        bool handled;
        const char* printed;
    };
    const Case cases[] = {
        {Notifier::kViewMode, 2, 4, true, "Set the plugin to compact view\n"},
        {Notifier::kViewMode, 1, 4, true, "Set the plugin to big view\n"},
        {Notifier::kViewMode, 7, 4, true, "Set the plugin to not embedded view\n"},
        {Notifier::kViewMode, 2, 8, false, ""},
        {Notifier::kHostVersion, 1234, 8, true, "Current host version is: 1234\n"},
        {Notifier::kHostVersion, 1234, 4, false, ""},
        {12, 1, 4, false, ""},
    };
    for (const Case& c : cases)
    {
        Notifier notifier;
        uint64_t location = c.stored;
        testing::internal::CaptureStdout();
        const bool handled =
            notifier.HandleVendorSpecific(Notifier::MakeIndex(Notifier::kKindSet, c.code), c.size, &location);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.code << " size " << c.size;
        EXPECT_EQ(handled, c.handled) << c.code << " size " << c.size;
        EXPECT_EQ(notifier.IsViewModeRequested(), c.handled && c.code == Notifier::kViewMode);
    }
    Notifier notifier;
    EXPECT_FALSE(notifier.HandleVendorSpecific(Notifier::MakeIndex(Notifier::kKindSet, Notifier::kViewMode), 4, nullptr));
    EXPECT_FALSE(notifier.SendToHost(Notifier::kKeyPress, nullptr, 0)) << "no host: nothing is sent";
}

TEST_F(EditorNksHostTest, APlainVst3HostReceivesKeyPressesUntilTerminate)
{
    FakeNksHost& host = mHost;
    TestController* c = OpenWith(&host);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(host.mNksQueries, 1);
    PressKey(*c, 60);
    ASSERT_EQ(host.mReceived.size(), 1u);
    EXPECT_EQ(host.mReceived[0].index, 0x4B490013);
    EXPECT_EQ(host.mReceived[0].bytes, (std::vector<uint8_t> {60, 1}));

    // The host's requests reach the notifier through the plug-in's NKS entry.
    nks::INKS1Plugin* entry = nullptr;
    ASSERT_EQ(c->queryInterface(nks::INKS1Plugin::iid, reinterpret_cast<void**>(&entry)), kResultOk);
    int32_t answer = -1;
    EXPECT_EQ(entry->HandleNKSVendorQuery(Notifier::MakeIndex(Notifier::kKindGet, 12), 0, &answer), 1);
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(entry->HandleNKSVendorQuery(Notifier::MakeIndex(0x1234, 12), 0, &answer), 0);
    entry->release();

    Close();
    EXPECT_EQ(host.mRefs, 1u) << "terminate hands back every reference to the host";
}

TEST_F(EditorNksHostTest, WrappersAndHostsWithoutTheInterfaceGetNoNotifications)
{
    FakeNksHost& wrapped = mWrapped;
    TestController* c = OpenWith(&wrapped, "VST2 Wrapper");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(wrapped.mNksQueries, 0) << "a wrapper's context is not asked";
    PressKey(*c, 61);
    EXPECT_TRUE(wrapped.mReceived.empty());
    EXPECT_EQ(c->GetReservedReactions().NksNotifier().GetVst3Host(), nullptr);
    Close();

    TestController* plain = OpenWith(nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetReservedReactions().NksNotifier().GetVst3Host(), nullptr);
    PressKey(*plain, 62); // logged only
}

TEST(EditorNksNotifications, TheCodeWrappersSendTheirBytesAndTellWhetherAHostTookThem)
{
    FakeNksHost host;
    Notifier notifier;
    EXPECT_FALSE(notifier.NotifyCode19(60, 1)) << "no host";
    notifier.SetVst3Host(&host);
    EXPECT_TRUE(notifier.NotifyCode19(60, 1));
    EXPECT_TRUE(notifier.NotifyCode20(61, 7));
    EXPECT_TRUE(notifier.NotifyCode22(5));
    host.mAccept = false;
    EXPECT_FALSE(notifier.NotifyCode22(6));
    ASSERT_EQ(host.mReceived.size(), 4u);
    const std::vector<std::pair<int32, std::vector<uint8_t>>> expected = {
        {0x4B490013, {60, 1}}, {0x4B490014, {61, 7}}, {0x4B490016, {5}}, {0x4B490016, {6}}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(host.mReceived[i].index, expected[i].first) << i;
        EXPECT_EQ(host.mReceived[i].bytes, expected[i].second) << i;
    }
    notifier.SetVst3Host(nullptr);
}
