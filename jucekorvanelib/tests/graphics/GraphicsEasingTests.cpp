// Easing curves of the animations.
#include "graphics/Easing.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne)
{
    for (int type = 0; type <= 30; ++type)
    {
        EXPECT_NEAR(ApplyEasing(type, 0.0f), 0.0f, 1e-6f) << type;
        EXPECT_EQ(ApplyEasing(type, 1.0f), 1.0f) << type;
    }
}

TEST(Easing, HalfwayValues)
{
    const std::pair<const char*, float> cases[] = {
        {"Linear", 0.5f},         {"OutCubic", 0.875f},         {"SineEaseIn", 0.2928932f},
        {"CircularEaseOut", 0.8660254f}, {"ElasticEaseIn", -0.0220971f}, {"ElasticEaseOut", 1.0220971f},
        {"BackEaseIn", 0.0416667f}, {"BackEaseOut", 0.9583333f},  {"BounceEaseOut", 0.7187502f},
        {"BounceEaseIn", 0.2812498f}, {"InOutQuad", 0.5f},        {"InOutQuint", 0.5f},
        {"CircularEaseInOut", 0.5f}, {"ExponentialEaseInOut", 0.5f}, {"BackEaseInOut", 0.5f},
        {"BounceEaseInOut", 0.5f},
    };
    for (const auto& [name, value] : cases)
        EXPECT_NEAR(ApplyEasing(EasingTypeFromName(name), 0.5f), value, 2e-6f) << name;
}

TEST(Easing, UnknownNamesAndTypesAreLinear)
{
    for (const char* name : {"outcubic", "OutCubic ", ""})
        EXPECT_EQ(EasingTypeFromName(name), Easing::Linear) << name;
    EXPECT_EQ(EasingTypeFromName("BounceEaseInOut"), Easing::BounceEaseInOut);
    for (int type : {0, 31, -1})
        EXPECT_EQ(ApplyEasing(type, 0.37f), 0.37f) << type;
    EXPECT_EQ(ApplyEasing(Easing::ExponentialEaseIn, 0.0f), 0.0f);
}
