#include "graphics/DrawableAttributes.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "graphics/ADrawable.h"
#include "graphics/DrawableParsers.h"
#include "xml/xml_tools.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

namespace
{
constexpr const char* kWhere = "GetDrawableAttribute";

std::string Value(const Attribute* a)
{
    return std::string(a->value(), a->value_size());
}

class Reader
{
public:
    Reader(const Node* element, const Node* style, DeclarativeUI::SShared& shared)
        : mElement(element), mStyle(style), mShared(shared)
        , mElementName(element->name(), element->name_size())
    {
    }

    const Attribute* Find(const char* name) const { return XMLUtils::FindAttributeWithFallback(name, mElement, mStyle); }
    bool Has(const char* name) const { return Find(name) != nullptr; }

    bool Bool(const char* name) const
    {
        return XmlTools::ParseBool(Value(Find(name)), mElementName, name);
    }
    bool BoolWithConstants(const char* name) const
    {
        return XmlTools::GetBoolAttribute(Find(name), mElementName, mShared.mNumericConstants);
    }
    float Float(const char* name, float def) const
    {
        return XMLUtils::ReadFloatAttribute(name, mElement, mStyle, mShared.mNumericConstants, def,
                                            std::numeric_limits<float>::max());
    }
    std::string String(const char* name) const { return LookupOrSubstitute(Value(Find(name)), mShared.mStringConstants); }
    juce::Colour Colour(const char* name) const { return AColour::GetColourFromAttribute(Find(name), mShared); }
    const std::string& ElementName() const { return mElementName; }

private:
    const Node* mElement;
    const Node* mStyle;
    DeclarativeUI::SShared& mShared;
    std::string mElementName;
};

int StyleFlagsOf(const juce::Font& font)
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

void GetDrawableAttribute(const Node* element, ADrawable& drawable, DeclarativeUI::SShared& shared, bool keepFullArea)
{
    CheckParentBounds(drawable);
    const int W = drawable.GetWidth(), H = drawable.GetHeight();
    const std::string& name = drawable.GetName();

    const Attribute* styleAttribute = element->first_attribute("predefined-style");
    const Node* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(styleAttribute, shared);
    const Reader r(element, style, shared);

    // Placement.
    if (keepFullArea)
        SetRelBounds(drawable, 0, 0, W, H);
    else
    {
        const int x = static_cast<int>(r.Float("x", 0.0f));
        const int y = static_cast<int>(r.Float("y", 0.0f));
        const int w = static_cast<int>(r.Float("w", static_cast<float>(W)));
        const int h = static_cast<int>(r.Float("h", static_cast<float>(H)));
        SetRelBounds(drawable, x, y, w, h);
    }
    auto pixelsToRelative = [&drawable](float v) {
        const int width = drawable.GetWidth();
        return (width > 0 && drawable.mRelW > 0.0f) ? v / (drawable.mRelW * static_cast<float>(width)) : v;
    };

    if (r.Has("bg-color"))
        drawable.mBackgroundColour = r.Colour("bg-color");

    Gradient background;
    background.ReadFromNode(element, style, shared, name, "");
    drawable.mBackgroundGradient = background;
    Gradient border;
    border.ReadFromNode(element, style, shared, name, "border-");
    drawable.mBorderGradient = border;

    drawable.mGradDown = r.Has("grad-down") ? r.Bool("grad-down") : false;
    if (r.Has("grad-outline-color"))
    {
        drawable.mGradOutlineColour = r.Colour("grad-outline-color");
        if (shared.mRecordColourNames)
            shared.mColourAttributeNames.insert("grad-outline-color");
    }
    else
        drawable.mGradOutlineColour = juce::Colour(0x00FFFFFF);
    drawable.mGradVerticalOutline = r.Has("grad-vertical-outline") ? r.Bool("grad-vertical-outline") : false;

    if (r.Has("text"))
    {
        drawable.SetText(r.String("text"));
        drawable.mJustification = 36;
    }
    if (r.Has("uppercase") && r.BoolWithConstants("uppercase"))
        drawable.mTextCase = 1;
    drawable.mJustification =
        r.Has("text-justify") ? GetJustificationFromAttribute(Value(r.Find("text-justify")), name) : 36;

    const float wDiv = static_cast<float>(std::max(1, W)), hDiv = static_cast<float>(std::max(1, H));
    if (r.Has("text-x"))
        drawable.mTextX = std::trunc(r.Float("text-x", 0.0f)) / wDiv;
    if (r.Has("text-y"))
        drawable.mTextY = std::trunc(r.Float("text-y", 0.0f)) / hDiv;
    if (r.Has("text-w"))
        drawable.mTextW = std::trunc(r.Float("text-w", 0.0f)) / wDiv;
    if (r.Has("text-h"))
        drawable.mTextH = std::trunc(r.Float("text-h", 0.0f)) / hDiv;

    if (r.Has("font") || r.Has("fontsize") || r.Has("bold") || r.Has("italic") || r.Has("underline"))
    {
        juce::Font font = r.Has("font") ? AFont::GetInstance()->GetFont(r.String("font"))
                                        : juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
        if (r.Has("fontsize"))
            font = font.withPointHeight(juce::jlimit(0.1f, 10000.0f, r.Float("fontsize", 14.0f)));
        if (r.Has("bold") && r.Bool("bold"))
        {
            const juce::StringArray styles = juce::Font::findAllTypefaceStyles(font.getTypefaceName());
            bool available = false;
            for (const auto& s : styles)
                available = available || s.equalsIgnoreCase("bold");
            if (!available)
                throw CException("Component: " + name + ", bold type not available for the following font : " +
                                     font.getTypefaceName().toStdString() + "<Regular>" + " Available: [" +
                                     styles.joinIntoString(", ").toStdString() + "]",
                                 kWhere, __LINE__);
            font.setStyleFlags(StyleFlagsOf(font) | juce::Font::bold);
        }
        if (r.Has("italic"))
        {
            const int flags = StyleFlagsOf(font);
            font.setStyleFlags(r.Bool("italic") ? (flags | juce::Font::italic) : (flags & ~juce::Font::italic));
        }
        if (r.Has("underline"))
            font.setUnderline(r.Bool("underline"));
        if (r.Has("resize-font"))
            drawable.mResizeFont = r.Bool("resize-font");
        drawable.SetFont(font);
    }

    if (r.Has("text-color"))
        drawable.SetTextColour(r.Colour("text-color"));
    if (r.Has("text-display"))
        drawable.mTextDisplay = r.Bool("text-display");
    if (r.Has("text-rotate"))
    {
        const float degrees = std::strtof(Value(r.Find("text-rotate")).c_str(), nullptr);
        drawable.mTextRotation = std::isfinite(degrees) ? degrees * 0.017453294f : 0.0f;
        if (!r.Has("text-rotate-style"))
            drawable.mRotationStyle = ADrawable::kRotationNone;
        else if (Value(r.Find("text-rotate-style")) == "left")
            drawable.mRotationStyle = ADrawable::kRotationLeft;
        else
            throw CException("Component: " + name + ", text-rotate-style expected string value left.", kWhere, __LINE__);
    }

    const bool hasMultiline = r.Has("text-multiline"), hasFitted = r.Has("text-fitted");
    if (hasMultiline && hasFitted && r.Bool("text-multiline") && r.Bool("text-fitted"))
        throw CException("Component: " + name + ", text-multiline and text-fitted are exclusive.", kWhere, __LINE__);
    if (hasMultiline)
    {
        drawable.mMultiline = r.Bool("text-multiline");
        if (drawable.mMultiline)
            drawable.mFitted = false;
    }
    else if (hasFitted)
    {
        drawable.mFitted = r.Bool("text-fitted");
        if (r.Has("fitted-max-lines"))
        {
            const float lines = r.Float("fitted-max-lines", 1000.0f);
            if (lines >= 0.0f)
                drawable.mFittedMaxLines = static_cast<int32_t>(std::min(lines, 2147483520.0f));
        }
        if (drawable.mFitted)
            drawable.mMultiline = false;
        if (r.Has("fitted-horizontal-squeeze"))
            drawable.mFittedHorizontalSqueeze = r.Float("fitted-horizontal-squeeze", 0.0f);
    }

    drawable.mTextSpacing = r.Float("text-spacing", 0.0f);
    if (r.Has("text-glow"))
        drawable.mTextGlow = r.Bool("text-glow");
    if (r.Has("border"))
        drawable.mBorder = r.Bool("border");
    if (r.Has("border-color"))
    {
        drawable.mBorder = true;
        drawable.SetBorderColour(r.Colour("border-color"));
    }
    if (r.Has("border-style"))
        drawable.mBorderSides = GetSidesFromAttribute(r.String("border-style"), r.ElementName(), 3);

    const bool newResize = r.Has("border-resize") ? r.BoolWithConstants("border-resize") : true;
    if (newResize != drawable.mBorderResize)
    {
        if (drawable.mBorderResize)
            drawable.mBorderThickness =
                std::max(0.1f, drawable.mBorderThickness * static_cast<float>(W) * drawable.mRelW);
        drawable.mBorderResize = newResize;
        if (newResize && W != 0 && drawable.mRelW != 0.0f)
            drawable.mBorderThickness /= static_cast<float>(W) * drawable.mRelW;
    }

    if (r.Has("border-thickness") || drawable.mBorder)
    {
        float thickness = 1.0f;
        if (r.Has("border-thickness"))
        {
            drawable.mBorder = true;
            thickness = r.Float("border-thickness", 1.0f);
        }
        if (drawable.mBorderResize && W != 0 && drawable.mRelW != 0.0f)
            thickness /= static_cast<float>(W) * drawable.mRelW;
        drawable.mBorderThickness = thickness;
    }
    if (r.Has("border-dash-length"))
    {
        const float dash = r.Float("border-dash-length", -1.0f);
        drawable.mDashLength = dash < 0.0f ? -1.0f : pixelsToRelative(dash);
    }
    if (r.Has("border-offset"))
        drawable.mBorderOffset = pixelsToRelative(r.Float("border-offset", 0.0f));
    drawable.mBorderGradientEnabled = r.Has("border-gradient") ? r.BoolWithConstants("border-gradient") : false;
    if (r.Has("inner-shadow-radius"))
        drawable.mInnerShadowRadius = r.Float("inner-shadow-radius", 0.0f);
    drawable.mInnerShadowColour = r.Has("inner-shadow-color") ? r.Colour("inner-shadow-color") : juce::Colour(0x4C000000);
    if (r.Has("inner-shadow"))
    {
        const std::string type = Value(r.Find("inner-shadow"));
        drawable.mInnerShadowType = type == "backlight"          ? ADrawable::kBacklight
                                    : type == "linear-backlight" ? ADrawable::kLinearBacklight
                                    : type == "top-shadow"       ? ADrawable::kTopShadow
                                                                 : ADrawable::kDownPos;
    }
    const bool hasCorners = r.Has("rounded-corners");
    if (hasCorners)
        drawable.mRoundedCorners = GetSidesFromAttribute(r.String("rounded-corners"), r.ElementName(), 2);
    if (r.Has("rounded-corners-size"))
    {
        if (!hasCorners)
            drawable.mRoundedCorners = ADrawable::All;
        drawable.mCornerSize = pixelsToRelative(r.Float("rounded-corners-size", 0.0f));
    }
    drawable.mBorderBottom = r.Has("border-bottom") ? r.Bool("border-bottom") : true;
}

void ReadGraphicAttributes(const rapidxml::xml_node<char>* element, IDrawable& drawable,
                           DeclarativeUI::SShared& shared)
{
    if (auto* line = dynamic_cast<DrawableLine*>(&drawable))
        GetDrawableLineAttribute(element, *line, shared);
    else if (auto* image = dynamic_cast<DrawableImage*>(&drawable))
        GetDrawableImageAttribute(element, *image, shared);
    else if (auto* plain = dynamic_cast<ADrawable*>(&drawable))
        GetDrawableAttribute(element, *plain, shared, false);
}

} // namespace Korvane::JuceKorvaneLib
