#include "widgets/buttons/ModulableButton.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonNames.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

namespace
{
bool HasItems(IParameterController* controller, int count)
{
    return controller != nullptr && controller->IsDiscrete() && controller->GetNbDiscreteValues() == count;
}
} // namespace

std::unique_ptr<ModulableButton> ModulableButton::Create(const Node& node, const std::string& name,
                                                         IMidiAssignmentManager* midiManager, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        ids.push_back(parameters.id);
    if (ids.size() < 2)
        KORVANE_THROW("ModulableButton need a param for the on/off value and a param for the modulation.");
    const ToggleAttribute toggle = GetToggleAttribute(node, shared);
    auto button = std::make_unique<ModulableButton>(name, toggle.toggle, shared.mGenerator, ids.front());
    // The entries are made again from the whole list, the first parameter current.
    button->InitFromNode(&node, name, shared, parameters, true);
    if (!HasItems(button->GetParamControllerAt(1), 2))
        KORVANE_THROW("ModulableButton: Mod Amount must be a On/Off parameter.");
    if (ids.size() >= 3)
    {
        if (!HasItems(button->GetParamControllerAt(2), 4))
            KORVANE_THROW("ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, Note "
                          "Assigned On, and On.");
        button->mHasFeedback = true;
    }
    SetToggleAttributes(*button, toggle);
    SetButtonControlledAttributes(*button, node, name, shared);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback(GenNames::kModColor, &node, style))
        button->mModulationColour = AColour::GetColourFromAttribute(colour, shared);
    for (const std::string_view key : {GenNames::kImgAssignedOn, GenNames::kImgAssignedOff})
    {
        const std::string image = XMLUtils::GetAttributeString(key, &node, style, shared.mStringConstants);
        if (!image.empty())
            button->SetImage(std::string(key), image, true);
    }
    (void)midiManager;
    return button;
}

ModulableButton::ModulableButton(const std::string& name, bool toggle, IParameterControllerGenerator* generator,
                                 uint32_t onOffParamId)
    : ButtonControlled(name, toggle, generator, onOffParamId)
{
    RegisterSignal(GenNames::kHasModulation, e_void_int, &mHasModulation);
}

ModulableButton::~ModulableButton() = default;

bool ModulableButton::IsAmountOn()
{
    auto* amount = AmountController();
    return amount != nullptr && amount->GetValue() > 0.0f;
}

void ModulableButton::SwitchAmount()
{
    auto* amount = AmountController();
    if (amount == nullptr)
        return;
    const float value = amount->GetValue() > 0.0f ? 0.0f : 1.0f;
    amount->BeginEdit();
    amount->SetValue(true, value);
    amount->EndEdit();
}

void ModulableButton::ApplyEnabledState()
{
    setEnabled(mModulationAssigned || mFeedbackState == 0 || mFeedbackState == 3);
}

void ModulableButton::SetModulationAssigned(bool assigned)
{
    if (assigned == mModulationAssigned)
        return;
    mModulationAssigned = assigned;
    UpdateViewFromModel(GetParamIdFromIdx(1));
    ApplyEnabledState();
    repaint();
    if (!assigned)
        mHasModulation(0);
}

void ModulableButton::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == GetParamIdFromIdx(1))
    {
        if (mModulationAssigned)
        {
            mHasModulation(IsAmountOn() ? 1 : 0);
            repaint();
        }
        return;
    }
    if (mHasFeedback && paramId == GetParamIdFromIdx(2))
    {
        auto* feedback = GetParamControllerAt(2);
        const int state = feedback != nullptr ? feedback->GetDiscreteIndex() : 0;
        if (state == mFeedbackState)
            return;
        mFeedbackState = state;
        ApplyEnabledState();
        repaint();
        return;
    }
    ButtonControlled::UpdateViewFromModel(paramId);
}

void ModulableButton::mouseDown(const juce::MouseEvent& event)
{
    if (!mModulationAssigned)
    {
        ButtonControlled::mouseDown(event);
        return;
    }
    if (PressStopsHere(event))
        return;
    if (mClickOnMouseDown)
        SwitchAmount();
    SmartComponent::mouseDown(event);
}

void ModulableButton::mouseUp(const juce::MouseEvent& event)
{
    if (!mModulationAssigned)
    {
        ButtonControlled::mouseUp(event);
        return;
    }
    if (!IsEnabledWithAncestors() || mMouseDownTaken)
        return;
    if (!mClickOnMouseDown)
        SwitchAmount();
    SmartComponent::mouseUp(event);
}

void ModulableButton::PaintContent(juce::Graphics& g)
{
    juce::Image image;
    if (mFeedbackState == 1)
        image = GetImage(std::string(GenNames::kImgAssignedOff));
    else if (mFeedbackState == 2)
        image = GetImage(std::string(GenNames::kImgAssignedOn));
    if (!image.isValid())
        image = GetStateImage(GetToggleState());
    DrawButton(g, image);
    if (mModulationAssigned && IsAmountOn())
    {
        FillBackground(g, false, IsHovered(), mModulationColour, false);
        if (mBorder)
            DrawBorder(g, mBorderColour, GetAbsoluteThickness(), {});
    }
    if (IsEnabledWithAncestors())
        PaintAssignmentOverlay(g);
}

void ModulableButton::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    infos.clear();
    if (mFeedbackState == 1 || mFeedbackState == 2)
    {
        SParamTooltipInfo entry;
        entry.paramId = GetParamIdFromIdx(GetCurrentIndex() < 0 ? 0 : GetCurrentIndex());
        entry.name = mTooltipName.empty() && Controller() != nullptr ? Controller()->GetDisplayName() : mTooltipName;
        entry.text = mFeedbackState == 2 ? "On" : "Off";
        if (!mModulationAssigned)
            entry.text += " (Controlled by an ASSIGN source)";
        infos.push_back(entry);
    }
    else
        IViewControlled::GetTooltipInfos(infos);
    if (mModulationAssigned)
    {
        SParamTooltipInfo amount;
        amount.paramId = GetParamIdFromIdx(1);
        if (auto* controller = AmountController())
            amount.name = controller->GetDisplayName();
        amount.text = IsAmountOn() ? "On" : "Off";
        infos.push_back(amount);
    }
}
} // namespace Korvane::JuceKorvaneLib
