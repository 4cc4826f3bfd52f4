#pragma once
// Vocabulary of the USB layer: result codes, DFU progress, DFU status texts, lock kinds, and the
// time limits of USB operations.

#include <cstdint>
#include <map>
#include <string>

namespace Korvane::USB
{
/// The maker's USB vendor id: the device managers list only its devices.
constexpr int32_t MakerUsbVendorId = 0x1C75;
/// The synthesizer's USB product ids: the 6-voice and the 12-voice model.
constexpr int32_t kQuartonyx6ProductId = 0x0406;
constexpr int32_t kQuartonyx12ProductId = 0x0407;
/// Whether a product id of the maker is one of the synthesizer's.
constexpr bool IsSynthesizerProductId(int32_t productId)
{
    return productId == kQuartonyx6ProductId || productId == kQuartonyx12ProductId;
}

/// The answer of every USB operation.
enum UsbResult : int
{
    Success = 0,
    GenericFailure = 1,
    BadDeviceResponse = 2,
    InvalidDevice = 3,
    Timeout = 4,
    EntityNotFound = 5,
    NoMemory = 6,
    ResourceInUse = 7,
    DeviceIsBusy = 8,
    DeviceInUse = 9,
    InvalidParameter = 10,
    NotAllowed = 11,
    OperationAborted = 12,
    NotSupported = 13
};
extern const char* const UsbResultTexts[14];

/// Turns a libusb result into a UsbResult; a non-negative value (a byte count) is Success.
UsbResult MapLibusbResult(int libusbResult);

enum DfuProgressState : int
{
    Idle = 0,
    Initializing = 1,
    Busy = 2,
    EnteringDfuMode = 3,
    InProgress = 4,
    EnteringAppMode = 5,
    Finished = 6,
    Failed = 7
};
extern const char* const DfuProgressStateTexts[8];

/// Progress of a firmware transfer; copied by value.
struct DfuProgress
{
    int state = Idle;
    uint8_t status = 0;
    uint32_t transferred = 0;
    uint32_t total = 0xFFFFFFFF;
};

/// The text of a DFU bStatus code ("Unknown Status." above 15).
std::string DfuStatusText(uint8_t status);

/// Clock-source names of the maker's audio devices and their entity numbers.
const std::map<std::string, int>& ClockSourceIds();

/// Time limits of USB operations (tests shorten them).
struct UsbTimeouts
{
    int controlMs = 5000;       ///< every control transfer that the protocol leaves unlimited
    int dfuArrivalMs = 30000;   ///< a device switched to DFU mode must come back within this
    int maxPollWaitMs = 1000;   ///< longest wait honoured from a DFU poll timeout
    int busyLimitMs = 60000;    ///< a DFU device busy for longer than this fails the transfer
};
UsbTimeouts GetUsbTimeouts();
void SetUsbTimeouts(const UsbTimeouts& timeouts);
} // namespace Korvane::USB
