// The tutorial editor's regeneration of the tutorials by the outside parser, against stub parsers
// under the data root: one that writes tutorials, one that writes nothing, one that fails and one
// that hangs.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "TutoEditorTestLayout.h"

#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoParserRun.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include <PathFunctions.h>
#include <Resources.h>
#include <xml/xml_tools.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::TutoEditor;
using BuilderTest::Layout;
using Korvane::JuceKorvaneLib::DeclarativeUI::ViewComp;
namespace fs = std::filesystem;

namespace
{
class TutoEditorParserTest : public ::testing::Test
{
protected:
    TutoEditorParserTest() : mRoot("JUCED_VIEW_COMP")
    {
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        mResources = mFolder.path + "/res/";
        Resources::GetInstance()->SetResourcesFolder(mResources);
        fs::create_directories(mFolder.path + "/preset");
        std::error_code error;
        fs::create_directories(mResources + "fonts", error);
        fs::copy_file("/usr/share/fonts/opentype/inter/Inter-Regular.otf", mResources + "fonts/Inter-Regular.ttf", error);
        setenv(kDataRootVariable, (mFolder.path + "/data").c_str(), 1);
        mRoot.setSize(600, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        mFolder.Write("user/Korvane/Tutorials/01_Old.xml", R"(<rootnode><screen cond="next" title="Old"/></rootnode>)");
        const int built = mBuilder->BuildUI(mFolder.Write(
            "res/gui.xml", Layout("<components x=\"0\" y=\"0\">" + std::string(TutoEditorTest::kEditorLayout)
                                  + "</components><actions><tuto_action title=\"Tutorial\"/></actions>")));
        EXPECT_EQ(built, 1) << mBuilder->GetLastError();
        mAction = dynamic_cast<TutorialAction*>(mBuilder->GetShared().FindAction("Tutorial"));
        mController = std::make_unique<TutoEditorController>(
            &mPresets, mAction, dynamic_cast<TutoZoneSelection*>(mBuilder->GetTutorialZoneSelection()),
            &mBuilder->GetShared(), false);
        mController->SetParserTimeout(5000);
    }
    ~TutoEditorParserTest() override
    {
        mController.reset();
        mBuilder.reset();
        unsetenv(kDataRootVariable);
        Resources::GetInstance()->SetResourcesFolder(mSavedResources);
    }

    /// The author's tutorials, which the parser's replace.
    std::string Tutorials() const { return mFolder.path + "/user/Korvane/Tutorials"; }
    /// Installs a stub parser: a shell script whose body runs with the parser's arguments.
    void Stub(const std::string& body)
    {
        const std::string path = mFolder.Write("data/Korvane/parse_tuto/parse_tuto",
                                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + mFolder.path + "/args\"\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    /// Runs the parser and pumps the message loop until it reports (or 20 s pass).
    bool Parse(const std::string& id, std::string& message)
    {
        bool reported = false;
        bool success = false;
        mController->ParseTutorials(id, [&](bool ok, const std::string& text) {
            reported = true;
            success = ok;
            message = text;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!reported && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_TRUE(reported);
        return success;
    }
    std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    /// The folders beside the tutorials folder whose name starts with `prefix`.
    std::vector<std::string> Beside(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder.path + "/user/Korvane"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().string());
        return names;
    }

    std::string mSavedResources;
    BuilderTest::TempFolder mFolder;
    TutoEditorTest::ScopedDataHome mDataHome {mFolder.path + "/user"};
    std::string mResources;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    TutorialAction* mAction = nullptr;
    std::unique_ptr<TutoEditorController> mController;
};

TEST_F(TutoEditorParserTest, GeneratedTutorialsReplaceTheOldOnesWhichGoToABackup)
{
    Stub(R"(out="$4"
printf '<rootnode><screen cond="next" title="New"/></rootnode>' > "$out/02_New.xml"
printf '<rootnode><screen title="no condition"/></rootnode>' > "$out/03_Broken.xml"
printf 'junk' > "$out/notes.txt")");
    std::string message;
    ASSERT_TRUE(Parse("1AbC-d_9", message)) << message;
    EXPECT_EQ(message, TutoEditorController::kParseSuccess);
    EXPECT_EQ(Files(Tutorials()), (std::vector<std::string> {"02_New.xml"})) << "only files that read as tutorials";
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string> {"02_New"}));
    ASSERT_EQ(Beside("tutorials_backup_").size(), 1u);
    EXPECT_EQ(Files(Beside("tutorials_backup_")[0]), (std::vector<std::string> {"01_Old.xml"}));
    EXPECT_TRUE(Beside("tutorials_parse_").empty()) << "the parser's own folder is removed";
    // The program got exactly its six arguments, the token by its path only.
    const std::string parser = mFolder.path + "/data/Korvane/parse_tuto/";
    const std::string args = XmlTools::ReadWholeFile(mFolder.path + "/args");
    EXPECT_EQ(args.substr(0, args.find("-o")), "-id\n1AbC-d_9\n");
    EXPECT_NE(args.find("\n-token\n" + parser + "token.json\n"), std::string::npos) << args;
}

struct FailingStub
{
    const char* name;
    const char* body;
    int timeoutMs;
    const char* message;
};

class TutoEditorFailingParserTest : public TutoEditorParserTest, public ::testing::WithParamInterface<FailingStub>
{
};

TEST_P(TutoEditorFailingParserTest, AFailedRunKeepsTheOldTutorialsAndSaysWhy)
{
    Stub(GetParam().body);
    mController->SetParserTimeout(GetParam().timeoutMs);
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    EXPECT_FALSE(Parse("abc", message));
    EXPECT_EQ(message.rfind(GetParam().message, 0), 0u) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Files(Tutorials()), (std::vector<std::string> {"01_Old.xml"}));
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string> {"01_Old"}));
    EXPECT_TRUE(Beside("tutorials_backup_").empty());
    EXPECT_TRUE(Beside("tutorials_parse_").empty());
    EXPECT_FALSE(mController->IsParsing());
}

