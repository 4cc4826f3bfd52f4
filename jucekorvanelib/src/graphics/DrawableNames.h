#pragma once
// The names every component and drawable shares: placement, title and style keys, the children
// of "graphics", the attributes of drawables, lines, images and gradients, and the gradient
// direction words with their points. Compile-time constants, matched exactly.

#include <array>
#include <string_view>

namespace Korvane::JuceKorvaneLib::DrawableNames
{
/// A gradient direction word and its points: start x, start y, end x, end y.
struct SGradientDirection
{
    std::string_view word;
    std::array<float, 4> points;
};

/// Names read across the whole program.
namespace ProgramKeys
{
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kW = "w";
inline constexpr std::string_view kH = "h";
inline constexpr std::string_view kPredefinedStyle = "predefined-style";
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kTextColor = "text-color";
inline constexpr std::string_view kTextX = "text-x";
inline constexpr std::string_view kTextY = "text-y";
inline constexpr std::string_view kFontsize = "fontsize";
inline constexpr std::string_view kFont = "font";
inline constexpr std::string_view kUppercase = "uppercase";
inline constexpr std::string_view kTextMultiline = "text-multiline";
inline constexpr std::string_view kBgColor = "bg-color";
inline constexpr std::string_view kGradientColor = "gradient-color";
inline constexpr std::string_view kGraphics = "graphics";
// Children of "graphics": one drawable each.
inline constexpr std::string_view kDrawable = "drawable";
inline constexpr std::string_view kLine = "line";
inline constexpr std::string_view kDrawableImage = "drawable-image";
inline constexpr std::string_view kComponent = "component";
inline constexpr std::string_view kTimeMs = "time-ms";
inline constexpr std::string_view kNbStep = "nb-step";
// Slot name prefixes of the expression action, followed by a variable's name.
inline constexpr std::string_view kSetIntPrefix = "SetInt_";
inline constexpr std::string_view kSetDoublePrefix = "SetDouble_";
} // namespace ProgramKeys

/// The attributes of a drawable (the run-time attribute map "drawable" names most of them).
namespace DrawableKeys
{
// Background.
inline constexpr std::string_view kBgColor = "bg-color";
inline constexpr std::string_view kGradDown = "grad-down";
inline constexpr std::string_view kGradOutlineColor = "grad-outline-color";
inline constexpr std::string_view kGradVerticalOutline = "grad-vertical-outline";
// Border.
inline constexpr std::string_view kBorder = "border";
inline constexpr std::string_view kBorderColor = "border-color";
inline constexpr std::string_view kBorderStyle = "border-style";
inline constexpr std::string_view kBorderThickness = "border-thickness";
inline constexpr std::string_view kBorderDashLength = "border-dash-length";
inline constexpr std::string_view kBorderResize = "border-resize";
inline constexpr std::string_view kRoundedCorners = "rounded-corners";
inline constexpr std::string_view kRoundedCornersSize = "rounded-corners-size";
inline constexpr std::string_view kBorderBottom = "border-bottom";
inline constexpr std::string_view kBorderOffset = "border-offset";
inline constexpr std::string_view kBorderGradient = "border-gradient";
// Inner shadow.
inline constexpr std::string_view kInnerShadow = "inner-shadow";
inline constexpr std::string_view kInnerShadowRadius = "inner-shadow-radius";
inline constexpr std::string_view kInnerShadowColor = "inner-shadow-color";
// Text placement and fitting.
inline constexpr std::string_view kTextX = "text-x";
inline constexpr std::string_view kTextY = "text-y";
inline constexpr std::string_view kTextW = "text-w";
inline constexpr std::string_view kTextH = "text-h";
inline constexpr std::string_view kTextJustify = "text-justify";
inline constexpr std::string_view kTextDisplay = "text-display";
inline constexpr std::string_view kTextRotate = "text-rotate";
inline constexpr std::string_view kTextRotateStyle = "text-rotate-style";
inline constexpr std::string_view kRotateLeft = "left";
inline constexpr std::string_view kTextMultiline = "text-multiline";
inline constexpr std::string_view kTextFitted = "text-fitted";
inline constexpr std::string_view kFittedMaxLines = "fitted-max-lines";
inline constexpr std::string_view kFittedHorizontalSqueeze = "fitted-horizontal-squeeze";
// Text style.
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kTextColor = "text-color";
inline constexpr std::string_view kTextGlow = "text-glow";
inline constexpr std::string_view kTextSpacing = "text-spacing";
inline constexpr std::string_view kFontsize = "fontsize";
inline constexpr std::string_view kFont = "font";
inline constexpr std::string_view kBold = "bold";
inline constexpr std::string_view kItalic = "italic";
inline constexpr std::string_view kUnderline = "underline";
inline constexpr std::string_view kResizeFont = "resize-font";
inline constexpr std::string_view kUppercase = "uppercase";
// Geometry.
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kW = "w";
inline constexpr std::string_view kH = "h";
inline constexpr std::string_view kAttributesMapName = "drawable";
} // namespace DrawableKeys

/// The attributes of a line drawable; the four end points are required.
namespace LineKeys
{
inline constexpr std::string_view kX1 = "x1";
inline constexpr std::string_view kY1 = "y1";
inline constexpr std::string_view kX2 = "x2";
inline constexpr std::string_view kY2 = "y2";
inline constexpr std::string_view kLineColor = "line-color";
inline constexpr std::string_view kLineThickness = "line-thickness";
inline constexpr std::string_view kArrowWidth = "arrow-width";
inline constexpr std::string_view kArrowLength = "arrow-length";
inline constexpr std::string_view kStraightLine = "straight-line";
} // namespace LineKeys

/// The attributes of an image drawable.
namespace ImageKeys
{
inline constexpr std::string_view kBgImage = "bg-image";
inline constexpr std::string_view kFgColor = "fg-color";
} // namespace ImageKeys

/// The attributes of a gradient, read with no prefix for a background and with "border-" for a border.
namespace GradientKeys
{
inline constexpr std::string_view kBorderPrefix = "border-";
inline constexpr std::string_view kGradientType = "gradient-type";
inline constexpr std::string_view kGradientDirection = "gradient-direction";
inline constexpr std::string_view kGradientColor = "gradient-color";
inline constexpr std::string_view kGradientSize = "gradient-size";
inline constexpr std::string_view kGradInvertHover = "grad-invert-hover";
inline constexpr std::string_view kRadialGradient = "radial-gradient";
inline constexpr std::string_view kMirrorGradient = "mirror-gradient";
// Values of "gradient-type".
inline constexpr std::string_view kLinear = "linear";
inline constexpr std::string_view kRadial = "radial";
inline constexpr std::string_view kAngular = "angular";
// Direction words and their start and end points in the unit square; "down" is the default.
inline constexpr std::array<SGradientDirection, 4> kDirections {{{"down", {0.0f, 0.0f, 0.0f, 1.0f}},
                                                               {"up", {0.0f, 1.0f, 0.0f, 0.0f}},
                                                               {"left", {1.0f, 0.0f, 0.0f, 0.0f}},
                                                               {"right", {0.0f, 0.0f, 1.0f, 0.0f}}}};
inline constexpr std::string_view kDefaultDirection = "down";
} // namespace GradientKeys
} // namespace Korvane::JuceKorvaneLib::DrawableNames
