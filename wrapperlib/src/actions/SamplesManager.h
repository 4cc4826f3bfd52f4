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

#include <cstdint>
#include <memory>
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
/// Message thread.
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

    SamplesManager(IParamActionHost& host, Setup setup);

    /// Builds the manager of a "samplesmanager" node. Throws CException for a missing node, a
    /// parameter name that `nameToId` does not know ("[SAMPLES MANAGER] unknown parameter "), the
    /// XML errors of the node, and an instrument (other than 0) that does not play samples.
    static std::unique_ptr<SamplesManager> Create(const rapidxml::xml_node<char>* node,
                                                  const ParamNameToIdFunction& nameToId, IParamActionHost& host,
                                                  JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                  uint32_t instrumentId);

    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    IParamActionHost& GetHost() const { return mHost; }
    const std::vector<uint32_t>& GetSampleParamIds() const { return mSetup.mSampleParamIds; }
    const std::vector<uint32_t>& GetProcessorPathParamIds() const { return mSetup.mProcessorPathParamIds; }
    const std::vector<std::string>& GetSampleExtensions() const { return mSetup.mExtensions; }
    const std::vector<std::string>& GetExportSubfolders() const { return mSetup.mExportSubfolders; }
    const std::vector<std::string>& GetIgnoredExportExtensions() const { return mSetup.mIgnoredExportExtensions; }
    const std::vector<std::string>& GetIgnoredExportFolders() const { return mSetup.mIgnoredExportFolders; }
    bool IsFullInAppExport() const { return mSetup.mFullInAppExport; }
    const std::string& GetSamplesFolder() const { return mSetup.mSamplesFolder; }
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
    IParamActionHost& mHost;
    Setup mSetup;
    uint32_t mOriginCode = 0;
};
} // namespace Korvane::WrapperLib
