#include "CoreTestSupport.h"
#include "PathFunctions.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

using namespace Korvane;
using CoreTest::CollectingSink;
using CoreTest::EnvScope;
using CoreTest::FreshLogger;
using CoreTest::TempFolder;

namespace
{
/// A fake installation in a temporary folder: T/R/b/c/X.vst3/Contents/x86_64-linux/X.so, the data
/// root in T/root, and the log lines of the "description" category collected.
struct ResourcesFixture : ::testing::Test
{
    TempFolder temp;
    EnvScope root {kDataRootVariable, (temp / "root").c_str()};
    FreshLogger log;
    CollectingSink sink;
    std::string bundle = temp / "R/b/c/X.vst3";
    std::string library = bundle + "/Contents/x86_64-linux/X.so";

    void SetUp() override
    {
        temp.Write("R/b/c/X.vst3/Contents/x86_64-linux/X.so", "");
        log->SetLogInRelease(true);
        log->SetCategoryLevel("description", 0);
        log->SetOutput(&sink);
        ::testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        const std::string printed = ::testing::internal::GetCapturedStdout();
        log->SetOutput(nullptr);
        if (HasFailure())
            std::cout << printed; // the failure messages were captured with the log lines
    }
};
} // namespace

TEST_F(ResourcesFixture, SearchListFollowsTheBundleLayout)
{
    Resources resources(library);
    EXPECT_EQ(resources.GetProductName(), "X");
    EXPECT_EQ(resources.GetProgramDataFolder(), temp / "root");
    const std::string t = temp.Path();
    const std::vector<std::string> expected {
        bundle + "/Contents/x86_64-linux/", bundle + "/Contents/x86_64-linux/resources/",
        t + "/R/b/c/",                       t + "/R/b/c/resources/",
        bundle + "/Contents/Resources/",    bundle + "/Contents/Resources/resources/",
        t + "/R/data/resources/",           "",
        bundle + "/data/resources/",        t + "/root/Korvane/X/",
        t + "/root/Korvane/X/resources/",
    };
    EXPECT_EQ(resources.GetSearchPaths(), expected);
    EXPECT_NE(sink.All().find("[CONF] Get Current Bundle Resources path:" + bundle + "/Contents/Resources/"),
              std::string::npos);
    EXPECT_EQ(Resources(temp / "Tesserine 3.so").GetProductName(), "Tesserine 4");
}

TEST_F(ResourcesFixture, ALibraryReachedThroughALinkFindsTheLinkedBundlesResourcesAfterItsOwnFolders)
{
    // A VST2 host's folder holds a link to the bundle's library, named as the library.
    std::filesystem::create_directories(temp / "vst");
    const std::string link = temp / "vst/X.so";
    std::filesystem::create_symlink(library, link);
    temp.Write("R/b/c/X.vst3/Contents/Resources/X.xml", "");
    temp.Write("R/b/c/X.vst3/Contents/Resources/libproc.so", "");
    temp.Write("vst/resources/beside.xml", "");
    Resources resources(link);
    EXPECT_EQ(resources.GetProductName(), "X");
    const auto& list = resources.GetSearchPaths();
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list.front(), temp / "vst/");
    const std::vector<std::string> linked(list.end() - 4, list.end());
    EXPECT_EQ(linked, (std::vector<std::string> {bundle + "/Contents/x86_64-linux/",
                                                 bundle + "/Contents/x86_64-linux/resources/",
                                                 bundle + "/Contents/Resources/", bundle + "/Contents/Resources/resources/"}));
    std::string path;
    EXPECT_TRUE(resources.FindFile("X.xml", path, true, true));
    EXPECT_EQ(path, bundle + "/Contents/Resources/X.xml");
    EXPECT_TRUE(resources.FindFile("beside.xml", path, true, true));
    EXPECT_EQ(path, temp / "vst/resources/beside.xml");
    EXPECT_TRUE(resources.FindLibraryFile("libproc.so", path, true));
    EXPECT_EQ(path, bundle + "/Contents/Resources/libproc.so");
    EXPECT_NE(sink.All().find("[CONF] Library reached through a link to:" + library), std::string::npos);

    // A library that is not reached through a link adds nothing.
    EXPECT_EQ(Resources(library).GetSearchPaths().size(), 11u);
}

