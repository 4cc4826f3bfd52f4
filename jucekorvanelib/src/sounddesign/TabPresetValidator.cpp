#include "sounddesign/TabPresetValidator.h"

#include "sounddesign/CsvWriter.h"
#include "sounddesign/SoundDesignerWindow.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "widgets/FileChooserRunner.h"

#include <CLog.h>

#include <ctime>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace
{
constexpr int kButtonRow = 40;

/// Whether the page counts as wide: at least half the main display's usable width.
bool IsWidePage(int width)
{
    const juce::Displays::Display* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return main != nullptr && main->userArea.getWidth() / 2 <= width;
}
} // namespace

// ----- Row label -----

void CustomLabelListener::mouseDown(const juce::MouseEvent& event)
{
    GroupPresetToValidate* group = mGroup;
    group->GetList().selectRowsBasedOnModifierKeys(mRow, event.mods, false);
    if (event.getNumberOfClicks() != 2)
        return;
    SoundDesignerModeController* controller = group->GetController();
    try
    {
        controller->Browser().LoadPresetFromPath(0, false, mFilePath, 3);
    }
    catch (const std::exception& e)
    {
        controller->SetStatus(Error, e.what());
        controller->RefreshInfoBar();
    }
}

// ----- Line -----

LinePresetToValidate::LinePresetToValidate(const FindingRow& finding, GroupPresetToValidate* group, bool fixable,
                                           int row)
    : mFinding(finding), mGroup(group), mFixable(fixable), mLabel(group)
{
    mLabel.setText(finding.mMessage, juce::dontSendNotification);
    mLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    mLabel.mRow = row;
    mLabel.mFilePath = finding.mTargetPath;
    addAndMakeVisible(mLabel);
    mFixButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mFixButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mFixButton.setLookAndFeel(&mLookAndFeel);
    if (fixable)
    {
        mFixButton.addListener(this);
        addAndMakeVisible(mFixButton);
    }
}

LinePresetToValidate::~LinePresetToValidate()
{
    mFixButton.setLookAndFeel(nullptr);
}

void LinePresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mLabel.setBounds(0, 0, w, h);
    if (mFixable)
        mFixButton.setBounds(w - static_cast<int>(mFixButtonWidth), h / 16, static_cast<int>(mFixButtonWidth), h - h / 8);
}

void LinePresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mFixButton)
        mGroup->FixOne(mFinding); // this line may be gone afterwards
}

// ----- Group -----

GroupPresetToValidate::GroupPresetToValidate(const int& code, const std::vector<PresetCheckResult>& findings,
                                             bool correctable, SoundDesignerModeController* controller,
                                             TabPresetValidator* tab, float width, float maxHeight)
    : mTab(tab), mController(controller), mCode(code)
{
    mRows.reserve(findings.size());
    for (const PresetCheckResult& finding : findings)
        mRows.push_back({finding.mMessage, finding.mTargetPath, finding.mCode, finding.mIndex});
    const std::string title = FindingTitle(code);
    mHelpText = FindingHelpText(code);
    const IPresetManager* manager = controller->mPresetManager;
    mFixable = correctable && manager != nullptr && manager->IsSoundDesignerModeAvailable();
    if (mFixable && !findings.empty())
    {
        mFixAllButton.addListener(this);
        mFixAllButton.addMouseListener(this, false);
        mFixAllButton.setName(title);
        mFixAllButton.setButtonText("Fix All");
        mFixAllButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
        mFixAllButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        mFixAllButton.setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(mFixAllButton);
    }
    mToggle.setLookAndFeel(&mLookAndFeel);
    mToggle.addListener(this);
    addAndMakeVisible(mToggle);
    mTitle.setFont(juce::Font(20.0f));
    mTitle.setColour(juce::Label::textColourId, juce::Colours::white);
    mTitle.setText(title + " (" + std::to_string(findings.size()) + ") ", juce::dontSendNotification);
    addAndMakeVisible(mTitle);
    mList.setModel(this);
    mList.setColour(juce::ListBox::outlineColourId, juce::Colour(0xFF808080));
    mList.setColour(juce::ListBox::backgroundColourId, juce::Colour(mListBackground));
    mList.setOutlineThickness(1);
    mList.setMultipleSelectionEnabled(false);
    mList.setRowHeight(mRowHeight);
    mList.updateContent();
    mList.getViewport()->setScrollBarThickness(10);
    addAndMakeVisible(mList);
    const int listHeight = static_cast<int>(findings.size()) * mRowHeight;
    const int height = static_cast<float>(listHeight) < maxHeight ? listHeight + mHeaderHeight + mBottomMargin
                                                                  : static_cast<int>(maxHeight / 2) + mBottomMargin;
    setSize(static_cast<int>(width) - 20, height);
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    mList.setModel(nullptr);
    mFixAllButton.setLookAndFeel(nullptr);
    mToggle.setLookAndFeel(nullptr);
}

