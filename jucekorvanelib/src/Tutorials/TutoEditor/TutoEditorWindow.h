#pragma once
// The tutorial editor's desktop window: the controller of the edited tutorial and the content
// (toolbar, step list, step editor) beside the plug-in's own GUI.

#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class TutorialAction;
class TutoZoneSelection;
namespace DeclarativeUI
{
class SShared;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::TutoEditor
{
/// Titled "Tutorial Editor". The creator sets `mCloseCallback`, which deletes the window.
/// Message thread only.
class TutoEditorWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Tutorial Editor";

    /// `notOnTop`: the window is kept on top of the others exactly when it is false.
    TutoEditorWindow(IPresetManager* presetManager, TutorialAction* tutoAction, TutoZoneSelection* zoneOverlay,
                     DeclarativeUI::SShared* shared, bool notOnTop, bool migrationAllowed);
    ~TutoEditorWindow() override;

    /// Runs the close callback when there is one.
    void closeButtonPressed() override;
    /// The window's focus event gives the keyboard to the window itself when it knows no control
    /// that had it (its first focus), also when it is read after a control took the keyboard
    /// already (the name row's field, opened at once from the menu): the content takes it back.
    void focusGained(FocusChangeType cause) override;

    TutoEditorController& GetController() { return mController; }
    ContentWindow& GetContent() { return mContent; }

    std::function<void()> mCloseCallback;

private:
    TutoEditorController mController;
    ContentWindow mContent;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
