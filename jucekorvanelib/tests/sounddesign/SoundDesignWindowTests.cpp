// The sound designers' window: its pages, the toolbar's pack choice that validates at once, the
// validation page's groups with their fix buttons, and the info bar.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "SoundDesignTestSupport.h"
#include "sounddesign/SoundDesignerWindow.h"
#include "sounddesign/TabPresetValidator.h"

using namespace SoundDesignTesting;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;

namespace
{
class WindowFixture : public SoundDesignFixture
{
protected:
    void TearDown() override
    {
        mWindow.reset();
        SoundDesignFixture::TearDown();
    }
    SoundDesignerWindow& Open()
    {
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        mWindow = std::make_unique<SoundDesignerWindow>(mManager.get(), true, 1280.0f, 1024.0f);
        mWindow->Initialise();
        mWindow->setBounds(0, 0, 900, 800);
        return *mWindow;
    }
    TabPresetValidator& ValidationPage()
    {
        return *dynamic_cast<TabPresetValidator*>(mWindow->GetTab()->getTabContentComponent(0));
    }
    /// Runs the info bar's timer until the pages were told about the finished task.
    void FinishTask()
    {
        ASSERT_TRUE(WaitForTaskAndTimer());
    }
    bool WaitForTaskAndTimer()
    {
        SoundDesignerModeController& c = *mWindow->GetController();
        for (int i = 0; i < 10000; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
            if (c.mTaskState.load() == Idle)
                return true;
        }
        return false;
    }
    GroupPresetToValidate* Group(PresetValidatorContainer& container, int code)
    {
        for (auto& group : container.mGroups)
            if (group->GetCode() == code)
                return group.get();
        return nullptr;
    }

    std::unique_ptr<SoundDesignerWindow> mWindow;
};
} // namespace

TEST_F(WindowFixture, ThePagesFollowTheModeAndTheValidateButtonFollowsThePage)
{
    SoundDesignerWindow& window = Open();
    EXPECT_EQ(window.getName(), "Sound Design Manager");
    Tab& tab = *window.GetTab();
    EXPECT_EQ(tab.getTabNames(), juce::StringArray({"Validation", "Utilities", "Export"}));
    juce::TextButton& validate = window.GetToolbar()->GetValidateButton();
    EXPECT_EQ(validate.getButtonText(), "Refresh Validation");
    tab.setCurrentTabIndex(1);
    EXPECT_EQ(window.GetController()->mCurrentTab, 1);
    EXPECT_FALSE(validate.isVisible());
    tab.setCurrentTabIndex(2);
    EXPECT_EQ(window.GetController()->mCurrentTab, 2);
    tab.setCurrentTabIndex(0);
    EXPECT_TRUE(validate.isVisible());
    EXPECT_EQ(validate.getButtonText(), "Validate/Refresh");

    mManager->mValidator = true;
    SoundDesignerWindow& validator = Open();
    EXPECT_EQ(validator.GetTab()->getTabNames(), juce::StringArray({"Validation"}));
}

TEST_F(WindowFixture, ChoosingAPackValidatesAtOnceAndFixAllRenamesTheGroup)
{
    Seed(PackPreset("Test Pack", "Warm Pad"));
    const std::string oldA = Seed(PackPreset("Test Pack", "warm_pad"));
    const std::string oldB = Seed(PackPreset("Test Pack", "deep_bass"));
    SoundDesignerWindow& window = Open();
    window.GetToolbar()->GetBankBox().Refill();
    EXPECT_EQ(window.GetToolbar()->GetBankBox().getItemText(0), "Test Pack");
    window.GetToolbar()->ChooseSelection("Test Pack");
    FinishTask();
    SoundDesignerModeController& c = *window.GetController();
    EXPECT_EQ(c.GetStatusText(), "Test Pack is not valid");

    TabPresetValidator& page = ValidationPage();
    GroupPresetToValidate* underscores = Group(page.GetErrorsContainer(), 4);
    ASSERT_NE(underscores, nullptr);
    EXPECT_EQ(underscores->GetTitleText(), "[Preset] name should not contain _ (2) ");
    EXPECT_TRUE(underscores->GetFixAllButton().isVisible());
    EXPECT_TRUE(page.GetErrorsFrame().isVisible());

    underscores->GetFixAllButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(c.GetStatusText(), "Fixed 2 Presets");
    EXPECT_FALSE(fs::exists(oldA));
    EXPECT_FALSE(fs::exists(oldB));
    EXPECT_TRUE(fs::exists(FileOf(PackPreset("Test Pack", "warm pad").mId)));
    EXPECT_TRUE(fs::exists(FileOf(PackPreset("Test Pack", "deep bass").mId)));
    EXPECT_EQ(Group(page.GetErrorsContainer(), 4), nullptr) << "the saved findings leave the page";

    window.GetToolbar()->GetValidateButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    FinishTask();
    EXPECT_EQ(Group(ValidationPage().GetErrorsContainer(), 4), nullptr);
}

