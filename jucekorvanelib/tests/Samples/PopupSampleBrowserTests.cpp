// The popup sample browser built from its layout element over a samples root of its own: its
// parameters bound by position, the lists kept in step with them, stepping across banks, imports
// into user banks, confirmed deletions, refused input, and the look its lists give their rows.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "support/DataParamBuilder.h"
#include "support/PopupTestElements.h"
#include "SampleWidgetTestSupport.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/ZoomableComponent.h"
#include "widgets/samplebrowser/NewSampleBankList.h"
#include "widgets/samplebrowser/SampleBrowser.h"
#include "widgets/samplebrowser/SampleBrowserList.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kPopupSlot = 30;
constexpr uint32_t kPopupPath1 = 12;
constexpr uint32_t kPopupPath2 = 7;
constexpr uint32_t kPopupExtra1 = 40;
constexpr uint32_t kPopupExtra2 = 41;

class PopupDesignPresets : public BuilderTest::FakePresets
{
public:
    bool IsSoundDesignMode() const override { return soundDesign; }
    bool soundDesign = false;
};

const char* const kPopupTwoSlots = R"(<multiple_params title="slot" param="Slot"/>
<multiple_params title="p1" param="Path1"/>
<multiple_params title="p2" param="Path2"/>)";

/// The browser with its lists, each in a scrolling container; `children` replaces the user
/// bank list and the import buttons when given.
std::string PopupLayout(const std::string& params, const std::string& attributes, const char* children = nullptr)
{
    const std::string user = children != nullptr ? std::string(children) : std::string(R"(
        <zoomablecomponent title="UZ" attached_comp="PB_UserBankList" x="100" y="0" w="100" h="60">
          <samplebanklist title="PB_UserBankList" x="0" y="0" w="100" h="60"/>
        </zoomablecomponent>
        <smartcomponent title="PB_ImportFolder" x="520" y="0" w="20" h="20"/>
        <smartcomponent title="PB_ImportSample" x="540" y="0" w="20" h="20"/>)");
    return std::string(R"(<components x="0" y="0">)") + PopupTest::kTwoButtonMessagePopupLayout +
           R"(<samplebrowser title="PB" x="0" y="0" w="600" h="400" default-bank="A" default-user-bank="Mine" )" +
           (attributes.find("default-sample") == std::string::npos ? R"(default-sample="Init" )" : "") + attributes + ">" + params + R"(
        <zoomablecomponent title="FZ" attached_comp="PB_FactoryBankList" x="0" y="0" w="100" h="60">
          <samplebanklist title="PB_FactoryBankList" x="0" y="0" w="100" h="60" text-color-selected="#FF00FF00"/>
        </zoomablecomponent>)" + user + R"(
        <zoomablecomponent title="SZ" attached_comp="PB_SampleList" x="200" y="0" w="300" h="60">
          <samplelist title="PB_SampleList" x="0" y="0" w="300" h="60" wildcard="*.WAV;;*.aif"/>
        </zoomablecomponent>
        <smartcomponent title="PB_Close" x="500" y="0" w="20" h="20"/>
      </samplebrowser></components>)";
}

