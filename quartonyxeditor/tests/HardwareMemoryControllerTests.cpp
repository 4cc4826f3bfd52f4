// The memory librarian against the simulated synthesizer: reading the whole memory, selecting,
// renaming, erasing, moving and pasting programs, with the faults of each, and the stop of a
// running transfer as the instance closes.

#include "HardwareTestSupport.h"
#include "HeldTransferLock.h"
#include "SynthLogCapture.h"

#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/RunTaskWhileDispatchingMessages.h"

#include "DeclarativeUI/SignalConnector.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetArchive.h"
#include "testing/UniqueFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <chrono>
#include <thread>

using namespace HardwareTest;
using Korvane::JuceKorvaneLib::SSongPresetInfo;
using Korvane::QuartonyxEditor::HardwareMetadata;
using Korvane::QuartonyxEditor::ModalProgressBar;
using Korvane::QuartonyxEditor::QuartonyxHardwareComponentList;
using Korvane::QuartonyxEditor::QuartonyxHardwareController;
using Korvane::QuartonyxEditor::QuartonyxPresetBrowserController;
namespace Utils = Korvane::QuartonyxEditor::Utils;

namespace
{
/// The hardware list with every signal and question recorded (the controller itself empties the
/// synthesizer's slot of an erase).
class RecordingList : public QuartonyxHardwareComponentList
{
public:
    explicit RecordingList(InProcessSynth&)
    {
        for (const char* name : {"SwitchPage", "load-preset-requested", "save-preset-requested", "erase-preset-requested",
                                 "load-preset-source-changed", "send-to-right-panel"})
            GetSignal(name)->connect([this, name](int value) {
                std::lock_guard<std::mutex> lock(mLock);
                signals.emplace_back(name, value);
                EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread()) << name;
            });
    }
    void ShowPresetLoadFailedPopup(bool readFailed, Utils::InstanceState state, std::function<void()> retry) override
    {
        loadingFailedQuestions.push_back(state);
        if (onLoadingFailed)
            onLoadingFailed();
        if (readFailed && retries-- > 0)
            retry();
    }
    void ShowMemoryProtectError() const override { ++memoryProtectErrors; }
    void ShowTransferRunningError() const override { ++transferRunningErrors; }
    void ShowUnansweredWriteError(bool programSent) const override { unansweredWrites.push_back(programSent); }
    void ShowUnansweredLoadError(bool sent) const override { unansweredLoads.push_back(sent); }
    void ShowQX12Warning(bool, std::function<void(bool)> answer) override
    {
        ++qx12Warnings;
        answer(acceptQX12);
    }
    std::vector<std::pair<std::string, int>> Signals(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mLock);
        std::vector<std::pair<std::string, int>> found;
        for (const auto& s : signals)
            if (name.empty() || s.first == name)
                found.push_back(s);
        return found;
    }

    std::vector<std::pair<std::string, int>> signals;
    std::vector<Utils::InstanceState> loadingFailedQuestions;
    int retries = 0;
    std::function<void()> onLoadingFailed;
    mutable int memoryProtectErrors = 0;
    mutable int transferRunningErrors = 0;
    /// Per change told unanswered: whether a program had been sent (the memory may have changed).
    mutable std::vector<bool> unansweredWrites;
    /// Per load told not met: whether the synthesizer had been asked.
    mutable std::vector<bool> unansweredLoads;
    int qx12Warnings = 0;
    bool acceptQX12 = false;

private:
    std::mutex mLock;
};

class RecordingProgressBar : public ModalProgressBar
{
public:
    void SetProgress(bool visible, const std::string& text, float value) override
    {
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        ModalProgressBar::SetProgress(visible, text, value);
        texts.push_back(visible ? text : std::string("<hidden>"));
        if (onText)
            onText(texts.back());
    }
    std::function<void(const std::string&)> onText;
    std::vector<std::string> texts;
};

class HardwareMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto io = std::make_unique<HardwarePresetIO>("Quartonyx");
        ASSERT_TRUE(synth.Connect());
        io->Subscribe();
        projects = QnxTest::UniqueTempFolder("qnx_projects_");
        browser = std::make_unique<QuartonyxPresetBrowserController>(&presetManager, projects.string());
        browser->SetHardwarePresetIO(std::move(io));
        browser->SetPresetConverter(std::move(params.converter));
        memory = browser->GetHardwareController();
        memory->SetHardwareList(&list);
        memory->SetProgressBar(&bar);
        memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    }
    void TearDown() override
    {
        // A list connected as the layout does views the memory librarian, which goes first.
        list.SetPlaylistController(nullptr);
        browser.reset();
        std::error_code ignored;
        std::filesystem::remove_all(projects, ignored);
    }

    /// Writes a named preset straight into the simulator's memory.
    void Store(int page, int program, const std::string& name)
    {
        PresetData preset = SyntheticParameters::MakePreset(name, page * 96 + program);
        HardwareMetadata metadata = PresetConverter::DefaultMetadata();
        PresetConverter::WriteHardwareMetadata(preset, metadata);
        std::vector<uint8_t> bytes;
        std::string sequence;
        std::string error;
        ASSERT_TRUE(browser->GetPresetConverter()->PresetDataToHardware(preset, bytes, sequence, "", error));
        synth.core->WithMemory([&](Korvane::Simulator::PresetMemory& m) {
            auto* slot = m.Slot(page, program);
            std::copy(metadata.begin(), metadata.end(), slot->metadata.begin());
            std::copy(bytes.begin(), bytes.end(), slot->data.begin());
        });
    }
    /// The name in the simulator's slot ("" for an empty program).
    std::string NameAt(int page, int program)
    {
        const auto slot = synth.Slot(page, program);
        if ((slot.metadata[62] & 2) != 0)
            return "";
        return std::string(reinterpret_cast<const char*>(slot.metadata.data()) + 9);
    }
    void Open()
    {
        ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
        ASSERT_TRUE(SettleTransfers(*memory));
        list.signals.clear();
        bar.texts.clear();
    }
    /// Sends a project as the editor does: the call returns at once, the answer comes later on
    /// the message thread (pumped here until it arrives). Empty when the send did not start.
    std::optional<bool> SendProject(const Korvane::JuceKorvaneLib::PlaylistController* source)
    {
        auto answer = std::make_shared<std::optional<bool>>();
        if (!memory->TransferAllPresetsFromPlaylists(source, [answer](bool sent) { *answer = sent; }))
            return std::nullopt;
        EXPECT_TRUE(memory->IsTransferRunning()) << "the call returns while the transfer runs";
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!answer->has_value() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return *answer;
    }
    /// "New Project From Memory" as the editor runs it: the call returns at once while the copy
    /// runs, the answer comes later on the message thread. Empty when the copy did not start.
    std::optional<bool> CopyMemory(std::string& name)
    {
        auto answer = std::make_shared<std::optional<bool>>();
        if (!memory->TransferAllPresetsToPlaylists(name, [answer](bool copied) { *answer = copied; }))
            return std::nullopt;
        EXPECT_TRUE(memory->IsTransferRunning()) << "the call returns while the copy runs";
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!answer->has_value() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_FALSE(memory->IsTransferRunning());
        return *answer;
    }
    /// Runs the message thread until every message posted before the call has been handled
    /// (they are handled in order: a marker posted last); false when that takes a minute.
    static bool HandlePosted()
    {
        auto marker = std::make_shared<std::atomic<bool>>(false);
        juce::MessageManager::callAsync([marker] { *marker = true; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!*marker && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return *marker;
    }
    SSongPresetInfo Record(int page, int program) const
    {
        return memory->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(page, program));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    InProcessSynth synth;
    SyntheticParameters params;
    HardwareTest::AcceptingPresetManager presetManager;
    RecordingList list {synth};
    RecordingProgressBar bar;
    std::unique_ptr<QuartonyxPresetBrowserController> browser;
    QuartonyxHardwareController* memory = nullptr;
    std::filesystem::path projects;
};
} // namespace

TEST(HardwareMemoryModel, ItemsPagesAndSlotsCorrespond)
{
    const struct
    {
        int item, page;
    } pages[] = {{0, 0}, {1, 0}, {96, 0}, {97, 1}, {98, 1}, {193, 1}, {194, 2}, {775, 7}};
    for (const auto& c : pages)
        EXPECT_EQ(QuartonyxHardwareController::PageOfItem(c.item), c.page) << c.item;
    EXPECT_EQ(QuartonyxHardwareController::ItemOfProgram(0, 95), 96);
    EXPECT_EQ(QuartonyxHardwareController::ItemOfProgram(1, 0), 98);
    EXPECT_EQ(QuartonyxHardwareController::SlotNumber(1, 4), 100);
}

namespace
{
void PumpMessagesUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}
} // namespace

TEST(RunTaskWhileDispatchingMessages, TheCallReturnsAtOnceAndTheAnswerComesBackOnTheMessageThread)
{
    using Korvane::QuartonyxEditor::RunTaskWhileDispatchingMessages;
    juce::ScopedJuceInitialiser_GUI juce;
    auto* manager = juce::MessageManager::getInstance();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ranOnItsOwnThread {false};
    std::optional<bool> answer;
    bool answeredOnMessageThread = false;
    auto running = RunTaskWhileDispatchingMessages(
        [&, released] {
            ranOnItsOwnThread = !manager->isThisTheMessageThread();
            released.wait();
            return true;
        },
        [&](bool value) {
            answer = value;
            answeredOnMessageThread = manager->isThisTheMessageThread();
        });
    // The caller is back while the task waits, and the message loop runs as usual.
    EXPECT_TRUE(running->IsRunning());
    bool posted = false;
    juce::MessageManager::callAsync([&] { posted = true; });
    PumpMessagesUntil([&] { return posted; });
    EXPECT_TRUE(posted);
    EXPECT_FALSE(answer.has_value());
    release.set_value();
    PumpMessagesUntil([&] { return answer.has_value(); });
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_TRUE(ranOnItsOwnThread);
    EXPECT_TRUE(answeredOnMessageThread);
    EXPECT_FALSE(running->IsRunning());

    // A task that throws answers false; a handle that goes first hears no answer.
    answer.reset();
    running = RunTaskWhileDispatchingMessages([]() -> bool { throw std::runtime_error("lost connection"); },
                                             [&](bool value) { answer = value; });
    PumpMessagesUntil([&] { return answer.has_value(); });
    EXPECT_EQ(answer, std::optional<bool>(false));
    answer.reset();
    running = RunTaskWhileDispatchingMessages([] { return true; }, [&](bool value) { answer = value; });
    running.reset(); // waits for the task
    manager->runDispatchLoopUntil(20);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(HardwareMemoryTest, NamesAndLayoutOfTheMemoryView)
{
    EXPECT_EQ(memory->GetPlaylistWord(true), "Projects");
    EXPECT_EQ(memory->GetSongWord(false), "Page");
    EXPECT_TRUE(memory->HasFixedLayout());
    EXPECT_EQ(memory->GetFixedSongCount().value_or(-1), 8);
    EXPECT_EQ(memory->GetFixedPresetCount().value_or(-1), 96);
    EXPECT_EQ(memory->GetCurrentPlaylistInfo(), "");
}

TEST_F(HardwareMemoryTest, ReadingTheWholeMemoryShowsEveryProgramWithProgress)
{
    Store(0, 0, "First");
    Store(3, 5, "Middle");
    Store(7, 95, "Last");
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));

    ASSERT_EQ(memory->GetSongs().size(), 8u);
    ASSERT_EQ(memory->GetItems().size(), 776u);
    for (int page = 0; page < 8; ++page)
    {
        EXPECT_EQ(memory->GetSongs()[static_cast<size_t>(page)].name, "Page " + std::to_string(page + 1));
        EXPECT_TRUE(memory->GetItems()[static_cast<size_t>(97 * page)].isSong);
    }
    EXPECT_EQ(Record(0, 0).name, "First");
    EXPECT_EQ(Record(3, 5).name, "Middle");
    EXPECT_EQ(Record(3, 5).songName, "Page 4");
    EXPECT_EQ(Record(3, 5).type, "Lead");
    EXPECT_FALSE(Record(3, 5).placeholder);
    // The program's instrument by name and its place below the presets root.
    const std::string instrument = Korvane::JuceKorvaneLib::GetInstrumentName(48, true);
    ASSERT_FALSE(instrument.empty());
    EXPECT_EQ(Record(3, 5).instrument, Korvane::JuceKorvaneLib::GetInstrumentName(48, false));
    EXPECT_EQ(Record(3, 5).filePath.rfind(instrument + "/", 0), 0u) << Record(3, 5).filePath;
    EXPECT_EQ(Record(3, 5).filePath.substr(Record(3, 5).filePath.size() - 7), "/Middle");
    EXPECT_EQ(Record(7, 95).name, "Last");
    EXPECT_EQ(Record(2, 2).name, "Init");
    EXPECT_TRUE(Record(2, 2).placeholder);
    EXPECT_NE(Record(2, 2).uuid, Record(2, 3).uuid);

    const std::vector<std::string> expected = {
        "Reading presets from Quartonyx : 0 %",  "Reading presets from Quartonyx : 13 %",
        "Reading presets from Quartonyx : 25 %", "Reading presets from Quartonyx : 38 %",
        "Reading presets from Quartonyx : 50 %", "Reading presets from Quartonyx : 63 %",
        "Reading presets from Quartonyx : 75 %", "Reading presets from Quartonyx : 88 %",
        "Reading presets from Quartonyx : 100%", "<hidden>"};
    EXPECT_EQ(bar.texts, expected);
    EXPECT_TRUE(list.loadingFailedQuestions.empty());
    EXPECT_EQ(memory->GetCurrentPlaylistInfo().rfind("Last updated on ", 0), 0u);
}

