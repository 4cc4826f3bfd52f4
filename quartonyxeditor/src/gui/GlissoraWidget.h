#pragma once
// The morph pad of the panel: an area over which an X/Y pin follows the pointer, the way the pad's
// mode parameter says.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib
{
class XYParameterPin;
}

namespace Korvane::QuartonyxEditor
{

/// "glissorawidget". Its parameter is the mode (a list): 0 the pin jumps to the pointer and
/// returns to the bottom-left corner on release, 1 jumps and stays, 2 moves by the pointer's offset
/// and returns, 3 moves by the offset and stays, 4 and above follows the pointer during a drag
/// only. A right click opens the list of modes. The pin is the first "xyparameterpin" child; a drag
/// is one edit gesture of the pin. Message thread.
class GlissoraWidget : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                       public JuceKorvaneLib::DeclarativeUI::IViewControlled,
                       public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElement = "glissorawidget";
    static constexpr int kFollowMode = 4;

    /// Throws CException for a node without a parameter.
    static std::unique_ptr<GlissoraWidget> Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                                  JuceKorvaneLib::DeclarativeUI::SShared& shared);
    GlissoraWidget(const std::string& title, JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids);
    ~GlissoraWidget() override;

    /// Finds the pin (CException when there is none).
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDown(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /// The list of modes under the mode's name, the current one ticked.
    juce::PopupMenu BuildMenu();
    /// Sets the mode of a menu id (0: nothing).
    void ApplyMenuChoice(int itemId);

    int GetMode() const { return mMode; }
    JuceKorvaneLib::XYParameterPin* GetPin() const { return mPin; }

private:
    /// Centres the pin on a point of the pad.
    void CentrePinOn(juce::Point<float> position);

    JuceKorvaneLib::XYParameterPin* mPin = nullptr;
    uint32_t mModeParamId;
    int mMode = kFollowMode;
    juce::Point<int> mPinStart;
};

/// "morph-utils": the morph section's A/B commands in a menu ("Copy A To B", "Current To A",
/// "Current To B", "Swap A/B"); the chosen command's trigger parameter is pulsed (1, then 0).
/// Its four parameters are the triggers in that order. Message thread.
class MorphUtils : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                   public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener,
                   public JuceKorvaneLib::DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kElement = "morph-utils";

    /// Throws CException unless the node names exactly four parameters.
    static std::unique_ptr<MorphUtils> Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                              JuceKorvaneLib::DeclarativeUI::SShared& shared);
    MorphUtils(const std::string& title, JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids);

    void UpdateViewFromModel(uint32_t) override {}
    void onSmartComponentClicked(JuceKorvaneLib::DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    static juce::PopupMenu BuildMenu();
    /// Pulses the trigger of a menu id (0: nothing).
    void ApplyMenuChoice(int itemId);
};

} // namespace Korvane::QuartonyxEditor
