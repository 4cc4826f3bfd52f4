#include "graphics/PatchCable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace
{
juce::Point<double> Unit(juce::Point<double> v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length < 1e-4)
        return {};
    return v / length;
}

juce::Point<double> Towards(const CablePoint* from, const CablePoint* to)
{
    // A missing neighbour points straight up.
    if (from == nullptr || to == nullptr)
        return Unit({0.0, -1.0});
    return Unit(to->position - from->position);
}
} // namespace

CableStyle::CableStyle(const std::string& name) : SmartComponent(name), mPointBuffer(40), mPreviousPoints(40)
{
    setInterceptsMouseClicks(false, false);
}

CableStyle::~CableStyle() = default;

void CableStyle::SetColour(juce::Colour colour)
{
    const juce::Colour dark = colour.withMultipliedBrightness(0.5f);
    const juce::Colour light = colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    for (int i = 0; i < 256; ++i)
    {
        const float f = static_cast<float>(255 - i) * (1.0f / 255.0f);
        auto channel = [f](int l, int d) { return static_cast<juce::uint8>(l - static_cast<int>(static_cast<float>(l - d) * f)); };
        mShadeTable[static_cast<size_t>(i)] =
            juce::Colour(channel(light.getRed(), dark.getRed()), channel(light.getGreen(), dark.getGreen()),
                         channel(light.getBlue(), dark.getBlue()), light.getAlpha());
    }
    auto whiter = [](int x) { return static_cast<juce::uint8>(x - static_cast<int>(static_cast<float>(x - 255) * 0.5019608f)); };
    mShadeTable[256] = juce::Colour(whiter(colour.getRed()), whiter(colour.getGreen()), whiter(colour.getBlue()),
                                    colour.getAlpha());
}

