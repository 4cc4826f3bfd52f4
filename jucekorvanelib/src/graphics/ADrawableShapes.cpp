// Background, border, gradient outline and outline shapes of ADrawable.
#include "graphics/ADrawable.h"
#include "graphics/PathSegments.h"

#include "graphics/AngularGradient.h"
#include "graphics/EdgeTableBands.h"
#include "graphics/SoftwareShadow.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr float kCorner = 0.45f; // control-point factor of the toolkit's rounded corners

bool CornerTopLeft(uint32_t f) { return (f & (ADrawable::Top | ADrawable::Left)) != 0; }
bool CornerTopRight(uint32_t f) { return (f & (ADrawable::Top | ADrawable::Right)) != 0; }
bool CornerBottomLeft(uint32_t f) { return (f & (ADrawable::Bottom | ADrawable::Left)) != 0; }
bool CornerBottomRight(uint32_t f) { return (f & (ADrawable::Bottom | ADrawable::Right)) != 0; }

juce::Colour MultipliedBrightness(juce::Colour c, float factor)
{
    return c.withMultipliedBrightness(factor);
}

const juce::PathStrokeType kMitre(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

juce::PathStrokeType MitreStroke(float width)
{
    return juce::PathStrokeType(width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

/// The open-bottom outline: rounded top corners, square bottom, bottom edge left open.
juce::Path OpenBottomPath(juce::Rectangle<float> r, float radius)
{
    const float csx = std::min(radius, r.getWidth() / 2.0f);
    const float csy = std::min(radius, r.getHeight() / 2.0f);
    const float L = r.getX(), T = r.getY(), R = r.getRight(), B = r.getBottom();
    juce::Path p;
    p.startNewSubPath(L, B);
    p.lineTo(L, T + csy);
    p.cubicTo(L, T + csy - kCorner * csy, L + csx - kCorner * csx, T, L + csx, T);
    p.lineTo(R - csx, T);
    p.cubicTo(R - csx + kCorner * csx, T, R, T + csy - kCorner * csy, R, T + csy);
    p.lineTo(R, B);
    return p;
}

/// Strokes a path with a two-colour linear gradient from its start to its end point.
void StrokeWithGradient(juce::Graphics& g, const juce::Path& piece, juce::Point<float> from, juce::Point<float> to,
                        juce::Colour a, juce::Colour b, float width)
{
    if (from == to)
        g.setColour(a);
    else
        g.setGradientFill(juce::ColourGradient(a, from, b, to, false));
    g.strokePath(piece, MitreStroke(width));
}
} // namespace

juce::ColourGradient MakeColourGradient(const Gradient& gradient, juce::Rectangle<float> area, juce::Colour base,
                                        bool hover)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Point<float> p1(x + w * gradient.direction[0], y + h * gradient.direction[1]);
    juce::Point<float> p2(x + w * gradient.direction[2], y + h * gradient.direction[3]);
    if (hover && gradient.invertOnHover)
        std::swap(p1, p2);

    std::vector<Gradient::SStop> stops;
    if (gradient.stops.empty())
        stops = {{0.0f, MultipliedBrightness(base, 0.9f)}, {1.0f, MultipliedBrightness(base, 1.1f)}};
    else if (gradient.stops.size() == 1)
        stops = {{0.0f, base}, {1.0f, gradient.stops.front().colour}};
    else
        stops = gradient.stops;

    juce::ColourGradient result;
    result.isRadial = gradient.type == kGradientRadial;
    if (!gradient.mirror)
    {
        p2 = p1 + (p2 - p1) * gradient.size;
        for (const auto& stop : stops)
            result.addColour(juce::jlimit(0.0, 1.0, static_cast<double>(stop.position)), stop.colour);
    }
    else
    {
        p2 = p2 * 2.0f - p1;
        const float s = gradient.size * 0.5f;
        const float q = 0.5f - s;
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        {
            const float offset = it->position * s + q;
            result.addColour(juce::jlimit(0.0, 1.0, 0.5 - static_cast<double>(offset)), it->colour);
            result.addColour(juce::jlimit(0.0, 1.0, 0.5 + static_cast<double>(offset)), it->colour);
        }
    }
    result.point1 = p1;
    result.point2 = p2;
    return result;
}

void FillPathWithGradient(juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient,
                          int32_t type)
{
    if (type == kGradientAngular)
    {
        FillPathWithAngularGradient(g, path, gradient);
        return;
    }
    g.setGradientFill(gradient);
    g.fillPath(path);
}

void DrawGaussianInnerShadow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                             float lineWidth)
{
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    double previous = 0.0;
    for (int i = static_cast<int>(radius); i >= 0; --i)
    {
        const double a = std::exp(-std::pow(i * 2.0 / radius, 2.0));
        const double alpha = std::min(255.0, std::round(colour.getAlpha() * (a - previous) / (1.0 - previous)));
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(std::max(0.0, alpha))));
        g.strokePath(path, juce::PathStrokeType(static_cast<float>(i) + lineWidth, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
        previous = a;
    }
}

