// The toolbar's multi-column preset browser over a seeded library: its folders by type, the
// "Filter" folder while a filter is active, and what validating a preset does to the filters,
// the selected preset and the loading (also after the results changed under the tree).

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/columnbrowser/MCBToolbarBrowser.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A controller that records the preset files it is asked to load.
class LoadingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool LoadPresetFile(const std::string& path, int32_t) override
    {
        loads.push_back(path);
        return true;
    }
    std::vector<std::string> loads;
};

const char* const kToolbarLayout =
    R"(<components x="0" y="0">
<message-popup title="MessagePopup" x="0" y="0" w="320" h="140" hide="1">
  <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22"/>
  <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40"/>
  <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
  <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
</message-popup>
<MCBToolbarPresetBrowser title="Presets" x="0" y="0" w="400" h="200" close-on-click="0">
  <MCBBrowserlistcontainer title="Folders" x="0" y="0" w="200" h="200"/>
  <MCBBrowserlistcontainer title="Names" x="200" y="0" w="200" h="200"/>
  <MCBBrowsertextitem title="Row" x="0" y="0" w="200" h="20" list-names="Folders;Names"/>
</MCBToolbarPresetBrowser>
</components>)";

class ToolbarBrowserTest : public QnxTest::PresetBrowserTest
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser() override
    {
        return std::make_unique<LoadingController>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        mManager.SetPresetsRoot(mRoot.string());
        mManager.SetPresetBrowserController(std::move(mBrowser));
        Controller().RunFilterQuery(1, false);
        mRootComponent.setSize(640, 400);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kToolbarLayout))), 1)
            << mBuilder->GetLastError();
        mToolbar = dynamic_cast<MCBToolbarBrowser*>(mBuilder->GetShared().FindComponent("Presets"));
        ASSERT_NE(mToolbar, nullptr);
        ASSERT_NE(mToolbar->GetRoot(), nullptr) << mBuilder->GetLastError();
    }
    void TearDown() override
    {
        mBuilder.reset();
        PresetBrowserTest::TearDown();
    }
    LoadingController& Controller() { return static_cast<LoadingController&>(mManager.GetPresetBrowserController()); }
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> names;
        for (const auto& child : mToolbar->GetRoot()->GetChildren())
            names.push_back(child->GetName());
        return names;
    }
    TreeNode* Leaf(const std::string& folder, const std::string& name) const
    {
        for (const auto& child : mToolbar->GetRoot()->GetChildren())
            if (child->GetName() == folder)
                for (const auto& leaf : child->GetChildren())
                    if (leaf->GetName() == name)
                        return leaf.get();
        return nullptr;
    }

    IPresetManager mManager;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    MCBToolbarBrowser* mToolbar = nullptr;
};
} // namespace

TEST_F(ToolbarBrowserTest, ATypeFoldersPresetLoadsAndSetsTheSubtypeFilter)
{
    EXPECT_EQ(Folders(), (std::vector<std::string> {"All", "Bass", "Pad"}));
    EXPECT_EQ(mToolbar->GetRoot()->GetChild(0)->GetChildCount(), 4u);
    TreeNode* sub = Leaf("Bass", "Deep Sub");
    ASSERT_NE(sub, nullptr);
    mToolbar->OnItemClicked(0, 1);
    mToolbar->OnItemClicked(1, static_cast<int64_t>(sub->mIndex));
    EXPECT_EQ(Controller().GetSelectedPresetId().mName, "Deep Sub");
    ASSERT_EQ(Controller().loads.size(), 1u);
    EXPECT_EQ(Controller().loads[0], Controller().GetSelectedPath());
    EXPECT_EQ(Controller().GetSubtypesController().mSelectedItems, (std::set<std::string> {"Sub Bass"}));
    std::vector<std::string> shown;
    for (const PresetResultRow& row : Controller().GetResultRows())
        shown.push_back(row.mId.mName);
    EXPECT_EQ(shown, (std::vector<std::string> {"Deep Sub"}));
}

TEST_F(ToolbarBrowserTest, AFilterLeafLoadsAfterTheResultsChanged)
{
    Controller().SetSearchText("Glass");
    Controller().RunFilterQuery(1, false);
    mToolbar->Open();
    ASSERT_EQ(Folders(), (std::vector<std::string> {"All", "Filter", "Bass", "Pad"}));
    TreeNode* glass = Leaf("Filter", "Warm Glass");
    ASSERT_NE(glass, nullptr);
    // The results are replaced while the tree lives; the leaf keeps its own record.
    Controller().SetSearchText("Deep");
    Controller().RunFilterQuery(1, false);
    mToolbar->SelectNode(glass, false);
    EXPECT_EQ(Controller().GetSelectedPresetId().mName, "Warm Glass");
    ASSERT_EQ(Controller().loads.size(), 1u);
    // A pick from "Filter" keeps the filters.
    EXPECT_TRUE(Controller().HasActiveFilters());
    // A pick from "All" clears them and sets no subtype.
    mToolbar->SelectNode(Leaf("All", "Airy_1"), false);
    EXPECT_FALSE(Controller().HasActiveFilters());
    EXPECT_EQ(Controller().loads.size(), 2u);
}
