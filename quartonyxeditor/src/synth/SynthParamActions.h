#pragma once
// The product's parameter actions, by element name of the actions file.

#include "synth/GlobalSettings.h"
#include "synth/ProductParamLinks.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace Korvane::QuartonyxEditor
{
/// What the product's actions need besides their element.
struct SynthParamActionContext
{
    /// The send queue of the synthesizer's MIDI output (edits of the A and B layers).
    SynthPacketQueue queue;
    /// True in the instance whose processors derive the A and B layers from a current value
    /// (the morph links then move them as the processors do, and send them).
    MorphParamLink::LayersMovedElsewhere layersMovedElsewhere;
    /// True while a load's or a restore's values are written.
    MorphParamLink::WritingLoadedValues writingLoadedValues;
    /// True while an undo or redo step sets the parameter.
    MorphParamLink::UndoStep undoStep;
    /// Told of each layer a morph link moved and sent for an edit, with the edit's value.
    MorphParamLink::LayerSent layerSent;
    /// Applies a value the editor processor derives as the processors' report of it.
    MorphParamLink::DerivedReport derivedReport;
    /// Records a layer a morph link moves for an edit in that edit's undo step.
    MorphParamLink::LayerRecord layerRecord;
    /// The value an undo or redo step being applied gives a layer, when it holds it.
    MorphParamLink::StepLayerValue stepLayerValue;
    /// True while a change of the host's MIDI comes from a controller the host hands the plug-in.
    MorphParamLink::ControllerEdit controllerEdit;
    /// The synthesizer's port for the global settings; the device registry when empty.
    GlobalSettings::SynthPort port;
    /// Set to the global settings when "global_settings_link" is built (not owned).
    GlobalSettings** globalSettings = nullptr;
};

/// Everything a product action's creator may read.
struct SynthParamActionArgs
{
    const rapidxml::xml_node<char>& node;
    const std::string& elementName;
    const WrapperLib::ParamNameToIdFunction& nameToId;
    WrapperLib::IParamActionHost& host;
    const std::map<std::string, std::string>& constants;
    const SynthParamActionContext& context;
};

/// Builds one product action; configuration errors throw CException.
using SynthParamActionCreator = std::function<std::unique_ptr<WrapperLib::IParamAction>(const SynthParamActionArgs&)>;

/// The product's action element names and their creators. Each product action registers its own
/// names (a static Register of its class); the controller's hook only looks names up here. Filled
/// once, on first use; read on the thread that builds a slot's actions.
class SynthParamActionRegistry
{
public:
    /// The table with the product's actions: "morph_param_link", "simple_abm_link",
    /// "singletomultiparamlink", "auto_param_link" and "global_settings_link".
    static const SynthParamActionRegistry& GetInstance();

    /// Adds or replaces the creator of an element name.
    void Register(const std::string& elementName, SynthParamActionCreator creator);
    /// The creator of an element name (compared as a whole), or null.
    const SynthParamActionCreator* Find(const std::string& elementName) const;

private:
    std::unordered_map<std::string, SynthParamActionCreator> mCreators;
};

/// The product's action for an element name, or null for a name the product does not know, so
/// that the caller can report the unknown action. Configuration errors throw CException.
std::unique_ptr<WrapperLib::IParamAction> CreateSynthParamAction(const std::string& elementName,
                                                                 const rapidxml::xml_node<char>& node,
                                                                 const WrapperLib::ParamNameToIdFunction& nameToId,
                                                                 WrapperLib::IParamActionHost& host,
                                                                 const std::map<std::string, std::string>& constants,
                                                                 const SynthParamActionContext& context);
} // namespace Korvane::QuartonyxEditor
