#pragma once
// A few audio samples decoded into memory for the sample views: each slot follows a data
// parameter holding a file path, and tells its listeners when its sample is replaced.

#include "DeclarativeUI/IViewControlled.h"
#include "Samples/sndfile_wrapper.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

/// One decoded sample: channel count (0 none, 1 mono, 2 stereo), rate, frames held, the frames.
struct SMemorySample
{
    int32_t channels = 0;
    float sampleRate = 44100.0f;
    uint64_t frameCount = 0;
    std::vector<float> left;
    std::vector<float> right;
};

/// The shared element "multi_sample_memory". Slot records are handed out as immutable snapshots:
/// a reader (the OpenGL render thread included) keeps the record it took while the message thread
/// replaces the slot's. Message thread, except GetSampleSnapshot.
class MultiSampleMemory : public DeclarativeUI::IViewControlled
{
public:
    static constexpr uint64_t kAllSlots = ~0ULL;

    /// Told of the samples of one slot (or of all slots).
    class Listener
    {
    public:
        Listener(MultiSampleMemory* memory, uint64_t listenIndex);
        virtual ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        virtual void SampleChanged(uint64_t slot) = 0;
        /// The memory goes: the listener's memory pointer is null afterwards.
        virtual void MemoryDeleted() {}

        uint64_t mListenIndex;
        MultiSampleMemory* mMemory;
    };

    MultiSampleMemory(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                      std::vector<uint32_t> sampleParamIds, int32_t memoryIndex, uint64_t maxDurationMs,
                      DeclarativeUI::SmartComponent* root);
    ~MultiSampleMemory() override;

    /// Throws CException for a missing "title" or "memory-index", no "sample-path-N" parameter or
    /// a sample parameter that holds no data.
    static std::unique_ptr<MultiSampleMemory> Create(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);

    int32_t GetMemoryIndex() const { return mMemoryIndex; }
    uint64_t GetSampleCount() const { return mSampleParamIds.size(); }
    /// The slot's record as it is now (the empty sample for a slot out of range). Any thread.
    std::shared_ptr<const SMemorySample> GetSampleSnapshot(uint64_t slot) const;
    const std::string& GetPath(uint64_t slot) const { return mPaths.at(slot); }
    void AddListener(Listener* listener, uint64_t index);
    void RemoveListener(Listener* listener, uint64_t index);

    void UpdateViewFromModel(uint32_t paramId) override;
    /// Reads a file into `record` (limited to the maximum duration); false with the reason in
    /// `error` (empty when there is nothing to tell). `record` is untouched on failure.
    virtual bool Load(const std::string& path, SMemorySample& record, std::string& error, uint64_t slot);
    virtual SMemorySample MakeEmptySample() const { return {}; }

    uint64_t mMaxDurationMs;
    uint64_t mMinDurationMs = 1;
    /// The last error shown (tests).
    const std::string& GetLastError() const { return mLastError; }

private:
    void Notify(uint64_t slot);
    void ShowError(const std::string& error);
    void Store(uint64_t slot, SMemorySample record);

    int32_t mMemoryIndex;
    std::vector<uint32_t> mSampleParamIds;
    std::vector<std::set<Listener*>> mListeners;
    mutable std::mutex mRecordsLock;
    std::vector<std::shared_ptr<const SMemorySample>> mRecords;
    std::vector<std::string> mPaths;
    sndfile_handle mFile;
    DeclarativeUI::SmartComponent* mRoot;
    juce::Component::SafePointer<MessagePopup> mPopup;
    std::string mLastError;
};
} // namespace Korvane::JuceKorvaneLib
