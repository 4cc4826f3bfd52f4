// The product's preset browser controller: the one the preset manager holds from initialise to
// terminate, with the synthesizer's preset transfer, and its pack filter that follows the
// attached model.

#include "HeldTransferLock.h"
#include "SynthControllerFixture.h"

#include "controller/QuartonyxController.h"
#include "controller/QuartonyxOutputMidiManager.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "Midi/MidiRpnOutput.h"
#include "Preset/manager/IPresetManager.h"
#include "hardware/QuartonyxProjectController.h"

#include "public.sdk/source/common/memorystream.h"
#include "testing/LogCapture.h"

#include <NrpnMap.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using SynthTest::AfterStartupExchange;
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
    // The browser belongs to the message thread: the refreshes a change posts run there, and
    // one made and dropped on another thread would be freed under them.
    OnMessageThread([&] {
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
    });

    // The statements for the preset database, in order: the legacy packs, then shown, then hidden.
    std::vector<std::string> statements;
    OnMessageThread([&] {
        auto browser = MakeBrowser(presets, mFolder);
        browser->SetStatementRunner([&](const std::string& statement) {
            statements.push_back(statement);
            return true;
        });
        browser->SetCurrentHwType(Utils::HardwareType::SixVoice);
    });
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

namespace
{
/// The product's browser over the library whose presets root is `root`, initialised as the
/// plug-in's is (message thread).
std::unique_ptr<QuartonyxPresetBrowserController> StartLibraryBrowser(JuceKorvaneLib::IPresetManager& presets,
                                                                      const std::filesystem::path& root,
                                                                      const std::filesystem::path& projects)
{
    auto browser = std::make_unique<QuartonyxPresetBrowserController>(
        &presets, (root / "db.db3").string(), std::vector<std::string> {"Quartonyx Connect"}, projects.string());
    browser->SetResourcesFolder(std::string(QNX_SOURCE_DIR) + "/resources");
    browser->Initialize(true, false, false);
    browser->CompleteInitialization();
    return browser;
}
} // namespace

TEST_F(SynthControllerTest, TheShippedFactoryPresetsStayListedAndOnlyTheLegacyBanksFollowTheirSetting)
{
    // The shipped library, and a bank an older release left in the factory folder.
    const std::filesystem::path root = mFolder / "home" / "Korvane" / "Presets";
    const std::filesystem::path shipped = std::string(QNX_SOURCE_DIR) + "/resources/library/Quartonyx Connect/Factory";
    std::filesystem::create_directories(root / "Quartonyx Connect" / "Factory" / "Factory");
    std::filesystem::copy_file(shipped / "Factory 3.0" / "Acid Line",
                               root / "Quartonyx Connect" / "Factory" / "Factory" / "Old Line");
    JuceKorvaneLib::IPresetManager presets;
    // The browser lives on the message thread, where its refreshes after a setting change run.
    std::unique_ptr<QuartonyxPresetBrowserController> browser;
    const auto start = [&] { OnMessageThread([&] { browser = StartLibraryBrowser(presets, root, mFolder / "projects"); }); };
    // The listed rows, by bank.
    const auto listed = [&] {
        std::map<std::string, int> banks;
        OnMessageThread([&] {
            browser->RunFilterQuery(1, false);
            for (const JuceKorvaneLib::PresetResultRow& row : browser->GetResultRows())
                ++banks[std::filesystem::path(row.mFilePath).parent_path().filename().string()];
        });
        return banks;
    };
    const auto onBrowser = [&](const std::function<void(QuartonyxPresetBrowserController&)>& call) {
        OnMessageThread([&] { call(*browser); });
    };
    start();
    ASSERT_TRUE(browser != nullptr && browser->HasDatabase());
    const std::map<std::string, int> everyShipped {{kSix, 10}, {"Quartonyx 12 Factory 2.0", 4}};
    EXPECT_EQ(listed(), everyShipped) << "a six-voice model, the settings' defaults";
    onBrowser([](QuartonyxPresetBrowserController& b) { b.SetLegacyBanksShown(true); });
    EXPECT_EQ(listed(), (std::map<std::string, int> {{"Factory", 1}, {kSix, 10}, {"Quartonyx 12 Factory 2.0", 4}}));
    onBrowser([](QuartonyxPresetBrowserController& b) { b.SetLegacyBanksShown(false); });
    EXPECT_EQ(listed(), everyShipped);
    // The twelve-voice model lists its own factory bank only, unless the other model's is asked for.
    onBrowser([](QuartonyxPresetBrowserController& b) { b.SetCurrentHwType(Utils::HardwareType::TwelveVoice); });
    EXPECT_EQ(listed(), (std::map<std::string, int> {{"Quartonyx 12 Factory 2.0", 4}}));
    onBrowser([](QuartonyxPresetBrowserController& b) { b.SetPresetsToShow(PresetsToShow::IncludeOtherModel); });
    EXPECT_EQ(listed(), everyShipped);
    // After a restart, whose scan writes every preset it finds as shown, the defaults again.
    OnMessageThread([&] { browser.reset(); });
    start();
    EXPECT_EQ(listed(), everyShipped);
    OnMessageThread([&] { browser.reset(); });
}

TEST_F(SynthControllerTest, ThePresetReadFromTheSynthesizerTakesTheRowOfItsNameOnlyWhereOneFileHoldsIt)
{
    // The user's banks: "Copy 10" copied by hand into two banks, "Solo" in one of them.
    const std::filesystem::path root = mFolder / "home" / "Korvane" / "Presets";
    const std::filesystem::path shipped = std::string(QNX_SOURCE_DIR) + "/resources/library/Quartonyx Connect/Factory";
    const std::filesystem::path banks = root / "Quartonyx Connect" / "User";
    for (const char* file : {"Bank 1/Copy 10", "Bank 2/Copy 10", "Bank 2/Solo"})
    {
        std::filesystem::create_directories((banks / file).parent_path());
        std::filesystem::copy_file(shipped / "Factory 3.0" / "Acid Line", banks / file);
    }
    JuceKorvaneLib::IPresetManager presets;
    std::unique_ptr<QuartonyxPresetBrowserController> browser;
    OnMessageThread([&] {
        browser = StartLibraryBrowser(presets, root, mFolder / "projects");
        browser->RunFilterQuery(1, false);
    });
    ASSERT_TRUE(browser != nullptr && browser->HasDatabase());

    struct Case
    {
        std::string name;
        std::string file; // the row it is known by, empty for none
    };
    // The synthesizer's record names the preset, not its bank: its identity says the bank User.
    for (const Case& c : {Case {"Copy 10", ""}, Case {"Solo", "Bank 2/Solo"}})
    {
        std::string known;
        std::vector<std::string> rows;
        OnMessageThread([&] {
            JuceKorvaneLib::PresetData read;
            read.mId.mName = c.name;
            read.mId.mPackName = "User";
            read.mId.mInstrumentId = 48;
            browser->LoadReceivedEditBuffer([&] {
                browser->OnPresetLoaded(read);
                return true;
            });
            known = browser->GetLoadedPresetFilePath(read.mId);
            for (const JuceKorvaneLib::PresetResultRow& row : browser->GetResultRows())
                rows.push_back(row.mFilePath);
        });
        const auto row = std::find(rows.begin(), rows.end(), known);
        if (c.file.empty())
            EXPECT_EQ(row, rows.end()) << c.name << " is known by the row of " << known;
        else
            EXPECT_EQ(std::filesystem::path(known), std::filesystem::path(banks / c.file)) << c.name;
    }
    OnMessageThread([&] { browser.reset(); });
}

