#include "actions/dispatch/DiscreteParamConverter.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

DiscreteParamConverter::DiscreteParamConverter(const std::string& title, IParameterControllerGenerator* generator,
                                               uint32_t paramId, EType type, std::vector<SChildInfo> children)
    : IViewControlled(generator, {paramId}, nullptr), DiscreteSignalConverter(title, type, std::move(children)),
      mParamId(paramId)
{
}

DiscreteParamConverter::~DiscreteParamConverter()
{
    // The converter part goes before the parameter binding: no slot may run in between.
    ReleaseLifeToken();
}

std::unique_ptr<DiscreteParamConverter> DiscreteParamConverter::Create(const Node& node, const std::string& title,
                                                                       SShared& shared)
{
    const SParameterAttribute attributes = ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    EType type = EType::String;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(node, title, shared, type, children, "discrete_param_converter");
    auto converter =
        std::make_unique<DiscreteParamConverter>(title, shared.mGenerator, attributes.id, type, std::move(children));
    converter->CheckParamIsDiscrete(attributes.id);
    if (converter->mChildren.empty() && (type == EType::String || type == EType::Int))
    {
        const std::vector<std::string> items = converter->GetParamItemList(attributes.id);
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            SChildInfo child;
            if (type == EType::String)
                child.text = items[i];
            else
                child.int1 = static_cast<int32_t>(i);
            converter->mChildren.push_back(std::move(child));
        }
    }
    converter->CheckNbDiscreteValues(attributes.id, static_cast<int>(converter->mChildren.size()));
    converter->RegisterParamSlots();
    converter->mSignalOnParamChanged =
        XMLUtils::ReadBoolAttribute("signal_on_param_changed", &node, nullptr, true, shared.mNumericConstants);
    return converter;
}

void DiscreteParamConverter::RegisterParamSlots()
{
    RegisterSlot<void(int)>("SetParamValue", e_void_int, [this](int index) { SetParamItem(index); });
    const int items = GetParamNbDiscreteValues(mParamId);
    for (int i = 0; i < items; ++i)
        RegisterSlot<void()>("SetParamValue_" + std::to_string(i), e_void_void, [this, i] { SetParamItem(i); });
    RegisterSlot<void()>("ConvertAndSignalParam", e_void_void, [this] { Convert(GetCurrentItem()); });
}

int DiscreteParamConverter::GetCurrentItem()
{
    IParameterController* controller = GetParamController(mParamId);
    const int items = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (items <= 0)
        return 0;
    const float value = controller->GetValue();
    if (!std::isfinite(value))
        return 0;
    const float scaled = value * static_cast<float>(items);
    // Clamp in floating point before converting: a huge value never reaches the integer.
    return static_cast<int>(std::clamp(scaled, 0.0f, static_cast<float>(items - 1)));
}

void DiscreteParamConverter::SetParamItem(int index)
{
    const int items = GetParamNbDiscreteValues(mParamId);
    if (index < 0 || index >= items)
        return;
    const float value = items == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(items - 1);
    SetAllParamsValue(true, value);
}

void DiscreteParamConverter::UpdateViewFromModel(uint32_t)
{
    if (mSignalOnParamChanged)
        Convert(GetCurrentItem());
}

void DiscreteParamConverter::onAllGUILoaded()
{
    UpdateViewFromModel(mParamId);
}

} // namespace Korvane::JuceKorvaneLib
