#include "widgets/look/CustomShapedComponent.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include <CException.h>
#include "Utils/XMLUtils.h"

#include <cfloat>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kUnit = "jucekorvanelib/src/widgets/CustomShapedComponent";

/// The corner of the cubic rule at P: start S, controls C1 and C2, end E. False when the turn
/// matches none of the axis cases (collinear neighbours or neighbours on one side).
bool CubicCorner(juce::Point<float> A, juce::Point<float> P, juce::Point<float> B, float r,
                 std::array<juce::Point<float>, 4>& corner)
{
    const juce::Point<float> below(0, 1), above(0, -1), left(-1, 0), right(1, 0);
    const bool aBelow = A.y > P.y, aAbove = A.y < P.y, aLeft = A.x < P.x, aRight = A.x > P.x;
    const bool bBelow = B.y > P.y, bAbove = B.y < P.y, bLeft = B.x < P.x, bRight = B.x > P.x;
    juce::Point<float> a, b;
    if (aBelow && bRight)
        a = below, b = right;
    else if (bBelow && aRight)
        a = right, b = below;
    else if (bBelow && aLeft)
        a = left, b = below;
    else if (aBelow && bLeft)
        a = below, b = left;
    else if (aAbove && bLeft)
        a = above, b = left;
    else if (bAbove && aLeft)
        a = left, b = above;
    else if (bAbove && aRight)
        a = right, b = above;
    else if (aAbove && bRight)
        a = above, b = right;
    else
        return false;
    corner = {P + a * r, P + a * (0.45f * r), P + b * (0.45f * r), P + b * r};
    return true;
}
} // namespace

std::unique_ptr<CustomShapedComponent> CustomShapedComponent::Create(const rapidxml::xml_node<char>* node,
                                                                     const std::string& name,
                                                                     DeclarativeUI::SShared& shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const auto& constants = shared.mNumericConstants;
    const bool closed = XMLUtils::ReadBoolAttribute("closed-shape", node, style, true, constants);

    std::vector<juce::Point<float>> points;
    DeclarativeUI::UIBuilderUtils::PreprocessNode(
        *node, shared, "point", 5,
        [&](const rapidxml::xml_node<char>& point) {
            const float x = XMLUtils::ReadRequiredFloatAttribute("x", &point, nullptr, constants, FLT_MAX, name);
            const float y = XMLUtils::ReadRequiredFloatAttribute("y", &point, nullptr, constants, FLT_MAX, name);
            points.emplace_back(x, y);
        },
        0);
    if (points.size() < 2 || (closed && points.size() < 3))
        throw CException("CustomShapedComponent " + name + " needs at least 2 points to be drawn, 3 points if closed",
                         kUnit, __LINE__);

    auto component = std::make_unique<CustomShapedComponent>(name, std::move(points), closed);
    if (!closed)
    {
        const std::string cap = XMLUtils::GetAttributeString("end-cap-style", node, style, shared.mStringConstants);
        if (cap.empty() || cap == "butt")
            component->mEndCapStyle = kButt;
        else if (cap == "square")
            component->mEndCapStyle = kSquare;
        else if (cap == "rounded")
            component->mEndCapStyle = kRounded;
        else
            throw CException("CustomShapedComponent " + name + " has invalid end-cap-style : " + cap, kUnit, __LINE__);
    }
    component->mCubicRoundedCorners = XMLUtils::ReadBoolAttribute("cubic-rounded-corners", node, style, false, constants);
    return component;
}

CustomShapedComponent::CustomShapedComponent(const std::string& name, std::vector<juce::Point<float>> points,
                                             bool closedShape)
    : SmartComponent(name), mPoints(std::move(points)), mClosedShape(closedShape)
{
}

float CustomShapedComponent::GetCornerRadius() const { return GetAbsoluteRadius(); }

float CustomShapedComponent::GetBorderPixelThickness() const
{
    if (!mBorder)
        return 0.0f;
    float t = mBorderThickness;
    const float W = static_cast<float>(mWidth);
    if (mBorderResize && mBorderThickness != 0.0f && W != 0.0f)
        t = std::max(mBorderThickness * W * mRelW, 0.1f);
    return t;
}

