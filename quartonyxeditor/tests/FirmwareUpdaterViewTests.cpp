// The firmware updater's view: its popup opened and kept open for a firmware other than the
// expected one, the percentage label travelling along the bar, its slots, and the children the
// layout must give it.

#include "firmware/FirmwareUpdaterComponent.h"

#include "HardwareViewSupport.h"

#include "widgets/indicators/ProgressBar.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <CException.h>

#include <gtest/gtest.h>

#include <map>

using namespace Korvane::QuartonyxEditor;
using Korvane::JuceKorvaneLib::ATopLevelComponent;
using Korvane::JuceKorvaneLib::ProgressBar;
using Korvane::JuceKorvaneLib::DeclarativeUI::SignalInfo;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
FirmwareUpdaterOptions QuietOptions()
{
    FirmwareUpdaterOptions options;
    options.factory = {};  // no bus: no synthesizer is ever found
    options.post = [](std::function<void()>) {};
    options.choosePackage = [](std::function<void(const std::string&)> done) { done({}); };
    options.useTimer = false;
    options.listenToUsb = false;
    options.useServer = false;
    return options;
}

/// A root holding a popup (or a plain panel) around the view and its two children.
class UpdaterViewTest : public ::testing::Test
{
protected:
    void Build(bool inPopup = true, bool withBar = true)
    {
        const HardwareTest::PlacedUpdater placed = HardwareTest::PlaceUpdater(mRoot, QuietOptions(), inPopup, withBar);
        mView = placed.view;
        mPopup = placed.popup;
        mLabel = placed.label;
        mBar = placed.bar;
        for (const char* name : {"CloseAllowed", "NewerFwVersionAvailable", "NewerSwVersionAvailable", "UpdateInProgress"})
            Listen<int>(name, [this, name](int v) { ints[name] = v; });
        for (const char* name : {"CurrentFWVersionChanged", "ProgressChangedString", "StatusChanged"})
            Listen<const std::string&>(name, [this, name](const std::string& v) { texts[name] = v; });
        Listen<double>("ProgressChanged", [this](double v) { progress = v; });
    }
    template <typename Arg, typename Call>
    void Listen(const std::string& name, Call call)
    {
        SignalInfo info;
        ASSERT_TRUE(mView->GetSignal(name, info)) << name;
        auto* signal = boost::any_cast<boost::signals2::signal<void(Arg)>*>(info.value);
        mConnections.emplace_back(signal->connect(call));
    }
    bool PopupOpen() const { return mPopup != nullptr && mPopup->isVisible(); }
    bool ClosesOnClick() const { return (mPopup->GetFlags() & ATopLevelComponent::kCloseOnClick) != 0; }
    bool ClosesOnEscape() const { return (mPopup->GetFlags() & ATopLevelComponent::kCloseOnEscape) != 0; }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SmartComponent mRoot {"Root"};
    FirmwareUpdaterComponent* mView = nullptr;
    ATopLevelComponent* mPopup = nullptr;
    SmartComponent* mLabel = nullptr;
    ProgressBar* mBar = nullptr;
    std::vector<boost::signals2::scoped_connection> mConnections;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> texts;
    double progress = -1.0;
};

TEST_F(UpdaterViewTest, TheVersionFoundOpensOrClosesThePopup)
{
    Build();
    EXPECT_FALSE(PopupOpen()) << "no synthesizer: nothing to update";
    struct Case
    {
        FirmwareVersion current;
        bool bypassed;
        bool open;
        int newerFirmware;
        int olderFirmware;
        const char* shown;
    };
    const Case cases[] = {
        {{3, 1, 1}, false, false, 0, 0, "3.1.1"},
        {{3, 2, 0}, false, true, 1, 0, "3.2.0"},
        {{3, 0, 9}, false, true, 0, 1, "3.0.9"},
        {{0, 4, 2}, false, true, 0, 1, "0.4.2"},  // the bootloader waits for its firmware
        {{3, 0, 9}, true, false, 0, 0, "3.0.9"},
        {{0, 0, 0}, false, false, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current.ToString() + (c.bypassed ? " bypassed" : ""));
        mView->ShowFirmwareVersions(c.current, ExpectedFirmwareVersion, c.bypassed);
        EXPECT_EQ(texts["CurrentFWVersionChanged"], c.shown);
        EXPECT_EQ(PopupOpen(), c.open);
        EXPECT_EQ(ClosesOnClick(), !c.open) << "a mismatch keeps the popup open on a click beside it";
        EXPECT_TRUE(ClosesOnEscape()) << "the popup can always be closed";
        EXPECT_EQ(ints["CloseAllowed"], 1) << "its Close button always shows";
        EXPECT_EQ(ints["NewerFwVersionAvailable"], c.newerFirmware);
        EXPECT_EQ(ints["NewerSwVersionAvailable"], c.olderFirmware);
    }
}

