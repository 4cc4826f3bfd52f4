// BaseController: the periodic jobs that run on the message listener's timers.

#include "VST3/controller/BaseController.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Midi/ControllerModels.h"
#include "Midi/OutputMidiManager.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/slots/ControllerSlotSwitch.h"
#include "VST3/keyboard/KeyboardBrowsing.h"
#include "VST3/keyboard/ReservedReactionState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
void BaseController::OnListenerTimer(int timerId)
{
    switch (timerId)
    {
    case BaseControllerMessageListener::kTimerEditorFocus:
        mEditorFocus.Tick();
        break;
    case BaseControllerMessageListener::kTimerProcessorSwaps:
        mSlotSwitches->OnTimer();
        break;
    case BaseControllerMessageListener::kTimerHardwareFilter: // hold of the validate buttons
    case BaseControllerMessageListener::kTimerKeyboardCheck:  // long press of the part-tab button
        OnControllerTimer(timerId);
        break;
    case BaseControllerMessageListener::kTimerPreview:
        mAudioOutput.ReleasePreviewSources();
        break;
    case BaseControllerMessageListener::kTimerFilterResults:
        mKeyboard->SendHardwareFilterResults(true);
        break;
    case BaseControllerMessageListener::kTimerKeyboardStartUp:
        mKeyboard->RunKeyboardStartUpCheck();
        break;
    case BaseControllerMessageListener::kTimerHostSetUp:
        if (mMessages.Listener() != nullptr)
            mMessages.Listener()->StopTimer(timerId);
        OnHostSetUpOverdue();
        break;
    default:
        // Nothing of this controller runs on the other timers: stop one started by mistake.
        if (mMessages.Listener() != nullptr)
            mMessages.Listener()->StopTimer(timerId);
        break;
    }
}

// Whether the preset side is as the keyboard's browser needs it: a preset manager with its
// browser controller and no preset loading.
bool BaseController::IsReadyForKeyboardBrowser() const
{
    return mPresetManager != nullptr && mPresetManager->FindPresetBrowserController() != nullptr &&
           !mPresetManager->IsLoadingPreset();
}

} // namespace Korvane::WrapperLib
