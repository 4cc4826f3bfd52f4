#pragma once
// The synthesizer's reader of its parameter XML: the content loader with the product's curves
// and the editor processor's encoding of the morph layers.

#include "KorvaneProcessor/content/ContentLoader.h"

namespace Korvane::QuartonyxEditor
{
/// Registers the custom curves ("QnxLfoFreq") and resolves mapping tags to them. Parameters bound
/// to the A or B layer of an editor-processor panel parameter get the processor's layer encoding
/// (value / 2 + 1 / 4): a layer's value in the plug-in is the current value it stands for. What the
/// editor processor reports makes no undo step (unless a parameter's XML says otherwise).
class QuartonyxContentLoader : public WrapperLib::ContentLoader
{
public:
    using ContentLoader::ContentLoader;

    MappingTools::PotardMappingHolder CreateMappingFromName(const std::string& tag, ParsingContext& context) override;
    void InitCustomMappings(ParsingContext& context) override;
    std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(WrapperLib::ParameterDescriptors* descriptors,
                                                                           bool isVstSection, bool isMainContent,
                                                                           bool allowAssignableInternalParam,
                                                                           bool midiAssignableByDefault) override;

    /// True for every parameter name of the editor processor.
    static bool IsProcessorParamName(const std::string& processorParamName);
    /// True for the processor parameter names of the A and B layers ("Vco1_Coarse_A", ...).
    static bool IsProcessorLayerName(const std::string& processorParamName);
};
} // namespace Korvane::QuartonyxEditor
