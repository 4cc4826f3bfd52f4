#pragma once
// The samples manager of a plug-in slot whose instrument plays user-chosen samples: what the
// instrument's "samplesmanager" node says about its sample parameters, and the hooks that carry
// sample files inside preset export bundles.

#include "actions/FilePathIndexer.h"
#include "actions/IParamAction.h"
#include "actions/ISamplesManager.h"
#include "actions/SampleExportHelper.h"

#include "Preset/files/FileToExport.h"
#include "Preset/files/FileToImport.h"

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetData;
}

namespace Korvane::WrapperLib
{
class IParamActionHost;

/// One slot's samples manager. Each sample parameter (holding an ISamplesManager::AudioSample
/// record) is paired by position with a processor-path parameter (the path the engine opens).
/// Sample files are looked for in up to kSearchFolderSlots search folders, the instrument's
/// samples folder first. Message thread.
class SamplesManager : public ISamplesManager, public IParamAction
{
public:
    /// What the "samplesmanager" node gives, with parameter ids.
    struct Setup
    {
        std::vector<uint32_t> mSampleParamIds;
        std::vector<uint32_t> mProcessorPathParamIds;
        /// Accepted sample extensions, lower case with the dot (".wav" when the node names none).
        std::vector<std::string> mExtensions;
        std::vector<std::string> mExportSubfolders;
        std::vector<std::string> mIgnoredExportExtensions;
        std::vector<std::string> mIgnoredExportFolders;
        bool mFullInAppExport = false;
        std::string mSamplesFolder;
        uint32_t mInstrumentId = 0;
    };

    static constexpr std::size_t kSearchFolderSlots = 16;
    /// Longest path the processor-path parameter takes from LoadSample (a zero byte follows it).
    static constexpr std::size_t kMaxProcessorPathLength = 259;
    /// Longest resolved path handed to the engine.
    static constexpr std::size_t kMaxResolvedPathLength = 255;

    /// The samples folder, when there is one, becomes the first search folder. The manager
    /// listens to its sample and processor-path parameters (the host must know them).
    SamplesManager(IParamActionHost& host, Setup setup);

    /// Builds the manager of a "samplesmanager" node. Throws CException for a missing node, a
    /// parameter name that `nameToId` does not know ("[SAMPLES MANAGER] unknown parameter "), the
    /// XML errors of the node, and an instrument (other than 0) that does not play samples. When
    /// the preset browser controller has a sample root, root / instrument folder becomes the
    /// second search folder.
    static std::unique_ptr<SamplesManager> Create(const rapidxml::xml_node<char>* node,
                                                  const ParamNameToIdFunction& nameToId, IParamActionHost& host,
                                                  JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                  uint32_t instrumentId);

    /// Keeps the pairs in step: a new sample record is resolved and its path handed to the
    /// engine (and told to the listeners); a new processor path names the sample to store.
    /// Processor paths come from presets, states and the host: one that is not a regular file of
    /// an accepted extension, or a relative one that leaves the samples folder, is refused (the
    /// stored sample's own path is put back). The manager's own writes are not handled again.
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;
    /// A preset load put its values in: every sample is applied again and told to the listeners.
    void OnValuesLoaded() override { ReloadSamples(); }
    /// Applies every stored sample again and tells its state to the listeners; a sample that
    /// cannot be resolved is logged as missing.
    void ReloadSamples();

    // ISamplesManager
    /// A record with folder slot -1 naming an existing regular file with an accepted extension
    /// is found as it is (anything else that exists there is kExtensionRefused: a preset from
    /// elsewhere never makes the manager hand a system file or a folder to the engine).
    /// Otherwise the text is looked for below each search folder in slot order; a text that
    /// would lead out of the folder (through "..") is never found there. The first folder holding
    /// the file with an accepted extension (compared in lower case) wins.
    int32_t CheckSample(const AudioSample& sample, std::string& path) const override;
    /// Stores the path relative to the first search folder that holds it (else absolute, folder
    /// slot -1) into the sample parameter, and with `alsoProcessorPath` the path itself into the
    /// paired processor-path parameter (emptied for an empty path). A path whose record text
    /// would be cut (over 255 characters), or too long for the processor path
    /// (kMaxProcessorPathLength), is refused with kPathTooLong and nothing is written.
    int32_t LoadSample(const std::string& path, uint32_t sampleParamId, bool alsoProcessorPath) override;
    int32_t ApplySample(const AudioSample& sample, uint32_t sampleParamId, bool rewrite, std::string& path) override;
    int32_t SetProcessorPath(const std::string& path, uint32_t processorPathParamId) override;
    AudioSample GetSample(uint32_t sampleParamId) const override;
    const std::vector<uint32_t>& GetSampleParamIds() const override { return mSetup.mSampleParamIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mSetup.mExtensions; }
    void CheckAllSamples() override;
    std::string GetSamplesFolder() const override { return mSetup.mSamplesFolder; }
    bool AddSearchFolder(const std::string& folder, int32_t& slot) override;
    bool SetSearchFolder(int32_t slot, const std::string& folder) override;
    /// The folder of a slot, empty when none.
    std::string GetSearchFolder(int32_t slot) const;
    /// The slot of the second search folder (the preset browser's sample root), -1 when none.
    int32_t GetSecondFolderSlot() const { return mSecondFolderSlot; }

