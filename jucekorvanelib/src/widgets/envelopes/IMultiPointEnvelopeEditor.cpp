#include "widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "Utils/XMLUtils.h"
#include "widgets/PointerControl.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/EnvelopeCurves.h"
#include "widgets/envelopes/EnvelopeDrawing.h"
#include "widgets/envelopes/EnvelopeWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace MsegNames = EnvelopeWidgetNames::MultiPointEnvelope;

namespace
{
/// More points than a layout could mean: the arrays are allocated for max-points.
constexpr int kLargestMaxPoints = 4096;
constexpr const char* kSource = "jucekorvanelib/src/widgets/IMultiPointEnvelopeEditor";
/// The glow path keeps one pixel sample of a bent segment in this many.
constexpr int kGlowSampling = 4;
} // namespace

template <typename Fn>
void IMultiPointEnvelopeEditor::Guarded(const char* what, Fn&& fn)
{
    RunWidgetGuarded("envelope editor", GetComponentName(), what, std::forward<Fn>(fn));
}

IMultiPointEnvelopeEditor::PathBatch::~PathBatch()
{
    if (--mEditor.mPathBatch == 0 && mEditor.mPathDirty)
        mEditor.RebuildEnvelopePath();
}

// ---- The default handle ------------------------------------------------------------------------

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& name, IMultiPointEnvelopeEditor& owner,
                                                            int index)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, JuceKorvaneLib::BendableSegment::kWidth, JuceKorvaneLib::BendableSegment::kHeight);
}

void IMultiPointEnvelopeEditor::BendableSegment::PaintContent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour colour = isMouseOver(false) ? mOwner.mSegmentColour
                                                   : mOwner.mSegmentColour.withAlpha(static_cast<uint8_t>(0x80));
    const float gap = 0.30769232f * w;
    const float b = (h - gap) / 2.0f;
    juce::Path arrows;
    arrows.addTriangle(w / 2.0f, 0.0f, 0.8f * w, b, 0.2f * w, b);
    arrows.addTriangle(0.2f * w, b + gap, 0.8f * w, b + gap, w / 2.0f, h);
    g.setColour(LightenedTowardsWhite(colour));
    g.fillPath(arrows);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent&) { repaint(); }
void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent&) { repaint(); }

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    PointerControl::Current().SetUnboundedMovement(e, true);
    mDragY = 0.0f;
    mOwner.OpenGesture();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& e)
{
    if (mOwner.mGesture == nullptr || !mOwner.mGesture->IsOpen())
        return;
    mOwner.Guarded("bend", [&] {
        const float distance = static_cast<float>(e.getDistanceFromDragStartY());
        const float delta = mDragY - distance;
        mDragY = distance;
        const juce::Point<int> start = mOwner.CentreOf(mIndex);
        const juce::Point<int> end = mOwner.CentreOf(mIndex + 1);
        const bool fine = PointerModifiers::IsPopupClick(e.mods) || PointerModifiers::IsFineDrag(e.mods);
        mBend = EnvelopeCurves::BendAfterDrag(mBend, delta, fine, start.y < end.y, mOwner.mMaxTension);
        mOwner.UpdateCurveFromBend(mIndex);
        mOwner.PlaceSegmentHandle(mIndex);
        if (!mOwner.mSetValueOnMouseUp)
            mOwner.WriteSegmentParam(mIndex);
    });
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& e)
{
    juce::Component::SafePointer<SmartComponent> self(this);
    mOwner.Guarded("bend release", [&] {
        if (mOwner.mSetValueOnMouseUp && mOwner.mGesture != nullptr && mOwner.mGesture->IsOpen())
            mOwner.WriteSegmentParam(mIndex);
    });
    mOwner.CloseGesture();
    if (self != nullptr)
        ReturnPointerToCentre(e, *this);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!IsEnabledWithAncestors())
        return;
    mOwner.Guarded("straighten", [&] {
        mBend = std::clamp(0.0f, -std::fabs(mOwner.mMaxTension), std::fabs(mOwner.mMaxTension));
        mOwner.UpdateCurveFromBend(mIndex);
        mOwner.PlaceSegmentHandle(mIndex);
        mOwner.WriteSegmentParam(mIndex);
        mOwner.RebuildEnvelopePath();
    });
}

// ---- The editor ----------------------------------------------------------------------------------

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& name) : SmartComponent(name)
{
    RegisterSignal(std::string(MsegNames::kPointMoved), e_void_int, &mPointMovedSignal);
    mEnvelopePath.setUsingNonZeroWinding(true);
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    if (mGesture != nullptr)
        mGesture->End();
    DeletePointComponents();
}

int IMultiPointEnvelopeEditor::PointSize() const
{
    return std::max(1, static_cast<int>(64.0f * GetZoomFactor() * mWidgetsScale));
}
int IMultiPointEnvelopeEditor::HandleWidth() const
{
    return std::max(1, static_cast<int>(26.0f * GetZoomFactor() * mWidgetsScale));
}
int IMultiPointEnvelopeEditor::HandleHeight() const
{
    return std::max(1, static_cast<int>(38.0f * GetZoomFactor() * mWidgetsScale));
}

juce::Point<int> IMultiPointEnvelopeEditor::CentreOf(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mPoints.size())
        return {};
    const auto& p = *mPoints[static_cast<std::size_t>(index)];
    return {p.getX() + p.getWidth() / 2, p.getY() + p.getHeight() / 2};
}

