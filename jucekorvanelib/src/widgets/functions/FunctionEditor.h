#pragma once
// The function editor: one periodic breakpoint function edited by its points and segment
// handles or painted column by column, in free, envelope (sustain point) or loopable envelope
// (loop start and sustain) mode with two loop pins, its curve drawn through OpenGL.
//
// Modifiers on Linux: the "other" click (point menu, context menu) is the right button or ctrl
// with the left one; cmd, which selects on macOS, is shift here: shift-click adds a point to or
// removes it from the selection, a shift-drag on the background draws the selection rectangle.
// Shift during a point drag still inverts snapping.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/DragGesture.h"
#include "widgets/displays/DisplaySupport.h"
#include "widgets/envelopes/LooperPin.h"
#include "widgets/functions/FunctionPoints.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The look and limits read from the element (then its predefined style).
struct FunctionEditorAttributes : LooperPinAttributes
{
    float resetValue = 0.0f;
    juce::Colour pointColour {0xFFFFFFFFu};
    juce::Colour unselectedFillColour {0xFFFFFFFFu};
    juce::Colour specificPointColour {0xFF7FFF00u};
    juce::Colour curveColour {0xFFFF0000u};
    juce::Colour gridColour {0xFFD3D3D3u};
    int pointSize = 40;
    int handleSize = 30;
    unsigned pointsLimit = 32;
    float maxTension = 1000.0f;
    bool stereoFeedback = false;
    bool isSamplePath = false;
    std::string presetFolder;
};

/// What the render thread draws: the shape and the look of one state of the editor.
struct FunctionFrame
{
    FunctionShape shape;
    juce::Colour curveColour;
    bool bipolar = false;
    bool stereo = false;
    bool feedback = false;
    float feedbackX0 = 0.0f;
    float feedbackX1 = 0.0f;
    float zoom = 1.0f;
    float pointSize = 40.0f;
    juce::Rectangle<int> rubberBand;
};

/// The colour the curve's shader gives the point `p` (widget pixels, y up) of a chunk at `time`
/// seconds: the line, its glow, the fill under it and the feedback trail.
juce::Colour FunctionTraceColour(const FunctionFrame& frame, float time, juce::Point<float> p,
                                 const SegmentChunkView& chunk);