void CableStyle::PaintContent(juce::Graphics& g)
{
    const float T = static_cast<float>(mThickness);
    for (int k = 0; static_cast<float>(k) < T * 0.5f; ++k)
    {
        // A thickness of 2 divides by zero: the lightest shade is taken.
        int index = 255;
        if (mThickness != 2)
        {
            const float raw = 512.0f * static_cast<float>(k) / (T - 2.0f);
            index = (std::isfinite(raw) && raw >= 0.0f) ? std::min(255, static_cast<int>(raw)) : 255;
        }
        juce::Colour colour = mShadeTable[static_cast<size_t>(index)];
        if (k == 0)
            colour = colour.withAlpha(static_cast<juce::uint8>(0x80));
        g.setColour(colour);
        g.strokePath(mCablePath, juce::PathStrokeType(T * 0.6666667f - static_cast<float>(k),
                                                      juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
    }
}

namespace
{
/// Rounded to whole pixels: + 0.5, truncated toward zero.
juce::Point<int> Rounded(juce::Point<double> p)
{
    const auto round = [](double v) {
        const double r = std::trunc(v + 0.5);
        return static_cast<int>(std::clamp(r, -1.0e9, 1.0e9));
    };
    return {round(p.x), round(p.y)};
}
} // namespace

juce::Rectangle<int> CableStyle::SegmentArea(const std::vector<juce::Point<int>>& points, juce::Point<int> origin) const
{
    juce::Rectangle<int> area;
    const int t = mThickness;
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        const auto a = points[i - 1];
        const auto b = points[i];
        const juce::Rectangle<int> r(std::min(a.x, b.x) - origin.x - t, std::min(a.y, b.y) - origin.y - t,
                                     std::abs(a.x - b.x) + 2 * t, std::abs(a.y - b.y) + 2 * t);
        if (r.getWidth() > 0 && r.getHeight() > 0)
            area = area.isEmpty() ? r : area.getUnion(r);
    }
    return area;
}

void CableStyle::BuildCablePath(const std::vector<CablePoint>& points)
{
    if (points.empty())
        return;
    juce::Rectangle<int> area = SegmentArea(mPreviousPoints, getPosition());
    mPreviousPoints.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        mPreviousPoints[i] = Rounded(points[i].position);
    int minX = mPreviousPoints[0].x, maxX = minX, minY = mPreviousPoints[0].y, maxY = minY;
    for (const auto& p : mPreviousPoints)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The bounds keep a margin of 10 pixels round the points; they are refitted only when an
    // edge's margin has drifted from it by 6 pixels or more, so small movements never resize.
    constexpr int kMargin = 10;
    constexpr int kDrift = 6;
    const auto b = getBounds();
    if (std::abs(minX - kMargin - b.getX()) >= kDrift || std::abs(minY - kMargin - b.getY()) >= kDrift ||
        std::abs(maxX + kMargin - b.getRight()) >= kDrift || std::abs(maxY + kMargin - b.getBottom()) >= kDrift)
        setBounds(minX - kMargin, minY - kMargin, maxX - minX + 2 * kMargin, maxY - minY + 2 * kMargin);
    const auto origin = getPosition();
    mCablePath.clear();
    mCablePath.startNewSubPath((mPreviousPoints[0] - origin).toFloat());
    for (std::size_t i = 1; i < mPreviousPoints.size(); ++i)
        mCablePath.lineTo((mPreviousPoints[i] - origin).toFloat());
    const auto added = SegmentArea(mPreviousPoints, origin);
    area = area.isEmpty() ? added : (added.isEmpty() ? area : area.getUnion(added));
    if (isVisible())
    {
        const auto painted = area.getIntersection(GetPaintBounds() - getPosition());
        if (!painted.isEmpty())
            repaint(painted);
    }
}

void PatchCable::RefreshPath()
{
    const auto& previous = mStyle.GetPreviousPoints();
    long long sum = 0;
    for (std::size_t j = 0; j < mPoints.size(); ++j)
    {
        const auto rounded = Rounded(mPoints[j].position);
        const auto before = j < previous.size() ? previous[j] : juce::Point<int>();
        sum += static_cast<long long>(std::sqrt(static_cast<double>(std::abs(static_cast<long long>(rounded.x) - before.x) +
                                                                    std::abs(static_cast<long long>(rounded.y) - before.y))));
        if (sum > 10)
        {
            mStyle.BuildCablePath(mPoints);
            return;
        }
    }
}

PatchCable::PatchCable(const juce::String& name, const Physics* physics, juce::Point<double> a, juce::Point<double> b)
    : mStyle(name.toStdString()), mPhysics(physics)
{
    Reset(a, b);
}

std::pair<double, double> PatchCable::Reset(juce::Point<double> a, juce::Point<double> b)
{
    const std::size_t n = mNumPoints;
    const double h = (static_cast<double>(n) - 1.0) / 2.0;
    mPoints.clear();
    mPoints.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        CablePoint p;
        p.position = n > 1 ? a + (b - a) * (static_cast<double>(i) / static_cast<double>(n - 1)) : a;
        const double r = h > 0.0 ? (h - static_cast<double>(i)) / h : 0.0;
        p.weight = 50.0 * std::sqrt(std::max(0.0, 1.0 - r * r));
        p.mass = mPhysics->mass;
        p.inverseMass = p.mass <= 1e-25 ? 0.0 : 1.0 / p.mass;
        p.owner = this;
        mPoints.push_back(p);
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        mPoints[i].prev = i > 0 ? &mPoints[i - 1] : nullptr;
        mPoints[i].next = i + 1 < n ? &mPoints[i + 1] : nullptr;
    }
    if (!mPoints.empty())
    {
        mPoints.front().movable = false;
        mPoints.back().movable = false;
    }
    mChanged = true;
    mTension = 0.9;
    mSpan = mPoints.empty() ? 0.0 : mPoints.front().position.getDistanceFrom(mPoints.back().position);
    mManagerIndex = 0;
    mManagerFlag = false;
    return {mTension, mSpan};
}

