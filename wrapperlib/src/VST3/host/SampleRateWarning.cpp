#include "VST3/host/SampleRateWarning.h"

#include <dialogs/MessagePopup.h>

#include <stdexcept>

namespace Korvane::WrapperLib
{
namespace
{
/// The highest rate the engine supports, as the warning names it.
constexpr const char* kEngineLimit = "384kHz";
} // namespace

std::string GetSampleRateWarningText()
{
    return std::string("This audio engine doesn't support sample rates higher than ") + kEngineLimit +
           ". The sound can be degraded.";
}

void ShowSampleRateWarningPopup(JuceKorvaneLib::DeclarativeUI::SmartComponent* component)
{
    auto* popup = dynamic_cast<JuceKorvaneLib::MessagePopup*>(component);
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
    popup->Reset();
    popup->SetTitle("Warning");
    popup->SetMessage(GetSampleRateWarningText());
    popup->SetButton(0, "Ok", [] { return true; }, true, true);
    popup->Open();
}
} // namespace Korvane::WrapperLib