juce::Path ShapeToPath(const SShape& shape)
{
    if (shape.kind == SShape::kPath)
        return std::get<juce::Path>(shape.geometry);
    const juce::Rectangle<float> r = std::get<juce::Rectangle<float>>(shape.geometry);
    juce::Path p;
    if (shape.kind == SShape::kEllipse)
    {
        const float cx = r.getCentreX(), cy = r.getCentreY();
        const float hw = r.getWidth() / 2.0f, hh = r.getHeight() / 2.0f;
        const float kx = 0.55f * hw, ky = 0.55f * hh;
        p.startNewSubPath(cx, cy - hh);
        p.cubicTo(cx + kx, cy - hh, cx + hw, cy - ky, cx + hw, cy);
        p.cubicTo(cx + hw, cy + ky, cx + kx, cy + hh, cx, cy + hh);
        p.cubicTo(cx - kx, cy + hh, cx - hw, cy + ky, cx - hw, cy);
        p.cubicTo(cx - hw, cy - ky, cx - kx, cy - hh, cx, cy - hh);
        p.closeSubPath();
        return p;
    }
    const float x1 = std::min(r.getX(), r.getX() + r.getWidth()), x2 = std::max(r.getX(), r.getX() + r.getWidth());
    const float y1 = std::min(r.getY(), r.getY() + r.getHeight()), y2 = std::max(r.getY(), r.getY() + r.getHeight());
    p.startNewSubPath(x1, y1);
    p.lineTo(x2, y1);
    p.lineTo(x2, y2);
    p.lineTo(x1, y2);
    p.closeSubPath();
    return p;
}

SShape ADrawable::GetShape() const
{
    const float W = static_cast<float>(mWidth), H = static_cast<float>(mHeight);
    const float x = std::trunc(mRelX * W), y = std::trunc(mRelY * H);
    const float w = std::trunc(mRelW * W), h = std::trunc(mRelH * H);
    const float radius = mCornerSize * ((mWidth > 0 && mRelW > 0.0f) ? mRelW * W : 1.0f);
    SShape shape;
    if (mRoundedCorners == 0 || radius <= 0.0f)
    {
        shape.kind = SShape::kRectangle;
        shape.geometry = juce::Rectangle<float>(x, y, w, h);
        return shape;
    }
    if (mRoundedCorners == All && w == h && radius == w / 2.0f)
    {
        shape.kind = SShape::kEllipse;
        shape.geometry = juce::Rectangle<float>(x, y, w, h);
        return shape;
    }
    juce::Path path;
    if (mBorderBottom)
    {
        float corner = radius;
        if (mBorder && !mBorderColour.isTransparent())
            corner += GetAbsoluteThickness();
        path.addRoundedRectangle(x, y, w, h, corner, corner, CornerTopLeft(mRoundedCorners),
                                 CornerTopRight(mRoundedCorners), CornerBottomLeft(mRoundedCorners),
                                 CornerBottomRight(mRoundedCorners));
    }
    else
    {
        path.addRoundedRectangle(x, y, w, h, std::min(radius, w / 2.0f), std::min(radius, h / 2.0f),
                                 CornerTopLeft(mRoundedCorners), CornerTopRight(mRoundedCorners), false, false);
    }
    shape.kind = SShape::kPath;
    shape.geometry = path;
    return shape;
}

