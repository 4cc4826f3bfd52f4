#pragma once
// The synthesizer's reader of its parameter XML: the content loader with the product's curves.

#include "KorvaneProcessor/ContentLoader.h"

namespace Korvane::QuartonyxEditor
{
/// Registers the custom curves ("QnxLfoFreq") and resolves mapping tags to them.
class QuartonyxContentLoader : public WrapperLib::ContentLoader
{
public:
    using ContentLoader::ContentLoader;

    MappingTools::PotardMappingHolder CreateMappingFromName(const std::string& tag, ParsingContext& context) override;
    void InitCustomMappings(ParsingContext& context) override;
};
} // namespace Korvane::QuartonyxEditor
