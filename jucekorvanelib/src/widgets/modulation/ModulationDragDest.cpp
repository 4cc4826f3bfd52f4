#include "widgets/modulation/ModulationDragDest.h"

#include "CLog.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Utils/XMLUtils.h"
#include "widgets/modulation/ModulationNames.h"
#include "widgets/modulation/ModulationDragSourceDisplay.h"
#include "widgets/modulation/ModulationManagerDest.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/features/WithFeedback.h"

#include <xml/XMLUtils.h>

#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

ModulationManagerDest* FindModulationDisplay(juce::Component* component)
{
    if (auto* dest = dynamic_cast<ModulationManagerDest*>(component))
        return dest;
    if (auto* slider = dynamic_cast<ISlider*>(component))
        return slider->FindFeature<WithModulationDisplay>();
    return nullptr;
}

namespace
{
IDragSource* DraggedModulationSource(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get());
}

/// Depth first in table order: every descendant that is a modulation display (the owner itself
/// is not examined).
void CollectModulationDisplays(const SmartComponent& parent,
                               std::vector<juce::Component::SafePointer<SmartComponent>>& out)
{
    for (const auto& entry : parent.GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr)
            continue;
        if (FindModulationDisplay(child) != nullptr)
            out.emplace_back(child);
        CollectModulationDisplays(*child, out);
    }
}
} // namespace

ModulationDragDest::ModulationDragDest(SmartComponent& owner, const rapidxml::xml_node<char>* node, SShared& shared)
    : MouseEnterGroup(&owner), mOwner(owner), mShared(&shared)
{
    const auto* style = node != nullptr ? UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    mDestIndex = XMLUtils::ReadUIntAttribute(GenNames::kDestIndex, node, style, 0, shared.mNumericConstants, UINT_MAX);
    mSourceEditorName = XMLUtils::GetRequiredAttributeString(GenNames::kSourceEditorName, node, style,
                                                             shared.mStringConstants, owner.GetComponentName());
}

ModulationDragDest::~ModulationDragDest()
{
    // The editor outlives nothing it cannot check: it forgets this target before it goes.
    if (ISourceEditor* editor = GetSourceEditor())
    {
        editor->CancelTrial(this);
        editor->UnregisterDestination(this);
    }
}

void ModulationDragDest::OnModulationDragEnded()
{
    if (ISourceEditor* editor = GetSourceEditor())
        editor->CancelTrial(this);
}

ISourceEditor* ModulationDragDest::GetSourceEditor() const
{
    return dynamic_cast<ISourceEditor*>(mSourceEditor.getComponent());
}

std::vector<ModulationManagerDest*> ModulationDragDest::GetDisplays() const
{
    std::vector<ModulationManagerDest*> displays;
    for (const auto& display : mDisplays)
        if (auto* dest = FindModulationDisplay(display.getComponent()))
            displays.push_back(dest);
    return displays;
}

void ModulationDragDest::InitSourceEditorRef()
{
    SmartComponent* found = mShared != nullptr ? mShared->FindComponent(mSourceEditorName) : nullptr;
    if (found == nullptr)
    {
        KLOG("gui", kLogWarning, "ModulationDragDest [InitSourceEditorRef] ",
             "[ModulationDragDest] Source Editor Component not found in the map");
        mSourceEditor = nullptr;
    }
    else
        mSourceEditor = dynamic_cast<ISourceEditor*>(found) != nullptr ? found : nullptr;

    mDisplays.clear();
    CollectModulationDisplays(mOwner, mDisplays);
    for (ModulationManagerDest* display : GetDisplays())
        display->SetDestIndex(static_cast<int>(mDestIndex));
    if (ISourceEditor* editor = GetSourceEditor(); editor != nullptr && !mDisplays.empty())
        editor->RegisterDestination(mDestIndex, this);
}

juce::Rectangle<int> ModulationDragDest::GetOwnerBounds()
{
    juce::Component* ownerParent = mOwner.getParentComponent();
    juce::Component* editorParent = nullptr;
    if (ISourceEditor* editor = GetSourceEditor())
        if (juce::Component* editorComponent = editor->GetEditorComponent())
            editorParent = editorComponent->getParentComponent();
    if (editorParent != nullptr)
        return editorParent->getLocalArea(ownerParent, mOwner.getBounds());
    return ownerParent != nullptr ? mOwner.getLocalArea(ownerParent, mOwner.getBounds()) : mOwner.getLocalBounds();
}

