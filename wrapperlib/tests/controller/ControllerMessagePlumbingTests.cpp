// The controller's way onto the message thread: synchronous calls there with their exceptions
// brought back, values posted from other threads taken from the caller and applied in order,
// nothing posted after the listener was released, and no message thread without a message
// manager.

#include <VST3/collaborators/ControllerMessagePlumbing.h>

#include "vst3/MessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Korvane::WrapperLib::BaseControllerMessageListener;
using Korvane::WrapperLib::ControllerMessagePlumbing;
using Korvane::WrapperLib::ParamValue;

namespace
{
class ControllerMessagePlumbingTest : public ::testing::Test
{
protected:
    ControllerMessagePlumbing mPlumbing;
    /// Lets the message thread run everything posted so far.
    void Drain() { ASSERT_TRUE(mPlumbing.Thread().CallSync([] {})); }
};
} // namespace

TEST_F(ControllerMessagePlumbingTest, ACallFromAnotherThreadRunsThereAndItsExceptionComesBack)
{
    std::thread worker([&] {
        EXPECT_TRUE(mPlumbing.MustPost());
        bool onMessageThread = false;
        EXPECT_TRUE(mPlumbing.CallSync([&] { onMessageThread = BaseControllerMessageListener::IsMessageThread(); }));
        EXPECT_TRUE(onMessageThread);
        EXPECT_THROW(static_cast<void>(mPlumbing.CallSync([] { throw std::runtime_error("disk full"); })),
                     std::runtime_error);
    });
    worker.join();
    // On the message thread the call runs at once, inside the caller's own call.
    ASSERT_TRUE(mPlumbing.Thread().CallSync([&] {
        EXPECT_FALSE(mPlumbing.MustPost());
        int depth = 0;
        EXPECT_TRUE(mPlumbing.CallSync([&] { ++depth; }));
        EXPECT_EQ(depth, 1);
    }));
}

TEST_F(ControllerMessagePlumbingTest, APostedValueIsTakenFromTheCallerAndAppliedInOrder)
{
    std::vector<std::string> applied;
    std::thread worker([&] {
        for (const std::string text : {"first", "second value", "3"})
        {
            ParamValue value(text.data(), text.size());
            EXPECT_TRUE(mPlumbing.PostValue(value, [&applied](ParamValue& posted) {
                applied.emplace_back(reinterpret_cast<const char*>(posted.GetData()), posted.GetSize());
            }));
            EXPECT_TRUE(value.IsFloat() && value == 0.0f);
            EXPECT_EQ(value.GetSize(), 4u);
        }
    });
    worker.join();
    Drain();
    EXPECT_EQ(applied, (std::vector<std::string> {"first", "second value", "3"}));
}

TEST_F(ControllerMessagePlumbingTest, AfterReleaseNothingIsPostedAndSynchronousCallsStillRun)
{
    int ran = 0;
    mPlumbing.Release();
    EXPECT_EQ(mPlumbing.Listener(), nullptr);
    std::thread worker([&] {
        EXPECT_FALSE(mPlumbing.MustPost());
        ParamValue value(0.5f);
        EXPECT_FALSE(mPlumbing.PostValue(value, [&ran](ParamValue&) { ++ran; }));
        EXPECT_TRUE(mPlumbing.CallSync([&ran] { ran += 10; }));
    });
    worker.join();
    Drain();
    EXPECT_EQ(ran, 10);
}

// Without a message manager there is no message thread: no thread, the test's own included, is
// taken for it (work meant for the message thread is never run at once on the caller).
TEST(MessageThreadQuestion, WhileNoMessageManagerExistsNoThreadIsTheMessageThread)
{
    // The tests before may have left the module's message thread up; nothing holds it now.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        ASSERT_TRUE(Korvane::Platform::MessageThread::EndOfModule()) << "the message thread is still held";
    }
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE(BaseControllerMessageListener::IsMessageThread());
    bool onWorker = true;
    std::thread worker([&onWorker] { onWorker = BaseControllerMessageListener::IsMessageThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}
