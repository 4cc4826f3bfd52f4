// The preset audio preview: loading off the message thread, gain ramps, mono and stereo buses,
// resampling to the host rate, replacing and stopping demos, and undecodable streams.

#include "params/ParamsLogCapture.h"

#include <VST3/presets/PresetPreviewPlayer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using Korvane::WrapperLib::PresetPreviewPlayer;

namespace
{
/// A WAV file of `samples` frames holding `left` and `right` on its two channels.
juce::MemoryBlock MakeWav(double rate, int samples, float left, float right)
{
    juce::MemoryBlock block;
    {
        auto* stream = new juce::MemoryOutputStream(block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream, rate, 2, 24, {}, 0));
        juce::AudioBuffer<float> buffer(2, samples);
        juce::FloatVectorOperations::fill(buffer.getWritePointer(0), left, samples);
        juce::FloatVectorOperations::fill(buffer.getWritePointer(1), right, samples);
        writer->writeFromAudioSampleBuffer(buffer, 0, samples);
    }
    return block;
}

/// A player on WAV demos served from memory, with a host of one block size and rate.
class PreviewTest : public ::testing::Test
{
protected:
    static constexpr int kBlock = 64;

    void SetUp() override { MakePlayer(std::make_unique<juce::WavAudioFormat>()); }

    void MakePlayer(std::unique_ptr<juce::AudioFormat> format)
    {
        mPlayer.reset();
        mPlayer = std::make_unique<PresetPreviewPlayer>(std::move(format), [this](const std::string& url, int& status) {
            ++mOpens;
            mOpenThread = std::this_thread::get_id();
            const auto found = mFiles.find(url);
            status = found != mFiles.end() ? 200 : 404;
            if (found == mFiles.end())
                return std::unique_ptr<juce::InputStream>();
            return std::unique_ptr<juce::InputStream>(new juce::MemoryInputStream(found->second, true));
        });
        mPlayer->SetUp(kBlock, 48000.0);
    }
    /// Mixes one block into silence; answers the sample in the middle of each channel.
    std::pair<float, float> Block(int channels = 2)
    {
        mOut.setSize(channels, kBlock);
        mOut.clear();
        mPlayer->MixPreview(mOut.getArrayOfWritePointers(), channels, kBlock);
        return {mOut.getSample(0, kBlock / 2), mOut.getSample(channels > 1 ? 1 : 0, kBlock / 2)};
    }
    void Start(const std::string& url)
    {
        mPlayer->SetPreviewUrl(url);
        mPlayer->StartPreview(true);
        ASSERT_TRUE(mPlayer->WaitForLoader());
    }

    std::map<std::string, juce::MemoryBlock> mFiles;
    std::atomic<int> mOpens {0};
    std::thread::id mOpenThread;
    std::unique_ptr<PresetPreviewPlayer> mPlayer;
    juce::AudioBuffer<float> mOut;
};
} // namespace

TEST_F(PreviewTest, TheDemoFadesInOnTheStreamThreadsAndPlaysAtFullGain)
{
    mFiles["http://demo/a.mp3"] = MakeWav(48000.0, 48000, 0.5f, 0.25f);
    Start("http://demo/a.mp3");
    EXPECT_EQ(mOpens.load(), 1);
    EXPECT_NE(mOpenThread, std::this_thread::get_id()) << "the stream is never opened on the caller's thread";
    EXPECT_EQ(mPlayer->GetRampSteps(), 24);

    float previous = 0.0f;
    for (int b = 1; b <= mPlayer->GetRampSteps(); ++b)
    {
        Block();
        EXPECT_GT(mPlayer->GetGain(), previous) << "block " << b;
        previous = mPlayer->GetGain();
    }
    EXPECT_FLOAT_EQ(mPlayer->GetGain(), 1.0f);
    const auto [left, right] = Block();
    EXPECT_NEAR(left, 0.5f, 1e-3f);
    EXPECT_NEAR(right, 0.25f, 1e-3f);
    EXPECT_TRUE(mPlayer->IsPlaying());
}

TEST_F(PreviewTest, AMonoBusGetsTheAverageAndABusWithoutChannelsNothing)
{
    mFiles["u"] = MakeWav(48000.0, 48000, 0.5f, 0.25f);
    Start("u");
    for (int b = 0; b < 30; ++b)
        Block(1);
    EXPECT_NEAR(Block(1).first, 0.375f, 1e-3f);
    mPlayer->MixPreview(nullptr, 0, kBlock); // nothing to write to: no crash
}

