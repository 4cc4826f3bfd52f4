#include "device/LibusbApi.h"

namespace Korvane::USB
{
const LibusbApi& RealLibusbApi()
{
    static const LibusbApi api = {
        [](libusb_context** c) { return libusb_init(c); },
        [](libusb_context* c) { libusb_exit(c); },
        [](libusb_context* c, int level) { libusb_set_option(c, LIBUSB_OPTION_LOG_LEVEL, level); },
        [](libusb_context* c, libusb_device*** l) { return libusb_get_device_list(c, l); },
        [](libusb_device** l, int u) { libusb_free_device_list(l, u); },
        [](libusb_device* d) { return libusb_ref_device(d); },
        [](libusb_device* d) { libusb_unref_device(d); },
        [](libusb_device* d, libusb_device_descriptor* o) { return libusb_get_device_descriptor(d, o); },
        [](libusb_device* d, libusb_config_descriptor** o) { return libusb_get_active_config_descriptor(d, o); },
        [](libusb_device* d, uint8_t i, libusb_config_descriptor** o) { return libusb_get_config_descriptor(d, i, o); },
        [](libusb_config_descriptor* c) { libusb_free_config_descriptor(c); },
        [](libusb_device* d, libusb_device_handle** h) { return libusb_open(d, h); },
        [](libusb_device_handle* h) { libusb_close(h); },
        [](libusb_device_handle* h, uint8_t t, uint8_t r, uint16_t v, uint16_t i, unsigned char* d, uint16_t l,
           unsigned int timeout) { return libusb_control_transfer(h, t, r, v, i, d, l, timeout); },
        [](libusb_device_handle* h, int i) { return libusb_claim_interface(h, i); },
        [](libusb_device_handle* h, int i) { return libusb_release_interface(h, i); },
        [](libusb_device_handle* h, int c) { return libusb_set_configuration(h, c); },
        [](libusb_device_handle* h, int* c) { return libusb_get_configuration(h, c); },
        [](libusb_device* d) { return libusb_get_port_number(d); },
        [](libusb_device* d) { return libusb_get_device_speed(d); },
        [](uint32_t c) { return libusb_has_capability(c); },
        [](libusb_context* c, int e, int f, int v, int p, int k, libusb_hotplug_callback_fn fn, void* u,
           libusb_hotplug_callback_handle* h) {
            return libusb_hotplug_register_callback(c, e, f, v, p, k, fn, u, h);
        },
        [](libusb_context* c, libusb_hotplug_callback_handle h) { libusb_hotplug_deregister_callback(c, h); },
        [](libusb_context* c, struct timeval* t) { return libusb_handle_events_timeout(c, t); },
        [](libusb_context* c) { libusb_interrupt_event_handler(c); },
        [](int code) { return libusb_error_name(code); },
    };
    return api;
}
} // namespace Korvane::USB
