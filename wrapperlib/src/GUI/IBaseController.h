#pragma once
// The plug-in controller as the GUI, the parameter actions and the tools see it.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class PresetData;
}

namespace Korvane::WrapperLib
{
class ContentLoader;
class JucedUIBuilder;

/// What the editor side may ask of the plug-in controller without knowing the host wrapper:
/// building and rebuilding the GUI, the slot GUIs and their builders, the current preset, the
/// undo switch, the parameter-names export and the descriptor queries by name. BaseController
/// implements it. Message thread unless said otherwise.
class IBaseController
{
public:
    virtual ~IBaseController() = default;

    /// Derives the resource file paths (parameters, actions, controllers, GUI, accessibility)
    /// from the base name of the plug-in file.
    virtual void SetResourceFileNames(const std::string& name) = 0;

    //--- GUI
    /// Builds the main GUI into a new root; `check` turns on the letter-case check of resource
    /// paths for this build. False (logged) when the layout is missing or does not build.
    virtual bool LoadGui(bool check) = 0;
    /// Builds the open editor again; the view's answer, 0 without a view.
    virtual uint32_t RebuildEditor() = 0;
    /// Slot 0's GUI builder; null before the GUI is loaded.
    virtual JucedUIBuilder* GetMainUIBuilder() const = 0;
    /// A slot's GUI builder; throws std::runtime_error naming the slot when it has none.
    virtual JucedUIBuilder& GetSlotUIBuilder(uint32_t slot) const = 0;
    /// The content loader of slot 0's instrument; null before initialise.
    virtual ContentLoader* GetContentLoader() const = 0;
    /// Unloads and loads a part's GUI after its instrument changed.
    virtual void BuildSlotGui(uint32_t slot) = 0;
    /// Builds the GUI of instrument `name` into part `slot` (1 to 3); `light` builds it without
    /// its toolbars and settings panel. False when it did not build.
    virtual bool LoadSlotGui(uint32_t slot, const std::string& name, bool light, bool check) = 0;
    /// Takes a part's GUI down again; `reset` also forgets the part's instrument name.
    virtual bool UnloadSlotGui(uint32_t slot, bool reset) = 0;

    //--- Presets and state
    /// Applies a preset record as the plug-in state (reserved entries are consumed); the preset
    /// manager's load answer, 0 when nothing was applied.
    virtual int32_t setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified) = 0;
    /// The preset manager's current preset, a default record without preset manager.
    virtual JuceKorvaneLib::PresetData GetCurrentPresetData() = 0;
    /// A flag of the controller that is true from its construction.
    virtual bool GetControllerFlag() const = 0;
    /// True once after each audio block processed since the last call. Any thread.
    virtual bool TestAndClearProcessFlag() = 0;

    //--- Undo
    /// Turns recording into the undo history on or off; turning it off with `clear` empties it.
    virtual void SetUndoEnabled(bool enabled, bool clear) = 0;
    virtual bool IsUndoEnabled() const = 0;

    //--- Exports and small services
    /// Writes the "_ParamNames.xml" file of a slot's instrument (empty path: on the desktop).
    virtual bool ExportParamNames(const std::string& path, uint32_t slot) = 0;
    /// Sets the mono switches of slot 0's instrument; false when it has none of them.
    virtual bool SetMono(bool inputMono, bool outputMono) = 0;
    /// Puts the MIDI-controller choice back to its first entry.
    virtual void ResetMidiController() = 0;

    //--- Descriptor queries by parameter name (false for an unknown name)
    virtual bool ParamNameExists(uint32_t instrumentId, const std::string& name) const = 0;
    virtual bool IsParamOptimizeSaveByName(uint32_t instrumentId, const std::string& name,
                                           float& defaultValue) const = 0;
    virtual bool IsParamSavedInStateByName(uint32_t instrumentId, const std::string& name,
                                           float& defaultValue) const = 0;
    virtual bool IsParamSavedInPresetByName(uint32_t instrumentId, const std::string& name,
                                            float& defaultValue) const = 0;
    virtual bool IsParamResetOnLoadByName(uint32_t instrumentId, const std::string& name) const = 0;

    //--- Slot capabilities the preset side asks about; every slot is able unless a product
    //--- controller says otherwise.
    virtual bool SlotQueryA() const { return true; }
    virtual bool SlotQueryB() const { return true; }
    virtual bool SlotQueryC() const { return true; }
    virtual bool SlotQueryD() const { return true; }
};
} // namespace Korvane::WrapperLib
