#include "widgets/meters/VuMeter.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/meters/IVuMeter.h"

#include <CException.h>
#include <PathFunctions.h>
#include <StringFunctions.h>
#include <math/mapping/PotardMappingHolder.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kCmSource = "jucekorvanelib/src/widgets/VuMeter";
const std::string kCmFgImage("fg-image");
const std::string kCmPeakImage("peak-image");
constexpr float kCmMoved = 0.00001f;
} // namespace

std::unique_ptr<VuMeter> VuMeter::Create(const Node& node, const std::string& name, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const auto& numbers = shared.mNumericConstants;
    const auto find = [&](const char* attribute) { return XMLUtils::FindAttributeWithFallback(attribute, &node, style); };
    const auto boolean = [&](const char* attribute, bool current) {
        const auto* found = find(attribute);
        return found != nullptr ? XmlTools::ParseBool(XMLUtils::AttributeText(found), element, attribute) : current;
    };
    const auto whole = [&](const char* attribute, int current) {
        const double value = XMLUtils::ReadDoubleAttribute(attribute, &node, style, numbers, current, 2147483647.0);
        return std::isfinite(value) ? static_cast<int>(std::max(-2147483648.0, std::trunc(value))) : current;
    };
    const bool horizontal = boolean("horizontal", false);
    const bool invert = boolean("invert", false);
    const bool goBackToZero = boolean("go-back-to-zero", true);
    const int timeToZero = whole("time-to-zero", 400);
    const bool showPeak = boolean("show-peak", false);
    int peakCursorSize = 3;
    int timeShowPeak = 400;
    if (find("show-peak") != nullptr)
    {
        peakCursorSize = whole("peak-cursor-size", peakCursorSize);
        timeShowPeak = whole("time-show-peak", timeShowPeak);
    }
    const int edgeSize = whole("edge-size", 4);
    const bool useParamMapping = boolean("use-param-mapping", false);
    const std::string fgImage = XMLUtils::GetAttributeString(kCmFgImage, &node, style, shared.mStringConstants);
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, element, name, shared);
    const int frameCount = whole("image-nb", fgImage.empty() ? 0 : 1);
    std::string peakImage = XMLUtils::GetAttributeString(kCmPeakImage, &node, style, shared.mStringConstants);
    const int overlap = whole("peak-image-overlap", 0);

    auto meter = std::make_unique<VuMeter>(name, shared.mGenerator, id);
    meter->mVertical = !horizontal;
    meter->mInvert = invert;
    meter->mGoBackToZero = goBackToZero;
    meter->mTicksToZero = timeToZero / IVuMeter::kTickMs;
    meter->mShowPeak = showPeak;
    meter->mPeakCursorSize = peakCursorSize;
    meter->mPeakHoldTicks = timeShowPeak / IVuMeter::kTickMs;
    meter->mFrameCount = frameCount;
    meter->mUseParamMapping = useParamMapping;
    meter->mEdgeSize = edgeSize;
    if (goBackToZero || showPeak)
        meter->startTimer(IVuMeter::kTickMs);

    if (!fgImage.empty())
    {
        if (frameCount > 1)
        {
            if (!meter->SetImageStrip(kCmFgImage, fgImage))
                throw CException("Can't find image strip " + fgImage + " for vumeter " + name, kCmSource, __LINE__);
        }
        else if (!meter->SetImage(kCmFgImage, fgImage, true))
            throw CException("Can't find image " + fgImage + " for vumeter " + name, kCmSource, __LINE__);
    }
    if (peakImage.empty())
        peakImage = frameCount < 2 ? fgImage : RemoveExtension(fgImage) + std::to_string(frameCount) + GetExtension(fgImage);
    if (!peakImage.empty())
    {
        if (meter->SetImage(kCmPeakImage, peakImage, false))
            meter->mSegments.clear();
        else if (frameCount < 2 || !meter->SetImageStrip(kCmPeakImage, peakImage))
            throw CException("Can't find image " + peakImage + " for vumeter " + name, kCmSource, __LINE__);
        else
        {
            const std::string path = meter->GetImagePathOf(kCmPeakImage);
            auto* manager = KorvaneImageManager::GetInstance();
            meter->mSegments.assign(static_cast<std::size_t>(frameCount - 1), Segment {});
            float offset = 0.0f;
            for (int i = frameCount - 2; i >= 0; --i)
            {
                juce::Image image = manager->GetImageFromStrip(path, static_cast<uint32_t>(i + 1));
                const float size = image.isValid() ? static_cast<float>(meter->mVertical ? image.getHeight() : image.getWidth()) : 0.0f;
                meter->mSegments[static_cast<std::size_t>(i)] = {image, offset, size};
                offset += size - (i > 0 ? static_cast<float>(overlap) : 0.0f);
            }
            // Segments with no length in total get no size: the marker is not drawn.
            for (auto& segment : meter->mSegments)
            {
                segment.start = offset > 0.0f ? segment.start / offset : 0.0f;
                segment.size = offset > 0.0f ? segment.size / offset : 0.0f;
            }
        }
    }
    if (const auto* edge = find("edge-color"))
        meter->mEdgeColour = AColour::GetColourFromAttribute(edge, shared);
    return meter;
}

