// The custom-shaped component: reading its outline, the two corner roundings, scaling and what
// it paints.
#include "CException.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "support/ExceptionText.h"
#include "lookandfeel/LookTestMain.h"
#include "widgets/look/CustomShapedComponent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using LookTest::Xml;

namespace
{
using Korvane::JuceKorvaneLib::Tests::ErrorOf;

std::string Points(const std::vector<std::pair<float, float>>& points)
{
    std::string out;
    for (const auto& [x, y] : points)
        out += "<point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
    return out;
}

/// The elements of a path as text: "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z".
std::vector<std::string> Elements(const juce::Path& path)
{
    std::vector<std::string> out;
    auto f = [](float v) { return juce::String(v, 2).toStdString(); };
    for (juce::Path::Iterator it(path); it.next();)
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath: out.push_back("M " + f(it.x1) + " " + f(it.y1)); break;
        case juce::Path::Iterator::lineTo: out.push_back("L " + f(it.x1) + " " + f(it.y1)); break;
        case juce::Path::Iterator::cubicTo:
            out.push_back("C " + f(it.x1) + " " + f(it.y1) + " " + f(it.x2) + " " + f(it.y2) + " " + f(it.x3) + " " +
                          f(it.y3));
            break;
        case juce::Path::Iterator::closePath: out.push_back("Z"); break;
        default: out.push_back("Q"); break;
        }
    return out;
}

class CustomShape : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }

    std::unique_ptr<CustomShapedComponent> Create(const std::string& attributes, const std::string& children)
    {
        docs.push_back(std::make_unique<Xml>("<custom-shaped-component " + attributes + ">" + children +
                                             "</custom-shaped-component>"));
        return CustomShapedComponent::Create(docs.back()->Root(), "shape", shared);
    }
    /// Created, sized and loaded as the builder does it.
    std::unique_ptr<CustomShapedComponent> Build(const std::string& attributes, const std::string& children, int w,
                                                 int h, float cornerSize = 0.0f)
    {
        auto shape = Create(attributes, children);
        shape->mCornerSize = cornerSize; // pixels, as read from the layout
        shape->setBounds(0, 0, w, h);
        shape->UpdateAfterChildrenLoading();
        return shape;
    }

    DeclarativeUI::SShared shared;
    std::vector<std::unique_ptr<Xml>> docs;
};

const std::string kRectangle = Points({{0, 0}, {100, 0}, {100, 50}, {0, 50}});

TEST_F(CustomShape, PointCountsAndEndCaps)
{
    EXPECT_NO_THROW(Create("", Points({{0, 0}, {10, 0}, {5, 8}})));
    EXPECT_NE(ErrorOf([&] { Create("closed-shape=\"1\"", Points({{0, 0}, {10, 0}})); })
                  .find("CustomShapedComponent shape needs at least 2 points to be drawn, 3 points if closed"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Create("closed-shape=\"0\"", Points({{0, 0}})); }).find("needs at least 2 points"),
              std::string::npos);

    struct Case
    {
        std::string text;
        int cap;
    };
    for (const Case& c : {Case {"", 0}, Case {"butt", 0}, Case {"square", 1}, Case {"rounded", 2}})
    {
        auto line = Create("closed-shape=\"0\" end-cap-style=\"" + c.text + "\"", Points({{0, 0}, {10, 0}}));
        EXPECT_FALSE(line->IsClosedShape());
        EXPECT_EQ(line->GetEndCapStyle(), c.cap) << c.text;
    }
    EXPECT_NE(ErrorOf([&] { Create("closed-shape=\"0\" end-cap-style=\"Rounded\"", Points({{0, 0}, {10, 0}})); })
                  .find("CustomShapedComponent shape has invalid end-cap-style : Rounded"),
              std::string::npos);
    EXPECT_EQ(Create("end-cap-style=\"anything\"", kRectangle)->GetEndCapStyle(), 0)
        << "a closed outline ignores the end cap";
    EXPECT_TRUE(Create("cubic-rounded-corners=\"1\"", kRectangle)->HasCubicRoundedCorners());
    EXPECT_FALSE(Create("", kRectangle)->HasCubicRoundedCorners());
}

TEST_F(CustomShape, PointsNeedBothCoordinates)
{
    EXPECT_NE(ErrorOf([&] { Create("", R"(<point x="1" y="1"/><point x="2" y="2"/><point x="3"/>)"); }).find("y"),
              std::string::npos);
    shared.mNumericConstants["W"] = 40.0;
    auto built = Build("", R"(<point x="0" y="0"/><point x="W" y="0"/><point x="W/2" y="W*2"/>)", 40, 80);
    EXPECT_EQ(built->GetScaledPath().getBounds(), juce::Rectangle<float>(0, 0, 40, 80));
}

TEST_F(CustomShape, CubicCornersOfARectangle)
{
    auto shape = Build("cubic-rounded-corners=\"1\"", kRectangle, 100, 50, 10.0f);
    EXPECT_FLOAT_EQ(shape->GetCornerRadius(), 10.0f);
    const auto elements = Elements(shape->GetScaledPath());
    ASSERT_EQ(elements.size(), 9u);
    // Starting at the corner of (0, 0): previous point below, next to the right.
    EXPECT_EQ(elements[0], "M 0.00 10.00");
    EXPECT_EQ(elements[1], "C 0.00 4.50 4.50 0.00 10.00 0.00");
    // At (100, 0) the previous point lies left and the next below.
    EXPECT_EQ(elements[2], "L 90.00 0.00");
    EXPECT_EQ(elements[3], "C 95.50 0.00 100.00 4.50 100.00 10.00");
    EXPECT_EQ(elements.back(), "Z");
}

