#pragma once
// The "abcomparison" action: two complete states of the instrument's parameters, switched and
// duplicated as undoable steps.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class IUndoSystem;

/// Keeps the current state (the values the parameters hold) and an alternative one of every
/// preset-relevant parameter up to the one titled "LastVSTParam" and every internal one up to
/// the one titled "LastInternalParam" (titles of the element's "multiple_params"; "ABView" is
/// the parameter that shows which state is current). "SwitchStates" writes the alternative into the parameters and keeps the
/// replaced values as the new alternative; "DuplicateState" copies the current state into the
/// alternative. Each is one undo step. The two states live with the instance's preset manager,
/// so they and the undo steps outlive a closed editor: a step undone after the editor was
/// closed acts through the action of the editor open then, or does nothing. Message thread.
class ABComparison : public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    /// Largest data block a state keeps of a parameter.
    static constexpr std::size_t kMaxDataSize = 5120;

    /// The two states (shared with the undo steps and later editors).
    struct States
    {
        std::map<uint32_t, float> mCurrentValues;
        std::map<uint32_t, float> mOtherValues;
        std::map<uint32_t, std::vector<uint8_t>> mCurrentData;
        std::map<uint32_t, std::vector<uint8_t>> mOtherData;
        /// The action of the editor open now; null while none is.
        class ABComparison* mOwner = nullptr;
        bool mInitialised = false;
    };

    ABComparison(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                 std::vector<uint32_t> paramIds, IPresetManager* presetManager);
    ~ABComparison() override;

    static std::unique_ptr<ABComparison> Create(const Node& node, const std::string& title,
                                                DeclarativeUI::SShared& shared);
    static void Register();

    void SwitchStates();
    void DuplicateCurrentState();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    const States& GetStates() const { return *mStates; }
    uint32_t GetABViewParamId() const { return mABViewParamId; }

private:
    IUndoSystem* UndoSystem() const;
    /// Redo and undo of a switch: switch again and flip the view parameter.
    void SwitchBack();
    std::size_t DataSizeOf(uint32_t id);

    IPresetManager* mPresetManager;
    std::shared_ptr<States> mStates;
    uint32_t mABViewParamId = kNoParam;
    bool mIsSwitching = false;
    DeclarativeUI::IntSignal mStartSwitchingStates;
};

} // namespace Korvane::JuceKorvaneLib
