#include "GUI/JucedUIBuilder.h"

#include "GUI/JucedGuiParamController.h"
#include "Params/InternalParamIds.h"
#include "VST3/BaseController.h"

#include "DeclarativeUI/AFont.h"
#include "KorvaneImageManager.h"

#include <CException.h>
#include <CLog.h>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

JucedUIBuilder::JucedUIBuilder(JuceKorvaneLib::IPresetManager* presetManager,
                               JuceKorvaneLib::IMidiAssignmentManager* midiManager, SmartComponent* root,
                               int slotIndex)
    : UIBuilder(presetManager, midiManager, root, slotIndex), mSlot(static_cast<uint32_t>(slotIndex))
{
}

JucedUIBuilder::~JucedUIBuilder() = default;

JucedUIBuilder::ResourceCaseCheck::ResourceCaseCheck(bool on)
{
    JuceKorvaneLib::KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(on);
    JuceKorvaneLib::AFont::GetInstance()->SetCaseCheckEnabled(on);
}

JucedUIBuilder::ResourceCaseCheck::~ResourceCaseCheck()
{
    try
    {
        JuceKorvaneLib::KorvaneImageManager::GetInstance()->SetCaseCheckEnabled(false);
        JuceKorvaneLib::AFont::GetInstance()->SetCaseCheckEnabled(false);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "The letter-case check of resources could not be switched off: ", e.what());
    }
}

bool JucedUIBuilder::BuildUIFromXML(const std::string& layoutPath, const Node* componentsNode)
{
    if (mViewComponent != nullptr)
        mShared.mComponents["View Component"] = mViewComponent;
    return UIBuilder::BuildUIFromXML(layoutPath, componentsNode);
}

void JucedUIBuilder::SetController(BaseController* controller, ParamMappingMgr* mappingManager, uint32_t slot)
{
    mController = controller;
    mMappingManager = mappingManager;
    mSlot = slot;
}

std::unique_ptr<IParameterController> JucedUIBuilder::CreateParamController(uint32_t paramId, SmartComponent*,
                                                                            IViewControlled* view)
{
    return std::make_unique<JucedGuiParamController>(mController, paramId, view);
}

void JucedUIBuilder::RetargetParamController(IParameterController* controller, uint32_t paramId)
{
    if (auto* juced = dynamic_cast<JucedGuiParamController*>(controller))
        juced->Retarget(paramId);
    else if (controller != nullptr)
        controller->SetParamId(paramId);
}

uint32_t JucedUIBuilder::GetParamIdFromName(const std::string& componentName, const std::string& parameterName,
                                            bool& internal)
{
    const bool internalAsked = internal;
    internal = false;
    if (mController == nullptr)
        return UIBuilder::GetParamIdFromName(componentName, parameterName, internal);
    const uint32_t id = mController->GetFunParamNameToId(mSlot)(parameterName);
    if (id != kNoParamId)
        return id;
    if (auto reserved = mController->GetReservedParamId(mSlot, parameterName))
    {
        internal = InternalParamIds::IsInternalParam(*reserved);
        return *reserved;
    }
    // A number names the id itself.
    const uint32_t numeric = UIBuilder::GetParamIdFromName(componentName, parameterName, internal);
    if (numeric == 0xFFFFFFFFu)
    {
        if ((GetGuiMode() & kStrictParameterNames) != 0)
            KORVANE_THROW(std::string(internalAsked ? "Internal" : "Vst") + " Parameter (name:" + parameterName
                          + ",idx:-1) not defined for component " + componentName);
        KLOG("gui", kLogWarning, "Component ", componentName, ": no parameter named ", parameterName);
    }
    return numeric;
}
} // namespace Korvane::WrapperLib
