#pragma once
// The byte strings that draw the screens of the maker's controller keyboards: command messages of
// the compact keyboard (a command byte and numbered fields), line messages of the other keyboards
// (numbered fields alone), and the texts and tables they are made from. The bytes go into the
// keyboard's display data parameter; the screen-text action of the controller definition frames
// them as SysEx.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
struct BrowserDisplayRecord;
}

namespace Korvane::WrapperLib
{
/// Numbered fields of a message: key (0 to 255, sent as its low byte) -> the field's bytes, sent in
/// increasing key order.
using ScreenFields = std::map<int32_t, std::string>;

/// One of the four buttons under the compact keyboard's screen.
struct ScreenButton
{
    std::string mLabel;
    int32_t mIcon = 0;
    int32_t mLook = 0;
    /// State of the button's LED (0 to 3); not part of the message.
    int32_t mLedState = 1;
};
using ScreenButtons = std::array<ScreenButton, 4>;

/// The three messages of one screen of the compact keyboard; empty ones are not sent.
struct ScreenSet
{
    std::string mMain;
    std::string mHeader;
    std::string mButtons;
};

/// Icon codes of an instrument type name (code A for the type, code B for its category).
struct CategoryIconCodes
{
    uint16_t mA = 0;
    uint16_t mB = 0;
};
using CategoryIcons = std::map<std::string, CategoryIconCodes>;
/// The fifteen type names of the compact keyboard with their codes.
CategoryIcons MakeCategoryIcons();
/// The codes of a type name; both 0 for a name the table does not have.
CategoryIconCodes FindCategoryIcons(const CategoryIcons& icons, const std::string& typeName);

/// A field of one byte (an icon code, a note, an index or a flag).
inline std::string ByteField(int32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }

/// Command byte, then per field: key byte, the field's bytes, 00; with `terminate` a final 01.
/// Every byte is sent with its high bit cleared: no field can end the SysEx frame.
std::string BuildCommandMessage(int32_t command, const ScreenFields& fields, bool terminate);
/// Command 1 with {1: the icon byte, 2: the text}.
std::string BuildHeaderMessage(int32_t icon, const std::string& text);
/// Command 3 with, for button i, key 16 (i + 1) its look byte, + 1 its label, + 2 its icon byte.
std::string BuildButtonBarMessage(const ScreenButtons& buttons);
/// Per field: key byte, bytes, 00; the fields 1 and 2 are cut to their first 16 bytes. High bits
/// are cleared.
std::string BuildLineMessage(const ScreenFields& fields);
/// The text cut to `width` bytes and padded with blanks to exactly `width`, centred (the odd blank
/// at the end).
std::string CenterText(const std::string& text, int32_t width);
/// "C-2" for note 0, "C3" for note 60, "G8" for 127; empty for 128 and above (and below 0).
std::string NoteName(int32_t note);

/// The line message of a filter being browsed. `bracketValue` puts the category between "<" and
/// ">", `bracketName` the entry; `indicator` other than 0 adds field 4 ("i" and the byte).
std::string BuildFilterLines(const JuceKorvaneLib::BrowserDisplayRecord& filter, bool bracketValue,
                             bool bracketName, int32_t indicator);
} // namespace Korvane::WrapperLib
