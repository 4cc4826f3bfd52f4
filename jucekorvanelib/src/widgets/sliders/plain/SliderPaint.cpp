// The image-strip slider's painting for each style, and the points that take the mouse.

#include "widgets/sliders/plain/Slider.h"

#include "images/KorvaneImageManager.h"
#include "widgets/sliders/plain/PlainSliderNames.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace KbNames = KeyboardWidgetNames;

namespace
{
const std::string& SpImageKey()
{
    static const std::string key(KbNames::kImage);
    return key;
}

int SpTrunc(float v) { return static_cast<int>(v); }
} // namespace

juce::Image Slider::GetStripFrame(const std::string& imageName, int frame) const
{
    if (mImageNb <= 1)
        return GetImage(imageName);
    const std::string path = GetImagePathOf(imageName);
    if (path.empty())
        return {};
    return KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(std::max(1, frame)));
}

void Slider::DrawTinted(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r, juce::Colour colour)
{
    if (!image.isValid() || colour.getAlpha() == 0 || r.isEmpty())
        return;
    g.setColour(colour);
    g.drawImage(image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, image.getWidth(), image.getHeight(), true);
}

bool Slider::PaintMidiOverlay(juce::Graphics& g)
{
    return !mEntries.empty() && GetMidiAssignable(kNoParam).PaintOverlay(g);
}

juce::Colour Slider::OverlayColour()
{
    return mEntries.empty() ? juce::Colour(0x00000000u) : juce::Colour(GetMidiAssignable(kNoParam).GetOverlayColour());
}

juce::Colour Slider::GhostColour(juce::Colour foreground)
{
    const float r = foreground.getFloatRed();
    const float gr = foreground.getFloatGreen();
    const float b = foreground.getFloatBlue();
    const float brightness = std::sqrt(0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);
    const int k = brightness >= 0.5f ? 0 : 255;
    const auto mix = [k](juce::uint8 channel) { return static_cast<juce::uint8>(k + (static_cast<int>(channel) - k) * 206 / 256); };
    return juce::Colour(mix(foreground.getRed()), mix(foreground.getGreen()), mix(foreground.getBlue()), static_cast<juce::uint8>(0x8E));
}

void Slider::PaintContent(juce::Graphics& g)
{
    float v = 0.0f;
    RunGuarded("paint", [&] { v = GetShownPosition(); });
    switch (mStyle)
    {
        case kRotaryKnob:
            PaintStrip(g, SpImageKey());
            break;
        case kVerticalFader:
        case kHorizontalFader:
            PaintFaderCursor(g, v);
            break;
        case kVerticalBar:
            PaintVerticalBar(g, v, true);
            break;
        case kVerticalFaderAndBar:
            PaintVerticalBar(g, v, false);
            PaintFaderCursor(g, v);
            break;
        case kHorizontalBar:
            PaintHorizontalBar(g, v, true);
            break;
        case kHorizontalFaderAndBar:
            PaintHorizontalBar(g, v, false);
            PaintFaderCursor(g, v);
            break;
        case kDraggableText:
            PaintValueText(g);
            break;
        case kDraggableIcon:
            PaintIcon(g, v);
            break;
    }
}

void Slider::PaintStrip(juce::Graphics& g, const std::string& imageName)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Image frame = mImageNb > 0 ? GetStripFrame(imageName, mFrameIndex) : juce::Image();
    if (frame.isValid())
    {
        const juce::Rectangle<int> all(0, 0, w, h);
        g.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
        if (PaintMidiOverlay(g))
            DrawTinted(g, frame, all, OverlayColour());
        if (mShowGhost && mGhostValue >= 0.0f)
        {
            const juce::Image ghost = GetStripFrame(imageName, mGhostFrameIndex);
            if (ghost.isValid())
            {
                g.setColour(mBackgroundColour.withAlpha(static_cast<juce::uint8>(0x80)));
                g.setOpacity(0.5f);
                g.drawImage(ghost, 0, 0, w, h, 0, 0, ghost.getWidth(), ghost.getHeight());
                g.setOpacity(1.0f);
            }
        }
        const bool enabled = IsEnabledWithAncestors();
        if (enabled && isMouseOver() && mHoverColour.getAlpha() != 0)
            DrawTinted(g, frame, all, mHoverColour);
        DrawTinted(g, frame, all, mForegroundColour);
        if (!enabled && mDisabledColour.getAlpha() != 0)
            DrawTinted(g, frame, all, mDisabledColour);
        return;
    }
    // No strip: a bar from the origin to the value.
    float v = 0.0f;
    RunGuarded("paint", [&] { v = GetShownPosition(); });
    const int a = SpTrunc(static_cast<float>(h) * (1.0f - v));
    const int b = SpTrunc(static_cast<float>(h) * mOrigin);
    const juce::Rectangle<int> bar(0, std::min(a, b), w, std::max(1, std::abs(a - b)));
    g.setColour(mBackgroundColour);
    g.fillRect(bar);
    if (mForegroundColour != juce::Colour(kUnsetColour))
    {
        if (mForegroundGradient)
            g.setGradientFill(juce::ColourGradient(mForegroundColour, 0.0f, static_cast<float>(a), juce::Colour(kUnsetColour), 0.0f,
                                                   static_cast<float>(b), false));
        else
            g.setColour(mForegroundColour);
        g.fillRect(bar);
    }
    if (mBorder)
        DrawBorder(g, mBorderColour, std::max(0.1f, GetAbsoluteThickness()), {});
}

