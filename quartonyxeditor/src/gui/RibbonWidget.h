#pragma once
// A container of the panel bound to one list parameter: its children make its look, and a
// right-button press on it or on a direct child opens the list's menu.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::QuartonyxEditor
{

/// "ribbonwidget". The menu lists the parameter's items under its display name, ticks the current
/// one and sets the one chosen (as a list index, the way the tick reads it). Message thread.
class RibbonWidget : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                     public JuceKorvaneLib::DeclarativeUI::IViewControlled,
                     public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElement = "ribbonwidget";

    /// Throws CException for a node without a parameter.
    static std::unique_ptr<RibbonWidget> Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                                JuceKorvaneLib::DeclarativeUI::SShared& shared);
    RibbonWidget(const std::string& title, JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t) override {}
    /// A right-button press on the ribbon or a direct child opens the menu.
    void onSmartComponentMouseDown(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    /// The list's menu: a header, then item k + 1 for each item k, the current one ticked.
    juce::PopupMenu BuildMenu();
    /// Sets the item of a menu id (0: nothing).
    void ApplyMenuChoice(int itemId);

private:
    uint32_t mParamId;
};

} // namespace Korvane::QuartonyxEditor
