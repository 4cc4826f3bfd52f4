// keyboard-simulator: a simulated controller keyboard of the maker served as virtual MIDI ports.
//
//   keyboard-simulator --model NAME [--name PORT] [--folder DIR] [--id ID] [--log FILE]
//
// The ports carry the model's name (or PORT). What the plug-in sends goes to the model, which
// decodes its screens and lights; control commands ("turn 2", "press 1", "field main.1", ...)
// make it send control changes to every input client, as its encoder, buttons and knobs would.

#include "keyboard/KeyboardModel.h"

#include <midi/VirtualPortProtocol.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
namespace VM = Korvane::VirtualMidi;
using Korvane::Simulator::KeyboardModel;

std::atomic<bool> gStop {false};
void OnStopSignal(int) { gStop = true; }

struct KeyboardClient
{
    int fd = -1;
    uint8_t role = 0;
    VM::FrameReader reader;
};

int KeyboardUsage(const std::string& why)
{
    std::cerr << "keyboard-simulator: " << why << "\n"
              << "usage: keyboard-simulator --model NAME [--name PORT] [--folder DIR] [--id ID] [--log FILE]\n";
    return 2;
}

/// Serves one client's frames; false when it is gone.
bool ServeKeyboardClient(KeyboardClient& client, KeyboardModel& model)
{
    if (!VM::ReadInto(client.fd, client.reader))
        return false;
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    while (client.reader.Next(type, payload))
    {
        if (type == VM::kHello && payload.size() == 1 && client.role == 0)
            client.role = payload[0];
        else if (type == VM::kMidi && client.role == VM::kRoleOutput && !payload.empty())
            model.HandleMidi(payload.data(), payload.size());
        else if (type == VM::kCommand && client.role == VM::kRoleControl)
        {
            const std::string answer = model.HandleCommand(std::string(payload.begin(), payload.end()));
            VM::WriteFrame(client.fd, VM::kReply, reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
        }
    }
    return !client.reader.IsBroken();
}
} // namespace

int main(int argc, char** argv)
{
    std::string modelName;
    std::string portName;
    std::string folder;
    std::string id = "keyboard-sim-" + std::to_string(::getpid());
    std::string logPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return KeyboardUsage(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--model") modelName = value;
        else if (arg == "--name") portName = value;
        else if (arg == "--folder") folder = value;
        else if (arg == "--id") id = value;
        else if (arg == "--log") logPath = value;
        else
            return KeyboardUsage("unknown argument " + arg);
    }
    if (modelName.empty())
        return KeyboardUsage("--model is required");
    if (portName.empty())
        portName = modelName;
    if (folder.empty())
        folder = VM::DefaultFolder();

    std::ofstream logFile;
    if (!logPath.empty())
        logFile.open(logPath, std::ios::app);
    std::ostream& log = logFile.is_open() ? static_cast<std::ostream&>(logFile) : std::cerr;
    const auto start = std::chrono::steady_clock::now();
    KeyboardModel model(modelName);
    model.SetLogger([&](const std::string& line) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        log << std::setw(8) << ms.count() << " " << line << '\n';
        log.flush();
    });

    std::string error;
    if (!VM::EnsurePrivateFolder(folder, error))
    {
        std::cerr << "keyboard-simulator: " << error << "\n";
        return 1;
    }
    const std::string socketPath = folder + "/" + id + ".sock";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (id.find('/') != std::string::npos || socketPath.size() >= sizeof(address.sun_path))
        return KeyboardUsage("bad device id");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ::unlink(socketPath.c_str());
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(listening, 16) != 0)
    {
        std::cerr << "keyboard-simulator: cannot listen on " << socketPath << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    ::chmod(socketPath.c_str(), 0600);
    VM::DeviceInfo info;
    info.id = id;
    info.inputName = portName;
    info.outputName = portName;
    info.socketPath = socketPath;
    VM::WriteDeviceInfo(folder, info);

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::cout << "ready " << id << std::endl;

    std::vector<std::unique_ptr<KeyboardClient>> clients;
    while (!gStop)
    {
        std::vector<pollfd> fds {{listening, POLLIN, 0}};
        for (const auto& client : clients)
            fds.push_back({client->fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 50);
        if (fds[0].revents & POLLIN)
            for (int fd; (fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            {
                auto client = std::make_unique<KeyboardClient>();
                client->fd = fd;
                clients.push_back(std::move(client));
            }
        for (std::size_t i = 1; i < fds.size(); ++i)
        {
            if (fds[i].revents == 0)
                continue;
            const auto it = std::find_if(clients.begin(), clients.end(), [&](const auto& c) { return c->fd == fds[i].fd; });
            if (it != clients.end() && !ServeKeyboardClient(**it, model))
            {
                ::close((*it)->fd);
                clients.erase(it);
            }
        }
        for (const auto& message : model.TakeOutgoing())
            for (const auto& client : clients)
                if (client->role == VM::kRoleInput)
                    VM::WriteFrame(client->fd, VM::kMidi, message.data(), message.size());
    }
    for (const auto& client : clients)
        ::close(client->fd);
    ::close(listening);
    VM::RemoveDeviceInfo(folder, id);
    ::unlink(socketPath.c_str());
    return 0;
}
