#include "midi/VirtualPortProtocol.h"

#include <FileContents.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Korvane::VirtualMidi
{
namespace
{
/// The process's folder (SetProcessFolder) and the eventfds of the threads that list it
/// (AddFolderWake), under one lock. Never destroyed: the shared USB manager, a static of this
/// module, stops its watcher during the module's static destruction, and the watcher's thread
/// removes its wake then, after statics constructed later than the manager have gone.
struct ProcessFolderState
{
    std::mutex lock;
    std::string folder;
    std::vector<int> wakes;
};

ProcessFolderState& State()
{
    static ProcessFolderState& state = *new ProcessFolderState();
    return state;
}
} // namespace

void SetProcessFolder(const std::string& folder)
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.folder == folder)
        return;
    state.folder = folder;
    const uint64_t one = 1;
    for (const int fd : state.wakes)
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof(one));
}

void AddFolderWake(int eventFd)
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.wakes.push_back(eventFd);
}

void RemoveFolderWake(int eventFd)
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.wakes.erase(std::remove(state.wakes.begin(), state.wakes.end(), eventFd), state.wakes.end());
}

std::string GetProcessFolder()
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.folder;
}

std::string DefaultFolder()
{
    if (std::string folder = GetProcessFolder(); !folder.empty())
        return folder;
    if (const char* forced = std::getenv("QUARTONYX_VIRTUAL_MIDI_DIR"); forced != nullptr && *forced != 0)
        return forced;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
        return std::string(runtime) + "/quartonyx-midi";
    return "/tmp/quartonyx-midi-" + std::to_string(::getuid());
}

bool IsPrivateFolder(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::string& folder, std::string& error)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!IsPrivateFolder(folder))
    {
        error = folder + " is not a private folder of this user (mode 0700 expected)";
        return false;
    }
    return true;
}

namespace
{
bool IsOwnSocket(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

/// False only when no socket is bound to the file any more (its device ended without removing
/// its files: a killed simulator). A device writes its description once it listens, so a described
/// socket that refuses is never one still starting. The probe is a datagram socket: the kernel
/// finds the bound stream socket and refuses the other type (EPROTOTYPE), so no connection reaches
/// the device's backlog; with nobody bound it answers ECONNREFUSED. Any other answer counts as
/// listening.
bool IsListening(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool refused =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return !refused;
}
} // namespace

std::vector<DeviceInfo> ListDevices(const std::string& folder)
{
    std::vector<DeviceInfo> devices;
    if (!IsPrivateFolder(folder))
        return devices;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return devices;
    std::vector<std::string> files;
    while (dirent* e = ::readdir(dir))
    {
        std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            files.push_back(name);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        // Gone since the listing, or unreadable: no device now (the folder is looked at again soon).
        const FileContents contents = ReadFileContents(folder + "/" + file);
        if (!contents.Ok())
            continue;
        auto json = nlohmann::json::parse(contents.bytes, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            continue;
        DeviceInfo info;
        info.id = json.value("id", std::string());
        info.inputName = json.value("input", std::string());
        info.outputName = json.value("output", std::string());
        info.vendorId = json.value("vid", -1);
        info.productId = json.value("pid", -1);
        const std::string socketName = json.value("socket", std::string());
        // The socket must be a plain name inside the folder: a description never points elsewhere.
        if (!IsPlainName(info.id) || !IsPlainName(socketName))
            continue;
        info.socketPath = folder + "/" + socketName;
        if (!IsOwnSocket(info.socketPath) || !IsListening(info.socketPath))
            continue;
        devices.push_back(std::move(info));
    }
    return devices;
}

bool WriteDeviceInfo(const std::string& folder, const DeviceInfo& info)
{
    if (!IsPlainName(info.id))
        return false;
    nlohmann::json json = {{"id", info.id},
                           {"input", info.inputName},
                           {"output", info.outputName},
                           {"vid", info.vendorId},
                           {"pid", info.productId},
                           {"socket", info.socketPath.substr(info.socketPath.find_last_of('/') + 1)}};
    const std::string target = folder + "/" + info.id + ".json";
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        out << json.dump();
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

void RemoveDeviceInfo(const std::string& folder, const std::string& id)
{
    if (IsPlainName(id))
        ::unlink((folder + "/" + id + ".json").c_str());
}

int Connect(const std::string& socketPath, Role role)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(fd);
        return -1;
    }
    const uint8_t roleByte = role;
    if (!WriteFrame(fd, kHello, &roleByte, 1))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteFrame(int fd, uint8_t type, const uint8_t* data, size_t size)
{
    if (fd < 0 || size > kMaxPayload)
        return false;
    std::vector<uint8_t> frame(5 + size);
    frame[0] = type;
    for (int i = 0; i < 4; ++i)
        frame[1 + i] = static_cast<uint8_t>((size >> (8 * i)) & 0xFF);
    if (size > 0)
        std::memcpy(frame.data() + 5, data, size);
    size_t written = 0;
    while (written < frame.size())
    {
        const ssize_t n = ::send(fd, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

void FrameReader::Append(const uint8_t* data, size_t size) { mBuffer.insert(mBuffer.end(), data, data + size); }

bool FrameReader::Next(uint8_t& type, std::vector<uint8_t>& payload)
{
    if (mBroken || mBuffer.size() < 5)
        return false;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(mBuffer[1 + i]) << (8 * i);
    if (length > kMaxPayload)
    {
        mBroken = true;
        return false;
    }
    if (mBuffer.size() < 5 + static_cast<size_t>(length))
        return false;
    type = mBuffer[0];
    payload.assign(mBuffer.begin() + 5, mBuffer.begin() + 5 + length);
    mBuffer.erase(mBuffer.begin(), mBuffer.begin() + 5 + length);
    return true;
}

bool ReadInto(int fd, FrameReader& reader)
{
    uint8_t buffer[4096];
    for (;;)
    {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        reader.Append(buffer, static_cast<size_t>(n));
        return !reader.IsBroken();
    }
}
} // namespace Korvane::VirtualMidi
