#pragma once
// Gives a form's field the keyboard back once after a pop-up menu's window has handed it back.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
/// The press on a pop-up menu's item gives the menu's window the keyboard: while the item's action
/// opens a form no control holds it, and when the editor's window gets it back, after the form's
/// field has taken it, it gives it to the control that had it before the menu. A form opened
/// through Open notes that no control held the keyboard as it opened and, when the keyboard then
/// lands outside the form while the form shows, runs the refocus function (which gives the field
/// the keyboard), once. The wait ends then, with Stop, with a new Open or with this object.
/// Message thread only.
class WindowFocusWait : private juce::FocusChangeListener
{
public:
    /// `form` holds the field; `refocus` gives the field the keyboard.
    WindowFocusWait(juce::Component& form, std::function<void()> refocus)
        : mForm(&form), mRefocus(std::move(refocus))
    {
    }
    ~WindowFocusWait() override { Stop(); }

    /// Runs `open` (it shows the form and gives its field the keyboard); waits for the window's
    /// return when no control held the keyboard before and the form shows after.
    void Open(const std::function<void()>& open)
    {
        Stop();
        // No control holds the keyboard while a pop-up menu's window has it.
        const bool keyboardInMenu = juce::Component::getCurrentlyFocusedComponent() == nullptr;
        open();
        juce::Component* form = mForm.getComponent();
        if (keyboardInMenu && form != nullptr && form->isShowing())
        {
            mWaiting = true;
            juce::Desktop::getInstance().addFocusChangeListener(this);
        }
    }
    /// Ends the wait (the form closes).
    void Stop()
    {
        if (!mWaiting)
            return;
        mWaiting = false;
        juce::Desktop::getInstance().removeFocusChangeListener(this);
    }
    bool IsWaiting() const { return mWaiting; }

private:
    void globalFocusChanged(juce::Component* focused) override
    {
        // The field's own focus (or none yet) leaves the wait on: the window's return comes later.
        juce::Component* form = mForm.getComponent();
        if (focused == nullptr || (form != nullptr && (form == focused || form->isParentOf(focused))))
            return;
        Stop();
        if (form != nullptr && form->isShowing() && mRefocus)
            mRefocus();
    }

    juce::Component::SafePointer<juce::Component> mForm;
    std::function<void()> mRefocus;
    bool mWaiting = false;

    JUCE_DECLARE_NON_COPYABLE(WindowFocusWait)
};
} // namespace Korvane::JuceKorvaneLib
