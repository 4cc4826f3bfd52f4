#include "CoreTestSupport.h"
#include "PathFunctions.h"

#include <gtest/gtest.h>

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
