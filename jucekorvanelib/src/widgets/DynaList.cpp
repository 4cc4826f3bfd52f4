#include "widgets/DynaList.h"

#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "actions/Flex.h"
#include "widgets/Button.h"
#include "widgets/ProgressBar.h"
#include "widgets/Shadower.h"
#include "widgets/Spinner.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

DynaList::DynaList(const std::string& name) : SmartComponent(name) {}

std::unique_ptr<DynaList> DynaList::Create(const rapidxml::xml_node<char>*, const std::string& name,
                                           DeclarativeUI::SShared&)
{
    return std::make_unique<DynaList>(name);
}

std::unique_ptr<SmartComponent> DynaList::CloneHook(SmartComponent&, const std::string&)
{
    return nullptr;
}

SmartComponent* DynaList::AppendElement()
{
    SmartComponent* templateComponent = GetChildComponent("template_comp", false);
    if (templateComponent == nullptr)
        return nullptr;
    std::unique_ptr<SmartComponent> element = CloneTemplate(this, templateComponent, std::to_string(mElements.size()));
    element->UpdateAfterChildrenLoading();
    element->SetContext(GetContext());
    SmartComponent* raw = element.release();
    addAndMakeVisible(raw);
    AddChildComponent(raw);
    mElements.push_back(raw);
    return raw;
}

std::unique_ptr<SmartComponent> DynaList::CloneTemplate(DynaList* list, SmartComponent* templateComponent,
                                                        const std::string& prefix)
{
    const std::string name = prefix + templateComponent->GetComponentName();
    std::unique_ptr<SmartComponent> clone;
    bool isFlex = false;
    if (auto* button = dynamic_cast<Button*>(templateComponent))
        clone = std::make_unique<Button>(name, button->GetMode());
    else if (auto* shadower = dynamic_cast<Shadower*>(templateComponent))
        // The template's fractions back in pixels; the copy's own loading makes them fractions
        // of its (equal) height again. A copy never clips and follows a button child's state.
        clone = std::make_unique<Shadower>(name, shadower->GetPixelOffsetX(), shadower->GetPixelOffsetY(),
                                           shadower->GetPixelRadius(), shadower->GetAlpha(), false, 1);
    else if (dynamic_cast<ProgressBar*>(templateComponent) != nullptr)
        clone = std::make_unique<ProgressBar>(name);
    else if (auto* spinner = dynamic_cast<Spinner*>(templateComponent))
        // The speed that gives the template's step back.
        clone = std::make_unique<Spinner>(name, spinner->GetPeriod());
    else if (dynamic_cast<DeclarativeUI::SmartComponentMouseGroup*>(templateComponent) != nullptr)
        clone = std::make_unique<DeclarativeUI::SmartComponentMouseGroup>(name);
    else if (dynamic_cast<DeclarativeUI::Flex*>(templateComponent) != nullptr)
    {
        clone = std::make_unique<DeclarativeUI::Flex>(name);
        isFlex = true;
    }
    else
    {
        if (list != nullptr)
            clone = list->CloneHook(*templateComponent, name);
        if (clone == nullptr)
            clone = std::make_unique<SmartComponent>(name);
    }

    clone->setBounds(templateComponent->getBounds());
    clone->CopyAttributesFrom(*templateComponent);
    for (const auto& drawable : templateComponent->mExtraDrawables)
        clone->mExtraDrawables.push_back(SmartComponent::CopyDrawable(drawable.get()));

    for (const auto& entry : templateComponent->GetChildEntries())
    {
        if (entry.child == nullptr)
            continue;
        std::unique_ptr<SmartComponent> child = CloneTemplate(list, entry.child.get(), prefix);
        SmartComponent* raw = child.get();
        clone->addChildComponent(raw);
        raw->setVisible(entry.child->isVisible());
        clone->AddChildComponent(child.release());
        raw->UpdateAfterChildrenLoading();
        raw->SetContext(list != nullptr ? list->GetContext() : nullptr);
    }
    if (isFlex)
        clone->InitAfterAllGUILoaded();
    return clone;
}

} // namespace Korvane::JuceKorvaneLib
