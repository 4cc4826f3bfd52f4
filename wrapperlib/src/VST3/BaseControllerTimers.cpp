// BaseController: the periodic jobs that run on the message listener's timers.

#include "VST3/BaseController.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseControllerMessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
namespace
{
constexpr int kEditorFocusPeriodMs = 50;
} // namespace

void BaseController::OnListenerTimer(int timerId)
{
    switch (timerId)
    {
    case BaseControllerMessageListener::kTimerEditorFocus:
        FocusEditorView();
        break;
    case BaseControllerMessageListener::kTimerProcessorSwaps:
        OnSlotSwitchTimer();
        break;
    case BaseControllerMessageListener::kTimerHardwareFilter: // hold of the validate buttons
    case BaseControllerMessageListener::kTimerKeyboardCheck:  // long press of the part-tab button
        OnControllerTimer(timerId);
        break;
    case BaseControllerMessageListener::kTimerPreview:
        ReleasePreviewSources();
        break;
    default:
        // Nothing of this controller runs on the other timers: stop one started by mistake.
        if (mMessageListener != nullptr)
            mMessageListener->StopTimer(timerId);
        break;
    }
}

void BaseController::StartEditorFocus()
{
    if (mMessageListener != nullptr)
        mMessageListener->StartTimer(BaseControllerMessageListener::kTimerEditorFocus, kEditorFocusPeriodMs);
}

void BaseController::StopEditorFocus()
{
    if (mMessageListener != nullptr)
        mMessageListener->StopTimer(BaseControllerMessageListener::kTimerEditorFocus);
}

void BaseController::FocusEditorView()
{
    juce::Component* root = mViewComp.get();
    // No editor on screen: nothing to focus, and nothing to wait for.
    if (root == nullptr || mPlugView == nullptr || !root->isShowing())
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