juce::Point<double> PatchCable::Bulged(const CablePoint& p) const
{
    return p.position + (p.position - mPhysics->bulgeCentre) * (mPhysics->bulge * p.weight);
}

void PatchCable::Step(int64_t now)
{
    const Physics& physics = *mPhysics;
    int64_t steps = static_cast<int64_t>(static_cast<double>(now - mLastStepTime) * 0.1);
    steps = std::min<int64_t>(steps, 100);
    if (steps < 2)
        steps = 1;
    mLastStepTime = now;
    mLastStepCount = static_cast<int>(steps);

    if (!physics.fingerActive && !mHeld && !mPoints.empty())
    {
        const juce::Point<double> F = physics.fingerPosition;
        float m = 2147483648.0f;
        for (const CablePoint& p : mPoints)
            m = std::min(m, static_cast<float>(F.getDistanceFrom(Bulged(p))));
        const bool near = m < physics.fingerStrength && F.getDistanceFrom(Bulged(mPoints.front())) > 20.0 &&
                          F.getDistanceFrom(Bulged(mPoints.back())) > 20.0;
        float alpha = mStyle.getAlpha();
        if (!near)
        {
            mLastFarTime = now;
            alpha = std::min(0.8f, alpha + 0.1f);
            mStyle.setAlpha(alpha);
        }
        else if (now - mLastFarTime >= 301)
        {
            alpha = std::max(0.2f, alpha - 0.1f);
            mStyle.setAlpha(alpha);
        }
    }

    for (int64_t s = 0; s < steps; ++s)
    {
        if (mTension != physics.cableTension)
            mTension += (physics.cableTension - mTension) * 0.001;
        for (CablePoint& p : mPoints)
        {
            if (p.bend == 0.0)
                continue;
            const juce::Point<double> u = Towards(&p, p.next), t = Towards(p.prev, &p);
            const double k = (t.x * u.y - t.y * u.x) * p.bend;
            if (p.next != nullptr)
                p.next->force += {u.y * k, -u.x * k};
            const juce::Point<double> v = Towards(&p, p.prev), w = Towards(p.next, &p);
            const double k2 = (w.x * v.y - w.y * v.x) * p.bend;
            if (p.prev != nullptr)
                p.prev->force += {v.y * k2, -v.x * k2};
        }
        for (int pass = 0; pass < 2; ++pass)
            for (CablePoint& p : mPoints)
            {
                p.acceleration = {};
                if (!p.movable)
                    continue;
                juce::Point<double> f = p.force;
                if (p.prev != nullptr)
                    f += (p.prev->position - p.position) * physics.springStrength;
                if (p.next != nullptr)
                    f += (p.next->position - p.position) * physics.springStrength;
                f.x -= physics.airDamping * p.velocity.x;
                f.y = f.y - physics.airDamping * p.velocity.y + p.mass * physics.gravity * p.gravityFactor;
                if (physics.fingerActive && p.prev != nullptr && p.next != nullptr)
                {
                    const juce::Point<double> x = Bulged(p);
                    const juce::Point<double> delta = x - physics.fingerPosition;
                    const double d2 = delta.x * delta.x + delta.y * delta.y;
                    const double R = std::sqrt(std::abs(p.prev->position.y - p.next->position.y) +
                                               std::abs(p.prev->position.x - p.next->position.x)) *
                                     physics.fingerSize;
                    if (d2 < R * R && d2 > 1e-25)
                    {
                        const double d = std::sqrt(d2);
                        f += delta * ((1.0 - d / R) * physics.fingerStrength / d);
                    }
                }
                p.velocity += f * (p.inverseMass * physics.deltaTime);
                p.acceleration = f;
            }
        for (CablePoint& p : mPoints)
        {
            p.position += p.velocity * physics.deltaTime;
            p.force = {};
        }
    }
}

} // namespace Korvane::JuceKorvaneLib