juce::Rectangle<int> Slider::GetCursorBounds(const juce::Image& image, float p) const
{
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};
    const int w = getWidth();
    const int h = getHeight();
    const float iw = static_cast<float>(image.getWidth());
    const float ih = static_cast<float>(image.getHeight());
    const float reference = mReferenceHeight > 0 ? static_cast<float>(mReferenceHeight) : static_cast<float>(std::max(1, h));
    if (mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar)
    {
        const int ch = SpTrunc(ih * static_cast<float>(w) / iw);
        const float f = (1.0f - p) * static_cast<float>(h - ch);
        int x = 0;
        int width = w;
        if (mShiftPx != 0)
        {
            const int s = std::abs(SpTrunc(static_cast<float>(h) * static_cast<float>(mShiftPx) / reference));
            width = w - s;
            x = mShiftPx > 0 ? SpTrunc(static_cast<float>(s) * p) : SpTrunc(static_cast<float>(s) * (1.0f - p));
        }
        int y = SpTrunc(f);
        if (mCroppingMin != 0 || mCroppingMax != 0)
        {
            const double m0 = static_cast<double>(h) / reference * mCroppingMin;
            const double m1 = static_cast<double>(h) / reference * mCroppingMax;
            const double travel = static_cast<double>(h - ch);
            // The travel stretched by both overshoots: trunc(f) x ((m0 + m1) / travel + 1) - m0,
            // computed so that whole pixels stay whole. A cursor as tall as the component has no
            // travel to stretch.
            if (travel != 0.0)
                y = static_cast<int>(static_cast<double>(SpTrunc(f)) * (m0 + m1 + travel) / travel - m0);
        }
        return {x, y, width, ch};
    }
    const int cw = SpTrunc(iw * static_cast<float>(h) / ih);
    return {SpTrunc(static_cast<float>(w - cw) * p), 0, cw, h};
}

void Slider::PaintFaderCursor(juce::Graphics& g, float p)
{
    const juce::Image image = mImageNb <= 0 ? GetImage(SpImageKey()) : juce::Image();
    if (!image.isValid())
    {
        PaintStrip(g, SpImageKey());
        return;
    }
    const juce::Rectangle<int> r = GetCursorBounds(image, p);
    g.drawImage(image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, image.getWidth(), image.getHeight());
    if (PaintMidiOverlay(g))
        DrawTinted(g, image, r, OverlayColour());
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != p)
    {
        const bool vertical = mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar;
        const int x = vertical ? r.getX() : SpTrunc(static_cast<float>(getWidth() - r.getWidth()) * mGhostValue);
        const int y = vertical ? SpTrunc(static_cast<float>(getHeight() - r.getHeight()) * (1.0f - mGhostValue)) : r.getY();
        g.setColour(mBackgroundColour.withAlpha(static_cast<juce::uint8>(0x80)));
        g.setOpacity(0.5f);
        g.drawImage(image, x, y, r.getWidth(), r.getHeight(), 0, 0, image.getWidth(), image.getHeight());
        g.setOpacity(1.0f);
    }
    if (IsEnabledWithAncestors() && isMouseOver() && mHoverColour.getAlpha() != 0)
        DrawTinted(g, image, r, mHoverColour);
}

void Slider::PaintVerticalBar(juce::Graphics& g, float v, bool withImage)
{
    const int w = getWidth();
    const int h = getHeight();
    int bw = w;
    int x0 = 0;
    if (mInnerWidth < 1.0f)
    {
        bw = SpTrunc(std::ceil(mInnerWidth * static_cast<float>(w)));
        x0 = (w - bw) / 2;
    }
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mBackgroundColour);
    g.fillRect(x0, 0, bw, h);
    const int filled = SpTrunc(static_cast<float>(h) * v);
    const juce::Rectangle<int> bar(x0, h - filled, bw, filled);
    const juce::Image image = withImage && mStyle == kVerticalBar ? GetImage(SpImageKey()) : juce::Image();
    if (image.isValid())
    {
        g.drawImage(image, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 0, 0, image.getWidth(), image.getHeight());
        if (PaintMidiOverlay(g))
            DrawTinted(g, image, bar, OverlayColour());
        return;
    }
    g.setColour(mForegroundColour);
    g.fillRect(bar);
    if (PaintMidiOverlay(g))
        g.fillRect(bar);
    if (mStyle == kVerticalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
    {
        const int gh = SpTrunc(static_cast<float>(h) * mGhostValue);
        const int gt = h - gh;
        g.setColour(GhostColour(mForegroundColour));
        if (h - filled < gt)
            g.fillRect(x0, gt, bw, gh);
        else
            g.fillRect(x0, gt, bw, (h - filled) - gt);
    }
}

