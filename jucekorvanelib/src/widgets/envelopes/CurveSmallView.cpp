#include "widgets/envelopes/CurveSmallView.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/CurveWidgetNames.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace SmallViewNames = CurveWidgetNames::CurveSmallView;

namespace
{
constexpr const char* kSmallViewSource = "jucekorvanelib/src/widgets/CurveSmallView";
constexpr int kQuantSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
} // namespace

void CurveSmallView::Register()
{
    ComponentFactory::AddComponent("curve-small-view", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<CurveSmallView> CurveSmallView::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const juce::Colour colour = AColour::GetOptionalColourAttribute(std::string(SmallViewNames::kColor), &node, style, shared)
                                    .value_or(juce::Colour(0xFFFFFFFFu));
    auto view = std::make_unique<CurveSmallView>(name, parameters.ids, parameters.names, colour, shared.mGenerator);
    if (view->mCurveParamId == kNoParam)
        throw CException("Not curve param id for curve-small-view " + name, kSmallViewSource, __LINE__);
    return view;
}

CurveSmallView::CurveSmallView(const std::string& name, const std::vector<uint32_t>& ids,
                               const std::vector<std::string>& names, juce::Colour colour,
                               IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mMainColour(colour),
      mLightColour(LightenedTowardsWhite(colour))
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        const auto& entry = mEntries[i];
        std::string role = i < names.size() ? names[i] : std::string();
        if (role.empty() && entry.controller != nullptr)
            role = entry.controller->GetName();
        const auto& roles = SmallViewNames::kRoles;
        if (role == roles[0])
            mCurveParamId = entry.paramId;
        else if (role == roles[1])
            mTrackingParamId = entry.paramId;
        else if (role == roles[2])
            mRemanenceParamId = entry.paramId;
        else if (role == roles[3])
            mQuantizationParamId = entry.paramId;
        else if (role == roles[4])
            mActiveParamId = entry.paramId;
        else
            KLOG("parameters", kLogError, SmallViewNames::kInvalidParamName, " ", role);
    }
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    if (mCurveParamId == kNoParam)
        throw CException("Not curve param id for curve-small-view " + GetComponentName(), kSmallViewSource, __LINE__);
    const auto* curve = GetParamController(mCurveParamId);
    mSampleCount = static_cast<int>(curve->GetDataSize() / 4);
    mHalfRange = static_cast<float>(mSampleCount - 1) * 0.5f;
    if (mRemanenceParamId != kNoParam)
        mTrailLength = static_cast<int>(static_cast<float>(GetParamController(mRemanenceParamId)->GetDataSize()) * 0.0078125f);
    if (mTrackingParamId != kNoParam)
    {
        mTrackAges.assign(static_cast<std::size_t>(std::max(0, mSampleCount)), 0);
        mTrackLastIndex = 0;
    }
    mReferenceHeight = getHeight();
}

bool CurveSmallView::IsCurveParamDataValid()
{
    if (mCurveParamId == kNoParam)
        return false;
    const auto* controller = GetParamController(mCurveParamId);
    const auto [data, size] = controller->GetData();
    if (data == nullptr)
    {
        KLOG("parameters", kLogError, "Data not found for parameter");
        return false;
    }
    if (size <= 3 || static_cast<int>(size / 4) != mSampleCount)
    {
        KLOG("parameters", kLogError, "Data number incorrect ", controller->GetName());
        return false;
    }
    return true;
}

bool CurveSmallView::ReadCurve(std::vector<float>& samples)
{
    samples.clear();
    if (!IsCurveParamDataValid())
        return false;
    const void* data = GetParamController(mCurveParamId)->GetData().first;
    samples.resize(static_cast<std::size_t>(mSampleCount));
    std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    for (float& v : samples)
        v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    return true;
}

void CurveSmallView::ReadQuantization()
{
    if (mQuantizationParamId == kNoParam)
        return;
    const int index = GetParamController(mQuantizationParamId)->GetDiscreteIndex();
    mQuantSteps = index >= 1 && index <= 7 ? kQuantSteps[index] : 0;
}

int CurveSmallView::DisplayedIndex(int k) const
{
    if (mQuantSteps <= 0)
        return k;
    const float f = 48.0f / static_cast<float>(mQuantSteps);
    const int step = std::max(1, static_cast<int>(f));
    return std::clamp(static_cast<int>(static_cast<float>(k / step) * f), 0, std::max(0, mSampleCount - 1));
}

