// The check of drawings before the toolkit's SVG reader: what it refuses (references that lead
// back, too much drawn or looked up, numbers and coordinates beyond the toolkit's arithmetic,
// transforms whose inverse leaves it, text stretched far along one axis, too many dashes, images
// scaled too large) and that ordinary drawings pass and draw.

#include "images/SvgDrawingCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

namespace
{
std::unique_ptr<juce::XmlElement> Svg(const std::string& body, const std::string& attributes = {})
{
    auto xml = juce::parseXML("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"" +
                              attributes + ">" + body + "</svg>");
    EXPECT_NE(xml, nullptr) << body;
    return xml;
}

std::string Repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

struct RefusedCase
{
    RefusedCase(std::string body_, std::string why_, std::string attributes_ = {})
        : body(std::move(body_)), why(std::move(why_)), attributes(std::move(attributes_))
    {
    }
    std::string body;
    std::string why;
    std::string attributes;
};

TEST(SvgDrawingCheck, RefusesWhatTheToolkitsReaderWouldNotSurvive)
{
    // Five levels of ten elements sharing one id, each drawing all ten of the level below.
    std::string laughs = Repeated("<rect id=\"a0\" width=\"1\" height=\"1\"/>", 10);
    for (int level = 1; level <= 5; ++level)
        laughs += Repeated("<use id=\"a" + std::to_string(level) + "\" xlink:href=\"#a" + std::to_string(level - 1) +
                               "\"/>",
                           10);
    const RefusedCase cases[] = {
        {"<use id=\"u\" xlink:href=\"#u\"/>", "the reference to \"#u\" leads back to itself"},
        {"<use id=\"a\" xlink:href=\"#b\"/><use id=\"b\" xlink:href=\"#a\"/>", "leads back to itself"},
        {"<text id=\"t\"><tspan>x</tspan></text><use id=\"v\" xlink:href=\"#w\"/><use id=\"w\" xlink:href=\"#v\"/>",
         "leads back to itself"},
        // A group in a clip path whose shapes inherit the clip of the group around it, or name it.
        {"<g clip-path=\"url(#c)\"><clipPath id=\"c\"><g><rect width=\"1\" height=\"1\"/></g></clipPath></g>",
         "the reference to \"#c\" leads back to itself"},
        {"<clipPath id=\"c\"><g><rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/></g></clipPath>"
         "<rect width=\"1\" height=\"1\" clip-path=\"url(#c)\"/>",
         "leads back to itself"},
        {laughs, "more than 20000 elements are drawn"},
        // A chain of uses the reader would follow one inside the other past its stack.
        {[] {
             std::string chain = "<rect id=\"u0\" width=\"1\" height=\"1\"/>";
             for (int i = 1; i <= 40; ++i)
                 chain += "<use id=\"u" + std::to_string(i) + "\" xlink:href=\"#u" + std::to_string(i - 1) + "\"/>";
             return chain;
         }(),
         "its references lead 17 deep"},
        // Three references whose targets lie 900 levels down each.
        {Repeated("<g>", 900) + "<rect id=\"a\" width=\"1\" height=\"1\"/>" + Repeated("</g>", 900) +
             Repeated("<g>", 900) + "<use id=\"b\" xlink:href=\"#a\"/>" + Repeated("</g>", 900) +
             Repeated("<g>", 900) + "<use id=\"c\" xlink:href=\"#b\"/>" + Repeated("</g>", 900) +
             "<use xlink:href=\"#c\"/>",
         "its references lead 3 deep, through 2706 levels"},
        {"<line x1=\"1000000\" x2=\"0\" stroke=\"#000\" stroke-dasharray=\"0.01\"/>", "dashes, more than"},
        {"<g style=\"stroke-dasharray: 0.5 0\"><line x1=\"100000\" x2=\"0\"/></g>", "dashes, more than"},
        {"<style>.d { stroke-dasharray: 0.1 }</style><line class=\"d\" x1=\"100000\" x2=\"0\"/>", "dashes, more than"},
        {"<defs><line id=\"l\" x1=\"100000\" x2=\"0\"/></defs><use xlink:href=\"#l\" stroke-dasharray=\"0.1\"/>",
         "dashes, more than"},
        {"<g transform=\"scale(100)\"><path d=\"M0 0" + Repeated(" c0 0 500 500 1000 0", 40) +
             "\" stroke-dasharray=\"1\"/></g>",
         "dashes, more than"},
        {"<text x=\"1e10\">a</text>", "the number 1e+10 of \"x\" in <text> is beyond 1e+06"},
        {"<rect width=\"1e12\" height=\"1\"/>", "the number 1e+12 of \"width\" in <rect>"},
        {"<rect style=\"stroke-width:2e6\" width=\"1\" height=\"1\"/>", "of \"stroke-width\""},
        {"<rect style=\"font-family:\u00dcn\u00ef;stroke-width:2e6\" width=\"1\" height=\"1\"/>",
         "of \"stroke-width\""},
        {"<style>.w { font-size: 1e9 }</style><text class=\"w\">a</text>", "of \"font-size\""},
        {"<path d=\"M0,0" + Repeated(" l900000,0", 200) + "\"/>", "<path> reaches"},
        {"<g transform=\"scale(1000)\"><g transform=\"scale(1000)\"><rect width=\"1000\" height=\"1\"/></g></g>",
         "<rect> reaches"},
        {"<g transform=\"scale(1000000) scale(1000000)\"><rect width=\"0\" height=\"0\"/></g>", "<g> reaches"},
        {"<g transform=\"skewX(90)\"><rect width=\"10\" height=\"10\"/></g>", "reaches"},
        // Transforms that nearly collapse an axis: the toolkit inverts them for the clip.
        {"<g transform=\"rotate(10) scale(0,1) rotate(1)\"><text>Aa</text></g>",
         "<g> is squeezed by a factor of 0: its clip reaches inf, beyond 1e+08"},
        {"<g transform=\"scale(1e-5)\"><rect width=\"1\" height=\"1\"/></g>", "<g> is squeezed by a factor of 1e-05"},
        {"<g transform=\"scale(1,0.00001)\"><rect width=\"1\" height=\"1\"/></g>", "is squeezed"},
        {"<g transform=\"scale(0.01)\"><g transform=\"scale(0.001)\"><rect width=\"1\" height=\"1\"/></g></g>",
         "is squeezed by a factor of 1e-05"},
        {"<g transform=\"matrix(1 1 1 1.000001 0 0)\"><rect width=\"1\" height=\"1\"/></g>", "is squeezed"},
        {"<g transform=\"matrix(1 -1 -1 1 0 0)\"><rect width=\"1\" height=\"1\"/></g>", "is squeezed"},
        {"<g transform=\"skewX(89.999)\"><rect width=\"10\" height=\"10\"/></g>", "is squeezed"},
        {"<text transform=\"scale(x)\">a</text>", "<text> is squeezed by a factor of 0"},
        // A factor the toolkit cannot read as a number it reads as 0 (pieces cut at commas and
        // spaces, each read from its start, an infinite value as 0).
        {"<g transform=\"rotate(10) scale(x,1) rotate(1)\"><text>Aa</text></g>", "<g> is squeezed by a factor of 0"},
        {"<g transform=\"scale(;,1)\"><text>Aa</text></g>", "<g> is squeezed by a factor of 0"},
        {"<g transform=\"scale(-,1)\"><text>Aa</text></g>", "<g> is squeezed by a factor of 0"},
        {"<g transform=\"scale(a1,1)\"><text>Aa</text></g>", "<g> is squeezed by a factor of 0"},
        {"<g transform=\"scale(inf,1)\"><text>Aa</text></g>", "<g> is squeezed by a factor of 0"},
        {"<g transform=\"scale(--1,1)\"><text>Aa</text></g>", "<g> is squeezed by a factor of 0"},
        {"<g transform=\"scale(1,-.)\"><rect width=\"1\" height=\"1\"/></g>", "<g> is squeezed by a factor of 0"},
        // The first factor alone scales both axes.
        {"<g transform=\"scale(1e-5 )\"><rect width=\"1\" height=\"1\"/></g>", "<g> is squeezed by a factor of 1e-05"},
        // Glyphs stretched far along one axis: the toolkit's edge table copies a line onto itself.
        {"<g transform=\"scale(25,1)\"><text>Aa</text></g>", "<text> is stretched 25 times more along one axis"},
        {"<g transform=\"scale(1,3)\"><g transform=\"scale(0.25,1)\"><text>a</text></g></g>", "<text> is stretched 12"},
        {"<g transform=\"rotate(30)\"><text transform=\"matrix(10 0 0 1 0 0)\"><tspan>a</tspan></text></g>",
         "<tspan> is stretched 10"},
        {"<text>a</text>", "<text> is stretched 40", " width=\"400\" height=\"10\" viewBox=\"0 0 10 10\""
                                                  " preserveAspectRatio=\"none\""},
        {"<rect width=\"1\" height=\"1\"/>", "<svg> is squeezed", " width=\"1\" height=\"1\" viewBox=\"0 0 1e6 1e6\""
                                                               " preserveAspectRatio=\"xMidYMid\""},
        {"<rect width=\"999999in\" height=\"999999in\"/>", "<rect> reaches"},
        {"<text font-size=\"100000\">" + Repeated("W", 1000) + "</text>", "<text> reaches"},
        {"<rect width=\"1\" height=\"1\"/>", "<rect> reaches", " width=\"100\" height=\"100\" viewBox=\"0 0 1e-6 1e-6\""
                                                               " preserveAspectRatio=\"xMidYMid\""},
        {"<image width=\"100000\" height=\"100000\" xlink:href=\"i.png\"/>", "an image is scaled to "},
        {"<image width=\"-5\" height=\"5\" xlink:href=\"i.png\"/>", "an image is scaled"},
        // Each gradient fill searches the whole drawing twice.
        {Repeated("<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>", 16000), "its references search"},
        {"<style>" + Repeated(".c { fill: #123456 }\n", 2000) + "</style>" +
             Repeated("<g class=\"c\"><rect class=\"c\" width=\"1\" height=\"1\"/></g>", 2000),
         "its style sheet is searched"},
    };
    for (const RefusedCase& c : cases)
    {
        const auto svg = Svg(c.body, c.attributes);
        ASSERT_NE(svg, nullptr);
        const std::string why = FindSvgDrawingHazard(*svg);
        EXPECT_NE(why.find(c.why), std::string::npos) << c.body.substr(0, 200) << "\n -> '" << why << "'";
    }
}

TEST(SvgDrawingCheck, OrdinaryDrawingsPassAndDraw)
{
    const std::string drawings[] = {
        "<g transform=\"translate(2,2) rotate(45 12 12) scale(0.5)\"><path d=\"M2 2 L22 22 C10 10 5 5 1 1 Z m3 3 "
        "a5 5 0 1 1 4 4 q1 1 2 2 t3 3 s1 1 2 2 h4 v4\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"2,1\"/>"
        "<circle cx=\"12\" cy=\"12\" r=\"10\" style=\"fill:#f00;stroke:#00f;stroke-dasharray:3 1\"/></g>"
        "<text x=\"1\" y=\"20\" font-size=\"8\">ok<tspan dx=\"2\">more</tspan></text>",
        "<defs><path id=\"p\" d=\"M0 0 L10 10\"/><linearGradient id=\"g\" x1=\"0%\" x2=\"100%\"><stop offset=\"0\" "
        "stop-color=\"#fff\"/></linearGradient><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath></defs>"
        "<use xlink:href=\"#p\" x=\"5\" y=\"5\" stroke=\"#000\" stroke-dasharray=\"1 1\"/>"
        "<rect width=\"10\" height=\"10\" fill=\"url(#g)\" clip-path=\"url(#c)\"/>",
        // A "use" of a group draws nothing in the toolkit, so it leads nowhere; neither do the
        // clip paths of what a "use" draws or of the shapes right inside a clip path.
        "<g id=\"a\"><use xlink:href=\"#a\"/><rect width=\"3\" height=\"3\"/></g>",
        "<rect id=\"r\" width=\"1\" height=\"1\" clip-path=\"url(#c)\"/><clipPath id=\"c\"><use xlink:href=\"#r\"/>"
        "<rect width=\"2\" height=\"2\" clip-path=\"url(#c)\"/></clipPath>",
        "<g clip-path=\"url(#c)\"><clipPath id=\"c\"><rect width=\"1\" height=\"1\"/></clipPath></g>",
        "<line x1=\"0\" y1=\"0\" x2=\"1000\" y2=\"0\" stroke=\"#000\" stroke-dasharray=\"4 2\"/>"
        "<polyline points=\"0,0 100,0 100,100 0,100\" stroke=\"#000\" stroke-dasharray=\"1\"/>"
        "<ellipse cx=\"50%\" cy=\"50%\" rx=\"20mm\" ry=\"1in\"/>",
        "<svg x=\"10\" width=\"50\" height=\"50\" viewBox=\"0 0 500 500\" preserveAspectRatio=\"xMinYMin\">"
        "<rect width=\"500\" height=\"500\"/></svg>",
        // Drawings scaled down, skewed and turned as drawings are.
        "<g transform=\"scale(0.01)\"><g transform=\"matrix(0.5 0.2 -0.2 0.5 3 4) scale(0.1,0.2)\">"
        "<rect width=\"100\" height=\"100\"/><text>a</text></g></g>",
        "<g transform=\"skewX(30) skewY(-20) rotate(33 5 5)\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></g>",
        // Text stretched as drawings stretch it, or stretched and squeezed back to even; shapes
        // and empty text stretched far.
        "<g transform=\"scale(4,1)\"><text>Aa</text></g><g transform=\"scale(5,1) scale(1,5) rotate(20)\"><text>b</text></g>",
        "<g transform=\"scale(25,1)\"><rect width=\"1\" height=\"1\"/><text> </text></g>",
        "<svg width=\"40\" height=\"10\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\"><text>a</text></svg>",
    };
    for (const std::string& body : drawings)
    {
        const auto svg = Svg(body, " width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"");
        ASSERT_NE(svg, nullptr);
        EXPECT_EQ(FindSvgDrawingHazard(*svg), "") << body;
        EXPECT_NE(juce::Drawable::createFromSVG(*svg), nullptr) << body;
    }
}
} // namespace
