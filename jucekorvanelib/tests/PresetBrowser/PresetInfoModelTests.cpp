// The info panel's model: the record of one or several presets read from the database, the check
// of an edit, rewriting presets from the record (files moved, values kept) and their
// characteristics.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/PresetInfoModel.h"

#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowserTestSupport.h"

#include <algorithm>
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

    /// Writes `id` into the user's bank `bank` under the file name `file`, as a preset file the
    /// user copies there by hand: its record keeps the name and bank it was copied with.
    stdfs::path CopyByHand(const PresetDataId& id, const std::string& bank, const std::string& file)
    {
        const stdfs::path path = UserFolder() / bank / file;
        WritePreset(path, id);
        return path;
    }
    /// Has the library scan its folders again, as the next start does, and lists the presets.
    void Rescan()
    {
        PresetFileTimes times = mBrowser->GetDatabase().GetPresetFileTimes(kOwnBrowserInstrumentId);
        mBrowser->processPresetsFiles((mRoot / mBrowser->GetOwnInstrumentFolderName()).string(), times, "", false);
        mBrowser->RunFilterQuery(1, false);
    }
    int32_t RowOfFile(const stdfs::path& path) const
    {
        const auto& rows = mBrowser->GetResultRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mFilePath == path.string())
                return static_cast<int32_t>(i);
        return -1;
    }
    /// The files below the user's banks, each as <bank>/<file>.
    std::vector<std::string> UserFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : stdfs::recursive_directory_iterator(UserFolder()))
            if (entry.is_regular_file())
                files.push_back(entry.path().lexically_relative(UserFolder()).string());
        std::sort(files.begin(), files.end());
        return files;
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

