#include "widgets/envelopes/CurveEditor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/CurveWidgetNames.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace CurveEditorNames = CurveWidgetNames::CurveEditor;

void CurveEditor::Register()
{
    ComponentFactory::AddComponent("curve-editor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<CurveEditor> CurveEditor::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const juce::Colour colour = AColour::GetOptionalColourAttribute(std::string(CurveEditorNames::kColor), &node, style, shared)
                                    .value_or(juce::Colour(0xFFFFFFFFu));
    auto editor = std::make_unique<CurveEditor>(name, parameters.ids, parameters.names, colour, shared.mGenerator);
    if (editor->GetCurveParamId() == kNoParam)
        throw CException("Not curve param id for curve-small-view " + name, "jucekorvanelib/src/widgets/CurveSmallView", __LINE__);
    editor->mGlowSize = XMLUtils::ReadFloatAttribute(CurveEditorNames::kGlowSize, &node, style, shared.mNumericConstants, 1.0f, FLT_MAX);
    editor->mAlphaValue = XMLUtils::ReadFloatAttribute(CurveEditorNames::kAlphaValue, &node, style, shared.mNumericConstants, 1.0f, FLT_MAX);
    return editor;
}

CurveEditor::CurveEditor(const std::string& name, const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                         juce::Colour colour, IParameterControllerGenerator* generator)
    : CurveSmallView(name, ids, names, colour, generator), mGesture(*this, *this)
{
    mGesture.onEndedByItself = [this] {
        mPreviewing = false;
        mDrawingLive = false;
    };
    RegisterSlot<void(int)>(std::string(CurveEditorNames::kSetActive), e_void_int, [this](int tool) { mTool = tool; });
    RegisterSlot<void()>(std::string(CurveEditorNames::kUndo), e_void_void, [this] { Undo(); });
    RegisterSlot<void()>(std::string(CurveEditorNames::kRedo), e_void_void, [this] { Redo(); });
}

CurveEditor::~CurveEditor() { mGesture.End(); }

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
    mReady = true;
    // The curve as it starts: the bottom of the undo list.
    UpdateViewFromModel(kNoParam);
}

juce::Point<float> CurveEditor::Normalised(juce::Point<float> pixel) const
{
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    const int px = static_cast<int>(pixel.x);
    const int py = static_cast<int>(pixel.y);
    return {std::clamp(2.0f * static_cast<float>(px) / w - 1.0f, -1.0f, 1.0f), std::clamp(1.0f - 2.0f * static_cast<float>(py) / h, -1.0f, 1.0f)};
}

void CurveEditor::WriteLine(std::vector<float>& samples, juce::Point<float> a, juce::Point<float> b) const
{
    if (b.x < a.x)
        std::swap(a, b);
    const int from = SampleIndexOf(a.x);
    const int to = SampleIndexOf(b.x);
    const float run = (b.x - a.x) * mHalfRange;
    for (int t = from; t <= to && t < static_cast<int>(samples.size()); ++t)
        // A stroke of one sample (no run) takes its start's value, never a division by zero.
        samples[static_cast<std::size_t>(t)] =
            std::clamp(run > 0.0f ? a.y + static_cast<float>(t - from) * (b.y - a.y) / run : a.y, -1.0f, 1.0f);
}

void CurveEditor::Commit(const std::vector<float>& samples, bool asOwnGesture)
{
    if (mCurveParamId == kNoParam || samples.empty())
        return;
    IParameterController* controller = GetParamController(mCurveParamId);
    if (asOwnGesture || !mGesture.IsOpen())
    {
        controller->BeginEdit();
        controller->SetData(samples.data(), samples.size() * sizeof(float), asOwnGesture);
        controller->EndEdit();
        return;
    }
    controller->SetData(samples.data(), samples.size() * sizeof(float), false);
}

void CurveEditor::PushSnapshot()
{
    std::vector<float> samples;
    if (!ReadCurve(samples))
        return;
    if (!mUndo.empty() && mUndo.back() == samples)
        return;
    mUndo.push_back(std::move(samples));
    if (mUndo.size() > kHistory)
        mUndo.pop_front();
    // A new edit: what was undone cannot be redone any more.
    mRedo.clear();
}

void CurveEditor::Undo()
{
    if (mUndo.size() <= 1)
        return;
    mUndoRedoApplying = true;
    std::vector<float> current = std::move(mUndo.back());
    mUndo.pop_back();
    mRedo.push_back(std::move(current));
    if (mRedo.size() > kHistory)
        mRedo.pop_front();
    Commit(mUndo.back(), true);
    mUndoRedoApplying = false;
}

