#include "widgets/functions/firstgen/DeprecatedCurveEditors.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kVelocitySource = "DeprecatedVelocityCurveEditor";

bool OwnFlag(const rapidxml::xml_node<char>& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    return attribute != nullptr && std::atoi(attribute->value()) == 1;
}

float Ratio(int value, int range) { return range > 0 ? static_cast<float>(value) / static_cast<float>(range) : 0.0f; }
} // namespace

// ---- The point ------------------------------------------------------------------------------------

DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DeprecatedBasicPoint(const std::string& name,
                                                                        DeprecatedBasicCurveEditor& owner, int index)
    : SmartComponent(name), mIndex(index), mOwner(owner)
{
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseEnter(const juce::MouseEvent&) { repaint(); }
void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseExit(const juce::MouseEvent&) { repaint(); }

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDown(const juce::MouseEvent& e)
{
    mDragOrigin = getPosition();
    mOwner.OnPointMouseDown(mIndex, e);
    // The owner may have removed this point: it is then out of the sequence, still alive until the
    // message loop deletes it.
    mPressed = true;
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (mOwner.GetPoint(mIndex) != this)
        return;
    const juce::Point<int> offset = e.getOffsetFromDragStart();
    const int x = std::clamp(mDragOrigin.x + offset.x, 0, std::max(0, mOwner.getWidth()));
    const int y = std::clamp(mDragOrigin.y + offset.y, 0, std::max(0, mOwner.getHeight()));
    mOwner.MovePoint(mIndex, x, y);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseUp(const juce::MouseEvent&)
{
    mPressed = false;
    if (mOwner.GetPoint(mIndex) == this)
        mOwner.OnPointMouseUp(mIndex);
    else
        mOwner.OnPointMouseUp(-1);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::PaintContent(juce::Graphics& g)
{
    const juce::Image pressed = GetImage("bg-image-hover");
    if (mPressed && pressed.isValid())
    {
        g.drawImage(pressed, getLocalBounds().toFloat());
        return;
    }
    SmartComponent::PaintContent(g);
}

// ---- The curve editor -----------------------------------------------------------------------------

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& name) : SmartComponent(name) {}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor() = default;

int DeprecatedBasicCurveEditor::ScaledPointSize() const
{
    return mReferenceHeight > 0 ? getHeight() * mPointSize / mReferenceHeight : mPointSize;
}

DeprecatedBasicCurveEditor::DeprecatedBasicPoint* DeprecatedBasicCurveEditor::GetPoint(int index) const
{
    return index >= 0 && index < GetPointCount() ? mPoints[static_cast<std::size_t>(index)] : nullptr;
}

std::vector<juce::Point<float>> DeprecatedBasicCurveEditor::GetNormalisedPoints() const
{
    const int e = ScaledPointSize();
    std::vector<juce::Point<float>> points;
    for (const auto* point : mPoints)
        points.emplace_back(Ratio(point->getX(), getWidth() - e), 1.0f - Ratio(point->getY(), getHeight() - e));
    return points;
}

void DeprecatedBasicCurveEditor::Renumber()
{
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->mIndex = static_cast<int>(i);
}

void DeprecatedBasicCurveEditor::Retire(DeprecatedBasicPoint* point)
{
    for (auto it = mOwned.begin(); it != mOwned.end(); ++it)
        if (it->get() == point)
        {
            removeChildComponent(point);
            mRetired.push_back(std::move(*it));
            mOwned.erase(it);
            break;
        }
    if (!mRetirePosted)
    {
        mRetirePosted = true;
        juce::Component::SafePointer<DeprecatedBasicCurveEditor> self(this);
        juce::MessageManager::callAsync([self] {
            if (self == nullptr)
                return;
            self->mRetirePosted = false;
            self->mRetired.clear();
        });
    }
}

void DeprecatedBasicCurveEditor::RetireAllPoints()
{
    while (!mPoints.empty())
    {
        DeprecatedBasicPoint* point = mPoints.back();
        mPoints.pop_back();
        Retire(point);
    }
}

void DeprecatedBasicCurveEditor::AddPoint(float xn, float yn)
{
    const int w = ScaledPointSize();
    const int index = GetPointCount();
    auto point = std::make_unique<DeprecatedBasicPoint>(GetComponentName() + std::to_string(index), *this, index);
    const float fx = std::isfinite(xn) ? xn : 0.0f;
    const float fy = std::isfinite(yn) ? yn : 0.0f;
    point->setBounds(static_cast<int>(static_cast<float>(getWidth() - w) * fx),
                     static_cast<int>(static_cast<float>(getHeight() - w) * fy), w, w);
    point->SetImagePath("bg-image", GetImagePathOf("bg-image"));
    point->SetImagePath("bg-image-hover", GetImagePathOf("bg-image-hover"));
    addAndMakeVisible(point.get());
    DeprecatedBasicPoint* raw = point.get();
    mOwned.push_back(std::move(point));
    auto at = std::find_if(mPoints.begin(), mPoints.end(), [&](const DeprecatedBasicPoint* p) { return p->getX() > raw->getX(); });
    mPoints.insert(at, raw);
    Renumber();
}

void DeprecatedBasicCurveEditor::RemovePoint(int index)
{
    if (index <= 0 || index >= GetPointCount() - 1)
        return;
    DeprecatedBasicPoint* point = mPoints[static_cast<std::size_t>(index)];
    mPoints.erase(mPoints.begin() + index);
    Renumber();
    Retire(point);
    UpdateCurvePaths();
}

void DeprecatedBasicCurveEditor::ConstrainPoint(int index, int x, int y)
{
    const int count = GetPointCount();
    if (index < 0 || index >= count)
        return;
    const int e = ScaledPointSize();
    const int right = getWidth() - e;
    int lower = 0;
    int upper = 0;
    auto xOf = [&](int i) { return mPoints[static_cast<std::size_t>(i)]->getX(); };
    if (index == 0)
    {
        lower = 0;
        upper = mFirstXAxisFixed ? 0 : (count > 1 ? xOf(1) : right);
    }
    else if (index == count - 1)
    {
        lower = mLastXAxisFixed ? right : xOf(index - 1);
        upper = right;
    }
    else
    {
        lower = xOf(index - 1);
        upper = xOf(index + 1);
    }
    x = std::min(std::max(x, lower), upper);
    y = std::min(std::max(y, 0), getHeight() - e);
    auto* point = mPoints[static_cast<std::size_t>(index)];
    point->setTopLeftPosition(x, y);
}

void DeprecatedBasicCurveEditor::ResetPoints()
{
    RetireAllPoints();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, mPoints[static_cast<std::size_t>(i)]->getX(), mPoints[static_cast<std::size_t>(i)]->getY());
    UpdateCurvePaths();
}

void DeprecatedBasicCurveEditor::ReplacePoints(const std::vector<juce::Point<float>>& points)
{
    RetireAllPoints();
    for (const auto& p : points)
        AddPoint(std::clamp(p.x, 0.0f, 1.0f), 1.0f - std::clamp(p.y, 0.0f, 1.0f));
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, mPoints[static_cast<std::size_t>(i)]->getX(), mPoints[static_cast<std::size_t>(i)]->getY());
    UpdateCurvePaths();
}