/// The editor. Where the points are stored is the subclass's (WriteFunctionToModel). Every
/// change of the function is one host gesture: a press opens it and its release (or anything
/// that ends the press) closes it; a change made by a menu, a key or a slot is a gesture of its
/// own. Menus are asynchronous. The OpenGL render reads only the frames handed over to it.
/// Message thread, except RenderOpenGLWithinParentContext.
class FunctionEditor : public DeclarativeUI::SmartComponent,
                       public FunctionEditorAttributes,
                       public DeclarativeUI::IViewControlledWithParamList,
                       public DraggablePoint::Owner,
                       public BendableSegment::Owner,
                       public LooperPin::Owner
{
public:
    enum Role : int
    {
        kHorizontalGrid = 0,
        kVerticalGrid,
        kSnapToGrid,
        kSustainPoint,
        kLoopStartPoint,
        kTensionMode,
        kFeedbackPhase,
        kFeedbackSegment,
        kFeedbackPhaseAdditional,
        kFeedbackSegmentAdditional,
        kBipolar,
        kDrawMode,
        kCurrentPresetPath,
        kRoleCount
    };
    enum Mode : int
    {
        kFree = 0,
        kEnvelope = 1,
        kLoopable = 2
    };
    /// The "points-limit" an editor may declare at most.
    static constexpr unsigned kMaxPointsLimit = 72;

    /// Reads the attributes and binds the roles (then the subclass's extra roles). Throws
    /// CException on a configuration fault (stereo feedback without its roles, a grid item that
    /// is no number, a points limit of 0).
    FunctionEditor(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                   const std::vector<std::string>& extraRoles);
    ~FunctionEditor() override;

    /// Stores the current points into the model.
    virtual void WriteFunctionToModel() = 0;
    void UpdateViewFromModel(uint32_t paramId) override;

    // Editing.
    /// Adds a point at the screen position; false when the list is full.
    bool AddPointAt(float screenX, float screenY);
    void DeletePoint(int index);
    void DeleteSelectedPoints();
    void ClearSelection();
    void ResetFunction(bool create);
    /// Answers false (logged, mode kept) when the mode's roles are not bound.
    bool SetFunctionMode(int mode);
    void SetSustainPoint(int index);
    void SetLoopStartPoint(int index);
    void ReadPinIndexFromModel(int role);
    void LoadPoints(const std::vector<FunctionPointValues>& triples);

    // Whole-function operations.
    void Shift(int direction);
    void DoubleCurve();
    void MirrorHorizontal();
    void MirrorVertical();
    void DrawWithMouse(const juce::MouseEvent& event);

    /// The background menu: item ids and texts as the user sees them.
    juce::PopupMenu BuildContextMenu() const;
    juce::PopupMenu BuildPointMenu(int index) const;
    void ContextMenuChosen(int id);
    /// The first item id of the "Copy to" submenu (one item per other block of the copy child).
    static constexpr int kFirstCopyItem = 6;
    /// The first direct child of that class (the preset browser, the block copier), or null.
    template <typename T>
    T* FirstChildOf() const
    {
        for (const auto& entry : GetChildEntries())
            if (auto* child = dynamic_cast<T*>(entry.child.get()))
                return child;
        return nullptr;
    }
    void PointMenuChosen(int index, int id);

    juce::Rectangle<float> GetFeedbackMarkerBounds(int voice) const;
    FunctionFrame MakeFrame() const;
    /// The frame last handed to the render thread.
    FunctionFrame TakeFrame() const { return mFrames.Take(); }

    // Toolkit.
    void PaintContent(juce::Graphics& g) override;
    void PaintDebugOutline(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void SetShown(bool shown) override;
    bool RegisterSlotImpl(const std::string& name) override;
    bool RegisterSignalImpl(const std::string& name) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // Children.
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& e) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& e) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& e) override;
    void OnPointMouseEnter(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnPointMouseExit(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    int GetPointY(int pointIndex) override;
    float GetMaxBend() override { return maxTension; }
    void OnBendChanged(int index, float bend) override;
    void OnSegmentChanged(int index) override;
    void OnSegmentDragged(BendableSegment* segment, int index, juce::Point<int> at, const juce::MouseEvent& e) override;
    void OnSegmentMouseDown(BendableSegment* segment, int index, juce::Point<int> at, const juce::MouseEvent& e) override;
    void OnSegmentMouseUp(BendableSegment* segment, int index, juce::Point<int> at, const juce::MouseEvent& e) override;
    void OnPinPressed(int kind) override;
    void OnPinReleased(int kind) override;
    void OnPinDragged(int kind, int x, int y) override;

    // State, for the subclass and tests.
    FunctionPoints& Points() { return mPoints; }
    const FunctionPoints& Points() const { return mPoints; }
    bool HasRole(int role) const;
    uint32_t RoleId(int role) const;
    int GetFunctionMode() const { return mMode; }
    int GetSustainIndex() const { return mSustainIndex; }
    int GetLoopStartIndex() const { return mLoopStartIndex; }
    int GetDrawMode() const { return mDrawMode; }
    bool IsBipolar() const { return mBipolar; }
    bool IsMenuOpen() const { return mMenuOpen; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }
    const std::vector<int>& GetSelectedPoints() const { return mSelectedPoints; }
    const std::vector<unsigned>& GetColumnChoices() const { return mColumnChoices; }
    LooperPin& GetStartPin() { return *mStartPin; }
    LooperPin& GetEndPin() { return *mEndPin; }
    SmartComponent& GetPointsContainer() { return *mContainer; }
    std::string GetPresetFolder() const { return mPresetFolderPath; }
    juce::Rectangle<int> GetSelectionRectangle() const { return mRubberBand; }

protected:
    /// The parameters a gesture of this editor may change (the subclass adds its data).
    virtual std::vector<uint32_t> GestureParams() const;
    /// Runs `edit` inside the open gesture, or inside one of its own.
    template <typename Fn>
    void WithGesture(Fn&& edit)
    {
        const bool own = !mGesture.IsOpen();
        if (own)
            mGesture.Begin(GestureParams());
        try
        {
            edit();
        }
        catch (...)
        {
            if (own)
                mGesture.End();
            throw;
        }
        if (own)
            mGesture.End();
    }
    /// Marks the curve for resampling and hands the frame to the render thread.
    void MarkDirty();
    void WriteUnlessSuppressed();
    void PlacePins();
    void RecolourPoints();
    void ShowPointMenu(int index);
    void ShowContextMenu();

    bool mUpdating = false;
    /// Set while one drawing event fills its columns: single edits do not write meanwhile.
    bool mSuppressWrite = false;

private:
    void ReadGridChoices(int role, std::vector<unsigned>& choices);
    void AttachEntry(int index);
    void DetachEntry(int index);
    juce::Colour RoleColourOf(int index) const;
    int IndexOfPoint(const DraggablePoint* point) const { return mPoints.IndexOf(point); }
    void SelectPoint(int index, bool on);
    bool IsPointSelected(int index) const;
    void RemoveFromSelection(int index);
    bool SnapFromModel() const;
    /// Inserts the points of one drawn column; false when they would not fit under the limit.
    bool DrawColumn(int column, float left, float right);
    void FollowColumn(int column, float level);
    float ValueAt(float x) const;
    void Published();

    FunctionPoints mPoints;
    std::unique_ptr<SmartComponent> mContainer;
    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    DragGesture mGesture;
    std::vector<unsigned> mColumnChoices;
    std::vector<unsigned> mRowChoices;
    bool mBipolar = false;
    int mMode = kFree;
    int mSustainIndex = 0;
    int mLoopStartIndex = 0;
    juce::Colour mSustainColour;
    juce::Colour mLoopStartColour;
    int mDrawMode = 0;
    std::vector<int> mSelectedPoints;
    std::vector<int> mSelectedSegments;
    juce::Rectangle<int> mRubberBand;
    float mFeedbackPhase = 0.0f;
    float mFeedbackPhaseAdditional = 0.0f;
    int mFeedbackSegment = 0;
    int mFeedbackSegmentAdditional = 0;
    int mDraggedPin = -1;
    bool mMenuOpen = false;
    bool mGroupMove = false;
    bool mDeselectClick = false;
    bool mDrawingDrag = false;
    int mLastDrawnColumn = -1;
    bool mSnapInverted = false;
    juce::Image mDrawCursorImage;
    juce::MouseCursor mDrawCursor;
    std::string mPresetRootFolder;
    std::string mPresetFolderPath;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_void>> mResetSignal;

    Displays::FrameHandOver<FunctionFrame> mFrames;
    /// The curve and the rubber band through juce::Graphics (no OpenGL context attached).
    void PaintCurve(juce::Graphics& g);
    /// The selection's rubber band over the curve.
    static void DrawRubberBand(ScreenPainter& painter, const FunctionFrame& frame);
    // Message thread only: the software paint's own samples.
    uint64_t mPaintedSerial = 0;
    std::vector<float> mPaintSamples;
    int mPaintSamplePairs = 0;
    // Render thread only.
    uint64_t mSampledSerial = 0;
    std::vector<float> mSamples;
    int mSamplePairs = 0;
    double mRenderSeconds = 0.0;
    double mLastFrameTime = 0.0;
};

} // namespace Korvane::JuceKorvaneLib
