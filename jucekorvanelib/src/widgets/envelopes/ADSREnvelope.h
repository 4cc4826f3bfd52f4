#pragma once
// The ADSR envelope editor ("adsrenvelope"): one envelope of the instrument drawn as a curve
// through five draggable points, its times and levels changed by dragging them.

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/layout/IMouseBoundsScrollComp.h"
#include "widgets/DragGesture.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Bound by role names to up to sixteen parameters (attack, decay, sustain and release
/// required; delay, three curves, three extra levels, three read-only feedback parameters and the
/// edited point optional). The points never move by themselves during a drag: they follow their
/// parameters back through UpdateViewFromModel (except in the shift-linked drag, where the
/// dragged point is placed at once). A drag is one host gesture on the parameters it writes,
/// ended on every path. Several envelopes can be stacked; "adsrenvelope_status" chooses the one
/// in front (3 editable, 2 highlighted, 1 dimmed, 0 at the back). Message thread only.
class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public IMouseBoundsScrollComp
{
public:
    /// The roles, indices of the expected parameter list.
    enum Role : int
    {
        kAttack = 0,
        kDecay = 1,
        kSustain = 2,
        kRelease = 3,
        kDelay = 4,
        kAttackCurve = 5,
        kDecayCurve = 6,
        kReleaseCurve = 7,
        kPeak = 8,
        kInitialPeak = 9,
        kReleaseLevel = 10,
        kFeedbackPhase = 11,
        kFeedbackPosition = 12,
        kEditedPoint = 13,
        kAmplitudeStart = 14,
        kFeedbackValue = 15,
        kRoleCount = 16
    };
    enum SustainStyle : int
    {
        kSustainNone = 0,
        kSustainImage = 1,
        kSustainLine = 2
    };
    static constexpr int kPointCount = 5;
    /// The largest point side: a larger editor keeps placing its points at this size.
    static constexpr int kMaxPointSize = 64;

    /// Reads the element (then its "predefined-style"). Throws CException for a missing required
    /// role ("<name>: Missing required parameter ."), for both "feedback_value" and
    /// "feedback_phase_position", and for malformed attributes.
    static std::unique_ptr<ADSREnvelope> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    static void Register();

    ADSREnvelope(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes, bool shiftDrag);
    ~ADSREnvelope() override;

    // Model and geometry.
    void UpdateViewFromModel(uint32_t paramId) override;
    /// Recomputes the coordinate of role i from its parameter; true when it changed.
    bool UpdateCoordinate(int role);
    /// Moves the points that depend on role i (and the later ones), then repaints.
    void PlacePoints(int role);
    void SetStatus(int status);
    int GetStatus() const { return mStatus; }
    int GetIndex() const { return mIndex; }
    int GetSectionCount() const { return mHasDelay ? 4 : 3; }
    /// The width a time section keeps at its shortest: half a point's side (at most a quarter of
    /// a section), so that the points of short times lie apart and each can be grabbed.
    float MinimumSectionWidth(float span) const;
    float GetCoordinate(int role) const { return mCache[static_cast<std::size_t>(role)]; }
    float GetSustainWidth() const { return mSustainWidth; }
    DraggablePoint* GetPointComponent(int k) const;
    /// The right edge of the last point over the parent's width (0.3 when the point is at x 0).
    double LastPointPosition() const;
    /// The curve through the points (the path that is stroked).
    juce::Path BuildCurvePath() const;

    // DraggablePoint::Owner
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    float GetLastPointPosition() override;
    // IMouseBoundsScrollComp
    DraggablePoint* GetPoint(int index) override { return GetScrollPoint(index); }
    DraggablePoint* GetScrollPoint(int index) const;

    // SmartComponent
    bool hitTest(int x, int y) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    const AttributesMap& GetAttributesMap() const override;

    // Read by the creator.
    int mIndex = 0;
    int mSustainStyle = kSustainNone;
    float mSustainSize = 0.0f;
    float mLineThickness = 4.0f;
    bool mUsingRates = false;
    bool mLinearTime = true;
    juce::Colour mDefaultColour {0x4C6551D0u};
    juce::Colour mHighlightColour {0x0000A8FFu};
    bool mDrawGlow = true;
    bool mFillBelow = true;
    bool mPrettyAlpha = false;
    float mPrettyAlphaAmount = 0.3f;
    bool mBipolar = false;
    float mFakeDecayReleaseCurve = 0.0f;
    float mFakeReleaseCurve = 0.0f;
    float mWidgetsScale = 1.0f;

private:
    bool Has(int role) const;
    DeclarativeUI::IParameterController* ControllerOf(int role);
    /// The shown value of a time or curve parameter at normalised x (its mapping, or x).
    float Shown(int role, float x);
    /// The normalised value whose shown value is ratio x the shown value at 1.
    float NormalisedOfRatio(int role, float ratio);
    void Write(int role, float value, bool refresh);
    int CentreX(int k) const;
    int CentreY(int k) const;
    void MoveCentreX(int k, int x);
    void MoveCentreY(int k, int y);
    /// The curve amount that ends at point k (0: straight).
    float CurveInto(int k) const;
    void AddCurve(juce::Path& path, juce::Point<float> to, float curve) const;
    juce::Colour CurveColour() const;
    void PaintPhaseMarker(juce::Graphics& g, float scale);

    int mStatus = 3;
    int mReferenceHeight = 1;
    float mPreviousCentre = 0.0f;
    std::array<float, kRoleCount> mCache {};
    std::array<std::unique_ptr<DraggablePoint>, kPointCount> mPoints;
    bool mHasDelay = false;
    bool mPoint0Editable = false;
    float mSustainWidth = 0.0f;
    bool mShiftDrag = false;
    int mPressedPoint = -1;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mLastPointSignal;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
