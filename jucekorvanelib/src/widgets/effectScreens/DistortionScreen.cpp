#include "widgets/effectScreens/DistortionScreen.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "widgets/WidgetCreators.h"
#include "widgets/effectScreens/DispersionPanel.h"
#include "widgets/effectScreens/EffectScreenNames.h"
#include "widgets/effectScreens/MultiBandEQ.h"
#include "widgets/effectScreens/ParamEQEditor.h"
#include "widgets/effectScreens/ReverbScreen.h"
#include "widgets/pedals/PedalWidgets.h"

#include <CException.h>

#include <array>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr std::array<float, 11> kDriveTable {1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
} // namespace

void RegisterEffectScreenWidgets()
{
    ComponentFactory::AddComponent(EffectScreenNames::kDistortionElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return DistortionScreen::Create(c.node, c.title, c.shared);
                                   });
    ComponentFactory::AddComponent(EffectScreenNames::kReverbElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ReverbScreen::Create(c.node, c.title, c.shared);
    });
    RegisterParamEQWidget();
    ComponentFactory::AddComponent(EffectScreenNames::kMultiBandEQElement, WidgetCreators::FromNode<MultiBandEQ>);
    ComponentFactory::AddComponent(EffectScreenNames::kDispersionElement, WidgetCreators::FromNode<DispersionPanel>);
    RegisterPedalWidgets();
}

std::unique_ptr<DistortionScreen> DistortionScreen::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = !params.ids.empty() ? params.ids.front() : params.id;
    if (id == SParameterAttribute::kNoParameter)
        KORVANE_THROW("DistortionScreen " + name + ": needs its drive parameter.");
    return std::make_unique<DistortionScreen>(name, shared.mGenerator, id);
}

DistortionScreen::DistortionScreen(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mParamId(paramId)
{
    UpdateViewFromModel(paramId);
}

DistortionScreen::~DistortionScreen()
{
    ReleaseLifeToken();
    DisconnectAll();
}

float DistortionScreen::DriveOf(float value)
{
    if (value < 0.0f)
        return kDriveTable.front();
    if (!(value < 1.0f))
        return kDriveTable.back();
    const float x = 10.0f * value;
    const auto i = static_cast<std::size_t>(x);
    const float f = x - static_cast<float>(i);
    return kDriveTable[i] + (kDriveTable[i + 1] - kDriveTable[i]) * f;
}

juce::Path DistortionScreen::BuildCurve(int width, int height, float margin, float drive)
{
    juce::Path path;
    if (width <= 0)
        return path;
    const float a = static_cast<float>(height - static_cast<int>(margin)) * 0.5f;
    const float step = (1.0f / static_cast<float>(width)) * 2.0f;
    const auto y = [&](int i) { return margin + a * (std::tanh((1.0f - static_cast<float>(i) * step) * drive) + 1.0f); };
    path.startNewSubPath(0.0f, y(0));
    for (int i = 1; i < width; ++i)
        path.lineTo(static_cast<float>(i), y(i));
    return path;
}

void DistortionScreen::UpdateViewFromModel(uint32_t)
{
    IParameterController* controller = GetParamController(mParamId);
    mDriveValue = controller != nullptr ? controller->GetValue() : 0.0f;
    repaint();
}

void DistortionScreen::UpdateLayout()
{
    if (GetContext() != nullptr)
        mMargin = 3.0f * GetZoomFactor();
}

void DistortionScreen::PaintContent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float m = mMargin;
    const float pw = (static_cast<float>(w) - m) / 2.0f;
    const float ph = (static_cast<float>(h) - m) / 2.0f;
    const float right = (static_cast<float>(w) + m) / 2.0f;
    const float lower = (static_cast<float>(h) + m) / 2.0f;
    g.setColour(mBackgroundColour);
    g.fillRect(0.0f, 0.0f, pw, ph);
    g.fillRect(right, 0.0f, pw, ph);
    g.fillRect(right, lower, pw, ph);
    g.fillRect(0.0f, lower, pw, ph);
    g.setColour(mForegroundColour);
    g.strokePath(BuildCurve(w, h, m, DriveOf(mDriveValue)),
                 juce::PathStrokeType(m, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Korvane::JuceKorvaneLib
