#include "widgets/tooltips/MessageManager.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/tooltips/TooltipNames.h"

#include <CException.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

namespace
{
bool EndsWithAt(const std::string& text) { return !text.empty() && text.back() == '@'; }
} // namespace

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name),
      ISmartComponentListener(name),
      notification(name + "_Notif"),
      popup(std::make_unique<TooltipComponent>(name + "_Popup"))
{
    popup->setSize(10, static_cast<int>(1.5f * popup->mFont.getHeight()));
    addChildComponent(popup.get());
    notification.setInterceptsMouseClicks(false, false);
    // Clicks go to what lies below; the children may take them.
    setInterceptsMouseClicks(false, true);
    RegisterSlot<void(const std::string&)>(GenNames::kShowMsgWindow, e_void_string, [](const std::string&) {});
    RegisterSlot<void(const std::string&)>(GenNames::kShowMsgNotif, e_void_string,
                                           [this](const std::string& text) { ShowNotification(text); });
    RegisterSlot<void(int)>(GenNames::kShowDescription, e_void_int, [this](int mode) { mShowDescription = mode; });
    RegisterSignal(GenNames::kIsShowingTooltip, e_void_int, &isShowingSignal);
}

MessageManager::~MessageManager()
{
    stopTimer(kNotificationTimer);
    if (juce::Component* holder = notification.getParentComponent())
        holder->removeChildComponent(&notification);
    if (juce::Component* holder = popup->getParentComponent())
        holder->removeChildComponent(popup.get());
    if (popup->isOnDesktop())
        popup->removeFromDesktop();
}

std::unique_ptr<MessageManager> MessageManager::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       SShared& shared)
{
    const auto* style = node != nullptr ? UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    std::unique_ptr<MessageManager> manager;
    if (node != nullptr && node->first_node("multiple_params") != nullptr)
    {
        const SParameterAttribute parameters =
            ParametersAttributes::GetParametersAttributes(*node, name, shared, GenNames::kParam);
        manager = std::make_unique<MessageManagerControlled>(name, shared.mGenerator, parameters.ids);
    }
    else
        manager = std::make_unique<MessageManager>(name);
    // A manager without its own placement is placed by its view (the editor's bottom bar).
    if (node != nullptr && XMLUtils::FindAttributeWithFallback("x", node, style) != nullptr)
        SmartComponent::GetSmartComponentAttribute(node, manager.get(), shared);

    manager->mShowDescription =
        XMLUtils::ReadIntAttribute("show-description", node, nullptr, 0, shared.mNumericConstants, INT_MAX);
    manager->popupActive = XMLUtils::ReadBoolAttribute("popup-active", node, nullptr, true, shared.mNumericConstants);
    manager->textPopupActive =
        XMLUtils::ReadBoolAttribute("text-popup-active", node, nullptr, false, shared.mNumericConstants);
    manager->popupBackgroundColour =
        AColour::GetOptionalColourAttribute("popup-bg-color", node, style, shared).value_or(juce::Colour(0xFF000000));
    manager->popupTextColour =
        AColour::GetOptionalColourAttribute("popup-text-color", node, style, shared).value_or(manager->GetTextColour());
    manager->notification.mBackgroundColour = AColour::GetOptionalColourAttribute("desc-bg-color", node, style, shared)
                                                   .value_or(manager->mBackgroundColour);
    manager->tooltipRootName = XMLUtils::GetAttributeString("tooltip-root", node, style, shared.mStringConstants);
    return manager;
}

// ----- Parent and look -----

void MessageManager::AttachToParent()
{
    auto* newParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (newParent == nullptr || newParent == parent.getComponent())
        return;
    parent = newParent;
    // The notification lies over the manager's area, above the manager's siblings.
    newParent->addChildComponent(&notification, -1);
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    AttachToParent();
}

