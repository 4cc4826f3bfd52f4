// The embedded sample browser built from its layout element over a samples root of its own:
// its slots and their parameters, the lists kept in step with them, stepping across banks,
// imports into user banks and the explorer view, confirmed deletions and refused input.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "support/DataParamBuilder.h"
#include "support/PopupTestElements.h"
#include "SampleWidgetTestSupport.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/samplebrowser/NewSampleBrowser.h"
#include "widgets/samplebrowser/SampleBankFiles.h"
#include "widgets/samplebrowser/SampleFolderExplorer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kSlotPath1 = 12;
constexpr uint32_t kSlotPath2 = 7;
constexpr uint32_t kSlotChoice = 30;


const char* const kBrowserPopup = PopupTest::kTwoButtonMessagePopupLayout;

/// The browser element with its children; `params` and `attributes` go into it.
std::string SampleBrowserLayout(const std::string& params, const std::string& attributes)
{
    return std::string(R"(<components x="0" y="0">)") + kBrowserPopup +
           R"(<newsamplebrowser title="SB" x="0" y="0" w="600" h="400" default-bank="A" default-sample=""
                               default-user-bank="Mine" )" +
           attributes + ">" + params +
           R"(<newsamplebanklist title="SB_FactoryBankList" x="0" y="0" w="200" h="400"/>
              <newsamplebanklist title="SB_UserBankList" x="0" y="0" w="200" h="400"/>
              <newsamplelist title="SB_SampleList" x="200" y="0" w="300" h="400" wildcard="*.wav"/>
              <smartcomponent title="SB_Close" x="500" y="0" w="20" h="20"/>
              <smartcomponent title="SB_ImportFolder" x="520" y="0" w="20" h="20"/>
              <smartcomponent title="SB_ImportSample" x="540" y="0" w="20" h="20"/>
            </newsamplebrowser></components>)";
}

const char* const kBrowserSlots = R"(<multiple_params title="sample-path1" param="Path1"/>
<multiple_params title="sample-path2" param="Path2"/>
<multiple_params title="current-sample" param="Current"/>)";

