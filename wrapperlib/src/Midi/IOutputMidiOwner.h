#pragma once
// What the MIDI output manager needs of the plug-in controller that owns it.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
class IParamListener;
class ParamInterface;
struct ParamDescriptor;

/// The owner of an OutputMidiManager. The signatures of the parameter operations are those of
/// IParamManager, so that one controller override serves both. Message thread unless noted.
class IOutputMidiOwner
{
public:
    virtual ~IOutputMidiOwner() = default;

    /// The descriptor of a parameter id; a fallback descriptor for an unknown id. Any thread
    /// while the descriptors are not being rebuilt.
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    /// Registers the listener for the id; throws std::out_of_range for an unknown id.
    virtual ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) = 0;
    /// The parameter object of an id, or null.
    virtual ParamInterface* GetParamInterface(uint32_t id) = 0;
    /// Message thread only: the owner is applying the host's edit of `id`; what its listeners
    /// report of `id` now is the echo of that edit.
    virtual bool IsApplyingHostEdit(uint32_t id) const = 0;
    /// Message thread only: an undo or redo step is setting `id`; what its listeners report of
    /// `id` now is the user's edit given back or again. None by default.
    virtual bool IsApplyingUndoStep(uint32_t id) const
    {
        (void)id;
        return false;
    }
    /// The controller name stored by the last selection ("MidiController" preference), or empty.
    virtual std::string GetMidiControllerPreference() const = 0;
    /// The current controller definition changed (stores the preference, informs the keyboard
    /// output).
    virtual void MidiControllerChanged(const std::string& name) = 0;
};
} // namespace Korvane::WrapperLib
