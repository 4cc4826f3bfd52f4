#include "widgets/sliders/features/WithFader.h"

#include "lookandfeel/BaseLookAndFeel.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "graphics/SoftwareShadow.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>

#include <cmath>
#include <limits>
#include <random>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

namespace
{
constexpr const char* kFaderImage = "fader-image";
constexpr const char* kFaderImageHover = "fader-image-hover";
constexpr const char* kFaderImageDisabled = "fader-image-disabled";
const juce::Colour kTransparentBlack {0x00000000};
const juce::Colour kNoDisableColour {0x00FFFFFF};

int ClampToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

/// The fill colour laid under the assignment overlay colour, channel by channel.
juce::Colour ComposeWithOverlay(juce::Colour c, juce::Colour o)
{
    const int a = c.getAlpha();
    if (a == 0)
        return o;
    const int b = o.getAlpha();
    const int alpha = 255 - (((255 - a) * (255 - b)) >> 8);
    const int d = alpha > 0 ? ((255 - b) * a) / alpha : 0;
    const auto mix = [d](int cc, int oc) { return static_cast<uint8_t>((oc + (((cc - oc) * d) >> 8)) & 0xFF); };
    return juce::Colour(mix(c.getRed(), o.getRed()), mix(c.getGreen(), o.getGreen()), mix(c.getBlue(), o.getBlue()),
                        static_cast<uint8_t>(alpha));
}
} // namespace

WithFader::SShape WithFader::ParseShape(const std::string& text, const std::string& context)
{
    if (text == "rectangle")
        return kRectangle;
    if (text == "circle")
        return kCircle;
    if (text == "moustache-box")
        return kMoustacheBox;
    KORVANE_THROW(context + ": Fader shape " + text + " doesn't exist.");
}

WithFader::WithFader()
{
    // The icon font is a resource: without it the arrows use the default typeface.
    try
    {
        mArrowsFont = AFont::GetInstance()->GetFont("fontawesome-webfont.ttf");
    }
    catch (const std::exception&)
    {
    }
}

