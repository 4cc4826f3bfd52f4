#include "GUI/JucedGuiParamController.h"

#include "CLog.h"
#include <juce_core/juce_core.h>
#include "DeclarativeUI/IViewControlled.h"
#include "Params/BaseParameter.h"
#include "Params/IParamManager.h"
#include "Params/ParamDescriptor.h"

#include <stdexcept>

namespace Korvane::WrapperLib
{

JucedGuiParamController::JucedGuiParamController(IParamManager* paramManager, uint32_t paramId,
                                                 JuceKorvaneLib::DeclarativeUI::IViewControlled* view)
    : IParameterController(paramId), GuiParamController(paramManager, paramId, kGuiOrigin), mView(view)
{
    Retarget(paramId);
}

JucedGuiParamController::~JucedGuiParamController() = default;

void JucedGuiParamController::Retarget(uint32_t paramId)
{
    if (mParam != nullptr && mParamManager != nullptr)
        mParamManager->UnregisterController(GuiParamController::mParamId, this);
    mParam = nullptr;
    GuiParamController::mParamId = paramId;
    IParameterController::mParamId = paramId;
    if (paramId == 0xFFFFFFFFu || mParamManager == nullptr)
        return;
    try
    {
        mParam = mParamManager->AddParamListener(paramId, this);
    }
    catch (const std::out_of_range& e)
    {
        KLOG("gui", kLogError, "JucedGuiParamController: ", e.what());
    }
}

float JucedGuiParamController::GetValue() const
{
    if (mParam == nullptr)
        return 0.0f;
    const ParamValue& value = mParam->GetValue();
    return value.IsData() ? 0.0f : value.GetFloat();
}

bool JucedGuiParamController::IsDiscrete() const { return mParam != nullptr && mParam->IsDiscrete(); }

int JucedGuiParamController::GetNbDiscreteValues() const
{
    if (mParamManager == nullptr)
        return 0;
    const auto& descriptor = mParamManager->GetParamDescriptor(IParameterController::mParamId);
    return descriptor.mItemList != nullptr ? static_cast<int>(descriptor.mItemList->size()) : 0;
}

float JucedGuiParamController::GetDefaultValue() const { return mParam != nullptr ? mParam->GetDefaultValue() : 0.0f; }

int JucedGuiParamController::GetParamIndex() const
{
    return IParameterController::mParamId == 0xFFFFFFFFu ? -1
                                                          : static_cast<int>((IParameterController::mParamId & 0x7FFFFFFFu) % 1000000u);
}

std::string JucedGuiParamController::GetName() const { return mParam != nullptr ? mParam->GetName() : std::string(); }

std::string JucedGuiParamController::GetDisplayName() const
{
    if (mParamManager == nullptr)
        return GetName();
    const auto& descriptor = mParamManager->GetParamDescriptor(IParameterController::mParamId);
    return descriptor.mDisplayName.empty() ? GetName() : descriptor.mDisplayName;
}

std::string JucedGuiParamController::GetValueText() const
{
    const auto items = GetItemList();
    if (!items.empty())
    {
        const int count = static_cast<int>(items.size());
        const int index = std::min(count - 1, std::max(0, static_cast<int>(GetValue() * (count - 1) + 0.5f)));
        return items[static_cast<std::size_t>(index)];
    }
    return juce::String(GetValue(), 3).toStdString();
}

std::string JucedGuiParamController::GetDescription() const
{
    return mParamManager != nullptr ? mParamManager->GetParamDescriptor(IParameterController::mParamId).mTextDesc
                                    : std::string();
}

std::vector<std::string> JucedGuiParamController::GetItemList() const
{
    if (mParamManager == nullptr)
        return {};
    const auto& descriptor = mParamManager->GetParamDescriptor(IParameterController::mParamId);
    return descriptor.mItemList != nullptr ? *descriptor.mItemList : std::vector<std::string>();
}

std::size_t JucedGuiParamController::GetDataSize() const
{
    if (mParam == nullptr)
        return 0;
    const ParamValue& value = mParam->GetValue();
    return value.IsData() ? value.GetSize() : 0;
}

void JucedGuiParamController::SelectForAssignment(bool, bool) {}

void JucedGuiParamController::SetData(const void* data, std::size_t length, bool notify)
{
    ParamValue v(data, length);
    if (mParam != nullptr && mParamManager != nullptr
        && mParamManager->SetParamValue(kGuiOrigin, IParameterController::mParamId, v))
    {
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(IParameterController::mParamId);
        return;
    }
    if (auto* parameter = dynamic_cast<BaseParameter*>(mParam))
        parameter->SetValue(ParamValue(data, length), kGuiOrigin, notify ? kAlwaysNotify : kNeverNotify);
}

void JucedGuiParamController::SetValue(bool notify, float value)
{
    KLOG("gui", kLogInfo, "Gui change to ", value, " - update value for parameter ", GetName(),
         " id:", IParameterController::mParamId);
    // Through the controller: its listeners, the processors and the host hear the edit.
    ParamValue v(value);
    if (mParam != nullptr && mParamManager != nullptr
        && mParamManager->SetParamValue(kGuiOrigin, IParameterController::mParamId, v))
    {
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(IParameterController::mParamId);
        return;
    }
    if (auto* parameter = dynamic_cast<BaseParameter*>(mParam))
        parameter->SetValue(ParamValue(value), kGuiOrigin, notify ? kAlwaysNotify : kNeverNotify);
}

bool JucedGuiParamController::BeginEdit()
{
    if (mParam == nullptr || mParamManager == nullptr)
        return false;
    mParamManager->BeginParamEdit(kGuiOrigin, IParameterController::mParamId);
    return true;
}

bool JucedGuiParamController::EndEdit()
{
    if (mParam == nullptr || mParamManager == nullptr)
        return false;
    mParamManager->EndParamEdit(kGuiOrigin, IParameterController::mParamId);
    return true;
}

void JucedGuiParamController::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (origin == kModelValueOrigin && id == IParameterController::mParamId && origin != kGuiOrigin)
    {
        if (mView != nullptr)
            mView->ReceiveModelValue(id, value.IsData() ? 0.0f : value.GetFloat());
        return;
    }
    GuiParamController::onParamChanged(id, value, origin);
}

void JucedGuiParamController::OnParamValueChanged(const ParamValue&)
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(IParameterController::mParamId);
}

} // namespace Korvane::WrapperLib