namespace
{
/// A preset manager that keeps the named values of its slots.
struct NamedValuePresets : JuceKorvaneLib::IPresetManager
{
    bool GetSlotStateValue(const std::string& name, float& value, int slot) const override
    {
        const auto found = values.find({slot, name});
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    void SetSlotStateValue(const std::string& name, float value, int slot) override { values[{slot, name}] = value; }
    /// The value of slot 0 (NaN when none).
    float Stored(const std::string& name) const
    {
        float value = std::numeric_limits<float>::quiet_NaN();
        GetSlotStateValue(name, value, 0);
        return value;
    }
    std::map<std::pair<int, std::string>, float> values;
};
} // namespace

TEST_F(SynthControllerTest, TheBrowserSettingsAndWarningsAreTheManagersNamedValues)
{
    NamedValuePresets presets;
    std::unique_ptr<QuartonyxPresetBrowserController> browser;
    // Made, read and changed on the message thread, where the refreshes it posts run.
    OnMessageThread([&] {
        browser = MakeBrowser(presets, mFolder);
        // Nothing stored, a six-voice synthesizer: no legacy packs, only the six-voice factory pack.
        browser->LoadBrowserSettings();
        EXPECT_FALSE(browser->AreLegacyBanksShown());
        EXPECT_EQ(browser->GetPresetsToShow(), PresetsToShow::CurrentModelOnly);
        EXPECT_FALSE(browser->IsFactoryPackShown("Factory"));
        EXPECT_TRUE(browser->IsFactoryPackShown(kSix));
        EXPECT_FALSE(browser->IsFactoryPackShown(kTwelve));
        EXPECT_TRUE(presets.values.empty()) << "what was read is not written back";

        presets.values[{0, "ShowLegacyFactoryBanks"}] = 1.0f;
        presets.values[{0, "ShowOtherSynthBanksQX6"}] = 1.0f;
        browser->LoadBrowserSettings();
        EXPECT_TRUE(browser->AreLegacyBanksShown());
        EXPECT_EQ(browser->GetPresetsToShow(), PresetsToShow::IncludeOtherModel);
        EXPECT_TRUE(browser->IsFactoryPackShown("Factory 2.0"));
        EXPECT_TRUE(browser->IsFactoryPackShown(kTwelve));
        // The twelve-voice model has a setting of its own.
        browser->SetCurrentHwType(Utils::HardwareType::TwelveVoice);
        browser->LoadBrowserSettings();
        EXPECT_EQ(browser->GetPresetsToShow(), PresetsToShow::CurrentModelOnly);
        EXPECT_FALSE(browser->IsFactoryPackShown(kSix));
    });

    // Changes are stored later, on the message thread, under the attached model's name.
    OnMessageThread([&] {
        browser->SetLegacyBanksShown(false);
        browser->SetPresetsToShow(PresetsToShow::IncludeOtherModel);
    });
    OnMessageThread([] {});
    EXPECT_FLOAT_EQ(presets.Stored("ShowLegacyFactoryBanks"), 0.0f);
    EXPECT_FLOAT_EQ(presets.Stored("ShowOtherSynthBanksQX12"), 1.0f);
    EXPECT_FLOAT_EQ(presets.Stored("ShowOtherSynthBanksQX6"), 1.0f) << "the other model's is left";

    // The librarian's "do not warn me again" answers live there too.
    presets.values[{0, "Pref_WarnAboutPresetOverwrite"}] = 0.0f;
    OnMessageThread([&] {
        EXPECT_FALSE(browser->IsWarned("Pref_WarnAboutPresetOverwrite"));
        EXPECT_TRUE(browser->IsWarned("Pref_WarnAboutQX12Preset"));
        browser->SetPreference("Pref_WarnAboutQX12Preset", 0.0f);
    });
    EXPECT_FLOAT_EQ(presets.Stored("Pref_WarnAboutQX12Preset"), 0.0f);
    OnMessageThread([&] { browser.reset(); });
}

TEST_F(SynthControllerTest, TheInstancesBrowserReadsItsSettingsFromTheInstancesStoredValues)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    ASSERT_NE(browser, nullptr);
    OnMessageThread([&] {
        a->GetPresetManager()->SetSlotStateValue("ShowLegacyFactoryBanks", 1.0f, 0);
        browser->LoadBrowserSettings();
        EXPECT_TRUE(browser->AreLegacyBanksShown());
        browser->SetLegacyBanksShown(false);
    });
    OnMessageThread([] {});
    float stored = 1.0f;
    OnMessageThread([&] { EXPECT_TRUE(a->GetPresetManager()->GetSlotStateValue("ShowLegacyFactoryBanks", stored, 0)); });
    EXPECT_FLOAT_EQ(stored, 0.0f);
}

TEST_F(SynthControllerTest, AProgramChangeOnTheSynthesizerSelectsItsSlotInTheMemoryView)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    Set(a, "Activate Instance", 1.0f, 11);
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 4000));
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    QuartonyxHardwareController* memory = browser->GetHardwareController();
    bool opened = false;
    OnMessageThread([&] { opened = memory->SetPlaylist("Quartonyx"); });
    ASSERT_TRUE(opened) << "the memory was read";

    // Bank select 2, program 7 on the synthesizer's MIDI channel: it loads that program and
    // announces it; the instance loads the preset and the memory view selects its slot.
    const uint8_t bank[] = {0xB0, 0x00, 0x02};
    const uint8_t program[] = {0xC0, 0x07};
    mSynth.core->HandleMidi(bank, sizeof bank);
    mSynth.core->HandleMidi(program, sizeof program);
    const int32_t expected = QuartonyxHardwareController::ItemOfProgram(2, 7);
    int32_t current = -1;
    EXPECT_TRUE(WaitFor(
        [&] {
            OnMessageThread([&] { current = memory->GetCurrentItem(); });
            return current == expected;
        },
        4000));
    OnMessageThread([&] {
        EXPECT_TRUE(browser->IsHardwareSource());
        EXPECT_FALSE(browser->IsBrowserSelectionActive());
    });
}

TEST_F(SynthControllerTest, TheFactoryPackSettingsOutliveTheInstance)
{
    // With the product's layouts the instance has its preset database, and reads its settings.
    for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml",
                               "Quartonyx Connect_midi.xml"})
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/" + layout, mFolder / layout);
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->GetQuartonyxBrowser()->HasDatabase());
    EXPECT_FALSE(a->GetQuartonyxBrowser()->AreLegacyBanksShown());
    OnMessageThread([&] { a->GetQuartonyxBrowser()->SetLegacyBanksShown(true); });
    OnMessageThread([] {});
    a->terminate();

    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->GetQuartonyxBrowser()->AreLegacyBanksShown());
    EXPECT_TRUE(b->GetQuartonyxBrowser()->IsFactoryPackShown("Factory"));
}

TEST_F(SynthControllerTest, TheProjectsAreTheBrowsersPlaylistsAndTheStateReopensTheCurrentOneWithoutLoadingIt)
{
    for (const char* layout : {"Quartonyx Connect_gui.xml", "Quartonyx Connect_library.xml", "Quartonyx Connect_librarian.xml",
                               "Quartonyx Connect_midi.xml"})
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/" + layout, mFolder / layout);
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    ASSERT_TRUE(browser->HasDatabase());
    EXPECT_EQ(browser->GetPlaylistController(), browser->GetProjectController());
    QuartonyxProjectController* project = browser->GetProjectController();
    std::string name = "Live Set";
    std::string error;
    bool made = false;
    OnMessageThread([&] {
        made = project->SavePlaylist(name, error, true, {}) && project->SetPlaylist(name);
    });
    ASSERT_TRUE(made) << error;

    // The state names the current project; the sound is the state's own.
    Set(a, "Steiner_Cutoff_A", 0.75f, 2);
    Steinberg::MemoryStream saved;
    OnMessageThread([&] { ASSERT_EQ(a->getState(&saved), Steinberg::kResultOk); });
    a->terminate();

    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    Set(b, "Steiner_Cutoff_A", 0.25f, 2);
    saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(b->setState(&saved), Steinberg::kResultOk);
    OnMessageThread([] {});
    EXPECT_EQ(b->GetQuartonyxBrowser()->GetProjectController()->GetCurrentPlaylistName(), "Live Set");
    EXPECT_FLOAT_EQ(Value(b, "Steiner_Cutoff_A"), 0.75f) << "opening the project loaded one of its slots over the state";
}

