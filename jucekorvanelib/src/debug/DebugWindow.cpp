#include "debug/DebugWindow.h"

#include "lookandfeel/AColour.h"
#include "CLog.h"
#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "debug/SmartComponentMover.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "widgets/buttons/Button.h"

#include <exception>

namespace Korvane::JuceKorvaneLib::Debug
{
using DeclarativeUI::SmartComponent;

namespace
{
DebugController::WidgetEditorOpener& WidgetEditorOpenerSlot()
{
    static DebugController::WidgetEditorOpener opener;
    return opener;
}

std::unique_ptr<Button> MakeToolButton(const std::string& name, const std::string& text, bool toggle,
                                       DebugController& controller)
{
    auto button = std::make_unique<Button>(name, static_cast<uint8_t>(toggle ? 1 : 0));
    button->SetText(text);
    AColour* colours = AColour::GetInstance();
    button->SetStateBackgrounds(colours->GetColour("popupmenu-bg"), juce::Colour(0xFF00BCFAu));
    button->SetTextColour(colours->GetColour("popupmenu-text"));
    button->AddListener(&controller);
    controller.addAndMakeVisible(*button);
    return button;
}
} // namespace

DebugController::DebugController(IPresetManager* presetManager, bool openWidgetEditor)
    : ISmartComponentListener("Debug Tool Listener"), SmartComponent("Debug Tool"), mPresetManager(presetManager)
{
    mRebuildButton = MakeToolButton("Rebuild_Button", "Rebuild", false, *this);
    mRepaintButton = MakeToolButton("Debug Repaint", "Show Repaint Zones", true, *this);
    mWidgetEditorButton = MakeToolButton("Widget Editor", "Widget Editor", false, *this);
    mMover = std::make_unique<SmartComponentMover>();
    addAndMakeVisible(*mMover);
    mParamEditor = std::make_unique<SmartComponentParamEditor>();
    addAndMakeVisible(*mParamEditor);
    if (openWidgetEditor)
        OpenWidgetEditor();
}

DebugController::~DebugController()
{
    stopTimer();
    Deselect();
    mWidgetEditorWindow.reset();
}

void DebugController::SetWidgetEditorOpener(WidgetEditorOpener opener)
{
    WidgetEditorOpenerSlot() = std::move(opener);
}

void DebugController::UpdateLayout()
{
    const int W = getWidth();
    const int H = getHeight();
    mMover->setBounds(0, 0, W, H / 2);
    mParamEditor->setBounds(0, H / 2, W, 3 * H / 8);
    mRebuildButton->setBounds(W / 5 - 70, 7 * H / 8, 140, 35);
    mRepaintButton->setBounds(W / 2 - 70, 7 * H / 8, 140, 35);
    mWidgetEditorButton->setBounds(4 * W / 5 - 70, 7 * H / 8, 140, 35);
    for (Button* button : {mRebuildButton.get(), mRepaintButton.get(), mWidgetEditorButton.get()})
    {
        juce::Font font = button->GetFont();
        font.setHeight(12.0f);
        button->SetFont(font);
    }
    mParamEditor->UpdateLayout();
    mMover->UpdateLayout();
    repaint();
}

void DebugController::Select(SmartComponent* component)
{
    if (component == mSelected)
        return;
    Deselect();
    if (component == nullptr)
        return;
    mSelected = component;
    component->mSelectionOutline = true;
    component->mDebugShiftMark = true;
    component->repaint();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    mParamEditor->SetTarget(component);
    mMover->SetTarget(component);
}

void DebugController::Deselect()
{
    if (mSelected == nullptr)
        return;
    SmartComponent* previous = mSelected;
    mSelected = nullptr;
    previous->mSelectionOutline = false;
    previous->mDebugShiftMark = false;
    previous->repaint();
    mParamEditor->SetTarget(nullptr);
    mMover->SetTarget(nullptr);
}

void DebugController::OnButtonClicked(SmartComponent* button)
{
    if (button == mRebuildButton.get())
    {
        if (mView != nullptr)
            mView->StartRebuild();
    }
    else if (button == mRepaintButton.get())
    {
        if (auto* root = mView != nullptr ? mView->GetViewComponent() : nullptr)
            root->SetRepaintFlash(mRepaintButton->GetToggleState());
    }
    else if (button == mWidgetEditorButton.get())
        OpenWidgetEditor();
}

void DebugController::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    try
    {
        if (component == mRebuildButton.get() || component == mRepaintButton.get()
            || component == mWidgetEditorButton.get())
            return OnButtonClicked(component);
        if (component == nullptr || !event.mods.isAltDown())
            return;
        if (component == mSelected)
        {
            // The second Alt-click ends the selection a moment later, after the click's own
            // events have reached the component.
            startTimer(20);
            return;
        }
        Select(component);
        if (WidgetEditorAdvancedPanel* panel = GetAdvancedPanel())
            panel->Inspect(component);
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Debug tool: ", error.what());
    }
}

void DebugController::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mSelected)
        return;
    // Dying: not repainted, not touched.
    mSelected = nullptr;
    mParamEditor->SetTarget(nullptr);
    mMover->SetTarget(nullptr);
}

bool DebugController::keyPressed(const juce::KeyPress& key)
{
    return mMover->keyPressed(key) || SmartComponent::keyPressed(key);
}

void DebugController::timerCallback()
{
    stopTimer();
    Deselect();
}

void DebugController::OpenWidgetEditor()
{
    if (mWidgetEditorWindow != nullptr)
        return;
    const auto& opener = WidgetEditorOpenerSlot();
    try
    {
        mWidgetEditorWindow = opener ? opener(mPresetManager) : WidgetEditorWindow::Open(mPresetManager);
    }
    catch (const std::exception& error)
    {
        KLOG("gui", kLogError, "Widget editor: ", error.what());
        mWidgetEditorWindow.reset();
    }
    if (auto* window = dynamic_cast<WidgetEditorWindow*>(mWidgetEditorWindow.get()))
        // The window asks to be closed; it goes after its own callback has returned.
        window->SetCloseCallback([this] {
            juce::MessageManager::callAsync(
                [controller = juce::Component::SafePointer<DebugController>(this),
                 weak = juce::Component::SafePointer<juce::Component>(mWidgetEditorWindow.get())] {
                    if (controller != nullptr && weak != nullptr && weak.getComponent() == controller->GetWidgetEditorWindow())
                        controller->CloseWidgetEditor();
                });
        });
}

WidgetEditorAdvancedPanel* DebugController::GetAdvancedPanel() const
{
    auto* window = dynamic_cast<WidgetEditorWindow*>(mWidgetEditorWindow.get());
    return window != nullptr ? window->GetWidgetEditor().GetAdvancedPanel() : nullptr;
}

void DebugController::CloseWidgetEditor()
{
    mWidgetEditorWindow.reset();
}

DebugWindow::DebugWindow(bool notOnTop, IPresetManager* presetManager, bool openWidgetEditor)
    : juce::DocumentWindow("Debug Tool Window", juce::Colour(0xFF1B1B20u), juce::DocumentWindow::allButtons, true),
      mController(std::make_unique<DebugController>(presetManager, openWidgetEditor))
{
    setContentNonOwned(mController.get(), false);
    setAlwaysOnTop(!notOnTop);
}

DebugWindow::~DebugWindow()
{
    clearContentComponent();
}

void DebugWindow::closeButtonPressed()
{
    if (mOnClose)
        mOnClose();
}

} // namespace Korvane::JuceKorvaneLib::Debug