class PopupSampleBrowserTest : public ::testing::Test
{
protected:
    PopupSampleBrowserTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mSamples.root = mFolder.path + "/root";
        for (const char* f : {"root/Factory/A/a1.wav", "root/Factory/A/a2.wav", "root/Factory/A/skip.txt",
                              "root/Factory/C/c1.aif", "root/User/Mine/m1.wav", "src/Drums/kick.wav",
                              "src/Drums/Sub/deep.wav", "src/Kick.wav", "src/Loop", "src/a.WAV", "src/b.txt",
                              "src/c.wav"})
            mFolder.Write(f, "x");
        fs::create_directories(Root() + "/Factory/B");
        mBuilder = std::make_unique<BuilderTest::ChoiceParamBuilder>(&mPresets, &mRoot, 0);
        mBuilder->choiceId = kPopupSlot;
        mBuilder->SetSamplesManager(&mSamples);
        mBuilder->data[kPopupPath1] = SampleWidgetSupport::DataParam("Path1", 256);
        mBuilder->data[kPopupPath2] = SampleWidgetSupport::DataParam("Path2", 256);
        mBuilder->data[kPopupSlot] = SampleWidgetSupport::FloatParam(0.0f);
        mBuilder->data[kPopupSlot].name = "Slot";
        mBuilder->data[kPopupExtra1] = SampleWidgetSupport::FloatParam(1.0f);
        mBuilder->data[kPopupExtra1].name = "Extra1";
        mBuilder->data[kPopupExtra2] = SampleWidgetSupport::FloatParam(1.0f);
        mBuilder->data[kPopupExtra2].name = "Extra2";
    }
    ~PopupSampleBrowserTest() override { Pump(); }

    static void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }
    std::string Root() const { return mSamples.root; }
    std::string Data(uint32_t id) { return mBuilder->data[id].data; }

    int Build(const std::string& params = kPopupTwoSlots, const std::string& attributes = {}, const char* children = nullptr)
    {
        const int built = mBuilder->BuildUI(
            mFolder.Write("gui.xml", BuilderTest::Layout(PopupLayout(params, attributes, children))));
        mBrowser = dynamic_cast<SampleBrowser*>(mBuilder->GetShared().FindComponent("PB"));
        if (mBrowser == nullptr)
            return built;
        for (const char* name : {"FileNameChanged", "RemovedSample", "RemovedFolder"})
        {
            SignalInfo info;
            mBrowser->RegisterSignalImpl(name);
            if (mBrowser->GetSignal(name, info))
                boost::any_cast<StringSignal*>(info.value)->connect(
                    [this, name = std::string(name)](const std::string& text) { signals.push_back(name + " " + text); });
        }
        SignalInfo info;
        mBrowser->RegisterSignalImpl("FileNameChangedOnIdx");
        if (mBrowser->GetSignal("FileNameChangedOnIdx", info))
            boost::any_cast<SignalOf<e_void_string_int>*>(info.value)->connect(
                [this](const std::string& text, int slot) { signals.push_back("OnIdx " + text + " " + std::to_string(slot)); });
        mBrowser->RegisterSignalImpl("SwitchedToFactoryBankList");
        if (mBrowser->GetSignal("SwitchedToFactoryBankList", info))
            boost::any_cast<IntSignal*>(info.value)->connect(
                [this](int factory) { signals.push_back("Switched " + std::to_string(factory)); });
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
    static std::vector<std::string> Rows(const SampleBrowserList* list)
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItem(i)->GetText() + (list->GetItem(i)->GetRemoveButton() != nullptr ? "+x" : ""));
        return rows;
    }
    void Click(SampleBrowserList* list, const std::string& text)
    {
        for (std::size_t i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItem(i)->GetText() == text)
            {
                list->onSmartComponentClicked(list->GetItem(i), juce::MouseEvent(
                    juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, list,
                    list, juce::Time(), {}, juce::Time(), 1, false));
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }
    MessagePopup& Popup() { return *dynamic_cast<MessagePopup*>(mBuilder->GetShared().FindComponent("MessagePopup")); }
    void ConfirmRemoval(SampleBrowserList* list, const std::string& text)
    {
        for (std::size_t i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItem(i)->GetText() == text)
            {
                list->onItemRemoved(list->GetItem(i));
                Popup().OnButtonClicked(Popup().GetButton(0));
                Pump();
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }

    BuilderTest::TempFolder mFolder;
    PopupDesignPresets mPresets;
    SampleWidgetSupport::RecordingSamples mSamples;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::ChoiceParamBuilder> mBuilder;
    SampleBrowser* mBrowser = nullptr;
    std::vector<std::string> signals;
};
} // namespace

