// The librarian's projects in the preset library beside the simulated synthesizer: old projects
// converted once, presets written into pages, moves inside a page, renames, selection across the
// two project controllers, a whole page copied from the synthesizer into a project and back, and
// the reports of the synthesizer handled on the message thread.

#include "../../jucekorvanelib/tests/widgets/sliders/SliderTestSupport.h"
#include "../../jucekorvanelib/tests/support/WindowInputSupport.h"
#include "HardwareTestSupport.h"
#include "HeldTransferLock.h"

#include "gui/LibrarianComponents.h"
#include "gui/LibrarianQuestions.h"
#include "gui/QuartonyxMatrixView.h"
#include "gui/QuartonyxPageButtons.h"
#include "gui/QuartonyxPlaylistsMenu.h"
#include "gui/QuartonyxProjectComponentList.h"
#include "gui/QuartonyxToolbar.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"

#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "Json/PlaylistFile.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "widgets/text/TextBox.h"
#include "testing/LogCapture.h"
#include "testing/UniqueFolder.h"

#include <juce_events/juce_events.h>

#include <testing/HostileInputs.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <mutex>
#include <thread>
#include <utility>

using namespace HardwareTest;
using Korvane::JuceKorvaneLib::PresetData;
using Korvane::JuceKorvaneLib::SPlaylistItem;
using Korvane::JuceKorvaneLib::SSongPresetInfo;
using Korvane::QuartonyxEditor::HardwareMetadata;
using Korvane::QuartonyxEditor::LibrarianTexts;
using Korvane::QuartonyxEditor::ProgramsErasedBySend;
using Korvane::QuartonyxEditor::QuartonyxHardwareComponentList;
using Korvane::QuartonyxEditor::QuartonyxHardwareComponentMatrix;
using Korvane::QuartonyxEditor::QuartonyxHardwareController;
using Korvane::QuartonyxEditor::QuartonyxMatrixViewBase;
using Korvane::QuartonyxEditor::SendProjectQuestion;
using Korvane::QuartonyxEditor::QuartonyxProjectComponentMatrix;
using Korvane::QuartonyxEditor::QuartonyxProjectComponentList;
using Korvane::QuartonyxEditor::QuartonyxPresetsDetailComponent;
using Korvane::QuartonyxEditor::QuartonyxPresetBrowserController;
using Korvane::QuartonyxEditor::QuartonyxProjectController;
namespace Utils = Korvane::QuartonyxEditor::Utils;
namespace fs = std::filesystem;

namespace LibrarianProjectTests
{
/// The memory view as the layout connects it: signals recorded (and checked to arrive on the
/// message thread; the controller itself empties a slot it erases), a store request writes the
/// edit buffer into the slot.
class LibrarianList : public QuartonyxHardwareComponentList
{
public:
    explicit LibrarianList(InProcessSynth&)
    {
        for (const char* name : {"save-preset-requested", "load-preset-source-changed"})
            GetSignal(name)->connect([this, name](int value) {
                EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread()) << name;
                std::lock_guard<std::mutex> lock(mLock);
                signals.emplace_back(name, value);
            });
    }
    void ShowMemoryProtectError() const override { ++memoryProtectErrors; }
    void ShowTransferRunningError() const override { ++transferRunningErrors; }
    void ShowSaveNotWrittenError(bool unanswered) const override { unwrittenSaves.push_back(unanswered); }
    void ShowQX12Warning(bool, std::function<void(bool)> answer) override { answer(true); }
    std::vector<std::pair<std::string, int>> Signals(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mLock);
        std::vector<std::pair<std::string, int>> found;
        for (const auto& s : signals)
            if (s.first == name)
                found.push_back(s);
        return found;
    }

    std::vector<std::pair<std::string, int>> signals;
    mutable int memoryProtectErrors = 0;
    mutable int transferRunningErrors = 0;
    /// Per save told not written into its slot: whether the synthesizer left it unanswered.
    mutable std::vector<bool> unwrittenSaves;

private:
    std::mutex mLock;
};

/// The project view: its page and the pages it was asked to show.
struct PageView : Korvane::QuartonyxEditor::IProjectPageView
{
    int32_t GetCurrentPage() const override { return page; }
    void SwitchPage(int32_t to) override
    {
        switched.push_back(to);
        page = to;
    }
    int32_t page = 0;
    std::vector<int32_t> switched;
};

/// Takes every preset as it comes, and records on which thread each load ran.
struct LoadingPresetManager : HardwareTest::AcceptingPresetManager
{
    bool Load(PresetData& preset, const Korvane::JuceKorvaneLib::PresetToLoadInfo& info) override
    {
        loadsOffMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        ++loads;
        current = preset;
        return AcceptingPresetManager::Load(preset, info);
    }
    PresetData GetCurrentPresetData() override { return current; }
    /// The library saves of the librarian's save forms, recorded (refused while `refuseSaves`).
    bool SavePresetFileAndUpdatePresetList(const PresetData& preset, int, bool, bool) override
    {
        librarySaves.push_back(preset);
        return !refuseSaves;
    }
    std::vector<PresetData> librarySaves;
    bool refuseSaves = false;
    bool IsValidatorMode() const override { return validator; }
    /// The browser the views find (none unless a test gives one).
    Korvane::JuceKorvaneLib::PresetBrowserController* FindPresetBrowserController() const override { return viewsBrowser; }
    Korvane::JuceKorvaneLib::PresetBrowserController* viewsBrowser = nullptr;
    PresetData current;
    bool validator = false;
    std::atomic<int> loads {0};
    std::atomic<int> loadsOffMessageThread {0};
};

class LibrarianTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QnxTest::UniqueTempFolder("qnx_librarian_");
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "Quartonyx Connect");
        Korvane::JuceKorvaneLib::PresetDatabase((mRoot / "db.db3").string()).CreateTables();
        // The transfer exists before the synthesizer arrives (it keeps the device registry).
        mFirstIO = std::make_unique<HardwarePresetIO>("Quartonyx");
        ASSERT_TRUE(synth.Connect());
    }
    void TearDown() override
    {
        browser.reset();
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    fs::path LegacyFolder() const { return mRoot / "Projects"; }

    /// The product's browser over the library (the old projects' folder beside it), ready.
    void OpenLibrary()
    {
        browser = std::make_unique<QuartonyxPresetBrowserController>(
            &presetManager, (mRoot / "db.db3").string(), std::vector<std::string> {"Quartonyx Connect"},
            LegacyFolder().string());
        auto io = mFirstIO ? std::move(mFirstIO) : std::make_unique<HardwarePresetIO>("Quartonyx");
        io->Subscribe();
        browser->SetHardwarePresetIO(std::move(io));
        mBrowserParams.push_back(std::make_unique<SyntheticParameters>());
        browser->SetPresetConverter(std::move(mBrowserParams.back()->converter));
        browser->Initialize(true, false, false);
        browser->CompleteInitialization();
        project = browser->GetProjectController();
        memory = browser->GetHardwareController();
        memory->SetHardwareList(&list);
        memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
        browser->SetInstanceState(Utils::InstanceState::ActiveConnected);
        ASSERT_TRUE(project->UsesLibrary());
    }
    void MakeProject(const std::string& name)
    {
        std::string made = name;
        std::string error;
        ASSERT_TRUE(project->SavePlaylist(made, error, false, {})) << error;
        ASSERT_TRUE(project->SetPlaylist(name));
    }
    static int32_t Item(int page, int slot) { return QuartonyxHardwareController::ItemOfProgram(page, slot); }
    SSongPresetInfo At(int page, int slot) const { return project->GetPresetOfItem(Item(page, slot)); }
    static PresetData Preset(const std::string& name, int seed = 1) { return SyntheticParameters::MakePreset(name, seed); }
    static PresetData InitPreset()
    {
        PresetData init;
        init.mId.mName = "Init";
        init.mId.mIsInitPreset = 1;
        return init;
    }
    /// The library open on the synthesizer's memory, read in full, with the program at (page,
    /// program) stored as "Slot" and current: where a save goes.
    void OpenOnStoredSlot(int page, int program)
    {
        Store(page, program, "Slot");
        OpenLibrary();
        ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
        ASSERT_TRUE(SettleTransfers(*memory));
        ASSERT_TRUE(memory->SetCurrentItem(Item(page, program), true));
    }
    /// Writes a named preset straight into the simulator's memory.
    void Store(int page, int program, const std::string& name)
    {
        PresetData preset = Preset(name, page * 96 + program);
        HardwareMetadata metadata = PresetConverter::DefaultMetadata();
        PresetConverter::WriteHardwareMetadata(preset, metadata);
        std::vector<uint8_t> bytes;
        std::string sequence;
        std::string error;
        ASSERT_TRUE(params.converter->PresetDataToHardware(preset, bytes, sequence, "", error));
        synth.core->WithMemory([&](Korvane::Simulator::PresetMemory& m) {
            auto* slot = m.Slot(page, program);
            std::copy(metadata.begin(), metadata.end(), slot->metadata.begin());
            std::copy(bytes.begin(), bytes.end(), slot->data.begin());
        });
    }
    /// The 4032 data bytes the converter makes of a project's preset file.
    std::vector<uint8_t> DataOfFile(const std::string& path)
    {
        PresetData preset;
        EXPECT_TRUE(Korvane::JuceKorvaneLib::ReadPresetFile(path, preset, 3)) << path;
        std::vector<uint8_t> bytes;
        std::string sequence;
        std::string error;
        EXPECT_TRUE(params.converter->PresetDataToHardware(preset, bytes, sequence, "", error)) << error;
        return bytes;
    }
    static void PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    InProcessSynth synth;
    SyntheticParameters params;
    /// The parameters behind each browser's converter (the converter looks them up).
    std::vector<std::unique_ptr<SyntheticParameters>> mBrowserParams;
    LoadingPresetManager presetManager;
    LibrarianList list {synth};
    fs::path mRoot;
    std::unique_ptr<HardwarePresetIO> mFirstIO;
    std::unique_ptr<QuartonyxPresetBrowserController> browser;
    QuartonyxProjectController* project = nullptr;
    QuartonyxHardwareController* memory = nullptr;
};
} // namespace LibrarianProjectTests

using LibrarianProjectTests::LibrarianTest;

TEST_F(LibrarianTest, AnOldProjectIsConvertedIntoTheLibraryOnce)
{
    // An earlier version's project: a flat file with its presets beside it.
    {
        Korvane::JuceKorvaneLib::PresetBrowserController noLibrary;
        QuartonyxProjectController old(nullptr, &noLibrary, true, LegacyFolder().string());
        std::string name = "Live";
        std::string error;
        ASSERT_TRUE(old.SavePlaylist(name, error, false, {})) << error;
        ASSERT_TRUE(old.AddDraggedPresets({Preset("Pad", 3), Preset("Bass", 4)}, "Live", Item(2, 5)));
        ASSERT_TRUE(fs::is_regular_file(LegacyFolder() / "Live.qxproject"));
    }
    OpenLibrary();
    ASSERT_TRUE(project->PlaylistExists("Live"));
    ASSERT_TRUE(project->SetPlaylist("Live"));
    ASSERT_EQ(project->GetItems().size(), 8u * 97u);
    EXPECT_EQ(At(2, 5).name, "Pad");
    EXPECT_EQ(At(2, 6).name, "Bass");
    EXPECT_TRUE(At(2, 7).placeholder);
    EXPECT_TRUE(At(0, 0).placeholder);
    // The copy lives in the project's folder of the library.
    const std::string folder = (mRoot / "Quartonyx Connect" / "Playlists" / "Live").string();
    EXPECT_EQ(At(2, 5).filePath.rfind(folder, 0), 0u) << At(2, 5).filePath;
    EXPECT_TRUE(fs::is_regular_file(At(2, 5).filePath));
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "Live.json"));
    // The old file is kept, marked, and not converted again by the next start.
    EXPECT_FALSE(fs::exists(LegacyFolder() / "Live.qxproject"));
    EXPECT_TRUE(fs::is_regular_file(LegacyFolder() / "Live.qxproject.converted"));
    browser.reset();
    OpenLibrary();
    EXPECT_TRUE(project->PlaylistExists("Live"));
    EXPECT_FALSE(project->PlaylistExists("Live (1)"));
    // The second project controller lists the same projects.
    EXPECT_TRUE(browser->GetSecondProjectController()->UsesLibrary());
    EXPECT_TRUE(browser->GetSecondProjectController()->PlaylistExists("Live"));
}

TEST_F(LibrarianTest, AnOldProjectNamingAFolderForAPresetIsConvertedWithoutItAndTheOthersToo)
{
    {
        Korvane::JuceKorvaneLib::PresetBrowserController noLibrary;
        QuartonyxProjectController old(nullptr, &noLibrary, true, LegacyFolder().string());
        std::string name = "Live";
        std::string error;
        ASSERT_TRUE(old.SavePlaylist(name, error, false, {})) << error;
        ASSERT_TRUE(old.AddDraggedPresets({Preset("Pad", 3)}, "Live", Item(0, 0)));
    }
    // The reproducer names "/" for its one preset; a folder of the projects for another.
    std::ofstream(LegacyFolder() / "Broken.qxproject") << QnxTest::ReadHostileInput("project_folder_as_preset.qxproject");
    std::ofstream(LegacyFolder() / "Folder.qxproject")
        << R"({"songs":[{"idx":0,"name":"Page 1","presets":[{"idx":0,"file":")" + LegacyFolder().string() + R"(","name":"A"}]}]})";
    ASSERT_NO_THROW(OpenLibrary());
    for (const char* name : {"Broken", "Folder", "Live"})
        EXPECT_TRUE(project->PlaylistExists(name)) << name;
    ASSERT_TRUE(project->SetPlaylist("Broken"));
    EXPECT_TRUE(At(0, 0).placeholder) << "the folder is no preset";
    ASSERT_TRUE(project->SetPlaylist("Live"));
    EXPECT_EQ(At(0, 0).name, "Pad");
}

TEST_F(LibrarianTest, PresetsAreWrittenIntoTheSlotsOfAPage)
{
    OpenLibrary();
    MakeProject("Set");
    // A whole page from its header on.
    std::vector<PresetData> page;
    for (int k = 0; k < 96; ++k)
        page.push_back(Preset("P" + std::to_string(k), k));
    ASSERT_TRUE(project->AddDraggedPresets(page, "Set", 97 * 3));
    EXPECT_EQ(At(3, 0).name, "P0");
    EXPECT_EQ(At(3, 95).name, "P95");
    EXPECT_TRUE(At(4, 0).placeholder);

    struct
    {
        std::vector<PresetData> presets;
        int32_t item;
        std::vector<std::pair<int, std::string>> expected;  ///< page-1 slots after the write ("" empty)
    } cases[] = {
        // Two presets at slot 95 run past the page: nothing is written.
        {{Preset("X"), Preset("Y")}, Item(1, 95), {{95, ""}}},
        // An Init preset in the run empties its slot; the ones after it land in their own slots.
        {{Preset("A"), Preset("B"), Preset("C")}, Item(1, 10), {{10, "A"}, {11, "B"}, {12, "C"}}},
        {{Preset("D"), InitPreset(), Preset("E")}, Item(1, 10), {{10, "D"}, {11, ""}, {12, "E"}}},
    };
    for (auto& c : cases)
    {
        project->AddDraggedPresets(c.presets, "Set", c.item);
        for (const auto& [slot, name] : c.expected)
        {
            if (name.empty())
                EXPECT_TRUE(At(1, slot).placeholder) << slot;
            else
                EXPECT_EQ(At(1, slot).name, name) << slot;
        }
    }
    // A slot written over holds one entry: the former copy is gone from the project folder.
    std::size_t copies = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mRoot / "Quartonyx Connect" / "Playlists" / "Set"))
        copies += entry.is_regular_file() && entry.path().extension() != ".json" ? 1 : 0;
    EXPECT_EQ(copies, 96u + 2u);
}

TEST_F(LibrarianTest, NamesNeverLeaveTheProjectFolder)
{
    OpenLibrary();
    MakeProject("Set");
    for (const std::string name : {"../../../escaped", "a/b", "..", "CON", ""})
    {
        ASSERT_TRUE(project->AddDraggedPresets({Preset(name)}, "Set", Item(0, 0))) << name;
        const std::string path = At(0, 0).filePath;
        EXPECT_EQ(path.rfind((mRoot / "Quartonyx Connect" / "Playlists" / "Set").string(), 0), 0u) << path;
        EXPECT_TRUE(fs::is_regular_file(path)) << name;
    }
    EXPECT_FALSE(fs::exists(mRoot / "escaped"));
    EXPECT_FALSE(fs::exists(mRoot / "Quartonyx Connect" / "escaped"));
    // A project name that is not a plain folder name writes nothing anywhere.
    for (const std::string bad : {"../Set", "Set/..", "Missing"})
        EXPECT_FALSE(project->AddDraggedPresets({Preset("N")}, bad, Item(0, 1))) << bad;
    EXPECT_TRUE(At(0, 1).placeholder);
}

TEST_F(LibrarianTest, AMoveOfOverlappingSlotsInsideAPageLosesNothing)
{
    OpenLibrary();
    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("One", 1), Preset("Two", 2), Preset("Three", 3)}, "Set", Item(4, 20)));
    const std::vector<uint8_t> third = DataOfFile(At(4, 22).filePath);
    // Three slots moved by one: the ranges overlap in two slots.
    ASSERT_TRUE(project->MoveItemsTo({Item(4, 20), Item(4, 21), Item(4, 22)}, Item(4, 21)));
    EXPECT_TRUE(At(4, 20).placeholder);
    EXPECT_EQ(At(4, 21).name, "One");
    EXPECT_EQ(At(4, 22).name, "Two");
    EXPECT_EQ(At(4, 23).name, "Three");
    EXPECT_EQ(DataOfFile(At(4, 23).filePath), third) << "the moved preset is the same sound";
    // And back by one the other way.
    ASSERT_TRUE(project->MoveItemsTo({Item(4, 21), Item(4, 22), Item(4, 23)}, Item(4, 20)));
    EXPECT_EQ(At(4, 20).name, "One");
    EXPECT_EQ(At(4, 22).name, "Three");
    EXPECT_TRUE(At(4, 23).placeholder);
    // A move that does not fit in the page changes nothing.
    EXPECT_FALSE(project->MoveItemsTo({Item(4, 20), Item(4, 21)}, Item(4, 95)));
    EXPECT_EQ(At(4, 20).name, "One");
    EXPECT_TRUE(At(4, 95).placeholder);
    // A source whose file has gone: nothing is moved, nothing emptied.
    fs::remove(At(4, 21).filePath);
    EXPECT_FALSE(project->MoveItemsTo({Item(4, 20), Item(4, 21)}, Item(4, 50)));
    EXPECT_EQ(At(4, 20).name, "One");
    EXPECT_TRUE(At(4, 50).placeholder);
}

