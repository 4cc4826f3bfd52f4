#pragma once
// The libusb table of the device managers: libusb's own devices and, beside them, the virtual
// devices (simulators) of the folder of virtual ports, which stand in for the synthesizer on a
// machine without a USB bus. A virtual device's descriptors and control transfers travel over a
// bus connection to its socket; its arrivals and removals become hot-plug events of every context
// that is open (each context follows the folder on a thread of its own).

#include "device/LibusbApi.h"

namespace Korvane::USB
{
/// libusb and the virtual devices of VirtualMidi::DefaultFolder() (read when a context starts).
/// A context starts when libusb starts or the folder exists as a private folder of this user;
/// otherwise init answers libusb's error. Thread-safe, several contexts at once.
const LibusbApi& DefaultLibusbApi();

/// The virtual devices alone, without libusb (tests and benchmarks): a context starts when the
/// folder is a private folder of this user.
const LibusbApi& VirtualLibusbApi();
} // namespace Korvane::USB
