#pragma once
// Result of every client operation of the message transport, and the choice of transport.

#include <cstdint>
#include <string>

namespace Korvane::IPC
{

/// The outcome of a transport operation. A connection that could not be made says why in
/// `message` (no server, another user's server, ...); other outcomes leave it empty.
class IPCErrorCode
{
public:
    static constexpr int32_t Success = 0;
    static constexpr int32_t UnknownError = 1;
    static constexpr int32_t ConnectionError = 2;
    static constexpr int32_t Timeout = 3;
    static constexpr int32_t Rejected = 4;
    static constexpr int32_t NoPendingRequest = 5;
    static constexpr int32_t InvalidMessage = 6;

    IPCErrorCode() = default;
    IPCErrorCode(int32_t c) : code(c) {}
    virtual ~IPCErrorCode() = default;
    IPCErrorCode(const IPCErrorCode&) = default;
    IPCErrorCode& operator=(const IPCErrorCode&) = default;

    bool operator==(int32_t other) const { return code == other; }
    bool operator!=(int32_t other) const { return code != other; }

    int32_t code = Success;
    std::string message;
};

/// How an endpoint is reached: 0 an XPC mach service (not on this platform), 1 a Unix-domain
/// socket guarded by a lock file.
enum class TransportKind : int32_t
{
    XPC = 0,
    Socket = 1,
};

} // namespace Korvane::IPC