TEST_F(HardwareMemoryTest, AReadThatStopsLeavesTheRestUnreadAndAsksOnce)
{
    synth.core->ResetLink();
    // Each metadata read is three chunks: the first chunk of program 10 of page 2 is lost.
    ASSERT_EQ(synth.Command("fault unplug-after " + std::to_string(3 * (2 * 96 + 10) + 1)), "ok");
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_EQ(memory->GetItems().size(), 776u);
    EXPECT_EQ(Record(2, 9).name, "Init");
    for (const auto& [page, program] : std::vector<std::pair<int, int>> {{2, 10}, {2, 95}, {3, 0}, {7, 95}})
    {
        EXPECT_TRUE(Record(page, program).placeholder) << page << "/" << program;
        EXPECT_EQ(Record(page, program).name, "") << page << "/" << program;
    }
    ASSERT_EQ(list.loadingFailedQuestions.size(), 1u);
    EXPECT_EQ(list.loadingFailedQuestions[0], Utils::InstanceState::ActiveConnected);
    EXPECT_FALSE(memory->GetLastError().empty());
    EXPECT_EQ(memory->GetCurrentPlaylistInfo(), "") << "a read that failed tells no update";
}

TEST_F(HardwareMemoryTest, RetryReadsTheMemoryAgainFromTheStart)
{
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    list.retries = 1;
    list.onLoadingFailed = [this] { synth.Command("fault stall off"); };
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    // The first run failed at its first request; the retry, later on the message loop, read
    // everything.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Record(5, 5).name != "Init" && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(list.loadingFailedQuestions.size(), 1u);
    EXPECT_EQ(memory->GetSongs().size(), 8u);
    EXPECT_EQ(Record(5, 5).name, "Init");
}

// A "Retry" answered while a slot's load waits for its preset (a wait that holds back every read
// of the view) is not lost: the memory is read again once that wait has ended.
TEST_F(HardwareMemoryTest, ARetryAnsweredWhileASlotsLoadWaitsReadsOnceTheWaitHasEnded)
{
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    list.retries = 1;
    list.onLoadingFailed = [this] {
        synth.Command("fault stall off");
        memory->SetSelectionInProgress(true);
    };
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (list.loadingFailedQuestions.empty() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(list.loadingFailedQuestions.size(), 1u);
    // The retry, posted by the answer, has run while the load waits: nothing is read yet.
    ASSERT_TRUE(HandlePosted());
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(Record(5, 5).name, "");

    memory->SetSelectionInProgress(false);
    const auto read = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Record(5, 5).name != "Init" && std::chrono::steady_clock::now() < read)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(Record(5, 5).name, "Init") << "the retry was lost";
    EXPECT_EQ(list.loadingFailedQuestions.size(), 1u);
}

TEST_F(HardwareMemoryTest, SelectingRequestsTheLoadAndWaitsForIt)
{
    Open();
    list.SetShownPage(0);
    EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(3, 4), false));
    const std::vector<std::pair<std::string, int>> expected = {{"SwitchPage", 3},
                                                               {"load-preset-requested", 3 * 96 + 4}};
    EXPECT_EQ(list.Signals("SwitchPage").size() + list.Signals("load-preset-requested").size(), 2u);
    EXPECT_EQ(list.Signals("SwitchPage"), (std::vector<std::pair<std::string, int>> {expected[0]}));
    EXPECT_EQ(list.Signals("load-preset-requested"), (std::vector<std::pair<std::string, int>> {expected[1]}));
    EXPECT_EQ(memory->GetCurrentItem(), QuartonyxHardwareController::ItemOfProgram(3, 4));

    // Until the preset arrives a second selection is refused.
    EXPECT_FALSE(memory->SetCurrentItem(5, false));
    browser->OnCurrentPresetChanged();
    EXPECT_TRUE(memory->SetCurrentItem(5, false));

    // Headers and -1 request nothing.
    browser->OnCurrentPresetChanged();
    list.signals.clear();
    EXPECT_TRUE(memory->SetCurrentItem(97, false));
    EXPECT_EQ(memory->GetCurrentItem(), 5);
    EXPECT_TRUE(memory->SetCurrentItem(-1, false));
    EXPECT_EQ(memory->GetCurrentItem(), -1);
    EXPECT_TRUE(list.Signals("load-preset-requested").empty());
    EXPECT_FALSE(memory->SetCurrentItem(776, false));
    EXPECT_FALSE(memory->SetCurrentItem(-2, false));
}

TEST_F(HardwareMemoryTest, ASelectionWhoseLoadNeverArrivesDoesNotBlockForGood)
{
    Open();
    auto now = std::chrono::steady_clock::now();
    memory->SetClock([&now] { return now; });
    memory->SetSelectionTimeout(std::chrono::milliseconds(50));
    EXPECT_TRUE(memory->SetCurrentItem(10, false));
    EXPECT_FALSE(memory->SetCurrentItem(11, false));
    now += std::chrono::milliseconds(49);
    EXPECT_FALSE(memory->SetCurrentItem(11, false)) << "within the time limit the selection still waits";
    now += std::chrono::milliseconds(1);
    EXPECT_TRUE(memory->SetCurrentItem(11, false)) << "past it a new selection goes";
    // Selecting without loading asks for nothing and so leaves nothing pending.
    browser->OnCurrentPresetChanged();
    memory->SetSelectionTimeout(std::chrono::minutes(1));
    EXPECT_TRUE(memory->SetCurrentItem(12, true));
    EXPECT_TRUE(memory->SetCurrentItem(13, true));
    memory->SetClock(&std::chrono::steady_clock::now); // the test's clock goes with the test
}

// A selection whose load request no receiver hears (a layout that connects none) loads nothing
// and waits for nothing: the read of the view that follows a write is not held back by it.
TEST_F(HardwareMemoryTest, ASelectionWhoseLoadNoOneHearsHoldsBackNoReadOfTheView)
{
    Store(2, 4, "Before");
    Open();
    QuartonyxHardwareComponentList unheard;
    memory->SetHardwareList(&unheard);
    EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(2, 5), false));
    memory->InsertPresets({SyntheticParameters::MakePreset("Saved", 1)}, "",
                          QuartonyxHardwareController::ItemOfProgram(2, 4));
    ASSERT_TRUE(SettleTransfers(*memory));
    memory->SetHardwareList(&list);
    EXPECT_EQ(NameAt(2, 4), "Saved");
    EXPECT_EQ(Record(2, 4).name, "Saved") << "the view was not read again after the write";
    EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(2, 6), false))
        << "the next selection waits for a load that no one was asked for";
}

namespace
{
/// Connects the list's signal to its receiver as the product's librarian layout does; false
/// (with why) when the layout connects it to nothing of the list.
::testing::AssertionResult ConnectAsTheLayoutDoes(QuartonyxHardwareComponentList& list, QuartonyxHardwareController* memory,
                                                  const std::string& signal)
{
    std::ifstream file(std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect_librarian.xml");
    const std::string layout((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::regex connect("<connect src=\"([^\"]*)\" signal=\"" + signal +
                             "\" dest=\"([^\"]*)\" slot=\"([^\"]*)\"/>");
    std::smatch found;
    if (!std::regex_search(layout, found, connect))
        return ::testing::AssertionFailure() << "the layout connects \"" << signal << "\" to no receiver";
    if (found[1] != list.GetName() || found[2] != list.GetName())
        return ::testing::AssertionFailure() << "connected from " << found[1] << " to " << found[2];
    // As the layout builds it: the list over the memory librarian.
    list.SetPlaylistController(memory);
    Korvane::JuceKorvaneLib::DeclarativeUI::SignalConnector connector(list, list);
    if (!connector.CheckConnection(signal, found[3]))
        return ::testing::AssertionFailure() << "the list has no slot " << found[3];
    return ::testing::AssertionSuccess();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return done();
}
} // namespace

// A selection of the memory view makes the synthesizer load the slot through the receiver the
// layout connects; the program then arrives as the synthesizer reports it, and the wait ends.
TEST_F(HardwareMemoryTest, ASelectedSlotIsLoadedOnTheSynthesizerByTheLayoutsReceiver)
{
    Store(3, 5, "Loaded");
    Open();
    ASSERT_TRUE(ConnectAsTheLayoutDoes(list, memory, "load-preset-requested"));
    EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(3, 5), false));
    EXPECT_TRUE(memory->IsSelectionInProgress());
    ASSERT_TRUE(PumpUntil([&] { return synth.Slot(127, 127).metadata == synth.Slot(3, 5).metadata; },
                          std::chrono::seconds(5)))
        << "the synthesizer did not load the slot into its edit buffer";
    EXPECT_EQ(LoadFromHardware(*browser, 3, 5), true);
    EXPECT_EQ(presetManager.GetCurrentPreset().mId.mName, "Loaded");
    EXPECT_FALSE(memory->IsSelectionInProgress());
    EXPECT_TRUE(list.unansweredLoads.empty());
}

// A load that cannot go out ends the selection's wait at once, one the synthesizer leaves
// unanswered at the wait's bound: either way failed and told, and the next selection goes.
TEST_F(HardwareMemoryTest, ASelectionWhoseLoadIsNotMetEndsFailedAndTold)
{
    const struct
    {
        const char* label;
        Utils::InstanceState state;
        const char* fault;
        bool sent;
    } cases[] = {
        {"the synthesizer stalls", Utils::InstanceState::ActiveConnected, "fault stall on", true},
        {"the instance does not hold the synthesizer", Utils::InstanceState::Inactive, nullptr, false},
    };
    Open();
    ASSERT_TRUE(ConnectAsTheLayoutDoes(list, memory, "load-preset-requested"));
    memory->SetSelectionTimeout(std::chrono::milliseconds(200));
    for (const auto& c : cases)
    {
        list.unansweredLoads.clear();
        memory->InstanceStateChanged(c.state);
        // Another instance holds the synthesizer: this one's link is not subscribed.
        if (c.state != Utils::InstanceState::ActiveConnected)
            browser->GetHardwarePresetIO()->Unsubscribe();
        if (c.fault != nullptr)
        {
            ASSERT_EQ(synth.Command(c.fault), "ok") << c.label;
        }
        EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(1, 2), false)) << c.label;
        EXPECT_TRUE(PumpUntil([&] { return !memory->IsSelectionInProgress(); }, std::chrono::seconds(5)))
            << c.label << ": the wait did not end";
        EXPECT_EQ(list.unansweredLoads, std::vector<bool> {c.sent}) << c.label;
        EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(1, 3), true)) << c.label;
        synth.Command("faults clear");
        if (!browser->GetHardwarePresetIO()->IsSubscribed())
            browser->GetHardwarePresetIO()->Subscribe();
    }
    memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
}

