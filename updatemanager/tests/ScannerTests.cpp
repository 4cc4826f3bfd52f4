// The scanner definition file, the product scan, the version finders and the path macros.
#include "scanner/Scanner.h"
#include "scanner/VersionFinder.h"

#include "UpdateManagerTestSupport.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

namespace um = Korvane::UpdateManager;

namespace
{
class ScannerTest : public ::testing::Test
{
protected:
    std::string Definition(const std::string& json)
    {
        QnxTest::WriteWholeFile(folder / "scanner.json", json);
        return folder / "scanner.json";
    }

    QnxTest::LogCapture log {{"update_manager"}};
    QnxTest::ScratchFolder folder;
    um::Scanner scanner {"", "linux"};
};

TEST_F(ScannerTest, ReadsProductsWithTheirTemplatesAndThePlatformsRules)
{
    QnxTest::WriteWholeFile(folder / "fx/version.json", "{\"version\": \"2.1.0\"}");
    QnxTest::WriteWholeFile(folder / "uninstall-fx", "");
    const std::string path = Definition(R"({
        "version": "7", "self": {"sku": "UPDATER"},
        "macros": {"plugin": {"type": "soft", "name": "Plug-in", "get_resources": "false",
                               "properties": {"a": "1", "b": "2"},
                               "uninstaller": {"linux": ";)" + folder.Path() + R"(/nothing;;)" + folder.Path() +
                                                   R"(/uninstall-<name>;", "mac": "/Applications/x"},
                               "rules_linux": [{"json": ")" + folder.Path() + R"(/<name>/version.json"}],
                               "rules": [{"regkey": ["HKLM\\Software\\K", "Version"]}]}},
        "scanner": [
            {"macro": "plugin", "sku": "FX", "name": "fx", "properties": {"b": "3", "c.d": "4"},
             "prefs_path": "<user>prefs/<sku>"},
            {"sku": "BARE", "name": "Bare", "rules": [{"file": ")" + folder.Path() + R"(/Bare.vst3"}, {"ftp": "x"}, {}]},
            {"product_id": "42", "name": "Numbered", "type": "firmware"}
        ]})");
    ASSERT_TRUE(scanner.Load(path));
    EXPECT_EQ(scanner.GetDefinitionVersion(), "7");
    EXPECT_EQ(scanner.GetSelfKey(), um::ProductKey("UPDATER", "soft"));
    ASSERT_EQ(scanner.GetDescriptions().size(), 3u);
    EXPECT_TRUE(scanner.HasProduct(um::ProductKey("42", "firmware")));
    EXPECT_TRUE(log.Contains("Could not add Unknown Rule 'ftp'"));

    const um::ProductDescription fx = scanner.Search(um::ProductKey("FX", "soft"));
    EXPECT_EQ(fx.name, "fx");
    EXPECT_FALSE(fx.query);
    EXPECT_EQ(fx.localVersion, "2.1.0");
    EXPECT_EQ(fx.candidatePaths, (std::vector<std::string> {folder / "nothing", folder / "uninstall-fx"}));
    EXPECT_TRUE(fx.found);
    EXPECT_EQ(fx.foundIndex, 1u);
    EXPECT_EQ(fx.Tree().get<std::string>("a"), "1");
    EXPECT_EQ(fx.Tree().get<std::string>("b"), "3");
    EXPECT_EQ(fx.Tree().get<std::string>("c.d"), "4");
    EXPECT_EQ(fx.productFolder, QnxTest::TestRoot() + "/prefs/FX");

    const um::ProductDescription bare = scanner.Search(um::ProductKey("BARE", "soft"));
    EXPECT_EQ(bare.localVersion, um::kNotInstalledVersion);
    EXPECT_TRUE(bare.query);
    const um::ProductDescription unknown = scanner.Search(um::ProductKey("NONE", "soft"));
    EXPECT_EQ(unknown.localVersion, um::kNotInstalledVersion);
    EXPECT_EQ(scanner.CompleteScan().size(), 3u);
}

