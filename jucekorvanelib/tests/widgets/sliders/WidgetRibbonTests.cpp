// The ribbon strip: where a press and a drag put the value, the one host gesture of a press
// (closed on every path, the return to the centre inside it), the marker and its hiding, and
// the layout errors.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/sequencers/Ribbon.h"

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;

class RibbonTest : public ImageStripSlider
{
protected:
    /// A strip 101 px wide (W − 1 = 100) and 20 high on "Cutoff", its marker 10 px wide.
    KJ::Ribbon* BuildRibbon()
    {
        const std::string marker = Image("marker.png", KeyboardTest::Filled(juce::Colours::red, 10, 20));
        EXPECT_NE(Build("<ribbon title=\"R\" param=\"Cutoff\" image=\"" + marker + "\" x=\"0\" y=\"0\" w=\"101\" h=\"20\"/>"), 0)
            << mBuilder->GetLastError();
        P(1).value = 0.5f;
        return Find<KJ::Ribbon>("R");
    }
    void Press(KJ::Ribbon& r, float x) { r.mouseDown(At(r, {x, 10.0f}, {x, 10.0f})); }
    void Move(KJ::Ribbon& r, float from, float to) { r.mouseDrag(At(r, {to, 10.0f}, {from, 10.0f}, juce::ModifierKeys::leftButtonModifier, true)); }
    void Lift(KJ::Ribbon& r, float from, float to) { r.mouseUp(At(r, {to, 10.0f}, {from, 10.0f}, {}, true)); }
};

