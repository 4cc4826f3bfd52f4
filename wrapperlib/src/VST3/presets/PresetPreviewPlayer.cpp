#include "VST3/presets/PresetPreviewPlayer.h"
#include "AudioBlockCode.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
/// The read-ahead of one demo: the streaming thread decodes into a lock-free ring; the audio
/// thread takes from it without ever waiting. A read that stalls on the network holds only the
/// streaming thread: the audio thread then plays what the ring holds, and silence after it.
class PresetPreviewPlayer::ReadAhead : public juce::AudioSource, public juce::TimeSliceClient
{
public:
    ReadAhead(std::unique_ptr<juce::AudioFormatReader> reader, juce::TimeSliceThread& thread)
        : mReader(std::move(reader)), mThread(thread), mRing(2, kReadAheadSamples), mChunk(2, kChunkSamples)
    {
        // The ring is shared by its writer and the audio thread through these pointers only:
        // the buffer's own copy calls read and write its "is clear" flag, which no lock guards.
        mRing.clear();
        float* const* channels = mRing.getArrayOfWritePointers();
        mRingData[0] = channels[0];
        mRingData[1] = channels[1];
    }
    ~ReadAhead() override { mThread.removeTimeSliceClient(this); }

    /// Loader thread, before the streaming thread takes over: fills the ring up to a quarter
    /// second (or half the ring) so that playing starts without a gap.
    void Fill()
    {
        const int wanted = std::min(static_cast<int>(mReader->sampleRate / 4.0), kReadAheadSamples / 2);
        while (!mEnded.load() && mFifo.getNumReady() < wanted)
            ReadChunk();
        mThread.addTimeSliceClient(this);
    }
    double GetFileRate() const { return mReader->sampleRate > 0.0 ? mReader->sampleRate : 48000.0; }

    // Set-up calls never reach the reader: nothing here waits for the network.
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    /// Audio thread: no lock, no allocation.
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        const int count = std::min(mFifo.getNumReady(), info.numSamples);
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        mFifo.prepareToRead(count, start1, size1, start2, size2);
        for (int ch = 0; ch < std::min(2, info.buffer->getNumChannels()); ++ch)
        {
            if (size1 > 0)
                juce::FloatVectorOperations::copy(info.buffer->getWritePointer(ch, info.startSample),
                                                  mRingData[ch] + start1, size1);
            if (size2 > 0)
                juce::FloatVectorOperations::copy(info.buffer->getWritePointer(ch, info.startSample + size1),
                                                  mRingData[ch] + start2, size2);
        }
        mFifo.finishedRead(size1 + size2);
        if (count < info.numSamples)
            for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
                info.buffer->clear(ch, info.startSample + count, info.numSamples - count);
    }

    int useTimeSlice() override
    {
        if (mEnded.load())
            return 200;
        if (mFifo.getFreeSpace() < kChunkSamples)
            return 20;
        ReadChunk();
        return 1;
    }

private:
    static constexpr int kChunkSamples = 2048;

    /// Decodes one chunk into the ring (one writer at a time: the loader, then the streaming thread).
    void ReadChunk()
    {
        const juce::int64 left = mReader->lengthInSamples - mPosition;
        const int count = static_cast<int>(std::min<juce::int64>({left, kChunkSamples, mFifo.getFreeSpace()}));
        if (count <= 0)
        {
            mEnded = left <= 0;
            return;
        }
        mChunk.clear();
        mReader->read(&mChunk, 0, count, mPosition, true, true);
        mPosition += count;
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        mFifo.prepareToWrite(count, start1, size1, start2, size2);
        for (int ch = 0; ch < 2; ++ch)
        {
            if (size1 > 0)
                juce::FloatVectorOperations::copy(mRingData[ch] + start1, mChunk.getReadPointer(ch, 0), size1);
            if (size2 > 0)
                juce::FloatVectorOperations::copy(mRingData[ch] + start2, mChunk.getReadPointer(ch, size1), size2);
        }
        mFifo.finishedWrite(size1 + size2);
        if (mPosition >= mReader->lengthInSamples)
            mEnded = true;
    }

    std::unique_ptr<juce::AudioFormatReader> mReader;
    juce::TimeSliceThread& mThread;
    juce::AbstractFifo mFifo {kReadAheadSamples};
    juce::AudioBuffer<float> mRing;
    float* mRingData[2] = {nullptr, nullptr}; ///< mRing's channels (see the constructor)
    juce::AudioBuffer<float> mChunk;
    juce::int64 mPosition = 0;
    std::atomic<bool> mEnded {false};
};

