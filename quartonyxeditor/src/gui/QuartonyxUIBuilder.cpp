#include "gui/QuartonyxUIBuilder.h"

#include "firmware/FirmwareUpdaterComponent.h"
#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"

namespace Korvane::QuartonyxEditor
{
QuartonyxUIBuilder::QuartonyxUIBuilder(JuceKorvaneLib::IPresetManager* presetManager,
                                       JuceKorvaneLib::IMidiAssignmentManager* midiManager, SmartComponent* root,
                                       int slotIndex, QuartonyxHardwareController* memory)
    : JucedUIBuilder(presetManager, midiManager, root, slotIndex), mMemory(memory)
{
}

QuartonyxUIBuilder::~QuartonyxUIBuilder()
{
    // The components go with the old GUI: the librarian must not keep pointing at them.
    if (mMemory == nullptr)
        return;
    if (mBuiltList != nullptr && mMemory->GetHardwareList() == mBuiltList)
        mMemory->SetHardwareList(nullptr);
    if (mBuiltBar != nullptr && mMemory->GetProgressBar() == mBuiltBar)
        mMemory->SetProgressBar(nullptr);
}

std::unique_ptr<QuartonyxUIBuilder::SmartComponent> QuartonyxUIBuilder::CreateCustomComponent(const Node& node,
                                                                                              const std::string& title)
{
    const std::string element(node.name(), node.name_size());
    if (element == kHardwareListElement)
    {
        auto list = std::make_unique<QuartonyxHardwareComponentList>(title);
        mBuiltList = list.get();
        if (mMemory != nullptr)
        {
            mMemory->SetHardwareList(mBuiltList);
            mBuiltList->SetPlaylistController(mMemory);
        }
        return list;
    }
    if (element == kProgressBarElement)
    {
        auto bar = std::make_unique<ModalProgressBar>(title);
        mBuiltBar = bar.get();
        if (mMemory != nullptr)
            mMemory->SetProgressBar(mBuiltBar);
        return bar;
    }
    if (element == kFirmwareUpdaterElement)
        return std::make_unique<FirmwareUpdaterComponent>(title);
    return JucedUIBuilder::CreateCustomComponent(node, title);
}
} // namespace Korvane::QuartonyxEditor
