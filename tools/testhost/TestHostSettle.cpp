// How the test host waits for the plug-in to have handled what it was sent: the message loop's
// work run out, then the window's pending paint drawn.

#include "TestHost.h"
#include "TestHostEditorWindow.h"
#include "TestHostPaintX11.h"

#include "vst3/DisplayConnection.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Korvane::Tools
{
namespace
{
/// Whether a descriptor the message loop watches is readable: the host's and the plug-in's
/// message queues (a posted message, a timer that came due) and X connections (input, an
/// exposure, a finished drawing), with the plug-in's registered in the host's run loop.
bool DescriptorsReady()
{
    const std::vector<int> descriptors = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::vector<pollfd> polled;
    polled.reserve(descriptors.size());
    for (const int fd : descriptors)
        polled.push_back({fd, POLLIN, 0});
    return !polled.empty() && ::poll(polled.data(), static_cast<nfds_t>(polled.size()), 0) > 0;
}

juce::uint32 Now()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

bool TestHost::RoundTrip(juce::uint32 deadline)
{
    // The message thread runs what is posted to it in order, and each pass of the loop serves
    // every descriptor that was readable: once the marker has run, so has everything posted or
    // received before it.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([ran] { ran->store(true); });
    while (!ran->load())
    {
        if (Now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

bool TestHost::RunPendingWork(juce::uint32 deadline)
{
    // What the work did may have posted more (an asynchronous update, a timer's message): round
    // trips until nothing is waiting.
    for (;;)
    {
        if (!RoundTrip(deadline))
            return false;
        if (!DescriptorsReady())
            return true;
        if (Now() >= deadline)
            return false;
    }
}

bool TestHost::AwaitHandled(const std::string& step, juce::uint32 deadline)
{
    if (!Platform::DisplayConnection::IsLost())
        SyncX11Server();
    if (RunPendingWork(deadline))
        return true;
    mErr << "settle: " << step << ": the message loop still had work after " << kSettleBoundMs << " ms\n";
    return false;
}

bool TestHost::AwaitPaint(const std::string& step, bool wholeWindow, juce::uint32 deadline)
{
    X11PaintProbe probe;
    if (Platform::DisplayConnection::IsLost() || !probe.Connect())
        return false;
    // A chosen window the input closed has nothing more to paint: the editor shows again where
    // it was.
    const auto* peer = mEditorWindow != nullptr ? mEditorWindow->getPeer() : nullptr;
    const unsigned long editor = peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0ul;
    const unsigned long window = mInputWindow != 0 && probe.Listed(mInputWindow) ? mInputWindow : editor;
    if (window == 0)
        return false;
    std::string why;
    if (!probe.Start(window, 0, 0, wholeWindow, why))
    {
        mErr << "settle: " << step << ": no paint to wait for: " << why << "\n";
        return false;
    }
    while (!probe.Painted())
    {
        if (Now() >= deadline)
        {
            mErr << "settle: " << step << ": the window did not paint within " << kSettleBoundMs << " ms\n";
            return false;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

bool TestHost::SettleAfter(const std::string& step, bool wholeWindow)
{
    const juce::uint32 deadline = Now() + static_cast<juce::uint32>(kSettleBoundMs);
    if (!AwaitHandled(step, deadline) || !AwaitPaint(step, wholeWindow, deadline))
        return false;
    // The toolkit may have read input into its connection's queue while it drew, where no
    // descriptor tells of it: the exposure makes it read on, so what that input posted runs
    // after the first paint. Its work is waited for, then its paint.
    return AwaitHandled(step, deadline) && AwaitPaint(step, false, deadline);
}

void TestHost::SettleBeforeInput(const std::string& step)
{
    // Checks (a screenshot, a file read) run on the message thread without its loop: a timer
    // that came due meanwhile waits. A toolkit timer may end what the last input began (the
    // image of a finished drag goes on the timer's next round, and until then a drag from the
    // same component cannot start), so it runs before a person's next action would come.
    AwaitHandled(step, Now() + static_cast<juce::uint32>(kSettleBoundMs));
}
} // namespace Korvane::Tools
