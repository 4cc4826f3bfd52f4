// The sample banks on disk: the order of the bank rows, the default user bank, the external
// folders file, imports into user banks and removals that stay inside the user banks.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "testing/HostileInputs.h"
#include "testing/LogCapture.h"

#include "widgets/samplebrowser/SampleBankFiles.h"
#include "xml/xml_tools.h"

#include <xml/xml_tools.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
namespace XmlTools = Korvane::XmlTools;
namespace Banks = SampleBankFiles;
namespace fs = std::filesystem;

namespace
{
class SampleBankFilesTest : public ::testing::Test
{
protected:
    std::string Root() const { return mFolder.path; }
    std::string Path(const std::string& relative) const { return (fs::path(mFolder.path) / relative).string(); }
    void Touch(const std::string& relative) const { mFolder.Write(relative, "RIFF"); }
    void Folder(const std::string& relative) const { fs::create_directories(Path(relative)); }
    static std::vector<std::string> Names(const std::vector<Banks::BankRow>& rows)
    {
        std::vector<std::string> names;
        for (const auto& row : rows)
            names.push_back(row.name + (row.factory ? ":F" : "") + (row.isDefault ? ":D" : ""));
        return names;
    }

    BuilderTest::TempFolder mFolder;
    const std::vector<std::string> mWav{".wav"};
};

TEST_F(SampleBankFilesTest, BankRowsListFactoryThenTheDefaultUserBankThenTheOthersInByteOrder)
{
    for (const char* f : {"Factory/b", "Factory/A", "Factory/a", "Factory/Old", "User/Aa", "User/ Tmp", "User/Tmp"})
        Folder(f);
    Touch("Factory/file.wav");
    fs::create_directory_symlink(Path("Factory/b"), Path("Factory/link"));
    EXPECT_EQ(Names(Banks::ReadBanks(Root(), "", "Default", {"Old", " Tmp"})),
              (std::vector<std::string>{"A:F", "a:F", "b:F", "link:F", "Default:D", "Aa", "Tmp"}));
    EXPECT_TRUE(fs::is_directory(Path("User/Default")));
    // A factory bank named like the default user bank stays a factory bank.
    Folder("Factory/Default");
    EXPECT_EQ(Banks::ReadBanks(Root(), "", "Default", {}).at(0).name, "A");
    EXPECT_TRUE(Banks::ReadBanks(Root(), "", "Default", {}).at(3).factory);
    // No default name: nothing extra is made and nothing is marked; a sub-folder level is used.
    EXPECT_EQ(Names(Banks::ReadBanks(Root(), "Synth", "", {})), (std::vector<std::string>{}));
    EXPECT_TRUE(fs::is_directory(Path("User/Synth")));
    // A default bank that is no folder name is refused, not created above the group.
    QnxTest::LogCapture log({"sample"});
    Banks::ReadBanks(Root(), "", "../Escape", {});
    EXPECT_FALSE(fs::exists(Path("Escape")));
    EXPECT_EQ(log.Count("not a folder name"), 1);
}

TEST_F(SampleBankFilesTest, TheExplorerFileListsFoldersOnceAndIsReplacedWholeOrLeftAlone)
{
    EXPECT_TRUE(Banks::ReadExplorerFolders(Root()).empty());
    EXPECT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/One"));
    EXPECT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/Two & \"Three\""));
    EXPECT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/One"));
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), (std::vector<std::string>{"/ext/One", "/ext/Two & \"Three\""}));
    EXPECT_TRUE(Banks::RemoveExplorerFolder(Root(), "/ext/One"));
    EXPECT_FALSE(Banks::RemoveExplorerFolder(Root(), "/ext/One"));
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), (std::vector<std::string>{"/ext/Two & \"Three\""}));

    // Entries: the first "folderpath" and every element after it; an element without a path is skipped.
    mFolder.Write(Banks::kExplorerFile, R"(<?xml version="1.0"?><rootnode><other path="/no"/><!-- c -->)"
                                        R"(<folderpath path="/a"/><x/><any path="/b"/></rootnode>)");
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), (std::vector<std::string>{"/a", "/b"}));

    const std::string broken = "<rootnode><folderpath path=\"/a\"></rootnode";
    mFolder.Write(Banks::kExplorerFile, broken);
    QnxTest::LogCapture log({"internal"});
    EXPECT_TRUE(Banks::ReadExplorerFolders(Root()).empty());
    EXPECT_FALSE(Banks::AddExplorerFolder(Root(), "/c"));
    EXPECT_EQ(log.Count("File is corupted."), 2);
    EXPECT_EQ(Korvane::XmlTools::ReadWholeFile(Path(Banks::kExplorerFile)), broken);
    for (const auto& entry : fs::directory_iterator(Root()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(SampleBankFilesTest, AProcessingInstructionRunningIntoItsTextSurvivesAnAddedFolder)
{
    // "<?a/?>": the instruction's name runs into its text; the file written back must read again,
    // with every explorer folder it held.
    mFolder.Write(Banks::kExplorerFile, QnxTest::ReadHostileInput("samples_explorer_pi_no_space.xml"));
    ASSERT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/One"));
    const std::string written = Korvane::XmlTools::ReadWholeFile(Path(Banks::kExplorerFile));
    EXPECT_EQ(written.find('\0'), std::string::npos);
    EXPECT_NE(written.find("<?a /?>"), std::string::npos) << written;
    EXPECT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/Two"));
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), (std::vector<std::string>{"/ext/One", "/ext/Two"}));
}

