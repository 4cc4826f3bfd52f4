#pragma once
// The frame of the socket transport, shared by servers and clients: four length bytes in the
// host's byte order, then "key:value" fields, one per line, the last one running to the end.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace Korvane::IPC::SocketFrame
{

/// The user's own folder for endpoints, private to the user (mode 0700): `$XDG_RUNTIME_DIR`
/// when it is such a folder, else "/tmp/Korvane-" followed by the user id, made when missing
/// (else, when another user holds that one, "Korvane-runtime" in the user's cache folder).
/// Empty when none can be had.
std::string RuntimeFolder();
/// The socket path of an endpoint: "Korvane." followed by the endpoint name in the user's runtime
/// folder; empty when the user has none.
std::string SocketPath(const std::string& endpoint);
/// The lock file that guards an endpoint's socket path.
std::string LockPath(const std::string& endpoint);
/// Fills a Unix-domain address with the path (cut the same way on both ends); returns the
/// address length to pass to bind or connect.
socklen_t FillAddress(const std::string& path, sockaddr_un& address);

/// The user the peer of a connected Unix-domain socket runs as; false when it cannot be read.
bool PeerUser(int socket, uid_t& user);
/// True when the peer of a connected Unix-domain socket runs as this process's user: neither end
/// talks to another user's process, wherever the socket lives.
bool PeerIsSameUser(int socket);

/// The largest body accepted from a peer; a longer frame closes the connection.
constexpr uint32_t kMaxBodyLength = 1u << 20;

/// A whole frame: length bytes and body.
std::string Frame(const std::string& body);
/// The body a client sends: source, reply flag, message.
std::string ClientBody(const std::string& source, bool expectsReply, const std::string& text);
/// The body a server session sends: source and "message" (a reply) or "notif" (a notification).
std::string ServerBody(const std::string& source, bool notification, const std::string& text);

/// The header fields of a received body.
struct Header
{
    std::string source;
    bool expectsReply = false;
    bool notification = false;
};

/// Reads the header of a body; on success the stream stands at the start of the text. False
/// when the body is not a frame of this transport.
bool ParseFrameHeader(std::istream& body, Header& header);
/// The text after the header. Newlines at its start and one newline at its end do not survive
/// the transport; all others do.
std::string ReadPayload(std::istream& body);

} // namespace Korvane::IPC::SocketFrame
