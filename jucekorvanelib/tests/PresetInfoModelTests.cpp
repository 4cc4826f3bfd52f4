// The info panel's model: the record of one or several presets read from the database, the check
// of an edit, rewriting presets from the record (files moved, values kept) and their
// characteristics.

#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetDatabase.h"
#include "PresetBrowser/PresetInfoModel.h"

#include "Preset/PresetArchive.h"
#include "PresetBrowserTestSupport.h"

#include <fstream>

using namespace Korvane::JuceKorvaneLib;
namespace stdfs = std::filesystem;

namespace
{
class PresetInfoModelTest : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        QnxTest::PresetBrowserTest::SetUp();
        mBrowser->RunFilterQuery(1, false);
        mModel = std::make_unique<PresetInfoModel>(*mBrowser);
    }
    void WriteFactoryPresets() override
    {
        PresetDataId factory = MakeId("Factory", "Deep Sub", "Bass", "Sub Bass", "Ada");
        factory.mIsFactory = true;
        WriteLibraryPreset("Factory", factory);
    }
    /// The row of the user preset of that name (a factory preset shares a name).
    int32_t UserRowOf(const std::string& name) const
    {
        const auto& rows = mBrowser->GetResultRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name && !rows[i].mId.mIsFactory)
                return static_cast<int32_t>(i);
        return -1;
    }
    std::string KeyOf(const std::string& name) const
    {
        return std::to_string(mBrowser->GetResultRows()[static_cast<std::size_t>(UserRowOf(name))].mKey);
    }
    PresetInfoRecord SourceOf(const std::vector<std::string>& names)
    {
        std::vector<int32_t> rows;
        for (const std::string& name : names)
            rows.push_back(UserRowOf(name));
        mModel->SetInfoFromRows(rows);
        return mModel->GetRecord();
    }
    static PresetData ReadFile(const stdfs::path& path)
    {
        PresetData preset;
        std::ifstream in(path, std::ios::binary);
        ReadPresetDataFromStream(preset, in);
        return preset;
    }

    std::unique_ptr<PresetInfoModel> mModel;
};

TEST_F(PresetInfoModelTest, SeveralRowsShowTheirCommonValuesAndMarkTheOthersMixed)
{
    const PresetInfoRecord pads = SourceOf({"Airy_1", "Warm Glass"});
    EXPECT_EQ(pads.presetKeys, (std::vector<std::string> {KeyOf("Airy_1"), KeyOf("Warm Glass")}));
    EXPECT_EQ(pads.pack, "Pads");
    EXPECT_EQ(pads.typeName, "Pad");
    EXPECT_TRUE(pads.name.empty());
    EXPECT_TRUE(pads.subtypeName.empty());
    EXPECT_TRUE(pads.soundDesigner.empty());
    EXPECT_EQ(pads.mixedFields, PresetInfoField::kName | PresetInfoField::kSubtypeName | PresetInfoField::kSubtypeKey |
                                    PresetInfoField::kSoundDesigner | PresetInfoField::kFilePath);
    EXPECT_EQ(pads.comment, "Deep bass under glass") << "an empty comment does not make the field mixed";
    EXPECT_FALSE(pads.factory);

    std::map<std::string, std::vector<std::string>> together;
    mModel->GetCharacteristicsOfSelection(together);
    EXPECT_EQ(together["Styles"], (std::vector<std::string> {"Bright", "Complex", "Dark"}));

    const PresetInfoRecord one = SourceOf({"Deep Sub"});
    EXPECT_EQ(one.name, "Deep Sub");
    EXPECT_EQ(one.mixedFields, 0u);
    EXPECT_EQ(one.characteristics.at("Styles"), (std::vector<std::string> {"Bright", "Complex", "Dark"}));
}

