#include "widgets/windows/ATopLevelComponent.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "actions/keyboard/AccessibilityLayer.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<ATopLevelComponent> ATopLevelComponent::Create(const rapidxml::xml_node<char>& node,
                                                               const std::string& name, SShared& shared,
                                                               UIBuilder* builder)
{
    auto popup = std::make_unique<ATopLevelComponent>(name, kCentreInParent);
    popup->ReadAttributes(node, name, shared, builder);
    return popup;
}

ATopLevelComponent* ATopLevelComponent::FindFront(juce::Component* within, bool modalOnly)
{
    if (within == nullptr || !within->isVisible())
        return nullptr;
    for (int i = within->getNumChildComponents() - 1; i >= 0; --i)
        if (auto* popup = FindFront(within->getChildComponent(i), modalOnly))
            return popup;
    auto* popup = dynamic_cast<ATopLevelComponent*>(within);
    return popup != nullptr && popup->isShowing() && !(modalOnly && (popup->mFlags & kModeless) != 0) ? popup
                                                                                                     : nullptr;
}

ATopLevelComponent::ATopLevelComponent(const std::string& name, uint8_t flags)
    : SmartComponent(name), ISmartComponentListener(name), mFlags(flags), mTransparentPanel(name + "_TransparentPanel")
{
    setWantsKeyboardFocus(true);
    mTransparentPanel.mClickOnMouseDown = true;
    // A click on the panel leaves the keyboard with the popup in front of it.
    mTransparentPanel.setMouseClickGrabsKeyboardFocus(false);
    mTransparentPanel.AddListener(this);
}

ATopLevelComponent::~ATopLevelComponent()
{
    mTransparentPanel.RemoveListener(this);
    if (mParentComponent != nullptr)
        mParentComponent->RemoveListener(this);
}

void ATopLevelComponent::ReadAttributes(const rapidxml::xml_node<char>& node, const std::string& name,
                                        SShared& shared, UIBuilder* builder)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string_view element = XMLUtils::NodeName(node);
    const std::pair<const char*, Flag> switches[] = {{"close-on-click", kCloseOnClick},
                                                     {"close-on-escape", kCloseOnEscape},
                                                     {"modeless", kModeless},
                                                     {"darkening-parent", kDarkenParent},
                                                     {"center-on-opening", kCentreInParent}};
    for (const auto& [attribute, flag] : switches)
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            SetFlag(flag, XmlTools::GetBoolAttribute(found, element, shared.mNumericConstants));
    if ((mFlags & kDarkenParent) != 0)
        if (const auto* colour = XMLUtils::FindAttributeWithFallback("darkening-color", &node, style))
            mDarkeningColour = AColour::GetColourFromAttribute(colour, shared);
    const auto* reference = XMLUtils::FindAttributeWithFallback("rf-container-ref", &node, style);
    if (reference == nullptr || builder == nullptr)
        return;
    mDefaultReferencePosition.mReferenceName =
        LookupOrSubstitute(XMLUtils::AttributeText(reference), shared.mStringConstants);
    mDefaultReferencePosition.ReadFromNode(&node, style, name, builder->GetReadContext());
}

bool ATopLevelComponent::RegisterSignalImpl(const std::string& name)
{
    if (name != "OpenFinished")
        return SmartComponent::RegisterSignalImpl(name);
    // The signal table keeps the object: one asked for again stays the same object.
    if (mOpenFinished == nullptr)
    {
        mOpenFinished = std::make_unique<VoidSignal>();
        RegisterSignal(name, e_void_void, mOpenFinished.get());
    }
    return true;
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    if (mParentComponent != nullptr)
        mParentComponent->RemoveListener(this);
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParentComponent == nullptr)
        KORVANE_THROW("The parent component of toplevel " + GetComponentName() + " should be a smartcomponent");
    mParentComponent->AddListener(this);
    mTransparentPanel.setVisible(false);
    mParentComponent->addChildComponent(mTransparentPanel, -1);
    mTransparentPanel.SetContext(mParentComponent->GetContext());
    mTransparentPanel.RegisterOpenGLNeed();
}

void ATopLevelComponent::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    if (!mDefaultReferencePosition.mReferenceName.empty())
    {
        SmartComponent* root = this;
        for (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()); parent != nullptr;
             parent = dynamic_cast<SmartComponent*>(parent->getParentComponent()))
            root = parent;
        mDefaultReferencePosition.FindReferenceComponent(root);
        mReferencePosition = mDefaultReferencePosition;
    }
    if (mReferencePosition.mReference != nullptr && mReferencePosition.mChangeComponentPosition)
        mReferencePosition.InitRefPosition(this);
}

void ATopLevelComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    RepaintPaintBounds();
    if (isShowing())
        Open();
    else
        UpdatePosition();
}

