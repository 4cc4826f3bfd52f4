#pragma once
// The preset loader of a preset manager: reads the requested preset file and loads it through
// the manager, keeping the request it executes so that a newer one can supersede it.

#include "Preset/records/PresetData.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class IPresetParamWrapper;

/// Loads presets for one preset manager, which owns it. The base runs every request on the
/// caller's thread; the plug-in's asynchronous loader queues the asynchronous ones.
class PresetLoader
{
public:
    /// One preset load as it is asked for.
    struct PresetToLoadInfo
    {
        /// The preset file; empty for a preset that is already in memory (a host state).
        std::string mPath;
        /// 0 the whole preset, 1 and 2 the parts.
        int32_t mSlot = 0;
        /// The instrument of the receiver.
        int32_t mInstrument = 0;
        /// The flags of the preset file's reader (bit 0 file-system check, bit 1 migration).
        int32_t mReadOptions = 1;
        /// After a synchronous load the preset counts as modified and the listeners hear it.
        bool mNotifyListeners = false;
        /// 0 synchronous, any other value: carried out by the asynchronous loader's worker.
        int32_t mAsync = 0;
        /// The browser's id of the request (0 when the browser did not ask for it); the load's
        /// reports carry it back.
        uint64_t mRequestId = 0;
        /// The asynchronous loader's number of the queued request this load carries out (0: the
        /// load did not come through its queue); the loader finds that request's own state by it.
        uint64_t mQueueTicket = 0;
    };

    /// Result codes of `InitPresetToLoad`.
    static constexpr int kPrepared = 0;
    static constexpr int kFileMissing = 1;
    static constexpr int kReadFailed = 2;

    PresetLoader() = default;
    virtual ~PresetLoader() = default;
    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;

    /// Set once by the manager that takes the loader over.
    void SetPresetManager(IPresetManager* manager) { mManager = manager; }
    IPresetManager* GetPresetManager() const { return mManager; }

    /// Prepares the request and loads it (`InitPresetToLoad`, then `LoadInitializedPreset`).
    /// Answers the result code of the load: 0 loaded, 1 file missing, 2 failed.
    virtual int LoadFromInfo(const PresetToLoadInfo& info);
    /// Step 1 of a load: writes the preset's values through the wrapper. 0 written, 1 failed,
    /// 2 skipped. The base calls the manager's `Load`.
    virtual int ApplyPresetData(PresetData& preset, const PresetToLoadInfo& info, IPresetParamWrapper* wrapper);
    virtual void Stop() {}
    /// Whether a load runs in the background (the remote console asks).
    virtual bool IsLoading() const { return false; }

    /// The preset core's name of IsLoading.
    bool IsBusy() const { return IsLoading(); }

    /// Keeps the request as the one executed, marks a request in progress, opens the preset
    /// change with `beginUndo` and prepares `preset`:
    /// - slot 0 and no file (also an empty path): 1;
    /// - a part (slot 1 or 2) and no file: the current preset with that part emptied (named
    ///   "Tmp" when it has no name); 2 when the current preset has no such part;
    /// - otherwise the file is read (2 when it does not read), refused with 2 when its
    ///   instrument or a child's is excluded or when its major version is above the instrument
    ///   table's, a preset-player playlist preset becomes the single of its part 1 for a single
    ///   receiver (2 when that single is of another instrument), it is migrated once and, for a
    ///   part, made that part of a multi; for slot 0 a single for a preset-player receiver
    ///   becomes part 1 of a multi, and the library's row of the file is stamped as opened.
    /// Every answer but 0 clears the in-progress flag.
    int InitPresetToLoad(const PresetToLoadInfo& info, PresetData& preset, bool beginUndo);
    /// The manager's `Load`; after a synchronous load with `mNotifyListeners`, the preset
    /// counts as modified and the listeners hear that it changed. A preset without name or pack,
    /// and a whole-preset request without path, are not loaded (false). Clears the in-progress
    /// flag on every path.
    bool LoadInitializedPreset(const PresetToLoadInfo& info, PresetData& preset);
    /// Writes a whole preset or one part through the wrapper: a host's state in the wrapper's
    /// state-restore mode (the host hears the values as a refresh, never as edits), anything
    /// else in its preset-load mode.
    static bool LoadPreset(PresetData& preset, int32_t part, IPresetParamWrapper& wrapper, bool restoringState,
                           int32_t async);

    /// Whether a request is being executed (from `InitPresetToLoad` to its end).
    bool IsInProgress() const { return mIsLoading.load(); }
    void ClearInProgress() { mIsLoading = false; }
    /// Forgets the executed request: an empty synchronous request takes its place.
    void ResetKeptRequest();
    /// The path and the asynchronous flag of the request being executed. Any thread.
    std::string GetExecutingPath() const;
    int32_t GetExecutingLoadMode() const { return mExecutingAsync.load(); }
    /// Counts the requests kept so far that take the place of a load of `slot` (0 the whole
    /// preset, 1 and 2 its parts): every request for the whole preset (a reset counts) and every
    /// one for that same part. A load whose number is no longer the last was replaced by a newer
    /// request; a request for a part leaves a load of the whole preset, or of the other part, as
    /// it is (it goes on top of it). Any thread.
    uint64_t GetRequestNumber(int32_t slot) const;

    /// The file of the last whole-preset load that was handed to the manager; empty from the
    /// moment a newer whole-preset request passed its checks. Any thread.
    std::string GetLastLoadedPath() const;
    /// Instruments whose presets are refused (also as a child of a multi) and, by the
    /// controller, not restored from a host state. Empty unless set.
    void SetExcludedInstruments(std::set<uint32_t> instruments);
    std::set<uint32_t> GetExcludedInstruments() const;
    /// Whether the preset or one of its children is of an excluded instrument.
    bool IsExcluded(const PresetData& preset) const;
    /// Whether the major number of the id's version text is at most the instrument table's
    /// version of its instrument (0 for ids above 101). A text without "." passes; one whose
    /// part before the first "." is no number is refused (logged).
    static bool IsVersionCompatible(const PresetDataId& id);

protected:
    IPresetManager* mManager = nullptr;

private:
    void KeepRequest(const PresetToLoadInfo& info);
    int Refuse(int code);
    int PrepareEmptiedPart(const PresetToLoadInfo& info, PresetData& preset);
    void NotifyPartModified(int32_t slot);

    /// Guards the request, the last path and the excluded instruments (other threads read them).
    mutable std::mutex mPresetToLoadLock;
    /// The request being executed.
    PresetToLoadInfo mPresetToLoad;
    std::string mLastLoadedPath;
    std::set<uint32_t> mExcludedInstruments;
    std::atomic<int32_t> mExecutingAsync {0};
    /// The requests kept for the whole preset, and for each part (under mPresetToLoadLock).
    uint64_t mWholeRequests = 0;
    uint64_t mPartRequests[2] = {0, 0};
    /// From the moment a request is kept until it is refused or the manager's `Load` returned.
    std::atomic<bool> mIsLoading {false};
};

/// The request type under its short name.
using PresetToLoadInfo = PresetLoader::PresetToLoadInfo;
} // namespace Korvane::JuceKorvaneLib