void DeprecatedBasicCurveEditor::MovePoint(int index, int x, int y)
{
    if (index < 0 || index >= GetPointCount())
        return;
    ConstrainPoint(index, x, y);
    UpdateCurvePaths();
}

void DeprecatedBasicCurveEditor::OnPointMouseDown(int index, const juce::MouseEvent& e)
{
    if ((e.mods.isRightButtonDown() || e.mods.isCtrlDown()) && index >= 0 && index < GetPointCount())
    {
        RemovePoint(index);
        UpdateCurvePaths();
    }
}

void DeprecatedBasicCurveEditor::OnPointMouseUp(int) {}

void DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    mLastBounds = getBounds();
    int width = 0;
    int height = 0;
    mPointSize = GetImageSize("bg-image", width, height) && width > 0 ? width : 40;
    ResetPoints();
}

void DeprecatedBasicCurveEditor::UpdateLayout()
{
    if (mReferenceHeight <= 0 || mLastBounds.getWidth() <= 0 || mLastBounds.getHeight() <= 0)
    {
        mLastBounds = getBounds();
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    int a = static_cast<int>(static_cast<float>(mPointSize) * h / static_cast<float>(mReferenceHeight));
    a += a % 2;
    for (auto* point : mPoints)
    {
        const int x = static_cast<int>(w * static_cast<float>(point->getX()) / static_cast<float>(mLastBounds.getWidth()));
        const int y = static_cast<int>(h * static_cast<float>(point->getY()) / static_cast<float>(mLastBounds.getHeight()));
        point->setBounds(x, y, a, a);
    }
    mLastBounds = getBounds();
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, mPoints[static_cast<std::size_t>(i)]->getX(), mPoints[static_cast<std::size_t>(i)]->getY());
    UpdateCurvePaths();
}

