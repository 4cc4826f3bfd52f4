// The product's preset browser controller: the one the preset manager holds from initialise to
// terminate, with the synthesizer's preset transfer, and its pack filter that follows the
// attached model.

#include "SynthControllerFixture.h"

#include "controller/QuartonyxController.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "Preset/IPresetManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using SynthTest::SynthControllerTest;
using Utils::InstanceState;
using PresetsToShow = QuartonyxPresetBrowserController::PresetsToShow;

namespace
{
constexpr const char* kSix = QuartonyxPresetBrowserController::kSixVoiceFactoryPack;
constexpr const char* kTwelve = QuartonyxPresetBrowserController::kTwelveVoiceFactoryPack;

std::unique_ptr<QuartonyxPresetBrowserController> MakeBrowser(JuceKorvaneLib::IPresetManager& presets,
                                                              const std::filesystem::path& folder)
{
    return std::make_unique<QuartonyxPresetBrowserController>(&presets, (folder / "projects").string());
}
} // namespace

TEST_F(SynthControllerTest, ThePresetManagerHoldsTheProductsBrowserWithTheSynthesizersTransfer)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = nullptr;
    OnMessageThread([&] {
        browser = dynamic_cast<QuartonyxPresetBrowserController*>(a->GetPresetManager()->FindPresetBrowserController());
    });
    ASSERT_NE(browser, nullptr) << "the base's plain browser was replaced";
    EXPECT_EQ(a->GetQuartonyxBrowser(), browser);
    ASSERT_NE(browser->GetHardwarePresetIO(), nullptr);
    ASSERT_NE(browser->GetPresetConverter(), nullptr);
    EXPECT_TRUE(browser->GetPresetConverter()->IsMapComplete()) << "built once the MIDI layout was read";

    // The start-up exchange and a later send run through the installed browser.
    ASSERT_TRUE(mSynth.Connect());
    Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    EXPECT_EQ(a->GetStartupMode(), 1) << "the edit buffer was fetched";
    bool sent = false;
    OnMessageThread([&] { sent = browser->SendCurrentPresetToHardware(a->GetCurrentPresetData(0, 0)); });
    EXPECT_TRUE(sent);
    JuceKorvaneLib::PresetData received;
    OnMessageThread([&] { EXPECT_TRUE(browser->ReceiveCurrentPresetFromHardware(received)); });

    // Terminate deletes the browser with the preset manager: nothing points at it afterwards.
    EXPECT_EQ(a->terminate(), Steinberg::kResultOk);
    EXPECT_EQ(a->GetQuartonyxBrowser(), nullptr);
    EXPECT_EQ(a->GetPresetManager(), nullptr);
    // A second initialise makes a new browser.
    ASSERT_EQ(a->initialize(nullptr), Steinberg::kResultOk);
    EXPECT_NE(a->GetQuartonyxBrowser(), nullptr);
}

TEST_F(SynthControllerTest, AControllerReleasedWithoutTerminateTakesItsBrowserCleanly)
{
    auto* controller = new QuartonyxController();
    controller->SetResourceFileNames("Quartonyx Connect");
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    ASSERT_NE(controller->GetQuartonyxBrowser(), nullptr);
    // The browser leaves the preset manager's listeners while the manager goes.
    EXPECT_EQ(controller->release(), 0u);
}