float IMultiPointEnvelopeEditor::DisplayY(float y) const
{
    const float h = static_cast<float>(getHeight());
    const float s = mDisplayScale;
    if (mBipolar)
        return (y - h / 2.0f) * s + h / 2.0f;
    return s >= 0.0f ? (y - h) * s + h : s * y + h;
}

float IMultiPointEnvelopeEditor::Baseline() const
{
    const float h = static_cast<float>(getHeight());
    if (mBipolar)
        return h / 2.0f;
    return mFillBottom ? h : h - static_cast<float>(PointSize() / 2);
}

float IMultiPointEnvelopeEditor::GetCurve(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < mCurves.size() ? mCurves[static_cast<std::size_t>(i)] : 0.5f;
}

float IMultiPointEnvelopeEditor::GetSegmentBend(int i) const
{
    if (const BendableSegment* handle = HandleAt(i))
        return handle->GetBend();
    return EnvelopeCurves::BendOfCurve(GetCurve(i), mMaxTension);
}

IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::HandleAt(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= mSegments.size())
        return nullptr;
    return dynamic_cast<BendableSegment*>(mSegments[static_cast<std::size_t>(i)].get());
}

float IMultiPointEnvelopeEditor::SegmentYAt(int segment, float x) const
{
    const juce::Point<int> a = CentreOf(segment);
    const juce::Point<int> b = CentreOf(segment + 1);
    const float y0 = DisplayY(static_cast<float>(a.y));
    const float y1 = DisplayY(static_cast<float>(b.y));
    if (a.x == b.x)
        return (y0 + y1) * 0.5f;
    const float t = (x - static_cast<float>(a.x)) / static_cast<float>(b.x - a.x);
    const float bend = std::clamp(GetSegmentBend(segment), -std::fabs(mMaxTension), std::fabs(mMaxTension));
    return EnvelopeCurves::CurveY(y0, y1, t, bend);
}

void IMultiPointEnvelopeEditor::OpenGesture()
{
    if (mGesture != nullptr && !mGesture->IsOpen())
        mGesture->Begin({});
}

void IMultiPointEnvelopeEditor::CloseGesture()
{
    if (mGesture != nullptr)
        mGesture->End();
}

int IMultiPointEnvelopeEditor::KeptPointCount(int count) const
{
    const int kept = std::clamp(std::max(count, mMinPoints), std::min(mMinPoints, mMaxPoints), mMaxPoints);
    if (count > mMaxPoints || count < 0)
        KLOG("gui", kLogWarning, EditorKind(), " ", GetComponentName(), ": the model holds ", count,
             " points, shown as ", kept, " (", mMinPoints, " to ", mMaxPoints, ")");
    return kept;
}

// ---- Attributes ------------------------------------------------------------------------------------

void IMultiPointEnvelopeEditor::ReadAttributes(const SParameterAttribute&, const rapidxml::xml_node<char>& node,
                                               SShared& shared)
{
    DraggablePoint::GetPointAttributes(*this, node, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    auto flag = [&](std::string_view name, bool absent) {
        return XMLUtils::ReadBoolAttribute(name, &node, style, absent, numbers);
    };
    auto number = [&](std::string_view name, float absent) {
        return XMLUtils::ReadFloatAttribute(name, &node, style, numbers, absent, FLT_MAX);
    };
    const auto* colour = XMLUtils::FindAttributeWithFallback(MsegNames::kSegmentColor, &node, style);
    RequireAttribute(colour, kSource, __LINE__, MsegNames::kSegmentColor, GetComponentName());
    mSegmentColour = AColour::GetColourFromAttribute(colour, shared);
    mBipolarLineColour = AColour::GetOptionalColourAttribute(std::string(MsegNames::kBipolarLineColor), &node, style, shared)
                             .value_or(mSegmentColour);
    mSegmentThickness = number(MsegNames::kSegmentThickness, 3.0f);
    mAlphaMultiplier = number(MsegNames::kAlphaMultiplier, 1.0f);
    mFillAlpha *= mAlphaMultiplier;
    mMaxPoints = XMLUtils::ReadRequiredBoundedIntAttribute<int>(MsegNames::kMaxPoints, &node, style, numbers, INT_MAX,
                                                                GetComponentName());
    mMinPoints = XMLUtils::ReadIntAttribute(MsegNames::kMinPoints, &node, style, 2, numbers, INT_MAX);
    if (mMaxPoints < 2)
        throw std::logic_error(EditorKind() + " needs at least 2 points");
    if (mMaxPoints > kLargestMaxPoints)
        KORVANE_THROW(GetComponentName() + ": max-points " + std::to_string(mMaxPoints) + " above " +
                      std::to_string(kLargestMaxPoints));
    if (mMinPoints < 1 || mMinPoints > mMaxPoints)
        KORVANE_THROW(GetComponentName() + ": min-points " + std::to_string(mMinPoints) + " outside 1 to max-points " +
                      std::to_string(mMaxPoints));
    mMaxTension = number(MsegNames::kMaxTension, 10.0f);
    mConstrainedLastPoint = flag(MsegNames::kConstrainedLastPoint, mConstrainedLastPoint);
    mDrawAlpha = flag(MsegNames::kDrawAlpha, true);
    mPrettyAlpha = mDrawAlpha && flag(MsegNames::kPrettyAlpha, false);
    mDrawGlow = flag(MsegNames::kDrawGlow, true);
    mFillBottom = flag(MsegNames::kFillBottom, true);
    mBipolar = flag(MsegNames::kBipolar, mBipolar);
    if (const auto* scale = XMLUtils::FindAttributeWithFallback(MsegNames::kWidgetsScale, &node, style))
    {
        const std::string text = XMLUtils::AttributeText(scale);
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(value) || value <= 0.0f)
            KORVANE_THROW(GetComponentName() + ": attribute widgets-scale is no positive number: " + text);
        mWidgetsScale = value;
    }
    mSetValueOnMouseUp = flag(MsegNames::kSetValueOnMouseUp, false);
    mWithLevel = !flag(MsegNames::kWithoutLevel, false);
    mUsingRates = flag(MsegNames::kUsingRates, false);
    mInvertedRates = flag(MsegNames::kInvertedRates, false);
    mXRelative = flag(MsegNames::kXRelative, false);
    mForceRelativeMove = flag(MsegNames::kForceRelativeMove, false);

    const auto n = static_cast<std::size_t>(mMaxPoints);
    mTimes.assign(n, 0.0f);
    mLevels.assign(n, 0.0f);
    mRandomX.assign(n, 0.0f);
    mRandomY.assign(n, 0.0f);
    mCurves.assign(n - 1, 0.5f);
}

