// Keys, descriptions, version numbers and state names.
#include "ProductDescription.h"
#include "ProductState.h"
#include "UpdatePaths.h"

#include "UpdateManagerTestSupport.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <set>

namespace um = Korvane::UpdateManager;

namespace
{
struct VersionCase
{
    const char* text;
    uint64_t expected;
};

class VersionToNumberTest : public ::testing::TestWithParam<VersionCase>
{
};

constexpr uint64_t Fields(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    return (a << 48) | (b << 32) | (c << 16) | d;
}

TEST_P(VersionToNumberTest, ReadsTheFirstFourParts)
{
    EXPECT_EQ(um::VersionToNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionToNumberTest,
                         ::testing::Values(VersionCase {"1.2", Fields(1, 2, 0, 0)},
                                           VersionCase {"2.7.1.2466", Fields(2, 7, 1, 2466)},
                                           VersionCase {"1.2.3.4.5", Fields(1, 2, 3, 4)},
                                           VersionCase {"+1.2", Fields(1, 2, 0, 0)},
                                           VersionCase {"3", 0}, VersionCase {"1.x", 0}, VersionCase {"", 0},
                                           VersionCase {"1.70000", 0}, VersionCase {"1..2", 0},
                                           // A sign other than "+" is no version: "-1" is not 65535.
                                           VersionCase {"-1.0", 0}, VersionCase {"1.-1", 0},
                                           VersionCase {"1.2 ", 0}));

TEST(ProductKeyTest, OrdersByIdentifierThenTypeAndTellsTypesApart)
{
    const um::ProductKey soft("A", "soft");
    const um::ProductKey firmware("A", "firmware");
    EXPECT_NE(soft, firmware);
    EXPECT_TRUE(firmware < soft);
    EXPECT_TRUE(um::ProductKey("A", "z") < um::ProductKey("AB", "a"));
    std::set<um::ProductKey> keys {soft, firmware, um::ProductKey("A", "soft")};
    EXPECT_EQ(keys.size(), 2u);
}

TEST(ProductStateTest, NamesEveryStateAndNothingElse)
{
    EXPECT_STREQ(um::StateName(0), "unknown");
    EXPECT_STREQ(um::StateName(8), "installer available");
    EXPECT_STREQ(um::StateName(16), "error");
    EXPECT_STREQ(um::StateName(17), "<error state unknown>");
    EXPECT_TRUE(um::IsDownloadState(4) && um::IsDownloadState(7) && !um::IsDownloadState(8));
    EXPECT_TRUE(um::IsInstallState(9) && um::IsInstallState(11) && !um::IsInstallState(12));
    EXPECT_TRUE(um::IsUninstallState(13) && um::IsUninstallState(15) && !um::IsUninstallState(16));
}

TEST(ProductDescriptionTest, FindsTheFirstExistingCandidatePath)
{
    QnxTest::ScratchFolder folder;
    QnxTest::WriteWholeFile(folder / "second", "x");
    um::ProductDescription description(um::ProductKey("P", "soft"), "P", "1.0.0", "");
    description.candidatePaths = {folder / "first", folder / "second"};
    description.UpdateInstalledState();
    EXPECT_TRUE(description.found);
    EXPECT_EQ(description.foundIndex, 1u);
    EXPECT_EQ(description.GetFoundPath(), folder / "second");

    // A flag already set stays set with the index 0, even when that path is gone.
    description.UpdateInstalledState();
    EXPECT_TRUE(description.found);
    EXPECT_EQ(description.GetFoundPath(), folder / "first");

    description.localVersion = um::kNotInstalledVersion;
    description.UpdateInstalledState();
    EXPECT_FALSE(description.found);

    description.localVersion = "1.0.0";
    description.minimumVersion = "2.0";
    description.UpdateInstalledState();
    EXPECT_FALSE(description.found);
}

TEST(ProductDescriptionTest, CopiesItsTreeDeeply)
{
    um::ProductDescription original(um::ProductKey("P", "soft"), "P", "1.0", "");
    original.Tree().put("a", "1");
    um::ProductDescription copy = original;
    copy.Tree().put("a", "2");
    EXPECT_EQ(original.Tree().get<std::string>("a"), "1");
    EXPECT_EQ(copy.Tree().get<std::string>("a"), "2");
}

TEST(UpdatePathsTest, KeepsServerTextsToPlainNamesAndLogsAddressesWithoutCredentials)
{
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a\nb"})
        EXPECT_FALSE(um::IsPlainFileName(bad)) << bad;
    EXPECT_TRUE(um::IsPlainFileName("Quartonyx Connect.tar.gz"));
    EXPECT_EQ(um::RedactUrl("https://ann:secret@host:1/a?token=x"), "https://host:1/a?token=x");
    EXPECT_EQ(um::RedactUrl("https://ann:secret@host/a?token=x", true), "https://host/a");
    EXPECT_EQ(um::RedactUrl("host/a@b"), "host/a@b");
    EXPECT_EQ(um::QuotedPath("a\"b&c"), "\"a&\"b&&c\"");
    EXPECT_EQ(um::InstallerExtensionOf("/x/Setup.tar.gz"), ".tar.gz");
    EXPECT_EQ(um::InstallerExtensionOf("/x/Setup.pkg"), ".pkg");
    EXPECT_EQ(um::InstallerExtensionOf("/x.y/Setup"), "");
}

TEST(UpdatePathsTest, MakesThePrivateFolderAndRefusesALink)
{
    QnxTest::ScratchFolder folder;
    std::string error;
    const std::string downloads = folder / "cache/Korvane/Downloads";
    ASSERT_TRUE(um::EnsurePrivateFolder(downloads, error)) << error;
    EXPECT_EQ(std::filesystem::status(downloads).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::filesystem::permissions(downloads, std::filesystem::perms::all);
    ASSERT_TRUE(um::EnsurePrivateFolder(downloads, error));
    EXPECT_EQ(std::filesystem::status(downloads).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::create_directories(folder / "planted/Korvane");
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "planted/Korvane/Downloads");
    EXPECT_FALSE(um::EnsurePrivateFolder(folder / "planted/Korvane/Downloads", error));
}
} // namespace
