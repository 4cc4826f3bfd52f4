// Tag files of the preset library: their text, the reading rules, the built-in tags, and the
// rows they keep in step, over a small populated library.

#include "Json/TagFile.h"

#include "PresetBrowser/PresetBrowserTestSupport.h"

#include <CException.h>
#include <testing/FullFileSystem.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace TagFileTests
{
std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class TagFileTest : public QnxTest::PresetBrowserTest
{
protected:
    fs::path TagPath(const std::string& name) const { return mRoot / "Shared" / "Tags" / (name + ".json"); }
    std::string PresetPath(const std::string& pack, const std::string& name) const
    {
        return (UserFolder() / pack / name).string();
    }
    std::vector<std::string> TaggedNames(const std::string& tag)
    {
        return mBrowser->GetDatabase().QueryTexts(
            SqlText("SELECT p.name FROM Preset_Id p JOIN Preset_Tags_V2 pt ON pt.preset_key = p.key_id "
                    "JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = ? ORDER BY p.name",
                    {tag}));
    }
};
} // namespace TagFileTests

using TagFileTests::TagFileTest;

TEST(TagFileText, WritesCompactSortedJson)
{
    EXPECT_EQ(TagFile::ToText(TagFile::DefaultTags()[0]),
              R"({"color":"E41D1D","display_name":"Red","idx":0,"name":"Red","presets":[],"show_in_menu":true,"version":1})");
    JsonData::Tag tag = TagFile::DefaultTags()[4];
    tag.version = 9;
    tag.display_name = "Bl\xC3\xA9u \"x\"";
    tag.presets.push_back({"A", "/Quartonyx Connect/User/P/A", 1700000000});
    EXPECT_EQ(TagFile::ToText(tag),
              "{\"color\":\"0087CC\",\"display_name\":\"Bl\xC3\xA9u \\\"x\\\"\",\"idx\":4,\"name\":\"Blue\","
              "\"presets\":[{\"date_added\":1700000000,\"name\":\"A\",\"path\":\"/Quartonyx Connect/User/P/A\"}],"
              "\"show_in_menu\":false,\"version\":1}");
    tag.display_name = "\xFF";
    EXPECT_THROW(TagFile::ToText(tag), std::exception) << "strings must be UTF-8";
}

TEST(TagFileText, ReadingRules)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {R"({"version":1,"idx":1.7,"name":"Red","display_name":"R","color":"1","show_in_menu":true,"presets":[]})", true},
        {R"({"version":true,"idx":2,"name":"Red","display_name":"R","color":"1","show_in_menu":false,"presets":[{"name":"a","path":"/a","date_added":1.7e9}]})", true},
        {R"({"version":1,"idx":2,"name":"Red","display_name":"R","color":"1","show_in_menu":1,"presets":[]})", false},
        {R"({"version":1,"idx":2,"name":"Red","display_name":"R","color":"1","show_in_menu":true})", false},
        {R"({"version":1,"idx":2,"name":"Red","display_name":"R","color":"1","show_in_menu":true,"presets":[{"name":"a","path":"/a","date_added":"1"}]})", false},
        {R"({"version":1,"idx":2,"name":"Red","display_name":"R","color":"1","show_in_menu":true,"presets":[{"name":"a","path":"/a","date_added":true}]})", false},
        {R"({"version":1,"idx":2,"name":"Red","display_name":"R","color":"1","show_in_menu":true,"presets":[]} // no)", false},
        {R"([1])", false},
    };
    for (const auto& c : cases)
    {
        if (c.valid)
            EXPECT_NO_THROW(TagFile::FromText(c.text)) << c.text;
        else
            EXPECT_ANY_THROW(TagFile::FromText(c.text)) << c.text;
    }
    EXPECT_EQ(TagFile::FromText(cases[0].text).idx, 1);
    EXPECT_EQ(TagFile::FromText(cases[1].text).presets.at(0).date_added, 1700000000u);
}

