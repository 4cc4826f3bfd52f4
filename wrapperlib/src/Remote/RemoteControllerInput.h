#pragma once
// The simulated mouse events of the console's click and mouse commands.

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
}

namespace Korvane::WrapperLib::RemoteInput
{
/// Calls the component's button-down or button-up handler with an event whose fields are all
/// zero and whose source is the toolkit's main mouse source. Message thread.
void SendMouseButton(JuceKorvaneLib::DeclarativeUI::SmartComponent& component, bool down);
} // namespace Korvane::WrapperLib::RemoteInput
