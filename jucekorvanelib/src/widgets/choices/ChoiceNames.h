#pragma once
// The layout vocabulary of the combo boxes, the custom drop-down and the file navigator:
// attribute, slot and signal names, value keywords, parameter roles and child element names.
// Compile-time constants, so that no unit depends on another unit's initialisation order; widget
// code uses these and never repeats the text.

#include <string_view>

namespace Korvane::JuceKorvaneLib::Names
{
/// Shared: also read by the patch-cable manager.
inline constexpr std::string_view kDisplayOrder = "display-order";
/// Shared: child elements that describe sub-menus of a drop-down; the builder leaves them to
/// their parent widget.
inline constexpr std::string_view kSubmenu = "submenu";

namespace Combobox
{
// Signals
inline constexpr std::string_view kSwitchIdx = "SwitchIdx";                 // (int)
inline constexpr std::string_view kClickOnItem = "ClickOnItem";             // (int)
inline constexpr std::string_view kClickOnItemString = "ClickOnItemString"; // (string)
// Slots
inline constexpr std::string_view kSetNextItem = "SetNextItem";                     // ()
inline constexpr std::string_view kSetPreviousItem = "SetPreviousItem";             // ()
inline constexpr std::string_view kSwitchToIdx = "SwitchToIdx";                     // (int)
inline constexpr std::string_view kSetItemDisabled = "SetItemDisabled";             // (int, int)
inline constexpr std::string_view kSetAllItemDisabled = "SetAllItemDisabled";       // (int)
inline constexpr std::string_view kSetItemText = "SetItemText";                     // (string, int)
inline constexpr std::string_view kOpenDropDown = "OpenDropDown";                   // ()
inline constexpr std::string_view kSetTextColorHover = "SetTextColorHover";         // (string)
inline constexpr std::string_view kSetDropDownColor = "SetDropDownColor";           // (string)
inline constexpr std::string_view kSetDropDownColorHover = "SetDropDownColorHover"; // (string)
inline constexpr std::string_view kAddRenamedElements = "AddRenamedElements";       // (string)
// Attributes
inline constexpr std::string_view kHeader = "header";
inline constexpr std::string_view kHeaderName = "header-name";
inline constexpr std::string_view kExcludeElements = "exclude-elements";
inline constexpr std::string_view kDisableElements = "disable-elements";
inline constexpr std::string_view kRenamedElements = "renamed-elements";
inline constexpr std::string_view kShowPopup = "show-popup";
inline constexpr std::string_view kUsesIcon = "uses-icon";
inline constexpr std::string_view kBgActiveColor = "bg-active-color";
inline constexpr std::string_view kItemHeight = "item-height";
inline constexpr std::string_view kUpdateSelectedText = "update-selected-text";
inline constexpr std::string_view kForceNotifyParam = "force-notify-param";
inline constexpr std::string_view kAlignPopupRight = "align-popup-right";
// Attributes of the view part
inline constexpr std::string_view kNbCharMax = "nb-char-max";
inline constexpr std::string_view kDefaultText = "default-text";
inline constexpr std::string_view kTextDisplayed = "text-displayed";
inline constexpr std::string_view kTextColorHover = "text-color-hover";
inline constexpr std::string_view kDisplayDropDown = "display-drop-down";
inline constexpr std::string_view kCustomDropdownIcon = "custom-dropdown-icon";
inline constexpr std::string_view kDropdownIconOffsetX = "dropdown-icon-offset-x";
inline constexpr std::string_view kDropdownIconOffsetY = "dropdown-icon-offset-y";
inline constexpr std::string_view kDropDownSize = "drop-down-size";
inline constexpr std::string_view kDropDownFont = "drop-down-font";
inline constexpr std::string_view kResponsiveDropDown = "responsive-drop-down";
inline constexpr std::string_view kDropDownColor = "drop-down-color";
inline constexpr std::string_view kDropDownOnLeft = "drop-down-on-left";
inline constexpr std::string_view kDropDownHoverColor = "drop-down-hover-color";
// Parameter roles
inline constexpr std::string_view kMainParam = "main-param";
inline constexpr std::string_view kAdditionalParam = "additional-param";
// Attributes of a "submenu" element
inline constexpr std::string_view kTitle = "title";
} // namespace Combobox

namespace ComboboxCustom
{
inline constexpr std::string_view kOpenCustomComp = "OpenCustomComp";         // (string)
inline constexpr std::string_view kOpenCustomCompVoid = "OpenCustomCompVoid"; // ()
inline constexpr std::string_view kCloseCustomComp = "CloseCustomComp";       // ()
inline constexpr std::string_view kCustomComp = "custom-comp";
inline constexpr std::string_view kSetItemText = "set-item-text";
inline constexpr std::string_view kCustomCompText = "custom-comp-text";
inline constexpr std::string_view kCloseOnClick = "close-on-click";
inline constexpr std::string_view kCloseOnDoubleClick = "close-on-double-click";
inline constexpr std::string_view kItemUseTextArray = "item-use-text-array";
inline constexpr std::string_view kRfContainerRef = "rf-container-ref";
// Parts of the names of the custom component's children
inline constexpr std::string_view kItemPart = "_Item";
inline constexpr std::string_view kClosePart = "_Close";
} // namespace ComboboxCustom

namespace FileNavigator
{
inline constexpr std::string_view kOpenFileBrowser = "OpenFileBrowser";           // ()
inline constexpr std::string_view kOpenMultiFileBrowser = "OpenMultiFileBrowser"; // ()
inline constexpr std::string_view kOpenFolderBrowser = "OpenFolderBrowser";       // ()
inline constexpr std::string_view kUseDefaultPath = "UseDefaultPath";             // (int)
inline constexpr std::string_view kFileChanged = "FileChanged";                   // (string)
inline constexpr std::string_view kMultiFileChanged = "MultiFileChanged";         // (string)
inline constexpr std::string_view kFolderChanged = "FolderChanged";               // (string)
inline constexpr std::string_view kFileChangedVoid = "FileChangedVoid";           // ()
inline constexpr std::string_view kWildcard = "wildcard";
inline constexpr std::string_view kFileNavigatorTitle = "file-navigator-title";
inline constexpr std::string_view kMultifileNavigatorTitle = "multifile-navigator-title";
inline constexpr std::string_view kFolderNavigatorTitle = "folder-navigator-title";
inline constexpr std::string_view kDefaultPath = "default-path";
inline constexpr std::string_view kSelectorName = "selector-name";
} // namespace FileNavigator
} // namespace Korvane::JuceKorvaneLib::Names
