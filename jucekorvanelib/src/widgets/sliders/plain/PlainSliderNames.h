#pragma once
// The layout vocabulary of the plain sliders: the image-strip slider, the double and hoverable
// sliders, the drawn knob and the OpenGL knob. The keyboards, pads, cables and meters add their
// element names to the same namespace in their own folders. Compile-time constants, so that no
// widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
{
// Elements.
inline constexpr std::string_view kKnob = "knob";
inline constexpr std::string_view kFader = "fader";
inline constexpr std::string_view kOpenGLKnob = "opengl_knob";
inline constexpr std::string_view kDoubleKnob = "double_knob";
inline constexpr std::string_view kDoubleFader = "double_fader";
inline constexpr std::string_view kHoverableKnob = "hoverable_knob";

// Image-strip slider attributes.
inline constexpr std::string_view kImage = "image";
inline constexpr std::string_view kImageNb = "image-nb";
inline constexpr std::string_view kStyle = "style";
inline constexpr std::string_view kMapping = "mapping";
inline constexpr std::string_view kMappingMin = "mapping-min";
inline constexpr std::string_view kMappingMax = "mapping-max";
inline constexpr std::string_view kMappingPrecision = "mapping-precision";
inline constexpr std::string_view kMappingPrecisionFineTune = "mapping-precision-finetune";
inline constexpr std::string_view kAutomaticResetMs = "automatic-reset-ms";
inline constexpr std::string_view kFaderCursorSize = "fader-cursor-size";
inline constexpr std::string_view kStyleReverse = "style-reverse";
inline constexpr std::string_view kDiscreteValueOffset = "discrete-value-offset";
inline constexpr std::string_view kOrigin = "origin";
inline constexpr std::string_view kFineTune = "fine-tune";
inline constexpr std::string_view kFollowMouse = "follow-mouse";
inline constexpr std::string_view kUnboundedDrag = "unbounded-drag";
inline constexpr std::string_view kCircular = "circular";
inline constexpr std::string_view kShowGhost = "show-ghost";
inline constexpr std::string_view kInnerWidth = "inner-width";
inline constexpr std::string_view kShiftPx = "shift-px";
inline constexpr std::string_view kCroppingMin = "cropping-min";
inline constexpr std::string_view kCroppingMax = "cropping-max";
inline constexpr std::string_view kFocusedBgColor = "focused-bg-color";
inline constexpr std::string_view kFocusedBorderColor = "focused-border-color";
inline constexpr std::string_view kTypeValue = "type-value";
inline constexpr std::string_view kLinear = "linear";

// Image-strip slider slots and signals.
inline constexpr std::string_view kReverseSlot = "Reverse";
inline constexpr std::string_view kSetNbDiscretizationSteps = "SetNbDiscretizationSteps";
inline constexpr std::string_view kSetImage = "SetImage";
inline constexpr std::string_view kValueScaledChanged = "ValueScaledChanged";

// The nine slider styles, in the order of their values.
inline constexpr std::string_view kStyleNames[] = {
    "kRotaryKnob",    "kVerticalFader",   "kVerticalBar",           "kVerticalFaderAndBar", "kHorizontalFader",
    "kHorizontalBar", "kHorizontalFaderAndBar", "kDraggableText", "kDraggableIcon"};

// The drawn knob's own attributes (the product panel's knob without an image strip).
inline constexpr std::string_view kKnobColor = "knob-color";
inline constexpr std::string_view kKnobTrackColor = "knob-track-color";
inline constexpr std::string_view kValueTextColor = "value-text-color";
inline constexpr std::string_view kLabelHeight = "label-height";
inline constexpr std::string_view kDragPixels = "drag-pixels";

// OpenGL knob attributes.
inline constexpr std::string_view kDiscColor = "disc_color";
inline constexpr std::string_view kBipolar = "bipolar";
} // namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
