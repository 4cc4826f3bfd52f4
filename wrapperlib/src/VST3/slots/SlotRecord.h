#pragma once
// The parameters and set-up of one slot of a plug-in instance.

#include "Params/InternalParam.h"
#include "Params/Preferences.h"
#include "Params/VstParam.h"
#include "VST3/keyboard/ReservedParamNames.h"
#include "actions/SlotParamActions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{
/// The values of one slot's parameters, copied on the message thread: what another thread may
/// read of the live set, which the message thread goes on writing.
struct SlotValues
{
    uint32_t mInstrumentId = 0;
    std::vector<ParamValue> mInternal;
    std::vector<ParamValue> mVst;
};

/// One slot: its instrument, its host parameters (owned by the controller's parameter
/// container) and its internal parameters (owned here).
struct SlotRecord
{
    uint32_t mInstrumentId = 0;
    /// Indexed by the parameter's index in the slot.
    std::vector<VstParam*> mVstParameters;
    /// The host parameters that no parameter container owns (slots other than 0).
    std::vector<Steinberg::IPtr<VstParam>> mOwnedVstParameters;
    std::vector<std::unique_ptr<InternalParam>> mInternalParameters;
    /// The parameter actions built from the instrument's actions file (they listen to the
    /// parameters above, so they go first).
    SlotParamActions mActions;
    /// The slot's state parameters kept from one session to the next.
    Preferences mPreferences;
    bool mNeedsRefresh = false;
    /// A new processor instance for the slot waits in the processor manager's pending list.
    bool mProcessorWaiting = false;
    /// The mapping manager's background configuration of the slot is to be taken over.
    bool mTakeMappingConfig = false;
    /// Set while the editor rebuilds the slot's view.
    bool mViewRebuilding = false;
    /// Set by the last instrument load: the instrument changed or processors were running; the
    /// instrument changed.
    bool mInstrumentOrProcessorsChanged = false;
    bool mInstrumentChanged = false;
    /// The reserved names resolved for this slot's instrument.
    ReservedParamIds mReservedIds;
    /// The host MIDI controllers (pitch bend, aftertouch, the VST3 controller numbers) that the
    /// slot's instrument takes as parameters: per controller name, its id in the slot or none.
    std::array<uint32_t, 14> mVst3ControllerBindings {kNoParamId, kNoParamId, kNoParamId, kNoParamId, kNoParamId,
                                                     kNoParamId, kNoParamId, kNoParamId, kNoParamId, kNoParamId,
                                                     kNoParamId, kNoParamId, kNoParamId, kNoParamId};

    void Clear()
    {
        mActions.Clear();
        mVstParameters.clear();
        mOwnedVstParameters.clear();
        mInternalParameters.clear();
        mInstrumentId = 0;
        ClearFlagsAndIds();
    }
    /// Clear but for the parameter lists that the host reads of a live record (mVstParameters,
    /// mInternalParameters) and the instrument, which their owner clears under its lock.
    void ClearSetUp()
    {
        mActions.Clear();
        mOwnedVstParameters.clear();
        ClearFlagsAndIds();
    }

private:
    void ClearFlagsAndIds()
    {
        mNeedsRefresh = false;
        mProcessorWaiting = false;
        mTakeMappingConfig = false;
        mViewRebuilding = false;
        mInstrumentOrProcessorsChanged = false;
        mInstrumentChanged = false;
        mReservedIds.Clear();
        mVst3ControllerBindings.fill(kNoParamId);
    }
};
} // namespace Korvane::WrapperLib
