#include "widgets/envelopes/BasicCurveEditor.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/CurveWidgetNames.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace PointCurveNames = CurveWidgetNames::BasicCurveEditor;

namespace
{
constexpr int kCurvePointSize = 26;
constexpr int kDefaultCurvePointSize = 50;
constexpr float kStep127 = 0.007874016f;

/// An integer attribute of the element itself (no style), `absent` when it has none.
int OwnInt(const rapidxml::xml_node<char>& node, std::string_view name, int absent)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, nullptr);
    return attribute != nullptr ? static_cast<int>(std::strtol(XMLUtils::AttributeText(attribute).c_str(), nullptr, 10)) : absent;
}
} // namespace

// ---- The basic editor ------------------------------------------------------------------------------

void BasicCurveEditor::Register()
{
    ComponentFactory::AddComponent("basiccurveeditor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<BasicCurveEditor> BasicCurveEditor::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           SShared&)
{
    auto editor = std::make_unique<BasicCurveEditor>(name);
    editor->ReadCurveAttributes(node);
    return editor;
}

BasicCurveEditor::BasicCurveEditor(const std::string& name) : SmartComponent(name)
{
    mCurvePath.setUsingNonZeroWinding(true);
    mFillPath.setUsingNonZeroWinding(true);
}

BasicCurveEditor::~BasicCurveEditor()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

void BasicCurveEditor::ReadCurveAttributes(const rapidxml::xml_node<char>& node)
{
    mFirstXAxisFixed = OwnInt(node, PointCurveNames::kFirstxaxisfixed, 0) == 1;
    mLastXAxisFixed = OwnInt(node, PointCurveNames::kLastxaxisfixed, 0) == 1;
    mGapSize = OwnInt(node, PointCurveNames::kGapSize, 0);
}

juce::Point<int> BasicCurveEditor::CentreOf(int i) const
{
    const DraggablePoint* p = GetPointAt(i);
    return p != nullptr ? juce::Point<int>(p->getX() + p->getWidth() / 2, p->getY() + p->getWidth() / 2) : juce::Point<int>();
}

void BasicCurveEditor::SetRelativeCentre(DraggablePoint& point, juce::Point<int> centre)
{
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({static_cast<float>(centre.x) / static_cast<float>(getWidth()),
                                   static_cast<float>(centre.y) / static_cast<float>(getHeight())});
    point.setBounds(static_cast<int>(static_cast<float>(centre.x) - static_cast<float>(point.getWidth()) * 0.5f),
                    static_cast<int>(static_cast<float>(centre.y) - static_cast<float>(point.getWidth()) * 0.5f),
                    point.getWidth(), point.getHeight());
}

int BasicCurveEditor::AddPoint(float x, float y)
{
    const int n = GetPointCount();
    auto point = std::make_unique<DraggablePoint>(GetComponentName() + std::to_string(n), this, n, juce::Point<int>(),
                                                  kCurvePointSize);
    const int side = mReferenceHeight > 0 ? mPointSize * getHeight() / mReferenceHeight : mPointSize;
    point->setSize(std::max(1, side), std::max(1, side));
    SetRelativeCentre(*point, {static_cast<int>(x), static_cast<int>(y)});
    point->SetImage("bg-image", GetImagePathOf("bg-image"), true);
    point->SetImage("bg-image-hover", GetImagePathOf("bg-image-hover"), true);
    addAndMakeVisible(*point);
    int at = n;
    for (int i = 0; i < n; ++i)
        if (CentreOf(i).x > static_cast<int>(x))
        {
            at = i;
            break;
        }
    mPoints.insert(mPoints.begin() + at, std::move(point));
    for (int i = 0; i < GetPointCount(); ++i)
        mPoints[static_cast<std::size_t>(i)]->SetIndex(i);
    return at;
}

void BasicCurveEditor::RemovePoint(int index)
{
    if (index <= 0 || index >= GetPointCount() - 1)
        return;
    removeChildComponent(mPoints[static_cast<std::size_t>(index)].get());
    mPoints.erase(mPoints.begin() + index);
    for (int i = 0; i < GetPointCount(); ++i)
        mPoints[static_cast<std::size_t>(i)]->SetIndex(i);
    if (mDragIndex >= GetPointCount())
        mDragIndex = -1;
    UpdateCurvePaths();
}

void BasicCurveEditor::ConstrainPoint(int i, int x, int y)
{
    const int count = GetPointCount();
    if (i < 0 || i >= count)
        return;
    const int w = getWidth();
    int low = 0;
    int high = 0;
    if (i == 0)
        high = mFirstXAxisFixed || count < 2 ? 0 : CentreOf(1).x;
    else if (i == count - 1)
    {
        high = w;
        low = mLastXAxisFixed ? w : CentreOf(i - 1).x;
    }
    else
    {
        low = CentreOf(i - 1).x;
        high = CentreOf(i + 1).x;
    }
    x = std::min(high, std::max(low, x));
    y = std::min(getHeight(), std::max(0, y));
    SetRelativeCentre(*mPoints[static_cast<std::size_t>(i)], {x, y});
}

void BasicCurveEditor::ResetPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
    mDragIndex = -1;
    AddPoint(0.0f, static_cast<float>(getHeight()));
    AddPoint(static_cast<float>(getWidth()), 0.0f);
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, CentreOf(i).x, CentreOf(i).y);
    UpdateCurvePaths();
}

