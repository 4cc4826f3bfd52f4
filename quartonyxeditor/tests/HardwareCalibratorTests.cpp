// The calibration view and the modal progress bar: the layout's two children, the confirmation
// popup and the trigger pulsed as one host edit, the reported progress (clamped), the end's
// message with its icon.

#include "hardware/HwCalibrator.h"

#include "HardwareViewSupport.h"

#include "DeclarativeUI/SignalInfo.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/indicators/ProgressBar.h"

#include <CException.h>

#include <gtest/gtest.h>


using namespace Korvane::QuartonyxEditor;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::Button;
using Korvane::JuceKorvaneLib::MessagePopup;
using Korvane::JuceKorvaneLib::ProgressBar;

namespace
{
/// Adds a message display and (optionally) a progress bar to the display.
void AddDisplayChildren(SmartComponent& display, bool withBar)
{
    auto message = std::make_unique<SmartComponent>(display.GetComponentName() + " Message");
    message->setBounds(0, 0, 200, 20);
    HardwareTest::Attach(display, std::move(message));
    std::unique_ptr<SmartComponent> second;
    if (withBar)
        second = std::make_unique<ProgressBar>(display.GetComponentName() + " Bar");
    else
        second = std::make_unique<SmartComponent>(display.GetComponentName() + " Not A Bar");
    second->setBounds(0, 30, 200, 8);
    HardwareTest::Attach(display, std::move(second));
}

class CalibratorTest : public ::testing::Test
{
protected:
    CalibratorTest()
    {
        mRoot.setSize(800, 600);
        auto popup = std::make_unique<MessagePopup>("MessagePopup");
        popup->setBounds(100, 100, 400, 120);
        popup->setVisible(false);
        auto title = std::make_unique<Button>("MessagePopup Title", 1);
        title->setBounds(0, 0, 400, 20);
        mTitle = title.get();
        HardwareTest::Attach(*popup, std::move(title));
        auto message = std::make_unique<SmartComponent>("MessagePopup Message");
        message->setBounds(0, 30, 400, 40);
        HardwareTest::Attach(*popup, std::move(message));
        for (int i = 1; i <= 2; ++i)
        {
            auto button = std::make_unique<Button>("MessagePopup Buttons " + std::to_string(i), 1);
            button->setBounds(100 * i, 90, 80, 20);
            HardwareTest::Attach(*popup, std::move(button));
        }
        mPopup = popup.get();
        auto calibrator = std::make_unique<HwCalibrator>("Calibrator", &mParams, std::vector<uint32_t> {11, 12, 13, 14, 15, 16});
        calibrator->setBounds(0, 0, 200, 40);
        AddDisplayChildren(*calibrator, true);
        mCalibrator = calibrator.get();
        HardwareTest::Attach(mRoot, std::move(calibrator));
        HardwareTest::Attach(mRoot, std::move(popup));
        mPopup->UpdateAfterChildrenLoading();
        mCalibrator->UpdateAfterChildrenLoading();
        mCalibrator->InitAfterAllGUILoaded();
    }
    void Slot(const std::string& name)
    {
        SignalInfo info;
        ASSERT_TRUE(mCalibrator->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void()>>(info.value)();
    }
    void Report(uint32_t id, float value)
    {
        mParams.values[id] = value;
        mCalibrator->UpdateViewFromModel(id);
    }
    std::string Message() const { return mPopup->GetMessageComponent()->GetText(); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    HardwareTest::MemoryParams mParams; // ids 11 to 16
    SmartComponent mRoot {"Root"};
    MessagePopup* mPopup = nullptr;
    Button* mTitle = nullptr;
    HwCalibrator* mCalibrator = nullptr;
};

TEST_F(CalibratorTest, OkPulsesTheKindsTriggerAsOneEditAndCancelSendsNothing)
{
    Slot("start-calib-vcf");
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetTitleComponent()->GetText(), "Start Calibration");
    mPopup->OnButtonClicked(mPopup->GetButton(1));  // Cancel
    EXPECT_TRUE(mParams.edits.empty());
    EXPECT_FALSE(mPopup->isVisible());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        mParams.edits.clear();
        Slot("start-calib-vcf");
        mPopup->OnButtonClicked(mPopup->GetButton(0));  // Ok
        EXPECT_EQ(mParams.edits, (std::vector<std::string> {"begin 15", "15=1", "15=0", "end 15"}))
            << "a repeated calibration is a change again";
    }
    mParams.edits.clear();
    Slot("start-calib-all");
    mPopup->OnButtonClicked(mPopup->GetButton(0));
    EXPECT_EQ(mParams.edits.at(1), "16=1");
}

TEST_F(CalibratorTest, TheReportedProgressOpensTheDisplayAndStaysWithinTheBar)
{
    Report(11, 0.7f);
    EXPECT_TRUE(mCalibrator->isVisible());
    EXPECT_EQ(mCalibrator->GetText(), "Calibration : 0 %") << "the start shows 0 % whatever its value";
    const struct
    {
        float value;
        const char* text;
        double bar;
    } cases[] = {{0.0061f, "Calibration : 50 %", 0.4997}, {200.0f / 16384.0f, "Calibration : 100 %", 1.0},
                 {0.5f, "Calibration : 100 %", 1.0}, {-0.1f, "Calibration : 0 %", 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        Report(12, c.value);
        EXPECT_EQ(mCalibrator->GetText(), c.text);
        EXPECT_EQ(mCalibrator->GetMessageDisplay()->GetText(), c.text);
        EXPECT_NEAR(mCalibrator->GetValue(), c.bar, 1e-3);
        EXPECT_NEAR(mCalibrator->GetProgressBar()->ReadProgress(), c.bar, 1e-3);
    }
}

TEST_F(CalibratorTest, TheEndClosesTheDisplayAndTellsHowItWent)
{
    Report(12, 0.003f);
    Report(13, 0.5f);
    EXPECT_FALSE(mCalibrator->isVisible());
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(Message(), "Calibration completed sucessfully.");
    EXPECT_NE(mTitle->GetIconText(), HwCalibrator::kErrorGlyph);

    Report(13, 0.0f);
    EXPECT_EQ(Message(), "Error : Calibration failed and was aborted.");
    EXPECT_EQ(mTitle->GetIconText(), HwCalibrator::kErrorGlyph);
    EXPECT_EQ(mPopup->GetTitleComponent()->GetText(), "Calibration");
}

TEST(ModalProgressBarTest, TheLayoutMustGiveAMessageAndABar)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const struct
    {
        int children;
        bool bar;
        const char* error;
    } cases[] = {{0, false, "HwCalibrator requires its first component to be the message display."},
                 {2, false, "HwCalibrator requires its second component to be the progress bar."},
                 {2, true, nullptr}};
    for (const auto& c : cases)
    {
        ModalProgressBar display("Transfer Progress");
        display.setSize(200, 40);
        if (c.children > 0)
            AddDisplayChildren(display, c.bar);
        try
        {
            display.UpdateAfterChildrenLoading();
            EXPECT_EQ(c.error, nullptr);
            display.SetProgress(true, "Sending project", 0.25f);
            EXPECT_TRUE(display.isVisible());
            EXPECT_EQ(display.GetMessageDisplay()->GetText(), "Sending project");
            EXPECT_DOUBLE_EQ(display.GetProgressBar()->ReadProgress(), 0.25);
            display.SetProgress(false, "", 1.0f);
            EXPECT_FALSE(display.isVisible());
        }
        catch (const Korvane::CException& e)
        {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

} // namespace