void MessageManager::UpdateAfterChildrenLoading()
{
    AttachToParent();
    if (parent == nullptr)
        KORVANE_THROW("The parent component of toplevel " + GetComponentName() + " should be a smartcomponent");
    notification.setAlwaysOnTop(false);
    notification.setInterceptsMouseClicks(false, false);
    notification.SetTextColour(GetTextColour());
    notification.mNormalTextColour = GetTextColour();
    notification.mDisabledTextColour = mDisabledTextColour;
    notification.mJustification = mJustification;
    // A fitted manager ("text-fitted") fits a line longer than its width, squeezed, instead of
    // cutting it at the edge.
    notification.mFitted = mFitted;
    notification.mFittedMaxLines = mFittedMaxLines;
    notification.mFittedHorizontalSqueeze = mFittedHorizontalSqueeze;
    notification.SetFont(mFont);

    TooltipComponent& bubble = *popup;
    bubble.setInterceptsMouseClicks(false, false);
    bubble.mBackgroundColour = popupBackgroundColour;
    bubble.SetTextColour(popupTextColour);
    bubble.mNormalTextColour = popupTextColour;
    bubble.mDisabledTextColour = mDisabledTextColour;
    bubble.mJustification = mJustification;
    bubble.SetFont(mFont);
    bubble.mDefaultTextColour = popupTextColour;
    bubble.mBubbleColour = popupBackgroundColour;
    bubble.SetContext(GetContext());
}

void MessageManager::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    notification.SetFont(mFont);
    notification.setBounds(getBounds());
}

void MessageManager::RenderOpenGL(juce::Point<int> offset)
{
    if (openGLRendered && !glContextCreated)
        OpenGLContextCreated();
    SmartComponent::RenderOpenGL(offset);
}

void MessageManager::OpenGLContextCreated()
{
    // Attached components hear of the context through their parents.
    if (notification.getParentComponent() == nullptr)
        notification.OpenGLContextCreated();
    if (popup->getParentComponent() == nullptr)
        popup->OpenGLContextCreated();
    glContextCreated = true;
}

void MessageManager::OpenGLContextClosing()
{
    if (notification.getParentComponent() == nullptr)
        notification.OpenGLContextClosing();
    if (popup->getParentComponent() == nullptr)
        popup->OpenGLContextClosing();
}

// ----- Notification -----

void MessageManager::SetNotificationText(const std::string& text)
{
    if (notification.GetText() == text)
        return;
    notification.SetText(text);
    notification.SetFont(mFont);
    notification.setBounds(getBounds());
    notification.repaint();
}

void MessageManager::MakeNotificationVisible()
{
    isShowingSignal(1);
    notification.setVisible(true);
}

void MessageManager::HideNotification()
{
    isShowingSignal(0);
    notification.setVisible(false);
    notification.SetText("");
}

void MessageManager::ShowNotification(const std::string& text)
{
    if (mLocked || parent == nullptr || isTimerRunning(kNotificationTimer))
        return;
    SetNotificationText(text);
    MakeNotificationVisible();
}

void MessageManager::ShowTimedNotification(const std::string& text, int durationMs)
{
    if (mLocked)
        return;
    stopTimer(kNotificationTimer);
    ShowNotification(text);
    startTimer(kNotificationTimer, std::max(1, durationMs));
}

void MessageManager::ShowScaledNotification(const std::string& text)
{
    SmartComponent* owner = parent.getComponent();
    if (owner == nullptr || mLocked)
        return;
    SetNotificationText(text);
    const float fontHeight = mFont.getHeight();
    const float target = notificationScale > 0.0f
        ? std::clamp(static_cast<float>(owner->getWidth()) * notificationScale, 0.1f, 10000.0f)
        : fontHeight;
    if (target != notification.mFont.getHeight())
        notification.SetFont(mFont.withHeight(target));
    const float ratio = fontHeight > 0.0f ? target / fontHeight : 1.0f;
    const auto b = getBounds().toFloat();
    notification.setBounds(static_cast<int>(b.getX() * ratio), static_cast<int>(b.getY() * ratio),
                            static_cast<int>(b.getWidth() * ratio), static_cast<int>(b.getHeight() * ratio));
    MakeNotificationVisible();
}

void MessageManager::timerCallback(int timerId)
{
    if (timerId != kNotificationTimer)
        return;
    stopTimer(kNotificationTimer);
    HideNotification();
}

void MessageManager::HideMessages()
{
    if (mLocked || isTimerRunning(kNotificationTimer))
        return;
    HideNotification();
    mPopupShown = false;
    mPopupInfos.clear();
    TooltipComponent& bubble = *popup;
    bubble.stopTimer();
    bubble.setVisible(false);
    if (bubble.isOnDesktop())
        bubble.removeFromDesktop();
}

