// The parameters-modifier services of the controller that the preset manager uses beside the
// slot switch-over: the slot tables of the state and the MIDI controller model's name.

#include "VST3/BaseController.h"

#include <stdexcept>

namespace Korvane::WrapperLib
{
void BaseController::SwapSlotTables(uint32_t slot, int32_t flag)
{
    WrapperLib::SwapSlotTables(mCurrentSlotTables, mStoredSlotTables, slot, flag);
}

void BaseController::SetMidiControllerName(const std::string& name)
{
    mSettings["MidiController"] = name;
    if (mPresetManager != nullptr && mPresetManager->FindPresetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
}
} // namespace Korvane::WrapperLib
