// The edit path of a parameter value: a refused edit leaves no trace, an accepted one is handed
// on once, to the host for a host parameter and to the processors for an internal one.

#include "controller/ControllerTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <Params/InternalParamIds.h>
#include <VST3/collaborators/ParamEditPath.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerEditPathTest : public ControllerFixture
{
protected:
    /// A controller whose host records what it is told; the handler goes before the controller.
    TestController* OpenWithHandler()
    {
        mController = Open();
        if (mController != nullptr)
            OnMessageThread([&] { mController->setComponentHandler(&mHandler); });
        return mController;
    }
    void TearDown() override
    {
        if (mController != nullptr)
            OnMessageThread([&] { mController->setComponentHandler(nullptr); });
        ControllerFixture::TearDown();
    }
    RecordingHandler mHandler;
    TestController* mController = nullptr;
    static long Count(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::count(calls.begin(), calls.end(), call);
    }
    static long SentOf(const TestController& c, uint32_t id)
    {
        return std::count_if(c.mSentToProcessor.begin(), c.mSentToProcessor.end(),
                             [id](const auto& sent) { return sent.first == id; });
    }
};
} // namespace

TEST_F(ControllerEditPathTest, ARefusedEditIsNeitherStoredNorMarkedNorHandedOnAndItsGestureCloses)
{
    TestController* c = OpenWithHandler();
    ASSERT_NE(c, nullptr);
    RecordingHandler& handler = mHandler;
    const uint32_t morph = Id("Morph");
    const std::string n = std::to_string(morph);
    OnMessageThread([&] {
        ASSERT_TRUE(c->SetParamValue(kOriginController, morph, 0.25f));
        c->GetUndoSystemImpl().SetEnabled(true);
    });

    struct Bad
    {
        const char* what;
        ParamValue value;
    };
    const std::vector<Bad> bad {{"NaN", ParamValue(std::numeric_limits<float>::quiet_NaN())},
                                {"infinity", ParamValue(std::numeric_limits<float>::infinity())},
                                {"data for a float", ParamValue("abc", 3)}};
    for (uint32_t origin : {kOriginHostAutomation, kOriginController, kOriginSingleHostEdit, kOriginUser})
        for (const Bad& b : bad)
        {
            SCOPED_TRACE(std::string(b.what) + ", origin " + std::to_string(origin));
            OnMessageThread([&] {
                handler.mCalls.clear();
                c->mSentToProcessor.clear();
                c->GetPresetManager()->SetModified(false);
                c->mRecordedForUndo.clear();
                ParamValue value = b.value;
                EXPECT_FALSE(c->ApplyParamValue(origin, morph, value, c->FindParamInterface(morph), 0));
                float stored = -1.0f;
                c->FindParamFloatValue(morph, stored);
                EXPECT_FLOAT_EQ(stored, 0.25f);
                EXPECT_FALSE(c->GetPresetManager()->IsModified());
                EXPECT_TRUE(c->mRecordedForUndo.empty()) << "a refused edit is no undo step";
                EXPECT_EQ(Count(handler.mCalls, "perform " + n), 0);
                EXPECT_EQ(Count(handler.mCalls, "begin " + n), Count(handler.mCalls, "end " + n));
                EXPECT_EQ(SentOf(*c, morph), 0);
                EXPECT_EQ(c->GetEditPath().GetHostEditMark(), -1);
            });
        }
}

TEST_F(ControllerEditPathTest, AnAcceptedEditIsHandedOnOnceToWhereTheParameterLives)
{
    TestController* c = OpenWithHandler();
    ASSERT_NE(c, nullptr);
    RecordingHandler& handler = mHandler;
    const uint32_t host = Id("Morph");
    const uint32_t internal = Id("Memory_Protect");
    ASSERT_FALSE(InternalParamIds::IsInternalParam(host));
    ASSERT_TRUE(InternalParamIds::IsInternalParam(internal));

    struct Case
    {
        uint32_t origin;
        uint32_t id;
        long performs; ///< perform edits the host sees
        long sent;     ///< values sent straight to the processors
    };
    const std::vector<Case> cases {
        {kOriginController, host, 1, 0},       {kOriginUser, host, 1, 0},
        {kOriginSingleHostEdit, host, 1, 0},   {kOriginController, internal, 0, 1},
        {kOriginUser, internal, 0, 1},         {kOriginSilent, host, 0, 0},
        {kOriginSilent, internal, 0, 0},       {kOriginHostAutomation, host, 0, 0},
        {kOriginRefresh, host, 0, 0},          {kOriginProcessor, host, 0, 0},
    };
    float next = 0.1f;
    for (const Case& k : cases)
    {
        SCOPED_TRACE("origin " + std::to_string(k.origin) + ", id " + std::to_string(k.id));
        next = next > 0.8f ? 0.1f : next + 0.1f;
        OnMessageThread([&] {
            handler.mCalls.clear();
            c->mSentToProcessor.clear();
            EXPECT_TRUE(c->SetParamValue(k.origin, k.id, next));
            float stored = -1.0f;
            c->FindParamFloatValue(k.id, stored);
            EXPECT_FLOAT_EQ(stored, next);
            const std::string n = std::to_string(k.id);
            EXPECT_EQ(Count(handler.mCalls, "perform " + n), k.performs);
            EXPECT_EQ(Count(handler.mCalls, "begin " + n), Count(handler.mCalls, "end " + n));
            EXPECT_EQ(SentOf(*c, k.id), k.sent);
            EXPECT_EQ(c->GetEditPath().GetHostEditMark(), -1) << "the host edit mark lasts for the edit alone";
        });
    }
}

TEST_F(ControllerEditPathTest, AHostEditLogsNothingAboveDebugLevel)
{
    TestController* c = OpenWithHandler();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    ParamsLogCapture log;
    // Host automation edits every block: none of its edits, nor the mark each sets and clears,
    // is told in the user's log (above debug level).
    for (const float value : {0.75f, 0.25f})
        OnMessageThread([&] {
            EXPECT_TRUE(c->SetParamValue(kOriginHostAutomation, morph, value));
            EXPECT_EQ(c->GetEditPath().GetHostEditMark(), -1);
        });
    for (const std::string& line : log.Lines())
        EXPECT_NE(line.find("| debug"), std::string::npos) << line;
}
