#pragma once
// The dialogue of the compact third-generation keyboard's four screen buttons: browse presets,
// browse filters, control one part, load a preset into a part, edit the parts' key ranges, one
// part's octave or MIDI channel, confirm the removal of part 2. The state objects react to the
// buttons and the preset knob and call back into the output manager for what they show.
// Message thread.

#include "Midi/ScreenMessages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class BaseController;
class OutputHWManager;

class CXE3Browser
{
public:
    /// A state of the dialogue.
    class State
    {
    public:
        explicit State(CXE3Browser& browser) : mBrowser(browser) {}
        virtual ~State() = default;
        virtual int32_t GetId() const = 0;
        /// The machine changes to this state (it is current already).
        virtual void Enter(State* previous) { (void)previous; }
        /// The machine leaves this state for `next` (this state is still current).
        virtual void Exit(State& next) { (void)next; }
        /// True when the state consumed the preset knob's click or turn.
        virtual bool OnKnobClick(bool pressed) { (void)pressed; return false; }
        virtual bool OnKnobTurn(int32_t steps, float fraction) { (void)steps, (void)fraction; return false; }
        /// A screen button; a release does nothing and answers 0, a press answers non-zero.
        virtual int32_t OnButton(int32_t index, bool pressed) = 0;
        /// Draws the buttons as on entering.
        virtual void Show() = 0;
        virtual void Refresh() { Show(); }
        virtual bool IsPartEditing() const { return false; }

    protected:
        CXE3Browser& mBrowser;
    };
    class BrowsingButtonsState;
    class BrowsingPresetsState;
    class BrowsingFiltersState;
    class ControllingPartState;
    class AddingOrReplacingPartState;
    class EditingPartsState;
    class EditingPartState;
    class RemovePart2State;

    enum StateId : int32_t
    {
        kBrowsingPresets = 0,
        kBrowsingFilters = 1,
        kControllingPart = 2,
        kAddingOrReplacingPart = 3,
        kEditingParts = 4,
        kEditingPart1 = 5,
        kEditingPart2 = 6,
        kRemovePart2 = 7
    };

    /// Starts in browsing presets (drawn, not entered: no LED is sent before the first change).
    CXE3Browser(BaseController* owner, OutputHWManager& manager);
    ~CXE3Browser();
    CXE3Browser(const CXE3Browser&) = delete;
    CXE3Browser& operator=(const CXE3Browser&) = delete;

    /// The transition: the current state leaves while it is still current, the new one becomes
    /// current and is entered, then drawn. A change asked for during a transition runs once that
    /// transition is complete. Always true.
    bool SetState(std::unique_ptr<State> next);
    /// Switches to the state unless the machine has started and already is in it.
    void SwitchTo(StateId id);
    /// The current and the previous state change places, without leaving, entering or drawing;
    /// nothing during a transition or without a previous state.
    void ExchangeWithPrevious();

    State& GetCurrentState() const { return *mCurrent; }
    int32_t GetCurrentId() const { return mCurrent->GetId(); }
    bool HasPrevious() const { return mHasPrevious && mPrevious != nullptr; }
    bool IsStarted() const { return mStarted; }
    bool IsChanging() const { return mChanging; }
    int32_t GetPartPage() const { return mPartPage; }
    void SetPartPage(int32_t page) { mPartPage = page; }
    const ScreenButtons& GetButtons() const { return mButtons; }

    void UpdateBrowsingButtons(bool refresh);
    void UpdatePartButtons(int32_t part, bool refresh);
    void SetButton(int32_t index, const std::string& label, int32_t icon, int32_t look, int32_t ledState, bool refresh);

    BaseController* GetOwner() const { return mOwner; }
    OutputHWManager& GetManager() const { return mManager; }

private:
    std::unique_ptr<State> MakeState(StateId id);

    BaseController* mOwner;
    OutputHWManager& mManager;
    bool mStarted = false;
    std::unique_ptr<State> mCurrent;
    std::unique_ptr<State> mPrevious;
    bool mHasPrevious = false;
    int32_t mPartPage = 0;
    ScreenButtons mButtons;
    bool mChanging = false;
    std::unique_ptr<State> mPendingState;
};
} // namespace Korvane::WrapperLib