TEST_F(PopupSampleBrowserTest, LayoutErrorsEndTheBuild)
{
    struct Case
    {
        std::string params;
        std::string attributes;
        int slotCount;
        bool root;
        const char* children;
        std::string error;
    };
    const char* noUserList = R"(<smartcomponent title="PB_ImportFolder" x="520" y="0" w="20" h="20"/>)";
    const char* unzoomed = R"(<samplebanklist title="PB_UserBankList" x="0" y="0" w="100" h="60"/>
        <smartcomponent title="PB_ImportFolder" x="520" y="0" w="20" h="20"/>
        <smartcomponent title="PB_ImportSample" x="540" y="0" w="20" h="20"/>)";
    const std::vector<Case> cases {
        {kPopupTwoSlots, {}, 3, true, nullptr,
         "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples."},
        {R"(<multiple_params title="p1" param="Extra1"/>)", {}, 2, true, nullptr, "SampleBrowser : Sample path param must be a data."},
        {kPopupTwoSlots, {}, 2, false, nullptr, "SampleBrowser : sample root folder not defined."},
        {kPopupTwoSlots, {}, 2, true, noUserList,
         "SampleBrowser : To support user sample, define all children PB_UserBankList, PB_ImportFolder, PB_ImportSample. "
         "Define none of them to support only Factory samples"},
        {kPopupTwoSlots, {}, 2, true, unzoomed, "Parent of SampleBrowserList \"PB_UserBankList\" should be a zoomablecomponent"},
        {kPopupTwoSlots, R"(additional-parameters="")", 2, true, nullptr, "additional-parameters has no value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        mBuilder->choiceCount = c.slotCount;
        mSamples.root = c.root ? mFolder.path + "/root" : std::string();
        EXPECT_NE(Build(c.params, c.attributes, c.children), 1);
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(PopupSampleBrowserTest, APickGoesIntoTheCurrentSlotAndTheSlotsFollowTheirParameters)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBrowser->GetSampleSlotCount(), 2);
    // An empty slot stands for the default sample of the default bank.
    EXPECT_EQ(mBrowser->GetCurrentGroup() + "/" + mBrowser->GetCurrentBank() + "/" + mBrowser->GetCurrentSampleName(),
              "Factory/A/Init");
    mBrowser->Open();
    SampleList* samples = mBrowser->GetSampleList();
    // The default bank is headed by the default sample; names show without extension.
    EXPECT_EQ(Rows(samples), (std::vector<std::string>{"Init", "a1", "a2"}));
    EXPECT_EQ(Rows(mBrowser->GetFactoryBankList()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(samples->GetSelectedIndex(), 0u);

    signals.clear();
    Click(samples, "a2");
    EXPECT_EQ(Data(kPopupPath1), Root() + "/Factory/A/a2.wav");
    EXPECT_EQ(signals, (std::vector<std::string>{"Switched 1", "FileNameChanged a2", "OnIdx a2 0"}));
    EXPECT_EQ(samples->GetSelectedIndex(), 2u);
    Click(samples, "Init"); // the default sample empties the slot
    EXPECT_EQ(Data(kPopupPath1), "");

    // Another slot's path only tells its index; switching to it reads it.
    signals.clear();
    mBuilder->data[kPopupPath2].data = Root() + "/Factory/C/c1.aif";
    mBrowser->UpdateViewFromModel(kPopupPath2);
    EXPECT_EQ(signals, (std::vector<std::string>{"OnIdx c1 1"}));
    mBuilder->data[kPopupSlot].value = 1.0f;
    mBrowser->UpdateViewFromModel(kPopupSlot);
    EXPECT_EQ(mBrowser->GetCurrentBank(), "C");
    EXPECT_EQ(mBrowser->GetShownBank(), "A"); // a slot switch leaves the shown bank

    // Paths outside the root, beside it, or in another group: the factory default bank.
    struct Case
    {
        std::string path;
        std::string location;
    };
    mFolder.Write("rootOld/User/Y/y.wav", "x");
    for (const Case& c : std::vector<Case> {{Root() + "Old/User/Y/y.wav", "Factory/A/y"},
                                           {Root() + "/Other/X/x.wav", "Factory/A/x"},
                                           {Root() + "/User/Mine/m1.wav", "User/Mine/m1"},
                                           {Root() + "/User/../Factory/C/c1.aif", "Factory/C/c1"},
                                           {"/elsewhere/z.take.wav", "Factory/A/z.take"}})
    {
        mBuilder->data[kPopupPath2].data = c.path;
        mBrowser->UpdateViewFromModel(kPopupPath2);
        EXPECT_EQ(mBrowser->GetCurrentGroup() + "/" + mBrowser->GetCurrentBank() + "/" + mBrowser->GetCurrentSampleName(),
                  c.location)
            << c.path;
    }

    // 256 bytes pass, 257 bring the popup and change nothing.
    const std::string base = Root() + "/User/Mine/";
    const std::string fits = base + std::string(256 - base.size() - 4, 'x') + ".wav";
    mBrowser->onSampleSelected(fits, false);
    EXPECT_EQ(Data(kPopupPath2), fits);
    mBrowser->onSampleSelected(fits + "x", false);
    EXPECT_EQ(Data(kPopupPath2), fits);
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(), "Failed to load sample: Sample path is too long.");
}

TEST_F(PopupSampleBrowserTest, TheSubFolderLevelAndTheAdditionalSwitchCount)
{
    mFolder.Write("root/User/Sub/Drums/Kick.wav", "x");
    mFolder.Write("root/User/Other/Drums/Kick.wav", "x");
    const char* params = R"(<multiple_params title="slot" param="Slot"/><multiple_params title="p1" param="Path1"/>
<multiple_params title="p2" param="Path2"/><multiple_params title="e1" param="Extra1"/><multiple_params title="e2" param="Extra2"/>)";
    ASSERT_EQ(Build(params, R"(bank-subfolder="Sub" additional-parameters="1")"), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBrowser->GetSampleSlotCount(), 2);
    mBuilder->data[kPopupPath1].data = Root() + "/User/Sub/Drums/Kick.wav";
    mBrowser->UpdateViewFromModel(kPopupPath1);
    EXPECT_EQ(mBrowser->GetCurrentGroup() + "/" + mBrowser->GetCurrentBank(), "User/Sub/Drums");
    // Another sub-folder is no bank of this browser.
    mBuilder->data[kPopupPath1].data = Root() + "/User/Other/Drums/Kick.wav";
    mBrowser->UpdateViewFromModel(kPopupPath1);
    EXPECT_EQ(mBrowser->GetCurrentGroup() + "/" + mBrowser->GetCurrentBank(), "Factory/Sub/A");

    // The additional switch below one half: a slot switch shows the factory default bank only.
    mBuilder->data[kPopupExtra2].value = 0.0f;
    mBuilder->data[kPopupSlot].value = 1.0f;
    signals.clear();
    mBrowser->UpdateViewFromModel(kPopupSlot);
    EXPECT_EQ(signals, (std::vector<std::string>{"Switched 1"}));
    EXPECT_EQ(mBrowser->GetShownGroup() + "/" + mBrowser->GetShownBank(), "Factory/Sub/A");
    // Its change tells nothing; the trigger sets it from the kind of bank shown.
    signals.clear();
    mBrowser->UpdateViewFromModel(kPopupExtra2);
    EXPECT_TRUE(signals.empty());
    Slot("AdditionalParamTrigger", "1");
    EXPECT_EQ(mBuilder->data[kPopupExtra2].value, 0.0f);
    Slot("ViewFactoryBankList", "0");
    Slot("AdditionalParamTrigger", "1");
    EXPECT_EQ(mBuilder->data[kPopupExtra2].value, 1.0f);
}

