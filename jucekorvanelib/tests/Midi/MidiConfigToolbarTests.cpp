// The MIDI page's toolbar of configurations: its menu, export and import through the file
// chooser, an export that fails, and the configurations listed after a save.

#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "Midi/BasicMidiAssignmentManager.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/midi/KorvaneToolbarMidiConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;

namespace
{
/// An assignment manager without a host whose exports can be made to fail.
class ToolbarTestManager : public HostlessMidiAssignmentManager
{
public:
    std::string GetParamName(int32_t id) const override { return "P" + std::to_string(id); }
    bool ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name) override
    {
        return !failExports && MidiConfigManager::ExportCurrentMIDIConfigOnFile(path, name);
    }
    /// A user configuration "Mine" holding CC 74 on channel 0 for parameter 7, made current.
    void MakeMine()
    {
        MidiAssignmentConfig config;
        config.SetName("Mine");
        config.factory = false;
        config.AssignCC(74, 0, 7, false);
        AddMIDIConfig({"Mine", false}, config, false);
        SelectMIDIConfig({"Mine", false});
    }
    int32_t GetAssignmentChangedParamId() const override { return changedId; }
    bool failExports = false;
    int32_t changedId = -1;
};

/// Texts of a menu's items, sub-menus' items included, in order.
std::vector<std::string> ToolbarMenuTexts(const juce::PopupMenu& menu)
{
    std::vector<std::string> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        texts.push_back(it.getItem().text.toStdString());
    return texts;
}

class MidiConfigToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tests::EnsureJuce();
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            mOldData = old;
        setenv("XDG_DATA_HOME", mFolder.getFullPathName().toRawUTF8(), 1);
        MidiConfigManager::CreateUserMIDIFolder();
        mManager.MakeMine();
        mToolbar = std::make_unique<KorvaneToolbarMidiConfig>("toolbar_midiconfig", mManager, nullptr, "qxmidi");
    }
    void TearDown() override
    {
        SetFileChooserRunner(nullptr);
        mToolbar.reset();
        if (mOldData.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", mOldData.c_str(), 1);
        mFolder.deleteRecursively();
    }
    /// Answers the next file chooser with `file` (nothing for an empty file) and keeps its request.
    void AnswerChooserWith(const juce::File& file)
    {
        SetFileChooserRunner([this, file](const FileChooserRequest& request, FileChooserAnswer answer) {
            mRequests.push_back(request);
            answer(file == juce::File() ? std::vector<juce::File> {} : std::vector<juce::File> {file});
        });
    }

    juce::File mFolder {juce::File::createTempFile("midi-toolbar")};
    std::string mOldData;
    ToolbarTestManager mManager;
    std::unique_ptr<KorvaneToolbarMidiConfig> mToolbar;
    std::vector<FileChooserRequest> mRequests;
};
} // namespace

TEST_F(MidiConfigToolbarTest, AnExportImportedAgainIsAddedUnderANewName)
{
    const juce::File file = mFolder.getChildFile("Mine.qxmidi");
    AnswerChooserWith(file);
    mToolbar->ApplyMenuChoice(KorvaneToolbarMidiConfig::kExport);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, "Export MIDI Configuration");
    EXPECT_EQ(mRequests[0].patterns, "*.qxmidi");
    EXPECT_EQ(mRequests[0].mode, FileChooserRequest::Mode::Save);
    EXPECT_EQ(mRequests[0].start.getFileName().toStdString(), "Mine.qxmidi");
    ASSERT_TRUE(file.existsAsFile());

    mToolbar->ApplyMenuChoice(KorvaneToolbarMidiConfig::kImport);
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[1].title, "Import MIDI Configuration File ");
    EXPECT_EQ(mRequests[1].mode, FileChooserRequest::Mode::OpenFile);
    const std::vector<std::string> users = mManager.GetMIDIConfigNames(false);
    EXPECT_NE(std::find(users.begin(), users.end(), "Mine"), users.end());
    EXPECT_NE(std::find(users.begin(), users.end(), "Mine_1"), users.end());
    int32_t paramId = -1;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    mManager.SelectMIDIConfig({"Mine_1", false});
    mManager.GetCCAssignment(74, 0, false, paramId, min, max, relative, takeover);
    EXPECT_EQ(paramId, 7) << "the imported copy holds the exported assignment";

    // A chooser closed without a file changes nothing.
    AnswerChooserWith(juce::File());
    mToolbar->ApplyMenuChoice(KorvaneToolbarMidiConfig::kImport);
    EXPECT_EQ(mManager.GetMIDIConfigNames(false).size(), users.size());
}