void MessageManager::ShowLockedNotification(const std::string& text)
{
    mLocked = false;
    stopTimer(kNotificationTimer);
    HideMessages();
    mLocked = true;
    if (parent == nullptr)
        return;
    SetNotificationText(text);
    MakeNotificationVisible();
}

void MessageManager::UnlockNotification()
{
    if (!mLocked)
        return;
    mLocked = false;
    HideNotification();
}

// ----- Tooltip popup -----

void MessageManager::PrepareTooltipPopup(SmartComponent& component)
{
    if (mLocked)
        return;
    TooltipComponent& bubble = *popup;
    const float zoom = bubble.GetZoomFactor();
    bubble.mTarget = &component;
    bubble.mLeftOffset = static_cast<float>(component.mTooltipOffsetXLeft) * zoom;
    bubble.mRightOffset = static_cast<float>(component.mTooltipOffsetX) * zoom;
    bubble.mVerticalOffset = static_cast<float>(component.mTooltipOffsetY) * zoom;
    bubble.mAnchor = component.GetPopupPosition();
    bubble.mOnLeft = component.mTooltipOnLeft;
    bubble.mSideFree = true;
    bubble.UpdatePosition();
    bubble.startTimer(std::max(1, component.mTooltipDelay));
}

void MessageManager::ShowTooltip(const std::vector<SParamTooltipInfo>& infos, SmartComponent* target)
{
    if (mLocked || (!popupActive && !textPopupActive) || !tooltipAvailable || infos.empty())
        return;
    mPopupInfos = infos;
    mPopupShown = true;
    TooltipComponent& bubble = *popup;
    if (target == nullptr)
    {
        bubble.SetFont(mFont);
        bubble.setSize(bubble.getWidth(), static_cast<int>(1.5f * mFont.getHeight()));
    }
    // The bubble appears once the showing delay started on entering the widget is over, in the
    // tooltip root when one was set, else inside the manager.
    if (!bubble.isTimerRunning() && !bubble.isVisible())
    {
        if (SmartComponent* root = tooltipRoot.getComponent(); root != nullptr && bubble.getParentComponent() != root)
            root->addChildComponent(&bubble, -1);
        bubble.setVisible(true);
        bubble.SetContent(target);
        bubble.setAlwaysOnTop(true);
        bubble.toFront(false);
    }
    bubble.SetInfos(infos);
    if (bubble.isOnDesktop())
        bubble.repaint(0, 0, bubble.getWidth(), bubble.getHeight());
}

void MessageManager::SetTooltipRoot(SmartComponent& root)
{
    SmartComponent* found = tooltipRootName.empty() ? &root : root.GetChildComponent(tooltipRootName, true);
    if (found == nullptr)
        KORVANE_THROW("The tooltip root " + tooltipRootName + " has not been found.");
    tooltipRoot = found;
    if (popup->getParentComponent() == found)
        return;
    if (juce::Component* holder = popup->getParentComponent())
        holder->removeChildComponent(popup.get());
    found->addChildComponent(popup.get());
}

// ----- Parameter-bound form -----

MessageManagerControlled::MessageManagerControlled(const std::string& name, IParameterControllerGenerator* generator,
                                                   const std::vector<uint32_t>& paramIds)
    : MessageManager(name), IViewControlled(generator, paramIds, this)
{
}

MessageManagerControlled::~MessageManagerControlled() { stopTimer(kRequestTimer); }

void MessageManagerControlled::SetHoveredControl(IViewControlled* control)
{
    if (control != nullptr)
    {
        const uint32_t paramId = control->GetTooltipParamId();
        // A widget without parameters has nothing to ask the engine about.
        if (control->GetParamController(paramId) == nullptr)
            return;
        const int index = control->GetParamIndex(paramId);
        if (index == hoveredIndex && mHoveredComponent != nullptr)
            return;
        hoveredControl = control;
        mHoveredComponent = control->GetComponent();
        hoveredIndex = index;
        valueText = kWaitingForEngine;
        tooltipName = control->GetTooltipName(paramId);
        parameterName = control->GetParamName(paramId);
        currentValueText = control->GetParamValueAsString(paramId);
        startTimer(kRequestTimer, kRequestPeriodMs);
        return;
    }
    hoveredControl = nullptr;
    mHoveredComponent = nullptr;
    hoveredIndex = -1;
    valueText.clear();
    currentValueText.clear();
    parameterName.clear();
    if (!popupActive && !textPopupActive)
        ShowNotification("");
    if (IsNotificationShown() || GetTooltipBubble().isVisible())
        HideMessages();
    stopTimer(kRequestTimer);
}