float CurveSmallView::YOf(float value) const
{
    const int h = getHeight();
    int y = EnvelopeDrawing::Pixel((0.5f - value * 0.5f) * static_cast<float>(h));
    if (y < 1)
        y = 0;
    return static_cast<float>(std::min(y, h));
}

int CurveSmallView::SampleIndexOf(float x) const
{
    if (mSampleCount <= 0 || !std::isfinite(x))
        return 0;
    return std::clamp(static_cast<int>(std::lround((x + 1.0f) * mHalfRange)), 0, mSampleCount - 1);
}

std::pair<int, int> CurveSmallView::DecodeTracking(float v) const
{
    int direction = 0;
    float p = v;
    if (v > 50.0f)
    {
        direction = 1;
        p = v - 100.0f;
    }
    else if (v < -50.0f)
    {
        direction = -1;
        p = v + 100.0f;
    }
    // A position off the curve (or not a number) is kept on it.
    return {direction, SampleIndexOf(std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f)};
}

juce::Colour CurveSmallView::TrackColourOfAge(int age) const
{
    return mMainColour.withAlpha(EnvelopeDrawing::AlphaOf(1.0f - static_cast<float>(age) * 0.01f));
}

void CurveSmallView::UpdateRemanence(const std::vector<float>& samples)
{
    mHeadPath.clear();
    mTrailPaths.assign(static_cast<std::size_t>(std::max(0, mTrailLength)), juce::Path());
    if (mRemanenceParamId == kNoParam || mTrailLength <= 0 || samples.empty())
        return;
    const auto [data, size] = GetParamController(mRemanenceParamId)->GetData();
    if (data == nullptr)
    {
        KLOG("parameters", kLogError, "Data not found for parameter");
        return;
    }
    const std::size_t entries = std::min(size / 4, static_cast<std::size_t>(kRecords * mTrailLength));
    std::vector<float> positions(entries);
    std::memcpy(positions.data(), data, entries * sizeof(float));
    const float s = EnvelopeDrawing::ReferenceScale(getHeight(), mReferenceHeight);
    const float w = static_cast<float>(getWidth());
    const float n = static_cast<float>(mSampleCount);
    auto valid = [this](float p) { return std::isfinite(p) && p >= 0.0f && p < static_cast<float>(mSampleCount); };
    auto yAt = [&](int j) { return YOf(samples[static_cast<std::size_t>(DisplayedIndex(j))]); };
    for (int r = 0; r < kRecords; ++r)
    {
        const std::size_t base = static_cast<std::size_t>(r * mTrailLength);
        if (base >= entries)
            break;
        const float newest = positions[base];
        if (newest == 0.0f || newest == -1.0f || !valid(newest))
            continue;
        int j = static_cast<int>(newest);
        const float cx = static_cast<float>(j) * w / n;
        const float cy = yAt(j);
        const float radius = 8.0f * s;
        mHeadPath.addEllipse(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
        for (int a = 1; a < mTrailLength && base + static_cast<std::size_t>(a) < entries; ++a)
        {
            const float older = positions[base + static_cast<std::size_t>(a)];
            // An engine position off the curve ends this record's trail.
            if (!valid(older))
                break;
            const int o = static_cast<int>(older);
            juce::Path& trail = mTrailPaths[static_cast<std::size_t>(a)];
            if (j < o)
                trail.startNewSubPath(static_cast<float>(o), yAt(o));
            else
            {
                trail.startNewSubPath(static_cast<float>(j), yAt(j));
                for (int t = j; t >= o; --t)
                    trail.lineTo(static_cast<float>(t), yAt(t));
            }
            j = o;
        }
    }
    for (auto& trail : mTrailPaths)
        trail.applyTransform(juce::AffineTransform::scale(w / n, 1.0f));
}

void CurveSmallView::UpdateTracking()
{
    const int n = mSampleCount;
    if (mTrackingParamId == kNoParam || n <= 0 || static_cast<int>(mTrackAges.size()) != n)
        return;
    if (mActiveParamId != kNoParam && GetParamController(mActiveParamId)->GetValue() <= 0.0f)
    {
        mTrackShown = false;
        return;
    }
    mTrackShown = true;
    for (int& age : mTrackAges)
        age = std::min(age, kMaxAge - 1) + 1;
    const auto [direction, index] = DecodeTracking(GetParamController(mTrackingParamId)->GetValue());
    mTrackDirection = direction;
    const int a = std::clamp(mTrackLastIndex, 0, n - 1);
    auto zero = [this](int from, int to) {
        for (int c = from; c <= to; ++c)
            mTrackAges[static_cast<std::size_t>(c)] = 0;
    };
    if (direction == 0)
        zero(0, n - 1);
    else if (a == index)
        zero(a, a);
    else if (direction > 0 && a < index)
        zero(a, index);
    else if (direction > 0)
    {
        zero(a, n - 1);
        zero(0, index - 1);
    }
    else if (a > index)
        zero(index, a);
    else
    {
        zero(0, a - 1);
        zero(index, n - 1);
    }
    mTrackLastIndex = index;

    const float w = static_cast<float>(getWidth());
    mTrackGradient = juce::ColourGradient(TrackColourOfAge(mTrackAges.front()), 0.0f, 0.0f, TrackColourOfAge(mTrackAges.back()), w, 0.0f, false);
    if (direction == 0)
    {
        mTrackGradient = juce::ColourGradient(mMainColour.withAlpha(static_cast<uint8_t>(255)), 0.0f, 0.0f,
                                              mMainColour.withAlpha(static_cast<uint8_t>(255)), w, 0.0f, false);
        return;
    }
    auto stop = [&](int position, int cell) {
        mTrackGradient.addColour(static_cast<double>(position) / static_cast<double>(n), TrackColourOfAge(mTrackAges[static_cast<std::size_t>(cell)]));
    };
    bool descending = false;
    int counter = 0;
    if (direction > 0)
        for (int j = 0; j + 1 < n; ++j)
        {
            const int here = mTrackAges[static_cast<std::size_t>(j)];
            const int next = mTrackAges[static_cast<std::size_t>(j) + 1];
            if (!descending && next < here)
            {
                descending = true;
                stop(j, j);
                counter = 0;
            }
            else if (descending && counter >= 11 && next < here)
            {
                stop(j, j + 1);
                counter = 0;
            }
            if (here < next)
            {
                stop(j, j);
                stop(j + 1, j + 1);
                descending = false;
                counter = 0;
            }
            ++counter;
        }
    else
        for (int j = n - 1; j >= 1; --j)
        {
            const int here = mTrackAges[static_cast<std::size_t>(j)];
            const int before = mTrackAges[static_cast<std::size_t>(j) - 1];
            if (!descending && before < here)
            {
                descending = true;
                stop(j, j);
                counter = 0;
            }
            else if (descending && counter >= 11 && before < here)
            {
                stop(j, j - 1);
                counter = 0;
            }
            if (here < before)
            {
                stop(j, j);
                stop(j - 1, j - 1);
                descending = false;
                counter = 0;
            }
            ++counter;
        }
}

void CurveSmallView::UpdateViewFromModel(uint32_t paramId)
{
    RunWidgetGuarded("curve-small-view", GetComponentName(), "refresh", [&] {
        // A moving position (many a second) changes only the trail's colours: the curve's line
        // stays as its block drew it.
        if (paramId != kNoParam && (paramId == mTrackingParamId || paramId == mActiveParamId) && !mCurvePath.isEmpty())
        {
            UpdateTracking();
            repaint();
            return;
        }
        ReadQuantization();
        mCurvePath.clear();
        std::vector<float> samples;
        if (!ReadCurve(samples))
            return;
        mCurvePath.startNewSubPath(0.0f, YOf(samples.front()));
        for (int k = 0; k < mSampleCount; ++k)
            mCurvePath.lineTo(static_cast<float>(k), YOf(samples[static_cast<std::size_t>(DisplayedIndex(k))]));
        if (mSampleCount > 0)
            mCurvePath.applyTransform(juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mSampleCount), 1.0f));
        UpdateRemanence(samples);
        UpdateTracking();
        repaint();
    });
}

void CurveSmallView::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (mRemanenceParamId != kNoParam)
    {
        float alpha = 255.0f;
        for (const auto& trail : mTrailPaths)
        {
            g.setColour(mLightColour.withAlpha(static_cast<uint8_t>(std::nearbyint(alpha))));
            g.strokePath(trail, juce::PathStrokeType(1.5f));
            alpha *= 0.8f;
        }
    }
    if (mTrackingParamId == kNoParam)
    {
        g.setColour(mMainColour);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
    else if (mTrackShown)
    {
        g.setGradientFill(mTrackGradient);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
}

} // namespace Korvane::JuceKorvaneLib