TEST_F(PresetInfoModelTest, ASelectionShowsTheSameRecordInAnyOrderWithItsKeysInSelectionOrder)
{
    const auto fields = [](const PresetInfoRecord& r) {
        return std::vector<std::string> {r.name,         r.comment,     r.pack,      r.packKey,
                                         r.instrumentId, r.soundDesigner, r.artist,  r.typeKey,
                                         r.typeName,     r.subtypeKey,  r.subtypeName, r.favorite,
                                         r.filePath,     r.factory ? "factory" : "", r.hiddenInBrowser ? "hidden" : ""};
    };
    const PresetInfoRecord first = SourceOf({"Airy_1", "Warm Glass", "Deep Sub"});
    ASSERT_EQ(first.presetKeys.size(), 3u);
    const std::vector<std::vector<std::string>> orders {{"Deep Sub", "Warm Glass", "Airy_1"},
                                                        {"Warm Glass", "Airy_1", "Deep Sub"},
                                                        {"Deep Sub", "Airy_1", "Warm Glass"}};
    for (const std::vector<std::string>& order : orders)
    {
        const PresetInfoRecord record = SourceOf(order);
        std::vector<std::string> keys;
        for (const std::string& name : order)
            keys.push_back(KeyOf(name));
        EXPECT_EQ(record.presetKeys, keys) << order.front();
        EXPECT_EQ(fields(record), fields(first)) << order.front();
        EXPECT_EQ(record.mixedFields, first.mixedFields) << order.front();
    }

    // A row given twice counts twice; rows beyond the results and negative ones are none.
    const int32_t airy = UserRowOf("Airy_1");
    const auto total = static_cast<int32_t>(mBrowser->GetResultRows().size());
    mModel->SetInfoFromRows({-1, airy, total, airy, total + 5});
    EXPECT_EQ(mModel->GetRecord().presetKeys, (std::vector<std::string> {KeyOf("Airy_1"), KeyOf("Airy_1")}));
    EXPECT_EQ(mModel->GetRecord().name, "Airy_1");
    EXPECT_EQ(mModel->GetRecord().mixedFields, 0u);
}

TEST_F(PresetInfoModelTest, TheCurrentPresetIsFoundByFileOrByBankInstrumentAndName)
{
    PresetInfoRecord byBank;
    byBank.name = "It's 50% Off";
    byBank.pack = "Bass";
    byBank.instrumentId = "48";
    mModel->SetCurrentInfo(byBank);
    EXPECT_EQ(mModel->GetRecord().presetKeys, std::vector<std::string> {KeyOf("It's 50% Off")});

    PresetInfoRecord byFile;
    byFile.name = "Airy_1";
    byFile.filePath = mBrowser->GetResultRows()[static_cast<std::size_t>(UserRowOf("Airy_1"))].mFilePath;
    mModel->SetCurrentInfo(byFile);
    EXPECT_EQ(mModel->GetRecord().presetKeys, std::vector<std::string> {KeyOf("Airy_1")});

    byBank.factory = true;
    mModel->SetCurrentInfo(byBank);
    EXPECT_TRUE(mModel->GetRecord().presetKeys.empty()) << "no factory preset of that name";
}

