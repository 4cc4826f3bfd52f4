#include "controller/QuartonyxContentLoader.h"

#include "controller/QuartonyxLfoFrequencyMapping.h"

#include "Params/ParameterDescriptors.h"

#include <Processor/QuartonyxEditorMorph.h>
#include <Processor/QuartonyxEditorParameterNames.h>

#include <CException.h>

#include <unordered_set>

namespace Korvane::QuartonyxEditor
{
namespace
{
namespace Editor = Processor::QuartonyxEditor;

/// Gives the layers of the editor processor's panel parameters the processor's encoding.
class LayerEncodingParsingHelper : public WrapperLib::ContentLoader::ParametersParsingHelper
{
public:
    using ParametersParsingHelper::ParametersParsingHelper;

    void OnParamRead(WrapperLib::ParamDescriptor& descriptor, const WrapperLib::ContentLoader::Node* element) override
    {
        ParametersParsingHelper::OnParamRead(descriptor, element);
        // What the editor processor reports (layers, morphed and current values) follows from an
        // edit the history already holds, or from an undo or redo of one: no step of its own.
        const bool explicitHistory =
            element != nullptr && element->first_attribute("historyignorefromprocessor") != nullptr;
        if (QuartonyxContentLoader::IsProcessorParamName(descriptor.mProcessorParamName) && !explicitHistory)
            descriptor.mFlags |= WrapperLib::kHistoryIgnoreFromProcessor;
        if (!QuartonyxContentLoader::IsProcessorLayerName(descriptor.mProcessorParamName))
            return;
        descriptor.mProcessorScale = Editor::kLayerScale;
        descriptor.mProcessorOffset = Editor::kLayerOffset;
    }
};
} // namespace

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

std::unique_ptr<WrapperLib::ContentLoader::ParametersParsingHelper> QuartonyxContentLoader::CreateParametersParsingHelper(
    WrapperLib::ParameterDescriptors* descriptors, bool isVstSection, bool isMainContent,
    bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    return std::make_unique<LayerEncodingParsingHelper>(descriptors, isVstSection, isMainContent,
                                                        allowAssignableInternalParam, midiAssignableByDefault);
}

bool QuartonyxContentLoader::IsProcessorParamName(const std::string& processorParamName)
{
    static const std::unordered_set<std::string> known = [] {
        std::unordered_set<std::string> names;
        for (uint32_t index = 0; index < Editor::kParameterCount; ++index)
            names.insert(Editor::ParameterName(index));
        return names;
    }();
    return known.count(processorParamName) != 0;
}

bool QuartonyxContentLoader::IsProcessorLayerName(const std::string& processorParamName)
{
    static const std::unordered_set<std::string> layers = [] {
        std::unordered_set<std::string> names;
        for (uint32_t index = Editor::kFirstA; index < Editor::kFirstMorphed; ++index)
            names.insert(Editor::ParameterName(index));
        return names;
    }();
    return layers.count(processorParamName) != 0;
}
} // namespace Korvane::QuartonyxEditor