TEST_F(SampleBankFilesTest, AnInstructionNamedXmlRunningIntoItsTextSurvivesEveryEdit)
{
    // "<?xml/a?>" is an instruction named "xml"; written back as "<?xml /a?>" it became a
    // declaration that the next edit's read refused: the second folder was never added.
    std::string text = QnxTest::ReadHostileInput("xml_pi_named_xml_glued.xml");
    const std::size_t root = text.find("<r/>");
    ASSERT_NE(root, std::string::npos);
    mFolder.Write(Banks::kExplorerFile, text.replace(root, 4, "<rootnode/>"));
    QnxTest::LogCapture log({"internal"});
    ASSERT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/One"));
    EXPECT_NE(XmlTools::ReadWholeFile(Path(Banks::kExplorerFile)).find("<?xml/a?>"), std::string::npos);
    EXPECT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/Two"));
    EXPECT_TRUE(Banks::RemoveExplorerFolder(Root(), "/ext/One"));
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), (std::vector<std::string>{"/ext/Two"}));
    EXPECT_EQ(log.Count("File is corupted."), 0);
}

TEST_F(SampleBankFilesTest, ACharacterReferenceOfCodeZeroSurvivesAnAddedFolder)
{
    // "&#;" read as a zero byte inside the path; the file written back held it, no longer read,
    // and every explorer folder disappeared.
    mFolder.Write(Banks::kExplorerFile, QnxTest::ReadHostileInput("samples_explorer_charref_code_zero.xml"));
    const std::vector<std::string> listed {"/home/user/S\xEF\xBF\xBD" "amples"};
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), listed);
    QnxTest::LogCapture log({"internal"});
    ASSERT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/One"));
    const std::string written = Korvane::XmlTools::ReadWholeFile(Path(Banks::kExplorerFile));
    EXPECT_EQ(written.find('\0'), std::string::npos) << written;
    EXPECT_TRUE(Banks::AddExplorerFolder(Root(), "/ext/Two"));
    EXPECT_EQ(Banks::ReadExplorerFolders(Root()), (std::vector<std::string>{listed[0], "/ext/One", "/ext/Two"}));
    EXPECT_EQ(log.Count("File is corupted."), 0);
}

TEST_F(SampleBankFilesTest, ImportedFoldersBecomeNewUserBanksWithOnlyTheirSampleFiles)
{
    for (const char* f : {"src/Drums/A.WAV", "src/Drums/b.wav", "src/Drums/c.txt", "src/Drums/d/deep.wav"})
        Touch(f);
    EXPECT_EQ(Banks::ImportFolder(Path("src/Drums"), Root(), "", mWav), "Drums");
    EXPECT_EQ(Banks::ImportFolder(Path("src/Drums") + "/", Root(), "", mWav), "Drums(1)");
    EXPECT_EQ(Banks::ImportFolder(Path("src/Drums"), Root(), "Synth", mWav), "Drums");
    std::vector<std::string> copied;
    for (const auto& entry : fs::directory_iterator(Path("User/Drums(1)")))
        copied.push_back(entry.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"A.WAV", "b.wav"}));
    EXPECT_TRUE(fs::exists(Path("User/Synth/Drums/b.wav")));

    QnxTest::LogCapture log({"sample"});
    for (const std::string& bad : {std::string("/"), Path("src/Drums/.."), Path("missing"), Path("src/Drums/b.wav")})
        EXPECT_EQ(Banks::ImportFolder(bad, Root(), "", mWav), "") << bad;
    EXPECT_EQ(log.Count("is not a valid folder path."), 4);
    std::vector<std::string> banks = Banks::ListBankFolders(Path("User"), {});
    EXPECT_EQ(banks, (std::vector<std::string>{"Drums", "Drums(1)", "Synth"}));
}