TEST(LibrarianProjectPaths, ARenameReplacesOnlyTheProjectFolder)
{
    const struct
    {
        std::string path, oldName, newName, expected;
    } cases[] = {
        {"/lib/Quartonyx Connect/Playlists/a/Page 1/u1/a.preset", "a", "b",
         "/lib/Quartonyx Connect/Playlists/b/Page 1/u1/a.preset"},
        {"/lib/Quartonyx Connect/Playlists/Live/Live/u/Live", "Live", "Live 2",
         "/lib/Quartonyx Connect/Playlists/Live 2/Live/u/Live"},
        {"/Live/Quartonyx Connect/Playlists/Other/Page 1/u/x.preset", "Live", "Live 2",
         "/Live/Quartonyx Connect/Playlists/Other/Page 1/u/x.preset"},
        {"/no/project/here.preset", "here.preset", "x", "/no/project/here.preset"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuartonyxProjectController::ReplaceProjectInPath(c.path, c.oldName, c.newName), c.expected) << c.path;
}

TEST_F(LibrarianTest, ARenamedProjectKeepsItsPresetsReachable)
{
    OpenLibrary();
    MakeProject("a");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Pad"), Preset("Lead")}, "a", Item(0, 0)));
    std::string error;
    ASSERT_TRUE(project->RenamePlaylist("a", "b", error)) << error;
    project->RenameInPresetPaths("a", "b", project->GetItems());
    ASSERT_TRUE(project->SetPlaylist("b"));
    for (int slot : {0, 1})
    {
        const std::string path = At(0, slot).filePath;
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_NE(path.find("/Playlists/b/"), std::string::npos) << path;
    }
    EXPECT_TRUE(fs::is_directory(mRoot / "Quartonyx Connect" / "Playlists")) << "the folder of all projects stays";
    EXPECT_FALSE(fs::exists(mRoot / "Quartonyx Connect" / "Plbylists"));
}

TEST_F(LibrarianTest, SelectionSwitchesPagesAndDeselectsTheOtherController)
{
    OpenLibrary();
    MakeProject("Set");
    QuartonyxProjectController* second = browser->GetSecondProjectController();
    ASSERT_TRUE(second->SetPlaylist("Set"));
    LibrarianProjectTests::PageView view;
    project->SetProjectView(&view);
    ASSERT_TRUE(second->SetCurrentItem(Item(0, 3), true));
    EXPECT_EQ(second->GetCurrentItem(), Item(0, 3));

    ASSERT_TRUE(project->SetCurrentItem(195, true)); // slot 0 of page 2
    EXPECT_EQ(view.switched, (std::vector<int32_t> {2}));
    EXPECT_EQ(project->GetCurrentItem(), 195);
    EXPECT_EQ(second->GetCurrentItem(), -1) << "the other controller deselects";
    ASSERT_TRUE(project->SetCurrentItem(196, true));
    EXPECT_EQ(view.switched, (std::vector<int32_t> {2})) << "same page: no switch";

    ASSERT_TRUE(second->SetCurrentItem(Item(5, 0), true));
    EXPECT_EQ(project->GetCurrentItem(), -1);
    project->SetProjectView(nullptr);
}

TEST_F(LibrarianTest, TheProjectInfoTellsTheLastChange)
{
    OpenLibrary();
    EXPECT_EQ(project->GetCurrentPlaylistInfo(), "");
    MakeProject("Set");
    const std::string info = project->GetCurrentPlaylistInfo();
    EXPECT_EQ(info.rfind("Last updated on ", 0), 0u) << info;
    EXPECT_EQ(info.size(), std::string("Last updated on dd/mm/YYYY - HH:MM").size()) << info;
}

TEST_F(LibrarianTest, AHardwarePageDroppedOnAProjectPageEqualsTheBankAndGoesBack)
{
    for (int slot = 0; slot < 96; ++slot)
        Store(0, slot, "Bank " + std::to_string(slot));
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(memory->GetPresetOfItem(Item(0, 7)).name, "Bank 7") << "the memory view shows the simulator's names";
    MakeProject("Copy");

    // Hardware page 1 dragged onto project page 2.
    std::set<int32_t> items;
    for (int slot = 0; slot < 96; ++slot)
        items.insert(Item(0, slot));
    std::vector<PresetData> dragged;
    ASSERT_TRUE(memory->ReadPresetsFromHardware(items, [&dragged](std::vector<PresetData> presets) { dragged = std::move(presets); }));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_EQ(dragged.size(), 96u);
    ASSERT_TRUE(project->AddDraggedPresets(dragged, "Copy", 97 * 1));
    for (int slot = 0; slot < 96; ++slot)
    {
        ASSERT_EQ(At(1, slot).name, "Bank " + std::to_string(slot));
        const std::vector<uint8_t> data = DataOfFile(At(1, slot).filePath);
        const auto stored = synth.Slot(0, slot).data;
        ASSERT_FALSE(data.empty());
        ASSERT_TRUE(std::equal(data.begin(), data.end(), stored.begin())) << slot;
    }

    // The project's page written back over a changed bank gives the bank as it was.
    std::vector<Korvane::Simulator::PresetSlot> before;
    for (int slot = 0; slot < 96; ++slot)
        before.push_back(synth.Slot(0, slot));
    for (int slot = 0; slot < 96; slot += 7)
        Store(0, slot, "Changed");
    std::set<int32_t> page2;
    for (int slot = 0; slot < 96; ++slot)
        page2.insert(Item(1, slot));
    std::vector<PresetData> back;
    ASSERT_TRUE(project->ReadItemPresets(page2, back));
    memory->InsertPresets(back, "Quartonyx", Item(0, 0));
    ASSERT_TRUE(SettleTransfers(*memory));
    for (int slot = 0; slot < 96; ++slot)
    {
        ASSERT_EQ(synth.Slot(0, slot).data, before[static_cast<size_t>(slot)].data) << slot;
        ASSERT_EQ(synth.Slot(0, slot).metadata, before[static_cast<size_t>(slot)].metadata) << slot;
    }

    // With Memory Protect on, a drop on the memory is refused and the memory stays.
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    memory->InsertPresets({Preset("Intruder")}, "Quartonyx", Item(0, 3));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(list.memoryProtectErrors, 1);
    EXPECT_EQ(synth.Slot(0, 3).data, before[3].data);
}

TEST_F(LibrarianTest, AProgramLoadedOnTheSynthesizerIsSelectedOnTheMessageThread)
{
    Store(1, 5, "Chosen");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_EQ(synth.Command("load 1 5"), "ok");
    // The report arrives on another thread (the MIDI input's).
    std::atomic<bool> answered {false};
    std::thread midi([&] {
        EXPECT_TRUE(browser->SelectPresetLoadedByHardware(1, 5));
        answered = true;
    });
    PumpUntil([&] { return answered.load() && memory->GetCurrentItem() == Item(1, 5); });
    midi.join();
    EXPECT_EQ(memory->GetCurrentItem(), Item(1, 5));
    EXPECT_EQ(presetManager.loads.load(), 1);
    EXPECT_EQ(presetManager.loadsOffMessageThread.load(), 0);
    EXPECT_EQ(presetManager.GetCurrentPresetData().mId.mName, "Chosen");
    const auto sources = list.Signals("load-preset-source-changed");
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.back().second, 2) << "the memory view shows the selection";
    // A report whose controller has gone by the time it would run is dropped.
    std::thread late([&] { browser->SelectPresetLoadedByHardware(1, 5); });
    late.join();
    browser.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(presetManager.loads.load(), 1);
}

TEST_F(LibrarianTest, ASavedPresetReachesItsSlotOnlyWhenItWasSent)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnStoredSlot(2, 4));
    Korvane::JuceKorvaneLib::PresetDataId request;
    request.mName = "Saved";
    request.mSoundDesigner = "Ada";
    request.mType = "Pad";

    // The write runs on the edit buffer's writer; its answer comes on the message thread.
    std::vector<bool> answers;
    const auto answer = [&](bool asked) { answers.push_back(asked); };
    ASSERT_TRUE(browser->WriteSavedPresetToHardware(request, answer));
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    EXPECT_EQ(answers, std::vector<bool> {true});
    EXPECT_EQ(list.Signals("save-preset-requested"), (std::vector<std::pair<std::string, int>> {{"save-preset-requested", 2 * 96 + 4}}));

    // Memory Protect: nothing written, nothing asked of the view.
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    EXPECT_FALSE(browser->WriteSavedPresetToHardware(request, answer));
    browser->GetHardwarePresetIO()->SetMemoryProtected(false);
    // A synthesizer that stops answering: the transfer fails and the slot is not asked to store
    // the edit buffer.
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    EXPECT_TRUE(browser->WriteSavedPresetToHardware(request, answer));
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(answers, (std::vector<bool> {true, false}));
    EXPECT_EQ(list.Signals("save-preset-requested").size(), 1u);
}

// A save into the selected slot that does not reach the synthesizer is told to the user, not
// only logged, and the slot is not asked to store it: Memory Protect refuses it at once, a
// synthesizer that stops answering or refuses the packets fails its transfer. The next save goes.
TEST_F(LibrarianTest, ASaveThatDoesNotReachItsSlotIsToldToTheUser)
{
    const struct
    {
        const char* label;
        const char* fault; ///< null: Memory Protect on
        bool queued;
        int memoryProtectErrors;
        std::vector<bool> unwrittenSaves;
    } cases[] = {
        {"Memory Protect on", nullptr, false, 1, {}},
        {"the synthesizer stalls", "fault stall on", true, 0, {true}},
        {"the synthesizer refuses the packets", "fault nack 1000", true, 0, {false}},
    };
    ASSERT_NO_FATAL_FAILURE(OpenOnStoredSlot(2, 4));
    Korvane::JuceKorvaneLib::PresetDataId request;
    request.mName = "Saved";
    for (const auto& c : cases)
    {
        list.memoryProtectErrors = 0;
        list.unwrittenSaves.clear();
        std::vector<bool> answers;
        const auto answer = [&](bool asked) { answers.push_back(asked); };
        if (c.fault == nullptr)
            browser->GetHardwarePresetIO()->SetMemoryProtected(true);
        else
            ASSERT_EQ(synth.Command(c.fault), "ok") << c.label;
        EXPECT_EQ(browser->WriteSavedPresetToHardware(request, answer), c.queued) << c.label;
        ASSERT_TRUE(SettleEditBufferWrites(*browser)) << c.label;
        browser->GetHardwarePresetIO()->SetMemoryProtected(false);
        ASSERT_EQ(synth.Command("faults clear"), "ok") << c.label;
        EXPECT_EQ(answers, c.queued ? std::vector<bool> {false} : std::vector<bool> {}) << c.label;
        EXPECT_EQ(list.memoryProtectErrors, c.memoryProtectErrors) << c.label;
        EXPECT_EQ(list.unwrittenSaves, c.unwrittenSaves) << c.label;
        EXPECT_EQ(list.transferRunningErrors, 0) << c.label;
        EXPECT_TRUE(list.Signals("save-preset-requested").empty()) << c.label << ": the slot was asked to store it";
    }
    list.unwrittenSaves.clear();
    std::vector<bool> answers;
    ASSERT_TRUE(browser->WriteSavedPresetToHardware(request, [&](bool asked) { answers.push_back(asked); }));
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    EXPECT_EQ(answers, std::vector<bool> {true});
    EXPECT_TRUE(list.unwrittenSaves.empty());
    EXPECT_EQ(list.Signals("save-preset-requested").size(), 1u);
}

// Another transfer keeps the link to the synthesizer (the transfer lock) past the save's wait for
// it: nothing goes out, the slot is not asked to store the edit buffer, and the user is told that
// a transfer runs and the memory was not changed (the save is not sent later by itself: the edit
// buffer may hold another sound by then). Once the link is free, the save goes.
TEST_F(LibrarianTest, ASaveTheTransferLockKeepsBackTellsTheUserTheMemoryWasNotChanged)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnStoredSlot(2, 4));
    Korvane::JuceKorvaneLib::PresetDataId request;
    request.mName = "Saved";
    Korvane::SysexSettings shortWait = Korvane::GetSysexSettings();
    shortWait.transferLockWaitMs = 300;
    Korvane::SetSysexSettings(shortWait);
    std::vector<bool> answers;
    const auto answer = [&](bool asked) { answers.push_back(asked); };
    {
        HeldTransferLock other(std::chrono::seconds(60));
        ASSERT_TRUE(other.Held());
        ASSERT_TRUE(browser->WriteSavedPresetToHardware(request, answer));
        ASSERT_TRUE(SettleEditBufferWrites(*browser));
        EXPECT_FALSE(other.Released()) << "the lock was let go by its bound: the save could have run";
    }
    EXPECT_EQ(answers, std::vector<bool> {false});
    EXPECT_EQ(list.transferRunningErrors, 1) << "the user was not told why the slot was not written";
    EXPECT_TRUE(list.Signals("save-preset-requested").empty());

    ASSERT_TRUE(browser->WriteSavedPresetToHardware(request, answer));
    ASSERT_TRUE(SettleEditBufferWrites(*browser));
    EXPECT_EQ(answers, (std::vector<bool> {false, true}));
    EXPECT_EQ(list.transferRunningErrors, 1);
    EXPECT_EQ(list.Signals("save-preset-requested").size(), 1u);
}

namespace LibrarianProjectTests
{
/// Builds the two grids over the browser's controllers.
class MatrixBuilder : public SliderTest::Builder
{
public:
    MatrixBuilder(QuartonyxPresetBrowserController* browser, Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent* root)
        : Builder(&mFakePresets, root), mBrowser(browser)
    {
    }
    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        if (auto librarian = Korvane::QuartonyxEditor::CreateLibrarianComponent(node, title, GetShared(), mBrowser))
            return librarian;
        return Builder::CreateCustomComponent(node, title);
    }
    /// The layout's preset manager gets a browser of its own (the save form lists its packs).
    void GiveLayoutABrowser(const std::string& databasePath)
    {
        auto layoutBrowser = std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>(
            databasePath, std::vector<std::string> {"Quartonyx Connect"});
        layoutBrowser->Initialize(true, false, false);
        mFakePresets.SetPresetBrowserController(std::move(layoutBrowser));
    }

private:
    BuilderTest::FakePresets mFakePresets;
    QuartonyxPresetBrowserController* mBrowser;
};

/// The grids in a layout of their own: pins 20 × 14 every 24 × 18 pixels, from (20, 4).
class LibrarianMatrixTest : public LibrarianTest
{
protected:
    /// A grid of 96 pins, monostable buttons as the product's layout has them.
    static std::string Matrix(const std::string& element, const std::string& title, int x, int skipPin = -1)
    {
        std::string pins;
        for (int pin = 0; pin < QuartonyxMatrixViewBase::kPins; ++pin)
            if (pin != skipPin)
                pins += "<button title=\"" + QuartonyxMatrixViewBase::PinName(title, pin) + "\" x=\"" +
                        std::to_string(20 + 24 * (pin % 8)) + "\" y=\"" + std::to_string(4 + 18 * (pin / 8)) +
                        "\" w=\"20\" h=\"14\" monostable=\"1\"/>";
        return "<" + element + " title=\"" + title + "\" x=\"" + std::to_string(x) +
               "\" y=\"0\" w=\"220\" h=\"224\" pin-color=\"#30343C\" pin-hover-color=\"#50545C\" "
               "pin-selected-color=\"#E8A33D\" pin-current-color=\"#3D8BE8\" pin-current-hover-color=\"#5DA0F0\" "
               "pin-init-color=\"#202226\">" +
               pins + "</" + element + ">";
    }
    /// The message popup of the product's layout, with the checkbox of the questions.
    static std::string Popup()
    {
        return "<message-popup title=\"MessagePopup\" x=\"100\" y=\"100\" w=\"400\" h=\"140\" hide=\"1\">"
               "<smartcomponent title=\"MessagePopup Title\" x=\"16\" y=\"10\" w=\"368\" h=\"22\"/>"
               "<smartcomponent title=\"MessagePopup Message\" x=\"16\" y=\"38\" w=\"368\" h=\"36\"/>"
               "<button title=\"MessagePopup Checkbox\" x=\"16\" y=\"84\" w=\"16\" h=\"16\" toggle=\"1\"/>"
               "<smartcomponent title=\"MessagePopup Checkbox Text\" x=\"36\" y=\"84\" w=\"150\" h=\"16\"/>"
               "<button title=\"MessagePopup Buttons 1\" x=\"296\" y=\"104\" w=\"88\" h=\"26\" monostable=\"1\"/>"
               "<button title=\"MessagePopup Buttons 2\" x=\"200\" y=\"104\" w=\"88\" h=\"26\" monostable=\"1\"/>"
               "</message-popup>";
    }
    /// Eight page buttons of a controller in a row, the first on.
    static std::string PageButtons(const std::string& element, const std::string& prefix, int y)
    {
        std::string buttons;
        for (int page = 0; page < 8; ++page)
            buttons += "<" + element + " title=\"" + prefix + " " + std::to_string(page + 1) + "\" x=\"" +
                       std::to_string(10 + 60 * page) + "\" y=\"" + std::to_string(y) +
                       "\" w=\"56\" h=\"20\" page-index=\"" + std::to_string(page) + "\"/>";
        return buttons;
    }
    Korvane::JuceKorvaneLib::MessagePopup* ThePopup()
    {
        return dynamic_cast<Korvane::JuceKorvaneLib::MessagePopup*>(mRootView->GetChildComponent("MessagePopup", true));
    }
    /// The text of a popup child ("Title", "Message").
    std::string PopupText(const std::string& part)
    {
        auto* child = mRootView->GetChildComponent("MessagePopup " + part, true);
        return child != nullptr ? child->GetText() : std::string("<none>");
    }
    /// Clicks a button of the popup (0: "Ok"/"Retry", 1: "Cancel").
    /// Clicks button `button` of the open question; with `settle`, waits for what it started on
    /// the memory to end.
    void Answer(int button, bool settle = true)
    {
        auto* popup = ThePopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible()) << "no question is open";
        popup->OnButtonClicked(popup->GetButton(button));
        // What the answer started on the memory has ended (a write, then the read of the view).
        if (settle && memory != nullptr)
        {
            ASSERT_TRUE(SettleTransfers(*memory));
        }
    }
    int BuildGrids(const std::string& elements, const std::string& actions = {})
    {
        Korvane::JuceKorvaneLib::MessagePopup::Register();
        mRootView = std::make_unique<Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent>("root");
        mRootView->setSize(600, 400);
        mMatrixBuilder = std::make_unique<MatrixBuilder>(browser.get(), mRootView.get());
        if (mLayoutBrowser)
            mMatrixBuilder->GiveLayoutABrowser((mRoot / "db.db3").string());
        const int built = mMatrixBuilder->BuildUI(mFolder.Write(
            "gui.xml", BuilderTest::Layout("<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">" + elements + Popup() +
                                           "</components>" + (actions.empty() ? "" : "<actions>" + actions + "</actions>"))));
        return built;
    }
    template <class T>
    T* Grid(const std::string& title)
    {
        return dynamic_cast<T*>(mRootView->GetChildComponent(title, true));
    }
    void TearDown() override
    {
        mRootView.reset();
        mMatrixBuilder.reset();
        LibrarianTest::TearDown();
    }

    BuilderTest::TempFolder mFolder;
    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent> mRootView;
    std::unique_ptr<MatrixBuilder> mMatrixBuilder;
    bool mLayoutBrowser = false;
};
} // namespace LibrarianProjectTests