VuMeter::VuMeter(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

VuMeter::~VuMeter() { stopTimer(); }

float VuMeter::DisplayLevel(float v)
{
    if (!std::isfinite(v))
        return 0.0f;
    if (!mUseParamMapping)
        return IVuMeter::AmplitudeToPosition(v);
    const auto* holder = GetParamController(kNoParam)->GetMapping();
    if (holder == nullptr)
        return std::clamp(v, 0.0f, 1.0f);
    const float width = holder->mMax - holder->mMin;
    if (width == 0.0f)
        return 0.0f;
    // The shown value measured from the bottom of the range: 0 at the minimum, 1 at the maximum.
    return (holder->MapPosition(v) - holder->mMin) / width;
}

int VuMeter::StepOf(float level) const
{
    const float scaled = static_cast<float>(mFrameCount) * level;
    const int step = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -1.0f, static_cast<float>(mFrameCount))) : 0;
    return std::max(0, std::min(mFrameCount - 1, step));
}

int VuMeter::PeakSegmentOf(float peak) const { return mFrameCount >= 1 ? StepOf(peak) - 1 : -1; }

void VuMeter::RepaintIfShowing()
{
    if (isShowing())
        repaint();
}

void VuMeter::UpdateViewFromModel(uint32_t)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<VuMeter> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->UpdateViewFromModel(kNoParam);
        });
        return;
    }
    if (mShowPeak)
        mTargetLevel = DisplayLevel(GetParamController(kNoParam)->GetValue());
    UpdateMeter();
}

void VuMeter::timerCallback() { UpdateMeter(); }

