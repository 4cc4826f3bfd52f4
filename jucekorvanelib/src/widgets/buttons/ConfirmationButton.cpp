#include "widgets/buttons/ConfirmationButton.h"

#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonNames.h"

#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

std::unique_ptr<ConfirmationButton> ConfirmationButton::Create(const Node& node, const std::string& name,
                                                               IMidiAssignmentManager* midiManager, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const uint32_t id =
        ParametersAttributes::GetBoundParameterId(node, std::string(GenNames::kConfirmationButton), name, shared);
    const ToggleAttribute toggle = GetToggleAttribute(node, shared);
    auto button = std::make_unique<ConfirmationButton>(name, toggle.toggle, shared.mGenerator, id);
    InitButtonControlled(*button, node, name, midiManager, shared, toggle, parameters, true);
    // The press waits for the answer: the button acts on mouse down, whatever the layout says.
    button->mClickOnMouseDown = true;
    button->SetInfoText(XMLUtils::GetRawAttributeString(GenNames::kInfoText, &node, style));
    return button;
}

ConfirmationButton::ConfirmationButton(const std::string& name, bool toggle, IParameterControllerGenerator* generator,
                                       uint32_t paramId)
    : ButtonControlled(name, toggle, generator, paramId)
{
}

ConfirmationButton::~ConfirmationButton() = default;

void ConfirmationButton::InitAfterAllGUILoaded()
{
    SmartComponent* root = this;
    for (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()); parent != nullptr;
         parent = dynamic_cast<SmartComponent*>(parent->getParentComponent()))
        root = parent;
    mPopupComponent = root->GetChildComponent(std::string(GenNames::kMessagePopup), true);
    mPopup = dynamic_cast<IMessagePopup*>(mPopupComponent);
    if (mPopup == nullptr)
    {
        mPopupComponent = nullptr;
        throw std::runtime_error("Mandatory component " + std::string(GenNames::kMessagePopup) + " not found");
    }
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& event)
{
    if (!IsEnabledWithAncestors() || mPopup == nullptr)
        return;
    mKeptPress = std::make_unique<juce::MouseEvent>(event.withNewPosition(event.position));
    mPopup->Reset();
    mPopup->SetTitle("Warning");
    mPopup->SetMessage(mInfoText);
    juce::Component::SafePointer<ConfirmationButton> self(this);
    mPopup->SetButton(
        0, "Ok",
        [self] {
            if (auto* button = self.getComponent())
                button->PerformKeptPress();
            return true;
        },
        true, true);
    mPopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mPopupComponent->Open();
}

void ConfirmationButton::PerformKeptPress()
{
    if (mKeptPress == nullptr)
        return;
    const std::unique_ptr<juce::MouseEvent> press = std::move(mKeptPress);
    ButtonControlled::mouseDown(*press);
    if (!IsEnabledWithAncestors() || mMouseDownTaken)
        return;
    // The release of the kept press counts as one over the button (the pointer is on the popup).
    const bool hover = mForcedHover;
    mForcedHover = true;
    ButtonControlled::mouseUp(*press);
    mForcedHover = hover;
}
} // namespace Korvane::JuceKorvaneLib