using LibrarianProjectTests::LibrarianMatrixTest;

TEST_F(LibrarianMatrixTest, TheMemoryGridShowsTheSimulatorsBankAndFollowsItsSelection)
{
    Store(0, 0, "Alpha");
    Store(0, 13, "Beta");
    Store(1, 95, "Omega");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0)), 0) << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetPinState(0).name, "Alpha");
    EXPECT_EQ(grid->GetPinState(13).name, "Beta");
    EXPECT_EQ(grid->GetPinState(1).normal, juce::Colour(0xFF202226)) << "an empty program has the init colour";
    EXPECT_EQ(grid->GetPinState(0).normal, juce::Colour(0xFF30343C));
    grid->SwitchPage(1);
    EXPECT_EQ(grid->GetPinState(95).name, "Omega");
    EXPECT_EQ(grid->GetPin(95)->getTitle(), "Omega");

    // A program loaded on the synthesizer becomes the grid's current pin.
    ASSERT_EQ(synth.Command("load 1 95"), "ok");
    std::thread midi([&] { browser->SelectPresetLoadedByHardware(1, 95); });
    PumpUntil([&] { return grid->GetPinState(95).normal == juce::Colour(0xFF3D8BE8); });
    midi.join();
    EXPECT_EQ(grid->GetPinState(95).normal, juce::Colour(0xFF3D8BE8));
    EXPECT_EQ(grid->GetPinState(95).hover, juce::Colour(0xFF5DA0F0));
    // Found by position: the bands around the pins.
    EXPECT_EQ(grid->PinAt({20 + 24 * 3 + 10, 4 + 18 * 5 + 7}), 5 * 8 + 3);
    EXPECT_EQ(grid->PinAt({20 + 24 * 3 + 21, 4 + 18 * 5 + 15}), 5 * 8 + 3) << "the gap belongs to the band";
    EXPECT_EQ(grid->PinAt({2, 2}), -1);
}

TEST_F(LibrarianMatrixTest, SelectionByClicksAndTheGridsSignals)
{
    OpenLibrary();
    MakeProject("Set");
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0)), 0) << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_NE(grid, nullptr);
    std::vector<int> counts;
    grid->SelectionChangedSignal().connect([&](int count) { counts.push_back(count); });
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    // The mouse reaches the pins themselves (the grid paints them; they draw no background).
    for (int pin : {0, 10, 95})
    {
        juce::Component* button = grid->GetPin(pin);
        ASSERT_NE(button, nullptr) << pin;
        const juce::Point<int> centre = grid->getLocalArea(button, button->getLocalBounds()).getCentre();
        EXPECT_EQ(grid->getComponentAt(centre), button) << pin;
    }

    grid->ClickPin(10, command);
    grid->ClickPin(14, shift);
    EXPECT_EQ(grid->GetSelection(), (std::set<int32_t> {11, 12, 13, 14, 15}));
    grid->ClickPin(12, command);
    EXPECT_EQ(grid->GetSelectionCount(), 4);
    // A plain click selects the slot in the project and clears the selection.
    grid->ClickPin(7, left);
    EXPECT_EQ(grid->GetSelectionCount(), 0);
    EXPECT_EQ(project->GetCurrentItem(), 8);
    EXPECT_EQ(counts, (std::vector<int> {1, 5, 4, 0}));
    EXPECT_EQ(grid->GetPinState(7).normal, juce::Colour(0xFF3D8BE8));
    // The layout's slots.
    grid->ClickPin(1, command);
    grid->ResetSelection();
    EXPECT_EQ(grid->GetSelectionCount(), 0);
    // A pin missing from the layout stops the loading.
    EXPECT_EQ(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Broken", 0, 42)), 0);
    EXPECT_NE(mMatrixBuilder->GetLastError().find("Broken Pin 5_2"), std::string::npos) << mMatrixBuilder->GetLastError();
}

TEST_F(LibrarianMatrixTest, DroppingTheGridsOwnSelectionMovesItInsideThePage)
{
    OpenLibrary();
    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("One", 1), Preset("Two", 2), Preset("Three", 3)}, "Set", Item(0, 0)));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0)), 0) << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_NE(grid, nullptr);
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    for (int pin : {0, 1, 2})
        grid->ClickPin(pin, command);
    grid->PresetsFromInternalSourceDropped(0, 1);
    // Two of the targets hold presets: the move waits for "Ok".
    EXPECT_EQ(PopupText("Title"), "Overwriting Presets");
    EXPECT_EQ(PopupText("Message"), "You will overwrite 3 Presets. Do you want to continue ?");
    EXPECT_EQ(At(0, 0).name, "One");
    Answer(0);
    EXPECT_TRUE(At(0, 0).placeholder);
    EXPECT_EQ(At(0, 1).name, "One");
    EXPECT_EQ(At(0, 2).name, "Two");
    EXPECT_EQ(At(0, 3).name, "Three");
    EXPECT_EQ(grid->GetSelection(), (std::set<int32_t> {2, 3, 4})) << "the selection follows the moved slots";
    EXPECT_EQ(grid->GetPinState(3).name, "Three");
    // The grid's selection dragged out reads the presets of the slots.
    const std::vector<PresetData> dragged = grid->GetDraggedPresets();
    ASSERT_EQ(dragged.size(), 3u);
    EXPECT_EQ(dragged[2].mId.mName, "Three");
}

TEST_F(LibrarianMatrixTest, AMemoryBankDroppedOnAProjectGridAndMemoryProtect)
{
    for (int slot = 0; slot < 4; ++slot)
        Store(0, slot, "Bank " + std::to_string(slot));
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Set");
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) +
                         Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 240)),
              0)
        << mMatrixBuilder->GetLastError();
    auto* memoryGrid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    auto* projectGrid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_TRUE(memoryGrid != nullptr && projectGrid != nullptr);
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    for (int pin : {0, 1, 2, 3})
        memoryGrid->ClickPin(pin, command);
    projectGrid->SwitchPage(1);
    // The dragged programs are received on the memory's worker; the drop lands once they came.
    juce::Component::SafePointer<QuartonyxProjectComponentMatrix> target(projectGrid);
    memoryGrid->WithDraggedPresets([target](std::vector<PresetData> presets) {
        if (target != nullptr)
            target->PresetsFromExternalSourceDropped(std::move(presets), 1, 10);
    });
    EXPECT_TRUE(memory->IsTransferRunning());
    ASSERT_TRUE(SettleTransfers(*memory));
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(At(1, 10 + slot).name, "Bank " + std::to_string(slot));
    EXPECT_EQ(projectGrid->GetPinState(12).name, "Bank 2");

    // Memory Protect: the drop onto the memory shows its message and writes nothing.
    const auto before = synth.Slot(0, 50);
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    for (int pin : {0, 1, 2, 3})
        memoryGrid->ClickPin(pin, command);
    projectGrid->ClickPin(10, command);
    memoryGrid->PresetsFromExternalSourceDropped(projectGrid->GetDraggedPresets(), 0, 50);
    EXPECT_EQ(list.memoryProtectErrors, 1);
    EXPECT_EQ(synth.Slot(0, 50).data, before.data);
    EXPECT_EQ(synth.Slot(0, 50).metadata, before.metadata);
}

TEST_F(LibrarianMatrixTest, AMemoryPageCopiedOntoAProjectPageByItsButtonsAndBack)
{
    for (int slot = 0; slot < 96; ++slot)
        Store(0, slot, "Bank " + std::to_string(slot));
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Copy");
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) +
                         Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 240) +
                         PageButtons(Korvane::QuartonyxEditor::HardwarePageButton::kElement, "Memory Page", 230) +
                         PageButtons(Korvane::QuartonyxEditor::ProjectPageButton::kElement, "Project Page", 260)),
              0)
        << mMatrixBuilder->GetLastError();
    using Korvane::QuartonyxEditor::PageButton;
    auto* memoryPage1 = dynamic_cast<PageButton*>(mRootView->GetChildComponent("Memory Page 1", true));
    auto* projectPage1 = dynamic_cast<PageButton*>(mRootView->GetChildComponent("Project Page 1", true));
    auto* projectPage2 = dynamic_cast<PageButton*>(mRootView->GetChildComponent("Project Page 2", true));
    auto* memoryGrid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    auto* projectGrid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_TRUE(memoryPage1 && projectPage1 && projectPage2 && memoryGrid && projectGrid);
    EXPECT_EQ(projectPage2->GetPageIndex(), 1);
    EXPECT_EQ(memoryGrid->GetPinState(0).name, "Bank 0") << "the memory grid shows page 1 with the simulator's names";
    EXPECT_EQ(memoryGrid->GetPinState(95).name, "Bank 95");
    projectPage2->PageSelectedSignal().connect([projectGrid](int page) { projectGrid->SwitchPage(page); });

    // Memory page 1 dropped onto project page 2: asked first, written on "Ok".
    const auto drop = [](PageButton* target, PageButton* source) {
        target->itemDropped(juce::DragAndDropTarget::SourceDetails(PageButton::kDragDescription, source, {5, 5}));
    };
    // A page goes into the memory on a thread of its own while the editor goes on.
    auto* memorySender = dynamic_cast<Korvane::QuartonyxEditor::HardwarePageButton*>(memoryPage1);
    ASSERT_NE(memorySender, nullptr);
    Korvane::QuartonyxEditor::ModalProgressBar progress;
    memory->SetProgressBar(&progress);
    const std::unique_ptr<Korvane::QuartonyxEditor::ModalProgressBar, std::function<void(void*)>> unset(
        &progress, [this](void*) { memory->SetProgressBar(nullptr); });
    std::string progressSeen;
    const auto waitUntilSent = [&] {
        PumpUntil([&] { return !memorySender->IsSendingPage(); });
        ASSERT_TRUE(SettleTransfers(*memory));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    };
    drop(projectPage2, memoryPage1);
    EXPECT_EQ(PopupText("Title"), PageButton::kCopyTitle);
    EXPECT_EQ(PopupText("Message"), PageButton::kCopyMessage);
    EXPECT_TRUE(At(1, 0).placeholder) << "nothing before the answer";
    Answer(0);
    for (int slot = 0; slot < 96; ++slot)
    {
        ASSERT_EQ(At(1, slot).name, "Bank " + std::to_string(slot));
        const std::vector<uint8_t> data = DataOfFile(At(1, slot).filePath);
        const auto stored = synth.Slot(0, slot).data;
        ASSERT_TRUE(std::equal(data.begin(), data.end(), stored.begin())) << slot;
    }
    projectPage2->SetToggleState(true);
    EXPECT_EQ(projectGrid->GetCurrentPage(), 1u);
    EXPECT_EQ(projectGrid->GetPinState(42).name, "Bank 42");
    projectPage1->SetToggleState(true);
    EXPECT_FALSE(projectPage2->GetToggleState()) << "one page button of a controller is on";

    // Sending the project's page back over a changed bank leaves the memory as it was.
    std::vector<Korvane::Simulator::PresetSlot> before;
    for (int slot = 0; slot < 96; ++slot)
        before.push_back(synth.Slot(0, slot));
    for (int slot = 0; slot < 96; slot += 7)
        Store(0, slot, "Changed");
    drop(memoryPage1, projectPage2);
    Answer(1);
    EXPECT_NE(synth.Slot(0, 7).metadata, before[7].metadata) << "Cancel copies nothing";
    drop(memoryPage1, projectPage2);
    Answer(0, false);
    EXPECT_TRUE(memorySender->IsSendingPage()) << "the answer returns while the page is being sent";
    PumpUntil([&] {
        if (progress.isVisible())
            progressSeen = progress.GetText();
        return !progressSeen.empty();
    });
    EXPECT_EQ(progressSeen.rfind("Sending presets to Quartonyx : ", 0), 0u) << progressSeen;
    waitUntilSent();
    // The bar is hidden by a message the transfer's end posts.
    PumpUntil([&] { return !progress.isVisible(); });
    EXPECT_FALSE(progress.isVisible()) << "the progress goes once the page is in";
    for (int slot = 0; slot < 96; ++slot)
    {
        ASSERT_EQ(synth.Slot(0, slot).data, before[static_cast<size_t>(slot)].data) << slot;
        ASSERT_EQ(synth.Slot(0, slot).metadata, before[static_cast<size_t>(slot)].metadata) << slot;
    }

    // A page with a preset file that cannot be read copies nothing: the target keeps its page.
    const std::string lost = At(1, 40).filePath;
    ASSERT_TRUE(fs::remove(lost));
    drop(memoryPage1, projectPage2);
    Answer(0);
    waitUntilSent();
    for (int slot = 0; slot < 96; ++slot)
        ASSERT_EQ(synth.Slot(0, slot).data, before[static_cast<size_t>(slot)].data) << slot;
    project->AddDraggedPresets({Preset("Bank 40", 40)}, "Copy", Item(1, 40));

    // Memory Protect on: the drop shows the Memory Protect popup and the memory stays.
    QuartonyxHardwareComponentList shown;
    shown.FindPopups(mRootView.get());
    memory->SetHardwareList(&shown);
    for (int slot = 0; slot < 96; slot += 5)
        ASSERT_TRUE(project->AddDraggedPresets({Preset("Other", slot)}, "Copy", Item(1, slot)));
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    drop(memoryPage1, projectPage2);
    Answer(0);
    waitUntilSent();
    EXPECT_TRUE(ThePopup()->isVisible());
    EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kMemoryProtectTitle);
    EXPECT_EQ(PopupText("Message"), QuartonyxHardwareComponentList::kMemoryProtectMessage);
    for (int slot = 0; slot < 96; ++slot)
        ASSERT_EQ(synth.Slot(0, slot).data, before[static_cast<size_t>(slot)].data) << slot;
    memory->SetHardwareList(&list);
}

TEST_F(LibrarianMatrixTest, TheMemoryAsksItsQuestionsOnTheMessagePopup)
{
    Store(3, 10, "Kept");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0)), 0) << mMatrixBuilder->GetLastError();
    QuartonyxHardwareComponentList shown;
    shown.FindPopups(mRootView.get());
    shown.SetPreferences(browser.get());
    memory->SetHardwareList(&shown);
    memory->SetTwelveVoiceDevice(false);
    PresetData twelve = Preset("Twelve", 12);
    twelve.mId.mHardwareVersion = 1;
    const auto kept = synth.Slot(3, 10).data;

    // "Cancel", and a popup closed without an answer, write nothing.
    memory->InsertPresets({twelve}, "Quartonyx", Item(3, 10));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kQX12Title);
    EXPECT_EQ(PopupText("Message"), QuartonyxHardwareComponentList::kQX12Message);
    Answer(1);
    EXPECT_EQ(synth.Slot(3, 10).data, kept);
    memory->InsertPresets({twelve}, "Quartonyx", Item(3, 10));
    ASSERT_TRUE(SettleTransfers(*memory));
    ThePopup()->Close();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(synth.Slot(3, 10).data, kept) << "closing is no confirmation";
    // "Ok" with "Do not warn me again": written, and the next one goes without a question.
    memory->InsertPresets({twelve}, "Quartonyx", Item(3, 10));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(ThePopup()->GetCheckbox(), nullptr);
    ThePopup()->GetCheckbox()->SetToggleState(true);
    Answer(0);
    EXPECT_NE(synth.Slot(3, 10).data, kept);
    EXPECT_EQ(browser->GetPreference(QuartonyxHardwareComponentList::kWarnAboutQX12Preset), std::optional<float>(0.0f));
    memory->InsertPresets({Preset("Again", 5)}, "Quartonyx", Item(3, 11));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_FALSE(ThePopup()->isVisible());

    // The list's slots show the memory (read once while shown) and nothing.
    shown.SetPlaylistController(memory);
    shown.UnloadPresetsList();
    EXPECT_TRUE(memory->GetCurrentPlaylistName().empty());
    shown.UnloadPresetsList();
    shown.LoadPresetsList();
    EXPECT_EQ(memory->GetCurrentPlaylistName(), QuartonyxHardwareComponentList::kMemoryName);
    ASSERT_TRUE(SettleTransfers(*memory)) << "the first load's read ends";
    const int blocks = synth.core->GetStats().blocksSent;
    shown.LoadPresetsList();
    EXPECT_EQ(synth.core->GetStats().blocksSent, blocks) << "a second load reads nothing";

    // Memory Protect: the message, nothing written.
    const auto slot12 = synth.Slot(3, 12).data;
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    memory->InsertPresets({Preset("Refused", 6)}, "Quartonyx", Item(3, 12));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_TRUE(ThePopup()->isVisible());
    EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kMemoryProtectTitle);
    EXPECT_EQ(synth.Slot(3, 12).data, slot12);
    memory->SetHardwareList(&list);
}

namespace LibrarianProjectTests
{
/// A drag out of the Library's results: the presets it carries, read at the drop.
class LibraryDragSource : public juce::Component, public Korvane::JuceKorvaneLib::IPresetDragSource
{
public:
    explicit LibraryDragSource(std::vector<PresetData> presets) : mPresets(std::move(presets)) {}
    std::vector<PresetData> GetDraggedPresets() override { return mPresets; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPresets.size()); }

private:
    std::vector<PresetData> mPresets;
};
} // namespace LibrarianProjectTests

