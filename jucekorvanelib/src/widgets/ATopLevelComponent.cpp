#include "widgets/ATopLevelComponent.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

ATopLevelComponent::ATopLevelComponent(const std::string& name, uint8_t flags)
    : SmartComponent(name), ISmartComponentListener(name), mFlags(flags), mTransparentPanel(name + "_TransparentPanel")
{
    setWantsKeyboardFocus(true);
    mTransparentPanel.mClickOnMouseDown = true;
    mTransparentPanel.AddListener(this);
}

ATopLevelComponent::~ATopLevelComponent()
{
    mTransparentPanel.RemoveListener(this);
    if (mParentComponent != nullptr)
        mParentComponent->RemoveListener(this);
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    if (mParentComponent != nullptr)
        mParentComponent->RemoveListener(this);
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParentComponent == nullptr)
        KORVANE_THROW("The popup " + GetComponentName() + " has no parent component");
    mParentComponent->AddListener(this);
    mTransparentPanel.setVisible(false);
    mParentComponent->addChildComponent(mTransparentPanel, -1);
    mTransparentPanel.SetContext(mParentComponent->GetContext());
}

void ATopLevelComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (isShowing())
        Open();
    else
        UpdatePosition();
}

void ATopLevelComponent::UpdatePosition()
{
    if ((mFlags & kCentreInParent) == 0 || mParentComponent == nullptr)
        return;
    setTopLeftPosition(mParentComponent->getWidth() / 2 - getWidth() / 2,
                       mParentComponent->getHeight() / 2 - getHeight() / 2);
    UpdateRelativeBounds();
    mTransparentPanel.setSize(mParentComponent->getWidth(), mParentComponent->getHeight());
}

void ATopLevelComponent::Open()
{
    if (mParentComponent == nullptr)
        return;
    if (auto* focused = dynamic_cast<SmartComponent*>(juce::Component::getCurrentlyFocusedComponent());
        focused != nullptr && focused != this)
        mPreviouslyFocused = focused;
    mTransparentPanel.setSize(mParentComponent->getWidth(), mParentComponent->getHeight());
    mTransparentPanel.mOpenGLOverlayColour =
        (mFlags & kDarkenParent) != 0 ? mDarkeningColour : juce::Colour(SmartComponent::kUnsetColour);
    mTransparentPanel.setVisible(true);
    SmartComponent::Open();
    UpdatePosition();
    // Opened for another component (a custom drop-down): placed beside it.
    if (mReferencePosition.mReference != nullptr && mReferencePosition.mChangeComponentPosition)
        mReferencePosition.ComputeRefPosition(this);
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    if (isShowing())
        grabKeyboardFocus();
}

void ATopLevelComponent::Close()
{
    mTransparentPanel.setVisible(false);
    setAlwaysOnTop(false);
    if (auto* previous = mPreviouslyFocused.getComponent(); previous != nullptr && previous->isShowing())
        previous->grabKeyboardFocus();
    mPreviouslyFocused = nullptr;
    SmartComponent::Close();
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && (mFlags & kCloseOnEscape) != 0)
    {
        Close();
        return true;
    }
    return SmartComponent::keyPressed(key);
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    if (component == &mTransparentPanel && (mFlags & kCloseOnClick) != 0)
        Close();
}

void ATopLevelComponent::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mParentComponent)
        mParentComponent = nullptr;
}
} // namespace Korvane::JuceKorvaneLib
