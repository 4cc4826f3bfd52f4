#include "device/Descriptors.h"

#include <stdexcept>

namespace Korvane::USB
{
namespace
{
std::vector<uint8_t> Extra(const unsigned char* extra, int length)
{
    if (extra == nullptr || length <= 0)
        return {};
    return std::vector<uint8_t>(extra, extra + length);
}
} // namespace

EndpointDescriptor::EndpointDescriptor(const libusb_endpoint_descriptor& s)
    : bLength(s.bLength), bDescriptorType(s.bDescriptorType), extra(Extra(s.extra, s.extra_length)),
      bEndpointAddress(s.bEndpointAddress), bmAttributes(s.bmAttributes), wMaxPacketSize(s.wMaxPacketSize),
      bInterval(s.bInterval), bRefresh(s.bRefresh), bSynchAddress(s.bSynchAddress)
{
}

InterfaceDescriptor::InterfaceDescriptor(const libusb_interface_descriptor& s)
    : bLength(s.bLength), bDescriptorType(s.bDescriptorType), extra(Extra(s.extra, s.extra_length)),
      bInterfaceNumber(s.bInterfaceNumber), bAlternateSetting(s.bAlternateSetting), bNumEndpoints(s.bNumEndpoints),
      bInterfaceClass(s.bInterfaceClass), bInterfaceSubClass(s.bInterfaceSubClass),
      bInterfaceProtocol(s.bInterfaceProtocol), iInterface(s.iInterface)
{
    if (s.endpoint != nullptr)
        for (int i = 0; i < s.bNumEndpoints; ++i)
            endpoints.emplace_back(s.endpoint[i]);
}

ConfigDescriptor::ConfigDescriptor(const libusb_config_descriptor& s)
    : bLength(s.bLength), bDescriptorType(s.bDescriptorType), extra(Extra(s.extra, s.extra_length)),
      wTotalLength(s.wTotalLength), bNumInterfaces(s.bNumInterfaces), bConfigurationValue(s.bConfigurationValue),
      iConfiguration(s.iConfiguration), bmAttributes(s.bmAttributes), MaxPower(s.MaxPower)
{
    if (s.interface == nullptr)
        return;
    for (int i = 0; i < s.bNumInterfaces; ++i)
    {
        std::vector<InterfaceDescriptor> settings;
        const auto& interface = s.interface[i];
        if (interface.altsetting != nullptr)
            for (int a = 0; a < interface.num_altsetting; ++a)
                settings.emplace_back(interface.altsetting[a]);
        interfaces.push_back(std::move(settings));
    }
}

void DescriptorIterator::Step()
{
    if (remaining == 0)
        throw std::out_of_range("dereferenced past-the-end iterator");
    const size_t length = position[0];
    if (length > remaining)
        throw std::out_of_range("bad descriptor length");
    position += length;
    remaining -= length;
}
} // namespace Korvane::USB
