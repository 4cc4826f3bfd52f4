#include "sounddesign/SoundDesignerWindow.h"

#include "sounddesign/TabPresetValidator.h"
#include "sounddesign/TabExport.h"
#include "sounddesign/TabUtils.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
// ----- Pack chooser -----

void ComboBoxSoundDesigner::Refill()
{
    clear(juce::dontSendNotification);
    std::vector<std::string> packs;
    if (mController != nullptr)
        packs = mController->Browser().GetPackNames(2, 2, mController->mInstrumentId);
    std::sort(packs.begin(), packs.end());
    int id = 1;
    for (const std::string& pack : packs)
        addItem(pack, id++);
    if (!packs.empty())
        addSeparator();
    addItem(SoundDesignerModeController::kFullResultList, id++);
    addItem(SoundDesignerModeController::kFromSelection, id);
}

void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent& event)
{
    (void)event;
    try
    {
        Refill();
    }
    catch (const std::exception& e)
    {
        if (mController != nullptr)
        {
            mController->SetStatus(Error, e.what());
            mController->RefreshInfoBar();
        }
    }
    showPopup();
}

// ----- Info bar -----

BottomInfoBar::BottomInfoBar(SoundDesignerModeController* controller) : mController(controller)
{
    mLabel.setText("Please select a Pack and press Validate", juce::dontSendNotification);
    mLabel.setFont(mFont);
    mLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mLabel);
    mController->mInfoBar = this;
    mShownProgress = std::clamp(mController->mProgress.load(), 0.0, 1.0);
    mCancelButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF03BCFA));
    mCancelButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF03BCFA));
    mCancelButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mCancelButton.setLookAndFeel(&mLookAndFeel);
    mCancelButton.addListener(this);
    addChildComponent(mCancelButton);
}

BottomInfoBar::~BottomInfoBar()
{
    stopTimer();
    mCancelButton.setLookAndFeel(nullptr);
    if (mController != nullptr && mController->mInfoBar == this)
        mController->mInfoBar = nullptr;
}

void BottomInfoBar::SetMessage(int kind, const std::string& text)
{
    if (kind < Error || kind > Hint)
        return;
    mLabel.setText(text, juce::dontSendNotification);
    mMessageColour = StatusColour(kind);
}

void BottomInfoBar::ShowHint(const std::string& text)
{
    mSavedColour = mMessageColour;
    mSavedText = mLabel.getText().toStdString();
    SetMessage(Hint, text);
    mHovered = true;
    repaint();
}

void BottomInfoBar::RestoreMessage()
{
    mHovered = false;
    mLabel.setText(mSavedText, juce::dontSendNotification);
    mMessageColour = mSavedColour;
    repaint();
}

void BottomInfoBar::Refresh()
{
    mCancelButton.setVisible(true);
    const int w = getWidth();
    mLabel.setBounds(0, 0, static_cast<int>(w * 0.75), getHeight());
    mCancelButton.setBounds(static_cast<int>(w * 0.75), 0, static_cast<int>(w * 0.25), getHeight());
    mFade = 0.0f;
    startTimer(3);
}

void BottomInfoBar::timerCallback()
{
    const juce::String textBefore = mLabel.getText();
    const uint32_t colourBefore = mMessageColour;
    const int barBefore = ProgressWidth();
    const bool cancelBefore = mCancelButton.isVisible();
    SetMessage(mController->GetStatusKind(), mController->GetStatusText());
    const int32_t state = mController->mTaskState.load();
    if (state == Finished)
    {
        // The worker has returned: the pages read the findings on this thread now.
        mController->NotifyTaskFinished();
        mController->mTaskState = Idle;
    }
    else if (state == Running)
    {
        const uint32_t now = juce::Time::getMillisecondCounter();
        const uint32_t elapsed = now - mLastTickMs;
        mLastTickMs = now;
        const double target = mController->mProgress.load();
        if (target != mShownProgress || target < 0.0 || target >= 1.0)
        {
            if (mShownProgress < target && mShownProgress >= 0.0 && target < 1.0)
                mShownProgress = std::min(mShownProgress + 0.0008 * elapsed, target);
            else
                mShownProgress = target;
        }
    }
    else
    {
        mCancelButton.setVisible(false);
        mLabel.setBounds(getLocalBounds());
        mFade += 0.0075f;
        if (mFade >= 0.75f)
        {
            mFade = 1.0f;
            stopTimer();
        }
    }
    // Ticks every 3 ms: the bar is drawn again only when what it shows has changed.
    if (state != Running || mLabel.getText() != textBefore || mMessageColour != colourBefore
        || ProgressWidth() != barBefore || mCancelButton.isVisible() != cancelBefore)
        repaint();
}

