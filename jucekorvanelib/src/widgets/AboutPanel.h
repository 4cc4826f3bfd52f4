#pragma once
// The about box of the GUI: the component a layout registers as "AboutPanel".

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A top-level panel that the layout fills; "Open" shows it. Message thread only.
class AboutPanel : public DeclarativeUI::SmartComponent
{
public:
    explicit AboutPanel(const std::string& title) : SmartComponent(title) {}
};

} // namespace Korvane::JuceKorvaneLib
