#pragma once
// The engine value streams of the controller: which stream each stream parameter stands for,
// and the registry through which the GUI reaches them.

#include "DeclarativeUI/IValueStream.h"
#include "Params/ParameterDescriptors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Korvane::WrapperLib
{
class BaseController;

/// Walks the stream parameters of one instrument in id order for `slot`. `exists` tells whether
/// the slot holds a controller parameter id; `bind` receives the controller id and the stream
/// number of every parameter to bind. A parameter missing from the slot is logged and stops the
/// walk; a stream number used twice throws CException after the earlier ones were bound.
void BindEngineValueStreams(const ParameterDescriptors& descriptors, uint32_t slot,
                            const std::function<bool(uint32_t controllerId)>& exists,
                            const std::function<void(uint32_t controllerId, std::size_t stream)>& bind);

/// Binds the stream parameters of slot 0 and of every slot with an instrument (live records) to
/// the slots' engine value streams; a faulty instrument description is logged.
void BindAllEngineValueStreams(BaseController& controller);

/// What a stream parameter's data holds once bound: the stream's number and a binding count, so
/// that every binding is a change its widgets hear. Never an address: nothing reads it back.
struct EngineValueStreamToken
{
    uint32_t stream = 0;
    uint32_t binding = 0;
};
static_assert(sizeof(EngineValueStreamToken) == 8, "a stream parameter holds 8 bytes");

/// The controller's feedback streams by stream parameter: the parameter's slot and the "stream"
/// number of its description select the slot's stream, whose ownership the reader then shares.
/// Whatever a state, a preset or a widget wrote into the parameter plays no part. Message thread.
class EngineValueStreamRegistry : public JuceKorvaneLib::DeclarativeUI::IValueStreamSource
{
public:
    explicit EngineValueStreamRegistry(const BaseController& controller) : mController(controller) {}

    std::shared_ptr<JuceKorvaneLib::DeclarativeUI::IValueStream> GetValueStream(uint32_t paramId) override;

    /// The stream number of a stream parameter of `descriptors` (its slot-0 id), or −1.
    static int32_t StreamNumberOf(const ParameterDescriptors& descriptors, uint32_t slotZeroId);

private:
    const BaseController& mController;
};
} // namespace Korvane::WrapperLib