void CustomShapedComponent::UpdateAfterChildrenLoading()
{
    const float W0 = static_cast<float>(getWidth());
    const float H0 = static_cast<float>(getHeight());
    if (W0 < 1.0f || H0 < 1.0f)
        return;
    const auto rel = [&](juce::Point<float> p) { return juce::Point<float>(p.x / W0, p.y / H0); };
    const std::size_t n = mPoints.size();
    const float r = GetCornerRadius();
    if (r <= 0.0f || !mCubicRoundedCorners)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            if (i == 0)
                mRelativePath.startNewSubPath(rel(mPoints[0]));
            else
                mRelativePath.lineTo(rel(mPoints[i]));
        }
    }
    else
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto P = mPoints[i];
            const auto A = mPoints[(i + n - 1) % n];
            const auto B = mPoints[(i + 1) % n];
            std::array<juce::Point<float>, 4> c;
            // A turn the rule does not know (not made of horizontal and vertical edges) stays a
            // sharp corner at the point itself.
            if (!CubicCorner(A, P, B, r, c))
                c = {P, P, P, P};
            if (i == 0)
            {
                if (mClosedShape)
                {
                    mRelativePath.startNewSubPath(rel(c[0]));
                    mRelativePath.cubicTo(rel(c[1]), rel(c[2]), rel(c[3]));
                }
                else
                    mRelativePath.startNewSubPath(rel(P));
            }
            else if (!mClosedShape && i == n - 1)
                mRelativePath.lineTo(rel(P));
            else
            {
                mRelativePath.lineTo(rel(c[0]));
                mRelativePath.cubicTo(rel(c[1]), rel(c[2]), rel(c[3]));
            }
        }
    }
    if (mClosedShape && n > 0)
        mRelativePath.closeSubPath();
    UpdateLayout();
}

void CustomShapedComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mScaledPath.clear();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (W < 1.0f || H < 1.0f)
        return;
    mScaledPath = mRelativePath;
    mScaledPath.applyTransform(juce::AffineTransform::scale(W, H));
    const float r = GetCornerRadius();
    if (r > 0.0f && !mCubicRoundedCorners)
        mScaledPath = mScaledPath.createPathWithRoundedCorners(r);
    repaint();
}

juce::PathStrokeType CustomShapedComponent::BorderStroke(float width) const
{
    const auto cap = mEndCapStyle == kSquare    ? juce::PathStrokeType::square
                     : mEndCapStyle == kRounded ? juce::PathStrokeType::rounded
                                                : juce::PathStrokeType::butt;
    return juce::PathStrokeType(width, juce::PathStrokeType::mitered, cap);
}

void CustomShapedComponent::PaintContent(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (mClosedShape)
    {
        g.reduceClipRegion(mScaledPath);
        if (mBackgroundColour.getAlpha() != 0)
        {
            g.setColour(mBackgroundColour);
            g.fillRect(0.0f, 0.0f, W, H);
        }
    }
    if (mBorderColour.getAlpha() != 0)
    {
        const float t = GetBorderPixelThickness();
        g.setColour(mBorderColour);
        g.strokePath(mScaledPath, BorderStroke(mClosedShape ? t * 2.0f : t));
    }
    DrawText(g, mEllipsize);
    if (mClosedShape && mForegroundColour.getAlpha() != 0 && mForegroundColour.getARGB() != kUnsetColour)
    {
        g.setColour(mForegroundColour);
        g.fillRect(0.0f, 0.0f, W, H);
    }
}

std::optional<juce::Path> CustomShapedComponent::GetChildrenClipPath() const
{
    if (mClosedShape)
        return mScaledPath;
    return SmartComponent::GetChildrenClipPath();
}

SShape CustomShapedComponent::GetShape() const
{
    SShape shape;
    if (mClosedShape)
    {
        shape.kind = SShape::kPath;
        shape.geometry = mScaledPath;
        return shape;
    }
    const float t = GetBorderPixelThickness();
    if (mBorder && t > 0.0f)
    {
        juce::Path stroked;
        BorderStroke(t).createStrokedPath(stroked, mScaledPath, {}, 1.0f);
        shape.kind = SShape::kPath;
        shape.geometry = stroked;
        return shape;
    }
    shape.kind = SShape::kRectangle;
    shape.geometry = juce::Rectangle<float>();
    return shape;
}

SShape CustomShapedComponent::GetInnerShape() const
{
    if (mClosedShape)
        return ADrawable::GetInnerShape();
    SShape shape;
    shape.kind = SShape::kRectangle;
    shape.geometry = juce::Rectangle<float>();
    return shape;
}

} // namespace Korvane::JuceKorvaneLib
