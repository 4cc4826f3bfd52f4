#include "messaging/SocketFrame.h"

#include "IpcConstants.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Korvane::IPC::SocketFrame
{

namespace
{
/// True when the path is a real folder (no link) of the user that nobody else may enter.
bool IsPrivateFolder(const std::string& path, uid_t user)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user
        && (info.st_mode & 077) == 0;
}

/// Makes the folder (mode 0700) when missing and narrows its mode when it is the user's own;
/// true when it is then private to the user.
bool MakePrivateFolder(const std::string& path, uid_t user)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user)
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return IsPrivateFolder(path, user);
}
} // namespace

std::string RuntimeFolder()
{
    const uid_t user = ::geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime, user))
        return runtime;
    const std::string own = std::string(IpcRuntimeFolderPrefix) + std::to_string(user);
    if (MakePrivateFolder(own, user))
        return own;
    // Somebody else took the folder in /tmp: the user's cache folder is out of their reach.
    std::string cache;
    if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); xdgCache != nullptr && xdgCache[0] == '/')
        cache = xdgCache;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        cache = std::string(home) + "/.cache";
    if (cache.empty())
        return {};
    ::mkdir(cache.c_str(), 0700);
    const std::string inCache = cache + "/Korvane-runtime";
    return MakePrivateFolder(inCache, user) ? inCache : std::string();
}

std::string SocketPath(const std::string& endpoint)
{
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + std::string(IpcSocketPrefix) + endpoint;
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

bool PeerUser(int socket, uid_t& user)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    user = credentials.uid;
    return true;
}

bool PeerIsSameUser(int socket)
{
    uid_t user = 0;
    return PeerUser(socket, user) && user == ::geteuid();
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
