#include "widgets/tooltips/MessageManager.h"

#include "AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/GeneralWidgetNames.h"
#include "widgets/tooltips/TooltipNames.h"

#include <CException.h>
#include <XMLUtils.h>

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
      mNotification(name + "_Notif"),
      mBubble(std::make_unique<TooltipComponent>(name + "_Popup"))
{
    mBubble->setSize(10, static_cast<int>(1.5f * mBubble->mFont.getHeight()));
    addChildComponent(mBubble.get());
    mNotification.setInterceptsMouseClicks(false, false);
    // Clicks go to what lies below; the children may take them.
    setInterceptsMouseClicks(false, true);
    RegisterSlot<void(const std::string&)>(GenNames::kShowMsgWindow, e_void_string, [](const std::string&) {});
    RegisterSlot<void(const std::string&)>(GenNames::kShowMsgNotif, e_void_string,
                                           [this](const std::string& text) { ShowNotification(text); });
    RegisterSlot<void(int)>(GenNames::kShowDescription, e_void_int, [this](int mode) { mShowDescription = mode; });
    RegisterSignal(GenNames::kIsShowingTooltip, e_void_int, &mIsShowingSignal);
}

MessageManager::~MessageManager()
{
    stopTimer(kNotificationTimer);
    if (juce::Component* parent = mNotification.getParentComponent())
        parent->removeChildComponent(&mNotification);
    if (juce::Component* parent = mBubble->getParentComponent())
        parent->removeChildComponent(mBubble.get());
    if (mBubble->isOnDesktop())
        mBubble->removeFromDesktop();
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
    manager->mPopupActive = XMLUtils::ReadBoolAttribute("popup-active", node, nullptr, true, shared.mNumericConstants);
    manager->mTextPopupActive =
        XMLUtils::ReadBoolAttribute("text-popup-active", node, nullptr, false, shared.mNumericConstants);
    manager->mPopupBackgroundColour =
        AColour::GetOptionalColourAttribute("popup-bg-color", node, style, shared).value_or(juce::Colour(0xFF000000));
    manager->mPopupTextColour =
        AColour::GetOptionalColourAttribute("popup-text-color", node, style, shared).value_or(manager->GetTextColour());
    manager->mNotification.mBackgroundColour = AColour::GetOptionalColourAttribute("desc-bg-color", node, style, shared)
                                                   .value_or(manager->mBackgroundColour);
    manager->mTooltipRootName = XMLUtils::GetAttributeString("tooltip-root", node, style, shared.mStringConstants);
    return manager;
}

// ----- Parent and look -----

void MessageManager::AttachToParent()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr || parent == mParent.getComponent())
        return;
    mParent = parent;
    // The notification lies over the manager's area, above the manager's siblings.
    parent->addChildComponent(&mNotification, -1);
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    AttachToParent();
}

void MessageManager::UpdateAfterChildrenLoading()
{
    AttachToParent();
    if (mParent == nullptr)
        KORVANE_THROW("The parent component of toplevel " + GetComponentName() + " should be a smartcomponent");
    mNotification.setAlwaysOnTop(false);
    mNotification.setInterceptsMouseClicks(false, false);
    mNotification.SetTextColour(GetTextColour());
    mNotification.mNormalTextColour = GetTextColour();
    mNotification.mDisabledTextColour = mDisabledTextColour;
    mNotification.mJustification = mJustification;
    mNotification.SetFont(mFont);

    TooltipComponent& bubble = *mBubble;
    bubble.setInterceptsMouseClicks(false, false);
    bubble.mBackgroundColour = mPopupBackgroundColour;
    bubble.SetTextColour(mPopupTextColour);
    bubble.mNormalTextColour = mPopupTextColour;
    bubble.mDisabledTextColour = mDisabledTextColour;
    bubble.mJustification = mJustification;
    bubble.SetFont(mFont);
    bubble.mDefaultTextColour = mPopupTextColour;
    bubble.mBubbleColour = mPopupBackgroundColour;
    bubble.SetContext(GetContext());
}

void MessageManager::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mNotification.SetFont(mFont);
    mNotification.setBounds(getBounds());
}