SShape ADrawable::GetInnerShape() const
{
    SShape shape = GetShape();
    const float t = mBorder ? GetAbsoluteThickness() : 0.0f;
    if (t == 0.0f)
        return shape;
    if (shape.kind == SShape::kPath)
    {
        juce::Path& path = std::get<juce::Path>(shape.geometry);
        const auto bounds = path.getBounds();
        const float sx = 1.0f - 2.0f * t / std::max(1.0f, bounds.getWidth());
        const float sy = 1.0f - 2.0f * t / std::max(1.0f, bounds.getHeight());
        path.applyTransform(juce::AffineTransform::scale(sx, sy).translated(t, t));
        return shape;
    }
    const auto r = std::get<juce::Rectangle<float>>(shape.geometry);
    shape.geometry = juce::Rectangle<float>(r.getX() + t, r.getY() + t, std::max(0.0f, r.getWidth() - 2 * t),
                                            std::max(0.0f, r.getHeight() - 2 * t));
    return shape;
}

void ADrawable::FillBackground(juce::Graphics& g, bool pressed, bool hover, juce::Colour colourOverride,
                               bool useGradient)
{
    const juce::Colour colour = colourOverride == juce::Colour(0x00FFFFFF) ? mBackgroundColour : colourOverride;
    if (colour.getAlpha() == 0 && !useGradient)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const float radius = GetAbsoluteRadius();
    const float W = static_cast<float>(mWidth), H = static_cast<float>(mHeight);

    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float o = mBorderOffset * ((mWidth >= 1 && mRelW > 0.0f) ? mRelW * W : 1.0f);
    const float sx = mRelX * W * s, sy = mRelY * H * s;
    const float left = (std::trunc(sx) + o) / s;
    const float top = (std::trunc(sy) + o) / s;
    const float width = std::ceil((sx - std::trunc(sx)) + mRelW * W * s - 2 * o) / s;
    const float height = std::ceil((sy - std::trunc(sy)) + mRelH * H * s - 2 * o) / s;
    const juce::Rectangle<float> fill(left, top, std::max(0.0f, width), std::max(0.0f, height));

    juce::Path path;
    if (mRoundedCorners == 0)
        path.addRectangle(fill);
    else if (mBorderBottom)
    {
        float corner = radius;
        if (mBorder && mBorderColour.getAlpha() != 0)
            corner = radius - o + GetAbsoluteThickness();
        corner = std::max(0.0f, corner);
        path.addRoundedRectangle(fill.getX(), fill.getY(), fill.getWidth(), fill.getHeight(), corner, corner,
                                 CornerTopLeft(mRoundedCorners), CornerTopRight(mRoundedCorners),
                                 CornerBottomLeft(mRoundedCorners), CornerBottomRight(mRoundedCorners));
    }
    else
        path = OpenBottomPath(fill, radius);

    if (!g.isClipEmpty() && PathHasSegments(path))
    {
        if (useGradient)
        {
            const juce::Rectangle<float> gradientArea(std::trunc(mRelX * W), std::trunc(mRelY * H),
                                                      std::trunc(mRelW * W), std::trunc(mRelH * H));
            FillPathWithGradient(g, path, MakeColourGradient(mBackgroundGradient, gradientArea, colour, hover),
                                 mBackgroundGradient.type);
        }
        else
        {
            g.setColour(colour);
            g.fillPath(path);
        }
    }

    juce::Colour topColour;
    if (mGradVerticalOutline)
        topColour = MultipliedBrightness(mBackgroundColour, 1.3f);
    else
    {
        topColour = mGradOutlineColour;
        if (topColour == juce::Colour(0x00FFFFFF))
            return;
    }
    const juce::Colour bottomColour = MultipliedBrightness(topColour, 0.4f);
    DrawGradientOutline(g, 0.0f, 0.0f, fill.getWidth(), fill.getHeight(), radius, topColour, bottomColour,
                        mGradDown || pressed);
}

