#pragma once
// The samples manager interface: the audio sample record that sample parameters hold.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Keeps the samples chosen for an instrument: each sample parameter holds an AudioSample record
/// (its byte form travels in presets), which the manager resolves against its search folders and
/// whose state it reports to its listeners. Message thread, except where noted.
class ISamplesManager
{
public:
    /// What an operation found about a sample; also the status handed to the listeners.
    enum SampleStatus : int32_t
    {
        kSampleFound = 0,          ///< the file was found (or the operation succeeded)
        kNotASampleParam = 1,      ///< the parameter id is not one of the manager's sample parameters
        kNoFolderTable = 2,        ///< the manager has no search-folder table
        kNoSearchFolder = 3,       ///< no usable search folder
        kSearchFolderMissing = 4,  ///< the search folder examined last does not exist
        kSearchFolderIsAFile = 5,  ///< the search folder examined last is a regular file
        kSampleFileMissing = 6,    ///< the file does not exist in the folder examined last
        kExtensionRefused = 7,     ///< the file exists but its extension is not accepted
        kNoSample = 9,             ///< no sample chosen (empty path)
        kPathTooLong = 10          ///< a path is too long for the parameter that must hold it
    };
    /// Whether a status leaves nothing for the user to fix: the sample is there, or there is no
    /// sample, or the file exists but can never be played from here.
    static bool IsSettledStatus(int32_t status)
    {
        return status == kSampleFound || status == kExtensionRefused || status == kNoSample;
    }

    /// Told about the samples of a manager. A listener adds and removes itself
    /// (ISamplesManager::AddListener / RemoveListener); the manager only walks its set.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        /// The state of the sample held by a sample parameter, with the path resolved last.
        virtual void SampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path) = 0;
        /// The manager is being destroyed (called from its destructor, on the thread that destroys
        /// it): the listener must forget it.
        virtual void SamplesManagerDeleted(ISamplesManager* manager) = 0;
        /// Code that hands a listener another manager calls this.
        virtual void SamplesManagerReplaced(ISamplesManager* old, ISamplesManager* replacement) = 0;
    };

    /// A sample file: its path (relative to a search folder, or absolute) and the folder slot.
    struct AudioSample
    {
        /// The empty record: no path, word -1, folder slot -1.
        AudioSample();
        /// The path is cut to 255 characters; `word` is 0 for a record that names a file.
        AudioSample(const std::string& path, int32_t word, int32_t folderSlot);

        /// The first mPathLength characters of mPath.
        std::string GetPath() const;

        template <class Archive>
        void serialize(Archive& archive, unsigned int /*version*/)
        {
            for (char& c : mPath)
                archive & c;
            archive & mPathLength;
            archive & mWord;
            archive & mFolderSlot;
        }

        char mPath[256];
        uint64_t mPathLength = 0;
        int32_t mWord = -1;
        int32_t mFolderSlot = -1;
    };

    ISamplesManager() = default;
    ISamplesManager(const ISamplesManager&) = delete;
    ISamplesManager& operator=(const ISamplesManager&) = delete;
    /// Tells every listener still registered that the manager goes (SamplesManagerDeleted).
    virtual ~ISamplesManager();

    /// Registers a listener once; adding it again changes nothing.
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    bool HasListener(const IListener* listener) const;
    std::size_t GetListenerCount() const { return mListeners.size(); }

    /// Where the record's file is (`path`: the path tried last) and whether it may be used.
    virtual int32_t CheckSample(const AudioSample& sample, std::string& path) const = 0;
    /// The user chose `path` for a sample parameter: stores its record, and with
    /// `alsoProcessorPath` the path the engine opens. kSampleFound, kNotASampleParam, kNoSample or
    /// kPathTooLong; nothing is told to the listeners.
    virtual int32_t LoadSample(const std::string& path, uint32_t sampleParamId, bool alsoProcessorPath) = 0;
    /// The record held by a sample parameter; the empty record for any other id.
    virtual AudioSample GetSample(uint32_t sampleParamId) const = 0;
    virtual const std::vector<uint32_t>& GetSampleParamIds() const = 0;
    /// Accepted sample extensions, lower case with the dot.
    virtual const std::vector<std::string>& GetSampleExtensions() const = 0;
    /// Checks every sample again and tells each state to the listeners; writes nothing.
    virtual void CheckAllSamples() = 0;
    /// Resolves the record and hands the resolved path to the paired processor-path parameter
    /// (emptied when the record does not resolve); with `rewrite` also stores the record into the
    /// sample parameter. The status of the check, kNotASampleParam or kPathTooLong.
    virtual int32_t ApplySample(const AudioSample& sample, uint32_t sampleParamId, bool rewrite, std::string& path)
    {
        (void)sample, (void)sampleParamId, (void)rewrite;
        path.clear();
        return kNotASampleParam;
    }
    /// Writes a path (followed by one zero byte) into a processor-path parameter: 0, or
    /// kPathTooLong (and the parameter emptied) for a path too long for it.
    virtual int32_t SetProcessorPath(const std::string& path, uint32_t processorPathParamId)
    {
        (void)path, (void)processorPathParamId;
        return kNotASampleParam;
    }
    /// The instrument's samples folder, the first search folder; "" when the manager has none.
    virtual std::string GetSamplesFolder() const { return {}; }
    /// The library's folder of samples, where copies brought back for a preset go: the samples
    /// folder.
    std::string GetSamplesRoot() const { return GetSamplesFolder(); }
    /// The search-folder slot of a folder (AddSearchFolder puts it into the first free slot);
    /// SetSearchFolder replaces a slot's folder, an empty one clears it. False when refused.
    virtual bool AddSearchFolder(const std::string& folder, int32_t& slot)
    {
        (void)folder;
        slot = -1;
        return false;
    }
    virtual bool SetSearchFolder(int32_t slot, const std::string& folder)
    {
        (void)slot, (void)folder;
        return false;
    }

    /// The record in its byte form (portable binary archive with its header).
    static std::string SaveAudioSample(const AudioSample& sample);
    /// The record of a byte form; the empty record for empty data. Never throws: errors are
    /// logged and the fields read before the error are kept.
    static AudioSample LoadAudioSample(const std::string& bytes);
    static AudioSample LoadAudioSampleFromData(const void* data, std::size_t size);

protected:
    /// SampleChanged on every listener, in set order; a listener removed meanwhile is skipped.
    void NotifySampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path);

private:
    std::set<IListener*> mListeners;
};
} // namespace Korvane::JuceKorvaneLib
