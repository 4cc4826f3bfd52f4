#include "widgets/meters/VuMeterViews.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <PathFunctions.h>
#include <StringFunctions.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kVvSource = "jucekorvanelib/src/widgets/VuMeterViews";
constexpr double kVvNoBound = 3.4028235e38;
const std::string kVvFgImage("fg-image");
const std::string kVvPeakImage("peak-image");

float VvClamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
int VvTrunc(float v) { return static_cast<int>(v); }

template <typename Meter>
std::unique_ptr<Meter> VvCreateMeter(const Node& node, const std::string& name, SShared& shared)
{
    const std::string element(XMLUtils::NodeName(node));
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, element, name, shared);
    auto meter = std::make_unique<Meter>(name, shared.mGenerator, id);
    meter->SetAttributes(node, shared);
    return meter;
}
} // namespace

// ---- Drawn meter ------------------------------------------------------------------------------------------

std::unique_ptr<SoftVuMeter> SoftVuMeter::Create(const Node& node, const std::string& name, SShared& shared)
{
    return VvCreateMeter<SoftVuMeter>(node, name, shared);
}

const AttributesMap& SoftVuMeter::GetAttributesMap() const
{
    using M = SoftVuMeter;
    static const AttributesMap map = [this] {
        AttributesMap m("softvumeter", this->SmartComponent::GetAttributesMap());
        m.DefReadWrite("backlight", &M::mBacklight, 0.0f)
            .DefReadWrite("glow", &M::mGlow, 0.0f)
            .DefReadWrite("glow-alpha", &M::mGlowAlpha, 0.2f)
            .DefReadWrite("separation-thickness", &M::mSeparationThickness, 1.0f);
        return m;
    }();
    return map;
}

void SoftVuMeter::SetAttributes(const Node& node, SShared& shared)
{
    IVuMeter::SetAttributes(node, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const auto number = [&](const char* name, float current) {
        return static_cast<float>(XMLUtils::ReadDoubleAttribute(name, &node, style, numbers, current, kVvNoBound));
    };
    mBacklight = number("backlight", mBacklight);
    mGlow = number("glow", mGlow);
    mGlowAlpha = number("glow-alpha", mGlowAlpha);
    mSeparationThickness = number("separation-thickness", mSeparationThickness);

    const auto readThreshold = [&](const Node& child, double defaultDb) {
        ColourThreshold entry;
        entry.colour = AColour::GetRequiredColourAttribute("color", &child, nullptr, shared, std::string());
        entry.threshold = DbToPosition(
            static_cast<float>(XMLUtils::ReadDoubleAttribute("threshold", &child, nullptr, numbers, defaultDb, kVvNoBound)));
        if (const auto gradient = AColour::GetOptionalColourAttribute("gradient-color", &child, nullptr, shared))
        {
            entry.gradientColour = *gradient;
            entry.hasGradient = true;
        }
        return entry;
    };
    const Node* source = node.first_node("optionalcolor") != nullptr || style == nullptr ? &node : style;
    for (const Node* child = source->first_node("optionalcolor"); child != nullptr; child = child->next_sibling("optionalcolor"))
        mThresholds.push_back(readThreshold(*child, 0.0));
    const Node* clipping = node.first_node("optionalclippingcolor");
    if (clipping == nullptr && style != nullptr)
        clipping = style->first_node("optionalclippingcolor");
    if (clipping != nullptr)
        mClippingColour = readThreshold(*clipping, 1.0);
    RegisterSlotImpl("SetOptionalColorThresholdDB");
}

bool SoftVuMeter::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetOptionalColorThresholdDB")
    {
        if (!HasSlot(name))
            RegisterSlot<void(double, int)>(name, e_void_double_int, [this](double db, int index) {
                if (index >= 0 && index < static_cast<int>(mThresholds.size()))
                    mThresholds[static_cast<std::size_t>(index)].threshold = DbToPosition(static_cast<float>(db));
            });
        return true;
    }
    return IVuMeter::RegisterSlotImpl(name);
}