/// One demo: reader → read-ahead ring on the streaming thread → resampling to the host rate.
/// A new host set-up prepares the resampler alone, so it never waits for the network.
struct PreviewSource
{
    std::unique_ptr<PresetPreviewPlayer::ReadAhead> readAhead;
    std::unique_ptr<juce::ResamplingAudioSource> resampling;
    double fileRate = 48000.0;

    void Prepare(int blockSize, double hostRate)
    {
        resampling->setResamplingRatio(hostRate > 0.0 ? fileRate / hostRate : 1.0);
        resampling->prepareToPlay(blockSize, hostRate);
    }
};

/// Frees one source on the loader thread; a job removed before it ran frees it where it is removed.
class PresetPreviewPlayer::FreeSourceJob : public juce::ThreadPoolJob
{
public:
    explicit FreeSourceJob(Source* source) : juce::ThreadPoolJob("free preview source"), mSource(source) {}
    JobStatus runJob() override
    {
        mSource.reset();
        return jobHasFinished;
    }

private:
    std::unique_ptr<Source> mSource;
};

/// Frees unused sources on the message thread while a demo plays; stops itself once idle.
class PresetPreviewPlayer::ReleaseTimer : public juce::Timer
{
public:
    explicit ReleaseTimer(PresetPreviewPlayer& player) : mPlayer(player) {}
    void timerCallback() override
    {
        if (mPlayer.ReleaseUnusedSources())
            stopTimer();
    }

private:
    PresetPreviewPlayer& mPlayer;
};

PresetPreviewPlayer::PresetPreviewPlayer(std::unique_ptr<juce::AudioFormat> format, StreamOpener opener,
                                         bool releaseOnTimer)
    : mFormat(format != nullptr ? std::move(format) : std::make_unique<juce::MP3AudioFormat>())
    , mReleaseTimer(releaseOnTimer ? std::make_unique<ReleaseTimer>(*this) : nullptr)
    , mOpener(std::move(opener))
{
    if (!mOpener)
        mOpener = [](const std::string& url, int& status) -> std::unique_ptr<juce::InputStream> {
            const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                     .withConnectionTimeoutMs(kConnectionTimeoutMs)
                                     .withStatusCode(&status);
            return juce::URL(juce::String(url)).createInputStream(options);
        };
    mWork.setSize(2, mBlockSize);
    SetUp(mBlockSize, mSampleRate);
}

PresetPreviewPlayer::~PresetPreviewPlayer()
{
    if (mReleaseTimer != nullptr)
        mReleaseTimer->stopTimer();
    ++mGeneration;
    if (mLoader != nullptr)
        mLoader->removeAllJobs(true, 10000);
    mLoader.reset();
    delete mWords->mIncoming.exchange(nullptr);
    delete mRetired.exchange(nullptr);
    delete mWords->mActive;
    mWords->mActive = nullptr;
    mStreamThread.stopThread(2000);
}

void PresetPreviewPlayer::SetUp(int maxBlockSize, double sampleRate)
{
    // A demo loaded but not yet playing follows the new set-up too: the loader publishes under
    // the same lock and prepares again when the set-up changed while it loaded.
    std::lock_guard<std::mutex> lock(mPublishMutex);
    mBlockSize = std::max(1, maxBlockSize);
    mSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    if (Source* waiting = mWords->mIncoming.load())
        waiting->Prepare(mBlockSize, mSampleRate);
    mWork.setSize(2, mBlockSize, false, true, false);
    // The gain moves one step per block: the ramp counts blocks of the decoder's nominal rate,
    // whatever rate the host plays at.
    mRampSteps = static_cast<int>(std::floor(kRampSeconds * kRampRate));
    mGainCurrent.store(mGainTarget);
    mGainStepsLeft = 0;
    if (mWords->mActive != nullptr)
        mWords->mActive->Prepare(mBlockSize, mSampleRate);
}