// A read of the memory that stopped leaves the programs after it unread: the grid does not know
// what they hold, so whatever would land on one of them asks first, as it does over a program in
// use, and "Cancel" leaves the synthesizer's program as it was.
TEST_F(LibrarianMatrixTest, ADropOntoAProgramThatWasNeverReadAsksFirst)
{
    Store(0, 0, "Moving");
    Store(0, 20, "Unseen");
    OpenLibrary();
    // Each metadata read is three chunks: the read ends at program 11 of bank 1.
    synth.core->ResetLink();
    ASSERT_EQ(synth.Command("fault unplug-after " + std::to_string(3 * 10 + 1)), "ok");
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    synth.core->ResetLink();
    ASSERT_EQ(memory->GetPresetOfItem(Item(0, 0)).name, "Moving");
    ASSERT_TRUE(memory->GetPresetOfItem(Item(0, 20)).placeholder);
    ASSERT_EQ(memory->GetPresetOfItem(Item(0, 20)).name, "") << "the program was read after all";
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0)), 0)
        << mMatrixBuilder->GetLastError();
    auto* memoryGrid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    ASSERT_NE(memoryGrid, nullptr);
    memoryGrid->SetPreferences(browser.get());
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    const auto unseen = synth.Slot(0, 20);
    const struct
    {
        const char* what;
        std::function<void()> drop;
    } cases[] = {
        {"a slot of the grid moved onto it", [&] {
             memoryGrid->ClickPin(0, command);
             memoryGrid->PresetsFromInternalSourceDropped(0, 20);
         }},
        {"a preset of the library dropped onto it",
         [&] { memoryGrid->PresetsFromExternalSourceDropped({Preset("From Library", 3)}, 0, 20); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.drop();
        EXPECT_EQ(PopupText("Title"), "Overwriting Preset");
        EXPECT_EQ(PopupText("Message"), "You will overwrite 1 Preset. Do you want to continue ?");
        Answer(1);
        ASSERT_TRUE(SettleTransfers(*memory));
        memoryGrid->ResetSelection();
        EXPECT_EQ(synth.Slot(0, 20).metadata, unseen.metadata) << "the unread program was written over";
        EXPECT_EQ(synth.Slot(0, 20).data, unseen.data);
    }
    EXPECT_EQ(memory->GetPresetOfItem(Item(0, 0)).name, "Moving");
}

// Whatever lands on a slot of the memory grid, the grid shows it there once the write into the
// synthesizer has ended: the preset's name and the filled colour, the page not opened again.
TEST_F(LibrarianMatrixTest, TheMemoryGridShowsADroppedPresetOnceItsWriteHasEnded)
{
    Store(0, 0, "Moving");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("From Project", 4)}, "Set", Item(0, 0)));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) +
                         Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 240)),
              0)
        << mMatrixBuilder->GetLastError();
    auto* memoryGrid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    auto* projectGrid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_TRUE(memoryGrid != nullptr && projectGrid != nullptr);
    // The memory's questions on the GUI's popup, answered later by a click.
    QuartonyxHardwareComponentList shown;
    shown.FindPopups(mRootView.get());
    memory->SetHardwareList(&shown);
    const std::unique_ptr<QuartonyxHardwareComponentList, std::function<void(void*)>> unset(
        &shown, [this](void*) { memory->SetHardwareList(&list); });
    memory->SetTwelveVoiceDevice(false);

    LibrarianProjectTests::LibraryDragSource library({Preset("From Library", 3)});
    PresetData twelve = Preset("Twelve Voices", 12);
    twelve.mId.mHardwareVersion = 1;
    LibrarianProjectTests::LibraryDragSource twelveVoices({twelve});
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    const auto dropOnto = [&](juce::Component* source, int pin) {
        const juce::Point<int> centre(20 + 24 * (pin % 8) + 10, 4 + 18 * (pin / 8) + 7);
        memoryGrid->itemDropped(juce::DragAndDropTarget::SourceDetails("Presets", source, centre));
    };
    const struct
    {
        const char* what;
        std::function<void()> drop;
        bool asks; ///< the 12-voice question comes first, answered "Ok"
        int pin;
        const char* name;
    } cases[] = {
        {"a preset of the Library", [&] { dropOnto(&library, 2); }, false, 2, "From Library"},
        {"a slot of a project", [&] {
             projectGrid->ClickPin(0, command);
             dropOnto(projectGrid, 3);
         }, false, 3, "From Project"},
        {"a 12-voice preset after its question", [&] { dropOnto(&twelveVoices, 4); }, true, 4, "Twelve Voices"},
        {"a slot of the grid moved", [&] {
             memoryGrid->ClickPin(0, command);
             dropOnto(memoryGrid, 5);
         }, false, 5, "Moving"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(memoryGrid->GetPinState(c.pin).name, "Init");
        c.drop();
        if (c.asks)
        {
            EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kQX12Title);
            Answer(0);
        }
        ASSERT_TRUE(SettleTransfers(*memory));
        EXPECT_EQ(memoryGrid->GetPinState(c.pin).name, c.name);
        EXPECT_EQ(memoryGrid->GetPinState(c.pin).normal, juce::Colour(0xFF30343C)) << "the colour of a filled slot";
        EXPECT_EQ(memory->GetPresetOfItem(Item(0, c.pin)).name, c.name) << "the memory view holds what was written";
    }
    EXPECT_EQ(memoryGrid->GetPinState(0).name, "Init") << "the moved slot's source is empty";
    memoryGrid->ResetSelection();
    EXPECT_EQ(memoryGrid->GetPinState(0).normal, juce::Colour(0xFF202226));
}

TEST_F(LibrarianMatrixTest, InitAndOverwriteQuestionsOfTheGrid)
{
    OpenLibrary();
    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("A", 1), Preset("B", 2), Preset("C", 3), Preset("D", 4)}, "Set", Item(0, 0)));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0)), 0) << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_NE(grid, nullptr);
    grid->SetPreferences(browser.get());
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);

    grid->ClickPin(3, command);
    grid->InitCurrentSelection();
    EXPECT_EQ(PopupText("Title"), "Init preset");
    EXPECT_EQ(PopupText("Message"), "Are you sure you want to init 1 Preset ?");
    Answer(1);
    EXPECT_EQ(At(0, 3).name, "D") << "Cancel keeps the slot";
    grid->ClickPin(2, command);
    grid->InitCurrentSelection();
    EXPECT_EQ(PopupText("Message"), "Are you sure you want to init 2 Presets ?");
    Answer(0);
    EXPECT_TRUE(At(0, 2).placeholder);
    EXPECT_TRUE(At(0, 3).placeholder);

    // A drop onto empty slots writes at once; onto a slot in use it asks, in the singular.
    grid->PresetsFromExternalSourceDropped({Preset("E", 5)}, 0, 2);
    EXPECT_EQ(At(0, 2).name, "E");
    EXPECT_FALSE(ThePopup()->isVisible());
    grid->PresetsFromExternalSourceDropped({Preset("F", 6)}, 0, 0);
    EXPECT_EQ(PopupText("Title"), "Overwriting Preset");
    EXPECT_EQ(PopupText("Message"), "You will overwrite 1 Preset. Do you want to continue ?");
    // The answer writes into the project and slot of the drop, whatever is current by then.
    MakeProject("Other");
    ThePopup()->GetCheckbox()->SetToggleState(true);
    Answer(0);
    ASSERT_TRUE(project->SetPlaylist("Set"));
    EXPECT_EQ(At(0, 0).name, "F");
    // "Don't show this again": the next overwriting drop goes without a question.
    grid->PresetsFromExternalSourceDropped({Preset("G", 7)}, 0, 1);
    EXPECT_FALSE(ThePopup()->isVisible());
    EXPECT_EQ(At(0, 1).name, "G");
}

TEST(LibrarianSlotMenu, EntriesCountAndEnableAsTheSelectionAllows)
{
    using Korvane::QuartonyxEditor::QuartonyxBrowserPopupMenuHelper;
    EXPECT_EQ(QuartonyxBrowserPopupMenuHelper::FormatPresetCount(1), "(1 preset)");
    EXPECT_EQ(QuartonyxBrowserPopupMenuHelper::FormatPresetCount(0), "(0 presets)");
    EXPECT_EQ(QuartonyxBrowserPopupMenuHelper::FormatPresetCount(3), "(3 presets)");
    struct Case
    {
        int selected, first, copied;
        std::vector<std::pair<std::string, bool>> entries;
    };
    const std::vector<Case> cases = {
        {1, 95, 2, {{"Copy (1 preset)", true}, {"Paste (2 presets)", false}, {"Init (1 preset)", true}, {"Save Preset As", true}, {"Save Current Preset Here", true}}},
        {1, 94, 2, {{"Copy (1 preset)", true}, {"Paste (2 presets)", true}, {"Init (1 preset)", true}, {"Save Preset As", true}, {"Save Current Preset Here", true}}},
        {0, 0, 0, {{"Copy (0 presets)", false}, {"Paste (0 presets)", false}, {"Init (0 presets)", true}, {"Save Preset As", false}, {"Save Current Preset Here", false}}},
        {2, 0, 3, {{"Copy (2 presets)", true}, {"Paste (3 presets)", true}, {"Init (2 presets)", true}, {"Save Preset As", false}, {"Save Current Preset Here", false}}},
    };
    for (const Case& c : cases)
    {
        juce::PopupMenu menu = QuartonyxBrowserPopupMenuHelper::BuildPresetMenu(c.selected, c.first, c.copied, true);
        std::vector<std::pair<std::string, bool>> entries;
        int separators = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            if (it.getItem().isSeparator)
                ++separators;
            else
                entries.emplace_back(it.getItem().text.toStdString(), it.getItem().isEnabled);
        }
        EXPECT_EQ(entries, c.entries) << c.selected << " at " << c.first << ", " << c.copied << " copied";
        EXPECT_EQ(separators, 1);
    }
}

TEST_F(LibrarianMatrixTest, NewProjectsAndTheProjectSentToTheMemoryAfterItsQuestion)
{
    Store(0, 0, "Kept");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0) +
                         "<quartonyx-new-playlist-button title=\"New\" x=\"300\" y=\"300\" w=\"80\" h=\"20\"/>"),
              0)
        << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    auto* create = dynamic_cast<Korvane::QuartonyxEditor::QuartonyxNewPlaylistButton*>(mRootView->GetChildComponent("New", true));
    ASSERT_TRUE(grid != nullptr && create != nullptr);
    // No project chosen yet: the send says so at once, reads and writes nothing.
    ASSERT_EQ(project->GetCurrentPlaylistName(), "");
    const auto untouched = synth.Slot(0, 0);
    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(ThePopup()->isVisible()) << "a send without a project said nothing";
    EXPECT_EQ(PopupText("Title"), LibrarianTexts::kSendTitle);
    EXPECT_EQ(PopupText("Message"), LibrarianTexts::kSendNoProject);
    EXPECT_FALSE(memory->IsTransferRunning());
    Answer(0);
    EXPECT_EQ(synth.Slot(0, 0).metadata, untouched.metadata);
    // A taken name is made unique, and the new project becomes current.
    ASSERT_TRUE(create->MakeProject("New Project", {}));
    ASSERT_TRUE(create->MakeProject("New Project", {}));
    EXPECT_EQ(project->GetCurrentPlaylistName(), "New Project (1)");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Sent", 3)}, "New Project (1)", Item(0, 0)));

    const auto kept = synth.Slot(0, 0);
    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(SettleTransfers(*memory)) << "the memory is read before the question";
    EXPECT_EQ(PopupText("Title"), LibrarianTexts::kSendTitle);
    EXPECT_EQ(PopupText("Message"), LibrarianTexts::kSendMessage);
    Answer(1);
    EXPECT_EQ(synth.Slot(0, 0).metadata, kept.metadata) << "Cancel sends nothing";
    // Memory Protect: its own message, no "aborted" one, the memory as it was.
    QuartonyxHardwareComponentList shown;
    shown.FindPopups(mRootView.get());
    memory->SetHardwareList(&shown);
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(SettleTransfers(*memory));
    Answer(0);
    EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kMemoryProtectTitle);
    EXPECT_EQ(synth.Slot(0, 0).metadata, kept.metadata);
    memory->SetHardwareList(&list);
}

TEST_F(LibrarianMatrixTest, TheSendAsksAboutWhatTheSynthesizerHoldsWhenItIsAsked)
{
    // The memory view is read with one program; then the user stores another on the
    // synthesizer itself (Bank 3 A1), which the project leaves empty.
    Store(0, 0, "Kept");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Sent", 3)}, "Set", Item(0, 0)));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0)), 0) << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_NE(grid, nullptr);
    Store(2, 0, "Stored Later");
    const auto later = synth.Slot(2, 0);
    ASSERT_TRUE(memory->GetPresetOfItem(Item(2, 0)).placeholder) << "the view has not seen it yet";

    grid->SendCurrentPlaylistToHardware();
    EXPECT_FALSE(ThePopup()->isVisible()) << "asked before the memory was read";
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_TRUE(ThePopup()->isVisible());
    const std::string question = PopupText("Message");
    EXPECT_NE(question.find("1 program of the Quartonyx will be erased"), std::string::npos) << question;
    EXPECT_NE(question.find(": Bank 3 A1."), std::string::npos) << question;
    EXPECT_EQ(memory->GetPresetOfItem(Item(2, 0)).name, "Stored Later") << "the view shows the read too";
    Answer(1);
    EXPECT_EQ(synth.Slot(2, 0).metadata, later.metadata) << "Cancel erases nothing";

    // While another transfer runs nothing is read nor asked: the popup says so.
    ASSERT_TRUE(memory->ReadMemoryAgain({}));
    grid->SendCurrentPlaylistToHardware();
    EXPECT_EQ(PopupText("Message"), LibrarianTexts::kSendBusy);
    Answer(0);
    EXPECT_EQ(synth.Slot(2, 0).metadata, later.metadata);

    // A memory that cannot be read is not asked about nor sent to: the memory view says that its
    // read failed (with its "Retry"), and no question follows.
    QuartonyxHardwareComponentList shown;
    shown.FindPopups(mRootView.get());
    memory->SetHardwareList(&shown);
    ASSERT_EQ(synth.Command("fault stall on"), "ok");
    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_EQ(synth.Command("fault stall off"), "ok");
    EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kLoadFailedTitle);
    Answer(1, false);
    EXPECT_FALSE(ThePopup()->isVisible());
    EXPECT_EQ(synth.Slot(2, 0).metadata, later.metadata);
    memory->SetHardwareList(&list);
}

// The memory view's failures share one popup: when the memory's read and a slot's load fail close
// together, whichever comes first is shown, the other once it is closed, and the read's "Retry"
// still reads again. Neither replaces the other, in either order.
TEST_F(LibrarianMatrixTest, TheMemorysReadAndASlotsLoadFailingTogetherAreEachTold)
{
    ASSERT_NE(BuildGrids(""), 0) << mMatrixBuilder->GetLastError();
    const std::string readFailed = "Click Retry to try again.";
    const std::string loadFailed = QuartonyxHardwareComponentList::kUnansweredLoadMessage;
    // Whether the popup shows the message that begins with `start`, the posted turns run meanwhile.
    const auto shows = [this](const std::string& start) {
        const auto showing = [&] { return ThePopup()->isVisible() && PopupText("Message").rfind(start, 0) == 0; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!showing() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return showing();
    };
    for (const bool readFirst : {true, false})
    {
        SCOPED_TRACE(readFirst ? "the read failed first" : "the slot's load failed first");
        QuartonyxHardwareComponentList shown;
        shown.FindPopups(mRootView.get());
        int retries = 0;
        const auto readFails = [&] {
            shown.ShowPresetLoadFailedPopup(true, Korvane::QuartonyxEditor::Utils::InstanceState::ActiveConnected,
                                            [&retries] { ++retries; });
        };
        const auto loadFails = [&] { shown.ShowUnansweredLoadError(true); };
        readFirst ? readFails() : loadFails();
        readFirst ? loadFails() : readFails();

        ASSERT_TRUE(shows(readFirst ? readFailed : loadFailed)) << PopupText("Message");
        EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kLoadFailedTitle);
        EXPECT_EQ(shown.CountWaitingMessages(), 1u);
        // The read's popup answered "Retry" (button 0), the load's "Ok" (button 0).
        Answer(0, false);
        ASSERT_TRUE(shows(readFirst ? loadFailed : readFailed)) << "the second failure was never told";
        EXPECT_EQ(PopupText("Title"), QuartonyxHardwareComponentList::kLoadFailedTitle);
        EXPECT_EQ(shown.CountWaitingMessages(), 0u);
        EXPECT_EQ(retries, readFirst ? 1 : 0);
        Answer(0, false);
        EXPECT_FALSE(ThePopup()->isVisible());
        EXPECT_EQ(retries, 1) << "the read's Retry reads again";
    }
}

// A program stored on the synthesizer while the send's question is open is not erased by its Ok:
// the memory is read again at Ok and, as what the send would erase changed, the question is asked
// again, naming it. Ok on a question whose memory did not change sends.
TEST_F(LibrarianMatrixTest, TheSendAsksAgainWhenAProgramIsStoredWhileItsQuestionIsOpen)
{
    Store(0, 0, "Kept");
    const auto kept = synth.Slot(0, 0);
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Sent", 3)}, "Set", Item(0, 0)));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0)), 0) << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    ASSERT_NE(grid, nullptr);

    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_TRUE(ThePopup()->isVisible());
    EXPECT_EQ(PopupText("Message"), LibrarianTexts::kSendMessage) << "nothing is erased yet";
    // While the question is open the user stores a program on the synthesizer (Bank 3 A1), which
    // the project leaves empty.
    Store(2, 0, "Stored While Asked");
    const auto stored = synth.Slot(2, 0);
    Answer(0);
    ASSERT_TRUE(ThePopup()->isVisible()) << "Ok sent without looking at the memory again";
    const std::string again = PopupText("Message");
    EXPECT_NE(again.find("1 program of the Quartonyx will be erased"), std::string::npos) << again;
    EXPECT_NE(again.find(": Bank 3 A1."), std::string::npos) << again;
    EXPECT_EQ(synth.Slot(2, 0).metadata, stored.metadata) << "the stored program was erased";
    Answer(1);
    EXPECT_EQ(synth.Slot(2, 0).metadata, stored.metadata) << "Cancel erases nothing";

    // Asked with what the memory holds, and nothing changed meanwhile: Ok sends.
    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(PopupText("Message").find(": Bank 3 A1."), std::string::npos);
    Answer(0);
    EXPECT_FALSE(ThePopup()->isVisible()) << "asked again though nothing changed: " << PopupText("Message");
    EXPECT_NE(synth.Slot(2, 0).metadata, stored.metadata) << "the send did not go";
    EXPECT_NE(synth.Slot(0, 0).metadata, kept.metadata) << "the project's program was not written";
}

namespace LibrarianProjectTests
{
/// How the instance stops reaching the synthesizer, and what its memory actions then tell. The
/// memory's own copy of the state follows only while its view is built: a view built after the
/// change keeps the copy it had (`memoryState`).
struct Unreachable
{
    Utils::InstanceState state;
    Utils::InstanceState memoryState;
    const char* told;
};

/// The memory actions of an instance that does not reach the synthesizer: unplugged, or inactive
/// beside the instance that holds it (whose memory it must not call disconnected).
class LibrarianUnreachableTest : public LibrarianMatrixTest, public ::testing::WithParamInterface<Unreachable>
{
};
} // namespace LibrarianProjectTests
using LibrarianProjectTests::LibrarianUnreachableTest;
using LibrarianProjectTests::Unreachable;

INSTANTIATE_TEST_SUITE_P(
    States, LibrarianUnreachableTest,
    ::testing::Values(Unreachable {Utils::InstanceState::ActiveDisconnected, Utils::InstanceState::ActiveDisconnected,
                                   QuartonyxHardwareController::kDisconnectedMessage},
                      Unreachable {Utils::InstanceState::Inactive, Utils::InstanceState::Inactive,
                                   QuartonyxHardwareController::kInactiveMessage},
                      // The standalone program's instance, active from its start, its view built later.
                      Unreachable {Utils::InstanceState::ActiveDisconnected, Utils::InstanceState::Inactive,
                                   QuartonyxHardwareController::kDisconnectedMessage}));