class SampleBrowserTest : public ::testing::Test
{
protected:
    SampleBrowserTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mSamples.root = mFolder.path + "/root";
        for (const char* f : {"root/Factory/A/a1.wav", "root/Factory/A/a2.wav", "root/Factory/C/c1.wav",
                              "src/Drums/kick.WAV", "src/Drums/notes.txt", "src/one.wav", "src/two.wav"})
            mFolder.Write(f, "x");
        fs::create_directories(mSamples.root + "/Factory/B");
        fs::create_directories(mSamples.root + "/User");
        mBuilder = std::make_unique<BuilderTest::ChoiceParamBuilder>(&mPresets, &mRoot, 0);
        mBuilder->choiceId = kSlotChoice;
        mBuilder->SetSamplesManager(&mSamples);
        mBuilder->data[kSlotPath1] = SampleWidgetSupport::DataParam("Path1", 256);
        mBuilder->data[kSlotPath2] = SampleWidgetSupport::DataParam("Path2", 256);
        mBuilder->data[kSlotChoice] = SampleWidgetSupport::FloatParam(0.0f);
        mBuilder->data[kSlotChoice].name = "Current";
    }
    ~SampleBrowserTest() override { juce::MessageManager::getInstance()->runDispatchLoopUntil(10); }

    int Build(const std::string& params = kBrowserSlots, const std::string& attributes = {})
    {
        const int built = mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(SampleBrowserLayout(params, attributes))));
        mBrowser = dynamic_cast<NewSampleBrowser*>(mBuilder->GetShared().FindComponent("SB"));
        if (mBrowser != nullptr)
            for (const char* name : {"FileNameChanged", "SamplePathChanged", "RemovedSample", "RemovedFolder"})
            {
                SignalInfo info;
                mBrowser->RegisterSignalImpl(name);
                if (mBrowser->GetSignal(name, info))
                    boost::any_cast<StringSignal*>(info.value)->connect(
                        [this, name = std::string(name)](const std::string& text) { signals.push_back(name + " " + text); });
            }
        return built;
    }
    void Slot(const std::string& name, const std::string& argument = {})
    {
        SignalInfo info;
        ASSERT_TRUE(mBrowser->GetSlot(name, info)) << name;
        if (mBrowser->GetSlotType(name) == e_void_string)
            boost::any_cast<std::function<void(const std::string&)>>(info.value)(argument);
        else if (mBrowser->GetSlotType(name) == e_void_int)
            boost::any_cast<std::function<void(int)>>(info.value)(std::stoi(argument));
        else
            boost::any_cast<std::function<void()>>(info.value)();
    }
    std::string Data(uint32_t id) { return mBuilder->data[id].data; }
    std::string Root() const { return mSamples.root; }
    void ClickBank(const std::string& name, bool factory = true)
    {
        NewSampleBankList* banks = mBrowser->GetBankList();
        for (std::size_t i = 0; i < banks->GetItemCount(); ++i)
            if (banks->GetItem(i)->GetComponentName() == name && banks->GetItem(i)->IsFactory() == factory)
            {
                banks->OnRowClicked(banks->GetItem(i));
                return;
            }
        ADD_FAILURE() << "no bank " << name;
    }
    void ClickSample(const std::string& path)
    {
        NewSampleList* list = mBrowser->GetSampleList();
        NewSampleBrowserItem* row = list->FindItem(path);
        ASSERT_NE(row, nullptr) << path;
        list->OnRowClicked(row);
    }
    std::vector<std::string> SampleRows() const
    {
        std::vector<std::string> rows;
        NewSampleList* list = mBrowser->GetSampleList();
        for (std::size_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(fs::path(list->GetItem(i)->GetComponentName()).filename().string() +
                           (list->GetItem(i)->GetRemoveButton() != nullptr ? "+x" : ""));
        return rows;
    }
    MessagePopup& Popup() { return *dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup")); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    SampleWidgetSupport::RecordingSamples mSamples;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::ChoiceParamBuilder> mBuilder;
    NewSampleBrowser* mBrowser = nullptr;
    std::vector<std::string> signals;
};
} // namespace

