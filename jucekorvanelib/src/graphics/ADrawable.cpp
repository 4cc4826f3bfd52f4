#include "graphics/ADrawable.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "DeclarativeUI/AFont.h"
#include "graphics/DrawableParsers.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace
{
bool HasWord(const juce::String& text, const char* word)
{
    juce::StringArray words;
    words.addTokens(text, " -_", "");
    for (const auto& w : words)
        if (w.equalsIgnoreCase(word))
            return true;
    return false;
}

int StyleFlags(const juce::Font& font)
{
    int flags = juce::Font::plain;
    if (IsBoldStyle(font))
        flags |= juce::Font::bold;
    if (IsItalicStyle(font))
        flags |= juce::Font::italic;
    if (font.isUnderlined())
        flags |= juce::Font::underlined;
    return flags;
}
} // namespace

bool IsBoldStyle(const juce::Font& font)
{
    return HasWord(font.getTypefaceStyle(), "Bold");
}

bool IsItalicStyle(const juce::Font& font)
{
    return HasWord(font.getTypefaceStyle(), "Italic") || HasWord(font.getTypefaceStyle(), "Oblique");
}

float GetPointHeight(const juce::Font& font)
{
    // The toolkit keeps the height-to-points factor private: measure it through withPointHeight
    // (which looks the typeface up in its cache when the font has none).
    const float reference = font.withPointHeight(100.0f).getHeight();
    return reference > 0.0f ? font.getHeight() * 100.0f / reference : font.getHeight();
}

ADrawable::ADrawable(std::string name)
    : IDrawable(std::move(name))
    , mFont(juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain)
    , mTextColour(AColour::GetInstance()->GetColour("sc-default-text"))
{
}

float ADrawable::RelativeLengthScale() const
{
    return (mWidth > 0 && mRelW > 0.0f) ? mRelW * static_cast<float>(mWidth) : 1.0f;
}

void ADrawable::SetSize(int width, int height)
{
    IDrawable::SetSize(width, height);
    if (width > 0 && height > 0 && mFontHeightRatio < 0.0f && mRelH > 0.0f)
        mFontHeightRatio = GetPointHeight(mFont) / (static_cast<float>(height) * mRelH);
    if (width >= 1 && height >= 1 && !mNormalised)
    {
        const float w = static_cast<float>(width);
        if (mRelW > 0.0f)
        {
            if (mCornerSize > 0.0f)
                mCornerSize /= mRelW * w;
            if (mDashLength > 0.0f)
                mDashLength /= mRelW * w;
            if (mBorderResize && mBorderThickness > 0.0f)
                mBorderThickness /= w * mRelW;
        }
        const float wDiv = static_cast<float>(std::max(1, width));
        const float hDiv = static_cast<float>(std::max(1, height));
        if (mTextX > 0.0f)
            mTextX = std::trunc(mTextX) / wDiv;
        if (mTextW > 0.0f)
            mTextW = std::trunc(mTextW) / wDiv;
        if (mTextY > 0.0f)
            mTextY = std::trunc(mTextY) / hDiv;
        if (mTextH > 0.0f)
            mTextH = std::trunc(mTextH) / hDiv;
        mNormalised = true;
    }
}

void ADrawable::SetFont(const juce::Font& font)
{
    mFont = font;
    if (mHeight > 0 && mRelH > 0.0f)
        mFontHeightRatio = GetPointHeight(font) / (static_cast<float>(mHeight) * mRelH);
}

juce::Font ADrawable::GetFont() const
{
    juce::Font font = mFont;
    if (mResizeFont && mFontHeightRatio >= 0.0f)
    {
        const float points = mFontHeightRatio * static_cast<float>(mHeight) * mRelH;
        font = font.withPointHeight(juce::jlimit(0.1f, 10000.0f, points));
    }
    if (mTextSpacing != 0.0f)
        font.setExtraKerningFactor(mTextSpacing);
    return font;
}

