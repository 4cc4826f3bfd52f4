#pragma once
// The names the preset browser's views, its controller and the layouts share: the panel's and
// the filled lists' signals and slots, the filled lists' attributes, the preference keys of the
// result list, and the names of the editable button and the search bar. Compile-time constants,
// matched exactly.

#include <array>
#include <cstdint>
#include <string_view>

namespace Korvane::JuceKorvaneLib::PresetBrowserNames
{
/// Signals of the preset browser panel, in the order it registers them.
namespace PanelSignals
{
inline constexpr std::string_view kNewPresetToDisplay = "NewPresetToDisplay";
inline constexpr std::string_view kResultListSelectionChanged = "ResultListSelectionChanged";
inline constexpr std::string_view kShowHideBanksPanel = "ShowHideBanksPanel";
inline constexpr std::string_view kShowHideSearchAndFiltersPanel = "ShowHideSearchAndFiltersPanel";
inline constexpr std::string_view kSetBankName = "SetBankName";
inline constexpr std::string_view kSetBankImage = "SetBankImage";
inline constexpr std::string_view kCloseFilterPanels = "CloseFilterPanels";
inline constexpr std::string_view kOpenGuiPageLibrary = "OpenGuiPageLibrary";
inline constexpr std::string_view kOpenGuiPageExplore = "OpenGuiPageExplore";
inline constexpr std::string_view kOpenGuiPageInstrument = "OpenGuiPageInstrument";
inline constexpr std::string_view kShowHideResultButton = "ShowHideResultButton";
inline constexpr std::string_view kOpenSidePanelSettings = "OpenSidePanelSettings";
inline constexpr std::string_view kCloseSidePanelSettings = "CloseSidePanelSettings";
inline constexpr std::string_view kHideShowMidiAssignPanel = "HideShowMidiAssignPanel";
} // namespace PanelSignals

/// Slots of the preset browser panel, in the order it registers them.
namespace PanelSlots
{
inline constexpr std::string_view kSetSelectedPreset = "SetSelectedPreset";
inline constexpr std::string_view kClearAllFilters = "ClearAllFilters";
inline constexpr std::string_view kUpdateSearchBar = "UpdateSearchBar";
inline constexpr std::string_view kUpdateResultListToCurrentPreset = "UpdateResultListToCurrentPreset";
inline constexpr std::string_view kSelectPackInBrowser = "SelectPackInBrowser";
inline constexpr std::string_view kSelectVariation = "SelectVariation";
inline constexpr std::string_view kScrollToCurrentPresetOnResultList = "ScrollToCurrentPresetOnResultList";
inline constexpr std::string_view kSetRandomPresetMode = "SetRandomPresetMode";
inline constexpr std::string_view kSwitchToFilterModePreset = "SwitchToFilterModePreset";
inline constexpr std::string_view kSetHomeMode = "SetHomeMode";
inline constexpr std::string_view kSetExploreMode = "SetExploreMode";
inline constexpr std::string_view kSetLikedMode = "SetLikedMode";
inline constexpr std::string_view kSetTagsMode = "SetTagsMode";
inline constexpr std::string_view kToggleUserMode = "ToggleUserMode";
inline constexpr std::string_view kSelectFirstPreset = "SelectFirstPreset";
inline constexpr std::string_view kFocusResultList = "FocusResultList";
inline constexpr std::string_view kFocusSearchBar = "FocusSearchBar";
inline constexpr std::string_view kHandleTabSwitch = "HandleTabSwitch";
inline constexpr std::string_view kSetVariationsFilterVisible = "SetVariationsFilterVisible";
inline constexpr std::string_view kSetTypesFilterVisible = "SetTypesFilterVisible";
inline constexpr std::string_view kSetCharacteristicsFilterVisible = "SetCharacteristicsFilterVisible";
inline constexpr std::string_view kSetPacksFilterVisible = "SetPacksFilterVisible";
inline constexpr std::string_view kSetDesignersFilterVisible = "SetDesignersFilterVisible";
inline constexpr std::string_view kSetCurrentTag = "SetCurrentTag";
} // namespace PanelSlots

/// The panel's element and the children it looks up by name.
namespace PanelChildren
{
inline constexpr std::string_view kPresetbrowser = "presetbrowser";
inline constexpr std::string_view kFilterButton = "filter_button";
inline constexpr std::string_view kSortButton = "sort_button";
inline constexpr std::string_view kClearSearchButton = "clear_searchbar_button";
inline constexpr std::string_view kResultBody = "PRL Body";
inline constexpr std::string_view kResultHeader = "PRL Header";
inline constexpr std::string_view kMessageButton = "PRL Message";
inline constexpr std::string_view kSearchBar = "searchbar";
inline constexpr std::string_view kLikedSoundsButton = "Liked Sounds Button";
inline constexpr std::string_view kAllSoundsButton = "All Sounds Button";
inline constexpr std::string_view kSoundBanksButton = "Browser Sound Banks Button";
inline constexpr std::string_view kHomePageButton = "Home Page Button";
inline constexpr std::string_view kHomePanel = "Home Panel";
inline constexpr std::string_view kUserFilterButton = "User Filter Button";
inline constexpr std::string_view kCurrentTagTitle = "Browse Panel Title Current Tag";
inline constexpr std::string_view kTagsList = "Tags List";
inline constexpr std::string_view kGridFilterPanel = "Grid Filter Panel";
inline constexpr std::string_view kListFiltersContainer = "List Filters Container";
inline constexpr std::string_view kVariationsFilterButton = "Variations Filter Button";
inline constexpr std::string_view kTypesFilterButton = "Types Filter Button";
inline constexpr std::string_view kCharacteristicsFilterButton = "Characteristics Filter Button";
inline constexpr std::string_view kPacksFilterButton = "Packs Filter Button";
inline constexpr std::string_view kActiveFilters = "Active Filters";
inline constexpr std::string_view kMessagePopup = "MessagePopup";
inline constexpr std::string_view kInfoBeautyShot = "Info Beauty Shot";
inline constexpr std::string_view kInstrumentPicture =
    "__SHARED__/images/cd8_images/bmp/__SIZE__/instruments/Quartonyx Connect.png";
// The filter lists bound to the filter controllers (a list form and a grid form per category).
inline constexpr std::string_view kListPacksFilter = "List Packs Filter";
inline constexpr std::string_view kGridPacksFilter = "Grid Packs Filter";
inline constexpr std::string_view kListTypesFilter = "List Types Filter";
inline constexpr std::string_view kGridTypesFilter = "Grid Types Filter";
inline constexpr std::string_view kListSubtypesFilter = "List Subtypes Filter";
inline constexpr std::string_view kListDesignersFilter = "List Designers Filter";
inline constexpr std::string_view kGridDesignersFilter = "Grid Designers Filter";
inline constexpr std::string_view kListArtistsFilter = "List Artists Filter";
inline constexpr std::string_view kSoundBanksFilter = "Sound Banks Filter";
inline constexpr std::string_view kVariationsFilter = "Variations Filter";
/// Followed by "Styles", "Genres" or "Characteristics".
inline constexpr std::string_view kCharacteristicsFilterPrefix = "Characteristics Filter ";
} // namespace PanelChildren

/// Attributes of the browser panel's element.
namespace PanelAttributes
{
/// "1": every filter list shows with the panel at once (no button opens one), and each narrows to
/// the names the other filters leave.
inline constexpr std::string_view kFilterListsTogether = "filter-lists-together";
} // namespace PanelAttributes

/// Signals of the filled lists.
namespace ListSignals
{
inline constexpr std::string_view kAddOrRemoveNames = "AddOrRemoveNames";
inline constexpr std::string_view kSelectedNames = "SelectedNames";
inline constexpr std::string_view kElementClicked = "ElementClicked";
inline constexpr std::string_view kElementClickedString = "ElementClickedString";
inline constexpr std::string_view kLastAdditionalElementClicked = "LastAdditionalElementClicked";
inline constexpr std::string_view kUpdateListenersColor = "UpdateListenersColor";
inline constexpr std::string_view kIsEmpty = "IsEmpty";
inline constexpr std::string_view kReorganized = "Reorganized";
inline constexpr std::string_view kComponentChanged = "ComponentChanged";
inline constexpr std::string_view kDisablePrevious = "DisablePrevious";
inline constexpr std::string_view kDisableNext = "DisableNext";
inline constexpr std::string_view kHideSeeAll = "HideSeeAll";
} // namespace ListSignals

/// Slots of the filled lists ("SetTextColorActive" is shared with other widgets).
namespace ListSlots
{
inline constexpr std::string_view kFillWithNames = "FillWithNames";
inline constexpr std::string_view kSelectedNames = "SelectedNames";
inline constexpr std::string_view kClearSelection = "ClearSelection";
inline constexpr std::string_view kClearSelectionAndRefilter = "ClearSelectionAndRefilter";
inline constexpr std::string_view kSetTextColorActive = "SetTextColorActive";
inline constexpr std::string_view kScrollPrevious = "ScrollPrevious";
inline constexpr std::string_view kScrollNext = "ScrollNext";
inline constexpr std::string_view kShowAll = "ShowAll";
inline constexpr std::string_view kFocusFirstButton = "FocusFirstButton";
inline constexpr std::string_view kGrabKeyboardFocus = "GrabKeyboardFocus";
} // namespace ListSlots

/// Layout attributes of the filled-list family.
namespace ListAttributes
{
inline constexpr std::string_view kSimplefilledcomponent = "simplefilledcomponent";
inline constexpr std::string_view kSmartfilledcomponent = "smartfilledcomponent";
inline constexpr std::string_view kEditablesmartfilledcomponent = "editablesmartfilledcomponent";
inline constexpr std::string_view kSmartfilledicon = "smartfilledicon";
inline constexpr std::string_view kSmartfilledwithimage = "smartfilledwithimage";
inline constexpr std::string_view kSmartfilledtypes = "smartfilledtypes";
inline constexpr std::string_view kSmartfilledbankimage = "smartfilledbankimage";
inline constexpr std::string_view kSmartfilledbanklist = "smartfilledbanklist";
inline constexpr std::string_view kActivefilterscomponent = "activefilterscomponent";
inline constexpr std::string_view kElemByRow = "elem-by-row";
inline constexpr std::string_view kMaxRows = "max-rows";
inline constexpr std::string_view kPadding = "padding";
inline constexpr std::string_view kBottomPadding = "bottom-padding";
inline constexpr std::string_view kItemRoundedCornersSize = "item-rounded-corners-size";
inline constexpr std::string_view kItemBorderThickness = "item-border-thickness";
inline constexpr std::string_view kItemActiveColor = "item-active-color";
inline constexpr std::string_view kTextColorHover = "text-color-hover";
inline constexpr std::string_view kTextColorActive = "text-color-active";
inline constexpr std::string_view kBorderColorActive = "border-color-active";
inline constexpr std::string_view kBorderHoverColor = "border-hover-color";
inline constexpr std::string_view kItemHoverColor = "item-hover-color";
inline constexpr std::string_view kHoverActiveColor = "hover-active-color";
inline constexpr std::string_view kItemBgColor = "item-bg-color";
inline constexpr std::string_view kItemDisableColor = "item-disable-color";
inline constexpr std::string_view kItemBgDisableColor = "item-bg-disable-color";
inline constexpr std::string_view kItemBorderDisableColor = "item-border-disable-color";
inline constexpr std::string_view kTitleTextColor = "title-text-color";
inline constexpr std::string_view kTitleTextSelectedColor = "title-text-selected-color";
inline constexpr std::string_view kItemBgImgOn = "item-bg-img-on";
inline constexpr std::string_view kItemBgImgOff = "item-bg-img-off";
inline constexpr std::string_view kItemBgImgOnHover = "item-bg-img-on-hover";
inline constexpr std::string_view kItemBgImgOffHover = "item-bg-img-off-hover";
inline constexpr std::string_view kItemBgImgDisable = "item-bg-img-disable";
inline constexpr std::string_view kDefaultSelected = "default-selected";
inline constexpr std::string_view kLastElement = "last-element";
inline constexpr std::string_view kLastElementName = "last-element-name";
inline constexpr std::string_view kNotMatching = "not-matching";
inline constexpr std::string_view kItemH = "item-h";
inline constexpr std::string_view kMultipleSelection = "multiple-selection";
inline constexpr std::string_view kMultipleSelectionUsingCommand = "multiple-selection-using-command";
inline constexpr std::string_view kEnableIcon = "enable-icon";
inline constexpr std::string_view kNbCharBeforeEllipsize = "nb-char-before-ellipsize";
inline constexpr std::string_view kDynamicWidth = "dynamic-width";
inline constexpr std::string_view kDisplayTitleOutOfElement = "display-title-out-of-element";
inline constexpr std::string_view kTitleBounds = "title-bounds";
inline constexpr std::string_view kTitleFontsizeRatio = "title-fontsize-ratio";
inline constexpr std::string_view kTitleJustification = "title-justification";
inline constexpr std::string_view kElementResize = "element-resize";
inline constexpr std::string_view kElementBounds = "element-bounds";
inline constexpr std::string_view kImagePath = "image-path";
inline constexpr std::string_view kImageType = "image-type";
inline constexpr std::string_view kSeparator = "separator";
inline constexpr std::string_view kSeparatorColor = "separator-color";
inline constexpr std::string_view kCross = "cross";
inline constexpr std::string_view kHighlightAlpha = "highlight-alpha";
inline constexpr std::string_view kPreviewPanel = "preview-panel";
inline constexpr std::string_view kCloseOnClick = "close-on-click";
inline constexpr std::string_view kIsTitleButton = "is-title-button";
inline constexpr std::string_view kAdaptToChildrenWidth = "adapt-to-children-width";
// Values of "not-matching", as codes.
inline constexpr std::array<std::string_view, 3> kNotMatchingValues {"show", "obscure", "hide"};
inline constexpr int32_t kNotMatchingShow = 0;
inline constexpr int32_t kNotMatchingObscure = 1;
inline constexpr int32_t kNotMatchingHide = 2;
// Two list variants.
inline constexpr std::string_view kEditWidth = "edit-width";
inline constexpr std::string_view kEditTextColor = "edit-text-color";
inline constexpr std::string_view kImageHorizontalPadding = "image-horizontal-padding";
inline constexpr std::string_view kImageTopPadding = "image-top-padding";
inline constexpr std::string_view kImageCorner = "image-corner";
} // namespace ListAttributes

/// The preset info viewer: its element, children, signals and slots.
namespace InfoViewerNames
{
inline constexpr std::string_view kPresetViewer = "preset-viewer";
inline constexpr std::string_view kEditableCharacteristics = "editable-characteristics";
inline constexpr std::string_view kCharacteristicsView = "preset_viewer_characteristics";
inline constexpr std::string_view kCommentsEditor = "Preset Comments Editor";
inline constexpr std::string_view kNameEditor = "Preset Name Editor";
inline constexpr std::string_view kDesignerEditor = "Preset Sound Designer Editor";
inline constexpr std::string_view kArtistEditor = "Preset Artist Editor";
inline constexpr std::string_view kTypeSelector = "Preset Type Selector";
inline constexpr std::string_view kPackSelector = "Preset Pack Selector";
inline constexpr std::string_view kPlaylistTitle = "Preset Playlist Title";
inline constexpr std::string_view kCharacteristicSetPrefix = "Characteristics Set ";
inline constexpr std::array<std::string_view, 3> kCharacteristicSets {"Styles", "Genres", "Characteristics"};
inline constexpr std::string_view kMessagePopup = "MessagePopup";
// Signals.
inline constexpr std::string_view kSave = "Save";
inline constexpr std::string_view kSaveAs = "SaveAs";
inline constexpr std::string_view kDisableEdit = "DisableEdit";
inline constexpr std::string_view kTogglePresetInfoMenu = "TogglePresetInfoMenu";
// Slots.
inline constexpr std::string_view kAddOrRemoveCharacteristicsView = "AddOrRemoveCharacteristicsView";
inline constexpr std::string_view kAddOrRemoveCharacteristicsSet = "AddOrRemoveCharacteristicsSet";
inline constexpr std::string_view kUpdateInfo = "UpdateInfo";
inline constexpr std::string_view kComponentEvent = "component-event";
inline constexpr std::string_view kSaveChanges = "SaveChanges";
inline constexpr std::string_view kSavePreset = "SavePreset";
inline constexpr std::string_view kDeletePreset = "delete-preset";
inline constexpr std::string_view kSaveAndLoadNextPreset = "SaveAndLoadNextPreset";
inline constexpr std::string_view kToggleEdit = "ToggleEdit";
// What the text boxes may hold: the library's name characters, and those with a few more.
inline constexpr std::string_view kNameSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
inline constexpr std::string_view kTextSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'+,;:!?=<>#/\\\"";
inline constexpr std::string_view kMultipleSelection = "Multiple Selection";
} // namespace InfoViewerNames

/// Keys of the plug-in's preferences.
namespace PreferenceKeys
{
inline constexpr std::string_view kPrefPresetbrowserresultlistColumn2Type = "Pref_presetbrowserresultlist_column2_type";
inline constexpr std::string_view kPrefPresetbrowserresultlistFavorites = "Pref_presetbrowserresultlist_favorites";
inline constexpr std::string_view kPrefPresetbrowserresultlistFeatured = "Pref_presetbrowserresultlist_featured";
inline constexpr std::string_view kSoundDesignExportFolderPath = "SoundDesign_export_folder_path";
} // namespace PreferenceKeys

/// The editable button and the search bar.
namespace EditableButtonNames
{
inline constexpr std::string_view kEditablebutton = "editablebutton";
inline constexpr std::string_view kEditable = "editable";
inline constexpr std::string_view kRespectTextDisplay = "respect-text-display";
inline constexpr std::string_view kSmartsearchbar = "smartsearchbar";
inline constexpr std::string_view kRefreshDelay = "refresh-delay";
inline constexpr std::string_view kSearchChanged = "SearchChanged";
inline constexpr std::string_view kSearchChangedString = "SearchChangedString";
inline constexpr std::string_view kIsEmpty = "IsEmpty";
inline constexpr std::string_view kClearSearchBar = "ClearSearchBar";
// Characters a typed name may hold, and how many.
inline constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
inline constexpr int32_t kNameMaxLength = 20;
// The delete glyph of the active-filter chips (in Korvane.ttf).
inline constexpr std::string_view kDeleteGlyph = "\xEE\xA4\x85";
} // namespace EditableButtonNames
} // namespace Korvane::JuceKorvaneLib::PresetBrowserNames
