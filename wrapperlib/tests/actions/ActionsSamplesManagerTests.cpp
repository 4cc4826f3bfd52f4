// The samples manager at work: where it finds the file of a sample record, what it stores when
// the user chooses a file, and what it tells its listeners.

#include "actions/ActionsTestSupport.h"

#include "actions/FilePathIndexer.h"
#include "actions/SamplesManager.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

using namespace Korvane::WrapperLib;
namespace fs = std::filesystem;
using Record = ISamplesManager::AudioSample;

namespace
{
/// Keeps what a manager tells it.
class Listener : public ISamplesManager::IListener
{
public:
    void SampleChanged(uint32_t id, int32_t status, const std::string& path) override
    {
        changes.emplace_back(id, status, path);
    }
    void SamplesManagerDeleted(ISamplesManager* manager) override { deleted.push_back(manager); }
    void SamplesManagerReplaced(ISamplesManager*, ISamplesManager*) override {}

    std::vector<std::tuple<uint32_t, int32_t, std::string>> changes;
    std::vector<ISamplesManager*> deleted;
};

/// A samples folder with "drums/kick.WAV" and "notes.txt", and "outside.wav" beside it; sample
/// parameters 1 and 3 with their processor paths 2 and 4.
class SamplesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QnxTest::UniqueTempFolder("qnx_samplesmanager_");
        fs::create_directories(mRoot / "samples" / "drums");
        std::ofstream(mRoot / "samples" / "drums" / "kick.WAV") << "kick";
        std::ofstream(mRoot / "samples" / "notes.txt") << "notes";
        std::ofstream(mRoot / "outside.wav") << "outside";
        for (uint32_t id : {1u, 2u, 3u, 4u})
            mHost.AddParam(id, "P" + std::to_string(id));
        SamplesManager::Setup setup;
        setup.mSampleParamIds = {1, 3};
        setup.mProcessorPathParamIds = {2, 4};
        setup.mExtensions = {".wav"};
        setup.mSamplesFolder = (mRoot / "samples").string();
        mManager = std::make_unique<SamplesManager>(mHost, setup);
    }
    void TearDown() override
    {
        mManager.reset();
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }
    int32_t Check(const Record& record)
    {
        std::string path;
        return mManager->CheckSample(record, path);
    }
    std::string Data(uint32_t id) const
    {
        ParamValue value;
        mHost.GetParamValue(id, value);
        if (!value.IsData() || value.GetData() == nullptr)
            return {};
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    }

    fs::path mRoot;
    ActionsFakeHost mHost;
    std::unique_ptr<SamplesManager> mManager;
};
} // namespace

TEST_F(SamplesManagerTest, ARecordIsFoundBelowItsSearchFoldersOnly)
{
    const std::string outside = (mRoot / "outside.wav").string();
    const struct
    {
        Record record;
        int32_t status;
    } cases[] = {
        {Record("drums/kick.WAV", 0, 0), ISamplesManager::kSampleFound},
        {Record("drums/snare.wav", 0, 0), ISamplesManager::kSampleFileMissing},
        {Record("notes.txt", 0, 0), ISamplesManager::kExtensionRefused},
        // A record from someone else's preset never reaches a file outside the folder.
        {Record("../outside.wav", 0, 0), ISamplesManager::kSampleFileMissing},
        {Record(outside, 0, -1), ISamplesManager::kSampleFound},
        // An absolute record names a sample file, never a folder or another file.
        {Record((mRoot / "samples").string(), 0, -1), ISamplesManager::kExtensionRefused},
        {Record((mRoot / "samples" / "notes.txt").string(), 0, -1), ISamplesManager::kExtensionRefused},
        {Record("/dev/null", 0, -1), ISamplesManager::kExtensionRefused},
        {Record((mRoot / "gone.wav").string(), 0, -1), ISamplesManager::kSampleFileMissing},
        {Record("", 0, -1), ISamplesManager::kNoSample},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check(c.record), c.status) << c.record.GetPath();

    std::string path;
    EXPECT_EQ(mManager->CheckSample(Record("drums/kick.WAV", 0, 0), path), ISamplesManager::kSampleFound);
    EXPECT_EQ(fs::path(path), mRoot / "samples" / "drums" / "kick.WAV");

    ASSERT_TRUE(mManager->SetSearchFolder(0, (mRoot / "none").string()));
    EXPECT_EQ(Check(Record("drums/kick.WAV", 0, 0)), ISamplesManager::kSearchFolderMissing);
    ASSERT_TRUE(mManager->SetSearchFolder(0, outside));
    EXPECT_EQ(Check(Record("drums/kick.WAV", 0, 0)), ISamplesManager::kSearchFolderIsAFile);
    ASSERT_TRUE(mManager->SetSearchFolder(0, ""));
    EXPECT_EQ(Check(Record("drums/kick.WAV", 0, 0)), ISamplesManager::kNoSearchFolder);
}

