#include "widgets/meters/CpuMeter.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/meters/MeterNames.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

std::unique_ptr<CpuMeter> CpuMeter::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                           SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, std::string(GenNames::kCpuMeter), name, shared);
    return std::make_unique<CpuMeter>(name, shared.mGenerator, id);
}

CpuMeter::CpuMeter(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

int CpuMeter::PercentOf(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 100;
    return static_cast<int>(value * 100.0f);
}

void CpuMeter::UpdateViewFromModel(uint32_t)
{
    auto* controller = GetParamControllerAt(0);
    if (controller == nullptr)
        return;
    const int percent = PercentOf(controller->GetValue());
    if (percent == mLastPercent)
        return;
    mLastPercent = percent;
    SetText(std::to_string(percent) + "%");
    repaint();
}

void CpuMeter::PaintContent(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    if (mBorder)
        DrawBorder(g, mBorderColour, GetAbsoluteThickness(), {});
    DrawText(g, false);
}
} // namespace Korvane::JuceKorvaneLib