void GroupPresetToValidate::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    (void)row, (void)width, (void)height;
    if (selected)
        g.fillAll(juce::Colours::white);
}

juce::Component* GroupPresetToValidate::refreshComponentForRow(int row, bool selected, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    const FindingRow& finding = mRows[static_cast<std::size_t>(row)];
    auto* line = dynamic_cast<LinePresetToValidate*>(existing);
    if (line != nullptr)
    {
        line->mFinding = finding;
        line->mLabel.setText(finding.mMessage, juce::dontSendNotification);
        line->mLabel.mRow = row;
        line->mLabel.mFilePath = finding.mTargetPath;
    }
    else
    {
        delete existing;
        line = new LinePresetToValidate(finding, this, mFixable, row);
    }
    line->mLabel.setColour(juce::Label::textColourId, selected ? juce::Colours::black : juce::Colours::white);
    if (selected && mTab != nullptr)
        mTab->DeselectOtherGroups(this);
    return line;
}

void GroupPresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mToggle.setBounds(0, 4, mIndent, mIndent);
    mFixAllButton.setBounds(w - mFixAllWidth, 0, mFixAllWidth, mHeaderHeight);
    mTitle.setBounds(mIndent, 0, w - 80, mHeaderHeight);
    if (mList.isVisible())
    {
        const int listHeight = std::min(h - mHeaderHeight, getNumRows() * mRowHeight + 2);
        mList.setBounds(mIndent, mHeaderHeight, w - mIndent, listHeight);
    }
}

void GroupPresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mToggle)
    {
        if (mList.isVisible())
            mExpandedHeight = getHeight();
        mList.setVisible(!mList.isVisible());
        const int w = getWidth();
        const int rows = getNumRows() * mRowHeight;
        if (!mList.isVisible())
        {
            mList.setBounds(mIndent, mHeaderHeight, 0, 0);
            setSize(w, mHeaderHeight);
        }
        else if (rows < getHeight() - 30)
        {
            mList.setBounds(mIndent, mHeaderHeight, w - mIndent, rows);
            setSize(w, rows + 30);
        }
        else
        {
            mList.setBounds(mIndent, mHeaderHeight, w - mIndent, mExpandedHeight - 30);
            setSize(w, mExpandedHeight);
        }
        if (onHeightChanged)
            onHeightChanged();
        repaint();
    }
    else if (button == &mFixAllButton)
        FixAll(); // this group may be gone afterwards
}

namespace
{
/// The finding of that code and preset index in the controller's containers; null when gone.
const PresetCheckResult* FindFinding(const SoundDesignerModeController& controller, int32_t code, int32_t index)
{
    for (const PresetCheckResultContainer* results : {&controller.mErrors, &controller.mWarnings})
        if (const auto list = results->mResultsByCode.find(code); list != results->mResultsByCode.end())
            for (const PresetCheckResult& finding : list->second)
                if (finding.mIndex == index)
                    return &finding;
    return nullptr;
}
} // namespace

