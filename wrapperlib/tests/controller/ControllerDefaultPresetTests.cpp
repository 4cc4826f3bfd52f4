// Finding the init preset of a product variant: the user's default, the featured list, the
// factory folder, and opening a relative path under the presets root.

#include <VST3/presets/DefaultPresetPath.h>
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Korvane::WrapperLib;
namespace fs = std::filesystem;

namespace
{
class DefaultPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QnxTest::UniqueTempFolder("qnx_default_");
        fs::create_directories(mRoot);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = mRoot / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    DefaultPresetSearch Search(const std::string& variant, const std::string& userDefault = {})
    {
        return DefaultPresetSearch {"Quartonyx Connect", variant, userDefault, mRoot.string(), "Other"};
    }
    fs::path mRoot;
};

const char* kFeatured = "<rootnode>"
                        "<item path=\"Elsewhere/Bass/qx6/Deep\"/>"
                        "<item path=\"Quartonyx Connect/Bass/qx6/Deep\"/>"
                        "<item path=\"Quartonyx Connect/Lead/qx12/Bright\"/>"
                        "</rootnode>";
} // namespace

TEST_F(DefaultPresetTest, TheFeaturedListMatchesTheVariantInTheThirdPart)
{
    Write("Quartonyx Connect/presets.featured.xml", kFeatured);
    struct Case
    {
        const char* variant;
        const char* expected;
    };
    const std::vector<Case> cases {
        {"qx6", "Quartonyx Connect/Bass/qx6/Deep"},
        {"qx12", "Quartonyx Connect/Lead/qx12/Bright"},
        {"", "Quartonyx Connect/Bass/qx6/Deep"},
        {"qx24", ""}, // no item, no factory folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInitPresetPath(Search(c.variant)), c.expected) << c.variant;

    // Instrument 60 named as the product: the first item matches whatever its path.
    DefaultPresetSearch named = Search("qx12");
    named.mInstrument60Name = "Quartonyx Connect";
    EXPECT_EQ(FindInitPresetPath(named), "Elsewhere/Bass/qx6/Deep");
}

TEST_F(DefaultPresetTest, TheUsersDefaultComesFirstAndTheFactoryFolderLast)
{
    Write("Quartonyx Connect/Factory/Factory/Init.qxp", "x");
    Write("Quartonyx Connect/Factory/qx6/Only.qxp", "x");
    fs::create_directories(mRoot / "Quartonyx Connect/Factory/qx6/sub"); // not a regular file
    EXPECT_EQ(FindInitPresetPath(Search("")), "Quartonyx Connect/Factory/Factory/Init.qxp");
    EXPECT_EQ(FindInitPresetPath(Search("qx6")), "Quartonyx Connect/Factory/qx6/Only.qxp");

    Write("user/default.qxp", "x");
    Write("Quartonyx Connect/presets.featured.xml", kFeatured);
    const std::string user = (mRoot / "user/default.qxp").string();
    EXPECT_EQ(FindInitPresetPath(Search("qx6", user)), user) << "neither list nor folder is looked at";
    EXPECT_EQ(FindInitPresetPath(Search("qx6", (mRoot / "user/none.qxp").string())),
              "Quartonyx Connect/Bass/qx6/Deep")
        << "a saved default that is gone falls back to the list";
}

TEST_F(DefaultPresetTest, AFeaturedItemWithoutPathIsAnError)
{
    Write("Quartonyx Connect/presets.featured.xml", "<rootnode><item name=\"x\"/></rootnode>");
    EXPECT_ANY_THROW(FindInitPresetPath(Search("qx6")));
}

TEST_F(DefaultPresetTest, ARelativePathOpensUnderThePresetsRoot)
{
    Write("Quartonyx Connect/Factory/Factory/Init.qxp", "x");
    std::string tried;
    const std::string relative = "Quartonyx Connect/Factory/Factory/Init.qxp";
    EXPECT_EQ(ResolveInitPresetFile(relative, mRoot.string(), tried), mRoot.string() + "/" + relative);
    EXPECT_EQ(ResolveInitPresetFile("Quartonyx Connect/none.qxp", mRoot.string(), tried), "");
    EXPECT_EQ(tried, mRoot.string() + "/Quartonyx Connect/none.qxp");
    EXPECT_EQ(ResolveInitPresetFile(relative, "", tried), "") << "no root: only the path itself";
    EXPECT_EQ(tried, relative);
}

#include "controller/ControllerTestSupport.h"

#include <Preset/files/PresetArchive.h>

namespace
{
class DefaultPresetController : public ControllerTest::TestController
{
public:
    std::string mRoot;
    std::string GetPresetsRootFolder() const override { return mRoot; }
};
} // namespace

TEST_F(DefaultPresetTest, TheControllerReadsTheFoundPresetAndKeepsItsRecordOnFailure)
{
    Korvane::JuceKorvaneLib::PresetData preset;
    preset.mTextValues["marker"] = "factory init";
    preset.mId.mLegacyType = "Bass";
    preset.mId.mLegacyList = {"Short"};
    preset.mChildren.resize(1);
    preset.mChildren[0].mLegacyType = "Lead";
    fs::create_directories(mRoot / "Quartonyx Connect/Factory/Factory");
    {
        std::ofstream out(mRoot / "Quartonyx Connect/Factory/Factory/Init.qxp", std::ios::binary);
        WritePresetDataToStream(out, preset);
    }
    Write("Quartonyx Connect/Factory/broken/Bad.qxp", "not an archive");

    auto* controller = new DefaultPresetController();
    EXPECT_FALSE(controller->LoadDefaultPreset("")) << "no presets root: nothing found";
    controller->mRoot = mRoot.string();
    ASSERT_TRUE(controller->LoadDefaultPreset(""));
    EXPECT_EQ(controller->GetDefaultPreset().mTextValues.at("marker"), "factory init");
    EXPECT_EQ(controller->GetDefaultPreset().mId.mType, "Bass") << "an older preset gets the current taxonomy";
    EXPECT_EQ(controller->GetDefaultPreset().mId.mSubtype, "Plucked Bass");
    EXPECT_EQ(controller->GetDefaultPreset().mChildren.at(0).mType, "Lead") << "and so do its children";
    EXPECT_FALSE(controller->LoadDefaultPreset("broken"));
    EXPECT_FALSE(controller->LoadDefaultPreset("qx6"));
    EXPECT_EQ(controller->GetDefaultPreset().mTextValues.at("marker"), "factory init")
        << "a failed load leaves the record";
    controller->release();
}
