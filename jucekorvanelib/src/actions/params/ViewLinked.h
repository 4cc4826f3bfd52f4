#pragma once
// The "view_linked" and "view_linked_controlled" actions: parameters kept in step while linking
// is on.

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
class IPresetManager;
class IUndoSystem;

/// How linked parameters follow a change.
enum class SynchronousMode
{
    Notified = 0,          ///< every other enabled entry takes the value
    Increasing = 1,        ///< values stay in non-decreasing list order
    DiscreteIncreasing = 2 ///< item indexes stay in non-decreasing list order
};

/// While linking is on, a change of one parameter moves the others (mode). Switching linking
/// brings the list into agreement (affinity "min", "max", "reset" or the first entry), switching
/// it off resets the "rst-on-unlink" entries. Slots "ToggleLinkedViewActive", "CheckLink",
/// "Parameter_NotifyIdx"; signal "IsLinkedAlready". Nothing propagates while a preset loads.
/// Message thread.
class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;

    ViewLinked(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids, IPresetManager* presetManager, SynchronousMode mode);
    static std::unique_ptr<ViewLinked> Create(const Node& node, const std::string& title, IPresetManager* presetManager,
                                              DeclarativeUI::SShared& shared);
    static void Register();
    /// "notified" 0, "increasing" 1, "discrete-increasing" 2 (also without "mode": 0).
    static SynchronousMode GetSynchronousModeFromXml(const Node& node);

    void SetLinkActive(int on);
    bool IsLinkActive() const { return mActive; }
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

protected:
    /// The attributes both variants read; throws CException for bad values.
    void ReadLinkAttributes(const Node& node, const std::string& title);
    void Propagate(uint32_t paramId);
    /// The preset manager's undo history; null without one.
    IUndoSystem* UndoSystem() const;
    bool mBusy = false;

private:
    float ValueOf(uint32_t id);
    int ItemOf(uint32_t id);

    std::vector<uint32_t> mIds;
    int mAffinity = 3;
    std::vector<uint8_t> mResetOnUnlink;
    IPresetManager* mPresetManager;
    SynchronousMode mMode;
    bool mActive = true;
    bool mIgnoreCondition = false;
    bool mIgnoreUpdates = false;
    int mConditionIndex = 0;
    DeclarativeUI::IntSignal mLinkedAlready;
};

/// The variant switched by its own control parameter (the node's main parameter, last entry).
class ViewLinkedControlled : public ViewLinked
{
public:
    ViewLinkedControlled(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& ids, IPresetManager* presetManager, SynchronousMode mode);
    static std::unique_ptr<ViewLinkedControlled> Create(const Node& node, const std::string& title,
                                                        IPresetManager* presetManager, DeclarativeUI::SShared& shared);
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    uint32_t mControlParamId;
};

} // namespace Korvane::JuceKorvaneLib