TEST_F(SampleBrowserTest, LayoutErrorsEndTheBuild)
{
    struct Case
    {
        std::string params;
        std::string attributes;
        int currentCount;
        std::string root;
        std::string error;
    };
    const std::vector<Case> cases {
        {kBrowserSlots, {}, 3, "", "Invalid correspondance between current slot discrete values and nb of samples."},
        {R"(<multiple_params title="sample-path1" param="Current"/>)", {}, 2, "", "Sample path param must be a data."},
        {R"(<multiple_params title="cue-sample-path" param="Path1"/>)", {}, 2, "", "no sample path parameter."},
        {kBrowserSlots, {}, 2, "none", "sample root folder not defined."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        mBuilder->choiceCount = c.currentCount;
        mSamples.root = c.root == "none" ? std::string() : mFolder.path + "/root";
        EXPECT_NE(Build(c.params, c.attributes), 1);
        EXPECT_NE(mBuilder->GetLastError().find("SampleBrowser : " + c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(SampleBrowserTest, APickedSampleGoesIntoTheCurrentSlotAndComesBackAsItsName)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    // The ids sorted give the slots: slot 0 is id 7 ("sample-path2"), whatever the node's order.
    EXPECT_EQ(mBrowser->GetSamplePathParamIds(), (std::vector<uint32_t>{kSlotPath2, kSlotPath1}));
    mBrowser->UpdateViewFromModel(kSlotPath2);
    EXPECT_EQ(signals, (std::vector<std::string>{"FileNameChanged Empty"}));
    signals.clear();

    // Opened, the browser shows the default bank.
    mBrowser->Open();
    EXPECT_EQ(SampleRows(), (std::vector<std::string>{"a1.wav", "a2.wav"})); // factory rows: no remove button
    ClickSample(Root() + "/Factory/A/a2.wav");
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/A/a2.wav");
    EXPECT_EQ(Data(kSlotPath1), "");
    EXPECT_EQ(mBrowser->GetCurrentGroup(), "Factory");
    EXPECT_EQ(mBrowser->GetCurrentBank(), "A");
    EXPECT_EQ(mBrowser->GetSampleList()->GetSelectedIndex(), 1u);
    EXPECT_EQ(signals, (std::vector<std::string>{"FileNameChanged a2", "SamplePathChanged " + Root() + "/Factory/A/a2.wav"}));

    // Another slot's change shows nothing; switching to that slot shows its sample.
    signals.clear();
    mBuilder->data[kSlotPath1].data = Root() + "/Factory/C/c1.wav";
    mBrowser->UpdateViewFromModel(kSlotPath1);
    EXPECT_TRUE(signals.empty());
    mBuilder->data[kSlotChoice].value = 1.0f;
    mBrowser->UpdateViewFromModel(kSlotChoice);
    EXPECT_EQ(mBrowser->GetCurrentBank(), "C");
    EXPECT_EQ(signals.front(), "FileNameChanged c1");

    // A path in a group folder of the root that is neither Factory nor User, or a sibling folder
    // whose name only begins like the root's, is no bank of the root.
    mFolder.Write("root/Other/X/x.wav", "x");
    mFolder.Write("rootOld/User/Y/y.wav", "x");
    mBuilder->data[kSlotPath1].data = Root() + "/Other/X/x.wav";
    mBrowser->UpdateViewFromModel(kSlotPath1);
    EXPECT_EQ(mBrowser->GetCurrentGroup() + "/" + mBrowser->GetCurrentBank(), "Factory/A");
    mBuilder->data[kSlotPath1].data = Root() + "Old/User/Y/y.wav";
    mBrowser->UpdateViewFromModel(kSlotPath1);
    EXPECT_EQ(mBrowser->GetCurrentGroup() + "/" + mBrowser->GetCurrentBank(), "User/Y");

    // A path longer than a slot holds is refused with the popup.
    const std::string longPath = Root() + "/" + std::string(300, 'x') + ".wav";
    mBrowser->OnSampleSelected(longPath, false, 0);
    EXPECT_EQ(Data(kSlotPath1), Root() + "Old/User/Y/y.wav");
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(), "Failed to load sample: Sample path is too long.");
}

TEST_F(SampleBrowserTest, LoadNextAndPreviousStepAcrossBanksAndSkipEmptyOnes)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    mBrowser->Open();
    ClickSample(Root() + "/Factory/A/a2.wav");
    Slot("LoadNext"); // a2 is the last of A, B is empty: the first of C
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/C/c1.wav");
    Slot("LoadNext"); // C has one sample; the user bank Mine is empty: back to A
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/A/a1.wav");
    Slot("LoadPrevious"); // first of the first bank: the last bank holding samples
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/C/c1.wav");
    Slot("LoadPrevious");
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/A/a2.wav");
    Slot("LoadPrevious");
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/A/a1.wav");

    // The keys move the cue position (no cue items here: they load); Escape closes unhandled.
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::downKey))); // no cue yet: the first
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mBrowser->GetSampleList()->GetCuedIndex(), 1u);
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/A/a2.wav");
    mBrowser->setVisible(true);
    EXPECT_FALSE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(mBrowser->isVisible());

    // No sample anywhere: every bank is tried, nothing is loaded.
    for (const char* f : {"A/a1.wav", "A/a2.wav", "C/c1.wav"})
        fs::remove(Root() + "/Factory/" + f);
    mBrowser->Open();
    Slot("LoadNext");
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/A/a2.wav");
}

