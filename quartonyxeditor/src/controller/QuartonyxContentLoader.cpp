#include "controller/QuartonyxContentLoader.h"

#include "controller/QuartonyxLfoFrequencyMapping.h"

#include "Params/ParameterDescriptors.h"

#include <CException.h>

namespace Korvane::QuartonyxEditor
{
MappingTools::PotardMappingHolder QuartonyxContentLoader::CreateMappingFromName(const std::string& tag,
                                                                                ParsingContext& context)
{
    if (context.mDescriptors != nullptr)
        if (const auto* curve = context.mDescriptors->FindCustomMapping(tag))
        {
            MappingTools::PotardMappingHolder holder;
            holder.ReferToCustomMapping(*curve);
            return holder;
        }
    return ContentLoader::CreateMappingFromName(tag, context);
}

void QuartonyxContentLoader::InitCustomMappings(ParsingContext& context)
{
    if (context.mDescriptors == nullptr)
        throw CException("Can't initialize custom mappings", "QuartonyxContentLoader", __LINE__);
    // The descriptors of an instrument are shared by the instances of the process: the curve
    // is registered by the first load only.
    if (context.mDescriptors->FindCustomMapping("QnxLfoFreq") == nullptr)
        context.mDescriptors->AddCustomMapping("QnxLfoFreq",
                                               std::make_unique<MappingTools::QuartonyxLfoFrequencyMapping>());
}
} // namespace Korvane::QuartonyxEditor
