#pragma once
// The controller's reactions to its reserved parameters: the keyboard's controls, the editor
// switches, the MIDI and MPE settings and the key lights.

#include "Params/ParamValue.h"
#include "VST3/ReservedReactionState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class BaseController;
struct SlotRecord;

/// The reactions of one controller to the changes of its slot-0 parameters that have a
/// reserved name, and the state they keep between changes (ReservedReactionState).
///
/// Invariant: a change gets at most one reaction, that of the first row its id matches; a
/// notification (origin 6) gets none, and while MIDI learn is on only the controller-model
/// choice acts. The controller listens to every reserved parameter its slot-0 record's
/// instrument has (each block with all its ids) and to no parameter of the instrument the record
/// held before; the names are resolved once per instrument. Message thread.
class ReservedReactions
{
public:
    explicit ReservedReactions(BaseController& controller) : mController(controller) {}
    ReservedReactions(const ReservedReactions&) = delete;
    ReservedReactions& operator=(const ReservedReactions&) = delete;

    /// Listens to the reserved parameters of slot 0's record (live or background) instead of
    /// those of its previous instrument.
    void Listen(SlotRecord& record);
    /// A change of a reserved parameter of slot 0.
    void React(uint32_t id, const ParamValue& value, int32_t origin);
    ReservedReactionState& State() const { return mState; }
    /// Entry index of a normalised value over `count` entries (clamped; 0 for none).
    static int32_t EntryIndex(float value, std::size_t count);
    /// The browser of the preset manager, ready for hardware browsing: its announcements reach the
    /// screen reader through the controller, and a pending initialisation is completed. Null (logged
    /// with `where`) when the manager has no browser controller yet: the keyboard's reactions run in
    /// parameter callbacks, which nothing may leave with an exception.
    static JuceKorvaneLib::PresetBrowserController* ReadyBrowser(JuceKorvaneLib::IPresetManager& manager,
                                                                 const std::function<void(const std::string&)>& announce,
                                                                 const char* where);

private:
    void SelectControllerModel(uint32_t id, float value, int32_t origin);
    void HandleSaveButton(float value, int32_t origin);
    void SendKeyLightColours(const ReservedNameIds& ids, const std::string& changed);
    void SelectPresetByTimeoutControl(uint32_t id, float value);
    /// The browsing rows that act on the preset browser directly.
    void HandleBrowsingControl(const std::string& name, uint32_t id, float value);
    void HandleOctaveButton(const std::string& name);
    void HandlePartButton(int32_t button, float value);
    void HandlePartTabButton(float value);

    BaseController& mController;
    mutable ReservedReactionState mState;
};
} // namespace Korvane::WrapperLib