void WithFader::AddAttributesToMap(AttributesMap& map) const
{
    map.DefEntry(kFaderImage, SmartComponent::ImageAttributeEntry(kFaderImage));
    map.DefEntry(kFaderImageHover, SmartComponent::ImageAttributeEntry(kFaderImageHover));
    map.DefEntry(kFaderImageDisabled, SmartComponent::ImageAttributeEntry(kFaderImageDisabled));
    using F = WithFader;
    DefFeatureMember(map, "fader-size", &F::mFaderSize, AttributeValue(0.0));
    DefFeatureMember(map, "fader-moustache-box-external-size", &F::mMoustacheBoxExternalSize, AttributeValue(0.0));
    map.Def<ISlider>(
        "fader-shape",
        [](const ISlider& s) -> int {
            const auto* f = s.FindFeature<WithFader>();
            return f != nullptr ? static_cast<int>(f->mShape) : 0;
        },
        [](ISlider& s, int v) {
            if (auto* f = s.FindFeature<WithFader>())
                if (v >= kRectangle && v <= kMoustacheBox)
                    f->mShape = static_cast<SShape>(v);
        },
        AttributeValue(static_cast<int64_t>(0)));
    map.GetOrAddEntry("fader-shape").mParser = [](const std::string& text, const std::string& context) {
        return AttributeValue(static_cast<int64_t>(ParseShape(text, context)));
    };
    DefFeatureMember(map, "fader-hover-size-ratio", &F::mHoverSizeRatio, AttributeValue(1.0));
    DefFeatureMember(map, "fader-color", &F::mFaderColour, AttributeValue(kTransparentBlack));
    DefFeatureMember(map, "fader-border-color", &F::mBorderColour, AttributeValue(kTransparentBlack));
    DefFeatureMember(map, "fader-hover-border-color", &F::mHoverBorderColour, AttributeValue(kTransparentBlack));
    DefFeatureMember(map, "fader-glow", &F::mGlow, AttributeValue(false));
    DefFeatureMember(map, "fader-glow-size", &F::mGlowSize, AttributeValue(17.0));
    DefFeatureMember(map, "fader-inner-shadow-radius", &F::mInnerShadowRadius, AttributeValue(0.0));
    DefFeatureMember(map, "fader-border-thickness", &F::mBorderThickness, AttributeValue(0.0));
    DefFeatureMember(map, "fader-hover-border-thickness", &F::mHoverBorderThickness, AttributeValue(0.0));
    DefFeatureMember(map, "fader-corners-size", &F::mCornersSize, AttributeValue(0.0));
    DefFeatureMember(map, "jump-to-mouse", &F::mJumpToMouse, AttributeValue(true));
    DefFeatureMember(map, "fader-with-text", &F::mWithText, AttributeValue(false));
    DefFeatureMember(map, "enable-hit-test", &F::mEnableHitTest, AttributeValue(false));
    DefFeatureMember(map, "fader-padding-width", &F::mPaddingWidth, AttributeValue(static_cast<int64_t>(0)));
    DefFeatureMember(map, "fader-padding-height", &F::mPaddingHeight, AttributeValue(static_cast<int64_t>(0)));
    DefFeatureMember(map, "fader-display-arrows", &F::mShowArrows, AttributeValue(false));
    DefFeatureMember(map, "fader-display-arrows-hover-only", &F::mShowArrowsHoverOnly, AttributeValue(false));
    DefFeatureMember(map, "fader-arrows-size", &F::mArrowsFontSize, AttributeValue(-1.0));
    DefFeatureMember(map, "fader-arrows-color", &F::mArrowsIconColour, AttributeValue(juce::Colour(0xffffffff)));
    DefFeatureMember(map, "fader-arrow-next-icon", &F::mArrowNextIcon, AttributeValue(std::string("\xEF\x81\xB7")));
    DefFeatureMember(map, "fader-arrow-prev-icon", &F::mArrowPrevIcon, AttributeValue(std::string("\xEF\x81\xB8")));
    DefFeatureMember(map, "fader-arrows-spacing", &F::mArrowsSpacing, AttributeValue(0.0));
    DefFeatureMember(map, "fader-hit-box-expand", &F::mHitBoxExpand, AttributeValue(0.0));
}

void WithFader::SetImageChecked(const std::string& imageName, const std::string& file, const std::string& name,
                                const std::string& mainImage)
{
    auto& slider = GetSlider();
    if (imageName == kFaderImage)
    {
        if (!slider.SetImage(kFaderImage, file, true))
            KORVANE_THROW("Fader image " + file + " doesn't exist.");
        return;
    }
    const bool hover = imageName == kFaderImageHover;
    if (mainImage.empty())
        KORVANE_THROW("Fader " + name + " needs a fader-image to have a " + imageName);
    if (!slider.SetImage(imageName, file, true))
    {
        if (hover)
            KORVANE_THROW("Fader hover image " + file + " doesn't exists.");
        KORVANE_THROW("Fader disabled image " + file + " doesn't exist.");
    }
}