TEST_F(PreviewTest, StoppingFadesOutFromTheReachedGainThenReleasesTheSource)
{
    mFiles["u"] = MakeWav(48000.0, 48000, 0.5f, 0.25f);
    Start("u");
    for (int b = 0; b < 6; ++b)
        Block();
    const float reached = mPlayer->GetGain();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    mPlayer->StartPreview(false);
    int blocks = 0;
    while (mPlayer->IsPlaying() && blocks < 100)
    {
        Block();
        ++blocks;
        EXPECT_LE(mPlayer->GetGain(), reached);
    }
    EXPECT_EQ(blocks, mPlayer->GetRampSteps()) << "the fade-out takes one ramp";
    EXPECT_FLOAT_EQ(mPlayer->GetGain(), 0.0f);
    mPlayer->ReleaseUnusedSources(); // hands the stopped source over to be freed off the audio thread
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_TRUE(mPlayer->ReleaseUnusedSources()) << "nothing left to free: the player is idle";
    const auto [left, right] = Block();
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
}

// The block words an owner keeps among its block's lines: they say idle only while the player's
// MixPreview would change nothing (nothing loaded, nothing playing, no stop to ramp), so that an
// owner that mixes only otherwise plays and stops a demo as the player alone does.
TEST_F(PreviewTest, TheBlockWordsAnOwnerPlacesSayIdleOnlyWhenThePlayerHasNothingToDo)
{
    Korvane::WrapperLib::PreviewBlockWords words;
    mPlayer->PlaceBlockWords(words);
    EXPECT_EQ(&mPlayer->GetBlockWords(), &words);
    const auto ownersBlock = [&] {
        if (!words.Idle())
            Block();
    };
    EXPECT_TRUE(words.Idle()) << "nothing loaded";
    mFiles["u"] = MakeWav(48000.0, 48000, 0.5f, 0.25f);
    Start("u");
    EXPECT_FALSE(words.Idle()) << "a demo waits to be taken";
    for (int b = 0; b < mPlayer->GetRampSteps(); ++b)
        ownersBlock();
    EXPECT_FLOAT_EQ(mPlayer->GetGain(), 1.0f);
    EXPECT_FALSE(words.Idle()) << "a demo plays";
    const auto [left, right] = Block();
    EXPECT_NEAR(left, 0.5f, 1e-3f);
    EXPECT_NEAR(right, 0.25f, 1e-3f);
    mPlayer->StartPreview(false);
    int blocks = 0;
    for (; !words.Idle() && blocks < 100; ++blocks)
        ownersBlock();
    EXPECT_EQ(blocks, mPlayer->GetRampSteps()) << "idle once the fade-out's ramp ends";
    EXPECT_FALSE(mPlayer->IsPlaying());
    EXPECT_FLOAT_EQ(mPlayer->GetGain(), 0.0f);
    mPlayer->ReleaseUnusedSources();
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_TRUE(mPlayer->ReleaseUnusedSources()) << "the faded-out source was handed back";
    EXPECT_TRUE(words.Idle());
}

TEST_F(PreviewTest, TheLoaderHasAThreadOnlyFromAJobUntilThePlayerIsIdle)
{
    EXPECT_FALSE(mPlayer->HasLoaderThread()) << "a player that never loaded keeps no thread waiting";
    EXPECT_TRUE(mPlayer->WaitForLoader()) << "no loader: nothing is left to wait for";
    EXPECT_TRUE(mPlayer->ReleaseUnusedSources());
    EXPECT_FALSE(mPlayer->HasLoaderThread()) << "a release with nothing to free makes no loader";

    mFiles["u"] = MakeWav(48000.0, 48000, 0.5f, 0.25f);
    for (int round = 0; round < 2; ++round)
    {
        Start("u");
        EXPECT_EQ(mOpens.load(), round + 1) << "round " << round << ": each start loads again";
        EXPECT_TRUE(mPlayer->HasLoaderThread()) << "round " << round;
        Block();
        EXPECT_FALSE(mPlayer->ReleaseUnusedSources()) << "round " << round << ": playing is not idle";
        EXPECT_TRUE(mPlayer->HasLoaderThread()) << "round " << round << ": kept while the demo plays";
        mPlayer->StartPreview(false);
        for (int b = 0; b < 100 && mPlayer->IsPlaying(); ++b)
            Block();
        ASSERT_FALSE(mPlayer->IsPlaying()) << "round " << round;
        mPlayer->ReleaseUnusedSources(); // the faded-out source goes to the loader to be freed
        ASSERT_TRUE(mPlayer->WaitForLoader());
        EXPECT_TRUE(mPlayer->ReleaseUnusedSources()) << "round " << round;
        EXPECT_FALSE(mPlayer->HasLoaderThread()) << "round " << round << ": an idle player ends its loader";
    }
}

