#include "gui/GlissoraWidget.h"

#include "gui/PanelMenus.h"
#include "gui/PanelParamIds.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "widgets/pads/XYParameterPin.h"

#include <CException.h>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;
using JuceKorvaneLib::XYParameterPin;

std::unique_ptr<GlissoraWidget> GlissoraWidget::Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                                       SShared& shared)
{
    SParameterAttribute parameters;
    const std::vector<uint32_t> ids = PanelParamIds(node, title, shared, parameters);
    if (ids.empty())
        KORVANE_THROW("glissorawidget " + title + " has no mode parameter");
    auto pad = std::make_unique<GlissoraWidget>(title, shared.mGenerator, ids);
    pad->InitFromNode(&node, title, shared, parameters, false);
    return pad;
}

GlissoraWidget::GlissoraWidget(const std::string& title, IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& ids)
    : SmartComponent(title), IViewControlled(generator, ids, this), ISmartComponentListener(title + "_Listener"),
      mModeParamId(ids.front())
{
    AddListener(this);
}

GlissoraWidget::~GlissoraWidget()
{
    if (mPin != nullptr)
        mPin->EndDrag();
}

void GlissoraWidget::InitAfterAllGUILoaded()
{
    for (juce::Component* child : getChildren())
        if (auto* pin = dynamic_cast<XYParameterPin*>(child))
        {
            mPin = pin;
            return;
        }
    throw CException("GlissoraWidget should have a XYParameterPin as child.", "GlissoraWidget", __LINE__);
}

void GlissoraWidget::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId != mModeParamId)
        return;
    if (auto* controller = GetParamController(mModeParamId))
        mMode = controller->GetDiscreteIndex();
}

void GlissoraWidget::CentrePinOn(juce::Point<float> position)
{
    const juce::Point<int> at = position.toInt();
    mPin->SetPositionFromPixels(at.x - mPin->getWidth() / 2, at.y - mPin->getHeight() / 2);
}

void GlissoraWidget::onSmartComponentMouseDown(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != this || mPin == nullptr || event.mods.isRightButtonDown())
        return;
    mPinStart = mPin->getPosition();
    mPin->BeginDrag();
    if (mMode == 0 || mMode == 1)
        CentrePinOn(event.position);
}

void GlissoraWidget::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != this || mPin == nullptr || event.mods.isRightButtonDown())
        return;
    if (mMode == 2 || mMode == 3)
    {
        const juce::Point<int> offset = (event.position - event.mouseDownPosition).roundToInt();
        mPin->SetPositionFromPixels(mPinStart.x + offset.x, mPinStart.y + offset.y);
    }
    else
        CentrePinOn(event.position);
}

void GlissoraWidget::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != this || mPin == nullptr)
        return;
    if (mMode == 0 || mMode == 2)
        mPin->SetPositionFromPixels(0, getHeight());
    mPin->EndDrag();
}

void GlissoraWidget::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == this && mPin != nullptr)
        mPin->mouseEnter(event.getEventRelativeTo(mPin));
}

void GlissoraWidget::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == this && mPin != nullptr)
        mPin->mouseExit(event.getEventRelativeTo(mPin));
}

juce::PopupMenu GlissoraWidget::BuildMenu()
{
    juce::PopupMenu menu;
    auto* controller = GetParamController(mModeParamId);
    if (controller == nullptr)
        return menu;
    menu.addSectionHeader(juce::String::fromUTF8(controller->GetDisplayName().c_str()));
    const auto items = controller->GetItemList();
    // Ticked and chosen the same way: as a list index.
    const int current = controller->GetDiscreteIndex();
    for (std::size_t k = 0; k < items.size(); ++k)
        menu.addItem(static_cast<int>(k) + 1, juce::String::fromUTF8(items[k].c_str()), true, static_cast<int>(k) == current);
    return menu;
}

void GlissoraWidget::ApplyMenuChoice(int itemId)
{
    auto* controller = GetParamController(mModeParamId);
    if (itemId <= 0 || controller == nullptr || itemId > static_cast<int>(controller->GetItemList().size()))
        return;
    controller->BeginEdit();
    SetParamDiscreteIndex(mModeParamId, itemId - 1, true);
    controller->EndEdit();
}

void GlissoraWidget::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != this)
        return;
    if (event.mods.isRightButtonDown())
        ShowPanelMenu(*this, BuildMenu(), [this](int chosen) { ApplyMenuChoice(chosen); });
}

std::unique_ptr<MorphUtils> MorphUtils::Create(const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared)
{
    SParameterAttribute parameters;
    const std::vector<uint32_t> ids = PanelParamIds(node, title, shared, parameters);
    auto utils = std::make_unique<MorphUtils>(title, shared.mGenerator, ids);
    utils->InitFromNode(&node, title, shared, parameters, false);
    return utils;
}

MorphUtils::MorphUtils(const std::string& title, IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(title), ISmartComponentListener(title + "_Listener"), IViewControlled(generator, ids, this)
{
    if (ids.size() != 4)
        throw CException("MorphUtils should have 4 parameters.", "MorphUtils", __LINE__);
    AddListener(this);
}

juce::PopupMenu MorphUtils::BuildMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Copy A To B");
    menu.addItem(2, "Current To A");
    menu.addItem(3, "Current To B");
    menu.addItem(4, "Swap A/B");
    return menu;
}

void MorphUtils::ApplyMenuChoice(int itemId)
{
    if (itemId < 1 || itemId > 4)
        return;
    auto* controller = GetParamControllerAt(itemId - 1);
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    controller->SetValue(false, 1.0f);
    controller->SetValue(false, 0.0f);
    controller->EndEdit();
}

void MorphUtils::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == this)
        ShowPanelMenu(*this, BuildMenu(), [this](int chosen) { ApplyMenuChoice(chosen); });
}

} // namespace Korvane::QuartonyxEditor