void ADrawable::SetBold(bool bold, const char* location)
{
    juce::Font font = GetFont();
    const juce::StringArray styles = juce::Font::findAllTypefaceStyles(font.getTypefaceName());
    bool available = false;
    for (const auto& style : styles)
        available = available || style.equalsIgnoreCase("bold");
    if (!available)
    {
        if (bold)
            throw CException("Component: " + mName + ", bold type not available for the following font : " +
                                 font.getTypefaceName().toStdString() + "<Regular>" + " Available: [" +
                                 styles.joinIntoString(", ").toStdString() + "]",
                             location, __LINE__);
    }
    else
    {
        int flags = StyleFlags(font);
        flags = bold ? (flags | juce::Font::bold) : (flags & ~juce::Font::bold);
        font.setStyleFlags(flags);
    }
    SetFont(font);
}

void ADrawable::SetItalic(bool italic)
{
    juce::Font font = GetFont();
    int flags = StyleFlags(font);
    flags = italic ? (flags | juce::Font::italic) : (flags & ~juce::Font::italic);
    font.setStyleFlags(flags);
    SetFont(font);
}

void ADrawable::SetUnderline(bool underline)
{
    juce::Font font = GetFont();
    font.setUnderline(underline);
    SetFont(font);
}

float ADrawable::GetAbsoluteThickness() const
{
    if (!mBorder)
        return 0.0f;
    if (mBorderResize && mBorderThickness != 0.0f && mWidth != 0)
        return std::max(0.1f, mBorderThickness * static_cast<float>(mWidth) * mRelW);
    return mBorderThickness;
}

float ADrawable::GetAbsoluteRadius() const
{
    if (mWidth >= 1 && mRelW > 0.0f)
        return mCornerSize * mRelW * static_cast<float>(mWidth);
    return mCornerSize;
}

juce::Rectangle<float> ADrawable::GetDrawableRect() const
{
    const float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
    return {mRelX * w, mRelY * h, mRelW * w, mRelH * h};
}

void ADrawable::Draw(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(0x00FFFFFF), false);
    if (mBorder)
        DrawBorder(g, mBorderColour, GetAbsoluteThickness(), {});
    DrawText(g, false);
}