TEST_P(LibrarianUnreachableTest, WithoutASynthesizerTheMemoryActionsSaySoBeforeAnyQuestion)
{
    using Korvane::QuartonyxEditor::QuartonyxPlaylistsMenu;
    OpenLibrary();
    presetManager.viewsBrowser = browser.get();
    MakeProject("Mine");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Sent", 3)}, "Mine", Item(0, 0)));
    const std::string menuElement = std::string("<") + QuartonyxPlaylistsMenu::kElement +
                                    " title=\"Projects\" x=\"0\" y=\"230\" w=\"200\" h=\"100\" item-h=\"20\" "
                                    "button-x=\"150\" button-y=\"2\" button-w=\"40\" button-h=\"16\"/>";
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0) + menuElement +
                         "<quartonyx-new-playlist-button title=\"New\" x=\"300\" y=\"300\" w=\"80\" h=\"20\"/>"),
              0)
        << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    auto* menu = Grid<QuartonyxPlaylistsMenu>("Projects");
    auto* create = dynamic_cast<Korvane::QuartonyxEditor::QuartonyxNewPlaylistButton*>(mRootView->GetChildComponent("New", true));
    ASSERT_TRUE(grid != nullptr && menu != nullptr && create != nullptr);
    const auto saysDisconnected = [this](const std::string& title) {
        EXPECT_TRUE(ThePopup()->isVisible());
        EXPECT_EQ(PopupText("Title"), title);
        EXPECT_EQ(PopupText("Message"), GetParam().told);
        Answer(0, false);
    };
    const auto disconnect = [this] {
        memory->InstanceStateChanged(GetParam().memoryState);
        browser->SetInstanceState(GetParam().state);
        browser->GetHardwarePresetIO()->Unsubscribe();
        ASSERT_FALSE(memory->IsSynthesizerReachable());
    };

    // The synthesizer goes between the question and "Ok": nothing was written, and no partial
    // write is told.
    const auto kept = synth.Slot(0, 0);
    grid->SendCurrentPlaylistToHardware();
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(PopupText("Title"), LibrarianTexts::kSendTitle);
    EXPECT_EQ(PopupText("Message").rfind("The Quartonyx internal presets will be overwritten", 0), 0u)
        << PopupText("Message");
    disconnect();
    Answer(0, false);
    saysDisconnected(LibrarianTexts::kSendTitle);
    EXPECT_EQ(synth.Slot(0, 0).metadata, kept.metadata);

    // With no synthesizer the memory is not read: the view shows it unread.
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    // A project from the memory: refused before its name is asked, no project made.
    for (const auto& ask : std::vector<std::function<void()>> {[create] { create->NewPlaylistFromHardware(); },
                                                                [menu] { menu->NewPlaylistFromHardware(); }})
    {
        ask();
        saysDisconnected("Error");
        EXPECT_EQ(project->GetCurrentPlaylistName(), "Mine");
    }
    std::string made = "From Memory";
    EXPECT_FALSE(memory->TransferAllPresetsToPlaylists(made));
    EXPECT_FALSE(project->PlaylistExists("From Memory"));
    EXPECT_FALSE(project->PlaylistExists("New Project"));
    EXPECT_EQ(project->GetCurrentPlaylistName(), "Mine");

    // The send: no question about programs no one can reach.
    grid->SendCurrentPlaylistToHardware();
    saysDisconnected(LibrarianTexts::kSendTitle);
    EXPECT_FALSE(memory->TransferAllPresetsFromPlaylists(project));
    EXPECT_EQ(memory->GetLastError(), GetParam().told);
    EXPECT_FALSE(memory->IsTransferRunning());
}

// The memory grid of an instance that does not hold the synthesizer shows why its memory is not
// there and how to take the synthesizer, in place of blank slots; unplugged it shows the memory
// view as it was; once the instance holds the synthesizer again the slots show.
TEST_P(LibrarianUnreachableTest, TheMemoryGridSaysWhyItShowsNoMemory)
{
    Store(0, 95, "To");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0)), 0)
        << mMatrixBuilder->GetLastError();
    auto* grid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    ASSERT_NE(grid, nullptr);
    // Pin 95 below its name (and below the grid's text): the pin's own colour, or the veil over it.
    const auto pinPixel = [grid] { return grid->createComponentSnapshot(grid->getLocalBounds()).getPixelAt(198, 213); };
    ASSERT_EQ(grid->GetUnavailableText(), "");
    ASSERT_EQ(pinPixel(), juce::Colour(0xFF30343C));

    memory->InstanceStateChanged(GetParam().memoryState);
    browser->SetInstanceState(GetParam().state);
    browser->GetHardwarePresetIO()->Unsubscribe();
    const bool inactive = std::string(GetParam().told) == QuartonyxHardwareController::kInactiveMessage;
    EXPECT_EQ(grid->GetUnavailableText(), inactive ? QuartonyxHardwareController::kInactiveMemoryText : "");
    if (inactive)
        EXPECT_NE(pinPixel(), juce::Colour(0xFF30343C)) << "the slots show under the text";
    else
        EXPECT_EQ(pinPixel(), juce::Colour(0xFF30343C));

    browser->GetHardwarePresetIO()->Subscribe();
    memory->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    browser->SetInstanceState(Utils::InstanceState::ActiveConnected);
    EXPECT_EQ(grid->GetUnavailableText(), "");
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(pinPixel(), juce::Colour(0xFF30343C));
}

namespace
{
/// A progress bar that runs `onText` with each text it is given.
class HookedProgressBar : public Korvane::QuartonyxEditor::ModalProgressBar
{
public:
    void SetProgress(bool visible, const std::string& text, float value) override
    {
        ModalProgressBar::SetProgress(visible, text, value);
        if (visible && onText)
            onText(text);
    }
    std::function<void(const std::string&)> onText;
};
} // namespace

// "New Project From Memory" (the button's answer) cut short: by a synthesizer silent from the
// start, or one that stops answering once the copy is under way. A copy that read nothing leaves
// no project behind and the project shown before is shown again; one that read programs keeps
// them in its project; either way the user is told, in the "Error" popup.
TEST_F(LibrarianMatrixTest, ACopyOfTheMemoryCutShortSaysSoAndLeavesNoEmptyProject)
{
    Store(0, 0, "Kept");
    OpenLibrary();
    presetManager.viewsBrowser = browser.get();
    MakeProject("Mine");
    ASSERT_NE(BuildGrids("<quartonyx-new-playlist-button title=\"New\" x=\"300\" y=\"300\" w=\"80\" h=\"20\"/>"), 0)
        << mMatrixBuilder->GetLastError();
    auto* create = dynamic_cast<Korvane::QuartonyxEditor::QuartonyxNewPlaylistButton*>(mRootView->GetChildComponent("New", true));
    ASSERT_NE(create, nullptr);
    HookedProgressBar progress;
    memory->SetProgressBar(&progress);
    const std::unique_ptr<HookedProgressBar, std::function<void(void*)>> unset(
        &progress, [this](void*) { memory->SetProgressBar(nullptr); });
    const struct
    {
        const char* name;
        /// The progress text at which the synthesizer stops answering (the bar's texts come
        /// later than the steps they tell of); null: silent from the start.
        const char* stallAt;
        bool projectLeft;
        const char* report;   ///< how the popup's message begins
    } cases[] = {
        {"Silent", nullptr, false,
         "No project was made: the copy from the synthesizer stopped before its first program ("},
        {"Cut", "Saving Project from Quartonyx : 1 %", true,
         "The project \"Cut\" is incomplete: the copy from the synthesizer stopped after "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool stalled = c.stallAt == nullptr;
        if (stalled)
        {
            ASSERT_EQ(synth.Command("fault stall on"), "ok");
        }
        progress.onText = [&](const std::string& text) {
            if (!stalled && text == c.stallAt)
            {
                stalled = true;
                synth.Command("fault stall on");
            }
        };
        ASSERT_TRUE(create->MakeProjectFromHardware(c.name)) << memory->GetLastError();
        ASSERT_TRUE(SettleTransfers(*memory));
        progress.onText = nullptr;
        ASSERT_EQ(synth.Command("fault stall off"), "ok");
        ASSERT_TRUE(stalled);
        ASSERT_TRUE(ThePopup()->isVisible()) << "the user was not told";
        EXPECT_EQ(PopupText("Title"), "Error");
        EXPECT_EQ(PopupText("Message").rfind(c.report, 0), 0u) << PopupText("Message");
        Answer(0, false);
        EXPECT_EQ(project->PlaylistExists(c.name), c.projectLeft);
        if (c.projectLeft)
        {
            ASSERT_TRUE(project->SetPlaylist(c.name));
            EXPECT_EQ(At(0, 0).name, "Kept") << "what was read before the stop stays";
            EXPECT_TRUE(At(7, 95).placeholder);
        }
        else
            EXPECT_EQ(project->GetCurrentPlaylistName(), "Mine") << "the project shown before is not shown again";
    }
}

namespace LibrarianProjectTests
{
/// A grid whose save form answers at once: the plug-in's current preset named "Here", no bank
/// (nothing goes into the library), as loaded (not edited).
template <class GridClass>
class SavingGrid : public GridClass
{
public:
    using GridClass::GridClass;
    void SaveCurrentPresetHere(int32_t key, const std::string& project, const Korvane::JuceKorvaneLib::PresetData& current)
    {
        Korvane::JuceKorvaneLib::PresetData chosen = current;
        chosen.mId.mName = "Here";
        chosen.mId.mPackName = "";
        this->StoreSavedPresetHere(chosen, key, project, false);
    }
};

/// A grid whose context menu entries run at once, as the menu's answer does.
template <class GridClass>
class MenuGrid : public GridClass
{
public:
    using GridClass::GridClass;
    void Select(std::set<int32_t> keys) { this->mSelection = std::move(keys); }
    void Run(int id, int32_t target)
    {
        this->RunMenuEntry(id, this->mSelection, target, this->GetItemsController()->GetCurrentPlaylistName());
    }
};
} // namespace LibrarianProjectTests

TEST_F(LibrarianTest, SaveCurrentPresetHereKeepsTheSlotUntilTheSavedPresetIsIn)
{
    Store(1, 4, "Kept");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    const auto current = Preset("Current", 9);
    LibrarianProjectTests::SavingGrid<QuartonyxHardwareComponentMatrix> grid("Memory", memory);
    const auto kept = synth.Slot(1, 4);
    // Memory Protect refuses the write: the slot keeps its preset (it is not emptied first).
    browser->GetHardwarePresetIO()->SetMemoryProtected(true);
    grid.SaveCurrentPresetHere(Item(1, 4), "My Quartonyx", current);
    EXPECT_EQ(synth.Slot(1, 4).metadata, kept.metadata);
    EXPECT_EQ(synth.Slot(1, 4).data, kept.data);
    browser->GetHardwarePresetIO()->SetMemoryProtected(false);
    grid.SaveCurrentPresetHere(Item(1, 4), "My Quartonyx", current);
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(memory->GetPresetOfItem(Item(1, 4)).name, "Here") << "the memory view was read again after the write";

    MakeProject("Set");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Old", 2)}, "Set", Item(0, 2)));
    LibrarianProjectTests::SavingGrid<QuartonyxProjectComponentMatrix> projectGrid("Grid", project);
    projectGrid.SaveCurrentPresetHere(Item(0, 2), "Set", current);
    EXPECT_EQ(At(0, 2).name, "Here");
}

TEST_F(LibrarianTest, OneClipboardForTheMemoryAndTheProjects)
{
    using Korvane::QuartonyxEditor::QuartonyxBrowserPopupMenuHelper;
    Store(0, 0, "Alpha");
    Store(0, 1, "Beta");
    Store(0, 2, "Gamma");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Set");
    LibrarianProjectTests::MenuGrid<QuartonyxHardwareComponentMatrix> memoryGrid("Memory", memory);
    LibrarianProjectTests::MenuGrid<QuartonyxProjectComponentMatrix> projectGrid("Grid", project);
    QuartonyxBrowserPopupMenuHelper& helper = browser->GetPopupMenuHelper();
    ASSERT_EQ(memoryGrid.GetPopupMenuHelper(), &helper);
    ASSERT_EQ(projectGrid.GetPopupMenuHelper(), &helper);

    // Three slots copied in the memory offer "Paste (3 presets)" in the project and land on its
    // second page from the fifth slot on.
    memoryGrid.Select({Item(0, 0), Item(0, 1), Item(0, 2)});
    memoryGrid.Run(QuartonyxBrowserPopupMenuHelper::kCopy, Item(0, 0));
    ASSERT_EQ(helper.GetCopiedPresets().size(), 3u);
    const juce::PopupMenu menu = helper.BuildPresetMenu(1, 4);
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next() && it.next());
    EXPECT_EQ(it.getItem().text.toStdString(), "Paste (3 presets)");
    EXPECT_TRUE(it.getItem().isEnabled);
    // The memory's programs are received on its worker (the paste returns at once).
    projectGrid.Run(QuartonyxBrowserPopupMenuHelper::kPaste, Item(1, 4));
    EXPECT_TRUE(memory->IsTransferRunning());
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_TRUE(project->SetPlaylist("Set"));
    EXPECT_EQ(At(1, 4).name, "Alpha");
    EXPECT_EQ(At(1, 5).name, "Beta");
    EXPECT_EQ(At(1, 6).name, "Gamma");

    // And back: the project's three slots copied there are written into the memory's page 3.
    projectGrid.Select({Item(1, 4), Item(1, 5), Item(1, 6)});
    projectGrid.Run(QuartonyxBrowserPopupMenuHelper::kCopy, Item(1, 4));
    ASSERT_EQ(helper.GetCopySource(), project);
    memoryGrid.Run(QuartonyxBrowserPopupMenuHelper::kPaste, Item(2, 10));
    ASSERT_TRUE(SettleTransfers(*memory));
    // The memory view was read again once the write had ended.
    EXPECT_EQ(memory->GetPresetOfItem(Item(2, 10)).name, "Alpha");
    EXPECT_EQ(memory->GetPresetOfItem(Item(2, 11)).name, "Beta");
    EXPECT_EQ(memory->GetPresetOfItem(Item(2, 12)).name, "Gamma");
    EXPECT_EQ(synth.Slot(2, 11).metadata, synth.Slot(0, 1).metadata);

    // A copy inside one matrix still pastes through its controller's own copy buffer.
    memoryGrid.Select({Item(0, 0)});
    memoryGrid.Run(QuartonyxBrowserPopupMenuHelper::kCopy, Item(0, 0));
    memoryGrid.Run(QuartonyxBrowserPopupMenuHelper::kPaste, Item(0, 50));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_EQ(memory->GetPresetOfItem(Item(0, 50)).name, "Alpha");
}

TEST_F(LibrarianMatrixTest, TheLibrarianAndPageButtonsOpenPagesWhileADragHovers)
{
    Store(0, 0, "Alpha");
    OpenLibrary();
    MakeProject("Set");
    ASSERT_NE(BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0) +
                         PageButtons(Korvane::QuartonyxEditor::ProjectPageButton::kElement, "Project Page", 260) +
                         "<quartonyx-button title=\"Librarian\" x=\"500\" y=\"300\" w=\"80\" h=\"20\" toggle=\"1\"/>"),
              0)
        << mMatrixBuilder->GetLastError();
    using Korvane::QuartonyxEditor::PageButton;
    using Korvane::QuartonyxEditor::QuartonyxButton;
    auto* grid = Grid<QuartonyxProjectComponentMatrix>("Grid");
    auto* page3 = dynamic_cast<PageButton*>(mRootView->GetChildComponent("Project Page 3", true));
    auto* librarian = dynamic_cast<QuartonyxButton*>(mRootView->GetChildComponent("Librarian", true));
    ASSERT_TRUE(grid && page3 && librarian);
    EXPECT_EQ(page3->GetHoverDelay(), PageButton::kDefaultHoverDelayMs);
    std::vector<int> shown;
    page3->PageSelectedSignal().connect([&](int page) { shown.push_back(page); });
    const juce::DragAndDropTarget::SourceDetails fromGrid("DRAG", grid, {5, 5});

    // A preset drag held over a page button shows its page; leaving earlier shows nothing.
    page3->itemDragEnter(fromGrid);
    page3->itemDragExit(fromGrid);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
    EXPECT_TRUE(shown.empty());
    page3->itemDragEnter(fromGrid);
    PumpUntil([&] { return !shown.empty(); });
    EXPECT_EQ(shown, (std::vector<int> {2}));
    EXPECT_TRUE(page3->GetToggleState());
    // A preset (not a page button) dropped on it copies nothing; a button that is on starts no timer.
    page3->itemDropped(fromGrid);
    EXPECT_FALSE(ThePopup()->isVisible());
    page3->itemDragEnter(fromGrid);
    EXPECT_FALSE(page3->isTimerRunning());
    page3->itemDragExit(fromGrid);

    // The Librarian button: the memory shown once, "OpenHardwareView" on every path.
    int opened = 0;
    librarian->OpenHardwareViewSignal().connect([&] { ++opened; });
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0, 0, 0, 0, 0,
                                 librarian, librarian, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    librarian->onSmartComponentClicked(librarian, click);
    EXPECT_EQ(memory->GetCurrentPlaylistName(), QuartonyxHardwareComponentList::kMemoryName);
    ASSERT_TRUE(SettleTransfers(*memory)) << "the first click's read ends";
    // No view of the memory shows here: each click brings it into sight and reads it (the
    // window test below clicks while it shows).
    librarian->onSmartComponentClicked(librarian, click);
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_TRUE(librarian->GetToggleState());
    EXPECT_EQ(opened, 2);
    // A drop without a drag over it changes nothing; a drag held 400 ms opens the view once.
    librarian->itemDropped(fromGrid);
    EXPECT_EQ(opened, 2);
    librarian->itemDragEnter(fromGrid);
    PumpUntil([&] { return opened == 3; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500);
    EXPECT_EQ(opened, 3);
    librarian->itemDragExit(fromGrid);
}

namespace LibrarianProjectTests
{
/// Presets offered to a drop, as a result list offers them.
class OfferedPresets : public juce::Component, public Korvane::JuceKorvaneLib::IPresetDragSource
{
public:
    std::vector<PresetData> GetDraggedPresets() override { return presets; }
    int GetDraggedPresetCount() override { return static_cast<int>(presets.size()); }
    std::vector<PresetData> presets;
};

/// A project list of 10-pixel rows with a gap of 6 after every eighth slot, in its viewport.
inline std::string ProjectList(const std::string& title, const std::string& extra = {})
{
    return "<zoomablecomponent title=\"" + title + " Zoomable\" attached_comp=\"" + title +
           "\" x=\"0\" y=\"0\" w=\"300\" h=\"300\"><" + QuartonyxProjectComponentList::kElement + " title=\"" + title +
           "\" x=\"0\" y=\"0\" w=\"300\" h=\"300\" item-h=\"10\" row-margin=\"6\" " + extra + "/></zoomablecomponent>";
}
constexpr const char* kRowColours = "bg-color-odd=\"#202020\" bg-color-even=\"#303030\"";

/// The position of slot `slot` of the page a list shows, for a drop.
inline juce::Point<int> RowOf(QuartonyxProjectComponentList& view, int page, int slot)
{
    const auto& row = *view.GetItems()[static_cast<std::size_t>(QuartonyxHardwareController::ItemOfProgram(page, slot))];
    return {5, row.getY() + row.getHeight() / 2};
}
} // namespace LibrarianProjectTests

