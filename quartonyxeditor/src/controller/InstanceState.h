#pragma once
// The state of a plug-in instance towards the synthesizer, and the attached model.

#include <cstdint>

namespace Korvane::QuartonyxEditor::Utils
{

/// Which instance talks to the synthesizer. Only the active instance sends or receives.
enum class InstanceState : int32_t
{
    ActiveDisconnected = 0, ///< this instance is the active one, no synthesizer connected
    Inactive = 1,           ///< another instance holds the synthesizer, or none was activated yet
    ActiveConnected = 2     ///< this instance is active and the synthesizer is connected
};

/// The attached model as its USB product id.
enum class HardwareType : uint16_t
{
    SixVoice = 0x0406,
    TwelveVoice = 0x0407,
    None = 0xFFFF
};

/// Told of every instance-state change of its controller (message thread).
class IInstanceStateListener
{
public:
    virtual ~IInstanceStateListener() = default;
    virtual void InstanceStateChanged(InstanceState state) = 0;
};

} // namespace Korvane::QuartonyxEditor::Utils