// A click whose preset never arrives (the synthesizer stalls, or drops the request) leaves the
// view showing as current what it showed before the click, or no slot; the preset that still
// arrives later selects its slot then.
TEST_F(HardwareMemoryTest, ASelectionWhoseLoadIsNotMetLeavesTheSlotCurrentBeforeIt)
{
    const int32_t before = QuartonyxHardwareController::ItemOfProgram(0, 7);
    const int32_t clicked = QuartonyxHardwareController::ItemOfProgram(1, 2);
    const struct
    {
        const char* label;
        const char* fault;
        int32_t current;
    } cases[] = {
        {"stalled, a slot current before", "fault stall on", before},
        {"stalled, no slot current before", "fault stall on", -1},
        {"request dropped, a slot current before", "fault drop 1", before},
        {"request dropped, no slot current before", "fault drop 1", -1},
    };
    Store(1, 2, "Late");
    Open();
    ASSERT_TRUE(ConnectAsTheLayoutDoes(list, memory, "load-preset-requested"));
    memory->SetSelectionTimeout(std::chrono::milliseconds(200));
    for (const auto& c : cases)
    {
        list.unansweredLoads.clear();
        ASSERT_TRUE(memory->SetCurrentItem(c.current, true)) << c.label;
        ASSERT_EQ(synth.Command(c.fault), "ok") << c.label;
        ASSERT_TRUE(memory->SetCurrentItem(clicked, false)) << c.label;
        EXPECT_EQ(memory->GetCurrentItem(), clicked) << c.label << ": the click shows its slot while it waits";
        ASSERT_TRUE(PumpUntil([&] { return !memory->IsSelectionInProgress(); }, std::chrono::seconds(5)))
            << c.label << ": the wait did not end";
        EXPECT_EQ(list.unansweredLoads, std::vector<bool> {true}) << c.label;
        EXPECT_EQ(memory->GetCurrentItem(), c.current) << c.label << ": the slot that did not arrive stays current";
        ASSERT_EQ(synth.Command("faults clear"), "ok") << c.label;
        // The synthesizer loads the slot after all and reports it: the panel takes it, and its slot.
        ASSERT_EQ(synth.Command("load 1 2"), "ok") << c.label;
        EXPECT_EQ(LoadFromHardware(*browser, 1, 2), true) << c.label;
        EXPECT_EQ(memory->GetCurrentItem(), clicked) << c.label << ": the late preset does not select its slot";
        EXPECT_EQ(presetManager.GetCurrentPreset().mId.mName, "Late") << c.label;
    }
}

// A change of the memory that ends while a selection waits for its preset (a rename after the
// double click's first click) is read back once the wait ends, not left out.
TEST_F(HardwareMemoryTest, AChangeWhileASelectionWaitsIsReadBackWhenTheWaitEnds)
{
    Store(2, 4, "Before");
    Open();
    EXPECT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(2, 4), false));
    ASSERT_TRUE(memory->IsSelectionInProgress());
    std::string error;
    ASSERT_TRUE(memory->RenamePreset("", "Before", Record(2, 4).uuid, "After", error)) << error;
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(2, 4), "After");
    EXPECT_EQ(Record(2, 4).name, "Before") << "the view is not read while the selection waits";
    browser->OnCurrentPresetChanged();
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(Record(2, 4).name, "After") << "the rename was not read back once the wait ended";
}

TEST_F(HardwareMemoryTest, ASlotLoadedOnTheSynthesizerIsLoadedAndSelected)
{
    Store(3, 5, "Loaded");
    Open();
    ASSERT_EQ(synth.Command("load 3 5"), "ok");
    EXPECT_TRUE(memory->SetCurrentItem(20, false));
    EXPECT_EQ(LoadFromHardware(*browser, 3, 5), true);
    EXPECT_FALSE(memory->IsSelectionInProgress());
    EXPECT_EQ(memory->GetCurrentItem(), QuartonyxHardwareController::ItemOfProgram(3, 5));
    EXPECT_EQ(list.Signals("load-preset-source-changed").back().second, 2);
}

TEST_F(HardwareMemoryTest, TheSourceOfEachLoadDecidesWhichViewShowsTheSelection)
{
    Store(3, 5, "Loaded");
    Open();
    const auto lastSource = [&] {
        const auto sources = list.Signals("load-preset-source-changed");
        return sources.empty() ? -1 : sources.back().second;
    };
    ASSERT_EQ(synth.Command("load 3 5"), "ok");
    ASSERT_EQ(LoadFromHardware(*browser, 3, 5), true);
    EXPECT_EQ(memory->GetCurrentItem(), 97 * 3 + 5 + 1);
    EXPECT_EQ(lastSource(), 2);
    EXPECT_TRUE(browser->IsHardwareSource());
    EXPECT_FALSE(browser->IsBrowserSelectionActive());
    EXPECT_FALSE(browser->CanSaveCurrentPreset()) << "saved into its slot, not from the browser's menu";
    EXPECT_FALSE(browser->CanAddCurrentPresetToPlaylist());
    EXPECT_TRUE(browser->GetCopyToBankSubMenu().empty());

    // A project's preset: the memory lets go of its slot.
    PresetData fromProject = SyntheticParameters::MakePreset("In a project", 2);
    fromProject.mId.mPlaylistPreset = 1;
    ASSERT_TRUE(presetManager.Load(fromProject, {}));
    EXPECT_EQ(memory->GetCurrentItem(), -1);
    EXPECT_EQ(lastSource(), 1);
    EXPECT_FALSE(browser->IsHardwareSource());
    EXPECT_FALSE(browser->IsBrowserSelectionActive());
    EXPECT_TRUE(browser->GetCopyToBankSubMenu().empty());

    // A library preset: nothing of the memory or the projects is selected.
    ASSERT_TRUE(memory->SetCurrentItem(20, true));
    PresetData fromLibrary = SyntheticParameters::MakePreset("In the library", 3);
    ASSERT_TRUE(presetManager.Load(fromLibrary, {}));
    EXPECT_EQ(memory->GetCurrentItem(), -1);
    EXPECT_EQ(lastSource(), 0);
    EXPECT_TRUE(browser->IsBrowserSelectionActive());
    EXPECT_FALSE(browser->IsHardwareSource());

    // The synthesizer's edit buffer is no memory slot.
    ASSERT_TRUE(memory->SetCurrentItem(30, true));
    PresetData older = SyntheticParameters::MakePreset("Mine", 4);
    older.mValues["Quartonyx_Preset_Revision"] = 0.5f;
    ASSERT_TRUE(presetManager.Load(older, {}));
    ASSERT_TRUE(SettleEditBufferWrites(*browser)) << "the load's write of the edit buffer";
    ASSERT_EQ(LoadFromHardware(*browser, 127, 127), true);
    EXPECT_EQ(memory->GetCurrentItem(), -1);
    EXPECT_EQ(lastSource(), 0);
}

TEST_F(HardwareMemoryTest, TheEditBufferBringsOnlyANewerRevisionIntoTheCurrentPreset)
{
    // The synthesizer's edit buffer holds "Theirs" at revision 255 (of 255).
    Store(127, 127, "Theirs");
    Open();
    PresetData theirs;
    ASSERT_TRUE(browser->ReceiveCurrentPresetFromHardware(theirs));
    const struct
    {
        const char* label;
        std::optional<float> revision;  ///< of the current preset
        bool merged;
    } cases[] = {{"older", 0.5f, true}, {"equal", 1.0f, false}, {"without a revision", std::nullopt, false}};
    for (const auto& c : cases)
    {
        PresetData mine = SyntheticParameters::MakePreset("Mine", 5);
        if (c.revision)
            mine.mValues["Quartonyx_Preset_Revision"] = *c.revision;
        ASSERT_TRUE(presetManager.Load(mine, {}));
        // The load went on to the edit buffer (once its write has ended); the synthesizer's own
        // "Theirs" takes its place.
        ASSERT_TRUE(SettleEditBufferWrites(*browser));
        Store(127, 127, "Theirs");
        const PresetData before = presetManager.GetCurrentPreset();
        EXPECT_EQ(LoadFromHardware(*browser, 127, 127), c.merged) << c.label;
        const PresetData& current = presetManager.GetCurrentPreset();
        EXPECT_EQ(current.mId.mName, "Mine") << c.label << ": the current preset keeps its identity";
        // (The revision is left out: the two receives read it differently.)
        auto values = current.mValues;
        auto expected = (c.merged ? theirs : before).mValues;
        values.erase("Quartonyx_Preset_Revision");
        expected.erase("Quartonyx_Preset_Revision");
        EXPECT_EQ(values, expected) << c.label;
    }
}

TEST_F(HardwareMemoryTest, NextAndPreviousStepThroughTheMemoryPassingPageHeaders)
{
    Open();
    const auto requested = [&] {
        const auto loads = list.Signals("load-preset-requested");
        return loads.empty() ? -1 : loads.back().second;
    };
    const struct
    {
        int32_t from;
        bool next;
        bool selects;
        int32_t current;  ///< the current item afterwards
        int32_t program;  ///< the preset number asked for, -1 for none
    } steps[] = {
        {96, true, true, 98, 96},      // the last slot of page 1 goes on to the first of page 2
        {98, false, true, 96, 95},     // and back
        {1, false, false, 0, -1},      // the first slot only reaches the header before it
        {0, false, false, 0, -1},      // nothing before the first item
        {775, true, false, 775, -1},   // nothing after the last one
        {50, true, true, 51, 50},
    };
    for (const auto& s : steps)
    {
        ASSERT_TRUE(memory->SetCurrentItem(s.from, true)) << s.from;
        list.signals.clear();
        EXPECT_EQ(s.next ? browser->SelectNextPreset() : browser->SelectPreviousPreset(), s.selects) << s.from;
        EXPECT_EQ(memory->GetCurrentItem(), s.current) << s.from;
        EXPECT_EQ(requested(), s.program) << s.from;
        // The asked-for preset "arrives".
        browser->OnCurrentPresetChanged();
    }
    // Without a current item in the memory (or the second project) the browser's own stepping
    // runs: it has no rows here.
    ASSERT_TRUE(memory->SetCurrentItem(-1, true));
    EXPECT_FALSE(browser->SelectNextPreset());
}

