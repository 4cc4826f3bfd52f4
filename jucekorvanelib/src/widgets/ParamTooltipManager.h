#pragma once
// The tooltip manager of the controlled widgets: which component shows the tooltip of which
// parameter binding.

#include "DeclarativeUI/ISmartComponentListener.h"

#include <map>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IViewControlled;
}

namespace Korvane::JuceKorvaneLib
{

/// Holds the table from component to its parameter binding and listens to those components;
/// a deleted component leaves the table. Owned by the build's shared state. Message thread only.
class ParamTooltipManager : public DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;
    using IViewControlled = DeclarativeUI::IViewControlled;

    ParamTooltipManager() : ISmartComponentListener("ParamTooltipManager") {}

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(SmartComponent* component) override { mControlledWidgets.erase(component); }

    /// Adds the pair and listens to the component; false (and nothing changes) when the
    /// component is in the table already.
    bool Register(SmartComponent* component, IViewControlled* view);
    /// The binding registered for the component, or null.
    IViewControlled* GetViewControlled(SmartComponent* component) const;
    const std::map<SmartComponent*, IViewControlled*>& GetControlledWidgets() const { return mControlledWidgets; }

private:
    std::map<SmartComponent*, IViewControlled*> mControlledWidgets;
};

} // namespace Korvane::JuceKorvaneLib
