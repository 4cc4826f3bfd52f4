#pragma once
// The assignment overlay of one parameter entry of a widget: what MIDI learn, macro mapping and
// parameter transfer show over the widget.

#include <cstdint>
#include <utility>

namespace juce
{
class Graphics;
}

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IParameterController;
class SmartComponent;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;

/// Holds, for one parameter of one widget, the static capabilities (MIDI-assignable, mapping
/// source, mapping target, transfer-assignable), the shown CC assignment and the marks of the
/// assignment modes, and paints the coloured overlay. The marks come from the editor's internal
/// assignment parameters through the entry's parameter controller; each setter stores its mark
/// and repaints the widget only when the matching capability is there. Moving the object keeps
/// the controller's back-pointer on it. Message thread only.
class MidiAssignable
{
public:
    static constexpr uint32_t kNoOverlayColour = 0x00FFFFFFu;
    static constexpr uint32_t kAssignableColour = 0x808A2BE2u; // blue-violet, half transparent
    static constexpr uint32_t kAssignedColour = 0x80FF0000u;   // red, half transparent
    static constexpr uint32_t kSelectionColour = 0xFF000000u;  // black outline

    MidiAssignable() = default;
    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;
    MidiAssignable(MidiAssignable&& other) noexcept;
    MidiAssignable& operator=(MidiAssignable&& other) noexcept;
    virtual ~MidiAssignable();

    /// Stores the assignment manager (may be null) and the widget that is painted and repainted,
    /// then attaches `controller` when there is one. Throws CException for a null parent.
    void Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* parent,
              DeclarativeUI::IParameterController* controller);
    /// Attaches a new or re-targeted controller (null: none): derives the capabilities from it,
    /// shows its current CC assignment (an exclusive one first) and clears the selection and
    /// target marks.
    void SetParamController(DeclarativeUI::IParameterController* controller);
    DeclarativeUI::IParameterController* GetParamController() const { return mParamController; }

    bool IsMidiAssignable() const { return mMidiAssignable; }
    bool IsMappable() const { return mMappable; }
    bool IsMacroAssignable() const { return mMacroAssignable; }
    bool IsTransferAssignable() const { return mTransferAssignable; }

    /// Marks of MIDI learn: learn mode and the assignment need the MIDI-assignable capability,
    /// the selection MIDI-assignable or mapping source.
    void SetLearnMode(bool on);
    void SetSelected(bool selected);
    /// The shown assignment: controller number and channel (-1, -1: none).
    void SetAssignment(int32_t controller, int32_t channel);
    /// Marks of macro mapping: the mode needs mapping source or target; the others mapping target.
    void SetMapAssignMode(bool on);
    void SetMacroAssignMode(bool on);
    void SetMapAssignTarget(bool target);
    void SetMacroAssigned(bool assigned);
    /// Marks of parameter transfer (transfer-assignable only).
    void SetParamTransferAssignMode(bool on);
    void SetParamTransferTarget(bool target);

    bool IsLearnMode() const { return mLearnMode; }
    bool IsSelected() const { return mSelected; }
    std::pair<int32_t, int32_t> GetAssignment() const { return {mAssignedCC, mAssignedChannel}; }
    bool IsMapAssignMode() const { return mMapAssignMode; }
    bool IsMacroAssignMode() const { return mMacroAssignMode; }
    bool IsMapAssignTarget() const { return mIsMapAssignTarget; }
    bool IsMacroAssigned() const { return mMacroAssigned; }
    bool IsTransferAssignMode() const { return mTransferAssignMode; }
    bool IsTransferTarget() const { return mIsTransferTarget; }

    /// The overlay colour (ARGB) for the current marks; transparent white when nothing is shown
    /// or the widget or one of its ancestors is disabled.
    uint32_t GetOverlayColour() const;
    /// False when nothing is to be drawn; otherwise draws the selection outline where needed and
    /// leaves the overlay colour set on `g` for the widget to fill its shape with.
    bool PaintOverlay(juce::Graphics& g) const;

private:
    void RepaintParent() const;
    bool ParentChainEnabled() const;
    bool AnyModeOn() const { return mLearnMode || mMapAssignMode || mMacroAssignMode || mTransferAssignMode; }
    void TakeOver(MidiAssignable& other) noexcept;

    bool mMidiAssignable = false;
    bool mMappable = false;
    bool mMacroAssignable = false;
    bool mIsMapAssignTarget = false;
    bool mMacroAssigned = false;
    bool mTransferAssignable = false;
    bool mIsTransferTarget = false;
    IMidiAssignmentManager* mManager = nullptr;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    bool mSelected = false;
    bool mLearnMode = false;
    bool mMapAssignMode = false;
    bool mMacroAssignMode = false;
    bool mTransferAssignMode = false;
    int32_t mAssignedCC = -1;
    int32_t mAssignedChannel = -1;
    DeclarativeUI::IParameterController* mParamController = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