void VuMeter::UpdateMeter()
{
    const int n = mFrameCount;
    const int ttz = mTicksToZero;
    // 1. Smoothing.
    const float before = mLevel;
    if (mShowPeak)
        mLevel = mTargetLevel < mLevel ? mLevel + (mTargetLevel - mLevel) * 0.2f : mTargetLevel;
    // 2. Strip frame.
    if (n >= 2)
    {
        const int frame = StepOf(mLevel) + 1;
        if (frame != mCurrentFrame)
        {
            mCurrentFrame = frame;
            RepaintIfShowing();
        }
    }
    else if (std::abs(mLevel - before) > kCmMoved)
        RepaintIfShowing();
    // 3. Peak capture.
    if (mShowPeak)
    {
        if (mLevel > mPeak)
        {
            mPeak = std::clamp(mLevel, 0.0f, 1.0f);
            mPeakSegment = PeakSegmentOf(mPeak);
            mPeakHoldCounter = mPeakHoldTicks + ttz;
        }
        if (ttz > 0)
        {
            const int divisor = std::min(mPeakHoldCounter, ttz);
            // A peak resting at 0 has nothing to divide: a fall that uses this step ends at 0 at once.
            mStep = divisor > 0 ? (mPeak - mLevel) / static_cast<float>(divisor) : std::max(mLevel, mPeak - mLevel);
        }
        else
            mStep = mPeak - mLevel;
    }
    // 4. Count down.
    --mFallCountdown;
    --mPeakHoldCounter;
    // 5. Read.
    const float d = DisplayLevel(GetParamController(kNoParam)->GetValue());
    // 6. Bar.
    const float afterPeakStep = mLevel;
    bool barRuns = true;
    if (mGoBackToZero)
    {
        if (d > mLevel)
        {
            mLevel = d;
            mFallCountdown = ttz;
            mStep = ttz > 0 ? d / static_cast<float>(ttz) : d;
            if (ttz >= 0)
                mLevel -= mStep;
        }
        else if (mFallCountdown >= 0)
            mLevel -= mStep;
        else
            barRuns = false;
        if (barRuns && mLevel < 0.0f)
        {
            mLevel = 0.0f;
            mFallCountdown = -1;
        }
    }
    else
        mLevel = d;
    if (barRuns && std::abs(mLevel - afterPeakStep) > kCmMoved)
        RepaintIfShowing();
    // 7. Peak fall.
    if (!mShowPeak || mPeakHoldCounter < 0 || mPeakHoldCounter > ttz)
        return;
    const float oldPeak = mPeak;
    const int oldSegment = mPeakSegment;
    mPeak -= mStep;
    if (mPeak > 0.0f)
    {
        if (mPeakHoldCounter == 0)
        {
            mStep = (mPeak - mLevel) / static_cast<float>(ttz > 0 ? ttz : 1);
            mPeakHoldCounter = 1;
        }
    }
    else
    {
        mPeak = 0.0f;
        mPeakHoldCounter = -1;
    }
    if (n >= 2)
    {
        mPeakSegment = PeakSegmentOf(mPeak);
        if (mPeakSegment != oldSegment)
            RepaintIfShowing();
    }
    else if (std::abs(mPeak - oldPeak) > kCmMoved)
        RepaintIfShowing();
}

void VuMeter::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const int length = mVertical ? getHeight() : getWidth();
    // A meter without length yet gets a marker of no size.
    mPeakCursorFraction = length > 0 ? static_cast<float>(mPeakCursorSize) / static_cast<float>(length) : 0.0f;
}

void VuMeter::UpdateLayout()
{
    const std::string path = GetImagePathOf(kCmPeakImage);
    for (std::size_t i = 0; i < mSegments.size(); ++i)
        mSegments[i].image = path.empty() ? juce::Image()
                                          : KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(i + 1));
    mEdgeThickness = std::max(1, static_cast<int>(static_cast<float>(mEdgeSize) * GetZoomFactor()));
}

void VuMeter::DrawPart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r, bool atLeastOne) const
{
    const long long w = getWidth();
    const long long h = getHeight();
    const long long iw = image.getWidth();
    const long long ih = image.getHeight();
    int sw = static_cast<int>(r.getWidth() * iw / w);
    int sh = static_cast<int>(r.getHeight() * ih / h);
    if (atLeastOne)
    {
        sw = std::max(1, sw);
        sh = std::max(1, sh);
    }
    g.drawImage(image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), static_cast<int>(r.getX() * iw / w),
                static_cast<int>(r.getY() * ih / h), sw, sh);
}

