#pragma once
// The path of one edit of a parameter value through the controller: what it checks, marks,
// derives and hands on, step by step.

#include "Params/ParamValue.h"

#include <cstdint>

namespace Korvane::WrapperLib
{
class BaseController;
class BaseParameter;
struct ParamDescriptor;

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
    explicit ParamEditPath(BaseController& controller) : mController(controller) {}
    ParamEditPath(const ParamEditPath&) = delete;
    ParamEditPath& operator=(const ParamEditPath&) = delete;

    /// Applies `value` of `id` (in `slot`) with `origin` (a ParamChangeOrigin). False when it was
    /// refused, or for origin kOriginNotify, which only tells the listeners.
    bool Apply(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter* parameter, uint32_t slot);

    /// The parameter whose host edit is being applied, -1 when none.
    int32_t GetHostEditMark() const { return mHostEditMark; }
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

    BaseController& mController;
    /// The parameter whose host edit is being applied, -1 when none.
    int32_t mHostEditMark = -1;
};
} // namespace Korvane::WrapperLib