void Slider::PaintHorizontalBar(juce::Graphics& g, float v, bool withImage)
{
    const int w = getWidth();
    const int h = getHeight();
    int bh = h;
    int y0 = 0;
    if (mInnerWidth < 1.0f)
    {
        bh = SpTrunc(std::ceil(mInnerWidth * static_cast<float>(h)));
        y0 = (h - bh) / 2;
    }
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mBackgroundColour);
    g.fillRect(0, y0, w, bh);
    const int n = SpTrunc(static_cast<float>(w) * v);
    const juce::Image image = withImage && mStyle == kHorizontalBar ? GetImage(SpImageKey()) : juce::Image();
    if (image.isValid())
    {
        const juce::Rectangle<int> bar(0, y0, n, bh);
        g.drawImage(image, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 0, 0, image.getWidth(), image.getHeight());
        if (PaintMidiOverlay(g))
            DrawTinted(g, image, bar, OverlayColour());
        return;
    }
    const int o = SpTrunc(static_cast<float>(w) * mOrigin);
    const juce::Rectangle<int> bar(std::min(n, o), y0, std::abs(n - o), bh);
    g.setColour(mForegroundColour);
    g.fillRect(bar);
    if (PaintMidiOverlay(g))
        g.fillRect(bar);
    if (mStyle == kHorizontalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
    {
        const int gw = SpTrunc(static_cast<float>(w) * mGhostValue);
        const int span = std::abs(n - o);
        g.setColour(GhostColour(mForegroundColour));
        if (gw < span)
            g.fillRect(0, y0, gw, bh);
        else
            g.fillRect(span, y0, gw - span, bh);
    }
}

void Slider::PaintValueText(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(kUnsetColour), mBackgroundGradient);
    g.setColour(mTextColour);
    g.setFont(GetFont());
    std::string text;
    RunGuarded("paint", [&] { text = mNbDiscreteValues == -1 ? GetValueText(kNoParam) : GetText(); });
    g.drawFittedText(juce::String(text), 0, 0, getWidth(), getHeight(), juce::Justification(mJustification), 1);
    if (PaintMidiOverlay(g))
        g.fillRect(getLocalBounds());
    if (!IsEnabledWithAncestors() && mDisabledColour.getAlpha() != 0)
    {
        g.setColour(mDisabledColour);
        g.fillRect(getLocalBounds());
    }
}

void Slider::PaintIcon(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Font font = GetFont();
    const float fh = font.getHeight();
    const int a = SpTrunc((1.0f - v) * static_cast<float>(h));
    const int b = SpTrunc(static_cast<float>(h) * mOrigin);
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, w, h);
    if (mForegroundColour != juce::Colour(kUnsetColour))
    {
        int bw = w;
        int x = 0;
        if (mInnerWidth < 1.0f)
        {
            bw = SpTrunc(std::ceil(mInnerWidth * static_cast<float>(w)));
            x = bw / 2;
        }
        g.setColour(mForegroundColour);
        g.fillRect(x, std::min(a, b), bw, std::max(1, std::abs(a - b)));
    }
    g.setColour(mTextColour);
    g.setFont(font);
    g.drawText(juce::String(GetText()), 0, a - SpTrunc(fh * 0.5f), std::min(w, h), SpTrunc(fh), juce::Justification(mJustification), false);
}

bool Slider::hitTest(int x, int y)
{
    if (!mAlphaHitTest || (mStyle != kRotaryKnob && mStyle != kVerticalFader))
        return true;
    const juce::Image frame = GetStripFrame(SpImageKey(), mFrameIndex);
    const int w = getWidth();
    const int h = getHeight();
    if (!frame.isValid() || w <= 0 || h <= 0)
        return true;
    const int px = std::clamp(SpTrunc(static_cast<float>(x) * static_cast<float>(frame.getWidth()) / static_cast<float>(w)), 0,
                              frame.getWidth() - 1);
    const int py = std::clamp(SpTrunc(static_cast<float>(y) * static_cast<float>(frame.getHeight()) / static_cast<float>(h)), 0,
                              frame.getHeight() - 1);
    return frame.getPixelAt(px, py).getAlpha() >= 0x40;
}

} // namespace Korvane::JuceKorvaneLib
