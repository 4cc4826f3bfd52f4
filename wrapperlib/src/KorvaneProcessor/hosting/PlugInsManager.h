#pragma once
// The plug-in instance's host of processors: libraries, factories, slot instances, the engine
// cache of spare instances, parameter binding and the read-back of engine values.

#include "KorvaneProcessor/datamanager/AudioSideCounts.h"
#include "KorvaneProcessor/hosting/EngineValueMarks.h"
#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/hosting/ISlotBank.h"
#include "KorvaneProcessor/editstamps/ParamEditStamps.h"
#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/hosting/PrePlugInHandler.h"
#include "KorvaneProcessor/hosting/ProcessorSlot.h"
#include "KorvaneProcessor/hosting/SlotLockWord.h"

#include "Params/ParamValue.h"

#include <AudioBlockRegion.h>
#include <SharedLibrary.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{

/// One value read back from a processor.
struct EngineValueEntry
{
    uint32_t mParamIndex = 0;       ///< index in the instrument (bit 31: internal)
    uint32_t mProcessorParamId = 0; ///< id in the processor
    ParamValue mValue;              ///< the parameter's value when built, then the processor's
    int32_t mDiscreteCount = 0;     ///< discrete values of the processor parameter, 0 continuous
    bool mRead = false;             ///< handed to the controller: the value is to be applied
    uint32_t mApplied = 0;          ///< the parameter's last edit the processor had applied then
    uint32_t mProduced = 0;         ///< the processors' output count then (ParamEditStamps::OutputCount)
    bool mAnswered = false;         ///< the processor answered for it in its last read
    bool mFresh = false;            ///< read since the lists were last handed to the controller
};

/// The read-back lists of one slot.
struct SlotEngineValues
{
    std::vector<EngineValueEntry> mFirst;  ///< always read back
    std::vector<EngineValueEntry> mSecond; ///< read back when the controller asks
    /// Per list: positions of the entries read since the lists were last handed out, then, in
    /// the lists handed out, of those handed out (the only ones that can be marked `mRead`).
    /// Room for every entry is kept, so the audio thread's read-back never allocates.
    std::array<std::vector<uint32_t>, 2> mFresh;
    int32_t mProcessorId = -1;
    std::vector<EngineValueEntry>& List(std::size_t second) { return second != 0 ? mSecond : mFirst; }
};

/// Called by the slot's parameter transfer after the read-back lists are built, and just
/// before and after the values are sent (the instance is held then).
struct SlotSendHook
{
    void (*mFunction)(void* argument) = nullptr;
    void* mArgument = nullptr;
    bool mPresent = false;
    void operator()() const
    {
        if (mPresent && mFunction != nullptr)
            mFunction(mArgument);
    }
};

/// Owns the processor libraries and instances of one plug-in instance. Everything but the
/// audio-side operations (TryTakeSlot, ReleaseSlot, ReadBackSlotValues) runs on the controller's
/// thread. The audio thread uses a slot's instance only while it holds the slot's lock word.
/// Aligned so that it lies in one page (AudioBlockCode.h). A slot switch reaches it as its
/// ISlotBank.
/// Made in the region of the objects a block reads, beside them (AudioBlockRegion.h).
class alignas(Korvane::kAudioBlockObjectAlignment) PlugInsManager final : public ISlotBank, public Korvane::AudioBlockObject
{
public:
    /// Finds a library file named by the description; answers the full path.
    using LibraryLocator = std::function<bool(const std::string& name, std::string& path)>;

    static constexpr uint32_t kMaxSlots = 3;
    static constexpr uint32_t kMainInstrumentId = 48;
    /// A slot list (main, second, pending), held in the manager.
    using SlotEntryList = InPlaceSlotList<kMaxSlots>;

    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    /// Sizes the slot lists (1 slot for one processor, else 3) and checks the descriptor table.
    bool Init(IProcessingHost* host);
    /// Loads every library the descriptors name and places the main processor in slot 0.
    bool LoadPlugInsFactories();
    /// Applies a new set-up to every instance of the three lists, then resets them.
    bool SetUpProcessing(const Processor::ProcessSetup& setup);
    bool SetUpPluginSlot(ProcessorSlot& slot);
    /// Places an instance of the processor (−1: empties the slot), from the cache when it has one.
    bool PutProcessorInstanceInSlot(ProcessorSlot& slot, int32_t processorId, uint32_t instrumentId) final;
    bool CreateProcessorInstance(ProcessorSlot& slot, int32_t processorId, bool initFlag);

