#pragma once
// The libusb functions the USB layer calls, as a table: the real library by default, a stand-in
// device in tests.

#include <libusb-1.0/libusb.h>

#include <cstdint>

namespace Korvane::USB
{
struct LibusbApi
{
    int (*init)(libusb_context** context);
    void (*exit)(libusb_context* context);
    void (*setDebug)(libusb_context* context, int level);
    ssize_t (*getDeviceList)(libusb_context* context, libusb_device*** list);
    void (*freeDeviceList)(libusb_device** list, int unrefDevices);
    libusb_device* (*refDevice)(libusb_device* device);
    void (*unrefDevice)(libusb_device* device);
    int (*getDeviceDescriptor)(libusb_device* device, libusb_device_descriptor* descriptor);
    int (*getActiveConfigDescriptor)(libusb_device* device, libusb_config_descriptor** config);
    int (*getConfigDescriptor)(libusb_device* device, uint8_t index, libusb_config_descriptor** config);
    void (*freeConfigDescriptor)(libusb_config_descriptor* config);
    int (*open)(libusb_device* device, libusb_device_handle** handle);
    void (*close)(libusb_device_handle* handle);
    int (*controlTransfer)(libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                           uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout);
    int (*claimInterface)(libusb_device_handle* handle, int interface);
    int (*releaseInterface)(libusb_device_handle* handle, int interface);
    int (*setConfiguration)(libusb_device_handle* handle, int configuration);
    int (*getConfiguration)(libusb_device_handle* handle, int* configuration);
    uint8_t (*getPortNumber)(libusb_device* device);
    int (*getDeviceSpeed)(libusb_device* device);
    int (*hasCapability)(uint32_t capability);
    int (*hotplugRegister)(libusb_context* context, int events, int flags, int vendorId, int productId, int deviceClass,
                           libusb_hotplug_callback_fn callback, void* userData, libusb_hotplug_callback_handle* handle);
    void (*hotplugDeregister)(libusb_context* context, libusb_hotplug_callback_handle handle);
    int (*handleEventsTimeout)(libusb_context* context, struct timeval* timeout);
    void (*interruptEventHandler)(libusb_context* context);
    const char* (*errorName)(int code);
};

/// The table of the real libusb 1.0.
const LibusbApi& RealLibusbApi();
} // namespace Korvane::USB