TEST_F(ResourcesFixture, FindFileTriesResourcesFolderThenSearchList)
{
    Resources resources(library);
    temp.Write("R/b/c/X.vst3/Contents/Resources/skin.xml", "");
    temp.Write("res/skin.xml", "");
    std::string path = "unchanged";
    EXPECT_TRUE(resources.FindFile("skin.xml", path, true, false));
    EXPECT_EQ(path, bundle + "/Contents/Resources/skin.xml");
    resources.SetResourcesFolder(temp / "res");
    EXPECT_EQ(resources.GetResourcesFolder(), temp / "res/");
    EXPECT_TRUE(resources.FindFile("skin.xml", path, true, false));
    EXPECT_EQ(path, temp / "res/skin.xml");
    EXPECT_NE(sink.All().find("[CONF] File found on " + (temp / "res/skin.xml")), std::string::npos);
}

TEST_F(ResourcesFixture, AbsoluteAndTildeNamesAreTestedAsTheyStand)
{
    Resources resources(library);
    const std::string file = temp.Write("abs.txt", "");
    std::string path;
    resources.GetSearchPaths(); // built (and logged) before counting
    const std::size_t before = sink.Lines().size();
    EXPECT_TRUE(resources.FindFile(file, path, true, false));
    EXPECT_EQ(path, file);
    EXPECT_EQ(sink.Lines().size(), before); // nothing logged

    EnvScope home("HOME", temp.Path().c_str());
    path = "x";
    EXPECT_FALSE(resources.FindFile("~/abs.txt", path, true, false));
    EXPECT_EQ(path, "");
    EXPECT_NE(sink.All().find("| warning | [CONF] File not found: ~/abs.txt"), std::string::npos);
}

TEST_F(ResourcesFixture, MissingFileLogsEveryTestedPathUnlessQuiet)
{
    Resources resources(library);
    std::string path = "unchanged";
    EXPECT_FALSE(resources.FindFile("none.xml", path, true, false));
    EXPECT_EQ(path, "unchanged");
    std::string expected = "| warning | [CONF] File not found on ";
    for (const std::string& entry : resources.GetSearchPaths())
        expected += entry + "none.xml\n";
    EXPECT_NE(sink.All().find(expected), std::string::npos) << sink.All();

    EXPECT_FALSE(resources.FindFile("none.xml", path, false, false));
    EXPECT_NE(sink.All().find("| info    | [CONF] File not found on "), std::string::npos);

    const std::size_t before = sink.Lines().size();
    EXPECT_FALSE(resources.FindFile("none.xml", path, true, true));
    temp.Write("R/b/c/found.xml", "");
    EXPECT_TRUE(resources.FindFile("found.xml", path, true, true));
    EXPECT_EQ(sink.Lines().size(), before);
}

TEST_F(ResourcesFixture, WorkingDirectoryIsSearchedForDataFilesOnly)
{
    Resources resources(library);
    temp.Write("cwd/here.xml", "");
    temp.Write("cwd/libhere.so", "");
    CoreTest::CwdScope cwd(temp / "cwd");
    std::string path;
    EXPECT_TRUE(resources.FindFile("here.xml", path, true, true));
    EXPECT_EQ(path, "here.xml");
    // Code is never looked up relative to the working directory.
    EXPECT_FALSE(resources.FindLibraryFile("libhere.so", path, true));
    EXPECT_THROW(resources.FindSharedLibraryFolder("libhere"), std::runtime_error);
}

TEST_F(ResourcesFixture, AddedFoldersGoFirstOnceWithSlash)
{
    Resources resources(library);
    const std::size_t builtIn = resources.GetSearchPaths().size();
    resources.AddNewResourcesPath(temp / "a");
    resources.AddNewResourcesPath(temp / "b/");
    resources.AddNewResourcesPath(temp / "a");
    const auto& list = resources.GetSearchPaths();
    ASSERT_EQ(list.size(), builtIn + 2);
    EXPECT_EQ(list[0], temp / "a/");
    EXPECT_EQ(list[1], temp / "b/");
    EXPECT_EQ(resources.GetResourcesFolder(), temp / "a/");
    resources.AddNewResourcesPath("");
    EXPECT_EQ(resources.GetSearchPaths().size(), builtIn + 2);
    EXPECT_NE(sink.All().find("AddNewResourcesPath : \n"), std::string::npos);
}

