// The X/Y controls. The pad: its refusals (too few parameters, no pin), a press that writes both axes in one
// gesture, an absent lock that reads as 0, and an axis the pin fills left alone.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/envelopes/EnvelopeTestSupport.h"

#include "widgets/pads/VocalFilterXY.h"
#include "widgets/pads/XYPad.h"

#include <gtest/gtest.h>

#include <string>

using EnvelopeTest::Click;
using EnvelopeTest::Drag;
using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;

namespace
{
std::string PadLayout(const std::string& attributes, const std::string& params, const std::string& pin)
{
    return R"(<xypad title="Pad" x="0" y="0" w="200" h="100" )" + attributes + ">" + params + pin + "</xypad>";
}
const std::string kXY = R"(<multiple_params title="XYPad X" param="PX"/><multiple_params title="XYPad Y" param="PY"/>)";
const std::string kPin = R"(<smartcomponent title="Pad Pin" x="0" y="0" w="20" h="20"/>)";

void AddPadParams(ActionWindow& window)
{
    window.Model().Add(1, "PX", {}, 0.2f);
    window.Model().Add(2, "PY", {}, 0.2f);
}
} // namespace

TEST(XYPadTest, APadNeedsBothAxesAndItsPin)
{
    struct Case
    {
        std::string layout;
        std::string message;
    };
    const std::vector<Case> cases {
        {PadLayout("", R"(<multiple_params title="XYPad X" param="PX"/>)", kPin), "XYPad Pad: needs to have at least X and Y params."},
        {PadLayout("", R"(<multiple_params title="XYPad X" param="PX"/><multiple_params title="XYPad Lock" param="PY"/>)", kPin),
         "XYPad Pad: needs to have at least X and Y params."},
        {PadLayout("", kXY, ""), "XYPad Pad: needs to have a Pin smartcomponent called \"Pad Pin\" inside it."},
        {PadLayout(R"(force-lock="yes")", kXY, kPin), "force-lock is not a number"},
    };
    for (const Case& c : cases)
    {
        ActionWindow window;
        AddPadParams(window);
        EXPECT_NE(window.Build(c.layout, ""), 1) << c.layout;
        EXPECT_NE(window.Error().find(c.message), std::string::npos) << window.Error();
    }
}

TEST(XYPadTest, APressWritesBothAxesInOneGestureAndAnAbsentLockReadsAsZero)
{
    ActionWindow window;
    AddPadParams(window);
    ASSERT_EQ(window.Build(PadLayout(R"(force-lock="0")", kXY, kPin), ""), 1) << window.Error();
    auto* pad = dynamic_cast<KJ::XYPad*>(window.Find("Pad"));
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->GetPin(), nullptr);
    EXPECT_FALSE(pad->GetPin()->isVisible()) << "without force-lock the pin waits for a press";
    Click(*pad, {100.0f, 50.0f});
    EXPECT_FLOAT_EQ(window.Model().Find(1)->value, 0.5f);
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 0.5f);
    EXPECT_EQ(pad->GetPin()->getPosition(), juce::Point<int>(90, 40));
    EXPECT_FALSE(pad->GetPin()->isVisible()) << "no lock parameter: hidden again at the release";
    Drag(*pad, {100.0f, 50.0f}, {-300.0f, -300.0f});
    EXPECT_FLOAT_EQ(window.Model().Find(1)->value, 0.0f);
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 1.0f);
    for (uint32_t id : {1u, 2u})
    {
        EXPECT_EQ(window.Model().Find(id)->begins, 2) << id;
        EXPECT_EQ(window.Model().Find(id)->ends, 2) << id;
        EXPECT_EQ(window.Model().Find(id)->writesOutsideGesture, 0) << id;
    }
}

TEST(XYPadTest, AnAxisThePinFillsKeepsItsValue)
{
    ActionWindow window;
    AddPadParams(window);
    ASSERT_EQ(window.Build(PadLayout("", kXY, R"(<smartcomponent title="Pad Pin" x="0" y="0" w="200" h="20"/>)"), ""), 1)
        << window.Error();
    auto* pad = dynamic_cast<KJ::XYPad*>(window.Find("Pad"));
    ASSERT_NE(pad, nullptr);
    Click(*pad, {10.0f, 10.0f});
    EXPECT_FLOAT_EQ(window.Model().Find(1)->value, 0.2f) << "no free width: X untouched";
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 1.0f);
}

TEST(XYPadTest, APinOpensItsPopupsAtItsRightEdgeLevelWithItsParent)
{
    ActionWindow window;
    AddPadParams(window);
    ASSERT_EQ(window.Build(R"(<smartcomponent title="Area" x="30" y="40" w="200" h="100">)"
                           R"(<xyparameterpin title="Pin" x="0" y="0" w="20" h="20">)"
                           R"(<multiple_params param="PX"/><multiple_params param="PY"/></xyparameterpin></smartcomponent>)",
                           ""),
              1)
        << window.Error();
    auto* pin = window.Find("Pin");
    ASSERT_NE(pin, nullptr);
    pin->UpdateLayout();
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(36, 64)) << "X 0.2 of 180, Y 0.2 of 80 from the bottom";
    EXPECT_EQ(pin->GetPopupPosition(), juce::Point<int>(30 + 36 + 20, 40));
}

TEST(VocalFilterXYTest, ADragStaysInTheCircleInOneGestureAndTheInitSlotMovesNothing)
{
    ActionWindow window;
    AddPadParams(window);
    window.Model().Find(1)->value = 0.5f;
    window.Model().Find(2)->value = 0.5f;
    ASSERT_EQ(window.Build(R"(<vocalfilter title="Vocal" x="0" y="0" w="100" h="100">)" + std::string(kXY) + "</vocalfilter>", ""), 1)
        << window.Error();
    auto* vocal = dynamic_cast<KJ::VocalFilterComponentXY*>(window.Find("Vocal"));
    ASSERT_NE(vocal, nullptr);
    // Far to the right of the centre: pinned on the circle of radius 50, at (1, 0.5).
    Drag(*vocal, {50.0f, 50.0f}, {400.0f, 0.0f});
    EXPECT_FLOAT_EQ(window.Model().Find(1)->value, 1.0f);
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 0.5f);
    // Towards the top-left corner: on the circle's edge, never the corner.
    Drag(*vocal, {50.0f, 50.0f}, {-400.0f, -400.0f});
    const float x = window.Model().Find(1)->value;
    const float y = window.Model().Find(2)->value;
    EXPECT_NEAR(x, 0.5f - 0.5f / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(y, 0.5f + 0.5f / std::sqrt(2.0f), 1e-3f);
    for (uint32_t id : {1u, 2u})
    {
        EXPECT_EQ(window.Model().Find(id)->begins, 2) << id;
        EXPECT_EQ(window.Model().Find(id)->writesOutsideGesture, 0) << id;
    }
    // A dot a preset put at the centre stays there when the layout fires "initcurrentxy".
    window.Model().Set(1, 0.5f);
    window.Model().Set(2, 0.5f);
    const int writes = window.Model().Find(1)->writes;
    KJ::Tests::CallSlot(*vocal, "initcurrentxy");
    EXPECT_EQ(window.Model().Find(1)->writes, writes);
    EXPECT_FLOAT_EQ(window.Model().Find(1)->value, 0.5f);
    ActionWindow one;
    AddPadParams(one);
    EXPECT_NE(one.Build(R"(<vocalfilter title="Vocal" param="PX" x="0" y="0" w="100" h="100"/>)", ""), 1);
    EXPECT_NE(one.Error().find("needs its horizontal and vertical parameters"), std::string::npos) << one.Error();
}
