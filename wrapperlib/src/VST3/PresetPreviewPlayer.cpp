#include "VST3/PresetPreviewPlayer.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <cmath>

namespace Korvane::WrapperLib
{
/// One demo: reader → read-ahead buffer on the streaming thread → resampling to the host rate.
struct PresetPreviewPlayer::Source
{
    std::unique_ptr<juce::BufferingAudioSource> buffering;
    std::unique_ptr<juce::ResamplingAudioSource> resampling;
    double fileRate = 48000.0;

    void Prepare(int blockSize, double hostRate)
    {
        resampling->setResamplingRatio(hostRate > 0.0 ? fileRate / hostRate : 1.0);
        resampling->prepareToPlay(blockSize, hostRate);
    }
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
    mLoader.removeAllJobs(true, 10000);
    delete mIncoming.exchange(nullptr);
    delete mRetired.exchange(nullptr);
    delete mActive;
    mActive = nullptr;
    mStreamThread.stopThread(2000);
}

void PresetPreviewPlayer::SetUp(int maxBlockSize, double sampleRate)
{
    mBlockSize = std::max(1, maxBlockSize);
    mSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    mWork.setSize(2, mBlockSize, false, true, false);
    // The gain moves one step per block: the ramp counts blocks of the decoder's nominal rate,
    // whatever rate the host plays at.
    mRampSteps = static_cast<int>(std::floor(kRampSeconds * kRampRate));
    mGainCurrent.store(mGainTarget);
    mGainStepsLeft = 0;
    if (mActive != nullptr)
        mActive->Prepare(mBlockSize, mSampleRate);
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
        mStopRequested.store(true);
        return;
    }
    const uint64_t generation = ++mGeneration;
    const std::string url = mUrl;
    if (mReleaseTimer != nullptr && !mReleaseTimer->isTimerRunning())
        mReleaseTimer->startTimer(kReleasePeriodMs);
    mStopRequested.store(false);
    // The network is read on the loader thread, never on the message thread.
    mLoader.addJob([this, url, generation] { Load(url, generation); });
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
            mStopRequested.store(true);
        return;
    }
    std::unique_ptr<juce::AudioFormatReader> reader(mFormat->createReaderFor(stream.release(), true));
    if (reader == nullptr || reader->lengthInSamples < 1)
    {
        KLOG("web", kLogError, "Cannot read audio stream from url ", url, " | Error code: ", status);
        if (generation == mGeneration.load())
            mStopRequested.store(true);
        return;
    }
    if (generation != mGeneration.load())
        return;
    auto source = std::make_unique<Source>();
    source->fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : 48000.0;
    if (!mStreamThread.isThreadRunning())
        mStreamThread.startThread();
    source->buffering = std::make_unique<juce::BufferingAudioSource>(
        new juce::AudioFormatReaderSource(reader.release(), true), mStreamThread, true, kReadAheadSamples, 2, true);
    source->resampling = std::make_unique<juce::ResamplingAudioSource>(source->buffering.get(), false, 2);
    source->Prepare(mBlockSize, mSampleRate);
    std::lock_guard<std::mutex> lock(mPublishMutex);
    if (generation != mGeneration.load())
        return; // stopped or replaced while loading: dropped here, never seen by the audio thread
    Publish(std::move(source));
}

void PresetPreviewPlayer::Publish(std::unique_ptr<Source> source)
{
    // A source the audio thread has not taken yet is replaced and can go at once.
    delete mIncoming.exchange(source.release());
}

void PresetPreviewPlayer::RampTo(float target)
{
    if (mGainTarget == target && mGainStepsLeft == 0 && mGainCurrent.load() == target)
        return;
    if (mRampSteps < 1)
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

void PresetPreviewPlayer::MixPreview(float* const* channels, int channelCount, int samples)
{
    // Take a new source only when the one it replaces can be handed back.
    if (mIncoming.load(std::memory_order_acquire) != nullptr && mRetired.load(std::memory_order_acquire) == nullptr)
        if (Source* incoming = mIncoming.exchange(nullptr, std::memory_order_acq_rel))
        {
            mRetired.store(mActive, std::memory_order_release);
            mActive = incoming;
            mStopped.store(false);
            RampTo(1.0f);
        }
    if (mStopRequested.exchange(false))
        RampTo(0.0f);
    if (mActive == nullptr)
        return;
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
        mActive->resampling->getNextAudioBlock(info);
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
        mRetired.store(mActive, std::memory_order_release);
        mActive = nullptr;
        mPlaying.store(false);
        mStopped.store(true);
    }
}

bool PresetPreviewPlayer::ReleaseUnusedSources()
{
    // Freeing a source waits for its read-ahead, which may be stuck in a network read: that
    // wait happens on the loader thread, never on the message thread.
    if (Source* retired = mRetired.exchange(nullptr, std::memory_order_acq_rel))
    {
        std::shared_ptr<Source> owned(retired);
        mLoader.addJob([owned]() mutable { owned.reset(); });
    }
    const bool idle = !mPlaying.load() && mIncoming.load() == nullptr && mLoader.getNumJobs() == 0;
    if (idle && mStopped.exchange(false))
        mStreamThread.stopThread(2000);
    return idle;
}

void PresetPreviewPlayer::WaitForLoader()
{
    while (mLoader.getNumJobs() > 0)
        juce::Thread::sleep(2);
}
} // namespace Korvane::WrapperLib
