#include "widgets/functions/FunctionPoints.h"

#include "widgets/envelopes/EnvelopeCurves.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{

namespace
{
constexpr int kInitialPointSide = 26;
/// The S-shape's exponent grows from 1 by this factor of (e^(1.5 |b| / M) - 1) x M.
constexpr float kTensionFactor = 0.28721693f;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

FunctionPoints::FunctionPoints(int pointSize, int handleSize) : mPointSize(pointSize), mHandleSize(handleSize) {}

void FunctionPoints::SetScreenProperties(float width, float height, float margin)
{
    ScreenProperty::SetScreenProperties(width, height, margin);
    mSnapDistanceX = InnerWidth() / 64.0f;
    mSnapDistanceY = InnerHeight() / 24.0f;
}

float FunctionPoints::XOf(float screenX) const
{
    const float inner = InnerWidth();
    return inner > 0.0f ? Clamp01((screenX - mMargin) / inner) : 0.0f;
}

float FunctionPoints::YOf(float screenY) const
{
    const float inner = InnerHeight();
    return inner > 0.0f ? Clamp01((mMargin - screenY) / inner + 1.0f) : 0.0f;
}

float FunctionPoints::BendOf(int index) const
{
    const float limit = std::fabs(mMaxBend);
    const float bend = (2.0f * At(index).curve - 1.0f) * FunctionPoint::kCurveScale;
    return std::isfinite(bend) ? std::clamp(bend, -limit, limit) : 0.0f;
}

float FunctionPoints::Snapped(float p, unsigned divisions, float inner, float distance) const
{
    if (divisions == 0 || inner <= 0.0f)
        return p;
    const float d = static_cast<float>(divisions);
    const float q = std::round((p - mMargin) * d / inner) * inner / d + mMargin;
    return std::fabs(q - p) <= distance ? q : p;
}

FunctionPoint FunctionPoints::MakeEntry(int index, float x, float y, float bend, DraggablePoint::Owner* pointOwner,
                                        BendableSegment::Owner* segmentOwner)
{
    FunctionPoint entry;
    entry.index = index;
    entry.x = Clamp01(x);
    entry.y = Clamp01(y);
    const float limit = std::fabs(mMaxBend);
    const float kept = std::isfinite(bend) ? std::clamp(bend, -limit, limit) : 0.0f;
    entry.curve = (FunctionPoint::kCurveScale + kept) / (2.0f * FunctionPoint::kCurveScale);
    entry.screenX = ScreenXOf(entry.x);
    entry.screenY = ScreenYOf(entry.y);
    entry.point = std::make_unique<DraggablePoint>(
        "Point", pointOwner, index,
        juce::Point<int> {static_cast<int>(std::lround(entry.screenX)), static_cast<int>(std::lround(entry.screenY))},
        kInitialPointSide);
    const int side = std::max(1, static_cast<int>(static_cast<float>(mPointSize) * mScale));
    entry.point->setSize(side, side);
    entry.segment = std::make_unique<BendableSegment>("Segment", segmentOwner, index);
    entry.segment->SetBend(kept);
    const int handle = std::max(1, static_cast<int>(static_cast<float>(mHandleSize) * mScale));
    entry.segment->setSize(handle, handle);
    Centre(entry);
    return entry;
}

void FunctionPoints::Centre(FunctionPoint& entry)
{
    if (entry.point == nullptr)
        return;
    const int w = entry.point->getWidth();
    const int h = entry.point->getHeight();
    entry.point->setTopLeftPosition(static_cast<int>(std::lround(entry.screenX)) - w / 2,
                                    static_cast<int>(std::lround(entry.screenY)) - h / 2);
}

void FunctionPoints::BuildPoints(const std::vector<FunctionPointValues>& triples, DraggablePoint::Owner* pointOwner,
                                 BendableSegment::Owner* segmentOwner)
{
    Clear();
    mEntries.reserve(triples.size());
    for (std::size_t i = 0; i < triples.size(); ++i)
    {
        const auto& t = triples[i];
        const float bend = (2.0f * t.curve - 1.0f) * FunctionPoint::kCurveScale;
        mEntries.push_back(MakeEntry(static_cast<int>(i), t.x, t.y, bend, pointOwner, segmentOwner));
    }
    Renumber();
    LayoutAllSegments();
    ShowOrHideLastHandles();
}

int FunctionPoints::InsertPoint(float x, float y, float bend, bool beforeEqual, DraggablePoint::Owner* pointOwner,
                                BendableSegment::Owner* segmentOwner)
{
    x = Clamp01(x);
    y = Clamp01(y);
    std::size_t place = 0;
    while (place < mEntries.size() && (mEntries[place].x < x || (!beforeEqual && mEntries[place].x == x)))
        ++place;
    const int index = static_cast<int>(place);
    mEntries.insert(mEntries.begin() + static_cast<std::ptrdiff_t>(place),
                    MakeEntry(index, x, y, bend, pointOwner, segmentOwner));
    Renumber();
    const int n = static_cast<int>(mEntries.size());
    for (int k : {index - 1, index, index + 1})
        LayoutSegment(((k % n) + n) % n);
    ShowOrHideLastHandles();
    return index;
}

void FunctionPoints::ErasePoint(int index)
{
    if (index < 0 || index >= static_cast<int>(mEntries.size()))
        return;
    if (mLastAdded == index)
        mLastAdded = -1;
    else if (mLastAdded > index)
        --mLastAdded;
    mEntries.erase(mEntries.begin() + index);
    Renumber();
    const int n = static_cast<int>(mEntries.size());
    if (n > 0)
        for (int k : {index - 1, index})
            LayoutSegment(((k % n) + n) % n);
    ShowOrHideLastHandles();
}

void FunctionPoints::Clear()
{
    mEntries.clear();
    mLastAdded = -1;
}

void FunctionPoints::Renumber()
{
    const std::size_t n = mEntries.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        auto& entry = mEntries[i];
        entry.index = static_cast<int>(i);
        if (entry.point != nullptr)
            entry.point->SetIndex(entry.index);
        if (entry.segment != nullptr)
            entry.segment->SetIndex(entry.index);
        entry.nextPoint = mEntries[(i + 1) % n].point.get();
    }
}