void WithFader::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                              const SParameterAttribute&)
{
    auto& slider = GetSlider();
    const SliderReader r(node, shared);
    const std::string image = r.Text(kFaderImage, "");
    const std::string hoverImage = r.Text(kFaderImageHover, "");
    const std::string disabledImage = r.Text(kFaderImageDisabled, "");
    mFaderSize = r.Float("fader-size", 0.0f);
    mMoustacheBoxExternalSize = r.Float("fader-moustache-box-external-size", 0.0f);
    mShape = ParseShape(r.Text("fader-shape", "rectangle"), name);
    if (!image.empty())
        SetImageChecked(kFaderImage, image, name, image);
    else if (mFaderSize == 0.0f)
        KORVANE_THROW("Fader " + name + " needs a fader-image or a fader-size");
    if (!hoverImage.empty())
        SetImageChecked(kFaderImageHover, hoverImage, name, image);
    if (!disabledImage.empty())
        SetImageChecked(kFaderImageDisabled, disabledImage, name, image);
    if (mFaderSize == 0.0f)
    {
        int w = 0, h = 0;
        if (!slider.GetImageSize(kFaderImage, w, h))
            KORVANE_THROW("Can't get size of image: " + image);
        for (const char* other : {kFaderImageHover, kFaderImageDisabled})
        {
            if (slider.GetImage(other).isNull() && slider.GetImagePathOf(other).empty())
                continue;
            int ow = 0, oh = 0;
            if (!slider.GetImageSize(other, ow, oh))
                KORVANE_THROW("Can't get size of image: " + slider.GetImagePathOf(other));
            if (ow != w || oh != h)
                KORVANE_THROW(std::string("The sizes of images fader-image and ") + other + " do not match");
        }
        mFaderSize = static_cast<float>(slider.mDragDirection == ISliderAttribute::kHorizontal ? w : h);
    }
    mFaderColour = r.Colour("fader-color", mFaderColour);
    mFaderHoverColour = r.Colour("fader-hover-color", mFaderColour);
    mJumpToMouse = r.Bool("jump-to-mouse", mJumpToMouse);
    const float glowSize = r.Float("fader-glow-size", -1.0f);
    if (glowSize != -1.0f)
    {
        mGlowSize = glowSize;
        mGlow = true;
    }
    else
        mGlowSize = 17.0f;
    mGlow = r.Bool("fader-glow", mGlow);
    mInnerShadowRadius = r.Float("fader-inner-shadow-radius", mInnerShadowRadius);
    mHoverSizeRatio = r.Float("fader-hover-size-ratio", mHoverSizeRatio);
    mCornersSize = r.Float("fader-corners-size", mCornersSize);
    mWithText = r.Bool("fader-with-text", mWithText);
    mWithStaticText = r.Bool("fader-with-static-text", mWithStaticText);
    if (mWithText && mWithStaticText)
        KORVANE_THROW(name + ": cannot have both fader-display-text and fader-display-static-text.");
    mEnableHitTest = r.Bool("enable-hit-test", mEnableHitTest);
    mHitBoxExpand = r.Float("fader-hit-box-expand", mHitBoxExpand);
    mBorderThickness = r.Float("fader-border-thickness", mBorderThickness);
    mBorderColour = r.Colour("fader-border-color", mBorderColour);
    mHoverBorderThickness = r.Float("fader-hover-border-thickness", mHoverBorderThickness);
    mHoverBorderColour = r.Colour("fader-hover-border-color", mHoverBorderColour);
    mShadowColour = r.Colour("fader-shadow-color", juce::Colour(0xff000000));
    mShadowSize = r.Float("fader-shadow-size", 0.0f);
    mShadowX = r.Float("fader-shadow-x", 0.0f);
    mShadowY = r.Float("fader-shadow-y", 0.0f);
    mPaddingWidth = std::max(0, r.Int("fader-padding-width", 0));
    mPaddingHeight = std::max(0, r.Int("fader-padding-height", 0));
    if (mGlow && mInnerShadowRadius > 0.0f)
        KORVANE_THROW(name + ": fader-glow and fader-inner-shadow-radius are exclusive.");
    if (r.Has("drag-release-pos"))
        mForceDragReleasePos = r.Bool("fader-force-drag-release-pos", mForceDragReleasePos);
    else
        slider.mDragReleasePos = slider.mAutomaticResetMs == -1 ? ISliderAttribute::kReleaseAtValue
                                                                 : ISliderAttribute::kReleaseAtMiddle;

    const auto colourSlot = [this, &slider](const char* slotName, juce::Colour WithFader::*member) {
        ColourSlot(slider, slotName, [this, member](juce::Colour colour) {
            this->*member = colour;
            GetSlider().repaint();
        });
    };
    colourSlot("SetFaderColor", &WithFader::mFaderColour);
    colourSlot("SetFaderHoverColor", &WithFader::mFaderHoverColour);
    colourSlot("SetFaderBorderColor", &WithFader::mBorderColour);
    colourSlot("SetFaderHoverBorderColor", &WithFader::mHoverBorderColour);
    // A file the image manager does not know is logged by the guard; the image in use stays.
    for (const auto& [slotName, imageName] : {std::pair<const char*, const char*> {"SetFaderImage", kFaderImage},
                                              {"SetFaderImageHover", kFaderImageHover},
                                              {"SetFaderImageDisabled", kFaderImageDisabled}})
        StringSlot(slider, slotName, [this, imageName = std::string(imageName), name, image](const std::string& file) {
            SetImageChecked(imageName, file, name, image);
            GetSlider().repaint();
        });

    mShowArrows = r.Bool("fader-display-arrows", mShowArrows);
    mShowArrowsHoverOnly = r.Bool("fader-display-arrows-hover-only", mShowArrowsHoverOnly);
    if (mShowArrows || mShowArrowsHoverOnly)
    {
        const std::string font = r.Text("fader-arrows-font", "fontawesome-webfont.ttf");
        try
        {
            mArrowsFont = AFont::GetInstance()->GetFont(font);
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, name, ": fader arrows font ", font, ": ", e.what());
        }
        mArrowsFontSize = r.Float("fader-arrows-size", mArrowsFontSize);
        mArrowsIconColour = r.Colour("fader-arrows-color", mArrowsIconColour);
        mArrowNextIcon = r.Text("fader-arrow-next-icon", "\xEF\x81\xB7");
        mArrowPrevIcon = r.Text("fader-arrow-prev-icon", "\xEF\x81\xB8");
        mArrowsSpacing = r.Float("fader-arrows-spacing", mArrowsSpacing);
    }
    mTooltipTracking = r.Bool("fader-tooltip-tracking", mTooltipTracking);
}