void ADrawable::DrawGradientOutline(juce::Graphics& g, float x, float y, float w, float h, float cornerRadius,
                                    juce::Colour top, juce::Colour bottom, bool pressed)
{
    const juce::Colour middle = bottom.withAlpha(static_cast<juce::uint8>(0xCC));
    if (pressed)
        std::swap(top, bottom);
    const float t = mGradVerticalOutline ? 1.0f : GetAbsoluteThickness();
    if (!(t > 0.0f) || w - t <= 0.0f || h - t <= 0.0f)
        return;
    const float L = x + t / 2, T = y + t / 2, R = L + (w - t), B = T + (h - t);
    const float r = std::max(0.0f, std::min({cornerRadius - t / 2, (w - t) / 2, (h - t) / 2}));
    const float c = kCorner * r;

    // Corner pieces, each from its start on one edge to its end on the next.
    juce::Path topRight, bottomRight, bottomLeft, topLeft;
    topRight.startNewSubPath(R - r, T);
    topRight.cubicTo(R - r + c, T, R, T + r - c, R, T + r);
    bottomRight.startNewSubPath(R, B - r);
    bottomRight.cubicTo(R, B - r + c, R - r + c, B, R - r, B);
    bottomLeft.startNewSubPath(L + r, B);
    bottomLeft.cubicTo(L + r - c, B, L, B - r + c, L, B - r);
    topLeft.startNewSubPath(L, T + r);
    topLeft.cubicTo(L, T + r - c, L + r - c, T, L + r, T);

    if (mGradVerticalOutline)
    {
        juce::Path edge;
        g.setColour(top);
        edge.startNewSubPath(L + r, T);
        edge.lineTo(R - r, T);
        g.strokePath(edge, MitreStroke(t));
        edge.clear();
        g.setColour(bottom);
        edge.startNewSubPath(L + r, B);
        edge.lineTo(R - r, B);
        g.strokePath(edge, MitreStroke(t));
        edge.clear();
        g.setColour(middle);
        edge.startNewSubPath(L, T + r);
        edge.lineTo(L, B - r);
        edge.startNewSubPath(R, T + r);
        edge.lineTo(R, B - r);
        g.strokePath(edge, MitreStroke(t));
        if (r > 0.0f)
        {
            StrokeWithGradient(g, topLeft, {L + r, T}, {L, T + r}, top, middle, t);
            StrokeWithGradient(g, topRight, {R - r, T}, {R, T + r}, top, middle, t);
            StrokeWithGradient(g, bottomLeft, {L, B - r}, {L + r, B}, middle, bottom, t);
            StrokeWithGradient(g, bottomRight, {R, B - r}, {R - r, B}, middle, bottom, t);
        }
        return;
    }

    if (pressed)
    {
        juce::Path shadowPath;
        shadowPath.startNewSubPath(L + r + 1, T);
        shadowPath.lineTo(R - r, T);
        shadowPath.cubicTo(R - kCorner * r, T, R, T + kCorner * r, R, T + r);
        shadowPath.lineTo(R, B - r - 1);
        shadowPath.lineTo(R - 1, B - r + 2);
        shadowPath.lineTo(R - 1, T + r + 1);
        shadowPath.cubicTo(R - kCorner * r - 1, T + 1, R - 1, T + kCorner * r + 1, R - r - 1, T + 1);
        shadowPath.lineTo(L + r - 2, T + 1);
        shadowPath.closeSubPath();
        DrawSoftwareShadow(juce::DropShadow(juce::Colour(0x80000000), 2, {-1, 1}), g, shadowPath, false);
    }
    juce::Path piece1;
    piece1.startNewSubPath(L + r, T);
    piece1.lineTo(R - r, T);
    if (r > 0.0f)
        piece1.cubicTo(R - r + c, T, R, T + r - c, R, T + r);
    piece1.lineTo(R, B - r);
    g.setColour(top);
    g.strokePath(piece1, MitreStroke(t));
    if (r > 0.0f)
        StrokeWithGradient(g, bottomRight, {R, B - r}, {R - r, B}, top, bottom, t);
    juce::Path piece3;
    piece3.startNewSubPath(R - r, B);
    piece3.lineTo(L + r, B);
    if (r > 0.0f)
        piece3.cubicTo(L + r - c, B, L, B - r + c, L, B - r);
    piece3.lineTo(L, T + r);
    g.setColour(bottom);
    g.strokePath(piece3, MitreStroke(t));
    if (r > 0.0f)
        StrokeWithGradient(g, topLeft, {L, T + r}, {L + r, T}, bottom, top, t);
}