TEST_F(HardwareMemoryTest, OnlyASavedPresetOfTheMemoryIsWrittenBackIntoItsSlot)
{
    Store(2, 4, "Slot");
    Open();
    browser->SetInstanceState(Utils::InstanceState::ActiveConnected);
    ASSERT_EQ(synth.Command("load 2 4"), "ok");
    ASSERT_EQ(LoadFromHardware(*browser, 2, 4), true);
    Korvane::JuceKorvaneLib::PresetDataId request;
    request.mName = "Saved";
    const auto writes = [&] { return list.Signals("save-preset-requested").size(); };

    // A project's preset, and a multi preset, stay out of the memory.
    Korvane::JuceKorvaneLib::PresetDataId fromProject = request;
    fromProject.mPlaylistPreset = 1;
    browser->OnPresetSaved(fromProject, "", false);
    EXPECT_EQ(writes(), 0u);
    presetManager.GetCurrentPreset().mChildren.resize(2);
    browser->OnPresetSaved(request, "", false);
    EXPECT_EQ(writes(), 0u);
    presetManager.GetCurrentPreset().mChildren.clear();

    browser->OnPresetSaved(request, "", false);
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    EXPECT_EQ(list.Signals("save-preset-requested"),
              (std::vector<std::pair<std::string, int>> {{"save-preset-requested", 2 * 96 + 4}}));

    // Once a library preset is loaded nothing goes to the memory.
    PresetData fromLibrary = SyntheticParameters::MakePreset("In the library", 3);
    ASSERT_TRUE(presetManager.Load(fromLibrary, {}));
    ASSERT_TRUE(memory->SetCurrentItem(QuartonyxHardwareController::ItemOfProgram(2, 4), true));
    browser->OnPresetSaved(request, "", false);
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    EXPECT_EQ(writes(), 1u);
}

TEST_F(HardwareMemoryTest, RenameWritesTheProgramUnderItsNewName)
{
    Store(1, 7, "Old");
    Open();
    const std::string uuid = Record(1, 7).uuid;
    std::string error;
    EXPECT_TRUE(memory->RenamePreset("", "Old", uuid, "New", error)) << error;
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(1, 7), "New");
    // The memory was read back.
    EXPECT_EQ(Record(1, 7).name, "New");
}

TEST_F(HardwareMemoryTest, ReadsAndWritesOfTheMemoryRunOnTheWorkerAndNoMessageLoopRunsInTheCall)
{
    Store(1, 7, "Old");
    Store(1, 8, "Moved");
    Open();
    memory->StoreSelectedItems({QuartonyxHardwareController::ItemOfProgram(1, 7)});
    const std::string uuid = Record(1, 7).uuid;
    const struct
    {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"a rename",
         [&] {
             std::string error;
             EXPECT_TRUE(memory->RenamePreset("", "Old", uuid, "New", error)) << error;
         }},
        {"a move", [&] { memory->MoveDroppedPresets({Record(1, 8)}, "", QuartonyxHardwareController::ItemOfProgram(1, 20)); }},
        {"a paste", [&] { EXPECT_TRUE(memory->PasteCopiedElements(QuartonyxHardwareController::ItemOfProgram(2, 0), "")); }},
        {"a drop", [&] { memory->InsertPresets({SyntheticParameters::MakePreset("Dropped", 3)}, "", QuartonyxHardwareController::ItemOfProgram(3, 3)); }},
        {"a delete", [&] { memory->DeleteItems({QuartonyxHardwareController::ItemOfProgram(2, 0)}); }},
        {"a read of the view", [&] { memory->RecordPlaylistEdit(memory->GetCurrentPlaylistName()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A message posted before the call runs only once the call has returned to the loop.
        auto dispatched = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([dispatched] { *dispatched = true; });
        c.call();
        EXPECT_FALSE(*dispatched) << "a message loop ran inside the call";
        EXPECT_TRUE(memory->IsTransferRunning()) << "the call returns while the transfer runs";
        ASSERT_TRUE(SettleTransfers(*memory));
        EXPECT_TRUE(*dispatched);
        EXPECT_EQ(memory->GetLastError(), "");
    }
    EXPECT_EQ(NameAt(1, 7), "New");
    EXPECT_EQ(NameAt(1, 8), "");
    EXPECT_EQ(NameAt(1, 20), "Moved");
    EXPECT_EQ(NameAt(2, 0), "");
    EXPECT_EQ(NameAt(3, 3), "Dropped");
    // The view was read back after each, from the worker's copies.
    EXPECT_EQ(Record(1, 7).name, "New");
    EXPECT_EQ(Record(1, 20).name, "Moved");
    EXPECT_EQ(Record(2, 0).name, "Init");
}

TEST_F(HardwareMemoryTest, RenameRefusals)
{
    Store(1, 7, "Old");
    Open();
    const std::string uuid = Record(1, 7).uuid;
    const auto commits = synth.core->GetStats().commits;
    std::string error;
    EXPECT_TRUE(memory->RenamePreset("", "Old", uuid, "Old", error));
    EXPECT_FALSE(memory->RenamePreset("", "Old", uuid, "", error));
    EXPECT_EQ(error, "This Preset name cannot be empty.");
    EXPECT_FALSE(memory->RenamePreset("", "Old", "no-such-uuid", "New", error));
    EXPECT_EQ(error, "This preset does not exist.");
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    error.clear();
    EXPECT_FALSE(memory->RenamePreset("", "Old", uuid, "New", error));
    EXPECT_EQ(list.memoryProtectErrors, 1);
    EXPECT_TRUE(memory->RenamePreset("", "Old", uuid, "Old", error)) << "equal names pass even while protected";
    browser->GetHardwarePresetIO()->SetMemoryProtected(false);
    EXPECT_EQ(synth.core->GetStats().commits, commits);
    EXPECT_EQ(NameAt(1, 7), "Old");
}

TEST_F(HardwareMemoryTest, ARenameWhoseReadFailsWritesNothing)
{
    Store(1, 7, "Old");
    Open();
    const std::string uuid = Record(1, 7).uuid;
    const auto commits = synth.core->GetStats().commits;
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    std::string error;
    // The rename starts; its read fails on the worker, which writes nothing and says why.
    EXPECT_TRUE(memory->RenamePreset("", "Old", uuid, "New", error));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_FALSE(memory->GetLastError().empty());
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(synth.core->GetStats().commits, commits);
    EXPECT_EQ(NameAt(1, 7), "Old");
}

TEST_F(HardwareMemoryTest, EraseEmptiesTheSlotsAndTheClipboard)
{
    Store(0, 1, "A");
    Store(0, 2, "B");
    Open();
    memory->StoreSelectedItems({2, 3});
    ASSERT_EQ(memory->GetClipboard().size(), 2u);
    memory->DeleteItems({2, 97});
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(list.Signals("erase-preset-requested"),
              (std::vector<std::pair<std::string, int>> {{"erase-preset-requested", 1}}));
    EXPECT_EQ(NameAt(0, 1), "");
    EXPECT_EQ(NameAt(0, 2), "B");
    ASSERT_EQ(memory->GetClipboard().size(), 1u);
    EXPECT_EQ(memory->GetClipboard()[0].preset.name, "B");
    EXPECT_EQ(Record(0, 1).name, "Init");

    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    list.signals.clear();
    memory->DeleteItems({3});
    EXPECT_TRUE(list.Signals("erase-preset-requested").empty());
    EXPECT_EQ(list.memoryProtectErrors, 1);
    EXPECT_EQ(NameAt(0, 2), "B");
}

TEST_F(HardwareMemoryTest, MovesWriteTheTargetsAndEmptyTheSources)
{
    const struct
    {
        const char* what;
        std::vector<int> sources;  // programs of page 0
        int target;                // program of page 0
        std::map<int, std::string> after;
    } cases[] = {
        {"onto its own slot", {4}, 4, {{4, "P4"}}},
        {"to a free slot", {4}, 10, {{4, ""}, {10, "P4"}}},
        {"overlapping forwards", {0, 1, 2}, 1, {{0, ""}, {1, "P0"}, {2, "P1"}, {3, "P2"}}},
        {"overlapping backwards", {2, 3, 4}, 1, {{1, "P2"}, {2, "P3"}, {3, "P4"}, {4, ""}}},
        {"an empty program", {20}, 5, {{5, ""}, {20, ""}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        synth.core->WithMemory([](Korvane::Simulator::PresetMemory& m) {
            for (int p = 0; p < 96; ++p)
                *m.Slot(0, p) = Korvane::Simulator::PresetMemory::InitSlot();
        });
        for (const int p : {0, 1, 2, 3, 4, 5})
            Store(0, p, "P" + std::to_string(p));
        Open();
        std::vector<SSongPresetInfo> records;
        for (const int p : c.sources)
            records.push_back(Record(0, p));
        memory->MoveDroppedPresets(records, "", QuartonyxHardwareController::ItemOfProgram(0, c.target));
        ASSERT_TRUE(SettleTransfers(*memory));
        for (const auto& [program, name] : c.after)
            EXPECT_EQ(NameAt(0, program), name) << program;
        EXPECT_EQ(memory->GetLastError(), "");
    }
}

TEST_F(HardwareMemoryTest, MovesThatCannotBeDoneWriteNothing)
{
    for (const int p : {0, 1, 94, 95})
        Store(0, p, "P" + std::to_string(p));
    Open();
    const auto commits = synth.core->GetStats().commits;

    // Past program 95.
    memory->MoveDroppedPresets({Record(0, 0), Record(0, 1)}, "", QuartonyxHardwareController::ItemOfProgram(0, 95));
    EXPECT_FALSE(memory->GetLastError().empty());

    // A program that was never read.
    SSongPresetInfo unread = Record(0, 1);
    unread.name.clear();
    unread.placeholder = true;
    memory->MoveDroppedPresets({unread}, "", QuartonyxHardwareController::ItemOfProgram(0, 30));

    // A source that cannot be read now.
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    memory->MoveDroppedPresets({Record(0, 0), Record(0, 1)}, "", QuartonyxHardwareController::ItemOfProgram(0, 40));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    Open();

    // Memory protect.
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    memory->MoveDroppedPresets({Record(0, 0)}, "", QuartonyxHardwareController::ItemOfProgram(0, 50));
    EXPECT_EQ(list.memoryProtectErrors, 1);

    EXPECT_EQ(synth.core->GetStats().commits, commits);
    EXPECT_TRUE(list.Signals("erase-preset-requested").empty());
    for (const int p : {0, 1, 94, 95})
        EXPECT_EQ(NameAt(0, p), "P" + std::to_string(p));
}

TEST_F(HardwareMemoryTest, PasteWritesTheCopiedProgramsFromTheTarget)
{
    Store(1, 0, "C0");
    Store(1, 1, "C1");
    Open();
    memory->StoreSelectedItems({QuartonyxHardwareController::ItemOfProgram(1, 0), QuartonyxHardwareController::ItemOfProgram(1, 1)});
    // A paste onto the header of page 6 starts at its program 0.
    EXPECT_TRUE(memory->PasteCopiedElements(97 * 5, ""));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(5, 0), "C0");
    EXPECT_EQ(NameAt(5, 1), "C1");
    EXPECT_EQ(NameAt(1, 0), "C0");
    EXPECT_EQ(Record(5, 1).name, "C1");
    EXPECT_NE(std::find(bar.texts.begin(), bar.texts.end(), "Sending presets to Quartonyx : 100%"), bar.texts.end());

    // Overlapping: 1/0..1 pasted onto 1/1 keeps what program 1 held before.
    EXPECT_TRUE(memory->PasteCopiedElements(QuartonyxHardwareController::ItemOfProgram(1, 1), ""));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(1, 1), "C0");
    EXPECT_EQ(NameAt(1, 2), "C1");
}

TEST_F(HardwareMemoryTest, PasteRefusals)
{
    Store(1, 0, "C0");
    Store(1, 1, "C1");
    Open();
    EXPECT_FALSE(memory->PasteCopiedElements(5, "")) << "empty clipboard";
    memory->StoreSelectedItems({QuartonyxHardwareController::ItemOfProgram(1, 0), QuartonyxHardwareController::ItemOfProgram(1, 1)});
    const auto commits = synth.core->GetStats().commits;

    EXPECT_FALSE(memory->PasteCopiedElements(QuartonyxHardwareController::ItemOfProgram(2, 95), ""))
        << "the second program would land past program 95";
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    // The paste starts; its read fails on the worker, which writes nothing.
    EXPECT_TRUE(memory->PasteCopiedElements(QuartonyxHardwareController::ItemOfProgram(2, 3), ""));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_FALSE(memory->GetLastError().empty());
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(NameAt(2, 3), "") << "a program that was not read is not pasted";

    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    EXPECT_FALSE(memory->PasteCopiedElements(QuartonyxHardwareController::ItemOfProgram(2, 3), ""));
    EXPECT_EQ(list.memoryProtectErrors, 1);
    EXPECT_EQ(synth.core->GetStats().commits, commits);
}

TEST_F(HardwareMemoryTest, DroppedPresetsAreSentOrErased)
{
    Open();
    PresetData empty = SyntheticParameters::MakePreset("", 0);
    empty.mId.mIsInitPreset = 1;
    Store(3, 1, "Before");
    memory->InsertPresets({SyntheticParameters::MakePreset("D0", 1), empty, SyntheticParameters::MakePreset("D2", 2)},
                              "", 97 * 3);
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(3, 0), "D0");
    EXPECT_EQ(NameAt(3, 1), "");
    EXPECT_EQ(NameAt(3, 2), "D2");
    EXPECT_EQ(list.Signals("erase-preset-requested"),
              (std::vector<std::pair<std::string, int>> {{"erase-preset-requested", 3 * 96 + 1}}));
    // The memory view was read again once the write had ended.
    EXPECT_EQ(Record(3, 0).name, "D0");
    EXPECT_EQ(Record(3, 1).name, "Init");
    EXPECT_EQ(Record(3, 2).name, "D2");

    // Nothing for -1, nothing past program 95, nothing declined.
    const auto commits = synth.core->GetStats().commits;
    memory->InsertPresets({SyntheticParameters::MakePreset("X", 1)}, "", -1);
    memory->InsertPresets({SyntheticParameters::MakePreset("X", 1), SyntheticParameters::MakePreset("Y", 1)}, "",
                              QuartonyxHardwareController::ItemOfProgram(3, 95));
    PresetData twelve = SyntheticParameters::MakePreset("Twelve", 1);
    twelve.mId.mHardwareVersion = 1;
    memory->InsertPresets({twelve}, "", QuartonyxHardwareController::ItemOfProgram(3, 10));
    EXPECT_EQ(list.qx12Warnings, 1);
    EXPECT_EQ(synth.core->GetStats().commits, commits);
    list.acceptQX12 = true;
    memory->InsertPresets({twelve}, "", QuartonyxHardwareController::ItemOfProgram(3, 10));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(3, 10), "Twelve");
    EXPECT_EQ(Record(3, 10).name, "Twelve") << "the view also after the question";
}

