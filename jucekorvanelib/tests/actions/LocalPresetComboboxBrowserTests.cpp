// The local preset combo box in a built GUI over real preset folders: its popup, loads, the delete
// confirmation answered after a re-scan, "Save" back into a preset's folder, "Save As" refused for
// an existing name, the "Global" preset, stepping with and without presets, the controlled target
// and the layout's errors; a browser that goes while its popup is open.

#include "LocalPresetGuiFixture.h"

#include "Preset/standalone/BasicPresetManager.h"
#include "actions/presets/LocalPresetManager.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/presets/LocalPresetComboboxBrowser.h"
#include "widgets/MenuRunner.h"

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace LocalPresetComboboxBrowserTests
{
constexpr uint32_t kSizeParam = 7;
constexpr uint32_t kSelectorParam = 8;

class LocalBrowserTest : public PopupTest::LocalPresetGuiTest<BasicPresetManager>
{
protected:
    LocalBrowserTest() : LocalPresetGuiTest("presets") {}
    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    /// A preset file whose single value is `value`.
    void WritePreset(const std::string& relative, float value, const char* flag = "User")
    {
        const fs::path path = mPresets / (relative + ".env");
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<rootnode><protection flag=\"" << flag << "\"/><size nb-params=\"1\"/><param id=\"0\" value=\""
                            << value << "\"/></rootnode>";
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(mPresets / (relative + ".env"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    /// Builds the browser (attributes `browser`, element `element`) over a manager of the presets.
    int Build(const std::string& browser, const std::string& element = "localpresetcombobrowser",
              const std::string& manager = "handler=\"Env Browser\"")
    {
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresetManager, &mRootComponent, 0);
        mBuilder->parameters[kSizeParam] = {"Size", {"0", "1"}, 0.5f};
        mBuilder->parameters[kSelectorParam] = {"Selector", {"A", "B", "C"}, 0.0f};
        const std::string layout = "<components x=\"0\" y=\"0\"><" + element +
                                   " title=\"Env Browser\" x=\"0\" y=\"0\" w=\"200\" h=\"24\" " + browser + "/>" +
                                   PopupTest::kSharedPopupsLayout +
                                   "</components><actions><localpresetmanager title=\"EnvPresets\" extension=\"env\" path=\"" +
                                   mPresets.string() + "\" show-subfolders=\"1\" " + manager +
                                   "><controlled-block><controlled param=\"Size\"/></controlled-block>"
                                   "</localpresetmanager></actions>";
        const int built = mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(layout)));
        if (built == 1)
        {
            mBrowser = dynamic_cast<LocalPresetComboboxBrowser*>(mBuilder->GetShared().FindComponent("Env Browser"));
            mManager = dynamic_cast<LocalPresetManager*>(mBuilder->GetShared().FindAction("EnvPresets"));
        }
        return built;
    }
    void BuildOrFail(const std::string& browser)
    {
        ASSERT_EQ(Build(browser), 1) << mBuilder->GetLastError();
        ASSERT_NE(mBrowser, nullptr);
        ASSERT_NE(mManager, nullptr);
        ASSERT_EQ(mBrowser->GetManager(), mManager);
    }
    float& Size() { return mBuilder->parameters[kSizeParam].value; }
    /// Chooses the entry `id` of a freshly built popup, with a press on its delete mark if asked.
    void Choose(int id, bool onDeleteMark = false)
    {
        auto popup = mBrowser->BuildPopup();
        popup->deleteRequested = onDeleteMark;
        mBrowser->HandleChoice(*popup, id);
    }
    /// The popup's texts in order, the preset entries by their components' texts.
    static std::vector<std::string> MenuTexts(const LocalPresetPopup& popup)
    {
        std::vector<std::string> texts = GetMenuItemTexts(popup.menu);
        std::size_t entry = 0;
        for (auto& text : texts)
            if (text.empty() && entry < popup.items.size())
                text = popup.items[entry++]->GetText();
        return texts;
    }
    MessagePopup& Message() { return *mBrowser->mMessagePopup; }
    std::string MessageText() { return Message().GetMessageComponent()->GetText(); }

    LocalPresetComboboxBrowser* mBrowser = nullptr;
    LocalPresetManager* mManager = nullptr;
};

TEST_F(LocalBrowserTest, ThePopupListsFactoryThenUserPresetsByFolderAndAChoiceLoads)
{
    WritePreset("Factory/Default", 0.1f, "Factory");
    WritePreset("Factory/Soft", 0.2f, "Factory");
    WritePreset("User/Mine", 0.3f);
    WritePreset("User/Pads/Warm", 0.4f);
    BuildOrFail(R"(show-preset-name="1" show-save="1" browser-header="Envelopes" custom-item="More...")");
    EXPECT_EQ(mBrowser->GetText(), "None");

    auto popup = mBrowser->BuildPopup();
    EXPECT_EQ(MenuTexts(*popup),
              (std::vector<std::string> {"Envelopes", "Default", "Soft", "-", "Mine", "Pads", "Warm", "-", "Save", "Save As", "-", "More..."}));
    ASSERT_EQ(popup->items.size(), 4u);
    EXPECT_FALSE(popup->items[1]->IsDeletable()) << "factory presets have no delete mark";
    EXPECT_TRUE(popup->items[3]->IsDeletable());
    EXPECT_TRUE(popup->items[3]->IsDeleteZone(90.0f, 100));
    EXPECT_FALSE(popup->items[3]->IsDeleteZone(80.0f, 100));
    const auto* save = FindMenuItem(popup->menu, {"Save"});
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled) << "no user preset is current";

    mBrowser->HandleChoice(*popup, 0);
    EXPECT_EQ(mBrowser->GetCurrentIndex(), -1) << "a dismissed popup loads nothing";
    EXPECT_FLOAT_EQ(Size(), 0.5f);

    int custom = 0;
    std::vector<int> global;
    SignalInfo info;
    ASSERT_TRUE(mBrowser->GetSignal("CustomItemClicked", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++custom; });
    ASSERT_TRUE(mBrowser->GetSignal("GlobalPresetClicked", info));
    boost::any_cast<IntSignal*>(info.value)->connect([&](int value) { global.push_back(value); });

    Choose(4); // Warm
    EXPECT_FLOAT_EQ(Size(), 0.4f);
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 3);
    EXPECT_EQ(mBrowser->GetText(), "Warm");
    EXPECT_EQ(global, std::vector<int> {0});
    popup = mBrowser->BuildPopup();
    EXPECT_TRUE(popup->items[3]->IsCurrent());
    EXPECT_TRUE(FindMenuItem(popup->menu, {"Save"})->isEnabled);
    mBrowser->HandleChoice(*popup, popup->customId);
    EXPECT_EQ(custom, 1);

    // A load that fails shows the manager's message and changes nothing.
    popup = mBrowser->BuildPopup();
    fs::remove(mPresets / "User" / "Mine.env");
    mBrowser->HandleChoice(*popup, 3);
    EXPECT_TRUE(Message().isVisible());
    EXPECT_NE(mManager->GetLastError(), 0);
    EXPECT_EQ(MessageText(), LocalPresetManager::ErrorText(mManager->GetLastError()));
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 3);
    EXPECT_FLOAT_EQ(Size(), 0.4f);
}

