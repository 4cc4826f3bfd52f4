// The bank list of the sample browser built from its layout element: its rows and their remove
// buttons, the owner's events for clicks, keys and a confirmed removal, and the explorer view.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "support/PopupTestElements.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/samplebrowser/NewSampleBankList.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
const char* const kBankPopup = PopupTest::kTwoButtonMessagePopupLayout;

class RecordingBankOwner : public NewSampleBankList::Owner
{
public:
    void OnBankSelected(const std::string& name, bool factory) override { events.push_back(name + (factory ? ":F" : "")); }
    void OnBankRemoved(const std::string& name) override { events.push_back("removed " + name); }
    void OnEnterSampleList() override { events.push_back("enter"); }
    std::vector<std::string> events;
};

class SampleBankListTest : public ::testing::Test
{
protected:
    SampleBankListTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        for (const char* f : {"Factory/A", "Factory/B", "Factory/Default", "User/Aa", "User/Zz"})
            fs::create_directories(fs::path(mFolder.path) / f);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        const std::string list = R"(<newsamplebanklist title="Banks" x="0" y="0" w="400" h="300" ignore-banks="Zz"/>)";
        EXPECT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(std::string(R"(<components x="0" y="0">)") +
                                                                                  kBankPopup + list + "</components>"))),
                  1)
            << mBuilder->GetLastError();
        mList = dynamic_cast<NewSampleBankList*>(mBuilder->GetShared().FindComponent("Banks"));
        if (mList != nullptr)
        {
            mList->SetOwner(&mOwner);
            mList->SetDefaultUserBank("Default");
            mList->SetFolder(mFolder.path, true);
        }
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < mList->GetItemCount(); ++i)
            rows.push_back(mList->GetItem(i)->GetComponentName() + (mList->GetItem(i)->GetRemoveButton() ? "+x" : ""));
        return rows;
    }
    bool Key(int code) { return mList->keyPressed(juce::KeyPress(code)); }
    MessagePopup& Popup() { return *dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup")); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    RecordingBankOwner mOwner;
    NewSampleBankList* mList = nullptr;
};
} // namespace

TEST_F(SampleBankListTest, RowsClicksAndKeysReachTheOwnerAndOnlyUserBanksCanBeRemoved)
{
    ASSERT_NE(mList, nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "Default", "Default+x", "Aa+x"}));
    // 400 pixels wide without attributes: rows of trunc(68) with a gap of trunc(13.6).
    EXPECT_EQ(mList->GetItem(1)->getBounds(), juce::Rectangle<int>(0, 81, 367, 68));
    EXPECT_EQ(mList->getHeight(), 81 * 6);

    // The factory bank named like the default user bank is reported as a factory bank.
    mList->OnRowClicked(mList->GetItem(2));
    mList->SelectItemByName("Default");
    EXPECT_EQ(mList->GetSelectedIndex(), 3u); // both rows carry the name: the last one gives the index
    mList->OnRowClicked(mList->GetItem(3));   // the selected name: nothing
    EXPECT_EQ(mOwner.events, (std::vector<std::string>{"Default:F"}));

    mOwner.events.clear();
    EXPECT_TRUE(Key(juce::KeyPress::downKey)); // last-but-one -> last
    EXPECT_TRUE(Key(juce::KeyPress::downKey)); // last -> first
    EXPECT_TRUE(Key(juce::KeyPress::upKey));   // first: no wrap
    EXPECT_TRUE(Key(juce::KeyPress::rightKey));
    EXPECT_FALSE(Key(juce::KeyPress::returnKey));
    EXPECT_EQ(mOwner.events, (std::vector<std::string>{"Aa", "A:F", "enter"}));

    // A removal asks first; Cancel does nothing, Ok tells the owner once.
    mOwner.events.clear();
    mList->onItemRemoved(mList->GetItem(4));
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageComponent()->GetText().rfind("Are you sure you want to delete bank Aa? All presets using samples", 0), 0u);
    Popup().OnButtonClicked(Popup().GetButton(1));
    EXPECT_TRUE(mOwner.events.empty());
    mList->onItemRemoved(mList->GetItem(4));
    Popup().OnButtonClicked(Popup().GetButton(0));
    EXPECT_EQ(mOwner.events, (std::vector<std::string>{"removed Aa"}));
}

TEST_F(SampleBankListTest, StaleSelectionsAndEmptyListsAreSafe)
{
    ASSERT_NE(mList, nullptr);
    mList->OnRowClicked(mList->GetItem(4));
    mList->SelectItemByName("Aa");
    // The rows are re-read with fewer banks: the old index names no row any more.
    fs::remove_all(fs::path(mFolder.path) / "User/Aa");
    fs::remove_all(fs::path(mFolder.path) / "Factory");
    mList->SetFolder(mFolder.path, true);
    EXPECT_EQ(mList->GetSelectedItem(), nullptr);
    mOwner.events.clear();
    EXPECT_TRUE(Key(juce::KeyPress::upKey));
    EXPECT_EQ(mOwner.events, (std::vector<std::string>{"Default"}));
    // A missing folder: no rows, keys handled, nothing activated.
    const int height = mList->getHeight();
    mList->SetFolder(mFolder.path + "/missing", false);
    EXPECT_EQ(mList->GetItemCount(), 0u);
    EXPECT_EQ(mList->getHeight(), height);
    mOwner.events.clear();
    EXPECT_TRUE(Key(juce::KeyPress::downKey));
    mList->ActivateCurrentItem();
    EXPECT_TRUE(mOwner.events.empty());
}