TEST_F(PresetInfoModelTest, EditsThatWouldBreakNamesOrLandOnOtherPresetsAreRefused)
{
    struct Case
    {
        std::vector<std::string> presets;
        std::string name;
        std::string pack;
        uint64_t mixed;
        std::string message;
    };
    const std::string moveMessage =
        "You are trying to move a multiple selection, but one of the preset is already existing.\nOperation not permitted.";
    const std::vector<Case> cases = {
        {{"Deep Sub"}, "", "Bass", 0, "This preset name cannot be empty."},
        {{"Deep Sub"}, " Sub", "Bass", 0, "This preset name cannot start or end with a space."},
        {{"Deep Sub"}, "Deep Sub", "Bass.", 0, "This bank name cannot start or end with a dot."},
        {{"Deep Sub"}, "Deep Sub", "Factory", 0, "Factory is a reserved bank name"},
        {{"Deep Sub"}, "Deep Sub", "factory 3.0", 0, "factory 3.0 is a reserved bank name"},
        {{"Deep Sub"}, "Deep Sub", "pads", 0, "A bank named Pads already exists."},
        {{"Deep Sub"}, "It's 50% Off", "Bass", 0, "You are trying to update to an existing preset.\nOperation not permitted."},
        {{"Warm Glass"}, "Deep Sub", "Bass", 0, "You are trying to update to an existing preset.\nOperation not permitted."},
        {{"Airy_1", "Deep Sub"}, "", "Pads", PresetInfoField::kName, ""},
        {{"Warm Glass", "It's 50% Off"}, "", "Pads", PresetInfoField::kName, ""},
        {{"Warm Glass"}, "Soft Glass", "Soft Pads", 0, ""},
        {{"Deep Sub"}, "Deep Sub", "Pads", 0, ""},
    };
    for (const Case& c : cases)
    {
        const PresetInfoRecord source = SourceOf(c.presets);
        PresetInfoRecord target;
        target.name = c.name;
        target.pack = c.pack;
        target.mixedFields = c.mixed;
        std::string message = "stale";
        EXPECT_EQ(mBrowser->UpdatePresetsInfo(target, source, message), c.message.empty()) << c.name << " " << c.pack;
        EXPECT_EQ(message, c.message) << c.name << " " << c.pack;
    }
    // Two pads moved into the basses' bank where one of them would meet a bass of its name.
    mBrowser->GetDatabase().execute("UPDATE Preset_Id SET name = 'Airy_1' WHERE name = 'It''s 50% Off'");
    std::string message;
    PresetInfoRecord target;
    target.pack = "Bass";
    target.mixedFields = PresetInfoField::kName;
    EXPECT_FALSE(mBrowser->UpdatePresetsInfo(target, SourceOf({"Airy_1", "Warm Glass"}), message));
    EXPECT_EQ(message, moveMessage);

    // A bank rename names no preset: every preset of the bank is checked.
    PresetInfoRecord bank;
    bank.pack = "Pads";
    EXPECT_FALSE(mBrowser->UpdatePresetsInfo(target, bank, message));
    EXPECT_EQ(message, moveMessage);
    target.pack = "Pads 2";
    EXPECT_TRUE(mBrowser->UpdatePresetsInfo(target, bank, message));
}

TEST_F(PresetInfoModelTest, AnEditOfAPresetRemovedSinceItWasShownIsRefusedWithItsReason)
{
    const PresetInfoRecord shown = SourceOf({"Deep Sub"});
    mBrowser->GetDatabase().execute("DELETE FROM Preset_Id WHERE name = 'Deep Sub'");
    PresetInfoRecord target;
    target.name = "Deeper Sub";
    target.pack = "Bass";
    std::string message;
    EXPECT_FALSE(mBrowser->UpdatePresetsInfo(target, shown, message));
    EXPECT_EQ(message, "This preset is no longer in the library.");
}

TEST_F(PresetInfoModelTest, AUserPresetOverAFactoryPresetOfTheSameBankAndNameIsRefused)
{
    mBrowser->GetHooks().mIsSoundDesignMode = [] { return true; };
    PresetInfoRecord target;
    target.name = "Deep Sub";
    target.pack = "Factory";
    std::string message;
    EXPECT_FALSE(mBrowser->UpdatePresetsInfo(target, SourceOf({"Deep Sub"}), message));
    EXPECT_EQ(message, "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and "
                       "BANK name.\nOperation not permitted.");
}

