#include "gui/RibbonWidget.h"

#include "gui/PanelMenus.h"
#include "gui/PanelParamIds.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"

#include <CException.h>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;

std::unique_ptr<RibbonWidget> RibbonWidget::Create(const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared)
{
    SParameterAttribute parameters;
    const std::vector<uint32_t> ids = PanelParamIds(node, title, shared, parameters);
    if (ids.empty())
        KORVANE_THROW("ribbonwidget " + title + " has no parameter");
    auto ribbon = std::make_unique<RibbonWidget>(title, shared.mGenerator, ids);
    ribbon->InitFromNode(&node, title, shared, parameters, false);
    return ribbon;
}

RibbonWidget::RibbonWidget(const std::string& title, IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(title), IViewControlled(generator, ids, this), ISmartComponentListener(title + "_Listener"), mParamId(ids.front())
{
    AddListener(this);
}

void RibbonWidget::UpdateAfterChildrenLoading()
{
    std::vector<SmartComponent*> children;
    CollectChildComponents(children, false);
    for (auto* child : children)
        child->AddListener(this);
}

juce::PopupMenu RibbonWidget::BuildMenu()
{
    juce::PopupMenu menu;
    auto* controller = GetParamController(mParamId);
    if (controller == nullptr)
        return menu;
    menu.addSectionHeader(juce::String::fromUTF8(controller->GetDisplayName().c_str()));
    const auto items = controller->GetItemList();
    // The tick reads the value the way the choice writes it: as a list index.
    const int current = controller->GetDiscreteIndex();
    for (std::size_t k = 0; k < items.size(); ++k)
        menu.addItem(static_cast<int>(k) + 1, juce::String::fromUTF8(items[k].c_str()), true, static_cast<int>(k) == current);
    return menu;
}

void RibbonWidget::ApplyMenuChoice(int itemId)
{
    auto* controller = GetParamController(mParamId);
    if (itemId <= 0 || controller == nullptr || itemId > static_cast<int>(controller->GetItemList().size()))
        return;
    controller->BeginEdit();
    SetParamDiscreteIndex(mParamId, itemId - 1, true);
    controller->EndEdit();
}

void RibbonWidget::onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;
    ShowPanelMenu(*this, BuildMenu(), [this](int chosen) { ApplyMenuChoice(chosen); });
}

} // namespace Korvane::QuartonyxEditor
