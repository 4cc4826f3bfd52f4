#include "widgets/lists/DynaList.h"
#include "widgets/lists/ListWidgetNames.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "Utils/XMLUtils.h"

#include <CException.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "actions/layout/Flex.h"
#include "widgets/buttons/Button.h"
#include "widgets/indicators/ProgressBar.h"
#include "widgets/look/Shadower.h"
#include "widgets/indicators/Spinner.h"

namespace Korvane::JuceKorvaneLib
{
namespace DlNames = Names::DynaList;
using DeclarativeUI::SmartComponent;

namespace
{
/// The copy itself or a descendant of that name.
SmartComponent* FindInCopy(SmartComponent& copy, const std::string& name)
{
    if (copy.GetComponentName() == name)
        return &copy;
    return copy.GetChildComponent(name, true);
}
} // namespace

DynaList::DynaList(const std::string& name) : Flex(name) {}

DynaList::~DynaList()
{
    // The elements are deleted with the child table.
    mElements.clear();
}

DynaListAttributes DynaList::GetDynaListAttributes(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    DynaListAttributes attributes;
    attributes.mTemplateName =
        XMLUtils::GetRequiredAttributeString(DlNames::kTemplateComp, &node, style, shared.mStringConstants, name);
    attributes.mPadding = XMLUtils::ReadIntAttribute(DlNames::kPadding, &node, style, 0, shared.mNumericConstants, INT_MAX);
    attributes.mInitialCount = XMLUtils::ReadBoundedIntAttribute<uint64_t>(
        DlNames::kInitialNbElem, &node, style, 0, shared.mNumericConstants, std::numeric_limits<uint64_t>::max());
    attributes.mDisplay =
        XMLUtils::GetAttributeString(DlNames::kDisplay, &node, style, shared.mStringConstants,
                                     std::string(DlNames::kVertical)) == DlNames::kGrid
            ? kGrid
            : kVertical;
    if (const auto* signals = node.first_node(Names::kSignals.data(), Names::kSignals.size()))
        DeclarativeUI::UIBuilderUtils::PreprocessNode(*signals, shared, "connect", 7, [&](const rapidxml::xml_node<char>& connect) {
            Connection connection;
            connection.source = XMLUtils::GetRequiredAttributeString("src", &connect, nullptr, shared.mStringConstants, "connect");
            connection.signal =
                XMLUtils::GetRequiredAttributeString("signal", &connect, nullptr, shared.mStringConstants, "connect");
            connection.destination =
                XMLUtils::GetRequiredAttributeString("dest", &connect, nullptr, shared.mStringConstants, "connect");
            connection.slot = XMLUtils::GetRequiredAttributeString("slot", &connect, nullptr, shared.mStringConstants, "connect");
            attributes.mConnectionRecords.push_back(std::move(connection));
        }, 0);
    return attributes;
}

std::unique_ptr<DynaList> DynaList::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    DynaListAttributes attributes = GetDynaListAttributes(*node, name, shared);
    auto list = std::make_unique<DynaList>(name);
    static_cast<DynaListAttributes&>(*list) = std::move(attributes);
    if (list->mDisplay == kVertical)
    {
        list->mFlexBox.flexDirection = juce::FlexBox::Direction::column;
        list->UpdateAdaptRecord();
        list->mFlexBox.alignContent = juce::FlexBox::AlignContent::stretch;
        list->mFlexBox.alignItems = juce::FlexBox::AlignItems::stretch;
        list->mFlexBox.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
        list->mFillWidth = true;
    }
    return list;
}

std::unique_ptr<SmartComponent> DynaList::CreateCustomClone(SmartComponent&, const std::string&)
{
    return nullptr;
}

SmartComponent* DynaList::FindTemplate()
{
    if (mTemplate == nullptr)
        mTemplate = GetChildComponent(mTemplateName, false);
    return mTemplate;
}

void DynaList::UpdateAfterChildrenLoading()
{
    if (FindTemplate() == nullptr)
        KORVANE_THROW(GetComponentName() + ": can't find template_comp '" + mTemplateName +
                      "'. Must be a direct child of " + GetComponentName() + ".");
    mTemplate->setVisible(false);
    Resize(mInitialCount);
}

bool DynaList::RegisterSlotImpl(const std::string& name)
{
    if (name == DlNames::kResize)
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int,
                                [this](int count) { Resize(static_cast<uint64_t>(std::max(0, count))); });
    else if (name == DlNames::kEmplaceBack)
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] { EmplaceBack(); });
    else if (name == DlNames::kDeleteBack)
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] { DeleteBack(); });
    else
        return Flex::RegisterSlotImpl(name);
    return true;
}

void DynaList::RemoveLast()
{
    SmartComponent* last = mElements.back();
    mElements.pop_back();
    DeleteChildComponent(last);
}

