#pragma once
// The layout vocabulary of the selectable list, the dynamic list, the zoomable container and the
// result lists with their headers:
// attribute, slot and signal names, value keywords and the parts of child names. Compile-time
// constants, so that no unit depends on another unit's initialisation order.

#include <string_view>

namespace Korvane::JuceKorvaneLib::Names
{

/// Shared with the partial selector.
inline constexpr std::string_view kAllowEmptySelection = "allow-empty-selection";
inline constexpr std::string_view kAllowMultipleSelection = "allow-multiple-selection";
inline constexpr std::string_view kMultiSelectOrder = "multi-select-order";
/// Shared: the child element holding the connections made again for each copy of a dynamic list.
inline constexpr std::string_view kSignals = "signals";

namespace SCList
{
inline constexpr std::string_view kLastActive = "SCList_LastActive";             // (string, int)
inline constexpr std::string_view kCleanItem = "SCList_CleanItem";               // (string, int)
inline constexpr std::string_view kUpdateLastActive = "SCList_UpdateLastActive"; // (int)
inline constexpr std::string_view kFitOnChildResize = "fit-on-child-resize";
inline constexpr std::string_view kActiveColor = "active-color";
/// Items are the children named list name + "_" + "Item" + "_" + n (n from 1); an item's clean-up
/// control is its child named item name + "_" + "Clean".
inline constexpr std::string_view kItemPart = "Item";
inline constexpr std::string_view kCleanPart = "Clean";
} // namespace SCList

namespace DynaList
{
inline constexpr std::string_view kResize = "Resize";           // (int)
inline constexpr std::string_view kEmplaceBack = "EmplaceBack"; // ()
inline constexpr std::string_view kDeleteBack = "DeleteBack";   // ()
inline constexpr std::string_view kTemplateComp = "template-comp";
inline constexpr std::string_view kPadding = "padding";
inline constexpr std::string_view kInitialNbElem = "initial-nb-elem";
inline constexpr std::string_view kDisplay = "display";
inline constexpr std::string_view kVertical = "vertical"; // 0
inline constexpr std::string_view kGrid = "grid";         // 1
} // namespace DynaList

namespace ZoomableComponent
{
inline constexpr std::string_view kIsScrolling = "IsScrolling";                 // (int)
inline constexpr std::string_view kChildDraggedY = "ChildDraggedY";             // (int)
inline constexpr std::string_view kScrollToTopLeft = "ScrollToTopLeft";         // ()
inline constexpr std::string_view kScrollToBottomRight = "ScrollToBottomRight"; // ()
inline constexpr std::string_view kScrollToProportion = "ScrollToProportion";   // (double, double)
inline constexpr std::string_view kAttachedComp = "attached_comp";
inline constexpr std::string_view kControllerComp = "controller_comp";
inline constexpr std::string_view kZooming = "zooming";
inline constexpr std::string_view kStretchWidth = "stretch-width";
inline constexpr std::string_view kAdaptToChildrenHeight = "adapt-to-children-height";
inline constexpr std::string_view kAdaptToChildrenWidth = "adapt-to-children-width";
inline constexpr std::string_view kButtonCombos = "button-combos";
inline constexpr std::string_view kUseKeyboard = "use-keyboard";
inline constexpr std::string_view kScrollXOnDrag = "scroll-x-on-drag";
inline constexpr std::string_view kShowScrollbar = "show-scrollbar";
inline constexpr std::string_view kScrollWithoutBar = "scroll-without-bar";
inline constexpr std::string_view kVScrollbarAutohide = "v-scrollbar-autohide";
inline constexpr std::string_view kHScrollbarAutohide = "h-scrollbar-autohide";
inline constexpr std::string_view kScrollbarWidth = "scrollbar-width";
inline constexpr std::string_view kMaxHeight = "max-height";
inline constexpr std::string_view kMaxWidth = "max-width";
inline constexpr std::string_view kScrollbarColor = "scrollbar-color";
inline constexpr std::string_view kDefaultScrollX = "default-scroll-x";
inline constexpr std::string_view kDefaultScrollY = "default-scroll-y";
inline constexpr std::string_view kForceScrollToEnd = "force-scroll-to-end";
inline constexpr std::string_view kVertical = "vertical";
inline constexpr std::string_view kHorizontal = "horizontal";
inline constexpr std::string_view kZoomIn = "h_zoom_in";
inline constexpr std::string_view kZoomOut = "h_zoom_out";
inline constexpr std::string_view kFixedEdge = "fixed-edge";
inline constexpr std::string_view kTop = "top";
inline constexpr std::string_view kBottom = "bottom";
inline constexpr std::string_view kLeft = "left";
inline constexpr std::string_view kRight = "right";
} // namespace ZoomableComponent
} // namespace Korvane::JuceKorvaneLib::Names

// Result lists and their headers.
namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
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
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
