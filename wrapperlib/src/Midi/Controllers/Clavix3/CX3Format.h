#pragma once
// Property messages of the third-generation keyboard's screens: a command byte and numbered
// properties (bytes, 14-bit values, colours, texts); the builders the browser, the widgets and
// the screens share; the icon tables; and the messages of the keyboard's lists (a title line and
// a window of at most seven rows).

#include <CLog.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::WrapperLib
{
using SysexBytes = std::vector<uint8_t>;

/// One property value: kind 1 byte, 2 wide (14 bits used), 3 colour (ARGB), 4 text (a view the
/// caller keeps alive until the message is serialised).
struct PropertyValue
{
    enum Kind : uint8_t
    {
        kByte = 1,
        kWide = 2,
        kColour = 3,
        kText = 4
    };
    Kind mKind = kByte;
    uint32_t mNumber = 0;
    std::string_view mText;

    static PropertyValue Byte(uint32_t value) { return {kByte, value & 0xFFu, {}}; }
    /// A 14-bit value; a count or index beyond 14 bits is sent as 16383.
    static PropertyValue Wide(uint64_t value) { return {kWide, static_cast<uint32_t>(std::min<uint64_t>(value, 0x3FFF)), {}}; }
    static PropertyValue Colour(uint32_t argb) { return {kColour, argb, {}}; }
    static PropertyValue Text(std::string_view text) { return {kText, 0, text}; }
};

/// A command and its properties, sent in increasing key order.
struct PropertyMessage
{
    uint16_t mCommand = 0;
    SysexBytes mPrefix;
    std::map<uint8_t, PropertyValue> mProperties;
};

/// A line of text with its optional colour.
struct TextLine
{
    std::string mText;
    uint32_t mColour = 0;
    bool mColourGiven = false;
};

/// The fields of a parameter popup.
struct ParamValueRecord
{
    std::string_view mValueText;
    std::string_view mName;
    uint8_t mValue = 0;
    uint32_t mColour = 0;
    bool mColourGiven = false;
    uint16_t mCommand = 0;
};

/// The command's low byte, the prefix, then per property: key, payload, 00. Texts are sent with
/// every byte's high bit cleared; colours as three channels c' = trunc(c x 0.49411768 + 1).
SysexBytes SerializePropertyMessage(const PropertyMessage& message);
/// One colour channel as the keyboard takes it (0 gives 1, 255 gives 127).
uint8_t ScaleColourChannel(uint32_t channel);
/// Property k the text, k + 1 whether a colour is given, k + 2 the colour when it is.
void AddTextLine(PropertyMessage& message, uint8_t key, const TextLine& line);
SysexBytes BuildColourMessage(uint32_t argb);
/// Command 24: line 1 at key 0, line 2 at key 3.
SysexBytes BuildTwoLineMessage(const TextLine& line1, const TextLine& line2);
/// Command 27: the two lines and property 6 the icon.
SysexBytes BuildTwoLineIconMessage(const TextLine& line1, const TextLine& line2, uint16_t icon);
SysexBytes BuildParamValueMessage(const ParamValueRecord& record);
/// Icon of a preset type name of the types filter (always present; 15 for unknown names).
std::optional<uint16_t> GetFilterTypeIcon(const std::string& typeName);
/// Icon of an instrument index: none for 0, the table's code for 1 to 94, 59 above.
std::optional<uint16_t> GetInstrumentIcon(int32_t instrumentIndex);
/// The text up to (not including) its first line feed.
std::string_view CutAtLineFeed(std::string_view text);

// ----- Lists ---------------------------------------------------------------------------------

/// One row of a list.
template <typename T>
struct CX3ListItem
{
    std::string mText;
    T mValue {};
    std::optional<uint16_t> mSideIcon;
};

/// The contents and the window of a list on the keyboard.
template <typename T>
struct CX3ListState
{
    std::string mTitle;
    std::optional<uint16_t> mTitleIcon;
    std::optional<uint16_t> mDefaultItemIcon;
    std::vector<CX3ListItem<T>> mItems;
    bool mEnabled = true;
    bool mItemsHaveIcons = false;
    std::optional<uint64_t> mMarkedIndex;
    uint64_t mSelectedIndex = 0;
    std::function<void(const SysexBytes&)> mSend;
};

namespace CX3Window
{
constexpr uint64_t kRows = 7;
constexpr uint64_t kSelectedRow = 4;
constexpr uint64_t kLargestMove = 6;
/// One past the last row of the window when `selected` is the selected row of `count` rows.
inline uint64_t End(uint64_t selected, uint64_t count)
{
    return std::min(selected < kSelectedRow ? kRows : selected + kSelectedRow, count);
}
inline uint64_t Begin(uint64_t end) { return std::max(end, kRows) - kRows; }
} // namespace CX3Window

template <typename T>
SysexBytes TitleMsg(const CX3ListState<T>& state)
{
    PropertyMessage message;
    message.mCommand = state.mItemsHaveIcons || state.mDefaultItemIcon ? 40 : 20;
    message.mProperties[0] = PropertyValue::Text(state.mTitle);
    if (state.mTitleIcon)
        message.mProperties[1] = PropertyValue::Byte(*state.mTitleIcon);
    message.mProperties[2] = PropertyValue::Wide(state.mItems.size());
    return SerializePropertyMessage(message);
}

/// Row i for the bottom (command 21) or the top (22) of the keyboard's window.
template <typename T>
SysexBytes RowMsg(const CX3ListState<T>& state, uint16_t command, uint64_t i, std::optional<uint64_t> selected)
{
    const CX3ListItem<T>& item = state.mItems[static_cast<std::size_t>(i)];
    KLOG("controllers", kLogDebug, command == 21 ? "AppendMsg " : "PrependMsg ", item.mText);
    PropertyMessage message;
    message.mCommand = command;
    message.mProperties[0] = PropertyValue::Text(item.mText);
    if (const auto icon = item.mSideIcon ? item.mSideIcon : state.mDefaultItemIcon)
        message.mProperties[1] = PropertyValue::Byte(*icon);
    message.mProperties[2] = PropertyValue::Byte(state.mMarkedIndex && *state.mMarkedIndex == i ? 1 : 0);
    if (selected)
        message.mProperties[3] = PropertyValue::Wide(*selected);
    return SerializePropertyMessage(message);
}

template <typename T>
SysexBytes AppendMsg(const CX3ListState<T>& state, uint64_t i, std::optional<uint64_t> selected = std::nullopt)
{
    return RowMsg(state, 21, i, selected);
}

template <typename T>
SysexBytes PrependMsg(const CX3ListState<T>& state, uint64_t i, std::optional<uint64_t> selected = std::nullopt)
{
    return RowMsg(state, 22, i, selected);
}

inline SysexBytes ScrollMsg(uint64_t selected)
{
    KLOG("controllers", kLogDebug, "ScrollMsg ", "");
    PropertyMessage message;
    message.mCommand = 21;
    message.mProperties[3] = PropertyValue::Wide(selected);
    return SerializePropertyMessage(message);
}

/// The title and every row of the window (nothing while the list is disabled).
template <typename T>
void FullRefresh(const CX3ListState<T>& state)
{
    if (!state.mEnabled || !state.mSend)
        return;
    const uint64_t count = state.mItems.size();
    const uint64_t s = state.mSelectedIndex;
    const uint64_t end = CX3Window::End(s, count);
    const uint64_t begin = CX3Window::Begin(end);
    KLOG("controllers", kLogDebug, "Visible range [", begin, ", ", end, "[");
    KLOG("controllers", kLogDebug, state.mTitle, "has side icon: ", state.mDefaultItemIcon ? 1 : 0);
    state.mSend(TitleMsg(state));
    for (uint64_t i = begin; i < end; ++i)
        state.mSend(AppendMsg(state, i, s));
}

/// What the keyboard needs to follow a move of the selection from `from` to the selected index.
template <typename T>
void MoveSelection(const CX3ListState<T>& state, uint64_t from, uint64_t to)
{
    if (from == to || !state.mSend)
        return;
    const uint64_t count = state.mItems.size();
    if ((from > to ? from - to : to - from) > CX3Window::kLargestMove)
    {
        FullRefresh(state);
        return;
    }
    const uint64_t oldEnd = CX3Window::End(from, count);
    const uint64_t newEnd = CX3Window::End(to, count);
    if (to > from)
    {
        if (oldEnd < newEnd)
        {
            state.mSend(AppendMsg(state, oldEnd, to));
            for (uint64_t i = oldEnd + 1; i < newEnd; ++i)
                state.mSend(AppendMsg(state, i));
        }
        else
            state.mSend(ScrollMsg(to));
        return;
    }
    const uint64_t oldBegin = CX3Window::Begin(oldEnd);
    const uint64_t newBegin = CX3Window::Begin(newEnd);
    if (oldBegin > newBegin)
    {
        state.mSend(PrependMsg(state, oldBegin - 1, to));
        for (uint64_t i = oldBegin - 1; i-- > newBegin;)
            state.mSend(PrependMsg(state, i));
    }
    else
        state.mSend(ScrollMsg(to));
}
} // namespace Korvane::WrapperLib
