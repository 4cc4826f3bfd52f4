#include "GUI/JucedGuiParamController.h"

#include "CLog.h"
#include <juce_core/juce_core.h>
#include "DeclarativeUI/IViewControlled.h"
#include "Params/BaseParameter.h"
#include "Params/IParamManager.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Korvane::WrapperLib
{

namespace
{
/// A new origin code for each controller, from kFirstGuiOrigin on (all of them count as the
/// user's edits for the controller).
int32_t NextGuiOrigin()
{
    static std::atomic<uint32_t> next {0};
    constexpr uint32_t span = 0x7FFFFFFFu - static_cast<uint32_t>(JucedGuiParamController::kFirstGuiOrigin);
    return JucedGuiParamController::kFirstGuiOrigin + static_cast<int32_t>(next.fetch_add(1) % span);
}
} // namespace

JucedGuiParamController::JucedGuiParamController(IParamManager* paramManager, uint32_t paramId,
                                                 JuceKorvaneLib::DeclarativeUI::IViewControlled* view)
    : IParameterController(paramId), GuiParamController(paramManager, paramId, NextGuiOrigin()), mView(view)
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

namespace
{
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", std::max(0, std::min(decimals, 9)), value);
    return text;
}

/// Decimals of a value shown without a precision of its own: fewer as the value grows.
int AutomaticDecimals(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude >= 100.0 ? 0 : magnitude >= 10.0 ? 1 : magnitude >= 1.0 ? 2 : 3;
}
} // namespace

std::string FormatParamValueText(const ParamDescriptor& descriptor, float value)
{
    const std::string& unit = descriptor.mUnit;
    if (descriptor.mItemList != nullptr && !descriptor.mItemList->empty())
    {
        const int count = static_cast<int>(descriptor.mItemList->size());
        const float v = std::isfinite(value) ? value : 0.0f;
        const int index = std::min(count - 1, std::max(0, static_cast<int>(v * static_cast<float>(count))));
        const std::string& item = (*descriptor.mItemList)[static_cast<std::size_t>(index)];
        return unit.empty() ? item : item + " " + unit;
    }
    const double x = descriptor.mMapping.MapPosition(value);
    const bool seconds = unit.size() >= 4 && unit.compare(0, 4, "s-ms") == 0;
    const bool milliseconds = unit.compare(0, 4, "ms-s") == 0;
    if (seconds || milliseconds)
    {
        // "s-ms-prec-<s>-<ms>": the decimals of the seconds and of the milliseconds.
        int secondsDecimals = 3;
        int millisecondsDecimals = 0;
        if (unit.size() >= 11 && unit.compare(5, 4, "prec") == 0 && unit[9] == '-')
        {
            secondsDecimals = std::isdigit(static_cast<unsigned char>(unit[10])) ? unit[10] - '0' : 0;
            if (unit.size() >= 13 && unit[11] == '-')
                millisecondsDecimals = std::isdigit(static_cast<unsigned char>(unit[12])) ? unit[12] - '0' : 0;
        }
        const double inSeconds = seconds ? x : x * 0.001;
        if (inSeconds >= 1.0)
            return Fixed(inSeconds, secondsDecimals) + " s";
        return Fixed(inSeconds * 1000.0, millisecondsDecimals) + " ms";
    }
    const int precision = descriptor.mMapping.mPrecision;
    const std::string text = Fixed(x, precision >= 0 ? precision : AutomaticDecimals(x));
    return unit.empty() ? text : text + " " + unit;
}

std::string JucedGuiParamController::GetValueText() const
{
    if (mParam == nullptr || mParamManager == nullptr)
        return {};
    return FormatParamValueText(mParamManager->GetParamDescriptor(IParameterController::mParamId), GetValue());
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

void JucedGuiParamController::SelectForAssignment(bool remove, bool toggle)
{
    // The widget's parameter becomes (or, with `remove`, stops being) the target of MIDI learn;
    // `toggle` switches MIDI learn on or off as needed.
    if (auto* controller = dynamic_cast<BaseController*>(mParamManager); controller != nullptr && mParam != nullptr)
        controller->SetLastSelectedParameterId(IParameterController::mParamId, remove, toggle);
}

void JucedGuiParamController::SetData(const void* data, std::size_t length, bool notify)
{
    ParamValue v(data, length);
    if (mParam != nullptr && mParamManager != nullptr
        && mParamManager->SetParamValue(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId, v))
    {
        if (notify)
            NotifyValueSet();
        return;
    }
    if (auto* parameter = dynamic_cast<BaseParameter*>(mParam))
        parameter->SetValue(ParamValue(data, length), mOwnOrigin, notify ? kAlwaysNotify : kNeverNotify);
}

void JucedGuiParamController::SetValue(bool notify, float value)
{
    KLOG("gui", kLogInfo, "Gui change to ", value, " - update value for parameter ", GetName(),
         " id:", IParameterController::mParamId);
    // Through the controller: its listeners, the processors and the host hear the edit.
    ParamValue v(value);
    if (mParam != nullptr && mParamManager != nullptr
        && mParamManager->SetParamValue(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId, v))
    {
        if (notify)
            NotifyValueSet();
        return;
    }
    if (auto* parameter = dynamic_cast<BaseParameter*>(mParam))
        parameter->SetValue(ParamValue(value), mOwnOrigin, notify ? kAlwaysNotify : kNeverNotify);
}

void JucedGuiParamController::NotifyValueSet()
{
    mParamManager->ForwardGuiValueSet(IParameterController::mParamId, 0);
    if (mView != nullptr)
        mView->UpdateViewFromModel(IParameterController::mParamId);
}

void JucedGuiParamController::BeginEdit()
{
    if (mParam == nullptr || mParamManager == nullptr)
        return;
    mParamManager->BeginParamEdit(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId);
    mParamManager->ForwardGuiBeginEdit(IParameterController::mParamId, 0);
}

void JucedGuiParamController::EndEdit()
{
    if (mParam == nullptr || mParamManager == nullptr)
        return;
    mParamManager->EndParamEdit(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId);
    mParamManager->ForwardGuiEndEdit(IParameterController::mParamId, 0);
}

void JucedGuiParamController::OnParamValueNotified(const ParamValue& value)
{
    // A value announced without a change reaches the view as a number.
    if (mView != nullptr)
        mView->ReceiveModelValue(IParameterController::mParamId, value.IsData() ? 0.0f : value.GetFloat());
}

void JucedGuiParamController::OnParamValueChanged(const ParamValue&)
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(IParameterController::mParamId);
}

} // namespace Korvane::WrapperLib
