#pragma once
// The zone editor over the panel: dims the view except the zones of the step being edited,
// outlines each zone in red with its id, and lets the author draw, move, resize, delete and
// number zones with the mouse.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutorialAction.h"

#include <optional>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ZoomableComponent;

/// Layout element "tuto_zones_selection" ("viewport"). The render pass draws only the frame the
/// message thread last published.
class TutoZoneSelection : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    using Zone = TutorialAction::Zone;
    enum EditMode : int32_t
    {
        kNone = 0,
        kMove = 1,
        kRightEdge = 2,
        kBottomEdge = 3,
        kTopEdge = 4,
        kLeftEdge = 5
    };

    explicit TutoZoneSelection(const std::string& name);
    static std::unique_ptr<TutoZoneSelection> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);

    /// Replaces the zones (a drag in progress ends) and redraws.
    void SetZones(std::vector<Zone> zones);
    const std::vector<Zone>& GetZones() const { return mZones; }
    /// The area of a zone under a point, tested in the order inner, right, bottom, left, top
    /// (the mouse-move order); kNone when none.
    EditMode AreaAt(const Zone& zone, juce::Point<int> p, bool pressOrder) const;
    /// Redraws the veil and outlines from the zones (message thread).
    void Publish();

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void PaintContent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    struct Frame
    {
        int width = 0;
        int height = 0;
        std::vector<juce::Rectangle<int>> veil;
        std::vector<juce::Rectangle<int>> outlines;
    };
    int ScrollY() const;
    void ShowZoneMenu(std::size_t index);
    Frame BuildFrame() const;

    juce::Component::SafePointer<ZoomableComponent> mViewport;
    juce::Point<int> mPressPosition;
    bool mSelecting = false;
    juce::Point<int> mLastDragOffset;
    std::vector<Zone> mZones;
    /// The zone being moved or resized, by index (cleared on release and when the zones change).
    std::optional<std::size_t> mEditedZone;
    EditMode mEditMode = kNone;
};
} // namespace Korvane::JuceKorvaneLib