TEST_F(WindowFixture, AFixThatCannotReachItsGoalSaysSoAndSavesNothing)
{
    const std::string file = Seed(PackPreset("Test Pack", "soft (warm) pad"));
    SoundDesignerWindow& window = Open();
    window.GetToolbar()->ChooseSelection("Test Pack");
    FinishTask();
    GroupPresetToValidate* capitals = Group(ValidationPage().GetErrorsContainer(), 5);
    ASSERT_NE(capitals, nullptr);
    capitals->FixOne(capitals->GetRows().front());
    SoundDesignerModeController& c = *window.GetController();
    EXPECT_EQ(c.GetStatusText(), "Error when trying to fix Soft (Warm) Pad");
    EXPECT_EQ(c.GetStatusKind(), Error);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(c.mErrors.mResultsByCode.count(5), 1u);
}

TEST_F(WindowFixture, ValidatorModeOffersNoFixes)
{
    Seed(PackPreset("Test Pack", "warm_pad"));
    mManager->mValidator = true;
    SoundDesignerWindow& window = Open();
    window.GetToolbar()->ChooseSelection("Test Pack");
    FinishTask();
    GroupPresetToValidate* underscores = Group(ValidationPage().GetErrorsContainer(), 4);
    ASSERT_NE(underscores, nullptr);
    EXPECT_FALSE(underscores->IsFixable());
    EXPECT_FALSE(underscores->GetFixAllButton().isVisible());
}

TEST_F(WindowFixture, TheInfoBarShowsKindsInTheirColoursAndHintsOverThem)
{
    SoundDesignerWindow& window = Open();
    BottomInfoBar& bar = *window.GetInfoBar();
    EXPECT_EQ(bar.GetMessageText(), "Please select a Pack and press Validate");
    bar.SetMessage(Error, "bad");
    EXPECT_EQ(bar.GetMessageColour(), juce::Colour(0xFFFF0000));
    bar.SetMessage(7, "ignored");
    EXPECT_EQ(bar.GetMessageText(), "bad");
    bar.ShowHint("help");
    EXPECT_EQ(bar.GetMessageColour(), juce::Colour(0xFFDAA520));
    bar.RestoreMessage();
    EXPECT_EQ(bar.GetMessageText(), "bad");
    EXPECT_EQ(bar.GetMessageColour(), juce::Colour(0xFFFF0000));
    EXPECT_EQ(FindingTitle(39), "Code 39") << "a code without a title still shows";
}

TEST_F(WindowFixture, ClosingTheWindowDuringAValidationReturns)
{
    for (int i = 0; i < 80; ++i)
        Seed(PackPreset("Test Pack", "pad_" + std::to_string(i)));
    SoundDesignerWindow& window = Open();
    window.GetToolbar()->ChooseSelection("Test Pack");
    // The validation has begun (its first preset counted), 20 s at most.
    const auto begun = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.GetController()->mProgress.load() == 0.0 && std::chrono::steady_clock::now() < begun)
        std::this_thread::yield();
    ASSERT_NE(window.GetController()->mProgress.load(), 0.0) << "the validation did not begin";
    const auto start = std::chrono::steady_clock::now();
    mWindow.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