// The synthesizer's own knob turned while the plug-in writes its edit buffer: the synthesizer
// takes the written preset whole at the write's last packet, so the turn is gone there while the
// panel shows it. The write waits here for a transfer that holds the lock (the hook that holds
// it after its values were read); the knob turns then, and the turn must end in the panel and,
// once the write is over, in the synthesizer's edit buffer.
TEST_F(SynthControllerTest, AKnobTurnedOnTheSynthesizerWhileItsEditBufferIsWrittenEndsInPanelAndSynthesizer)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_NE(browser, nullptr);
    // Steiner Cutoff A is NRPN 24; its word of the edit buffer as a normalised value.
    const auto editBufferCutoff = [&] {
        const auto slot = mSynth.Slot(127, 127);
        const int offset = Korvane::Simulator::NrpnMap::WordOffset(24);
        const int word = slot.data[static_cast<std::size_t>(offset)] | (slot.data[static_cast<std::size_t>(offset) + 1] << 8);
        return static_cast<float>(word >> 2) / 16383.0f;
    };
    // What the write sends: a cutoff away from the knob's end.
    Set(a, "Steiner_Cutoff_A", 0.25f, 2);

    // The write's window opens once its values are read: then the transfer lock holds it.
    std::promise<void> opened;
    const auto opener = browser->GetWriteWindowOpener();
    ASSERT_TRUE(opener);
    std::atomic<bool> first {true};
    browser->SetWriteWindowOpener([&, opener] {
        std::shared_ptr<void> window = opener();
        if (first.exchange(false))
            opened.set_value();
        return window;
    });
    HeldTransferLock held;
    ASSERT_TRUE(held.Held());
    auto write = std::async(std::launch::async, [&] {
        bool sent = false;
        EXPECT_TRUE(mMessageThread->CallSync([&] { sent = browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0)); },
                                 std::chrono::seconds(20)));
        return sent;
    });
    ASSERT_EQ(opened.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(mSynth.Command("knob 24 16383"), "ok");
    held.Release();
    ASSERT_EQ(write.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(write.get()) << "the edit buffer was not written";
    EXPECT_TRUE(WaitFor([&] { return Value(a, "Steiner_Cutoff_A") > 0.999f; }, 8000)) << "the panel missed the knob";
    EXPECT_TRUE(WaitFor([&] { return editBufferCutoff() > 0.999f; }, 8000))
        << "the synthesizer kept the written " << editBufferCutoff() << " instead of its knob's turn";
    browser->SetWriteWindowOpener(opener);
}

// A second instance opened beside the active one (a host's second plug-in) makes its own preset
// link, which takes the SysEx layer's slots but does not listen to the synthesizer while it is
// inactive: the active instance's transfers are still answered (its handler hands the replies
// on), so loading a preset there still writes the edit buffer.
TEST_F(SynthControllerTest, TheActiveInstancesTransfersAreAnsweredWhileAnotherInstanceIsOpen)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetInstanceState(), InstanceState::Inactive);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    bool sent = false;
    OnMessageThread([&] { sent = browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0)); });
    EXPECT_TRUE(sent) << "the synthesizer's acknowledgements did not reach the active instance: "
                      << browser->GetHardwarePresetIO()->GetLastError();
}

namespace
{
/// The edit buffer's word of an NRPN as a normalised value.
float EditBufferValue(HardwareTest::InProcessSynth& synth, int nrpn)
{
    const auto slot = synth.Slot(127, 127);
    const int offset = Korvane::Simulator::NrpnMap::WordOffset(nrpn);
    const int word = slot.data[static_cast<std::size_t>(offset)] | (slot.data[static_cast<std::size_t>(offset) + 1] << 8);
    return Korvane::WrapperLib::NormalisedFrom14Bit(static_cast<uint16_t>(word >> 2));
}

/// The same for NRPN 24 (Steiner Cutoff A).
float EditBufferCutoff(HardwareTest::InProcessSynth& synth)
{
    return EditBufferValue(synth, 24);
}

/// The answers of the edit buffer's writes, as the message thread gets them.
struct WriteAnswers
{
    QuartonyxPresetBrowserController::WriteDone Record(const std::string& name)
    {
        return [this, name](EditBufferWriter::Result result) {
            std::lock_guard<std::mutex> lock(mLock);
            answers.emplace_back(name, result);
        };
    }
    std::vector<std::pair<std::string, EditBufferWriter::Result>> Get()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return answers;
    }
    std::mutex mLock;
    std::vector<std::pair<std::string, EditBufferWriter::Result>> answers;
};
} // namespace

// A load's write of the edit buffer waits for the transfer lock a memory transfer holds (as it
// would for a synthesizer slow to acknowledge): the message thread is not held meanwhile, a call
// posted to it runs, and the write's answer, once the synthesizer took the preset, says so.
TEST_F(SynthControllerTest, TheMessageThreadRunsWhileALoadsWriteOfTheEditBufferWaits)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    Set(a, "Steiner_Cutoff_A", 0.25f, 2);
    WriteAnswers answers;
    HeldTransferLock held;
    ASSERT_TRUE(held.Held());
    // The load's send, asked for on the message thread from another thread (the host's).
    auto load = std::async(std::launch::async, [&] {
        bool queued = false;
        EXPECT_TRUE(mMessageThread->CallSync(
            [&] { queued = browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("load")); },
            std::chrono::seconds(20)));
        return queued;
    });
    ASSERT_EQ(load.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the message thread waits for the write";
    EXPECT_TRUE(load.get());
    bool marker = false;
    EXPECT_TRUE(mMessageThread->CallSync([&] { marker = true; }, std::chrono::seconds(2)));
    EXPECT_TRUE(marker) << "a call posted to the message thread did not run during the write";
    EXPECT_FALSE(held.Released()) << "the lock was still held: the write had not run yet";
    EXPECT_TRUE(answers.Get().empty()) << "an answer before the write could run";
    held.Release();
    ASSERT_TRUE(WaitFor([&] { return !answers.Get().empty(); }, 10000));
    EXPECT_EQ(answers.Get().front().second, EditBufferWriter::Result::Written);
    EXPECT_NEAR(EditBufferCutoff(mSynth), 0.25f, 1e-3f);

    // A synthesizer that stops acknowledging: the write's failure is told as one.
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    OnMessageThread([&] { browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("stalled")); });
    ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 2; }, 20000));
    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    EXPECT_EQ(answers.Get().back(), (std::pair<std::string, EditBufferWriter::Result> {"stalled", EditBufferWriter::Result::Failed}));
}

// Quick loads while the synthesizer stalls: the second load's write stops the first between two
// packets, but the first one's packet on its way is never answered. The header says that the
// synthesizer does not answer, and what it owes, as soon as that first write reaches its own
// bound (its answer comes in), not only once the second has run to its bound too; once the stall
// ends, the write goes again and the synthesizer takes the second load's preset.
TEST_F(SynthControllerTest, AStalledWriteANewerLoadStopsIsToldUnansweredAtItsOwnBound)
{
    // The connection's settings read, which follows its write, is over first (its requests are
    // not the writes' messages, nor are their ends).
    QuartonyxController* a = OpenActiveConnectedAtRest();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    const auto status = [&] { return ExchangeStatusText(a); };
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    // Each write's result, and what the header said as it came in (the watch is told before).
    std::mutex lock;
    std::map<std::string, std::pair<EditBufferWriter::Result, std::string>> answers;
    const auto load = [&](const std::string& name, float cutoff) {
        Set(a, "Steiner_Cutoff_A", cutoff, 2);
        bool queued = false;
        OnMessageThread([&] {
            queued = browser->SendCurrentPresetToHardware(
                presets->GetCurrentPresetDataOfPart(0), [&, name](EditBufferWriter::Result result) {
                    const std::string said = a->GetExchangeStatus().GetText();
                    std::lock_guard<std::mutex> guard(lock);
                    answers[name] = {result, said};
                });
        });
        ASSERT_TRUE(queued) << name;
    };
    const auto answer = [&](const std::string& name) {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = answers.find(name);
        return found == answers.end() ? std::make_pair(EditBufferWriter::Result::Superseded, std::string("(none)"))
                                      : found->second;
    };
    // The first write's first message stays on its way until the second load was asked for: the
    // first write's wait for its answer, and the bound of that wait, begin only then, however
    // slow the machine is to ask for the second load.
    std::promise<void> secondAsked;
    simulator.HoldFirst("IN  F0 ", secondAsked.get_future().share(), std::chrono::seconds(20));
    load("first", 0.25f);
    ASSERT_TRUE(WaitFor([&] { return simulator.Count("IN  F0 ") > 0; }, 20000))
        << "the first write did not reach the synthesizer";
    load("second", 0.5f);
    secondAsked.set_value();
    ASSERT_TRUE(WaitFor([&] { return answer("second").second != "(none)"; }, 20000)) << "the second write never ended";
    const std::string unanswered = "The synthesizer does not answer: the panel's sound is not on it yet";
    EXPECT_EQ(answer("first"), std::make_pair(EditBufferWriter::Result::Replaced, unanswered))
        << "the first write's unanswered end was not told as it came";
    EXPECT_EQ(answer("second"), std::make_pair(EditBufferWriter::Result::Failed, unanswered));

    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    EXPECT_TRUE(WaitFor([&] { return status().empty(); }, 20000)) << status();
    EXPECT_NEAR(EditBufferCutoff(mSynth), 0.5f, 1e-3f) << "the write did not go again once the synthesizer answered";
}

// The start-up exchange's read of the edit buffer waits for the transfer lock a memory transfer
// holds: the message thread runs meanwhile (a timer due after the exchange's runs), the exchange
// is not over, and it ends with the fetched preset once the read could run.
TEST_F(SynthControllerTest, TheMessageThreadRunsWhileTheStartupExchangesReadWaits)
{
    QuartonyxController* a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(mSynth.Connect());
    HeldTransferLock held;
    ASSERT_TRUE(held.Held());
    Set(a, "Activate Instance", 1.0f, 11);
    AfterStartupExchange marker;
    OnMessageThread([&] { marker.startTimer(QuartonyxController::kStartupDelayMs); });
    EXPECT_TRUE(WaitFor([&] { return marker.ran.load(); }, 4000)) << "the message thread waits for the read";
    bool done = true;
    OnMessageThread([&] {
        marker.stopTimer();
        done = a->IsStartupExchangeDone();
    });
    EXPECT_FALSE(held.Released()) << "the lock was let go by its bound: the read could have run";
    EXPECT_FALSE(done) << "the exchange ended before its read ran";
    held.Release();
    ASSERT_TRUE(WaitFor([&] { return a->IsStartupExchangeDone(); }, 10000));
    EXPECT_EQ(a->GetStartupMode(), 1) << "the edit buffer was fetched";
}