void DeprecatedBasicCurveEditor::UpdateCurvePaths()
{
    std::vector<juce::Point<int>> centres;
    for (const auto* p : mPoints)
        centres.emplace_back(p->getX() + p->getWidth() / 2, p->getY() + p->getHeight() / 2);
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(getWidth());
    if (mGapSize > 0)
    {
        if (centres.size() >= 2)
        {
            const float g = mReferenceHeight > 0
                                ? static_cast<float>(static_cast<int>(static_cast<float>(mGapSize * getHeight()) /
                                                                      static_cast<float>(mReferenceHeight)))
                                : static_cast<float>(mGapSize);
            juce::Path line;
            for (std::size_t i = 0; i + 1 < centres.size(); ++i)
            {
                const juce::Point<float> c0 = centres[i].toFloat();
                const juce::Point<float> c1 = centres[i + 1].toFloat();
                const juce::Point<float> d = c1 - c0;
                const float l = c0.getDistanceFrom(c1);
                if (l == 0.0f)
                    continue;
                const juce::Point<float> a = c0 + d * (g / l);
                const juce::Point<float> b = c1 - d * (g / l);
                line.startNewSubPath(std::trunc(a.x), std::trunc(a.y));
                line.lineTo(std::trunc(b.x), std::trunc(b.y));
            }
            if (!line.isEmpty())
                mCurvePath = line;
        }
    }
    else
    {
        mCurvePath.clear();
        for (std::size_t i = 0; i < centres.size(); ++i)
        {
            if (i == 0)
                mCurvePath.startNewSubPath(centres[i].toFloat());
            else
                mCurvePath.lineTo(centres[i].toFloat());
        }
    }
    mFillPath.clear();
    if (!centres.empty())
    {
        mFillPath.startNewSubPath(0.0f, h);
        mFillPath.lineTo(0.0f, static_cast<float>(centres.front().y));
        for (const auto& c : centres)
            mFillPath.lineTo(c.toFloat());
        mFillPath.lineTo(w, static_cast<float>(centres.back().y));
        mFillPath.lineTo(w, h);
    }
    repaint();
}

void DeprecatedBasicCurveEditor::PaintContent(juce::Graphics& g)
{
    // No points: no fill path either (it is drawn only through the point centres).
    EnvelopeDrawing::DrawCurveOverFill(*this, g, mCurvePath, mFillPath, mForegroundColour,
                                       EnvelopeDrawing::ReferenceScale(getHeight(), mReferenceHeight));
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    if (!e.mods.isLeftButtonDown() || e.mods.isCtrlDown() || GetPointCount() >= mMaxPoints || mPoints.empty())
        return;
    const float w0 = static_cast<float>(mPoints.front()->getWidth());
    const float mx = static_cast<float>(e.getPosition().x);
    const float my = static_cast<float>(e.getPosition().y);
    const float width = static_cast<float>(getWidth()) - w0;
    const float height = static_cast<float>(getHeight()) - w0;
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    AddPoint((mx - w0 * 0.5f) / width, (my - w0 * 0.5f) / height);
    mModified = true;
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, mPoints[static_cast<std::size_t>(i)]->getX(), mPoints[static_cast<std::size_t>(i)]->getY());
    UpdateCurvePaths();
}

// ---- The velocity editor ----------------------------------------------------------------------------

void DeprecatedVelocityCurveEditor::Register()
{
    ComponentFactory::AddFirstGenerationComponent("velocitycurveeditor",
                                                  [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                                      return Create(c.node, c.title, c.shared);
                                                  });
}

std::unique_ptr<DeprecatedVelocityCurveEditor> DeprecatedVelocityCurveEditor::Create(const rapidxml::xml_node<char>& node,
                                                                                     const std::string& name,
                                                                                     SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() < static_cast<std::size_t>(kNoteCount + 1))
        throw CException("Velocity curve editor - Expected 128 note parameters and a point count parameter", kVelocitySource,
                         __LINE__);
    if ((parameters.ids.size() - static_cast<std::size_t>(kNoteCount + 1)) % 2 != 0)
        throw CException("Velocity curve editor - Wrong number of curve parameters", kVelocitySource, __LINE__);
    auto editor = std::make_unique<DeprecatedVelocityCurveEditor>(name, shared.mGenerator, parameters.ids);
    editor->mSeqXAxisConstraint = OwnFlag(node, "seqxaxisconstraint");
    editor->mFirstXAxisFixed = OwnFlag(node, "firstxaxisfixed");
    editor->mLastXAxisFixed = OwnFlag(node, "lastxaxisfixed");
    if (const auto* gap = node.first_attribute("gap-size"))
        editor->mGapSize = std::atoi(gap->value());
    return editor;
}

DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                                             const std::vector<uint32_t>& paramIds)
    : DeprecatedBasicCurveEditor(name), IViewControlled(generator, paramIds, this), mGesture(*this, *this)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNoteCount) && i < paramIds.size(); ++i)
        mNoteParamIds[i] = paramIds[i];
    if (paramIds.size() > static_cast<std::size_t>(kNoteCount))
        mPointCountParamId = paramIds[static_cast<std::size_t>(kNoteCount)];
    if (paramIds.size() > static_cast<std::size_t>(kNoteCount + 1))
        mPointParamIds.assign(paramIds.begin() + kNoteCount + 1, paramIds.end());
    mMaxPoints = static_cast<int>(mPointParamIds.size() / 2);
}

DeprecatedVelocityCurveEditor::~DeprecatedVelocityCurveEditor()
{
    stopTimer();
    mGesture.End();
}

std::vector<uint32_t> DeprecatedVelocityCurveEditor::GestureParams() const
{
    std::vector<uint32_t> ids {mPointCountParamId};
    ids.insert(ids.end(), mPointParamIds.begin(), mPointParamIds.end());
    return ids;
}

void DeprecatedVelocityCurveEditor::WriteCurveToParameters()
{
    // An x written before its y comes back with the old y: the points are the source here.
    const bool writing = mWritingCurve;
    mWritingCurve = true;
    struct Reset
    {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset {mWritingCurve, writing};
    const float count = mMaxPoints > 0 ? static_cast<float>(GetPointCount()) / static_cast<float>(mMaxPoints) : 0.0f;
    if (mPointCountParamId != kNoParam)
        SetParamValue(mPointCountParamId, false, std::clamp(count, 0.0f, 1.0f));
    const int e = ScaledPointSize();
    for (int i = 0; i < GetPointCount() && 2 * i + 1 < static_cast<int>(mPointParamIds.size()); ++i)
    {
        const auto* point = mPoints[static_cast<std::size_t>(i)];
        // A square of no room (points as large as the editor) writes 0, never a division by 0.
        SetParamValue(mPointParamIds[static_cast<std::size_t>(2 * i)], false, Ratio(point->getX(), getWidth() - e));
        SetParamValue(mPointParamIds[static_cast<std::size_t>(2 * i + 1)], false,
                      1.0f - Ratio(point->getY(), getHeight() - e));
    }
}

void DeprecatedVelocityCurveEditor::MovePoint(int index, int x, int y)
{
    DeprecatedBasicCurveEditor::MovePoint(index, x, y);
    if (!mGesture.IsOpen())
        mGesture.Begin(GestureParams());
    WriteCurveToParameters();
}

void DeprecatedVelocityCurveEditor::OnPointMouseDown(int index, const juce::MouseEvent& e)
{
    mGesture.Begin(GestureParams());
    DeprecatedBasicCurveEditor::OnPointMouseDown(index, e);
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        WriteCurveToParameters();
}

void DeprecatedVelocityCurveEditor::OnPointMouseUp(int) { mGesture.End(); }

void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    DeprecatedBasicCurveEditor::mouseDown(e);
    if (e.mods.isLeftButtonDown())
    {
        mGesture.Begin(GestureParams());
        WriteCurveToParameters();
        mGesture.End();
    }
}

void DeprecatedVelocityCurveEditor::UpdateAfterChildrenLoading()
{
    DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading();
    UpdateViewFromModel(mPointCountParamId);
    for (uint32_t id : mPointParamIds)
        UpdateViewFromModel(id);
}