TEST_F(MidiConfigToolbarTest, AFailedExportKeepsTheFileItWouldHaveReplaced)
{
    const juce::File file = mFolder.getChildFile("Mine.qxmidi");
    ASSERT_TRUE(file.replaceWithText("the user's older export"));
    mManager.failExports = true;
    EXPECT_FALSE(mToolbar->ExportTo(file));
    EXPECT_EQ(file.loadFileAsString().toStdString(), "the user's older export");
    EXPECT_EQ(mFolder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "no half-written file is left";

    mManager.failExports = false;
    EXPECT_TRUE(mToolbar->ExportTo(file));
    EXPECT_NE(file.loadFileAsString().toStdString(), "the user's older export");
    EXPECT_EQ(mFolder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
}

TEST_F(MidiConfigToolbarTest, TheMenuOffersWhatTheCurrentConfigurationAllowsAndListsTheUsersOwn)
{
    std::vector<std::string> texts = ToolbarMenuTexts(mToolbar->BuildConfigMenu());
    auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has("Save Current Config As... "));
    EXPECT_TRUE(has("Import Config"));
    EXPECT_TRUE(has("Export Current Config"));
    EXPECT_TRUE(has("User"));
    EXPECT_TRUE(has("Mine"));

    // Items are enabled by the state: an unmodified user configuration has nothing to save.
    juce::PopupMenu menu; // the iterator reads the menu it is given: it outlives the loop
    for (juce::PopupMenu::MenuItemIterator it(menu = mToolbar->BuildConfigMenu(), true); it.next();)
    {
        if (it.getItem().itemID == KorvaneToolbarMidiConfig::kSave)
        {
            EXPECT_FALSE(it.getItem().isEnabled);
        }
    }
    mManager.SetCCRange(74, 0, false, 0.0f, 0.5f);
    bool saveEnabled = false;
    for (juce::PopupMenu::MenuItemIterator it(menu = mToolbar->BuildConfigMenu(), true); it.next();)
        if (it.getItem().itemID == KorvaneToolbarMidiConfig::kSave)
            saveEnabled = it.getItem().isEnabled;
    EXPECT_TRUE(saveEnabled);
}

TEST_F(MidiConfigToolbarTest, TheKeyboardsOwnConfigurationStaysOfferedAfterAnotherModelsIsChosen)
{
    for (const char* name : {"Generic", "Pellorn 3", "Clavix", "Empty"})
    {
        MidiAssignmentConfig config;
        config.SetName(name);
        config.factory = true;
        if (std::string(name) == "Clavix")
            config.AssignCC(20, 0, 9, false); // the keyboard's browse knob
        mManager.AddMIDIConfig({name, true}, config, false);
    }
    // The instance plays the Clavix keyboard; the layout says nothing of it.
    mManager.SelectControllerConfig("Clavix mk3");
    ASSERT_EQ(mManager.GetCurrentMIDIConfigName(), "Clavix");
    const auto choose = [this](const std::string& text) {
        juce::PopupMenu menu = mToolbar->BuildConfigMenu();
        std::vector<std::string> factory;
        bool inFactory = false;
        std::function<void()> action;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const std::string item = it.getItem().text.toStdString();
            if (it.getItem().isSectionHeader)
                inFactory = item == "Factory";
            else if (inFactory)
                factory.push_back(item);
            if (item == text)
                action = it.getItem().action;
        }
        if (action)
            action();
        return factory;
    };
    const std::vector<std::string> offered {"Generic", "Clavix (default)", "Empty"};
    EXPECT_EQ(choose("Generic"), offered);
    EXPECT_EQ(mManager.GetCurrentMIDIConfigName(), "Generic");
    EXPECT_EQ(choose("Clavix (default)"), offered) << "the keyboard's configuration is still offered";
    EXPECT_EQ(mManager.GetCurrentMIDIConfigName(), "Clavix");
    int32_t paramId = -1;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    mManager.GetCCAssignment(20, 0, false, paramId, min, max, relative, takeover);
    EXPECT_EQ(paramId, 9) << "the keyboard's assignments are back";
}

// The views bind the assignment-changed parameter: an internal one (its id's top bit set, as in
// the product) is bound like any other; only -1 means none.
TEST(MidiAssignmentChangedParamIds, AnInternalIdIsBoundAndOnlyMinusOneMeansNone)
{
    struct Case
    {
        int32_t id;
        std::vector<uint32_t> bound;
    };
    const Case cases[] {{-1, {}}, {9000, {9000u}}, {static_cast<int32_t>(0x800001C8u), {0x800001C8u}}};
    for (const Case& c : cases)
    {
        ToolbarTestManager manager;
        manager.changedId = c.id;
        EXPECT_EQ(manager.GetAssignmentChangedParamIds(), c.bound) << c.id;
    }
}
