#pragma once
// The "mouseboundsscroll" action: scrolls a time ruler while a point of an envelope editor is
// dragged near or beyond an edge of the visible area, carrying the point along.

#include "DeclarativeUI/ISmartComponentListener.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI
class IMouseBoundsScrollComp;
class TimeRuler;

namespace MouseBoundsScrollNames
{
inline constexpr std::string_view kElement = "mouseboundsscroll";
inline constexpr std::string_view kDraggedComp = "dragged-comp";
inline constexpr std::string_view kTimeRuler = "time-ruler";
} // namespace MouseBoundsScrollNames

/// Listens to the editor's drags: each drag runs one step at once and, from the first drag to
/// the next mouse-up, a timer runs a step every 33 ms. A step moves the ruler so that the point
/// comes back within half its size of the edge (never leaving a gap at either end of the ruler)
/// and shifts the point by the same amount, so that it stays under the mouse. The editor and
/// the ruler may be deleted at any time: steps then do nothing. Message thread only.
class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;
    static constexpr int kTickMs = 33;

    /// Throws CException when the editor is null or not an `IMouseBoundsScrollComp`.
    MouseBoundsScroll(const std::string& name, TimeRuler* ruler, SmartComponent* draggedComponent);
    ~MouseBoundsScroll() override;

    /// Reads "dragged-comp" and "time-ruler"; throws CException on a missing or wrong component.
    static std::unique_ptr<MouseBoundsScroll> Create(const Node& node, const std::string& title,
                                                     DeclarativeUI::SShared& shared);
    static void Register();

    /// The pixels by which the ruler should move now (positive: right, showing earlier times).
    int ComputeScrollStep() const;
    int GetScrollStep() const { return mScrollStep; }
    bool IsInTimerCallback() const { return mInTimerCallback; }
    IMouseBoundsScrollComp* GetScrollComp() const { return mScrollComp; }
    TimeRuler* GetTimeRuler() const;

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    /// One step (the timer's callback; tests call it directly).
    void timerCallback() override;

private:
    void Step();

    juce::Component::SafePointer<TimeRuler> mTimeRuler;
    IMouseBoundsScrollComp* mScrollComp = nullptr;
    SmartComponent* mComponent = nullptr;
    int mScrollStep = 0;
    bool mInTimerCallback = false;
};

} // namespace Korvane::JuceKorvaneLib
