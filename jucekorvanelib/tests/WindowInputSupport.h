#pragma once
// Helpers of the tests that drive a desktop window as the user does: the window's own component
// that hands the keyboard on as the editor's view does, and clicks sent through the window's peer.

#include "widgets/windows/KeyboardReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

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

/// Clicks of the left button sent to a window through its peer.
class PeerClicks
{
public:
    /// Presses and releases the left button at (x, y) of the window, as the mouse does (the
    /// pointer is put there: what is under the mouse is read from it). Each press gets a time of
    /// its own, as the display's presses have. False when the window has no peer.
    bool Click(juce::Component& window, int x, int y)
    {
        juce::ComponentPeer* peer = window.getPeer();
        if (peer == nullptr)
            return false;
        juce::Desktop::setMousePosition(window.localPointToGlobal(juce::Point<int>(x, y)));
        const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const auto type = juce::MouseInputSource::InputSourceType::mouse;
        mLastEventMs = std::max(juce::Time::currentTimeMillis(), mLastEventMs + 10);
        const juce::int64 now = mLastEventMs;
        peer->handleMouseEvent(type, at, {}, 0.0f, 0.0f, now);
        juce::ModifierKeys::currentModifiers = left;
        peer->handleMouseEvent(type, at, left, 1.0f, 0.0f, now + 1);
        juce::ModifierKeys::currentModifiers = {};
        peer->handleMouseEvent(type, at, {}, 0.0f, 0.0f, now + 2);
        return true;
    }

private:
    juce::int64 mLastEventMs = 0;
};
} // namespace Korvane::JuceKorvaneLib::Tests
