#pragma once
// The content of the updater's window: a message line, a progress bar, and two buttons shown only
// when an install failed.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Korvane::Updater
{

class UpdaterPanel : public juce::Component, public juce::Button::Listener
{
public:
    UpdaterPanel(const juce::String& name, std::function<void()> launchInstaller, std::function<void()> quit);
    ~UpdaterPanel() override;

    /// Shows the text (logged as well, category "updater"); its bytes are taken as 8-bit characters.
    void SetMessage(const std::string& text);
    /// The value the bar shows: 0..1, -1 makes it indeterminate.
    void SetProgress(double value) { progress = value; }
    /// The bar shows exactly while the buttons do not.
    void ShowButtons(bool show);

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::Label& GetMessageLabel() { return messageLabel; }
    juce::ProgressBar& GetProgressBar() { return progressBar; }
    juce::TextButton& GetLaunchInstallerButton() { return launchInstallerButton; }
    juce::TextButton& GetQuitButton() { return quitButton; }
    double GetProgress() const { return progress; }

private:
    double progress = 0;
    juce::Label messageLabel {"message"};
    juce::ProgressBar progressBar {progress};
    juce::TextButton launchInstallerButton {"Launch Installer"};
    juce::TextButton quitButton {"Quit"};
    std::function<void()> onLaunchInstaller;
    std::function<void()> onQuit;
    std::string shownMessage;
};

} // namespace Korvane::Updater
