#include "widgets/choices/ComboboxCustom.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/ChoiceNames.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace CcNames = Names::ComboboxCustom;

void ComboboxCustom::Register()
{
    ComponentFactory::AddComponent("combobox-custom", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.builder, c.shared);
    });
}

ComboboxCustom::ComboboxCustom(const std::string& title, IParameterControllerGenerator* generator, uint32_t paramId)
    : Combobox(title, generator, paramId), ISmartComponentListener(title + "_Listener")
{
    mReferencePosition.mReference = this;
    mReferencePosition.mX = -1.0f;
    mReferencePosition.mY = -1.0f;
}

ComboboxCustom::~ComboboxCustom() { Detach(); }

void ComboboxCustom::Detach()
{
    ForgetItems();
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
    if (mCustomComp != nullptr)
        mCustomComp->RemoveListener(this);
    mCustomComp = nullptr;
    mCustomCompPositionHandler = nullptr;
    mCloseButton = nullptr;
}

std::unique_ptr<ComboboxCustom> ComboboxCustom::Create(const Node* node, const std::string& title, UIBuilder& builder,
                                                       SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("combobox-custom " + title + ": no layout node");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(*node, title, shared, "param");
    const auto* custom = XMLUtils::FindAttributeWithFallback(CcNames::kCustomComp, node, style);
    RequireAttribute(custom, KORVANE_FILE, __LINE__, std::string(CcNames::kCustomComp).c_str(), title.c_str());
    const std::string customName = LookupOrSubstitute(XMLUtils::AttributeText(custom), shared.mStringConstants);
    if (shared.mRootComponent == nullptr || shared.mRootComponent->GetChildEntries().empty())
        KORVANE_THROW("The RootComponent has not yet loaded its children so the custom component " + customName +
                      " cannot be found. \nPlease move the custom component definition outside of this component");
    SmartComponent* customComp = shared.FindComponent(customName);
    if (customComp == nullptr)
        KORVANE_THROW("The custom component " + customName + " has not been found.");
    const uint32_t id = ParametersAttributes::GetBoundParameterId(*node, "combobox-custom", title, shared);
    auto box = std::make_unique<ComboboxCustom>(title, shared.mGenerator, id);
    box->mCustomCompPositionHandler = dynamic_cast<ReferencePositionHandler*>(customComp);
    if (box->mCustomCompPositionHandler == nullptr)
        KORVANE_THROW("The window associated to ComboboxCustom " + title + " needs to be a ReferencePositionHandler.");
    box->mCustomComp = customComp;
    customComp->AddListener(box.get());
    box->mCloseButton =
        dynamic_cast<Button*>(customComp->GetChildComponent(customName + std::string(CcNames::kClosePart), true, 0));
    if (box->mCloseButton != nullptr)
        box->mCloseButton->AddListener(box.get());

    ComboboxCustom* self = box.get();
    box->RegisterSlot<void(const std::string&)>(CcNames::kOpenCustomComp, e_void_string,
                                                [self](const std::string&) { self->OpenCustomComp(); });
    box->RegisterSlot<void()>(CcNames::kOpenCustomCompVoid, e_void_void, [self] { self->OpenCustomComp(); });
    box->RegisterSlot<void()>(CcNames::kCloseCustomComp, e_void_void, [self] { self->CloseCustomComp(); });

    box->SetComboboxAttributes(*node, shared, parameters, true);
    if (const auto* container = XMLUtils::FindAttributeWithFallback(CcNames::kRfContainerRef, node, style))
    {
        box->mReferencePosition.mReferenceName =
            LookupOrSubstitute(XMLUtils::AttributeText(container), shared.mStringConstants);
        if (auto* reference = shared.FindComponent(box->mReferencePosition.mReferenceName))
            box->mReferencePosition.mReference = reference;
    }
    box->mReferencePosition.ReadFromNode(node, style, title, builder.GetReadContext());
    auto expressionFlag = [&](std::string_view name, bool fallback) {
        const auto* a = XMLUtils::FindAttributeWithFallback(name, node, style);
        if (a == nullptr)
            return fallback;
        return static_cast<int>(ArithmeticExpression::Evaluate(
                   LookupOrSubstitute(XMLUtils::AttributeText(a), shared.mStringConstants),
                   shared.mNumericConstants)) > 0;
    };
    box->mCloseOnClick = expressionFlag(CcNames::kCloseOnClick, true);
    box->mSetItemText = XMLUtils::ReadBoolAttribute(CcNames::kSetItemText, node, style, false, shared.mNumericConstants);
    box->mCustomCompText = XMLUtils::GetAttributeString(CcNames::kCustomCompText, node, style, shared.mStringConstants);
    box->mCloseOnDoubleClick = expressionFlag(CcNames::kCloseOnDoubleClick, false);
    box->mItemUseTextArray =
        XMLUtils::ReadBoolAttribute(CcNames::kItemUseTextArray, node, style, false, shared.mNumericConstants);
    return box;
}

void ComboboxCustom::ForgetItems()
{
    for (auto* button : mItems)
        if (button != nullptr)
            button->RemoveListener(this);
    mItems.clear();
}

