#pragma once
// Binding of the parameters that carry an engine value stream to their slot's streams.

#include "Params/ParameterDescriptors.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Korvane::WrapperLib
{
/// Walks the stream parameters of one instrument in id order for `slot`. `exists` tells whether
/// the slot holds a controller parameter id; `bind` receives the controller id and the stream
/// number of every parameter to bind. A parameter missing from the slot is logged and stops the
/// walk; a stream number used twice throws CException after the earlier ones were bound.
void BindEngineValueStreams(const ParameterDescriptors& descriptors, uint32_t slot,
                            const std::function<bool(uint32_t controllerId)>& exists,
                            const std::function<void(uint32_t controllerId, std::size_t stream)>& bind);
} // namespace Korvane::WrapperLib
