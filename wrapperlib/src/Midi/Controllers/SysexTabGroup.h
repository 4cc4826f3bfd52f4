#pragma once
// A tab group of the SysEx UI: keeps exactly one of several states active, each state belonging
// to one screen button and to the components shown while it is active.

#include "Midi/Controllers/SysexComponent.h"

#include <rapidxml.hpp>

#include <limits>
#include <map>
#include <set>

namespace Korvane::WrapperLib
{
class SysexButton;

class SysexTabGroup : public ISysexAction
{
public:
    static constexpr uint64_t kNoState = std::numeric_limits<uint64_t>::max();

    /// Registers the group's signals and slots and reads the "tab_group" element. Unknown names
    /// of buttons or components throw CException (the build fails).
    SysexTabGroup(std::string_view title, const rapidxml::xml_node<char>& node, SysexShared& shared);
    ~SysexTabGroup() override;

    /// Makes `index` the current state. With reset, every other state's button goes off and its
    /// components hidden, and then the new state's components are shown.
    void SetState(uint64_t index, bool reset, bool notify);
    /// The default state with a reset and without notification.
    void InitAfterBuild(SysexShared& shared) override;

    uint64_t GetCurrentState() const { return mCurrent; }
    std::size_t GetStateCount() const { return mButtons.size(); }

private:
    struct StateEntry
    {
        std::set<SysexComponent*> mComponents;
        std::unique_ptr<JuceKorvaneLib::DeclarativeUI::IntSignal> mActivated;
    };
    void SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared);
    void ParseControllerChild(const rapidxml::xml_node<char>& child, SysexShared& shared);
    StateEntry& EntryOf(uint64_t index) { return mStates.at(mButtons[static_cast<std::size_t>(index)]); }
    static void Hide(SysexComponent& component);
    static void Show(SysexComponent& component);

    std::vector<SysexButton*> mButtons;
    std::map<SysexButton*, StateEntry> mStates;
    uint64_t mCurrent = kNoState;
    uint64_t mDefault = 0;
    uint64_t mAllOff = kNoState;
    JuceKorvaneLib::DeclarativeUI::IntSignal mStateChangedSignal;
    std::vector<boost::signals2::scoped_connection> mButtonConnections;
};
} // namespace Korvane::WrapperLib
