#include "graphics/ADrawable.h"

#include "AColour.h"
#include "CException.h"
#include "DeclarativeUI/AFont.h"
#include "graphics/DrawableParsers.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributesMap;
using DeclarativeUI::AttributeValue;
using DeclarativeUI::EAttributeKind;
using DeclarativeUI::SAttributeEntry;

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
        AttributesMap m;
        m.className = "drawable";
        auto self = [](const AttributesHolder& h) -> const ADrawable& { return static_cast<const ADrawable&>(h); };
        auto mut = [](AttributesHolder& h) -> ADrawable& { return static_cast<ADrawable&>(h); };
        auto add = [&m](const char* name, EAttributeKind kind, AttributeValue def,
                        std::function<AttributeValue(const AttributesHolder&)> get,
                        std::function<void(AttributesHolder&, const AttributeValue&)> set) {
            SAttributeEntry entry;
            entry.kind = kind;
            entry.defaultValue = std::move(def);
            entry.getter = std::move(get);
            entry.setter = std::move(set);
            return &(m.entries[name] = std::move(entry));
        };
        // Lengths relative to the drawable's pixel width.
        auto toPixels = [](const ADrawable& d, float v) {
            return (d.mWidth > 0 && d.mRelW > 0.0f) ? v * d.mRelW * static_cast<float>(d.mWidth) : v;
        };
        auto fromPixels = [](const ADrawable& d, float v) {
            return (d.mWidth > 0 && d.mRelW > 0.0f) ? v / (d.mRelW * static_cast<float>(d.mWidth)) : v;
        };
        auto divW = [](const ADrawable& d) { return static_cast<float>(std::max(1, d.mWidth)); };
        auto divH = [](const ADrawable& d) { return static_cast<float>(std::max(1, d.mHeight)); };

        add("title", EAttributeKind::String, std::string(), [=](const AttributesHolder& h) { return AttributeValue(self(h).mName); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mName = v.AsString(); })
            ->nonCopyable = true;
        add("bg-color", EAttributeKind::Colour, juce::Colour(0x00FFFFFF),
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mBackgroundColour); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mBackgroundColour = v.AsColour(); });
        add("border", EAttributeKind::Bool, false, [=](const AttributesHolder& h) { return AttributeValue(self(h).mBorder); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mBorder = v.AsBool(); });
        add("border-color", EAttributeKind::Colour, juce::Colour(0x00FFFFFF),
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mBorderColour); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mBorderColour = v.AsColour(); });
        add("border-thickness", EAttributeKind::Float, 0.0f,
            [=](const AttributesHolder& h) {
                const ADrawable& d = self(h);
                if (d.mBorderResize && d.mBorderThickness != 0.0f && d.mWidth != 0)
                    return AttributeValue(std::max(0.1f, d.mBorderThickness * static_cast<float>(d.mWidth) * d.mRelW));
                return AttributeValue(d.mBorderThickness);
            },
            [=](AttributesHolder& h, const AttributeValue& v) {
                ADrawable& d = mut(h);
                float t = static_cast<float>(v.AsFloat());
                if (d.mBorderResize && d.mWidth != 0 && d.mRelW != 0.0f)
                    t /= static_cast<float>(d.mWidth) * d.mRelW;
                d.mBorderThickness = t;
            });
        add("border-dash-length", EAttributeKind::Float, -1.0f,
            [=](const AttributesHolder& h) {
                const ADrawable& d = self(h);
                return AttributeValue(d.mDashLength < 0.0f ? -1.0f : toPixels(d, d.mDashLength));
            },
            [=](AttributesHolder& h, const AttributeValue& v) {
                ADrawable& d = mut(h);
                const float value = static_cast<float>(v.AsFloat());
                d.mDashLength = value < 0.0f ? -1.0f : fromPixels(d, value);
            });
        add("rounded-corners", EAttributeKind::Unsigned, 0u,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mRoundedCorners); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mRoundedCorners = v.AsUnsigned(); })
            ->parser = [](const std::string& text, const std::string& element) -> int64_t {
            return GetSidesFromAttribute(text, element, 2);
        };
        add("rounded-corners-size", EAttributeKind::Float, 0.0f,
            [=](const AttributesHolder& h) { return AttributeValue(toPixels(self(h), self(h).mCornerSize)); },
            [=](AttributesHolder& h, const AttributeValue& v) {
                mut(h).mCornerSize = fromPixels(mut(h), static_cast<float>(v.AsFloat()));
            });
        add("border-bottom", EAttributeKind::Bool, false,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mBorderBottom); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mBorderBottom = v.AsBool(); });
        add("border-offset", EAttributeKind::Float, 0.0f,
            [=](const AttributesHolder& h) { return AttributeValue(toPixels(self(h), self(h).mBorderOffset)); },
            [=](AttributesHolder& h, const AttributeValue& v) {
                mut(h).mBorderOffset = fromPixels(mut(h), static_cast<float>(v.AsFloat()));
            });
        add("inner-shadow-radius", EAttributeKind::Float, 0.0f,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mInnerShadowRadius); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mInnerShadowRadius = static_cast<float>(v.AsFloat()); });
        add("inner-shadow", EAttributeKind::Unsigned, 0u,
            [=](const AttributesHolder& h) { return AttributeValue(static_cast<unsigned>(self(h).mInnerShadowType)); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mInnerShadowType = static_cast<int32_t>(v.AsUnsigned()); });
        add("text", EAttributeKind::String, std::string(), [=](const AttributesHolder& h) { return AttributeValue(self(h).GetText()); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).SetText(v.AsString()); });
        add("text-x", EAttributeKind::Int, 0,
            [=](const AttributesHolder& h) { return AttributeValue(static_cast<int>(static_cast<float>(self(h).mWidth) * self(h).mTextX)); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextX = static_cast<float>(v.AsInt()) / divW(mut(h)); });
        add("text-y", EAttributeKind::Int, 0,
            [=](const AttributesHolder& h) { return AttributeValue(static_cast<int>(static_cast<float>(self(h).mHeight) * self(h).mTextY)); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextY = static_cast<float>(v.AsInt()) / divH(mut(h)); });
        add("text-w", EAttributeKind::Int, 0,
            [=](const AttributesHolder& h) { return AttributeValue(static_cast<int>(static_cast<float>(self(h).mWidth) * self(h).mTextW)); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextW = static_cast<float>(v.AsInt()) / divW(mut(h)); });
        add("text-h", EAttributeKind::Int, 0,
            [=](const AttributesHolder& h) { return AttributeValue(static_cast<int>(static_cast<float>(self(h).mHeight) * self(h).mTextH)); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextH = static_cast<float>(v.AsInt()) / divH(mut(h)); });
        add("text-color", EAttributeKind::Colour, juce::Colour(0xFF000000),
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mTextColour); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextColour = v.AsColour(); });
        add("text-justify", EAttributeKind::Int, 36,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mJustification); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mJustification = v.AsInt(); })
            ->parser = [](const std::string& text, const std::string& element) -> int64_t {
            return GetJustificationFromAttribute(text, element);
        };
        add("text-display", EAttributeKind::Bool, true,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mTextDisplay); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextDisplay = v.AsBool(); });
        add("text-rotate", EAttributeKind::Float, 0.0f,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mTextRotation); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextRotation = static_cast<float>(v.AsFloat()); });
        add("text-rotate-style", EAttributeKind::Unsigned, 0u,
            [=](const AttributesHolder& h) { return AttributeValue(static_cast<unsigned>(self(h).mRotationStyle)); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mRotationStyle = static_cast<int32_t>(v.AsUnsigned()); });
        add("text-multiline", EAttributeKind::Bool, false,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mMultiline); },
            [=](AttributesHolder& h, const AttributeValue& v) {
                mut(h).mMultiline = v.AsBool();
                if (mut(h).mMultiline)
                    mut(h).mFitted = false;
            });
        add("text-fitted", EAttributeKind::Bool, false,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mFitted); },
            [=](AttributesHolder& h, const AttributeValue& v) {
                mut(h).mFitted = v.AsBool();
                if (mut(h).mFitted)
                    mut(h).mMultiline = false;
            });
        add("fitted-max-lines", EAttributeKind::Int, 1000,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mFittedMaxLines); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mFittedMaxLines = v.AsInt(); });
        add("fitted-horizontal-squeeze", EAttributeKind::Float, 0.0f,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mFittedHorizontalSqueeze); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mFittedHorizontalSqueeze = static_cast<float>(v.AsFloat()); });
        add("text-glow", EAttributeKind::Bool, false, [=](const AttributesHolder& h) { return AttributeValue(self(h).mTextGlow); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextGlow = v.AsBool(); });
        add("fontsize", EAttributeKind::Float, 14.0f,
            [=](const AttributesHolder& h) { return AttributeValue(GetPointHeight(self(h).GetFont())); },
            [=](AttributesHolder& h, const AttributeValue& v) {
                mut(h).SetFont(mut(h).GetFont().withPointHeight(juce::jlimit(0.1f, 10000.0f, static_cast<float>(v.AsFloat()))));
            });
        add("font", EAttributeKind::String, std::string("<Sans-Serif>"),
            [=](const AttributesHolder& h) {
                const std::string typeface = self(h).GetFont().getTypefaceName().toStdString();
                const std::string registered = AFont::GetInstance()->GetRegisteredName(typeface);
                return AttributeValue(registered.empty() ? typeface : registered);
            },
            [=](AttributesHolder& h, const AttributeValue& v) {
                const float points = GetPointHeight(mut(h).GetFont());
                mut(h).SetFont(AFont::GetInstance()->GetFont(v.AsString()).withPointHeight(points));
            });
        add("bold", EAttributeKind::Bool, false, [=](const AttributesHolder& h) { return AttributeValue(IsBoldStyle(self(h).GetFont())); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).SetBold(v.AsBool(), "SetBold"); });
        add("italic", EAttributeKind::Bool, false,
            [=](const AttributesHolder& h) { return AttributeValue(IsItalicStyle(self(h).GetFont())); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).SetItalic(v.AsBool()); });
        add("underline", EAttributeKind::Bool, false,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).GetFont().isUnderlined()); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).SetUnderline(v.AsBool()); });
        add("resize-font", EAttributeKind::Bool, true,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mResizeFont); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mResizeFont = v.AsBool(); });
        add("uppercase", EAttributeKind::Bool, false,
            [=](const AttributesHolder& h) { return AttributeValue(self(h).mTextCase == 1); },
            [=](AttributesHolder& h, const AttributeValue& v) { mut(h).mTextCase = v.AsBool() ? 1 : 0; });
        return m;
    }();
    return map;
}

} // namespace Korvane::JuceKorvaneLib