bool SoftVuMeter::NeedsRepaint(bool, float oldPosition, float newPosition)
{
    if (newPosition == 0.0f && oldPosition != 0.0f)
        return true;
    const float length = static_cast<float>(mVertical ? getHeight() : getWidth());
    if (VvTrunc(oldPosition * length) == VvTrunc(newPosition * length))
        return false;
    return std::abs(oldPosition - newPosition) > 0.00001f;
}

juce::Colour SoftVuMeter::Lightened(juce::Colour colour, float backlight)
{
    const auto light = [backlight](juce::uint8 c) {
        return static_cast<juce::uint8>(std::clamp(VvTrunc(255.0f - (255.0f - static_cast<float>(c)) / (backlight + 1.0f)), 0, 255));
    };
    return juce::Colour(light(colour.getRed()), light(colour.getGreen()), light(colour.getBlue()), colour.getAlpha());
}

juce::Rectangle<int> SoftVuMeter::GetPeakCursorBounds(float peakPosition) const
{
    const int w = getWidth();
    const int h = getHeight();
    if (mVertical)
    {
        const int n = VvTrunc(mPeakCursorFraction * static_cast<float>(h));
        const float p = mInvert ? peakPosition : 1.0f - peakPosition;
        const int y = VvTrunc(p * static_cast<float>(h)) - n / 2;
        const int t = VvTrunc((1.0f - 2.0f * mGlow) * static_cast<float>(w));
        return {(w - t) / 2, y, t, n};
    }
    const int n = VvTrunc(mPeakCursorFraction * static_cast<float>(w));
    const float p = mInvert ? 1.0f - peakPosition : peakPosition;
    const int x = VvTrunc(p * static_cast<float>(w)) - n / 2;
    const int t = VvTrunc((1.0f - 2.0f * mGlow) * static_cast<float>(h));
    return {x, (h - t) / 2, n, t};
}

void SoftVuMeter::DrawBand(juce::Graphics& g, const ColourThreshold& entry, bool background, float from, float to)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    float a = from;
    float b = to;
    if (mVertical != mInvert)
    {
        a = 1.0f - from;
        b = 1.0f - to;
    }
    const float length = mVertical ? h : w;
    const float thickness = (1.0f - 2.0f * mGlow) * (mVertical ? w : h);
    const juce::Rectangle<float> bar = mVertical ? juce::Rectangle<float>((w - thickness) / 2.0f, 0.0f, thickness, h)
                                                 : juce::Rectangle<float>(0.0f, (h - thickness) / 2.0f, w, thickness);
    const float s = mSeparationThickness / 2.0f;
    const float s1 = background && mVertical ? 0.0f : s;
    const float p1 = a * length - s1;
    const float p2 = b * length + s;
    const float start = std::min(p1, p2);
    const float extent = std::max(0.0f, std::abs(p2 - p1));
    const juce::Rectangle<float> band = mVertical ? juce::Rectangle<float>(bar.getX(), start, thickness, extent)
                                                  : juce::Rectangle<float>(start, bar.getY(), extent, thickness);
    {
        juce::Graphics::ScopedSaveState state(g);
        const float radius = GetAbsoluteRadius();
        if (radius > 0.0f)
        {
            juce::Path rounded;
            rounded.addRoundedRectangle(bar, radius);
            g.reduceClipRegion(rounded);
        }
        if (background)
        {
            g.setColour(mBackgroundColour);
            g.fillRect(bar);
        }
        if (mBacklight > 0.0f)
        {
            juce::ColourGradient gradient = mVertical
                ? juce::ColourGradient(entry.colour, band.getX(), band.getBottom(), entry.colour, band.getRight(), band.getBottom(), false)
                : juce::ColourGradient(entry.colour, band.getX(), band.getBottom(), entry.colour, band.getX(), band.getY(), false);
            gradient.addColour(0.5, Lightened(entry.colour, mBacklight));
            g.setGradientFill(gradient);
        }
        else if (entry.hasGradient)
            g.setGradientFill(mVertical ? juce::ColourGradient(entry.colour, band.getX(), band.getY(), entry.gradientColour,
                                                               band.getX(), band.getBottom(), false)
                                        : juce::ColourGradient(entry.colour, band.getRight(), band.getY(), entry.gradientColour,
                                                               band.getX(), band.getY(), false));
        else
            g.setColour(entry.colour);
        g.fillRect(band);
    }
    if (mGlow > 0.0f)
    {
        const double scaled = std::nearbyint(static_cast<double>(mGlowAlpha) * entry.colour.getAlpha());
        const juce::Colour glow = entry.colour.withAlpha(static_cast<juce::uint8>(std::clamp(scaled, 0.0, 255.0)));
        const juce::Colour clear(0x00000000u);
        juce::ColourGradient gradient = mVertical ? juce::ColourGradient(clear, 0.0f, band.getBottom(), clear, w, band.getBottom(), false)
                                                  : juce::ColourGradient(clear, band.getX(), h, clear, band.getX(), 0.0f, false);
        gradient.addColour(std::clamp(static_cast<double>(mGlow), 0.0, 1.0), glow);
        gradient.addColour(std::clamp(1.0 - static_cast<double>(mGlow), 0.0, 1.0), glow);
        g.setGradientFill(gradient);
        if (mVertical)
            g.fillRect(juce::Rectangle<float>(0.0f, band.getY(), w, band.getHeight()));
        else
            g.fillRect(juce::Rectangle<float>(band.getX(), 0.0f, band.getWidth(), h));
    }
    if (mBorder)
        DrawBorder(g, mBorderColour, GetAbsoluteThickness(), {});
}