// A preset saved into a slot (the write of a drop, a paste or "Save Current Preset Here") that the
// synthesizer leaves unanswered ends failed and is told to the user: whether the slot changed is
// not known. The view keeps what it showed (a read now would go unanswered too, with a question of
// its own) and the header hears that the synthesizer does not answer. Once it answers again, the
// same save goes, is heard answered, tells nothing more and shows in the view.
TEST_F(HardwareMemoryTest, ASaveLeftUnansweredIsToldAndOneAnsweredLaterShows)
{
    Store(2, 4, "Before");
    Open();
    std::vector<bool> heard;
    memory->SetAnswerListener([&](bool answered) { heard.push_back(answered); });
    const int32_t slot = QuartonyxHardwareController::ItemOfProgram(2, 4);

    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    memory->InsertPresets({SyntheticParameters::MakePreset("Saved", 1)}, "", slot);
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(list.unansweredWrites, std::vector<bool> {true}) << "the user was not told that the slot may have changed";
    EXPECT_TRUE(list.loadingFailedQuestions.empty()) << "the memory was read while the synthesizer did not answer";
    EXPECT_EQ(heard, std::vector<bool> {false});
    EXPECT_EQ(Record(2, 4).name, "Before");
    EXPECT_EQ(NameAt(2, 4), "Before");

    heard.clear();
    memory->InsertPresets({SyntheticParameters::MakePreset("Saved", 1)}, "", slot);
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(list.unansweredWrites.size(), 1u);
    EXPECT_EQ(heard, (std::vector<bool> {true, true})) << "the write, then the view's read after it";
    EXPECT_EQ(NameAt(2, 4), "Saved");
    EXPECT_EQ(Record(2, 4).name, "Saved");
}

// The other changes of the memory the synthesizer leaves unanswered end the same way: failed and
// told to the user, the view as it was and not read. An erase sends at once: whether the slot
// changed is not known. A rename, a paste and a move read what they write first: left unanswered
// there, nothing was sent and the memory is unchanged.
TEST_F(HardwareMemoryTest, ChangesOfTheMemoryLeftUnansweredAreTold)
{
    const int32_t one = QuartonyxHardwareController::ItemOfProgram(0, 1);
    const int32_t two = QuartonyxHardwareController::ItemOfProgram(0, 2);
    const struct
    {
        const char* what;
        std::function<void()> change;
        bool programSent;
    } cases[] = {
        {"a rename",
         [&] {
             std::string error;
             EXPECT_TRUE(memory->RenamePreset("", "A", Record(0, 1).uuid, "Renamed", error)) << error;
         },
         false},
        {"an erase", [&] { memory->DeleteItems({one}); }, true},
        {"a paste",
         [&] {
             memory->StoreSelectedItems({two});
             EXPECT_TRUE(memory->PasteCopiedElements(one, ""));
         },
         false},
        {"a move", [&] { memory->MoveDroppedPresets({Record(0, 2)}, "", one); }, false},
    };
    Store(0, 1, "A");
    Store(0, 2, "B");
    Open();
    std::vector<bool> heard;
    memory->SetAnswerListener([&](bool answered) { heard.push_back(answered); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        heard.clear();
        list.unansweredWrites.clear();
        ASSERT_EQ(synth.Command("fault stall on"), "ok");
        c.change();
        ASSERT_TRUE(SettleTransfers(*memory));
        ASSERT_EQ(synth.Command("fault stall off"), "ok");
        EXPECT_EQ(list.unansweredWrites, std::vector<bool> {c.programSent}) << "the user was not told, or told wrong";
        EXPECT_TRUE(list.loadingFailedQuestions.empty()) << "the memory was read while the synthesizer did not answer";
        EXPECT_EQ(heard, std::vector<bool> {false});
        EXPECT_EQ(Record(0, 1).name, "A");
        EXPECT_EQ(Record(0, 2).name, "B");
        EXPECT_EQ(NameAt(0, 1), "A");
        EXPECT_EQ(NameAt(0, 2), "B");
    }
}

TEST_F(HardwareMemoryTest, AFailedSendIsReported)
{
    Open();
    ASSERT_EQ(synth.Command("protect on"), "ok");  // the synthesizer refuses although the flag was not seen
    memory->InsertPresets({SyntheticParameters::MakePreset("D0", 1)}, "", QuartonyxHardwareController::ItemOfProgram(4, 0));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_FALSE(memory->GetLastError().empty());
    EXPECT_EQ(NameAt(4, 0), "");
}

// The librarian's operations belong to the message thread: called on another one they raise
// (the test builds' thread assertion) and nothing is written or started.
TEST_F(HardwareMemoryTest, OperationsCalledOffTheMessageThreadAreAssertedAndRefused)
{
    Open();
    bool received = false;
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"InsertPresets",
         [&] {
             memory->InsertPresets({SyntheticParameters::MakePreset("Thread", 1)}, "",
                                   QuartonyxHardwareController::ItemOfProgram(6, 6));
         }},
        {"StartTransfer",
         [&] {
             memory->ReadPresetsFromHardware({QuartonyxHardwareController::ItemOfProgram(0, 0)},
                                             [&](std::vector<PresetData>) { received = true; });
         }},
    };
    for (const auto& [name, call] : calls)
    {
        std::string raised;
        std::thread other([&] {
            try
            {
                call();
            }
            catch (const std::logic_error& e)
            {
                raised = e.what();
            }
        });
        other.join();
        EXPECT_EQ(raised, "QuartonyxHardwareController::" + name + " runs on the message thread");
        EXPECT_FALSE(memory->IsTransferRunning()) << name;
    }
    EXPECT_EQ(NameAt(6, 6), "");
    ASSERT_TRUE(HandlePosted()) << "what was started would have ended by a posted message";
    EXPECT_FALSE(received);
    EXPECT_TRUE(bar.texts.empty());
}

// Another thread drops presets by posting them: the drop runs on the message thread as the
// editor's own does, its progress shown there.
TEST_F(HardwareMemoryTest, PresetsPostedFromAnotherThreadAreDroppedOnTheMessageThread)
{
    Open();
    std::thread other([&] {
        memory->PostInsertPresets({SyntheticParameters::MakePreset("Thread", 1)}, "",
                                  QuartonyxHardwareController::ItemOfProgram(6, 6));
    });
    other.join();
    EXPECT_FALSE(memory->IsTransferRunning()) << "nothing runs before the message thread takes it";
    ASSERT_TRUE(HandlePosted());
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(NameAt(6, 6), "Thread");
    EXPECT_FALSE(bar.texts.empty()) << "the drop's progress is shown";
}

TEST_F(HardwareMemoryTest, InstanceStateShowsOrHidesTheSendPanel)
{
    list.signals.clear();
    memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    memory->InstanceStateChanged(Utils::InstanceState::Inactive);
    EXPECT_EQ(list.Signals("send-to-right-panel"),
              (std::vector<std::pair<std::string, int>> {
                  {"send-to-right-panel", 0}, {"send-to-right-panel", 1}, {"send-to-right-panel", 0}}));
    EXPECT_EQ(browser->GetInstanceState(), Utils::InstanceState::Inactive);
}

