#pragma once
// Notifications from the plug-in to an NKS-aware host (key presses and key-light colours).

#include <cstddef>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Sends numbered notifications with a few data bytes to an NKS-aware host. The plain notifier
/// has no host to reach and only logs them at debug level. Message thread.
class NKSHostNotifier
{
public:
    /// A key went down or up: data {note, pressed}.
    static constexpr int32_t kKeyPress = 19;
    /// The light colour of a key: data {note, colour}.
    static constexpr int32_t kKeyColour = 20;

    virtual ~NKSHostNotifier() = default;
    virtual void Notify(int32_t code, const uint8_t* data, std::size_t size);
};
} // namespace Korvane::WrapperLib
