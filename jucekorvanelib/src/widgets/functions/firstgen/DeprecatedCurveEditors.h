#pragma once
// The first-generation curve editors: a piecewise-linear curve through a row of square points
// (a click adds one, a right or ctrl click on an inner point removes it, a drag moves it), and the
// velocity editor ("velocitycurveeditor" of the first-generation products) that keeps the curve in
// a point count and x/y parameters and shows played velocities as fading marks under it.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Points are placed by their top-left corner, s(H) = H x point size / reference height square.
/// A removed point leaves the sequence at once and is deleted later from the message loop, so a
/// point may remove itself from its own handler. Message thread only.
class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& name, DeprecatedBasicCurveEditor& owner, int index);
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void PaintContent(juce::Graphics& g) override;
        bool IsPressed() const { return mPressed; }
        int mIndex = 0;

    private:
        juce::Point<int> mDragOrigin;
        bool mPressed = false;
        DeprecatedBasicCurveEditor& mOwner;
    };

    explicit DeprecatedBasicCurveEditor(const std::string& name);
    ~DeprecatedBasicCurveEditor() override;

    virtual void MovePoint(int index, int x, int y);
    virtual void OnPointMouseDown(int index, const juce::MouseEvent& e);
    /// The release of a point's press (the end of its drag).
    virtual void OnPointMouseUp(int index);
    virtual void AddPoint(float x, float y);
    virtual void RemovePoint(int index);
    virtual void UpdateCurvePaths();
    virtual void ResetPoints();
    void ConstrainPoint(int index, int x, int y);
    /// Every point replaced by the normalised ones (x from the left, y from the bottom, each
    /// clamped to 0..1), constrained, the curve rebuilt.
    void ReplacePoints(const std::vector<juce::Point<float>>& points);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void mouseDown(const juce::MouseEvent& e) override;

    /// s(H): the point size at the current height.
    int ScaledPointSize() const;
    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    DeprecatedBasicPoint* GetPoint(int index) const;
    /// The points' normalised positions (x from the left, y from the bottom).
    std::vector<juce::Point<float>> GetNormalisedPoints() const;
    int GetMaxPoints() const { return mMaxPoints; }
    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }

    bool mSeqXAxisConstraint = false;
    bool mFirstXAxisFixed = false;
    bool mLastXAxisFixed = false;
    int mGapSize = 0;

protected:
    /// Takes every point out (deleted from the message loop).
    void RetireAllPoints();
    void Renumber();

    juce::Path mCurvePath;
    juce::Path mFillPath;
    int mReferenceHeight = 0;
    int mPointSize = 0;
    juce::Rectangle<int> mLastBounds;
    bool mModified = true;
    std::vector<DeprecatedBasicPoint*> mPoints;
    int mMaxPoints = 32;

private:
    void Retire(DeprecatedBasicPoint* point);
    std::vector<std::unique_ptr<DeprecatedBasicPoint>> mOwned;
    std::vector<std::unique_ptr<DeprecatedBasicPoint>> mRetired;
    bool mRetirePosted = false;
};

/// Parameters by position: 128 note velocities, the point count, then an x and a y parameter per
/// possible point. A click, a point's drag or removal is one host gesture on the count and the
/// point parameters. Message thread only.
class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor,
                                      public DeclarativeUI::IViewControlled,
                                      private juce::Timer
{
public:
    static constexpr int kNoteCount = 128;

    /// Throws CException for fewer than 129 parameters or an odd number of x/y parameters.
    static std::unique_ptr<DeprecatedVelocityCurveEditor> Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name, DeclarativeUI::SShared& shared);
    static void Register();

    DeprecatedVelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& paramIds);
    ~DeprecatedVelocityCurveEditor() override;

    void MovePoint(int index, int x, int y) override;
    void OnPointMouseDown(int index, const juce::MouseEvent& e) override;
    void OnPointMouseUp(int index) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void WriteCurveToParameters();
    void timerCallback() override;

    int GetMarkerCountdown(int note) const { return mMarkerCountdown[static_cast<std::size_t>(note)]; }
    bool IsTimerRunning() const { return isTimerRunning(); }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    std::vector<uint32_t> GestureParams() const;

    uint32_t mPointCountParamId = kNoParam;
    std::vector<uint32_t> mPointParamIds;
    std::array<uint32_t, kNoteCount> mNoteParamIds {};
    std::array<int, kNoteCount> mMarkerCountdown {};
    std::array<float, kNoteCount> mMarkerVelocity {};
    DragGesture mGesture;
    /// Set while the curve is written: the parameters' echoes do not move the points meanwhile.
    bool mWritingCurve = false;
};

} // namespace Korvane::JuceKorvaneLib
