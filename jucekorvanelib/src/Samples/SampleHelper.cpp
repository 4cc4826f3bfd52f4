#include "Samples/SampleHelper.h"

#include "Preset/vocabulary/InstrumentTable.h"

#include "CException.h"
#include "CLog.h"
#include "PathFunctions.h"
#include "xml/xml_tools.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace Korvane::JuceKorvaneLib
{
std::string GetSamplesParametersFile()
{
    return GetParentFolder(GetBinaryFolderOutsideBundle()) + "/jucekorvanelib/data/resources/samples/SamplesParameters.xml";
}

std::optional<SampleHelper> ReadSampleHelper(const std::string& file, uint32_t instrumentId, bool& fileFound)
{
    std::error_code error;
    fileFound = std::filesystem::is_regular_file(file, error);
    if (!fileFound)
        return std::nullopt;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    XmlTools::Node* root = XmlTools::LoadRootNode(file, document, buffer, false);
    XmlTools::RequireNode(root, __FILE__, __LINE__, "rootnode", file);
    const std::string& name = GetInstrumentInfo(instrumentId).mName;
    for (XmlTools::Node* manager = root->first_node("samplesmanager"); manager != nullptr;
         manager = manager->next_sibling("samplesmanager"))
    {
        if (XmlTools::GetRequiredStringAttribute(manager, "value") != name || manager->first_node("sample") == nullptr)
            continue;
        SampleHelper helper;
        if (const auto* all = manager->first_attribute("export-all"))
            helper.mExportAll = std::atoi(all->value()) > 0;
        for (XmlTools::Node* sample = manager->first_node("sample"); sample != nullptr; sample = sample->next_sibling("sample"))
        {
            SampleHelper::SampleParameter parameter;
            parameter.mName = XmlTools::GetRequiredStringAttribute(sample, "param");
            if (const auto* preview = sample->first_attribute("preview"))
                parameter.mPreview = std::atoi(preview->value()) == 1;
            if (const auto* folder = sample->first_attribute("export-subfolder"))
                parameter.mExportSubfolder = folder->value();
            helper.mParameters.push_back(std::move(parameter));
        }
        return helper;
    }
    return std::nullopt;
}

std::optional<SampleHelper> GetSampleHelper(uint32_t instrumentId, bool* fileFound)
{
    bool found = false;
    std::optional<SampleHelper> helper = ReadSampleHelper(GetSamplesParametersFile(), instrumentId, found);
    if (!found)
        KLOG("sample", kLogError, "[SampleHelper::GetSampleHelper] SamplesParameters.xml file not existing.");
    if (fileFound != nullptr)
        *fileFound = found;
    return helper;
}
} // namespace Korvane::JuceKorvaneLib
