// The parameters-modifier services of the controller that the preset manager uses beside the
// slot switch-over: the slot records of the set in use, the slot tables of the state and the
// MIDI controller model's name.

#include "VST3/controller/BaseController.h"

#include "PresetBrowser/controller/PresetBrowserController.h"

#include <stdexcept>

namespace Korvane::WrapperLib
{
namespace
{
/// True while the preset loader fills the alternate slot records (a preset manager that uses
/// them, its loader in mode 1): the slot queries of the loader then answer from that set.
bool LoaderFillsAlternateRecords(const JuceKorvaneLib::IPresetManager* manager)
{
    return manager != nullptr && manager->UsesAlternateSlotRecords() && manager->GetLoaderMode() == 1;
}
} // namespace

const SlotRecord& IParametersModifier::GetEmptySlotRecord()
{
    static const SlotRecord empty;
    return empty;
}

int32_t BaseController::GetPresetLoaderMode() const
{
    if (mPresetManager == nullptr || !mPresetManager->UsesAlternateSlotRecords())
        return 0;
    return mPresetManager->GetLoaderMode();
}

const SlotRecord& BaseController::GetSlotRecord(uint32_t slot, bool& hasInstrument) const
{
    const SlotRecord& record = slot >= kSlotCount    ? GetEmptySlotRecord()
                               : LoaderFillsAlternateRecords(mPresetManager.get()) ? mBackgroundSlots[slot]
                                                            : mSlots[slot];
    hasInstrument = record.mInstrumentId != 0;
    return record;
}

SlotParamContext BaseController::GetSlotParamContext(uint32_t slot)
{
    SlotParamContext context;
    context.mOwner = this;
    context.mSlot = slot;
    if (slot >= kSlotCount)
        return context;
    context.mAlternate = LoaderFillsAlternateRecords(mPresetManager.get());
    context.mRecord = context.mAlternate ? &mBackgroundSlots[slot] : &mSlots[slot];
    if (slot == 0)
        context.mParameters = context.mAlternate ? &mBackgroundParameters : &parameters;
    return context;
}

void BaseController::SwapSlotTables(uint32_t slot, int32_t flag)
{
    WrapperLib::SwapSlotTables(mCurrentSlotTables, mStoredSlotTables, slot, flag);
}

// Keeps the MIDI controller model's name in the settings ("MidiController"), ends the
// preset browser's keyboard browsing session and tells the controller-keyboard output.
// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" while
// the preset manager has no browser controller.
void BaseController::SetMidiControllerName(const std::string& name)
{
    mSettings["MidiController"] = name;
    if (mPresetManager != nullptr)
    {
        // Another controller model: a browsing session of the previous one ends here.
        JuceKorvaneLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
        if (auto* browsing = browser.GetKeyboardBrowsingState())
        {
            browsing->mSelection = -1;
            browser.CloseKeyboardBrowsingState();
        }
    }
    if (mOutputHWManager != nullptr)
        mOutputHWManager->BuildSysexBrowser(name);
}
} // namespace Korvane::WrapperLib