TEST_F(SampleBankListTest, TheExplorerViewListsTheDescriptionFileAndShowsLastNames)
{
    ASSERT_NE(mList, nullptr);
    SampleBankFiles::AddExplorerFolder(mFolder.path, "/ext/Loops/");
    SampleBankFiles::AddExplorerFolder(mFolder.path, "/ext/One");
    mList->SetBankView(false);
    mList->SetFolder(mFolder.path, true);
    ASSERT_EQ(mList->GetItemCount(), 2u);
    EXPECT_EQ(mList->GetItem(0)->GetComponentName(), "/ext/Loops/");
    EXPECT_EQ(mList->GetItem(0)->GetText(), "Loops");
    mList->OnRowClicked(mList->GetItem(1));
    EXPECT_EQ(mOwner.events.back(), "/ext/One");
}

namespace
{
class RecordingSampleOwner : public NewSampleList::Owner
{
public:
    void OnFocusBankList() override { events.push_back("banks"); }
    void OnSampleSelected(const std::string& path, bool isDefault, std::size_t) override
    {
        events.push_back("load " + fs::path(path).filename().string() + (isDefault ? ":D" : ""));
    }
    void OnSampleCued(const std::string& path, std::size_t) override { events.push_back("cue " + fs::path(path).filename().string()); }
    void OnSampleRemoved(const std::string& path) override { events.push_back("removed " + fs::path(path).filename().string()); }
    void OnSampleDoubleClicked(const std::string& path) override { events.push_back("double " + path); }
    std::vector<std::string> events;
};
} // namespace

TEST(SampleListTest, WildcardsOrderAndRowsOfASampleFolder)
{
    EXPECT_EQ(NewSampleList::ParseWildcard("*.WAV;*.Aif"), (std::vector<std::string>{".wav", ".aif"}));
    EXPECT_EQ(NewSampleList::ParseWildcard("*"), (std::vector<std::string>{""}));
    EXPECT_EQ(NewSampleList::ParseWildcard("*.wav;"), (std::vector<std::string>{".wav", ""}));
    BuilderTest::TempFolder folder;
    for (const char* f : {"B.wav", "a.wav", "KICK.WAV", "pad.aif", "notes.txt", "plain", "sub/deep.wav"})
        folder.Write(f, "x");
    std::vector<std::string> names;
    for (const auto& path : NewSampleList::ListSamples(folder.path, {".wav", ".aif"}))
        names.push_back(fs::path(path).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"B.wav", "KICK.WAV", "a.wav", "pad.aif"}));
    EXPECT_EQ(NewSampleList::ListSamples(folder.path, {""}).size(), 1u);
    EXPECT_TRUE(NewSampleList::ListSamples(folder.path + "/missing", {".wav"}).empty());
}

TEST_F(SampleBankListTest, TheSampleListLoadsCuesStepsAndAsksBeforeARemoval)
{
    for (const char* f : {"User/Aa/kick.wav", "User/Aa/snare.wav", "User/Aa/tom.wav"})
        mFolder.Write(f, "x");
    const std::string layout = std::string(R"(<components x="0" y="0">)") + kBankPopup +
                               R"(<newsamplelist title="Samples" x="0" y="0" w="300" h="300" use-cue-item="1" item-padding-y="4"/>)" +
                               "</components>";
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("samples.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
    auto* list = dynamic_cast<NewSampleList*>(mBuilder->GetShared().FindComponent("Samples"));
    ASSERT_NE(list, nullptr);
    RecordingSampleOwner owner;
    list->SetOwner(&owner);
    list->SetDefaultSample("Init");
    list->SetFillFlags(false, true);
    list->SetFolder(mFolder.path + "/User/Aa", true);
    ASSERT_EQ(list->GetItemCount(), 4u);
    EXPECT_EQ(list->GetItem(1)->GetText(), "kick");
    EXPECT_EQ(list->GetItem(0)->GetRemoveButton(), nullptr);
    EXPECT_NE(list->GetItem(1)->GetRemoveButton(), nullptr);
    // Rows of 30 with gaps of 4: the content height holds every gap and one row more.
    EXPECT_EQ(list->getHeight(), 34 * 5);

    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::returnKey))); // nothing loaded: nothing sent
    list->OnRowClicked(list->GetItem(0));                                     // cue mode: a click cues
    list->ActivateSample(list->GetItem(0), true);                             // the default row loads as default
    list->SelectItemByName("Init", false);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey))); // wraps to the first row
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));   // first row: no wrap
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"cue Init", "load Init:D", "load Init:D", "cue Init", "cue kick.wav",
                                                      "cue snare.wav", "cue tom.wav", "cue Init", "banks"}));

    owner.events.clear();
    list->onItemRemoved(list->GetItem(2));
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(),
              "Are you sure you want to delete sample snare? This will affect all presets using this sample.\n"
              "If this sample was used in the current preset, it will be removed as well.");
    Popup().OnButtonClicked(Popup().GetButton(0));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"removed snare.wav"}));

    // Fewer rows after a re-read: the stale cue is dropped, and an empty folder is safe.
    list->SetFolder(mFolder.path + "/User/Zz", true);
    EXPECT_EQ(list->GetItemCount(), 1u);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    list->SetFillFlags(false, false);
    list->SetFolder(mFolder.path + "/User/Zz", true);
    owner.events.clear();
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(owner.events.empty());
}
