#include "widgets/DynaList.h"

#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"
#include "widgets/Button.h"
#include "widgets/Shadower.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

std::unique_ptr<IDrawable> CopyExtraDrawable(const IDrawable& drawable)
{
    if (const auto* image = dynamic_cast<const DrawableImage*>(&drawable))
        return std::make_unique<DrawableImage>(*image);
    if (const auto* line = dynamic_cast<const DrawableLine*>(&drawable))
        return std::make_unique<DrawableLine>(*line);
    if (typeid(drawable) == typeid(ADrawable))
        return std::make_unique<ADrawable>(static_cast<const ADrawable&>(drawable));
    KORVANE_THROW("Can't copy drawable " + drawable.GetName() + ": Unknown drawable type.");
}

DynaList::DynaList(const std::string& name) : SmartComponent(name) {}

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
    if (auto* button = dynamic_cast<Button*>(templateComponent))
        clone = std::make_unique<Button>(name, button->GetMode());
    else if (auto* shadower = dynamic_cast<Shadower*>(templateComponent))
        // The template's fractions back in pixels; the copy's own loading makes them fractions
        // of its (equal) height again. A copy never clips and follows a button child's state.
        clone = std::make_unique<Shadower>(name, shadower->GetPixelOffsetX(), shadower->GetPixelOffsetY(),
                                           shadower->GetPixelRadius(), shadower->GetAlpha(), false, 1);
    else if (dynamic_cast<DeclarativeUI::SmartComponentMouseGroup*>(templateComponent) != nullptr)
        clone = std::make_unique<DeclarativeUI::SmartComponentMouseGroup>(name);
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
        clone->mExtraDrawables.push_back(CopyExtraDrawable(*drawable));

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
    return clone;
}

} // namespace Korvane::JuceKorvaneLib
