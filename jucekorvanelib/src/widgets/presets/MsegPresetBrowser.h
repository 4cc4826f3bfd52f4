#pragma once
// The "msegpresetbrowser" widget: a row of preset buttons over the factory presets of the MSEG
// blocks of a "localpresetmanager" action, laid out in placeholder slots with two scroll buttons.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/presets/LocalPresetManager.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class IUndoSystem;
class MessagePopup;
namespace DeclarativeUI
{
class SShared;
}

/// Children named after the widget: "<name>_ScrollLeft", "<name>_ScrollRight" (required),
/// "<name>_Slot1" ... (the places of the visible buttons), "<name>_Preset1" ... (button n loads
/// factory preset n - 1 into the MSEG the parameter selects, as one undo step of its own that
/// emits "PresetLoaded" when undone or redone). Message thread only.
class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetManager::GuiHandler
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kTransactionName = "MSEG Envelope : Preset Load";

    MsegPresetBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                      IPresetManager* presetManager);
    ~MsegPresetBrowser() override;

    static std::unique_ptr<MsegPresetBrowser> Create(const Node& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    /// Throws CException without a scroll button.
    void UpdateAfterChildrenLoading() override;
    /// Throws CException without a manager or when the buttons and presets differ in number,
    /// std::runtime_error without the message popup.
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;

    void UpdateVisiblePresets();
    void ScrollLeft();
    void ScrollRight();
    void LoadPresetOfButton(std::size_t index);

    std::size_t GetScrollPosition() const { return mScrollPosition; }
    int64_t GetTarget() const { return mTarget; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const { return mPresetButtons; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetSlots() const { return mSlots; }

    std::size_t mScrollStep = 1;
    bool mIndexAtZero = false;
    MessagePopup* mMessagePopup = nullptr;

private:
    void StopListening();
    /// The scroll position that shows the last button in the last slot (0 when all fit).
    std::size_t LastScrollPosition() const;
    IUndoSystem* UndoSystem() const;

    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    DeclarativeUI::SmartComponent* mScrollLeft = nullptr;
    DeclarativeUI::SmartComponent* mScrollRight = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPresetButtons;
    std::size_t mScrollPosition = 0;
    int64_t mTarget = 0;
    IPresetManager* mPresetManager;
    /// What the undo history reaches the widget through: the signal lives as long as the widget,
    /// the history holds only a weak handle on it.
    std::shared_ptr<DeclarativeUI::VoidSignal> mPresetLoaded;
};
} // namespace Korvane::JuceKorvaneLib
