#pragma once
// The point list of the function editor: points in the unit square ordered by x, each with the
// handle of the segment that leaves it, the last segment wrapping round to the first point one
// period later; the geometry between normalised and screen coordinates, snapping, and the shape
// of a bent segment.

#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/functions/FunctionPointRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The drawing area: width, height and margin in pixels, and the flag that stops single edits
/// from writing while a drawing gesture runs.
class ScreenProperty
{
public:
    virtual ~ScreenProperty() = default;
    virtual void SetScreenProperties(float width, float height, float margin)
    {
        mWidth = width;
        mHeight = height;
        mMargin = margin;
    }
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mMargin = 0.0f;
    bool mSuppressWrite = false;
};

/// One point and the segment that leaves it. `curve` is the bend kept in 0..1 (0.5 straight).
struct FunctionPoint
{
    std::unique_ptr<DraggablePoint> point;
    std::unique_ptr<BendableSegment> segment;
    int index = 0;
    DraggablePoint* nextPoint = nullptr;
    float screenX = 0.0f;
    float screenY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float curve = 0.5f;
    static constexpr float kCurveScale = 1000.0f;
};

/// The shape of a function as plain numbers: what the curve sampler and the render thread need.
struct FunctionShape
{
    struct Point
    {
        float screenX = 0.0f;
        float screenY = 0.0f;
        float bend = 0.0f;
    };
    std::vector<Point> points;
    float width = 0.0f;
    float height = 0.0f;
    float margin = 0.0f;
    bool tensionMode = false;
    float maxBend = 1000.0f;
};

/// The list. Entries stay ordered by x and numbered by their place. Message thread only.
class FunctionPoints : public ScreenProperty
{
public:
    FunctionPoints(int pointSize, int handleSize);

    /// Also recomputes the snap distances: inner width / 64 and inner height / 24.
    void SetScreenProperties(float width, float height, float margin) override;

    /// Replaces the list with the triples; the created points and segments are owned by the list
    /// and reported to the owners.
    void BuildPoints(const std::vector<FunctionPointValues>& triples, DraggablePoint::Owner* pointOwner,
                     BendableSegment::Owner* segmentOwner);
    /// Inserts one point at its place by x (before points of equal x when `beforeEqual`); answers
    /// its index. The caller adds its components to the editor.
    int InsertPoint(float x, float y, float bend, bool beforeEqual, DraggablePoint::Owner* pointOwner,
                    BendableSegment::Owner* segmentOwner);
    /// Removes entry i (its components go with it) and links its neighbours.
    void ErasePoint(int index);
    void Clear();
    /// Moves point `index` to the screen position, snapped unless `noSnap`, kept between its
    /// neighbours and inside the margins.
    void MovePoint(int index, int screenX, int screenY, bool noSnap);
    /// Sets point `index` to normalised (x, y) and places it.
    void PlaceNormalised(int index, float x, float y);
    /// Places the handle of the segment that leaves point `index`.
    void LayoutSegment(int index);
    void LayoutAllSegments();
    /// Renumbers entries, points and segments and links each to the next point (wrapping).
    void Renumber();
    /// Reverses the function in time: x becomes 1 - x and each segment takes the negated bend of
    /// the segment that followed it.
    void MirrorHorizontally();
    /// Shows the handles; the last one is hidden when there is a single point.
    void ShowOrHideLastHandles();
    /// Resizes every point and handle for the scale and places them from their normalised values.
    void Relayout();

    float ScreenXOf(float x) const { return mMargin + InnerWidth() * x; }
    float ScreenYOf(float y) const { return mMargin + InnerHeight() * (1.0f - y); }
    float XOf(float screenX) const;
    float YOf(float screenY) const;
    float InnerWidth() const { return mWidth - 2.0f * mMargin; }
    float InnerHeight() const { return mHeight - 2.0f * mMargin; }
    /// The segment's bend within +- the maximum bend.
    float BendOf(int index) const;
    /// The coordinate snapped to `divisions` over the axis when it lies within `distance` of it.
    float Snapped(float p, unsigned divisions, float inner, float distance) const;

    /// The y (pixels) on a segment from (x0, y0) to (x1, y1) at x: exponential, or S-shaped in
    /// tension mode; between y0 and y1.
    static float EvaluateSegment(float x0, float y0, float x1, float y1, float x, float bend, bool tensionMode,
                                 float maxBend);
    FunctionShape Shape() const;
    std::vector<FunctionPointValues> Triples() const;

    std::size_t Size() const { return mEntries.size(); }
    bool Empty() const { return mEntries.empty(); }
    FunctionPoint& At(int index) { return mEntries[static_cast<std::size_t>(index)]; }
    const FunctionPoint& At(int index) const { return mEntries[static_cast<std::size_t>(index)]; }
    /// The index of the entry whose point or segment that is; -1 when none.
    int IndexOf(const DraggablePoint* point) const;
    int IndexOf(const BendableSegment* segment) const;
    std::vector<FunctionPoint>& Entries() { return mEntries; }

    int mPointSize;
    int mHandleSize;
    float mScale = 1.0f;
    bool mSnap = false;
    float mSnapDistanceX = 10.0f;
    float mSnapDistanceY = 10.0f;
    unsigned mGridColumns = 16;
    unsigned mGridRows = 1;
    bool mTensionMode = false;
    float mMaxBend = 1000.0f;
    /// The entry created last, -1 when none.
    int mLastAdded = -1;

private:
    FunctionPoint MakeEntry(int index, float x, float y, float bend, DraggablePoint::Owner* pointOwner,
                            BendableSegment::Owner* segmentOwner);
    void Centre(FunctionPoint& entry);

    std::vector<FunctionPoint> mEntries;
};

/// The curve of a shape as (x, y) pairs in pixels with y upwards from the bottom edge, followed by
/// 128 zeros (the drawing reads it in batches of 64 pairs): the wrap-around segment from the left
/// margin to the first point, then every segment, sampled at each pixel where it is curved and at
/// its end where it is straight, up to the right margin. `out` keeps its capacity. Answers the
/// number of pairs.
int BuildFunctionCurveSamples(const FunctionShape& shape, std::vector<float>& out);

/// Where a voice is on the function: segment `segment` (1-based; 0 none) at `phase` (0..1) of it;
/// the marker's rectangle of side `size` / 2 around it, empty when there is none.
juce::Rectangle<float> FunctionFeedbackMarker(const FunctionShape& shape, int segment, float phase, float size);

} // namespace Korvane::JuceKorvaneLib