void VuMeter::PaintContent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const float lv = std::isfinite(mLevel) ? std::clamp(mLevel, 0.0f, 1.0f) : 0.0f;
    juce::Rectangle<int> bar(0, 0, w, h);
    if (mFrameCount <= 1)
    {
        if (mVertical)
        {
            const int f = static_cast<int>(lv * static_cast<float>(h));
            bar = {0, mInvert ? 0 : h - f, w, f};
        }
        else
        {
            const int f = static_cast<int>(lv * static_cast<float>(w));
            bar = {mInvert ? w - f : 0, 0, f, h};
        }
    }
    juce::Image image;
    if (mFrameCount >= 2)
    {
        if (const std::string path = GetImagePathOf(kCmFgImage); !path.empty())
            image = KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(std::max(1, mCurrentFrame)));
    }
    else
        image = GetImage(kCmFgImage);
    if (image.isValid())
    {
        SmartComponent::PaintContent(g);
        DrawPart(g, image, bar, false);
    }
    else
    {
        g.setColour(mBackgroundColour);
        g.fillRect(bar);
        if (mEdgeColour.getAlpha() != 0)
        {
            const int e = mEdgeThickness;
            g.setColour(mEdgeColour);
            if (mVertical)
                g.fillRect(bar.getX(), mInvert ? bar.getHeight() - e : bar.getY(), bar.getWidth(), e);
            else
                g.fillRect(mInvert ? bar.getX() : bar.getWidth() - e, bar.getY(), e, bar.getHeight());
        }
    }
    const float peak = std::clamp(mPeak, 0.0f, 1.0f);
    if (!mShowPeak || !(peak > mLevel))
        return;
    const int i = mPeakSegment;
    if (!mSegments.empty())
    {
        if (i < 0 || i + 2 <= mCurrentFrame || i >= static_cast<int>(mSegments.size()))
            return;
        const Segment& segment = mSegments[static_cast<std::size_t>(i)];
        if (!segment.image.isValid())
            return;
        const juce::Rectangle<int> r = mVertical
            ? juce::Rectangle<int>(0, static_cast<int>(segment.start * static_cast<float>(h)), w,
                                   static_cast<int>(std::ceil(segment.size * static_cast<float>(h))))
            : juce::Rectangle<int>(static_cast<int>(segment.start * static_cast<float>(w)), 0,
                                   static_cast<int>(std::ceil(segment.size * static_cast<float>(w))), h);
        g.drawImage(segment.image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, segment.image.getWidth(),
                    segment.image.getHeight());
        return;
    }
    juce::Rectangle<int> r;
    if (mFrameCount >= 2)
    {
        if (i + 2 <= mCurrentFrame)
            return;
        const float k = 1.0f / static_cast<float>(mFrameCount - 1);
        if (mVertical)
            r = i < 0 ? juce::Rectangle<int>(0, h, w, 0)
                      : juce::Rectangle<int>(0, static_cast<int>(std::ceil((1.0f - static_cast<float>(i + 1) * k) * static_cast<float>(h))), w,
                                             static_cast<int>(std::ceil(k * static_cast<float>(h))));
        else
            r = i < 0 ? juce::Rectangle<int>(w, 0, 0, h)
                      : juce::Rectangle<int>(static_cast<int>(std::ceil(static_cast<float>(i + 1) * static_cast<float>(w) * k)), 0,
                                             static_cast<int>(std::ceil(k * static_cast<float>(w))), h);
    }
    else if (mVertical)
        r = {0, static_cast<int>((1.0f - peak) * static_cast<float>(h)), w, static_cast<int>(static_cast<float>(h) * mPeakCursorFraction)};
    else
        r = {static_cast<int>(peak * static_cast<float>(w) - static_cast<float>(w) * mPeakCursorFraction), 0,
             static_cast<int>(static_cast<float>(w) * mPeakCursorFraction), h};
    if (r.isEmpty())
        return;
    const juce::Image peakImage = GetImage(kCmPeakImage);
    if (peakImage.isValid())
        DrawPart(g, peakImage, r, true);
    else
    {
        g.setColour(mBackgroundColour);
        g.fillRect(r);
    }
}

} // namespace Korvane::JuceKorvaneLib
