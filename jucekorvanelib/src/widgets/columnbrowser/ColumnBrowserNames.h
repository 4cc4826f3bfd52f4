#pragma once
// The layout vocabulary of the multi-column browsers: elements, attributes, slots and signals.

#include <string_view>

namespace Korvane::JuceKorvaneLib::ColumnBrowserNames
{
inline constexpr std::string_view kListContainer = "MCBBrowserlistcontainer";
inline constexpr std::string_view kSeparator = "MCBItemseparator";
inline constexpr std::string_view kTextItem = "MCBBrowsertextitem";
inline constexpr std::string_view kFileBrowser = "MCBFileBrowser";
inline constexpr std::string_view kToolbarBrowser = "MCBToolbarPresetBrowser";
inline constexpr std::string_view kShowSubtypesForTypes = "show-subtypes-for-types";
inline constexpr std::string_view kMessagePopup = "MessagePopup";
inline constexpr std::string_view kTextInputPopup = "TextInputPopup";
inline constexpr std::string_view kPredefinedStyle = "predefined-style";

// Parameters, in the order of the browser's roles.
inline constexpr std::string_view kSelectedItem = "selected-item";
inline constexpr std::string_view kPreSelectedItem = "pre-selected-item";
inline constexpr std::string_view kSelectedItemName = "selected-item-name";
inline constexpr std::string_view kPreSelectedItemName = "pre-selected-item-name";

// The browser.
inline constexpr std::string_view kDefaultItem = "default-item";
inline constexpr std::string_view kUseBrowsingRotation = "use-browsing-rotation";
inline constexpr std::string_view kPreSelection = "pre-selection";
inline constexpr std::string_view kCloseOnClick = "close-on-click";
inline constexpr std::string_view kCloseOnDoubleClick = "close-on-double-click";
inline constexpr std::string_view kCloseOnReturn = "close-on-return";
inline constexpr std::string_view kCloseOnEscape = "close-on-escape";
inline constexpr std::string_view kUsesFactoryUserPath = "uses-factory-user-path";
inline constexpr std::string_view kDefaultIsFactory = "default-is-factory";
inline constexpr std::string_view kNotifyParamChange = "notify-param-change";
inline constexpr std::string_view kItemNameChanged = "ItemNameChanged";
inline constexpr std::string_view kItemPathChanged = "ItemPathChanged";
inline constexpr std::string_view kBack = "Back";
inline constexpr std::string_view kValidate = "Validate";
inline constexpr std::string_view kNext = "Next";
inline constexpr std::string_view kPrevious = "Previous";
inline constexpr std::string_view kOpenBrowser = "OpenBrowser";
inline constexpr std::string_view kCloseBrowser = "CloseBrowser";

// Columns, items and separators.
inline constexpr std::string_view kNumberOfColumn = "number-of-column";
inline constexpr std::string_view kListNames = "list-names";
inline constexpr std::string_view kIsVertical = "is-vertical";
inline constexpr std::string_view kTextColorPreSelected = "text-color-pre-selected";
inline constexpr std::string_view kBgColorPreSelected = "bg-color-pre-selected";
inline constexpr std::string_view kBorderColorPreSelected = "border-color-pre-selected";
inline constexpr std::string_view kImageFolder = "image-folder";
inline constexpr std::string_view kImageExtension = "image-extension";
inline constexpr std::string_view kImageIsBackground = "image-is-background";
inline constexpr std::string_view kIconFolder = "icon-folder";
inline constexpr std::string_view kItemConversionFile = "item-conversion-file";
inline constexpr std::string_view kSubMenuIconSuffix = "_SubMenuIcon";
inline constexpr std::string_view kDeleteIconSuffix = "_DeleteIcon";
inline constexpr std::string_view kItemIconSuffix = "_ItemIcon";
inline constexpr std::string_view kSelectedIconSuffix = "_SelectedIcon";

// The file browser.
inline constexpr std::string_view kUsesSampleFolder = "uses-sample-folder";
inline constexpr std::string_view kRootFolder = "root-folder";
inline constexpr std::string_view kWildcards = "wildcards";
inline constexpr std::string_view kIgnoreFolder = "ignore-folder";
inline constexpr std::string_view kCreateUserDirectory = "create-user-directory";
inline constexpr std::string_view kSave = "Save";
inline constexpr std::string_view kSaveAs = "SaveAs";
inline constexpr std::string_view kDeletePreSelected = "DeletePreSelected";
inline constexpr std::string_view kSaveFile = "SaveFile";
} // namespace Korvane::JuceKorvaneLib::ColumnBrowserNames
