#include "dialogs/MessagePopup.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/buttons/Button.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

MessagePopup::MessagePopup(const std::string& name) : MessagePopupBase(name, kInitialFlags)
{
    mPlacementMode = 2;
}

MessagePopup::~MessagePopup() = default;

std::unique_ptr<MessagePopup> MessagePopup::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder)
{
    auto popup = std::make_unique<MessagePopup>(name);
    if (node != nullptr)
        popup->ReadAttributes(*node, name, shared, builder);
    return popup;
}

void MessagePopup::Register()
{
    ComponentFactory::AddComponent("message-popup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared, &c.builder);
    });
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitFromChildren();
}

void MessagePopup::InitFromChildren()
{
    mDetails = nullptr;
    MessagePopupBase::InitFromChildren();
    mDetails = GetChildComponent(GetComponentName() + "_Message_Details", true);
    if (mDetails != nullptr)
        mDetails->setVisible(false);
}

void MessagePopup::Reset()
{
    MessagePopupBase::Reset();
    ShowDetails(false);
}

void MessagePopup::ShowDetails(bool show)
{
    if (mDetails == nullptr)
        return;
    // Folding what is not unfolded keeps the geometry the message gave the popup since.
    if (!show && !mDetailsShown)
        return;
    mDetailsShown = show;
    mDetails->setVisible(show);
    SetLayoutGuard(true);
    if (show)
    {
        mHeightBeforeDetails = getHeight();
        mDetailsFontHeight = static_cast<int>(mDetails->GetFont().getHeight());
        SetHeight(mHeightBeforeDetails + kDetailsHeight);
        mDetails->SetHeight(kDetailsHeight);
        mDetails->SetFont(mDetails->GetFont().withHeight(static_cast<float>(mDetailsFontHeight) * GetZoomFactor()));
        if (const Button* first = GetButton(0))
            mButtonYBeforeDetails = first->getY();
        for (int i = 0; i < kButtonCount; ++i)
            if (Button* button = GetButton(i))
            {
                button->setTopLeftPosition(button->getX(), button->getY() + kDetailsHeight);
                button->UpdateRelativeBounds();
            }
    }
    else
    {
        if (mHeightBeforeDetails > 0)
        {
            mDetails->SetHeight(1);
            SetHeight(mHeightBeforeDetails);
        }
        if (mButtonYBeforeDetails > 0)
            for (int i = 0; i < kButtonCount; ++i)
                if (Button* button = GetButton(i))
                {
                    button->setTopLeftPosition(button->getX(), mButtonYBeforeDetails);
                    button->UpdateRelativeBounds();
                }
        if (mDetailsFontHeight > 0)
            mDetails->SetFont(mDetails->GetFont().withHeight(static_cast<float>(mDetailsFontHeight)));
    }
    SetLayoutGuard(false);
    UpdateRelativeBounds();
    mDetails->UpdateRelativeBounds();
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
