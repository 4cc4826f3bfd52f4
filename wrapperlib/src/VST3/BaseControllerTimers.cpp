// BaseController: the periodic jobs that run on the message listener's timers.

#include "VST3/BaseController.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Midi/ControllerModels.h"
#include "Midi/OutputMidiManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerSlotSwitch.h"
#include "VST3/ReservedReactionState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
namespace
{
constexpr int kEditorFocusPeriodMs = 50;
constexpr int kKeyboardStartUpDelayMs = 1000;
/// The keyboard whose own browser takes over at start-up.
constexpr const char* kBrowsingKeyboardModel = ControllerModels::kCompactKeyboard;
} // namespace

void BaseController::OnListenerTimer(int timerId)
{
    switch (timerId)
    {
    case BaseControllerMessageListener::kTimerEditorFocus:
        FocusEditorView();
        break;
    case BaseControllerMessageListener::kTimerProcessorSwaps:
        mSlotSwitches->OnTimer();
        break;
    case BaseControllerMessageListener::kTimerHardwareFilter: // hold of the validate buttons
    case BaseControllerMessageListener::kTimerKeyboardCheck:  // long press of the part-tab button
        OnControllerTimer(timerId);
        break;
    case BaseControllerMessageListener::kTimerPreview:
        ReleasePreviewSources();
        break;
    case BaseControllerMessageListener::kTimerFilterResults:
        SendHardwareFilterResults(true);
        break;
    case BaseControllerMessageListener::kTimerKeyboardStartUp:
        RunKeyboardStartUpCheck();
        break;
    default:
        // Nothing of this controller runs on the other timers: stop one started by mistake.
        if (mMessages.Listener() != nullptr)
            mMessages.Listener()->StopTimer(timerId);
        break;
    }
}

void BaseController::StartKeyboardStartUpCheck()
{
    if (!Reserved().mKeyboardChecked && mMessages.Listener() != nullptr)
        mMessages.Listener()->StartTimer(BaseControllerMessageListener::kTimerKeyboardStartUp, kKeyboardStartUpDelayMs);
}

void BaseController::RunKeyboardStartUpCheck()
{
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerKeyboardStartUp);
    ReservedReactionState& state = Reserved();
    if (state.mKeyboardChecked)
        return;
    state.mKeyboardChecked = true;
    const std::string model = GetControllerModelName();
    if (mOutputHWManager != nullptr && model == kBrowsingKeyboardModel && IsReadyForKeyboardBrowser())
        mOutputHWManager->EnsureHighlightedPreset();
    else
        StartKeyboardScreens();
}

void BaseController::RunKeyboardStartUpCheckBeforeInput()
{
    if (mMessages.Listener() == nullptr
        || !mMessages.Listener()->IsTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp))
        return;
    // While the preset side is not ready the browsing keyboard's check waits for its timer.
    if (GetControllerModelName() == kBrowsingKeyboardModel && !IsReadyForKeyboardBrowser())
        return;
    RunKeyboardStartUpCheck();
}

bool BaseController::IsKeyboardStartUpChecked() const
{
    return Reserved().mKeyboardChecked;
}

bool BaseController::IsReadyForKeyboardBrowser() const
{
    return mPresetManager != nullptr && mPresetManager->FindPresetBrowserController() != nullptr &&
           !mPresetManager->IsLoadingPreset();
}

void BaseController::StartEditorFocus()
{
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->StartTimer(BaseControllerMessageListener::kTimerEditorFocus, kEditorFocusPeriodMs);
}

void BaseController::StopEditorFocus()
{
    if (mMessages.Listener() != nullptr)
        mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerEditorFocus);
}

void BaseController::FocusEditorView()
{
    juce::Component* root = mViewComp.get();
    // No editor on screen: nothing to focus, and nothing to wait for.
    if (root == nullptr || GetPlugView() == nullptr || !root->isShowing())
    {
        StopEditorFocus();
        return;
    }
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == root || root->isParentOf(focused)))
    {
        StopEditorFocus();
        return;
    }
    root->grabKeyboardFocus(); // tried again on the next tick until it holds
}

} // namespace Korvane::WrapperLib
