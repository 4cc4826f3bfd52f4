#include "GUI/JucedUIBuilder.h"
#include "VST3/collaborators/DeveloperMode.h"

#include "GUI/EditorHardwareDisplay.h"
#include "lookandfeel/AColour.h"
#include <Utils/XMLUtils.h>
#include "GUI/JucedGuiParamController.h"
#include "Macros/MacroContentPanel.h"
#include "Macros/MappingWidgetNames.h"
#include "Macros/ParamSelector.h"
#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/controller/BaseController.h"
#include "VST3/host/EngineValueStreams.h"

#include "DeclarativeUI/AFont.h"
#include "images/KorvaneImageManager.h"

#include <AtomicFile.h>
#include <PathFunctions.h>

#include <iomanip>
#include <sstream>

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

std::unique_ptr<JucedUIBuilder::SmartComponent> JucedUIBuilder::CreateExtraWidget(const Node& node,
                                                                                 const std::string& title)
{
    const std::string element = node.name() != nullptr ? std::string(node.name(), node.name_size()) : std::string();
    if (element == EditorHardwareDisplay::kElement && mController != nullptr && mSlot == 0)
    {
        const auto* active = XMLUtils::FindAttributeWithFallback("color-active", &node, nullptr);
        return std::make_unique<EditorHardwareDisplay>(
            title, *mController,
            active != nullptr ? JuceKorvaneLib::AColour::GetColourFromAttribute(active, GetShared()) : juce::Colour(0xFF3A7BD5));
    }
    if (mMappingManager == nullptr)
        return nullptr;
    if (element == MappingWidgetNames::kParamSelectorElement)
        return ParamSelector::Create(node, title, *mMappingManager, *this);
    if (element == MappingWidgetNames::kMacroContentPanelElement)
        return std::make_unique<MacroContentPanel>(title, *mMappingManager);
    return nullptr;
}

std::unique_ptr<JucedUIBuilder::SmartComponent> JucedUIBuilder::CreateCustomComponent(const Node& node,
                                                                                      const std::string& title)
{
    if (auto widget = CreateExtraWidget(node, title))
        return widget;
    return UIBuilder::CreateCustomComponent(node, title);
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
    mValueStreams = controller != nullptr ? std::make_unique<EngineValueStreamRegistry>(*controller) : nullptr;
    mMappingManager = mappingManager;
    mSlot = slot;
}

std::unique_ptr<IParameterController> JucedUIBuilder::CreateParamController(uint32_t paramId, SmartComponent*,
                                                                            IViewControlled* view)
{
    auto controller = std::make_unique<JucedGuiParamController>(mController, paramId, view, mMappingManager);
    controller->SubscribeToAssignmentParams();
    return controller;
}

JuceKorvaneLib::DeclarativeUI::IValueStreamSource* JucedUIBuilder::GetValueStreams() { return mValueStreams.get(); }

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
    {
        internal = InternalParamIds::IsInternalParam(id);
        return id;
    }
    if (auto reserved = mController->GetReservedParamId(mSlot, parameterName))
    {
        internal = InternalParamIds::IsInternalParam(*reserved);
        return *reserved;
    }
    // A number names the id itself.
    const uint32_t numeric = UIBuilder::GetParamIdFromName(componentName, parameterName, internal);
    if (numeric == 0xFFFFFFFFu)
    {
        // With strict names, a layout naming a parameter the slot's instrument lacks does not build.
        if ((GetGuiMode() & kStrictParameterNames) != 0)
            throw CException(std::string(internalAsked ? "Internal" : "Vst") + " Parameter (name:" + parameterName
                                 + ",idx:-1) not defined for component " + componentName,
                             "JucedUIBuilder", 54);
        KLOG("gui", kLogWarning, "Component ", componentName, ": no parameter named ", parameterName);
    }
    return numeric;
}
bool JucedUIBuilder::DumpParameterInfos(bool includeMidiHelpers, const std::string& path)
{
    if (mController == nullptr)
        return false;
    std::string target = path;
    if (target.empty())
        target = DeveloperDesktopFile("param.txt", "parameter listing");
    if (target.empty())
        return false;
    KLOG("gui", kLogNotice, "Parameters Infos");
    std::ostringstream text;
    text << std::left;
    const uint32_t slotBase = mSlot * kSlotIdStride;
    auto entry = [&](const ParamDescriptor& descriptor, uint32_t id) {
        const BaseParameter* parameter = mController->FindParamInterface(id + slotBase);
        const float value = parameter != nullptr && parameter->GetValue().IsFloat() ? parameter->GetValue().GetFloat() : 0.0f;
        text << "Param: " << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6) << static_cast<int32_t>(id)
             << " - Val: " << std::setw(6) << value << "\n";
        for (const std::string& item : descriptor.GetItems())
            text << " ---- " << item << "\n";
    };
    if (const ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(mController->GetSlotInstrument(mSlot)))
    {
        for (std::size_t i = 0; i < table->mVstParamDescriptors.size(); ++i)
        {
            const ParamDescriptor& descriptor = table->mVstParamDescriptors[i];
            if (includeMidiHelpers || descriptor.mName.find("MIDI CC helper ") == std::string::npos)
                entry(descriptor, static_cast<uint32_t>(i));
        }
        for (std::size_t i = 0; i < table->mInternalParamDescriptors.size(); ++i)
            entry(table->mInternalParamDescriptors[i], static_cast<uint32_t>(i) | InternalParamIds::kInternalFlag);
    }
    const bool written = WriteFileAtomically(target, text.str());
    KLOG("gui", kLogNotice, "Parameters Infos Done");
    return written;
}
} // namespace Korvane::WrapperLib
