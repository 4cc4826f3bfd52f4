#include "widgets/indicators/Spinner.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace
{
float StepOf(float period)
{
    const double step = Spinner::kTurnPerTick / (static_cast<double>(period) * 1000.0);
    // A period of 0 (or one too small to be a speed) would give an infinite step.
    return std::isfinite(step) ? static_cast<float>(step) : 0.0f;
}
} // namespace

Spinner::Spinner(const std::string& name, float period) : SmartComponent(name), mAngleStep(StepOf(period))
{
    RegisterSlot<void(int)>("SetSpinning", DeclarativeUI::e_void_int, [this](int value) { SetSpinning(value != 0); });
}

Spinner::~Spinner() { stopTimer(); }

std::unique_ptr<Spinner> Spinner::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    bool spinning = true;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback("spinning", &node, style))
        spinning = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), XMLUtils::NodeName(node), "spinning");
    const auto* period = XMLUtils::FindAttributeWithFallback("period", &node, style);
    RequireAttribute(period, KORVANE_FILE, __LINE__, "period");
    const double seconds = XMLUtils::Detail::EvaluateAttribute(*period, shared.mNumericConstants);
    auto spinner = std::make_unique<Spinner>(name, static_cast<float>(seconds));
    spinner->SetSpinning(spinning);
    return spinner;
}

void Spinner::SetSpinning(bool on)
{
    mSpinning = on;
    if (on)
    {
        if (isVisible() && !isTimerRunning())
            startTimer(kTickMs);
        return;
    }
    stopTimer();
    mAngle = 0.0f;
    ApplyAngle();
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (mSpinning && isShowing())
        startTimer(kTickMs);
    else
        stopTimer();
}

void Spinner::Tick()
{
    mAngle = static_cast<float>(std::fmod(static_cast<double>(mAngle) + mAngleStep, 6.283185307179586));
    ApplyAngle();
    repaint();
}

void Spinner::ApplyAngle()
{
    setTransform(mAngle == 0.0f ? juce::AffineTransform()
                                : juce::AffineTransform::rotation(mAngle, getWidth() * 0.5f, getHeight() * 0.5f));
}

} // namespace Korvane::JuceKorvaneLib
