#include "widgets/MessageManager.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <XMLUtils.h>

#include <algorithm>
#include <climits>

namespace Korvane::JuceKorvaneLib
{

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name), mBubble(std::make_unique<TooltipComponent>(name + "_Popup"))
{
    mBubble->setSize(10, static_cast<int>(1.5f * mBubble->mFont.getHeight()));
    addChildComponent(mBubble.get());
}

MessageManager::~MessageManager()
{
    if (juce::Component* parent = mBubble->getParentComponent())
        parent->removeChildComponent(mBubble.get());
}

std::unique_ptr<MessageManager> MessageManager::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    auto manager = std::make_unique<MessageManager>(name);
    manager->mShowDescription =
        XMLUtils::ReadIntAttribute("show-description", node, nullptr, 0, shared.mNumericConstants, INT_MAX);
    manager->mPopupActive = XMLUtils::ReadBoolAttribute("popup-active", node, nullptr, true, shared.mNumericConstants);
    manager->mTextPopupActive =
        XMLUtils::ReadBoolAttribute("text-popup-active", node, nullptr, false, shared.mNumericConstants);
    const auto* style = node != nullptr ? DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    manager->mTooltipRootName = XMLUtils::GetAttributeString("tooltip-root", node, style, shared.mStringConstants);
    return manager;
}

void MessageManager::ShowNotification(const std::string& text)
{
    mNotificationText = text;
    mNotificationShown = true;
    SetText(text);
    repaint();
}

void MessageManager::PrepareTooltipPopup(DeclarativeUI::SmartComponent& component)
{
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

void MessageManager::ShowTooltip(const std::vector<SParamTooltipInfo>& infos, DeclarativeUI::SmartComponent* target)
{
    if ((!mPopupActive && !mTextPopupActive) || !mTooltipAvailable || infos.empty())
        return;
    mPopupInfos = infos;
    mPopupTarget = target;
    mPopupShown = true;
    TooltipComponent& bubble = *mBubble;
    if (target == nullptr)
    {
        bubble.mFont = mFont;
        bubble.setSize(bubble.getWidth(), static_cast<int>(1.5f * mFont.getHeight()));
    }
    // The bubble appears once the showing delay started on entering the widget is over.
    if (!bubble.isTimerRunning() && !bubble.isVisible())
    {
        bubble.setVisible(true);
        bubble.SetContent(target);
        bubble.toFront(false);
    }
    bubble.SetInfos(infos);
}

void MessageManager::SetTooltipRoot(DeclarativeUI::SmartComponent& root)
{
    DeclarativeUI::SmartComponent* found =
        mTooltipRootName.empty() ? &root : root.GetChildComponent(mTooltipRootName, true);
    if (found == nullptr)
        KORVANE_THROW("The tooltip root " + mTooltipRootName + " has not been found.");
    mTooltipRoot = found;
    if (mBubble->getParentComponent() == found)
        return;
    if (juce::Component* parent = mBubble->getParentComponent())
        parent->removeChildComponent(mBubble.get());
    found->addChildComponent(mBubble.get());
}

void MessageManager::HideMessages()
{
    mNotificationShown = false;
    mNotificationText.clear();
    SetText("");
    mPopupShown = false;
    mPopupInfos.clear();
    mPopupTarget = nullptr;
    mBubble->setVisible(false);
    mBubble->stopTimer();
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
