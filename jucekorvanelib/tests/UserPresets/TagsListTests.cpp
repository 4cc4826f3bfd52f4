// The tag list of a built GUI over a small library: tagging by a drop, browsing a tag (also after
// the library was opened again), edit mode with its menu switches, renaming, the refreshes it is
// posted, and the tag icons.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/PopupTestElements.h"
#include "PresetBrowser/PresetBrowserTestSupport.h"

#include "Json/TagFile.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/TagsController.h"
#include "UserPresets/TagsListComponent.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace TagsListTests
{
const std::string kTagsLayout = std::string(R"(<components x="0" y="0">
  <button title="Liked Sounds Button" x="0" y="0" w="200" h="30" monostable="1"/>
  <tagslistcomponent title="Tags" x="0" y="30" w="200" h="300" item-h="30" tag-icon-x="8" switch-color="FF20A020"
    bg-color="FF181818" text-color="FFB0B0B0" item-active-color="FF2C3440" text-color-active="FFFFFFFF"
    text-color-hover="FFE0E0E0" item-hover-color="FF242424"/>
)") + PopupTest::kSharedPopupsLayout + "</components>";

void TagsPump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

/// Drags the presets it is given.
class TagsDragSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetDraggedPresets() override { return mPresets; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPresets.size()); }
    std::string GetDraggedPresetPath() override { return mPath; }
    std::vector<PresetData> mPresets;
    std::string mPath;
};

class TagsLibraryManager : public IPresetManager
{
public:
    std::string GetLibraryRoot() const override { return mLibraryRoot; }
    std::string mLibraryRoot;
};