void GroupPresetToValidate::FixOne(const FindingRow& row)
{
    SoundDesignerModeController* controller = mController;
    if (mTab != nullptr && !mTab->FindingsAreStable())
    {
        controller->SetStatus(Working, "A task is running. Wait or cancel it");
        controller->RefreshInfoBar();
        return;
    }
    const PresetCheckResult* finding = FindFinding(*controller, row.mCode, row.mIndex);
    if (finding == nullptr)
        return;
    PresetCheckResult copy = *finding;
    if (!SoundDesignerModeController::ApplyAutomaticFix(copy))
    {
        // The correction could not reach its goal: nothing is saved and the finding stays.
        controller->SetStatus(Error, "Error when trying to fix " + copy.mPreset.mId.mName);
        controller->RefreshInfoBar();
        return;
    }
    controller->SaveFixedPreset(copy, true);
}

void GroupPresetToValidate::FixAll()
{
    SoundDesignerModeController* controller = mController;
    if (mTab != nullptr && !mTab->FindingsAreStable())
    {
        controller->SetStatus(Working, "A task is running. Wait or cancel it");
        controller->RefreshInfoBar();
        return;
    }
    std::vector<PresetCheckResult> findings;
    for (const FindingRow& row : mRows)
        if (const PresetCheckResult* finding = FindFinding(*controller, row.mCode, row.mIndex))
            findings.push_back(*finding);
    std::size_t fixed = 0;
    std::size_t failed = 0;
    for (const PresetCheckResult& finding : findings)
    {
        PresetCheckResult copy = finding;
        if (SoundDesignerModeController::ApplyAutomaticFix(copy) && controller->SaveFixedPreset(copy, false))
            ++fixed;
        else
            ++failed;
    }
    if (failed == 0)
        controller->SetStatus(Success, "Fixed " + std::to_string(fixed) + " Presets");
    else
        controller->SetStatus(Error, "Fixed " + std::to_string(fixed) + " Presets, " + std::to_string(failed)
                                         + " could not be fixed");
    controller->RefreshInfoBar();
    controller->NotifyTaskFinished();
}

void GroupPresetToValidate::mouseEnter(const juce::MouseEvent& event)
{
    if (event.eventComponent == &mFixAllButton && !mHelpText.empty() && mController->mInfoBar != nullptr)
        mController->mInfoBar->ShowHint(mHelpText);
}

void GroupPresetToValidate::mouseExit(const juce::MouseEvent& event)
{
    if (event.eventComponent == &mFixAllButton && !mHelpText.empty() && mController->mInfoBar != nullptr)
        mController->mInfoBar->RestoreMessage();
}

// ----- Page -----

TabPresetValidator::TabPresetValidator(SoundDesignerModeController* controller, float width, float height)
    : mController(controller)
{
    for (juce::GroupComponent* frame : {&mWarningsFrame, &mErrorsFrame})
    {
        frame->setColour(juce::GroupComponent::outlineColourId, juce::Colour(0xFF808080));
        frame->setColour(juce::GroupComponent::textColourId, juce::Colours::white);
        frame->setTextLabelPosition(juce::Justification::centred);
    }
    mExportButton.addListener(this);
    setSize(static_cast<int>(width), static_cast<int>(height));
    mErrorsViewport.setViewedComponent(&mErrorsContainer, false);
    mWarningsViewport.setViewedComponent(&mWarningsContainer, false);
    for (juce::Viewport* viewport : {&mErrorsViewport, &mWarningsViewport})
    {
        viewport->setLookAndFeel(&mLookAndFeel);
        viewport->setScrollBarThickness(10);
    }
    addAndMakeVisible(mWarningsFrame);
    addAndMakeVisible(mErrorsFrame);
    addAndMakeVisible(mExportButton);
    addAndMakeVisible(mErrorsViewport);
    addAndMakeVisible(mWarningsViewport);
    controller->AddObserver(this);
}