TEST_F(ScannerTest, RejectsBadProductsAloneAndABadFileWhole)
{
    EXPECT_TRUE(scanner.Load(Definition(R"({"scanner": []})")));
    EXPECT_TRUE(scanner.GetDescriptions().empty());
    EXPECT_TRUE(scanner.Load(Definition(R"({"version": "1"})")));
    EXPECT_TRUE(log.Contains("'scanner' node not found in scanner definition file: "));

    EXPECT_TRUE(scanner.Load(Definition(R"({"macros": {"m": {"product_id": "7", "name": "M"}},
        "scanner": [{"macro": "m", "sku": "BOTH"}, {"sku": "DUP", "name": "a"}, {"sku": "DUP", "name": "b"},
                    {"sku": "NONAME"}]})")));
    EXPECT_TRUE(log.Contains("Bad scanner definition for product '': product requires product_id (int) OR sku (string)."));
    EXPECT_EQ(log.Count("Duplicate product in scanner file! sku: DUP type: soft"), 1);
    EXPECT_EQ(scanner.GetDescriptions().size(), 2u);

    // An unknown template rejects the file instead of throwing out of the load.
    EXPECT_FALSE(scanner.Load(Definition(R"({"scanner": [{"sku": "A", "name": "a"}, {"macro": "nosuch", "sku": "B"}]})")));
    EXPECT_TRUE(log.Contains("Scanner definition file: Unknown macro nosuch"));
    EXPECT_FALSE(scanner.IsLoaded());
    EXPECT_FALSE(scanner.HasProduct(um::ProductKey("A", "soft")));

    EXPECT_FALSE(scanner.Load(Definition("{\"scanner\": ")));
    EXPECT_TRUE(log.Contains(" Caught exception while parsing json file "));
    EXPECT_FALSE(scanner.Load(folder / "missing.json"));
    EXPECT_TRUE(log.Contains("Could not find scanner definition file: "));
}

TEST_F(ScannerTest, AsksTheFindersInOrderUntilOneReportsAVersion)
{
    QnxTest::WriteWholeFile(folder / "Old.vst3/Contents/Info.plist",
                            "<plist><dict><key>CFBundleVersion</key><string>1.2</string></dict></plist>");
    QnxTest::WriteWholeFile(folder / "a.json", "{\"version\": \"2.1.0\"}");
    QnxTest::WriteWholeFile(folder / "b.json", "{\"version\": \"3.0.0\"}");
    QnxTest::WriteWholeFile(folder / "broken.json", "{");

    um::VersionFinderSet set;
    set.Add(std::make_unique<um::JsonVersionFinder>(folder / "missing.json"));
    set.Add(std::make_unique<um::JsonVersionFinder>(folder / "a.json"));
    set.Add(std::make_unique<um::JsonVersionFinder>(folder / "b.json"));
    std::string version;
    bool found = false;
    EXPECT_TRUE(set.FindVersion(version, found));
    EXPECT_EQ(version, "2.1.0");
    EXPECT_TRUE(found);

    um::VersionFinderSet old;
    old.Add(std::make_unique<um::FileVersionFinder>(folder / "Old.vst3"));
    old.Add(std::make_unique<um::JsonVersionFinder>(folder / "broken.json"));
    EXPECT_FALSE(old.FindVersion(version, found));
    EXPECT_EQ(version, "");
    EXPECT_TRUE(found);
    EXPECT_TRUE(log.Contains("Bad json syntax in file '" + folder / "broken.json" + "'"));

    um::VersionFinderSet none;
    none.Add(std::make_unique<um::RegKeyVersionFinder>(L"HKLM\\Software\\K", L"Version", L""));
    EXPECT_FALSE(none.FindVersion(version, found));
    EXPECT_EQ(version, um::kNotInstalledVersion);
    EXPECT_FALSE(found);
}

TEST(PathMacrosTest, ExpandsTheKnownFoldersOnly)
{
    const std::string home = QnxTest::TestRoot();
    EXPECT_EQ(um::ExpandPathMacros("<data>Korvane/Shared/"), home + "/data/Korvane/Shared/");
    EXPECT_EQ(um::ExpandPathMacros("<user>x"), home + "/x");
    EXPECT_EQ(um::ExpandPathMacros("<pf64>Apps<pf86>"), "Apps");
    EXPECT_EQ(um::ExpandPathMacros("<user>a<data>b"), home + "/a" + home + "/data/b");
    EXPECT_EQ(um::ExpandPathMacros("<other>x<"), "<other>x<");
    EXPECT_EQ(um::ExpandPathMacros(""), "");
}
} // namespace