void ATopLevelComponent::UpdatePosition()
{
    if (mReferencePosition.mReference != nullptr && getParentComponent() != nullptr)
    {
        if (!mReferencePosition.mAbsolutePosition)
            mReferencePosition.ComputeRefPosition(this);
        if (mReferencePosition.mChangeComponentPosition)
            setTopLeftPosition(static_cast<int>(mReferencePosition.mX), static_cast<int>(mReferencePosition.mY));
        return;
    }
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
    if ((mFlags & kModeless) != 0)
    {
        // Behind the popups that open later, and no panel, no focus taken.
        SmartComponent::Open();
        UpdatePosition();
        setAlwaysOnTop(false);
        toFront(false);
        if (mOpenFinished != nullptr)
            (*mOpenFinished)();
        return;
    }
    // A field's own editor is no SmartComponent (and goes with the entry): its field takes the
    // keyboard back.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* owner = dynamic_cast<SmartComponent*>(focused);
    if (owner == nullptr && focused != nullptr)
        owner = focused->findParentComponentOfClass<SmartComponent>();
    if (owner != nullptr && owner != this && !isParentOf(owner))
        mPreviouslyFocused = owner;
    mInnerFocused = nullptr;
    mTransparentPanel.setSize(mParentComponent->getWidth(), mParentComponent->getHeight());
    mTransparentPanel.mOpenGLOverlayColour =
        (mFlags & kDarkenParent) != 0 ? mDarkeningColour : juce::Colour(SmartComponent::kUnsetColour);
    mTransparentPanel.setVisible(true);
    SmartComponent::Open();
    UpdatePosition();
    // An open popup stands always on top: the panel of one opened over it must too, or it goes
    // behind that popup and the popup behind takes the clicks and the keyboard.
    mTransparentPanel.setAlwaysOnTop(true);
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    if (isShowing())
        grabKeyboardFocus();
    if (mOpenFinished != nullptr)
        (*mOpenFinished)();
}

void ATopLevelComponent::Close()
{
    if ((mFlags & kModeless) != 0 && !hasKeyboardFocus(true))
    {
        // The focus stays with what the user works on.
        mPreviouslyFocused = nullptr;
        SmartComponent::Close();
        mReferencePosition = mDefaultReferencePosition;
        return;
    }
    mTransparentPanel.setVisible(false);
    mTransparentPanel.setAlwaysOnTop(false);
    setAlwaysOnTop(false);
    if (auto* previous = mPreviouslyFocused.getComponent(); previous != nullptr)
    {
        if (previous->isShowing())
        {
            previous->grabKeyboardFocus();
            // A move inside a popup that holds this one: that popup does not see it by itself.
            if (auto* holder = previous->findParentComponentOfClass<ATopLevelComponent>())
                holder->mInnerFocused = previous;
        }
    }
    else if (AccessibilityLayer* layer = GetNavigationLayer())
    {
        if (SmartComponent* first = AccessibilityLayer::GetEdgeComponent(layer->GetRootLayer(), true);
            first != nullptr && first->isShowing())
            first->grabKeyboardFocus();
    }
    mPreviouslyFocused = nullptr;
    SmartComponent::Close();
    mReferencePosition = mDefaultReferencePosition;
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool plain = !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown() &&
                       !modifiers.isCommandDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        if ((mFlags & kCloseOnEscape) != 0)
            Close();
        return true;
    }
    // A popup that holds its own Tab order moves the keyboard between its stops, in the
    // toolkit's order; the key goes no further (below, every key stops here).
    const bool tabOnly = !modifiers.isCtrlDown() && !modifiers.isAltDown() && !modifiers.isCommandDown();
    if (key.getKeyCode() == juce::KeyPress::tabKey && tabOnly && isKeyboardFocusContainer())
    {
        juce::Component* focused = getCurrentlyFocusedComponent();
        if (focused != nullptr && isParentOf(focused))
            focused->moveKeyboardFocusToSibling(!modifiers.isShiftDown());
        else if (auto traverser = createKeyboardFocusTraverser())
        {
            const std::vector<juce::Component*> stops = traverser->getAllComponents(this);
            if (!stops.empty())
                (modifiers.isShiftDown() ? stops.back() : stops.front())->grabKeyboardFocus();
        }
        return true;
    }
    SmartComponent::keyPressed(key);
    // No key goes past an open popup to the components behind it.
    return true;
}

void ATopLevelComponent::focusGained(FocusChangeType cause)
{
    mInnerFocused = nullptr;
    SmartComponent::focusGained(cause);
}

void ATopLevelComponent::focusLost(FocusChangeType cause)
{
    NoteInnerFocus();
    SmartComponent::focusLost(cause);
}

void ATopLevelComponent::focusOfChildComponentChanged(FocusChangeType cause)
{
    NoteInnerFocus();
    SmartComponent::focusOfChildComponentChanged(cause);
}

void ATopLevelComponent::NoteInnerFocus()
{
    if (juce::Component* focused = juce::Component::getCurrentlyFocusedComponent(); isParentOf(focused))
        mInnerFocused = focused;
}

void ATopLevelComponent::TakeKeyboardBack()
{
    if (!isShowing())
        return;
    juce::Component* inner = mInnerFocused.getComponent();
    if (inner != nullptr && isParentOf(inner) && inner->isShowing() && inner->getWantsKeyboardFocus())
        inner->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& /*event*/)
{
    if (component != &mTransparentPanel)
        return;
    KLOG("gui", kLogInfo, "Click on transparent panel ", mTransparentPanel.GetComponentName());
    if ((mFlags & kCloseOnClick) != 0)
        Close();
}

void ATopLevelComponent::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mParentComponent)
        mParentComponent = nullptr;
}

void ATopLevelComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component != nullptr && component == mParentComponent)
        UpdatePosition();
}
} // namespace Korvane::JuceKorvaneLib
