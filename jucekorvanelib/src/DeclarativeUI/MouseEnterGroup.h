#pragma once
// Reports the mouse entering and leaving a component together with everything nested in it.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvane::JuceKorvaneLib
{

/// Mix-in of a component: onGroupMouseEnter / onGroupMouseExit are called once per change of
/// "mouse inside the group", after the message loop has coalesced moves between the component
/// and its children. Message thread only.
class MouseEnterGroup
{
public:
    /// When the group starts to listen to the toolkit's mouse events of the component.
    enum class Watching
    {
        /// At once.
        Now,
        /// When the owner calls `StartWatching`: from the component's own mouse enter (the toolkit
        /// then tells the listener that same enter) and when it gets its first child. Until then
        /// the group costs no listener, no toolkit listener list and no pending message: many
        /// components (a long list's items) are never hovered.
        WhenAsked,
    };

    explicit MouseEnterGroup(juce::Component* watched, Watching watching = Watching::Now);
    MouseEnterGroup(const MouseEnterGroup&) = delete;
    MouseEnterGroup& operator=(const MouseEnterGroup&) = delete;
    virtual ~MouseEnterGroup();

    virtual void onGroupMouseEnter(const juce::MouseEvent&) {}
    virtual void onGroupMouseExit(const juce::MouseEvent&) {}

    bool IsReportedInside() const { return mReportedInside; }

    class Helper;
    /// The listener the toolkit delivers the group's enter and exit events to (it starts to
    /// listen when it did not yet).
    Helper& GetMouseListener()
    {
        StartWatching();
        return *mHelper;
    }
    /// Starts listening to the component and its children; nothing when it already does.
    void StartWatching();
    bool IsWatching() const { return mHelper != nullptr; }

    /// Listener of the watched component and its children; reports on the message loop.
    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& group) : mGroup(group) {}
        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void handleAsyncUpdate() override;

    private:
        MouseEnterGroup& mGroup;
    };

private:
    friend class Helper;
    juce::Component::SafePointer<juce::Component> mWatched;
    std::unique_ptr<Helper> mHelper;
    bool mReportedInside = false;
    bool mCurrentInside = false;
    std::unique_ptr<juce::MouseEvent> mLastEvent;
};

} // namespace Korvane::JuceKorvaneLib
