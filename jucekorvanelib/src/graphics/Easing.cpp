#include "graphics/Easing.h"

#include "GuiSharedConstants.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThirteenHalfPi = 20.420353f;
constexpr float kThirteenPi = 40.840706f;
constexpr float kSixth = 0.16666667f;

/// The bouncing curve: quadratic pieces (a·u − b)·u + c, chosen by u against 4/11, 8/11 and 0.9.
float Bounce(float u)
{
    const double w = u;
    if (w < 4.0 / 11.0)
        return 7.5625f * u * u;
    if (w < 8.0 / 11.0)
        return (9.075f * u - 9.9f) * u + 3.4f;
    if (w < 0.9)
        return (12.066482f * u - 19.635458f) * u + 8.898061f;
    return (10.8f * u - 20.52f) * u + 10.72f;
}

float Pow(float v, int n)
{
    float r = 1.0f;
    for (int i = 0; i < n; ++i)
        r *= v;
    return r;
}
} // namespace

Easing::EasingType EasingTypeFromName(std::string_view name)
{
    return static_cast<Easing::EasingType>(GetEasingType(name));
}

float ApplyEasing(int32_t type, float t)
{
    using namespace Easing;
    switch (type)
    {
    case InQuad: return t * t;
    case OutQuad: return (2.0f - t) * t;
    case InOutQuad: return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
    case InCubic: return Pow(t, 3);
    case OutCubic: return Pow(t - 1.0f, 3) + 1.0f;
    case InOutCubic: return t < 0.5f ? 4.0f * Pow(t, 3) : 0.5f * Pow(2.0f * t - 2.0f, 3) + 1.0f;
    case InQuart: return Pow(t, 4);
    case OutQuart: return 1.0f - Pow(t - 1.0f, 4);
    case InOutQuart: return t < 0.5f ? 8.0f * Pow(t, 4) : 1.0f - 8.0f * Pow(t - 1.0f, 4);
    case InQuint: return Pow(t, 5);
    case OutQuint: return Pow(t - 1.0f, 5) + 1.0f;
    case InOutQuint: return t < 0.5f ? 16.0f * Pow(t, 5) : 0.5f * Pow(2.0f * t - 2.0f, 5) + 1.0f;
    case SineEaseIn: return std::sin(t * kHalfPi - kHalfPi) + 1.0f;
    case SineEaseOut: return std::sin(t * kHalfPi);
    case SineEaseInOut: return 0.5f - 0.5f * std::cos(kPi * t);
    case CircularEaseIn: return 1.0f - std::sqrt(1.0f - t * t);
    case CircularEaseOut: return std::sqrt((2.0f - t) * t);
    case CircularEaseInOut:
        return t < 0.5f ? 0.5f - 0.5f * std::sqrt(1.0f - 4.0f * t * t)
                        : 0.5f * std::sqrt((2.0f * t - 1.0f) * (3.0f - 2.0f * t)) + 0.5f;
    case ExponentialEaseIn: return t == 0.0f ? t : std::exp2(10.0f * t - 10.0f);
    case ExponentialEaseOut: return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case ExponentialEaseInOut:
        if (t == 0.0f || t == 1.0f)
            return t;
        return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
    case ElasticEaseIn: return std::sin(kThirteenHalfPi * t) * std::exp2(10.0f * t - 10.0f);
    case ElasticEaseOut: return std::sin(-kThirteenHalfPi * (t + 1.0f)) * std::exp2(-10.0f * t) + 1.0f;
    case ElasticEaseInOut:
        return t < 0.5f ? 0.5f * std::sin(kThirteenPi * t) * std::exp2(20.0f * t - 10.0f)
                        : 0.5f * std::sin(-kThirteenPi * t) * std::exp2(10.0f - 20.0f * t) + 1.0f;
    case BackEaseIn: return Pow(t, 3) - t * std::sin(kPi * t) * kSixth;
    case BackEaseOut:
    {
        const float f = 1.0f - t;
        return 1.0f - (Pow(f, 3) - f * std::sin(kPi * f) * kSixth);
    }
    case BackEaseInOut:
    {
        if (t < 0.5f)
        {
            const float g = 2.0f * t;
            return 0.5f * (Pow(g, 3) - g * std::sin(kPi * g));
        }
        const float g = 2.0f - 2.0f * t;
        return 1.0f - 0.5f * (Pow(g, 3) - g * std::sin(kPi * g));
    }
    case BounceEaseIn: return 1.0f - Bounce(1.0f - t);
    case BounceEaseOut: return Bounce(t);
    case BounceEaseInOut: return t < 0.5f ? 0.5f - 0.5f * Bounce(1.0f - 2.0f * t) : 0.5f * Bounce(2.0f * t - 1.0f) + 0.5f;
    default: return t;
    }
}

} // namespace Korvane::JuceKorvaneLib