void MessageManagerControlled::SendRequest()
{
    const uint32_t requestId = GetParamIdFromIdx(0);
    IParameterController* request = requestId != kNoParam ? GetParamController(requestId) : nullptr;
    if (request == nullptr)
        return;
    // The controller keeps values in 0..1: a discrete request parameter carries the index as
    // its step, any other one the plain number.
    const int steps = request->IsDiscrete() ? request->GetNbDiscreteValues() : 0;
    if (steps > 1)
        SetParamValue(requestId, true, static_cast<float>(hoveredIndex) / static_cast<float>(steps - 1));
    else
        SetParamValue(requestId, true, static_cast<float>(hoveredIndex));
}

void MessageManagerControlled::timerCallback(int timerId)
{
    if (timerId != kRequestTimer)
    {
        MessageManager::timerCallback(timerId);
        return;
    }
    if (hoveredControl != nullptr && mHoveredComponent == nullptr)
    {
        // The hovered widget went without its exit.
        SetHoveredControl(nullptr);
        return;
    }
    currentValueText.clear();
    if (hoveredControl != nullptr)
        if (const uint32_t id = hoveredControl->GetTooltipParamId(); hoveredControl->GetParamController(id) != nullptr)
            currentValueText = hoveredControl->GetParamValueAsString(id);
    SendRequest();
}

void MessageManagerControlled::UpdateViewFromModel(uint32_t paramId)
{
    if (hoveredIndex == -1)
        return;
    const uint32_t answerId = GetParamIdFromIdx(1);
    if (answerId != paramId || answerId == kNoParam)
        return;
    IParameterController* answer = GetParamController(answerId);
    valueText = answer != nullptr ? answer->GetDataAsString() : std::string();
    if (valueText.empty() || EndsWithAt(valueText))
        return;
    if (popupActive || textPopupActive)
    {
        SParamTooltipInfo info;
        info.paramId = static_cast<uint32_t>(hoveredIndex);
        info.name = tooltipName;
        info.text = valueText;
        info.valueText = currentValueText;
        info.paramName = parameterName;
        SmartComponent* container = mHoveredComponent != nullptr ? mHoveredComponent->mTooltipContainer : nullptr;
        MessageManager::ShowTooltip({info}, container);
        if (mShowDescription == 0)
            ShowScaledNotification(tooltipName);
    }
    else if (mShowDescription == 0)
        ShowScaledNotification(tooltipName + ": " + valueText);
}

void MessageManagerControlled::ShowTooltip(const std::vector<SParamTooltipInfo>& infos, SmartComponent* target)
{
    if (EndsWithAt(valueText))
    {
        std::vector<SParamTooltipInfo> lines;
        lines.reserve(infos.size() + 1);
        SParamTooltipInfo first;
        first.paramId = static_cast<uint32_t>(hoveredIndex);
        first.name = tooltipName;
        first.text = valueText.substr(0, valueText.size() - 1);
        lines.push_back(first);
        lines.insert(lines.end(), infos.begin(), infos.end());
        MessageManager::ShowTooltip(lines, target);
        return;
    }
    // The engine's answer (or the wait for it) takes the place of the widget's lines.
    if (hoveredIndex != -1 && !valueText.empty())
        return;
    MessageManager::ShowTooltip(infos, target);
}

void MessageManagerControlled::ShowNotification(const std::string& text)
{
    if (mShowDescription == 2 && !valueText.empty() && valueText != kWaitingForEngine)
    {
        ShowScaledNotification(tooltipName + ": " + valueText + (text.empty() ? "" : " [" + text + "]"));
        return;
    }
    if (mShowDescription == 0 && EndsWithAt(valueText))
    {
        valueText.back() = text.empty() ? ' ' : ',';
        valueText += " " + text;
        if (GetParent() != nullptr && !IsTimedNotificationShowing() && !IsNotificationLocked())
        {
            SetNotificationText(valueText);
            MakeNotificationVisible();
        }
        return;
    }
    if (hoveredIndex != -1 && !valueText.empty() && mShowDescription != 1)
        return;
    MessageManager::ShowNotification(text);
}

} // namespace Korvane::JuceKorvaneLib
