#pragma once
// What a benchmark that opens a hosted plug-in's editor needs around it: a host's window for the
// editor and an X error handler for a display without a window manager. Link X11.

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace QnxBench
{
/// JUCE looks up the window manager's atoms without creating them and uses them all the same: on
/// a display without a window manager (Xvfb) they are None, and the server refuses each request
/// that names one. Nothing is lost by such a refusal; other errors are told.
inline int IgnoreAbsentAtoms(Display* display, XErrorEvent* event)
{
    if (event->error_code == BadAtom && event->resourceid == None)
        return 0;
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error: %s (request %d)\n", text, static_cast<int>(event->request_code));
    return 0;
}

/// The host's window around an editor (owned): undecorated, at the origin.
struct HostWindow : juce::Component
{
    explicit HostWindow(juce::AudioProcessorEditor* e) : editor(e)
    {
        setOpaque(true);
        addAndMakeVisible(*editor);
        setSize(std::max(1, editor->getWidth()), std::max(1, editor->getHeight()));
        setTopLeftPosition(0, 0);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }
    ~HostWindow() override { editor.reset(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace QnxBench
