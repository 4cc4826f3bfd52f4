#pragma once
// The "groupvoicemanager" action: voices assigned to voice groups from their combo boxes, and the
// group being edited chosen by edit buttons.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{
class Button;
class Combobox;
class IPresetManager;

/// Each voice has a group combo box and an edit button. The edit buttons of the voices of the
/// edited group are on; a click on a combo box opens "Assign To" (the groups in use and "Create
/// New group", which starts as a copy of the edited group); "CurrentEditedGroupChanged" tells the
/// edited group. The bound parameter holds the edited group. Message thread.
class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;
    struct SVoiceGroupEntry
    {
        int mVoiceIndex = 0;
        Button* mEditButton = nullptr;
        Combobox* mGroupCombobox = nullptr;
    };

    GroupVoiceManager(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                      IPresetManager* presetManager, int voices);
    ~GroupVoiceManager() override;
    static std::unique_ptr<GroupVoiceManager> Create(const Node& node, const std::string& title,
                                                     IPresetManager* presetManager, DeclarativeUI::SShared& shared);
    static void Register();

    int GetVoiceGroupIdx(int voice);
    /// The groups offered for a voice: ids g + 1 for the groups in use, voices + 1 for a new one.
    std::vector<std::pair<int, std::string>> AssignmentItems();
    /// What the menu's answer `result` (0: dismissed) does for voice `voice`.
    void ApplyAssignment(int voice, int result);
    int GetCurrentEditedGroup() const { return mCurrentEditedGroup; }

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;

    std::string mGroupPrefix = "G";

private:
    void Refresh();
    void EditFirstVoicesGroup();

    IPresetManager* mPresetManager;
    int mVoices;
    std::vector<SVoiceGroupEntry> mVoiceEntries;
    int mCurrentEditedGroup = -1;
    DeclarativeUI::IntSignal mGroupChanged;
    /// Expires with the manager: an answer of a menu still open then is dropped.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Korvane::JuceKorvaneLib