TEST_F(PresetInfoModelTest, ApplyingARenameMovesTheFileAndKeepsItsValues)
{
    const stdfs::path before = UserFolder() / "Bass" / "Deep Sub";
    const std::string key = KeyOf("Deep Sub");
    PresetInfoRecord record;
    record.name = "Deeper Sub";
    record.pack = "Sub Basses";
    record.comment = "Lower";
    record.typeName = "Bass";
    record.subtypeName = "Sub Bass";
    record.soundDesigner = "Ada";
    record.presetKeys = {key};
    mBrowser->ApplyInfoToPreset(record, key, false);

    const stdfs::path after = UserFolder() / "Sub Basses" / "Deeper Sub";
    EXPECT_FALSE(stdfs::exists(before));
    ASSERT_TRUE(stdfs::exists(after));
    const PresetData preset = ReadFile(after);
    EXPECT_EQ(preset.mId.mName, "Deeper Sub");
    EXPECT_EQ(preset.mId.mPackName, "Sub Basses");
    EXPECT_EQ(preset.mId.mComment, "Lower");
    EXPECT_EQ(preset.mValues.at("Mixer_Vco1_Level"), 0.5f);
    EXPECT_EQ(preset.mId.mCharacteristics.at("Styles").size(), 3u) << "characteristics kept without the flag";
    EXPECT_EQ(mBrowser->GetDatabase().GetPresetFilePath(std::stoll(key)), after.string());
    EXPECT_EQ(Names(), (std::vector<std::string> {"Airy_1", "Deep Sub", "Deeper Sub", "It's 50% Off", "Warm Glass"}));

    PresetDatabase& database = mBrowser->GetDatabase();
    PresetFileTimes times = database.GetPresetFileTimes(102);
    EXPECT_FALSE(mBrowser->processPresetsFiles((mRoot / mBrowser->GetOwnInstrumentFolderName()).string(), times, "", false))
        << "file and row agree: the next scan finds nothing changed";
}

TEST_F(PresetInfoModelTest, MixedFieldsKeepEachPresetsOwnValuesWhenSeveralMove)
{
    const PresetInfoRecord source = SourceOf({"Airy_1", "Warm Glass"});
    PresetInfoRecord record;
    record.pack = "Moved";
    record.comment = "Shared";
    record.mixedFields = source.mixedFields;
    for (const std::string& key : source.presetKeys)
        mBrowser->ApplyInfoToPreset(record, key, false);
    for (const auto& [name, designer] : {std::pair<std::string, std::string> {"Airy_1", "Bo"}, {"Warm Glass", "Ada"}})
    {
        ASSERT_TRUE(stdfs::exists(UserFolder() / "Moved" / name)) << name;
        const PresetData preset = ReadFile(UserFolder() / "Moved" / name);
        EXPECT_EQ(preset.mId.mSoundDesigner, designer);
        EXPECT_EQ(preset.mId.mComment, "Shared");
    }
    EXPECT_FALSE(stdfs::exists(UserFolder() / "Pads" / "Airy_1"));
}

TEST_F(PresetInfoModelTest, FactoryPresetsAreRewrittenOnlyInSoundDesignMode)
{
    const std::string key = mBrowser->GetPresetKeyByFilePath(
        (mRoot / mBrowser->GetOwnInstrumentFolderName() / "Factory" / "Factory" / "Deep Sub").string());
    ASSERT_FALSE(key.empty());
    const stdfs::path file = mBrowser->GetDatabase().GetPresetFilePath(std::stoll(key));
    PresetInfoRecord record;
    record.comment = "Edited";
    record.mixedFields = PresetInfoField::kName | PresetInfoField::kPack;
    mBrowser->ApplyInfoToPreset(record, key, false);
    EXPECT_TRUE(ReadFile(file).mId.mComment.empty());
    mBrowser->GetHooks().mIsSoundDesignMode = [] { return true; };
    mBrowser->ApplyInfoToPreset(record, key, false);
    EXPECT_EQ(ReadFile(file).mId.mComment, "Edited");
    EXPECT_TRUE(stdfs::exists(file)) << "a factory file stays where it is";
}

