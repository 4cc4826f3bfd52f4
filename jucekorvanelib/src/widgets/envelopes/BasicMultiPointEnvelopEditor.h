#pragma once
// The multi-segment envelope editor bound to parameters ("multisegment"): one parameter per point
// time, point level, segment curve and randomness amount, and named parameters.

#include "DeclarativeUI/IViewControlled.h"
#include "widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Parameters by position in the element's list: with level, time i at 2i and level i at 2i + 1;
/// without level, time i at i; the curves from 2N on (N = max-points). Named parameters anywhere
/// after them are found by name (the multiple_params title, else the parameter's own name):
/// "EnvelopLastActivePointIndex", "Edited Point", "Edited X", "Edited Y", "Bipolar",
/// "Added Point", "Removed Point", "LinkFirstAndLast", "Snap To Grid", "Scale", the feedback
/// phase and position, "RandX<n>", "RandY<n>". Counts and indices are written as
/// DiscreteIndexToValue over the parameter's own items. Adding and removing a point is one undo
/// step named "<component> : Adding Point" / " : Removing Point". Several editors may be stacked;
/// "Status" chooses how each shows. Message thread only.
class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled
{
public:
    /// The handle of an editor without tension: inert and click-through.
    class NotBendableSegment : public IMultiPointEnvelopeEditor::BendableSegment
    {
    public:
        using BendableSegment::BendableSegment;
        void PaintContent(juce::Graphics&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
    };

    static constexpr int kAbsent = -1;

    /// The factory's creator of "multisegment". Throws std::logic_error "BasicMultiPointEnvelopEditor
    /// needs at least 2 points" for max-points below 2, CException for a missing required attribute
    /// and for a parameter list shorter than the points and curves need.
    static std::unique_ptr<BasicMultiPointEnvelopEditor> Create(const rapidxml::xml_node<char>& node,
                                                                const std::string& name, DeclarativeUI::SShared& shared);
    static void Register();

    BasicMultiPointEnvelopEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds);
    ~BasicMultiPointEnvelopEditor() override;

    std::string EditorKind() const override { return "BasicMultiPointEnvelopEditor"; }
    void ReadAttributes(const DeclarativeUI::SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                        DeclarativeUI::SShared& shared) override;

    // The model.
    int GetNbPointsFromModel() override;
    float GetPointTimeFromModel(int index) override;
    float GetPointLevelFromModel(int index) override;
    float GetSegmentCurveFromModel(int index) override;
    float GetPointRandomXFromModel(int index) override;
    float GetPointRandomYFromModel(int index) override;
    float XToTime(int x, int previous) override;
    float YToLevel(int y) override;
    int TimeToX(int index) override;
    int LevelToY(int index) override;
    void WritePointParams(int index) override;
    void WriteNbPoints() override;
    void WriteSegmentParam(int index) override;
    void WriteRandomParams(int index) override;
    void WriteAddedPoint(int index) override;
    void WriteRemovedPoint(int index) override;
    void AddPointParams(int index) override;
    void RemovePointParams(int index) override;
    bool CanRemoveLastPoint() override;

    // Editing overrides.
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void MovePoint(int x, int y, int index, bool writeParams, bool push) override;
    void SetBipolar(bool bipolar) override;
    void SelectPoint(int index, bool publish) override;
    DeclarativeUI::SmartComponent* CreateSegment(const std::string& name, int index) override;
    int ConstrainX(int index, int x, bool push) override;
    int ConstrainY(int index, int y) override;
    void UpdateCurveFromBend(int index) override;
    void PlacePoint(int index) override;
    void NotifyPointMoved(int index) override;
    void PaintContent(juce::Graphics& g) override;

    void UpdateViewFromModel(uint32_t paramId) override;
    virtual void BuildParamIndexMaps();
    virtual void SetStatus(int status);
    virtual void SendLastPointPosition();
    void PublishEditedPoint();

    int GetStatus() const { return mStatus; }
    int GetGridSize() const { return mGridSize; }
    bool IsSnapActive() const { return mSnapActive; }
    int GetEnvelopeIndex() const { return mEnvelopeIndex; }
    bool IsLinkFirstLast() const { return mLinkFirstLast; }
    /// The position in the parameter list of a named role, kAbsent when none.
    int GetNbPointsPosition() const { return mNbPointsParam; }
    /// The parameter id at a list position (kNoParam for kAbsent or a position outside the list).
    uint32_t IdAt(int position) const;
    /// The name a rule reads at a list position: the element's title there, else the parameter's.
    std::string NameAt(int position);

protected:
    /// The value at a list position (0 when absent).
    float ValueAt(int position);
    /// Writes a normalised value (kept within 0..1) at a list position: inside the open gesture,
    /// or as a gesture of its own. Absent positions are skipped.
    void WriteAt(int position, float value);
    /// Writes the index `index` of a list parameter (DiscreteIndexToValue over its items, else
    /// over max-points).
    void WriteIndexAt(int position, int index);
    int DiscreteAt(int position);
    int PositionOfId(uint32_t id) const;
    int LevelPosition(int point) const;
    int TimePosition(int point) const;
    /// The width of one segment in rates mode.
    int RateSpan() const;
    bool RatesMode() const { return mXRelative && mUsingRates; }
    void ApplyStatusColours();
    void PaintGrid(juce::Graphics& g);
    void PaintFeedbackMarker(juce::Graphics& g);
    juce::Rectangle<int> FeedbackMarkerBounds() const;
    bool ModelBusy();

    std::vector<std::string> mNames;
    float mMagnetism = 0.2f;
    std::vector<int> mPointParamPositions;
    std::vector<int> mSegmentParamPositions;
    std::vector<int> mRandomParamPositions;
    int mNbPointsParam = kAbsent;
    int mEditedPointParam = kAbsent;
    int mEditedXParam = kAbsent;
    int mEditedYParam = kAbsent;
    int mBipolarParam = kAbsent;
    int mAddedPointParam = kAbsent;
    int mRemovedPointParam = kAbsent;
    int mLinkFirstLastParam = kAbsent;
    bool mInvertLinkParam = false;
    int mSnapToGridParam = kAbsent;
    int mScaleParam = kAbsent;
    float mGridColourAlpha = 0.08f;
    float mSnapGridAlphaFactor = 2.5f;
    float mQuarterLineAlphaFactor = 2.8f;
    int mFeedbackPhaseParam = kAbsent;
    int mPhasePositionParam = kAbsent;
    int mFeedbackSegment = 0;
    float mPhasePosition = 0.0f;
    bool mLinkFirstLast = false;
    bool mZeroFirstLast = false;
    bool mSnapActive = false;
    int mGridSize = -1;
    int mGridSizeY = -1;
    bool mDisplayGrid = true;
    bool mZeroLastY = false;
    bool mUpdatingParamBlock = false;
    /// Set while the editor writes one of its own values.
    bool mWritingOwnValue = false;
    bool mDisplayFeedbackLine = false;
    int mEnvelopeIndex = 1;
    int mStatus = 3;
    juce::Colour mActiveSegmentColour {0x00FFFFFFu};
    juce::Colour mDisplayColour {0x00FFFFFFu};
    juce::Colour mHighlightColour {0x00FFFFFFu};
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mLastPointPositionSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mFirstPointSelectedSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mLastPointSelectedSignal;
};

} // namespace Korvane::JuceKorvaneLib
