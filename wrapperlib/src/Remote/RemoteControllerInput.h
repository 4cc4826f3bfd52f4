#pragma once
// The simulated mouse events of the console's click and mouse commands.

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
}

namespace Korvane::WrapperLib::RemoteInput
{
/// Calls the component's button-down or button-up handler with a left-button event at the
/// component's origin from the toolkit's main mouse source (no pressure, no time). Message thread.
void SendMouseButton(JuceKorvaneLib::DeclarativeUI::SmartComponent& component, bool down);
} // namespace Korvane::WrapperLib::RemoteInput