void BasicCurveEditor::UpdateCurvePaths()
{
    const int m = GetPointCount();
    if (m < 1)
        return;
    std::vector<juce::Point<int>> centres;
    for (int i = 0; i < m; ++i)
        centres.push_back(CentreOf(i));
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    juce::Path curve;
    curve.setUsingNonZeroWinding(true);
    if (mGapSize <= 0)
    {
        curve.startNewSubPath(centres.front().toFloat());
        for (int i = 1; i < m; ++i)
            curve.lineTo(centres[static_cast<std::size_t>(i)].toFloat());
    }
    else
    {
        const float gap = std::floor(static_cast<float>(mGapSize * getHeight()) / static_cast<float>(std::max(1, mReferenceHeight)));
        if (m < 2)
            return;
        for (int i = 0; i + 1 < m; ++i)
        {
            const juce::Point<float> a = centres[static_cast<std::size_t>(i)].toFloat();
            const juce::Point<float> b = centres[static_cast<std::size_t>(i) + 1].toFloat();
            const juce::Point<float> d = b - a;
            const float length = d.getDistanceFromOrigin();
            if (length == 0.0f)
                continue;
            const juce::Point<float> u = d * gap * (1.0f / length);
            curve.startNewSubPath(static_cast<float>(static_cast<int>(a.x + u.x)), static_cast<float>(static_cast<int>(a.y + u.y)));
            curve.lineTo(static_cast<float>(static_cast<int>(b.x - u.x)), static_cast<float>(static_cast<int>(b.y - u.y)));
        }
        if (curve.isEmpty())
            return;
    }
    mCurvePath.swapWithPath(curve);
    mFillPath.clear();
    mFillPath.startNewSubPath(0.0f, h);
    mFillPath.lineTo(0.0f, static_cast<float>(centres.front().y));
    for (const auto& c : centres)
        mFillPath.lineTo(c.toFloat());
    mFillPath.lineTo(w, static_cast<float>(centres.back().y));
    mFillPath.lineTo(w, h);
    repaint();
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    mLastBounds = getBounds();
    const juce::Image image = GetImage("bg-image");
    mPointSize = image.isValid() ? image.getWidth() : kDefaultCurvePointSize;
    ResetPoints();
}

