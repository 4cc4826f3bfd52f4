// Preset files on disk: reading with the file-system check (never a rewrite in place, never a
// lost read, never a rewrite of what a newer release wrote), names that cannot be one path component, and the liked flag of factory presets.

#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetFiles.h"
#include "testing/UniqueFolder.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
std::string PresetFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PresetFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QnxTest::UniqueTempFolder("qnx_files_");
        fs::create_directories(mRoot);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(mRoot, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(mRoot, ignored);
    }
    /// A preset file at `path` whose archive names `name` in `pack`.
    static void Store(const fs::path& path, const std::string& name, const std::string& pack, bool factory = false)
    {
        PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = pack;
        preset.mId.mIsFactory = factory;
        preset.mId.mInstrumentId = 48;
        preset.mValues["Cutoff"] = 0.25f;
        ASSERT_TRUE(WritePresetFile(path, preset));
    }
    fs::path mRoot;
};
} // namespace

TEST_F(PresetFilesTest, TheFileSystemCheckCorrectsTheNameAndPackAndRewritesOnlyThroughATemporaryFile)
{
    const fs::path file = mRoot / "Quartonyx" / "User" / "Bright" / "Lead One";
    Store(file, "Lead 1", "Dark");

    PresetData plain;
    ASSERT_TRUE(ReadPresetFile(file.string(), plain, 0));
    EXPECT_EQ(plain.mId.mName, "Lead 1");
    EXPECT_EQ(plain.mId.mPackName, "Dark");

    PresetData checked;
    ASSERT_TRUE(ReadPresetFile(file.string(), checked, kCheckAgainstFileSystem));
    EXPECT_EQ(checked.mId.mName, "Lead One");
    EXPECT_EQ(checked.mId.mPackName, "Bright");
    EXPECT_EQ(checked.mValues.at("Cutoff"), 0.25f);
    PresetDataId stored;
    ASSERT_TRUE(ReadPresetId(file.string(), stored, 0));
    EXPECT_EQ(stored.mName, "Lead One") << "the file now says where it lies";
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST_F(PresetFilesTest, AFactoryFileThatCannotBeRewrittenStillReadsWithItsIdentityCorrectedInMemory)
{
    // No temporary file can be made beside a file whose name leaves no room for its suffix
    // (whoever runs the test), and none in a read-only folder (for anyone but root).
    const fs::path folder = mRoot / "Quartonyx" / "Factory" / "Bass";
    const std::string name(250, 'x');
    const fs::path file = folder / name;
    fs::create_directories(folder);
    PresetData stored;
    stored.mId.mName = "Old Name";
    stored.mId.mPackName = "Old Pack";
    stored.mId.mIsFactory = true;
    std::ofstream(file, std::ios::binary) << WritePresetDataToString(stored);
    const std::string before = PresetFileText(file);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    QnxTest::LogCapture log({"preset"});
    PresetData read;
    EXPECT_TRUE(ReadPresetFile(file.string(), read, kCheckAgainstFileSystem));
    EXPECT_EQ(read.mId.mName, name);
    EXPECT_EQ(read.mId.mPackName, "Bass");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(PresetFileText(file), before) << "the factory file keeps its content";
}

TEST_F(PresetFilesTest, AFileANewerReleaseWroteIsNeverWrittenBackByTheFileSystemCheck)
{
    // Each file breaks the rule of where it lies (its name, its pack and, in the user's folder,
    // the factory mark), which the check writes back into a file of this release.
    const auto stored = [](const std::string& version) {
        PresetData preset;
        preset.mId.mName = "Lead 1";
        preset.mId.mPackName = "Dark";
        preset.mId.mIsFactory = true;
        preset.mId.mInstrumentId = 48;
        preset.mId.mInstrumentVersion = version;
        preset.mId.mMetadata["zz"] = "last"; // the map's last entry, which a newer form follows
        preset.mValues["Cutoff"] = 0.25f;
        return preset;
    };
    // Records of class version 9: the id's map is followed by a list and a number, which reading
    // drops.
    PresetData ofThisRelease = stored("3.1.1.1188");
    std::string newerForm = WritePresetDataToString(ofThisRelease);
    const std::string head = "22 serialization::archive 10 0 7 0 7 ";
    const std::string last = "2 zz 4 last";
    ASSERT_EQ(newerForm.rfind(head, 0), 0u);
    ASSERT_NE(newerForm.find(last), std::string::npos);
    newerForm.insert(newerForm.find(last) + last.size(), " 1 0 5 Extra 0");
    newerForm = "22 serialization::archive 10 0 9 0 9 " + newerForm.substr(head.size()) + "\n";
    PresetData newerInstrument = stored("9.0");
    PresetData newerPart = stored("3.1.1.1188");
    newerPart.mId.mInstrumentId = 60;
    newerPart.mId.mInstrumentVersion = "2.0";
    PresetDataId part;
    part.mName = "Part";
    part.mInstrumentId = 48;
    part.mInstrumentVersion = "9.0";
    newerPart.mChildren = {part};
    const std::vector<std::pair<std::string, std::string>> cases {
        {"records of a newer form", newerForm},
        {"a newer version of the instrument", WritePresetDataToString(newerInstrument) + "\n"},
        {"a part of a newer version", WritePresetDataToString(newerPart) + "\n"},
    };
    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE(what);
        const fs::path file = mRoot / "Quartonyx" / "User" / "Bright" / "Lead One";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

        PresetData read;
        ASSERT_TRUE(ReadPresetFile(file.string(), read, kCheckAgainstFileSystem | kUpgradeOnRead));
        EXPECT_EQ(read.mId.mName, "Lead One") << "the identity is corrected in memory";
        EXPECT_EQ(read.mId.mPackName, "Bright");
        EXPECT_FALSE(read.mId.mIsFactory);
        PresetDataId id;
        ASSERT_TRUE(ReadPresetId(file.string(), id, kCheckAgainstFileSystem | kUpgradeOnRead));
        EXPECT_EQ(id.mName, "Lead One");
        EXPECT_EQ(PresetFileText(file), text) << "the file is left as it is";
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    }
    // An empty part (instrument 0) is of no version: its multi is one of this release.
    PresetData withEmptyPart = newerPart;
    withEmptyPart.mChildren[0].mInstrumentId = 0;
    const fs::path file = mRoot / "Quartonyx" / "User" / "Bright" / "Lead One";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << WritePresetDataToString(withEmptyPart);
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(file.string(), read, kCheckAgainstFileSystem));
    PresetDataId onDisk;
    ASSERT_TRUE(ReadPresetId(file.string(), onDisk, 0));
    EXPECT_EQ(onDisk.mName, "Lead One") << "the file now says where it lies";
}

