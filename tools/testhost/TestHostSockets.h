#pragma once
// The test host's side of the simulators' sockets (the simulated synthesizer's and keyboard's):
// frames of the virtual port protocol, [type][length LE32][payload], and the control commands.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Korvane::Tools::Sockets
{
inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

inline bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

inline bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0)
    {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

inline bool WriteFrame(int fd, char type, const std::string& payload)
{
    uint8_t header[5] = {static_cast<uint8_t>(type), 0, 0, 0, 0};
    const auto size = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        header[1 + i] = static_cast<uint8_t>(size >> (8 * i));
    return WriteAll(fd, header, sizeof header) && WriteAll(fd, payload.data(), payload.size());
}

/// Reads one frame; false when the peer is gone or the frame is beyond 1 MiB.
inline bool ReadFrame(int fd, uint8_t& type, std::string& payload)
{
    uint8_t header[5];
    if (!ReadAll(fd, header, sizeof header))
        return false;
    const uint32_t size = header[1] | (header[2] << 8) | (header[3] << 16) | (static_cast<uint32_t>(header[4]) << 24);
    if (size > (1u << 20))
        return false;
    payload.assign(size, '\0');
    type = header[0];
    return ReadAll(fd, payload.data(), size);
}

/// A client of the socket at `path` in the role given (the hello frame); -1 when unreachable.
inline int Connect(const std::string& path, char role)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !WriteFrame(fd, 'H', std::string(1, role)))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// One control command to the simulator whose socket the environment variable names; its reply
/// ("error: ..." on failure). `peer` names the simulator in the errors.
inline std::string ControlCommand(const char* socketVariable, const std::string& peer, const std::string& command)
{
    const std::string path = Env(socketVariable);
    if (path.empty())
        return std::string("error: ") + socketVariable + " is not set";
    const int fd = Connect(path, 'C');
    if (fd < 0)
        return "error: cannot reach the " + peer + " at " + path;
    std::string reply = "error: no reply";
    if (WriteFrame(fd, 'C', command))
    {
        uint8_t type = 0;
        std::string payload;
        while (ReadFrame(fd, type, payload))
            if (type == 'K')
            {
                reply = payload;
                break;
            }
    }
    ::close(fd);
    return reply;
}
} // namespace Korvane::Tools::Sockets
