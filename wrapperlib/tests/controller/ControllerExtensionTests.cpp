// The controller's extension points: the neutral answers of a product that fills none of them,
// and the linked-values and recorded-change hooks as a product fills them.

#include "controller/ControllerTestSupport.h"

using namespace ControllerTest;

namespace
{
/// A product that links one parameter to another (half its value) and records the undo steps.
class LinkingController : public TestController
{
public:
    void GetLinkedParamValues(uint32_t id, float value, std::vector<std::pair<uint32_t, float>>& linked) override
    {
        if (id == mSource)
            linked.emplace_back(mTarget, value * 0.5f);
    }
    void OnParamChangeRecorded(uint32_t origin, uint32_t id, const ParamValue& value) override
    {
        mRecorded.push_back({origin, id, value.GetFloat()});
    }
    uint32_t mSource = kNoParamId;
    uint32_t mTarget = kNoParamId;
    struct Recorded
    {
        uint32_t origin;
        uint32_t id;
        float value;
    };
    std::vector<Recorded> mRecorded;
};

class ControllerExtensionTest : public ControllerFixture
{
protected:
    LinkingController* OpenLinking()
    {
        auto* controller = new LinkingController();
        controller->SetResourceFileNames("Quartonyx Connect");
        mControllers.push_back(controller);
        return controller->initialize(nullptr) == Steinberg::kResultOk ? controller : nullptr;
    }
};
} // namespace

TEST_F(ControllerExtensionTest, AProductThatFillsNoExtensionPointGetsTheNeutralAnswers)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    struct Query
    {
        const char* name;
        int32_t answer;
        int32_t expected;
    };
    const Query queries[] = {
        {"132", c->ExtensionQuery132(), 0}, {"154", c->ExtensionQuery154(), 0}, {"170", c->ExtensionQuery170(), 0},
        {"177", c->ExtensionQuery177(), 0}, {"187", c->ExtensionQuery187(), 0}, {"180", c->ExtensionQuery180(), -1},
        {"182", c->ExtensionQuery182(), -1},
    };
    for (const Query& q : queries)
        EXPECT_EQ(q.answer, q.expected) << q.name;
    EXPECT_TRUE(c->ExtensionQuery149());
    std::array<uint8_t, 2> record {7, 9};
    c->ExtensionQuery205(record);
    EXPECT_EQ(record, (std::array<uint8_t, 2> {0, 0}));
    std::unique_ptr<BaseController::ProductExtension> made = std::make_unique<BaseController::ProductExtension>();
    c->CreateProductExtension(made);
    EXPECT_TRUE(made == nullptr);
    EXPECT_EQ(c->GetMainUIBuilder(), nullptr) << "no GUI built yet";
    // The hooks do nothing, whenever they are called.
    c->ExtensionHook86();
    c->ExtensionHook127();
    c->ExtensionHook172();
    c->ExtensionHook173();
    c->ExtensionHook175();
    c->ExtensionHook176();
    c->ExtensionHook178();
    c->ExtensionHook179();
    c->ExtensionHook181();
    c->ExtensionHook215();
    c->ExtensionHook244();
}

TEST_F(ControllerExtensionTest, LinkedValuesFollowWithTheSameOriginAndRecordedChangesAreReported)
{
    LinkingController* c = OpenLinking();
    ASSERT_NE(c, nullptr);
    c->mSource = Id("Morph");
    c->mTarget = Id("Vco1_Pw");
    RecordingListener volume;
    OnMessageThread([&] {
        c->AddParamListener(c->mTarget, &volume);
        ASSERT_TRUE(c->SetParamValue(kOriginUser, c->mSource, 0.8f));
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(c->mTarget), 0.4f);
        ASSERT_FALSE(volume.mSeen.empty());
        EXPECT_EQ(volume.mSeen.back().origin, static_cast<int>(kOriginUser));

        // Both user changes became undo steps; a host automation change does not.
        ASSERT_EQ(c->mRecorded.size(), 2u);
        EXPECT_EQ(c->mRecorded[0].id, c->mSource);
        EXPECT_FLOAT_EQ(c->mRecorded[0].value, 0.8f);
        EXPECT_EQ(c->mRecorded[1].id, c->mTarget);
        EXPECT_EQ(c->mRecorded[1].origin, static_cast<uint32_t>(kOriginUser));
        ASSERT_TRUE(c->SetParamValue(kOriginHostAutomation, c->mSource, 0.2f));
        EXPECT_EQ(c->mRecorded.size(), 2u);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(c->mTarget), 0.1f);
        volume.StopListeningToParam(c->mTarget);
    });
}

TEST_F(ControllerExtensionTest, TheEditorSideReachesTheControllerThroughItsInterface)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IBaseController& editorSide = *c;
    // A product that replaces none of them declares every slot capable.
    EXPECT_TRUE(editorSide.SlotQueryA());
    EXPECT_TRUE(editorSide.SlotQueryB());
    EXPECT_TRUE(editorSide.SlotQueryC());
    EXPECT_TRUE(editorSide.SlotQueryD());

    OnMessageThread([&] {
        editorSide.SetUndoEnabled(false, false);
        EXPECT_FALSE(c->IsUndoEnabled());
        editorSide.SetUndoEnabled(true, false);
        EXPECT_TRUE(editorSide.IsUndoEnabled());

        const uint32_t instrument = c->GetLiveSlot(0).mInstrumentId;
        EXPECT_TRUE(editorSide.ParamNameExists(instrument, "Morph"));
        EXPECT_FALSE(editorSide.ParamNameExists(instrument, "No Such Parameter"));
        EXPECT_EQ(editorSide.GetContentLoader(), c->GetContentLoader());
        EXPECT_NE(editorSide.GetContentLoader(), nullptr);
        EXPECT_THROW(editorSide.GetSlotUIBuilder(1), std::runtime_error) << "no part GUI is built";
        EXPECT_FALSE(editorSide.TestAndClearProcessFlag()) << "nothing was processed";
    });
}