TEST_F(PreviewTest, TheSameAddressTwiceDoesNotRestartAndANewOneReplacesThePlayingDemo)
{
    mFiles["a"] = MakeWav(48000.0, 48000, 0.5f, 0.5f);
    mFiles["b"] = MakeWav(48000.0, 48000, -0.25f, -0.25f);
    Start("a");
    for (int b = 0; b < 30; ++b)
        Block();
    mPlayer->SetPreviewUrl("a");
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_EQ(mOpens.load(), 1);

    mPlayer->SetPreviewUrl("b");
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_EQ(mOpens.load(), 2);
    for (int b = 0; b < 4; ++b)
        Block();
    EXPECT_NEAR(Block().first, -0.25f, 1e-3f);
    mPlayer->ReleaseUnusedSources(); // the replaced demo goes here, off the audio thread
}

TEST_F(PreviewTest, TheDemoIsResampledToTheHostRate)
{
    // 0.1 s of a 24 kHz file lasts 4800 samples at 48 kHz.
    mFiles["slow"] = MakeWav(24000.0, 2400, 0.5f, 0.5f);
    Start("slow");
    int heard = 0;
    for (int b = 0; b < 200; ++b)
    {
        Block();
        for (int i = 0; i < kBlock; ++i)
            heard += std::abs(mOut.getSample(0, i)) > 1e-4f ? 1 : 0;
    }
    EXPECT_NEAR(heard, 4800, 64);
}

TEST_F(PreviewTest, AStreamThatIsNotAudioLogsTheServersCodeAndStaysSilent)
{
    ParamsLogCapture log;
    CLog::GetInstance()->SetCategoryLevel("web", 0);
    MakePlayer(nullptr); // the MP3 decoder
    mFiles["http://demo/page"] = juce::MemoryBlock("<html>not found</html>", 22);
    Start("http://demo/page");
    EXPECT_EQ(log.Count("Cannot read audio stream from url http://demo/page | Error code: 200"), 1) << log.All();
    Start("http://demo/missing");
    EXPECT_EQ(mOpens.load(), 2);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(Block().first, 0.0f);
    EXPECT_FALSE(mPlayer->IsPlaying());
}

TEST_F(PreviewTest, AStopWhileLoadingKeepsTheLoadedDemoFromPlaying)
{
    mFiles["u"] = MakeWav(48000.0, 48000, 0.5f, 0.5f);
    mPlayer->SetPreviewUrl("u");
    mPlayer->StartPreview(true);
    mPlayer->StartPreview(false);
    ASSERT_TRUE(mPlayer->WaitForLoader());
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(Block().first, 0.0f);
    // A demo whose load ended before the stop was taken by the audio thread and let go again:
    // the first release hands it to the loader to be freed, the next finds the player idle.
    mPlayer->ReleaseUnusedSources();
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_TRUE(mPlayer->ReleaseUnusedSources());
}

TEST_F(PreviewTest, ADemoStoppedBeforeItsFirstBlockIsLetGoAtOnce)
{
    // Loaded and waiting for the audio thread when the stop comes: nothing was heard, so there
    // is no fade-out to wait for.
    mFiles["u"] = MakeWav(48000.0, 48000, 0.5f, 0.5f);
    Start("u");
    mPlayer->StartPreview(false);
    EXPECT_EQ(Block().first, 0.0f);
    EXPECT_FALSE(mPlayer->IsPlaying());
    mPlayer->ReleaseUnusedSources();
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_TRUE(mPlayer->ReleaseUnusedSources());
}

TEST_F(PreviewTest, TheFadeInSpansTwentyFourBlocksAtEveryHostRate)
{
    mFiles["u"] = MakeWav(48000.0, 96000, 0.5f, 0.5f);
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        MakePlayer(std::make_unique<juce::WavAudioFormat>());
        mPlayer->SetUp(kBlock, rate);
        Start("u");
        int blocks = 0;
        while (mPlayer->GetGain() < 1.0f && blocks < 100)
        {
            Block();
            ++blocks;
        }
        EXPECT_EQ(blocks, 24) << rate;
    }
}

namespace
{
/// What a stalling connection and its test tell each other: the read reached the stalled part,
/// the test lets it go on, the read gave up waiting (after 5 s, as a safety net).
class StallGate
{
public:
    void Stall()
    {
        std::unique_lock<std::mutex> lock(mLock);
        mStalled = true;
        mSignal.notify_all();
        if (!mSignal.wait_for(lock, std::chrono::seconds(5), [this] { return mOpen; }))
            mGaveUp = true;
    }
    void Open()
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mOpen = true;
        mSignal.notify_all();
    }
    /// Whether the read reached the stalled part within 2 s.
    bool WaitStalled()
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mSignal.wait_for(lock, std::chrono::seconds(2), [this] { return mStalled; });
    }
    bool GaveUp() const
    {
        const std::lock_guard<std::mutex> lock(mLock);
        return mGaveUp;
    }