// An instance that does not hold the synthesizer (no Connect yet: its link is not subscribed)
// shows the memory unread and asks nothing; once it holds the synthesizer it reads the memory.
TEST_F(HardwareMemoryTest, TheMemoryIsReadOnlyByTheInstanceThatHoldsTheSynthesizer)
{
    Store(0, 0, "First");
    browser->GetHardwarePresetIO()->Unsubscribe();
    memory->InstanceStateChanged(Utils::InstanceState::Inactive);
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_TRUE(list.loadingFailedQuestions.empty()) << "no disconnection this instance never had";
    ASSERT_EQ(memory->GetItems().size(), 776u);
    EXPECT_TRUE(Record(0, 0).placeholder);
    EXPECT_EQ(Record(0, 0).name, "");
    EXPECT_EQ(memory->GetCurrentPlaylistInfo(), "") << "a memory shown unread tells no update";

    browser->GetHardwarePresetIO()->Subscribe();
    memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Record(0, 0).name != "First" && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(Record(0, 0).name, "First");
    EXPECT_EQ(Record(0, 1).name, "Init");
    EXPECT_TRUE(list.loadingFailedQuestions.empty());
    EXPECT_EQ(memory->GetCurrentPlaylistInfo().rfind("Last updated on ", 0), 0u) << memory->GetCurrentPlaylistInfo();
}

// The presets of a drag or a page copy are received on the transfer's worker: the call returns
// at once with the bar showing, the memory view refuses changes meanwhile and says so, and the
// received copies come back on the message thread.
TEST_F(HardwareMemoryTest, PresetsAreReceivedForADragOnTheWorkerWhileTheViewRefusesChanges)
{
    Store(2, 0, "G0");
    Store(2, 1, "G1");
    Open();
    auto received = std::make_shared<std::optional<std::vector<PresetData>>>();
    ASSERT_TRUE(memory->ReadPresetsFromHardware(
        {97 * 2, QuartonyxHardwareController::ItemOfProgram(2, 0), QuartonyxHardwareController::ItemOfProgram(2, 1)},
        [received](std::vector<PresetData> presets) { *received = std::move(presets); }));
    EXPECT_TRUE(memory->IsTransferRunning()) << "the call returns while the presets are received";
    EXPECT_FALSE(received->has_value());
    memory->DeleteItems({QuartonyxHardwareController::ItemOfProgram(2, 0)});
    EXPECT_EQ(list.transferRunningErrors, 1) << "the refusal is said";
    EXPECT_FALSE(memory->ReadPresetsFromHardware({QuartonyxHardwareController::ItemOfProgram(2, 1)},
                                                 [](std::vector<PresetData>) { ADD_FAILURE() << "refused"; }));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_TRUE(received->has_value());
    ASSERT_EQ((*received)->size(), 2u);
    EXPECT_EQ((**received)[0].mId.mName, "G0");
    EXPECT_EQ((**received)[1].mId.mName, "G1");
    EXPECT_EQ(NameAt(2, 0), "G0") << "the refused delete erased nothing";
    EXPECT_FALSE(bar.texts.empty()) << "the bar showed the receive";

    auto none = std::make_shared<std::optional<std::vector<PresetData>>>();
    ASSERT_TRUE(memory->ReadPresetsFromHardware({}, [none](std::vector<PresetData> presets) { *none = std::move(presets); }));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_TRUE(none->has_value());
    EXPECT_TRUE((*none)->empty());
}

namespace
{
/// A project of the playlist framework: 8 pages of 96 slots, each a preset file or empty.
class ProjectSource : public Korvane::JuceKorvaneLib::PlaylistController
{
public:
    ProjectSource(Korvane::JuceKorvaneLib::IPresetManager* manager, Korvane::JuceKorvaneLib::PresetBrowserController* browser)
        : PlaylistController(manager, browser, false)
    {
        mCurrentPlaylist = "Live Set";
        for (int page = 0; page < QuartonyxHardwareController::kPages; ++page)
        {
            Korvane::JuceKorvaneLib::SPlaylistItem header;
            header.isSong = true;
            header.song.idx = page;
            mItems.push_back(header);
            for (int program = 0; program < QuartonyxHardwareController::kProgramsPerPage; ++program)
            {
                Korvane::JuceKorvaneLib::SPlaylistItem item;
                item.preset.songIdx = page;
                item.preset.idx = program;
                mItems.push_back(item);
            }
        }
    }
    SSongPresetInfo& Slot(int page, int program)
    {
        return mItems[static_cast<size_t>(QuartonyxHardwareController::ItemOfProgram(page, program))].preset;
    }
    void SetName(const std::string& name) { mCurrentPlaylist = name; }
    /// Every slot holds the preset of that file.
    void FillWith(const std::string& path)
    {
        for (int page = 0; page < QuartonyxHardwareController::kPages; ++page)
            for (int program = 0; program < QuartonyxHardwareController::kProgramsPerPage; ++program)
                Slot(page, program).filePath = path;
    }
};
/// A preset file of a project, in `folder`; answers its path.
std::string WritePresetFile(const std::filesystem::path& folder, const std::string& name, int seed)
{
    PresetData preset = SyntheticParameters::MakePreset(name, seed);
    const std::string path = (folder / (name + ".preset")).string();
    std::ofstream file(path, std::ios::binary);
    Korvane::JuceKorvaneLib::WritePresetDataToStream(file, preset);
    return path;
}
} // namespace

TEST_F(HardwareMemoryTest, AProjectIsWrittenIntoTheWholeMemoryAndReadBack)
{
    const std::filesystem::path folder = QnxTest::UniqueTempFolder("qnx_project_");
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, int seed) { return WritePresetFile(folder, name, seed); };
    ProjectSource project(&presetManager, browser.get());
    project.FillWith(write("Common", 1));
    project.Slot(0, 0).filePath = write("First", 2);
    project.Slot(7, 95).filePath = write("Last", 3);
    project.Slot(4, 4).placeholder = true;  // an empty slot of the project erases the program
    Store(4, 4, "Erased");
    Open();

    ASSERT_EQ(SendProject(&project), std::optional<bool>(true)) << memory->GetLastError();
    EXPECT_FALSE(memory->IsTransferRunning());
    EXPECT_EQ(NameAt(0, 0), "First");
    EXPECT_EQ(NameAt(3, 50), "Common");
    EXPECT_EQ(NameAt(7, 95), "Last");
    EXPECT_EQ(NameAt(4, 4), "");
    EXPECT_EQ(list.Signals("erase-preset-requested"),
              (std::vector<std::pair<std::string, int>> {{"erase-preset-requested", 4 * 96 + 4}}));
    EXPECT_NE(std::find(bar.texts.begin(), bar.texts.end(), "Sending Project to Quartonyx : 100%"), bar.texts.end());
    // The memory view is read back afterwards.
    EXPECT_EQ(Record(7, 95).name, "Last");

    // A file that cannot be read stops the transfer there, said in the log; the slots before it
    // are written, the ones after it are not.
    project.Slot(0, 0).filePath = write("Again", 4);
    project.Slot(0, 1).filePath = (folder / "missing.preset").string();
    project.Slot(0, 2).filePath = write("Never", 5);
    {
        QnxTest::LogCapture log({"preset"});
        EXPECT_EQ(SendProject(&project), std::optional<bool>(false));
        EXPECT_EQ(log.Count("Cannot read preset from file " + (folder / "missing.preset").string()), 1);
    }
    EXPECT_EQ(NameAt(0, 0), "Again");
    EXPECT_EQ(NameAt(0, 2), "Common");

    // Refusals: no source, no project name, memory protected; nothing is written.
    const auto commits = synth.core->GetStats().commits;
    EXPECT_FALSE(memory->TransferAllPresetsFromPlaylists(nullptr));
    project.SetName("");
    EXPECT_FALSE(memory->TransferAllPresetsFromPlaylists(&project));
    project.SetName("Live Set");
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    EXPECT_FALSE(memory->TransferAllPresetsFromPlaylists(&project));
    EXPECT_EQ(list.memoryProtectErrors, 1);
    EXPECT_EQ(synth.core->GetStats().commits, commits);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// While a project is sent, a drop on the Quartonyx button, a delete in the memory view and the
// synthesizer's "stored a preset" report change neither the memory nor its view: the delete is
// refused and said so, the reloads wait, and the send reads the whole memory back.
TEST_F(HardwareMemoryTest, ChangesOfTheMemoryDuringASendAreRefusedOrWaitAndTheViewStaysWhole)
{
    const std::filesystem::path folder = QnxTest::UniqueTempFolder("qnx_project_");
    std::filesystem::create_directories(folder);
    ProjectSource project(&presetManager, browser.get());
    project.FillWith(WritePresetFile(folder, "Common", 1));
    Store(5, 5, "Kept");
    Open();
    ASSERT_EQ(Record(5, 5).name, "Kept");

    auto answer = std::make_shared<std::optional<bool>>();
    ASSERT_TRUE(memory->TransferAllPresetsFromPlaylists(&project, [answer](bool sent) { *answer = sent; }));
    // A drop on the Quartonyx button: no target, then the memory view is asked to read again.
    ASSERT_TRUE(memory->IsTransferRunning());
    memory->InsertPresets({SyntheticParameters::MakePreset("Dropped", 7)}, "", -1);
    memory->RecordPlaylistEdit(memory->GetCurrentPlaylistName());
    EXPECT_EQ(Record(5, 5).name, "Kept") << "the view is not read again during the send";
    // A delete in the memory view, then the synthesizer's report of a stored preset.
    ASSERT_TRUE(memory->IsTransferRunning());
    memory->DeleteItems({QuartonyxHardwareController::ItemOfProgram(5, 5)});
    EXPECT_EQ(list.transferRunningErrors, 1) << "the refusal is said";
    memory->RecordPlaylistEdit(memory->GetCurrentPlaylistName());
    EXPECT_EQ(Record(5, 5).name, "Kept");

    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!answer->has_value() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(*answer, std::optional<bool>(true)) << memory->GetLastError();
    EXPECT_EQ(NameAt(5, 5), "Common") << "the refused delete erased nothing";
    for (const auto& [page, program] : {std::pair {0, 0}, std::pair {5, 5}, std::pair {7, 95}})
        EXPECT_EQ(Record(page, program).name, "Common") << "the memory view is read back whole";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(HardwareMemoryTest, AnEmptyProjectErasesOnlyTheProgramsThatHoldAPresetAndASecondSendWaits)
{
    Store(2, 5, "Old");
    Store(6, 90, "Older");
    Open();
    ProjectSource project(&presetManager, browser.get());
    for (int page = 0; page < 8; ++page)
        for (int program = 0; program < 96; ++program)
            project.Slot(page, program).placeholder = true;
    const auto commits = synth.core->GetStats().commits;
    // Started, the send refuses a second one until it has ended.
    auto answer = std::make_shared<std::optional<bool>>();
    ASSERT_TRUE(memory->TransferAllPresetsFromPlaylists(&project, [answer](bool sent) { *answer = sent; }));
    EXPECT_FALSE(memory->TransferAllPresetsFromPlaylists(&project));
    EXPECT_EQ(memory->GetLastError(), "Another transfer with the synthesizer is running");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answer->has_value() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(*answer, std::optional<bool>(true)) << memory->GetLastError();
    // The two programs that held presets are written empty; the others were empty already.
    EXPECT_EQ(NameAt(2, 5), "");
    EXPECT_EQ(NameAt(6, 90), "");
    EXPECT_EQ(synth.core->GetStats().commits, commits + 2);
    EXPECT_EQ(list.Signals("erase-preset-requested"),
              (std::vector<std::pair<std::string, int>> {{"erase-preset-requested", 2 * 96 + 5},
                                                         {"erase-preset-requested", 6 * 96 + 90}}));
    EXPECT_EQ(Record(2, 5).name, "Init") << "the memory view is read back";
    EXPECT_NE(std::find(bar.texts.begin(), bar.texts.end(), "Sending Project to Quartonyx : 100%"), bar.texts.end());
    EXPECT_EQ(bar.texts.back(), "<hidden>");
    // Once it has ended, the next send goes.
    EXPECT_EQ(SendProject(&project), std::optional<bool>(true));
    EXPECT_EQ(synth.core->GetStats().commits, commits + 2) << "an empty memory needs no erase";
}

TEST_F(HardwareMemoryTest, TheWholeMemoryBecomesAProjectThatWritesItBackUnchanged)
{
    // A full memory but for two empty programs (each empty slot costs an erase and its pause
    // when the project is written back).
    for (int index = 0; index < 768; ++index)
        if (index != 97 && index != 500)
            Store(index / 96, index % 96, "P" + std::to_string(index));
    Store(0, 0, "First");
    Store(3, 10, "Middle");
    Store(7, 95, "Last");
    std::vector<Korvane::Simulator::PresetSlot> before;
    for (int slot = 0; slot < 768; ++slot)
        before.push_back(synth.Slot(slot / 96, slot % 96));
    Open();
    Korvane::QuartonyxEditor::QuartonyxProjectController* project = browser->GetProjectController();
    ASSERT_NE(project, nullptr);

    std::string name = "Backup";
    ASSERT_EQ(CopyMemory(name), std::optional<bool>(true)) << memory->GetLastError();
    EXPECT_EQ(name, "Backup");
    EXPECT_TRUE(project->PlaylistExists("Backup"));
    EXPECT_EQ(project->GetCurrentPlaylistName(), "Backup") << "the new project is announced";
    EXPECT_NE(std::find(bar.texts.begin(), bar.texts.end(), "Saving Project from Quartonyx : 100%"), bar.texts.end());
    const auto slot = [&](int page, int program) {
        return project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(page, program));
    };
    EXPECT_EQ(slot(3, 10).name, "Middle");
    EXPECT_TRUE(std::filesystem::is_regular_file(slot(3, 10).filePath));
    EXPECT_EQ(slot(7, 95).name, "Last");
    EXPECT_EQ(slot(2, 2).name, "P194");
    EXPECT_EQ(slot(1, 1).name, "Init") << "an empty program keeps the project's empty slot";
    EXPECT_TRUE(slot(1, 1).placeholder);
    EXPECT_TRUE(slot(5, 20).placeholder);

    // The project written back over a changed memory gives the memory as it was.
    Store(0, 0, "Changed");
    Store(1, 1, "Filled");
    Store(5, 20, "Filled");
    synth.core->WithMemory([](Korvane::Simulator::PresetMemory& m) {
        *m.Slot(3, 10) = Korvane::Simulator::PresetMemory::InitSlot();
    });
    ASSERT_EQ(SendProject(project), std::optional<bool>(true)) << memory->GetLastError();
    for (int index = 0; index < 768; ++index)
    {
        const auto after = synth.Slot(index / 96, index % 96);
        const auto& was = before[static_cast<size_t>(index)];
        if ((was.metadata[62] & 2) != 0)
        {
            // An empty program comes back empty: the Init preset written over what it held.
            ASSERT_NE(after.metadata[62] & 2, 0) << "slot " << index;
            ASSERT_EQ(NameAt(index / 96, index % 96), "") << "slot " << index;
            continue;
        }
        ASSERT_EQ(after.metadata, was.metadata) << "slot " << index;
        ASSERT_EQ(after.data, was.data) << "slot " << index;
    }

    // A second copy under the same name gets a name of its own, handed back to the caller
    // (here a silent synthesizer ends that copy at once).
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    EXPECT_EQ(CopyMemory(name), std::optional<bool>(false));
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(name, "Backup (1)");
    EXPECT_TRUE(project->PlaylistExists("Backup"));
    EXPECT_TRUE(project->PlaylistExists("Backup (1)"));
}

