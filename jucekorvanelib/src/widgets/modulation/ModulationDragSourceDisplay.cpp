#include "widgets/modulation/ModulationDragSourceDisplay.h"

namespace Korvane::JuceKorvaneLib
{
void ModulationDragSourceDisplay::SetDragSource(juce::Component* source)
{
    mDragSource = dynamic_cast<IDragSource*>(source) != nullptr ? source : nullptr;
}

IDragSource* ModulationDragSourceDisplay::GetDragSource() const
{
    // The source is held by a safe pointer: one that went first is no longer called.
    return dynamic_cast<IDragSource*>(mDragSource.getComponent());
}

void ModulationDragSourceDisplay::OnDragEnded()
{
    if (IDragSource* source = GetDragSource())
        source->OnDragEnded();
}

int ModulationDragSourceDisplay::GetSourceIndex()
{
    IDragSource* source = GetDragSource();
    return source != nullptr ? source->GetSourceIndex() : 0;
}
} // namespace Korvane::JuceKorvaneLib