// ---- Children --------------------------------------------------------------------------------------

void IMultiPointEnvelopeEditor::DeletePointComponents()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    for (auto& marker : mMarkers)
        removeChildComponent(marker.get());
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    mSegments.clear();
    mMarkers.clear();
    mPoints.clear();
}

SmartComponent* IMultiPointEnvelopeEditor::CreateSegment(const std::string& name, int index)
{
    return new BendableSegment(name, *this, index);
}

void IMultiPointEnvelopeEditor::SizeChildren()
{
    const int p = PointSize();
    for (auto& point : mPoints)
        point->setSize(p, p);
    for (auto& segment : mSegments)
        segment->setSize(HandleWidth(), HandleHeight());
    for (auto& marker : mMarkers)
    {
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->mDiameter = p;
    }
}

void IMultiPointEnvelopeEditor::CreatePointComponents(bool writeLastPoint)
{
    if (mTimes.empty())
        return;
    PathBatch batch(*this);
    if (mGesture != nullptr)
        mGesture->End();
    mDraggedPoint = -1;
    mActivePoints = KeptPointCount(GetNbPointsFromModel());
    DeletePointComponents();
    const int p = PointSize();
    if (mShowRandom)
        mMarkers.reserve(static_cast<std::size_t>(mMaxPoints));
    for (int i = 0; i < mActivePoints; ++i)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<int>(),
                                                      DraggablePoint::kNominalSize);
        point->setSize(p, p);
        addAndMakeVisible(*point);
        point->setEnabled(mEditable);
        mPoints.push_back(std::move(point));
        const auto k = static_cast<std::size_t>(i);
        mRandomX[k] = GetPointRandomXFromModel(i);
        mRandomY[k] = GetPointRandomYFromModel(i);
        if (mShowRandom)
        {
            auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(i), i);
            marker->setSize(getWidth() / 4, getHeight() / 2);
            marker->mColour = mSegmentColour;
            marker->mDiameter = p;
            marker->mHorizontalAmount = mRandomX[k];
            marker->mVerticalAmount = mRandomY[k];
            addAndMakeVisible(*marker);
            mMarkers.push_back(std::move(marker));
        }
        mLevels[k] = GetPointLevelFromModel(i);
        mTimes[k] = mConstrainedLastPoint && i == mActivePoints - 1 ? 1.0f : GetPointTimeFromModel(i);
    }
    for (int i = 0; i + 1 < mActivePoints; ++i)
    {
        std::unique_ptr<SmartComponent> handle(CreateSegment("Segment " + std::to_string(i), i));
        handle->setSize(HandleWidth(), HandleHeight());
        if (auto* bendable = dynamic_cast<BendableSegment*>(handle.get()))
            bendable->SetBend(0.0f);
        addAndMakeVisible(*handle);
        handle->toBack();
        handle->setEnabled(mEditable);
        mCurves[static_cast<std::size_t>(i)] = GetSegmentCurveFromModel(i);
        mSegments.push_back(std::move(handle));
    }
    if (writeLastPoint && mConstrainedLastPoint)
        WritePointParams(mActivePoints - 1);
    SelectPoint(0, true);
    for (int i = 0; i < mActivePoints; ++i)
        PlacePoint(i);
    for (int i = 0; i + 1 < mActivePoints; ++i)
        PlaceSegmentHandle(i);
}

