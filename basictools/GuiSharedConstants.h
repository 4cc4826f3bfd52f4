#pragma once
// Read-only constants of the GUI library: reserved system names, easing-curve names, tutorial
// text styles and switch states, the widget editor's preview snippets, the multi-column
// browser's selection attributes and the vocabulary of the preset library.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Korvane
{
namespace JuceKorvaneLib
{

/// Whole names, in upper case, that a file or folder name may not be (CON, PRN, AUX, NUL,
/// COM1..COM9, LPT1..LPT9).
extern const std::unordered_set<std::string> ReservedSystemNames;

/// True when `name`, converted to upper case, is one of ReservedSystemNames.
bool IsReservedSystemName(std::string_view name);

/// Selection attributes of the multi-column browser.
inline constexpr std::array<std::string_view, 4> BrowserSelectionAttributes = {
    "selected-item", "pre-selected-item", "selected-item-name", "pre-selected-item-name"};

// Layout snippets of the widget editor's preview.
inline constexpr std::string_view WidgetPreviewOpen = "<components title=\"GUI\" x=\"0\" y=\"0\" w=\"PW\" h=\"PH\">";
inline constexpr std::string_view WidgetPreviewClose =
    "<smartcomponent title=\"Toolbar_bottom_BG\" x=\"0\" y=\"0\" w=\"PW\" h=\"PH\" hide=\"1\" /> </components>";
inline constexpr std::string_view WidgetPreviewMessageOpen =
    "<smartcomponent title=\"message\" center-x=\"PW/2\" center-y=\"PH/2\" w=\"FILL\" h=\"20\" "
    "text-color=\"BABABA\" font-size=\"20\" ";
inline constexpr std::string_view ElementEnd = "/>";
inline constexpr std::string_view NoWidgetTextAttribute = "text=\"No widget to show\"";
inline constexpr std::string_view NoWidgetText = "No widget to show";

/// Easing-curve names; the index of a name is its easing type.
inline constexpr std::array<std::string_view, 31> EasingTypeNames = {
    "Linear",           "InQuad",            "OutQuad",           "InOutQuad",          "InCubic",
    "OutCubic",         "InOutCubic",        "InQuart",           "OutQuart",           "InOutQuart",
    "InQuint",          "OutQuint",          "InOutQuint",        "SineEaseIn",         "SineEaseOut",
    "SineEaseInOut",    "CircularEaseIn",    "CircularEaseOut",   "CircularEaseInOut",  "ExponentialEaseIn",
    "ExponentialEaseOut", "ExponentialEaseInOut", "ElasticEaseIn", "ElasticEaseOut",    "ElasticEaseInOut",
    "BackEaseIn",       "BackEaseOut",       "BackEaseInOut",     "BounceEaseIn",       "BounceEaseOut",
    "BounceEaseInOut"};

/// The easing type of an easing name: the index of the first equal name (exact, case-sensitive),
/// 0 ("Linear") for any other text.
int32_t GetEasingType(std::string_view name);

/// Tutorial text styles; the index is the style.
inline constexpr std::array<std::string_view, 10> TextStyleNames = {
    "title", "header", "body", "header2", "body2", "header3", "body3", "tips", "image", "maintitle"};
extern const std::unordered_map<int32_t, std::string> TextStyleIndexToName;
extern const std::unordered_map<std::string, int32_t> TextStyleNameToIndex;
/// Item of the step editor's style chooser to style: the identity 0..9.
extern const std::unordered_map<int32_t, int32_t> TextStyleChoiceToIndex;

/// Tutorial switch states: 1 "SwitchOn", 2 "SwitchOff" (no entry for 0).
extern const std::unordered_map<int32_t, std::string> SwitchStateNames;
extern const std::unordered_map<std::string, int32_t> SwitchStateValues;

// Vocabulary of the preset library.
inline constexpr std::string_view LikedTagName = "Liked";
inline constexpr std::string_view UserPackName = "User";
inline constexpr std::string_view BankImageName = "__Bank_Image";
inline constexpr std::array<std::string_view, 2> ProductUrlKeys = {"ResourcesUrl", "FAQUrl"};

/// Names of the legacy project and playlist import.
inline constexpr std::array<std::string_view, 15> LegacyImportNames = {
    "Playlist", "Playlists", "plugin.concert.xml", "PlaylistBackup.zip", "ProjectsBackup.zip",
    "playlist", "preset",    "path",               "notes",              "name",
    "projects", ".tplst",    ".tsconcert",         ".qxproject",         "project_info.xml"};

/// Member names of the tag and playlist JSON files.
inline constexpr std::array<std::string_view, 12> TagAndPlaylistJsonKeys = {
    "version", "name", "display_name", "path", "idx", "uuid", "color", "show_in_menu", "date_added",
    "instrument", "presets", "songs"};

} // namespace JuceKorvaneLib
} // namespace Korvane
