#pragma once
// The point curve editors: a piecewise-linear curve through draggable points ("basiccurveeditor",
// bound to nothing) and its parameter-bound form, the velocity response curve
// ("velocitycurveeditor").

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"
#include "widgets/PointerModifiers.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Points stay sorted by x and never pass each other; the first and last are never removed. A
/// left click on the empty area adds a point and drags it on; the popup click (PointerModifiers)
/// on a point removes it at the release unless the press became a drag, and on the empty area
/// adds nothing. Message thread only.
class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    static std::unique_ptr<BasicCurveEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);
    static void Register();

    explicit BasicCurveEditor(const std::string& name);
    ~BasicCurveEditor() override;

    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    /// Inserts a point centred on (x, y) (editor pixels); its index. No limit check.
    virtual int AddPoint(float x, float y);
    virtual void RemovePoint(int index);
    virtual void UpdateCurvePaths();
    virtual void ResetPoints();
    /// Centres point i on (x, y) kept within its neighbours and the editor.
    void ConstrainPoint(int index, int x, int y);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;

    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    DraggablePoint* GetPointAt(int i) const { return i >= 0 && i < GetPointCount() ? mPoints[static_cast<std::size_t>(i)].get() : nullptr; }
    juce::Point<int> CentreOf(int i) const;
    int GetMaxPoints() const { return mMaxPoints; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }

    bool mFirstXAxisFixed = false;
    bool mLastXAxisFixed = false;
    int mGapSize = 0;

protected:
    /// Reads "firstxaxisfixed", "lastxaxisfixed" and "gap-size".
    void ReadCurveAttributes(const rapidxml::xml_node<char>& node);
    void SetRelativeCentre(DraggablePoint& point, juce::Point<int> centre);
    /// Told when the points changed by the user (nothing here; the velocity editor writes them).
    virtual void PointsEdited() {}

    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mPointSize = 0;
    juce::Rectangle<int> mLastBounds;
    int mDragIndex = -1;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    int mMaxPoints = 32;
    PointerModifiers::PressTracker mPress;
    int mRemovePending = -1;
};

/// The velocity curve: parameters 0 to 127 are the note velocities (a value in (0, 1] shows a
/// fading marker at that velocity), 128 the point count (its list index), then the (x, y) pairs
/// of the points. x and y are written as multiples of 1/127 and the count as its list index
/// (DiscreteIndexToValue), within one host gesture per press; a count from the model is kept
/// within [2, pairs] (logged). The list must hold at least the count and one pair after the
/// notes, an even number after the count. Message thread only.
class VelocityCurveEditor : public BasicCurveEditor, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr int kNotes = 128;
    static constexpr int kCountPosition = 128;
    static constexpr int kMarkerTicks = 20;

    static std::unique_ptr<VelocityCurveEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);
    static void Register();

    VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& paramIds);
    ~VelocityCurveEditor() override;

    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void WriteCurveToParameters();

    /// The 1/127 step of a pixel coordinate (x across the width; y from the bottom).
    static float QuantisedX(int x, int width);
    static float QuantisedY(int y, int height);
    int GetMarkerCountdown(int note) const { return mMarkerCountdown[static_cast<std::size_t>(note)]; }

private:
    void timerCallback() override;
    void WriteAt(uint32_t id, float value);

    uint32_t mPointCountParamId = kNoParam;
    std::vector<std::pair<uint32_t, uint32_t>> mPointParamIds;
    std::array<uint32_t, kNotes> mNoteParamIds {};
    std::array<int, kNotes> mMarkerCountdown {};
    std::array<float, kNotes> mMarkerVelocity {};
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
