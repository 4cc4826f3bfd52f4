#pragma once
// The layout vocabulary of the text boxes, the web view and the parameter text and label:
// attribute, slot and signal names and value keywords. Compile-time constants, so that no unit
// depends on another unit's initialisation order.

#include <string_view>

namespace Korvane::JuceKorvaneLib::Names
{
namespace TextBox
{
// Signals
inline constexpr std::string_view kTextValidatedSuccessfully = "TextValidatedSuccessfully"; // (string)
inline constexpr std::string_view kReturnKeyPressed = "ReturnKeyPressed";                   // ()
inline constexpr std::string_view kEscapeKeyPressed = "EscapeKeyPressed";                   // ()
// Slots
inline constexpr std::string_view kSetTextBoxText = "SetTextBoxText"; // (string)
inline constexpr std::string_view kSetEditable = "SetEditable";       // (int)
inline constexpr std::string_view kOpenEditor = "OpenEditor";         // (int)
// Attributes
inline constexpr std::string_view kPasswordChar = "password-char";
inline constexpr std::string_view kEditable = "editable";
inline constexpr std::string_view kShowScrollbar = "show-scrollbar";
inline constexpr std::string_view kScrollbarWidth = "scrollbar-width";
inline constexpr std::string_view kHighlightColor = "highlight-color";
inline constexpr std::string_view kHighlightedTextColor = "highlighted-text-color";
inline constexpr std::string_view kFocusedBorderColor = "focused-border-color";
inline constexpr std::string_view kDataType = "data-type";
inline constexpr std::string_view kMultiline = "multiline";
inline constexpr std::string_view kReturnStartsNewLine = "return-starts-new-line";
inline constexpr std::string_view kImmediateTextUpdate = "immediate-text-update";
inline constexpr std::string_view kMaxLength = "max-length";
inline constexpr std::string_view kEmptyText = "empty-text";
inline constexpr std::string_view kDiscreteOffset = "discrete-offset";
inline constexpr std::string_view kEllipsize = "ellipsize";
inline constexpr std::string_view kFitToText = "fit-to-text";
inline constexpr std::string_view kHideEditorIfNotFocused = "hide-editor-if-not-focused";
inline constexpr std::string_view kDontEditOnSimpleClick = "dont-edit-on-simple-click";
inline constexpr std::string_view kJustifyTextEditor = "justify-text-editor";
// Values of "data-type"
inline constexpr std::string_view kDec = "dec";
inline constexpr std::string_view kHex = "hex";
inline constexpr std::string_view kString = "string";
inline constexpr std::string_view kFilename = "filename";
inline constexpr std::string_view kLimitedString = "limited-string";
} // namespace TextBox

namespace TextBoxControlled
{
inline constexpr std::string_view kTextUpdated = "TextUpdated"; // (string)
} // namespace TextBoxControlled

namespace WebBrowser
{
inline constexpr std::string_view kNewUrl = "newurl";                 // (string)
inline constexpr std::string_view kNewUrlFinished = "newurlfinished"; // (string)
} // namespace WebBrowser
} // namespace Korvane::JuceKorvaneLib::Names

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
inline constexpr std::string_view kParamText = "paramtext";
inline constexpr std::string_view kParamLabel = "param-label";
inline constexpr std::string_view kUnit = "unit";
inline constexpr std::string_view kMinVal = "min-val";
inline constexpr std::string_view kMaxVal = "max-val";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
