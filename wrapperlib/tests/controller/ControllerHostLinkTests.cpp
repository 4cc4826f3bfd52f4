// The controller's link to the host: one begin and one end per gesture, perform edits inside a
// gesture, and refresh scopes that keep gestures and edits from the host until they close.

#include "controller/ControllerTestSupport.h"

#include <VST3/links/ControllerHostLink.h>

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

// An awaited host set-up is a refresh scope of its own: gestures and edits stay here, and its end
// asks for the one refresh when a value changed meanwhile and no other scope is still open. Past
// its bound it still keeps them from the host, but no longer defers the refresh.
TEST_F(ControllerHostLinkTest, AnAwaitedSetUpKeepsEditsFromTheHostUntilItEndsOrRunsPastItsBound)
{
    // Steps: "await", "enter", "note", "overdue", "leave=N", "now=N", "end=N", "kept=N" (N: the
    // answer expected, 1 for true; "kept": gestures and edits are kept from the host).
    struct Case
    {
        const char* what;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases {
        {"a value changed while awaited", {"await", "note", "now=0", "end=1"}},
        {"nothing changed", {"await", "end=0"}},
        {"a load still open at the end", {"await", "enter", "note", "end=0", "leave=1"}},
        {"a load that closes first", {"await", "enter", "note", "leave=0", "end=1"}},
        {"past the bound", {"await", "note", "overdue", "now=1", "now=0", "note", "now=1", "end=0"}},
        {"a load past the bound", {"await", "enter", "note", "overdue", "now=0", "leave=1", "end=0"}},
        {"awaited twice, one end", {"await", "await", "note", "end=1", "end=0"}},
        {"an end with nothing awaited", {"enter", "note", "end=0", "leave=1"}},
        {"kept past the bound", {"await", "overdue", "kept=1", "end=0", "kept=0"}},
        {"a load opened past the bound",
         {"await", "overdue", "enter", "note", "now=0", "leave=1", "kept=1", "end=0"}},
        {"a load open at a late end", {"await", "enter", "overdue", "note", "now=0", "end=0", "kept=1", "leave=1"}},
        {"awaited again past the bound", {"await", "overdue", "await", "note", "now=1", "end=0"}},
        {"awaited anew after a late end", {"await", "overdue", "end=0", "await", "note", "now=0", "end=1"}},
        {"past the bound with nothing awaited", {"enter", "overdue", "kept=1", "note", "now=0", "leave=1"}},
    };
    for (const Case& k : cases)
    {
        ControllerHostLink link {[this] { return mCurrent; }};
        for (const std::string& step : k.steps)
        {
            const std::size_t eq = step.find('=');
            const std::string op = step.substr(0, eq);
            const bool expected = eq != std::string::npos && step.substr(eq + 1) == "1";
            if (op == "await")
                link.AwaitHostSetUp();
            else if (op == "enter")
                link.EnterRefreshScope();
            else if (op == "note")
                link.NoteRefreshDue();
            else if (op == "overdue")
                link.MarkHostSetUpOverdue();
            else if (op == "leave")
                EXPECT_EQ(link.LeaveRefreshScope(), expected) << k.what << ": " << step;
            else if (op == "now")
                EXPECT_EQ(link.TakeRefreshDueNow(), expected) << k.what << ": " << step;
            else if (op == "end")
                EXPECT_EQ(link.EndHostSetUp(), expected) << k.what << ": " << step;
            else if (op == "kept")
                EXPECT_EQ(link.IsRefreshing(), expected) << k.what << ": " << step;
            else
                ADD_FAILURE() << "unknown step " << step;
        }
        EXPECT_FALSE(link.IsRefreshing()) << k.what << ": every scope closed";
        EXPECT_FALSE(link.IsAwaitingHostSetUp()) << k.what;
    }

    // A gesture begun while awaited stays here to its end, after the set-up too, and so one begun
    // past the bound; one begun after it reaches the host.
    mLink.AwaitHostSetUp();
    EXPECT_TRUE(mLink.IsRefreshing());
    mLink.OpenGesture(4);
    mLink.EndHostSetUp();
    mLink.CloseGesture(4);
    mLink.AwaitHostSetUp();
    mLink.MarkHostSetUpOverdue();
    mLink.OpenGesture(6);
    mLink.EndHostSetUp();
    mLink.CloseGesture(6);
    mLink.OpenGesture(5);
    mLink.CloseGesture(5);
    EXPECT_EQ(Calls(), (std::vector<std::string> {"begin 5", "end 5"}));
}
