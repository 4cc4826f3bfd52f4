#pragma once
// Builds the processor view of a parameter descriptor.

#include "KorvaneProcessor/hosting/ProcessorParamView.h"

namespace Korvane::WrapperLib
{
struct ParamDescriptor;
class ParameterDescriptors;

/// The binding and discrete mapping of a descriptor; `owner` (the instrument's descriptors)
/// gives the processor values of the descriptor's item list (null: none known).
ProcessorParamView MakeProcessorParamView(const ParamDescriptor& descriptor, const ParameterDescriptors* owner);
} // namespace Korvane::WrapperLib
