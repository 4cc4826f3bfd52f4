#pragma once
// The base of the multi-segment envelope editors: a chain of draggable points joined by bent
// segments, with bend handles and randomness markers, over a model the subclasses bind.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/layout/IMouseBoundsScrollComp.h"
#include "widgets/DragGesture.h"
#include "widgets/PointerModifiers.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/envelopes/RandomnessMarker.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
struct SParameterAttribute;
} // namespace DeclarativeUI

/// The editor keeps the envelope as arrays of normalised values (time, level, time and level
/// randomness per point, curve per segment: 0.5 straight) mirroring a model it reads and writes
/// only through its pure operations. Positions and levels are 0..1 (level 1 at the top); pixels
/// grow downwards. The arrays hold max-points points; every count from the model is kept within
/// [min-points, max-points] (logged). User edits are host gestures: the press opens one (the
/// subclass's DragGesture) and every write joins it; the release and every path the guard
/// watches end it. The popup click (PointerModifiers) on a point removes it at the release,
/// unless the press became a (fine) drag. Message thread only.
class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    /// Observers of the points.
    class EnvelopeListener
    {
    public:
        virtual ~EnvelopeListener() = default;
        virtual void OnPointAdded(int index) = 0;
        /// False refuses the removal.
        virtual bool OnPointRemoved(int index) = 0;
        virtual void OnPointMoved(DraggablePoint* point, int index) = 0;
    };

    /// The default segment handle: two triangles; a vertical drag bends the segment (the bend
    /// arithmetic of EnvelopeCurves), the pointer hidden meanwhile and put back on the handle.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, IMultiPointEnvelopeEditor& owner, int index);
        float GetBend() const { return mBend; }
        void SetBend(float bend) { mBend = bend; }
        int GetIndex() const { return mIndex; }
        void SetIndex(int index) { mIndex = index; }
        void PaintContent(juce::Graphics& g) override;
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;

    protected:
        IMultiPointEnvelopeEditor& mOwner;
        int mIndex;
        float mBend = 0.0f;
        float mDragY = 0.0f;
    };

    explicit IMultiPointEnvelopeEditor(const std::string& name);
    ~IMultiPointEnvelopeEditor() override;

    // ---- The model (subclasses) ---------------------------------------------------------------
    virtual int GetNbPointsFromModel() = 0;
    virtual float GetPointTimeFromModel(int index) = 0;
    virtual float GetPointLevelFromModel(int index) = 0;
    virtual float GetSegmentCurveFromModel(int index) = 0;
    virtual float GetPointRandomXFromModel(int) { return 0.0f; }
    virtual float GetPointRandomYFromModel(int) { return 0.0f; }
    virtual float XToTime(int x, int previous) = 0;
    virtual float YToLevel(int y) = 0;
    virtual int TimeToX(int index) = 0;
    virtual int LevelToY(int index) = 0;
    virtual void WritePointParams(int index) = 0;
    virtual void WriteNbPoints() = 0;
    virtual void WriteSegmentParam(int index) = 0;
    virtual void WriteRandomParams(int) {}
    virtual void WriteAddedPoint(int) {}
    virtual void WriteRemovedPoint(int) {}
    virtual void AddPointParams(int index);
    virtual void RemovePointParams(int index);
    virtual bool CanRemoveLastPoint() { return false; }
    /// The class named by the configuration errors.
    virtual std::string EditorKind() const { return "IMultiPointEnvelopeEditor"; }

    // ---- Point callbacks --------------------------------------------------------------------------
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void OnPointMouseEnter(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnPointMouseExit(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    DraggablePoint* GetPoint(int index) override { return GetPointComponent(index); }
    virtual DraggablePoint* GetPointComponent(int index);
    /// The point component of any active index (the first included), null outside.
    DraggablePoint* GetPointAt(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < mPoints.size() ? mPoints[static_cast<std::size_t>(index)].get() : nullptr;
    }

    // ---- Editing ------------------------------------------------------------------------------
    /// Inserts a point at (x, y) (pixels); its index, -1 when the editor is full.
    virtual int AddPoint(int x, int y, bool writeParams, float leftCurve, float rightCurve);
    virtual void RemovePoint(int index, bool writeParams);
    virtual void MovePoint(int x, int y, int index, bool writeParams, bool push);
    virtual void CreatePointComponents(bool writeLastPoint);
    virtual void SetBipolar(bool bipolar);
    /// Reads the base's attributes. Throws CException for a missing "segment-color" or
    /// "max-points", min-points above max-points, and std::logic_error "<kind> needs at least 2
    /// points" for max-points below 2.
    virtual void ReadAttributes(const DeclarativeUI::SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                                DeclarativeUI::SShared& shared);
    virtual void SetNbPoints(int n);
    virtual void SelectPoint(int index, bool publish);
    virtual DeclarativeUI::SmartComponent* CreateSegment(const std::string& name, int index);
    virtual int ConstrainX(int index, int x, bool push);
    virtual int ConstrainY(int, int y) { return y; }
    virtual void UpdateCurveFromBend(int index);
    virtual void PlacePoint(int index);
    virtual void RebuildEnvelopePath();
    virtual void NotifyPointMoved(int index);
    virtual void WriteParamsFrom(int index);

    void AddEnvelopeListener(EnvelopeListener* listener);
    void RemoveEnvelopeListener(EnvelopeListener* listener);
    void PlaceSegmentHandle(int index);
    void PaintEnvelope(juce::Graphics& g);
    void SetDisplayScale(float scale);

    // ---- Geometry -------------------------------------------------------------------------------
    /// The side of a point component: int(64 x zoom x widgets-scale).
    int PointSize() const;
    int HandleWidth() const;
    int HandleHeight() const;
    juce::Point<int> CentreOf(int index) const;
    /// A point's y through the display scale.
    float DisplayY(float y) const;
    /// The baseline of the fill.
    float Baseline() const;
    /// The y of the drawn curve between points segment and segment + 1 at x (display pixels).
    float SegmentYAt(int segment, float x) const;

    // ---- State --------------------------------------------------------------------------------
    int GetActivePoints() const { return mActivePoints; }
    int GetMaxPoints() const { return mMaxPoints; }
    int GetMinPoints() const { return mMinPoints; }
    int GetSelectedPoint() const { return mSelectedPoint; }
    float GetTime(int i) const { return ValidIndex(i) ? mTimes[static_cast<std::size_t>(i)] : 0.0f; }
    float GetLevel(int i) const { return ValidIndex(i) ? mLevels[static_cast<std::size_t>(i)] : 0.0f; }
    float GetCurve(int i) const;
    float GetSegmentBend(int i) const;
    const juce::Path& GetEnvelopePath() const { return mEnvelopePath; }
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    bool IsEditable() const { return mEditable; }
    bool IsBipolar() const { return mBipolar; }
    float GetMaxTension() const { return mMaxTension; }
    DragGesture* GetGesture() const { return mGesture.get(); }
    const std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& GetSegments() const { return mSegments; }
    const std::vector<std::unique_ptr<RandomnessMarker>>& GetMarkers() const { return mMarkers; }

    // ---- SmartComponent -------------------------------------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

protected:
    friend class BendableSegment;
    bool ValidIndex(int i) const { return i >= 0 && i < mActivePoints && static_cast<std::size_t>(i) < mTimes.size(); }
    /// The handle of segment i as the default handle (null for another kind).
    BendableSegment* HandleAt(int i) const;
    /// Opens the press's gesture (joins an open one) / ends it.
    void OpenGesture();
    void CloseGesture();
    /// Runs a handler body: a failure is logged, never passed to the toolkit.
    template <typename Fn>
    void Guarded(const char* what, Fn&& fn);
    /// The model count kept within [min-points, max-points] (a count outside is logged).
    int KeptPointCount(int count) const;
    void DeletePointComponents();
    void NotifyListenersMoved(int index);
    void SizeChildren();

    std::vector<EnvelopeListener*> mListeners;
    float mMaxTension = 10.0f;
    int mReferenceHeight = 0;
    int mMinPoints = 2;
    int mMaxPoints = 2;
    float mSegmentThickness = 3.0f;
    float mWidgetsScale = 1.0f;
    bool mFillBottom = true;
    bool mShowRandom = false;
    bool mRemovePending = false;
    std::vector<float> mTimes;
    std::vector<float> mLevels;
    std::vector<float> mRandomX;
    std::vector<float> mRandomY;
    std::vector<float> mCurves;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mMarkers;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSegments;
    int mActivePoints = 0;
    int mDraggedPoint = -1;
    int mSelectedPoint = 0;
    int mRememberedPoint = 0;
    bool mConstrainedLastPoint = true;
    bool mUsingRates = false;
    bool mInvertedRates = false;
    float mDisplayScale = 1.0f;
    juce::Colour mSegmentColour {0x00000000u};
    juce::Colour mBipolarLineColour {0x00000000u};
    float mFillAlpha = 0.3f;
    float mAlphaMultiplier = 1.0f;
    bool mDrawGlow = true;
    bool mDrawAlpha = true;
    bool mPrettyAlpha = false;
    bool mEditable = true;
    bool mBipolar = false;
    bool mXRelative = false;
    bool mForceRelativeMove = false;
    bool mSetValueOnMouseUp = false;
    bool mHasTension = true;
    juce::Path mEnvelopePath;
    /// The same outline sampled more coarsely, for the glow's strokes.
    juce::Path mGlowPath;
    bool mWithLevel = true;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mPointMovedSignal;
    /// The press's host gesture; made by the subclass, which holds the binding.
    std::unique_ptr<DragGesture> mGesture;
    PointerModifiers::PressTracker mPress;
    /// While above 0 the path is rebuilt once at the end (a batch of placements).
    int mPathBatch = 0;
    bool mPathDirty = false;

    /// Rebuilds the path once when a batch of placements ends.
    class PathBatch
    {
    public:
        explicit PathBatch(IMultiPointEnvelopeEditor& editor) : mEditor(editor) { ++mEditor.mPathBatch; }
        ~PathBatch();
        PathBatch(const PathBatch&) = delete;
        PathBatch& operator=(const PathBatch&) = delete;

    private:
        IMultiPointEnvelopeEditor& mEditor;
    };
};

} // namespace Korvane::JuceKorvaneLib