class TagsList : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PopupTest::RegisterElements();
        PresetBrowserTest::SetUp();
        mManager.SetPresetsRoot(mRoot.string());
        mManager.mLibraryRoot = mRoot.string();
        mUser = UserFolder();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mRootComponent.setSize(400, 400);
    }
    void TearDown() override
    {
        Destroy();
        PresetBrowserTest::TearDown();
    }
    PresetBrowserController& Browser() { return *mManager.FindPresetBrowserController(); }
    /// Closes the GUI: the builder, then the components.
    void Destroy()
    {
        mBuilder.reset();
        mRootComponent.RemoveAllChildComponents();
        TagsPump();
    }
    void Build()
    {
        Destroy();
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kTagsLayout))), 1)
            << mBuilder->GetLastError();
        ASSERT_NE(List(), nullptr);
        for (const char* name : {"SelectTag", "SetEditButtonText"})
        {
            SignalInfo info;
            ASSERT_TRUE(List()->GetSignal(name, info)) << name;
            boost::any_cast<StringSignal*>(info.value)->connect([this, key = std::string(name)](const std::string& text) {
                mHeard.push_back(key + " " + text);
            });
        }
        for (const char* name : {"OpenTagsView", "OpenAllSoundsView", "OpenFavoritesView", "HideEditButton"})
        {
            SignalInfo info;
            ASSERT_TRUE(List()->GetSignal(name, info)) << name;
            boost::any_cast<VoidSignal*>(info.value)->connect([this, key = std::string(name)] { mHeard.push_back(key); });
        }
        TagsPump();
        mHeard.clear();
    }
    /// Opens the library again: a new browser controller over the same folder.
    void Reopen()
    {
        Destroy();
        auto browser = std::make_unique<PresetBrowserController>(DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
        browser->Initialize(true, false, false);
        browser->CompleteInitialization();
        mManager.SetPresetBrowserController(std::move(browser));
    }
    TagsListComponent* List() const
    {
        return mBuilder ? dynamic_cast<TagsListComponent*>(mBuilder->GetShared().FindComponent("Tags")) : nullptr;
    }
    std::vector<std::string> EntryTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& item : List()->GetItems())
            texts.push_back(item->GetText() + (item->GetToggleState() ? "*" : ""));
        return texts;
    }
    int EntryOf(const std::string& name) const
    {
        const auto& tags = List()->GetController()->GetMenuTags();
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (tags[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    void RunSlot(const std::string& name)
    {
        SignalInfo info;
        ASSERT_TRUE(List()->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void()>>(info.value)();
    }
    std::vector<std::string> BrowsedNames()
    {
        Browser().RunFilterQuery(1, false);
        std::vector<std::string> names;
        for (const PresetResultRow& row : Browser().GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }
    static std::vector<std::string> ShownDefaultTags()
    {
        std::vector<std::string> names;
        for (const JsonData::Tag& tag : TagFile::DefaultTags())
            if (tag.show_in_menu)
                names.push_back(tag.display_name);
        return names;
    }

    TagsLibraryManager mManager;
    fs::path mUser;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    std::vector<std::string> mHeard;
};
} // namespace TagsListTests

using TagsListTests::TagsDragSource;
using TagsListTests::TagsList;
using TagsListTests::TagsPump;

TEST_F(TagsList, APresetDroppedOnATagIsBrowsedThereAlsoAfterTheLibraryIsOpenedAgain)
{
    Build();
    EXPECT_EQ(EntryTexts(), ShownDefaultTags());
    const int red = EntryOf("Red");
    ASSERT_GE(red, 0);
    TagsDragSource source;
    PresetData glass;
    glass.mId.mName = "Warm Glass";
    glass.mId.mPackName = "Pads";
    glass.mId.mInstrumentId = 48;
    source.mPresets = {glass};
    source.mPath = (mUser / "Pads" / "Warm Glass").string();
    ASSERT_TRUE(List()->TagDroppedPresets(source, red));

    List()->PlayItem(red);
    TagsPump();
    EXPECT_EQ(Browser().GetBrowseMode(), 2);
    EXPECT_EQ(BrowsedNames(), std::vector<std::string> {"Warm Glass"});
    EXPECT_EQ(mHeard, (std::vector<std::string> {"OpenTagsView", "SelectTag Red"}));
    EXPECT_EQ(EntryTexts()[static_cast<std::size_t>(red)], "Red*");
    // The browsed tag's dot is filled with its colour (entries 30 high: a 10-pixel dot at 8, 10).
    const juce::Image shot = List()->createComponentSnapshot(List()->getLocalBounds());
    juce::File png = juce::File::getCurrentWorkingDirectory().getChildFile("tags-list-browsing-red.png");
    png.deleteFile();
    {
        juce::FileOutputStream out(png);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }
    EXPECT_EQ(shot.getPixelAt(13, red * 30 + 15).getARGB(), 0xFFE41D1Du);

    // The database is only a cache: opened again without it, the tag still lists the preset.
    Reopen();
    fs::remove(DatabasePath());
    Reopen();
    Build();
    List()->PlayItem(EntryOf("Red"));
    TagsPump();
    EXPECT_EQ(BrowsedNames(), std::vector<std::string> {"Warm Glass"});

    // The liked presets are browsed by the browser's own button.
    List()->PlayItem(-1);
    TagsPump();
    EXPECT_EQ(List()->GetController()->GetCurrentTag(), "Liked");
    EXPECT_EQ(mHeard.back(), "SelectTag Liked");
    RunSlot("ExitTagsMode");
    TagsPump();
    EXPECT_EQ(mHeard.back(), "OpenAllSoundsView");
    EXPECT_EQ(List()->GetController()->GetCurrentTag(), "");
}

TEST_F(TagsList, EditModeListsEveryTagAndItsSwitchesChangeTheMenus)
{
    Build();
    RunSlot("ShouldHideEditButton");
    EXPECT_EQ(mHeard, std::vector<std::string> {"HideEditButton"});
    RunSlot("ToggleEditMode");
    TagsPump();
    EXPECT_EQ(mHeard.at(1), "SetEditButtonText Done");
    ASSERT_EQ(List()->GetItems().size(), 7u);
    mHeard.clear();
    RunSlot("ShouldHideEditButton");
    EXPECT_TRUE(mHeard.empty()) << "edit mode keeps the button";

    const int gray = EntryOf("Gray");
    ASSERT_GE(gray, 0);
    const bool before = List()->GetController()->GetMenuTags()[static_cast<std::size_t>(gray)].show_in_menu;
    List()->PlayItem(gray);
    EXPECT_EQ(List()->GetController()->GetMenuTags()[static_cast<std::size_t>(gray)].show_in_menu, !before);
    EXPECT_EQ(TagFile("Gray", &Browser()).GetData().show_in_menu, !before);
    EXPECT_EQ(List()->GetController()->GetCurrentTag(), "") << "a switch does not browse";

    RunSlot("ToggleEditMode");
    TagsPump();
    EXPECT_EQ(mHeard.back().rfind("SetEditButtonText", 0) == 0 || mHeard.back() == "OpenAllSoundsView", true);
    std::vector<std::string> shown;
    for (const TagsController::TagEntry& tag : List()->GetController()->GetMenuTags())
        shown.push_back(tag.name);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Gray"), before ? 0 : 1);
    EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), "SetEditButtonText Edit"), mHeard.end());
}