void SoftVuMeter::PaintContent(juce::Graphics& g)
{
    const float levelPos = VvClamp01(mLevel);
    const float peakPos = VvClamp01(mPeak);
    const bool clipping = mClippingColour.has_value() && std::max(levelPos, peakPos) >= mClippingColour->threshold;
    const ColourThreshold base {0.0f, mForegroundColour, mBackgroundColour, mForegroundGradient};
    const ColourThreshold& first = clipping ? *mClippingColour : base;
    const bool continues = !mThresholds.empty() && levelPos > mThresholds.front().threshold;
    float end = continues ? mThresholds.front().threshold : levelPos;
    DrawBand(g, first, true, 0.0f, end);
    if (continues)
        for (std::size_t k = 1;; ++k)
        {
            const bool atThreshold = k < mThresholds.size() && levelPos > mThresholds[k].threshold;
            const float next = atThreshold ? mThresholds[k].threshold : levelPos;
            DrawBand(g, clipping ? *mClippingColour : mThresholds[k - 1], false, end, next);
            end = next;
            if (!atThreshold)
                break;
        }
    if (!mPeakEnabled || !(peakPos > mLevel))
        return;
    juce::Colour colour = clipping ? mClippingColour->colour : mForegroundColour;
    if (!mThresholds.empty() && peakPos > mThresholds.front().threshold)
    {
        colour = mThresholds.back().colour;
        for (std::size_t k = 1; k < mThresholds.size(); ++k)
            if (!(mThresholds[k].threshold < peakPos))
            {
                colour = mThresholds[k - 1].colour;
                break;
            }
    }
    const juce::Rectangle<int> cursor = GetPeakCursorBounds(peakPos);
    if (mBacklight <= 0.0f)
        g.setColour(colour);
    else
    {
        juce::ColourGradient gradient(colour, static_cast<float>(cursor.getX()), static_cast<float>(cursor.getY()), colour,
                                      static_cast<float>(cursor.getRight()), static_cast<float>(cursor.getBottom()), false);
        gradient.addColour(0.5, Lightened(colour, mBacklight));
        g.setGradientFill(gradient);
    }
    g.fillRect(cursor);
}

// ---- Image meter --------------------------------------------------------------------------------------------

