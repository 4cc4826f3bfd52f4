#pragma once
// The curve editor ("curve-editor"): the small curve view as a drawing surface with seven tools,
// a preview while dragging and its own undo and redo of whole curves.

#include "DeclarativeUI/IDrawableComponent.h"
#include "widgets/DragGesture.h"
#include "widgets/envelopes/CurveSmallView.h"

#include <deque>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Tools ("SetActive"): 0 pencil (live), 1 line, 2 (and 7) exponential, 3 one sine period, 4 the
/// curve plus noise, 5 square, 6 eraser (live). Shape tools preview into a work buffer and commit
/// at the release. Every commit is a copy of the curve set on the "Curve" parameter alone; a
/// stroke is one host gesture, ended at every release (also one the editor ignores because
/// drawing is not allowed or the data went wrong). "Undo" and "Redo" step through whole-curve
/// snapshots: a new edit clears the redo list, each list keeps at most kHistory curves.
/// Message thread only.
class CurveEditor : public CurveSmallView, public DeclarativeUI::IDrawableComponent
{
public:
    enum Tool : int
    {
        kPencil = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kNoise = 4,
        kSquare = 5,
        kEraser = 6,
        kExponentialReleased = 7
    };
    static constexpr std::size_t kHistory = 100;

    static std::unique_ptr<CurveEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    static void Register();

    CurveEditor(const std::string& name, const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveEditor() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void SetTool(int tool) { mTool = tool; }
    int GetTool() const { return mTool; }
    void Undo();
    void Redo();
    std::size_t GetUndoCount() const { return mUndo.size(); }
    std::size_t GetRedoCount() const { return mRedo.size(); }
    const std::vector<float>& GetWorkBuffer() const { return mWorkBuffer; }
    const juce::Path& GetPreviewPath() const { return mPreviewPath; }

    float mGlowSize = 1.0f;
    float mAlphaValue = 1.0f;
    float mCurvature = 1.0f;
    juce::Colour mPreviewColour {0xFFFF00FFu};

private:
    juce::Point<float> Normalised(juce::Point<float> pixel) const;
    void RebuildEditorPaths();
    void PushSnapshot();
    void Commit(const std::vector<float>& samples, bool asOwnGesture);
    /// Writes the line between two normalised points into `samples` (ordered by x).
    void WriteLine(std::vector<float>& samples, juce::Point<float> a, juce::Point<float> b) const;

    std::vector<float> mCurve;
    juce::Path mPreviewPath;
    juce::Path mFillPath;
    int mTool = kPencil;
    bool mPreviewing = false;
    bool mDrawingLive = false;
    bool mUndoRedoApplying = false;
    juce::Point<float> mLastPos;
    juce::Point<float> mPressPos;
    std::vector<float> mWorkBuffer;
    std::deque<std::vector<float>> mUndo;
    std::deque<std::vector<float>> mRedo;
    float mStrokeMinX = 0.0f, mStrokeMaxX = 0.0f, mStrokeMinY = 0.0f, mStrokeMaxY = 0.0f;
    int32_t mNoiseSeed = 0;
    bool mReady = false;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
