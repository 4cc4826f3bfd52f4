#include "graphics/SoftwareShadow.h"
#include "graphics/PathSegments.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace
{
struct StackBlurTables
{
    std::array<uint16_t, 255> mul {};
    std::array<uint8_t, 255> shr {};
    StackBlurTables()
    {
        // The published StackBlur tables: for radius r the divisor (r + 1)^2 is replaced by a
        // multiplication with mul = ceil(2^shr / (r + 1)^2) and a shift, shr being the smallest
        // shift that makes mul exceed 256.
        for (int r = 0; r < 255; ++r)
        {
            const uint64_t divisor = static_cast<uint64_t>(r + 1) * static_cast<uint64_t>(r + 1);
            int shift = 0;
            while ((uint64_t {1} << shift) <= 256 * divisor)
                ++shift;
            mul[static_cast<size_t>(r)] = static_cast<uint16_t>(((uint64_t {1} << shift) + divisor - 1) / divisor);
            shr[static_cast<size_t>(r)] = static_cast<uint8_t>(shift);
        }
    }
};

const StackBlurTables& Tables()
{
    static const StackBlurTables tables;
    return tables;
}

/// One pass of the stack blur over `count` lines of `length` samples of `channels` bytes.
void BlurPass(uint8_t* base, int length, int count, int sampleStride, int lineStride, int channels, int radius)
{
    const uint32_t mul = Tables().mul[static_cast<size_t>(radius)];
    const uint32_t shr = Tables().shr[static_cast<size_t>(radius)];
    const int div = 2 * radius + 1;
    std::vector<uint8_t> stack(static_cast<size_t>(div * channels));
    const int last = length - 1;
    for (int line = 0; line < count; ++line)
    {
        uint8_t* row = base + static_cast<ptrdiff_t>(line) * lineStride;
        for (int c = 0; c < channels; ++c)
        {
            auto sample = [&](int i) -> uint32_t {
                return row[static_cast<ptrdiff_t>(juce::jlimit(0, last, i)) * sampleStride + c];
            };
            uint64_t sum = 0, sumIn = 0, sumOut = 0;
            for (int i = -radius; i <= radius; ++i)
            {
                const uint32_t v = sample(i);
                stack[static_cast<size_t>((i + radius) * channels + c)] = static_cast<uint8_t>(v);
                const int weight = radius + 1 - std::abs(i);
                sum += static_cast<uint64_t>(v) * static_cast<uint64_t>(weight);
                if (i > 0)
                    sumIn += v;
                else
                    sumOut += v;
            }
            int stackPointer = radius;
            for (int x = 0; x < length; ++x)
            {
                row[static_cast<ptrdiff_t>(x) * sampleStride + c] = static_cast<uint8_t>((sum * mul) >> shr);
                sum -= sumOut;
                int stackStart = stackPointer + div - radius;
                if (stackStart >= div)
                    stackStart -= div;
                uint8_t& slot = stack[static_cast<size_t>(stackStart * channels + c)];
                sumOut -= slot;
                const uint32_t incoming = sample(x + radius + 1);
                slot = static_cast<uint8_t>(incoming);
                sumIn += incoming;
                sum += sumIn;
                ++stackPointer;
                if (stackPointer >= div)
                    stackPointer = 0;
                const uint32_t middle = stack[static_cast<size_t>(stackPointer * channels + c)];
                sumOut += middle;
                sumIn -= middle;
            }
        }
    }
}

juce::Rectangle<int> RoundOut(juce::Rectangle<float> r)
{
    auto toInt = [](double v) {
        if (v <= static_cast<double>(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        if (v >= static_cast<double>(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return static_cast<int>(v);
    };
    const int x1 = toInt(std::floor(r.getX())), y1 = toInt(std::floor(r.getY()));
    const int x2 = toInt(std::ceil(r.getRight())), y2 = toInt(std::ceil(r.getBottom()));
    return juce::Rectangle<int>::leftTopRightBottom(x1, y1, x2, y2);
}

juce::Rectangle<int> Expanded(juce::Rectangle<int> r, int by)
{
    const int64_t x = static_cast<int64_t>(r.getX()) - by, y = static_cast<int64_t>(r.getY()) - by;
    const int64_t w = std::max<int64_t>(0, static_cast<int64_t>(r.getWidth()) + 2 * by);
    const int64_t h = std::max<int64_t>(0, static_cast<int64_t>(r.getHeight()) + 2 * by);
    auto clampInt = [](int64_t v) {
        return static_cast<int>(juce::jlimit<int64_t>(std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2, v));
    };
    return {clampInt(x), clampInt(y), clampInt(w), clampInt(h)};
}

juce::Colour WithAlphaTimes(juce::Colour c, float factor)
{
    const float a = std::min(255.0f, std::round(c.getAlpha() * factor));
    return c.withAlpha(static_cast<juce::uint8>(std::max(0.0f, a)));
}
} // namespace

uint16_t StackBlurMultiplier(int radius)
{
    return Tables().mul[static_cast<size_t>(juce::jlimit(0, 254, radius))];
}

uint8_t StackBlurShift(int radius)
{
    return Tables().shr[static_cast<size_t>(juce::jlimit(0, 254, radius))];
}

void ApplyStackBlur(juce::Image& image, int radius)
{
    int r = std::min(radius, 254);
    if (r < 3)
        r = 2;
    if (!image.isValid())
        return;
    int channels = 0;
    switch (image.getFormat())
    {
        case juce::Image::ARGB: channels = 4; break;
        case juce::Image::RGB: channels = 3; break;
        case juce::Image::SingleChannel: channels = 1; break;
        default: return;
    }
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    BlurPass(data.data, data.width, data.height, data.pixelStride, data.lineStride, channels, r);
    BlurPass(data.data, data.height, data.width, data.lineStride, data.pixelStride, channels, r);
}

void DrawSoftwareShadow(const juce::DropShadow& shadow, juce::Graphics& g, const juce::Path& path, bool inner)
{
    const int radius = shadow.radius;
    const juce::Rectangle<int> P = RoundOut(path.getBounds());
    juce::Rectangle<int> area = Expanded(P.translated(shadow.offset.x, shadow.offset.y), radius + 1)
                                    .getIntersection(Expanded(g.getClipBounds(), radius + 1));
    if (inner)
        area = area.isEmpty() ? P : (P.isEmpty() ? area : area.getUnion(P));
    if (area.getWidth() < 3 || area.getHeight() < 3)
        return;

    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics mg(mask);
        mg.setColour(juce::Colours::white);
        const auto T = juce::AffineTransform::translation(static_cast<float>(shadow.offset.x - area.getX()),
                                                          static_cast<float>(shadow.offset.y - area.getY()));
        if (!inner)
        {
            if (PathHasSegments(path))
                mg.fillPath(path, T);
        }
        else
        {
            juce::Path outside;
            outside.setUsingNonZeroWinding(false);
            outside.addRectangle(0.0f, 0.0f, static_cast<float>(mask.getWidth()), static_cast<float>(mask.getHeight()));
            outside.addPath(path, T);
            mg.reduceClipRegion(outside);
            mg.fillAll();
        }
    }
    ApplyStackBlur(mask, radius);

    juce::Graphics::ScopedSaveState state(g);
    g.setColour(shadow.colour);
    if (inner)
        g.reduceClipRegion(path);
    else
    {
        juce::Path outside;
        outside.setUsingNonZeroWinding(false);
        outside.addRectangle(area.toFloat());
        outside.addPath(path);
        g.reduceClipRegion(outside);
    }
    if (!g.isClipEmpty())
        g.drawImageAt(mask, area.getX(), area.getY(), true);
}

void DrawSoftwareInnerShadow(const juce::DropShadow& shadow, juce::Graphics& g, juce::Rectangle<float> target,
                             bool inner)
{
    const float R = static_cast<float>(shadow.radius);
    const float s = inner ? -R : R;
    const juce::Colour colour = shadow.colour;

    juce::ColourGradient G;
    G.addColour(0.0, colour);
    G.addColour(1.0, colour.withAlpha(static_cast<juce::uint8>(0)));
    for (float i = 0.05f; i < 1.0f; i += 0.1f)
        G.addColour(1.0 - static_cast<double>(i), WithAlphaTimes(colour, i * i));

    juce::Graphics::ScopedSaveState state(g);
    const juce::Rectangle<int> rounded(juce::roundToInt(target.getX()), juce::roundToInt(target.getY()),
                                       juce::roundToInt(target.getWidth()), juce::roundToInt(target.getHeight()));
    if (inner)
        g.reduceClipRegion(rounded);
    else
        g.excludeClipRegion(rounded);

    const juce::Rectangle<float> area(target.getX() + s / 2 + static_cast<float>(shadow.offset.x),
                                      target.getY() + s / 2 + static_cast<float>(shadow.offset.y),
                                      std::max(0.0f, target.getWidth() - s), std::max(0.0f, target.getHeight() - s));
    const float e = 1.5f * s;
    // Sections are cut with signed sizes (an inner shadow cuts negative amounts), so the
    // rectangle arithmetic is done by hand rather than with the toolkit's clamping helpers.
    struct Rect
    {
        float x, y, w, h;
    };
    Rect q {area.getX() - e, area.getY() - e, std::max(0.0f, area.getWidth() + 3 * s),
            std::max(0.0f, area.getHeight() + 3 * s)};
    auto removeTop = [](Rect& r, float amount) {
        const float a = std::min(amount, r.h);
        Rect cut {r.x, r.y, r.w, a};
        r.y += a;
        r.h -= a;
        return cut;
    };
    auto removeBottom = [](Rect& r, float amount) {
        const float a = std::min(amount, r.h);
        Rect cut {r.x, r.y + r.h - a, r.w, a};
        r.h -= a;
        return cut;
    };
    auto removeLeft = [](Rect& r, float amount) {
        const float a = std::min(amount, r.w);
        Rect cut {r.x, r.y, a, r.h};
        r.x += a;
        r.w -= a;
        return cut;
    };
    auto removeRight = [](Rect& r, float amount) {
        const float a = std::min(amount, r.w);
        Rect cut {r.x + r.w - a, r.y, a, r.h};
        r.w -= a;
        return cut;
    };
    auto fill = [&](const Rect& r, bool radial, float p1x, float p1y, float p2x, float p2y) {
        juce::ColourGradient grad = G;
        grad.isRadial = radial;
        grad.point1 = {r.x + r.w * p1x, r.y + r.h * p1y};
        grad.point2 = {r.x + r.w * p2x, r.y + r.h * p2y};
        if (grad.point1 == grad.point2)
            return;
        Rect n = r;
        if (n.w < 0)
        {
            n.x += n.w;
            n.w = -n.w;
        }
        if (n.h < 0)
        {
            n.y += n.h;
            n.h = -n.h;
        }
        g.setGradientFill(grad);
        g.fillRect(juce::Rectangle<float>(n.x, n.y, n.w, n.h));
    };
    Rect top = removeTop(q, e);
    Rect bottom = removeBottom(q, e);
    fill(removeLeft(top, e), true, 1, 1, 0, 1);
    fill(removeRight(top, e), true, 0, 1, 1, 1);
    fill(top, false, 0, 1, 0, 0);
    fill(removeLeft(bottom, e), true, 1, 0, 0, 0);
    fill(removeRight(bottom, e), true, 0, 0, 1, 0);
    fill(bottom, false, 0, 0, 0, 1);
    fill(removeLeft(q, e), false, 1, 0, 0, 0);
    fill(removeRight(q, e), false, 0, 0, 1, 0);

    g.setColour(colour);
    if (!inner)
        g.fillRect(area);
    else
    {
        g.excludeClipRegion(juce::Rectangle<int>(juce::roundToInt(q.x), juce::roundToInt(q.y), juce::roundToInt(q.w),
                                                 juce::roundToInt(q.h)));
        g.fillRect(target);
    }
}

void DrawSoftwareCircleShadow(const juce::DropShadow& shadow, juce::Graphics& g, juce::Rectangle<float> box,
                              bool inner)
{
    const float R = static_cast<float>(shadow.radius);
    const float sr = inner ? -R : R;
    const juce::Colour colour = shadow.colour;
    const juce::Rectangle<float> area(box.getX() + sr / 2 + static_cast<float>(shadow.offset.x),
                                      box.getY() + sr / 2 + static_cast<float>(shadow.offset.y),
                                      std::max(0.0f, box.getWidth() - sr), std::max(0.0f, box.getHeight() - sr));
    const juce::Rectangle<float> E(area.getX() - 1.5f * sr, area.getY() - 1.5f * sr,
                                   std::max(0.0f, area.getWidth() + 3 * sr), std::max(0.0f, area.getHeight() + 3 * sr));
    const juce::Rectangle<float> GB = inner ? area : E;
    if (GB.getWidth() <= 0.0f || GB.getHeight() <= 0.0f)
        return;
    juce::ColourGradient G(inner ? colour.withAlpha(static_cast<juce::uint8>(0)) : colour, GB.getCentre(),
                           inner ? colour : colour.withAlpha(static_cast<juce::uint8>(0)),
                           {GB.getCentreX(), GB.getBottom()}, true);
    const float k = 3.0f * R / GB.getWidth();
    for (float i = 0.05f; i < 1.0f; i += 0.1f)
    {
        const float ki = k * i;
        const double position = 1.0 - static_cast<double>(ki);
        const juce::Colour c = WithAlphaTimes(colour, inner ? 1.0f - i * i : i * i);
        if (position <= 0.0)
            G.addColour(0.0, c); // replaces the start colour
        else
            G.addColour(position, c);
    }
    juce::Graphics::ScopedSaveState state(g);
    juce::Path clip;
    if (inner)
        clip.addEllipse(box);
    else
    {
        clip.setUsingNonZeroWinding(false);
        clip.addRectangle(E);
        clip.addEllipse(box);
    }
    g.reduceClipRegion(clip);
    g.setGradientFill(G);
    g.fillRect(inner ? box : E);
}

void DrawPathInnerShadow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius, float extraWidth)
{
    if (path.isEmpty() || colour.getAlpha() == 0 || !std::isfinite(radius) || !std::isfinite(extraWidth))
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    const int steps = radius > 0.0f ? static_cast<int>(radius) : 0;
    float previous = 0.0f;
    for (int k = steps; k >= 0; --k)
    {
        // The falloff g(k) = exp(-(2k / r)^2); without a radius the single stroke takes it all.
        const float ratio = radius > 0.0f ? 2.0f * static_cast<float>(k) / radius : 0.0f;
        const float falloff = std::exp(-ratio * ratio);
        if (previous >= 1.0f)
            break;
        const float share = (falloff - previous) / (1.0f - previous);
        const int alpha = std::min(255, static_cast<int>(std::lround(static_cast<float>(colour.getAlpha()) * share)));
        previous = falloff;
        if (alpha <= 0)
            continue;
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.strokePath(path, juce::PathStrokeType(static_cast<float>(k) + extraWidth, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

} // namespace Korvane::JuceKorvaneLib