TEST_F(SamplesManagerTest, AChosenFileIsStoredRelativeToItsFolderAndHandedToTheEngine)
{
    const std::string kick = (mRoot / "samples" / "drums" / "kick.WAV").string();
    EXPECT_EQ(mManager->LoadSample(kick, 1, true), ISamplesManager::kSampleFound);
    EXPECT_EQ(mManager->GetSample(1).GetPath(), "drums/kick.WAV");
    EXPECT_EQ(mManager->GetSample(1).mFolderSlot, 0);
    EXPECT_EQ(Data(2), kick + std::string(1, '\0'));

    const std::string outside = (mRoot / "outside.wav").string();
    EXPECT_EQ(mManager->LoadSample(outside, 3, true), ISamplesManager::kSampleFound);
    EXPECT_EQ(mManager->GetSample(3).GetPath(), outside);
    EXPECT_EQ(mManager->GetSample(3).mFolderSlot, -1);

    // A path a record cannot hold whole is refused: the sample and its processor path stay.
    for (const std::string& tooLong : {"/" + std::string(259, 'a'), (mRoot / std::string(250, 'b')).string()})
    {
        EXPECT_EQ(mManager->LoadSample(tooLong, 3, true), ISamplesManager::kPathTooLong);
        EXPECT_EQ(mManager->GetSample(3).GetPath(), outside);
        EXPECT_EQ(Data(4), outside + std::string(1, '\0'));
    }
    EXPECT_EQ(mManager->LoadSample("", 3, true), ISamplesManager::kNoSample);
    EXPECT_EQ(mManager->GetSample(3).GetPath(), "");
    EXPECT_EQ(mManager->LoadSample(outside, 2, true), ISamplesManager::kNotASampleParam);
    EXPECT_EQ(mManager->GetSample(2).GetPath(), "") << "only sample parameters hold records";
}

TEST_F(SamplesManagerTest, ListenersHearEverySampleOnACheckAndTheManagersEnd)
{
    Listener listener;
    mManager->AddListener(&listener);
    mManager->AddListener(&listener);
    EXPECT_EQ(mManager->GetListenerCount(), 1u);
    ASSERT_EQ(mManager->LoadSample((mRoot / "samples" / "drums" / "kick.WAV").string(), 1, true), 0);
    ASSERT_EQ(mManager->LoadSample((mRoot / "samples" / "drums" / "gone.wav").string(), 3, true), 0);
    EXPECT_TRUE(listener.changes.empty()) << "a chosen file is not announced";

    mManager->CheckAllSamples();
    const std::string samples = (mRoot / "samples").string();
    EXPECT_EQ(listener.changes, (std::vector<std::tuple<uint32_t, int32_t, std::string>> {
                                    {1, ISamplesManager::kSampleFound, samples + "/drums/kick.WAV"},
                                    {3, ISamplesManager::kSampleFileMissing, samples + "/drums/gone.wav"}}));

    const ISamplesManager* manager = mManager.get();
    mManager.reset();
    EXPECT_EQ(listener.deleted, std::vector<ISamplesManager*> {const_cast<ISamplesManager*>(manager)});
}

TEST(FilePathIndexer, FoldersKeepTheirSlotsAndTheCountFollowsTheFilledSlots)
{
    FilePathIndexer table;
    int32_t slot = -1;
    ASSERT_TRUE(table.AddPath("/a/b/", slot));
    EXPECT_EQ(slot, 0);
    ASSERT_TRUE(table.AddPath("/a/./b", slot)) << "the same folder, spelt differently";
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(table.GetUsedCount(), 1);
    ASSERT_TRUE(table.AddPath("", slot));
    EXPECT_EQ(slot, 1) << "an empty folder names the first free slot";
    EXPECT_EQ(table.GetUsedCount(), 1);
    std::string folder;
    EXPECT_EQ(table.GetPath(1, folder), FilePathIndexer::kNoPath);
    EXPECT_EQ(table.GetPath(16, folder), FilePathIndexer::kNoPath);
    EXPECT_EQ(table.GetPath(-1, folder), FilePathIndexer::kNoPath);
    ASSERT_EQ(table.GetPath(0, folder), 0);
    EXPECT_EQ(folder, "/a/b");

    // Filling and clearing in any order keeps the count to the filled slots.
    EXPECT_TRUE(table.SetPath(5, "/c"));
    EXPECT_EQ(table.GetUsedCount(), 2);
    EXPECT_TRUE(table.SetPath(7, ""));
    EXPECT_EQ(table.GetUsedCount(), 2) << "clearing a free slot counts nothing";
    EXPECT_FALSE(table.SetPath(16, "/d"));
    EXPECT_FALSE(table.SetPath(1, "/" + std::string(260, 'x')));
    EXPECT_FALSE(table.AddPath("/" + std::string(258, 'x'), slot));
    EXPECT_EQ(slot, -1);
    for (int i = 0; table.GetUsedCount() < 16; ++i)
        ASSERT_TRUE(table.AddPath("/f" + std::to_string(i), slot));
    EXPECT_FALSE(table.AddPath("/a/b", slot)) << "a full table refuses before it looks";
    EXPECT_EQ(slot, -1);
}