TEST_F(SampleBrowserTest, ImportsGoIntoUserBanksOnly)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    const std::string src = mFolder.path + "/src";
    Slot("AddFolder", src + "/Drums/");
    Slot("AddFolder", src + "/Drums");
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums/kick.WAV"));
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums(1)/kick.WAV"));
    EXPECT_FALSE(fs::exists(Root() + "/User/Drums/notes.txt"));
    EXPECT_EQ(mBrowser->GetShownGroup() + "/" + mBrowser->GetShownBank(), "User/Drums(1)");
    EXPECT_EQ(SampleRows(), (std::vector<std::string>{"kick.WAV+x"}));

    // A file while a factory bank is shown (no sound-design mode) goes to the default user bank
    // and is loaded; several files are all copied and none is loaded; other files are refused.
    ClickBank("A");
    Slot("AddSample", src + "/one.wav");
    EXPECT_EQ(Data(kSlotPath2), Root() + "/User/Mine/one.wav");
    EXPECT_FALSE(fs::exists(Root() + "/Factory/A/one.wav"));
    Slot("AddSamples", src + "/one.wav;" + src + "/two.wav;" + src + "/Drums/notes.txt");
    EXPECT_TRUE(fs::exists(Root() + "/User/Mine/one(1).wav"));
    EXPECT_TRUE(fs::exists(Root() + "/User/Mine/two.wav"));
    EXPECT_FALSE(fs::exists(Root() + "/User/Mine/notes.txt"));
    EXPECT_EQ(Data(kSlotPath2), Root() + "/User/Mine/one.wav");
    Slot("AddMultipleSamples", src + "/Drums;" + src + "/Drums/notes.txt;" + src + "/two.wav");
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums(2)/kick.WAV"));
    EXPECT_EQ(Data(kSlotPath2), Root() + "/User/Drums(2)/two.wav");

    // Bad input: nothing is made, nothing is loaded.
    const auto before = std::distance(fs::recursive_directory_iterator(Root()), {});
    Slot("AddFolder", "/");
    Slot("AddFolder", src + "/..");
    Slot("LoadInSampleRoot", "../x");
    Slot("LoadInSampleRoot", "A/../../x.wav");
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(Root()), {}), before);
    EXPECT_EQ(Data(kSlotPath2), Root() + "/User/Drums(2)/two.wav");
    // A bank and a sample name give the sample's absolute path in the factory group.
    Slot("LoadInSampleRoot", "C/c1.wav");
    EXPECT_EQ(Data(kSlotPath2), Root() + "/Factory/C/c1.wav");

    // The explorer view lists an external folder instead of copying it.
    Slot("ViewFactoryBankList", "0");
    Slot("AddFolder", src);
    Slot("AddFolder", src);
    EXPECT_EQ(SampleBankFiles::ReadExplorerFolders(Root()), (std::vector<std::string>{src}));
    EXPECT_EQ(mBrowser->GetBankList()->GetItemCount(), 1u);
    EXPECT_EQ(SampleRows(), (std::vector<std::string>{"one.wav", "two.wav"})); // external rows: no remove button
    // A file imported in this view still goes to the default user bank, never beside the folder.
    Slot("AddSample", src + "/one.wav");
    EXPECT_TRUE(fs::exists(Root() + "/User/Mine/one(2).wav"));
    mBrowser->OnBankRemoved(src);
    EXPECT_TRUE(SampleBankFiles::ReadExplorerFolders(Root()).empty());
    EXPECT_TRUE(fs::exists(src + "/one.wav"));
}