TEST_F(PresetInfoModelTest, CharacteristicsAreGivenToAndTakenFromEveryShownPreset)
{
    const PresetInfoRecord source = SourceOf({"Airy_1", "Warm Glass"});
    const std::map<std::string, std::vector<std::string>> all = {{"Styles", {"Bright", "Dark", "Complex", "Warmth", " + "}}};
    const std::map<std::string, std::vector<std::string>> selected = {{"Styles", {"Bright", "Warmth"}}};
    EXPECT_TRUE(mModel->SaveCharacteristics(selected, all));
    EXPECT_FALSE(mModel->SaveCharacteristics(selected, all)) << "nothing left to change";
    EXPECT_EQ(mModel->GetCharacteristicKeys().count("Warmth"), 1u);
    std::map<std::string, std::vector<std::string>> together;
    mModel->GetCharacteristicsOfSelection(together);
    EXPECT_EQ(together["Styles"], (std::vector<std::string> {"Bright", "Warmth"}));

    PresetInfoRecord record;
    record.mixedFields = source.mixedFields;
    for (const std::string& key : source.presetKeys)
        mBrowser->ApplyInfoToPreset(record, key, true);
    EXPECT_EQ(ReadFile(UserFolder() / "Pads" / "Warm Glass").mId.mCharacteristics.at("Styles"),
              (std::vector<std::string> {"Bright", "Warmth"}));

    // The other presets keep theirs; a set the panel does not show is left alone.
    mModel->SetInfoFromRows({UserRowOf("Deep Sub")});
    EXPECT_FALSE(mModel->SaveCharacteristics({{"Mood", {"Calm"}}}, {}));
    EXPECT_EQ(mModel->GetRecord().characteristics.at("Styles").size(), 3u);
}

TEST_F(PresetInfoModelTest, DeletingRowsRemovesFilesAndRowsButNeverFactoryOnesOutsideSoundDesign)
{
    mBrowser->DeleteSelectedPresets({UserRowOf("Airy_1"), UserRowOf("Deep Sub")});
    EXPECT_FALSE(stdfs::exists(UserFolder() / "Pads" / "Airy_1"));
    EXPECT_EQ(RowNames(), (std::vector<std::string> {"Deep Sub", "It's 50% Off", "Warm Glass"}))
        << "the factory Deep Sub stays";
    EXPECT_FALSE(mBrowser->DeletePreset("", "/etc/hostname"));
    EXPECT_TRUE(stdfs::exists("/etc/hostname"));
}
} // namespace

#include "Preset/BasicPresetManager.h"

namespace
{
TEST(PresetBrowserOfAManager, TheManagersServicesBecomeTheBrowsersHooks)
{
    BasicPresetManager manager;
    try
    {
        PresetInfoModel model(manager);
        ADD_FAILURE() << "a manager without a browser controller has no info model";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
    auto owned = std::make_unique<PresetBrowserController>();
    PresetBrowserController& browser = *owned;
    bool ownHook = false;
    browser.GetHooks().mIsSoundDesignMode = [&ownHook] { return ownHook; };
    manager.SetPresetBrowserController(std::move(owned));
    EXPECT_EQ(browser.GetPresetManager(), &manager);
    manager.GetCurrentPreset().mId.mName = "Current";
    EXPECT_EQ(browser.GetCurrentPresetIdOfManager().mName, "Current");
    EXPECT_TRUE(browser.IsCurrentPresetEditable()) << "a user preset";
    manager.GetCurrentPreset().mId.mIsFactory = true;
    EXPECT_FALSE(browser.IsCurrentPresetEditable()) << "a factory preset the browser shows";
    ownHook = true;
    EXPECT_TRUE(browser.IsCurrentPresetEditable()) << "a hook set before is kept";
    EXPECT_TRUE(static_cast<bool>(browser.GetHooks().mRequestPresetLoad));
    EXPECT_TRUE(static_cast<bool>(browser.GetHooks().mAddUsageEvent));
}
} // namespace