juce::Rectangle<float> WithFader::HandleBounds(float designLength) const
{
    auto& slider = const_cast<ISlider&>(GetSlider());
    const float v = slider.GetVisualValue(slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()));
    return slider.GetThumbBounds(v, designLength * slider.GetDesignScale());
}

float WithFader::CurrentLength() const
{
    const auto& slider = GetSlider();
    const bool grown = slider.SmartComponent::IsHovered() || slider.mDraggedSinceDown;
    return grown ? mFaderSize * mHoverSizeRatio : mFaderSize;
}

bool WithFader::HitTest(int x, int y)
{
    if (!mEnableHitTest)
        return true;
    const auto r = HandleBounds(mFaderSize + mHitBoxExpand);
    if (GetSlider().GetImage(kFaderImage).isNull() && mFaderColour == kTransparentBlack)
        return false;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return r.getX() <= fx && fx < r.getRight() && r.getY() <= fy && fy < r.getBottom();
}

bool WithFader::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const bool forced = mForceDragReleasePos && !slider.IsHovered();
    if (forced && kind == ISlider::kPress)
    {
        mSavedDragReleasePos = slider.mDragReleasePos;
        slider.mDragReleasePos = slider.mAutomaticResetMs == -1 ? ISliderAttribute::kReleaseAtValue
                                                                 : ISliderAttribute::kReleaseAtMiddle;
    }
    else if (forced && kind == ISlider::kRelease)
    {
        slider.mDragReleasePos = mSavedDragReleasePos;
        return false;
    }
    if (kind == ISlider::kEnterExit)
    {
        if (mFaderHoverColour != mFaderColour || mHoverBorderColour != mBorderColour)
            slider.repaint();
        return false;
    }
    if (kind != ISlider::kPress || !mJumpToMouse)
        return false;
    const uint32_t painted = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    if (paramId != painted || slider.IsInAssignMode(paramId))
        return false;
    const float length = (mFaderSize + mHitBoxExpand) * slider.GetDesignScale();
    const auto r = slider.GetThumbBounds(slider.GetVisualValue(slider.GetCurrentParamId()), length);
    const auto at = e.getPosition();
    const float px = static_cast<float>(at.x), py = static_cast<float>(at.y);
    if (r.getX() <= px && px < r.getRight() && r.getY() <= py && py < r.getBottom())
        return false;
    float t;
    if (slider.mDragDirection == ISliderAttribute::kHorizontal)
        t = px / static_cast<float>(std::max(1, slider.getWidth()));
    else
        t = std::clamp(1.0f - py / static_cast<float>(std::max(1, slider.getHeight())), 0.0f, 1.0f);
    const uint32_t id = paramId != ISlider::kNoParam ? paramId : slider.GetCurrentParamId();
    t = slider.ApplyDragDelta(id, t, 0.0f).value;
    // The jump is a write of the user's: it opens the gesture the press's drag goes on with.
    slider.OpenEdit(id);
    WriteVisual(slider, id, t);
    return false;
}