TEST_F(HardwareMemoryTest, ACopyIntoAProjectStopsAtTheFirstProgramThatCannotBeRead)
{
    Store(0, 0, "Kept");
    Open();
    Korvane::QuartonyxEditor::QuartonyxProjectController* project = browser->GetProjectController();
    // The synthesizer stops answering once the transfer has started.
    std::atomic<bool> stalled {false};
    bar.onText = [&](const std::string& text) {
        if (!stalled && text.find("Saving Project from Quartonyx : 1 %") != std::string::npos)
        {
            stalled = true;
            synth.Command("fault stall on");
        }
    };
    std::string name = "Partial";
    EXPECT_EQ(CopyMemory(name), std::optional<bool>(false));
    bar.onText = nullptr;
    synth.Command("fault stall off");
    EXPECT_TRUE(stalled);
    EXPECT_EQ(std::find(bar.texts.begin(), bar.texts.end(), "Saving Project from Quartonyx : 100%"), bar.texts.end());
    ASSERT_TRUE(project->PlaylistExists("Partial"));
    ASSERT_TRUE(project->SetPlaylist("Partial"));
    EXPECT_EQ(project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(0, 0)).name, "Kept")
        << "what was stored before stays";
    EXPECT_TRUE(project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(7, 95)).placeholder);
    EXPECT_FALSE(memory->GetLastError().empty());
}

// "New Project From Memory" over a link that loses one answer in the middle of a program's
// read (a chunk of its data, or the frame that ends it): the synthesizer goes on past the lost
// chunk or takes the block for done, so the read asks for that block again and the copy ends
// whole. A link that loses every answer from there on still ends the copy failed, saying where.
TEST_F(HardwareMemoryTest, ACopyIntoAProjectAsksAgainForABlockWhoseAnswerLostAFrame)
{
    Store(0, 3, "Fourth");
    Store(7, 95, "Last");
    Open();
    Korvane::QuartonyxEditor::QuartonyxProjectController* project = browser->GetProjectController();
    // A silence of 50 ms has the last acknowledgement go again, within the wait's bound.
    Korvane::SysexSettings sysex = Korvane::GetSysexSettings();
    sysex.resendIntervalMs = 50;
    Korvane::SetSysexSettings(sysex);
    const std::unique_ptr<Korvane::Simulator::SimulatorCore, void (*)(Korvane::Simulator::SimulatorCore*)> unhook(
        synth.core.get(), [](Korvane::Simulator::SimulatorCore* core) { core->SetLogger(nullptr); });
    const struct
    {
        const char* what;
        int afterAcks;  ///< of the data of program 4 of bank 1: its start frame's, then its chunks'
        const char* drop;
        bool whole;
    } cases[] = {
        {"a chunk of the data", 10, "fault drop 1", true},
        // 4704 bytes: 146 chunks, then the end frame.
        {"the frame that ends the data", 147, "fault drop 1", true},
        {"every answer from a chunk on", 10, "fault drop 100000", false},
    };
    int copy = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fault is set as the synthesizer takes that acknowledgement (under its lock, before
        // it answers): the frame it sends next is lost.
        int acks = -1;
        bool dropped = false;
        synth.core->SetLogger([&](const std::string& line) {
            if (dropped || line.rfind("IN  F0 00 20 6B 07 01 ", 0) != 0)
                return;
            if (line.size() > 25 && line.compare(25, 17, "03 19 00 03 01 F7") == 0)
                acks = 0;
            else if (acks >= 0 && line.size() > 25 && line.compare(25, 11, "01 18 00 F7") == 0 && ++acks == c.afterAcks)
            {
                dropped = true;
                synth.core->HandleCommand(c.drop);
            }
        });
        std::string name = "Copy " + std::to_string(++copy);
        const std::optional<bool> copied = CopyMemory(name);
        synth.core->SetLogger(nullptr);
        ASSERT_EQ(synth.Command("faults clear"), "ok");
        EXPECT_TRUE(dropped) << "the fault was not met";
        ASSERT_EQ(copied, std::optional<bool>(c.whole)) << memory->GetLastError();
        ASSERT_TRUE(project->SetPlaylist(name));
        const auto slot = [&](int page, int program) {
            return project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(page, program)).name;
        };
        if (c.whole)
        {
            EXPECT_EQ(slot(0, 3), "Fourth");
            EXPECT_EQ(slot(7, 95), "Last");
        }
        else
        {
            EXPECT_NE(memory->GetLastError().find("program 4 of page 1"), std::string::npos) << memory->GetLastError();
            EXPECT_EQ(slot(0, 3), "Init") << "a program that was not read whole entered the project";
        }
    }
}

TEST_F(HardwareMemoryTest, NoProjectIsMadeFromANameThatCannotNameAFile)
{
    Open();
    for (const std::string bad : {"", "../outside", "a/b", " padded", "CON"})
    {
        std::string name = bad;
        EXPECT_FALSE(memory->TransferAllPresetsToPlaylists(name)) << bad;
        EXPECT_FALSE(memory->GetLastError().empty()) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(projects.parent_path() / "outside.qxproject"));
    EXPECT_TRUE(!std::filesystem::exists(projects) || std::filesystem::is_empty(projects));
}

// ----- a running transfer stopped as the instance closes -----

namespace
{
/// Where the stop finds the worker of a transfer the synthesizer no longer answers.
enum class StopPoint
{
    /// Past its first step and its checks between programs, held at the transfer lock that
    /// another thread holds, before its exchange begins.
    AtTheTransferLock,
    /// In its exchange, waiting for an answer (or acknowledgement) that never comes.
    InTheWaitForTheSynthesizer,
};

/// A transfer of the librarian, started on the memory; `answer` gets whether it all went.
struct StoppedTransfer
{
    const char* name;
    /// The transfer's texts on the bar: followed by "0 %" once its worker has passed its first
    /// step, by "100%" once it has done them all.
    const char* prefix;
    std::function<bool(QuartonyxHardwareController&, std::shared_ptr<std::optional<bool>>)> start;
};

std::ostream& operator<<(std::ostream& out, const StoppedTransfer& transfer) { return out << transfer.name; }
std::ostream& operator<<(std::ostream& out, StopPoint point)
{
    return out << (point == StopPoint::AtTheTransferLock ? "AtTheTransferLock" : "InTheWaitForTheSynthesizer");
}

const StoppedTransfer kStoppedTransfers[] = {
    {"MemoryRead", "Reading presets from Quartonyx : ",
     [](QuartonyxHardwareController& memory, std::shared_ptr<std::optional<bool>> answer) {
         return memory.ReadMemoryAgain([answer](std::vector<Korvane::JuceKorvaneLib::SPlaylistItem>, bool complete) {
             *answer = complete;
         });
     }},
    {"ReceiveForADrag", "Receiving presets from Quartonyx : ",
     [](QuartonyxHardwareController& memory, std::shared_ptr<std::optional<bool>> answer) {
         const std::set<int32_t> items {QuartonyxHardwareController::ItemOfProgram(0, 0),
                                        QuartonyxHardwareController::ItemOfProgram(0, 1)};
         return memory.ReadPresetsFromHardware(items, [answer](std::vector<PresetData> presets) {
             *answer = presets.size() == 2;
         });
     }},
    {"WriteOfDroppedPresets", "Sending presets to Quartonyx : ",
     [](QuartonyxHardwareController& memory, std::shared_ptr<std::optional<bool>> answer) {
         return memory.WritePresets({SyntheticParameters::MakePreset("Dropped", 3)},
                                    QuartonyxHardwareController::ItemOfProgram(0, 0),
                                    [answer](bool sent) { *answer = sent; });
     }},
    {"CopyIntoAProject", "Saving Project from Quartonyx : ",
     [](QuartonyxHardwareController& memory, std::shared_ptr<std::optional<bool>> answer) {
         std::string name = "Cut";
         return memory.TransferAllPresetsToPlaylists(name, [answer](bool copied) { *answer = copied; });
     }},
};

class StoppedTransferTest : public HardwareMemoryTest,
                            public ::testing::WithParamInterface<std::tuple<StoppedTransfer, StopPoint>>
{
protected:
    /// Runs the message loop until `done` holds; false after `bound`.
    static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return done();
    }
    bool Shown(const std::string& text) const
    {
        return std::find(bar.texts.begin(), bar.texts.end(), text) != bar.texts.end();
    }
    /// The memory holds "Kept" and "Also kept" in its first two programs; the exchanges' own
    /// limits lie a minute away.
    void OpenWithTwoProgramsAndPatientExchanges()
    {
        Store(0, 0, "Kept");
        Store(0, 1, "Also kept");
        Open();
        Korvane::SysexSettings patient = Korvane::GetSysexSettings();
        patient.ackTimeoutMs = 60000;
        patient.chunkTimeoutMs = 60000;
        Korvane::SetSysexSettings(patient);
    }
};
} // namespace