void BasicCurveEditor::UpdateLayout()
{
    if (mPoints.empty())
        return;
    int side = static_cast<int>(static_cast<float>(mPointSize) * static_cast<float>(getHeight()) / static_cast<float>(std::max(1, mReferenceHeight)));
    if (side % 2 != 0)
        ++side;
    const float sx = mLastBounds.getWidth() > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mLastBounds.getWidth()) : 1.0f;
    const float sy = mLastBounds.getHeight() > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mLastBounds.getHeight()) : 1.0f;
    for (int i = 0; i < GetPointCount(); ++i)
    {
        const juce::Point<int> c = CentreOf(i);
        auto& point = *mPoints[static_cast<std::size_t>(i)];
        point.setSize(std::max(1, side), std::max(1, side));
        SetRelativeCentre(point, {static_cast<int>(static_cast<float>(c.x) * sx), static_cast<int>(static_cast<float>(c.y) * sy)});
    }
    mLastBounds = getBounds();
    for (int i = 0; i < GetPointCount(); ++i)
        ConstrainPoint(i, CentreOf(i).x, CentreOf(i).y);
    UpdateCurvePaths();
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    // A popup click on the empty area adds nothing: it would remove what it added.
    if (!IsEnabledWithAncestors() || !e.mods.isLeftButtonDown() || PointerModifiers::IsPopupClick(e.mods)
        || GetPointCount() >= mMaxPoints)
        return;
    RunWidgetGuarded("curve editor", GetComponentName(), "add", [&] {
        mDragIndex = AddPoint(e.position.x, e.position.y);
        auto& point = *mPoints[static_cast<std::size_t>(mDragIndex)];
        point.mouseDown(e.getEventRelativeTo(&point));
        for (int i = 0; i < GetPointCount(); ++i)
            ConstrainPoint(i, CentreOf(i).x, CentreOf(i).y);
        UpdateCurvePaths();
    });
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (DraggablePoint* point = GetPointAt(mDragIndex))
        point->mouseDrag(e.getEventRelativeTo(point));
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    mDragIndex = -1;
}

void BasicCurveEditor::OnPointDragged(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent& e)
{
    mPress.Drag(e);
    if (index < 0 || index >= GetPointCount())
        return;
    ConstrainPoint(index, position.x, position.y);
    UpdateCurvePaths();
    PointsEdited();
}

void BasicCurveEditor::OnPointMouseDown(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& e)
{
    mPress.Press(e);
    // The removal waits for the release: a press that becomes a drag keeps the point.
    mRemovePending = mPress.IsPopupPress() && index < GetPointCount() ? index : -1;
}

void BasicCurveEditor::OnPointMouseUp(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent&)
{
    const bool remove = mRemovePending == index && !mPress.BecameDrag();
    mRemovePending = -1;
    mPress.Release();
    if (!remove)
        return;
    const int before = GetPointCount();
    RemovePoint(index);
    UpdateCurvePaths();
    if (GetPointCount() != before)
        PointsEdited();
}

void BasicCurveEditor::PaintContent(juce::Graphics& g)
{
    EnvelopeDrawing::DrawCurveOverFill(*this, g, mCurvePath, mFillPath, mForegroundColour,
                                       EnvelopeDrawing::ReferenceScale(getHeight(), mReferenceHeight));
}

// ---- The velocity editor ----------------------------------------------------------------------------

void VelocityCurveEditor::Register()
{
    ComponentFactory::AddComponent("velocitycurveeditor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<VelocityCurveEditor> VelocityCurveEditor::Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const std::size_t after = parameters.ids.size() > static_cast<std::size_t>(kCountPosition + 1)
                                  ? parameters.ids.size() - static_cast<std::size_t>(kCountPosition + 1)
                                  : 0;
    if (parameters.ids.size() < static_cast<std::size_t>(kCountPosition + 3) || after % 2 != 0)
        throw CException("Velocity curve editor - Wrong number of curve parameters",
                         "jucekorvanelib/src/widgets/VelocityCurveEditor", __LINE__);
    auto editor = std::make_unique<VelocityCurveEditor>(name, shared.mGenerator, parameters.ids);
    editor->ReadCurveAttributes(node);
    return editor;
}

VelocityCurveEditor::VelocityCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& paramIds)
    : BasicCurveEditor(name), IViewControlled(generator, paramIds, this), mGesture(*this, *this)
{
    for (int n = 0; n < kNotes; ++n)
        mNoteParamIds[static_cast<std::size_t>(n)] = paramIds[static_cast<std::size_t>(n)];
    mPointCountParamId = paramIds[static_cast<std::size_t>(kCountPosition)];
    for (std::size_t i = kCountPosition + 1; i + 1 < paramIds.size(); i += 2)
        mPointParamIds.emplace_back(paramIds[i], paramIds[i + 1]);
    mMaxPoints = static_cast<int>(mPointParamIds.size());
    mGesture.onEndedByItself = [this] {
        mDragIndex = -1;
        mRemovePending = -1;
    };
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    stopTimer();
    mGesture.End();
}

