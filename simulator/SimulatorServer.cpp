#include "SimulatorServer.h"

#include <device/UsbTypes.h>
#include <device/VirtualUsbProtocol.h>
#include <midi/VirtualPortProtocol.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Korvane::Simulator
{
namespace VM = Korvane::VirtualMidi;

struct SimulatorServer::Client
{
    int fd = -1;
    uint8_t role = 0;
    VM::FrameReader reader;
};

SimulatorServer::SimulatorServer(SimulatorCore& core, ServerOptions options) : mCore(core), mOptions(std::move(options))
{
    if (mOptions.folder.empty())
        mOptions.folder = VM::DefaultFolder();
    mCore.SetUnplugHandler([this] { Unplug(); });
    mUsbFaults = mCore.GetFaults();
    mUsb = std::make_unique<SimulatorUsb>(mClock, mUsbFaults, [this](const std::string& line) { mCore.LogEvent(line); });
    const auto& settings = mCore.GetOptions();
    mUsb->Configure(mCore.GetProductId(), settings.serial, settings.transferSize, mCore.GetFirmware());
}

SimulatorServer::~SimulatorServer()
{
    mCore.SetUnplugHandler({});
    for (auto& client : mClients)
        ::close(client->fd);
    if (mListen >= 0)
        ::close(mListen);
    VM::RemoveDeviceInfo(mOptions.folder, mOptions.id);
    if (!mSocketPath.empty())
        ::unlink(mSocketPath.c_str());
}

bool SimulatorServer::Start(std::string& error)
{
    if (!VM::EnsurePrivateFolder(mOptions.folder, error))
        return false;
    if (mOptions.id.empty() || mOptions.id.find('/') != std::string::npos)
    {
        error = "bad device id";
        return false;
    }
    mSocketPath = mOptions.folder + "/" + mOptions.id + ".sock";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (mSocketPath.size() >= sizeof(address.sun_path))
    {
        error = "socket path too long: " + mSocketPath;
        return false;
    }
    std::memcpy(address.sun_path, mSocketPath.c_str(), mSocketPath.size() + 1);
    ::unlink(mSocketPath.c_str());
    mListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(mListen, 16) != 0)
    {
        error = "cannot listen on " + mSocketPath + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(mSocketPath.c_str(), 0600);
    if (mUsb->GetPresence() == UsbPresence::Dfu)
        mCore.LogEvent("USB starts in DFU mode: the firmware holds no valid application");
    Publish();
    return true;
}

void SimulatorServer::Publish()
{
    mPlugged = true;
    mReplugAt = -1;
    mCore.ResetLink();
    // In DFU mode the bootloader has no MIDI: the device is listed without ports.
    const bool midi = mUsb->GetPresence() == UsbPresence::Application;
    VM::DeviceInfo info;
    info.id = mOptions.id;
    info.inputName = midi ? mOptions.inputName : std::string();
    info.outputName = midi ? mOptions.outputName : std::string();
    info.vendorId = USB::MakerUsbVendorId;
    info.productId = mCore.GetProductId();
    info.socketPath = mSocketPath;
    VM::WriteDeviceInfo(mOptions.folder, info);
    for (auto& client : mClients)
        if (client->role == VM::kRoleUsb)
            Announce(*client, true);
}

void SimulatorServer::Withdraw()
{
    if (!mPlugged)
        return;
    mPlugged = false;
    VM::RemoveDeviceInfo(mOptions.folder, mOptions.id);
    for (auto& client : mClients)
        if (client->role == VM::kRoleUsb)
            Announce(*client, false);
    mCloseDeviceClients = true;  // closed by the loop, never under a client being served
    mCore.ResetLink();
}

void SimulatorServer::Replug()
{
    mUsb->Replug();
    Publish();
}

void SimulatorServer::Unplug()
{
    if (!mPlugged)
        return;
    mUsb->Unplug();
    Withdraw();
    const int replug = mCore.GetFaults().replugAfterMs;
    mReplugAt = replug >= 0 ? mClock.NowMs() + replug : -1;
}

void SimulatorServer::ApplyUsbChanges()
{
    while (mUsb->ApplyDueChanges())
    {
        if (mUsb->GetPresence() == UsbPresence::Absent)
            Withdraw();
        else
            Publish();
    }
    if (mUsb->TakeFirmwareChanged())
        mCore.SetFirmware(mUsb->GetFirmware());
}

void SimulatorServer::ServeBus(Client& client, uint8_t type, const std::vector<uint8_t>& payload)
{
    if (type == VM::kDescriptorsFrame)
    {
        const auto bytes = VM::EncodeDescriptors(mUsb->GetDescriptors());
        VM::WriteFrame(client.fd, VM::kDescriptorsFrame, bytes.data(), bytes.size());
        return;
    }
    VM::ControlRequest request;
    if (type != VM::kControlRequestFrame || !VM::DecodeControlRequest(payload, request))
    {
        mCore.LogEvent("USB: malformed bus frame dropped");
        return;
    }
    auto reply = mUsb->Handle(request);
    reply.sequence = request.sequence;
    const auto bytes = VM::EncodeControlReply(reply);
    VM::WriteFrame(client.fd, VM::kControlReplyFrame, bytes.data(), bytes.size());
}

std::string SimulatorServer::Command(const std::string& command)
{
    if (command == "unplug")
    {
        Unplug();
        return "ok";
    }
    if (command == "replug")
    {
        Replug();
        return "ok";
    }
    if (command == "firmware")
        return mUsb->GetFirmware().VersionText();
    if (command.rfind("firmware ", 0) == 0)
    {
        FirmwareState firmware = mUsb->GetFirmware();
        if (!firmware.SetVersion(command.substr(9)))
            return "error: not a version X.Y.Z (major and minor up to 15, patch up to 255)";
        firmware.applicationValid = true;
        mCore.SetFirmware(firmware);
        const auto& options = mCore.GetOptions();
        mUsb->Configure(mCore.GetProductId(), options.serial, options.transferSize, firmware);
        return "ok";
    }
    std::string answer = mCore.HandleCommand(command);
    if (command.rfind("fault", 0) == 0)
        mUsbFaults = mCore.GetFaults();
    if (command == "status")
    {
        auto status = nlohmann::json::parse(answer, nullptr, false);
        if (status.is_object())
        {
            const auto presence = mUsb->GetPresence();
            nlohmann::json requests = nlohmann::json::object();
            for (const auto& [name, request] : {std::pair<const char*, uint8_t> {"enterDfu", 0xF2},
                                                {"leaveDfu", 0xF3}, {"selectImage", 0xF4}, {"dnload", 1},
                                                {"getStatus", 3}})
                requests[name] = mUsb->CountOf(request);
            status["usb"] = {{"presence", presence == UsbPresence::Absent ? "absent"
                                          : presence == UsbPresence::Dfu  ? "dfu"
                                                                          : "application"},
                             {"firmware", mUsb->GetFirmware().VersionText()},
                             {"applicationValid", mUsb->GetFirmware().applicationValid},
                             {"deviceRelease", mUsb->GetDeviceRelease()},
                             {"dfuState", mUsb->GetDfuState()},
                             {"dfuStatus", mUsb->GetDfuStatus()},
                             {"blocksReceived", mUsb->GetBlocksReceived()},
                             {"imagesReceived", mUsb->GetImagesReceived()},
                             {"requests", requests}};
            answer = status.dump();
        }
    }
    return answer;
}

void SimulatorServer::CloseDeviceClients()
{
    for (auto it = mClients.begin(); it != mClients.end();)
    {
        // Control connections stay, and so do connections that have not said their role yet.
        if ((*it)->role != VM::kRoleControl && (*it)->role != 0)
        {
            ::close((*it)->fd);
            it = mClients.erase(it);
        }
        else
            ++it;
    }
}

void SimulatorServer::Announce(Client& client, bool arrived)
{
    const uint16_t vendor = USB::MakerUsbVendorId;
    const uint16_t product = mCore.GetProductId();
    const uint8_t payload[4] = {uint8_t(vendor & 0xFF), uint8_t(vendor >> 8), uint8_t(product & 0xFF),
                                uint8_t(product >> 8)};
    VM::WriteFrame(client.fd, arrived ? VM::kArrived : VM::kRemoved, payload, sizeof(payload));
}

void SimulatorServer::Accept()
{
    for (;;)
    {
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto client = std::make_unique<Client>();
        client->fd = fd;
        mClients.push_back(std::move(client));
    }
}

bool SimulatorServer::ServeClient(Client& client)
{
    if (!VM::ReadInto(client.fd, client.reader))
        return false;
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    while (client.reader.Next(type, payload))
    {
        if (type == VM::kHello && payload.size() == 1 && client.role == 0)
        {
            client.role = payload[0];
            if (client.role != VM::kRoleControl && !mPlugged)
                return false;  // an unplugged device takes no port connections
            if (client.role == VM::kRoleUsb)
                Announce(client, true);
            continue;
        }
        if (client.role == VM::kRoleBus)
        {
            if (!mPlugged)
                return false;
            ServeBus(client, type, payload);
            continue;
        }
        if (type == VM::kMidi && client.role == VM::kRoleOutput && mPlugged && !payload.empty())
            mCore.HandleMidi(payload.data(), payload.size());
        else if (type == VM::kCommand && client.role == VM::kRoleControl)
        {
            const std::string command(payload.begin(), payload.end());
            const std::string answer = Command(command);
            VM::WriteFrame(client.fd, VM::kReply, reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
        }
        if (!mPlugged && client.role != VM::kRoleControl)
            return false;
    }
    return !client.reader.IsBroken();
}

void SimulatorServer::Deliver()
{
    for (const auto& message : mCore.TakeDue())
        for (auto& client : mClients)
            if (client->role == VM::kRoleInput)
                VM::WriteFrame(client->fd, VM::kMidi, message.data(), message.size());
}

void SimulatorServer::Run(const std::atomic<bool>& stop)
{
    while (!stop)
    {
        std::vector<pollfd> fds;
        fds.push_back({mListen, POLLIN, 0});
        for (auto& client : mClients)
            fds.push_back({client->fd, POLLIN, 0});
        int timeout = 50;
        const int64_t now = mClock.NowMs();
        const int64_t due = mCore.NextDueMs();
        if (due >= 0)
            timeout = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(timeout, due - now)));
        if (mReplugAt >= 0)
            timeout = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(timeout, mReplugAt - now)));
        if (const int64_t change = mUsb->NextChangeMs(); change >= 0)
            timeout = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(timeout, change - now)));
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents & POLLIN)
            Accept();
        // Clients may be closed while serving (unplug): walk by descriptor, not by position.
        for (size_t i = 1; i < fds.size(); ++i)
        {
            if (fds[i].revents == 0)
                continue;
            auto it = std::find_if(mClients.begin(), mClients.end(),
                                   [&](const auto& c) { return c->fd == fds[i].fd; });
            if (it == mClients.end())
                continue;
            if (!ServeClient(**it))
            {
                auto again = std::find_if(mClients.begin(), mClients.end(),
                                          [&](const auto& c) { return c->fd == fds[i].fd; });
                if (again != mClients.end())
                {
                    ::close((*again)->fd);
                    mClients.erase(again);
                }
            }
        }
        if (mCloseDeviceClients)
        {
            mCloseDeviceClients = false;
            CloseDeviceClients();
        }
        if (mReplugAt >= 0 && mClock.NowMs() >= mReplugAt)
            Replug();
        ApplyUsbChanges();
        Deliver();
    }
}
} // namespace Korvane::Simulator
