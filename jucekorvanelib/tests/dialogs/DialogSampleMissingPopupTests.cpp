// The missing-samples popup built from its layout element: rows that follow the reports of the
// samples managers it listens to, its sources, the file it is given for a sample, and the
// layout errors.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "Samples/ISamplesManager.h"
#include "dialogs/SampleMissingPopup.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
/// A manager of two sample parameters whose reports the test makes, and which records the files
/// it is given.
class FakeSamplesManager : public ISamplesManager
{
public:
    explicit FakeSamplesManager(std::vector<uint32_t> ids) : mIds(std::move(ids)) {}
    int32_t CheckSample(const AudioSample& sample, std::string& path) const override
    {
        path = sample.GetPath();
        return kSampleFound;
    }
    int32_t LoadSample(const std::string& path, uint32_t id, bool alsoProcessorPath) override
    {
        mLoaded.emplace_back(id, path);
        EXPECT_TRUE(alsoProcessorPath);
        if (mReportOnLoad)
            Report(id, mLoadStatus, path);
        return mLoadStatus;
    }
    AudioSample GetSample(uint32_t) const override { return {}; }
    const std::vector<uint32_t>& GetSampleParamIds() const override { return mIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }
    void CheckAllSamples() override {}
    std::string GetSamplesFolder() const override { return mRoot; }
    void Report(uint32_t id, int32_t status, const std::string& path) { NotifySampleChanged(id, status, path); }

    std::vector<uint32_t> mIds;
    std::vector<std::string> mExtensions {".wav", ".aif"};
    std::vector<std::pair<uint32_t, std::string>> mLoaded;
    int32_t mLoadStatus = kSampleFound;
    bool mReportOnLoad = false;
    std::string mRoot;
};

/// A popup 400 wide: 60 pixels of top part and 40 of bottom part, so that it is 100 + 100 per
/// row high.
std::string PopupElement(const std::string& title = "SampleMissingPopup", bool withTop = true, bool withOk = true,
                         const std::string& extra = "")
{
    return "<sample-missing-popup title=\"" + title + "\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" hide=\"1\" " + extra
        + ">" + (withTop ? "<smartcomponent title=\"SampleMissingPopup Top\" x=\"0\" y=\"0\" w=\"400\" h=\"60\"/>" : "")
        + "<smartcomponent title=\"SampleMissingPopup Bottom\" x=\"0\" y=\"60\" w=\"400\" h=\"40\">"
        + (withOk ? "<button title=\"SampleMissingPopup Ok Button\" x=\"300\" y=\"5\" w=\"80\" h=\"30\" monostable=\"1\"/>"
                  : "")
        + "</smartcomponent></sample-missing-popup>";
}

class SampleMissingPopupTest : public ::testing::Test
{
protected:
    SampleMissingPopupTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 900);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& components)
    {
        return mBuilder->BuildUI(
            mFolder.Write("gui.xml", Layout("<components x=\"0\" y=\"0\">" + components + "</components>")));
    }
    SampleMissingPopup* BuildPopup(const std::string& extra = "")
    {
        EXPECT_EQ(Build(PopupElement("SampleMissingPopup", true, true, extra)), 1) << mBuilder->GetLastError();
        return dynamic_cast<SampleMissingPopup*>(mBuilder->GetSampleMissingPopup());
    }
    static void RunMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};
} // namespace

TEST_F(SampleMissingPopupTest, ThePopupOpensOnAMissingSampleAndClosesWhenItsLastRowGoes)
{
    SampleMissingPopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getHeight(), 100);
    FakeSamplesManager manager({1, 2});
    popup->AddSampleSource(&manager);

    manager.Report(1, ISamplesManager::kSampleFileMissing, "/samples/a.wav");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->GetTransparentPanel().isVisible());
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRowTextBox(0)->GetText(), "/samples/a.wav");
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Locate");
    EXPECT_EQ(popup->getHeight(), 200);
    // The row sits below the top part, the button right of its text box.
    EXPECT_EQ(popup->GetRowTextBox(0)->getBounds(), juce::Rectangle<int>(11, 70, 320, 80));
    EXPECT_EQ(popup->GetRowButton(0)->getX(), 11 + 320 + 11);
    // Centred in its parent.
    EXPECT_EQ(popup->getX(), 400 - 200);
    EXPECT_EQ(popup->getY(), 450 - 100);

    manager.Report(2, ISamplesManager::kSearchFolderMissing, "/gone/b.wav");
    manager.Report(1, ISamplesManager::kSampleFileMissing, "/other/a.wav");
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRowTextBox(0)->GetText(), "/other/a.wav");
    EXPECT_EQ(popup->GetRows()[1].path, "/gone/b.wav");
    EXPECT_EQ(popup->getHeight(), 300);

    // Found, no sample, or a file that can never be played: the row goes; the last one closes.
    manager.Report(1, ISamplesManager::kSampleFound, "/other/a.wav");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetRows().size(), 1u);
    for (const int32_t settled : {ISamplesManager::kExtensionRefused, ISamplesManager::kNoSample})
    {
        manager.Report(2, ISamplesManager::kSampleFileMissing, "/gone/b.wav");
        ASSERT_TRUE(popup->isVisible());
        manager.Report(2, settled, "");
        EXPECT_TRUE(popup->GetRows().empty()) << settled;
        EXPECT_FALSE(popup->isVisible()) << settled;
        EXPECT_FALSE(popup->GetTransparentPanel().isVisible());
        EXPECT_EQ(popup->getHeight(), 100);
    }

    // OK closes the popup and keeps its rows; a usable sample while it is closed opens nothing.
    manager.Report(1, ISamplesManager::kSampleFileMissing, "/samples/a.wav");
    manager.Report(2, ISamplesManager::kSampleFileMissing, "/samples/b.wav");
    popup->GetOkButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(popup->isVisible());
    manager.Report(1, ISamplesManager::kSampleFound, "/samples/a.wav");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->GetRows().size(), 1u);
}