TEST_F(SampleBrowserTest, ConfirmedDeletionsRemoveOnlyUserFilesAndEmptyTheSlotsUsingThem)
{
    mFolder.Write("root/User/Mine/s1.wav", "x");
    mFolder.Write("root/User/Mine/s2.wav", "x");
    mFolder.Write("root/User/Kit/k1.wav", "x");
    mBuilder->data[kSlotPath1].data = Root() + "/User/Kit/k1.wav";
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    ClickBank("Mine", false);
    ClickSample(Root() + "/User/Mine/s1.wav");
    EXPECT_EQ(SampleRows(), (std::vector<std::string>{"s1.wav+x", "s2.wav+x"}));

    // The row's remove button asks; Ok deletes the file and empties the slot that used it.
    signals.clear();
    mBrowser->GetSampleList()->onItemRemoved(mBrowser->GetSampleList()->GetItem(0));
    Popup().OnButtonClicked(Popup().GetButton(0));
    EXPECT_FALSE(fs::exists(Root() + "/User/Mine/s1.wav"));
    EXPECT_EQ(Data(kSlotPath2), "");
    EXPECT_EQ(signals.back(), "RemovedSample " + Root() + "/User/Mine/s1.wav");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(SampleRows(), (std::vector<std::string>{"s2.wav+x"}));

    // Factory files, paths out of the user banks and links are never deleted.
    mBrowser->OnSampleRemoved(Root() + "/Factory/A/a1.wav");
    mBrowser->OnSampleRemoved(Root() + "/User/Mine/../../Factory/A/a2.wav");
    fs::create_symlink(Root() + "/Factory/C", Root() + "/User/Link");
    mBrowser->OnSampleRemoved(Root() + "/User/Link/c1.wav");
    EXPECT_TRUE(fs::exists(Root() + "/Factory/A/a1.wav"));
    EXPECT_TRUE(fs::exists(Root() + "/Factory/A/a2.wav"));
    EXPECT_TRUE(fs::exists(Root() + "/Factory/C/c1.wav"));

    // A user bank goes with its samples; the slot of another slot that used one is emptied,
    // and the shown bank falls back to the default factory bank, announced with 1 (a connection
    // back to the view switch only records the view then).
    SignalInfo info;
    ASSERT_TRUE(mBrowser->RegisterSignalImpl("SwitchedToFactoryBankList"));
    ASSERT_TRUE(mBrowser->GetSignal("SwitchedToFactoryBankList", info));
    std::vector<int> switched;
    boost::any_cast<IntSignal*>(info.value)->connect([&](int v) {
        switched.push_back(v);
        Slot("ViewFactoryBankList", std::to_string(v));
    });
    ClickBank("Kit", false);
    signals.clear();
    mBrowser->OnBankRemoved("Kit");
    EXPECT_EQ(switched, (std::vector<int>{1}));
    EXPECT_FALSE(mBrowser->IsExplorerMode());
    EXPECT_FALSE(fs::exists(Root() + "/User/Kit"));
    EXPECT_EQ(Data(kSlotPath1), "");
    EXPECT_EQ(mBrowser->GetShownGroup() + "/" + mBrowser->GetShownBank(), "Factory/A");
    EXPECT_EQ(signals, (std::vector<std::string>{"RemovedFolder " + Root() + "/User/Kit"}));
    for (const char* name : {"", ".", "..", "../Factory", "Link"})
        mBrowser->OnBankRemoved(name);
    EXPECT_TRUE(fs::exists(Root() + "/Factory/C/c1.wav"));
    EXPECT_TRUE(fs::exists(Root() + "/User/Mine/s2.wav"));
}

namespace
{
class RecordingExplorerOwner : public NewSampleList::Owner
{
public:
    void OnFocusBankList() override { events.push_back("banks"); }
    void OnSampleSelected(const std::string& path, bool, std::size_t depth) override
    {
        events.push_back("load " + fs::path(path).filename().string() + "@" + std::to_string(depth));
    }
    void OnSampleCued(const std::string& path, std::size_t depth) override
    {
        events.push_back("cue " + fs::path(path).filename().string() + "@" + std::to_string(depth));
    }
    void OnSampleRemoved(const std::string& path) override { events.push_back("removed " + path); }
    void OnSampleDoubleClicked(const std::string&) override {}
    std::vector<std::string> events;
};
} // namespace

