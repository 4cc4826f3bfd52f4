#include "messaging/SocketFrame.h"

#include "IpcConstants.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace Korvane::IPC::SocketFrame
{

std::string SocketPath(const std::string& endpoint)
{
    return std::string(IpcSocketPrefix) + endpoint;
}

std::string LockPath(const std::string& endpoint)
{
    return SocketPath(endpoint) + ".lock";
}

socklen_t FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const std::size_t copied = std::min<std::size_t>(path.size(), 103);
    std::memcpy(address.sun_path, path.data(), copied);
    address.sun_path[copied] = '\0';
    return static_cast<socklen_t>(std::min<std::size_t>(2 + path.size(), 104));
}

bool PeerIsSameUser(int socket)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    return credentials.uid == ::geteuid();
}

std::string Frame(const std::string& body)
{
    const auto length = static_cast<uint32_t>(body.size());
    std::string frame(sizeof(length), '\0');
    std::memcpy(frame.data(), &length, sizeof(length));
    return frame + body;
}

std::string ClientBody(const std::string& source, bool expectsReply, const std::string& text)
{
    return std::string(IpcSourceKey) + ":" + source + "\nreply:" + (expectsReply ? "1" : "0") + "\n"
        + std::string(IpcMessageKey) + ":" + text;
}

std::string ServerBody(const std::string& source, bool notification, const std::string& text)
{
    return std::string(IpcSourceKey) + ":" + source + "\n" + (notification ? "notif" : std::string(IpcMessageKey)) + ":"
        + text;
}

bool ParseFrameHeader(std::istream& body, Header& header)
{
    header.expectsReply = false;
    header.notification = false;
    std::string line;
    if (!std::getline(body, line) || line.size() < 7 || line.compare(0, IpcSourceKey.size(), IpcSourceKey) != 0)
        return false;
    header.source = line.substr(7);
    std::string key;
    if (!std::getline(body, key, ':'))
        return false;
    if (key == "reply")
    {
        std::string value;
        if (!std::getline(body, value) || value.size() != 1 || (value != "0" && value != "1"))
            return false;
        header.expectsReply = value == "1";
        if (!std::getline(body, key, ':'))
            return false;
    }
    if (key == "notif")
        header.notification = true;
    else if (key != IpcMessageKey)
        return false;
    return true;
}

std::string ReadPayload(std::istream& body)
{
    std::string text;
    std::string line;
    while (true)
    {
        std::getline(body, line);
        if (!body.good() && line.empty())
            break;
        if (!text.empty())
            text += '\n';
        text += line;
        if (!body.good())
            break;
    }
    return text;
}

} // namespace Korvane::IPC::SocketFrame