// The synthesizer loads a program and a knob is turned on it while the read of its edit buffer
// waits: the knob's message waits in the ring until the load of what was read is in (taken
// before, the load would put the older value back on the panel), then moves the panel.
TEST_F(SynthControllerTest, WhatTheSynthesizerSendsAfterALoadWaitsForTheLoadOfItsEditBuffer)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    Set(a, "Steiner_Cutoff_A", 0.25f, 2);
    const float turned = 12000.0f / 16383.0f;
    {
        HeldTransferLock held;
        ASSERT_TRUE(held.Held());
        ASSERT_EQ(mSynth.Command("load 1 5"), "ok");
        ASSERT_TRUE(WaitFor([&] { return browser->IsReadingEditBuffer(); }, 4000)) << "no read after the load";
        ASSERT_EQ(mSynth.Command("knob 24 12000"), "ok");
        const uint64_t drains = a->GetIncomingMidiDrains();
        ASSERT_TRUE(WaitFor([&] { return a->GetIncomingMidiDrains() > drains + 2; }, 4000));
        EXPECT_GT(std::abs(Value(a, "Steiner_Cutoff_A") - turned), 1e-3f) << "the knob was taken before the load";
        EXPECT_TRUE(browser->IsReadingEditBuffer());
        EXPECT_FALSE(held.Released());
    }
    ASSERT_TRUE(WaitFor([&] { return !browser->IsReadingEditBuffer(); }, 10000)) << "the read never ended";
    EXPECT_TRUE(WaitFor([&] { return std::abs(a->GetParamFloatValue(Id(a, "Steiner_Cutoff_A")) - turned) < 1e-4f; },
                        4000))
        << "the panel did not end with the synthesizer's knob";
}

// Programs loaded on a slow synthesizer in quick succession, a knob turned on the panel while the
// first one's read waits: the panel and the synthesizer end with the same sound, the last
// program's (with the panel's knob when it reached the synthesizer after that program's load).
TEST_F(SynthControllerTest, QuickLoadsOnASlowSynthesizerLeaveThePanelAndItInStep)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    // The start-up exchange's write-back has ended: it would overwrite what is poked below.
    ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy(); }, 20000));
    for (int k = 3; k <= 6; ++k)
    {
        ASSERT_EQ(mSynth.Command("poke 3 " + std::to_string(1800 * k)), "ok");
        ASSERT_EQ(mSynth.Command("poke 24 " + std::to_string(1900 * k)), "ok");
        ASSERT_EQ(mSynth.Command("store 1 " + std::to_string(k) + " P" + std::to_string(k)), "ok");
    }
    ASSERT_EQ(mSynth.Command("fault delay 20"), "ok");
    ASSERT_EQ(mSynth.Command("load 1 3"), "ok");
    ASSERT_TRUE(WaitFor([&] { return browser->IsReadingEditBuffer(); }, 4000));
    Set(a, "Vco1_Pw_A", 0.9f, 12);
    for (int k = 4; k <= 6; ++k)
        ASSERT_EQ(mSynth.Command("load 1 " + std::to_string(k)), "ok");
    const auto settled = [&] { return !browser->IsReadingEditBuffer() && !browser->GetEditBufferWriter().IsBusy(); };
    ASSERT_TRUE(WaitFor(settled, 60000));
    const uint64_t drains = a->GetIncomingMidiDrains();
    ASSERT_TRUE(WaitFor([&] { return a->GetIncomingMidiDrains() > drains + 5 && settled(); }, 60000));
    ASSERT_TRUE(WaitFor(settled, 60000));
    const float pw = Value(a, "Vco1_Pw_A");
    EXPECT_NEAR(EditBufferValue(mSynth, 3), pw, 1e-3f) << "the panel and the synthesizer differ";
    EXPECT_TRUE(std::abs(pw - 0.9f) < 1e-3f || std::abs(pw - 1800.0f * 6 / 16383.0f) < 1e-3f)
        << pw << ": neither the panel's knob nor the last program's";
    EXPECT_NEAR(Value(a, "Steiner_Cutoff_A"), 1900.0f * 6 / 16383.0f, 1e-3f) << "the last program's cutoff";
    EXPECT_NEAR(EditBufferValue(mSynth, 24), 1900.0f * 6 / 16383.0f, 1e-3f);
}

// The host closes while a load's write waits behind a running one: the newest preset, the one the
// panel shows last, still reaches the synthesizer before the instance lets it go.
TEST_F(SynthControllerTest, ClosingWhileALoadsWriteWaitsStillSendsItToTheSynthesizer)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    WriteAnswers answers;
    std::future<void> closed;
    {
        HeldTransferLock held;
        ASSERT_TRUE(held.Held());
        Set(a, "Steiner_Cutoff_A", 0.25f, 2);
        OnMessageThread([&] { browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("first")); });
        Set(a, "Steiner_Cutoff_A", 0.75f, 2);
        OnMessageThread([&] { browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("newest")); });
        closed = std::async(std::launch::async, [a] { a->terminate(); });
        // The close reaches the writer while the transfers wait for the lock (a close that got
        // there later would only find the writes done).
        closed.wait_for(std::chrono::milliseconds(300));
    }
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    mControllers.erase(std::remove(mControllers.begin(), mControllers.end(), a), mControllers.end());
    a->release();
    EXPECT_NEAR(EditBufferCutoff(mSynth), 0.75f, 1e-3f) << "the synthesizer kept an older preset than the panel's last";
}

// Three loads stepped through quickly (the header's Next) while the first one's write of the
// edit buffer is held: at its wait for the transfer lock (the hook that holds it), or between its
// packets over a slow link. The second load's write stops the first one's before its next packet
// and the third takes the second's place: the synthesizer takes one preset whole, the third, not
// each one stepped through. Nothing is broken off inside a packet; the first write is answered
// and logged as replaced, never as done.
TEST_F(SynthControllerTest, QuickLoadsStopTheRunningWriteAndTheSynthesizerTakesTheLastOneWhole)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    struct Case
    {
        const char* held;
        bool atTheLock; ///< else between the packets of a slow link
    };
    for (const Case c : {Case {"at its wait for the transfer lock", true}, Case {"between its packets", false}})
    {
        SCOPED_TRACE(c.held);
        ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy(); }, 20000));
        // The SysEx layer's warnings are logged without asking.
        QnxTest::LogCapture log({"Preset Transfer"});
        HardwareTest::SimulatorLog simulator(*mSynth.core);
        // The data packets the synthesizer got ("IN  F0 00 20 6B dd vv ss nn 16 ...").
        const auto packetsIn = [&] {
            const std::vector<std::string> lines = simulator.Lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("IN  F0 00 20 6B", 0) == 0 && line.compare(28, 3, "16 ") == 0;
            });
        };
        const Simulator::SimulatorStats before = mSynth.core->GetStats();
        const uint64_t replaced = browser->GetEditBufferWriter().GetReplacedCount();
        WriteAnswers answers;
        const auto load = [&](const char* name, float cutoff) {
            Set(a, "Steiner_Cutoff_A", cutoff, 2);
            bool queued = false;
            OnMessageThread([&] {
                queued = browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0),
                                                              answers.Record(name));
            });
            ASSERT_TRUE(queued) << name;
        };
        {
            std::unique_ptr<HeldTransferLock> held;
            if (c.atTheLock)
            {
                held = std::make_unique<HeldTransferLock>();
                ASSERT_TRUE(held->Held());
            }
            else
            {
                ASSERT_EQ(mSynth.Command("fault delay 20"), "ok");
            }
            load("first", 0.25f);
            // The first write runs before the next load is asked for (the writer's thread takes
            // it from the queue in its own time): at the lock its transfer waits for the lock;
            // over the slow link it is well into its packets, its metadata in.
            if (c.atTheLock)
            {
                ASSERT_TRUE(WaitFor([&] { return browser->GetEditBufferWriter().IsTransferring(); }, 20000))
                    << "the writer never took the first write";
            }
            else
            {
                ASSERT_TRUE(WaitFor([&] { return packetsIn() >= 40; }, 20000))
                    << "the first write's packets did not go out";
            }
            load("second", 0.5f);
            load("third", 0.75f);
            if (held != nullptr)
            {
                EXPECT_FALSE(held->Released()) << "the lock was let go by its bound: the first write could have run";
                held->Release();
            }
        }
        ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 3; }, 60000));
        ASSERT_EQ(mSynth.Command("fault delay 0"), "ok");
        // The second took the first one's place while it waited (held at the lock, it does), or
        // ran once the first had stopped and stopped in turn for the third: either way it never
        // went out whole.
        std::map<std::string, EditBufferWriter::Result> results;
        for (const auto& [name, result] : answers.Get())
            results[name] = result;
        EXPECT_EQ(results["first"], EditBufferWriter::Result::Replaced);
        EXPECT_TRUE(results["second"] == EditBufferWriter::Result::Superseded ||
                    results["second"] == EditBufferWriter::Result::Replaced);
        if (c.atTheLock)
        {
            EXPECT_EQ(results["second"], EditBufferWriter::Result::Superseded);
        }
        EXPECT_EQ(results["third"], EditBufferWriter::Result::Written);
        const int stopped = results["second"] == EditBufferWriter::Result::Replaced ? 2 : 1;
        EXPECT_EQ(browser->GetEditBufferWriter().GetReplacedCount(), replaced + stopped);
        EXPECT_NEAR(EditBufferCutoff(mSynth), 0.75f, 1e-3f) << "the synthesizer does not hold the last load's preset";
        const Simulator::SimulatorStats after = mSynth.core->GetStats();
        EXPECT_EQ(after.commits, before.commits + 1) << "the synthesizer took more than the last preset whole";
        EXPECT_EQ(after.protocolErrors, before.protocolErrors) << "a write was broken off inside a packet";
        EXPECT_EQ(log.Count("Loaded current preset to hardware"), 1) << log.All();
        EXPECT_EQ(log.Count("stopped and replaced"), stopped) << log.All();
        EXPECT_FALSE(log.Contains("stopped waiting for the acknowledgement")) << log.All();
    }
}

