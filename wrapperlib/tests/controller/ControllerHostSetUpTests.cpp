// A host that gives its component handler from a thread of its own and then builds its view of
// the parameters, which its handler looks edits up in: an edit the message thread makes before the
// host has ended its set-up never meets the half-built view, and nothing of it is lost.

#include "controller/ControllerTestSupport.h"
#include "testing/LogCapture.h"

#include <VST3/controller/BaseControllerMessageListener.h>

#include <algorithm>
#include <atomic>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
/// The handler of a host that builds its view of the parameters after it set the handler and
/// looks every gesture and edit up there (a JUCE host's handler finds the parameter in a map its
/// set-up fills after setComponentHandler): one handed over before the view is built is refused
/// and noted as missed.
class ViewBuildingHandler : public RecordingHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID id) override
    {
        return Found("begin", id) ? RecordingHandler::beginEdit(id) : kResultFalse;
    }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        return Found("perform", id) ? RecordingHandler::performEdit(id, value) : kResultFalse;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) override
    {
        return Found("end", id) ? RecordingHandler::endEdit(id) : kResultFalse;
    }
    /// Set on the host's thread once its view is built.
    std::atomic<bool> mViewBuilt {false};
    /// Calls that met the view unbuilt (message thread; read after it ran).
    std::vector<std::string> mMissed;

private:
    bool Found(const char* what, Vst::ParamID id)
    {
        if (mViewBuilt.load())
            return true;
        mMissed.push_back(std::string(what) + " " + std::to_string(id));
        return false;
    }
};

class ControllerHostSetUpTest : public ControllerFixture
{
protected:
    static long SentOf(const TestController& c, uint32_t id, float value)
    {
        return std::count_if(c.mSentToProcessor.begin(), c.mSentToProcessor.end(),
                             [&](const auto& sent) { return sent.first == id && sent.second == value; });
    }
    static long ValueRestarts(const RecordingHandler& handler)
    {
        return std::count_if(handler.mRestarts.begin(), handler.mRestarts.end(),
                             [](int32 flags) { return (flags & Vst::kParamValuesChanged) != 0; });
    }
    /// The edits the message thread makes while the host is where the test holds it: a plain
    /// edit, and a gesture with an edit inside (as a synthesizer's knob or a preset's load makes).
    void EditOnMessageThread(TestController& c, uint32_t id, float value, bool gesture)
    {
        OnMessageThread([&] {
            if (gesture)
                c.BeginParamEdit(kOriginUser, id);
            EXPECT_TRUE(c.SetParamValue(kOriginUser, id, value));
            if (gesture)
                c.EndParamEdit(kOriginUser, id);
        });
    }
};
} // namespace

// The host gives the handler from its own thread and is held there, before it builds its view,
// while the message thread edits; then it builds the view and calls what follows its set-up.
TEST_F(ControllerHostSetUpTest, AnEditBeforeTheHostsSetUpEndsWaitsForItsEndAndReachesTheProcessorsAtOnce)
{
    struct Case
    {
        const char* end; // the host's operation after its set-up
        bool gesture;
    };
    const Case cases[] = {
        {"setupProcessing", false}, {"setActive", true}, {"setProcessing", false}, {"setupProcessing", true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.end) + (k.gesture ? " gesture" : " edit"));
        TestController* c = Open();
        ASSERT_NE(c, nullptr);
        ViewBuildingHandler handler;
        const uint32_t morph = Id("Morph");
        const std::string n = std::to_string(morph);
        ASSERT_EQ(c->setComponentHandler(&handler), kResultOk); // the host's thread

        EditOnMessageThread(*c, morph, 0.25f, k.gesture);
        Drain();
        EXPECT_EQ(handler.mMissed, std::vector<std::string> {}) << "nothing meets the host's view half-built";
        EXPECT_EQ(handler.mCalls, std::vector<std::string> {});
        EXPECT_EQ(SentOf(*c, morph, 0.25f), 1) << "the processors have the value at once";

        handler.mViewBuilt = true;
        Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        if (std::string(k.end) == "setupProcessing")
            c->setupProcessing(setup);
        else if (std::string(k.end) == "setActive")
            c->setActive(true);
        else
            c->setProcessing(true);
        Drain();
        EXPECT_EQ(ValueRestarts(handler), 1) << "the host reads the values once its set-up has ended";
        EXPECT_EQ(handler.mCalls, std::vector<std::string> {}) << "the held gesture stays held to its end";

        // Set up, the host is told every edit as before.
        EditOnMessageThread(*c, morph, 0.5f, k.gesture);
        Drain();
        EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + n, "perform " + n, "end " + n}));
        EXPECT_EQ(handler.mLastValue, 0.5);
        EXPECT_EQ(handler.mMissed, std::vector<std::string> {});
        EXPECT_EQ(ValueRestarts(handler), 1);
        if (std::string(k.end) == "setActive")
            c->setActive(false);
        if (std::string(k.end) == "setProcessing")
            c->setProcessing(false);
        EXPECT_EQ(c->setComponentHandler(nullptr), kResultOk);
        Close();
    }
}

