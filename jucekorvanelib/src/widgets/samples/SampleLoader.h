#pragma once
// The button that puts an audio file into a sample parameter: paths arrive through its slots
// (plainly, or checked with libsndfile against duration limits), the samples manager stores them.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "Samples/ISamplesManager.h"
#include "Samples/sndfile_wrapper.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
namespace DeclarativeUI
{
class SShared;
}

/// The loader logic over the library button: checks, the status of the last load and the
/// samples manager's notices. Message thread.
class ISampleLoader : public Button, public ISamplesManager::IListener
{
public:
    ISampleLoader(const std::string& name, ISamplesManager* manager);
    ~ISampleLoader() override;

    /// Opens the file with libsndfile and loads it when its length is within the limits; a
    /// refusal (unreadable file, no frames, too long or too short, the library missing) opens the
    /// message popup and changes nothing. An empty path is refused the same way: there is no
    /// file to check. True when the samples manager accepted the file.
    virtual bool LoadCheckedSample(const std::string& path);
    virtual void LoadSample(const std::string& path) = 0;
    /// Logs an error code's message; "Error" becomes the status text for every code but 0 and 9.
    virtual void ShowSampleStatus(int32_t status, const std::string& path);
    void SamplesManagerDeleted(ISamplesManager* manager) override;
    /// Leaves the old manager's listeners before it takes the new one.
    void SamplesManagerReplaced(ISamplesManager* old, ISamplesManager* replacement) override;
    void InitAfterAllGUILoaded() override;

    /// The message of a status code as the log line gives it.
    static std::string StatusMessage(int32_t status);
    /// The refusal text for a duration outside [minimum, maximum] (milliseconds).
    static std::string DurationRefusal(uint64_t duration, uint64_t minimum, uint64_t maximum);

    const std::string& GetStatusText() const { return mStatusText; }
    ISamplesManager* GetSamplesManager() const { return mManager; }
    const std::string& GetLastRefusal() const { return mLastRefusal; }

    uint64_t mMaxDuration = std::numeric_limits<uint64_t>::max();
    uint64_t mMinDuration = 0;
    bool mShowMessagePopup = true;

protected:
    void Refuse(const std::string& text);

    sndfile_handle mFile;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    ISamplesManager* mManager;
    std::string mStatusText;
    std::string mLastRefusal;
    DeclarativeUI::VoidSignal mSampleLoaded;
};

/// "sampleloader": the loader bound to its "sample-object" parameter (and optionally a
/// "sample-short-name" data parameter that receives the file's name).
class SampleLoader : public ISampleLoader, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr std::size_t kSampleObject = 0;
    static constexpr std::size_t kShortName = 1;

    SampleLoader(const std::string& name, ISamplesManager* manager, DeclarativeUI::ParamAttributesWithExpectedNames attributes);
    ~SampleLoader() override;

    /// Throws CException "[SAMPLE LOADER] Unable to find samples manager" without one.
    static std::unique_ptr<SampleLoader> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared, ISamplesManager* manager);

    void LoadSample(const std::string& path) override { SetSample(path, SampleObjectId()); }
    void SetSample(const std::string& path, uint32_t paramId);
    void SetShortNameParam(const std::string& path);
    /// Clears the sample of `paramId` when the deleted `path` is its file (or, with `folder`, the
    /// folder that holds it, or one of that folder's parents), compared by path components after
    /// resolving the stored record.
    void ClearIfMatch(const std::string& path, bool folder, uint32_t paramId);
    void SampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path) override;
    void UpdateViewFromModel(uint32_t) override {}
    void UpdateAfterChildrenLoading() override;
    uint32_t SampleObjectId() const { return mParamIds[kSampleObject]; }

private:
    DeclarativeUI::StringSignal mSampleNameLoaded;
    DeclarativeUI::StringSignal mSampleNameLoadedNoExt;
};
} // namespace Korvane::JuceKorvaneLib