TEST_F(TagsList, RenamingChecksTheNameAndShowsRefusalsInTheMessagePopup)
{
    Build();
    TagsListComponent& list = *List();
    ASSERT_NE(list.mMessagePopup, nullptr);
    ASSERT_NE(list.mTextInputPopup, nullptr);
    EXPECT_TRUE(list.ValidateRename("Red", "Red", "Red"));
    EXPECT_EQ(mHeard, std::vector<std::string> {"SelectTag Red"});

    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case refusals[] = {
        {"Orange", "This tag already exists"},
        {" Red", "This Tag name cannot start or end with a space."},
        {"COM1", "This Tag name cannot be used because it's reserved by the system."},
    };
    for (const Case& c : refusals)
    {
        mHeard.clear();
        EXPECT_TRUE(list.ValidateRename("Red", "Red", c.text)) << "the input popup always closes";
        TagsPump();
        EXPECT_TRUE(mHeard.empty()) << c.text;
        EXPECT_EQ(list.mMessagePopup->GetTitleComponent()->GetText(), "Error") << c.text;
        EXPECT_EQ(list.mMessagePopup->GetMessageComponent()->GetText(), c.message) << c.text;
        list.mMessagePopup->Close();
    }
    // Renamed elsewhere after the popup opened.
    EXPECT_TRUE(list.ValidateRename("Red", "Crimson", "Scarlet"));
    TagsPump();
    EXPECT_EQ(list.mMessagePopup->GetMessageComponent()->GetText(), "This tag does not exist");

    mHeard.clear();
    EXPECT_TRUE(list.ValidateRename("Red", "Red", "Hot"));
    TagsPump();
    EXPECT_EQ(mHeard.front(), "SelectTag Hot");
    EXPECT_EQ(EntryTexts().at(static_cast<std::size_t>(EntryOf("Red"))), "Hot");
    EXPECT_EQ(TagFile("Red", &Browser()).GetData().display_name, "Hot");

    // The popup the entry's menu opens renames through the same check.
    list.OpenPopupRenameTag(EntryOf("Red"));
    EXPECT_TRUE(list.mTextInputPopup->isVisible());
    list.mTextInputPopup->Close();
}

TEST_F(TagsList, RefreshesPostedToAListThatIsGoneDoNothing)
{
    Build();
    std::shared_ptr<TagsController> controller = TagsController::Of(mManager);
    EXPECT_EQ(controller->GetView(), List());
    controller->SetCurrentTag("Red", true);
    controller->Reload();
    Destroy();
    EXPECT_EQ(controller->GetView(), nullptr);
    TagsPump();
    EXPECT_EQ(controller->GetCurrentTag(), "Red");
    // A highlight without a list changes nothing; with one it marks the entry.
    controller->SetHighlightedTag("Red");
    Build();
    List()->GetController()->SetCurrentTag("");
    TagsPump();
    List()->GetController()->SetHighlightedTag("Red");
    EXPECT_EQ(EntryTexts().at(static_cast<std::size_t>(EntryOf("Red"))), "Red*");
    List()->GetController()->SetHighlightedTag("");
    EXPECT_EQ(EntryTexts().at(static_cast<std::size_t>(EntryOf("Red"))), "Red");
}

TEST_F(TagsList, TheListBaseFiresIsEmptyAndKeepsItsDefaultLook)
{
    Build();
    TagsListComponent& list = *List();
    std::vector<int> empties;
    SignalInfo info;
    ASSERT_TRUE(list.GetSignal("IsEmpty", info));
    boost::any_cast<IntSignal*>(info.value)->connect([&](int value) { empties.push_back(value); });
    list.ClearItems();
    list.ClearItems();
    list.AddItem(std::make_unique<TagDetailComponent>("x", TagsController::TagEntry {"Red", "Red", "E41D1D", true}));
    EXPECT_EQ(empties, (std::vector<int> {1, 1, 0}));
    EXPECT_EQ(list.SeparatorThickness(), 1);
    EXPECT_FALSE(list.mSeparators) << "the tag list paints no separators";
    EXPECT_EQ(list.mItemHeight, 30);
    EXPECT_EQ(TagsListComponent("plain", nullptr).mItemHeight, 85);
}

TEST(TagsControllerIcon, RingsLieTenPixelsInsideAndDiscsFillTheImage)
{
    const juce::Image ring = TagsController::CreateTagIcon("E41D1D", false);
    ASSERT_EQ(ring.getWidth(), 100);
    EXPECT_EQ(ring.getPixelAt(50, 50).getAlpha(), 0) << "a ring is open in the middle";
    EXPECT_EQ(ring.getPixelAt(7, 50).getAlpha(), 0);
    EXPECT_GT(ring.getPixelAt(15, 50).getAlpha(), 200);
    const juce::Image disc = TagsController::CreateTagIcon("E41D1D", true);
    EXPECT_EQ(disc.getPixelAt(50, 50).getARGB(), 0xFFE41D1Du);
    EXPECT_EQ(disc.getPixelAt(1, 1).getAlpha(), 0);
}

TEST(TagsControllerRows, TheShownInMenuColumnIsANumber)
{
    std::vector<TagsController::TagEntry> rows;
    const char* shown[] = {"Red", "Red", "E41D1D", "1"};
    const char* hidden[] = {"Blue", "Blue", "0087CC", "0"};
    const char* word[] = {"Gray", "Gray", "888888", "yes"};
    for (const char** row : {shown, hidden, word})
        TagsController::OnMenuTagRow(&rows, 4, const_cast<char**>(row), nullptr);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].show_in_menu);
    EXPECT_FALSE(rows[1].show_in_menu);
    EXPECT_FALSE(rows[2].show_in_menu);
}
