#pragma once
// Endpoint prefixes and message keys of the local inter-process channel.

#include <string_view>

namespace Korvane
{
namespace IPC
{

/// Reverse-DNS prefix of the maker's mach service names, ending with a full stop.
inline constexpr std::string_view IpcServicePrefix = "com.korvane.";
/// Prefix of named-pipe endpoint names: \\.\pipe\Korvane.
inline constexpr std::string_view IpcPipePrefix = "\\\\.\\pipe\\Korvane.";
/// Path prefix of Unix-domain socket endpoints.
inline constexpr std::string_view IpcSocketPrefix = "/tmp/Korvane.";
/// Key of the sender in a channel message.
inline constexpr std::string_view IpcSourceKey = "source";
/// Key of the message text in a channel message.
inline constexpr std::string_view IpcMessageKey = "message";

} // namespace IPC
} // namespace Korvane
