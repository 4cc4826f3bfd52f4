#pragma once
// Enters the pedal board, the stomp row, its cables, the module manager and the voice
// indicators in the component factory.

namespace Korvane::JuceKorvaneLib
{
void RegisterPedalWidgets();
}
