// The samples manager at work: where it finds the file of a sample record, what it stores when
// the user chooses a file, and what it tells its listeners.

#include "ActionsTestSupport.h"

#include "actions/SamplesManager.h"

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
        mRoot = fs::temp_directory_path()
            / ("qnx_samplesmanager_" + std::to_string(getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

    EXPECT_EQ(mManager->LoadSample("/" + std::string(259, 'a'), 3, true), ISamplesManager::kPathTooLong);
    EXPECT_EQ(Data(4), "");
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
