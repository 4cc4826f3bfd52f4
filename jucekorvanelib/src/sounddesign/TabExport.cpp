#include "sounddesign/TabExport.h"

#include "widgets/FileChooserRunner.h"

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
TabExport::TabExport(SoundDesignerModeController* c) : controller(c)
{
    for (juce::TextButton* button : {&exportInfoButton, &exportInAppButton, &exportCsvButton, &exportCommentsButton,
                                     &spellIssuesButton, &selectFolderButton})
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&lookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    exportFolderLabel.setText("Export Folder: " + controller->GetExportFolder(), juce::dontSendNotification);
    exportFolderLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(exportFolderLabel);
}

TabExport::~TabExport()
{
    for (juce::TextButton* button : {&exportInfoButton, &exportInAppButton, &exportCsvButton, &exportCommentsButton,
                                     &spellIssuesButton, &selectFolderButton})
        button->setLookAndFeel(nullptr);
}

juce::TextButton& TabExport::GetButton(const juce::String& text)
{
    for (juce::TextButton* button : {&exportInfoButton, &exportInAppButton, &exportCsvButton, &exportCommentsButton,
                                     &spellIssuesButton, &selectFolderButton})
        if (button->getButtonText() == text)
            return *button;
    return selectFolderButton;
}

void TabExport::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void TabExport::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int b = h / 16;
    const int c = w / 5;
    exportInfoButton.setBounds(0, b, c, b);
    exportInAppButton.setBounds(c, b, c, b);
    exportCsvButton.setBounds(2 * c, b, c, b);
    exportCommentsButton.setBounds(3 * c, b, c, b);
    spellIssuesButton.setBounds(4 * c, b, c, b);
    exportFolderLabel.setBounds(0, 0, w / 2, h / 32);
    selectFolderButton.setBounds(w / 2, 0, w / 2, h / 32);
}

void TabExport::buttonClicked(juce::Button* button)
{
    SoundDesignerModeController* c = controller;
    if (button == &exportInfoButton)
        c->RunTask([c] { c->ExportPackInfo(); }, true);
    else if (button == &exportInAppButton)
        c->RunTask([c] { c->ExportPackToInAppFormat(); }, true);
    else if (button == &exportCsvButton)
        c->RunTask([c] { c->ExportPackToCsv(); }, true);
    else if (button == &exportCommentsButton)
        c->RunTask([c] { c->ExportComments(); }, true);
    else if (button == &spellIssuesButton)
        c->RunTask([c] { c->ExportSpellIssues(); }, true);
    else if (button == &selectFolderButton)
    {
        FileChooserRequest request;
        request.title = "Choose a directory...";
        request.start = juce::File::getCurrentWorkingDirectory();
        request.mode = FileChooserRequest::Mode::OpenFolder;
        juce::Component::SafePointer<TabExport> alive(this);
        LaunchFileChooserAsync(request, [alive](const std::vector<juce::File>& files) {
            if (alive == nullptr || files.empty() || files.front().getFullPathName().isEmpty())
                return;
            const std::string folder = files.front().getFullPathName().toStdString();
            alive->exportFolderLabel.setText("Export path: " + folder, juce::dontSendNotification);
            SoundDesignerModeController* owner = alive->controller;
            owner->SetExportFolder(folder);
            owner->SetStatus(Success, "New path : " + owner->GetExportFolder());
            owner->RefreshInfoBar();
        });
    }
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