// A knob dragged right after a load was asked for (the header's Next): the edit leaves for the
// synthesizer at once, and the load's write of the edit buffer, with the preset's values, only
// comes after it and puts them there whole. The edit is the later action: the panel and the
// synthesizer end with it, whichever thread comes first. Made while the worker still reads the
// file, the load then gives the panel the preset's value over it: the edit is made again over
// the load as the load ends, in a step of its own (one undo gives the preset's value), and the
// panel shows it, the preset marked modified, while the write still waits. Made after the load
// was applied, it goes again after the write. Made in the short delay between Next and the
// load's request (the load announced), it is after the load as well. The write is held at its
// transfer (the hook that holds the transfer lock) until the edit has gone and the load has
// ended.
TEST_F(SynthControllerTest, AnEditSentAfterALoadWasAskedForGoesAgainAfterThatLoadsWrite)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    struct Case
    {
        const char* when;
        bool applied; ///< the load gives the panel its values after the edit (the file was still read)
        bool announced = false; ///< the edit comes between the load's announcement and its request
    };
    uint64_t request = 40;
    for (const Case c : {Case {"the edit after the load was applied", false}, Case {"the edit while the file is read", true},
                         Case {"the edit before the announced load's request", true, true}})
    {
        SCOPED_TRACE(c.when);
        ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy(); }, 20000));
        // The preset the load brings: its cutoff away from the knob's.
        Set(a, "Steiner_Cutoff", 0.25f, 2);
        Set(a, "Steiner_Cutoff_A", 0.25f, 2);
        JuceKorvaneLib::PresetData loaded;
        OnMessageThread([&] { loaded = presets->GetCurrentPresetDataOfPart(0); });
        ++request;
        WriteAnswers answers;
        {
            HeldTransferLock held;
            ASSERT_TRUE(held.Held());
            OnMessageThread([&] { c.announced ? a->OnLoadAnnounced() : a->OnLoadAsked(request); });
            // The knob (the current value, which layer A derives from).
            Set(a, "Steiner_Cutoff", 0.75f, 12);
            ASSERT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.75f) < 1e-3f; }, 4000))
                << "the panel's edit did not reach the synthesizer";
            if (c.announced)
                OnMessageThread([&] { a->OnLoadAsked(request); });
            // The load's end: its write asked for (by the load's second step when it is applied),
            // then its report.
            bool queued = false;
            float applied = 0.0f;
            OnMessageThread([&] {
                if (c.applied)
                {
                    JuceKorvaneLib::PresetToLoadInfo info;
                    info.mInstrument = 48;
                    presets->GetPresetLoader().ResetKeptRequest();
                    queued = presets->Load(loaded, info) && browser->GetEditBufferWriter().IsBusy();
                    applied = a->GetParamFloatValue(Id(a, "Steiner_Cutoff"));
                }
                else
                    queued = browser->SendCurrentPresetToHardware(loaded, answers.Record("load"));
                a->OnLoadEnded(request);
            });
            ASSERT_TRUE(queued);
            if (c.applied)
            {
                EXPECT_FLOAT_EQ(applied, 0.25f) << "the load did not give the panel its value";
            }
            // The write still waits: the panel shows the edit over the load already, marked.
            EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), 0.75f) << "the panel shows the load's value over the edit";
            EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff_A"), 0.75f);
            bool modified = false;
            OnMessageThread([&] { modified = presets->IsModified(); });
            EXPECT_TRUE(modified) << "the preset shown holds the user's edit but is not marked modified";
            EXPECT_FALSE(held.Released());
        }
        if (!c.applied)
        {
            ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 1; }, 10000));
            EXPECT_EQ(answers.Get().back().second, EditBufferWriter::Result::Written);
        }
        EXPECT_TRUE(WaitFor([&] { return Value(a, "Steiner_Cutoff") == 0.75f && Value(a, "Steiner_Cutoff_A") == 0.75f; }, 8000))
            << "the load's value replaced the edit on the panel: " << Value(a, "Steiner_Cutoff") << ", layer A "
            << Value(a, "Steiner_Cutoff_A");
        EXPECT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.75f) < 1e-3f; }, 8000))
            << "the load's write overwrote the edit made after the load was asked for: the synthesizer holds "
            << EditBufferCutoff(mSynth);
        EXPECT_EQ(a->GetAskedLoadCount(), 0u);
        // One undo takes the edit back: to the loaded preset's value, on both sides.
        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
            a->GetUndoSystem()->Undo();
        });
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), 0.25f);
        EXPECT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.25f) < 1e-3f; }, 8000))
            << "the undo did not reach the synthesizer: it holds " << EditBufferCutoff(mSynth);
    }
}

