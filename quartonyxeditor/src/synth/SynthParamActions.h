#pragma once
// The product's parameter actions, by element name of the actions file.

#include "synth/GlobalSettings.h"
#include "synth/ProductParamLinks.h"

#include <map>
#include <memory>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// What the product's actions need besides their element.
struct SynthParamActionContext
{
    /// The send queue of the synthesizer's MIDI output (edits of the A and B layers).
    SynthPacketQueue queue;
    /// The synthesizer's port for the global settings; the device registry when empty.
    GlobalSettings::SynthPort port;
    /// Set to the global settings when "global_settings_link" is built (not owned).
    GlobalSettings** globalSettings = nullptr;
};

/// "morph_param_link", "simple_abm_link", "singletomultiparamlink", "auto_param_link" and
/// "global_settings_link"; null for any other name,
/// so that the caller can report the unknown action. Configuration errors throw CException.
std::unique_ptr<WrapperLib::IParamAction> CreateSynthParamAction(const std::string& elementName,
                                                                 const rapidxml::xml_node<char>& node,
                                                                 const WrapperLib::ParamNameToIdFunction& nameToId,
                                                                 WrapperLib::IParamActionHost& host,
                                                                 const std::map<std::string, std::string>& constants,
                                                                 const SynthParamActionContext& context);
} // namespace Korvane::QuartonyxEditor