void FunctionPoints::MovePoint(int index, int screenX, int screenY, bool noSnap)
{
    if (index < 0 || index >= static_cast<int>(mEntries.size()))
        return;
    float px = static_cast<float>(screenX);
    float py = static_cast<float>(screenY);
    if (mSnap && !noSnap)
    {
        px = Snapped(px, mGridColumns, InnerWidth(), mSnapDistanceX);
        py = Snapped(py, mGridRows, InnerHeight(), mSnapDistanceY);
    }
    const float left = index == 0 ? mMargin : At(index - 1).screenX;
    const float right = index + 1 == static_cast<int>(mEntries.size()) ? mWidth - mMargin : At(index + 1).screenX;
    px = std::clamp(px, std::min(left, right), std::max(left, right));
    py = std::clamp(py, mMargin, std::max(mMargin, mHeight - mMargin));
    auto& entry = At(index);
    entry.screenX = px;
    entry.screenY = py;
    entry.x = XOf(px);
    entry.y = YOf(py);
    Centre(entry);
    const int n = static_cast<int>(mEntries.size());
    LayoutSegment(index == 0 ? n - 1 : index - 1);
    LayoutSegment(index);
}

void FunctionPoints::PlaceNormalised(int index, float x, float y)
{
    auto& entry = At(index);
    entry.x = Clamp01(x);
    entry.y = Clamp01(y);
    entry.screenX = ScreenXOf(entry.x);
    entry.screenY = ScreenYOf(entry.y);
    Centre(entry);
}

void FunctionPoints::LayoutSegment(int index)
{
    const int n = static_cast<int>(mEntries.size());
    if (index < 0 || index >= n)
        return;
    auto& entry = At(index);
    const float x0 = entry.screenX;
    const float y0 = entry.screenY;
    const auto& next = At((index + 1) % n);
    const float x1 = index + 1 == n ? InnerWidth() + At(0).screenX : next.screenX;
    const float y1 = next.screenY;
    const float mid = (x0 + x1) / 2.0f;
    const float y = x0 != x1 ? EvaluateSegment(x0, y0, x1, y1, mid, BendOf(index), mTensionMode, mMaxBend)
                             : (y0 + y1) / 2.0f;
    float x = mid;
    const float period = InnerWidth();
    if (x0 <= mMargin + 1.0f && x1 <= mMargin + 1.0f)
        x = mMargin;
    else if (period > 0.0f)
    {
        while (x > mWidth - mMargin)
            x -= period;
        while (x < mMargin)
            x += period;
    }
    if (entry.segment == nullptr)
        return;
    const int side = std::max(1, static_cast<int>(static_cast<float>(mHandleSize) * mScale));
    entry.segment->setBounds(static_cast<int>(std::lround(x)) - side / 2, static_cast<int>(std::lround(y)) - side / 2,
                             side, side);
    entry.segment->repaint();
}