float VelocityCurveEditor::QuantisedX(int x, int width)
{
    if (width <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(std::lround(static_cast<float>(x) * 127.0f / static_cast<float>(width))) * kStep127, 0.0f, 1.0f);
}

float VelocityCurveEditor::QuantisedY(int y, int height)
{
    if (height <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(std::lround(127.0f - static_cast<float>(y) * 127.0f / static_cast<float>(height))) * kStep127,
                      0.0f, 1.0f);
}

void VelocityCurveEditor::WriteAt(uint32_t id, float value)
{
    IParameterController* controller = nullptr;
    for (const auto& entry : mEntries)
        if (entry.paramId == id && entry.controller != nullptr)
            controller = entry.controller.get();
    if (controller == nullptr)
        return;
    if (mGesture.IsOpen())
    {
        mGesture.Add({id});
        controller->SetValue(false, value);
        return;
    }
    controller->BeginEdit();
    controller->SetValue(false, value);
    controller->EndEdit();
}

void VelocityCurveEditor::WriteCurveToParameters()
{
    const int count = GetPointCount();
    const IParameterController* countController = nullptr;
    for (const auto& entry : mEntries)
        if (entry.paramId == mPointCountParamId)
            countController = entry.controller.get();
    const int items = countController != nullptr ? countController->GetNbDiscreteValues() : 0;
    // One rule with the reading: the count is the parameter's list index.
    WriteAt(mPointCountParamId, items > 0 ? DiscreteIndexToValue(count, items)
                                          : (mMaxPoints > 0 ? static_cast<float>(count) / static_cast<float>(mMaxPoints) : 0.0f));
    for (int k = 0; k < count && k < static_cast<int>(mPointParamIds.size()); ++k)
    {
        const juce::Point<int> c = CentreOf(k);
        WriteAt(mPointParamIds[static_cast<std::size_t>(k)].first, QuantisedX(c.x, getWidth()));
        WriteAt(mPointParamIds[static_cast<std::size_t>(k)].second, QuantisedY(c.y, getHeight()));
    }
}

void VelocityCurveEditor::OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e)
{
    if (!mGesture.IsOpen())
        return;
    BasicCurveEditor::OnPointDragged(point, index, position, e);
    WriteCurveToParameters();
}

void VelocityCurveEditor::OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e)
{
    if (!mGesture.IsOpen())
        mGesture.Begin({});
    BasicCurveEditor::OnPointMouseDown(point, index, position, e);
}

void VelocityCurveEditor::OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e)
{
    const int before = GetPointCount();
    BasicCurveEditor::OnPointMouseUp(point, index, position, e);
    if (GetPointCount() != before && mGesture.IsOpen())
        WriteCurveToParameters();
    mGesture.End();
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    mGesture.Begin({});
    BasicCurveEditor::mouseDown(e);
    if (e.mods.isLeftButtonDown() && !PointerModifiers::IsPopupClick(e.mods))
        WriteCurveToParameters();
}

void VelocityCurveEditor::mouseUp(const juce::MouseEvent& e)
{
    BasicCurveEditor::mouseUp(e);
    mGesture.End();
}

void VelocityCurveEditor::UpdateAfterChildrenLoading()
{
    BasicCurveEditor::UpdateAfterChildrenLoading();
    UpdateViewFromModel(mPointCountParamId);
    for (const auto& [x, y] : mPointParamIds)
    {
        UpdateViewFromModel(x);
        UpdateViewFromModel(y);
    }
}