void DynaList::Resize(uint64_t count)
{
    if (mElements.size() > count)
    {
        while (mElements.size() > count)
            RemoveLast();
        UpdateElements(mElements.empty() ? 0 : mElements.size() - 1);
    }
    else if (mElements.size() < count)
    {
        // A count that no list could hold is refused instead of exhausting memory.
        if (count > 100000)
            KORVANE_THROW(GetComponentName() + ": too many elements (" + std::to_string(count) + ")");
        mElements.reserve(static_cast<std::size_t>(count));
        while (mElements.size() < count)
            if (EmplaceBack() == nullptr)
                break;
    }
}

void DynaList::DeleteBack()
{
    if (!mElements.empty())
        RemoveLast();
    UpdateElements(mElements.empty() ? 0 : mElements.size() - 1);
}

SmartComponent* DynaList::EmplaceBack()
{
    SmartComponent* templateComponent = FindTemplate();
    if (templateComponent == nullptr)
        return nullptr;
    const std::size_t index = mElements.size();
    const std::string prefix = std::to_string(index);
    std::unique_ptr<SmartComponent> element = CloneComponent(this, templateComponent, prefix);
    SmartComponent* raw = element.get();
    raw->setVisible(true);
    addAndMakeVisible(raw);
    mElements.push_back(raw);
    AddChildComponent(element.release()); // also listens to it
    raw->UpdateAfterChildrenLoading();
    raw->SetContext(GetContext());
    for (const auto& connection : mConnectionRecords)
    {
        SmartComponent* source = FindInCopy(*raw, prefix + connection.source);
        if (source == nullptr)
            KORVANE_THROW(GetComponentName() + ": can't find signal src " + prefix + connection.source);
        SmartComponent* destination = FindInCopy(*raw, prefix + connection.destination);
        if (destination == nullptr)
            KORVANE_THROW(GetComponentName() + ": can't find signal dest " + prefix + connection.destination);
        if (!DeclarativeUI::SignalConnector(*source, *destination).CheckConnection(connection.signal, connection.slot))
            KORVANE_THROW(GetComponentName() + ": cannot connect signal " + connection.signal + " of " + prefix +
                          connection.source + " to slot " + connection.slot + " of " + prefix + connection.destination);
    }
    UpdateElements(index);
    return raw;
}

void DynaList::UpdateElements(std::size_t first)
{
    const int padding = static_cast<int>(static_cast<float>(mPadding) * GetZoomFactor());
    if (first == 0 && mElements.empty())
    {
        SetHeight(padding);
        return;
    }
    if (mLayingOut || first >= mElements.size())
        return;
    mLayingOut = true;
    if (mDisplay == kGrid)
    {
        const int w = mTemplate != nullptr ? mTemplate->getWidth() : 0;
        int x = padding;
        int y = padding;
        if (first > 0)
        {
            const SmartComponent* previous = mElements[first - 1];
            x = previous->getX() + w + padding;
            y = previous->getY();
        }
        for (std::size_t i = first; i < mElements.size(); ++i)
        {
            SmartComponent* element = mElements[i];
            if (x + w > getWidth() && i > 0)
            {
                const SmartComponent* previous = mElements[i - 1];
                x = padding;
                y = previous->getY() + padding + previous->getHeight();
            }
            if (!element->isVisible())
                continue;
            if (element->getPosition() != juce::Point<int>(x, y))
                element->setTopLeftPosition(x, y);
            x += w + padding;
        }
        const SmartComponent* last = mElements.back();
        SetHeight(std::max(1, padding + last->getY() + last->getHeight()));
    }
    else
    {
        int height = padding;
        for (const SmartComponent* element : mElements)
            if (element->isVisible())
                height += padding + element->getHeight();
        SetHeight(std::max(1, height));
        PerformLayout();
    }
    mLayingOut = false;
}

void DynaList::UpdateLayout()
{
    // Before its children are loaded the list keeps the size of its layout, so that the template
    // is placed (and bounds-checked) inside it.
    if (mTemplate == nullptr)
        return SmartComponent::UpdateLayout();
    UpdateElements(0);
    ResizeDrawables();
    EmitBuiltIn<DeclarativeUI::e_void_int>(kHeightChanged, getHeight());
    EmitBuiltIn<DeclarativeUI::e_void_int>(kWidthChanged, getWidth());
}

void DynaList::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || mLayingOut)
        return;
    const auto found = std::find(mElements.begin(), mElements.end(), component);
    if (found != mElements.end())
        UpdateElements(static_cast<std::size_t>(found - mElements.begin()));
}

std::unique_ptr<SmartComponent> DynaList::CloneComponent(DynaList* list, SmartComponent* templateComponent,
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
            clone = list->CreateCustomClone(*templateComponent, name);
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
        std::unique_ptr<SmartComponent> child = CloneComponent(list, entry.child.get(), prefix);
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