float WithFader::GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId)
{
    auto& slider = GetSlider();
    if (IsFineModifier(e) || slider.GetParamNbDiscreteValues(paramId) <= 0
        || slider.mDragDirection == ISliderAttribute::kHorizontal || slider.mFollowMouse)
        return kNoSensitivity;
    return 0.5f / static_cast<float>(std::max(1, slider.getHeight()));
}

juce::Point<int> WithFader::GetPopupPosition() const
{
    if (!mTooltipTracking)
        return {kNoPosition, kNoPosition};
    const auto& slider = GetSlider();
    const auto r = HandleBounds(static_cast<float>(juce::roundToInt(CurrentLength() * slider.GetDesignScale()))
                                / std::max(slider.GetDesignScale(), 1e-6f));
    return {juce::roundToInt(r.getRight() - slider.GetZoomFactor() * static_cast<float>(mPaddingWidth)),
            juce::roundToInt(r.getY() + 0.5f * r.getHeight())};
}

// ---- Drawing ---------------------------------------------------------------------------------

void WithFader::PaintImage(juce::Graphics& g, const juce::Image& image, bool overlayStep, juce::Rectangle<float> r)
{
    auto& slider = GetSlider();
    const int x1 = ClampToInt(std::floor(r.getX())), y1 = ClampToInt(std::floor(r.getY()));
    const int x2 = ClampToInt(std::ceil(r.getRight())), y2 = ClampToInt(std::ceil(r.getBottom()));
    const juce::Rectangle<int> area(x1, y1, x2 - x1, y2 - y1);
    g.setColour(juce::Colours::white);
    g.drawImage(image, area.toFloat(), juce::RectanglePlacement::stretchToFit, false);
    const uint32_t id = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    if (id != ISlider::kNoParam && slider.GetMidiAssignable(id).PaintOverlay(g))
        g.drawImage(image, area.toFloat(), juce::RectanglePlacement::stretchToFit, true);
    if (overlayStep && !slider.IsEnabledWithAncestors() && slider.mDisabledColour != kNoDisableColour)
    {
        g.setColour(slider.mDisabledColour);
        g.fillRect(area);
    }
}

void WithFader::PaintContent(juce::Graphics& g)
{
    auto& slider = GetSlider();
    const bool hovered = slider.SmartComponent::IsHovered();
    const juce::Image hoverImage = slider.GetImage(kFaderImageHover);
    const juce::Image main = hovered && !hoverImage.isNull() ? hoverImage : slider.GetImage(kFaderImage);
    const juce::Image disabledImage = slider.GetImage(kFaderImageDisabled);
    const auto r = HandleBounds(CurrentLength());
    const bool hoverLook = hovered && !slider.IsHovered();
    const juce::Colour fill = hoverLook && mFaderHoverColour != kTransparentBlack ? mFaderHoverColour : mFaderColour;
    const bool disabled = !slider.IsEnabledWithAncestors();
    if (disabled && !disabledImage.isNull())
        PaintImage(g, disabledImage, false, r);
    else if (!main.isNull())
        PaintImage(g, main, true, r);
    else if (fill != kTransparentBlack)
        PaintShape(g, r, fill, hoverLook, disabled);
    PaintArrows(g, r);
}

