#pragma once
// The joystick path ("joystick-path"): up to N points on a square X/Y area joined in order, a
// marker travelling along them, every point with its X, Y and two rates in parameters of its own,
// the selected point mirrored into "Edited ..." parameters that other knobs edit.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The parameter list holds 4N + 8 entries (see Group); a per-point group is one named parameter
/// and the ones after it, each of which must exist. Every index read from a parameter is kept
/// within the points; a drag is one host gesture. Message thread only.
class JoystickPath : public DraggablePoint::Owner, public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Group : int
    {
        kX = 0,
        kY,
        kRateSynced,
        kRateUnsynced,
        kLastActive,
        kFeedbackNext,
        kFeedbackPosition,
        kEditedPoint,
        kEditedX,
        kEditedY,
        kEditedRateSynced,
        kEditedRateUnsynced,
        kGroupCount
    };

    /// Throws std::logic_error for a missing X, Y or feedback parameter, CException for
    /// "nb-points" below 1 or "min-points" outside 1 .. N.
    static std::unique_ptr<JoystickPath> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    static void Register();
    /// The list of 4N + 8 ids from the element's names and ids (-1 where none).
    static std::vector<uint32_t> MapParams(unsigned n, const std::vector<std::string>& names, const std::vector<uint32_t>& ids);

    JoystickPath(unsigned n, const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 std::vector<uint32_t> ids);
    ~JoystickPath() override;

    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& e) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& e) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& e) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSlotImpl(const std::string& name) override;
    int GetPointSize() const;

    void ResetPath();
    void GenerateRandomPath();

    int GetLastActive() const { return mLastActive; }
    int GetEditedPoint() const { return mEdited; }
    DraggablePoint& GetPoint(int i) { return *mPoints[static_cast<std::size_t>(i)]; }
    uint32_t IdOf(int group, int point = 0) const;
    void SetMinPoints(int minPoints) { mMinPoints = minPoints; }
    void SetSegmentColour(juce::Colour colour) { mSegmentColour = colour; }
    void SeedRandom(uint32_t seed) { mRandom.seed(seed); }

private:
    int Start(int group) const;
    float ValueOf(uint32_t id);
    void Write(uint32_t id, float value, bool refresh);
    float IndexValue(int index) const;
    int IndexOf(uint32_t id) const;
    void PlacePoint(int i, float x, float screenY);
    void RemoveLastPoint();
    float Random01();

    unsigned mCount;
    std::vector<uint32_t> mIds;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    int mMinPoints = 1;
    int mLastActive = 0;
    int mEdited = 0;
    int mFeedbackNext = 0;
    float mFeedbackPosition = 0.0f;
    juce::Colour mSegmentColour {0xff358abeu};
    float mZoom = 1.0f;
    std::mt19937 mRandom;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