void ADrawable::DrawBorder(juce::Graphics& g, juce::Colour colour, float t, juce::Rectangle<float> area)
{
    if (mBorderSides == 0)
        return;
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        area = GetDrawableRect();
    if (!std::isfinite(t) || t < 0.0f)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const float radius = GetAbsoluteRadius();
    const float hh = t / 2;
    const juce::Rectangle<float> inset(area.getX() + hh, area.getY() + hh, std::max(0.0f, area.getWidth() - t),
                                       std::max(0.0f, area.getHeight() - t));
    const float L = inset.getX(), T = inset.getY(), Rr = inset.getRight(), Bb = inset.getBottom();
    const float x0 = L - hh, y0 = T - hh;
    const uint32_t rc = mRoundedCorners;
    const uint32_t sides = mBorderSides;

    juce::Path path;
    if (sides == All)
    {
        if (rc == 0)
            path.addRectangle(inset);
        else
            path.addRoundedRectangle(L, T, inset.getWidth(), inset.getHeight(), radius, radius, CornerTopLeft(rc),
                                     CornerTopRight(rc), CornerBottomLeft(rc), CornerBottomRight(rc));
    }
    else
    {
        const float rx = std::min(radius, inset.getWidth() / 2), ry = std::min(radius, inset.getHeight() / 2);
        const float cx = kCorner * rx, cy = kCorner * ry;
        const bool top = sides & Top, bottom = sides & Bottom, left = sides & Left, right = sides & Right;
        const bool tl = CornerTopLeft(rc), tr = CornerTopRight(rc), bl = CornerBottomLeft(rc), br = CornerBottomRight(rc);
        if (top)
        {
            path.startNewSubPath(tl ? L + rx : (left ? L : x0), T);
            path.lineTo(tr ? Rr - rx : (right ? Rr : Rr + hh), T);
            if (tr && right)
                path.cubicTo(Rr - cx, T, Rr, T + cy, Rr, T + ry);
        }
        if (right)
        {
            if (!top)
                path.startNewSubPath(Rr, tr ? T + ry : y0);
            path.lineTo(Rr, br ? Bb - ry : (bottom ? Bb : Bb + hh));
            if (br && bottom)
                path.cubicTo(Rr, Bb - cy, Rr - cx, Bb, Rr - rx, Bb);
        }
        if (bottom)
        {
            if (!right)
                path.startNewSubPath(br ? Rr - rx : Rr + hh, Bb);
            path.lineTo(bl ? L + rx : (left ? L : x0), Bb);
            if (bl && left)
                path.cubicTo(L + cx, Bb, L, Bb - cy, L, Bb - ry);
        }
        if (left)
        {
            if (!bottom)
                path.startNewSubPath(L, bl ? Bb - ry : Bb + hh);
            path.lineTo(L, tl ? T + ry : (top ? T : y0));
            if (tl && top)
                path.cubicTo(L, T + cy, L + cx, T, L + rx, T);
        }
    }

    if (mBorder)
    {
        const float size = GetAbsoluteThickness() * mInnerShadowRadius;
        if (size > 0.0f && std::isfinite(size))
        {
            switch (mInnerShadowType)
            {
                case kBacklight:
                {
                    const juce::Colour c(static_cast<juce::uint8>(mBackgroundColour.getRed() * 0.8f),
                                         static_cast<juce::uint8>(mBackgroundColour.getGreen() * 0.8f),
                                         static_cast<juce::uint8>(mBackgroundColour.getBlue() * 0.8f),
                                         static_cast<juce::uint8>(0x4C));
                    DrawGaussianInnerShadow(g, path, c, size, t);
                    break;
                }
                case kLinearBacklight:
                {
                    const juce::Colour c(static_cast<juce::uint8>(mBackgroundColour.getRed() * 0.6667f),
                                         static_cast<juce::uint8>(mBackgroundColour.getGreen() * 0.6667f),
                                         static_cast<juce::uint8>(mBackgroundColour.getBlue() * 0.6667f));
                    const juce::Rectangle<float> r = area;
                    auto band = [&](bool vertical) {
                        const float extent = vertical ? r.getHeight() : r.getWidth();
                        const double s = extent > 0.0f ? std::min(1.0, static_cast<double>(size) / extent) : 1.0;
                        juce::ColourGradient grad(c.withAlpha(static_cast<juce::uint8>(0x66)), r.getX(), r.getY(),
                                                  c.withAlpha(static_cast<juce::uint8>(0x66)),
                                                  vertical ? r.getX() : r.getRight(), vertical ? r.getBottom() : r.getY(),
                                                  false);
                        grad.addColour(s, c.withAlpha(static_cast<juce::uint8>(0)));
                        grad.addColour(1.0 - s, c.withAlpha(static_cast<juce::uint8>(0)));
                        return grad;
                    };
                    const float d = std::min(size, std::min(r.getWidth(), r.getHeight()) / 2);
                    juce::Path topBand, bottomBand, leftBand, rightBand;
                    topBand.addQuadrilateral(r.getX(), r.getY(), r.getRight(), r.getY(), r.getRight() - d, r.getY() + d,
                                             r.getX() + d, r.getY() + d);
                    bottomBand.addQuadrilateral(r.getX(), r.getBottom(), r.getRight(), r.getBottom(), r.getRight() - d,
                                                r.getBottom() - d, r.getX() + d, r.getBottom() - d);
                    leftBand.addQuadrilateral(r.getX(), r.getY(), r.getX() + d, r.getY() + d, r.getX() + d,
                                              r.getBottom() - d, r.getX(), r.getBottom());
                    rightBand.addQuadrilateral(r.getRight(), r.getY(), r.getRight() - d, r.getY() + d, r.getRight() - d,
                                               r.getBottom() - d, r.getRight(), r.getBottom());
                    g.setGradientFill(band(true));
                    g.fillPath(topBand);
                    g.fillPath(bottomBand);
                    g.setGradientFill(band(false));
                    g.fillPath(leftBand);
                    g.fillPath(rightBand);
                    break;
                }
                case kTopShadow:
                {
                    g.setGradientFill(juce::ColourGradient(mInnerShadowColour, area.getX(), area.getY(),
                                                           mInnerShadowColour.withAlpha(static_cast<juce::uint8>(0)),
                                                           area.getX(), area.getY() + size, false));
                    g.fillRect(juce::Rectangle<float>(area.getX(), area.getY(), area.getWidth(), size));
                    break;
                }
                default: DrawGaussianInnerShadow(g, path, mInnerShadowColour, size, t); break;
            }
        }
    }

    if (mBorderGradientEnabled)
    {
        const juce::Rectangle<float> rect(std::trunc(mRelX * mWidth), std::trunc(mRelY * mHeight),
                                          std::trunc(mRelW * mWidth), std::trunc(mRelH * mHeight));
        const juce::ColourGradient gradient = MakeColourGradient(mBorderGradient, rect, colour, false);
        g.setGradientFill(gradient);
    }
    else
        g.setColour(colour);

    float dash = mDashLength;
    if (dash >= 0.0f && mWidth > 0 && mRelW > 0.0f)
        dash *= mRelW * static_cast<float>(mWidth);
    if (dash >= 0.0f)
    {
        // A dash too short to see (or zero) never reaches the dash generator: the toolkit loops
        // on zero lengths. Such a border is drawn solid.
        if (dash >= 0.01f && std::isfinite(dash))
        {
            const float lengths[] = {dash, dash};
            juce::Path dashed;
            MitreStroke(t).createDashedStroke(dashed, path, lengths, 2);
            g.fillPath(dashed);
            return;
        }
    }
    g.strokePath(path, MitreStroke(t));
}

} // namespace Korvane::JuceKorvaneLib
