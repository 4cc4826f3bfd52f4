#include "actions/SampleExportHelper.h"

#include "actions/ActionFileConstants.h"
#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamActionHost.h"
#include "actions/SamplePaths.h"
#include "actions/SamplesManager.h"

#include "Params/ParamDescriptor.h"
#include "Preset/vocabulary/InstrumentNames.h"

#include <CException.h>
#include <CLog.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <xml/XmlAttributeRange.h>
#include <xml/xml_tools.h>

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include <cstdlib>
#include <memory>

namespace Korvane::WrapperLib
{
namespace
{
namespace Names = ActionFileConstants;
using Node = rapidxml::xml_node<char>;
using JuceKorvaneLib::DeclarativeUI::SShared;

/// Deepest chain of actions files followed through "xmlfile_actions".
constexpr int kMaxNestingDepth = 16;

/// The ";"-separated items of a list attribute: two separators in a row give an empty item, a
/// trailing separator none.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find(';', start);
        if (end == std::string::npos)
        {
            items.push_back(text.substr(start));
            break;
        }
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string AttributeValue(const rapidxml::xml_attribute<char>& attribute)
{
    return std::string(attribute.value(), attribute.value_size());
}

constexpr uint32_t kPreprocessFlags = JuceKorvaneLib::DeclarativeUI::PreprocessFlags::NoArrayOrReplace
                                      | JuceKorvaneLib::DeclarativeUI::PreprocessFlags::NumericLoopValues;

std::optional<SampleExportHelper> ReadActionsRoot(const Node& root, SShared& shared, uint32_t instrumentId, int depth)
{
    if (depth > kMaxNestingDepth)
        KORVANE_THROW("[XML] Actions files nested too deeply while looking for the samples manager");
    ActionFileParsingHelper::ParseActionConstants(root, shared);
    std::optional<SampleExportHelper> found;
    JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::PreprocessNode(
        root, shared, "", 0,
        [&](const Node& child) {
            const std::string name(child.name(), child.name_size());
            if (name == Names::kXmlFileActions && !found)
            {
                const std::string fileName = XmlTools::GetRequiredStringAttribute(&child, Names::kFileName);
                std::string path;
                if (!Resources::GetInstance()->FindFile(fileName, path, false, false))
                {
                    KLOG("description", kLogError, "[XML] Could not get file: ", fileName);
                    return;
                }
                std::unique_ptr<XmlTools::Document> document;
                std::string buffer;
                const Node* nested = XmlTools::LoadRootNode(path, document, buffer, false);
                XmlTools::RequireNode(nested, KORVANE_FILE, __LINE__, Names::kRootNode);
                if (auto description = ReadActionsRoot(*nested, shared, instrumentId, depth + 1))
                    found = std::move(description);
            }
            else if (name == Names::kSamplesManager)
            {
                SampleExportHelper description;
                std::vector<std::string>& extensions = description.mExtensions;
                const std::function<std::string(const std::string&)> keepName = [](const std::string& n) { return n; };
                SampleExportHelper::GetAllParametersAndExtensions<std::string>(
                    child, shared, description.mSampleParams, description.mProcessorParams, extensions,
                    description.mSamplesFolder, keepName, JuceKorvaneLib::GetInstrumentName(instrumentId, true),
                    description.mIgnoredExportExtensions, description.mIgnoredExportFolders,
                    description.mExportSubfolders, description.mFullInAppExport);
                if (extensions.empty())
                    extensions.push_back(".wav");
                found = std::move(description);
            }
        },
        kPreprocessFlags);
    return found;
}
} // namespace

template <class T>
void SampleExportHelper::GetAllParametersAndExtensions(
    const Node& node, Shared& shared, std::vector<T>& sampleParams, std::vector<T>& processorParams,
    std::vector<std::string>& extensions, std::string& samplesFolder,
    const std::function<T(const std::string&)>& nameToT, const std::string& instrumentFolderName,
    std::vector<std::string>& ignoredExtensions, std::vector<std::string>& ignoredFolders,
    std::vector<std::string>& exportSubfolders, bool& fullInAppExport)
{
    samplesFolder = GetSamplesFolder(instrumentFolderName);
    for (const rapidxml::xml_attribute<char>* attribute : XmlAttributeRange(&node, "", 0))
    {
        const std::string name(attribute->name(), attribute->name_size());
        const std::string value = AttributeValue(*attribute);
        if (name == Names::kSampleExtension)
        {
            for (const std::string& item : SplitList(value))
                extensions.push_back(LookupOrSubstitute(item, shared.mStringConstants));
        }
        else if (name == Names::kIgnoreExportExt)
        {
            for (std::string& item : SplitList(value))
                ignoredExtensions.push_back(std::move(item));
        }
        else if (name == Names::kIgnoreExportFolders)
        {
            for (std::string& item : SplitList(value))
                ignoredFolders.push_back(std::move(item));
        }
        else if (name == Names::kFullInAppExport)
            fullInAppExport = std::strtol(value.c_str(), nullptr, 10) > 0;
    }
    JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::PreprocessNode(
        node, shared, "", 0,
        [&](const Node& sample) {
            const std::string name(sample.name(), sample.name_size());
            if (name != Names::kSample)
                KORVANE_THROW("[SAMPLES MANAGER] unknown tag name " + name);
            const auto* param = sample.first_attribute(Names::kSampleParam);
            const auto* processor = sample.first_attribute(Names::kProcessorParam);
            const auto* subfolder = sample.first_attribute(Names::kExportSubfolder);
            if (param == nullptr || processor == nullptr)
                KORVANE_THROW("[SAMPLES MANAGER] missing param id for sample and/or processor path " + name);
            sampleParams.push_back(nameToT(LookupOrSubstitute(AttributeValue(*param), shared.mStringConstants)));
            processorParams.push_back(nameToT(LookupOrSubstitute(AttributeValue(*processor), shared.mStringConstants)));
            exportSubfolders.push_back(subfolder != nullptr
                                           ? LookupOrSubstitute(AttributeValue(*subfolder), shared.mStringConstants)
                                           : std::string());
        },
        kPreprocessFlags);
}

template void SampleExportHelper::GetAllParametersAndExtensions<uint32_t>(
    const Node&, Shared&, std::vector<uint32_t>&, std::vector<uint32_t>&, std::vector<std::string>&, std::string&,
    const std::function<uint32_t(const std::string&)>&, const std::string&, std::vector<std::string>&,
    std::vector<std::string>&, std::vector<std::string>&, bool&);
template void SampleExportHelper::GetAllParametersAndExtensions<std::string>(
    const Node&, Shared&, std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&,
    std::string&, const std::function<std::string(const std::string&)>&, const std::string&,
    std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&, bool&);

std::optional<SampleExportHelper> SampleExportHelper::GetSampleExportHelperFromXML(const Node& root, Shared& shared,
                                                                                   uint32_t instrumentId)
{
    return ReadActionsRoot(root, shared, instrumentId, 0);
}

SampleExportHelper SampleExportHelper::ConvertToParamNames(const SamplesManager& manager)
{
    SampleExportHelper description;
    const IParamActionHost& host = manager.GetHost();
    for (const uint32_t id : manager.GetSampleParamIds())
        description.mSampleParams.push_back(host.GetParamDescriptor(id).mName);
    for (const uint32_t id : manager.GetProcessorPathParamIds())
        description.mProcessorParams.push_back(host.GetParamDescriptor(id).mName);
    description.mSamplesFolder = manager.GetSamplesFolder();
    description.mExtensions = manager.GetSampleExtensions();
    description.mIgnoredExportExtensions = manager.GetIgnoredExportExtensions();
    description.mIgnoredExportFolders = manager.GetIgnoredExportFolders();
    description.mExportSubfolders = manager.GetExportSubfolders();
    description.mFullInAppExport = manager.IsFullInAppExport();
    return description;
}
} // namespace Korvane::WrapperLib