int BottomInfoBar::ProgressWidth() const
{
    const double limit = std::round(getWidth() * 0.75);
    const double p = std::min(std::round(getWidth() * 0.75 * mShownProgress), limit);
    return static_cast<int>(std::max(0.0, p));
}

void BottomInfoBar::paint(juce::Graphics& g)
{
    if (mController->mTaskState.load() == Running)
    {
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colour(mProgressColour));
        g.fillRect(0, 0, ProgressWidth(), getHeight());
        return;
    }
    const int alpha = mFade <= 0.0f ? 0 : mFade >= 1.0f ? 255 : static_cast<int>(std::round(mFade * 255.0f));
    const juce::Colour top = (mHovered ? juce::Colour(0xFFDAA520) : juce::Colours::black).withAlpha(static_cast<uint8_t>(alpha));
    const juce::Colour message(mMessageColour);
    g.fillAll(message.isTransparent() ? top : message.overlaidWith(top));
}

void BottomInfoBar::resized()
{
    const int w = getWidth();
    if (mController->mTaskState.load() == Running)
    {
        mLabel.setBounds(0, 0, static_cast<int>(w * 0.75), getHeight());
        mCancelButton.setBounds(static_cast<int>(w * 0.75), 0, static_cast<int>(w * 0.25), getHeight());
    }
    else
        mLabel.setBounds(getLocalBounds());
}

void BottomInfoBar::buttonClicked(juce::Button* button)
{
    if (button == &mCancelButton)
        mController->RequestCancel();
}

// ----- Toolbar -----

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesignerModeController* controller)
    : mController(controller), mBankBox(controller)
{
    mBankBox.setTextWhenNothingSelected("Select Bank");
    mBankBox.setJustificationType(juce::Justification::centred);
    mBankBox.addListener(this);
    mBankBox.setLookAndFeel(&mComboLookAndFeel);
    mValidateButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FF));
    mValidateButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mValidateButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mValidateButton.addListener(this);
    mValidateButton.setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(mValidateButton);
    addAndMakeVisible(mBankBox);
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    mBankBox.setLookAndFeel(nullptr);
    mValidateButton.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::transparentBlack);
}

void ToolbarSoundDesigner::resized()
{
    const int half = getWidth() / 2;
    mBankBox.setBounds(0, 0, half, getHeight());
    mValidateButton.setBounds(half, 0, getWidth() - half, getHeight());
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* button)
{
    if (button == &mValidateButton && mController->mCurrentTab == 0)
        mController->RunTask([controller = mController] { controller->ValidatePack(); }, true);
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &mBankBox)
        ChooseSelection(mBankBox.getText().toStdString());
}

void ToolbarSoundDesigner::ChooseSelection(const std::string& text)
{
    SoundDesignerModeController& c = *mController;
    if (c.IsTaskActive())
    {
        // The running task reads the selection: it stays until the task has ended.
        c.SetStatus(Working, "A task is running. Wait or cancel it");
        c.RefreshInfoBar();
        return;
    }
    c.SetStatus(Success, "Loading Pack " + text);
    c.mUseBrowserList = text == SoundDesignerModeController::kFromSelection
        || text == SoundDesignerModeController::kFullResultList;
    c.mFromSelection = text == SoundDesignerModeController::kFromSelection;
    c.mPackName = c.mUseBrowserList ? SoundDesignerModeController::kFullResultList : text;
    try
    {
        if (c.GetSelectedPresets().empty())
            c.SetStatus(Error, "No Preset in bank " + text);
        else
            c.SetStatus(Success, "Selected Pack " + text);
    }
    catch (const std::exception& e)
    {
        c.SetStatus(Error, e.what());
    }
    const std::vector<ObserverSoundDesigner*> observers = c.mObservers;
    for (ObserverSoundDesigner* observer : observers)
        observer->OnSelectionChanged();
    c.RefreshInfoBar();
    if (c.mCurrentTab == 0)
        c.RunTask([controller = mController] { controller->ValidatePack(); }, true);
}

// ----- Pages -----

