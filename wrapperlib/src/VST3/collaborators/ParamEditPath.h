#pragma once
// The path of one edit of a parameter value through the controller: what it checks, marks,
// derives and hands on, step by step.

#include "Params/ParamValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
}

namespace Korvane::WrapperLib
{
class BaseParameter;
struct ParamDescriptor;

/// What the edit path reaches of its controller, handed to it at construction (the controller's
/// side implements it; tests give a fake).
class ParamEditHost
{
public:
    virtual ~ParamEditHost() = default;

    //--- The controller
    virtual bool IsInitialized() const = 0;
    /// Whether initialise is under way.
    virtual bool IsInitializing() const = 0;
    virtual bool IsTerminating() const = 0;
    virtual int32_t GetHostCategory() const = 0;
    /// Whether any slot's view is being rebuilt.
    virtual bool IsAnyViewRebuilding() const = 0;
    /// Whether an edit may mark the current preset modified now: there is a preset manager and
    /// it loads no preset.
    virtual bool CanMarkPresetModified() const = 0;
    /// Marks the element `id` of `slot` in the current preset modified.
    virtual void MarkPresetElementModified(uint32_t id, uint32_t slot) = 0;

    //--- Parameters
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, float value) = 0;
    virtual void GetLinkedParamValues(uint32_t id, float value, std::vector<std::pair<uint32_t, float>>& linked) = 0;
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    virtual std::optional<uint32_t> FindParamId(const std::string& name) const = 0;
    /// Tells the listeners of `id` in the live set.
    virtual void NotifyListeners(uint32_t id, const ParamValue& value, int origin) = 0;
    virtual void RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& newValue, bool force) = 0;
    virtual void ReportSlotTransfers(uint32_t id, const ParamDescriptor& descriptor) = 0;
    /// The mapping manager follows an applied value (it may throw).
    virtual void OnParamValueApplied(int32_t origin, uint32_t id, const ParamDescriptor& descriptor,
                                     const ParamValue& applied) = 0;
    virtual void StoreParamValuesInSlotState(uint32_t slot, uint32_t id) = 0;

    //--- Handing on
    /// Opens a gesture of `id` at the host; false when none was opened.
    virtual bool OpenGesture(uint32_t id) = 0;
    virtual void CloseGesture(uint32_t id) = 0;
    /// The processors take their values of `id` again once they have the host's edit of it, to
    /// `value` (nothing while no processor runs).
    virtual void ExpectHostEdit(uint32_t id, float value) = 0;
    virtual void PerformHostEdit(uint32_t id, const ParamValue& value) = 0;
    virtual ParamValue GetValueForProcessor(uint32_t id, const ParamValue& value) const = 0;
    virtual bool SendParamDataToProcessor(uint32_t id, const ParamValue& value) = 0;
};

/// Applies one edit of a parameter value for its controller (BaseController::ApplyParamValue).
///
/// Invariant: an edit is refused (nothing stored, marked or handed on) when its kind or size does
/// not fit the parameter's descriptor or a float is not finite; an accepted edit is stored, its
/// linked values follow, and it is handed on at most once, numbered: to the host as its edit for
/// a host parameter of slot 0, else straight to the processors. While the host's own edit of a
/// parameter is applied, and only then, that parameter is the host edit mark (edits applied within
/// it leave the outer mark), and the processors' read-backs of it wait for the host's hand-over of
/// that value (ParamEditStamps). Message thread only.
class ParamEditPath
{
public:
    explicit ParamEditPath(ParamEditHost& host) : mHost(host) {}
    ParamEditPath(const ParamEditPath&) = delete;
    ParamEditPath& operator=(const ParamEditPath&) = delete;

    /// Applies `value` of `id` (in `slot`) with `origin` (a ParamChangeOrigin). False when it was
    /// refused, or for origin kOriginNotify, which only tells the listeners.
    bool Apply(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter* parameter, uint32_t slot);

    /// The parameter whose host edit is being applied, -1 when none.
    int32_t GetHostEditMark() const { return mHostEditMark; }
    /// Whether the host's edit of `id` is being applied, so that what the listeners report of `id`
    /// now is that edit's echo. Message thread only (checked: logged and false elsewhere).
    bool IsApplyingHostEdit(uint32_t id) const;
    /// Forgets the mark (the controller terminates).
    void Reset() { mHostEditMark = -1; }

private:
    class HostEditScope;
    class SingleEditGesture;

    /// Whether the value's kind and size fit the descriptor and a float is finite.
    static bool Fits(const ParamValue& value, const ParamDescriptor& descriptor);
    /// The preset element of `id` is marked modified when an edit of this origin changes it.
    void MarkModified(uint32_t origin, uint32_t id, const ParamValue& value, const BaseParameter& parameter,
                      const ParamDescriptor& descriptor, uint32_t slot);
    /// Stores the value and applies the values linked to it.
    void Store(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter& parameter);
    /// A user's change of slot 0's MIDI channel silences what the old channel left sounding.
    void SilenceOldChannel(uint32_t origin, uint32_t id, uint32_t slot);
    /// The mapping manager follows the sources, macros and role parameters.
    void FollowMappings(uint32_t origin, uint32_t id, const BaseParameter& parameter, const ParamDescriptor& descriptor);
    /// Hands the stored value on to the host or the processors when the origin sends.
    void HandOn(uint32_t origin, uint32_t id, const BaseParameter& parameter, const ParamDescriptor& descriptor,
                uint32_t slot);

    ParamEditHost& mHost;
    /// The parameter whose host edit is being applied, -1 when none.
    int32_t mHostEditMark = -1;
};
} // namespace Korvane::WrapperLib