private:
    mutable std::mutex mLock;
    std::condition_variable mSignal;
    bool mOpen = false;
    bool mStalled = false;
    bool mGaveUp = false;
};

/// A demo served over a connection that stalls after `gate` bytes until the test lets it go on.
class StallingStream : public juce::InputStream
{
public:
    StallingStream(const juce::MemoryBlock& data, juce::int64 gate, StallGate& stall)
        : mData(data, false), mGate(gate), mStall(stall)
    {
    }
    juce::int64 getTotalLength() override { return mData.getTotalLength(); }
    bool isExhausted() override { return mData.isExhausted(); }
    juce::int64 getPosition() override { return mData.getPosition(); }
    bool setPosition(juce::int64 position) override { return mData.setPosition(position); }
    int read(void* destination, int bytes) override
    {
        if (mData.getPosition() + bytes > mGate)
            mStall.Stall();
        return mData.read(destination, bytes);
    }

private:
    juce::MemoryInputStream mData;
    juce::int64 mGate;
    StallGate& mStall;
};
} // namespace

TEST_F(PreviewTest, ADemoLoadedBeforeTheHostChangesItsRatePlaysAtTheNewRate)
{
    // 0.1 s of a 24 kHz file lasts 9600 samples at 96 kHz.
    mFiles["slow"] = MakeWav(24000.0, 2400, 0.5f, 0.5f);
    Start("slow"); // loaded while the host still runs at 48 kHz, not yet playing
    mPlayer->SetUp(kBlock, 96000.0);
    int heard = 0;
    for (int b = 0; b < 300; ++b)
    {
        Block();
        for (int i = 0; i < kBlock; ++i)
            heard += std::abs(mOut.getSample(0, i)) > 1e-4f ? 1 : 0;
    }
    EXPECT_NEAR(heard, 9600, 64);
}

TEST_F(PreviewTest, AStalledConnectionHoldsUpNeitherTheAudioThreadNorANewSetUpNorTheRelease)
{
    const juce::MemoryBlock wav = MakeWav(48000.0, 96000, 0.5f, 0.5f);
    StallGate stall;
    mPlayer = std::make_unique<PresetPreviewPlayer>(std::make_unique<juce::WavAudioFormat>(),
                                                    [&](const std::string&, int& status) {
                                                        status = 200;
                                                        // The read-ahead stalls a little after the prefill.
                                                        return std::unique_ptr<juce::InputStream>(
                                                            new StallingStream(wav, 44 + 30000 * 6, stall));
                                                    });
    mPlayer->SetUp(kBlock, 48000.0);
    Start("stalling");
    for (int b = 0; b < 30; ++b)
        Block();
    ASSERT_TRUE(stall.WaitStalled()) << "the read-ahead reached the stalled part";
    mPlayer->SetUp(kBlock, 44100.0); // a new host set-up while the demo plays re-reads nothing
    mPlayer->StartPreview(false);
    for (int b = 0; b < 30 && mPlayer->IsPlaying(); ++b)
        Block();
    ASSERT_FALSE(mPlayer->IsPlaying());
    mPlayer->ReleaseUnusedSources(); // the message thread's part
    EXPECT_FALSE(stall.GaveUp()) << "a block, the set-up or the release waited for the stalled connection";
    stall.Open();
    ASSERT_TRUE(mPlayer->WaitForLoader());
    EXPECT_TRUE(mPlayer->ReleaseUnusedSources());
    mPlayer.reset(); // the stream refers to this test's gate: it ends before the gate does
}

// A load that hangs in its network read holds the wait for the loader no longer than its bound:
// the wait ends unmet (false), and once the read returns, the next wait ends met.
TEST_F(PreviewTest, TheWaitForALoaderThatHangsEndsAtItsBound)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    mPlayer = std::make_unique<PresetPreviewPlayer>(std::make_unique<juce::WavAudioFormat>(),
                                                    [released](const std::string&, int& status) {
                                                        released.wait_for(std::chrono::seconds(10));
                                                        status = 404;
                                                        return std::unique_ptr<juce::InputStream>();
                                                    });
    mPlayer->SetUp(kBlock, 48000.0);
    mPlayer->SetPreviewUrl("https://example.invalid/hangs.wav");
    mPlayer->StartPreview(true);
    EXPECT_FALSE(mPlayer->WaitForLoader(std::chrono::milliseconds(100)));
    release.set_value();
    EXPECT_TRUE(mPlayer->WaitForLoader());
    mPlayer->StartPreview(false);
}
