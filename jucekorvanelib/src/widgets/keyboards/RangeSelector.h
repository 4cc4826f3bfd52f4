#pragma once
// The MIDI zone selector: two markers over a keyboard child, for the start and stop parameters
// of a note zone.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PressHoldingComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "rangeselector": the start ("param-id-start") and stop ("param-id-stop") of a zone, drawn as
/// markers over the child "<name>_Child" (value v at v × (child width − 1) + child x); outside
/// the zone is shaded. A press within the grab distance of a marker's top 10 pixels drags it;
/// dragged past the other marker, the drag moves the other parameter, so the user never inverts
/// the zone. A drag is one host gesture per parameter it moves, ended on release, disable, hide
/// and destruction. Stored values outside 0 … 1 or inverted are shown clamped and in order, with
/// a log line: the view writes no correction of its own. The split parameters ("split-param-stop",
/// "split-param-start") are bound so that their changes repaint: copying them into the zone is
/// the model's job (the parameter actions' zone constraint). While a marker is dragged, a child
/// that is an IDrawableComponent has its editing switched off, so that it does not take the same
/// drag; any end of the drag switches it on again. Message thread only.
class RangeSelector : public PressHoldingComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException for a missing parameter attribute.
    static std::unique_ptr<RangeSelector> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds);
    ~RangeSelector() override;

    /// Finds the keyboard child; throws CException when there is none.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    void PaintDebugOutline(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    /// The shown value of the start (0) or stop (1): clamped to 0 … 1, the stop never below the start.
    float ShownValue(int index) const;
    /// The marker's x in the selector.
    float MarkerPosition(int index) const;
    /// Ends a drag in progress (its gesture included) and lets a drawable child edit again.
    void EndDrag();

    bool IsDragging() const { return mDragging; }
    uint32_t GetCurrentParamId() const { return mCurrentParamId; }
    float GetGrabDistance() const { return mGrabDistance; }
    DeclarativeUI::SmartComponent* GetKeyboard() const { return mKeyboard; }

    uint32_t mSplitStopParamId = kNoParam;
    uint32_t mSplitStartParamId = kNoParam;
    std::vector<juce::Image> mMarkerImages;
    juce::Colour mSelectorColour {0x00FFFFFFu};

private:
    void EndPresses() override { EndDrag(); }
    float RawValue(int index) const;
    void Grab(uint32_t paramId);
    /// Switches the editing flag of a drawable keyboard child.
    void SetChildEditing(bool allowed);

    DeclarativeUI::SmartComponent* mKeyboard = nullptr;
    bool mDragging = false;
    uint32_t mCurrentParamId = 0;
    /// The parameter whose gesture is open, kNoParam for none.
    uint32_t mGestureParamId = kNoParam;
    int mInitialWidth = 1;
    float mGrabDistance = 10.0f;
};

} // namespace Korvane::JuceKorvaneLib
