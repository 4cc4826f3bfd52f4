#pragma once
// The export description of an instrument that plays samples: which parameters hold sample
// records and engine paths, and how the samples travel in preset export bundles. Read from the
// "samplesmanager" node of the instrument's actions XML, with parameter ids for a live samples
// manager or with parameter names for preset export and import.

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::WrapperLib
{
class SamplesManager;

/// The name form of the description (what the preset export and import hooks take).
struct SampleExportHelper
{
    using Node = rapidxml::xml_node<char>;
    using Shared = JuceKorvaneLib::DeclarativeUI::SShared;

    /// The sample parameters, and the processor-path parameters paired with them by position.
    std::vector<std::string> mSampleParams;
    std::vector<std::string> mProcessorParams;
    /// Extensions and folder texts left out of exports, as written in the XML.
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    /// The bundle subfolder of each sample parameter (empty text where none is given).
    std::vector<std::string> mExportSubfolders;
    /// The accepted sample extensions, lower case with the dot (".wav" when the node names none):
    /// an export takes a sample given by an absolute path only when it is a regular file with one
    /// of them.
    std::vector<std::string> mExtensions;
    /// The instrument's samples folder (empty when it has none).
    std::string mSamplesFolder;
    /// The in-app export also takes the samples whose extension or folder is left out.
    bool mFullInAppExport = false;

    /// Reads a "samplesmanager" node, appending to the outputs (callers pass empty vectors).
    /// `nameToT` turns a parameter name (after constant substitution) into a T; an exception it
    /// throws propagates. A child other than "sample", or a sample without "param" or
    /// "processor_param", throws CException.
    template <class T>
    static void GetAllParametersAndExtensions(const Node& node, Shared& shared, std::vector<T>& sampleParams,
                                              std::vector<T>& processorParams, std::vector<std::string>& extensions,
                                              std::string& samplesFolder,
                                              const std::function<T(const std::string&)>& nameToT,
                                              const std::string& instrumentFolderName,
                                              std::vector<std::string>& ignoredExtensions,
                                              std::vector<std::string>& ignoredFolders,
                                              std::vector<std::string>& exportSubfolders, bool& fullInAppExport);

    /// The description of an actions XML's root node: its "samplesmanager" node (a later one wins),
    /// or the first one found through an "xmlfile_actions" file while none was found yet. None when
    /// the XML holds none. Reads the root's constants into `shared` first. XML errors throw.
    static std::optional<SampleExportHelper> GetSampleExportHelperFromXML(const Node& root, Shared& shared,
                                                                          uint32_t instrumentId);

    /// The name form of a live samples manager (parameter names from their descriptors).
    static SampleExportHelper ConvertToParamNames(const SamplesManager& manager);
};

extern template void SampleExportHelper::GetAllParametersAndExtensions<uint32_t>(
    const Node&, Shared&, std::vector<uint32_t>&, std::vector<uint32_t>&, std::vector<std::string>&, std::string&,
    const std::function<uint32_t(const std::string&)>&, const std::string&, std::vector<std::string>&,
    std::vector<std::string>&, std::vector<std::string>&, bool&);
extern template void SampleExportHelper::GetAllParametersAndExtensions<std::string>(
    const Node&, Shared&, std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&,
    std::string&, const std::function<std::string(const std::string&)>&, const std::string&,
    std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&, bool&);
} // namespace Korvane::WrapperLib