// Next, a knob dragged, Next again and a knob dragged again, the loads' steps in the orders a
// person meets (the first load in before the second Next, after it, or never: the second request
// took its place): at the end of each load that comes in, the panel shows at once what the user
// did after asking for it over the preset's values, marked modified, while its write still
// waits; what was edited before the load was asked for is replaced by it. Once the writes are
// in, the synthesizer holds what the panel shows, and one undo takes the last edit back to the
// last preset's value on both.
TEST_F(SynthControllerTest, NextDragNextDragShowsEachLoadWithTheEditsMadeAfterItsRequest)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    // The steps: n announced (Next), n asked (its request), n in (applied, then its end); an
    // edit sets a knob (the pulse width or the cutoff, each a current value) to a value.
    enum class Kind { kAnnounce, kAsk, kIn, kEdit };
    struct Step
    {
        Kind kind;
        int load = 0;
        const char* knob = nullptr;
        float value = 0.0f;
    };
    struct Shown
    {
        float pw;
        float cutoff;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        Shown last; ///< what the panel shows as the last load comes in, and the synthesizer at the end
    };
    const auto announce = [](int n) { return Step {Kind::kAnnounce, n}; };
    const auto ask = [](int n) { return Step {Kind::kAsk, n}; };
    const auto in = [](int n) { return Step {Kind::kIn, n}; };
    const auto edit = [](const char* knob, float v) { return Step {Kind::kEdit, 0, knob, v}; };
    const std::vector<Case> cases {
        {"the first load in before the second Next",
         {announce(1), edit("Vco1_Pw", 0.75f), ask(1), in(1), announce(2), edit("Vco1_Pw", 0.875f), ask(2), in(2)},
         {0.875f, 0.25f}},
        {"the second Next before the first load is in",
         {announce(1), edit("Vco1_Pw", 0.75f), ask(1), announce(2), edit("Vco1_Pw", 0.875f), ask(2), in(1), in(2)},
         {0.875f, 0.25f}},
        {"the first load never in: its edit came before the second Next",
         {announce(1), edit("Steiner_Cutoff", 0.75f), ask(1), announce(2), edit("Vco1_Pw", 0.875f), ask(2), in(2)},
         {0.875f, 0.25f}},
        {"the first load in while the second is announced: its edit made again is no edit after it",
         {announce(1), ask(1), edit("Steiner_Cutoff", 0.75f), announce(2), in(1), edit("Vco1_Pw", 0.875f), ask(2),
          in(2)},
         {0.875f, 0.25f}},
    };
    uint64_t base = 70;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy(); }, 20000));
        // The presets the loads bring: both knobs at a quarter, away from the edits.
        for (const char* knob : {"Vco1_Pw", "Vco1_Pw_A", "Steiner_Cutoff", "Steiner_Cutoff_A"})
            Set(a, knob, 0.25f, 2);
        JuceKorvaneLib::PresetData loaded;
        OnMessageThread([&] { loaded = presets->GetCurrentPresetDataOfPart(0); });
        Set(a, "Vco1_Pw", 0.5f, 12);
        Set(a, "Steiner_Cutoff", 0.5f, 12);
        {
            HeldTransferLock held;
            ASSERT_TRUE(held.Held());
            for (const Step& step : c.steps)
            {
                if (step.kind == Kind::kEdit)
                {
                    Set(a, step.knob, step.value, 12);
                    continue;
                }
                Shown shown {};
                bool modified = false;
                OnMessageThread([&] {
                    const uint64_t request = base + static_cast<uint64_t>(step.load);
                    if (step.kind == Kind::kAnnounce)
                        a->OnLoadAnnounced();
                    else if (step.kind == Kind::kAsk)
                        a->OnLoadAsked(request);
                    else
                    {
                        JuceKorvaneLib::PresetToLoadInfo info;
                        info.mInstrument = 48;
                        presets->GetPresetLoader().ResetKeptRequest();
                        EXPECT_TRUE(presets->Load(loaded, info));
                        a->OnLoadEnded(request);
                        shown = {a->GetParamFloatValue(Id(a, "Vco1_Pw")), a->GetParamFloatValue(Id(a, "Steiner_Cutoff"))};
                        modified = presets->IsModified();
                    }
                });
                if (step.kind == Kind::kIn && step.load == 2)
                {
                    EXPECT_FLOAT_EQ(shown.pw, c.last.pw) << "the pulse width shown as the last load came in";
                    EXPECT_FLOAT_EQ(shown.cutoff, c.last.cutoff) << "the cutoff shown as the last load came in";
                    EXPECT_TRUE(modified) << "the last load shows the user's edit unmarked";
                }
                else if (step.kind == Kind::kIn)
                {
                    EXPECT_TRUE(modified) << "the first load shows the user's edit unmarked";
                }
            }
            EXPECT_FALSE(held.Released()) << "the writes ran before the loads were in";
        }
        base += 10;
        const auto settled = [&] {
            return !browser->GetEditBufferWriter().IsBusy() && a->GetAskedLoadCount() == 0
                && std::abs(EditBufferValue(mSynth, 3) - Value(a, "Vco1_Pw_A")) < 1e-3f
                && std::abs(EditBufferCutoff(mSynth) - Value(a, "Steiner_Cutoff_A")) < 1e-3f;
        };
        EXPECT_TRUE(WaitFor(settled, 10000)) << "the synthesizer holds pulse width " << EditBufferValue(mSynth, 3)
                                              << " and cutoff " << EditBufferCutoff(mSynth);
        EXPECT_FLOAT_EQ(Value(a, "Vco1_Pw"), c.last.pw) << "the panel moved after the loads were in";
        EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), c.last.cutoff);
        OnMessageThread([&] {
            ASSERT_TRUE(a->GetUndoSystem()->CanUndo());
            a->GetUndoSystem()->Undo();
        });
        EXPECT_FLOAT_EQ(Value(a, "Vco1_Pw"), 0.25f) << "one undo did not give the last preset's value";
        EXPECT_TRUE(WaitFor([&] { return std::abs(EditBufferValue(mSynth, 3) - 0.25f) < 1e-3f; }, 8000))
            << "the undo did not reach the synthesizer: it holds " << EditBufferValue(mSynth, 3);
    }
}

// A load announced and then withdrawn (its request refused) keeps nothing: an edit made
// meanwhile is not made again over a later load, which gives the panel and the synthesizer its
// own values.
TEST_F(SynthControllerTest, AWithdrawnLoadKeepsNoEditForALaterLoad)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    Set(a, "Steiner_Cutoff", 0.25f, 2);
    Set(a, "Steiner_Cutoff_A", 0.25f, 2);
    JuceKorvaneLib::PresetData loaded;
    OnMessageThread([&] { loaded = presets->GetCurrentPresetDataOfPart(0); });
    OnMessageThread([&] { a->OnLoadAnnounced(); });
    Set(a, "Steiner_Cutoff", 0.75f, 12);
    ASSERT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.75f) < 1e-3f; }, 4000));
    OnMessageThread([&] { a->OnLoadWithdrawn(); });
    bool queued = false;
    {
        HeldTransferLock held;
        ASSERT_TRUE(held.Held());
        OnMessageThread([&] {
            a->OnLoadAsked(61);
            JuceKorvaneLib::PresetToLoadInfo info;
            info.mInstrument = 48;
            presets->GetPresetLoader().ResetKeptRequest();
            queued = presets->Load(loaded, info) && browser->GetEditBufferWriter().IsBusy();
            a->OnLoadEnded(61);
        });
        ASSERT_TRUE(queued);
    }
    ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy() && a->GetAskedLoadCount() == 0; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.25f) < 1e-3f; }, 8000))
        << "the synthesizer holds " << EditBufferCutoff(mSynth);
    OnMessageThread([] {});
    EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), 0.25f) << "the withdrawn load's edit was made again over the later load";
}

// The history of a knob dragged while a load asked for is on its way (the header's Next, the
// file still read): the load gives the panel the preset's value over the edit, and the edit is
// made again over it. The history then holds the load, from the sound of the ask, and the edit
// after it, as the user made them: one undo gives the preset's value, the next the sound before
// the ask, and no step shows the edit on the sound the load replaced. A load announced and then
// withdrawn leaves the edit a step of its own before a later load.
TEST_F(SynthControllerTest, AnEditMadeWhileAnAskedLoadCameFollowsThatLoadInTheHistory)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    JuceKorvaneLib::IUndoSystem* undo = a->GetUndoSystem();
    const auto setCutoff = [&](float value, uint32_t origin) {
        Set(a, "Steiner_Cutoff", value, origin);
        if (origin == 2)
            Set(a, "Steiner_Cutoff_A", value, origin);
    };
    struct Case
    {
        const char* when;
        bool announced; ///< the edit comes between the load's announcement and its request
        bool withdrawn; ///< that load never comes; another is asked for and applied after
    };
    uint64_t request = 70;
    for (const Case c : {Case {"the edit after the load's request", false, false},
                         Case {"the edit after the load's announcement", true, false},
                         Case {"the edit after a load withdrawn", true, true}})
    {
        SCOPED_TRACE(c.when);
        ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy() && a->GetAskedLoadCount() == 0; }, 20000));
        // The preset the load brings (cutoff 0.25), then the sound before the ask (0.4).
        setCutoff(0.25f, 2);
        JuceKorvaneLib::PresetData loaded;
        OnMessageThread([&] { loaded = presets->GetCurrentPresetDataOfPart(0); });
        setCutoff(0.4f, 2);
        // The edit below is a step of its own (the history takes steps again after Connect's
        // clearing, and after the last one).
        ASSERT_TRUE(WaitFor([&] { return undo->WillStartNewTransaction(); }, 5000));
        int asked = 0;
        OnMessageThread([&] { asked = undo->GetCurrentTransactionNumber(); });
        ++request;
        {
            HeldTransferLock held;
            ASSERT_TRUE(held.Held());
            OnMessageThread([&] { c.announced ? a->OnLoadAnnounced() : a->OnLoadAsked(request); });
            setCutoff(0.75f, 12);
            OnMessageThread([&] { EXPECT_EQ(undo->GetCurrentTransactionNumber(), asked + 1) << "the edit made no step"; });
            bool queued = false;
            OnMessageThread([&] {
                if (c.withdrawn)
                    a->OnLoadWithdrawn();
                if (c.announced || c.withdrawn)
                    a->OnLoadAsked(request);
                JuceKorvaneLib::PresetToLoadInfo info;
                info.mInstrument = 48;
                presets->GetPresetLoader().ResetKeptRequest();
                queued = presets->Load(loaded, info) && browser->GetEditBufferWriter().IsBusy();
                a->OnLoadEnded(request);
            });
            ASSERT_TRUE(queued);
            // The edit made since the ask is made again over the load as it ends; a withdrawn
            // load's edit is not.
            EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), c.withdrawn ? 0.25f : 0.75f)
                << "the load's end did not show its value with the edits made since its ask";
        }
        ASSERT_TRUE(WaitFor([&] { return !browser->GetEditBufferWriter().IsBusy() && a->GetAskedLoadCount() == 0; }, 10000));
        const float edited = c.withdrawn ? 0.25f : 0.75f;
        EXPECT_TRUE(WaitFor([&] { return Value(a, "Steiner_Cutoff") == edited; }, 8000))
            << "the panel shows " << Value(a, "Steiner_Cutoff");
        // Undo by undo: what the panel shows, back to the sound before the ask.
        const std::vector<float> steps = c.withdrawn ? std::vector<float> {0.75f, 0.4f} : std::vector<float> {0.25f, 0.4f};
        for (const float shown : steps)
        {
            OnMessageThread([&] {
                ASSERT_TRUE(undo->CanUndo());
                undo->Undo();
            });
            EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff"), shown);
        }
        OnMessageThread([&] { EXPECT_EQ(undo->GetCurrentTransactionNumber(), asked) << "a step nobody made"; });
    }
}