namespace LibrarianProjectTests
{
/// Records what a named int or string signal of a component emits.
template <class Value>
std::shared_ptr<std::vector<Value>> Record(Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent& component,
                                           const std::string& name)
{
    using Signal = boost::signals2::signal<void(std::conditional_t<std::is_same_v<Value, int>, int, const std::string&>)>;
    auto values = std::make_shared<std::vector<Value>>();
    Korvane::JuceKorvaneLib::DeclarativeUI::SignalInfo info;
    EXPECT_TRUE(component.Korvane::JuceKorvaneLib::DeclarativeUI::Signals::GetSignal(name, info)) << name;
    if (auto* const* signal = boost::any_cast<Signal*>(&info.value))
        (*signal)->connect([values](const Value& value) { values->push_back(value); });
    else
        ADD_FAILURE() << name << " has another signature";
    return values;
}

inline juce::MouseEvent ClickOn(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0, 0, 0, 0, 0,
                            &component, &component, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
                            false);
}
} // namespace LibrarianProjectTests

using LibrarianProjectTests::OfferedPresets;
using LibrarianProjectTests::ProjectList;
using LibrarianProjectTests::RowOf;
using LibrarianProjectTests::kRowColours;

namespace LibrarianProjectTests
{
/// A window that holds the drags of what it shows, as the editor's view does.
class DragWindow : public juce::Component, public juce::DragAndDropContainer
{
};
/// Presets dragged out of a plain component, as the preset browser's list offers them.
class DraggedOffer : public OfferedPresets
{
public:
    void mouseDrag(const juce::MouseEvent& event) override
    {
        if (event.getDistanceFromDragStart() > 6)
            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
                container->startDragging("Offer", this);
    }
};
} // namespace LibrarianProjectTests

/// The project grid "Grid" of project "Set" in a window that holds drags, with `offer` beside
/// it; presses go through the window's peer.
class LibrarianWindowTest : public LibrarianMatrixTest
{
protected:
    void SetUp() override
    {
        LibrarianMatrixTest::SetUp();
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        OpenLibrary();
        MakeProject("Set");
    }
    void TearDown() override
    {
        window.removeFromDesktop();
        if (mRootView != nullptr)
            window.removeChildComponent(mRootView.get());
        LibrarianMatrixTest::TearDown();
    }
    QuartonyxProjectComponentMatrix* ShowGrid()
    {
        if (BuildGrids(Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 0)) == 0)
            return nullptr;
        window.setSize(600, 400);
        window.addAndMakeVisible(*mRootView);
        offer.setBounds(300, 300, 40, 40);
        window.addAndMakeVisible(offer);
        window.addToDesktop(0);
        window.setVisible(true);
        return Grid<QuartonyxProjectComponentMatrix>("Grid");
    }
    /// The GUI built, in the window on screen.
    void ShowRoot()
    {
        window.setSize(600, 400);
        window.addAndMakeVisible(*mRootView);
        window.addToDesktop(0);
        window.setVisible(true);
    }
    juce::Point<int> Centre(QuartonyxProjectComponentMatrix& grid, int pin)
    {
        juce::Component* button = grid.GetPin(pin);
        return window.getLocalArea(button, button->getLocalBounds()).getCentre();
    }

    LibrarianProjectTests::DragWindow window;
    LibrarianProjectTests::DraggedOffer offer;
    Korvane::JuceKorvaneLib::Tests::PeerClicks mouse;
};

TEST_F(LibrarianWindowTest, ASlotDraggedRightAfterADropMoves)
{
    QuartonyxProjectComponentMatrix* grid = ShowGrid();
    ASSERT_NE(grid, nullptr) << mMatrixBuilder->GetLastError();
    offer.presets = {Preset("Offered", 7)};
    // No message runs between one drag's release and the next press.
    ASSERT_TRUE(mouse.Drag(window, offer.getBounds().getCentre(), Centre(*grid, 3)));
    ASSERT_EQ(At(0, 3).name, "Offered");
    ASSERT_TRUE(mouse.Drag(window, Centre(*grid, 3), Centre(*grid, 10)));
    EXPECT_EQ(At(0, 10).name, "Offered") << "the second drag started although the first one's image was still there";
    EXPECT_TRUE(At(0, 3).placeholder);
}

// The toolkit holds a finished drag until a timer tick with no button down and refuses, without
// a word, a new drag from the component the held one started from: a second drag from the grid
// soon after the first one's drop never began.
TEST_F(LibrarianWindowTest, ASlotDraggedOnFromTheGridRightAfterADropInsideItMovesAgain)
{
    QuartonyxProjectComponentMatrix* grid = ShowGrid();
    ASSERT_NE(grid, nullptr) << mMatrixBuilder->GetLastError();
    offer.presets = {Preset("Offered", 7)};
    ASSERT_TRUE(mouse.Drag(window, offer.getBounds().getCentre(), Centre(*grid, 3)));
    ASSERT_EQ(At(0, 3).name, "Offered");
    // No message runs between one drag's release and the next press.
    for (const auto& [from, to] : {std::pair {3, 10}, std::pair {10, 20}})
    {
        ASSERT_TRUE(mouse.Drag(window, Centre(*grid, from), Centre(*grid, to)));
        EXPECT_EQ(At(0, to).name, "Offered") << "the drag from " << from << " to " << to << " never began";
        EXPECT_TRUE(At(0, from).placeholder) << from;
    }
}

TEST_F(LibrarianWindowTest, TheLibrarianButtonReadsTheMemoryEachTimeItComesIntoSight)
{
    using Korvane::QuartonyxEditor::QuartonyxButton;
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) +
                         "<quartonyx-button title=\"Librarian\" x=\"500\" y=\"300\" w=\"80\" h=\"20\" toggle=\"1\"/>"),
              0)
        << mMatrixBuilder->GetLastError();
    ShowRoot();
    auto* grid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    auto* librarian = dynamic_cast<QuartonyxButton*>(mRootView->GetChildComponent("Librarian", true));
    ASSERT_TRUE(grid != nullptr && librarian != nullptr);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0, 0, 0, 0, 0,
                                 librarian, librarian, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    Store(2, 0, "First");
    librarian->onSmartComponentClicked(librarian, click);
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_TRUE(memory->IsShown());
    EXPECT_EQ(memory->GetPresetOfItem(Item(2, 0)).name, "First");

    // While the memory shows, a click closes its page (as the layout connects "CloseHardwareView")
    // and reads nothing; the button goes off, as the header's other page buttons do.
    int closed = 0;
    librarian->CloseHardwareViewSignal().connect([&] {
        ++closed;
        grid->setVisible(false);
    });
    Store(2, 1, "Second");
    const int blocks = synth.core->GetStats().blocksSent;
    librarian->onSmartComponentClicked(librarian, click);
    EXPECT_EQ(closed, 1) << "a second click did not close the page";
    EXPECT_FALSE(librarian->GetToggleState());
    EXPECT_FALSE(memory->IsTransferRunning());
    EXPECT_EQ(synth.core->GetStats().blocksSent, blocks) << "a click while it shows reads nothing";
    EXPECT_FALSE(memory->IsShown());
    // The next click opens it again: what the user stored on the synthesizer meanwhile shows.
    librarian->onSmartComponentClicked(librarian, click);
    grid->setVisible(true);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(librarian->GetToggleState());
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_GT(synth.core->GetStats().blocksSent, blocks);
    EXPECT_EQ(memory->GetPresetOfItem(Item(2, 1)).name, "Second");
    grid->SwitchPage(2);
    EXPECT_EQ(grid->GetPinState(1).name, "Second");
}

// The GUI outlives the editor: closed and opened again, the editor shows the memory's page as it
// was left, in a window of its own. The memory shown there is read again then (the user may have
// stored programs on the synthesizer meanwhile); shown again in the window it was read in, it is not.
TEST_F(LibrarianWindowTest, TheMemoryIsReadAgainWhenItShowsInAnotherEditorWindow)
{
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0)), 0)
        << mMatrixBuilder->GetLastError();
    ShowRoot();
    auto* grid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(memory->SetPlaylist(QuartonyxHardwareComponentList::kMemoryName));
    ASSERT_TRUE(SettleTransfers(*memory));
    grid->SwitchPage(1);
    const struct
    {
        const char* what;
        bool newWindow;       // the editor closed and opened again (out of its window, then in a new one)
        bool readWhileClosed; // the memory read while no window showed it (as a store the synthesizer reports)
        bool read;            // the memory is read as it shows again
    } cases[] = {
        {"the GUI hidden and shown again in its window", false, false, false},
        {"the editor opened again", true, false, true},
        {"the editor opened again after a read while it was closed", true, true, true},
        {"the GUI hidden and shown again in its window once more", false, false, false},
    };
    int stored = 0;
    for (const auto& c : cases)
    {
        if (c.newWindow)
            window.removeFromDesktop();
        mRootView->setVisible(false);
        if (c.readWhileClosed)
        {
            memory->RecordPlaylistEdit(memory->GetCurrentPlaylistName());
            ASSERT_TRUE(SettleTransfers(*memory)) << c.what;
        }
        const std::string name = "Stored " + std::to_string(++stored);
        Store(1, 6, name);
        const int blocks = synth.core->GetStats().blocksSent;
        if (c.newWindow)
            window.addToDesktop(0);
        mRootView->setVisible(true);
        ASSERT_TRUE(grid->isShowing()) << c.what;
        ASSERT_TRUE(SettleTransfers(*memory)) << c.what;
        EXPECT_EQ(synth.core->GetStats().blocksSent > blocks, c.read) << c.what;
        EXPECT_EQ(memory->GetPresetOfItem(Item(1, 6)).name == name, c.read) << c.what;
        EXPECT_EQ(grid->GetPinState(6).name == name, c.read) << c.what;
    }
}

TEST_F(LibrarianWindowTest, APlainPressOnASelectedSlotDragsTheWholeSelection)
{
    ASSERT_TRUE(project->AddDraggedPresets({Preset("One", 1)}, "Set", Item(0, 0)));
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Two", 2)}, "Set", Item(0, 2)));
    QuartonyxProjectComponentMatrix* grid = ShowGrid();
    ASSERT_NE(grid, nullptr) << mMatrixBuilder->GetLastError();
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    ASSERT_TRUE(mouse.Click(window, Centre(*grid, 0).x, Centre(*grid, 0).y, command));
    ASSERT_TRUE(mouse.Click(window, Centre(*grid, 2).x, Centre(*grid, 2).y, command));
    ASSERT_EQ(grid->GetSelectionCount(), 2);
    ASSERT_TRUE(mouse.Drag(window, Centre(*grid, 0), Centre(*grid, 16)));
    EXPECT_TRUE(At(0, 0).placeholder);
    EXPECT_TRUE(At(0, 2).placeholder) << "the press cut the selection down to the pressed slot";
    EXPECT_EQ(At(0, 16).name, "One");
    EXPECT_EQ(grid->GetSelectionCount(), 2) << "the drag's release away from its slot is no click";
    // A plain click (press and release on a slot) still selects that slot alone.
    ASSERT_TRUE(mouse.Click(window, Centre(*grid, 5).x, Centre(*grid, 5).y));
    EXPECT_EQ(grid->GetSelectionCount(), 0);
    EXPECT_EQ(project->GetCurrentItem(), Item(0, 5));
}

// The slot menu opens at the right click, on the memory grid as on a project's, wherever the
// grid lies in the window.
TEST_F(LibrarianWindowTest, TheSlotMenuOpensWhereTheSlotWasRightClicked)
{
    ASSERT_TRUE(memory->SetPlaylist(QuartonyxHardwareComponentList::kMemoryName));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) +
                         Matrix(QuartonyxProjectComponentMatrix::kElement, "Grid", 300)),
              0)
        << mMatrixBuilder->GetLastError();
    ShowRoot();
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    const struct
    {
        const char* grid;
        int pin;
        juce::Point<int> at;
    } cases[] = {{"Memory", 9, {7, 5}}, {"Memory", 3, {15, 10}}, {"Grid", 9, {7, 5}}, {"Grid", 21, {2, 12}}};
    for (const auto& c : cases)
    {
        auto* grid = Grid<QuartonyxMatrixViewBase>(c.grid);
        ASSERT_NE(grid, nullptr) << c.grid;
        Korvane::JuceKorvaneLib::Button* pin = grid->GetPin(c.pin);
        const juce::Time now = juce::Time::getCurrentTime();
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), c.at.toFloat(),
                                     juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0, 0, 0, 0, 0, pin, pin,
                                     now, c.at.toFloat(), now, 1, false);
        grid->onSmartComponentClicked(pin, click);
        ASSERT_EQ(modal.getNumModalComponents(), 1) << c.grid << " pin " << c.pin << ": no menu opened";
        const juce::Point<int> clicked = pin->localPointToGlobal(c.at);
        const juce::Rectangle<int> menu = modal.getModalComponent(0)->getScreenBounds();
        // The toolkit puts the menu's corner by the point, inside its border.
        const juce::Point<int> nearest = menu.getConstrainedPoint(clicked);
        EXPECT_LE(nearest.getDistanceFrom(clicked), 8)
            << c.grid << " pin " << c.pin << ": clicked at " << clicked.toString() << ", the menu lies at "
            << menu.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        PumpUntil([&] { return modal.getNumModalComponents() == 0; });
        ASSERT_EQ(modal.getNumModalComponents(), 0) << "the menu did not close";
    }
}

TEST_F(LibrarianMatrixTest, TheProjectListShowsOnePageOfNumberedRows)
{
    using Row = QuartonyxPresetsDetailComponent;
    // The grid's row letter and the column 1 to 8; the name twice as wide as the type.
    for (const auto& [slot, number] :
         std::vector<std::pair<int, std::string>> {{0, "A1"}, {7, "A8"}, {8, "B1"}, {15, "B8"}, {21, "C6"}, {95, "L8"}})
        EXPECT_EQ(Row::SlotLabel(slot), number) << slot;
    const Row::Columns columns = Row::LayOut(400, 20, 5);
    EXPECT_EQ(columns.number, juce::Rectangle<int>(5, 0, 25, 20));
    EXPECT_EQ(columns.name, juce::Rectangle<int>(30, 0, 242, 20));
    EXPECT_EQ(columns.type, juce::Rectangle<int>(272, 0, 121, 20));

    OpenLibrary();
    MakeProject("Live");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Lead", 1), Preset("Pad", 2)}, "Live", Item(2, 0)));
    // The colours are mandatory.
    EXPECT_EQ(BuildGrids(ProjectList("Broken")), 0);
    EXPECT_NE(mMatrixBuilder->GetLastError().find(QuartonyxProjectComponentList::kMissingColours), std::string::npos)
        << mMatrixBuilder->GetLastError();
    ASSERT_NE(BuildGrids(ProjectList("Project List", kRowColours),
                         "<connect src=\"Project List\" signal=\"SwitchPage\" dest=\"Project List\" slot=\"SwitchPage\"/>"),
              0)
        << mMatrixBuilder->GetLastError();
    auto* view = Grid<QuartonyxProjectComponentList>("Project List");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetItems().size(), 8u * 97u) << "one row per item, page headers included";
    auto visibleRows = [&] {
        std::vector<int> shown;
        for (std::size_t i = 0; i < view->GetItems().size(); ++i)
            if (view->GetItems()[i]->isVisible())
                shown.push_back(static_cast<int>(i));
        return shown;
    };
    ASSERT_EQ(visibleRows().size(), 96u);
    EXPECT_EQ(visibleRows().front(), 1);
    // 96 rows of 10 pixels and a gap of 6 after slots 8, 16, ... 96.
    EXPECT_EQ(view->getHeight(), 96 * 10 + 12 * 6);
    EXPECT_EQ(view->GetItems()[9]->getY(), 8 * 10 + 6) << "slot 9 comes after the first gap";

    // Selecting a slot of page 2 through the controller shows that page.
    ASSERT_TRUE(project->SetCurrentItem(Item(2, 1), true));
    EXPECT_EQ(view->GetShownPage(), 2);
    const std::vector<int> page2 = visibleRows();
    ASSERT_EQ(page2.size(), 96u);
    EXPECT_EQ(page2.front(), 97 * 2 + 1);
    EXPECT_EQ(page2.back(), 97 * 2 + 96);
    auto* pad = dynamic_cast<QuartonyxPresetsDetailComponent*>(view->GetItems()[static_cast<std::size_t>(Item(2, 1))].get());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->mPreset.name, "Pad");
    EXPECT_TRUE(pad->GetToggleState()) << "the current slot is on";
    EXPECT_EQ(pad->RowColour(), juce::Colour(0xFF202020)) << "slot 1 is odd";
    auto* lead = dynamic_cast<QuartonyxPresetsDetailComponent*>(view->GetItems()[static_cast<std::size_t>(Item(2, 0))].get());
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->RowColour(), juce::Colour(0xFF303030));
    EXPECT_EQ(view->getComponentAt(lead->getBounds().getCentre()), lead) << "the whole row takes the mouse";
}