TEST(RibbonGeometry, TouchSnapsToTheEdgesAndTheValueFollowsTheDistance)
{
    EXPECT_EQ(KJ::Ribbon::SnapTouch(2, 100), 0) << "a press within 2 % of the left starts at 0";
    EXPECT_EQ(KJ::Ribbon::SnapTouch(99, 100), 100) << "a press within 2 % of the right starts at the width";
    EXPECT_EQ(KJ::Ribbon::SnapTouch(50, 100), 50);
    struct Case
    {
        int x, touch, width;
        float value;
    } cases[] = {
        {40, 40, 101, 0.5f},  // back at the point of touch
        {100, 0, 101, 1.0f},  // a full width right of a press at the left edge
        {0, 100, 101, 0.0f},  // and left of one at the right edge
        {75, 25, 101, 0.75f},
        {500, 0, 101, 1.0f},  // beyond the strip: held at its edge
        {0, 101, 101, 0.0f},  // a right-edge touch never goes below 0
        {3, 0, 1, 0.5f},      // one pixel wide: no travel, no division by zero
        {3, 0, 0, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(KJ::Ribbon::ValueAt(c.x, c.touch, c.width), c.value) << c.x << " " << c.touch << " " << c.width;
    EXPECT_EQ(KJ::Ribbon::MarkerLeft(0, 101, 10), 0);
    EXPECT_EQ(KJ::Ribbon::MarkerLeft(100, 101, 10), 90);
    EXPECT_EQ(KJ::Ribbon::MarkerLeft(50, 1, 10), 0);
}

TEST_F(RibbonTest, APressDragAndReleaseIsOneGestureThatReturnsToTheCentre)
{
    auto* r = BuildRibbon();
    ASSERT_NE(r, nullptr);
    Press(*r, 25.0f);
    EXPECT_EQ(P(1).openEdits, 1);
    Move(*r, 25.0f, 75.0f);
    EXPECT_FLOAT_EQ(P(1).value, 0.75f);
    EXPECT_EQ(r->GetPaintedMarkerX(), 67) << "the marker follows the pointer";
    Move(*r, 25.0f, -40.0f);
    EXPECT_FLOAT_EQ(P(1).value, 0.375f) << "left of the strip counts as its left edge";
    Lift(*r, 25.0f, -40.0f);
    EXPECT_FLOAT_EQ(P(1).value, 0.5f);
    EXPECT_EQ(P(1).openEdits, 0);
    EXPECT_EQ(P(1).edits, 1);
    EXPECT_EQ(P(1).writesOutsideGestures, 0) << "the return to the centre is part of the gesture";
    EXPECT_TRUE(r->IsMarkerShown());
    r->CheckHide();
    EXPECT_FALSE(r->IsMarkerShown()) << "hidden a second after the value is back at the centre";
    EXPECT_EQ(r->GetPaintedMarkerX(), -1);
}

TEST_F(RibbonTest, AGestureTheReleaseNeverReachesStillReturnsAndCloses)
{
    using Interrupt = std::function<void(std::unique_ptr<KJ::Ribbon>&)>;
    const std::pair<const char*, Interrupt> cases[] = {
        {"hidden", [](std::unique_ptr<KJ::Ribbon>& r) { r->setVisible(false); }},
        {"disabled", [](std::unique_ptr<KJ::Ribbon>& r) { r->setEnabled(false); }},
        {"deleted", [](std::unique_ptr<KJ::Ribbon>& r) { r.reset(); }},
    };
    for (const auto& [what, interrupt] : cases)
    {
        auto r = std::make_unique<KJ::Ribbon>("R", mBuilder.get(), 1);
        mRoot.addAndMakeVisible(*r);
        r->setBounds(0, 0, 101, 20);
        P(1) = SliderTest::Param();
        P(1).name = "Cutoff";
        P(1).value = 0.5f;
        Press(*r, 50.0f);
        Move(*r, 50.0f, 90.0f);
        EXPECT_FLOAT_EQ(P(1).value, 0.7f) << what;
        interrupt(r);
        EXPECT_FLOAT_EQ(P(1).value, 0.5f) << what;
        EXPECT_EQ(P(1).openEdits, 0) << what;
        EXPECT_EQ(P(1).edits, 1) << what;
        EXPECT_EQ(P(1).writesOutsideGestures, 0) << what;
        if (r != nullptr)
        {
            Lift(*r, 50.0f, 90.0f);
            EXPECT_EQ(P(1).edits, 1) << what << ": a late release changes nothing";
        }
    }
}

TEST_F(RibbonTest, TheMarkerShowsAnOffCentreValueAndGoesAtTheCentre)
{
    auto* r = BuildRibbon();
    ASSERT_NE(r, nullptr);
    P(1).value = 0.8f;
    r->UpdateViewFromModel(1);
    EXPECT_EQ(r->GetPaintedMarkerX(), 72) << "(W − 1 − w) × value";
    r->CheckHide();
    EXPECT_TRUE(r->IsMarkerShown()) << "off centre: stays";
    P(1).value = 0.5f;
    r->UpdateViewFromModel(1);
    EXPECT_TRUE(r->IsMarkerShown());
    r->CheckHide();
    EXPECT_FALSE(r->IsMarkerShown());
    juce::Image shot(juce::Image::ARGB, 101, 20, true);
    P(1).value = 0.0f;
    r->UpdateViewFromModel(1);
    {
        juce::Graphics g(shot);
        r->PaintContent(g);
    }
    EXPECT_EQ(shot.getPixelAt(5, 10).getRed(), 255) << "drawn as a square of the height at the left edge";
    EXPECT_EQ(shot.getPixelAt(25, 10).getAlpha(), 0);
}

TEST_F(RibbonTest, AStripAtRestLooksTheSameWhateverUpdatesReachIt)
{
    P(1).value = 0.5f; // at rest from the start, as the editor opens on it
    auto* r = BuildRibbon();
    ASSERT_NE(r, nullptr);
    const auto painted = [r] {
        juce::Image shot(juce::Image::ARGB, 101, 20, true);
        {
            juce::Graphics g(shot);
            r->PaintContent(g);
        }
        int drawn = 0;
        for (int x = 0; x < shot.getWidth(); ++x)
            drawn += shot.getPixelAt(x, 10).getAlpha() != 0 ? 1 : 0;
        return drawn;
    };
    // What the editor does to a strip nobody touches: the first update when it opens, the
    // same value again, and the hide timer running out.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"built", [] {}},
        {"first update", [r] { r->UpdateViewFromModel(1); }},
        {"update again", [r] { r->UpdateViewFromModel(1); }},
        {"timer", [r] { r->CheckHide(); }},
    };
    for (const auto& [what, step] : steps)
    {
        step();
        EXPECT_FALSE(r->IsMarkerShown()) << what;
        EXPECT_EQ(r->GetPaintedMarkerX(), -1) << what;
        EXPECT_EQ(painted(), 0) << what << ": no centre mark";
    }
    P(1).value = 0.7f;
    r->UpdateViewFromModel(1);
    EXPECT_GT(painted(), 0) << "an off-centre value is shown";
    P(1).value = 0.5f;
    r->UpdateViewFromModel(1);
    EXPECT_GT(painted(), 0) << "back at the centre: still shown until the timer";
    r->CheckHide();
    EXPECT_EQ(painted(), 0);
}

TEST_F(RibbonTest, ALayoutWithoutAUsableImageIsRefused)
{
    EXPECT_EQ(Build("<ribbon title=\"R\" param=\"Cutoff\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("image"), std::string::npos) << mBuilder->GetLastError();
    EXPECT_EQ(Build("<ribbon title=\"R\" param=\"Cutoff\" image=\"" + mFolder.path + "/none.png\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image"), std::string::npos) << mBuilder->GetLastError();
}
} // namespace