INSTANTIATE_TEST_SUITE_P(
    Stubs, TutoEditorFailingParserTest,
    ::testing::Values(FailingStub {"WritesNothing", "exit 0", 5000, TutoEditorController::kParseNoFiles},
                      FailingStub {"Fails", R"(printf '<rootnode><screen cond="next"/></rootnode>' > "$4/02_New.xml"; exit 3)",
                                   5000, TutoEditorController::kParseNoFiles},
                      FailingStub {"WritesNoTutorial", R"(printf '<rootnode><screen/></rootnode>' > "$4/02_New.xml")", 5000,
                                   TutoEditorController::kParseNoFiles},
                      FailingStub {"Hangs", "exec sleep 30", 300, TutoEditorController::kParseTimedOut}),
    [](const ::testing::TestParamInfo<FailingStub>& info) { return std::string(info.param.name); });

TEST_F(TutoEditorParserTest, IdsAndAMissingParserAreRefusedBeforeAnythingRuns)
{
    std::string message;
    EXPECT_FALSE(Parse("abc", message));
    EXPECT_EQ(message, TutoEditorController::kParserNotFound + TutoEditorController::GetParserFolder());
    Stub("touch \"" + mFolder.path + "/ran\"");
    for (const char* id : {"", "a b", "x;rm -rf /", "../up", "$(id)"})
    {
        EXPECT_FALSE(Parse(id, message)) << id;
        EXPECT_FALSE(message.empty());
    }
    EXPECT_FALSE(fs::exists(mFolder.path + "/ran"));
    EXPECT_EQ(Files(Tutorials()), (std::vector<std::string> {"01_Old.xml"}));
}

TEST_F(TutoEditorParserTest, ASecondRunWaitsForTheFirstAndTheControllerStopsARunningParser)
{
    Stub("exec sleep 30");
    mController->SetParserTimeout(20000);
    bool reported = false;
    ASSERT_TRUE(mController->ParseTutorials("abc", [&](bool, const std::string&) { reported = true; }));
    EXPECT_TRUE(mController->IsParsing());
    std::string message;
    EXPECT_FALSE(mController->ParseTutorials("abc", [&](bool, const std::string& text) { message = text; }));
    EXPECT_EQ(message, TutoEditorController::kParseRunning);
    EXPECT_EQ(Beside("tutorials_parse_").size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    mController.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(Beside("tutorials_parse_").empty()) << "the stopped parser's folder goes too";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(reported) << "nothing reaches a controller that is gone";
}

TEST(TutoParserRun, TheProgramGetsItsArgumentsWithoutAShell)
{
    BuilderTest::TempFolder folder;
    const std::string out = folder.path + "/out";
    const auto result = TutoParserRun::Run({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a b;$(x)", out}, 5000);
    EXPECT_EQ(result.outcome, TutoParserRun::Result::kFinished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(XmlTools::ReadWholeFile(out), "a b;$(x)");
    // A program that is not there never counts as a run that ended well.
    const auto missing = TutoParserRun::Run({folder.path + "/missing"}, 1000);
    EXPECT_TRUE(missing.outcome != TutoParserRun::Result::kFinished || missing.exitCode != 0);
}

} // namespace