void PresetPreviewPlayer::SetPreviewUrl(const std::string& url)
{
    if (url == mUrl)
        return;
    mUrl = url;
    if (mPlaying.load())
        StartPreview(true);
}

void PresetPreviewPlayer::StartPreview(bool start)
{
    if (!start)
    {
        ++mGeneration; // a load still running is not published
        mWords->mStopRequested.store(true);
        return;
    }
    const uint64_t generation = ++mGeneration;
    const std::string url = mUrl;
    if (mReleaseTimer != nullptr && !mReleaseTimer->isTimerRunning())
        mReleaseTimer->startTimer(kReleasePeriodMs);
    mWords->mStopRequested.store(false);
    // The network is read on the loader thread, never on the message thread.
    Loader().addJob([this, url, generation] { Load(url, generation); });
}

void PresetPreviewPlayer::Load(const std::string& url, uint64_t generation)
{
    int status = -1;
    std::unique_ptr<juce::InputStream> stream;
    try
    {
        stream = mOpener(url, status);
    }
    catch (...)
    {
        stream.reset();
    }
    if (stream == nullptr)
    {
        if (generation == mGeneration.load())
            mWords->mStopRequested.store(true);
        return;
    }
    std::unique_ptr<juce::AudioFormatReader> reader(mFormat->createReaderFor(stream.release(), true));
    if (reader == nullptr || reader->lengthInSamples < 1)
    {
        KLOG("web", kLogError, "Cannot read audio stream from url ", url, " | Error code: ", status);
        if (generation == mGeneration.load())
            mWords->mStopRequested.store(true);
        return;
    }
    if (generation != mGeneration.load())
        return;
    auto source = std::make_unique<Source>();
    if (!mStreamThread.isThreadRunning())
        mStreamThread.startThread();
    source->readAhead = std::make_unique<ReadAhead>(std::move(reader), mStreamThread);
    source->fileRate = source->readAhead->GetFileRate();
    source->resampling = std::make_unique<juce::ResamplingAudioSource>(source->readAhead.get(), false, 2);
    source->readAhead->Fill(); // may wait for the network: this is the loader thread
    std::lock_guard<std::mutex> lock(mPublishMutex);
    if (generation != mGeneration.load())
        return; // stopped or replaced while loading: dropped here, never seen by the audio thread
    source->Prepare(mBlockSize, mSampleRate); // the set-up as it is now, also when it changed meanwhile
    Publish(std::move(source));
}

void PresetPreviewPlayer::Publish(std::unique_ptr<Source> source)
{
    // A source the audio thread has not taken yet is replaced and can go at once.
    delete mWords->mIncoming.exchange(source.release());
}

void PresetPreviewPlayer::RampTo(float target)
{
    if (mGainTarget == target && mGainStepsLeft == 0 && mGainCurrent.load() == target)
        return;
    // Already there (a stop before anything was heard): no ramp of silence to wait for.
    if (mRampSteps < 1 || mGainCurrent.load() == target)
    {
        mGainCurrent.store(target);
        mGainTarget = target;
        mGainStepsLeft = 0;
        return;
    }
    mGainTarget = target;
    mGainStepsLeft = mRampSteps;
    mGainStep = (target - mGainCurrent.load()) / static_cast<float>(mRampSteps);
}

QNX_AUDIO_BLOCK_REST
void PresetPreviewPlayer::MixPreview(float* const* channels, int channelCount, int samples)
{
    // Take a new source only when the one it replaces can be handed back.
    if (mWords->mIncoming.load(std::memory_order_acquire) != nullptr && mRetired.load(std::memory_order_acquire) == nullptr)
        if (Source* incoming = mWords->mIncoming.exchange(nullptr, std::memory_order_acq_rel))
        {
            mRetired.store(mWords->mActive, std::memory_order_release);
            mWords->mActive = incoming;
            mStopped.store(false);
            RampTo(1.0f);
        }
    if (mWords->mStopRequested.load() && mWords->mStopRequested.exchange(false)) // written only when a stop came
        RampTo(0.0f);
    if (mWords->mActive != nullptr)
        MixActive(channels, channelCount, samples);
}