    // Engine cache.
    void InitEngineCache();
    bool CheckMainProcessor(ProcessorSlot&& slot);
    void AddToEngineCache(ProcessorSlot&& slot);
    bool EvictFromEngineCache();
    uint32_t CountProcessorInstances(int32_t processorId) const;
    void SetCacheCapacity(uint32_t capacity) { mCacheCapacity = capacity; }
    void SetCacheLimits(int32_t processorId, uint32_t minCount, uint32_t maxCount)
    {
        mCacheLimits[processorId] = {minCount, maxCount};
    }
    std::size_t GetCachedCount() const { return mCache.size(); }

    // Parameter binding and engine values.
    using SendHook = SlotSendHook;
    /// Controller thread: binds the slot's parameters to its instance and sends it the slot's
    /// whole state (the preset list of values, or the state list), framed by "PresetLoading".
    /// False, sending nothing, when the slot's word could not be taken (a block that does not end).
    bool SendSlotParametersToEngine(uint32_t slotIndex, uint32_t instrumentId, bool presetList,
                                    const SendHook& hook = {});
    /// Binds the slot's internal and VST parameter objects to the processor just put into it.
    bool BindSlotParams(ProcessorSlot& slot, uint32_t slotIndex, uint32_t instrumentId);
    /// Audio thread: brings the front lists up to the slot's bound values, each with the number
    /// of the last edit of its parameter the processor had applied; one lock attempt. Only the
    /// values that may have changed since the last read-back are read (those the processor
    /// marked, those read too early for the controller's latest edit); the others hold what the
    /// last read gave.
    bool ReadBackSlotValues(uint32_t slotIndex);
    /// Message thread: the values read back since the last call (swapped in when new ones are
    /// ready): only those, named by each slot's `mFresh`, can be marked `mRead`. A value of a
    /// parameter that the controller edited after it was read is marked unread.
    std::vector<SlotEngineValues>& GetEngineValues();
    /// Any thread: values read back since the last GetEngineValues wait to be handed out.
    bool HasEngineValuesReady() const { return mValuesReady.load(std::memory_order_acquire) != 0; }
    /// Any thread: among them a value the controller's answer changes by (one that differs from
    /// the value read before it, carries a newer applied edit, or was asked for); a periodic
    /// read-back that found the same values does not set it.
    bool HasEngineValuesChanged() const { return mValuesChanged.load(std::memory_order_acquire) != 0; }
    /// Any thread: the controller's value of `id` (slot x stride + index, bit 31 internal) was
    /// set otherwise than from its processor; the processor's value is read and handed on again.
    void RequestEngineValue(uint32_t id) { mReadBackMarks.Request(id); }
    /// The controller's edits, against which every value read back from the processors is checked.
    ParamEditStamps& GetEditStamps() { return mEditStamps; }