TEST_F(SampleMissingPopupTest, ASourceIsRegisteredOnceAndLeavesWithItsRows)
{
    SampleMissingPopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    FakeSamplesManager first({1, 2});
    FakeSamplesManager second({1000001});
    popup->AddSampleSource(&first);
    popup->AddSampleSource(&first);
    popup->AddSampleSource(&second);
    EXPECT_EQ(popup->GetSampleSources(), (std::vector<ISamplesManager*> {&first, &second}));
    EXPECT_EQ(first.GetListenerCount(), 1u);

    first.Report(2, ISamplesManager::kSampleFileMissing, "/b.wav");
    second.Report(1000001, ISamplesManager::kSampleFileMissing, "/c.wav");
    ASSERT_EQ(popup->GetRows().size(), 2u);

    // Another manager takes over from the first: its rows go, the popup stays open.
    FakeSamplesManager replacement({1, 2});
    popup->SamplesManagerReplaced(&first, &replacement);
    EXPECT_FALSE(popup->HasSampleSource(&first));
    EXPECT_FALSE(first.HasListener(popup));
    EXPECT_TRUE(replacement.HasListener(popup));
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0].index, 1000001u);
    EXPECT_TRUE(popup->isVisible());
    first.Report(2, ISamplesManager::kSampleFileMissing, "/b.wav");
    EXPECT_EQ(popup->GetRows().size(), 1u);
}

TEST_F(SampleMissingPopupTest, AManagerThatEndsIsForgottenOnAnyThreadAndAPopupThatEndsLeavesItsManagers)
{
    SampleMissingPopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    auto here = std::make_unique<FakeSamplesManager>(std::vector<uint32_t> {1});
    auto elsewhere = std::make_unique<FakeSamplesManager>(std::vector<uint32_t> {2});
    popup->AddSampleSource(here.get());
    popup->AddSampleSource(elsewhere.get());
    here->Report(1, ISamplesManager::kSampleFileMissing, "/a.wav");
    elsewhere->Report(2, ISamplesManager::kSampleFileMissing, "/b.wav");
    ASSERT_EQ(popup->GetRows().size(), 2u);

    const ISamplesManager* gone = here.get();
    here.reset();
    EXPECT_FALSE(popup->HasSampleSource(gone));
    ASSERT_EQ(popup->GetRows().size(), 1u);

    // Ended on a worker: forgotten at once, its row goes on the message thread.
    std::thread([&] { elsewhere.reset(); }).join();
    EXPECT_TRUE(popup->GetSampleSources().empty());
    RunMessages();
    EXPECT_TRUE(popup->GetRows().empty());

    FakeSamplesManager survivor({3});
    popup->AddSampleSource(&survivor);
    mRoot.RemoveAllChildComponents();
    EXPECT_EQ(mBuilder->GetSampleMissingPopup(), nullptr);
    EXPECT_EQ(survivor.GetListenerCount(), 0u);
}

