#include "CoreTestSupport.h"
#include "PathFunctions.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Korvane;
using CoreTest::EnvScope;
using CoreTest::TempFolder;

TEST(PathText, ParentFolderFileNameAndExtension)
{
    struct Case { const char* path; const char* parent; };
    for (const Case& c : {Case {"/a/b/c/", "/a/b"}, Case {"/a/b/c//", "/a/b"}, Case {"/a/b/c\\", "/a/b"},
                          Case {"/a", ""}, Case {"/", ""}, Case {"", ""}, Case {"file.txt", ""}})
        EXPECT_EQ(GetParentFolder(c.path), c.parent) << c.path;

    EXPECT_EQ(GetFileName("a/b/"), "");
    EXPECT_EQ(GetFileName("name"), "name");

    struct Ext { const char* path; const char* without; const char* extension; };
    for (const Ext& c : {Ext {"dir.d/file", "dir.d/file", ""}, Ext {"dir/.hidden", "dir/", ".hidden"},
                         Ext {"a.tar.gz", "a.tar", ".gz"}, Ext {"a/b.png", "a/b", ".png"}, Ext {"file", "file", ""},
                         Ext {"file.", "file", "."}})
    {
        EXPECT_EQ(RemoveExtension(c.path), c.without) << c.path;
        EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(RemoveExtension(c.path) + GetExtension(c.path), c.path);
    }

    EXPECT_EQ(RemoveLibPrefix("libfoo"), "foo");
    EXPECT_EQ(RemoveLibPrefix("mylib"), "mylib");
    EXPECT_EQ(RemoveLibPrefix("li"), "li");
}

TEST(SpecialFolders, HomeXdgUserDirsAndDataRoot)
{
    TempFolder temp;
    EnvScope home("HOME", temp.Path().c_str());
    EnvScope config("XDG_CONFIG_HOME", (temp / "config").c_str());
    EnvScope root(kDataRootVariable, (temp / "data-root/").c_str());

    std::string out = "untouched";
    EXPECT_TRUE(GetSpecialFolder(kFolderDesktop, out));
    EXPECT_EQ(out, temp.Path() + "/Desktop/");
    EXPECT_TRUE(GetSpecialFolder(kFolderUnused1, out));
    EXPECT_EQ(out, "");
    out = "untouched";
    EXPECT_FALSE(GetSpecialFolder(8, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(GetSpecialFolder(kFolderHome, out));
    EXPECT_EQ(out, temp.Path() + "/");
    EXPECT_TRUE(GetSpecialFolder(kFolderRoot, out));
    EXPECT_EQ(out, "/");
    EXPECT_TRUE(GetSpecialFolder(kFolderProgramData, out));
    EXPECT_EQ(out, temp.Path() + "/data-root/");

    // The user's own names from user-dirs.dirs win over the defaults.
    temp.Write("config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                        "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    EXPECT_TRUE(GetSpecialFolder(kFolderDesktop, out));
    EXPECT_EQ(out, temp.Path() + "/Bureau/");
    EXPECT_TRUE(GetSpecialFolder(kFolderDocuments, out));
    EXPECT_EQ(out, "/srv/docs/");
    EXPECT_TRUE(GetSpecialFolder(kFolderDownloads, out));
    EXPECT_EQ(out, temp.Path() + "/Downloads/");

    EnvScope data("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(GetUserDataHome(), "/x/data");
    EnvScope runtime("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(GetRuntimeFolder(), "/run/user/7");
}

TEST(SpecialFolders, WithoutHomeTheTildeStays)
{
    EnvScope home("HOME", nullptr);
    EnvScope config("XDG_CONFIG_HOME", nullptr);
    std::string out;
    EXPECT_TRUE(GetSpecialFolder(kFolderDesktop, out));
    EXPECT_EQ(out, "~/Desktop/");
}

TEST(BinaryFolderOutsideBundle, FindsInstallationRoot)
{
    struct Case { const char* library; const char* root; };
    for (const Case& c : {Case {"/R/data/X.vst3/Contents/x86_64-linux/X.so", "/R"},
                          Case {"/R/b/c/X.vst3/Contents/x86_64-linux/X.so", "/R"},
                          Case {"/R/b/c/X.vst3/Contents/MacOS/X", "/R"}, Case {"/R/b/c/lib.so", "/R"},
                          Case {"/R/data/lib.so", "/R"}, Case {"/R/b/X.vst3/Contents/x86_64-linux/X.so", ""}})
        EXPECT_EQ(GetBinaryFolderOutsideBundle(c.library), c.root) << c.library;
}

TEST(OwnPaths, LibraryAndHostAreAbsoluteWithoutDotSegments)
{
    const std::string library = GetDyLibFullPath();
    ASSERT_FALSE(library.empty());
    EXPECT_EQ(library[0], '/');
    EXPECT_EQ(library.find("/./"), std::string::npos);
    // The tests link the basic tools statically: the code lives in the test executable itself.
    EXPECT_EQ(GetFileName(library), "basictools_tests");
    EXPECT_EQ(GetHostFullPath(), library);
    EXPECT_EQ(GetMainBundleName(), "basictools_tests");
    EXPECT_FALSE(IsGuiLibTestBinary());
    EXPECT_FALSE(IsWrapperLibTestBinary());
}

// A host whose file is replaced while it runs (its package upgraded) keeps its path and name. The
// test runs a copy of this program that removes its own file and tells what it then finds.
TEST(OwnPaths, AHostWhoseFileWasRemovedWhileItRunsKeepsItsPathAndName)
{
    if (const char* report = std::getenv("QNX_TEST_REMOVED_HOST_REPORT"))
    {
        // The copy: its file goes, then its paths are written for the test that started it.
        ASSERT_EQ(::unlink(GetHostFullPath().c_str()), 0);
        std::ofstream(report) << GetHostFullPath() << "\n" << GetMainBundleName() << "\n" << GetDyLibFullPath() << "\n";
        return;
    }
    TempFolder folder;
    const std::string copy = folder / "replaced_host";
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const std::string report = folder / "report";
    const std::string filter = "--gtest_filter=OwnPaths.AHostWhoseFileWasRemovedWhileItRunsKeepsItsPathAndName";
    const std::string reportVariable = "QNX_TEST_REMOVED_HOST_REPORT=" + report;
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.push_back(*e);
    environment.push_back(const_cast<char*>(reportVariable.c_str()));
    environment.push_back(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        char* const arguments[] = {const_cast<char*>(copy.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        ::execve(copy.c_str(), arguments, environment.data());
        ::_exit(127);
    }
    // The copy's end, told by its process descriptor, within a bound.
    int status = 0;
    const int ends = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    pollfd end {ends, POLLIN, 0};
    const int told = ends >= 0 ? ::poll(&end, 1, 60'000) : -1;
    if (ends >= 0)
        ::close(ends);
    if (told != 1)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the copy did not end within 60 s (or no process descriptor for it)";
    }
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy's status " << status;
    std::ifstream in(report);
    std::string host, name, library;
    std::getline(in, host);
    std::getline(in, name);
    std::getline(in, library);
    EXPECT_EQ(host, copy);
    EXPECT_EQ(name, "replaced_host");
    EXPECT_EQ(library, copy);
}