void PresetPreviewPlayer::MixActive(float* const* channels, int channelCount, int samples)
{
    mPlaying.store(true);
    float gain = mGainTarget;
    if (mGainStepsLeft >= 1)
    {
        --mGainStepsLeft;
        gain = mGainStepsLeft == 0 ? mGainTarget : mGainCurrent.load() + mGainStep;
    }
    mGainCurrent.store(gain);

    for (int done = 0; done < samples;)
    {
        const int count = std::min(samples - done, mWork.getNumSamples());
        juce::AudioSourceChannelInfo info(&mWork, 0, count);
        mWords->mActive->resampling->getNextAudioBlock(info);
        if (channelCount >= 2)
        {
            juce::FloatVectorOperations::addWithMultiply(channels[0] + done, mWork.getReadPointer(0), gain, count);
            juce::FloatVectorOperations::addWithMultiply(channels[1] + done, mWork.getReadPointer(1), gain, count);
        }
        else if (channelCount == 1)
        {
            juce::FloatVectorOperations::addWithMultiply(channels[0] + done, mWork.getReadPointer(0), gain * 0.5f, count);
            juce::FloatVectorOperations::addWithMultiply(channels[0] + done, mWork.getReadPointer(1), gain * 0.5f, count);
        }
        done += count;
    }

    // Faded out: the source goes back to the message thread once the return place is free.
    if (gain == 0.0f && mGainStepsLeft == 0 && mRetired.load(std::memory_order_acquire) == nullptr)
    {
        mRetired.store(mWords->mActive, std::memory_order_release);
        mWords->mActive = nullptr;
        mPlaying.store(false);
        mStopped.store(true);
    }
}

void PresetPreviewPlayer::PlaceBlockWords(PreviewBlockWords& words)
{
    if (&words == mWords)
        return;
    delete words.mIncoming.exchange(mWords->mIncoming.exchange(nullptr));
    words.mActive = mWords->mActive;
    mWords->mActive = nullptr;
    words.mStopRequested.store(mWords->mStopRequested.exchange(false));
    mWords = &words;
}

bool PresetPreviewPlayer::ReleaseUnusedSources()
{
    // Freeing a source waits for its read-ahead, which may be stuck in a network read: that
    // wait happens on the loader thread, never on the message thread.
    if (Source* retired = mRetired.exchange(nullptr, std::memory_order_acq_rel))
    {
        // The job alone owns the source, so it always ends on the loader thread (a lambda job
        // would be copied, and the caller's copy could end up holding the last reference).
        Loader().addJob(new FreeSourceJob(retired), true);
    }
    const bool idle =
        !mPlaying.load() && mWords->mIncoming.load() == nullptr && (mLoader == nullptr || mLoader->getNumJobs() == 0);
    if (idle && mStopped.exchange(false))
        mStreamThread.stopThread(2000);
    // An idle loader ends its thread (it holds no job, so this waits only for the thread to leave
    // its wait); the next job makes another.
    if (idle)
        mLoader.reset();
    return idle;
}

juce::ThreadPool& PresetPreviewPlayer::Loader()
{
    if (mLoader == nullptr)
        mLoader = std::make_unique<juce::ThreadPool>(1);
    return *mLoader;
}

bool PresetPreviewPlayer::WaitForLoader(std::chrono::milliseconds bound)
{
    // The loader has one thread, which takes its jobs in the order they came: a marker job ends
    // once every earlier one has ended.
    struct Marker : juce::ThreadPoolJob
    {
        Marker() : juce::ThreadPoolJob("preview loader marker") {}
        JobStatus runJob() override { return jobHasFinished; }
    };
    if (mLoader == nullptr)
        return true; // no loader: nothing handed to it is left
    auto marker = std::make_unique<Marker>();
    mLoader->addJob(marker.get(), false);
    if (mLoader->waitForJobToFinish(marker.get(), static_cast<int>(bound.count())))
        return true;
    KLOG("internal", kLogWarning, "The preview's loader is still busy after ", bound.count(), " ms");
    // The marker has not run (an earlier job holds the thread): taken back before it goes.
    if (!mLoader->removeJob(marker.get(), true, 1000))
        marker.release(); // still running in the pool: left to it rather than freed under it
    return false;
}
} // namespace Korvane::WrapperLib