// The instance closes while a transfer of the librarian runs and the synthesizer has stopped
// answering; the exchanges' own limits lie a minute away. The stop, whether it finds the worker
// waiting for the transfer lock just before its exchange (another thread holds the lock, and
// keeps it) or already in its wait for the synthesizer, ends the transfer at once: it is logged as cut short and answered
// failed (no 100 %), nothing of it reaches the synthesizer's memory or the project, and no
// transfer starts afterwards.
TEST_P(StoppedTransferTest, TheStopEndsTheTransferAtOnceAsFailedAndNothingStartsAfterIt)
{
    const auto& [transfer, point] = GetParam();
    OpenWithTwoProgramsAndPatientExchanges();
    QnxTest::LogCapture log({"Preset Transfer", "midi"});
    SimulatorLog simulator(*synth.core);
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    std::unique_ptr<HeldTransferLock> held;
    if (point == StopPoint::AtTheTransferLock)
    {
        held = std::make_unique<HeldTransferLock>();
        ASSERT_TRUE(held->Held());
    }

    auto answer = std::make_shared<std::optional<bool>>();
    ASSERT_TRUE(transfer.start(*memory, answer)) << memory->GetLastError();
    const std::string prefix = transfer.prefix;
    ASSERT_TRUE(PumpUntil([&] { return Shown(prefix + "0 %"); }, std::chrono::seconds(20)))
        << "the transfer did not get under way";
    if (point == StopPoint::InTheWaitForTheSynthesizer)
    {
        ASSERT_TRUE(PumpUntil([&] { return simulator.Count("fault: stalled") > 0; }, std::chrono::seconds(20)))
            << "the transfer's request did not reach the synthesizer";
    }
    memory->RequestTransferStop();
    // Held at the lock, the transfer ends while the other holder keeps it.
    ASSERT_TRUE(PumpUntil([&] { return answer->has_value() && !memory->IsTransferRunning(); },
                          std::chrono::seconds(held != nullptr ? 5 : 10)))
        << "the transfer went on waiting for the synthesizer or the transfer lock";
    if (held != nullptr)
    {
        EXPECT_FALSE(held->Released()) << "the transfer ended only once the lock was let go";
    }
    held.reset();
    memory->StopTransfers();
    EXPECT_EQ(**answer, false) << "a transfer cut short was answered as done";
    EXPECT_TRUE(log.Contains("was cut short")) << log.All();
    EXPECT_FALSE(Shown(prefix + "100%"));
    if (point == StopPoint::AtTheTransferLock)
    {
        EXPECT_EQ(simulator.Count("IN  F0 00 20 6B 07 01 "), 0) << "an exchange began after the stop";
    }
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(NameAt(0, 0), "Kept");
    if (Korvane::QuartonyxEditor::QuartonyxProjectController* project = browser->GetProjectController();
        project->PlaylistExists("Cut"))
    {
        ASSERT_TRUE(project->SetPlaylist("Cut"));
        EXPECT_TRUE(project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(0, 0)).placeholder)
            << "a program whose read was stopped entered the project";
    }

    EXPECT_EQ(NameAt(0, 1), "Also kept");

    const int requests = simulator.Count("IN  F0 00 20 6B 07 01 ");
    for (const StoppedTransfer& later : kStoppedTransfers)
    {
        auto refused = std::make_shared<std::optional<bool>>();
        EXPECT_FALSE(later.start(*memory, refused)) << later.name << " started after the stop";
        EXPECT_FALSE(memory->GetLastError().empty()) << later.name;
    }
    ASSERT_TRUE(HandlePosted());
    EXPECT_FALSE(memory->IsTransferRunning());
    EXPECT_EQ(simulator.Count("IN  F0 00 20 6B 07 01 "), requests) << "the synthesizer was asked for more";
}

// A copy into a project stopped as the instance closes: the programs it had read whole before
// the stop are in the project, though the message thread, held by the close, never ran the
// message that would have stored them.
TEST_F(StoppedTransferTest, ACopyStoppedAtCloseKeepsTheProgramsItReadWhole)
{
    OpenWithTwoProgramsAndPatientExchanges();
    SimulatorLog simulator(*synth.core);
    ASSERT_EQ(synth.Command("fault delay 5"), "ok");
    auto answer = std::make_shared<std::optional<bool>>();
    std::string name = "Cut";
    ASSERT_TRUE(memory->TransferAllPresetsToPlaylists(name, [answer](bool copied) { *answer = copied; }));
    // The second program's read has begun: the first is read whole, still held for storing.
    const std::regex second("IN  F0 00 20 6B 07 01 .. 03 19 00 01.*");
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<std::string> lines = simulator.Lines();
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return std::regex_match(line, second); });
        },
        std::chrono::seconds(30)))
        << "the second program's read did not begin";
    // The close: the stop, then the join on the message thread, which runs nothing posted meanwhile.
    memory->RequestTransferStop();
    memory->StopTransfers();
    ASSERT_EQ(synth.Command("fault delay 0"), "ok");
    Korvane::QuartonyxEditor::QuartonyxProjectController* project = browser->GetProjectController();
    ASSERT_TRUE(project->PlaylistExists("Cut"));
    ASSERT_TRUE(project->SetPlaylist("Cut"));
    const auto first = project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(0, 0));
    EXPECT_FALSE(first.placeholder) << "the program read whole before the stop is not in the project";
    EXPECT_TRUE(project->GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(0, 1)).placeholder)
        << "a program whose read was stopped entered the project";
    ASSERT_TRUE(HandlePosted());
    EXPECT_EQ(answer->value_or(true), false) << "a copy cut short was answered as done";
}

INSTANTIATE_TEST_SUITE_P(
    EveryTransferAtEitherPoint, StoppedTransferTest,
    ::testing::Combine(::testing::ValuesIn(kStoppedTransfers),
                       ::testing::Values(StopPoint::AtTheTransferLock, StopPoint::InTheWaitForTheSynthesizer)),
    [](const ::testing::TestParamInfo<StoppedTransferTest::ParamType>& info) {
        std::ostringstream name;
        name << std::get<0>(info.param) << std::get<1>(info.param);
        return name.str();
    });

namespace
{
/// A preset manager that records the messages for the browser's views.
class MessageRecorder : public Korvane::JuceKorvaneLib::IPresetManager
{
public:
    void SendBrowserMessage(const std::vector<std::string>& message) override { messages.push_back(message); }
    std::vector<std::vector<std::string>> messages;
};
} // namespace

TEST(QuartonyxProjectFiles, ProjectsAreCreatedUnderFreeNamesAndFilledSlotBySlot)
{
    using Korvane::QuartonyxEditor::QuartonyxProjectController;
    const std::filesystem::path folder =
        QnxTest::UniqueTempFolder("qnx_projectfiles_");
    std::filesystem::remove_all(folder);
    MessageRecorder manager;
    Korvane::JuceKorvaneLib::PresetBrowserController browser;
    QuartonyxProjectController projects(&manager, &browser, true, (folder / "Projects").string());

    std::string name = "Live";
    std::string error;
    ASSERT_TRUE(projects.SavePlaylistFile(name, error, false, {})) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Projects" / "Live.qxproject"));
    EXPECT_FALSE(projects.SavePlaylistFile(name, error, false, {})) << "the name is in use";
    EXPECT_EQ(error, "This Project already exists.");
    ASSERT_TRUE(projects.SavePlaylistFile(name, error, true, {}));
    EXPECT_EQ(name, "Live (1)");
    name = "a/b";
    EXPECT_FALSE(projects.SavePlaylistFile(name, error, true, {}));
    EXPECT_EQ(error, "This Project name is not allowed.");

    projects.SetPlaylist("Live");
    EXPECT_EQ(manager.messages, (std::vector<std::vector<std::string>> {
                                    {"Playlist", "Add", "Live"}, {"Playlist", "Add", "Live (1)"}, {"Playlist", "Set", "Live"}}));
    ASSERT_EQ(projects.GetItems().size(), 8u * 97u) << "a new project: 8 pages of empty slots";
    EXPECT_EQ(projects.GetSong(2).name, "Page 3");
    EXPECT_TRUE(projects.GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(2, 0)).placeholder);

    const auto preset = [](const std::string& presetName) { return SyntheticParameters::MakePreset(presetName, 7); };
    const auto at = [&](int page, int program) {
        return projects.GetPresetOfItem(QuartonyxHardwareController::ItemOfProgram(page, program));
    };
    // Dropped on a page header: from the page's first program on.
    projects.InsertPresets({preset("A"), preset("B")}, "Live", 97 * 2);
    EXPECT_EQ(at(2, 0).name, "A");
    EXPECT_EQ(at(2, 1).name, "B");
    PresetData read;
    std::ifstream file(at(2, 1).filePath, std::ios::binary);
    Korvane::JuceKorvaneLib::ReadPresetDataFromStream(read, file);
    EXPECT_EQ(read.mId.mName, "B");
    EXPECT_EQ(read.mValues, preset("B").mValues);
    // A run that does not fit in its page writes nothing.
    projects.InsertPresets({preset("Y"), preset("Z")}, "Live", QuartonyxHardwareController::ItemOfProgram(7, 95));
    EXPECT_TRUE(at(7, 95).placeholder);
    projects.InsertPresets({preset("Y")}, "Live", QuartonyxHardwareController::ItemOfProgram(7, 95));
    EXPECT_EQ(at(7, 95).name, "Y");
    EXPECT_EQ(projects.GetItems().size(), 8u * 97u);
    // The project file keeps it all.
    ASSERT_TRUE(projects.SetPlaylist("Live"));
    EXPECT_EQ(at(2, 0).name, "A");
    EXPECT_EQ(at(7, 95).name, "Y");

    // No project of that name, or a name that leaves the folder: nothing is written.
    projects.InsertPresets({preset("N")}, "Missing", 1);
    projects.InsertPresets({preset("N")}, "../Outside", 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "Projects" / "Missing"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Outside"));

    // A damaged project file is reported and opens as empty pages.
    std::ofstream(folder / "Projects" / "Broken.qxproject") << "{ not json";
    QnxTest::LogCapture log({"playlists"});
    EXPECT_FALSE(projects.SetPlaylist("Broken"));
    EXPECT_EQ(log.Count("cannot be read"), 1);
    EXPECT_EQ(projects.GetItems().size(), 8u * 97u);
    std::filesystem::remove_all(folder);
}
