#pragma once
// The shared display of short messages and parameter tooltips of a view ("messagemanager").

#include "DeclarativeUI/SParamTooltipInfo.h"
#include "widgets/TooltipComponent.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Shows one notification line over its own area and keeps the lines of the tooltip popup of
/// the widget under the mouse. The tooltip managers drive it. Message thread only.
class MessageManager : public DeclarativeUI::SmartComponent
{
public:
    using SParamTooltipInfo = DeclarativeUI::SParamTooltipInfo;

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    /// "show-description" (integer expression, 0), "popup-active" (true) and
    /// "text-popup-active" (false), read on the element. Throws CException on a bad value.
    static std::unique_ptr<MessageManager> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    /// Shows the text as the notification.
    virtual void ShowNotification(const std::string& text);
    /// Readies the tooltip bubble for the widget under the mouse: beside `component` at its
    /// tooltip offsets (times the zoom), at its popup position when it has one, on its side, and
    /// starts the showing delay ("tooltip-delay-ms").
    void PrepareTooltipPopup(DeclarativeUI::SmartComponent& component);
    /// Keeps the popup lines and shows them in the tooltip bubble once its showing delay is over,
    /// inside `target` (the widget's tooltip container, may be null: the plain bubble). Nothing
    /// while no tooltip is available for the widget under the mouse or no popup is active.
    virtual void ShowTooltip(const std::vector<SParamTooltipInfo>& infos, DeclarativeUI::SmartComponent* target);
    /// Hides the notification and the popup.
    virtual void HideMessages();
    /// Places the tooltip bubble in the tooltip root found below `root`: `root` itself without a
    /// "tooltip-root" name, else its descendant of that name. Throws CException "The tooltip root
    /// <name> has not been found." when there is none (the bubble stays where it was).
    void SetTooltipRoot(DeclarativeUI::SmartComponent& root);
    /// The component the tooltip bubble shows in once a root was set; null before.
    DeclarativeUI::SmartComponent* GetTooltipRoot() const { return mTooltipRoot.getComponent(); }

    bool IsNotificationShown() const { return mNotificationShown; }
    const std::string& GetNotificationText() const { return mNotificationText; }
    bool IsPopupShown() const { return mPopupShown; }
    const std::vector<SParamTooltipInfo>& GetPopupInfos() const { return mPopupInfos; }
    /// The tooltip bubble ("<name>_Popup"), a hidden child until a tooltip is shown.
    TooltipComponent& GetTooltipBubble() { return *mBubble; }

    bool mPopupActive = true;
    bool mTextPopupActive = false;
    /// Whether the widget under the mouse has popup lines (set by the tooltip managers).
    bool mTooltipAvailable = false;
    /// 0 names only, 1 names and descriptions, 2 names and values with the descriptions.
    int32_t mShowDescription = 0;
    /// "tooltip-root": the name of the component the bubble shows in; empty: the given root.
    std::string mTooltipRootName;

private:
    std::string mNotificationText;
    bool mNotificationShown = false;
    std::vector<SParamTooltipInfo> mPopupInfos;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPopupTarget;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTooltipRoot;
    bool mPopupShown = false;
    std::unique_ptr<TooltipComponent> mBubble;
};

} // namespace Korvane::JuceKorvaneLib