void WithFader::PaintShape(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, bool hoverLook, bool disabled)
{
    auto& slider = GetSlider();
    const float s = slider.GetDesignScale();
    const float z = slider.GetZoomFactor();
    const float px = z * static_cast<float>(mPaddingWidth), py = z * static_cast<float>(mPaddingHeight);
    const juce::Rectangle<float> inner(r.getX() + px, r.getY() + py, std::max(r.getWidth() - 2 * px, 0.0f),
                                       std::max(r.getHeight() - 2 * py, 0.0f));
    const juce::Colour border = hoverLook && mHoverBorderColour != kTransparentBlack ? mHoverBorderColour : mBorderColour;
    const float thickness = hoverLook && mHoverBorderThickness != 0.0f ? mHoverBorderThickness : mBorderThickness;
    const bool withShadow = mShadowSize > 0.0f && mShadowColour.getAlpha() != 0;
    juce::Path path;
    const float d = mFaderSize * s;
    const auto c = r.getCentre();
    if (mShape == kRectangle)
    {
        if (mCornersSize > 0.0f)
            path.addRoundedRectangle(inner, mCornersSize * s);
        else
            path.addRectangle(inner);
        if (withShadow)
        {
            juce::Path shadowPath;
            if (mCornersSize > 0.0f)
                shadowPath = path;
            else
                shadowPath.addRectangle(r);
            const juce::DropShadow shadow(mShadowColour, std::max(1, static_cast<int>(mShadowSize * z)),
                                          {static_cast<int>(mShadowX * z), static_cast<int>(mShadowY * z)});
            DrawSoftwareShadow(shadow, g, shadowPath, false);
        }
    }
    else if (mShape == kCircle)
    {
        const float radius = d / 2.0f;
        if (withShadow)
        {
            const juce::Point<float> centre = c + juce::Point<float>(mShadowX, mShadowY) * s;
            g.setGradientFill(juce::ColourGradient(mShadowColour, centre, mShadowColour.withAlpha(static_cast<uint8_t>(0)),
                                                   centre + juce::Point<float>(mShadowSize * s + radius, 0.0f), true));
            g.fillRect(slider.getLocalBounds());
        }
        const float k = 0.275f * d;
        path.startNewSubPath(c.x, c.y - radius);
        path.cubicTo(c.x + k, c.y - radius, c.x + radius, c.y - k, c.x + radius, c.y);
        path.cubicTo(c.x + radius, c.y + k, c.x + k, c.y + radius, c.x, c.y + radius);
        path.cubicTo(c.x - k, c.y + radius, c.x - radius, c.y + k, c.x - radius, c.y);
        path.cubicTo(c.x - radius, c.y - k, c.x - k, c.y - radius, c.x, c.y - radius);
        path.closeSubPath();
    }
    else
    {
        const float e = mMoustacheBoxExternalSize * s;
        auto outer = slider.GetThumbBounds(slider.GetVisualValue(slider.GetParamIdFromIdx(slider.GetParamIdxToPaint())), e);
        outer.setPosition(r.getX() + (r.getWidth() - outer.getWidth()) / 2.0f, r.getY() + (r.getHeight() - outer.getHeight()) / 2.0f);
        const juce::Rectangle<float> bar(r.getX() + r.getWidth() / 4.0f, r.getY(), std::max(r.getWidth() / 2.0f, 0.0f), r.getHeight());
        if (mCornersSize > 0.0f)
        {
            path.addRoundedRectangle(outer, mCornersSize * s);
            path.addRoundedRectangle(bar, mCornersSize * s);
        }
        else
        {
            path.addRectangle(outer);
            path.addRectangle(bar);
        }
    }
    if (mGlow)
        if (auto* look = dynamic_cast<BaseLookAndFeel*>(&slider.getLookAndFeel()))
            look->DrawGlowingStroke(g, path, fill, 1.0f, mGlowSize * s);
    const uint32_t id = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    const juce::Colour overlay(id != ISlider::kNoParam ? slider.GetMidiAssignable(id).GetOverlayColour() : 0u);
    g.setColour(ComposeWithOverlay(fill, overlay));
    g.fillPath(path);
    if (mInnerShadowRadius > 0.0f)
        DrawPathInnerShadow(g, path, juce::Colour(0x4c000000), mInnerShadowRadius * s, 0.0f);
    if (thickness > 0.0f)
    {
        const float t = std::max(thickness * z, 0.1f);
        g.setColour(border);
        if (mShape == kRectangle)
        {
            const juce::Rectangle<float> outline(inner.getX() + t / 2, inner.getY() + t / 2, std::max(inner.getWidth() - t, 0.0f),
                                                 std::max(inner.getHeight() - t, 0.0f));
            if (mCornersSize > 0.0f)
                g.drawRoundedRectangle(outline, mCornersSize * s, t);
            else
                g.drawRect(outline, t);
        }
        else if (mShape == kCircle)
            g.drawEllipse(juce::Rectangle<float>(d - t, d - t).withCentre(c), t);
    }
    if (disabled && slider.mDisabledColour != kNoDisableColour)
    {
        auto cover = inner;
        if (mGlow)
        {
            const float grow = mGlowSize * s;
            cover = juce::Rectangle<float>(inner.getX() - grow, inner.getY() - grow, std::max(inner.getWidth() + 2 * grow, 0.0f),
                                           std::max(inner.getHeight() + 2 * grow, 0.0f));
        }
        g.setColour(slider.mDisabledColour);
        g.fillRect(cover);
    }
    std::string text;
    if (mWithStaticText)
        text = slider.GetText();
    else if (mWithText)
        text = slider.GetParamValueText(slider.GetCurrentParamId());
    if (!text.empty())
    {
        g.setFont(slider.GetFont());
        g.setColour(slider.GetTextColour());
        g.drawFittedText(juce::String::fromUTF8(text.c_str()), inner.toNearestInt(), juce::Justification::centred, 1);
    }
}