void MessageManager::RenderOpenGL(juce::Point<int> offset)
{
    if (mOpenGLRendered && !mGlContextCreated)
        OpenGLContextCreated();
    SmartComponent::RenderOpenGL(offset);
}

void MessageManager::OpenGLContextCreated()
{
    // Attached components hear of the context through their parents.
    if (mNotification.getParentComponent() == nullptr)
        mNotification.OpenGLContextCreated();
    if (mBubble->getParentComponent() == nullptr)
        mBubble->OpenGLContextCreated();
    mGlContextCreated = true;
}

void MessageManager::OpenGLContextClosing()
{
    if (mNotification.getParentComponent() == nullptr)
        mNotification.OpenGLContextClosing();
    if (mBubble->getParentComponent() == nullptr)
        mBubble->OpenGLContextClosing();
}

// ----- Notification -----

void MessageManager::SetNotificationText(const std::string& text)
{
    if (mNotification.GetText() == text)
        return;
    mNotification.SetText(text);
    mNotification.SetFont(mFont);
    mNotification.setBounds(getBounds());
    mNotification.repaint();
}

void MessageManager::MakeNotificationVisible()
{
    mIsShowingSignal(1);
    mNotification.setVisible(true);
}

void MessageManager::HideNotification()
{
    mIsShowingSignal(0);
    mNotification.setVisible(false);
    mNotification.SetText("");
}