TEST_F(ResourcesFixture, LibrariesComeOnlyFromInstallationFolders)
{
    Resources resources(library);
    temp.Write("R/b/c/X.vst3/Contents/x86_64-linux/libproc.so", "");
    temp.Write("R/data/resources/libclimb.so", "");     // working copy above the bundle
    temp.Write("R/b/c/X.vst3/data/resources/libclimb2.so", ""); // working copy inside the bundle
    temp.Write("outside/libevil.so", "");
    std::string path;
    EXPECT_TRUE(resources.FindLibraryFile("libproc.so", path, true));
    EXPECT_EQ(path, bundle + "/Contents/x86_64-linux/libproc.so");
    EXPECT_FALSE(resources.FindLibraryFile("libclimb.so", path, true));
    EXPECT_FALSE(resources.FindLibraryFile("libclimb2.so", path, true));
    EXPECT_FALSE(resources.FindLibraryFile(temp / "outside/libevil.so", path, false));
    EXPECT_NE(sink.All().find("Library name refused"), std::string::npos);
    EXPECT_FALSE(resources.FindLibraryFile("../../../../outside/libevil.so", path, true));
    // Data files may still be found there.
    EXPECT_TRUE(resources.FindFile("libclimb.so", path, true, true));
}

TEST_F(ResourcesFixture, SharedFoldersAndTheirErrors)
{
    Resources resources(temp / "R/data/X.vst3/Contents/x86_64-linux/X.so");
    EXPECT_THROW(
        {
            try
            {
                resources.GetSharedDataFolder();
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "ERROR : unable to find Shared folder");
                throw;
            }
        },
        std::runtime_error);
    temp.Write("root/Korvane/Shared/libsqlite.so", "");
    EXPECT_EQ(resources.GetSharedDataFolder(), temp / "root/Korvane/Shared/");
    EXPECT_EQ(resources.GetSharedLibraryPath("libsqlite"), temp / "root/Korvane/Shared/libsqlite.so");
    temp.Write("R/data/Shared/libsqlite.so", "");
    EXPECT_EQ(resources.GetSharedDataFolder(), temp / "R/data/Shared/");
    EXPECT_EQ(resources.FindSharedLibraryFolder("libsqlite"), temp / "R/data/Shared"); // resources folder unset
    try
    {
        resources.FindSharedLibraryFolder("libnone");
        ADD_FAILURE();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "ERROR : unable to find libnone folder");
    }
    EXPECT_THROW(resources.FindSharedLibraryFolder("../Shared/libsqlite"), std::runtime_error);
    EXPECT_NE(sink.All().find("| error   | Resources Folder not yet defined"), std::string::npos);

    EXPECT_THROW(resources.GetPackImageFolder(), std::runtime_error);
    std::filesystem::create_directories(temp / "root/Korvane/Shared/images/cd8_images/packs");
    EXPECT_EQ(resources.GetPackImageFolder(), temp / "root/Korvane/Shared/images/cd8_images/packs");
}

TEST_F(ResourcesFixture, BankImagesComeFromTheUsersFolderFirstThenTheInstalledOne)
{
    EnvScope data("XDG_DATA_HOME", (temp / "user").c_str());
    Resources resources(library);
    const std::string user = temp / "user/Korvane/Shared/images/cd8_images/packs";
    EXPECT_EQ(Resources::GetUserPackImageFolder(), user);
    EXPECT_EQ(resources.FindPackImage("Pads"), ""); // no folder at all: nothing, nothing thrown
    temp.Write("root/Korvane/Shared/images/cd8_images/packs/Pads.png", "installed");
    temp.Write("root/Korvane/Shared/images/cd8_images/packs/Bass.png", "installed");
    temp.Write("user/Korvane/Shared/images/cd8_images/packs/Pads.png", "the user's");
    EXPECT_EQ(resources.FindPackImage("Pads"), user + "/Pads.png");
    EXPECT_EQ(resources.FindPackImage("Bass"), temp / "root/Korvane/Shared/images/cd8_images/packs/Bass.png");
    for (const char* refused : {"", "..", "../packs/Pads", "a/b"})
        EXPECT_EQ(resources.FindPackImage(refused), "") << refused;
}

TEST(Resources, FolderOutsideData)
{
    std::string folder;
    EXPECT_TRUE(Resources::GetFolderOutsideData("/R/data/file.xml", folder));
    EXPECT_EQ(folder, "/R");
    EXPECT_FALSE(Resources::GetFolderOutsideData("/R/other/file.xml", folder));
    EXPECT_EQ(folder, "/R/other");
    EXPECT_FALSE(Resources::GetFolderOutsideData("/R/metadata/file.xml", folder));
}