TabPresetValidator::~TabPresetValidator()
{
    // The groups go before the containers and viewports they sit in.
    mErrorsContainer.mGroups.clear();
    mWarningsContainer.mGroups.clear();
    mErrorsViewport.setLookAndFeel(nullptr);
    mWarningsViewport.setLookAndFeel(nullptr);
    auto& observers = mController->mObservers;
    observers.erase(std::remove(observers.begin(), observers.end(), this), observers.end());
}

void TabPresetValidator::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

bool TabPresetValidator::FindingsAreStable() const
{
    return !mController->IsTaskActive() && mController->mTaskState.load() != Finished;
}

void TabPresetValidator::OnTaskFinished(const int& currentTab)
{
    if (currentTab == 0)
        Rebuild();
}

void TabPresetValidator::Rebuild()
{
    mErrorsContainer.removeAllChildren();
    mWarningsContainer.removeAllChildren();
    mErrorsContainer.mGroups.clear();
    mWarningsContainer.mGroups.clear();
    bool filled = false;
    if (!mController->mWarnings.mResultsByCode.empty())
    {
        FillContainerComponent(mWarningsContainer, mController->mWarnings);
        filled = true;
    }
    if (!mController->mErrors.mResultsByCode.empty())
    {
        FillContainerComponent(mErrorsContainer, mController->mErrors);
        filled = true;
    }
    if (filled)
        resized();
}

void TabPresetValidator::FillContainerComponent(PresetValidatorContainer& container, PresetCheckResultContainer& results)
{
    // Read on the message thread while no task runs: the groups keep what their lines show.
    const auto& copy = results.mResultsByCode;
    const int w = getWidth();
    const int h = getHeight();
    int y = 0;
    for (const auto& [code, findings] : copy)
    {
        auto group = std::make_unique<GroupPresetToValidate>(code, findings, code <= 14, mController, this,
                                                             static_cast<float>(w - 30), static_cast<float>(h) * 0.5f);
        group->setBounds(0, y, w - 30, group->getHeight());
        group->onHeightChanged = [this] { resized(); };
        container.addAndMakeVisible(*group);
        y += group->getHeight();
        container.mGroups.push_back(std::move(group));
    }
    container.setSize(w, y);
}

void TabPresetValidator::DeselectOtherGroups(GroupPresetToValidate* keep)
{
    for (PresetValidatorContainer* container : {&mErrorsContainer, &mWarningsContainer})
        for (auto& group : container->mGroups)
            if (group.get() != keep && group->GetList().getNumSelectedRows() > 0)
                group->GetList().deselectAllRows();
}

void TabPresetValidator::LayoutArea(bool errors, bool otherEmpty, bool wide)
{
    const int W = getWidth();
    const int H = getHeight();
    const bool errorsEmpty = mErrorsContainer.mGroups.empty();
    const int w = wide && !otherEmpty ? W / 2 : W;
    const int h = otherEmpty || wide ? H - kButtonRow : H / 2 - 20;
    const int x = !errors && wide && !errorsEmpty ? W / 2 : 0;
    const int y = errors ? 0 : (!wide && !errorsEmpty ? H / 2 - 20 : 0);
    juce::GroupComponent& frame = errors ? mErrorsFrame : mWarningsFrame;
    juce::Viewport& viewport = errors ? mErrorsViewport : mWarningsViewport;
    PresetValidatorContainer& container = errors ? mErrorsContainer : mWarningsContainer;
    frame.setBounds(x, y, w, h);
    viewport.setBounds(x + 15, y + 15, w - 15, h - 30);
    int top = 0;
    for (auto& group : container.mGroups)
    {
        group->setBounds(0, top, w - 30, group->getHeight());
        top += group->getHeight();
    }
    container.setBounds(15, 15, w - 30, top);
}