TEST_F(PopupSampleBrowserTest, StepsWalkAllSamplesOfTheBankListAndSkipEmptyBanks)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    mBrowser->Open();
    Click(mBrowser->GetSampleList(), "a2");
    Slot("LoadNext"); // B is empty: C
    EXPECT_EQ(Data(kPopupPath1), Root() + "/Factory/C/c1.aif");
    Slot("LoadNext"); // the last of the last bank: the first of the first (the default row)
    EXPECT_EQ(Data(kPopupPath1), "");
    Slot("LoadPrevious"); // from the first of the first bank: the last of the last
    EXPECT_EQ(Data(kPopupPath1), Root() + "/Factory/C/c1.aif");
    // Another bank shown: the step starts from the current sample's bank.
    Click(mBrowser->GetFactoryBankList(), "A");
    EXPECT_TRUE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(Data(kPopupPath1), Root() + "/Factory/A/a2.wav");
    EXPECT_FALSE(mBrowser->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));

    // Nothing anywhere: one round over the banks, then the step ends.
    for (const char* f : {"A/a1.wav", "A/a2.wav", "C/c1.aif"})
        fs::remove(Root() + "/Factory/" + f);
    ASSERT_EQ(Build(kPopupTwoSlots, R"(default-sample="")"), 1) << mBuilder->GetLastError();
    mBrowser->Open();
    Slot("LoadNext");
    Slot("LoadPrevious");
    EXPECT_EQ(Data(kPopupPath1), Root() + "/Factory/A/a2.wav");
}

