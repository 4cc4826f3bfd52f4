#pragma once
// The preset loader of a preset manager: reads the requested preset file and loads it through
// the manager, keeping the request it executes so that a newer one can supersede it.

#include "Preset/PresetData.h"

#include <atomic>
#include <cstdint>
#include <mutex>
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
        std::string mPresetPath;
        /// 0 the whole preset, 1 and 2 the parts.
        int32_t mSlot = 0;
        int32_t mTargetInstrument = 0;
        /// The flags of the preset file's reader (bit 0 file-system check, bit 1 migration).
        int32_t mReadOption = 1;
        /// After a synchronous load the preset counts as modified and the listeners hear it.
        bool mNotify = false;
        /// 0 synchronous, any other value asynchronous.
        int32_t mLoadMode = 0;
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

    /// Prepares the request and loads it (`InitPresetToLoad`, then `LoadPresetAndNotify`).
    /// Answers the result code of the load: 0 loaded, 1 file missing, 2 failed.
    virtual int RequestLoad(const PresetToLoadInfo& info);
    /// Step 1 of a load: writes the preset's values through the wrapper. 0 written, 1 failed,
    /// 2 skipped. The base calls the manager's `Load`.
    virtual int ApplyPreset(PresetData& preset, const PresetToLoadInfo& info, IPresetParamWrapper* wrapper);
    virtual void Stop() {}
    virtual bool IsBusy() const { return false; }

    /// Keeps the request as the one executed, marks a request in progress, opens the preset
    /// change with `beginUndo`, reads the preset file (none for an empty path) and migrates it
    /// once.
    int InitPresetToLoad(const PresetToLoadInfo& info, PresetData& preset, bool beginUndo);
    /// The manager's `Load`; after a synchronous load with `mNotify`, the preset counts as
    /// modified and the listeners hear that it changed. Clears the in-progress flag.
    bool LoadPresetAndNotify(const PresetToLoadInfo& info, PresetData& preset);
    /// Writes a whole preset or one part through the wrapper in the access mode of the load.
    static bool LoadPreset(PresetData& preset, int32_t part, IPresetParamWrapper& wrapper, bool stateLoading,
                           int32_t loadMode);

    /// Whether a request is being executed (from `InitPresetToLoad` to its end).
    bool IsInProgress() const { return mInProgress.load(); }
    void ClearInProgress() { mInProgress = false; }
    /// Forgets the executed request: an empty request of load mode 0 takes its place.
    void ResetKeptRequest();
    /// The path and load mode of the request being executed. Any thread.
    std::string GetExecutingPath() const;
    int32_t GetExecutingLoadMode() const { return mExecutingLoadMode.load(); }
    /// Counts the requests kept so far (a reset counts): a load whose number is no longer the
    /// last was replaced by a newer request.
    uint64_t GetRequestNumber() const { return mRequestNumber.load(); }

protected:
    IPresetManager* mManager = nullptr;

private:
    void KeepRequest(const PresetToLoadInfo& info);

    mutable std::mutex mKeptLock;
    PresetToLoadInfo mKept;
    std::atomic<int32_t> mExecutingLoadMode {0};
    std::atomic<uint64_t> mRequestNumber {0};
    std::atomic<bool> mInProgress {false};
};

/// The request type under its short name.
using PresetToLoadInfo = PresetLoader::PresetToLoadInfo;
} // namespace Korvane::JuceKorvaneLib
