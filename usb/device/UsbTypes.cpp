#include "device/UsbTypes.h"

#include <libusb-1.0/libusb.h>

#include <mutex>

namespace Korvane::USB
{
const char* const UsbResultTexts[14] = {"Success",          "Generic failure",   "Bad device response",
                                        "Invalid device",   "Timeout",           "Entity not found",
                                        "No memory",        "Resource in use",   "Device is busy",
                                        "Device in use",    "Invalid parameter", "Not allowed",
                                        "Operation aborted", "Not supported"};

const char* const DfuProgressStateTexts[8] = {"Idle",        "Initializing",      "Busy",     "Entering Dfu Mode",
                                              "In Progress", "Entering App Mode", "Finished", "Failed"};

UsbResult MapLibusbResult(int result)
{
    if (result >= 0)
        return Success;
    switch (result)
    {
    case LIBUSB_ERROR_INVALID_PARAM: return InvalidParameter;
    case LIBUSB_ERROR_ACCESS: return NotAllowed;
    case LIBUSB_ERROR_NO_DEVICE: return InvalidDevice;
    case LIBUSB_ERROR_NOT_FOUND: return EntityNotFound;
    case LIBUSB_ERROR_BUSY: return ResourceInUse;
    case LIBUSB_ERROR_TIMEOUT: return Timeout;
    case LIBUSB_ERROR_NO_MEM: return NoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED: return NotSupported;
    default: return GenericFailure;
    }
}

std::string DfuStatusText(uint8_t status)
{
    static const char* const texts[16] = {
        "No error",
        "File is not targeted for use by this device.",
        "File is for this device but fails some vendor-specific verification test",
        "Device is unable to write memory.",
        "Memory erase function failed.",
        "Memory erase check failed.",
        "Program memory function failed.",
        "Programmed memory failed verification.",
        "Cannot program memory due to received address that is out of range.",
        "Received DFU_DNLOAD with wLength = 0, but device does not think it has all of the data yet.",
        "Device\xE2\x80\x99s firmware is corrupt.  It cannot return to run-time (non-DFU) operations.",
        "iString indicates a vendor-specific error.",
        "Device detected unexpected USB reset signaling.",
        "Device detected unexpected power on reset",
        "Something went wrong, but the device does not know what it was",
        "Device stalled an unexpected request."};
    return status > 15 ? "Unknown Status." : texts[status];
}

const std::map<std::string, int>& ClockSourceIds()
{
    static const std::map<std::string, int> ids = {
        {"Internal Clock", 41}, {"S/PDIF Clock", 42}, {"ADAT Clock", 43}, {"WORD Clock", 44}};
    return ids;
}

namespace
{
std::mutex gTimeoutsLock;
UsbTimeouts gTimeouts;
} // namespace

UsbTimeouts GetUsbTimeouts()
{
    std::lock_guard<std::mutex> lock(gTimeoutsLock);
    return gTimeouts;
}

void SetUsbTimeouts(const UsbTimeouts& timeouts)
{
    std::lock_guard<std::mutex> lock(gTimeoutsLock);
    gTimeouts = timeouts;
}
} // namespace Korvane::USB
