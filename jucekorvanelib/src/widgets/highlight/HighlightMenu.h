#pragma once
// The button of the sound-design tips: show, edit or remove them.
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class MessagePopup;

/// "highlightmenu": a button whose press opens the "Sound Design Tips" menu (show, edit, remove
/// all after a confirmation in the message popup). The component named by "button" previews the
/// tips while the mouse is over it. Its three parameters are "highlight-on", "highlight-edit" and
/// "highlight-hover"; signal "RemoveAll". The menu is shown without waiting; its choice arrives
/// later. Message thread only.
class HighlightMenu : public Button,
                      public DeclarativeUI::IViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Item : int
    {
        kShowTips = 1,
        kEditTips = 2,
        kRemoveAll = 3
    };

    HighlightMenu(const std::string& name, uint8_t mode, DeclarativeUI::ParamAttributesWithExpectedNames parameters,
                  std::string hoverButtonName);
    ~HighlightMenu() override;

    static std::unique_ptr<HighlightMenu> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);

    /// Shows the menu; its choice reaches ApplyChoice.
    void ShowMenu();
    /// What a choice of the menu does (0: dismissed, nothing).
    void ApplyChoice(int item);
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }

    // SmartComponent
    /// Finds the hover area and the message popup; throws std::runtime_error without the popup.
    void InitAfterAllGUILoaded() override;
    void mouseDown(const juce::MouseEvent& event) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t) override {}

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    float Value(int role) const;
    void SetHover(float value);

    std::string mHoverButtonName;
    DeclarativeUI::SmartComponent* mHoverButton = nullptr;
    DeclarativeUI::VoidSignal mRemoveAllSignal;
    MessagePopup* mMessagePopup = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
