// The toolkit's display connection: events that a round trip read ahead into Xlib's queue, and a
// frame kept as a window's background.
// Compiled on its own (no precompiled header, no unity unit): JUCE's X declarations come in with
// the toolkit's header here, after every header whose names Xlib's macros would change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <malloc.h>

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

namespace
{
/// Whether glibc maps a block of `bytes` for itself (it does above its threshold, which starts at
/// 128 KiB and rises to the size of each mapped block the process frees, up to 32 MiB).
bool HeapMapsABlockOf(std::size_t bytes)
{
    const std::size_t before = ::mallinfo2().hblkhd;
    void* volatile block = std::malloc(bytes);
    static_cast<volatile char*>(block)[0] = 1;
    const bool mapped = ::mallinfo2().hblkhd > before;
    std::free(block);
    return mapped;
}

/// Whether malloc is glibc's. In the sanitizer builds (Thread, Sanitize) the sanitizer's own
/// allocator serves malloc, and mallinfo2 tells of a glibc heap that nothing uses: every figure
/// stays zero, whatever is allocated.
bool GlibcServesMalloc()
{
    void* volatile block = std::malloc(64);
    static_cast<volatile char*>(block)[0] = 1;
    const struct mallinfo2 info = ::mallinfo2();
    std::free(block);
    return info.arena != 0 || info.hblkhd != 0;
}
} // namespace

TEST(DisplayConnection, AWindowSizedFrameKeptAsBackgroundLeavesTheHeapsThresholdAsItWas)
{
    constexpr int kWidth = 1184, kHeight = 920;
    if (!GlibcServesMalloc())
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): no threshold to measure";
    {
        auto messageThread = MessageThread::Acquire();
        bool hasDisplay = false;
        ASSERT_TRUE(messageThread->CallSync(
            [&] { hasDisplay = juce::XWindowSystem::getInstance()->getDisplay() != nullptr; }));
        if (!hasDisplay)
            GTEST_SKIP() << "no X display";
    }
    // In a new process (the test program again), whose heap maps blocks of 1 MiB for itself: it
    // still maps one of 2 MiB after the frame was made a window's background. The frame's server image, had it
    // come from the heap, would have raised glibc's threshold above 4 MiB when it was freed, for
    // the rest of the process: a host's too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto messageThread = MessageThread::Acquire();
            int code = 2;
            // The pixels stay until the end: freeing them would move the threshold itself.
            std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFF336699u);
            EXPECT_TRUE(messageThread->CallSync([&] {
                ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
                if (display == nullptr)
                {
                    code = 3;
                    return;
                }
                auto* x11 = juce::X11Symbols::getInstance();
                ::Window window = 0;
                {
                    juce::XWindowSystemUtilities::ScopedXLock lock;
                    window = x11->xCreateWindow(display, x11->xDefaultRootWindow(display), 0, 0, kWidth, kHeight,
                                                0, CopyFromParent, InputOutput, nullptr, 0, nullptr);
                    x11->xSync(display, False);
                }
                const bool mappedBefore = HeapMapsABlockOf(std::size_t {1} << 20);
                const bool kept = DisplayConnection::KeepFrameOnWindow(window, kWidth, kHeight, pixels.data());
                // Larger than the block before, which moved the threshold to its own size.
                const bool mappedAfter = HeapMapsABlockOf(std::size_t {2} << 20);
                DisplayConnection::KeepFrameOnWindow(window, kWidth, kHeight, nullptr);
                juce::XWindowSystemUtilities::ScopedXLock lock;
                x11->xDestroyWindow(display, window);
                x11->xSync(display, False);
                code = !kept ? 4 : !mappedBefore ? 5 : mappedAfter ? 0 : 1;
            }));
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