TEST_F(SampleBankFilesTest, ImportedFilesTakeAFreeNameAndOnlySampleFilesAreCopied)
{
    Touch("src/Kick.wav");
    Touch("src/Loop.tar.wav");
    Touch("src/notes.txt");
    Touch("User/Bank/Kick.wav");
    Touch("User/Bank/Kick(1).wav");
    EXPECT_EQ(Banks::ImportFile(Path("src/Kick.wav"), Path("User/Bank"), mWav), Path("User/Bank/Kick(2).wav"));
    EXPECT_EQ(Banks::ImportFile(Path("src/Loop.tar.wav"), Path("User/New"), mWav), Path("User/New/Loop.tar.wav"));
    EXPECT_EQ(Banks::ImportFile(Path("src/Loop.tar.wav"), Path("User/New"), mWav), Path("User/New/Loop.tar(1).wav"));
    QnxTest::LogCapture log({"sample"});
    EXPECT_EQ(Banks::ImportFile(Path("src/notes.txt"), Path("User/Bank"), mWav), "");
    EXPECT_EQ(Banks::ImportFile(Path("src"), Path("User/Bank"), mWav), "");
    EXPECT_EQ(log.Count("not a sample file"), 2);
    EXPECT_FALSE(fs::exists(Path("User/Bank/notes.txt")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("User/Bank")), fs::directory_iterator()), 3);
}

TEST_F(SampleBankFilesTest, RemovalsStayInsideTheUserBanksAndNeverFollowLinks)
{
    for (const char* f : {"User/Bank/s.wav", "Factory/F/f.wav", "outside/o.wav", "User/Other/x.wav"})
        Touch(f);
    fs::create_directory_symlink(Path("outside"), Path("User/Linked"));
    fs::create_symlink(Path("outside/o.wav"), Path("User/Bank/link.wav"));
    std::string error;
    struct Case
    {
        std::string path;
        bool removed;
    };
    const std::vector<Case> samples{
        {Path("Factory/F/f.wav"), false},      {Path("User/../Factory/F/f.wav"), false},
        {Path("UserOld/x.wav"), false},        {Path("User/Linked/o.wav"), false},
        {Path("User/Bank/link.wav"), false},   {Path("User/Bank"), false},
        {Path("User/x.wav"), false},           {Path("User/Bank/s.wav"), true},
    };
    for (const auto& c : samples)
        EXPECT_EQ(Banks::RemoveUserSample(Root(), "", c.path, error), c.removed) << c.path;
    EXPECT_TRUE(fs::exists(Path("Factory/F/f.wav")));
    EXPECT_TRUE(fs::exists(Path("outside/o.wav")));
    EXPECT_FALSE(fs::exists(Path("User/Bank/s.wav")));

    for (const char* name : {"", ".", "..", "../Factory", "Other/x.wav", "Missing"})
        EXPECT_FALSE(Banks::RemoveUserBank(Root(), "", name, error)) << name;
    EXPECT_TRUE(fs::exists(Path("User")));
    EXPECT_TRUE(fs::exists(Path("Factory/F")));
    EXPECT_TRUE(Banks::RemoveUserBank(Root(), "", "Linked", error)) << error;
    EXPECT_TRUE(fs::exists(Path("outside/o.wav")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("User/Linked"))));
    EXPECT_TRUE(Banks::RemoveUserBank(Root(), "", "Bank", error)) << error;
    EXPECT_FALSE(fs::exists(Path("User/Bank")));
    EXPECT_TRUE(fs::exists(Path("outside/o.wav")));
}

TEST(SampleBankNamesTest, NamesAndLogPathsAreCheckedByComponent)
{
    EXPECT_EQ(Banks::LastName("/a/Drums/"), "Drums");
    EXPECT_EQ(Banks::LastName("/a/Drums//"), "Drums");
    EXPECT_EQ(Banks::LastName("/"), "");
    EXPECT_EQ(Banks::LastName("/a/.."), "");
    EXPECT_EQ(Banks::QuotePath("a\"b&c"), "\"a&\"b&&c\"");
    EXPECT_EQ(Banks::LowerAscii("A\xC3\x89Z"), "a\xC3\x89z");
    EXPECT_TRUE(Banks::HasSampleExtension("/x/K.WAV", {".wav"}));
    EXPECT_FALSE(Banks::HasSampleExtension("/x/K.wav.txt", {".wav"}));
    EXPECT_FALSE(Banks::HasSampleExtension("/x/wav", {".wav"}));
}
} // namespace
