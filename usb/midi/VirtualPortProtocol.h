#pragma once
// Wire format and rendezvous of virtual MIDI ports. A virtual device (the simulator) listens on a
// Unix-domain socket in a private folder (mode 0700) and describes itself in a JSON file beside
// it. Every connection says first which role it takes; then both sides exchange frames
// [type: 1 byte][payload length: 4 bytes little-endian][payload].

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::VirtualMidi
{
enum FrameType : uint8_t
{
    kHello = 'H',    ///< client -> device, payload: one role byte
    kMidi = 'M',     ///< one complete MIDI message, either way
    kArrived = 'A',  ///< device -> USB watcher: vendor id, product id (2 bytes each, little-endian)
    kRemoved = 'R',  ///< device -> USB watcher: same payload
    kCommand = 'C',  ///< control client -> device: one text command
    kReply = 'K'     ///< device -> control client: the answer text
};

enum Role : uint8_t
{
    kRoleInput = 'I',   ///< receives the device's MIDI output
    kRoleOutput = 'O',  ///< sends MIDI to the device
    kRoleUsb = 'U',     ///< receives USB arrival and removal announcements
    kRoleControl = 'C', ///< sends control commands (tests, tools)
    kRoleBus = 'B'      ///< reads USB descriptors and sends control transfers (device/VirtualUsbProtocol.h)
};

constexpr uint32_t kMaxPayload = 1u << 20;

/// Description of one virtual device, read from its JSON file.
struct DeviceInfo
{
    std::string id;
    /// Name of the port that delivers the device's MIDI; empty while the device has no MIDI (a
    /// synthesizer in DFU mode).
    std::string inputName;
    std::string outputName;  ///< name of the port that takes MIDI to the device
    int32_t vendorId = -1;
    int32_t productId = -1;
    std::string socketPath;  ///< always inside the folder
};

/// The folder of virtual ports: the process's folder when one is set, else
/// $QUARTONYX_VIRTUAL_MIDI_DIR, else $XDG_RUNTIME_DIR/quartonyx-midi, else
/// /tmp/quartonyx-midi-<uid>. Any thread.
std::string DefaultFolder();
/// Sets the folder of virtual ports of this process (empty: the environment decides again), for
/// a program that changes it while the device threads list it: a test's bus of its own. The
/// environment is never changed for it (its readers on other threads would race). Any thread.
void SetProcessFolder(const std::string& folder);
/// The folder SetProcessFolder set; empty when none.
std::string GetProcessFolder();
/// An eventfd that SetProcessFolder adds 1 to whenever it changes the folder, until removed: a
/// thread that waits for changes of the folder it lists learns of a new one. Any thread.
void AddFolderWake(int eventFd);
void RemoveFolderWake(int eventFd);

/// Creates the folder (mode 0700) when missing and checks that it is a real folder owned by this
/// user and closed to others. False with a reason otherwise.
bool EnsurePrivateFolder(const std::string& folder, std::string& error);

/// True when the folder exists, is owned by this user and closed to others.
bool IsPrivateFolder(const std::string& folder);

/// Every device described in the folder whose socket belongs to this user and is listened on (a
/// description left by a killed device, whose socket refuses, is no device). Nothing when the
/// folder is not private.
std::vector<DeviceInfo> ListDevices(const std::string& folder);

/// Writes the description atomically (temporary file, then rename) as <folder>/<id>.json.
bool WriteDeviceInfo(const std::string& folder, const DeviceInfo& info);
void RemoveDeviceInfo(const std::string& folder, const std::string& id);

/// Connects to a device socket and sends the hello with the role; -1 on failure.
int Connect(const std::string& socketPath, Role role);

/// Writes one whole frame; false when the peer is gone.
bool WriteFrame(int fd, uint8_t type, const uint8_t* data, size_t size);

/// Splits a byte stream into frames.
class FrameReader
{
public:
    void Append(const uint8_t* data, size_t size);
    /// Takes the next complete frame; false when none is complete yet. Sets `broken` when the
    /// stream announces a payload above kMaxPayload.
    bool Next(uint8_t& type, std::vector<uint8_t>& payload);
    bool IsBroken() const { return mBroken; }

private:
    std::vector<uint8_t> mBuffer;
    bool mBroken = false;
};

/// Reads what is available on fd (blocking until something arrives when `wait`), feeding the
/// reader. False on end of stream or error.
bool ReadInto(int fd, FrameReader& reader);
} // namespace Korvane::VirtualMidi
