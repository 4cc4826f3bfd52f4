#pragma once
// The debug window of the layout builders: Alt-click selects a widget of the running editor,
// the mover and the parameter editor inspect it, and buttons rebuild the editor, show its
// repaint zones and open the widget editor. Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class Button;
namespace DeclarativeUI
{
class BaseView;
} // namespace DeclarativeUI
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::Debug
{
class SmartComponentMover;
class SmartComponentParamEditor;
class WidgetEditorAdvancedPanel;

/// The content of the debug window. The UI builder makes it the listener of every named
/// component (with their Alt marks set), so that it hears their Alt-clicks.
class DebugController : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::SmartComponent,
                        private juce::Timer
{
public:
    /// Makes the widget editor window (tests put their own in; none set: the widget editor's
    /// own window, built from its layout).
    using WidgetEditorOpener = std::function<std::unique_ptr<juce::Component>(IPresetManager*)>;

    DebugController(IPresetManager* presetManager, bool openWidgetEditor);
    ~DebugController() override;

    void SetView(DeclarativeUI::BaseView* view) { mView = view; }
    DeclarativeUI::BaseView* GetView() const { return mView; }
    /// The selected component, or null.
    DeclarativeUI::SmartComponent* GetSelected() const { return mSelected; }
    /// Selects the component (its marks set, the inspectors aimed at it); null deselects.
    void Select(DeclarativeUI::SmartComponent* component);
    /// Ends the selection: marks cleared, the inspectors emptied.
    void Deselect();
    /// Opens the widget editor window unless one is open.
    void OpenWidgetEditor();
    juce::Component* GetWidgetEditorWindow() const { return mWidgetEditorWindow.get(); }
    /// Forgets the widget editor window (its close button).
    void CloseWidgetEditor();
    /// The advanced panel of the open widget editor window, or null.
    WidgetEditorAdvancedPanel* GetAdvancedPanel() const;
    static void SetWidgetEditorOpener(WidgetEditorOpener opener);

    SmartComponentMover& GetMover() { return *mMover; }
    SmartComponentParamEditor& GetParamEditor() { return *mParamEditor; }
    Button& GetRebuildButton() { return *mRebuildButton; }
    Button& GetRepaintButton() { return *mRepaintButton; }
    Button& GetWidgetEditorButton() { return *mWidgetEditorButton; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    bool HearsDebugGestures() const override { return true; }
    void UpdateLayout() override;
    /// Arrow keys move the selection (through the mover).
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void timerCallback() override;
    void OnButtonClicked(DeclarativeUI::SmartComponent* button);

    IPresetManager* mPresetManager;
    DeclarativeUI::BaseView* mView = nullptr;
    DeclarativeUI::SmartComponent* mSelected = nullptr;
    std::unique_ptr<SmartComponentMover> mMover;
    std::unique_ptr<SmartComponentParamEditor> mParamEditor;
    std::unique_ptr<Button> mRebuildButton;
    std::unique_ptr<Button> mRepaintButton;
    std::unique_ptr<Button> mWidgetEditorButton;
    std::unique_ptr<juce::Component> mWidgetEditorWindow;
};

/// The desktop window "Debug Tool Window" around the controller. Its close button runs the
/// close callback (the owner destroys the window).
class DebugWindow : public juce::DocumentWindow
{
public:
    DebugWindow(bool notOnTop, IPresetManager* presetManager, bool openWidgetEditor);
    ~DebugWindow() override;

    DebugController& GetController() { return *mController; }
    void SetCloseCallback(std::function<void()> callback) { mOnClose = std::move(callback); }
    void closeButtonPressed() override;

private:
    std::unique_ptr<DebugController> mController;
    std::function<void()> mOnClose;
};

} // namespace Korvane::JuceKorvaneLib::Debug