void ComboboxCustom::BuildItems()
{
    ForgetItems();
    // The panel went away: nothing to search.
    if (mCustomComp == nullptr)
        return;
    const std::vector<std::string> texts = GetItems();
    const std::string base = mCustomComp->GetComponentName();
    for (int i = 0; i < ItemCount(); ++i)
    {
        const std::string name = mItemUseTextArray && i < static_cast<int>(texts.size())
                                     ? base + "_" + texts[static_cast<std::size_t>(i)]
                                     : base + std::string(CcNames::kItemPart) + std::to_string(i + 1);
        auto* button = dynamic_cast<Button*>(mCustomComp->GetChildComponent(name, true, 0));
        if (button != nullptr)
            button->AddListener(this);
        mItems.push_back(button);
    }
}

void ComboboxCustom::RefreshItems()
{
    if (mCustomComp == nullptr)
        return;
    if (!mCustomCompText.empty())
        mCustomComp->SetText(mCustomCompText);
    const int current = GetParamIdxDisplayed();
    const std::vector<std::string> texts = GetItems();
    const auto& toDisplay = GetParamToDisplay();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        Button* button = mItems[i];
        if (button == nullptr)
            continue;
        button->Button::SetToggleState(static_cast<int>(i) == current);
        button->setEnabled(i >= mDisabledItems.size() || !mDisabledItems[i]);
        button->setVisible(i >= toDisplay.size() || toDisplay[i] != -1);
        if (mSetItemText && i < texts.size())
            button->SetText(texts[i]);
    }
    if (current >= 0 && current < static_cast<int>(mItems.size()) && mItems[static_cast<std::size_t>(current)] != nullptr)
        mItems[static_cast<std::size_t>(current)]->Button::SetToggleState(true);
}

void ComboboxCustom::OpenCustomComp()
{
    if (mCustomComp == nullptr)
        return;
    mIsOpen = true;
    if (static_cast<int>(mItems.size()) != ItemCount())
        BuildItems();
    RefreshItems();
    if (mCustomComp != nullptr && mCustomCompPositionHandler != nullptr)
    {
        mCustomCompPositionHandler->mReferencePosition = mReferencePosition;
        mCustomComp->Open();
    }
}

void ComboboxCustom::CloseCustomComp()
{
    if (mCustomComp != nullptr)
        mCustomComp->Close();
    mIsOpen = false;
}

void ComboboxCustom::SelectCustomItem(int index)
{
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    const float value = DiscreteIndexToValue(index, ItemCount());
    // A pick is one gesture of the host, as in the drop-down menu.
    controller->BeginEdit();
    SetAllParamsValue(true, value);
    controller->EndEdit();
    UpdateViewFromModel(kNoParam);
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(controller->GetParamId()), value);
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& event)
{
    if (IsDebugGesture(event))
        return SmartComponent::mouseDown(event);
    auto* controller = Controller();
    const bool taken = controller != nullptr && controller->InterceptMouseDown(event.mods.isPopupMenu(), false);
    if (IsEnabledWithAncestors())
    {
        if (taken)
            return;
        if (controller != nullptr && controller->IsValid() && !controller->GetItemList().empty())
        {
            SmartComponent::mouseDown(event);
            OpenCustomComp();
            return;
        }
    }
    else if (taken)
        return;
    KLOG("parameters", kLogError, "isEnabled() = ", isEnabled(), " GetParameterController().IsValid() = ",
         controller != nullptr && controller->IsValid());
}

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    BuildItems();
    Combobox::UpdateAfterChildrenLoading();
    if (mCustomComp != nullptr)
        mReferencePosition.InitRefPosition(mCustomComp);
}

void ComboboxCustom::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mIsOpen && mReferencePosition.mChangeComponentPosition && mCustomComp != nullptr)
        if (auto* parent = mCustomComp->getParentComponent())
            mCustomComp->setTopLeftPosition(static_cast<int>(static_cast<float>(parent->getWidth()) * mReferencePosition.mX),
                                            static_cast<int>(static_cast<float>(parent->getHeight()) * mReferencePosition.mY));
}

void ComboboxCustom::UpdateViewFromModel(uint32_t paramId)
{
    Combobox::UpdateViewFromModel(paramId);
    if (!mItems.empty() && mCustomComp != nullptr && mCustomComp->isVisible())
        RefreshItems();
}

void ComboboxCustom::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsOpen || component == nullptr)
        return;
    if ((mCloseOnClick && component == mCustomComp) || component == mCloseButton)
    {
        CloseCustomComp();
        return;
    }
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i] == nullptr || mItems[i] != component)
            continue;
        const int index = static_cast<int>(i);
        SelectCustomItem(index);
        if (mCloseOnDoubleClick)
            RefreshItems();
        else
            CloseCustomComp();
        if (ClickOnItemSignal())
            (*ClickOnItemSignal())(index);
        return;
    }
}

void ComboboxCustom::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsOpen || !mCloseOnDoubleClick || component == nullptr)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] != nullptr && mItems[i] == component)
        {
            SelectCustomItem(static_cast<int>(i));
            CloseCustomComp();
            if (ClickOnItemSignal())
                (*ClickOnItemSignal())(static_cast<int>(i));
            return;
        }
}

bool ComboboxCustom::onSmartComponentVisibilityChanged(SmartComponent* component, bool visible)
{
    if (mIsOpen && component == mCustomComp && !visible)
        mIsOpen = false;
    return true;
}

void ComboboxCustom::onSmartComponentDeleted(SmartComponent*)
{
    // The panel or one of its buttons is going: nothing of it may be used again.
    Detach();
    mIsOpen = false;
}

} // namespace Korvane::JuceKorvaneLib
