#pragma once
// The layout vocabulary of the message manager. Compile-time constants, so that no widget depends
// on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
inline constexpr std::string_view kMessageManager = "messagemanager";
inline constexpr std::string_view kShowMsgWindow = "show-msg-window";
inline constexpr std::string_view kShowMsgNotif = "show-msg-notif";
inline constexpr std::string_view kShowDescription = "ShowDescription";
inline constexpr std::string_view kIsShowingTooltip = "is-showing-tooltip";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