TEST_F(PopupSampleBrowserTest, ImportsCopyIntoUserBanksWithCountersAndLoadASingleFile)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    mBrowser->Open();
    const std::string src = mFolder.path + "/src";
    // A file while a factory bank is shown goes to the default user bank and is loaded.
    signals.clear();
    Slot("AddSample", src + "/Kick.wav");
    Slot("AddSample", src + "/Kick.wav");
    Slot("AddSample", src + "/Kick.wav");
    EXPECT_EQ(Data(kPopupPath1), Root() + "/User/Mine/Kick(2).wav");
    EXPECT_TRUE(fs::exists(Root() + "/User/Mine/Kick(1).wav"));
    EXPECT_EQ(mBrowser->GetShownGroup() + "/" + mBrowser->GetShownBank(), "User/Mine");
    EXPECT_EQ(signals.front(), "Switched 0");
    // Only sample files are taken.
    Slot("AddSample", src + "/Loop");
    EXPECT_FALSE(fs::exists(Root() + "/User/Mine/Loop"));
    // Folders become user banks, one level, with a counter when taken.
    Slot("AddFolder", src + "/Drums");
    Slot("AddFolder", src + "/Drums/");
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums/kick.wav"));
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums(1)/kick.wav"));
    EXPECT_FALSE(fs::exists(Root() + "/User/Drums/Sub"));
    EXPECT_EQ(mBrowser->GetShownBank(), "Drums(1)");
    EXPECT_EQ(Rows(mBrowser->GetUserBankList()), (std::vector<std::string>{"Mine", "Drums+x", "Drums(1)+x"}));
    // Several files: all copied, none loaded; files and folders: the last accepted file loaded.
    const std::string before = Data(kPopupPath1);
    Slot("AddSamples", src + "/a.WAV;;" + src + "/c.wav;");
    EXPECT_EQ(Data(kPopupPath1), before);
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums(1)/a.WAV"));
    Slot("AddMultipleSamples", src + "/a.WAV;" + src + "/b.txt;" + src + "/c.wav");
    EXPECT_EQ(Data(kPopupPath1), Root() + "/User/Drums(1)/c(1).wav");
    EXPECT_FALSE(fs::exists(Root() + "/User/Drums(1)/b.txt"));
    // Refused input: the root itself, a folder of no name, a way out of the bank.
    for (const char* bad : {"/", "", "src/.."})
        Slot("AddFolder", bad);
    Slot("LoadInSampleRoot", "../x");
    Slot("LoadInSampleRoot", "A/../../x.wav");
    EXPECT_EQ(Data(kPopupPath1), Root() + "/User/Drums(1)/c(1).wav");
    EXPECT_FALSE(fs::exists(Root() + "/User/root"));
    Slot("ViewFactoryBankList", "1");
    Slot("LoadInSampleRoot", "C/c1.aif");
    EXPECT_EQ(Data(kPopupPath1), Root() + "/Factory/C/c1.aif");
    Slot("LoadInSampleRoot", "A/Init");
    EXPECT_EQ(Data(kPopupPath1), "");
}

TEST_F(PopupSampleBrowserTest, ConfirmedDeletionsTakeOnlyUserFilesAndEmptyTheSlotsUsingThem)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    mFolder.Write("root/User/Drums/k.wav", "x");
    mBrowser->Open();
    Slot("ViewFactoryBankList", "0");
    SampleBankList* users = mBrowser->GetUserBankList();
    EXPECT_EQ(mBrowser->GetBankList(), users);
    Click(users, "Drums");
    Click(mBrowser->GetSampleList(), "k");
    mBuilder->data[kPopupPath2].data = Root() + "/User/Drums/k.wav";
    EXPECT_EQ(Rows(mBrowser->GetSampleList()), (std::vector<std::string>{"k+x"}));

    // The question names the sample; Ok deletes it, empties both slots, and the list is re-read.
    SampleBrowserList* list = mBrowser->GetSampleList();
    list->onItemRemoved(list->GetItem(0));
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(),
              "Are you sure you want to delete sample k ? This will affect all presets using this sample.\n"
              "If this sample was used in the current preset, it will be removed as well.");
    Popup().OnButtonClicked(Popup().GetButton(1)); // Cancel
    EXPECT_TRUE(fs::exists(Root() + "/User/Drums/k.wav"));
    signals.clear();
    ConfirmRemoval(list, "k");
    EXPECT_FALSE(fs::exists(Root() + "/User/Drums/k.wav"));
    EXPECT_EQ(Data(kPopupPath1), "");
    EXPECT_EQ(Data(kPopupPath2), "");
    const std::vector<std::string> left = Rows(mBrowser->GetSampleList());
    EXPECT_EQ(std::find(left.begin(), left.end(), "k+x"), left.end());

    // Factory files, links and paths out of the user group are refused whatever a row says.
    fs::create_symlink(Root() + "/Factory/A", Root() + "/User/Link");
    for (const std::string& path : {Root() + "/Factory/A/a1.wav", Root() + "/User/Link/a1.wav",
                                    Root() + "/User/Mine/../../Factory/A/a2.wav"})
        mBrowser->onSampleRemoved(path);
    EXPECT_TRUE(fs::exists(Root() + "/Factory/A/a1.wav"));
    EXPECT_TRUE(fs::exists(Root() + "/Factory/A/a2.wav"));

    // A bank: the shown one goes back to the default user bank; a link goes, never its target.
    mBuilder->data[kPopupPath1].data = Root() + "/User/Drums/x.wav";
    Slot("ViewFactoryBankList", "0");
    EXPECT_EQ(mBrowser->GetShownBank(), "Drums");
    ConfirmRemoval(users, "Drums");
    EXPECT_FALSE(fs::exists(Root() + "/User/Drums"));
    EXPECT_EQ(mBrowser->GetShownBank(), "Mine");
    EXPECT_EQ(Data(kPopupPath1), "");
    ConfirmRemoval(mBrowser->GetUserBankList(), "Link");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Root() + "/User/Link")));
    EXPECT_TRUE(fs::exists(Root() + "/Factory/A/a1.wav"));
    for (const char* bad : {"..", "", "../Factory"})
        mBrowser->onBankRemoved(bad);
    EXPECT_TRUE(fs::exists(Root() + "/Factory/A"));
    // With the factory list current nothing is removed.
    Slot("ViewFactoryBankList", "1");
    fs::create_directories(Root() + "/User/A");
    mBrowser->onBankRemoved("A");
    EXPECT_TRUE(fs::exists(Root() + "/User/A"));
    EXPECT_EQ(std::count_if(signals.begin(), signals.end(), [](const std::string& s) { return s.rfind("RemovedFolder", 0) == 0; }), 2);
}

