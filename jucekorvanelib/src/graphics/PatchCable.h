#pragma once
// The rope of a patch cable: mass points joined by springs, advanced in fixed time steps, and
// the component that paints it as a shaded tube.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Physics settings of the cable manager, shared by its cables.
struct Physics
{
    double gravity = 500.0;
    double springDamping = 2.0;
    double airDamping = 0.04;
    double springStrength = 15.0;
    double deltaTime = 0.01;
    double mass = 0.01;
    bool fingerActive = true;
    juce::Point<double> fingerPosition {-40.0, -40.0};
    double fingerStrength = 50.0;
    double fingerSize = 20.0;
    double cableTension = 1.3;
    double bulge = 0.0;
    juce::Point<double> bulgeCentre;
};

class PatchCable;

/// One mass point of the rope.
struct CablePoint
{
    juce::Point<double> force;
    juce::Point<double> acceleration;
    double gravityFactor = 1.0;
    double bend = 0.0;
    juce::Point<double> position;
    double weight = 0.0;
    juce::Point<double> velocity;
    double mass = 0.0;
    double inverseMass = 0.0;
    bool movable = true;
    CablePoint* prev = nullptr;
    CablePoint* next = nullptr;
    PatchCable* owner = nullptr;
    std::array<double, 6> managerData {};
};

/// The visible tube of a cable: a component of the declarative GUI that paints only the tube
/// and intercepts no mouse clicks.
class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    explicit CableStyle(const std::string& name);
    ~CableStyle() override;
    /// Fills the shade table: a dark-to-light ramp of the colour and a highlight entry.
    void SetColour(juce::Colour colour);
    /// Strokes the cable path from a translucent dark rim to a light core.
    void PaintContent(juce::Graphics& g) override;
    /// Rebuilds the path through the points (manager coordinates): rounds them, refits the bounds
    /// when an edge moved 6 pixels or more (10 pixels of margin), and repaints the old and new
    /// segment areas while visible.
    void BuildCablePath(const std::vector<CablePoint>& points);
    /// The rounded points of the last built path (manager coordinates).
    const std::vector<juce::Point<int>>& GetPreviousPoints() const { return mPreviousPoints; }

    std::array<juce::Colour, 257> mShadeTable {};
    int32_t mThickness = 5;
    std::size_t mNumPoints = 40;
    std::vector<juce::Point<float>> mPointBuffer;
    juce::Path mCablePath;

private:
    /// The area of the segments between consecutive points, relative to `origin`.
    juce::Rectangle<int> SegmentArea(const std::vector<juce::Point<int>>& points, juce::Point<int> origin) const;
    std::vector<juce::Point<int>> mPreviousPoints;
};

/// A rope between two jacks. Message thread only.
class PatchCable
{
public:
    PatchCable(const juce::String& name, const Physics* physics, juce::Point<double> a, juce::Point<double> b);

    /// Rebuilds the rope as a straight line from a to b; answers (tension, span).
    std::pair<double, double> Reset(juce::Point<double> a, juce::Point<double> b);
    /// Advances the simulation to `now` (milliseconds): 1 to 100 fixed steps.
    void Step(int64_t now);
    /// Rebuilds the drawn path when the points moved by more than 10 (the sum over the points of
    /// the square root of their rounded city-block move since the last build).
    void RefreshPath();

    const std::vector<CablePoint>& GetPoints() const { return mPoints; }
    CableStyle& GetStyle() { return mStyle; }
    double GetTension() const { return mTension; }
    double GetSpan() const { return mSpan; }
    /// Number of fixed steps the last Step ran.
    int GetLastStepCount() const { return mLastStepCount; }

    std::size_t mNumPoints = 40;
    int64_t mLastStepTime = 0;
    int64_t mLastFarTime = 0;
    bool mChanged = false;
    int32_t mManagerIndex = 0;
    bool mManagerFlag = false;
    bool mHeld = false;

private:
    juce::Point<double> Bulged(const CablePoint& p) const;

    CableStyle mStyle;
    std::vector<CablePoint> mPoints;
    const Physics* mPhysics;
    double mTension = 0.9;
    double mSpan = 0.0;
    int mLastStepCount = 0;
};

/// The name the patch-cable manager knows the rope by.
using SimulatedCable = PatchCable;

} // namespace Korvane::JuceKorvaneLib