TEST_F(SampleMissingPopupTest, AChosenFileGoesToEveryRowOfTheOldPathThroughItsOwnManager)
{
    SampleMissingPopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    FakeSamplesManager slot0({1});
    FakeSamplesManager slot1({1000001});
    popup->AddSampleSource(&slot0);
    popup->AddSampleSource(&slot1);
    slot0.Report(1, ISamplesManager::kSampleFileMissing, "/old/kick.wav");
    slot1.Report(1000001, ISamplesManager::kSampleFileMissing, "/old/kick.wav");

    std::string title, pattern;
    const juce::File chosen = juce::File(mFolder.path).getChildFile("kick.wav");
    SetFileChooserRunner([&](const FileChooserRequest& request, FileChooserAnswer done) {
        title = request.title;
        pattern = request.patterns;
        done({chosen});
    });
    popup->LocateSample(1, "/old/kick.wav");
    SetFileChooserRunner(nullptr);
    EXPECT_EQ(title, "Locate Sample kick.wav");
    EXPECT_EQ(pattern, "*.wav;*.aif");
    const std::string chosenPath = chosen.getFullPathName().toStdString();
    EXPECT_EQ(slot0.mLoaded, (std::vector<std::pair<uint32_t, std::string>> {{1, chosenPath}}));
    EXPECT_EQ(slot1.mLoaded, (std::vector<std::pair<uint32_t, std::string>> {{1000001, chosenPath}}));
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_FALSE(popup->isVisible());

    // A path the manager cannot take keeps the row, showing the new path.
    slot0.Report(1, ISamplesManager::kSampleFileMissing, "/old/snare.wav");
    slot0.mLoadStatus = ISamplesManager::kPathTooLong;
    popup->ApplyChosenFile("/old/snare.wav", chosen);
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRowTextBox(0)->GetText(), chosenPath);
}

TEST_F(SampleMissingPopupTest, ReimportCopiesIntoTheLibrarysSamplesFolderOnlyAndNeverOverAnotherFile)
{
    SampleMissingPopup* popup = BuildPopup("copy-no-relocate=\"1\"");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsCopyNoRelocate());
    FakeSamplesManager manager({1, 2});
    const juce::File root(mFolder.path);
    const juce::File library = root.getChildFile("library/Samples");
    manager.mRoot = library.getFullPathName().toStdString();
    popup->AddSampleSource(&manager);
    const juce::File source = root.getChildFile("found/kick.wav");
    ASSERT_TRUE(source.create().wasOk());
    ASSERT_TRUE(source.replaceWithText("kick"));
    // A preset may name any folder: nothing is created or written there.
    const juce::File presetFolder = root.getChildFile("elsewhere/../../outside/drums");
    const std::string oldPath = presetFolder.getChildFile("kick.wav").getFullPathName().toStdString();

    manager.Report(1, ISamplesManager::kSampleFileMissing, oldPath);
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Reimport");
    popup->ApplyChosenFile(oldPath, source);
    EXPECT_FALSE(presetFolder.exists());
    EXPECT_EQ(library.getChildFile("kick.wav").loadFileAsString(), "kick");
    EXPECT_EQ(manager.mLoaded.back(),
              std::make_pair(1u, library.getChildFile("kick.wav").getFullPathName().toStdString()));

    // Another file of that name stays as it is; the chosen file is used where it is.
    const juce::File other = root.getChildFile("elsewhere/kick.wav");
    ASSERT_TRUE(other.create().wasOk());
    ASSERT_TRUE(other.replaceWithText("another kick"));
    manager.Report(2, ISamplesManager::kSampleFileMissing, oldPath);
    popup->ApplyChosenFile(oldPath, other);
    EXPECT_EQ(library.getChildFile("kick.wav").loadFileAsString(), "kick");
    EXPECT_EQ(manager.mLoaded.back(), std::make_pair(2u, other.getFullPathName().toStdString()));
    EXPECT_EQ(library.getNumberOfChildFiles(juce::File::findFiles), 1);

    // A manager without a samples folder uses the chosen file where it is.
    manager.mRoot.clear();
    manager.Report(1, ISamplesManager::kSampleFileMissing, oldPath);
    popup->ApplyChosenFile(oldPath, source);
    EXPECT_EQ(manager.mLoaded.back(), std::make_pair(1u, source.getFullPathName().toStdString()));
    EXPECT_FALSE(presetFolder.exists());
}

TEST_F(SampleMissingPopupTest, LayoutErrorsNameTheRule)
{
    const std::pair<std::string, std::string> cases[] = {
        {PopupElement("MissingSamples"), "sample-missing-popup must have title=\"SampleMissingPopup\"."},
        {PopupElement("SampleMissingPopup", false), "Missing mandatory Top and/or Bottom part in SampleMissingPopup"},
        {PopupElement("SampleMissingPopup", true, false), "Missing mandatory Ok Button in SampleMissingPopup"},
        {PopupElement("SampleMissingPopup", true, true, "sample-font=\"<Sans-Serif>\" sample-textbox-fontsize=\"12\""),
         "Attribute (sample-button-fontsize) required not defined"},
    };
    for (const auto& [element, error] : cases)
    {
        EXPECT_EQ(Build(element), 0) << error;
        EXPECT_NE(mBuilder->GetLastError().find(error), std::string::npos) << mBuilder->GetLastError();
    }
}
