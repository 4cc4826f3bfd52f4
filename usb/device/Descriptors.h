#pragma once
// Owned copies of libusb's configuration, interface and endpoint descriptors, and the step over
// a run of class-specific descriptors.

#include <libusb-1.0/libusb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvane::USB
{
struct EndpointDescriptor
{
    EndpointDescriptor() = default;
    explicit EndpointDescriptor(const libusb_endpoint_descriptor& source);
    uint8_t bLength = 0;
    uint8_t bDescriptorType = 0;
    std::vector<uint8_t> extra;
    uint8_t bEndpointAddress = 0;
    uint8_t bmAttributes = 0;
    uint16_t wMaxPacketSize = 0;
    uint8_t bInterval = 0;
    uint8_t bRefresh = 0;
    uint8_t bSynchAddress = 0;
};

struct InterfaceDescriptor
{
    InterfaceDescriptor() = default;
    explicit InterfaceDescriptor(const libusb_interface_descriptor& source);
    uint8_t bLength = 0;
    uint8_t bDescriptorType = 0;
    std::vector<uint8_t> extra;
    uint8_t bInterfaceNumber = 0;
    uint8_t bAlternateSetting = 0;
    uint8_t bNumEndpoints = 0;
    uint8_t bInterfaceClass = 0;
    uint8_t bInterfaceSubClass = 0;
    uint8_t bInterfaceProtocol = 0;
    uint8_t iInterface = 0;
    std::vector<EndpointDescriptor> endpoints;
};

struct ConfigDescriptor
{
    ConfigDescriptor() = default;
    explicit ConfigDescriptor(const libusb_config_descriptor& source);
    uint8_t bLength = 0;
    uint8_t bDescriptorType = 0;
    std::vector<uint8_t> extra;
    uint16_t wTotalLength = 0;
    uint8_t bNumInterfaces = 0;
    uint8_t bConfigurationValue = 0;
    uint8_t iConfiguration = 0;
    uint8_t bmAttributes = 0;
    uint8_t MaxPower = 0;
    std::vector<std::vector<InterfaceDescriptor>> interfaces;
};

/// A cursor over a run of descriptors, each starting with its length byte.
struct DescriptorIterator
{
    const uint8_t* position = nullptr;
    size_t remaining = 0;

    /// Moves to the next descriptor. Throws std::out_of_range "dereferenced past-the-end
    /// iterator" at the end and "bad descriptor length" when the length exceeds the run.
    void Step();
};
} // namespace Korvane::USB
