#include "widgets/Spinner.h"

namespace Korvane::JuceKorvaneLib
{
Spinner::Spinner(const std::string& name, float period)
    : SmartComponent(name), mAngleStep(static_cast<float>(kTurnPerTick / (static_cast<double>(period) * 1000.0)))
{
}

} // namespace Korvane::JuceKorvaneLib