void ModulationDragDest::ShowAmount(int32_t amountId, std::optional<int32_t> switchId, juce::Colour colour,
                                    bool bipolar)
{
    for (const auto& display : mDisplays)
    {
        auto* dest = FindModulationDisplay(display.getComponent());
        if (dest == nullptr)
            continue;
        if (auto* view = dynamic_cast<IViewControlled*>(display.getComponent()))
        {
            view->SetParamIdForIndex(dest->GetAmountParamIdx(), static_cast<uint32_t>(amountId), true);
            if (switchId.has_value() && dest->GetModSwitchParamIdx() >= 0)
                view->SetParamIdForIndex(dest->GetModSwitchParamIdx(), static_cast<uint32_t>(*switchId), true);
        }
        dest->SetModulationLook(colour, bipolar);
        dest->SetModulationHighlight(true);
    }
}

void ModulationDragDest::HideAmount()
{
    for (ModulationManagerDest* display : GetDisplays())
        display->SetModulationHighlight(false);
}

void ModulationDragDest::onGroupMouseEnter(const juce::MouseEvent&)
{
    if (ISourceEditor* editor = GetSourceEditor())
        editor->OwnerEntered(*this);
    mHovered = true;
}

void ModulationDragDest::onGroupMouseExit(const juce::MouseEvent&)
{
    if (ISourceEditor* editor = GetSourceEditor())
        editor->OwnerLeft();
    mHovered = false;
}

bool ModulationDragDest::isInterestedInDragSource(const SourceDetails& details)
{
    return DraggedModulationSource(details) != nullptr;
}

void ModulationDragDest::itemDragEnter(const SourceDetails& details)
{
    IDragSource* source = DraggedModulationSource(details);
    ISourceEditor* editor = GetSourceEditor();
    if (source == nullptr || editor == nullptr)
        return;
    const auto sourceIndex = static_cast<uint32_t>(source->GetSourceIndex());
    editor->SetOwner(this, mDestIndex, GetOwnerBounds());
    editor->RebuildShownAmounts();
    // A source already routed here is not assigned again.
    if (editor->HasShownAmountOfSource(sourceIndex))
    {
        editor->RefreshAndShow();
        return;
    }
    const std::optional<int32_t> amount = editor->AssignSource(sourceIndex, mDestIndex);
    editor->SetPreviewAmount(amount);
    if (amount.has_value())
        editor->RefreshAndShow();
}

void ModulationDragDest::itemDragExit(const SourceDetails& details)
{
    ISourceEditor* editor = GetSourceEditor();
    if (DraggedModulationSource(details) == nullptr || editor == nullptr)
        return;
    if (const std::optional<int32_t> preview = editor->GetPreviewAmount())
    {
        editor->UnassignSource(*preview);
        editor->SetPreviewAmount(std::nullopt);
        editor->RefreshAndShow();
        editor->HideAmountOnOwner();
    }
    editor->CloseEditor();
}

void ModulationDragDest::itemDropped(const SourceDetails& details)
{
    ISourceEditor* editor = GetSourceEditor();
    if (DraggedModulationSource(details) == nullptr || editor == nullptr)
        return;
    // The trial assignment stays.
    editor->SetPreviewAmount(std::nullopt);
    editor->RefreshAndShow();
    editor->HideAmountOnOwner();
}

// ----- Layout component -----

ModulationDragDestComponent::ModulationDragDestComponent(const std::string& name, const rapidxml::xml_node<char>* node,
                                                         SShared& shared)
    : SmartComponent(name), ModulationDragDest(*this, node, shared)
{
}

std::unique_ptr<ModulationDragDestComponent> ModulationDragDestComponent::Create(const rapidxml::xml_node<char>* node,
                                                                                 const std::string& name,
                                                                                 SShared& shared)
{
    return std::make_unique<ModulationDragDestComponent>(name, node, shared);
}

void ModulationDragDestComponent::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    InitSourceEditorRef();
}
} // namespace Korvane::JuceKorvaneLib
