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
/// Prefix of Unix-domain socket endpoints, followed by the endpoint name: a file name in the
/// user's own runtime folder (never a shared folder such as /tmp itself).
inline constexpr std::string_view IpcSocketPrefix = "Korvane.";
/// The user's own endpoint folder when the session names no runtime folder: followed by the
/// user id.
inline constexpr std::string_view IpcRuntimeFolderPrefix = "/tmp/Korvane-";
/// Key of the sender in a channel message.
inline constexpr std::string_view IpcSourceKey = "source";
/// Key of the message text in a channel message.
inline constexpr std::string_view IpcMessageKey = "message";

} // namespace IPC
} // namespace Korvane
