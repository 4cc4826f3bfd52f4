#pragma once
// What the owners of a modulation editor and the modulation drop targets call on the editor.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace Korvane::JuceKorvaneLib
{
class ModulationDragDest;

/// A modulation editor opened by hovering the component that owns it (a source or a
/// destination). Message thread only.
class IModulationEditor
{
public:
    /// The component that opens an editor.
    class OwnerComp
    {
    public:
        virtual ~OwnerComp() = default;
        virtual bool IsOwnerHovered() = 0;
        /// A source index for a source, a destination index for a destination.
        virtual uint32_t GetOwnerIndex() = 0;
        /// The owner's bounds in the coordinates of its editor's parent.
        virtual juce::Rectangle<int> GetOwnerBounds() = 0;
    };

    virtual ~IModulationEditor() = default;

    /// The editor's component (its parent gives the coordinates of owner bounds).
    virtual juce::Component* GetEditorComponent() = 0;
    /// Makes `owner` the editor's owner with its index and bounds.
    virtual void SetOwner(OwnerComp* owner, uint32_t index, juce::Rectangle<int> ownerBounds) = 0;
    /// The mouse entered an owner: the close check stops, the owner becomes current and the
    /// editor opens 50 ms later if the owner or the editor is still hovered.
    virtual void OwnerEntered(OwnerComp& owner) = 0;
    /// The mouse left the owner: the pending opening stops and the editor closes 50 ms later
    /// unless the owner or the editor is hovered again.
    virtual void OwnerLeft() = 0;
    /// Rebuilds the content for the current owner and index and opens it, or closes the editor
    /// when there is nothing to show.
    virtual void RefreshAndShow() = 0;
    virtual void CloseEditor() = 0;
};

/// The editor of the sources that reach one destination, as the drop targets use it: a source
/// dragged onto a destination is assigned for a trial (the preview), kept on a drop and taken
/// back when the drag leaves.
class ISourceEditor : public virtual IModulationEditor
{
public:
    /// Re-reads which sources reach the current destination.
    virtual void RebuildShownAmounts() = 0;
    /// Whether a shown amount comes from the source.
    virtual bool HasShownAmountOfSource(uint32_t source) = 0;
    /// Assigns the source to the destination; the amount parameter id, nothing when refused.
    virtual std::optional<int32_t> AssignSource(uint32_t source, uint32_t destination) = 0;
    virtual void UnassignSource(int32_t amountId) = 0;
    /// The trial assignment of a dragged source; nothing when none is pending.
    virtual std::optional<int32_t> GetPreviewAmount() const = 0;
    virtual void SetPreviewAmount(std::optional<int32_t> amountId) = 0;
    /// Ends the display of the edited amount on the owner.
    virtual void HideAmountOnOwner() = 0;
    /// Keeps the drop target among those that display the destination.
    virtual void RegisterDestination(uint32_t destination, ModulationDragDest* target) = 0;
    /// Forgets the drop target everywhere (a target that goes calls it).
    virtual void UnregisterDestination(ModulationDragDest* target) { (void)target; }
    /// The drag that made the target's trial ended without leaving or dropping: the trial is
    /// taken back and its gesture ended.
    virtual void CancelTrial(ModulationDragDest* target) { (void)target; }
};
} // namespace Korvane::JuceKorvaneLib
