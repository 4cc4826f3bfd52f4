#pragma once
// The layout vocabulary of the general widgets: element, attribute, slot, signal and child names.
// Compile-time constants, so that no widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
// Result lists and their headers.
inline constexpr std::string_view kTitleColor = "title-color";
inline constexpr std::string_view kHeaderColor = "header-color";
inline constexpr std::string_view kBarColor = "bar-color";
inline constexpr std::string_view kFont = "font";
inline constexpr std::string_view kFontTitle = "font-title";
inline constexpr std::string_view kFontSizeTitle = "fontsize-title";
inline constexpr std::string_view kFontSize = "fontsize";
inline constexpr std::string_view kScrollbarWidth = "scrollbar-width";
inline constexpr std::string_view kRowHeight = "row-height";
inline constexpr std::string_view kPaddingX = "padding-x";
inline constexpr std::string_view kBgHoverColor = "bg-hover-color";
inline constexpr std::string_view kBgActiveColor = "bg-active-color";
inline constexpr std::string_view kTextHoverColor = "text-hover-color";
inline constexpr std::string_view kTextActiveColor = "text-active-color";
inline constexpr std::string_view kTextColorGrey = "text-color-grey";
inline constexpr std::string_view kNonClickableIcon = "non-clickable-icon";
inline constexpr std::string_view kDisplayTitle = "display-title";
inline constexpr std::string_view kListChanged = "ListChanged";
inline constexpr std::string_view kListDoubleClicked = "ListDoubleClicked";
inline constexpr std::string_view kSetTextHoverColor = "SetTextHoverColor";
inline constexpr std::string_view kSetTextActiveColor = "SetTextActiveColor";
inline constexpr std::string_view kSetBgActiveColor = "SetBgActiveColor";
inline constexpr std::string_view kSetTitleColor = "SetTitleColor";

// Undo and redo.
inline constexpr std::string_view kUndoSystemDisplay = "undosystemdisplay";
inline constexpr std::string_view kUndoSystemDisplayList = "undosystemdisplaylist";
inline constexpr std::string_view kUndoButton = "Undo";
inline constexpr std::string_view kRedoButton = "Redo";
inline constexpr std::string_view kShowHistoryButton = "ShowHistory";
inline constexpr std::string_view kTooltipMaxLength = "tooltip-max-length";
inline constexpr std::string_view kTextGradient = "text-gradient";

// LED.
inline constexpr std::string_view kLed = "led";
inline constexpr std::string_view kParam = "param";
inline constexpr std::string_view kImage = "image";

// Corner handles and window resizers.
inline constexpr std::string_view kScaleCornerComponent = "scalecornercomponent";
inline constexpr std::string_view kResizableCornerComponent = "resizablecornercomponent";
inline constexpr std::string_view kResizers = "resizers";
inline constexpr std::string_view kMode = "mode";
inline constexpr std::string_view kModeUniform = "uniform";
inline constexpr std::string_view kModeVertical = "vertical";
inline constexpr std::string_view kModeHorizontal = "horizontal";
inline constexpr std::string_view kMinWidth = "min-width";
inline constexpr std::string_view kMinHeight = "min-height";
inline constexpr std::string_view kMaxHeight = "max-height";
inline constexpr std::string_view kWindowResizerButton = "windowresizerbutton";
inline constexpr std::string_view kWindowResizerButtonControlled = "windowresizerbuttoncontrolled";
inline constexpr std::string_view kWidthResize = "width-resize";
inline constexpr std::string_view kHeightResize = "height-resize";

// Click-and-drag selector.
inline constexpr std::string_view kClickAndDragSelector = "click_and_drag_selector";
inline constexpr std::string_view kParentName = "parent-name";
inline constexpr std::string_view kChildren = "children";
inline constexpr std::string_view kComponent = "component";

// Small parameter widgets and the top-level popup.
inline constexpr std::string_view kCpuMeter = "cpumeter";
inline constexpr std::string_view kParamText = "paramtext";
inline constexpr std::string_view kParamLabel = "param-label";
inline constexpr std::string_view kUnit = "unit";
inline constexpr std::string_view kMinVal = "min-val";
inline constexpr std::string_view kMaxVal = "max-val";
inline constexpr std::string_view kTopLevel = "toplevel";
inline constexpr std::string_view kWindow = "window";

// Modulable button, graduation and copy icon.
inline constexpr std::string_view kModButton = "modbutton";
inline constexpr std::string_view kModColor = "mod-color";
inline constexpr std::string_view kImgAssignedOn = "img-assigned-on";
inline constexpr std::string_view kImgAssignedOff = "img-assigned-off";
inline constexpr std::string_view kHasModulation = "HasModulation";
inline constexpr std::string_view kGraduation = "graduation";
inline constexpr std::string_view kCopyIcon = "copyicon";
inline constexpr std::string_view kModulationDragSourceDisplay = "modulation_drag_source_display";

// Confirmation button.
inline constexpr std::string_view kConfirmationButton = "confirmationbutton";
inline constexpr std::string_view kInfoText = "info-text";
inline constexpr std::string_view kMessagePopup = "MessagePopup";

// Message manager.
inline constexpr std::string_view kMessageManager = "messagemanager";
inline constexpr std::string_view kShowMsgWindow = "show-msg-window";
inline constexpr std::string_view kShowMsgNotif = "show-msg-notif";
inline constexpr std::string_view kShowDescription = "ShowDescription";
inline constexpr std::string_view kIsShowingTooltip = "is-showing-tooltip";

// Modulation drag components.
inline constexpr std::string_view kModulationDragDest = "modulation_drag_dest";
inline constexpr std::string_view kDestIndex = "dest-index";
inline constexpr std::string_view kSourceEditorName = "source-editor-name";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
