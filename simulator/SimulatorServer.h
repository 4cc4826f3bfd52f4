#pragma once
// Serves a SimulatorCore as a virtual MIDI device: a Unix-domain socket and a JSON description
// in the private folder of virtual ports. Input and output ports, USB announcements (arrival and
// removal, with the model's product id), the USB bus side (descriptors and control transfers: the
// firmware update) and control commands travel over it. The server adds the control commands
// "firmware" (answers the version) and "firmware X.Y.Z" (sets it), and the USB side to "status".

#include "SimulatorCore.h"
#include "SimulatorUsb.h"

#include <atomic>
#include <memory>
#include <vector>
#include <string>

namespace Korvane::Simulator
{
struct ServerOptions
{
    std::string folder;      ///< empty: the default folder of virtual ports
    std::string id;          ///< unique name of this device in the folder
    std::string inputName;   ///< port delivering the synthesizer's MIDI
    std::string outputName;  ///< port taking MIDI to the synthesizer
};

class SimulatorServer
{
public:
    SimulatorServer(SimulatorCore& core, ServerOptions options);
    ~SimulatorServer();

    /// Creates the folder (0700), the socket and the description; false with a reason.
    bool Start(std::string& error);
    /// Serves until `stop` becomes true.
    void Run(const std::atomic<bool>& stop);

    /// The device leaves the bus: watchers are told, ports vanish, connections close.
    void Unplug();
    /// The device comes back.
    void Replug();

    /// The USB side (tests look at its DFU state); used on the serving thread only.
    const SimulatorUsb& GetUsb() const { return *mUsb; }

private:
    struct Client;
    void Accept();
    bool ServeClient(Client& client);
    void Announce(Client& client, bool arrived);
    void Deliver();
    void CloseDeviceClients();
    /// The device's description and arrival announcements, as the USB side now shows it.
    void Publish();
    /// The device left the bus: description removed, watchers told, its connections closed.
    void Withdraw();
    void ServeBus(Client& client, uint8_t type, const std::vector<uint8_t>& payload);
    std::string Command(const std::string& command);
    void ApplyUsbChanges();

    SimulatorCore& mCore;
    ServerOptions mOptions;
    std::string mSocketPath;
    int mListen = -1;
    bool mPlugged = true;
    bool mCloseDeviceClients = false;
    int64_t mReplugAt = -1;
    std::vector<std::unique_ptr<Client>> mClients;
    SteadyClock mClock;
    FaultPlan mUsbFaults;
    std::unique_ptr<SimulatorUsb> mUsb;
};
} // namespace Korvane::Simulator