void FunctionPoints::LayoutAllSegments()
{
    for (int i = 0; i < static_cast<int>(mEntries.size()); ++i)
        LayoutSegment(i);
}

void FunctionPoints::MirrorHorizontally()
{
    const std::size_t n = mEntries.size();
    if (n == 0)
        return;
    std::vector<float> bends(n);
    for (std::size_t i = 0; i < n; ++i)
        bends[i] = BendOf(static_cast<int>(i));
    std::reverse(mEntries.begin(), mEntries.end());
    // Entry k was entry n - 1 - k; its segment now runs to what was its previous point, so it takes
    // the negated bend of the segment that led into it (the last one that of the first).
    const float limit = std::fabs(mMaxBend);
    for (std::size_t k = 0; k < n; ++k)
    {
        auto& entry = mEntries[k];
        const std::size_t old = n - 1 - k;
        const float bend = std::clamp(-bends[(old + n - 1) % n], -limit, limit);
        entry.curve = (FunctionPoint::kCurveScale + bend) / (2.0f * FunctionPoint::kCurveScale);
        if (entry.segment != nullptr)
            entry.segment->SetBend(bend);
        PlaceNormalised(static_cast<int>(k), 1.0f - entry.x, entry.y);
    }
    if (mLastAdded >= 0)
        mLastAdded = static_cast<int>(n) - 1 - mLastAdded;
    Renumber();
    LayoutAllSegments();
}

void FunctionPoints::ShowOrHideLastHandles()
{
    const std::size_t n = mEntries.size();
    for (std::size_t i = 0; i < n; ++i)
        if (mEntries[i].segment != nullptr)
            mEntries[i].segment->setVisible(n > 1 || i + 1 < n);
}

void FunctionPoints::Relayout()
{
    const int side = std::max(1, static_cast<int>(static_cast<float>(mPointSize) * mScale));
    for (int i = 0; i < static_cast<int>(mEntries.size()); ++i)
    {
        auto& entry = At(i);
        if (entry.point != nullptr)
            entry.point->setSize(side, side);
        PlaceNormalised(i, entry.x, entry.y);
    }
    LayoutAllSegments();
}

float FunctionPoints::EvaluateSegment(float x0, float y0, float x1, float y1, float x, float bend, bool tensionMode,
                                      float maxBend)
{
    if (x0 == x1)
        return y0;
    const float p = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    if (!tensionMode)
        return EnvelopeCurves::CurveY(y0, y1, p, bend);
    const float m = std::fabs(maxBend);
    if (m <= 0.0f || !std::isfinite(bend))
        return y0 + (y1 - y0) * (0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * p));
    const float k = m * kTensionFactor * (std::exp(1.5f * std::fabs(bend) / m) - 1.0f) + 1.0f;
    const float pi = juce::MathConstants<float>::pi;
    const float y = bend >= 0.0f ? y0 + (y1 - y0) * (0.5f - 0.5f * std::cos(pi * std::pow(p, k)))
                                 : y0 + (y1 - y0) * (0.5f + 0.5f * std::cos(pi * std::pow(1.0f - p, k)));
    return std::isfinite(y) ? std::clamp(y, std::min(y0, y1), std::max(y0, y1)) : y0;
}

FunctionShape FunctionPoints::Shape() const
{
    FunctionShape shape;
    shape.width = mWidth;
    shape.height = mHeight;
    shape.margin = mMargin;
    shape.tensionMode = mTensionMode;
    shape.maxBend = mMaxBend;
    shape.points.reserve(mEntries.size());
    for (int i = 0; i < static_cast<int>(mEntries.size()); ++i)
        shape.points.push_back({At(i).screenX, At(i).screenY, BendOf(i)});
    return shape;
}

std::vector<FunctionPointValues> FunctionPoints::Triples() const
{
    std::vector<FunctionPointValues> triples;
    triples.reserve(mEntries.size());
    for (const auto& entry : mEntries)
        triples.push_back({entry.x, entry.y, entry.curve});
    return triples;
}