void WithFader::PaintArrows(juce::Graphics& g, juce::Rectangle<float> r)
{
    auto& slider = GetSlider();
    if (!(mShowArrows || (mShowArrowsHoverOnly && slider.SmartComponent::IsHovered())))
        return;
    const float z = slider.GetZoomFactor();
    const juce::Font font = mArrowsFont.withHeight(std::max(1.0f, mArrowsFontSize * z));
    const juce::String next = juce::String::fromUTF8(mArrowNextIcon.c_str());
    const juce::String prev = juce::String::fromUTF8(mArrowPrevIcon.c_str());
    const float h = font.getHeight();
    const int hr = juce::roundToInt(h);
    const float wn = font.getStringWidthFloat(next), wp = font.getStringWidthFloat(prev);
    const float sp = mArrowsSpacing * z, px = z * static_cast<float>(mPaddingWidth), py = z * static_cast<float>(mPaddingHeight);
    g.setColour(mArrowsIconColour);
    g.setFont(font);
    const auto draw = [&](const juce::String& icon, float x, float y, float w) {
        g.drawText(icon, juce::Rectangle<int>(juce::roundToInt(x), juce::roundToInt(y), juce::roundToInt(w), hr),
                   juce::Justification::topLeft, false);
    };
    if (slider.mDragDirection == ISliderAttribute::kHorizontal)
    {
        const float y = r.getY() + (r.getHeight() - h) / 2.0f;
        draw(prev, r.getX() + px - sp - wp, y, wp);
        draw(next, r.getRight() + sp - px, y, wn);
    }
    else
    {
        const float x = r.getX() + (r.getWidth() - wn) / 2.0f;
        draw(prev, x, r.getBottom() + sp - py, wn);
        draw(next, x, r.getY() + py - sp - static_cast<float>(hr), wn);
    }
}