void IMultiPointEnvelopeEditor::AddEnvelopeListener(EnvelopeListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void IMultiPointEnvelopeEditor::RemoveEnvelopeListener(EnvelopeListener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void IMultiPointEnvelopeEditor::NotifyListenersMoved(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mPoints.size())
        return;
    for (EnvelopeListener* listener : std::vector<EnvelopeListener*>(mListeners))
        listener->OnPointMoved(mPoints[static_cast<std::size_t>(index)].get(), index);
}

// ---- Placement ---------------------------------------------------------------------------------------

void IMultiPointEnvelopeEditor::PlacePoint(int index)
{
    if (!ValidIndex(index) || static_cast<std::size_t>(index) >= mPoints.size())
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int y = LevelToY(index);
    int x = 0;
    if (index == 0)
        x = 0;
    else if (index == mActivePoints - 1 && mConstrainedLastPoint)
        x = w;
    else
        x = TimeToX(index);
    auto& point = *mPoints[static_cast<std::size_t>(index)];
    if (w > 0 && h > 0)
        point.SetRelativePosition({static_cast<float>(x) / static_cast<float>(w), static_cast<float>(y) / static_cast<float>(h)});
    point.setTopLeftPosition(x - point.getWidth() / 2, y - point.getHeight() / 2);
    mPointMovedSignal(index);
    NotifyListenersMoved(index);
    if (mShowRandom && static_cast<std::size_t>(index) < mMarkers.size())
    {
        auto& marker = *mMarkers[static_cast<std::size_t>(index)];
        marker.setTopLeftPosition(x - marker.getWidth() / 2, y - marker.getHeight() / 2);
        marker.mHorizontalAmount = mRandomX[static_cast<std::size_t>(index)];
        marker.mVerticalAmount = mRandomY[static_cast<std::size_t>(index)];
        marker.repaint();
    }
    RebuildEnvelopePath();
}

void IMultiPointEnvelopeEditor::PlaceSegmentHandle(int index)
{
    if (index < 0 || index + 1 >= mActivePoints || static_cast<std::size_t>(index) >= mSegments.size())
    {
        KLOG("gui", kLogWarning, "out of bounds dragging: segment ", index, " of ", GetComponentName());
        return;
    }
    const juce::Point<int> a = CentreOf(index);
    const juce::Point<int> b = CentreOf(index + 1);
    const float y0 = DisplayY(static_cast<float>(a.y));
    const float y1 = DisplayY(static_cast<float>(b.y));
    const float middle = static_cast<float>(a.x + b.x) / 2.0f;
    const float limit = std::fabs(mMaxTension);
    const float bend = EnvelopeCurves::BendOfCurve(mCurves[static_cast<std::size_t>(index)], mMaxTension);
    const float handleHeight = static_cast<float>(HandleHeight());
    float top = 0.0f;
    if (bend == 0.0f)
        top = (y0 + y1 - handleHeight) * 0.5f;
    else
    {
        float y = 0.0f;
        if (a.x == b.x)
            y = (y0 + y1) * 0.5f;
        else if (bend >= EnvelopeCurves::kStepBend)
            y = y0;
        else if (bend <= -EnvelopeCurves::kStepBend)
            y = y1;
        else
            y = EnvelopeCurves::CurveY(y0, y1, (middle - static_cast<float>(a.x)) / static_cast<float>(b.x - a.x),
                                       std::clamp(bend, -limit, limit));
        top = y - handleHeight * 0.5f;
    }
    auto& handle = *mSegments[static_cast<std::size_t>(index)];
    handle.setTopLeftPosition(static_cast<int>(middle - static_cast<float>(HandleWidth()) * 0.5f), static_cast<int>(top));
    if (auto* bendable = dynamic_cast<BendableSegment*>(&handle))
        bendable->SetBend(std::clamp(bend, -limit, limit));
    RebuildEnvelopePath();
}

void IMultiPointEnvelopeEditor::RebuildEnvelopePath()
{
    if (mPathBatch > 0)
    {
        mPathDirty = true;
        return;
    }
    mPathDirty = false;
    juce::Path path;
    path.setUsingNonZeroWinding(true);
    // The glow's wide strokes follow the same curve sampled every few pixels: a stroke's cost
    // grows with its joints, and a glow shows no detail finer than its width.
    juce::Path glow;
    const int count = std::min(mActivePoints, static_cast<int>(mPoints.size()));
    if (count > 0)
    {
        const float baseline = Baseline();
        const float w = static_cast<float>(getWidth());
        auto centre = [this](int i) {
            const juce::Point<int> c = CentreOf(i);
            return juce::Point<float>(static_cast<float>(c.x), DisplayY(static_cast<float>(c.y)));
        };
        const juce::Point<float> first = centre(0);
        path.startNewSubPath(-5.0f, baseline);
        path.lineTo(-5.0f, first.y);
        path.lineTo(first);
        glow.startNewSubPath(-5.0f, baseline);
        glow.lineTo(-5.0f, first.y);
        glow.lineTo(first);
        const float limit = std::fabs(mMaxTension);
        for (int i = 0; i + 1 < count; ++i)
        {
            const juce::Point<float> a = centre(i);
            const juce::Point<float> b = centre(i + 1);
            if (a.x < 0.0f || b.x < 0.0f)
                break;
            if (a.x == b.x)
            {
                path.lineTo(b);
                glow.lineTo(b);
                continue;
            }
            const float bend = std::clamp(GetSegmentBend(i), -limit, limit);
            if (std::fabs(bend) < EnvelopeCurves::kStraightBend)
                path.lineTo(b);
            else
            {
                const bool step = std::fabs(bend) >= EnvelopeCurves::kStepBend;
                EnvelopeCurves::CurveSampler curve(a.y, b.y, bend, 1.0f / (b.x - a.x));
                int sample = 0;
                for (float x = a.x; x < b.x; x += 1.0f, ++sample)
                {
                    const float y = step ? (bend > 0.0f ? a.y : b.y) : curve.Next();
                    path.lineTo(x + 1.0f, y);
                    if (step || sample % kGlowSampling == kGlowSampling - 1)
                        glow.lineTo(x + 1.0f, y);
                }
                path.lineTo(b);
            }
            glow.lineTo(b);
        }
        const juce::Point<float> last = centre(count - 1);
        path.lineTo(w + 5.0f, last.y);
        path.lineTo(w + 5.0f, baseline);
        glow.lineTo(w + 5.0f, last.y);
        glow.lineTo(w + 5.0f, baseline);
    }
    if (path == mEnvelopePath)
        return;
    mEnvelopePath.swapWithPath(path);
    mGlowPath.swapWithPath(glow);
    repaint();
}

// ---- Painting ------------------------------------------------------------------------------------------

namespace
{
/// The path's elements within [left, right], cut where they cross the edges; the path holds
/// only lines (an envelope outline).
juce::Path RestrictedTo(const juce::Path& path, float left, float right, float baseline, float startX)
{
    juce::Path out;
    out.setUsingNonZeroWinding(true);
    out.startNewSubPath(startX, baseline);
    juce::Path::Iterator it(path);
    bool havePrevious = false;
    juce::Point<float> previous;
    juce::Point<float> lastInside(startX, baseline);
    while (it.next())
    {
        if (it.elementType != juce::Path::Iterator::lineTo && it.elementType != juce::Path::Iterator::startNewSubPath)
            continue;
        const juce::Point<float> p(it.x1, it.y1);
        if (havePrevious && previous.x != p.x)
        {
            auto cut = [&](float x) {
                const float t = (x - previous.x) / (p.x - previous.x);
                return juce::Point<float>(x, previous.y + (p.y - previous.y) * t);
            };
            if ((previous.x < left) != (p.x < left))
                out.lineTo(lastInside = cut(left));
            if ((previous.x > right) != (p.x > right))
                out.lineTo(lastInside = cut(right));
        }
        if (p.x >= left && p.x <= right)
            out.lineTo(lastInside = p);
        previous = p;
        havePrevious = true;
    }
    out.lineTo(right + 5.0f, lastInside.y);
    out.lineTo(right + 5.0f, baseline);
    return out;
}
} // namespace

void IMultiPointEnvelopeEditor::PaintEnvelope(juce::Graphics& g)
{
    if (mActivePoints < 1)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (mBipolar)
    {
        g.setColour(mPrettyAlpha ? mBorderColour.withAlpha(static_cast<uint8_t>(0x33)) : mBipolarLineColour);
        g.fillRect(0.0f, h / 2.0f, w, 1.0f);
    }
    const float s = EnvelopeDrawing::ReferenceScale(getHeight(), mReferenceHeight);
    const float width = mSegmentThickness * s;
    const float glow = 8.0f * s * mSegmentThickness;
    const float margin = std::ceil(mDrawGlow ? std::max(glow, width) : width);
    const juce::Rectangle<float> clip = g.getClipBounds().toFloat().expanded(margin);
    const juce::Path* drawn = &mEnvelopePath;
    const juce::Path* glowDrawn = &mGlowPath;
    juce::Path restricted;
    juce::Path restrictedGlow;
    if (!clip.contains(mEnvelopePath.getBounds()))
    {
        const float left = clip.getX();
        const float right = clip.getRight();
        restricted = RestrictedTo(mEnvelopePath, left, right, Baseline(), mBipolar ? left - 5.0f : -5.0f);
        restrictedGlow = RestrictedTo(mGlowPath, left, right, Baseline(), mBipolar ? left - 5.0f : -5.0f);
        drawn = &restricted;
        glowDrawn = &restrictedGlow;
    }
    if (mDrawGlow)
        EnvelopeDrawing::DrawGlowingPath(*this, g, *glowDrawn, *drawn, mSegmentColour, width, glow);
    else
    {
        g.setColour(mSegmentColour);
        g.strokePath(*drawn, juce::PathStrokeType(width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    if (mDrawAlpha)
    {
        const uint8_t alpha = EnvelopeDrawing::AlphaOf(mFillAlpha);
        if (mPrettyAlpha)
        {
            juce::ColourGradient gradient(mSegmentColour.withAlpha(alpha), 0.0f, 0.0f,
                                          mSegmentColour.withAlpha(mBipolar ? alpha : static_cast<uint8_t>(0)), 0.0f,
                                          mBipolar ? h : h * 0.9f, false);
            if (mBipolar)
                gradient.addColour(0.5, mSegmentColour.withAlpha(static_cast<uint8_t>(0)));
            g.setGradientFill(gradient);
        }
        else
            g.setColour(mSegmentColour.withAlpha(alpha));
        g.fillPath(*drawn);
    }
}

void IMultiPointEnvelopeEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    PaintEnvelope(g);
}

// ---- Editing ------------------------------------------------------------------------------------------

int IMultiPointEnvelopeEditor::ConstrainX(int index, int x, bool push)
{
    const int w = getWidth();
    const int last = mActivePoints - 1;
    if (index <= 0)
        return 0;
    int limit = w;
    if (index >= last)
    {
        if (mConstrainedLastPoint)
            return w;
        limit = w;
    }
    else if (push && mXRelative)
        limit = CentreOf(index).x + w - CentreOf(last).x;
    else if (push)
        limit = CentreOf(last).x == w ? CentreOf(index + 1).x : w;
    else
        limit = CentreOf(index + 1).x;
    if (x >= limit)
        return limit;
    return std::max(x, CentreOf(index - 1).x);
}

void IMultiPointEnvelopeEditor::MovePoint(int x, int y, int index, bool writeParams, bool push)
{
    if (!ValidIndex(index))
        return;
    PathBatch batch(*this);
    push = push || mForceRelativeMove;
    const bool mode = push && (mXRelative || (!mUsingRates && !mConstrainedLastPoint));
    const int constrained = ConstrainX(index, x, mode);
    const auto k = static_cast<std::size_t>(index);
    float t = XToTime(constrained, index - 1);
    if (!mUsingRates && !mXRelative && index > 0)
        t = std::max(t, mTimes[k - 1]);
    const float delta = t - mTimes[k];
    mTimes[k] = t;
    const int last = mActivePoints - 1;
    if (!push && mXRelative && index < last)
    {
        mTimes[k + 1] -= delta;
        WritePointParams(index + 1);
    }
    const int cy = ConstrainY(index, y);
    mLevels[k] = mWithLevel ? std::clamp(YToLevel(cy), 0.0f, 1.0f) : 0.5f;
    PlacePoint(index);
    NotifyPointMoved(index);
    if (push)
    {
        if (mXRelative)
        {
            for (int j = index; j <= last; ++j)
            {
                PlacePoint(j);
                if (j + 1 <= last)
                    PlaceSegmentHandle(j);
                NotifyPointMoved(j);
            }
        }
        else if (!mUsingRates && index > 0 && !mConstrainedLastPoint && CentreOf(index).x > CentreOf(index - 1).x)
        {
            for (int j = index + 1; j <= last; ++j)
            {
                const auto jj = static_cast<std::size_t>(j);
                mTimes[jj] = std::max(std::min(mTimes[jj] + delta, 1.0f), mTimes[jj - 1]);
                WritePointParams(j);
                NotifyPointMoved(j);
            }
            for (int j = index; j <= last; ++j)
            {
                PlacePoint(j);
                if (j < last)
                    PlaceSegmentHandle(j);
            }
        }
    }
    if (writeParams)
        WritePointParams(index);
}

int IMultiPointEnvelopeEditor::AddPoint(int x, int y, bool writeParams, float leftCurve, float rightCurve)
{
    if (mActivePoints >= mMaxPoints || mTimes.empty())
        return -1;
    PathBatch batch(*this);
    if (!mWithLevel)
        y = getHeight() / 2;
    int index = mActivePoints;
    for (int i = 0; i < mActivePoints; ++i)
        if (CentreOf(i).x > x)
        {
            index = i;
            break;
        }
    ++mActivePoints;
    const int p = PointSize();
    const int newest = mActivePoints - 1;
    auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(newest), this, newest, juce::Point<int>(x, y),
                                                  DraggablePoint::kNominalSize);
    point->setSize(p, p);
    point->setTopLeftPosition(x - p / 2, y - p / 2);
    addAndMakeVisible(*point);
    point->setEnabled(mEditable);
    mPoints.push_back(std::move(point));
    if (mShowRandom)
    {
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(newest), newest);
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->setCentrePosition(x, y);
        marker->mColour = mSegmentColour;
        marker->mDiameter = p;
        addAndMakeVisible(*marker);
        mMarkers.push_back(std::move(marker));
    }
    if (mActivePoints >= 2)
    {
        std::unique_ptr<SmartComponent> handle(CreateSegment("Segment " + std::to_string(mActivePoints - 2), mActivePoints - 2));
        handle->setSize(HandleWidth(), HandleHeight());
        addAndMakeVisible(*handle);
        handle->toBack();
        handle->setEnabled(mEditable);
        mSegments.push_back(std::move(handle));
    }
    const auto k = static_cast<std::size_t>(index);
    const int last = mActivePoints - 1;
    if (index != last)
    {
        for (int i = last; i > index; --i)
        {
            const auto ii = static_cast<std::size_t>(i);
            mTimes[ii] = mTimes[ii - 1];
            mLevels[ii] = mLevels[ii - 1];
            mRandomX[ii] = mRandomX[ii - 1];
            mRandomY[ii] = mRandomY[ii - 1];
        }
        for (int i = last - 1; i > index; --i)
        {
            const auto ii = static_cast<std::size_t>(i);
            mCurves[ii] = mHasTension ? mCurves[ii - 1] : 0.5f;
        }
    }
    mTimes[k] = XToTime(x, index - 1);
    mLevels[k] = std::clamp(YToLevel(y), 0.0f, 1.0f);
    mRandomX[k] = 0.0f;
    mRandomY[k] = 0.0f;
    if (mXRelative && index != last)
    {
        float& next = mTimes[k + 1];
        next = mUsingRates ? std::min(std::max(1.0f - mTimes[k] + next, 0.0f), 1.0f) : next - mTimes[k];
    }
    if (index == 0)
        mCurves[0] = rightCurve;
    else
    {
        mCurves[k - 1] = leftCurve;
        if (k < static_cast<std::size_t>(mActivePoints - 1))
            mCurves[k] = rightCurve;
    }
    for (EnvelopeListener* listener : std::vector<EnvelopeListener*>(mListeners))
        listener->OnPointAdded(index);
    const int from = std::max(index - 1, 0);
    for (int i = from; i < mActivePoints; ++i)
        PlacePoint(i);
    for (int i = from; i + 1 < mActivePoints; ++i)
        PlaceSegmentHandle(i);
    if (writeParams)
        AddPointParams(index);
    return index;
}

void IMultiPointEnvelopeEditor::RemovePoint(int index, bool writeParams)
{
    const int last = mActivePoints - 1;
    if (mActivePoints <= mMinPoints || index < 0 || index > last)
        return;
    if (index == last && (mConstrainedLastPoint || !CanRemoveLastPoint()))
        return;
    bool allowed = true;
    for (EnvelopeListener* listener : std::vector<EnvelopeListener*>(mListeners))
        allowed = listener->OnPointRemoved(index) && allowed;
    if (!allowed)
        return;
    PathBatch batch(*this);
    const auto k = static_cast<std::size_t>(index);
    if (mXRelative && index != last)
    {
        float& next = mTimes[k + 1];
        next = mUsingRates ? std::min(std::max(next - 1.0f + mTimes[k], 0.0f), 1.0f) : next + mTimes[k];
    }
    for (int i = index; i < last; ++i)
    {
        const auto ii = static_cast<std::size_t>(i);
        mTimes[ii] = mTimes[ii + 1];
        mLevels[ii] = mLevels[ii + 1];
        mRandomX[ii] = mRandomX[ii + 1];
        mRandomY[ii] = mRandomY[ii + 1];
    }
    for (int i = index; i + 1 < last; ++i)
        mCurves[static_cast<std::size_t>(i)] = mCurves[static_cast<std::size_t>(i) + 1];
    if (mDraggedPoint >= last)
        mDraggedPoint = -1;
    removeChildComponent(mPoints.back().get());
    mPoints.pop_back();
    if (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    if (mShowRandom && !mMarkers.empty())
    {
        removeChildComponent(mMarkers.back().get());
        mMarkers.pop_back();
    }
    --mActivePoints;
    const int from = std::max(index - 1, 0);
    for (int i = from; i < mActivePoints; ++i)
        PlacePoint(i);
    for (int i = from; i + 1 < mActivePoints; ++i)
        PlaceSegmentHandle(i);
    SelectPoint(index - 1, true);
    if (mSelectedPoint >= mActivePoints)
        mSelectedPoint = mActivePoints - 1;
    if (writeParams)
        RemovePointParams(index);
}

void IMultiPointEnvelopeEditor::SetNbPoints(int n)
{
    n = KeptPointCount(n);
    if (n == mActivePoints || mTimes.empty())
        return;
    PathBatch batch(*this);
    const int w = getWidth();
    const int h = getHeight();
    const int half = PointSize() / 2;
    for (int i = mActivePoints; i < n; ++i)
    {
        const float time = GetPointTimeFromModel(i);
        const float level = GetPointLevelFromModel(i);
        const int y = static_cast<int>((1.0f - level) * static_cast<float>(h - 2 * half) + static_cast<float>(half));
        const float left = i > 0 ? GetSegmentCurveFromModel(i - 1) : 0.5f;
        const float right = i < n - 1 ? GetSegmentCurveFromModel(i) : 0.5f;
        if (AddPoint(static_cast<int>(time * static_cast<float>(w)), y, false, left, right) < 0)
            break;
    }
    while (mActivePoints > n)
    {
        const int before = mActivePoints;
        RemovePoint(mActivePoints - 2, false);
        if (mActivePoints == before)
            break;
    }
    for (int i = 0; i < mActivePoints; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        mTimes[k] = mConstrainedLastPoint && i == mActivePoints - 1 ? 1.0f : GetPointTimeFromModel(i);
        mLevels[k] = GetPointLevelFromModel(i);
        mRandomX[k] = GetPointRandomXFromModel(i);
        mRandomY[k] = GetPointRandomYFromModel(i);
        if (i + 1 < mActivePoints)
            mCurves[k] = GetSegmentCurveFromModel(i);
    }
    for (int i = 0; i < mActivePoints; ++i)
        PlacePoint(i);
    for (int i = 0; i + 1 < mActivePoints; ++i)
        PlaceSegmentHandle(i);
}

void IMultiPointEnvelopeEditor::SelectPoint(int index, bool)
{
    if (!ValidIndex(index) || static_cast<std::size_t>(index) >= mPoints.size())
        return;
    if (mSelectedPoint != index && ValidIndex(mSelectedPoint) && static_cast<std::size_t>(mSelectedPoint) < mPoints.size())
    {
        mPoints[static_cast<std::size_t>(mSelectedPoint)]->SetCircled(false);
        if (static_cast<std::size_t>(mSelectedPoint) < mMarkers.size())
        {
            mMarkers[static_cast<std::size_t>(mSelectedPoint)]->mHighlighted = false;
            mMarkers[static_cast<std::size_t>(mSelectedPoint)]->repaint();
        }
    }
    mPoints[static_cast<std::size_t>(index)]->SetCircled(true);
    if (static_cast<std::size_t>(index) < mMarkers.size())
    {
        mMarkers[static_cast<std::size_t>(index)]->mHighlighted = true;
        mMarkers[static_cast<std::size_t>(index)]->repaint();
    }
    mSelectedPoint = index;
}

void IMultiPointEnvelopeEditor::WriteParamsFrom(int index)
{
    const int last = mActivePoints - 1;
    if (last < 0)
        return;
    if (index > 0)
        WriteSegmentParam(index - 1);
    for (int i = std::max(index, 0); i < last; ++i)
    {
        WritePointParams(i);
        WriteSegmentParam(i);
        WriteRandomParams(i);
    }
    WritePointParams(last);
    WriteRandomParams(last);
}

void IMultiPointEnvelopeEditor::AddPointParams(int index)
{
    WriteAddedPoint(index);
    WriteNbPoints();
    WriteParamsFrom(index);
}

void IMultiPointEnvelopeEditor::RemovePointParams(int index)
{
    WriteRemovedPoint(index);
    WriteNbPoints();
    WriteParamsFrom(index);
}

void IMultiPointEnvelopeEditor::SetBipolar(bool bipolar)
{
    if (bipolar == mBipolar)
        return;
    mBipolar = bipolar;
    RebuildEnvelopePath();
}

void IMultiPointEnvelopeEditor::UpdateCurveFromBend(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mCurves.size())
        return;
    mCurves[static_cast<std::size_t>(index)] = EnvelopeCurves::CurveOfBend(GetSegmentBend(index), mMaxTension);
}

void IMultiPointEnvelopeEditor::NotifyPointMoved(int index) { mPointMovedSignal(index); }

void IMultiPointEnvelopeEditor::SetDisplayScale(float scale)
{
    if (scale == mDisplayScale || !std::isfinite(scale))
        return;
    mDisplayScale = scale;
    PathBatch batch(*this);
    for (int i = 0; i + 1 < mActivePoints; ++i)
        PlaceSegmentHandle(i);
    RebuildEnvelopePath();
}

DraggablePoint* IMultiPointEnvelopeEditor::GetPointComponent(int index)
{
    if (index <= 0 || index >= mActivePoints || static_cast<std::size_t>(index) >= mPoints.size())
        return nullptr;
    return mPoints[static_cast<std::size_t>(index)].get();
}

// ---- Mouse ---------------------------------------------------------------------------------------------

void IMultiPointEnvelopeEditor::OnPointMouseDown(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& e)
{
    Guarded("point press", [&] {
        mPress.Press(e);
        mRememberedPoint = index;
        mRemovePending = index > 0 && index < mActivePoints && mPress.IsPopupPress();
        OpenGesture();
    });
}

void IMultiPointEnvelopeEditor::OnPointDragged(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent& e)
{
    Guarded("point drag", [&] {
        mPress.Drag(e);
        if (mGesture != nullptr && !mGesture->IsOpen())
            return;
        MovePoint(position.x, position.y, index, !mSetValueOnMouseUp, e.mods.isShiftDown());
        RecordPointDrag(index, TimeToX(index), e);
        ForEachListener([&](ISmartComponentListener* listener) { listener->onSmartComponentMouseDrag(this, e); });
    });
}

void IMultiPointEnvelopeEditor::OnPointMouseUp(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& e)
{
    juce::Component::SafePointer<SmartComponent> self(this);
    Guarded("point release", [&] {
        const bool open = mGesture == nullptr || mGesture->IsOpen();
        if (mSetValueOnMouseUp && open)
            WritePointParams(index);
        // A popup press that stayed a click removes; one that became a (fine) drag keeps it.
        if (mRemovePending && open && !mPress.BecameDrag())
            RemovePoint(index, true);
        mRemovePending = false;
        mPress.Release();
        CloseGesture();
        if (self != nullptr)
            ForEachListener([&](ISmartComponentListener* listener) { listener->onSmartComponentMouseUp(this, e); });
    });
}

void IMultiPointEnvelopeEditor::OnPointMouseEnter(DraggablePoint*, int index, const juce::MouseEvent&)
{
    mRememberedPoint = mSelectedPoint;
    SelectPoint(index, true);
}

void IMultiPointEnvelopeEditor::OnPointMouseExit(DraggablePoint*, int, const juce::MouseEvent&)
{
    SelectPoint(mRememberedPoint, true);
}

void IMultiPointEnvelopeEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (!ValidIndex(index))
        return;
    Guarded("point reset", [&] {
        mLevels[static_cast<std::size_t>(index)] = mBipolar || !mWithLevel ? 0.5f : 0.0f;
        WritePointParams(index);
        PlacePoint(index);
        NotifyPointMoved(index);
    });
}

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    SmartComponent::mouseDown(e);
    Guarded("press", [&] {
        // A popup click on the empty area adds nothing (it would remove what it added).
        if (!mEditable || !e.mods.isLeftButtonDown() || PointerModifiers::IsPopupClick(e.mods)
            || mActivePoints >= mMaxPoints)
            return;
        const juce::Point<int> at = e.getPosition();
        int i = mActivePoints;
        for (int k = 0; k < mActivePoints; ++k)
            if (CentreOf(k).x > at.x)
            {
                i = k;
                break;
            }
        const float curve = i > 0 && i < mActivePoints ? GetCurve(i - 1) : 0.5f;
        OpenGesture();
        const int index = AddPoint(at.x, at.y, true, curve, 0.5f);
        mDraggedPoint = index;
        if (index < 0)
        {
            CloseGesture();
            return;
        }
        SelectPoint(index, true);
        auto& point = *mPoints[static_cast<std::size_t>(index)];
        point.mouseDown(e.getEventRelativeTo(&point));
    });
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    SmartComponent::mouseDrag(e);
    if (mDraggedPoint >= 0 && static_cast<std::size_t>(mDraggedPoint) < mPoints.size())
    {
        auto& point = *mPoints[static_cast<std::size_t>(mDraggedPoint)];
        point.mouseDrag(e.getEventRelativeTo(&point));
    }
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    if (mEditable && mDraggedPoint >= 0 && static_cast<std::size_t>(mDraggedPoint) < mPoints.size())
    {
        auto& point = *mPoints[static_cast<std::size_t>(mDraggedPoint)];
        point.mouseUp(e.getEventRelativeTo(&point));
    }
    mDraggedPoint = -1;
    // Whatever the state (disabled meanwhile, not editable): the press's gesture ends here.
    CloseGesture();
}

// ---- Life cycle ------------------------------------------------------------------------------------------

void IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    CreatePointComponents(false);
}

void IMultiPointEnvelopeEditor::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    PathBatch batch(*this);
    SizeChildren();
    for (int i = 0; i < mActivePoints; ++i)
        PlacePoint(i);
    for (int i = 0; i + 1 < mActivePoints; ++i)
        PlaceSegmentHandle(i);
}

} // namespace Korvane::JuceKorvaneLib