int FunctionPoints::IndexOf(const DraggablePoint* point) const
{
    for (const auto& entry : mEntries)
        if (entry.point.get() == point)
            return entry.index;
    return -1;
}

int FunctionPoints::IndexOf(const BendableSegment* segment) const
{
    for (const auto& entry : mEntries)
        if (entry.segment.get() == segment)
            return entry.index;
    return -1;
}

int BuildFunctionCurveSamples(const FunctionShape& shape, std::vector<float>& out)
{
    out.clear();
    const float w = shape.width;
    const float h = shape.height;
    const float m = shape.margin;
    const float period = w - 2.0f * m;
    const auto& pts = shape.points;
    const std::size_t n = pts.size();
    auto add = [&](float x, float y) {
        out.push_back(x);
        out.push_back(h - y);
    };
    auto curved = [&](float bend) {
        return shape.tensionMode || std::fabs(bend) >= EnvelopeCurves::kStraightBend;
    };
    auto eval = [&](float x0, float y0, float x1, float y1, float x, float bend) {
        return FunctionPoints::EvaluateSegment(x0, y0, x1, y1, x, bend, shape.tensionMode, shape.maxBend);
    };
    if (n < 2)
    {
        const float y = n == 1 ? pts[0].screenY : h / 2.0f;
        add(m, y);
        add(w - m, y);
    }
    else
    {
        // The wrap-around segment: from the last point one period to the left to the first point.
        const auto& last = pts[n - 1];
        const float wx0 = last.screenX - period;
        const float wx1 = pts[0].screenX;
        add(m, std::clamp(eval(wx0, last.screenY, wx1, pts[0].screenY, m, last.bend), m, std::max(m, h - m)));
        for (float x = std::floor(m) + 1.0f; x < wx1; x += 1.0f)
            add(x, eval(wx0, last.screenY, wx1, pts[0].screenY, x, last.bend));
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto& a = pts[i];
            const bool wraps = i + 1 == n;
            const float x1 = wraps ? pts[0].screenX + period : pts[i + 1].screenX;
            const float y1 = wraps ? pts[0].screenY : pts[i + 1].screenY;
            add(a.screenX, a.screenY);
            if (curved(a.bend))
                for (float x = std::floor(a.screenX) + 1.0f; x < x1 && x <= w - m; x += 1.0f)
                    add(x, eval(a.screenX, a.screenY, x1, y1, x, a.bend));
            if (wraps)
            {
                const float end = w - m;
                add(end, x1 != a.screenX ? eval(a.screenX, a.screenY, x1, y1, std::min(end, x1), a.bend) : y1);
            }
        }
    }
    const int pairs = static_cast<int>(out.size() / 2);
    out.insert(out.end(), 128, 0.0f);
    return pairs;
}

juce::Rectangle<float> FunctionFeedbackMarker(const FunctionShape& shape, int segment, float phase, float size)
{
    const int n = static_cast<int>(shape.points.size());
    if (segment <= 0 || segment > n || !std::isfinite(phase))
        return {};
    const float period = shape.width - 2.0f * shape.margin;
    const auto& a = shape.points[static_cast<std::size_t>(segment - 1)];
    const bool wraps = segment == n;
    const float x0 = a.screenX;
    const float y0 = a.screenY;
    const float x1 = wraps ? shape.points[0].screenX + period : shape.points[static_cast<std::size_t>(segment)].screenX;
    const float y1 = wraps ? shape.points[0].screenY : shape.points[static_cast<std::size_t>(segment)].screenY;
    float x = x0 + (x1 - x0) * std::clamp(phase, 0.0f, 1.0f);
    float y = y1;
    if (x0 != x1 && x != x1 && x != x0)
        y = FunctionPoints::EvaluateSegment(x0, y0, x1, y1, x, a.bend, shape.tensionMode, shape.maxBend);
    else if (x0 != x1 && x == x0)
        y = y0;
    if (period > 0.0f)
    {
        while (x > shape.width - shape.margin)
            x -= period;
        while (x < shape.margin)
            x += period;
    }
    return {x - size / 4.0f, y - size / 4.0f, size / 2.0f, size / 2.0f};
}

} // namespace Korvane::JuceKorvaneLib