void TabPresetValidator::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const bool wide = IsWidePage(W);
    mExportButton.setBounds(0, H - kButtonRow, W, kButtonRow);
    const bool noErrors = mErrorsContainer.mGroups.empty();
    const bool noWarnings = mWarningsContainer.mGroups.empty();
    for (juce::Component* c : std::initializer_list<juce::Component*> {&mErrorsFrame, &mErrorsViewport, &mErrorsContainer})
        c->setVisible(!noErrors);
    if (!noErrors)
        LayoutArea(true, noWarnings, wide);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> {&mWarningsFrame, &mWarningsViewport, &mWarningsContainer})
        c->setVisible(!noWarnings);
    if (!noWarnings)
        LayoutArea(false, noErrors, wide);
}

// ----- Report -----

void TabPresetValidator::WriteReport(std::ostream& out) const
{
    std::ostringstream date;
    date.imbue(std::locale::classic());
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    date << std::put_time(&local, "%c");
    out << "Validation of bank " << mController->mPackName << " on " << date.str() << "\n\n";
    WriteCsvLine(out, {"Preset", "Designer", "Bank", "Instrument", "Type", "Comment", "Error Type", "Error Message",
                       "Styles"});
    const auto writeFindings = [&out](const PresetCheckResultContainer& results) {
        for (const auto& [code, findings] : results.mResultsByCode)
            for (const PresetCheckResult& finding : findings)
            {
                const PresetDataId& id = finding.mPreset.mId;
                std::vector<std::string> fields {id.mName,
                                                 id.mSoundDesigner,
                                                 id.mPackName,
                                                 id.mInstrumentId >= 0 && id.mInstrumentId < 102
                                                     ? GetInstrumentBaseName(static_cast<uint32_t>(id.mInstrumentId))
                                                     : std::string(),
                                                 id.mType,
                                                 id.mComment,
                                                 FindingTitle(code),
                                                 finding.mMessage};
                for (const auto& [category, names] : id.mCharacteristics)
                {
                    std::string joined;
                    for (std::size_t i = 0; i < names.size(); ++i)
                        joined += (i == 0 ? "" : ", ") + names[i];
                    fields.push_back(joined);
                }
                WriteCsvLine(out, fields);
            }
    };
    writeFindings(mController->mErrors);
    out << '\n';
    writeFindings(mController->mWarnings);
    out << '\n' << std::flush;
}

void TabPresetValidator::ExportReport()
{
    FileChooserRequest request;
    request.title = "Export validation results";
    request.patterns = "*.csv";
    request.mode = FileChooserRequest::Mode::Save;
    juce::Component::SafePointer<TabPresetValidator> alive(this);
    LaunchFileChooserAsync(request, [alive](const std::vector<juce::File>& files) {
        if (alive == nullptr || files.empty())
            return;
        const std::string path = files.front().getFullPathName().toStdString();
        // Written beside the chosen file first: a failed report leaves an older one as it was.
        const std::string temporary = path + ".part";
        bool written = false;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (out.is_open())
            {
                alive->WriteReport(out);
                written = static_cast<bool>(out);
            }
        }
        std::error_code error;
        if (written)
            std::filesystem::rename(temporary, path, error);
        else
            std::filesystem::remove(temporary, error);
        SoundDesignerModeController* controller = alive->mController;
        if (!written || error)
            controller->SetStatus(Error, "Can't write " + path);
        else
            controller->SetStatus(Success, "Exported " + path);
        controller->RefreshInfoBar();
    });
}

void TabPresetValidator::buttonClicked(juce::Button* button)
{
    if (button != &mExportButton)
        return;
    if (!FindingsAreStable())
    {
        mController->SetStatus(Working, "A task is running. Wait or cancel it");
        mController->RefreshInfoBar();
        return;
    }
    ExportReport();
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