// A host whose handler is given on the message thread itself sets up on that thread: nothing
// races, and edits reach it at once, as they always did.
TEST_F(ControllerHostSetUpTest, AHandlerGivenOnTheMessageThreadTakesEditsAtOnce)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler installed = HandTo(c, handler);
    const uint32_t morph = Id("Morph");
    const std::string n = std::to_string(morph);
    EditOnMessageThread(*c, morph, 0.25f, false);
    EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + n, "perform " + n, "end " + n}));
    EXPECT_EQ(SentOf(*c, morph, 0.25f), 0) << "the host hands the value on";
    EXPECT_EQ(ValueRestarts(handler), 0);
}

// A host that never shows the end of its set-up: past the bound (the test gives the bound's timer
// tick itself) the controller says so, tells the host the held values by a restart, and so each
// later edit, still without handing it an edit; the set-up's late end brings the edits back. A
// handler taken back ends the wait, telling nobody.
TEST_F(ControllerHostSetUpTest, ASetUpPastItsBoundIsLoggedAndItsEditsAreToldByRestarts)
{
    QnxTest::LogCapture initLog({"init"});
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    ViewBuildingHandler handler;
    const uint32_t morph = Id("Morph");
    const std::string n = std::to_string(morph);
    ASSERT_EQ(c->setComponentHandler(&handler), kResultOk); // the host's thread
    EditOnMessageThread(*c, morph, 0.25f, false);
    EXPECT_EQ(ValueRestarts(handler), 0) << "within the bound the host is told nothing";
    const auto boundPasses = [&] {
        OnMessageThread([&] { c->OnListenerTimer(BaseControllerMessageListener::kTimerHostSetUp); });
    };
    boundPasses();
    EXPECT_EQ(ValueRestarts(handler), 1);
    EXPECT_EQ(initLog.Count("the host has not ended its set-up 10000 ms after it gave its component handler"), 1);
    boundPasses();
    EXPECT_EQ(ValueRestarts(handler), 1) << "a second tick of the bound tells nothing again";

    EditOnMessageThread(*c, morph, 0.5f, true);
    EXPECT_EQ(ValueRestarts(handler), 2);
    EXPECT_EQ(SentOf(*c, morph, 0.5f), 1);
    EXPECT_EQ(handler.mMissed, std::vector<std::string> {});
    EXPECT_EQ(handler.mCalls, std::vector<std::string> {});

    handler.mViewBuilt = true;
    Vst::ProcessSetup setup {Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    c->setupProcessing(setup);
    Drain();
    EXPECT_EQ(ValueRestarts(handler), 2) << "nothing was left to tell";
    EditOnMessageThread(*c, morph, 0.75f, false);
    EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + n, "perform " + n, "end " + n}));
    EXPECT_EQ(initLog.Count("the host has not ended its set-up"), 1);

    // A new handler from the host's thread is awaited again; taken back before the set-up ends,
    // nobody is told, and the next handler given on the message thread takes edits at once.
    ViewBuildingHandler second;
    ASSERT_EQ(c->setComponentHandler(&second), kResultOk);
    EditOnMessageThread(*c, morph, 0.25f, false);
    ASSERT_EQ(c->setComponentHandler(nullptr), kResultOk);
    Drain();
    EXPECT_EQ(second.mCalls, std::vector<std::string> {});
    EXPECT_EQ(ValueRestarts(second), 0);
    RecordingHandler third;
    ScopedComponentHandler installed = HandTo(c, third);
    EditOnMessageThread(*c, morph, 0.5f, false);
    EXPECT_EQ(third.mCalls, (std::vector<std::string> {"begin " + n, "perform " + n, "end " + n}));
}