const AttributesMap& ADrawable::GetAttributesMap() const
{
    static const AttributesMap map = [] {
        AttributesMap m("drawable");
        // Lengths kept relative to the drawable's pixel width.
        auto toPixels = [](const ADrawable& d, float v) {
            return (d.mWidth > 0 && d.mRelW > 0.0f) ? v * d.mRelW * static_cast<float>(d.mWidth) : v;
        };
        auto fromPixels = [](const ADrawable& d, float v) {
            return (d.mWidth > 0 && d.mRelW > 0.0f) ? v / (d.mRelW * static_cast<float>(d.mWidth)) : v;
        };
        auto divW = [](const ADrawable& d) { return static_cast<float>(std::max(1, d.mWidth)); };
        auto divH = [](const ADrawable& d) { return static_cast<float>(std::max(1, d.mHeight)); };
        const juce::Colour transparentWhite(0x00FFFFFF);

        m.Def<ADrawable>("title", [](const ADrawable& d) { return d.mName; },
                         [](ADrawable& d, const std::string& v) { d.mName = v; }, std::string(), AttributesMap::NonCopyable);
        m.Def<ADrawable>("bg-color", [](const ADrawable& d) { return d.mBackgroundColour; },
                         [](ADrawable& d, juce::Colour v) { d.mBackgroundColour = v; }, transparentWhite);
        m.Def<ADrawable>("border", [](const ADrawable& d) { return d.mBorder; }, [](ADrawable& d, bool v) { d.mBorder = v; },
                         false);
        m.Def<ADrawable>("border-color", [](const ADrawable& d) { return d.mBorderColour; },
                         [](ADrawable& d, juce::Colour v) { d.mBorderColour = v; }, transparentWhite);
        m.Def<ADrawable>(
            "border-thickness",
            [](const ADrawable& d) {
                if (d.mBorderResize && d.mBorderThickness != 0.0f && d.mWidth != 0)
                    return std::max(0.1f, d.mBorderThickness * static_cast<float>(d.mWidth) * d.mRelW);
                return d.mBorderThickness;
            },
            [](ADrawable& d, float t) {
                if (d.mBorderResize && d.mWidth != 0 && d.mRelW != 0.0f)
                    t /= static_cast<float>(d.mWidth) * d.mRelW;
                d.mBorderThickness = t;
            },
            0.0f);
        m.Def<ADrawable>(
            "border-dash-length", [toPixels](const ADrawable& d) { return d.mDashLength < 0.0f ? -1.0f : toPixels(d, d.mDashLength); },
            [fromPixels](ADrawable& d, float v) { d.mDashLength = v < 0.0f ? -1.0f : fromPixels(d, v); }, -1.0f);
        m.Def<ADrawable>("rounded-corners", [](const ADrawable& d) { return d.mRoundedCorners; },
                         [](ADrawable& d, uint32_t v) { d.mRoundedCorners = v; }, 0u);
        m.GetOrAddEntry("rounded-corners").mParser = [](const std::string& text, const std::string& element) {
            return AttributeValue(GetSidesFromAttribute(text, element, 2));
        };
        m.Def<ADrawable>("rounded-corners-size", [toPixels](const ADrawable& d) { return toPixels(d, d.mCornerSize); },
                         [fromPixels](ADrawable& d, float v) { d.mCornerSize = fromPixels(d, v); }, 0.0f);
        m.Def<ADrawable>("border-bottom", [](const ADrawable& d) { return d.mBorderBottom; },
                         [](ADrawable& d, bool v) { d.mBorderBottom = v; }, false);
        m.Def<ADrawable>("border-offset", [toPixels](const ADrawable& d) { return toPixels(d, d.mBorderOffset); },
                         [fromPixels](ADrawable& d, float v) { d.mBorderOffset = fromPixels(d, v); }, 0.0f);
        m.Def<ADrawable>("inner-shadow-radius", [](const ADrawable& d) { return d.mInnerShadowRadius; },
                         [](ADrawable& d, float v) { d.mInnerShadowRadius = v; }, 0.0f);
        m.Def<ADrawable>("inner-shadow", [](const ADrawable& d) { return static_cast<uint32_t>(d.mInnerShadowType); },
                         [](ADrawable& d, uint32_t v) { d.mInnerShadowType = static_cast<int32_t>(v); }, 0u);
        m.Def<ADrawable>("text", [](const ADrawable& d) { return d.GetText(); },
                         [](ADrawable& d, std::string_view v) { d.SetText(v); }, std::string());
        m.Def<ADrawable>("text-x", [](const ADrawable& d) { return static_cast<int32_t>(static_cast<float>(d.mWidth) * d.mTextX); },
                         [divW](ADrawable& d, int32_t v) { d.mTextX = static_cast<float>(v) / divW(d); }, 0);
        m.Def<ADrawable>("text-y", [](const ADrawable& d) { return static_cast<int32_t>(static_cast<float>(d.mHeight) * d.mTextY); },
                         [divH](ADrawable& d, int32_t v) { d.mTextY = static_cast<float>(v) / divH(d); }, 0);
        m.Def<ADrawable>("text-w", [](const ADrawable& d) { return static_cast<int32_t>(static_cast<float>(d.mWidth) * d.mTextW); },
                         [divW](ADrawable& d, int32_t v) { d.mTextW = static_cast<float>(v) / divW(d); }, 0);
        m.Def<ADrawable>("text-h", [](const ADrawable& d) { return static_cast<int32_t>(static_cast<float>(d.mHeight) * d.mTextH); },
                         [divH](ADrawable& d, int32_t v) { d.mTextH = static_cast<float>(v) / divH(d); }, 0);
        m.Def<ADrawable>("text-color", [](const ADrawable& d) { return d.mTextColour; },
                         [](ADrawable& d, juce::Colour v) { d.mTextColour = v; }, juce::Colour(0xFF000000));
        m.Def<ADrawable>("text-justify", [](const ADrawable& d) { return d.mJustification; },
                         [](ADrawable& d, int32_t v) { d.mJustification = v; }, 36);
        m.GetOrAddEntry("text-justify").mParser = [](const std::string& text, const std::string& element) {
            return AttributeValue(GetJustificationFromAttribute(text, element));
        };
        m.Def<ADrawable>("text-display", [](const ADrawable& d) { return d.mTextDisplay; },
                         [](ADrawable& d, bool v) { d.mTextDisplay = v; }, true);
        m.Def<ADrawable>("text-rotate", [](const ADrawable& d) { return d.mTextRotation; },
                         [](ADrawable& d, float v) { d.mTextRotation = v; }, 0.0f);
        m.Def<ADrawable>("text-rotate-style", [](const ADrawable& d) { return static_cast<uint32_t>(d.mRotationStyle); },
                         [](ADrawable& d, uint32_t v) { d.mRotationStyle = static_cast<int32_t>(v); }, 0u);
        m.Def<ADrawable>("text-multiline", [](const ADrawable& d) { return d.mMultiline; },
                         [](ADrawable& d, bool v) {
                             d.mMultiline = v;
                             if (v)
                                 d.mFitted = false;
                         },
                         false);
        m.Def<ADrawable>("text-fitted", [](const ADrawable& d) { return d.mFitted; },
                         [](ADrawable& d, bool v) {
                             d.mFitted = v;
                             if (v)
                                 d.mMultiline = false;
                         },
                         false);
        m.Def<ADrawable>("fitted-max-lines", [](const ADrawable& d) { return d.mFittedMaxLines; },
                         [](ADrawable& d, int32_t v) { d.mFittedMaxLines = v; }, 1000);
        m.Def<ADrawable>("fitted-horizontal-squeeze", [](const ADrawable& d) { return d.mFittedHorizontalSqueeze; },
                         [](ADrawable& d, float v) { d.mFittedHorizontalSqueeze = v; }, 0.0f);
        m.Def<ADrawable>("text-glow", [](const ADrawable& d) { return d.mTextGlow; },
                         [](ADrawable& d, bool v) { d.mTextGlow = v; }, false);
        m.Def<ADrawable>("fontsize", [](const ADrawable& d) { return GetPointHeight(d.GetFont()); },
                         [](ADrawable& d, float v) { d.SetFont(d.GetFont().withPointHeight(juce::jlimit(0.1f, 10000.0f, v))); },
                         14.0f);
        m.Def<ADrawable>(
            "font",
            [](const ADrawable& d) {
                const std::string typeface = d.GetFont().getTypefaceName().toStdString();
                const std::string registered = AFont::GetInstance()->GetRegisteredName(typeface);
                return registered.empty() ? typeface : registered;
            },
            [](ADrawable& d, const std::string& name) {
                const float points = GetPointHeight(d.GetFont());
                d.SetFont(AFont::GetInstance()->GetFont(name).withPointHeight(points));
            },
            std::string("<Sans-Serif>"));
        m.Def<ADrawable>("bold", [](const ADrawable& d) { return IsBoldStyle(d.GetFont()); },
                         [](ADrawable& d, bool v) { d.SetBold(v, "SetBold"); }, false);
        m.Def<ADrawable>("italic", [](const ADrawable& d) { return IsItalicStyle(d.GetFont()); },
                         [](ADrawable& d, bool v) { d.SetItalic(v); }, false);
        m.Def<ADrawable>("underline", [](const ADrawable& d) { return d.GetFont().isUnderlined(); },
                         [](ADrawable& d, bool v) { d.SetUnderline(v); }, false);
        m.Def<ADrawable>("resize-font", [](const ADrawable& d) { return d.mResizeFont; },
                         [](ADrawable& d, bool v) { d.mResizeFont = v; }, true);
        m.Def<ADrawable>("uppercase", [](const ADrawable& d) { return d.mTextCase == 1; },
                         [](ADrawable& d, bool v) { d.mTextCase = v ? 1 : 0; }, false);
        return m;
    }();
    return map;
}

} // namespace Korvane::JuceKorvaneLib