TEST_F(PopupSampleBrowserTest, TheListsReadTheirFoldersLayOutAndKeys)
{
    mFolder.Write("root/User/Alpha/x.wav", "x");
    mFolder.Write("root/User/Zeta/x.wav", "x");
    mFolder.Write("root/Factory/Old/x.wav", "x");
    mFolder.Write("root/Factory/Tmp/x.wav", "x");
    mFolder.Write("root/Factory/tmp/x.wav", "x");
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    SampleBankList* factory = mBrowser->GetFactoryBankList();
    SampleBankList* user = mBrowser->GetUserBankList();
    mBrowser->Open();
    // Width 100: rows 17 high, 3 apart, 91 wide; the list needs one spare pitch.
    EXPECT_EQ(Rows(factory), (std::vector<std::string>{"A", "B", "C", "Old", "Tmp", "tmp"}));
    EXPECT_EQ(factory->GetItem(1)->getBounds(), juce::Rectangle<int>(0, 20, 91, 17));
    EXPECT_EQ(factory->getHeight(), 20 * 7);
    // The default user bank first and without remove button, the others in byte order.
    Slot("ViewFactoryBankList", "0");
    EXPECT_EQ(Rows(user), (std::vector<std::string>{"Mine", "Alpha+x", "Zeta+x"}));
    // Factory banks wear the maker's logo; the text starts after it.
    EXPECT_NE(factory->GetItem(0)->GetIcon(), nullptr);
    EXPECT_EQ(user->GetItem(0)->GetIcon(), nullptr);
    // Sample rows 30 high, no gap, 290 wide.
    Slot("ViewFactoryBankList", "1");
    SampleList* samples = mBrowser->GetSampleList();
    EXPECT_EQ(samples->GetItem(1)->getBounds(), juce::Rectangle<int>(0, 30, 290, 30));
    EXPECT_EQ(samples->getHeight(), 30 * 4);

    // Arrows: down from the last row wraps, up on the first does nothing; Return is handled.
    samples->ClearSelection();
    EXPECT_TRUE(samples->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(samples->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(samples->GetSelectedIndex(), 0u);
    EXPECT_TRUE(samples->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(samples->GetSelectedIndex(), 0u);
    samples->SetSelectedIndex(2);
    EXPECT_TRUE(samples->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(samples->GetSelectedIndex(), 0u);
    EXPECT_FALSE(samples->keyPressed(juce::KeyPress('a')));
    // Right in the bank list takes the sample list's row.
    samples->SetSelectedIndex(NewSampleBrowserList::kNone);
    factory->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_EQ(Data(kPopupPath1), "");
    EXPECT_EQ(factory->GetRemoveConfirmationText("B"),
              "Are you sure you want to delete bank B ? All presets using samples coming from this bank will be affected.\n"
              "If any samples of this bank were used in the current preset, they will be removed from their slots.");
}

TEST_F(PopupSampleBrowserTest, ListAttributesAndTheSelectedNameKey)
{
    const std::string layout = std::string(R"(<components x="0" y="0">)") + PopupTest::kTwoButtonMessagePopupLayout + R"(
      <zoomablecomponent title="Z" attached_comp="L" x="0" y="0" w="100" h="40">
        <samplebanklist title="L" x="0" y="0" w="100" h="40" ignore-banks="Old, Tmp" sample-type="preset"
                        additional-element-name="All"/>
      </zoomablecomponent>
      <zoomablecomponent title="Z2" attached_comp="S" x="100" y="0" w="100" h="40">
        <samplelist title="S" x="0" y="0" w="100" h="40" wildcard="*.WAV;*.aiff"/>
      </zoomablecomponent></components>)";
    for (const char* f : {"root/Factory/Old/x.wav", "root/Factory/Tmp/x.wav", "root/Factory/A/loop.take.wav",
                          "root/Factory/A/y.Wav", "root/Factory/A/z.aiff", "root/Factory/A/w.aif"})
        mFolder.Write(f, "x");
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("lists.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
    auto* banks = dynamic_cast<SampleBankList*>(mBuilder->GetShared().FindComponent("L"));
    auto* list = dynamic_cast<SampleList*>(mBuilder->GetShared().FindComponent("S"));
    ASSERT_NE(banks, nullptr);
    ASSERT_NE(list, nullptr);
    banks->SetKind(true);
    banks->SetFolder(Root(), true, true, false);
    // "Old, Tmp": the second piece keeps its blank and hides nothing.
    EXPECT_EQ(Rows(banks), (std::vector<std::string>{"All", "A", "B", "C", "Tmp"}));
    EXPECT_NE(banks->GetRemoveConfirmationText("A").find("All presets using presets coming"), std::string::npos);
    // A click on another row tells first whether it is the extra row; the selected row is inert.
    std::vector<int> extra;
    SignalInfo info;
    ASSERT_TRUE(banks->GetSignal("IsAdditionalElementClick", info));
    boost::any_cast<IntSignal*>(info.value)->connect([&](int v) { extra.push_back(v); });
    Click(banks, "All");
    banks->SelectByName("All");
    Click(banks, "A");
    banks->SelectByName("A");
    Click(banks, "A");
    EXPECT_EQ(extra, (std::vector<int>{1, 0}));
    list->SetFolder(Root() + "/Factory/A", true, true, false);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"a1", "a2", "loop.take", "y", "z"}));
    // The key is the shown name: the file name without its one extension.
    list->SelectByName("loop.take");
    EXPECT_EQ(list->GetSelectedIndex(), 2u);
    list->SelectByName("loop");
    EXPECT_EQ(list->GetSelectedIndex(), NewSampleBrowserList::kNone);
    // A missing folder keeps the rows.
    list->SetFolder(Root() + "/Factory/None", true, true, false);
    EXPECT_EQ(list->GetItemCount(), 5u);
}

TEST_F(PopupSampleBrowserTest, AChosenRowIsScrolledIntoView)
{
    for (int i = 0; i < 20; ++i)
        mFolder.Write("root/Factory/A/s" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".wav", "x");
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    mBrowser->Open();
    auto* zoom = dynamic_cast<ZoomableComponent*>(mBuilder->GetShared().FindComponent("SZ"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 0);
    SampleList* samples = mBrowser->GetSampleList();
    ASSERT_GT(samples->getHeight(), 60);
    Click(samples, "s10");
    EXPECT_GT(zoom->GetViewport().getViewPositionY(), 0);
    const juce::Rectangle<int> clicked = samples->GetItem(13)->getBounds(); // after Init, a1, a2 and s00..s09
    EXPECT_TRUE(zoom->GetViewport().getViewArea().contains(clicked.getCentre()));
    for (int i = 0; i < 30; ++i)
        samples->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    const juce::Rectangle<int> view = zoom->GetViewport().getViewArea();
    const juce::Rectangle<int> row = samples->GetItem(samples->GetSelectedIndex())->getBounds();
    EXPECT_TRUE(view.intersects(row)) << view.toString() << " " << row.toString();
}

TEST_F(PopupSampleBrowserTest, RowsWearTheListsLook)
{
    const std::string layout = std::string(R"(<components x="0" y="0">)") + PopupTest::kTwoButtonMessagePopupLayout + R"(
      <zoomablecomponent title="Z" attached_comp="L" x="0" y="0" w="100" h="40">
        <samplebanklist title="L" x="0" y="0" w="100" h="40" text-justify="r" text-x="4" rounded-corners-size="3"
                        border="1" border-thickness="2" hover-color="#FF102030"/>
      </zoomablecomponent>
      <newsamplebanklist title="N" x="100" y="0" w="100" h="200" display-icon="0"/>
      <newsamplebanklist title="I" x="200" y="0" w="100" h="200"/></components>)";
    mFolder.Write("root/User/U1/x.wav", "x");
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("look.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
    auto* banks = dynamic_cast<SampleBankList*>(mBuilder->GetShared().FindComponent("L"));
    ASSERT_NE(banks, nullptr);
    banks->SetKind(true);
    banks->SetFolder(Root(), true, true, false);
    const NewSampleBrowserItem* row = banks->GetItem(0);
    EXPECT_NE(row->mJustification & juce::Justification::right, 0);
    EXPECT_TRUE(row->mBorder);
    EXPECT_NEAR(row->GetAbsoluteThickness(), 2.0f, 0.01f);
    EXPECT_NEAR(row->GetAbsoluteRadius(), 3.0f, 0.01f);
    EXPECT_EQ(row->mHoverColour, juce::Colour(0xFF102030));
    EXPECT_EQ(row->GetTextIndent(), 4);
    // The text starts after the indent and the logo (0.9 of the row height).
    EXPECT_NEAR(row->mTextX * static_cast<float>(row->getWidth()), 4.0f + std::trunc(0.9f * 17.0f), 0.5f);
    // The embedded browser's bank lists: the bank glyphs unless "display-icon" is off.
    for (const char* name : {"N", "I"})
    {
        auto* list = dynamic_cast<NewSampleBankList*>(mBuilder->GetShared().FindComponent(name));
        ASSERT_NE(list, nullptr);
        list->SetBankView(true);
        list->SetDefaultUserBank("Mine");
        list->SetFolder(Root(), true);
        ASSERT_GE(list->GetItemCount(), 2u);
        const bool icons = std::string(name) == "I";
        EXPECT_EQ(list->GetItem(0)->GetIcon() != nullptr, icons) << name;
        if (icons)
        {
            EXPECT_EQ(list->GetItem(0)->GetIcon()->GetText(), "\xEE\xA4\x80");
            EXPECT_EQ(list->GetItem(list->GetItemCount() - 1)->GetIcon()->GetText(), "\xEE\xAA\x82");
        }
    }
    // The selected colours change at run time through the slots.
    auto* list = dynamic_cast<NewSampleBankList*>(mBuilder->GetShared().FindComponent("N"));
    SignalInfo info;
    ASSERT_TRUE(list->GetSlot("SetTextColorSelected", info));
    boost::any_cast<std::function<void(const std::string&)>>(info.value)("#FF00FF00");
    list->SelectItemByName("A");
    EXPECT_EQ(list->GetItem(0)->GetTextColour(), juce::Colour(0xFF00FF00));
}

TEST_F(PopupSampleBrowserTest, TheEmbeddedBankListScrollsItsChosenRowIntoView)
{
    for (int i = 0; i < 20; ++i)
        fs::create_directories(Root() + "/Factory/F" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    const std::string layout = std::string(R"(<components x="0" y="0">)") + PopupTest::kTwoButtonMessagePopupLayout + R"(
      <zoomablecomponent title="Z" attached_comp="N" x="0" y="0" w="100" h="40">
        <newsamplebanklist title="N" x="0" y="0" w="100" h="40"/>
      </zoomablecomponent></components>)";
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("scroll.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
    auto* list = dynamic_cast<NewSampleBankList*>(mBuilder->GetShared().FindComponent("N"));
    auto* zoom = dynamic_cast<ZoomableComponent*>(mBuilder->GetShared().FindComponent("Z"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(zoom, nullptr);
    list->SetBankView(true);
    list->SetDefaultUserBank("Mine");
    list->SetFolder(Root(), true);
    ASSERT_GT(list->GetItemCount(), 20u);
    // A chosen row far down comes into view.
    list->OnRowClicked(list->GetItem(18));
    EXPECT_GT(zoom->GetViewport().getViewPositionY(), 0);
    EXPECT_TRUE(zoom->GetViewport().getViewArea().contains(list->GetItem(18)->getBounds().getCentre()));
    // Shown again, the list brings its selected row (here the first) back into view.
    list->SelectItemByName(list->GetItem(0)->GetComponentName());
    list->SetShown(true);
    EXPECT_EQ(zoom->GetViewport().getViewPositionY(), 0);
}