TEST_F(TagFileTest, BuiltInTagsAndTheirFiles)
{
    EXPECT_THROW(TagFile("Pink", mBrowser.get()), Korvane::CException);

    TagFile blue("Blue", mBrowser.get());
    EXPECT_EQ(blue.GetData().idx, 4);
    EXPECT_FALSE(blue.GetData().show_in_menu);
    EXPECT_FALSE(blue.GetTagKey().empty()) << "its row was inserted";
    EXPECT_FALSE(fs::exists(TagPath("Blue"))) << "construction writes nothing";

    // A wrong colour is replaced; a wrong name or an invalid file falls back to the built-in tag.
    TagFileTests::WriteText(TagPath("Red"),
              R"({"version":3,"idx":0,"name":"Red","display_name":"Hot","color":"000000","show_in_menu":false,"presets":[]})");
    TagFile red("Red", mBrowser.get());
    EXPECT_EQ(red.GetData().color, "E41D1D");
    EXPECT_EQ(red.GetData().display_name, "Hot");
    EXPECT_EQ(red.GetData().version, 1);
    EXPECT_EQ(mBrowser->GetDatabase().GetTagNameByDisplayName("Hot"), "Red");

    TagFileTests::WriteText(TagPath("Green"),
              R"({"version":1,"idx":0,"name":"Blue","display_name":"G","color":"1","show_in_menu":true,"presets":[{"name":"a","path":"/a","date_added":1}]})");
    TagFile green("Green", mBrowser.get());
    EXPECT_EQ(green.GetData().display_name, "Green");
    EXPECT_TRUE(green.GetData().presets.empty());
    TagFileTests::WriteText(TagPath("Gray"), "{broken");
    TagFile gray("Gray", mBrowser.get());
    EXPECT_EQ(gray.GetData().display_name, "Gray");
}

TEST_F(TagFileTest, TaggedPresetSurvivesARestart)
{
    const std::string glass = PresetPath("Pads", "Warm Glass");
    ASSERT_TRUE(TagFile::SetPresetsTagged(*mBrowser, "Red", {glass, glass}, true));
    const std::string text = TagFileTests::ReadText(TagPath("Red"));
    EXPECT_NE(text.find(R"("path":"/Quartonyx Connect/User/Pads/Warm Glass")"), std::string::npos) << text;
    EXPECT_EQ(TaggedNames("Red"), std::vector<std::string> {"Warm Glass"});

    mBrowser.reset();
    mBrowser = MakeBrowser();
    mBrowser->Initialize(true, false, false);
    mBrowser->CompleteInitialization();
    TagFile red("Red", mBrowser.get());
    ASSERT_EQ(red.GetData().presets.size(), 1u);
    EXPECT_TRUE(red.HasPreset(glass));
    EXPECT_EQ(TaggedNames("Red"), std::vector<std::string> {"Warm Glass"});

    ASSERT_TRUE(TagFile::SetPresetsTagged(*mBrowser, "Red", {glass}, false));
    EXPECT_TRUE(TaggedNames("Red").empty());
}

TEST_F(TagFileTest, FirstPresetShowsAHiddenTag)
{
    TagFile purple("Purple", mBrowser.get());
    EXPECT_TRUE(purple.AddPreset(PresetPath("Bass", "Deep Sub")));
    EXPECT_TRUE(purple.GetData().show_in_menu);
    EXPECT_EQ(mBrowser->GetDatabase().QueryText(
                  SqlText("SELECT show_in_menu FROM Tags_V2 WHERE name = ?", {std::string("Purple")})),
              "1");
    EXPECT_FALSE(purple.AddPreset(PresetPath("Bass", "Deep Sub"))) << "already tagged";
    EXPECT_FALSE(purple.AddPreset("/elsewhere/file")) << "outside the library";
}