TEST_F(PresetInfoModelTest, TheLoadedPresetShowsWhatAnEditOfASelectionWroteAndARenameKeepsIt)
{
    const std::string key = KeyOf("Airy_1");
    const std::string path = mBrowser->GetResultRows()[static_cast<std::size_t>(UserRowOf("Airy_1"))].mFilePath;
    // Airy_1 is loaded and given a comment alone: the loaded record in memory takes it.
    PresetInfoRecord loaded;
    loaded.name = "Airy_1";
    loaded.filePath = path;
    loaded.pack = "Pads";
    loaded.typeName = "Pad";
    loaded.subtypeName = "Atmosphere";
    loaded.soundDesigner = "Bo";
    loaded.characteristics = {{"Styles", {"Bright", "Dark"}}};
    loaded.comment = "single comment A";
    loaded.presetKeys = {key};
    ASSERT_TRUE(mBrowser->ApplyInfoToPreset(loaded, key, false));
    loaded.presetKeys.clear();

    // A selection holding it gets another comment: its file and row change, not what was loaded.
    const PresetInfoRecord selection = SourceOf({"Airy_1", "Warm Glass"});
    PresetInfoRecord several;
    several.comment = "multi comment B";
    // The comments differed: the one typed is no longer mixed, as the panel sends it.
    several.mixedFields = selection.mixedFields & ~PresetInfoField::kComment;
    for (const std::string& each : selection.presetKeys)
        ASSERT_TRUE(mBrowser->ApplyInfoToPreset(several, each, false)) << each;
    ASSERT_EQ(ReadFile(path).mId.mComment, "multi comment B");

    // Back to the loaded preset alone: the panel shows what the library holds of it.
    mModel->SetCurrentInfo(loaded);
    const PresetInfoRecord shown = mModel->GetRecord();
    ASSERT_EQ(shown.presetKeys, std::vector<std::string> {key});
    EXPECT_EQ(shown.comment, "multi comment B");
    EXPECT_EQ(shown.soundDesigner, "Bo");
    EXPECT_EQ(shown.typeName, "Pad");
    EXPECT_EQ(shown.subtypeName, "Atmosphere");
    EXPECT_EQ(shown.characteristics, (std::map<std::string, std::vector<std::string>> {{"Styles", {"Bright", "Dark"}}}));

    // Renamed from the panel: the new file keeps the comment the selection gave it.
    PresetInfoRecord renamed = shown;
    renamed.name = "Renamed One";
    ASSERT_TRUE(mBrowser->ApplyInfoToPreset(renamed, key, false));
    ASSERT_TRUE(stdfs::exists(UserFolder() / "Pads" / "Renamed One"));
    EXPECT_EQ(ReadFile(UserFolder() / "Pads" / "Renamed One").mId.mComment, "multi comment B");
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

TEST_F(PresetInfoModelTest, ACommentOnHandCopiedPresetsOfTwoBanksRewritesEachFileWhereItLies)
{
    // Copied by hand into "Bank 4" from a bank "User": the records still say that bank, and the
    // copy a file manager named "Copy 0001" still says the name of the preset it copies.
    const PresetDataId copied = MakeId("User", "Night Pad", "Pad", "Ambient Pad", "Ada");
    const stdfs::path night = CopyByHand(copied, "Bank 4", "Night Pad");
    const stdfs::path copy = CopyByHand(copied, "Bank 4", "Copy 0001");
    Rescan();
    const std::vector<std::string> before = UserFiles();
    const stdfs::path airy = UserFolder() / "Pads" / "Airy_1";
    mModel->SetInfoFromRows({RowOfFile(night), RowOfFile(copy), RowOfFile(airy)});
    const PresetInfoRecord source = mModel->GetRecord();
    ASSERT_EQ(source.presetKeys.size(), 3u);
    ASSERT_NE(source.mixedFields & PresetInfoField::kPack, 0u) << "the selection spans two banks";

    PresetInfoRecord record;
    record.comment = "Hand";
    record.mixedFields = source.mixedFields;
    for (const std::string& key : source.presetKeys)
    {
        std::string whyNot;
        EXPECT_TRUE(mBrowser->ApplyInfoToPreset(record, key, false, &whyNot)) << key << ": " << whyNot;
    }

    EXPECT_EQ(UserFiles(), before) << "no file moved, lost or doubled";
    EXPECT_FALSE(stdfs::exists(UserFolder() / "User"));
    for (const stdfs::path& path : {night, copy, airy})
    {
        const PresetData preset = ReadFile(path);
        EXPECT_EQ(preset.mId.mComment, "Hand") << path;
        EXPECT_EQ(preset.mId.mName, path.filename().string()) << "the record follows the file's place";
        EXPECT_EQ(preset.mId.mPackName, path.parent_path().filename().string()) << path;
        EXPECT_EQ(preset.mValues.at("Mixer_Vco1_Level"), 0.5f) << path;
        EXPECT_NE(mBrowser->GetPresetKeyByFilePath(path.string()), "") << path;
    }
    PresetFileTimes times = mBrowser->GetDatabase().GetPresetFileTimes(kOwnBrowserInstrumentId);
    EXPECT_FALSE(mBrowser->processPresetsFiles((mRoot / mBrowser->GetOwnInstrumentFolderName()).string(), times, "", false))
        << "files and rows agree: the next scan finds nothing changed";
}

TEST_F(PresetInfoModelTest, ACommentOnOneHandCopiedPresetKeepsItsFileWhateverNameItsRowHolds)
{
    struct Case
    {
        const char* what;
        bool rowFromEarlierScan; ///< the row keeps the record's name, as an earlier release listed it
    };
    for (const Case c : {Case {"row of this scan", false}, Case {"row of an earlier scan", true}})
    {
        const stdfs::path copy = CopyByHand(MakeId("User", "Night Pad", "Pad", "Ambient Pad", "Ada"), "Bank 4",
                                            std::string("Copy ") + (c.rowFromEarlierScan ? "0002" : "0001"));
        Rescan();
        const std::string key = mBrowser->GetPresetKeyByFilePath(copy.string());
        ASSERT_NE(key, "") << c.what;
        if (c.rowFromEarlierScan)
        {
            mBrowser->GetDatabase().execute("UPDATE Preset_Id SET name = 'Night Pad' WHERE key_id = ?",
                                            {std::strtoll(key.c_str(), nullptr, 10)});
            mBrowser->RunFilterQuery(1, false);
        }
        // The panel's record of the one row, as shown, with a new comment typed.
        mModel->SetInfoFromRows({RowOfFile(copy)});
        PresetInfoRecord record = mModel->GetRecord();
        ASSERT_EQ(record.presetKeys, std::vector<std::string> {key}) << c.what;
        record.comment = "Only the comment";
        std::string message;
        ASSERT_TRUE(mBrowser->UpdatePresetsInfo(record, mModel->GetRecord(), message)) << c.what << ": " << message;
        std::string whyNot;
        EXPECT_TRUE(mBrowser->ApplyInfoToPreset(record, key, false, &whyNot)) << c.what << ": " << whyNot;
        ASSERT_TRUE(stdfs::exists(copy)) << c.what;
        EXPECT_EQ(ReadFile(copy).mId.mComment, "Only the comment") << c.what;
        EXPECT_FALSE(stdfs::exists(UserFolder() / "Bank 4" / "Night Pad")) << c.what;
        EXPECT_EQ(mBrowser->GetDatabase().GetPresetFilePath(std::strtoll(key.c_str(), nullptr, 10)), copy.string())
            << c.what;
    }
}

TEST_F(PresetInfoModelTest, APresetAnEditCannotReachSaysWhyAndKeepsItsFile)
{
    // Renamed onto a file of its bank (a file the library has not listed yet): refused, with the
    // reason, and both files as they were.
    const stdfs::path glass = UserFolder() / "Pads" / "Warm Glass";
    const stdfs::path taken = CopyByHand(MakeId("Pads", "Taken", "Pad", "Ambient Pad", "Ada"), "Pads", "Taken");
    PresetInfoRecord record;
    record.name = "Taken";
    record.pack = "Pads";
    record.comment = "Renamed";
    record.presetKeys = {KeyOf("Warm Glass")};
    std::string whyNot;
    EXPECT_FALSE(mBrowser->ApplyInfoToPreset(record, record.presetKeys.front(), false, &whyNot));
    EXPECT_EQ(whyNot, "a preset named Taken is in the bank Pads already");
    EXPECT_EQ(ReadFile(glass).mId.mComment, "Deep bass under glass");
    EXPECT_TRUE(ReadFile(taken).mId.mComment.empty());

    // A preset whose file went since it was listed.
    stdfs::remove(UserFolder() / "Pads" / "Airy_1");
    record = {};
    record.comment = "Gone";
    record.mixedFields = PresetInfoField::kName | PresetInfoField::kPack;
    EXPECT_FALSE(mBrowser->ApplyInfoToPreset(record, KeyOf("Airy_1"), false, &whyNot));
    EXPECT_EQ(whyNot, "its file could not be read");
    EXPECT_FALSE(stdfs::exists(UserFolder() / "Pads" / "Airy_1"));
}

TEST(DescribeUneditedPresets, SaysHowManyOfTheEditedPresetsDidNotGetItAndNamesTheFirst)
{
    const auto unedited = [](std::size_t count) {
        std::vector<UneditedPreset> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back({"Copy " + std::to_string(i), "its file could not be written"});
        return list;
    };
    struct Case
    {
        std::size_t count;
        std::size_t total;
        std::string text;
    };
    const std::string line = ": its file could not be written.";
    const Case cases[] {
        {0, 3, ""},
        {1, 1, "The preset did not get the edit:\nCopy 0" + line},
        {2, 5, "2 of 5 presets did not get the edit:\nCopy 0" + line + "\nCopy 1" + line},
        {10, 20,
         "10 of 20 presets did not get the edit:\nCopy 0" + line + "\nCopy 1" + line + "\nCopy 2" + line + "\nCopy 3" +
             line + "\nCopy 4" + line + "\nCopy 5" + line + "\nCopy 6" + line + "\nCopy 7" + line +
             "\nand 2 more (the log names each)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeUneditedPresets(unedited(c.count), c.total), c.text) << c.count << " of " << c.total;
}

TEST_F(PresetInfoModelTest, AHandCopiedPresetIsListedAsItsLoadReadsIt)
{
    // Copied by hand under another file name: the load names the preset by its file (and
    // rewrites the record so), so the list and the panel know it by that name from the start.
    const stdfs::path copy = CopyByHand(MakeId("User", "Night Pad", "Pad", "Ambient Pad", "Ada"), "Bank 4", "Copy 0807");
    Rescan();
    const int32_t row = RowOfFile(copy);
    ASSERT_GE(row, 0);
    PresetData loaded;
    ASSERT_TRUE(ReadPresetFile(copy.string(), loaded, kCheckAgainstFileSystem));
    const PresetDataId& listed = mBrowser->GetResultRows()[static_cast<std::size_t>(row)].mId;
    EXPECT_EQ(listed.mName, loaded.mId.mName);
    EXPECT_EQ(listed.mName, "Copy 0807");
    EXPECT_EQ(listed.mPackName, loaded.mId.mPackName);
    EXPECT_EQ(listed.mPackName, "Bank 4");

    // The panel finds the loaded preset in the library, with its bank, and edits it.
    PresetInfoRecord current;
    current.filePath = copy.string();
    current.name = loaded.mId.mName;
    mModel->SetCurrentInfo(current);
    EXPECT_EQ(mModel->GetRecord().presetKeys, std::vector<std::string> {std::to_string(
                                                  mBrowser->GetResultRows()[static_cast<std::size_t>(row)].mKey)});

    Rescan();
    EXPECT_EQ(mBrowser->GetResultRows()[static_cast<std::size_t>(RowOfFile(copy))].mId.mName, "Copy 0807")
        << "the rewritten file lists as it did";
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

/// A library of 1,200 presets written straight into the tables, more than two of the batches in
/// which a selection's rows are read: every preset in the pack "Pads" with the same type, subtype
/// and designer, preset i named "Preset 000i" with its own file and characteristic i % 3 (of
/// "Bright", "Dark", "Warm"); preset 900 alone has a comment, 1100 alone is in the factory pack
/// "Vintage Pads", 1150 alone has an artist and the characteristic "Glassy" too.
class PresetInfoModelLargeSelectionTest : public QnxTest::PresetLibraryTest
{
protected:
    static constexpr int kPresets = 1200;

    void SetUp() override
    {
        QnxTest::PresetLibraryTest::SetUp();
        PresetDatabase database(DatabasePath());
        database.CreateTables();
        database.InsertInstrument(48);
        database.RunInTransaction([&] {
            database.execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Pads', 0), (2, 'Vintage Pads', 1)");
            database.execute("INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Pad')");
            database.execute("INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Ambient Pad', 1)");
            database.execute("INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ada')");
            database.execute("INSERT INTO Artists (key_id, name) VALUES (1, 'Cy')");
            database.execute("INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles')");
            database.execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Bright', 1), "
                             "(2, 'Dark', 1), (3, 'Warm', 1), (4, 'Glassy', 1)");
            for (int i = 0; i < kPresets; ++i)
            {
                database.execute("INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, "
                                 "sound_designer, pack, comment, file_path, time_last_save, artist) VALUES (?, ?, 1, 1, "
                                 "48, 1, ?, ?, ?, '0', ?)",
                                 {int64_t {i + 1}, NameOf(i), int64_t {i == 1100 ? 2 : 1},
                                  std::string(i == 900 ? "Warm" : ""), "/library/" + NameOf(i),
                                  int64_t {i == 1150 ? 1 : 0}});
                database.execute("INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)",
                                 {int64_t {i + 1}, int64_t {i % 3 + 1}});
            }
            database.execute("INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1151, 4)");
        });
        mBrowser = std::make_unique<PresetBrowserController>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
        mBrowser->Initialize(false, false, false);
        mBrowser->RunFilterQuery(1, false);
        const std::vector<PresetResultRow>& results = mBrowser->GetResultRows();
        ASSERT_EQ(results.size(), static_cast<std::size_t>(kPresets));
        mRowOf.assign(kPresets, -1);
        for (std::size_t row = 0; row < results.size(); ++row)
            mRowOf[static_cast<std::size_t>(results[row].mKey - 1)] = static_cast<int32_t>(row);
        mModel = std::make_unique<PresetInfoModel>(*mBrowser);
    }
    void TearDown() override
    {
        mModel.reset();
        mBrowser.reset();
        QnxTest::PresetLibraryTest::TearDown();
    }
    static std::string NameOf(int preset)
    {
        std::string number = std::to_string(preset);
        return "Preset " + std::string(4 - number.size(), '0') + number;
    }
    /// Presets first to last (both included), in that order, either way.
    static std::vector<int> Presets(int first, int last)
    {
        std::vector<int> presets;
        for (int i = first; first <= last ? i <= last : i >= last; i += first <= last ? 1 : -1)
            presets.push_back(i);
        return presets;
    }

    std::unique_ptr<PresetBrowserController> mBrowser;
    std::unique_ptr<PresetInfoModel> mModel;
    std::vector<int32_t> mRowOf; ///< result row of each preset
};

TEST_F(PresetInfoModelLargeSelectionTest, ASelectionOfAnySizeShowsItsPresetsTogetherWithTheirKeysInSelectionOrder)
{
    constexpr int kOutside = -1;  ///< a row before the results
    constexpr int kPastEnd = -2;  ///< the row after the last result
    constexpr uint64_t kSeveral = PresetInfoField::kName | PresetInfoField::kFilePath;
    constexpr uint64_t kTwoPacks = kSeveral | PresetInfoField::kPack | PresetInfoField::kPackKey;
    struct Case
    {
        const char* what;
        std::vector<int> presets; ///< the selection, in its order (kOutside, kPastEnd: no preset)
        int removed;              ///< a preset whose row goes after the query (-1: none)
        std::string name, comment, pack, packKey, artist, filePath;
        bool factory;
        uint64_t mixed;
        std::vector<std::string> styles; ///< the characteristics of the selection
    };
    const std::vector<int> firstBatchAndLaterRows = [&] {
        std::vector<int> presets {kOutside, 1100};
        for (const int i : Presets(0, 598))
            presets.push_back(i);
        presets.insert(presets.end(), {1100, kPastEnd});
        return presets;
    }();
    const std::vector<Case> cases {
        {"one preset", {5}, -1, "Preset 0005", "", "Pads", "1", "", "/library/Preset 0005", false, 0, {"Warm"}},
        {"one preset with an artist", {1150}, -1, "Preset 1150", "", "Pads", "1", "Cy", "/library/Preset 1150", false,
         0, {"Dark", "Glassy"}},
        {"one batch", Presets(0, 499), -1, "", "", "Pads", "1", "", "", false, kSeveral, {"Bright", "Dark", "Warm"}},
        {"a batch and one row", Presets(0, 500), -1, "", "", "Pads", "1", "", "", false, kSeveral,
         {"Bright", "Dark", "Warm"}},
        {"three batches, the comment in the second", Presets(0, 1000), -1, "", "Warm", "Pads", "1", "", "", false,
         kSeveral, {"Bright", "Dark", "Warm"}},
        {"every preset, last first", Presets(kPresets - 1, 0), -1, "", "Warm", "", "", "Cy", "", true, kTwoPacks,
         {"Bright", "Dark", "Glassy", "Warm"}},
        {"a later row twice and rows outside the results", firstBatchAndLaterRows, -1, "", "", "", "", "", "", true,
         kTwoPacks, {"Bright", "Dark", "Warm"}},
        {"a preset removed since the query", Presets(0, kPresets - 1), 700, "", "Warm", "", "", "Cy", "", true,
         kTwoPacks, {"Bright", "Dark", "Glassy", "Warm"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.removed >= 0)
            mBrowser->GetDatabase().execute("DELETE FROM Preset_Id WHERE key_id = ?", {int64_t {c.removed + 1}});
        std::vector<int32_t> rows;
        std::vector<std::string> keys;
        for (const int preset : c.presets)
        {
            if (preset == kOutside || preset == kPastEnd)
            {
                rows.push_back(preset == kOutside ? -1 : kPresets);
                continue;
            }
            rows.push_back(mRowOf[static_cast<std::size_t>(preset)]);
            if (preset != c.removed)
                keys.push_back(std::to_string(preset + 1));
        }
        mModel->SetInfoFromRows(rows);
        const PresetInfoRecord& record = mModel->GetRecord();
        EXPECT_EQ(record.presetKeys, keys);
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.comment, c.comment);
        EXPECT_EQ(record.pack, c.pack);
        EXPECT_EQ(record.packKey, c.packKey);
        EXPECT_EQ(record.artist, c.artist);
        EXPECT_EQ(record.filePath, c.filePath);
        EXPECT_EQ(record.factory, c.factory);
        EXPECT_EQ(record.mixedFields, c.mixed);
        // What every preset here has alike.
        EXPECT_EQ(std::vector<std::string>({record.instrumentId, record.soundDesigner, record.typeKey, record.typeName,
                                            record.subtypeKey, record.subtypeName, record.favorite}),
                  std::vector<std::string>({"48", "Ada", "1", "Pad", "1", "Ambient Pad", "0"}));
        EXPECT_FALSE(record.hiddenInBrowser);
        std::map<std::string, std::vector<std::string>> characteristics;
        mModel->GetCharacteristicsOfSelection(characteristics);
        EXPECT_EQ(characteristics["Styles"], c.styles);
        EXPECT_EQ(characteristics.size(), 1u);
    }
    std::map<std::string, std::vector<std::string>> firstTwo;
    mModel->GetCharacteristicsOfSelection(firstTwo, 2);
    EXPECT_EQ(firstTwo, (std::map<std::string, std::vector<std::string>> {{"Styles", {"Bright", "Dark"}}}));
}
} // namespace

#include "Preset/standalone/BasicPresetManager.h"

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
