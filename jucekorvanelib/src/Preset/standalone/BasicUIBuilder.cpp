#include "Preset/standalone/BasicUIBuilder.h"

#include "CLog.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Preset/standalone/BasicParameters.h"
#include "Preset/standalone/BasicPresetManager.h"

#include <CException.h>

#include <iomanip>
#include <sstream>

namespace Korvane::JuceKorvaneLib
{
BasicUIBuilder::BasicUIBuilder(DeclarativeUI::SmartComponent* root, int slotIndex)
    : UIBuilder(&BasicPresetManager::GetInstance(), BasicMidiAssignmentManager::GetInstance(), root, slotIndex)
{
}

std::unique_ptr<DeclarativeUI::IParameterController>
BasicUIBuilder::CreateParamController(uint32_t paramId, DeclarativeUI::SmartComponent*, DeclarativeUI::IViewControlled* view)
{
    return std::make_unique<BasicParameterController>(paramId, view);
}

void BasicUIBuilder::RetargetParamController(DeclarativeUI::IParameterController* controller, uint32_t paramId)
{
    if (auto* basic = dynamic_cast<BasicParameterController*>(controller))
        basic->Retarget(paramId);
}

void BasicUIBuilder::DumpParameters(int)
{
    auto& store = BasicParametersDescriptors::GetInstance();
    for (const uint32_t id : store.GetIds())
    {
        const BasicParameterRecord& record = store.Get(id);
        std::ostringstream line;
        line << "Param: " << std::left << std::setw(20) << record.name << " - Id:" << std::setw(6) << id
             << " - Val: " << std::setw(6) << record.value;
        KLOG("gui", kLogNotice, line.str());
    }
}

uint32_t BasicUIBuilder::GetParamIdFromName(const std::string&, const std::string& parameterName, bool& internal)
{
    internal = false;
    auto& store = BasicParametersDescriptors::GetInstance();
    for (const uint32_t id : store.GetIds())
        if (store.Get(id).name == parameterName)
            return id;
    KLOG("gui", kLogError, "Param not found: ", parameterName);
    throw CException("Param not found: " + parameterName, "BasicModel", __LINE__);
}
} // namespace Korvane::JuceKorvaneLib