    IParamActionHost& GetHost() const { return mHost; }
    const std::vector<uint32_t>& GetProcessorPathParamIds() const { return mSetup.mProcessorPathParamIds; }
    const std::vector<std::string>& GetExportSubfolders() const { return mSetup.mExportSubfolders; }
    const std::vector<std::string>& GetIgnoredExportExtensions() const { return mSetup.mIgnoredExportExtensions; }
    const std::vector<std::string>& GetIgnoredExportFolders() const { return mSetup.mIgnoredExportFolders; }
    bool IsFullInAppExport() const { return mSetup.mFullInAppExport; }
    uint32_t GetInstrumentId() const { return mSetup.mInstrumentId; }
    uint32_t GetOriginCode() const { return mOriginCode; }

    /// Adds the sample files of an exported preset to `files` and makes the preset name them by
    /// their place in the bundle: "User"/export subfolder/pack/file name, or their own path when
    /// it starts with "Factory". `keyPrefix` goes in front of every parameter name. Samples with
    /// an extension or in a folder left out of exports are skipped, except by an in-app export
    /// (`inApp`) that exports everything or finds "Factory/" + pack in the path. Whether the
    /// source exists is not checked here.
    static void ExportSamplesToArchive(JuceKorvaneLib::PresetData& preset,
                                       std::vector<JuceKorvaneLib::FileToExport>& files,
                                       const SampleExportHelper& description, const std::string& keyPrefix,
                                       bool inApp);
    /// Places the sample files of an imported preset: each entry of `files` that a sample record
    /// names is renamed to the absolute path where the caller is to write it, or removed when the
    /// same file is already there. An existing different file is never overwritten: the entry
    /// gets a numbered name (x_1.wav, x_2.wav...). The preset is made to name where each sample
    /// landed. Entries that no record names are left as they are.
    static void ImportSamplesFromArchive(JuceKorvaneLib::PresetData& preset,
                                         std::vector<JuceKorvaneLib::FileToImport>& files,
                                         const SampleExportHelper& description, const std::string& keyPrefix);

private:
    /// Sets a data-valued parameter under the manager's origin code (`origin` in place of it when
    /// given), with the re-entry guard raised.
    void SetParamData(uint32_t id, const std::string& bytes, std::optional<uint32_t> origin = std::nullopt);
    void OnSampleParamChanged(uint32_t id);
    void OnProcessorPathChanged(std::size_t position);
    /// Whether a path may be handed to the engine: a regular file with an accepted extension.
    bool IsUsableSampleFile(const std::string& path) const;
    /// The processor-path parameter of a position, or none.
    std::optional<uint32_t> ProcessorPathAt(std::size_t position) const;
    /// The processor-path parameter paired with a sample parameter, or none.
    std::optional<uint32_t> ProcessorPathOf(uint32_t sampleParamId) const;
    bool IsSampleParam(uint32_t id) const;
    /// The absolute form of a slot's folder (MakeAbsolutePath). A folder that existed when it was
    /// first resolved keeps that form until the slot changes: checks do not resolve it again.
    std::filesystem::path AbsoluteFolder(int32_t slot, const std::string& folder) const;

    IParamActionHost& mHost;
    Setup mSetup;
    uint32_t mOriginCode = 0;
    FilePathIndexer mFolders {static_cast<int32_t>(kSearchFolderSlots)};
    /// Per slot: the folder text and its resolved absolute form (empty until resolved).
    mutable std::vector<std::pair<std::string, std::filesystem::path>> mAbsoluteFolders;
    int32_t mSecondFolderSlot = -1;
    /// Raised while the manager's own writes are delivered back to it.
    bool mGuard = false;
};
} // namespace Korvane::WrapperLib
