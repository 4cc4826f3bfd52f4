#include "controller/TabQuartonyx.h"

#include "widgets/FileChooserRunner.h"

#include <utility>

namespace Korvane::QuartonyxEditor
{
TabQuartonyx::TabQuartonyx(ToolRunner runner) : mRunner(std::move(runner))
{
    setName("Tab Quartonyx");
    for (juce::TextButton* button : Buttons())
    {
        button->setVisible(true);
        addAndMakeVisible(*button);
        button->addListener(this);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(kButtonColour));
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&mLookAndFeel);
        if (button == &mProjectToBankButton)
            addAndMakeVisible(mProjectToBankName);
        if (button == &mUpdateBankNameButton)
            addAndMakeVisible(mNewBankName);
    }
}

TabQuartonyx::~TabQuartonyx()
{
    for (juce::TextButton* button : Buttons())
        button->setLookAndFeel(nullptr);
}

std::vector<juce::TextButton*> TabQuartonyx::Buttons()
{
    return {&mParseAndUpdateButton, &mResetControllersButton, &mBankToProjectButton, &mProjectToBankButton,
            &mCreateReferenceTableButton, &mSetRevisionButton, &mModSourcesUsageButton, &mCustomFxPresetButton,
            &mUpdateBankNameButton, &mUnfavoriteButton, &mCustomCsvExportButton, &mResetVersionButton,
            &mResetProjectVersionButton, &mProjectToCsvButton};
}

juce::TextButton* TabQuartonyx::FindButton(const juce::String& text)
{
    for (juce::TextButton* button : Buttons())
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

void TabQuartonyx::ChooseCsvThen(const std::string& title, bool inThread,
                                 std::function<void(QuartonyxSoundDesignTools&, const std::string&)> tool)
{
    JuceKorvaneLib::FileChooserRequest request;
    request.title = title;
    request.patterns = "*.csv";
    request.mode = JuceKorvaneLib::FileChooserRequest::Mode::OpenFile;
    juce::Component::SafePointer<TabQuartonyx> page(this);
    JuceKorvaneLib::LaunchFileChooserAsync(request, [page, inThread, tool](const std::vector<juce::File>& files) {
        if (page == nullptr || files.empty())
            return;
        const std::string path = files.front().getFullPathName().toStdString();
        page->mRunner([tool, path](QuartonyxSoundDesignTools& tools) { tool(tools, path); }, inThread);
    });
}

void TabQuartonyx::buttonClicked(juce::Button* button)
{
    if (button == &mBankToProjectButton)
        return ChooseCsvThen("Open the CSV project ordering file", true,
                             [](QuartonyxSoundDesignTools& tools, const std::string& path) { tools.CreateProjectFromBank(path); });
    if (button == &mSetRevisionButton)
        return ChooseCsvThen("Open the reference pack description...", false,
                             [](QuartonyxSoundDesignTools& tools, const std::string& path) {
                                 tools.SetRevisionFromReferenceTable(path);
                             });
    if (button == &mProjectToBankButton)
    {
        const std::string name = mProjectToBankName.getText().toStdString();
        return mRunner([name](QuartonyxSoundDesignTools& tools) { tools.AddCurrentProjectToBank(name); }, true);
    }
    if (button == &mUpdateBankNameButton)
    {
        const std::string name = mNewBankName.getText().toStdString();
        return mRunner([name](QuartonyxSoundDesignTools& tools) { tools.UpdateBankName(name); }, false);
    }
    const struct
    {
        juce::Button* button;
        void (QuartonyxSoundDesignTools::*operation)();
        bool inThread;
    } plain[] = {
        {&mParseAndUpdateButton, &QuartonyxSoundDesignTools::ParseAndUpdateFromHardware, true},
        {&mResetControllersButton, &QuartonyxSoundDesignTools::ResetControllerValues, false},
        {&mProjectToCsvButton, &QuartonyxSoundDesignTools::ExportCurrentProjectToCsv, true},
        {&mCreateReferenceTableButton, &QuartonyxSoundDesignTools::CreateReferenceTable, true},
        {&mModSourcesUsageButton, &QuartonyxSoundDesignTools::ExportModSourcesUsage, true},
        {&mCustomFxPresetButton, &QuartonyxSoundDesignTools::ClearCustomFxPresetsOfProject, true},
        {&mUnfavoriteButton, &QuartonyxSoundDesignTools::UnfavoritePresets, false},
        {&mCustomCsvExportButton, &QuartonyxSoundDesignTools::ExportPresetListToCsv, true},
        {&mResetVersionButton, &QuartonyxSoundDesignTools::ResetInstrumentVersion, true},
        {&mResetProjectVersionButton, &QuartonyxSoundDesignTools::ResetProjectInstrumentVersion, true},
    };
    for (const auto& entry : plain)
        if (entry.button == button)
        {
            const auto operation = entry.operation;
            return mRunner([operation](QuartonyxSoundDesignTools& tools) { (tools.*operation)(); }, entry.inThread);
        }
}

void TabQuartonyx::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int buttonWidth = width / 3;
    const int rowHeight = height / 18;
    const int left = width / 2 - width / 6;
    const std::pair<juce::TextButton*, int> rows[] = {
        {&mParseAndUpdateButton, 1},     {&mResetControllersButton, 2},     {&mBankToProjectButton, 3},
        {&mProjectToBankButton, 5},      {&mProjectToCsvButton, 7},         {&mCreateReferenceTableButton, 8},
        {&mSetRevisionButton, 9},        {&mModSourcesUsageButton, 10},     {&mCustomFxPresetButton, 11},
        {&mUpdateBankNameButton, 12},    {&mUnfavoriteButton, 13},          {&mCustomCsvExportButton, 14},
        {&mResetVersionButton, 15},      {&mResetProjectVersionButton, 16}};
    for (const auto& [button, row] : rows)
        button->setBounds(left, row * rowHeight, buttonWidth, rowHeight);
    const auto placeField = [&](juce::TextEditor& field, const juce::TextButton& button) {
        field.setBounds(button.getX() + buttonWidth + 5, button.getY() + height / 72, width / 6, height / 36);
    };
    placeField(mProjectToBankName, mProjectToBankButton);
    placeField(mNewBankName, mUpdateBankNameButton);
}

void TabQuartonyx::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}
} // namespace Korvane::QuartonyxEditor