TEST_F(PresetFilesTest, NamesThatAreNoPlainPathComponentNeverReachThePath)
{
    struct Case
    {
        std::string pack;
        std::string name;
        bool saved;
    };
    const std::vector<Case> cases {{"Pads", "Warm", true},      {"Pads", "../../escape", false},
                                   {"..", "Warm", false},       {"Pads", ".", false},
                                   {"a/b", "Warm", false},      {"Pads", "", false},
                                   {"Pads", "x\\..\\y", false}, {".hidden", "Warm", true}};
    const fs::path root = mRoot / "library";
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId.mName = c.name;
        preset.mId.mPackName = c.pack;
        EXPECT_EQ(SaveToFile(preset, root.string()), c.saved) << c.pack << " / " << c.name;
    }
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
    {
        if (entry.is_regular_file())
        {
            EXPECT_TRUE(IsPathBelow(entry.path(), root)) << entry.path();
        }
    }
    EXPECT_TRUE(IsPathBelow(root / "User" / "Pads" / "Warm", root));
    EXPECT_FALSE(IsPathBelow(root / ".." / "elsewhere", root));
    EXPECT_FALSE(IsPathBelow(root, root));
}

TEST_F(PresetFilesTest, AFactoryPresetTakesItsLikedFlagFromItsSideFile)
{
    const fs::path file = mRoot / "Quartonyx" / "Factory" / "Vintage Factory" / "Keys";
    Store(file, "Keys", "Vintage Factory", true);
    EXPECT_EQ(GetFactoryModifiedPath(file), mRoot / "FactoryEdit" / "Quartonyx" / "Factory" / "Factory" / "Keys.info");
    PresetDataId id;
    ASSERT_TRUE(ReadPresetId(file.string(), id, 0));
    EXPECT_FALSE(id.mIsLiked);
    id.mIsLiked = true;
    ASSERT_TRUE(WriteFactoryModified(file.string(), id));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(file.string(), read, 0));
    EXPECT_TRUE(read.mId.mIsLiked);
}

TEST_F(PresetFilesTest, MissingAndDamagedFilesAreReportedAndAnsweredFalse)
{
    QnxTest::LogCapture log({"preset"});
    PresetData read;
    EXPECT_FALSE(ReadPresetFile((mRoot / "none").string(), read, 3));
    EXPECT_EQ(log.Count("Could not read preset. File not found: "), 1) << log.All();
    std::ofstream(mRoot / "damaged") << "22 serialization::archive 10 garbage";
    EXPECT_FALSE(ReadPresetFile((mRoot / "damaged").string(), read, 3));
    PresetDataId id;
    EXPECT_FALSE(ReadPresetId((mRoot / "damaged").string(), id, 0));
    EXPECT_EQ(log.Count("Invalid preset : could not read data \""), 2) << log.All();
    // A folder where a preset file is expected (an old project, a bundle naming one).
    fs::create_directories(mRoot / "folder");
    for (const fs::path& folder : {mRoot / "folder", fs::path("/")})
    {
        bool answered = true;
        EXPECT_NO_THROW(answered = ReadPresetFile(folder.string(), read, 3)) << folder;
        EXPECT_FALSE(answered) << folder;
        EXPECT_NO_THROW(answered = ReadPresetId(folder.string(), id, 3)) << folder;
        EXPECT_FALSE(answered) << folder;
    }
}
