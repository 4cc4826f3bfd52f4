// The toolkit's display connection: events that a round trip read ahead into Xlib's queue.
// Compiled on its own (no precompiled header, no unity unit): JUCE's X declarations come in with
// the toolkit's header here, after every header whose names Xlib's macros would change.
#include <gtest/gtest.h>

#include <memory>

#include "vst3/DisplayConnection.h"
#include "vst3/MessageThread.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

using Korvane::Platform::DisplayConnection;
using Korvane::Platform::MessageThread;

TEST(DisplayConnection, EventsThatARoundTripReadIntoTheQueueAreDispatchedFromIt)
{
    auto messageThread = MessageThread::Acquire();
    bool hasDisplay = false;
    ASSERT_TRUE(messageThread->CallSync([&] {
        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr)
            return;
        hasDisplay = true;
        auto* x11 = juce::X11Symbols::getInstance();
        // A window on the toolkit's connection that is never shown: the event sent to it is all
        // that comes for it.
        ::Window window = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            window = x11->xCreateWindow(display, x11->xDefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent,
                                        InputOnly, nullptr, 0, nullptr);
            XEvent sent {};
            sent.xclient.type = ClientMessage;
            sent.xclient.window = window;
            sent.xclient.message_type = x11->xInternAtom(display, "QNX_TEST_MESSAGE", False);
            sent.xclient.format = 32;
            x11->xSendEvent(display, window, False, NoEventMask, &sent);
            // The reply comes after the event, which the wait for it reads into the queue, off
            // the descriptor that would have woken the event loop.
            x11->xSync(display, False);
            EXPECT_GE(x11->xEventsQueued(display, QueuedAlready), 1);
        }
        EXPECT_TRUE(DisplayConnection::DispatchQueuedEvents());
        EXPECT_FALSE(DisplayConnection::DispatchQueuedEvents()) << "nothing is left to dispatch";
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XEvent left {};
        EXPECT_FALSE(x11->xCheckTypedWindowEvent(display, window, ClientMessage, &left))
            << "the toolkit took the event from the queue";
        x11->xDestroyWindow(display, window);
        x11->xSync(display, False);
    }));
    if (!hasDisplay)
        GTEST_SKIP() << "no X display";
}
