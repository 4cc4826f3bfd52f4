#pragma once
// The samples manager of a plug-in slot whose instrument plays user-chosen samples: what the
// instrument's "samplesmanager" node says about its sample parameters, and the hooks that carry
// sample files inside preset export bundles.

#include "actions/IParamAction.h"
#include "actions/ISamplesManager.h"
#include "actions/SampleExportHelper.h"

#include "Preset/FileToExport.h"
#include "Preset/FileToImport.h"

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

    /// The samples folder, when there is one, becomes the first search folder.
    SamplesManager(IParamActionHost& host, Setup setup);

    /// Builds the manager of a "samplesmanager" node. Throws CException for a missing node, a
    /// parameter name that `nameToId` does not know ("[SAMPLES MANAGER] unknown parameter "), the
    /// XML errors of the node, and an instrument (other than 0) that does not play samples.
    static std::unique_ptr<SamplesManager> Create(const rapidxml::xml_node<char>* node,
                                                  const ParamNameToIdFunction& nameToId, IParamActionHost& host,
                                                  JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                  uint32_t instrumentId);

    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    // ISamplesManager
    /// A record with folder slot -1 whose text names an existing file or folder is found as it
    /// is. Otherwise the text is looked for below each search folder in slot order; a text that
    /// would lead out of the folder (through "..") is never found there. The first folder holding
    /// the file with an accepted extension (compared in lower case) wins.
    int32_t CheckSample(const AudioSample& sample, std::string& path) const override;
    /// Stores the path relative to the first search folder that holds it (else absolute, folder
    /// slot -1) into the sample parameter, and with `alsoProcessorPath` the path itself into the
    /// paired processor-path parameter (emptied for an empty path or one longer than
    /// kMaxProcessorPathLength).
    int32_t LoadSample(const std::string& path, uint32_t sampleParamId, bool alsoProcessorPath) override;
    AudioSample GetSample(uint32_t sampleParamId) const override;
    const std::vector<uint32_t>& GetSampleParamIds() const override { return mSetup.mSampleParamIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mSetup.mExtensions; }
    void CheckAllSamples() override;

    /// Puts a folder into the first free search-folder slot; false for an empty path or when
    /// every slot is taken.
    bool AddSearchFolder(const std::string& folder, int& slot);
    /// Replaces the folder of a slot; an empty path clears it. False for a slot out of range.
    bool SetSearchFolder(int slot, const std::string& folder);
    /// The folder of a slot, empty when none.
    std::string GetSearchFolder(int slot) const;

    IParamActionHost& GetHost() const { return mHost; }
    const std::vector<uint32_t>& GetProcessorPathParamIds() const { return mSetup.mProcessorPathParamIds; }
    const std::vector<std::string>& GetExportSubfolders() const { return mSetup.mExportSubfolders; }
    const std::vector<std::string>& GetIgnoredExportExtensions() const { return mSetup.mIgnoredExportExtensions; }
    const std::vector<std::string>& GetIgnoredExportFolders() const { return mSetup.mIgnoredExportFolders; }
    bool IsFullInAppExport() const { return mSetup.mFullInAppExport; }
    const std::string& GetSamplesFolder() const { return mSetup.mSamplesFolder; }
    std::string GetSamplesRoot() const override { return mSetup.mSamplesFolder; }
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
    /// Sets a data-valued parameter under the manager's origin code.
    void SetParamData(uint32_t id, const std::string& bytes);
    /// The processor-path parameter paired with a sample parameter, or none.
    std::optional<uint32_t> ProcessorPathOf(uint32_t sampleParamId) const;
    bool IsSampleParam(uint32_t id) const;

    IParamActionHost& mHost;
    Setup mSetup;
    uint32_t mOriginCode = 0;
    std::array<std::string, kSearchFolderSlots> mSearchFolders;
};
} // namespace Korvane::WrapperLib
