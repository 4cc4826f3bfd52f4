#include "widgets/MessageManager.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"

#include <XMLUtils.h>

#include <climits>

namespace Korvane::JuceKorvaneLib
{

MessageManager::MessageManager(const std::string& name) : SmartComponent(name) {}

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

void MessageManager::ShowTooltip(const std::vector<SParamTooltipInfo>& infos, DeclarativeUI::SmartComponent* target)
{
    if (!mTooltipAvailable)
        return;
    mPopupInfos = infos;
    mPopupTarget = target;
    mPopupShown = true;
}

void MessageManager::HideMessages()
{
    mNotificationShown = false;
    mNotificationText.clear();
    SetText("");
    mPopupShown = false;
    mPopupInfos.clear();
    mPopupTarget = nullptr;
    repaint();
}

} // namespace Korvane::JuceKorvaneLib
