// The controller's link to the host: one begin and one end per gesture, perform edits inside a
// gesture, and refresh scopes that keep gestures and edits from the host until they close.

#include "ControllerTestSupport.h"

#include <VST3/ControllerHostLink.h>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerHostLinkTest : public ::testing::Test
{
protected:
    RecordingHandler mHandler;
    Vst::IComponentHandler* mCurrent = &mHandler;
    ControllerHostLink mLink {[this] { return mCurrent; }};
    std::vector<std::string>& Calls() { return mHandler.mCalls; }
};
} // namespace

TEST_F(ControllerHostLinkTest, AGestureBeginsAndEndsOnceAndItsEditsNeedNoGestureOfTheirOwn)
{
    EXPECT_TRUE(mLink.OpenGesture(7));
    EXPECT_FALSE(mLink.OpenGesture(7)) << "already open";
    int performedInside = 0;
    // What runs with the edit runs once the host has the value, inside the gesture.
    const auto after = [&] {
        ++performedInside;
        Calls().push_back("after");
    };
    EXPECT_EQ(mLink.PerformEdit(7, 0.5, after), kResultOk);
    EXPECT_TRUE(mLink.CloseGesture(7));
    EXPECT_FALSE(mLink.CloseGesture(7)) << "already closed";
    EXPECT_EQ(mLink.PerformEdit(8, 0.25, after), kResultOk);
    EXPECT_EQ(Calls(), (std::vector<std::string> {"begin 7", "perform 7", "after", "end 7", "begin 8", "perform 8",
                                                  "after", "end 8"}));
    EXPECT_EQ(performedInside, 2);

    // A perform edit the host refuses is only answered: what goes with it does not run.
    mHandler.mPerformAnswer = kResultFalse;
    EXPECT_EQ(mLink.PerformEdit(8, 0.75, after), kResultFalse);
    EXPECT_EQ(performedInside, 2);
    mHandler.mPerformAnswer = kResultOk;

    // Without a handler nothing is performed and nothing runs with it.
    mCurrent = nullptr;
    EXPECT_EQ(mLink.PerformEdit(8, 0.5, [&] { ++performedInside; }), kResultFalse);
    EXPECT_EQ(performedInside, 2);
    EXPECT_FALSE(mLink.Restart(Vst::kParamValuesChanged));
}

TEST_F(ControllerHostLinkTest, ARefreshScopeKeepsItsGesturesAndEndsInOneRefreshWhenAValueChangedInside)
{
    mLink.OpenGesture(1); // begun before the scope
    mLink.EnterRefreshScope();
    mLink.EnterRefreshScope();
    EXPECT_TRUE(mLink.IsRefreshing());
    mLink.OpenGesture(2);
    mLink.CloseGesture(2);
    mLink.CloseGesture(1);
    mLink.NoteRefreshDue();
    EXPECT_FALSE(mLink.LeaveRefreshScope()) << "an inner scope refreshes nothing";
    EXPECT_TRUE(mLink.LeaveRefreshScope()) << "the outermost tells the host once";
    EXPECT_FALSE(mLink.IsRefreshing());
    EXPECT_EQ(Calls(), (std::vector<std::string> {"begin 1", "end 1"}));

    // A scope in which nothing changed asks for no refresh, and the next one starts afresh.
    mLink.EnterRefreshScope();
    EXPECT_FALSE(mLink.LeaveRefreshScope());
    mLink.EnterRefreshScope();
    EXPECT_FALSE(mLink.LeaveRefreshScope());
}
