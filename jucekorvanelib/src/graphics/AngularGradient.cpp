#include "graphics/AngularGradient.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{

double AngularGradientPosition(juce::Point<float> p, juce::Point<float> s, juce::Point<float> e)
{
    constexpr double twoPi = 6.28318530717958647692;
    double theta = std::atan2(static_cast<double>(p.x - s.x), static_cast<double>(s.y - p.y)) -
                   std::atan2(static_cast<double>(e.x - s.x), static_cast<double>(s.y - e.y));
    if (theta < 0.0)
        theta += twoPi;
    return theta / twoPi;
}

void FillPathWithAngularGradient(juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
    if (path.isEmpty() || g.isClipEmpty())
        return;
    // Work in device pixels: the gradient's points follow the drawing transform.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto clip = g.getClipBounds().toFloat();
    const auto area = path.getBounds().getIntersection(clip).getSmallestIntegerContainer();
    if (area.isEmpty())
        return;
    const int w = std::max(1, static_cast<int>(std::ceil(area.getWidth() * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(area.getHeight() * scale)));
    // Bound the software image: a huge component does not get a huge temporary bitmap.
    if (static_cast<int64_t>(w) * h > 16 * 1024 * 1024)
        return;

    const juce::Point<float> s = gradient.point1 * scale;
    const juce::Point<float> e = gradient.point2 * scale;
    const int stops = std::max(2, gradient.getNumColours());
    const int n = juce::jlimit(1, 256 * (stops - 1), 3 * static_cast<int>(s.getDistanceFrom(e)));
    // The stops sampled into n entries, as the toolkit's own gradient tables are.
    std::vector<juce::PixelARGB> lut(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        lut[static_cast<size_t>(i)] = gradient.getColourAtPosition(t).getPixelARGB();
    }

    juce::Image image(juce::Image::ARGB, w, h, false);
    {
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        const float ox = area.getX() * scale, oy = area.getY() * scale;
        for (int y = 0; y < h; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(y));
            for (int x = 0; x < w; ++x)
            {
                const double t = AngularGradientPosition({ox + x + 0.5f, oy + y + 0.5f}, s, e);
                const int index = juce::jlimit(0, n - 1, static_cast<int>(std::nearbyint(t * (n - 1))));
                line[x] = lut[static_cast<size_t>(index)];
            }
        }
    }
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale)
                                      .translated(static_cast<float>(area.getX()), static_cast<float>(area.getY())));
}

} // namespace Korvane::JuceKorvaneLib