TEST_F(UpdaterViewTest, AClosedVersionNoticeOpensAgainOnlyForAnotherVersion)
{
    Build();
    mView->ShowFirmwareVersions({3, 2, 0}, ExpectedFirmwareVersion, false);
    ASSERT_TRUE(PopupOpen());
    // The user closes it (its Close button: the view's reset, then the popup closes).
    SignalInfo slot;
    ASSERT_TRUE(mView->GetSlot("ResetMessage", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    mPopup->Close();
    mView->ShowFirmwareVersions({3, 2, 0}, ExpectedFirmwareVersion, false);
    EXPECT_FALSE(PopupOpen()) << "the same version found again reopens nothing";
    EXPECT_EQ(ints["NewerFwVersionAvailable"], 1) << "the notice stays in the popup";
    mView->ShowFirmwareVersions({3, 0, 9}, ExpectedFirmwareVersion, false);
    EXPECT_TRUE(PopupOpen()) << "another version is noticed again";
    // A popup the user opened stays open when the version matches.
    mView->ShowFirmwareVersions(ExpectedFirmwareVersion, ExpectedFirmwareVersion, false);
    EXPECT_FALSE(PopupOpen()) << "a notice closes by itself once the version matches";
    mPopup->Open();
    mView->ShowFirmwareVersions(ExpectedFirmwareVersion, ExpectedFirmwareVersion, false);
    EXPECT_TRUE(PopupOpen()) << "the user's popup is the user's to close";
}

TEST_F(UpdaterViewTest, WithoutAPopupOnlyTheVersionIsShown)
{
    Build(false);
    ints.clear();
    mView->ShowFirmwareVersions({3, 0, 9}, ExpectedFirmwareVersion, false);
    EXPECT_EQ(texts["CurrentFWVersionChanged"], "3.0.9");
    EXPECT_TRUE(ints.empty());
    EXPECT_EQ(mView->GetPopup(), nullptr);
}

TEST_F(UpdaterViewTest, ThePercentageTravelsAlongTheBarAndStaysWithinIt)
{
    Build();
    struct Case
    {
        float value;
        int x;
        const char* text;
    };
    const Case cases[] = {{0.5f, 100, "50%"}, {0.333f, 66, "33%"}, {1.0f, 200, "100%"},
                          {1.7f, 200, "100%"}, {-0.2f, 0, "0%"}, {std::nanf(""), 0, "0%"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        mView->SetProgress("Update in progress...", c.value);
        EXPECT_EQ(mLabel->getX(), c.x);
        EXPECT_EQ(mLabel->getY(), 10);
        EXPECT_EQ(texts["ProgressChangedString"], c.text);
        EXPECT_GE(progress, 0.0);
        EXPECT_LE(progress, 1.0);
        EXPECT_DOUBLE_EQ(mBar->ReadProgress(), progress) << "the bar shows what the signal says";
        EXPECT_EQ(texts["StatusChanged"], "Update in progress...");
    }
}

TEST_F(UpdaterViewTest, ResetMessageDoesNothingWhileAnUpdateRunsAndOtherSlotsAreTheBases)
{
    Build();
    SignalInfo slot;
    ASSERT_TRUE(mView->GetSlot("ResetMessage", slot));
    auto reset = boost::any_cast<std::function<void()>>(slot.value);
    mView->SetProgress("Update in progress...", 0.5f);
    mView->GetController()->SetUpdateState(FirmwareUpdaterController::kFlashing);
    reset();
    EXPECT_DOUBLE_EQ(progress, 0.5) << "a running update is not reset";
    mView->GetController()->SetUpdateState(FirmwareUpdaterController::kIdle);
    reset();
    EXPECT_DOUBLE_EQ(progress, 0.0);
    EXPECT_EQ(ints["UpdateInProgress"], 0);
    EXPECT_TRUE(mView->GetSlot("UpdateFromFile", slot));
    EXPECT_TRUE(mView->GetSlot("UpdateToLatest", slot));
    EXPECT_TRUE(mView->GetSlot("SetText", slot)) << "the base's slots stay";
}

TEST_F(UpdaterViewTest, ALayoutWithoutTheBarIsRefused)
{
    try
    {
        Build(true, false);
        FAIL() << "built without its bar";
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Component \"FW Update Progress Bar\" must be a child of FirmwareUpdater"),
                  std::string::npos)
            << e.what();
    }
}
} // namespace