void CurveEditor::Redo()
{
    if (mRedo.empty())
        return;
    mUndoRedoApplying = true;
    std::vector<float> next = std::move(mRedo.back());
    mRedo.pop_back();
    Commit(next, true);
    mUndo.push_back(std::move(next));
    if (mUndo.size() > kHistory)
        mUndo.pop_front();
    mUndoRedoApplying = false;
}

void CurveEditor::RebuildEditorPaths()
{
    mCurvePath.clear();
    mFillPath.clear();
    mPreviewPath.clear();
    std::vector<float> samples;
    if (!ReadCurve(samples))
        return;
    mCurve = samples;
    const int n = mSampleCount;
    mWorkBuffer.resize(static_cast<std::size_t>(n), 0.0f);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    auto x = [&](int k) { return static_cast<float>(k) * w / static_cast<float>(n); };
    const int i = SampleIndexOf(mStrokeMinX);
    const int e = SampleIndexOf(mStrokeMaxX);
    float lastY = YOf(samples.front());
    mCurvePath.startNewSubPath(0.0f, lastY);
    mFillPath.startNewSubPath(0.0f, h / 2.0f);
    for (int k = 0; k <= i && k < n; ++k)
    {
        lastY = YOf(samples[static_cast<std::size_t>(DisplayedIndex(k))]);
        mCurvePath.lineTo(x(k), lastY);
        mFillPath.lineTo(x(k), lastY);
    }
    mPreviewPath.startNewSubPath(x(i), lastY);
    if ((mPreviewing || mTool == kExponentialReleased) && i < e)
        for (int k = i + 1; k <= e && k < n; ++k)
        {
            lastY = YOf(mWorkBuffer[static_cast<std::size_t>(DisplayedIndex(k))]);
            mPreviewPath.lineTo(x(k), lastY);
            mFillPath.lineTo(x(k), lastY);
        }
    mCurvePath.startNewSubPath(x(e), lastY);
    for (int k = e + 1; k < n; ++k)
    {
        lastY = YOf(samples[static_cast<std::size_t>(DisplayedIndex(k))]);
        mCurvePath.lineTo(x(k), lastY);
        mFillPath.lineTo(x(k), lastY);
    }
    mFillPath.lineTo(w, h / 2.0f);
}

void CurveEditor::UpdateViewFromModel(uint32_t)
{
    RunWidgetGuarded("curve-editor", GetComponentName(), "refresh", [&] {
        ReadQuantization();
        RebuildEditorPaths();
        std::vector<float> samples;
        if (ReadCurve(samples))
            UpdateRemanence(samples);
        if (!mDrawingLive && !mUndoRedoApplying)
            PushSnapshot();
        repaint();
    });
}

void CurveEditor::UpdateLayout()
{
    CurveSmallView::UpdateLayout();
    if (!mReady)
        return;
    ReadQuantization();
    std::vector<float> samples;
    if (ReadCurve(samples))
        UpdateRemanence(samples);
    RebuildEditorPaths();
}

void CurveEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    if (!IsEnabledWithAncestors())
        return;
    mLastPos = mPressPos = Normalised(e.position);
    if (mTool == kExponentialReleased)
        mTool = kExponential;
    mGesture.Begin({mCurveParamId});
}

void CurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (!IsEditingAllowed() || !mGesture.IsOpen() || mCurve.empty() || static_cast<int>(mCurve.size()) != mSampleCount)
        return;
    RunWidgetGuarded("curve-editor", GetComponentName(), "stroke", [&] {
        const juce::Point<float> p = Normalised(e.position);
        const juce::Point<float> low = mPressPos.x <= p.x ? mPressPos : p;
        const juce::Point<float> high = mPressPos.x <= p.x ? p : mPressPos;
        mStrokeMinX = low.x;
        mStrokeMinY = low.y;
        mStrokeMaxX = high.x;
        mStrokeMaxY = high.y;
        const int s = SampleIndexOf(low.x);
        const int last = SampleIndexOf(high.x);
        const float span = static_cast<float>(last - s);
        auto work = [&](int t) -> float& { return mWorkBuffer[static_cast<std::size_t>(t)]; };
        switch (mTool)
        {
        case kPencil:
        case kEraser:
            mStrokeMinX = mStrokeMaxX = 0.0f;
            if (mLastPos.x != p.x)
            {
                std::vector<float> edited = mCurve;
                if (mTool == kPencil)
                    WriteLine(edited, mLastPos, p);
                else
                    for (int t = SampleIndexOf(std::min(mLastPos.x, p.x)); t <= SampleIndexOf(std::max(mLastPos.x, p.x)); ++t)
                        edited[static_cast<std::size_t>(t)] = 0.0f;
                mDrawingLive = true;
                Commit(edited, false);
                mLastPos = p;
            }
            break;
        case kLine:
            mPreviewing = true;
            WriteLine(mWorkBuffer, low, high);
            break;
        case kExponential:
        case kExponentialReleased:
        {
            mPreviewing = true;
            const float k = mCurvature;
            const float denominator = -std::expm1(-k);
            for (int t = s; t <= last; ++t)
                work(t) = span > 0.0f && denominator != 0.0f
                              ? p.y * -std::expm1(-k * static_cast<float>(t - s) / span) / denominator
                              : p.y;
            break;
        }
        case kSine:
            mPreviewing = true;
            for (int t = s; t <= last; ++t)
                work(t) = span > 0.0f ? std::sin(6.2831855f * static_cast<float>(t - s) / span) * p.y : 0.0f;
            break;
        case kNoise:
        {
            mPreviewing = true;
            uint32_t generator = static_cast<uint32_t>(mNoiseSeed);
            for (int t = s; t <= last; ++t)
            {
                const auto g = static_cast<int32_t>(generator);
                work(t) = std::clamp(mCurve[static_cast<std::size_t>(t)] + static_cast<float>(g) * p.y * 1e-10f, -1.0f, 1.0f);
                generator = generator * 196314165u + 907633515u;
            }
            mNoiseSeed = static_cast<int32_t>(generator);
            break;
        }
        case kSquare:
        {
            mPreviewing = true;
            const float centre = static_cast<float>(s) + span * 0.5f;
            for (int t = s; t <= last; ++t)
                work(t) = static_cast<float>(t) < centre ? -p.y : p.y;
            break;
        }
        default: break;
        }
        RebuildEditorPaths();
        repaint();
    });
}

void CurveEditor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    RunWidgetGuarded("curve-editor", GetComponentName(), "release", [&] {
        if (IsEditingAllowed() && mGesture.IsOpen() && !mCurve.empty() && static_cast<int>(mCurve.size()) == mSampleCount)
        {
            std::vector<float> edited = mCurve;
            if (mPreviewing)
                for (int t = SampleIndexOf(mStrokeMinX) + 1; t <= SampleIndexOf(mStrokeMaxX); ++t)
                    edited[static_cast<std::size_t>(t)] = std::clamp(mWorkBuffer[static_cast<std::size_t>(t)], -1.0f, 1.0f);
            if (mTool == kExponential)
                mTool = kExponentialReleased;
            mStrokeMinX = mStrokeMaxX = mStrokeMinY = mStrokeMaxY = 0.0f;
            mLastPos = {};
            mPreviewing = false;
            if (edited != mCurve)
                Commit(edited, false);
            mDrawingLive = false;
            PushSnapshot();
            RebuildEditorPaths();
            repaint();
        }
    });
    // Whatever was ignored above, the stroke's gesture ends here.
    mPreviewing = false;
    mDrawingLive = false;
    mGesture.End();
}

void CurveEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float s = EnvelopeDrawing::ReferenceScale(getHeight(), mReferenceHeight);
    if (IsEnabledWithAncestors())
    {
        EnvelopeDrawing::DrawGlowingPath(*this, g, mCurvePath, mMainColour, 3.0f * s, mGlowSize * 50.0f * s);
        g.setColour(mMainColour.withAlpha(EnvelopeDrawing::AlphaOf(mAlphaValue * 0.3f)));
        g.fillPath(mFillPath);
        EnvelopeDrawing::DrawGlowingPath(*this, g, mPreviewPath, mPreviewColour, 3.0f * s, mGlowSize * 50.0f * s);
        g.setColour(mLightColour);
        g.fillPath(mHeadPath);
        EnvelopeDrawing::DrawGlowingPath(*this, g, mHeadPath, mLightColour, 3.0f * s, mGlowSize * 50.0f * s);
        float alpha = 255.0f;
        for (const auto& trail : mTrailPaths)
        {
            g.setColour(mLightColour.withAlpha(static_cast<uint8_t>(std::nearbyint(alpha))));
            g.strokePath(trail, juce::PathStrokeType(6.0f * s));
            alpha *= 0.8f;
        }
    }
    else
    {
        g.setColour(mMainColour.withAlpha(static_cast<uint8_t>(0x0D)));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * s));
        g.fillPath(mFillPath);
    }
}

} // namespace Korvane::JuceKorvaneLib