TEST_F(LocalBrowserTest, ADeletionConfirmedAfterARescanRemovesThePresetAskedForByName)
{
    WritePreset("User/B", 0.2f);
    WritePreset("User/D", 0.4f);
    BuildOrFail("");
    Choose(1, true); // B
    ASSERT_TRUE(Message().isVisible());
    EXPECT_EQ(MessageText(), "Are you sure you want to remove this preset ?");
    EXPECT_EQ(mBrowser->GetPendingDeletion(), "B");

    // Another preset lands before B while the question is open, and the lists are scanned again.
    WritePreset("User/A", 0.1f);
    mManager->RefreshPresetLists();
    ASSERT_EQ(mManager->GetUserNames(), (std::vector<std::string> {"A", "B", "D"}));
    Message().OnButtonClicked(Message().GetButton(0));
    EXPECT_FALSE(fs::exists(mPresets / "User" / "B.env"));
    EXPECT_TRUE(fs::exists(mPresets / "User" / "A.env"));
    EXPECT_TRUE(fs::exists(mPresets / "User" / "D.env"));

    // A preset that went meanwhile is not replaced by the one now at its place.
    Choose(2, true); // D
    fs::remove(mPresets / "User" / "D.env");
    WritePreset("User/E", 0.5f);
    Message().OnButtonClicked(Message().GetButton(0));
    EXPECT_TRUE(fs::exists(mPresets / "User" / "A.env"));
    EXPECT_TRUE(fs::exists(mPresets / "User" / "E.env"));
    EXPECT_EQ(mBrowser->GetPendingDeletion(), "");
}

TEST_F(LocalBrowserTest, SaveWritesBackIntoThePresetsFolderAndSaveAsRefusesAnExistingName)
{
    WritePreset("User/Pads/Warm", 0.4f);
    WritePreset("User/Mine", 0.3f);
    BuildOrFail(R"(show-save="1")");
    ASSERT_EQ(mManager->GetUserNames(), (std::vector<std::string> {"Mine", "Pads/Warm"}));
    Choose(2); // Warm
    Size() = 0.9f;
    auto popup = mBrowser->BuildPopup();
    mBrowser->HandleChoice(*popup, popup->saveId);
    EXPECT_NE(Read("User/Pads/Warm").find("value=\"0.9"), std::string::npos) << Read("User/Pads/Warm");
    EXPECT_FALSE(fs::exists(mPresets / "User" / "Warm.env")) << "no new top-level file";
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 1);
    for (const char* folder : {"..", "a/b", "."})
    {
        EXPECT_FALSE(mManager->SavePreset("Out", 0, false, folder)) << folder;
        EXPECT_EQ(mManager->GetLastError(), 8);
    }
    EXPECT_FALSE(fs::exists(mPresets / "Out.env"));

    popup = mBrowser->BuildPopup();
    mBrowser->HandleChoice(*popup, popup->saveAsId);
    TextInputPopup& input = *mBrowser->mTextInputPopup;
    ASSERT_TRUE(input.isVisible());
    input.GetEditor()->setText("Mine", false);
    input.ConfirmAsTyped();
    EXPECT_EQ(MessageText(), "Preset already existing. Please choose another name.");
    EXPECT_NE(Read("User/Mine").find("value=\"0.3"), std::string::npos);

    EXPECT_TRUE(mBrowser->SaveLocalPreset("Fresh", true));
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 0);
    EXPECT_EQ(mBrowser->GetDisplayedPresetName(), "Fresh");
}

