#pragma once
// Plays the audio demo of a preset (an MP3 file behind a web address) into the plug-in's output.

#include <AudioBlockRegion.h>
#include "VST3/presets/PreviewBlockWords.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Korvane::WrapperLib
{
/// Streams a preset's audio demo and mixes it into the first output bus with short gain ramps.
///
/// Threads: the message thread gives the address, starts, stops and releases (`SetPreviewUrl`,
/// `StartPreview`, `ReleaseUnusedSources`); the network is only ever read on the player's loader
/// thread and its streaming thread; `MixPreview` runs on the audio thread and neither allocates,
/// locks nor frees. A new source reaches the audio thread through one atomic pointer; the source
/// it replaces (or the one that finished its fade-out) goes back through another, and only the
/// message thread frees it once the audio thread has let go of it. Aligned so that it lies in one
/// page (AudioBlockCode.h).
/// Made in the region of the objects a block reads, among those only some blocks read: a block
/// with no preview reads its owner's block words, not the player (AudioBlockRegion.h).
class alignas(Korvane::kAudioBlockObjectAlignment) PresetPreviewPlayer : public Korvane::AudioBlockSideObject
{
public:
    /// Opens the stream of an address; `status` receives the server's status code (-1 unknown).
    using StreamOpener = std::function<std::unique_ptr<juce::InputStream>(const std::string& url, int& status)>;

    /// Read-ahead of the streaming thread, in samples of the demo file.
    static constexpr int kReadAheadSamples = 100000;
    /// Length of the fade-in and fade-out, in seconds.
    static constexpr double kRampSeconds = 0.0005;
    /// Rate that turns the ramp length into its number of steps (one step per block).
    static constexpr double kRampRate = 48000.0;
    /// Connection time-out of the stream, in milliseconds.
    static constexpr int kConnectionTimeoutMs = 5000;

    /// Period of the release of unused sources while a demo plays, in milliseconds.
    static constexpr int kReleasePeriodMs = 50;

    /// `format` decodes the demo files (MP3 when null); `opener` opens the stream (the network
    /// when empty). With `releaseOnTimer`, a message-thread timer frees unused sources while a
    /// demo plays; otherwise the owner calls `ReleaseUnusedSources`.
    explicit PresetPreviewPlayer(std::unique_ptr<juce::AudioFormat> format = nullptr, StreamOpener opener = {},
                                 bool releaseOnTimer = false);
    ~PresetPreviewPlayer();
    PresetPreviewPlayer(const PresetPreviewPlayer&) = delete;
    PresetPreviewPlayer& operator=(const PresetPreviewPlayer&) = delete;

    /// Host set-up (never while the audio thread runs `MixPreview`): the demo is resampled to
    /// `sampleRate` and mixed in blocks of at most `maxBlockSize` at a time.
    void SetUp(int maxBlockSize, double sampleRate);
    /// A new address; while a demo plays, the new one replaces it at once. The same address again
    /// changes nothing.
    void SetPreviewUrl(const std::string& url);
    const std::string& GetPreviewUrl() const { return mUrl; }
    /// Starts the demo of the current address (opened on the loader thread) or fades it out.
    void StartPreview(bool start);
    /// Audio thread: adds the demo to `channels` (first output bus, `channelCount` channels of
    /// `samples` samples). A mono bus receives the average of the two demo channels.
    void MixPreview(float* const* channels, int channelCount, int samples);
    /// Message thread: has the sources the audio thread no longer uses freed (on the loader
    /// thread); answers whether the player went idle (nothing playing, nothing loading, nothing
    /// to release).
    bool ReleaseUnusedSources();
    /// Keeps the player's block words in `words` from now on (which outlives the player), what
    /// they hold carried over: an owner whose blocks read other lines anyway keeps them there,
    /// and skips MixPreview while they say the player is idle. Message thread, outside
    /// processing (before the first block).
    void PlaceBlockWords(PreviewBlockWords& words);
    /// Where the block words lie (PlaceBlockWords).
    const PreviewBlockWords& GetBlockWords() const { return *mWords; }

    /// Whether a demo is being mixed.
    bool IsPlaying() const { return mPlaying.load(); }
    /// Current output gain (for tests and meters).
    float GetGain() const { return mGainCurrent.load(); }
    int GetRampSteps() const { return mRampSteps; }
    /// Waits until the loader thread has run every job handed to it before this call, up to
    /// `bound` (a load may hang in a network read); false (logged) when the bound passed first.
    /// For tests and shut-down.
    bool WaitForLoader(std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
    /// Whether the loader's thread exists: it is made with the first job after an idle spell and
    /// ends once `ReleaseUnusedSources` finds the player idle (JUCE's pool thread looks for work
    /// twice a second while it has none). For tests.
    bool HasLoaderThread() const { return mLoader != nullptr; }

private:
    /// MixPreview's part while a demo source plays.
    void MixActive(float* const* channels, int channelCount, int samples);
    using Source = PreviewSource;
    friend struct PreviewSource;
    class ReadAhead;
    class ReleaseTimer;
    class FreeSourceJob;
    void Load(const std::string& url, uint64_t generation);
    void Publish(std::unique_ptr<Source> source);
    void RampTo(float target);
    /// Message thread: the loader, made when it has none.
    juce::ThreadPool& Loader();

    std::unique_ptr<juce::AudioFormat> mFormat;
    std::unique_ptr<ReleaseTimer> mReleaseTimer;
    StreamOpener mOpener;
    juce::TimeSliceThread mStreamThread {"Streaming Thread"};
    /// The loader (one thread, jobs in their order); message thread only. None while idle.
    std::unique_ptr<juce::ThreadPool> mLoader;

    std::string mUrl;
    std::atomic<uint64_t> mGeneration {0};
    /// Between the loader and the set-up: the block size and rate, and the source waiting to play.
    std::mutex mPublishMutex;

    /// A source ready to play (written by the loader or the message thread, taken by the audio
    /// thread: mIncoming), the source being played (audio thread only: mActive) and the stop
    /// asked for, where the owner keeps them (PlaceBlockWords), by default here.
    PreviewBlockWords mOwnWords;
    PreviewBlockWords* mWords = &mOwnWords;
    /// A source the audio thread has let go of (freed by the message thread).
    std::atomic<Source*> mRetired {nullptr};

    std::atomic<bool> mPlaying {false};
    std::atomic<bool> mStopped {false};

    juce::AudioBuffer<float> mWork;
    int mBlockSize = 512;
    double mSampleRate = 48000.0;
    int mRampSteps = 24;
    // Gain, moved one step per block (audio thread; current published for reading).
    std::atomic<float> mGainCurrent {0.0f};
    float mGainTarget = 0.0f;
    float mGainStep = 0.0f;
    int mGainStepsLeft = 0;
};
} // namespace Korvane::WrapperLib