    // Slots and their lock words.
    uint32_t GetSlotCount() const final { return static_cast<uint32_t>(mMain.size()); }
    ProcessorSlot& GetSlot(SlotList list, uint32_t slot) final { return list == SlotList::kMain ? mMain[slot] : mSecond[slot]; }
    ProcessorSlot& GetPendingSlot(uint32_t slot) final { return mPending[slot]; }
    SlotEntryList& GetPendingList() { return mPending; }
    /// What the audio side of this manager's slots left undone; said by the process data
    /// manager's timer.
    AudioSideCounts& GetAudioSideCounts() { return mAudioSideCounts; }
    SlotLockWord& GetLockWord(SlotList list, uint32_t slot) final { return list == SlotList::kMain ? mMainLocks[slot] : mSecondLocks[slot]; }
    /// The parameter hold of a slot (any thread): while it is set the mixer delivers no queued
    /// or host value to the slot. A switch sets it; the controller clears it when it next takes
    /// the slot's main lock word for a load.
    void SetParamHold(uint32_t slot, bool hold) final
    {
        if (slot < kMaxSlots)
            mParamHolds[slot].store(hold ? 1 : 0, std::memory_order_release);
    }
    bool IsParamHeld(uint32_t slot) const final
    {
        return slot < kMaxSlots && mParamHolds[slot].load(std::memory_order_acquire) != 0;
    }
    /// The handler of a main slot (null when empty); for the controller's direct hand-over
    /// under the slot's lock word.
    PlugInHandler* GetHandler(uint32_t slot) { return slot < mMain.size() ? mMain[slot].mHandler.get() : nullptr; }

    const Processor::ProcessSetup& GetProcessSetup() const final { return mSetup; }
    bool IsLoaded() const { return mLoaded; }
    void SetLibraryLocator(LibraryLocator locator) { mLocator = std::move(locator); }
    /// The mode of slot switches: 0 holds them back, 3 lets the controller choose the switch
    /// mode from the slots' instruments, any other value is the switch mode itself.
    int32_t mPresetTransitionKind = 0;
    int32_t GetTransitionKind() const final { return mPresetTransitionKind; }
    bool mWaitForAsyncLoad = false;

private:
    /// SendSlotParametersToEngine's work, with the slot's word held.
    bool SendSlotParametersHolding(uint32_t slotIndex, uint32_t instrumentId, bool presetList, const SendHook& hook);
    bool FindLibrary(const std::string& libPath, std::string& found) const;
    bool InitBindingParamId(ProcessorSlot& slot, uint32_t paramId, uint32_t slotIndex, uint32_t paramIndex,
                            uint32_t instrumentId);
    void RebuildReadBackLists(uint32_t slotIndex, uint32_t instrumentId);
    void DestroyCacheEntry(std::unordered_multimap<int32_t, ProcessorSlot>::iterator entry);

    IProcessingHost* mHost = nullptr;
    /// The host's question whether a slot's second list is read back, kept beside it (Init).
    IProcessingHost::SecondListQuestion mSecondListQuestion;
    Processor::ProcessSetup mSetup;
    bool mLoaded = false;
    std::vector<std::unique_ptr<Korvane::SharedLibrary>> mLibraries;
    std::map<int32_t, ProcessorFactories> mPlugInFactories;
    std::unique_ptr<PrePlugInHandler> mPreHandler;
    /// The main list's elements, which every block reads, lie in the manager's own page.
    SlotEntryList mMain;
    SlotEntryList mSecond;
    SlotEntryList mPending;

    struct CacheLimit
    {
        uint32_t mMin = 0;
        uint32_t mMax = 0;
    };
    std::unordered_multimap<int32_t, ProcessorSlot> mCache;
    std::list<std::unordered_multimap<int32_t, ProcessorSlot>::iterator> mCacheOrder;
    std::unordered_map<int32_t, CacheLimit> mCacheLimits;
    uint32_t mCacheCapacity = 0;

    ParamEditStamps mEditStamps;
    std::vector<SlotEngineValues> mFrontValues;
    std::vector<SlotEngineValues> mBackValues;
    std::array<std::atomic<int32_t>, kMaxSlots> mReadBackLocks {};
    std::atomic<uint8_t> mValuesReady {0};
    std::atomic<uint8_t> mValuesChanged {0};
    EngineValueMarks mReadBackMarks;

    AudioSideCounts mAudioSideCounts;
    std::array<SlotLockWord, kMaxSlots> mMainLocks;
    std::array<SlotLockWord, kMaxSlots> mSecondLocks;
    std::array<std::atomic<uint8_t>, kMaxSlots> mParamHolds {};

    std::vector<std::vector<float>> mPrimingBuffers;
    LibraryLocator mLocator;
};
} // namespace Korvane::WrapperLib