// The loads asked for end with their report: one that a newer request took the place of (never
// reported) ends with that newer one's; a report of another request ends none; a load asked
// for while the instance does not hold the synthesizer is not counted.
TEST_F(SynthControllerTest, LoadsAskedForEndWithTheirOwnOrANewerRequestsReport)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxController* b = Open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetInstanceState(), InstanceState::Inactive);
    struct Step
    {
        const char* what;
        bool ask;
        uint64_t request;
        size_t left;
    };
    const Step steps[] = {
        {"the first asked", true, 1, 1},  {"a newer one asked", true, 2, 2}, {"a report of another", false, 9, 2},
        {"the newer one ended", false, 2, 0}, {"asked again", true, 3, 1},  {"a request 0 asked", true, 0, 1},
        {"a report of 0", false, 0, 1},       {"its end", false, 3, 0},     {"its end again", false, 3, 0},
    };
    for (const Step& step : steps)
    {
        OnMessageThread([&] { step.ask ? a->OnLoadAsked(step.request) : a->OnLoadEnded(step.request); });
        EXPECT_EQ(a->GetAskedLoadCount(), step.left) << step.what;
    }
    OnMessageThread([&] { b->OnLoadAsked(5); });
    EXPECT_EQ(b->GetAskedLoadCount(), 0u) << "the inactive instance counted a load";
}

// A knob turned on the panel after a load, while the load's write still waits, is not lost on the
// synthesizer: the write puts the preset's value there at its last packet, and the edit, sent
// before it, goes again after it. Loads that follow one another leave the newest on the
// synthesizer; one still waiting when a newer one comes is never sent, and one running stops.
TEST_F(SynthControllerTest, APanelEditDuringALoadsWriteAndTheNewestLoadEndOnTheSynthesizer)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(WaitFor([&] { return a->GetOutputMidiManager()->IsNrpnSendingAllowed(); }, 3000));
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    WriteAnswers answers;
    const auto loadWithCutoff = [&](float cutoff, const std::string& name) {
        Set(a, "Steiner_Cutoff_A", cutoff, 2);
        bool queued = false;
        OnMessageThread([&] {
            queued = browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record(name));
        });
        EXPECT_TRUE(queued) << name;
    };
    {
        HeldTransferLock held;
        ASSERT_TRUE(held.Held());
        loadWithCutoff(0.25f, "load");
        // The knob: the edit leaves for the synthesizer at once, before the write can run.
        Set(a, "Steiner_Cutoff_A", 0.75f, 12);
        ASSERT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.75f) < 1e-3f; }, 4000))
            << "the panel's edit did not reach the synthesizer";
    }
    ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 1; }, 10000));
    EXPECT_EQ(answers.Get().back().second, EditBufferWriter::Result::Written);
    EXPECT_TRUE(WaitFor([&] { return std::abs(EditBufferCutoff(mSynth) - 0.75f) < 1e-3f; }, 8000))
        << "the load's write overwrote the panel's edit: the synthesizer holds " << EditBufferCutoff(mSynth);
    EXPECT_FLOAT_EQ(Value(a, "Steiner_Cutoff_A"), 0.75f);

    // Three loads while the first one's write waits: it stops before its first packet, the second
    // never goes, the third is last. The writer's thread takes the first write from its queue in
    // its own time: until it has, the second would take the waiting first one's place instead.
    {
        HeldTransferLock held;
        ASSERT_TRUE(held.Held());
        loadWithCutoff(0.125f, "first");
        ASSERT_TRUE(WaitFor([&] { return browser->GetEditBufferWriter().IsTransferring(); }, 2000))
            << "the writer never took the first write";
        loadWithCutoff(0.5f, "second");
        loadWithCutoff(0.875f, "third");
    }
    ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 4; }, 20000));
    const auto got = answers.Get();
    using Answer = std::pair<std::string, EditBufferWriter::Result>;
    EXPECT_EQ(got.front(), Answer("load", EditBufferWriter::Result::Written));
    // The first one's stop is told by the writer's thread once the second is asked for, the
    // second's place taken by the third as that is asked for: in either order, before the third,
    // which is told once written.
    const std::map<std::string, EditBufferWriter::Result> between(got.begin() + 1, got.end() - 1);
    const std::map<std::string, EditBufferWriter::Result> expected {
        {"first", EditBufferWriter::Result::Replaced}, {"second", EditBufferWriter::Result::Superseded}};
    EXPECT_EQ(between, expected);
    EXPECT_EQ(got.back(), Answer("third", EditBufferWriter::Result::Written));
    EXPECT_NEAR(EditBufferCutoff(mSynth), 0.875f, 1e-3f) << "a stale preset was sent last";
}

// The instance closes while a write of its edit buffer waits for the transfer lock and another
// waits behind it: the close lets the running one end, drops the other, and nothing of either
// runs once the instance is gone.
TEST_F(SynthControllerTest, ClosingTheInstanceStopsItsEditBufferWritesFirst)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    auto answered = std::make_shared<std::atomic<int>>(0);
    auto held = std::make_unique<HeldTransferLock>();
    ASSERT_TRUE(held->Held());
    OnMessageThread([&] {
        const auto count = [answered](EditBufferWriter::Result) { ++*answered; };
        ASSERT_TRUE(browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), count));
        ASSERT_TRUE(browser->WriteEditBuffer(presets->GetCurrentPresetDataOfPart(0), count, false));
    });
    // The lock goes while terminate waits for the running write (or just before it).
    auto release = std::async(std::launch::async, [&] { held->Release(); });
    EXPECT_EQ(a->terminate(), Steinberg::kResultOk);
    release.get();
    const int atClose = answered->load();
    OnMessageThread([] {});
    OnMessageThread([] {});
    EXPECT_EQ(answered->load(), atClose) << "a write's answer ran after the instance closed";
    EXPECT_EQ(a->GetQuartonyxBrowser(), nullptr);
}

// The host closes the instance while the librarian reads the synthesizer's memory and the
// synthesizer has stopped answering (the exchange's own limit a minute away), with a load's write
// of the edit buffer waiting behind the read for the transfer lock: the read is cut short at once
// and says so, the write gets the lock and is cut short at its bound, and the close ends before
// hosts take the plug-in for hung.
TEST_F(SynthControllerTest, ClosingDuringAMemoryReadTheSynthesizerNoLongerAnswersEndsWithinTheHostsPatience)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    QuartonyxHardwareController* memory = browser->GetHardwareController();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    SysexSettings patient = GetSysexSettings();
    patient.ackTimeoutMs = 60000;
    patient.chunkTimeoutMs = 60000;
    SetSysexSettings(patient);
    QnxTest::LogCapture log({"Preset Transfer"});
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    bool started = false;
    OnMessageThread([&] { started = memory->ReadMemoryAgain({}); });
    ASSERT_TRUE(started) << memory->GetLastError();
    ASSERT_TRUE(WaitFor([&] { return simulator.Count("fault: stalled") > 0; }, 20000))
        << "the read's request did not reach the synthesizer";
    WriteAnswers answers;
    OnMessageThread([&] {
        ASSERT_TRUE(
            browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("load")));
    });

    auto closed = std::async(std::launch::async, [a] { return a->terminate(); });
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the close waited for the synthesizer past the hosts' patience";
    EXPECT_EQ(closed.get(), Steinberg::kResultOk);
    mControllers.erase(std::remove(mControllers.begin(), mControllers.end(), a), mControllers.end());
    a->release();
    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    EXPECT_TRUE(log.Contains("\"Reading presets from Quartonyx\" was cut short")) << log.All();
    EXPECT_TRUE(log.Contains("the running write of the edit buffer was cut short")) << log.All();
}

