#include "widgets/MessageManager.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"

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

MessageManager::~MessageManager() { removeChildComponent(mBubble.get()); }

std::unique_ptr<MessageManager> MessageManager::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    auto manager = std::make_unique<MessageManager>(name);
    manager->mShowDescription =
        XMLUtils::ReadIntAttribute("show-description", node, nullptr, 0, shared.mNumericConstants, INT_MAX);
    manager->mPopupActive = XMLUtils::ReadBoolAttribute("popup-active", node, nullptr, true, shared.mNumericConstants);
    manager->mTextPopupActive =
        XMLUtils::ReadBoolAttribute("text-popup-active", node, nullptr, false, shared.mNumericConstants);
    return manager;
}

void MessageManager::ShowNotification(const std::string& text)
{
    mNotificationText = text;
    mNotificationShown = true;
    SetText(text);
    repaint();
}

void MessageManager::ShowTooltip(const std::vector<SParamTooltipInfo>& infos, DeclarativeUI::SmartComponent* target,
                                 DeclarativeUI::SmartComponent* hovered)
{
    if (!mTooltipAvailable)
        return;
    mPopupInfos = infos;
    mPopupTarget = target;
    mPopupShown = true;
    if (!mPopupActive || infos.empty())
        return;
    TooltipComponent& bubble = *mBubble;
    const float zoom = bubble.GetZoomFactor();
    bubble.mTarget = hovered;
    bubble.mAnchor = hovered != nullptr ? hovered->GetPopupPosition()
                                        : juce::Point<int>(TooltipComponent::kUnset, TooltipComponent::kUnset);
    bubble.mLeftOffset = hovered != nullptr ? static_cast<float>(hovered->mTooltipOffsetXLeft) * zoom : 0.0f;
    bubble.mRightOffset = hovered != nullptr ? static_cast<float>(hovered->mTooltipOffsetX) * zoom : 0.0f;
    bubble.mVerticalOffset = hovered != nullptr ? static_cast<float>(hovered->mTooltipOffsetY) * zoom : 0.0f;
    bubble.mOnLeft = hovered != nullptr && hovered->mTooltipOnLeft;
    bubble.mSideFree = true;
    bubble.SetInfos(infos);
    bubble.UpdatePosition();
    bubble.startTimer(std::max(1, hovered != nullptr ? hovered->mTooltipDelay : 350));
    bubble.setVisible(true);
    bubble.toFront(false);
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
