#include "graphics/DrawableLine.h"
#include "graphics/DrawableImage.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "graphics/DrawableAttributes.h"
#include "graphics/DrawableParsers.h"
#include "xml/xml_tools.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string Text(const rapidxml::xml_attribute<char>* a)
{
    return std::string(a->value(), a->value_size());
}
} // namespace

void SetRelPoints(DrawableLine& line, int x1, int x2, int y1, int y2)
{
    const int W = line.GetWidth(), H = line.GetHeight();
    if (W == 0 || H == 0)
        throw CException("Parent Bounds should be defined before parsing the line", "SetRelPoints", __LINE__);
    line.mX1 = static_cast<float>(x1) / static_cast<float>(W);
    line.mX2 = static_cast<float>(x2) / static_cast<float>(W);
    line.mY1 = static_cast<float>(y1) / static_cast<float>(H);
    line.mY2 = static_cast<float>(y2) / static_cast<float>(H);
}

void GetDrawableLineAttribute(const rapidxml::xml_node<char>* node, DrawableLine& line, DeclarativeUI::SShared& shared)
{
    CheckParentBounds(line);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"), shared);
    auto find = [&](const char* name) { return XMLUtils::FindAttributeWithFallback(name, node, style); };
    auto coordinate = [&](const char* name) {
        return static_cast<int>(XMLUtils::ReadRequiredFloatAttribute(name, node, style, shared.mNumericConstants,
                                                                     std::numeric_limits<float>::max(),
                                                                     "GetDrawableLineAttribute"));
    };
    const int x1 = coordinate("x1"), x2 = coordinate("x2"), y1 = coordinate("y1"), y2 = coordinate("y2");
    SetRelPoints(line, x1, x2, y1, y2);
    if (const auto* colour = find("line-color"))
        line.mColour = AColour::GetColourFromAttribute(colour, shared);
    if (const auto* thickness = find("line-thickness"))
    {
        const float value = std::strtof(Text(thickness).c_str(), nullptr);
        line.mThickness = std::isfinite(value) ? value : 0.0f;
    }
    const auto* width = find("arrow-width");
    const auto* length = find("arrow-length");
    if (width != nullptr && length != nullptr)
    {
        line.mHasArrow = true;
        line.mArrowWidth = static_cast<float>(std::atoi(Text(width).c_str())) / static_cast<float>(line.GetWidth());
        line.mArrowLength = static_cast<float>(std::atoi(Text(length).c_str())) / static_cast<float>(line.GetHeight());
    }
    const auto* straight = find("straight-line");
    line.mStraight = straight != nullptr &&
                     XmlTools::GetBoolAttribute(straight, std::string_view(node->name(), node->name_size()),
                                                shared.mNumericConstants);
}

void DrawableLine::Draw(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mColour);
    const float W = static_cast<float>(mWidth), H = static_cast<float>(mHeight);
    const juce::Point<float> p1(mX1 * W, mY1 * H), p2(mX2 * W, mY2 * H);
    if (mStraight && p1.x == p2.x)
    {
        g.fillRect(static_cast<int>(p1.x - std::floor(mThickness / 2)), static_cast<int>(p1.y),
                   static_cast<int>(std::round(mThickness)), static_cast<int>(p2.y - p1.y));
    }
    else if (mStraight && p1.y == p2.y)
    {
        g.fillRect(static_cast<int>(p1.x), static_cast<int>(p1.y - std::floor(mThickness / 2)),
                   static_cast<int>(p2.x - p1.x), static_cast<int>(std::round(mThickness)));
    }
    else if (mHasArrow)
        g.drawArrow(juce::Line<float>(p1, p2), mThickness, mArrowWidth * W, mArrowLength * H);
    else
        g.drawLine(juce::Line<float>(p1, p2), mThickness);
}

void GetDrawableImageAttribute(const rapidxml::xml_node<char>* node, DrawableImage& image,
                               DeclarativeUI::SShared& shared)
{
    GetDrawableAttribute(node, image, shared, false);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"), shared);
    if (const auto* bgImage = XMLUtils::FindAttributeWithFallback("bg-image", node, style))
    {
        const std::string name = LookupOrSubstitute(Text(bgImage), shared.mStringConstants);
        if (name.empty())
            image.mImageName.clear();
        else
        {
            std::string path;
            if (KorvaneImageManager::GetInstance()->ResolveImagePath(name, path, false, true))
                image.mImageName = path;
        }
    }
    if (const auto* fg = XMLUtils::FindAttributeWithFallback("fg-color", node, style))
        image.mForegroundColour = AColour::GetColourFromAttribute(fg, shared);
}

void DrawableImage::Draw(juce::Graphics& g)
{
    const juce::Colour none(0x00FFFFFF);
    FillBackground(g, false, false, none, false);
    const float W = static_cast<float>(mWidth), H = static_cast<float>(mHeight);
    const float pw = W * mRelW, ph = H * mRelH;
    if (!mImageName.empty())
    {
        KorvaneImageManager* manager = KorvaneImageManager::GetInstance();
        std::optional<juce::Image> image = manager->FindImage(mImageName);
        if (!image || !image->isValid())
        {
            manager->ReloadImage(mImageName);
            image = manager->FindImage(mImageName);
        }
        if (image && image->isValid())
        {
            const juce::Rectangle<int> destination(static_cast<int>(mRelX * W), static_cast<int>(mRelY * H),
                                                   static_cast<int>(pw), static_cast<int>(ph));
            const float radius = mCornerSize * ((mWidth > 0 && mRelW > 0.0f) ? pw : 1.0f);
            juce::Graphics::ScopedSaveState state(g);
            if (radius > 0.0f)
            {
                juce::Path clip;
                clip.addRoundedRectangle(destination.toFloat(), radius);
                g.reduceClipRegion(clip);
            }
            g.drawImage(*image, destination.toFloat());
        }
    }
    if (mForegroundColour != none)
        FillBackground(g, false, false, mForegroundColour, false);
    if (mBorder)
    {
        float thickness = mBorderThickness;
        if (mBorderResize && mBorderThickness != 0.0f && mWidth != 0)
            thickness = std::max(0.1f, mBorderThickness * W * mRelW);
        DrawBorder(g, mBorderColour, thickness, {});
    }
    DrawText(g, false);
}

} // namespace Korvane::JuceKorvaneLib