void DeprecatedVelocityCurveEditor::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    const bool curveParameter = paramId == mPointCountParamId ||
                                std::find(mPointParamIds.begin(), mPointParamIds.end(), paramId) != mPointParamIds.end();
    if (mWritingCurve && curveParameter)
        return;
    for (int k = 0; k < kNoteCount; ++k)
        if (mNoteParamIds[static_cast<std::size_t>(k)] == paramId)
        {
            auto* controller = GetParamController(paramId);
            const float v = controller != nullptr ? controller->GetValue() : 0.0f;
            if (v > 0.0f && v <= 1.0f)
            {
                mMarkerCountdown[static_cast<std::size_t>(k)] = 20;
                mMarkerVelocity[static_cast<std::size_t>(k)] = v;
                startTimer(60);
            }
            return;
        }
    for (std::size_t p = 0; p < mPointParamIds.size(); ++p)
        if (mPointParamIds[p] == paramId)
        {
            const int c = static_cast<int>(p / 2);
            if (c >= GetPointCount())
                return;
            auto* xController = GetParamController(mPointParamIds[2 * static_cast<std::size_t>(c)]);
            auto* yController = GetParamController(mPointParamIds[2 * static_cast<std::size_t>(c) + 1]);
            if (xController == nullptr || yController == nullptr)
                return;
            const float xv = std::isfinite(xController->GetValue()) ? xController->GetValue() : 0.0f;
            const float yv = std::isfinite(yController->GetValue()) ? yController->GetValue() : 0.0f;
            const int e = ScaledPointSize();
            const int x = static_cast<int>(static_cast<float>(getWidth() - e) * xv);
            const int y = static_cast<int>(static_cast<float>(getHeight() - e) * (1.0f - yv));
            auto* point = mPoints[static_cast<std::size_t>(c)];
            if (point->getX() == x && point->getY() == y)
                return;
            point->setTopLeftPosition(x, y);
            for (int i = 0; i < GetPointCount(); ++i)
                ConstrainPoint(i, mPoints[static_cast<std::size_t>(i)]->getX(), mPoints[static_cast<std::size_t>(i)]->getY());
            UpdateCurvePaths();
            return;
        }
    if (paramId == mPointCountParamId)
    {
        auto* controller = GetParamController(paramId);
        if (controller == nullptr)
            return;
        const int n = std::min(controller->GetDiscreteIndex(), mMaxPoints);
        if (n <= 1 || n == GetPointCount())
            return;
        ResetPoints();
        for (int i = 0; i < n - 2; ++i)
            AddPoint(1.0f, 1.0f);
        UpdateCurvePaths();
    }
}

void DeprecatedVelocityCurveEditor::PaintContent(juce::Graphics& g)
{
    DeprecatedBasicCurveEditor::PaintContent(g);
    const int count = GetPointCount();
    if (count < 2)
        return;
    const int a = ScaledPointSize();
    const int half = a / 2;
    const float e = static_cast<float>(a) * 0.5f;
    const int h = getHeight();
    for (int k = 0; k < kNoteCount; ++k)
    {
        const int t = mMarkerCountdown[static_cast<std::size_t>(k)];
        if (t <= 0)
            continue;
        const int alpha = static_cast<float>(t) * 0.05f >= 1.0f ? 255 : static_cast<int>(std::lround(static_cast<float>(t) * 12.75f));
        g.setColour(juce::Colour(0x00D3D3D3u).withAlpha(static_cast<uint8_t>(alpha)));
        const int x = static_cast<int>(static_cast<float>(getWidth() - a) * mMarkerVelocity[static_cast<std::size_t>(k)] +
                                       static_cast<float>(half));
        int j = 1;
        while (j < count && !(static_cast<float>(mPoints[static_cast<std::size_t>(j)]->getX()) + e > static_cast<float>(x)))
            ++j;
        if (j >= count)
            j = count - 1;
        const auto* p0 = mPoints[static_cast<std::size_t>(j - 1)];
        const auto* p1 = mPoints[static_cast<std::size_t>(j)];
        const float dx = static_cast<float>(p1->getX() - p0->getX());
        // Two points one above the other: the mark takes the left one's height.
        const float slope = dx != 0.0f ? static_cast<float>(p1->getY() - p0->getY()) / dx : 0.0f;
        const float y = static_cast<float>(p0->getY()) + e + slope * (static_cast<float>(x) - (static_cast<float>(p0->getX()) + e));
        if (y < static_cast<float>(h))
            g.fillRect(juce::Rectangle<float>(static_cast<float>(x), y, 1.0f, static_cast<float>(h) - y));
    }
}

void DeprecatedVelocityCurveEditor::timerCallback()
{
    bool any = false;
    for (auto& t : mMarkerCountdown)
    {
        if (t >= 1 && t <= 20)
            --t;
        any = any || t != 0;
    }
    if (!any)
        stopTimer();
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