TEST_F(LibrarianMatrixTest, TheProjectListAsksBeforeDropsAndPastesOverwriteSlots)
{
    OpenLibrary();
    MakeProject("Live");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Kept", 1)}, "Live", Item(0, 4)));
    ASSERT_NE(BuildGrids(ProjectList("Project List", kRowColours)), 0) << mMatrixBuilder->GetLastError();
    auto* view = Grid<QuartonyxProjectComponentList>("Project List");
    ASSERT_NE(view, nullptr);
    OfferedPresets source;
    auto dropAt = [&](int slot, std::vector<PresetData> presets) {
        source.presets = std::move(presets);
        view->DropPresets({juce::var("Results"), &source, RowOf(*view, 0, slot)}, source);
    };
    // Onto an empty slot: written at once.
    dropAt(2, {Preset("Free", 2)});
    EXPECT_FALSE(ThePopup()->isVisible());
    EXPECT_EQ(At(0, 2).name, "Free");
    // Onto a slot in use: asked; "Cancel" keeps it, "Ok" writes.
    dropAt(4, {Preset("New", 3)});
    ASSERT_TRUE(ThePopup()->isVisible());
    EXPECT_EQ(PopupText("Title"), "Overwriting Preset");
    EXPECT_EQ(PopupText("Message"), "You will overwrite 1 Preset. Do you want to continue ?");
    Answer(1);
    EXPECT_EQ(At(0, 4).name, "Kept");
    dropAt(4, {Preset("New", 3)});
    Answer(0);
    EXPECT_EQ(At(0, 4).name, "New");
    // A run past the page's end is refused before any question, and nothing is written.
    dropAt(94, {Preset("A", 4), Preset("B", 5), Preset("C", 6)});
    EXPECT_FALSE(ThePopup()->isVisible());
    EXPECT_TRUE(At(0, 94).placeholder);
    EXPECT_TRUE(At(1, 0).placeholder);

    // The question's "Ok" writes into the project of the drop, also when another one shows by then.
    MakeProject("Other");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Other kept", 7)}, "Other", Item(0, 4)));
    dropAt(4, {Preset("For Other", 8)});
    ASSERT_TRUE(project->SetPlaylist("Live"));
    Answer(0);
    EXPECT_EQ(At(0, 4).name, "New") << "Live is untouched";
    ASSERT_TRUE(project->SetPlaylist("Other"));
    EXPECT_EQ(At(0, 4).name, "For Other");

    // A paste onto slots in use asks with its second sentence on a line of its own; it lands after "Ok".
    project->StoreSelectedItems({Item(0, 4)});
    view->PasteItems(Item(0, 4));
    ASSERT_TRUE(ThePopup()->isVisible());
    EXPECT_EQ(PopupText("Message"), "You will overwrite 1 Preset.\nDo you want to continue ?");
    Answer(0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(At(0, 4).name, "For Other");
    view->PasteItems(Item(0, 10));
    PumpUntil([&] { return !At(0, 10).placeholder; });
    EXPECT_EQ(At(0, 10).name, "For Other") << "an empty target pastes without a question";
}

TEST_F(LibrarianMatrixTest, TheProjectMenuExportsForProductionLinesInValidatorMode)
{
    OpenLibrary();
    MakeProject("Factory Line");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Lead", 1)}, "Factory Line", Item(0, 0)));
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Bass", 2)}, "Factory Line", Item(1, 95)));
    ASSERT_NE(BuildGrids(ProjectList("Project List", kRowColours)), 0) << mMatrixBuilder->GetLastError();
    auto* view = Grid<QuartonyxProjectComponentList>("Project List");
    ASSERT_NE(view, nullptr);
    std::vector<std::string> texts;
    int pick = 0;
    Korvane::JuceKorvaneLib::SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        texts = Korvane::JuceKorvaneLib::GetMenuItemTexts(menu);
        return pick;
    });
    view->OpenPlaylistMenu();
    EXPECT_EQ(texts, (std::vector<std::string> {"Rename Project", "Save Project As", "Export Project", "Delete Project"}));
    presetManager.validator = true;
    const fs::path destination = mRoot / "Line";
    fs::create_directories(destination);
    std::string asked;
    view->SetFolderChooser([&](const std::string& title, std::function<void(const juce::File&)> chosen) {
        asked = title;
        chosen(juce::File(destination.string()));
    });
    pick = 5;
    view->OpenPlaylistMenu();
    Korvane::JuceKorvaneLib::SetPopupMenuRunner(nullptr);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4], "Export Project for production lines");
    EXPECT_EQ(asked, QuartonyxProjectComponentList::kExportChooserTitle);
    // Every slot of every page: the data file (metadata and data) and the sequence file.
    const fs::path lead = destination / "Page 1" / "Quartonyx_0_0_Data";
    ASSERT_TRUE(fs::exists(lead));
    EXPECT_EQ(fs::file_size(lead), 64u + 4032u);
    EXPECT_EQ(fs::file_size(destination / "Page 1" / "Quartonyx_0_0_Seq"), 4096u);
    EXPECT_TRUE(fs::exists(destination / "Page 2" / "Quartonyx_1_95_Data"));
    EXPECT_TRUE(fs::exists(destination / "Page 8" / "Quartonyx_7_95_Seq")) << "empty slots are exported as Init";
    // The metadata and data of a slot are what the synthesizer would receive.
    std::ifstream in(lead, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PresetData read;
    Korvane::QuartonyxEditor::HardwareMetadata metadata {};
    std::copy_n(bytes.begin(), 64, metadata.begin());
    PresetConverter::ReadHardwareMetadata(metadata, read, false);
    EXPECT_EQ(read.mId.mName, "Lead");
    const std::vector<uint8_t> expected = DataOfFile(At(0, 0).filePath);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 64));

    // Page names become folder names inside the destination only.
    for (const auto& [name, index, folder] : std::vector<std::tuple<std::string, int, std::string>> {
             {"..", 0, "Page 1"}, {"", 3, "Page 4"}, {"a/../b", 1, "a..b"}, {"Leads", 2, "Leads"}})
        EXPECT_EQ(QuartonyxProjectController::ExportFolderName(name, index), folder) << name;
    // An unreadable preset stops the export and tells why, and is not dragged as an empty slot.
    fs::remove(At(0, 0).filePath);
    view->CuedItemChanged(Item(0, 0));
    EXPECT_TRUE(view->GetDraggedPresets().empty());
    std::string error;
    EXPECT_FALSE(project->ExportForProductionLines((mRoot / "Line2").string(), error));
    EXPECT_NE(error.find("Error on parse preset file : "), std::string::npos) << error;
}

TEST_F(LibrarianMatrixTest, TheMemoryListMovesThreePresetsByOneSlotLosingNothing)
{
    auto nameOf = [&](int page, int program) {
        PresetData read;
        PresetConverter::ReadHardwareMetadata(synth.Slot(page, program).metadata, read, false);
        return read.mId.mName;
    };
    Store(0, 0, "One");
    Store(0, 1, "Two");
    Store(0, 2, "Three");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist(QuartonyxHardwareComponentList::kMemoryName));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(ProjectList("Unused", kRowColours)), 0) << mMatrixBuilder->GetLastError();
    QuartonyxHardwareComponentList view("Memory List", memory, juce::Colour(0xFF202020), juce::Colour(0xFF303030), 0);
    view.FindPopups(mRootView.get());
    view.SetPreferences(browser.get());
    ASSERT_EQ(view.GetItems().size(), 0u);
    view.RefreshItems();
    ASSERT_EQ(view.GetItems().size(), 8u * 97u);
    view.mSelection = {Item(0, 0), Item(0, 1), Item(0, 2)};
    view.MoveItems(Item(0, 1));
    ASSERT_TRUE(ThePopup()->isVisible());
    EXPECT_EQ(PopupText("Title"), "Overwriting Presets");
    EXPECT_EQ(PopupText("Message"), "You will overwrite 3 Presets. Do you want to continue ?");
    EXPECT_EQ(nameOf(0, 0), "One") << "nothing moves before the answer";
    Answer(0);
    EXPECT_EQ(nameOf(0, 1), "One");
    EXPECT_EQ(nameOf(0, 2), "Two");
    EXPECT_EQ(nameOf(0, 3), "Three");
    EXPECT_NE(synth.Slot(0, 0).metadata[62] & 2, 0) << "only the source outside the targets is emptied";
    // Two slots moved onto two empty slots: no question.
    view.mSelection = {Item(0, 1), Item(0, 2)};
    view.MoveItems(Item(0, 40));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_FALSE(ThePopup()->isVisible());
    EXPECT_EQ(nameOf(0, 40), "One");
    EXPECT_EQ(nameOf(0, 41), "Two");
    // A run past the page's end moves nothing.
    view.mSelection = {Item(0, 40), Item(0, 41)};
    view.MoveItems(Item(0, 95));
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_FALSE(ThePopup()->isVisible());
    EXPECT_EQ(nameOf(0, 40), "One");
    // Dragged slots are received from the synthesizer on the memory's worker, the view refusing
    // changes meanwhile; a drop asked for while they are received gets them too.
    EXPECT_TRUE(view.GetDraggedPresets().empty()) << "nothing is received on the message thread";
    view.CacheDraggedPresets();
    ASSERT_TRUE(memory->IsTransferRunning());
    std::vector<PresetData> dragged;
    view.WithDraggedPresets([&dragged](std::vector<PresetData> presets) { dragged = std::move(presets); });
    view.mSelection = {Item(0, 40)};
    view.MoveItems(Item(0, 60));
    EXPECT_FALSE(ThePopup()->isVisible());
    ASSERT_TRUE(SettleTransfers(*memory));
    EXPECT_NE(nameOf(0, 60), "One") << "the move was refused while the presets were received";
    EXPECT_EQ(nameOf(0, 40), "One");
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[1].mId.mName, "Two");
    // Selecting a slot in the list loads it and tells that the memory is the source.
    auto sources = LibrarianProjectTests::Record<int>(view, "load-preset-source-changed");
    view.PlayItem(Item(0, 41));
    EXPECT_EQ(*sources, (std::vector<int> {2}));
    EXPECT_EQ(memory->GetCurrentItem(), Item(0, 41));
    memory->SetHardwareList(&list);
}


TEST_F(LibrarianMatrixTest, TheProjectsMenuKeepsOneSplitViewProjectThroughRebuildsRenamesAndDeletes)
{
    using Korvane::QuartonyxEditor::QuartonyxPlaylistsMenu;
    using LibrarianProjectTests::ClickOn;
    using LibrarianProjectTests::Record;
    OpenLibrary();
    presetManager.viewsBrowser = browser.get();
    MakeProject("Alpha");
    MakeProject("Beta");
    const std::string menuElement = std::string("<") + QuartonyxPlaylistsMenu::kElement +
                                    " title=\"Projects\" x=\"0\" y=\"0\" w=\"200\" h=\"200\" item-h=\"20\" "
                                    "button-x=\"150\" button-y=\"2\" button-w=\"40\" button-h=\"16\" "
                                    "button-text=\"Split\" button-text-color=\"#FFFFFF\" button-alpha-hit-test=\"0\"";
    // The button's place is required.
    EXPECT_EQ(BuildGrids(std::string("<") + QuartonyxPlaylistsMenu::kElement + " title=\"Broken\" x=\"0\" y=\"0\" w=\"200\" h=\"200\"/>"), 0);
    ASSERT_NE(BuildGrids(menuElement + "/>"), 0) << mMatrixBuilder->GetLastError();
    auto* menu = Grid<QuartonyxPlaylistsMenu>("Projects");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItems().size(), 2u);
    EXPECT_EQ(menu->GetItems()[0]->GetComponentName(), "Projects_Item_0");
    EXPECT_EQ(menu->GetSplitViewMap().at("Alpha"), "Projects Split View Button 1");
    EXPECT_EQ(menu->GetSplitViewMap().at("Beta"), "Projects Split View Button 2");
    // The button lies inside its item where the attributes put it, and the whole of it reacts.
    Korvane::JuceKorvaneLib::Button* alpha = menu->GetSplitViewButton("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getBounds(), juce::Rectangle<int>(150, 2, 40, 16));
    EXPECT_EQ(alpha->getParentComponent(), menu->GetItems()[0].get());
    EXPECT_TRUE(alpha->isVisible());
    const juce::Point<int> item = menu->GetItems()[0]->getPosition();
    EXPECT_EQ(menu->getComponentAt(item + juce::Point<int>(170, 10)), alpha);
    EXPECT_EQ(menu->getComponentAt(item + juce::Point<int>(20, 10)), menu->GetItems()[0].get()) << "the item takes the rest";
    auto changed = Record<std::string>(*menu, "SplitViewProjectChanged");
    auto clicked = Record<int>(*menu, "SendProjectClicked");

    auto click = [&](const std::string& project) {
        Korvane::JuceKorvaneLib::Button* button = menu->GetSplitViewButton(project);
        ASSERT_NE(button, nullptr) << project;
        button->SetToggleState(!button->GetToggleState());
        menu->onSmartComponentClicked(button, ClickOn(*button));
    };
    click("Beta");
    EXPECT_EQ(*changed, (std::vector<std::string> {"Beta"}));
    EXPECT_EQ(*clicked, (std::vector<int> {1}));
    EXPECT_FALSE(menu->GetSplitViewButton("Beta")->isEnabled()) << "the active button cannot be clicked off";
    click("Alpha");
    EXPECT_FALSE(menu->GetSplitViewButton("Beta")->GetToggleState());
    EXPECT_TRUE(menu->GetSplitViewButton("Beta")->isEnabled());
    EXPECT_EQ(changed->back(), "Alpha");
    // As the layout connects it: the second project panel shows the split-view project.
    ASSERT_TRUE(browser->GetSecondProjectController()->SetPlaylist("Alpha"));

    // A refresh without rebuild keeps the items and their one button each.
    menu->UpdatePlaylists(false);
    EXPECT_EQ(menu->GetItems()[0]->getNumChildComponents(), 1);
    // A rebuild (a new project listed before it) keeps the active project.
    MakeProject("Aardvark");
    ASSERT_EQ(menu->GetItems().size(), 3u);
    ASSERT_NE(menu->GetSplitViewButton("Alpha"), nullptr);
    EXPECT_TRUE(menu->GetSplitViewButton("Alpha")->GetToggleState());
    EXPECT_FALSE(menu->GetSplitViewButton("Alpha")->isEnabled());

    // Renaming the split-view project keeps it in the split view under its new name.
    clicked->clear();
    menu->RenamePlaylist("Alpha", "Alpha 2");
    ASSERT_NE(menu->GetSplitViewButton("Alpha 2"), nullptr);
    EXPECT_TRUE(menu->GetSplitViewButton("Alpha 2")->GetToggleState());
    EXPECT_EQ(changed->back(), "Alpha 2");
    EXPECT_EQ(*clicked, (std::vector<int> {1}));
    // Renaming another project changes nothing of the split view.
    const std::size_t changes = changed->size();
    menu->RenamePlaylist("Beta", "Beta 2");
    EXPECT_EQ(changed->size(), changes);

    // "ClearSplitView": 0 does nothing, 1 switches the active button off and tells 0.
    clicked->clear();
    menu->ClearSplitView(0);
    EXPECT_TRUE(clicked->empty());
    menu->ClearSplitView(1);
    EXPECT_EQ(*clicked, (std::vector<int> {0}));
    EXPECT_FALSE(menu->GetSplitViewButton("Alpha 2")->GetToggleState());

    // Deleting the split-view project tells 0 first; no controller keeps showing it.
    click("Alpha 2");
    ASSERT_TRUE(browser->GetSecondProjectController()->SetPlaylist("Alpha 2"));
    clicked->clear();
    menu->DeletePlaylist("Alpha 2");
    EXPECT_EQ(*clicked, (std::vector<int> {0}));
    EXPECT_TRUE(browser->GetSecondProjectController()->GetCurrentPlaylistName().empty());
    EXPECT_EQ(menu->GetSplitViewButton("Alpha 2"), nullptr);
    presetManager.viewsBrowser = nullptr;
}

TEST_F(LibrarianMatrixTest, ARenameThroughTheProjectsMenuKeepsEveryPageAndSlot)
{
    using Korvane::QuartonyxEditor::QuartonyxPlaylistsMenu;
    OpenLibrary();
    presetManager.viewsBrowser = browser.get();
    MakeProject("Other");
    MakeProject("Live");
    std::vector<PresetData> bank;
    for (int slot = 0; slot < 8; ++slot)
        bank.push_back(Preset("Bank " + std::to_string(slot + 1), slot + 1));
    ASSERT_TRUE(project->AddDraggedPresets(bank, "Live", Item(1, 0)));
    ASSERT_NE(BuildGrids(std::string("<") + QuartonyxPlaylistsMenu::kElement +
                         " title=\"Projects\" x=\"0\" y=\"0\" w=\"200\" h=\"200\" item-h=\"20\" button-x=\"150\" "
                         "button-y=\"2\" button-w=\"40\" button-h=\"16\"/>"),
              0)
        << mMatrixBuilder->GetLastError();
    auto* menu = Grid<QuartonyxPlaylistsMenu>("Projects");
    ASSERT_NE(menu, nullptr);
    const auto file = [&](const std::string& name) {
        return mRoot / "Quartonyx Connect" / "Playlists" / name / (name + ".json");
    };
    // The renamed project as a file read afresh: its pages and the eight presets of page 2.
    const auto expectWhole = [&](const std::string& name) {
        std::ifstream in(file(name), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto data = Korvane::JuceKorvaneLib::PlaylistFile::FromText(text);
        ASSERT_EQ(data.name, name);
        ASSERT_EQ(data.songs.size(), 8u) << text;
        ASSERT_EQ(data.songs[1].presets.size(), 8u) << text;
        auto* second = browser->GetSecondProjectController();
        ASSERT_TRUE(second->SetPlaylist(name));
        for (int slot = 0; slot < 8; ++slot)
        {
            const SSongPresetInfo entry = second->GetPresetOfItem(Item(1, slot));
            EXPECT_EQ(entry.name, "Bank " + std::to_string(slot + 1)) << name << " slot " << slot;
            EXPECT_TRUE(fs::is_regular_file(entry.filePath)) << entry.filePath;
        }
        ASSERT_TRUE(second->SetPlaylist(""));
    };
    struct Case
    {
        std::string shown;  ///< the project the project panel shows while the rename runs
        std::string oldName;
        std::string newName;
    };
    const std::vector<Case> cases {
        {"Live", "Live", "Renamed Proj"},          // the open project, the split view showing none
        {"Other", "Renamed Proj", "Live Again"},  // a project other than the open one
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(project->SetPlaylist(c.shown));
        menu->RenamePlaylist(c.oldName, c.newName);
        EXPECT_FALSE(fs::exists(file(c.oldName).parent_path())) << c.oldName;
        expectWhole(c.newName);
        // The other project keeps its own (empty) pages.
        std::ifstream other(file("Other"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(other)), std::istreambuf_iterator<char>());
        for (const auto& song : Korvane::JuceKorvaneLib::PlaylistFile::FromText(text).songs)
            EXPECT_TRUE(song.presets.empty()) << text;
    }
    EXPECT_EQ(project->GetCurrentPlaylistName(), "Other");
    presetManager.viewsBrowser = nullptr;
}

TEST_F(LibrarianMatrixTest, TheSlotMenusSaveFormsAnswerLaterAndOutliveTheGui)
{
    using Korvane::QuartonyxEditor::QuartonyxBrowserPopupMenuHelper;
    using Korvane::JuceKorvaneLib::PresetDataId;
    Korvane::JuceKorvaneLib::PresetSavePopup::Register();
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    const std::string saveForm = BuilderTest::PresetSaveForm();
    mLayoutBrowser = true;
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) + saveForm), 0)
        << mMatrixBuilder->GetLastError();
    QuartonyxBrowserPopupMenuHelper& helper = browser->GetPopupMenuHelper();
    ASSERT_NE(helper.GetSavePopup(), nullptr) << "the layout's save form reaches the menu";

    // "Save Preset As": nothing is saved before OK; on OK the preset, taken from a project, is
    // saved as an ordinary library preset under the chosen identity.
    PresetData fromProject = Preset("Slot", 4);
    fromProject.mId.mPlaylistPreset = 1;
    helper.SaveAsPreset(fromProject);
    EXPECT_TRUE(helper.GetSavePopup()->isVisible());
    EXPECT_TRUE(presetManager.librarySaves.empty());
    PresetDataId chosen = fromProject.mId;
    chosen.mName = "Saved";
    chosen.mPackName = "User";
    chosen.mPlaylistPreset = 1;
    helper.GetSaveAsListener().PopupSaveOk(chosen, false);
    helper.GetSaveAsListener().PopupSaveClose();
    ASSERT_EQ(presetManager.librarySaves.size(), 1u);
    EXPECT_EQ(presetManager.librarySaves[0].mId.mName, "Saved");
    EXPECT_EQ(presetManager.librarySaves[0].mId.mPlaylistPreset, 0);
    // A refused save is logged; the answer of a closed form is spent.
    {
        QnxTest::LogCapture log({"preset"});
        presetManager.refuseSaves = true;
        helper.SaveAsPreset(fromProject);
        helper.GetSaveAsListener().PopupSaveOk(chosen, false);
        helper.GetSaveAsListener().PopupSaveClose();
        presetManager.refuseSaves = false;
        EXPECT_TRUE(log.Contains("could not save preset ... Saved")) << log.All();
        helper.GetSaveAsListener().PopupSaveOk(chosen, false);
        EXPECT_EQ(presetManager.librarySaves.size(), 2u);
    }

    // "Save Current Preset Here": the form locks pack and comment when asked; a cancel answers
    // nothing, OK answers the current preset under the chosen identity.
    presetManager.current = Preset("Current", 9);
    std::vector<std::string> answers;
    const auto answer = [&answers](const PresetData& preset) { answers.push_back(preset.mId.mName); };
    ASSERT_TRUE(helper.SaveCurrentPresetHere(false, false, answer));
    EXPECT_FALSE(helper.GetSavePopup()->GetPackSelector()->isEnabled());
    EXPECT_FALSE(helper.GetSavePopup()->GetCommentBox()->isEnabled());
    helper.GetSaveHereListener().PopupSaveClose();
    helper.GetSaveHereListener().PopupSaveOk(chosen, false);
    EXPECT_TRUE(answers.empty()) << "a cancelled form answers nothing";
    ASSERT_TRUE(helper.SaveCurrentPresetHere(true, true, answer));
    EXPECT_TRUE(helper.GetSavePopup()->GetPackSelector()->isEnabled());
    helper.GetSaveHereListener().PopupSaveOk(chosen, false);
    EXPECT_EQ(answers, std::vector<std::string> {"Saved"});
    helper.GetSaveHereListener().PopupSaveClose();
    // Save As after a locked save-here opens with pack and comment editable again.
    ASSERT_TRUE(helper.SaveCurrentPresetHere(false, false, answer));
    helper.GetSaveHereListener().PopupSaveClose();
    helper.SaveAsPreset(fromProject);
    EXPECT_TRUE(helper.GetSavePopup()->GetPackSelector()->isEnabled());
    helper.GetSaveAsListener().PopupSaveClose();

    // The editor closes: the menu, which lives on with the browser controller, has no form any
    // more and opens nothing.
    mRootView.reset();
    EXPECT_EQ(helper.GetSavePopup(), nullptr);
    helper.SaveAsPreset(fromProject);
    EXPECT_FALSE(helper.SaveCurrentPresetHere(true, true, answer));
}

