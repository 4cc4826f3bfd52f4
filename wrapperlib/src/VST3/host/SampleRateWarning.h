#pragma once
// The warning the editor shows when the host runs the plug-in at a sample rate above what the
// audio engine supports.

#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
}

namespace Korvane::WrapperLib
{
/// Name of the editor's message popup.
inline constexpr const char* kMessagePopupName = "MessagePopup";

/// "This audio engine doesn't support sample rates higher than 384kHz. The sound can be degraded."
std::string GetSampleRateWarningText();

/// Shows the warning in the editor's message popup `component` (the component the GUI names
/// "MessagePopup"): title "Warning", the warning text, one "Ok" button that closes it. Throws
/// std::runtime_error "Mandatory component MessagePopup not found" when `component` is null or is
/// not a message popup. Message thread.
void ShowSampleRateWarningPopup(JuceKorvaneLib::DeclarativeUI::SmartComponent* component);
} // namespace Korvane::WrapperLib