void MessageManager::ShowNotification(const std::string& text)
{
    if (mLocked || mParent == nullptr || isTimerRunning(kNotificationTimer))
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
    SmartComponent* parent = mParent.getComponent();
    if (parent == nullptr || mLocked)
        return;
    SetNotificationText(text);
    const float fontHeight = mFont.getHeight();
    const float target = mNotificationScale > 0.0f
        ? std::clamp(static_cast<float>(parent->getWidth()) * mNotificationScale, 0.1f, 10000.0f)
        : fontHeight;
    if (target != mNotification.mFont.getHeight())
        mNotification.SetFont(mFont.withHeight(target));
    const float ratio = fontHeight > 0.0f ? target / fontHeight : 1.0f;
    const auto b = getBounds().toFloat();
    mNotification.setBounds(static_cast<int>(b.getX() * ratio), static_cast<int>(b.getY() * ratio),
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
    TooltipComponent& bubble = *mBubble;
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
    if (mParent == nullptr)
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
    TooltipComponent& bubble = *mBubble;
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
    if (mLocked || (!mPopupActive && !mTextPopupActive) || !mTooltipAvailable || infos.empty())
        return;
    mPopupInfos = infos;
    mPopupShown = true;
    TooltipComponent& bubble = *mBubble;
    if (target == nullptr)
    {
        bubble.SetFont(mFont);
        bubble.setSize(bubble.getWidth(), static_cast<int>(1.5f * mFont.getHeight()));
    }
    // The bubble appears once the showing delay started on entering the widget is over, in the
    // tooltip root when one was set, else inside the manager.
    if (!bubble.isTimerRunning() && !bubble.isVisible())
    {
        if (SmartComponent* root = mTooltipRoot.getComponent(); root != nullptr && bubble.getParentComponent() != root)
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
    SmartComponent* found = mTooltipRootName.empty() ? &root : root.GetChildComponent(mTooltipRootName, true);
    if (found == nullptr)
        KORVANE_THROW("The tooltip root " + mTooltipRootName + " has not been found.");
    mTooltipRoot = found;
    if (mBubble->getParentComponent() == found)
        return;
    if (juce::Component* parent = mBubble->getParentComponent())
        parent->removeChildComponent(mBubble.get());
    found->addChildComponent(mBubble.get());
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
        if (index == mHoveredIndex && mHoveredComponent != nullptr)
            return;
        mHoveredControl = control;
        mHoveredComponent = control->GetComponent();
        mHoveredIndex = index;
        mValueText = kWaitingForEngine;
        mTooltipNameOfHovered = control->GetTooltipName(paramId);
        mParameterName = control->GetParamName(paramId);
        mCurrentValueText = control->GetParamValueAsString(paramId);
        startTimer(kRequestTimer, kRequestPeriodMs);
        return;
    }
    mHoveredControl = nullptr;
    mHoveredComponent = nullptr;
    mHoveredIndex = -1;
    mValueText.clear();
    mCurrentValueText.clear();
    mParameterName.clear();
    if (!mPopupActive && !mTextPopupActive)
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
        SetParamValue(requestId, true, static_cast<float>(mHoveredIndex) / static_cast<float>(steps - 1));
    else
        SetParamValue(requestId, true, static_cast<float>(mHoveredIndex));
}

void MessageManagerControlled::timerCallback(int timerId)
{
    if (timerId != kRequestTimer)
    {
        MessageManager::timerCallback(timerId);
        return;
    }
    if (mHoveredControl != nullptr && mHoveredComponent == nullptr)
    {
        // The hovered widget went without its exit.
        SetHoveredControl(nullptr);
        return;
    }
    mCurrentValueText.clear();
    if (mHoveredControl != nullptr)
        if (const uint32_t id = mHoveredControl->GetTooltipParamId(); mHoveredControl->GetParamController(id) != nullptr)
            mCurrentValueText = mHoveredControl->GetParamValueAsString(id);
    SendRequest();
}

void MessageManagerControlled::UpdateViewFromModel(uint32_t paramId)
{
    if (mHoveredIndex == -1)
        return;
    const uint32_t answerId = GetParamIdFromIdx(1);
    if (answerId != paramId || answerId == kNoParam)
        return;
    IParameterController* answer = GetParamController(answerId);
    mValueText = answer != nullptr ? answer->GetDataAsString() : std::string();
    if (mValueText.empty() || EndsWithAt(mValueText))
        return;
    if (mPopupActive || mTextPopupActive)
    {
        SParamTooltipInfo info;
        info.paramId = static_cast<uint32_t>(mHoveredIndex);
        info.name = mTooltipNameOfHovered;
        info.text = mValueText;
        info.valueText = mCurrentValueText;
        info.paramName = mParameterName;
        SmartComponent* container = mHoveredComponent != nullptr ? mHoveredComponent->mTooltipContainer : nullptr;
        MessageManager::ShowTooltip({info}, container);
        if (mShowDescription == 0)
            ShowScaledNotification(mTooltipNameOfHovered);
    }
    else if (mShowDescription == 0)
        ShowScaledNotification(mTooltipNameOfHovered + ": " + mValueText);
}

void MessageManagerControlled::ShowTooltip(const std::vector<SParamTooltipInfo>& infos, SmartComponent* target)
{
    if (EndsWithAt(mValueText))
    {
        std::vector<SParamTooltipInfo> lines;
        lines.reserve(infos.size() + 1);
        SParamTooltipInfo first;
        first.paramId = static_cast<uint32_t>(mHoveredIndex);
        first.name = mTooltipNameOfHovered;
        first.text = mValueText.substr(0, mValueText.size() - 1);
        lines.push_back(first);
        lines.insert(lines.end(), infos.begin(), infos.end());
        MessageManager::ShowTooltip(lines, target);
        return;
    }
    // The engine's answer (or the wait for it) takes the place of the widget's lines.
    if (mHoveredIndex != -1 && !mValueText.empty())
        return;
    MessageManager::ShowTooltip(infos, target);
}

void MessageManagerControlled::ShowNotification(const std::string& text)
{
    if (mShowDescription == 2 && !mValueText.empty() && mValueText != kWaitingForEngine)
    {
        ShowScaledNotification(mTooltipNameOfHovered + ": " + mValueText + (text.empty() ? "" : " [" + text + "]"));
        return;
    }
    if (mShowDescription == 0 && EndsWithAt(mValueText))
    {
        mValueText.back() = text.empty() ? ' ' : ',';
        mValueText += " " + text;
        if (GetParent() != nullptr && !IsTimedNotificationShowing() && !IsNotificationLocked())
        {
            SetNotificationText(mValueText);
            MakeNotificationVisible();
        }
        return;
    }
    if (mHoveredIndex != -1 && !mValueText.empty() && mShowDescription != 1)
        return;
    MessageManager::ShowNotification(text);
}

} // namespace Korvane::JuceKorvaneLib
