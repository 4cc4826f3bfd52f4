#include "UpdaterPanel.h"

#include "CLog.h"

namespace Korvane::Updater
{

UpdaterPanel::UpdaterPanel(const juce::String& name, std::function<void()> launchInstaller, std::function<void()> quit)
    : juce::Component(name), onLaunchInstaller(std::move(launchInstaller)), onQuit(std::move(quit))
{
    messageLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(messageLabel);
    addAndMakeVisible(progressBar);
    addChildComponent(launchInstallerButton);
    addChildComponent(quitButton);
    launchInstallerButton.addListener(this);
    quitButton.addListener(this);
}

UpdaterPanel::~UpdaterPanel()
{
    launchInstallerButton.removeListener(this);
    quitButton.removeListener(this);
}

void UpdaterPanel::SetMessage(const std::string& text)
{
    if (text != shownMessage)
        KLOG("updater", kLogInfo, "Message: ", text);
    shownMessage = text;
    juce::String shown;
    for (const char c : text)
        shown += static_cast<juce::juce_wchar>(static_cast<unsigned char>(c));
    messageLabel.setText(shown, juce::sendNotificationAsync);
}

void UpdaterPanel::ShowButtons(bool show)
{
    progressBar.setVisible(!show);
    launchInstallerButton.setVisible(show);
    quitButton.setVisible(show);
}

void UpdaterPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int bar = std::min(h / 2, 40);
    messageLabel.setFont(juce::Font(20.0f));
    messageLabel.setBounds(0, 0, w, h / 2);
    progressBar.setBounds(25, h - bar - 25, w - 50, bar);
    launchInstallerButton.setBounds(w / 4 - 55, h - 55, 110, 30);
    quitButton.setBounds(w * 3 / 4 - 55, h - 55, 110, 30);
}

void UpdaterPanel::buttonClicked(juce::Button* button)
{
    if (button == &launchInstallerButton && onLaunchInstaller)
        onLaunchInstaller();
    else if (button == &quitButton && onQuit)
        onQuit();
}

} // namespace Korvane::Updater
