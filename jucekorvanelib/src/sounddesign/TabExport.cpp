#include "sounddesign/TabExport.h"

#include "Preset/vocabulary/PresetLibraryNames.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
TabExport::TabExport(SoundDesignerModeController* c) : controller(c)
{
    for (juce::TextButton* button : Buttons())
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
    for (juce::TextButton* button : Buttons())
        button->setLookAndFeel(nullptr);
}

std::vector<juce::TextButton*> TabExport::Buttons()
{
    return {&exportInfoButton,    &exportInAppButton,   &exportCsvButton,     &exportCommentsButton,
            &spellIssuesButton,   &importFactoryButton, &importDefaultButton, &selectFolderButton};
}

juce::TextButton& TabExport::GetButton(const juce::String& text)
{
    for (juce::TextButton* button : Buttons())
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
    importDefaultButton.setBounds(0, 3 * b, c, b);
    importFactoryButton.setBounds(c, 3 * b, c, b);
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
    else if (button == &importDefaultButton)
        ChooseBundle("Choose a exported file...", [c](const std::string& path) {
            c->RunTask(
                [c, path] {
                    c->mImportFile = path;
                    c->ImportAsDefaultBank();
                },
                true);
        });
    else if (button == &importFactoryButton)
    {
        const std::vector<std::string>& packs = FactoryPackLists(SoundDesignerModeController::kProductInstrumentId);
        juce::PopupMenu menu;
        for (std::size_t i = 0; i < packs.size(); ++i)
            menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(packs[i].c_str()));
        juce::Component::SafePointer<TabExport> alive(this);
        ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(&importFactoryButton),
                           [alive, packs](int chosen) {
                               if (alive == nullptr || chosen < 1 || chosen > static_cast<int>(packs.size()))
                                   return;
                               const std::string pack = packs[static_cast<std::size_t>(chosen - 1)];
                               SoundDesignerModeController* owner = alive->controller;
                               alive->ChooseBundle("Choose an exported file...", [owner, pack](const std::string& path) {
                                   owner->RunTask(
                                       [owner, path, pack] {
                                           owner->mImportFile = path;
                                           owner->mImportPackName = pack;
                                           owner->ImportAsFactoryBank();
                                       },
                                       true);
                               });
                           });
    }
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

void TabExport::ChooseBundle(const std::string& title, std::function<void(const std::string& path)> import)
{
    FileChooserRequest request;
    request.title = title;
    request.start = juce::File::getCurrentWorkingDirectory();
    request.mode = FileChooserRequest::Mode::OpenFile;
    juce::Component::SafePointer<TabExport> alive(this);
    LaunchFileChooserAsync(request, [alive, import = std::move(import)](const std::vector<juce::File>& files) {
        if (alive == nullptr || files.empty() || files.front().getFullPathName().isEmpty())
            return;
        import(files.front().getFullPathName().toStdString());
    });
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