std::unique_ptr<ImageVuMeter> ImageVuMeter::Create(const Node& node, const std::string& name, SShared& shared)
{
    return VvCreateMeter<ImageVuMeter>(node, name, shared);
}

int ImageVuMeter::StepOf(float position) const
{
    const float scaled = static_cast<float>(mFrameCount) * position;
    const int step = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -1.0f, static_cast<float>(mFrameCount))) : 0;
    return std::max(0, std::min(mFrameCount - 1, step));
}

void ImageVuMeter::SetAttributes(const Node& node, SShared& shared)
{
    IVuMeter::SetAttributes(node, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    mFrameCount = XMLUtils::ReadIntAttribute("image-nb", &node, style, 0, numbers, 2147483647);
    const std::string fgImage = XMLUtils::GetAttributeString(kVvFgImage, &node, style, shared.mStringConstants);
    const int overlap = XMLUtils::ReadIntAttribute("peak-image-overlap", &node, style, 0, numbers, 2147483647);
    std::string peakImage = XMLUtils::GetAttributeString(kVvPeakImage, &node, style, shared.mStringConstants);
    const std::string& name = GetComponentName();
    if (!fgImage.empty())
    {
        if (mFrameCount > 1)
        {
            if (!SetImageStrip(kVvFgImage, fgImage))
                throw CException("Can't find image strip " + fgImage + " for vumeter " + name, kVvSource, __LINE__);
        }
        else if (!SetImage(kVvFgImage, fgImage, true))
            throw CException("Can't find image " + fgImage + " for vumeter " + name, kVvSource, __LINE__);
    }
    if (peakImage.empty())
        peakImage = mFrameCount < 2 ? fgImage : RemoveExtension(fgImage) + std::to_string(mFrameCount) + GetExtension(fgImage);
    if (!peakImage.empty())
    {
        if (SetImage(kVvPeakImage, peakImage, false))
            mPeakFrames.clear();
        else if (mFrameCount >= 2 && SetImageStrip(kVvPeakImage, peakImage))
        {
            const std::string path = GetImagePathOf(kVvPeakImage);
            auto* manager = KorvaneImageManager::GetInstance();
            mPeakFrames.assign(static_cast<std::size_t>(mFrameCount - 1), PeakFrame {});
            float sum = 0.0f;
            for (int i = mFrameCount - 2; i >= 0; --i)
            {
                juce::Image image = manager->GetImageFromStrip(path, static_cast<uint32_t>(i + 1));
                const float t = image.isValid() ? static_cast<float>(mVertical ? image.getHeight() : image.getWidth()) : 0.0f;
                mPeakFrames[static_cast<std::size_t>(i)] = {image, sum, t};
                sum += t - (i > 0 ? static_cast<float>(overlap) : 0.0f);
            }
            // Steps whose lengths add up to nothing have no place on the meter.
            for (auto& frame : mPeakFrames)
            {
                frame.offset = sum > 0.0f ? frame.offset / sum : 0.0f;
                frame.length = sum > 0.0f ? frame.length / sum : 0.0f;
            }
        }
        else
            throw CException("Can't find image " + peakImage + " for vumeter " + name, kVvSource, __LINE__);
    }
    mPeakEnabled = mPeakHoldTicks > 0;
}

bool ImageVuMeter::NeedsRepaint(bool isPeak, float oldPosition, float newPosition)
{
    if (mFrameCount < 2)
        return std::abs(oldPosition - newPosition) > 0.00001f;
    return isPeak ? StepOf(newPosition) - 1 != mPeakFrame : StepOf(newPosition) + 1 != mLevelFrame;
}

void ImageVuMeter::OnLevelChanged()
{
    if (mFrameCount >= 2)
        mLevelFrame = StepOf(mLevel) + 1;
}

void ImageVuMeter::OnPeakChanged()
{
    if (mFrameCount >= 2)
        mPeakFrame = StepOf(mPeak) - 1;
}

void ImageVuMeter::PaintContent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const float levelPos = VvClamp01(mLevel);
    juce::Image image;
    juce::Rectangle<int> dest(0, 0, w, h);
    if (mFrameCount < 2)
    {
        image = GetImage(kVvFgImage);
        if (mVertical)
        {
            const int filled = VvTrunc(levelPos * static_cast<float>(h));
            dest = mInvert ? juce::Rectangle<int>(0, 0, w, filled) : juce::Rectangle<int>(0, h - filled, w, filled);
        }
        else
        {
            const int filled = VvTrunc(levelPos * static_cast<float>(w));
            dest = mInvert ? juce::Rectangle<int>(w - filled, 0, filled, h) : juce::Rectangle<int>(0, 0, filled, h);
        }
    }
    else if (const std::string path = GetImagePathOf(kVvFgImage); !path.empty())
        image = KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(std::max(1, mLevelFrame)));
    const auto drawScaled = [&](const juce::Image& source, juce::Rectangle<int> d, bool atLeastOne) {
        const long long iw = source.getWidth();
        const long long ih = source.getHeight();
        int sw = static_cast<int>(d.getWidth() * iw / w);
        int sh = static_cast<int>(d.getHeight() * ih / h);
        if (atLeastOne)
        {
            sw = std::max(1, sw);
            sh = std::max(1, sh);
        }
        g.drawImage(source, d.getX(), d.getY(), d.getWidth(), d.getHeight(), static_cast<int>(iw * d.getX() / w),
                    static_cast<int>(ih * d.getY() / h), sw, sh);
    };
    if (image.isValid())
    {
        SmartComponent::PaintContent(g);
        drawScaled(image, dest, false);
    }
    const float peakPos = VvClamp01(mPeak);
    if (!mPeakEnabled || !(peakPos > mLevel))
        return;
    if (mPeakFrames.empty())
    {
        const juce::Image peak = GetImage(kVvPeakImage);
        if (!peak.isValid())
            return;
        juce::Rectangle<int> r;
        if (mFrameCount < 2)
        {
            if (mVertical)
                r = {0, VvTrunc((1.0f - peakPos) * static_cast<float>(h)), w, VvTrunc(static_cast<float>(h) * mPeakCursorFraction)};
            else
            {
                const float cw = static_cast<float>(w) * mPeakCursorFraction;
                r = {VvTrunc(peakPos * static_cast<float>(w) - cw), 0, VvTrunc(cw), h};
            }
        }
        else
        {
            if (mPeakFrame + 2 <= mLevelFrame)
                return;
            const float step = 1.0f / static_cast<float>(mFrameCount - 1);
            if (mVertical)
                r = {0, VvTrunc(std::ceil((1.0f - static_cast<float>(mPeakFrame + 1) * step) * static_cast<float>(h))), w,
                     VvTrunc(std::ceil(step * static_cast<float>(h)))};
            else
                r = {VvTrunc(std::ceil(static_cast<float>(mPeakFrame) * static_cast<float>(w) * step)), 0,
                     VvTrunc(std::ceil(step * static_cast<float>(w))), h};
        }
        drawScaled(peak, r, true);
        return;
    }
    if (mPeakFrame < 0 || mPeakFrame >= static_cast<int>(mPeakFrames.size()) || mPeakFrame + 2 <= mLevelFrame)
        return;
    const PeakFrame& frame = mPeakFrames[static_cast<std::size_t>(mPeakFrame)];
    if (!frame.image.isValid())
        return;
    const juce::Rectangle<int> r = mVertical
        ? juce::Rectangle<int>(0, VvTrunc(frame.offset * static_cast<float>(h)), w, VvTrunc(std::ceil(frame.length * static_cast<float>(h))))
        : juce::Rectangle<int>(VvTrunc(frame.offset * static_cast<float>(w)), 0, VvTrunc(std::ceil(frame.length * static_cast<float>(w))), h);
    g.drawImage(frame.image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, frame.image.getWidth(), frame.image.getHeight());
}

} // namespace Korvane::JuceKorvaneLib