Tab::Tab(SoundDesignerModeController* controller, ToolbarSoundDesigner* toolbar, float width, float height)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), mController(controller), mToolbar(toolbar)
{
    // The first page shows while the control is built: the toolbar keeps its first text.
    mBuilding = true;
    AddPage("Validation", new TabPresetValidator(controller, width - kTabBarDepth, height));
    mBuilding = false;
    const bool validatorOnly = controller->mPresetManager != nullptr && controller->mPresetManager->IsValidatorMode();
    if (!validatorOnly)
    {
        AddPage("Utilities", new TabUtils(controller));
        AddPage("Export", new TabExport(controller));
    }
}

void Tab::AddPage(const juce::String& name, juce::Component* page)
{
    addTab(name, juce::Colour(kTabColour), page, true);
    setTabBarDepth(static_cast<int>(kTabBarDepth));
}

int Tab::FindPage(const juce::String& name) const
{
    const juce::StringArray names = getTabNames();
    return names.indexOf(name);
}

void Tab::currentTabChanged(int index, const juce::String& name)
{
    (void)index;
    if (mBuilding)
        return;
    juce::TextButton* validate = mToolbar != nullptr ? &mToolbar->GetValidateButton() : nullptr;
    if (name == "Validation")
    {
        mController->mCurrentTab = 0;
        if (validate != nullptr)
        {
            validate->setVisible(true);
            validate->setButtonText("Validate/Refresh");
        }
    }
    else if (name == "Utilities" || name == "Export")
    {
        mController->mCurrentTab = name == "Utilities" ? 1 : 2;
        if (validate != nullptr)
            validate->setVisible(false);
    }
}

// ----- Content and window -----

ContentWindow::ContentWindow(ToolbarSoundDesigner* toolbar, BottomInfoBar* infoBar, Tab* tab)
    : mToolbar(toolbar), mInfoBar(infoBar), mTab(tab)
{
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(mBackground));
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int top = std::min(h, h / 32);
    const int bottom = std::min(h - top, h / 24);
    mToolbar->setBounds(0, 0, w, top);
    mInfoBar->setBounds(0, h - bottom, w, bottom);
    mTab->setBounds(0, top, w, h - top - bottom);
}

SoundDesignerWindow::SoundDesignerWindow(IPresetManager* presetManager, bool notAlwaysOnTop, float width, float height)
    : juce::DocumentWindow(kTitle, juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons, true)
    , mPresetManager(presetManager)
    , mNotAlwaysOnTop(notAlwaysOnTop)
    , mWidth(width)
    , mHeight(height)
{
}

SoundDesignerWindow::~SoundDesignerWindow()
{
    clearContentComponent();
    mContent.reset();
    mInfoBar.reset();
    mToolbar.reset();
    mTab.reset();
    mController.reset();
    mOnCloseButton = nullptr;
}

std::unique_ptr<SoundDesignerModeController> SoundDesignerWindow::CreateController()
{
    return std::make_unique<SoundDesignerModeController>(mPresetManager, SoundDesignerModeController::kProductInstrumentId);
}

std::unique_ptr<Tab> SoundDesignerWindow::CreateTab()
{
    return std::make_unique<Tab>(mController.get(), mToolbar.get(), mWidth, mHeight);
}

std::unique_ptr<ToolbarSoundDesigner> SoundDesignerWindow::CreateToolbar()
{
    return std::make_unique<ToolbarSoundDesigner>(mController.get());
}

std::unique_ptr<BottomInfoBar> SoundDesignerWindow::CreateBottomBar()
{
    return std::make_unique<BottomInfoBar>(mController.get());
}

void SoundDesignerWindow::Initialise()
{
    clearContentComponent();
    mContent.reset();
    mTab.reset();
    mInfoBar.reset();
    mToolbar.reset();
    mController = CreateController();
    mToolbar = CreateToolbar();
    mInfoBar = CreateBottomBar();
    mTab = CreateTab();
    mContent = std::make_unique<ContentWindow>(mToolbar.get(), mInfoBar.get(), mTab.get());
    mContent->addAndMakeVisible(*mToolbar);
    mContent->addAndMakeVisible(*mTab);
    mContent->addAndMakeVisible(*mInfoBar);
    setContentNonOwned(mContent.get(), false);
    setAlwaysOnTop(!mNotAlwaysOnTop);
    setResizable(true, true);
}

void SoundDesignerWindow::closeButtonPressed()
{
    if (mOnCloseButton)
        mOnCloseButton();
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
