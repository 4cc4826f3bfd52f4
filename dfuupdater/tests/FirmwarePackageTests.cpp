// The firmware package: unpacked into a private folder, every image checked before use.
#include "FirmwarePackage.h"
#include "PackageTestSupport.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace Korvane;
using namespace Korvane::DFUUpdater;
using namespace DfuTest;

namespace
{

class FirmwarePackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qxpkg-");
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::string Write(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = (mFolder / "package.qxf").string();
        EXPECT_TRUE(WritePackage(path, entries));
        return path;
    }

    std::filesystem::path mFolder;
};

/// The entries with info.json replaced.
std::vector<std::pair<std::string, std::string>> WithInfo(std::vector<std::pair<std::string, std::string>> entries,
                                                          const nlohmann::json& info)
{
    for (auto& entry : entries)
        if (entry.first == "info.json")
            entry.second = info.dump();
    return entries;
}
} // namespace

TEST_F(FirmwarePackageTest, AGoodPackageListsItsImagesInOrderFromAPrivateFolderRemovedAfterUse)
{
    const auto path = Write(GoodEntries(kModel, 2, 5000, true));
    std::string folder;
    {
        FirmwarePackage package;
        const auto result = ReadFirmwarePackage(path, kModel, package);
        ASSERT_TRUE(result.success) << result.message;
        EXPECT_EQ(package.method, UpdateMethod::Dfu);
        ASSERT_EQ(package.images.size(), 2u);
        EXPECT_EQ(package.images[0].imageNumber, 0);
        EXPECT_EQ(package.images[0].header.minor, 2);
        EXPECT_EQ(package.images[1].imageNumber, 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(package.ImagePath(package.images[0])));
        folder = package.extractionFolder;
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "the extraction folder is this user's alone";
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the extraction folder goes with the package";
}

TEST_F(FirmwarePackageTest, UnsafeOrDamagedPackagesAreRefusedWithTheirReason)
{
    const auto good = GoodEntries(kModel, 2, 3000);
    const auto main = Image(kModel, 0, 2, 3000);
    auto listedAs = [&](const std::string& name, int number, const std::string& content) {
        return nlohmann::json {{"productid", "0x406"},
                               {"images", nlohmann::json::array({Listed(name, number, content)})}};
    };
    auto wrongDigest = listedAs("images/main.bin", 0, main);
    wrongDigest["images"][0]["sha256"] = std::string(64, 'a');
    auto wrongSize = listedAs("images/main.bin", 0, main);
    wrongSize["images"][0]["size"] = main.size() + 1;
    auto repeated = listedAs("images/main.bin", 0, main);
    repeated["images"].push_back(repeated["images"][0]);

    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string message;  // the beginning of the refusal
    };
    const std::vector<Case> cases = {
        {"no info.json", {{"images/main.bin", main}}, "Invalid Firmware file."},
        {"info.json is not JSON", {{"info.json", "{\"images\": ["}, {"images/main.bin", main}}, "Invalid JSON: "},
        {"an unknown method", WithInfo(good, {{"method", "usb"}, {"images", nlohmann::json::array()}}),
         "Invalid value \"method\" in JSON"},
        {"no image list", WithInfo(good, {{"productid", 1030}}), "Invalid JSON: "},
        {"an image name that leaves the package", WithInfo(good, listedAs("../main.bin", 0, main)),
         "Invalid FW File: unsafe image file name"},
        {"an absolute image name", WithInfo(good, listedAs("/etc/passwd", 0, main)),
         "Invalid FW File: unsafe image file name"},
        {"a ZIP entry that leaves the folder", {{"../evil.bin", main}, {"info.json", "{}"}}, "Invalid Firmware file: "},
        {"a listed image not in the package", WithInfo(good, listedAs("images/other.bin", 0, main)),
         "Missing update image file: images/other.bin"},
        {"an image that fails its digest", WithInfo(good, wrongDigest), "Invalid FW File: image images/main.bin fails"},
        {"an image of another size", WithInfo(good, wrongSize), "Invalid FW File: image images/main.bin holds"},
        {"an image listed twice", WithInfo(good, repeated), "Invalid FW File: image 0 is listed twice"},
        {"an image number out of range", WithInfo(good, listedAs("images/main.bin", 9, main)),
         "Invalid FW File: image number 9"},
        {"an image made for the other model",
         {{"images/main.bin", Image(0x0407, 0, 2, 3000)}, {"info.json", listedAs("images/main.bin", 0, Image(0x0407, 0, 2, 3000)).dump()}},
         "Invalid FW File: image images/main.bin: "},
        {"an image of the other image number",
         {{"images/main.bin", Image(kModel, 1, 2, 3000)}, {"info.json", listedAs("images/main.bin", 0, Image(kModel, 1, 2, 3000)).dump()}},
         "Invalid FW File: image images/main.bin: "},
        {"an empty image", {{"images/main.bin", ""}, {"info.json", listedAs("images/main.bin", 0, "").dump()}},
         "Invalid FW File: image images/main.bin is empty"},
        {"no image for this model",
         WithInfo(good, {{"images", nlohmann::json::array({{{"productid", "0x407"}, {"image_num", 0}, {"file_name", "images/main.bin"}}})}}),
         "Corrupted file: "},
        {"an image of unknown product",
         WithInfo(good, {{"productid", -1}, {"images", nlohmann::json::array({{{"productid", -1}, {"image_num", 0}, {"file_name", "images/main.bin"}}})}}),
         "Invalid FW File"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwarePackage package;
        const auto result = ReadFirmwarePackage(Write(c.entries), kModel, package);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
        EXPECT_TRUE(package.images.empty());
        EXPECT_FALSE(std::filesystem::exists(mFolder.parent_path() / "evil.bin"));
        std::filesystem::remove(mFolder / "package.qxf");
    }
}

TEST(FirmwarePackageProductId, TextsReadAsTheUpdateReadsThem)
{
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"0x406", 0x406}, {"1030", 1030}, {"536abc", 536}, {"0X406", 0}, {"  -1", -1}, {"", 0}, {"0x", 0}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseProductId(text), expected) << text;
    EXPECT_EQ(DefaultPackageProductId(0x0407), 0x0407);
    EXPECT_EQ(DefaultPackageProductId(0x1234), -1);
}