// ---- Random fader --------------------------------------------------------------------------------

void WithFaderRandom::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                    const SParameterAttribute& parameters)
{
    mRandAmountParamIdx = TitleIndex(parameters, "rand-amount");
    mDeviationParamIdx = TitleIndex(parameters, "deviation");
    mRandLockParamIdx = TitleIndex(parameters, "rand-lock");
    const SliderReader r(node, shared);
    mRandColour = r.Colour("rand-color", mRandColour);
    mRandAmount = r.Float("rand-default-value", mRandAmount);
    mTriangleRandom = r.Bool("triangle-random", mTriangleRandom);
    mShowRandomBackground = r.Bool("show-random-background", mShowRandomBackground);
    WithFader::SetAttributes(node, name, shared, parameters);
}

void WithFaderRandom::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    const float r = slider.GetVisualValue(paramId);
    if (mRandAmountParamIdx >= 0 && paramId == IdAt(slider, mRandAmountParamIdx))
        mRandAmount = r;
    else if (mDeviationParamIdx >= 0 && paramId == IdAt(slider, mDeviationParamIdx))
        mDeviation = 2.0f * r - 1.0f;
    else if (mRandLockParamIdx >= 0 && paramId == IdAt(slider, mRandLockParamIdx))
        mRandLocked = r > 0.5f;
    else
        return;
    slider.repaint();
}

float WithFaderRandom::RandomPosition(float v) const
{
    const float a = mRandAmount;
    if (!mTriangleRandom)
        return std::clamp(v + a * mDeviation, 0.0f, 1.0f);
    // The deviation as a probability through the inverse distribution of a triangle on
    // [-v·a, (1 - v)·a] with its mode at 0; the offset is already in value units.
    const float u = (mDeviation + 1.0f) / 2.0f;
    const float lo = -v * a, hi = (1.0f - v) * a;
    float offset = 0.0f;
    if (hi > lo)
    {
        const float split = (0.0f - lo) / (hi - lo);
        offset = u < split ? lo + std::sqrt(u * (hi - lo) * (0.0f - lo)) : hi - std::sqrt((1.0f - u) * (hi - lo) * hi);
    }
    return std::clamp(v + offset, 0.0f, 1.0f);
}

void WithFaderRandom::PaintContent(juce::Graphics& g)
{
    auto& slider = GetSlider();
    if (mRandColour != juce::Colour(0x00000000) && mRandAmount > 0.0f && !mRandLocked)
    {
        const uint32_t painted = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
        const float v = slider.GetVisualValue(painted);
        const float a = mRandAmount;
        const float t = mFaderSize * slider.GetDesignScale();
        if (mShowRandomBackground)
        {
            const auto r1 = slider.GetThumbBounds(std::clamp(v - a, 0.0f, 1.0f), t);
            const auto r2 = slider.GetThumbBounds(std::clamp(v + a, 0.0f, 1.0f), t);
            g.setColour(mRandColour);
            g.fillRect(juce::Rectangle<float>(r1.getX(), r2.getY(), r1.getWidth(), r1.getBottom() - r2.getY()));
        }
        float p = RandomPosition(v);
        const int n = slider.IsParamDiscrete(painted) ? slider.GetParamNbDiscreteValues(painted) : 0;
        if (n > 0)
        {
            const int k = std::clamp(static_cast<int>(std::trunc(p * static_cast<float>(n))), 0, n - 1);
            p = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
        }
        const auto r = slider.GetThumbBounds(p, t);
        const auto line = slider.GetThumbBounds(p, 2.0f);
        g.setColour(mFaderColour.withAlpha(static_cast<uint8_t>(0x4C)));
        g.fillRect(juce::Rectangle<float>(r.getX() + (r.getWidth() - line.getWidth()) / 2.0f,
                                          r.getY() + (r.getHeight() - line.getHeight()) / 2.0f, line.getWidth(), line.getHeight()));
    }
    WithFader::PaintContent(g);
}

} // namespace Korvane::JuceKorvaneLib
