// The plug-in compares its own version with the version of its resources when it builds the
// main GUI: the product's resources carry the plug-in's full version (with its build number),
// any other text is reported.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include "testing/LogCapture.h"
#include "VST3/host/PluginIdentity.h"

#include <fstream>
#include <iterator>

using namespace ControllerTest;

TEST(EditorVersionCheck, OnlyTheExactSameTextMatches)
{
    struct Case
    {
        std::string resources;
        bool matches;
    };
    const std::vector<Case> cases {
        {"3.1.1.1188", true},
        {"3.1.1.1188 ", false}, // the comparison is exact, blanks included
        {"3.1.1", false},       // three numbers without the build number
        {"3.1.1.1189", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        const std::string text = PluginIdentity::VersionMismatchText(PluginIdentity::kVersion, c.resources);
        EXPECT_EQ(text.empty(), c.matches) << "'" << c.resources << "'";
        if (!c.matches)
        {
            EXPECT_EQ(text.rfind("The instrument version (3.1.1.1188) does not match its resources version (" + c.resources
                                     + ").\n\nTo resolve this issue:\n",
                                 0),
                      0u)
                << text;
            EXPECT_NE(text.find("with the 'Reinstall' button."), std::string::npos);
        }
    }
}

namespace
{
class EditorVersionTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        CopyProductGui();
    }
    /// Rewrites the version attribute of the copied parameter XML.
    void SetResourcesVersion(const std::string& version)
    {
        const std::filesystem::path path = mFolder / "Quartonyx Connect.xml";
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string key = "<rootnode version=\"";
        const std::size_t start = text.find(key);
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = text.find('"', start + key.size());
        text.replace(start + key.size(), end - start - key.size(), version);
        std::ofstream(path, std::ios::trunc) << text;
    }
};
} // namespace

TEST_F(EditorVersionTest, TheProductsResourcesCarryThePluginsVersionSoTheEditorShowsNoError)
{
    QnxTest::LogCapture log({"init"});
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetResourcesVersion(), PluginIdentity::kVersion);
    // A second instance finds the description already read in this process: same version.
    TestController* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetResourcesVersion(), PluginIdentity::kVersion);
    bool built = false;
    OnMessageThread([&] { built = c->LoadGui(false); });
    EXPECT_TRUE(built) << c->GetGuiState().GuiError();
    EXPECT_TRUE(c->GetGuiState().VersionError().empty());
    EXPECT_EQ(log.Count("does not match its resources version"), 0);
}

TEST_F(EditorVersionTest, ResourcesOfAnotherVersionAreLoggedAndTheGuiStillBuilds)
{
    SetResourcesVersion("3.1.1.1188 ");
    QnxTest::LogCapture log({"init"});
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetResourcesVersion(), "3.1.1.1188 ");
    bool built = false;
    OnMessageThread([&] { built = c->LoadGui(false); });
    EXPECT_TRUE(built) << c->GetGuiState().GuiError();
    EXPECT_EQ(log.Count("The instrument version (3.1.1.1188) does not match its resources version (3.1.1.1188 )"), 1);
    // The library's test program runs against resources of any version: nothing is shown there.
    EXPECT_TRUE(c->GetGuiState().VersionError().empty());
}