TEST_F(CustomShape, PlainRoundingUsesTheToolkitAtTheCurrentSize)
{
    auto shape = Build("", kRectangle, 100, 50, 10.0f);
    const juce::Path& path = shape->GetScaledPath();
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(0, 0, 100, 50));
    EXPECT_FALSE(path.contains(0.5f, 0.5f)) << "corners rounded";
    EXPECT_TRUE(path.contains(50.0f, 25.0f));
    // The relative outline itself has sharp corners.
    EXPECT_TRUE(shape->GetRelativePath().contains(0.005f, 0.01f));
}

TEST_F(CustomShape, ResizingScalesTheOutlineAndTheRadius)
{
    auto shape = Build("cubic-rounded-corners=\"1\"", kRectangle, 100, 50, 10.0f);
    shape->setSize(200, 100);
    EXPECT_EQ(shape->GetScaledPath().getBounds(), juce::Rectangle<float>(0, 0, 200, 100));
    EXPECT_FLOAT_EQ(shape->GetCornerRadius(), 20.0f);
}

TEST_F(CustomShape, UnknownTurnsStaySharpCornersInPlace)
{
    // The middle point of the top edge has collinear neighbours.
    auto shape = Build("cubic-rounded-corners=\"1\"", Points({{10, 10}, {60, 10}, {110, 10}, {110, 40}, {10, 40}}), 120,
                       50, 6.0f);
    const auto bounds = shape->GetScaledPath().getBounds();
    EXPECT_FLOAT_EQ(bounds.getX(), 10.0f) << "no excursion to the origin";
    EXPECT_FLOAT_EQ(bounds.getY(), 10.0f);
    EXPECT_FLOAT_EQ(bounds.getRight(), 110.0f);
}

TEST_F(CustomShape, ZeroSizeKeepsAnEmptyOutline)
{
    auto shape = Build("", kRectangle, 0, 50, 10.0f);
    EXPECT_TRUE(shape->GetRelativePath().isEmpty());
    EXPECT_TRUE(shape->GetScaledPath().isEmpty());
    shape->setSize(100, 50);
    EXPECT_TRUE(shape->GetScaledPath().isEmpty());
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    shape->mBackgroundColour = juce::Colours::red;
    shape->PaintContent(g);
}

/// Number of painted pixels in column x.
int PaintedInColumn(const juce::Image& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        count += image.getPixelAt(x, y).getAlpha() > 127 ? 1 : 0;
    return count;
}

TEST_F(CustomShape, BorderWidthsOfOpenAndClosedOutlines)
{
    auto line = Build("closed-shape=\"0\"", Points({{0, 20}, {100, 20}}), 100, 40);
    line->mBorder = true;
    line->mBorderResize = false;
    line->mBorderThickness = 2.0f;
    line->mBorderColour = juce::Colours::white;
    juce::Image lineImage(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g(lineImage);
        line->PaintContent(g);
    }
    EXPECT_EQ(PaintedInColumn(lineImage, 50), 2);
    const auto stroked = line->GetShape();
    ASSERT_EQ(stroked.kind, SShape::kPath);
    EXPECT_NEAR(std::get<juce::Path>(stroked.geometry).getBounds().getHeight(), 2.0f, 0.01f);
    EXPECT_EQ(line->GetInnerShape().kind, SShape::kRectangle);

    auto closed = Build("", Points({{0, 0}, {100, 0}, {100, 40}, {0, 40}}), 100, 40);
    closed->mBorder = true;
    closed->mBorderResize = false;
    closed->mBorderThickness = 2.0f;
    closed->mBorderColour = juce::Colours::white;
    juce::Image closedImage(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g(closedImage);
        closed->PaintContent(g);
    }
    EXPECT_EQ(PaintedInColumn(closedImage, 50), 4) << "2 pixels show inside the clip at the top and bottom";
    EXPECT_EQ(closed->GetShape().kind, SShape::kPath);

    line->mBorder = false;
    const auto none = line->GetShape();
    EXPECT_EQ(none.kind, SShape::kRectangle);
    EXPECT_TRUE(std::get<juce::Rectangle<float>>(none.geometry).isEmpty());
}

TEST_F(CustomShape, ClosedOutlineClipsFillAndForeground)
{
    auto triangle = Build("", Points({{0, 0}, {40, 0}, {0, 40}}), 40, 40);
    triangle->mBackgroundColour = juce::Colours::red;
    triangle->mForegroundColour = juce::Colour(0x800000FFu);
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(image);
        triangle->PaintContent(g);
    }
    EXPECT_GT(image.getPixelAt(5, 5).getAlpha(), 250);
    EXPECT_GT(image.getPixelAt(5, 5).getBlue(), 60) << "foreground over the fill";
    EXPECT_EQ(image.getPixelAt(35, 35).getAlpha(), 0) << "outside the outline";
    ASSERT_TRUE(triangle->GetChildrenClipPath().has_value());
    EXPECT_FALSE(triangle->GetChildrenClipPath()->contains(35.0f, 35.0f));
}
} // namespace
