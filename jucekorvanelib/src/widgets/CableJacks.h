#pragma once
// The jacks of the patch-cable manager: inputs bound to a connection parameter, outputs named by
// the items of that parameter.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "cableinput": the end of a cable. Its discrete parameter says which output feeds it; the
/// cable manager reads and writes it (the jack binds no view). "none-index" and "bypass-index"
/// are the items meaning not connected and bypass (-1: none).
class CableInput : public DeclarativeUI::SmartComponent
{
public:
    /// Throws CException for a malformed index.
    static std::unique_ptr<CableInput> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    CableInput(const std::string& name, uint32_t paramId) : SmartComponent(name), mParamId(paramId) {}

    uint32_t mParamId;
    int32_t mNoneIndex = -1;
    int32_t mBypassIndex = -1;
};

/// "cableoutput": the source of cables, standing for the item "out-target" of the inputs'
/// parameters; its cables take "cable-color".
class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    /// Throws CException without "out-target".
    static std::unique_ptr<CableOutput> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    CableOutput(const std::string& name, std::string target) : SmartComponent(name), mTarget(std::move(target)) {}

    std::string mTarget;
    uint32_t mCableColour = 0;
};

} // namespace Korvane::JuceKorvaneLib