// "Save Current Preset Here" while the panel holds the Init preset: as loaded, the slot is
// emptied as a dropped Init empties it; edited (a knob moved), the slot holds the panel's sound
// under the name the form gave, in the memory and in a project alike.
TEST_F(LibrarianMatrixTest, AnEditedInitSavedHereIsItsSoundAndAnUneditedOneEmptiesTheSlot)
{
    using Korvane::QuartonyxEditor::QuartonyxBrowserPopupMenuHelper;
    Korvane::JuceKorvaneLib::PresetSavePopup::Register();
    Store(1, 4, "Before");
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("My Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    MakeProject("Set");
    mLayoutBrowser = true;
    const std::string saveForm = BuilderTest::PresetSaveForm();
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0) + saveForm), 0)
        << mMatrixBuilder->GetLastError();
    QuartonyxBrowserPopupMenuHelper& helper = browser->GetPopupMenuHelper();
    LibrarianProjectTests::MenuGrid<QuartonyxHardwareComponentMatrix> memoryGrid("Memory", memory);
    LibrarianProjectTests::MenuGrid<QuartonyxProjectComponentMatrix> projectGrid("Grid", project);
    PresetData panel = InitPreset();
    panel.mValues = Preset("Sound", 5).mValues;
    presetManager.current = panel;
    // The form answers the identity it was shown, with what the user typed.
    Korvane::JuceKorvaneLib::PresetDataId chosen = panel.mId;
    chosen.mName = "Saved Here";
    chosen.mPackName = "User";
    const auto saveHere = [&](auto& grid, int32_t key) {
        grid.Run(QuartonyxBrowserPopupMenuHelper::kSaveHere, key);
        ASSERT_TRUE(helper.GetSavePopup()->isVisible());
        helper.GetSaveHereListener().PopupSaveOk(chosen, false);
        helper.GetSaveHereListener().PopupSaveClose();
        ASSERT_TRUE(SettleTransfers(*memory));
    };
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "edited" : "as loaded");
        presetManager.SetModified(edited);
        saveHere(memoryGrid, Item(1, 4));
        const auto slot = synth.Slot(1, 4);
        EXPECT_EQ((slot.metadata[62] & 2) != 0, !edited) << "the synthesizer's slot is empty";
        EXPECT_EQ(memory->GetPresetOfItem(Item(1, 4)).name, edited ? "Saved Here" : "Init");
        ASSERT_FALSE(presetManager.librarySaves.empty());
        EXPECT_EQ(presetManager.librarySaves.back().mId.mIsInitPreset, edited ? 0 : 1) << "the library's copy";
        if (edited)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.metadata.data()) + 9), "Saved Here");
            PresetData sent = panel;
            sent.mId = chosen;
            sent.mId.mIsInitPreset = 0;
            std::vector<uint8_t> bytes;
            std::string sequence;
            std::string error;
            ASSERT_TRUE(params.converter->PresetDataToHardware(sent, bytes, sequence, "", error)) << error;
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), slot.data.begin())) << "the slot holds another sound";
        }
        saveHere(projectGrid, Item(0, 2));
        EXPECT_EQ(At(0, 2).name, edited ? "Saved Here" : "Init");
        EXPECT_EQ(At(0, 2).placeholder, !edited);
    }
}

// The panel's Init saved into the Library with the toolbar's save form, then dragged from the
// Library onto a slot of the memory: edited, the record is a sound and the slot holds it; saved as
// loaded, it is still the Init and the slot is emptied as a dropped Init empties it.
TEST_F(LibrarianMatrixTest, AnEditedInitSavedIntoTheLibraryIsWrittenAsItsSound)
{
    OpenLibrary();
    ASSERT_TRUE(memory->SetPlaylist("Quartonyx"));
    ASSERT_TRUE(SettleTransfers(*memory));
    ASSERT_NE(BuildGrids(Matrix(QuartonyxHardwareComponentMatrix::kElement, "Memory", 0)), 0)
        << mMatrixBuilder->GetLastError();
    auto* memoryGrid = Grid<QuartonyxHardwareComponentMatrix>("Memory");
    ASSERT_TRUE(memoryGrid != nullptr);
    PresetData panel = InitPreset();
    panel.mValues = Preset("Sound", 5).mValues;
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "edited" : "as loaded");
        presetManager.SetCurrentPreset(panel, 0);
        presetManager.SetModified(edited);
        presetManager.librarySaves.clear();
        // What the toolbar saves once the form answered: the panel's preset under the chosen name.
        PresetData chosen = panel;
        chosen.mId.mName = "My Sound";
        chosen.mId.mPackName = "User";
        ASSERT_TRUE(presetManager.SavePresetData(chosen, 0, true));
        ASSERT_EQ(presetManager.librarySaves.size(), 1u);
        const PresetData saved = presetManager.librarySaves[0];
        EXPECT_EQ(saved.mId.mIsInitPreset, edited ? 0 : 1);

        const int pin = edited ? 3 : 2;
        LibrarianProjectTests::LibraryDragSource library({saved});
        const juce::Point<int> centre(20 + 24 * (pin % 8) + 10, 4 + 18 * (pin / 8) + 7);
        memoryGrid->itemDropped(juce::DragAndDropTarget::SourceDetails("Presets", &library, centre));
        ASSERT_TRUE(SettleTransfers(*memory));
        const auto slot = synth.Slot(0, pin);
        EXPECT_EQ((slot.metadata[62] & 2) != 0, !edited) << "the synthesizer's slot is empty";
        EXPECT_EQ(memory->GetPresetOfItem(Item(0, pin)).name, edited ? "My Sound" : "Init");
        if (edited)
        {
            std::vector<uint8_t> bytes;
            std::string sequence;
            std::string error;
            ASSERT_TRUE(params.converter->PresetDataToHardware(saved, bytes, sequence, "", error)) << error;
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), slot.data.begin())) << "the slot holds another sound";
        }
    }
}

TEST_F(LibrarianMatrixTest, TheToolbarsMenuChoosesTheFactoryBanks)
{
    using Korvane::QuartonyxEditor::QuartonyxToolbar;
    using PresetsToShow = QuartonyxPresetBrowserController::PresetsToShow;
    for (const auto& [type, text] : std::vector<std::pair<Utils::HardwareType, std::string>> {
             {Utils::HardwareType::SixVoice, "Include Quartonyx 12 Presets"},
             {Utils::HardwareType::TwelveVoice, "Include Quartonyx 6 Presets"},
             {Utils::HardwareType::None, ""}})
        EXPECT_EQ(QuartonyxToolbar::OtherModelEntry(type), text);
    OpenLibrary();
    // Without the product's browser controller there is no product toolbar.
    EXPECT_THROW(QuartonyxToolbar("Toolbar", presetManager, ".qxpreset", false, 0, 1), std::runtime_error);
    presetManager.viewsBrowser = browser.get();
    {
        QuartonyxToolbar toolbar("Toolbar", presetManager, ".qxpreset", false, 0, 1);
        browser->SetCurrentHwType(Utils::HardwareType::SixVoice);
        browser->SetLegacyBanksShown(false);
        browser->SetPresetsToShow(PresetsToShow::CurrentModelOnly);
        juce::PopupMenu menu;
        menu.addItem(1, "About");
        toolbar.AddExtraMenuItems(40, menu);
        EXPECT_EQ(Korvane::JuceKorvaneLib::GetMenuItemTexts(menu),
                  (std::vector<std::string> {"About", "-", "Include Legacy Banks", "Include Quartonyx 12 Presets"}));
        const auto* legacy = Korvane::JuceKorvaneLib::FindMenuItem(menu, {"Include Legacy Banks"});
        ASSERT_NE(legacy, nullptr);
        EXPECT_EQ(legacy->itemID, 40);
        EXPECT_FALSE(legacy->isTicked);
        // Unticking and ticking act on the browser at once.
        toolbar.HandleExtraMenuItem(40, 40);
        EXPECT_TRUE(browser->AreLegacyBanksShown());
        EXPECT_TRUE(browser->IsFactoryPackShown("Factory 2.0"));
        toolbar.HandleExtraMenuItem(40, 41);
        EXPECT_EQ(browser->GetPresetsToShow(), PresetsToShow::IncludeOtherModel);
        EXPECT_TRUE(browser->IsFactoryPackShown(QuartonyxPresetBrowserController::kTwelveVoiceFactoryPack));
        toolbar.HandleExtraMenuItem(40, 42);
        EXPECT_EQ(browser->GetPresetsToShow(), PresetsToShow::IncludeOtherModel) << "another id does nothing";
        juce::PopupMenu ticked;
        toolbar.AddExtraMenuItems(7, ticked);
        EXPECT_TRUE(Korvane::JuceKorvaneLib::FindMenuItem(ticked, {"Include Quartonyx 12 Presets"})->isTicked);
    }
    presetManager.viewsBrowser = nullptr;
}

TEST_F(LibrarianTest, AProjectBundleImportedThroughTheToolbarIsAProjectOfBothViews)
{
    using Korvane::QuartonyxEditor::QuartonyxToolbar;
    OpenLibrary();
    MakeProject("Live");
    ASSERT_TRUE(project->AddDraggedPresets({Preset("Pad", 3)}, "Live", Item(1, 4)));
    const fs::path bundle = mRoot / "Live.qxproject";
    ASSERT_TRUE(project->Export("Live", bundle.string(), "Live"));
    ASSERT_TRUE(project->DeletePlaylist("Live"));
    browser->OnProjectListChanged(project);
    presetManager.viewsBrowser = browser.get();
    {
        QuartonyxToolbar toolbar("Toolbar", presetManager, ".qxpreset", false, 0, 1);
        std::string patterns;
        Korvane::JuceKorvaneLib::SetFileChooserRunner(
            [&](const Korvane::JuceKorvaneLib::FileChooserRequest& request,
                Korvane::JuceKorvaneLib::FileChooserAnswer answer) {
                patterns = request.patterns;
                answer({juce::File(bundle.string())});
            });
        toolbar.Import("*.qxpreset");
        Korvane::JuceKorvaneLib::SetFileChooserRunner(nullptr);
        EXPECT_EQ(patterns.rfind("*.qxproject;", 0), 0u) << patterns;
    }
    // The import ends on the project controller's worker and tells the message thread, the
    // toolbar gone or not.
    for (int i = 0; i < 1000 && browser->GetSecondProjectController()->GetPlaylist("Live").idx == -1; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    presetManager.viewsBrowser = nullptr;
    ASSERT_TRUE(project->PlaylistExists("Live"));
    EXPECT_NE(browser->GetSecondProjectController()->GetPlaylist("Live").idx, -1);
    ASSERT_TRUE(project->SetPlaylist("Live"));
    EXPECT_EQ(At(1, 4).name, "Pad");
    EXPECT_TRUE(fs::is_regular_file(At(1, 4).filePath));
}

TEST_F(LibrarianTest, TheSecondProjectFollowsTheProjectListOfThePrimary)
{
    OpenLibrary();
    MakeProject("Alpha");
    MakeProject("Beta");
    QuartonyxProjectController* second = browser->GetSecondProjectController();
    second->RefreshPlaylists();
    ASSERT_TRUE(second->SetPlaylist("Beta"));

    // The project the second view shows is deleted through the primary one: the second view falls
    // back to the primary's first project.
    ASSERT_TRUE(project->DeletePlaylist("Beta"));
    browser->OnProjectListChanged(project);
    EXPECT_EQ(second->GetCurrentPlaylistName(), "Alpha");
    EXPECT_EQ(second->GetPlaylist("Beta").idx, -1) << "gone from the second list too";
    EXPECT_TRUE(browser->IsSyncGuardSet());

    // Until the guard ends (the views answer a sync with reports of their own) reports are
    // ignored and nothing is sent to the synthesizer.
    MakeProject("Gamma");
    ASSERT_TRUE(project->DeletePlaylist("Alpha"));
    browser->OnProjectListChanged(project);
    EXPECT_EQ(second->GetCurrentPlaylistName(), "Alpha");
    EXPECT_FALSE(browser->SendCurrentPresetToHardware(Preset("Any")));
    PumpUntil([&] { return !browser->IsSyncGuardSet(); });
    ASSERT_FALSE(browser->IsSyncGuardSet()) << "timer 8 ends the guard";
    EXPECT_TRUE(browser->SendCurrentPresetToHardware(Preset("Any")));
    browser->OnProjectListChanged(project);
    EXPECT_EQ(second->GetCurrentPlaylistName(), "Gamma");

    // A change of the second controller refreshes the primary's current project only.
    PumpUntil([&] { return !browser->IsSyncGuardSet(); });
    browser->OnProjectListChanged(second);
    EXPECT_TRUE(browser->IsSyncGuardSet());
    EXPECT_EQ(project->GetCurrentPlaylistName(), "Gamma");
    EXPECT_EQ(second->GetCurrentPlaylistName(), "Gamma");
}

TEST_F(LibrarianTest, NextAndPreviousStepThroughTheSecondProject)
{
    OpenLibrary();
    MakeProject("Live");
    QuartonyxProjectController* second = browser->GetSecondProjectController();
    second->RefreshPlaylists();
    ASSERT_TRUE(second->SetPlaylist("Live"));
    ASSERT_TRUE(second->SetCurrentItem(Item(0, 95), true));
    ASSERT_EQ(memory->GetCurrentItem(), -1);
    EXPECT_TRUE(browser->SelectNextPreset());
    EXPECT_EQ(second->GetCurrentItem(), Item(1, 0)) << "the header of page 2 is passed";
    EXPECT_TRUE(browser->SelectPreviousPreset());
    EXPECT_EQ(second->GetCurrentItem(), Item(0, 95));
}

namespace LibrarianProjectTests
{
/// Items of a project or of the memory view: 8 pages of 96 slots, every slot as `fill` makes it.
std::vector<Korvane::JuceKorvaneLib::SPlaylistItem> Layout(
    const std::function<void(int32_t slot, Korvane::JuceKorvaneLib::SSongPresetInfo&)>& fill)
{
    std::vector<Korvane::JuceKorvaneLib::SPlaylistItem> items;
    for (int32_t p = 0; p < QuartonyxHardwareController::kPages; ++p)
    {
        items.emplace_back();
        items.back().isSong = true;
        for (int32_t n = 0; n < QuartonyxHardwareController::kProgramsPerPage; ++n)
        {
            items.emplace_back();
            items.back().preset.idx = n;
            items.back().preset.songIdx = p;
            fill(QuartonyxHardwareController::SlotNumber(p, n), items.back().preset);
        }
    }
    return items;
}
} // namespace LibrarianProjectTests

TEST(LibrarianSendQuestion, NamesEveryProgramTheEmptySlotsErase)
{
    using LibrarianProjectTests::Layout;
    using Korvane::JuceKorvaneLib::SSongPresetInfo;
    const auto empty = [](int32_t, SSongPresetInfo& s) {
        s.placeholder = true;
        s.name = "Init";
    };
    // A new project with one preset in A1; the memory holds programs in A1-A8 of bank 1, B3 of
    // bank 2, and one slot it never read (bank 8 L8).
    const auto project = Layout([&](int32_t slot, SSongPresetInfo& s) {
        empty(slot, s);
        if (slot == 0)
        {
            s.placeholder = false;
            s.name = "Sent";
        }
    });
    const auto memory = Layout([&](int32_t slot, SSongPresetInfo& s) {
        empty(slot, s);
        if (slot < 8 || slot == 96 + 18)
        {
            s.placeholder = false;
            s.name = "Kept";
        }
        if (slot == 767)
            s.name.clear();
    });
    const std::vector<int32_t> erased = ProgramsErasedBySend(project, memory);
    EXPECT_EQ(erased, (std::vector<int32_t> {1, 2, 3, 4, 5, 6, 7, 96 + 18, 767}));
    const std::string question = SendProjectQuestion(erased);
    EXPECT_NE(question.find("9 programs of the Quartonyx will be erased"), std::string::npos) << question;
    EXPECT_NE(question.find("Bank 1 A2-A8, Bank 2 C3, Bank 8 L8."), std::string::npos) << question;
    EXPECT_EQ(question.rfind("Do you want to continue ?"), question.size() - 25) << question;

    // Nothing erased: the general warning alone; many runs: six named, the rest counted.
    EXPECT_EQ(SendProjectQuestion({}), LibrarianTexts::kSendMessage);
    const std::string many = SendProjectQuestion({0, 2, 4, 6, 8, 10, 12, 14});
    EXPECT_NE(many.find("8 programs"), std::string::npos);
    EXPECT_NE(many.find(": Bank 1 A1, Bank 1 A3, Bank 1 A5, Bank 1 A7, Bank 1 B1, Bank 1 B3 and 2 more."),
              std::string::npos)
        << many;
}