TEST_F(LocalBrowserTest, TheGlobalPresetIsKeptAndTheStepsWrapWithoutDividingByZero)
{
    BuildOrFail(R"(use-global="1")");
    Tests::CallSlot(*mBrowser, "SetNextItem");
    Tests::CallSlot(*mBrowser, "SetPreviousItem");
    EXPECT_EQ(mBrowser->GetCurrentIndex(), -1) << "no presets: nothing to step to";
    Tests::CallSlot(*mBrowser, "LoadGlobal");
    EXPECT_FLOAT_EQ(Size(), 0.5f);

    Tests::CallSlot(*mBrowser, "SaveGlobal");
    ASSERT_TRUE(fs::exists(mPresets / "User" / "Global.env"));
    Size() = 0.7f;
    Tests::CallSlot(*mBrowser, "SaveGlobal"); // overwrites
    Size() = 0.0f;
    Tests::CallSlot(*mBrowser, "LoadGlobal");
    EXPECT_FLOAT_EQ(Size(), 0.7f);
    auto popup = mBrowser->BuildPopup();
    ASSERT_EQ(popup->items.size(), 1u);
    EXPECT_FALSE(popup->items[0]->IsDeletable());

    WritePreset("User/Alpha", 0.1f);
    WritePreset("User/Beta", 0.2f);
    mManager->RefreshPresetLists(); // Alpha, Beta, Global
    Tests::CallSlot(*mBrowser, "UnselectPreset");
    EXPECT_EQ(mManager->GetTargetPresetName(0), "");
    Tests::CallSlot(*mBrowser, "SetPreviousItem");
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 1) << "n - 2 from no preset";
    EXPECT_FLOAT_EQ(Size(), 0.2f);
    Tests::CallSlot(*mBrowser, "UnselectPreset");
    Tests::CallSlot(*mBrowser, "SetNextItem");
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 0);
    Tests::CallSlot(*mBrowser, "SetPreviousItem");
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 2);
    Tests::CallSlot(*mBrowser, "SetNextItem");
    EXPECT_EQ(mBrowser->GetCurrentIndex(), 0);
}

TEST_F(LocalBrowserTest, TheControlledTargetFollowsItsParameterAboveTheOffset)
{
    ASSERT_EQ(Build(R"(param="Selector" target-id-offset="1")", "localpresetcombobrowser_controlled"), 1)
        << mBuilder->GetLastError();
    auto* controlled = dynamic_cast<LocalPresetComboboxBrowserControlled*>(mBrowser);
    ASSERT_NE(controlled, nullptr);
    EXPECT_EQ(controlled->mTargetOffset, 1);
    mBuilder->parameters[kSelectorParam].value = 0.9f; // item 2
    controlled->UpdateViewFromModel(kSelectorParam);
    EXPECT_EQ(controlled->GetTarget(), 1u);
    mBuilder->parameters[kSelectorParam].value = 0.0f; // item 0, below the offset
    controlled->UpdateViewFromModel(kSelectorParam);
    EXPECT_EQ(controlled->GetTarget(), 0u);
}

TEST_F(LocalBrowserTest, TheLayoutsErrors)
{
    EXPECT_NE(Build("", "localpresetcombobrowser", ""), 1);
    EXPECT_NE(mBuilder->GetLastError().find("Local Preset Combo Browser : no manager linked."), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(LocalBrowserTest, ABrowserThatGoesWhileItsPopupIsOpenIsNotCalledBack)
{
    WritePreset("User/Mine", 0.3f);
    BuildOrFail("");
    mRootComponent.addToDesktop(0);
    mRootComponent.setVisible(true);
    mBrowser->mouseDown(Tests::MouseEventOn(*mBrowser));
    // The menu opens asynchronously and enters the modal state once shown.
    for (int waited = 0; waited < 10000 && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; waited += 10)
        Pump(10);
    ASSERT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the popup never opened";
    mBuilder.reset();
    mRootComponent.RemoveAllChildComponents();
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the popup was open when its browser went";
    Pump(50);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "the dismissed popup is gone";
    EXPECT_EQ(mRootComponent.getNumChildComponents(), 0);
    mRootComponent.removeFromDesktop();
}
} // namespace LocalPresetComboboxBrowserTests