TEST_F(TagFileTest, SyncKeepsTheFileAsTheTruth)
{
    TagFile yellow("Yellow", mBrowser.get());
    ASSERT_TRUE(yellow.AddPreset(PresetPath("Bass", "Deep Sub")));
    ASSERT_TRUE(yellow.AddPreset(PresetPath("Pads", "Airy_1")));
    // A file the database does not know stays in the tag without a row.
    const fs::path unknown = UserFolder() / "Loose" / "Stray";
    WritePreset(unknown, MakeId("Loose", "Stray"));
    ASSERT_TRUE(yellow.AddPreset(unknown.string()));
    // A stored path that leaves the library is dropped, and so is a preset whose file is gone.
    yellow.GetData().presets.push_back({"x", "/../outside", 1});
    fs::remove(PresetPath("Pads", "Airy_1"));
    ASSERT_TRUE(yellow.Save(true));
    std::vector<std::string> kept;
    for (const auto& preset : yellow.GetData().presets)
        kept.push_back(preset.name);
    EXPECT_EQ(kept, (std::vector<std::string> {"Deep Sub", "Stray"}));
    EXPECT_EQ(TaggedNames("Yellow"), std::vector<std::string> {"Deep Sub"});
    EXPECT_TRUE(mBrowser->GetPresetKeyByFilePath(PresetPath("Pads", "Airy_1")).empty())
        << "the stale rows of the missing preset went";
}

TEST_F(TagFileTest, ASaveOntoAFullDiskLeavesTheFileAndItsRowsAgreeing)
{
    QnxTest::FullFileSystem disk(mRoot / "Shared" / "Tags", 256);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    TagFile yellow("Yellow", mBrowser.get());
    ASSERT_TRUE(yellow.AddPreset(PresetPath("Bass", "Deep Sub")));
    ASSERT_TRUE(yellow.Save(true));
    const std::string written = TagFileTests::ReadText(TagPath("Yellow"));
    disk.Fill();
    TagFile again("Yellow", mBrowser.get());
    ASSERT_TRUE(again.AddPreset(PresetPath("Pads", "Airy_1")));
    EXPECT_FALSE(again.Save(true));
    EXPECT_EQ(TagFileTests::ReadText(TagPath("Yellow")), written) << "the file is as it was";
    EXPECT_EQ(TaggedNames("Yellow"), std::vector<std::string> {"Deep Sub"}) << "the rows name what the file holds";
    disk.Free();
    EXPECT_TRUE(again.Save(true));
    EXPECT_EQ(TaggedNames("Yellow"), (std::vector<std::string> {"Airy_1", "Deep Sub"}));
}

TEST_F(TagFileTest, RenamingADisplayName)
{
    ASSERT_EQ(TagFile::InitDefaultTags(*mBrowser), 7);
    EXPECT_EQ(mBrowser->GetDatabase().GetTags(false).size(), 7u);
    std::string error;
    EXPECT_FALSE(TagFile::RenameDisplayName(*mBrowser, "Red", "Red", "Orange", error));
    EXPECT_EQ(error, "This tag already exists");
    EXPECT_FALSE(TagFile::RenameDisplayName(*mBrowser, "Red", "Crimson", "Scarlet", error));
    EXPECT_EQ(error, "This tag does not exist");
    EXPECT_FALSE(TagFile::RenameDisplayName(*mBrowser, "Red", "Red", " Red", error));
    EXPECT_EQ(error, "This Tag name cannot start or end with a space.");
    EXPECT_FALSE(TagFile::RenameDisplayName(*mBrowser, "Red", "Red", "COM1", error));
    EXPECT_EQ(error, "This Tag name cannot be used because it's reserved by the system.");

    ASSERT_TRUE(TagFile::RenameDisplayName(*mBrowser, "Red", "Red", "Hot", error)) << error;
    EXPECT_EQ(mBrowser->GetDatabase().GetTagNameByDisplayName("Hot"), "Red");
    EXPECT_EQ(TagFile("Red", mBrowser.get()).GetData().display_name, "Hot");
}

TEST_F(TagFileTest, ARenameWhoseFileCannotBeWrittenLeavesTheRowAsItWas)
{
    ASSERT_EQ(TagFile::InitDefaultTags(*mBrowser), 7);
    // A folder where the file should be: the file cannot replace it.
    fs::remove(TagPath("Red"));
    TagFileTests::WriteText(TagPath("Red") / "blocker", "x");
    std::string error;
    EXPECT_FALSE(TagFile::RenameDisplayName(*mBrowser, "Red", "Red", "Hot", error));
    EXPECT_EQ(error, "The tag Hot could not be saved.");
    EXPECT_EQ(mBrowser->GetDatabase().GetTagNameByDisplayName("Hot"), "");
    EXPECT_EQ(mBrowser->GetDatabase().GetTagNameByDisplayName("Red"), "Red");
}