TEST_F(SampleBrowserTest, TheFolderExplorerOpensAndClosesFoldersAndRemembersTheOpenBranch)
{
    for (const char* f : {"tree/a.wav", "tree/B.wav", "tree/Bass/low.wav", "tree/Bass/Sub/deep.wav", "tree/drums/hit.wav",
                          "tree/drums/readme.txt"})
        mFolder.Write(f, "x");
    const std::string layout = std::string(R"(<components x="0" y="0">)") + kBrowserPopup +
                               R"(<samplefolderexplorer title="Tree" x="0" y="0" w="300" h="300" item-height="20"
                                   item-padding-x="0" item-padding-y="0"/></components>)";
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("tree.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
    auto* tree = dynamic_cast<SampleFolderExplorer*>(mBuilder->GetShared().FindComponent("Tree"));
    ASSERT_NE(tree, nullptr);
    RecordingExplorerOwner owner;
    tree->SetOwner(&owner);
    const std::string top = mFolder.path + "/tree";
    auto rows = [&] {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < tree->GetItemCount(); ++i)
        {
            NewSampleBrowserItem* row = tree->GetItem(i);
            texts.push_back(std::string(row->mDepth, '>') + row->GetText() + (row->mFolder ? (row->mExpanded ? "/-" : "/+") : ""));
        }
        return texts;
    };
    tree->SetFolder(top, true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bass/+", "drums/+", "B", "a"}));
    EXPECT_EQ(tree->GetItem(0)->GetIcon()->GetText(), SampleFolderExplorer::kClosedFolderGlyph);

    // A file row loads as in the sample list; its index is the loaded one.
    tree->OnRowClicked(tree->GetItem(3));
    tree->SetSelectedIndex(3);
    // Opening Bass puts its entries right below it, one level in, indented by 20; the loaded
    // row moves down with them. The owner hears nothing of folders.
    tree->OnRowClicked(tree->GetItem(0));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bass/-", ">Sub/+", ">low", "drums/+", "B", "a"}));
    EXPECT_EQ(tree->GetItem(1)->getX(), 20);
    EXPECT_EQ(tree->GetItem(1)->getWidth(), tree->GetItem(0)->getWidth() - 20);
    EXPECT_EQ(tree->GetSelectedIndex(), 5u);
    tree->OnRowClicked(tree->GetItem(1));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bass/-", ">Sub/-", ">>deep", ">low", "drums/+", "B", "a"}));
    EXPECT_EQ(tree->GetOpenFolders(), (std::vector<std::string>{"Bass", "Sub"}));
    // A reload opens the remembered branch again.
    tree->SetFolder(top, true);
    EXPECT_EQ(rows().size(), 7u);
    tree->OnRowClicked(tree->GetItem(2)); // deep: a file two levels down
    EXPECT_EQ(owner.events, (std::vector<std::string>{"load a.wav@0", "load deep.wav@2"}));
    // Closing Bass takes every deeper row away and keeps only the parent chain (none).
    tree->SetSelectedIndex(6);
    tree->OnRowClicked(tree->GetItem(0));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bass/+", "drums/+", "B", "a"}));
    EXPECT_EQ(tree->GetSelectedIndex(), 3u);
    EXPECT_TRUE(tree->GetOpenFolders().empty());

    // Keys: the cursor moves without wrapping and cues files; Right opens a folder, Left on the
    // first level hands back to the banks.
    owner.events.clear();
    EXPECT_TRUE(tree->keyPressed(juce::KeyPress(juce::KeyPress::upKey))); // cursor on Bass: stays
    EXPECT_TRUE(tree->keyPressed(juce::KeyPress(juce::KeyPress::rightKey))); // Bass opens, Sub stays closed
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_TRUE(tree->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(tree->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(tree->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"cue low.wav@1"}));
    EXPECT_FALSE(tree->keyPressed(juce::KeyPress('x')));
}