TEST_F(SamplesManagerTest, AFolderInAHighSlotIsStillSearchedAfterLowerOnesWereCleared)
{
    int32_t slot = -1;
    ASSERT_TRUE(mManager->SetSearchFolder(0, ""));
    ASSERT_TRUE(mManager->SetSearchFolder(9, (mRoot / "samples").string()));
    EXPECT_EQ(Check(Record("drums/kick.WAV", 0, 9)), ISamplesManager::kSampleFound);
    EXPECT_EQ(mManager->LoadSample((mRoot / "samples" / "drums" / "kick.WAV").string(), 1, false), 0);
    EXPECT_EQ(mManager->GetSample(1).mFolderSlot, 9);
    EXPECT_EQ(mManager->GetSample(1).GetPath(), "drums/kick.WAV");
    ASSERT_TRUE(mManager->AddSearchFolder((mRoot / "samples").string(), slot));
    EXPECT_EQ(slot, 9);
}

TEST_F(SamplesManagerTest, AStoredSampleHandsItsResolvedPathToTheEngineAndTellsTheListeners)
{
    Listener listener;
    mManager->AddListener(&listener);
    const std::string kick = (mRoot / "samples" / "drums" / "kick.WAV").string();
    ParamValue value;
    const std::string bytes = ISamplesManager::SaveAudioSample(Record("drums/kick.WAV", 0, 0));
    value.SetData(bytes.data(), bytes.size());
    mHost.SetParamValue(1, 1, value);
    EXPECT_EQ(Data(2), kick + std::string(1, '\0')) << "one form for every writer: the text and one zero";
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0], std::make_tuple(1u, ISamplesManager::kSampleFound, kick));

    // A record that does not resolve empties the engine's path.
    const std::string gone = ISamplesManager::SaveAudioSample(Record("drums/gone.wav", 0, 0));
    value.SetData(gone.data(), gone.size());
    mHost.SetParamValue(1, 1, value);
    EXPECT_EQ(Data(2), "");
    EXPECT_EQ(std::get<1>(listener.changes.back()), ISamplesManager::kSampleFileMissing);

    listener.changes.clear();
    mManager->ReloadSamples();
    EXPECT_EQ(listener.changes.size(), 2u) << "every sample parameter is applied again";
    mManager->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, AProcessorPathNamesTheSampleToStoreAndOnlyASampleFile)
{
    const std::string kick = (mRoot / "samples" / "drums" / "kick.WAV").string();
    auto setPath = [this](const std::string& text) {
        ParamValue value;
        value.SetData(text.data(), text.size());
        mHost.SetParamValue(1, 2, value);
    };
    ASSERT_EQ(mManager->LoadSample(kick, 1, true), 0);

    // The relative form of the stored sample becomes its absolute form; the record stays.
    setPath("drums/kick.WAV");
    EXPECT_EQ(Data(2), kick + std::string(1, '\0'));
    EXPECT_EQ(mManager->GetSample(1).GetPath(), "drums/kick.WAV");

    // Another sample file is loaded into the sample parameter.
    const std::string outside = (mRoot / "outside.wav").string();
    setPath(outside + std::string(1, '\0'));
    EXPECT_EQ(mManager->GetSample(1).GetPath(), outside);
    EXPECT_EQ(mManager->GetSample(1).mFolderSlot, -1);

    // From a preset, a state or the host: nothing but a sample file reaches the engine.
    for (const std::string& refused : {std::string("/etc/passwd"), (mRoot / "samples").string(),
                                       std::string("../outside.wav"), (mRoot / "samples" / "notes.txt").string()})
    {
        setPath(refused);
        EXPECT_EQ(mManager->GetSample(1).GetPath(), outside) << refused;
        EXPECT_EQ(Data(2), outside + std::string(1, '\0')) << refused;
    }

    // An empty processor path clears the sample.
    setPath("");
    EXPECT_EQ(mManager->GetSample(1).GetPath(), "");
}

TEST_F(SamplesManagerTest, ProcessorPathsAndResolvedPathsHaveTheirLengthLimits)
{
    EXPECT_EQ(mManager->SetProcessorPath(std::string(259, 'p'), 4), ISamplesManager::kSampleFound);
    EXPECT_EQ(Data(4).size(), 260u);
    EXPECT_EQ(mManager->SetProcessorPath(std::string(260, 'p'), 4), ISamplesManager::kPathTooLong);
    EXPECT_EQ(Data(4), "");

    std::string path;
    EXPECT_EQ(mManager->ApplySample(Record("drums/kick.WAV", 0, 0), 2, false, path), ISamplesManager::kNotASampleParam);
    EXPECT_EQ(mManager->ApplySample(Record("drums/kick.WAV", 0, 0), 3, true, path), ISamplesManager::kSampleFound);
    EXPECT_EQ(mManager->GetSample(3).GetPath(), "drums/kick.WAV") << "the rewrite stores the record";
    EXPECT_EQ(Data(4), path + std::string(1, '\0'));
}