TEST_F(SynthControllerTest, TheAttachedModelRebuildsThePackFilterAndRefreshesTheFilterViews)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    ASSERT_NE(browser, nullptr);
    auto refreshes = std::make_shared<std::atomic<int>>(0);
    OnMessageThread([&] { browser->SetFilterViewsRefresh([refreshes] { ++*refreshes; }); });

    OnMessageThread([&] { a->SetHardwareType(0x0407); });
    EXPECT_TRUE(browser->IsFactoryPackShown(kTwelve));
    EXPECT_FALSE(browser->IsFactoryPackShown(kSix));
    EXPECT_EQ(browser->GetCurrentHwType(), Utils::HardwareType::TwelveVoice);
    EXPECT_TRUE(browser->GetHardwareController()->IsTwelveVoiceDevice());
    EXPECT_TRUE(WaitFor([&] { return refreshes->load() == 1; }, 2000)) << "the views refresh later, once";

    // No synthesizer (0xFFFF) counts as the six-voice model; an unknown product changes nothing.
    OnMessageThread([&] { a->SetHardwareType(0xFFFF); });
    EXPECT_FALSE(browser->IsFactoryPackShown(kTwelve));
    EXPECT_TRUE(browser->IsFactoryPackShown(kSix));
    OnMessageThread([&] { a->SetHardwareType(0x0500); });
    EXPECT_EQ(browser->GetCurrentHwType(), Utils::HardwareType::SixVoice);
    EXPECT_FLOAT_EQ(Value(a, "Hardware_Type"), 0.0f);
    EXPECT_TRUE(WaitFor([&] { return refreshes->load() == 2; }, 2000));

    // A refresh still queued when its browser goes is dropped.
    JuceKorvaneLib::IPresetManager presets;
    auto other = std::make_shared<std::atomic<int>>(0);
    OnMessageThread([&] {
        auto gone = MakeBrowser(presets, mFolder);
        gone->SetFilterViewsRefresh([other] { ++*other; });
        gone->SetCurrentHwType(Utils::HardwareType::TwelveVoice);
    });
    OnMessageThread([] {});
    OnMessageThread([] {});
    EXPECT_EQ(other->load(), 0);
}

TEST_F(SynthControllerTest, TheFactoryPacksShownFollowTheModelAndTheTwoSettings)
{
    struct Case
    {
        Utils::HardwareType type;
        PresetsToShow presets;
        bool legacy;
        bool twelveShown;
        bool sixShown;
    };
    const Case cases[] = {
        {Utils::HardwareType::SixVoice, PresetsToShow::CurrentModelOnly, false, false, true},
        {Utils::HardwareType::TwelveVoice, PresetsToShow::CurrentModelOnly, false, true, false},
        {Utils::HardwareType::SixVoice, PresetsToShow::IncludeOtherModel, true, true, true},
        {Utils::HardwareType::TwelveVoice, PresetsToShow::IncludeOtherModel, false, true, true},
    };
    JuceKorvaneLib::IPresetManager presets;
    for (const Case& c : cases)
    {
        auto browser = MakeBrowser(presets, mFolder);
        browser->SetCurrentHwType(c.type);
        browser->SetPresetsToShow(c.presets);
        browser->SetLegacyBanksShown(c.legacy);
        const std::string label = std::to_string(static_cast<int>(c.type)) + "/" +
                                  std::to_string(static_cast<int>(c.presets)) + "/" + std::to_string(c.legacy);
        EXPECT_EQ(browser->IsFactoryPackShown(kTwelve), c.twelveShown) << label;
        EXPECT_EQ(browser->IsFactoryPackShown(kSix), c.sixShown) << label;
        EXPECT_EQ(browser->IsFactoryPackShown("Factory"), c.legacy) << label;
        EXPECT_EQ(browser->IsFactoryPackShown("Factory 2.0"), c.legacy) << label;
        EXPECT_TRUE(browser->IsFactoryPackShown("My Sounds")) << "user packs are never filtered";
    }

    // The statements for the preset database, in order: the legacy packs, then shown, then hidden.
    auto browser = MakeBrowser(presets, mFolder);
    std::vector<std::string> statements;
    browser->SetStatementRunner([&](const std::string& statement) {
        statements.push_back(statement);
        return true;
    });
    browser->SetCurrentHwType(Utils::HardwareType::SixVoice);
    const std::string head = "UPDATE Preset_Id SET hide_in_browser = ";
    const std::string tail = " AND Packs.factory = 1) AND instrument_key = 48;";
    const std::vector<std::string> expected = {
        head + "1 WHERE pack IN (SELECT key_id FROM Packs WHERE (Packs.name = 'Factory' OR Packs.name = 'Factory 2.0')" +
            tail,
        head + "0 WHERE pack IN (SELECT key_id FROM Packs WHERE Packs.name = 'Factory 3.0'" + tail,
        head + "1 WHERE pack IN (SELECT key_id FROM Packs WHERE Packs.name = 'Quartonyx 12 Factory'" + tail,
    };
    EXPECT_EQ(statements, expected);
}
