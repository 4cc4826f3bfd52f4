// The sample descriptions that preset export and import carry sample files with.

#include "VST3/collaborators/PresetSamples.h"

#include "VST3/controller/BaseController.h"

#include "actions/SampleExportHelper.h"
#include "actions/SamplesManager.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/files/FileToExport.h"
#include "Preset/files/FileToImport.h"
#include "Preset/vocabulary/InstrumentNames.h"

#include <CLog.h>
#include <Resources.h>
#include <xml/xml_tools.h>

namespace Korvane::WrapperLib
{
namespace
{
/// The product's own instrument: always the one of slot 0.
constexpr uint32_t kSlotZeroInstrument = 48;
} // namespace

bool GetSampleExportDescription(const BaseController& controller, uint32_t instrumentId,
                                SampleExportHelper& description)
{
    auto fromSlot = [&](uint32_t slot) {
        const auto* manager =
            dynamic_cast<const SamplesManager*>(controller.GetLiveSlot(slot).mActions.mSamplesManager.get());
        if (manager == nullptr)
            return false;
        description = SampleExportHelper::ConvertToParamNames(*manager);
        return true;
    };
    if (instrumentId == kSlotZeroInstrument)
        return fromSlot(0);
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (controller.GetLiveSlot(slot).mInstrumentId == instrumentId)
            return fromSlot(slot);

    std::string name = controller.GetInstrumentName(instrumentId);
    if (name.empty())
        name = JuceKorvaneLib::GetInstrumentName(instrumentId, true);
    std::string path;
    if (name.empty() || !Resources::GetInstance()->FindFile(name + "_actions.xml", path, false, false) || path.empty())
        return false;
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        const XmlTools::Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
        if (root == nullptr)
            return false;
        JuceKorvaneLib::DeclarativeUI::SShared shared;
        auto found = SampleExportHelper::GetSampleExportHelperFromXML(*root, shared, instrumentId);
        if (!found)
            return false;
        description = std::move(*found);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("description", kLogError, "[XML] Error on parse file ", path, " : ", e.what());
    }
    catch (...)
    {
        KLOG("description", kLogError, "[XML] Error on parse file ", path);
    }
    return false;
}

void ExportPresetSamples(const BaseController& controller, JuceKorvaneLib::PresetData& preset,
                         std::vector<JuceKorvaneLib::FileToExport>& files, bool inApp)
{
    SampleExportHelper description;
    if (GetSampleExportDescription(controller, static_cast<uint32_t>(preset.mId.mInstrumentId), description))
        SamplesManager::ExportSamplesToArchive(preset, files, description, std::string(), inApp);
}

void ImportPresetSamples(const BaseController& controller, JuceKorvaneLib::PresetData& preset,
                         std::vector<JuceKorvaneLib::FileToImport>& files)
{
    SampleExportHelper description;
    if (GetSampleExportDescription(controller, static_cast<uint32_t>(preset.mId.mInstrumentId), description))
        SamplesManager::ImportSamplesFromArchive(preset, files, description, std::string());
}
} // namespace Korvane::WrapperLib
