#include "Tutorials/TutoEditor/TutoEditorWindow.h"

namespace Korvane::JuceKorvaneLib::TutoEditor
{
TutoEditorWindow::TutoEditorWindow(IPresetManager* presetManager, TutorialAction* tutoAction,
                                   TutoZoneSelection* zoneOverlay, DeclarativeUI::SShared* shared, bool notOnTop,
                                   bool migrationAllowed)
    : juce::DocumentWindow(kTitle, juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons, true),
      mController(presetManager, tutoAction, zoneOverlay, shared, migrationAllowed),
      mContent(mController)
{
    // The content is a member: the base finds none left to delete when it goes.
    setContentNonOwned(&mContent, false);
    setAlwaysOnTop(!notOnTop);
    setResizable(true, true);
}

TutoEditorWindow::~TutoEditorWindow()
{
    clearContentComponent();
}

void TutoEditorWindow::closeButtonPressed()
{
    if (mCloseCallback)
        mCloseCallback();
}

void TutoEditorWindow::focusGained(FocusChangeType cause)
{
    if (!mContent.GetToolbar().TakeKeyboardBack())
        juce::DocumentWindow::focusGained(cause);
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