void VelocityCurveEditor::UpdateViewFromModel(uint32_t paramId)
{
    RunWidgetGuarded("velocitycurveeditor", GetComponentName(), "refresh", [&] {
        auto value = [this](uint32_t id) {
            for (const auto& entry : mEntries)
                if (entry.paramId == id && entry.controller != nullptr)
                {
                    const float v = entry.controller->GetValue();
                    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
                }
            return 0.0f;
        };
        if (const auto note = std::find(mNoteParamIds.begin(), mNoteParamIds.end(), paramId); note != mNoteParamIds.end())
        {
            const float v = value(paramId);
            if (v > 0.0f && v <= 1.0f)
            {
                const auto n = static_cast<std::size_t>(note - mNoteParamIds.begin());
                mMarkerCountdown[n] = kMarkerTicks;
                mMarkerVelocity[n] = v;
                startTimer(60);
            }
            return;
        }
        for (std::size_t p = 0; p < mPointParamIds.size(); ++p)
            if (mPointParamIds[p].first == paramId || mPointParamIds[p].second == paramId)
            {
                const int k = static_cast<int>(p);
                const int count = GetPointCount();
                if (k >= count)
                    return;
                float x = value(mPointParamIds[p].first);
                const float y = value(mPointParamIds[p].second);
                if (k == 0)
                    x = 0.0f;
                else if (k == count - 1)
                    x = 1.0f;
                const juce::Point<int> target(static_cast<int>(static_cast<float>(getWidth()) * x),
                                              static_cast<int>(static_cast<float>(getHeight()) * (1.0f - y)));
                if (CentreOf(k) == target)
                    return;
                SetRelativeCentre(*mPoints[p], target);
                UpdateCurvePaths();
                return;
            }
        if (paramId != mPointCountParamId || paramId == kNoParam)
            return;
        int n = 0;
        for (const auto& entry : mEntries)
            if (entry.paramId == paramId && entry.controller != nullptr)
                n = entry.controller->GetDiscreteIndex();
        if (n < 2)
            return;
        if (n > static_cast<int>(mPointParamIds.size()))
        {
            KLOG("parameters", kLogWarning, GetComponentName(), ": ", n, " velocity points in the model, ",
                 mPointParamIds.size(), " pairs: ", mPointParamIds.size(), " shown");
            n = static_cast<int>(mPointParamIds.size());
        }
        if (n == GetPointCount())
            return;
        for (auto& point : mPoints)
            removeChildComponent(point.get());
        mPoints.clear();
        mDragIndex = -1;
        for (int k = 0; k < n; ++k)
            AddPoint(static_cast<float>(static_cast<int>(static_cast<float>(getWidth()) * value(mPointParamIds[static_cast<std::size_t>(k)].first))),
                     static_cast<float>(static_cast<int>(static_cast<float>(getHeight()) *
                                                         (1.0f - value(mPointParamIds[static_cast<std::size_t>(k)].second)))));
        for (int k = 0; k < GetPointCount(); ++k)
            ConstrainPoint(k, CentreOf(k).x, CentreOf(k).y);
        UpdateCurvePaths();
    });
}

void VelocityCurveEditor::timerCallback()
{
    int sum = 0;
    for (int& countdown : mMarkerCountdown)
    {
        if (countdown < kMarkerTicks + 1)
            countdown = std::max(countdown - 1, 0);
        sum += countdown;
    }
    if (sum <= 0)
        stopTimer();
    repaint();
}

void VelocityCurveEditor::PaintContent(juce::Graphics& g)
{
    BasicCurveEditor::PaintContent(g);
    const int count = GetPointCount();
    if (count < 2)
        return;
    const int h = getHeight();
    const int s = h * mPointSize / std::max(1, mReferenceHeight);
    const float half = static_cast<float>(s / 2);
    for (int n = 0; n < kNotes; ++n)
    {
        const int t = mMarkerCountdown[static_cast<std::size_t>(n)];
        if (t <= 0)
            continue;
        g.setColour(juce::Colour(211, 211, 211).withAlpha(EnvelopeDrawing::AlphaOf(static_cast<float>(t) * 0.05f)));
        const float mx = static_cast<float>(static_cast<int>(static_cast<float>(getWidth() - s) * mMarkerVelocity[static_cast<std::size_t>(n)] + half));
        int j = count - 2;
        for (int i = 0; i <= count - 2; ++i)
            if (mx < static_cast<float>(CentreOf(i + 1).x))
            {
                j = i;
                break;
            }
        const juce::Point<float> a = CentreOf(j).toFloat();
        const juce::Point<float> b = CentreOf(j + 1).toFloat();
        const float my = a.x == b.x ? a.y : a.y + (b.y - a.y) * (mx - a.x) / (b.x - a.x);
        if (my < static_cast<float>(h))
            g.fillRect(mx, my, 1.0f, static_cast<float>(h) - my);
    }
}

} // namespace Korvane::JuceKorvaneLib