// Another instance's exchange holds the transfer lock (a minute, here) while a load's write of
// this instance's edit buffer waits for it. When the instance closes, the write's wait ends with
// the close's bound: the close ends before hosts take the plug-in for hung, the write is told
// failed and sends nothing, and the other exchange keeps the lock to its end.
TEST_F(SynthControllerTest, ClosingWhileAWriteWaitsForAnotherInstancesExchangeEndsWithinTheHostsPatience)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    QnxTest::LogCapture log({"midi", "Preset Transfer"});
    HeldTransferLock other(std::chrono::seconds(60));
    ASSERT_TRUE(other.Held());
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    WriteAnswers answers;
    OnMessageThread([&] {
        ASSERT_TRUE(browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("load")));
    });

    const auto start = std::chrono::steady_clock::now();
    auto closed = std::async(std::launch::async, [a] { return a->terminate(); });
    const bool inTime = closed.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("close_ms", static_cast<int>(took.count()));
    EXPECT_TRUE(inTime) << "the close waited for the other instance's exchange past the hosts' patience";
    EXPECT_FALSE(other.Released()) << "the other exchange had let the lock go before the close ended";
    other.Release();
    EXPECT_EQ(closed.get(), Steinberg::kResultOk);
    mControllers.erase(std::remove(mControllers.begin(), mControllers.end(), a), mControllers.end());
    a->release();
    EXPECT_TRUE(log.Contains("the write of the edit buffer: stopped while waiting for the transfer lock")) << log.All();
    for (const auto& [name, result] : answers.Get())
        EXPECT_NE(result, EditBufferWriter::Result::Written) << name;
    EXPECT_EQ(simulator.Count("IN  F0 "), 0) << "the write went to the synthesizer without the lock";
}

// Another instance's exchange keeps the transfer lock past the bound of a write's wait for it:
// the write gives up, logged, is told failed and sends nothing; the next write, once the lock is
// free, goes.
TEST_F(SynthControllerTest, AWriteThatCannotHaveTheTransferLockWithinItsBoundFailsAndSendsNothing)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    SysexSettings shortWait = GetSysexSettings();
    shortWait.transferLockWaitMs = 300;
    SetSysexSettings(shortWait);
    QnxTest::LogCapture log({"midi", "Preset Transfer"});
    WriteAnswers answers;
    {
        HeldTransferLock other(std::chrono::seconds(60));
        ASSERT_TRUE(other.Held());
        HardwareTest::SimulatorLog simulator(*mSynth.core);
        OnMessageThread([&] {
            ASSERT_TRUE(browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("held")));
        });
        ASSERT_TRUE(WaitFor([&] { return !answers.Get().empty(); }, 20000)) << "the write went on waiting for the lock";
        EXPECT_FALSE(other.Released());
        EXPECT_EQ(simulator.Count("IN  F0 "), 0) << "the write went to the synthesizer without the lock";
    }
    EXPECT_EQ(answers.Get().front(), (std::pair<std::string, EditBufferWriter::Result> {"held", EditBufferWriter::Result::Failed}));
    EXPECT_TRUE(log.Contains("the write of the edit buffer: the transfer lock was not free within 300 ms")) << log.All();
    HardwareTest::SimulatorLog simulator(*mSynth.core);

    OnMessageThread([&] {
        ASSERT_TRUE(browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("free")));
    });
    ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 2; }, 20000));
    EXPECT_EQ(answers.Get().back(), (std::pair<std::string, EditBufferWriter::Result> {"free", EditBufferWriter::Result::Written}));
    EXPECT_GT(simulator.Count("IN  F0 "), 0) << "the write once the lock was free sent nothing";
}

// A write that cannot have the transfer lock (another exchange keeps it past the write's wait)
// sent nothing: the header does not say that the synthesizer does not answer but that the link
// is busy, and the panel's sound is owed; once the link is free, the write is asked again, goes,
// and the header gives the connection's own text back.
TEST_F(SynthControllerTest, AWriteTheTransferLockKeptBackSaysTheLinkIsBusyAndGoesOnceItIsFree)
{
    QuartonyxController* a = OpenActiveConnectedAtRest();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    const auto status = [&] { return ExchangeStatusText(a); };
    const std::string busy = "The link to the synthesizer is busy: the panel's sound is not on it yet";
    SysexSettings shortWait = GetSysexSettings();
    shortWait.transferLockWaitMs = 300;
    SetSysexSettings(shortWait);
    WriteAnswers answers;
    HardwareTest::SimulatorLog simulator(*mSynth.core);
    {
        HeldTransferLock other(std::chrono::seconds(60));
        ASSERT_TRUE(other.Held());
        OnMessageThread([&] {
            ASSERT_TRUE(browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("held")));
        });
        ASSERT_TRUE(WaitFor([&] { return !answers.Get().empty(); }, 20000)) << "the write went on waiting for the lock";
        EXPECT_EQ(answers.Get().front().second, EditBufferWriter::Result::Failed);
        EXPECT_EQ(status(), busy);
        bool answering = false;
        OnMessageThread([&] { answering = a->GetExchangeStatus().GetWatch().IsAnswering(); });
        EXPECT_TRUE(answering) << "a write that never went out counted as unanswered";
        // Asked again while the link is still held: still busy, never "does not answer".
        uint64_t asks = 0;
        OnMessageThread([&] { asks = a->GetExchangeStatus().GetWatch().GetAskCount(); });
        ASSERT_TRUE(WaitFor([&] { return a->GetExchangeStatus().GetWatch().GetAskCount() > asks &&
                                         !a->GetExchangeStatus().GetWatch().GetAsking(); }, 20000));
        EXPECT_EQ(status(), busy);
        EXPECT_FALSE(other.Released());
        EXPECT_EQ(simulator.Count("IN  F0 "), 0) << "the write went to the synthesizer without the lock";
    }
    EXPECT_TRUE(WaitFor([&] { return status().empty(); }, 20000)) << status();
    EXPECT_GT(simulator.Count("IN  F0 "), 0) << "the owed write did not go once the link was free";
    EXPECT_TRUE(SettleEditBufferWrites(*browser));
    bool kept = true;
    OnMessageThread([&] { kept = a->GetExchangeStatus().GetWatch().HasKept(); });
    EXPECT_FALSE(kept);
}

// A write the synthesizer left unanswered is asked again a period later; a load written in the
// meantime, on a synthesizer slow to acknowledge, still runs when that time comes. It stands for
// the ask (its end tells whether the synthesizer answers): the ask waits for it, rather than
// stopping it to send the same panel again, and the load is told written.
TEST_F(SynthControllerTest, AWriteThatRunsWhenAnUnansweredOneIsAskedAgainIsNotStoppedForIt)
{
    QuartonyxController* a = OpenActiveConnected();
    ASSERT_NE(a, nullptr);
    QuartonyxPresetBrowserController* browser = a->GetQuartonyxBrowser();
    JuceKorvaneLib::IPresetManager* presets = a->GetPresetManager();
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    WriteAnswers answers;
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    OnMessageThread([&] {
        ASSERT_TRUE(browser->SendCurrentPresetToHardware(presets->GetCurrentPresetDataOfPart(0), answers.Record("stalled")));
    });
    ASSERT_TRUE(WaitFor([&] { return !answers.Get().empty(); }, 20000));
    ASSERT_EQ(answers.Get().front().second, EditBufferWriter::Result::Failed);
    ASSERT_EQ(mSynth.Command("fault stall off"), "ok");
    // Each acknowledgement late: the load's write lasts past the ask again's time.
    ASSERT_EQ(mSynth.Command("fault delay 10"), "ok");
    uint64_t asksBefore = 0;
    OnMessageThread([&] { asksBefore = a->GetExchangeStatus().GetWatch().GetAskCount(); });
    Set(a, "Steiner_Cutoff_A", 0.75f, 2);
    uint64_t asksAtEnd = 0;
    OnMessageThread([&] {
        ASSERT_TRUE(browser->SendCurrentPresetToHardware(
            presets->GetCurrentPresetDataOfPart(0), [&, record = answers.Record("load")](EditBufferWriter::Result result) {
                asksAtEnd = a->GetExchangeStatus().GetWatch().GetAskCount();
                record(result);
            }));
    });
    ASSERT_TRUE(WaitFor([&] { return answers.Get().size() == 2; }, 60000)) << "the load's write never ended";
    ASSERT_EQ(mSynth.Command("fault delay 0"), "ok");
    EXPECT_GT(asksAtEnd, asksBefore) << "the load's write ended before the ask again was due";
    EXPECT_EQ(answers.Get().back(), (std::pair<std::string, EditBufferWriter::Result> {"load", EditBufferWriter::Result::Written}))
        << "the ask again stopped the load's write";
    EXPECT_TRUE(SettleEditBufferWrites(*browser));
    EXPECT_NEAR(EditBufferCutoff(mSynth), 0.75f, 1e-3f);
    std::string status = "(not read)";
    EXPECT_TRUE(WaitFor([&] { return (status = a->GetExchangeStatus().GetText()).empty(); }, 20000))
        << "the synthesizer still counts as not answering: " << status;
}
