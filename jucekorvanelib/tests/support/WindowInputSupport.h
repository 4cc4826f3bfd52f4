#pragma once
// Helpers of the tests that drive a desktop window as the user does: the window's own component
// that hands the keyboard on as the editor's view does, and clicks sent through the window's peer.

#include "widgets/windows/KeyboardReturn.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace Korvane::JuceKorvaneLib::Tests
{
/// The window's own component: it takes the keyboard and hands it on as the editor's view does.
struct ReturningWindow : juce::Component
{
    ReturningWindow() { setWantsKeyboardFocus(true); }
    void focusGained(FocusChangeType) override { ReturnKeyboard(mRoot); }
    /// The window (400 x 300) holds `root` over its whole area; the root takes the keyboard.
    void Hold(juce::Component& root)
    {
        mRoot = &root;
        setBounds(0, 0, 400, 300);
        root.setBounds(0, 0, 400, 300);
        root.setWantsKeyboardFocus(true);
        addAndMakeVisible(root);
    }
    /// Puts the window on the desktop and lets it show.
    void Show()
    {
        addToDesktop(0);
        setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }

    juce::Component* mRoot = nullptr;
};

/// Runs the messages until `done` holds, at most 2 s; a failure names what did not come.
inline ::testing::AssertionResult MessagesUntil(const std::function<bool()>& done, const char* what)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return ::testing::AssertionFailure() << "not within 2 s: " << what;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return ::testing::AssertionSuccess();
}

/// Clicks and drags of the left button sent to a window through its peer.
class PeerClicks
{
public:
    /// Presses and releases the left button at (x, y) of the window, as the mouse does (the
    /// pointer is put there: what is under the mouse is read from it), with `keys` (the control
    /// key, shift) held. Each press gets a time of its own, as the display's presses have. False
    /// when the window has no peer.
    bool Click(juce::Component& window, int x, int y, juce::ModifierKeys keys = {})
    {
        return Drag(window, {x, y}, {x, y}, keys);
    }
    /// A press at `from`, ten steps to `to` and the release there, sent as the display sends
    /// them (no message runs between them). A press and release in one place is a click.
    bool Drag(juce::Component& window, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {})
    {
        juce::ComponentPeer* peer = window.getPeer();
        if (peer == nullptr)
            return false;
        const auto held = keys.withFlags(juce::ModifierKeys::leftButtonModifier);
        mLastEventMs = std::max(juce::Time::currentTimeMillis(), mLastEventMs + 20);
        juce::int64 now = mLastEventMs;
        const auto send = [&](juce::Point<int> at, juce::ModifierKeys mods, float pressure) {
            juce::Desktop::setMousePosition(window.localPointToGlobal(at));
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods, pressure, 0.0f,
                                   now++);
        };
        send(from, keys, 0.0f);
        send(from, held, 1.0f);
        if (from != to)
            for (int step = 1; step <= 10; ++step)
                send(from + (to - from) * step / 10, held, 1.0f);
        send(to, keys, 0.0f);
        juce::ModifierKeys::currentModifiers = {};
        mLastEventMs = now;
        return true;
    }

private:
    juce::int64 mLastEventMs = 0;
};
} // namespace Korvane::JuceKorvaneLib::Tests
